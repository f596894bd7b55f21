/*
 * Runs a message-only window on a thread of its own and keeps the text of each UM_SET_STATUS it
 * receives. The constructor waits for that thread to create the window before handing it out as
 * the main window; the destructor withdraws the handle, posts WM_CLOSE and joins the thread.
 * WindowProc appends on the window's thread while Texts, Last and Clear run on the caller's, so
 * lock_ guards the list.
 */
#include "StatusSink.h"

#include "MainWindowLink.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {
constexpr char kClassName[] = "TarnwickScriptTestSink";
}

StatusSink::StatusSink() {
    UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, event = ready.Get()] { Run(event); });
    // window_ is written by the new thread, so it may be read only after this wait.
    WaitForSingleObject(ready.Get(), INFINITE);
    SetMainWindowHandle(window_);
}

StatusSink::~StatusSink() {
    SetMainWindowHandle(nullptr);
    PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

void StatusSink::Run(HANDLE ready) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    // Passing this lets WM_NCCREATE tie the object to the window before any status arrives.
    window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this);
    SetEvent(ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

LRESULT CALLBACK StatusSink::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* sink = reinterpret_cast<StatusSink*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
        case UM_SET_STATUS:
            if (sink) {
                std::lock_guard<std::mutex> guard(sink->lock_);
                // Stores a copy of the text; a null pointer counts as an empty one.
                sink->texts_.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> StatusSink::Texts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_;
}

std::string StatusSink::Last() const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_.empty() ? "<none>" : texts_.back();
}

void StatusSink::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    texts_.clear();
}
