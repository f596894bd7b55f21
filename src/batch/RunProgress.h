// What the window counts while a run converts, for the run's progress: the items that have
// ended, the media seconds behind them, and each running item's percent of its own duration.
// Items are only told apart by address here, never reached through it.
#pragma once
#include <windows.h>

#include <map>

#include "BatchProgress.h"

struct MediaItem;

class RunProgress {
public:
    void Begin(ULONGLONG nowMs);
    // durationSeconds: the item's probed length, 0 when unknown.
    void ItemBegan(const MediaItem* item, double durationSeconds);
    void ItemProgress(const MediaItem* item, int percent);
    void ItemEnded(const MediaItem* item, bool failed);

    // The counts as of nowMs for a run of filesTotal rows lasting secondsTotal media seconds,
    // of which filesToGoWithoutLength rows not yet ended have no known length. The time left
    // counts each of those at the average known length, and the rate counts only the media
    // seconds the converters went through: a file that fails at once took no time, however
    // long it is.
    BatchCounts Counts(int filesTotal, double secondsTotal, ULONGLONG nowMs, int filesToGoWithoutLength = 0) const;

private:
    struct Running {
        double durationSeconds = 0;
        int percent = 0;
    };
    std::map<const MediaItem*, Running> running_;
    ULONGLONG startMs_ = 0;
    int filesDone_ = 0;
    double secondsDone_ = 0;      // the whole length of every ended item of known length
    double secondsWorked_ = 0;    // the part of it the converters went through
    int endedWithoutLength_ = 0;  // ended items whose length was not known
    int convertedWithoutLength_ = 0;
};

// An item's probed length ("HH:MM:SS") in seconds; 0 until its probe has been shown, or when
// the probe gave none. Window thread.
double ItemDurationSeconds(const MediaItem& item);
