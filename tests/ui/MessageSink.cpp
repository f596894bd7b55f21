// The message sink; see MessageSink.h.
#include "MessageSink.h"

#include "MainWindowLink.h"

LRESULT CALLBACK MessageSink::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    auto* sink = reinterpret_cast<MessageSink*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (sink && message >= WM_USER && message < 0xC000) {
        std::lock_guard<std::mutex> guard(sink->lock_);
        sink->records_.push_back({message, wParam, lParam ? reinterpret_cast<const char*>(lParam) : ""});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

MessageSink::MessageSink() : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TarnwickTestSink";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA("TarnwickTestSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), this);
        threadId_ = GetCurrentThreadId();
        SetEvent(ready_);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        DestroyWindow(window_);
    });
    WaitForSingleObject(ready_, INFINITE);
    SetMainWindowHandle(window_);
}

MessageSink::~MessageSink() {
    SetMainWindowHandle(nullptr);
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
}

std::vector<SinkRecord> MessageSink::Records() {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}
