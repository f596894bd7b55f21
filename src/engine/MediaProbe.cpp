// The media loader and the report parsers; see MediaProbe.h.
#include "MediaProbe.h"

#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "FileSystem.h"
#include "MainWindowLink.h"
#include "MediaItem.h"
#include "OutputCheck.h"
#include "PictureFolder.h"
#include "ProbePool.h"
#include "ProcessRunner.h"
#include "WindowMessages.h"

namespace {

constexpr char kDefaultDuration[] = "00:00:10";

// MediaLoader reads this once per probe, so a new limit applies from the next probe on and never
// to one under way.
std::atomic<DWORD> g_probeTimeLimitMs{kProbeTimeLimitMs};

std::string Trim(const std::string& text) {
    const char* kWhite = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(kWhite);
    // Text of nothing but white space ends here, so the search from the back below finds a
    // character.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

}  // namespace

void SetProbeTimeLimit(DWORD limitMs) { g_probeTimeLimitMs = limitMs; }

namespace {

std::mutex g_toolRunnerLock;
ProbeToolRunner g_toolRunner;

ProbeToolRun RunProbeTool(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput) {
    ProbeToolRunner runner;
    {
        std::lock_guard<std::mutex> guard(g_toolRunnerLock);
        runner = g_toolRunner;
    }
    return runner ? runner(commandLine, timeLimitMs, captureOutput)
                  : RunProbeToolProcess(commandLine, timeLimitMs, captureOutput);
}

bool LineStartsWith(const std::string& text, size_t lineStart, const char* prefix) {
    const size_t first = text.find_first_not_of(" \t", lineStart);
    return first != std::string::npos && text.compare(first, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The start of every line of the report, in order, until visit returns false.
template <typename Visit>
void ForEachLineStart(const std::string& report, Visit visit) {
    for (size_t start = 0; start < report.size();) {
        if (!visit(start)) return;
        const size_t end = report.find_first_of("\r\n", start);
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

}  // namespace

ProbeToolRun RunProbeToolProcess(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput) {
    // Waited for until the tool has ended, not only its output: the picture it writes is then
    // closed and whole.
    ProbeToolRun run;
    ChildWatch watch;
    watch.timeLimitMs = timeLimitMs;
    // A NUL inside a chunk ends what the chunk contributes, as in the capture.
    if (captureOutput) watch.onOutput = [&run](const char* data, size_t size) { run.output.append(data, strnlen(data, size)); };
    run.timedOut = RunProcessWatched(commandLine, watch).end == ChildEnd::kTimedOut;
    return run;
}

void SetProbeToolRunner(ProbeToolRunner runner) {
    std::lock_guard<std::mutex> guard(g_toolRunnerLock);
    g_toolRunner = std::move(runner);
}

std::string ProbeMedia(const std::string& ffmpegPath, const std::string& path, DWORD timeLimitMs, bool* timedOut) {
    // The extended-length form, so that the tool reads the file of exactly that name: without it
    // "CON.mp4" would be the console, which never ends, and "clip.mp4." would be "clip.mp4".
    ProbeToolRun run =
        RunProbeTool("\"" + ffmpegPath + "\" -i \"" + ExtendedLengthPathText(path) + "\"", timeLimitMs, true);
    if (timedOut) *timedOut = run.timedOut;
    return std::move(run.output);
}

std::string ProbeMedia(const std::string& path, DWORD timeLimitMs, bool* timedOut) {
    return ProbeMedia(GetFfmpegPath(), path, timeLimitMs, timedOut);
}

std::string ParseDuration(const std::string& report) {
    size_t at = report.find("Duration: ");
    if (at == std::string::npos) return kDefaultDuration;
    // 10 is the length of "Duration: ", so "Duration: 00:03:25.48, start" gives "00:03:25" without
    // the fraction.
    return report.substr(at + 10, 8);
}

std::string ParseVideoResolution(const std::string& report) {
    size_t at = report.find("Video: ");
    if (at == std::string::npos) return std::string();
    size_t start = at + 7;
    size_t lineEnd = report.find('\n', start);
    if (lineEnd == std::string::npos) return std::string();
    std::string line = report.substr(start, lineEnd - start);
    // The last "x" is taken because a codec tag such as 0x31637661 can come earlier. "h264
    // (0x31637661), yuv420p, 1920x1080 [SAR 1:1], 25 fps" is cut to end before ", 25 fps"; the
    // text after its last comma, trimmed and cut at the blank, is "1920x1080".
    size_t lastX = line.rfind('x');
    if (lastX == std::string::npos) return std::string();
    size_t comma = line.find(',', lastX);
    if (comma == std::string::npos) return std::string();
    line.resize(comma);
    size_t lastComma = line.rfind(',');
    if (lastComma == std::string::npos) return std::string();
    std::string size = Trim(line.substr(lastComma + 1));
    size_t blank = size.find(' ');
    if (!size.empty() && blank != std::string::npos) size.resize(blank);
    return size;
}

std::string GrabThumbnail(const std::string& ffmpegPath, const std::string& path, DWORD timeLimitMs, bool* timedOut,
                          std::string* report) {
    std::string picture = NewPicturePath();
    ProbeToolRun run = RunProbeTool(
        "\"" + ffmpegPath + "\" -i \"" + ExtendedLengthPathText(path) + "\" -ss 0 -y -f image2 \"" + picture + "\"",
        timeLimitMs, true);
    if (timedOut) *timedOut = run.timedOut;
    if (report) *report = std::move(run.output);
    return picture;
}

std::string GrabThumbnail(const std::string& path, DWORD timeLimitMs, bool* timedOut, std::string* report) {
    return GrabThumbnail(GetFfmpegPath(), path, timeLimitMs, timedOut, report);
}

std::string InputPartOfReport(const std::string& report) {
    size_t cut = report.size();
    ForEachLineStart(report, [&](size_t start) {
        if (LineStartsWith(report, start, "Output #") || LineStartsWith(report, start, "Stream mapping:") ||
            LineStartsWith(report, start, "Press [q]")) {
            cut = start;
            return false;
        }
        return true;
    });
    return report.substr(0, cut);
}

bool ReportOpenedSource(const std::string& report) {
    bool opened = false;
    ForEachLineStart(report, [&](size_t start) {
        opened = LineStartsWith(report, start, "Input #0");
        return !opened;
    });
    return opened;
}

namespace {

std::mutex g_preparerLock;
ProbePicturePreparer g_preparer;

void PreparePicture(MediaItem& item) {
    ProbePicturePreparer preparer;
    {
        std::lock_guard<std::mutex> guard(g_preparerLock);
        preparer = g_preparer;
    }
    if (preparer) preparer(item);
}

}  // namespace

void SetProbePicturePreparer(ProbePicturePreparer preparer) {
    std::lock_guard<std::mutex> guard(g_preparerLock);
    g_preparer = std::move(preparer);
}

// Each half initialises the thread's apartment for itself (the picture is decoded through COM):
// the halves may run on different threads.
class ThreadApartment {
public:
    ThreadApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ThreadApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ThreadApartment(const ThreadApartment&) = delete;
    ThreadApartment& operator=(const ThreadApartment&) = delete;

private:
    HRESULT result_;
};

void ProbeItem(MediaItem* item, const std::string& ffmpegPath) {
    if (!item) return;
    const ThreadApartment apartment;
    const DWORD start = GetTickCount();
    bool timedOut = false;
    const DWORD limit = g_probeTimeLimitMs.load();
    // The picture run prints the same report as the probe's own command line once the tool has
    // opened the file, for audio too (it then ends with no stream to write a picture of), so a
    // file costs one start of the tool. Only a run that never got that far is asked again.
    std::string report;
    item->thumbPath = GrabThumbnail(ffmpegPath, item->filePath, limit, &timedOut, &report);
    const DWORD spent = GetTickCount() - start;
    if (!timedOut && !ReportOpenedSource(report) && spent < limit) {
        report = ProbeMedia(ffmpegPath, item->filePath, limit - spent, &timedOut);
    }
    const std::string input = InputPartOfReport(report);
    item->duration = ParseDuration(input);
    item->videoSize = ParseVideoResolution(input);
    item->probeTimedOut = timedOut;
    const StreamKinds streams = ReadReportSections(input).InputStreams();
    item->probeUnreadable = !timedOut && !streams.video && !streams.audio;
}

void FinishProbedItem(MediaItem* item) {
    if (!item) return;
    {
        const ThreadApartment apartment;
        if (!item->probeTimedOut) PreparePicture(*item);
    }
    ReportProbedItem(item->shared_from_this());
}

unsigned long MediaLoader(MediaItem* item, const std::string& ffmpegPath) {
    ProbeItem(item, ffmpegPath);
    FinishProbedItem(item);
    return 0;
}

void StartMediaLoader(MediaItem* item) {
    if (item) GetProbePool().Queue(item->shared_from_this(), GetFfmpegPath());
}
