// The saved list kept in step; see SavedListKeeper.h.
#include "SavedListKeeper.h"

#include <windows.h>

#include "Log.h"

SavedListKeeper::SavedListKeeper(std::string folder, Clock clock)
    : file_(std::move(folder)), clock_(clock ? std::move(clock) : Clock([] { return GetTickCount64(); })) {
    // What the list holds now is not a change: a list from the last run is offered, not replaced.
    savedListChanges_ = LockItemList()->changes;
    writer_.Start([this] { WriterLoop(); });
}

SavedListKeeper::~SavedListKeeper() { StopWriter(); }

void SavedListKeeper::ChoosePreset(const EncParamInfo& preset) {
    preset_ = preset;
    ++presetChanges_;
}

bool SavedListKeeper::SaveIfDue() {
    if (closed_) return false;
    bool retry = false;
    std::string buffer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        retry = std::exchange(writeFailed_, false);
        buffer.swap(spare_);
    }
    const uint64_t now = clock_();
    if (lastSaveAt_ && now - *lastSaveAt_ < kSaveIntervalMs) {
        if (retry) {
            std::lock_guard<std::mutex> lock(mutex_);
            writeFailed_ = true;  // still to be tried when due
        }
        return false;
    }
    EncodedList snapshot;
    {
        auto list = LockItemList();
        if (!retry && list->changes == savedListChanges_ && presetChanges_ == savedPresetChanges_) return false;
        snapshot = EncodeLiveList(*list, preset_, std::move(buffer));
        savedListChanges_ = list->changes;
    }
    savedPresetChanges_ = presetChanges_;
    lastSaveAt_ = now;
    Hand(std::move(snapshot));
    return true;
}

void SavedListKeeper::CloseNormally() {
    if (closed_) return;
    closed_ = true;
    EncodedList last;
    {
        auto list = LockItemList();
        last = EncodeLiveList(*list, preset_);
    }
    if (last.unfinished == 0) last = EncodedList();  // nothing to offer: its files go
    Hand(std::move(last));
    StopWriter();
}

void SavedListKeeper::Discard() {
    WaitForWriter();
    file_.Remove();
}

void SavedListKeeper::WaitForWriter() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

unsigned long SavedListKeeper::LastWriteError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

void SavedListKeeper::Hand(EncodedList list) {
    ++handed_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writer_.Joinable() && !stopping_) {
            // A list the writer has not begun yet is overtaken by this newer one.
            pending_ = std::move(list);
            wake_.notify_one();
            return;
        }
    }
    // No writer thread (the system would not start one): the window thread writes.
    Write(list);
}

// On the writer thread, or on the window thread when there is none.
void SavedListKeeper::Write(const EncodedList& list) {
    unsigned long error = 0;
    bool written = true;
    if (list.rows == 0) {
        file_.Remove();
    } else {
        written = file_.Write(list.text, error);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!written && error != lastError_) {
        WriteLog("无法保存文件列表：" + file_.CurrentPath() + "（错误 " + std::to_string(error) + "）");
    }
    lastError_ = written ? 0 : error;
    writeFailed_ = !written;
}

void SavedListKeeper::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;
        EncodedList list = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        Write(list);
        lock.lock();
        spare_ = std::move(list.text);
        writing_ = false;
        idle_.notify_all();
    }
}

void SavedListKeeper::StopWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    // The writer finishes what it was handed before it ends.
    writer_.Join();
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.notify_all();
}
