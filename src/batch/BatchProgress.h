// How far a whole run is, from the counts the window keeps: the files done of all files, the
// media seconds converted of all media seconds, and the time left at the rate so far. A pure
// computation, so that the status line, the taskbar button and the tray tip say the same.
#pragma once
#include <string>

struct BatchCounts {
    int filesDone = 0;        // items that have ended in this run, whatever their outcome
    int filesTotal = 0;       // every row the run converts
    double secondsDone = 0;   // media seconds of ended items and of the running ones' progress
    double secondsTotal = 0;  // media seconds of every row whose duration is known
    double elapsedSeconds = 0;
    // What the time left is reckoned from; below 0 they follow secondsDone and secondsTotal.
    double secondsWorked = -1;  // media seconds the converters went through (not the rest of a file that failed)
    double secondsToGo = -1;    // media seconds still to convert, a file of unknown length at the average length
};

struct BatchProgress {
    int filesDone = 0;
    int filesTotal = 0;
    int percent = 0;       // 0..100
    int secondsLeft = -1;  // -1 until the run has gone on long enough for an estimate
};

// The media seconds decide the percent; without any known duration the files do. The time left
// is the work left at the whole run's rate so far (media seconds worked per wall second, all
// workers together), once some work is done and five seconds have passed.
BatchProgress ComputeBatchProgress(const BatchCounts& counts);

// "正在转换 3/12 · 41% · 剩余约 02:13"; without an estimate the time part is left out. Times of an
// hour or more read "01:02:13".
std::string BatchStatusText(const BatchProgress& progress);
