// One source file of the conversion list: what the import knows, what the probe
// found, how its last conversion ended, and the picture files made for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The window's part of an item: its row's controls. The engine never touches controls; the
// main window derives its row record from this and hangs it on the item, which owns it.
struct MediaItemView {
    virtual ~MediaItemView() = default;
};

enum class ConvertOutcome { kNone, kSucceeded, kFailed, kStopped };
enum class ConvertFailure {
    kNone,
    kToolNotStarted,
    kExitCode,
    kNoOutput,
    kStalled,
    kOutputNotCreated,
    kEmptySource,
    kStopped,
};

struct MediaItem {
    MediaItem() = default;
    MediaItem(const MediaItem&) = delete;
    MediaItem& operator=(const MediaItem&) = delete;
    // Deletes every picture file made for the item (thumbPath and pictureFiles) and waits
    // for its media loader thread, which has ended by then (see StartMediaLoader).
    ~MediaItem();

    std::string fileName;  // file name part of the source path, extension included
    std::string filePath;  // the source path as it came in
    uint64_t fileSize = 0;
    std::string srcType;    // upper-cased extension of fileName; set when the row is added
    std::string thumbPath;  // the preview picture; empty until probed
    std::string duration;   // "HH:MM:SS" from the probe
    std::string videoSize;  // "WxH" or empty

    // Written by the conversion worker before each UM_CONVERT_END, read by the window while
    // it handles that message.
    ConvertOutcome convertOutcome = ConvertOutcome::kNone;
    ConvertFailure convertFailure = ConvertFailure::kNone;
    unsigned long convertExitCode = 0;
    std::string convertFailureText;  // short reason, empty on success
    std::string outputPath;          // the output path of the last conversion (a failed one's is removed)

    // Every other picture file made for the item (for example the bitmap copy that the thumbnail code writes):
    // deleted with the item like thumbPath. Window thread only.
    std::vector<std::string> pictureFiles;

    std::unique_ptr<MediaItemView> view;  // the row's controls, owned; set by the window

    // The media loader: started once, ended once UM_ITEM_PROBED has been handled.
    std::thread loader;
    std::atomic<bool> probeDone{false};
};

// True while the item's media loader has not delivered UM_ITEM_PROBED yet: such an item must
// not be destroyed.
inline bool IsProbePending(const MediaItem& item) { return item.loader.joinable() && !item.probeDone; }
