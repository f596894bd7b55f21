// The run's progress on the window's taskbar button (ITaskbarList3): the percent while a run
// converts, the error colour once one of its files has failed, nothing outside a run. A system
// without the interface (or one that refuses the calls) shows nothing, and the program goes on;
// the state asked for is kept either way, so that it can be checked where the taskbar is missing.
#pragma once
// The shell headers need windows.h before them.
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include <memory>

enum class TaskbarMode { kNone, kNormal, kError };

struct TaskbarState {
    TaskbarMode mode = TaskbarMode::kNone;
    int percent = 0;  // 0..100; 0 without progress

    bool operator==(const TaskbarState& other) const { return mode == other.mode && percent == other.percent; }
    bool operator!=(const TaskbarState& other) const { return !(*this == other); }
};

// What the button shows for a run in that state: nothing outside a run.
TaskbarState TaskbarStateFor(bool running, int percent, bool hadFailures);

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // Shows the state on the window's button; only a change reaches the taskbar. Call it on the
    // window's thread, with COM initialised there.
    void Show(HWND window, const TaskbarState& state);
    // The state last asked for.
    const TaskbarState& Shown() const { return shown_; }
    // Whether the system gave the interface.
    bool Available() const { return list_ != nullptr; }

private:
    struct Release {
        void operator()(ITaskbarList3* list) const { list->Release(); }
    };
    std::unique_ptr<ITaskbarList3, Release> list_;
    bool asked_ = false;
    TaskbarState shown_;
};
