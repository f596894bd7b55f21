// One source file of the conversion list: what the import knows, what the probe
// found, how its last conversion ended, and the picture files made for it.
//
// Items are shared: the item list, the messages that carry an item to the window, the probe
// that reads it and the worker that converts it each hold a reference, so an item removed
// from the list lives on until the last of them lets go, and nobody ever reaches a freed one.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The window's part of an item: its row's controls. The engine never touches controls; the
// main window derives its row record from this and hangs it on the item, which owns it.
struct MediaItemView {
    virtual ~MediaItemView() = default;
};

// The window's ready preview picture, decoded and fitted in the background so that the window
// never decodes one. The engine only carries it.
struct MediaItemPicture {
    virtual ~MediaItemPicture() = default;
};

// kSkipped: not converted because its output name was taken and the person chose to skip
// such files; convertFailureText says so. Neither a success nor a failure to mend.
enum class ConvertOutcome { kNone, kSucceeded, kFailed, kStopped, kSkipped };
enum class ConvertFailure {
    kNone,
    kToolNotStarted,
    kExitCode,
    kNoOutput,
    kStalled,
    kOutputNotCreated,
    kEmptySource,
    kStopped,
    kOutputFolderNotCreated,
    kIncompleteOutput,  // the converter said it was done, but the output stops short
    kScriptTimedOut,    // the script's getparam did not answer within its time budget
};

enum class ProbeState { kNotQueued, kQueued, kRunning, kDone };

// Where an item stands in the conversion queue. A run converts only waiting items, so a second
// Start continues a stopped or failed run instead of converting everything again.
enum class QueueState {
    kWaiting,  // not converted yet, or asked to be converted again
    kClaimed,  // a worker is converting it
    kPassed,   // failed or stopped in the run that claimed it: waits for the next run
    kDone,     // converted, its output whole: no run converts it again unless asked to
};

struct MediaItem : std::enable_shared_from_this<MediaItem> {
    MediaItem() = default;
    MediaItem(const MediaItem&) = delete;
    MediaItem& operator=(const MediaItem&) = delete;
    // Deletes every picture file made for the item (thumbPath and pictureFiles), on whichever
    // thread lets go of the item last.
    ~MediaItem();

    std::string fileName;  // file name part of the source path, extension included
    std::string filePath;  // the source path as it came in
    // The dropped folder the import found the file in, with a trailing backslash; empty for a
    // file dropped or chosen by itself.
    std::string dropFolder;
    uint64_t fileSize = 0;
    std::string srcType;    // upper-cased extension of fileName; set when the row is added
    std::string thumbPath;  // the preview picture; empty until probed
    std::string duration;   // "HH:MM:SS" from the probe
    std::string videoSize;  // "WxH" or empty
    bool probeTimedOut = false;  // the tool did not answer in time: the file could not be read
    // The tool answered but found no stream in the file (empty, not media, cut before its
    // header): the row says so instead of showing a made-up length. The converter still tries.
    bool probeUnreadable = false;

    // Written by the conversion worker before each UM_CONVERT_END, read by the window while
    // it handles that message.
    ConvertOutcome convertOutcome = ConvertOutcome::kNone;
    ConvertFailure convertFailure = ConvertFailure::kNone;
    unsigned long convertExitCode = 0;
    std::string convertFailureText;  // short reason, empty on success
    std::string outputPath;          // the output path of the last conversion (a failed one's is removed)
    QueueState queueState = QueueState::kWaiting;  // behind the item list lock
    // Behind the item list lock too. rowChange: the list's change count (ItemListState::changes)
    // when what the saved list holds of this row last changed. savedLine and savedLineChange:
    // the saver's text for the row and the rowChange it was made at, so that a save encodes
    // only the rows that changed since the last (empty until the row is first saved).
    uint64_t rowChange = 0;
    uint64_t savedLineChange = 0;
    std::string savedLine;

    // Every other picture file made for the item (for example the bitmap copy that the thumbnail code writes):
    // deleted with the item like thumbPath. Window thread only.
    std::vector<std::string> pictureFiles;

    std::unique_ptr<MediaItemView> view;  // the row's controls, owned; set by the window
    // Written in the background before UM_ITEM_PROBED; null when there is no readable picture.
    std::shared_ptr<MediaItemPicture> picture;

    // Where the item's probe is: queued once by the window, run by the probe pool, done once
    // UM_ITEM_PROBED has been handled (or dropped with the row).
    std::atomic<ProbeState> probeState{ProbeState::kNotQueued};
};

using MediaItemRef = std::shared_ptr<MediaItem>;

// True while the item's probe is queued or running.
inline bool IsProbePending(const MediaItem& item) {
    const ProbeState state = item.probeState.load();
    return state == ProbeState::kQueued || state == ProbeState::kRunning;
}
