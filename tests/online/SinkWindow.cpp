#include "SinkWindow.h"

#include "MainWindowLink.h"
#include "WindowMessages.h"

namespace {

constexpr char kClassName[] = "TarnwickOnlineTestSink";

std::string TextOf(LPARAM text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

}  // namespace

SinkWindow::SinkWindow(LRESULT answer) : answer_(answer) {
    thread_ = std::thread(&SinkWindow::ThreadMain, this);
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return started_; });
    SetMainWindowHandle(window_);
}

SinkWindow::~SinkWindow() {
    if (GetMainWindowHandle() == window_) SetMainWindowHandle(nullptr);
    PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

void SinkWindow::ThreadMain() {
    static const ATOM atom = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &SinkWindow::Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass);
    }();
    (void)atom;
    HWND window =
        CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
    {
        std::lock_guard<std::mutex> guard(lock_);
        window_ = window;
        started_ = true;
    }
    changed_.notify_all();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

LRESULT CALLBACK SinkWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* sink = reinterpret_cast<SinkWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    }
    if (sink && message > WM_USER && message < WM_USER + 64) return sink->Record(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SinkWindow::Record(UINT message, WPARAM wParam, LPARAM lParam) {
    SunkMessage sunk{message, wParam, std::string(), std::string()};
    LRESULT result = 0;
    if (message == UM_SET_AD) sunk.wText = TextOf(static_cast<LPARAM>(wParam));
    if (message == UM_SET_AD || message == UM_SET_STATUS || message == UM_SHOW_MESSAGE) sunk.lText = TextOf(lParam);
    if (message == UM_SHOW_MESSAGE) {
        result = wParam == kMessageQuestion ? answer_.load() : wParam == kMessageServerUnreachable ? 0 : IDOK;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.push_back(sunk);
    }
    changed_.notify_all();
    return result;
}

std::vector<SunkMessage> SinkWindow::Messages() const {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
}

std::vector<SunkMessage> SinkWindow::Messages(UINT message) const {
    std::vector<SunkMessage> matching;
    for (const SunkMessage& sunk : Messages()) {
        if (sunk.message == message) matching.push_back(sunk);
    }
    return matching;
}

bool SinkWindow::WaitFor(UINT message, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const SunkMessage& sunk : messages_) {
            if (sunk.message == message) return true;
        }
        return false;
    });
}
