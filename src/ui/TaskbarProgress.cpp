// The taskbar button's progress; see TaskbarProgress.h.
#include "TaskbarProgress.h"

#include <algorithm>

TaskbarState TaskbarStateFor(bool running, int percent, bool hadFailures) {
    TaskbarState state;
    if (!running) return state;
    state.mode = hadFailures ? TaskbarMode::kError : TaskbarMode::kNormal;
    state.percent = std::clamp(percent, 0, 100);
    return state;
}

void TaskbarProgress::Show(HWND window, const TaskbarState& state) {
    if (asked_ && state == shown_) return;
    shown_ = state;
    if (!asked_) {
        asked_ = true;
        ITaskbarList3* list = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                       reinterpret_cast<void**>(&list))) &&
            list) {
            list_.reset(list);
            if (FAILED(list_->HrInit())) list_.reset();
        }
    }
    if (!list_ || !window) return;
    // A refused call changes nothing the person relies on: the status line says the same.
    switch (state.mode) {
        case TaskbarMode::kNone:
            list_->SetProgressState(window, TBPF_NOPROGRESS);
            break;
        case TaskbarMode::kNormal:
        case TaskbarMode::kError:
            list_->SetProgressState(window, state.mode == TaskbarMode::kError ? TBPF_ERROR : TBPF_NORMAL);
            list_->SetProgressValue(window, static_cast<ULONGLONG>(state.percent), 100);
            break;
    }
}
