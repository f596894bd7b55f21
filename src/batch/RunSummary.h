// One value that says how a conversion run stands or how it came out: the status line, the
// tray balloon, the tray tip and the taskbar button all read it, so they never disagree.
#pragma once
#include <string>

#include "BatchProgress.h"

enum class RunPhase {
    kIdle,       // no run
    kConverting,
    kFinishing,  // asked to stop after the conversions under way: no new one starts
    kStopping,   // asked to stop now: the conversions under way are being ended
    kPaused,     // the converters are suspended; the clock and the time left stand still
};

struct RunSummary {
    RunPhase phase = RunPhase::kIdle;
    int succeeded = 0;      // ended this run with a whole output
    int failed = 0;         // ended this run with a failure
    int stopped = 0;        // cut off by a stop
    int skipped = 0;        // not converted: the output's name was taken and the person asked to skip
    int notConverted = 0;   // rows left waiting when the run ended
    double elapsedSeconds = 0;  // the run's wall time, paused time left out
    bool endedByStop = false;   // the run ended because it was asked to stop (now or after the current files)
    BatchProgress progress;

    bool Active() const { return phase != RunPhase::kIdle; }
    // The status line: the progress while the run lasts, the outcome once it has ended.
    std::string StatusText() const;
    // The tray balloon at the end. With the window in front it says what the status line says;
    // out of sight it says what came of the run.
    std::string NoticeText(bool outOfSight) const;
};
