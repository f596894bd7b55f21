// Keeps the saved list in step with the live one: the window asks it, from a timer and after
// a change, to save; it saves when the list has changed since its last save (the item list
// counts its changes, so a change itself costs nothing) and that save is at least 2 s old.
// The list's text is made on the window thread, straight from the rows under the list lock
// (20,000 rows in a few milliseconds); writing it runs on a writer thread the keeper owns and
// joins, so the window never waits for the disk. An empty list is not written:
// its files are removed, as there is nothing to offer back.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "ProgramThread.h"
#include "SavedList.h"
#include "SavedListFile.h"

class SavedListKeeper {
public:
    static constexpr uint64_t kSaveIntervalMs = 2000;
    // Milliseconds on a clock that only goes forward; GetTickCount64 unless a test gives one.
    using Clock = std::function<uint64_t()>;

    explicit SavedListKeeper(std::string folder, Clock clock = {});
    SavedListKeeper(const SavedListKeeper&) = delete;
    SavedListKeeper& operator=(const SavedListKeeper&) = delete;
    // Writes what it was handed and joins the writer; nothing new is saved.
    ~SavedListKeeper();

    // Window thread: the preset the rows are converted to, saved with them.
    void ChoosePreset(const EncParamInfo& preset);
    // Window thread: saves when due (see above). True when a snapshot went to the writer.
    bool SaveIfDue();
    // Window thread, when the program closes normally: waits for the writer, then removes the
    // saved list when no row is left to convert (the list is empty or all converted), and
    // otherwise writes it as it is now, so that the next start offers it. The keeper saves
    // nothing after this.
    void CloseNormally();
    // Window thread: the saved list is not wanted (the person declined to take it back).
    void Discard();

    // Waits until the writer has done everything handed to it.
    void WaitForWriter();
    int SavesHanded() const { return handed_; }
    // The system's error code of the last write, 0 when it went well.
    unsigned long LastWriteError() const;
    const SavedListFile& File() const { return file_; }

private:
    void Hand(EncodedList list);
    void Write(const EncodedList& list);
    void WriterLoop();
    void StopWriter();

    SavedListFile file_;
    Clock clock_;
    EncParamInfo preset_;
    uint64_t presetChanges_ = 0;
    uint64_t savedListChanges_ = 0;
    uint64_t savedPresetChanges_ = 0;
    std::optional<uint64_t> lastSaveAt_;
    int handed_ = 0;
    bool closed_ = false;

    // Shared with the writer thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<EncodedList> pending_;
    std::string spare_;  // the text the writer is through with, for the next save to write over
    bool writing_ = false;
    bool stopping_ = false;
    bool writeFailed_ = false;  // the window thread's next SaveIfDue tries again
    unsigned long lastError_ = 0;
    ProgramThread writer_;  // last: it starts when everything it uses is there
};
