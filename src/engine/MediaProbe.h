// The media probe: ffmpeg.exe reads each new item once, on a worker of the probe pool, which
// cuts the duration and frame size out of the tool's report and has the tool write a
// first-frame picture into a temporary file.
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
// Runs one of the probe's two command lines within the time limit; captureOutput asks for
// what the tool prints (the report), else only its end is waited for (the picture).
using ProbeToolRunner =
    std::function<ProbeToolRun(const std::string& commandLine, DWORD timeLimitMs, bool captureOutput)>;
// The process runner runs the probe's command lines unless a runner is set here. Under Wine a
// process start costs 0.1-0.2 s of processor time, so a test of many thousands of probes puts
// an in-process stand-in here; everything around the tool (pool, parsing, picture, report to
// the window) stays the program's. Empty: the process runner again.
void SetProbeToolRunner(ProbeToolRunner runner);

// Runs "<ffmpeg>" -i "<path>" and returns everything it printed (until the time limit).
std::string ProbeMedia(const std::string& path, DWORD timeLimitMs = INFINITE, bool* timedOut = nullptr);
// Eight characters after the first "Duration: ", fewer at the end of the report, or
// "00:00:10" when there is none.
std::string ParseDuration(const std::string& report);
// The frame size of the first "Video: " line (before the "," that follows the line's last
// "x", after the "," before it, trimmed, up to its first blank), or empty.
std::string ParseVideoResolution(const std::string& report);
// Has the tool write the source's first frame into a new picture file of the session's
// picture folder (the tool is ended at the time limit). Returns the picture path whether or
// not a picture was written.
std::string GrabThumbnail(const std::string& path, DWORD timeLimitMs = INFINITE, bool* timedOut = nullptr);

// Runs on the probe worker once the picture has been grabbed, before the report goes to the
// window: the window's side decodes and fits the picture there (sets item.picture). Empty: none.
using ProbePicturePreparer = std::function<void(MediaItem& item)>;
void SetProbePicturePreparer(ProbePicturePreparer preparer);

// One probe, on a probe worker that holds the item: probes it within kProbeTimeLimitMs,
// writes duration, videoSize, thumbPath and probeTimedOut, sends UM_ITEM_PROBED (wParam 0,
// lParam the item) and waits for it to be handled. Returns 0.
unsigned long MediaLoader(MediaItem* item);
// The window thread, right after the item's row is in: queues the item's probe in the
// program's probe pool (once). The item must be held by a shared reference (the list's).
void StartMediaLoader(MediaItem* item);
