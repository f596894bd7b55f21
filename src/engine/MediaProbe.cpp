// The media loader and the report parsers; see MediaProbe.h.
#include "MediaProbe.h"

#include <objbase.h>
#include <windows.h>

#include <atomic>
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

std::atomic<DWORD> g_probeTimeLimitMs{kProbeTimeLimitMs};

std::string Trim(const std::string& text) {
    const char* kWhite = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(kWhite);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

}  // namespace

void SetProbeTimeLimit(DWORD limitMs) { g_probeTimeLimitMs = limitMs; }

namespace {

std::mutex g_toolRunnerLock;
ProbeToolRunner g_toolRunner;

ProbeToolRun RunWithProcessRunner(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput) {
    ProbeToolRun run;
    if (captureOutput) {
        run.output = RunProcessCapture(commandLine, timeLimitMs, &run.timedOut);
        return run;
    }
    ChildWatch watch;
    watch.timeLimitMs = timeLimitMs;
    run.timedOut = RunProcessWatched(commandLine, watch).end == ChildEnd::kTimedOut;
    return run;
}

ProbeToolRun RunProbeTool(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput) {
    ProbeToolRunner runner;
    {
        std::lock_guard<std::mutex> guard(g_toolRunnerLock);
        runner = g_toolRunner;
    }
    return runner ? runner(commandLine, timeLimitMs, captureOutput)
                  : RunWithProcessRunner(commandLine, timeLimitMs, captureOutput);
}

}  // namespace

void SetProbeToolRunner(ProbeToolRunner runner) {
    std::lock_guard<std::mutex> guard(g_toolRunnerLock);
    g_toolRunner = std::move(runner);
}

std::string ProbeMedia(const std::string& path, DWORD timeLimitMs, bool* timedOut) {
    // The extended-length form, so that the tool reads the file of exactly that name: without it
    // "CON.mp4" would be the console, which never ends, and "clip.mp4." would be "clip.mp4".
    ProbeToolRun run =
        RunProbeTool("\"" + GetFfmpegPath() + "\" -i \"" + ExtendedLengthPathText(path) + "\"", timeLimitMs, true);
    if (timedOut) *timedOut = run.timedOut;
    return std::move(run.output);
}

std::string ParseDuration(const std::string& report) {
    size_t at = report.find("Duration: ");
    if (at == std::string::npos) return kDefaultDuration;
    return report.substr(at + 10, 8);
}

std::string ParseVideoResolution(const std::string& report) {
    size_t at = report.find("Video: ");
    if (at == std::string::npos) return std::string();
    size_t start = at + 7;
    size_t lineEnd = report.find('\n', start);
    if (lineEnd == std::string::npos) return std::string();
    std::string line = report.substr(start, lineEnd - start);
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

std::string GrabThumbnail(const std::string& path, DWORD timeLimitMs, bool* timedOut) {
    std::string picture = NewPicturePath();
    const ProbeToolRun run = RunProbeTool("\"" + GetFfmpegPath() + "\" -i \"" + ExtendedLengthPathText(path) +
                                              "\" -ss 0 -y -f image2 \"" + picture + "\"",
                                          timeLimitMs, false);
    if (timedOut) *timedOut = run.timedOut;
    return picture;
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

unsigned long MediaLoader(MediaItem* item) {
    if (!item) return 0;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const DWORD start = GetTickCount();
    bool timedOut = false;
    const DWORD limit = g_probeTimeLimitMs.load();
    std::string report = ProbeMedia(item->filePath, limit, &timedOut);
    item->duration = ParseDuration(report);
    item->videoSize = ParseVideoResolution(report);
    const DWORD spent = GetTickCount() - start;
    if (!timedOut && spent < limit) item->thumbPath = GrabThumbnail(item->filePath, limit - spent, &timedOut);
    item->probeTimedOut = timedOut;
    const StreamKinds streams = ReadReportSections(report).InputStreams();
    item->probeUnreadable = !timedOut && !streams.video && !streams.audio;
    if (!timedOut) PreparePicture(*item);
    // The item travels by address; this thread's reference keeps it alive through the send.
    SendToMainWindow(UM_ITEM_PROBED, 0, reinterpret_cast<LPARAM>(item));
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void StartMediaLoader(MediaItem* item) {
    if (item) GetProbePool().Queue(item->shared_from_this());
}
