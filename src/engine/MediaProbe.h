// The media probe: ffmpeg.exe reads each new item once, on a worker of the probe pool. One run
// of the tool writes the first-frame picture into a temporary file and prints the report the
// duration and frame size are cut from; only when that run did not get as far as opening the
// file is the tool asked again with the probe's own command line.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

struct MediaItem;

// A probe (report and picture together) that has not ended after this long is ended: the
// file counts as unreadable and the worker goes on with the next one.
constexpr DWORD kProbeTimeLimitMs = 60 * 1000;
// The limit the probes use from now on (tests shorten it).
void SetProbeTimeLimit(DWORD limitMs);

// One run of the converter for a probe: what it printed (when asked for) and whether it was
// ended at its time limit.
struct ProbeToolRun {
    std::string output;
    bool timedOut = false;
};
// Runs one of the probe's two command lines within the time limit and waits for the tool's end;
// captureOutput asks for what the tool prints (the report). Both probe command lines ask for it.
using ProbeToolRunner =
    std::function<ProbeToolRun(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput)>;
// The process runner runs the probe's command lines unless a runner is set here. Under Wine a
// process start costs 0.1-0.2 s of processor time, so a test of many thousands of probes puts
// an in-process stand-in here; everything around the tool (pool, parsing, picture, report to
// the window) stays the program's. Empty: the process runner again.
void SetProbeToolRunner(ProbeToolRunner runner);
// The process runner's way of running a probe command line (what runs when no runner is set),
// for a runner that watches the real children.
ProbeToolRun RunProbeToolProcess(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput);

// Runs "<ffmpegPath>" -i "<path>" and returns everything it printed (until the time limit).
// Threads other than the window's pass the converter's path they were given.
std::string ProbeMedia(const std::string& ffmpegPath, const std::string& path, DWORD timeLimitMs,
                       bool* timedOut = nullptr);
// The same with the live settings' converter: window thread only.
std::string ProbeMedia(const std::string& path, DWORD timeLimitMs = INFINITE, bool* timedOut = nullptr);
// Eight characters after the first "Duration: ", fewer at the end of the report, or
// "00:00:10" when there is none.
std::string ParseDuration(const std::string& report);
// The frame size of the first "Video: " line (before the "," that follows the line's last
// "x", after the "," before it, trimmed, up to its first blank), or empty.
std::string ParseVideoResolution(const std::string& report);
// Has the tool at ffmpegPath write the source's first frame into a new picture file of the
// session's picture folder (the tool is ended at the time limit). Returns the picture path
// whether or not a picture was written; report, when given, receives what the tool printed
// meanwhile.
std::string GrabThumbnail(const std::string& ffmpegPath, const std::string& path, DWORD timeLimitMs,
                          bool* timedOut = nullptr, std::string* report = nullptr);
// The same with the live settings' converter: window thread only.
std::string GrabThumbnail(const std::string& path, DWORD timeLimitMs = INFINITE, bool* timedOut = nullptr,
                          std::string* report = nullptr);

// What the program reads of a report is its first input's part: the "Duration: " line and the
// stream lines the tool prints once it has opened the file. The picture run's report goes on
// with the picture's output part (another "Video: " line); this is the report without it, up
// to the first line that begins "Output #", "Stream mapping:" or "Press [q]".
std::string InputPartOfReport(const std::string& report);
// True when the report says the tool opened the source: it has a line that begins "Input #0".
// A run whose report has none (the tool could not start, could not read the file, or was
// ended early) tells nothing about the file.
bool ReportOpenedSource(const std::string& report);

// Runs in the background once the picture has been grabbed, before the report goes to the
// window (FinishProbedItem): the window's side decodes and fits the picture there (sets
// item.picture). Empty: none.
using ProbePicturePreparer = std::function<void(MediaItem& item)>;
void SetProbePicturePreparer(ProbePicturePreparer preparer);

// One probe, on a probe worker that holds the item: probes it with the tool at ffmpegPath
// within kProbeTimeLimitMs (one start of the tool for a file it can open, two at most), writes
// duration, videoSize, thumbPath, probeTimedOut and probeUnreadable, and hands the item to the
// window's next batch of probe results (ReportProbedItem, ProbePool.h). Returns 0.
unsigned long MediaLoader(MediaItem* item, const std::string& ffmpegPath);
// MediaLoader's two halves, which the program's pool runs on different threads: the tool's
// part, on the probe worker (every field but the picture), and what follows it (the picture
// prepared unless the probe timed out, then the report). The item is held by a shared
// reference throughout.
void ProbeItem(MediaItem* item, const std::string& ffmpegPath);
void FinishProbedItem(MediaItem* item);
// The window thread, right after the item's row is in: queues the item's probe in the
// program's probe pool (once), with the settings' converter. The item must be held by a
// shared reference (the list's).
void StartMediaLoader(MediaItem* item);
