// The message sink; see MessageSink.h.
#include "Utf8.h"
#include "MessageSink.h"

#include "MainWindowLink.h"
#include "WindowMessages.h"

namespace {

constexpr wchar_t kClassName[] = L"TarnwickTestMessageSink";
// Private to the sink: wParam points at the std::function to run.
const UINT kRunWorkMessage = RegisterWindowMessageW(L"TarnwickTestMessageSinkRunWork");

std::string TextAt(LPARAM text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

bool CarriesText(UINT message) {
    return message == UM_SET_AD || message == UM_SHOW_MESSAGE || message == UM_SET_STATUS || message == UM_SET_TITLE ||
           message == kShowBalloonMessage;
}

}  // namespace

MessageSink::MessageSink() : MessageSink(Options()) {}

MessageSink::MessageSink(Options options) : options_(std::move(options)) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    thread_ = std::thread(&MessageSink::ThreadMain, this);
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return started_; });
    SetMainWindowHandle(window_);
}

MessageSink::~MessageSink() {
    if (GetMainWindowHandle() == window_) SetMainWindowHandle(nullptr);
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

void MessageSink::ThreadMain() {
    static const ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &MessageSink::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass);
    }();
    (void)atom;
    HWND window =
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    {
        std::lock_guard<std::mutex> guard(lock_);
        window_ = window;
        started_ = true;
    }
    changed_.notify_all();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

LRESULT CALLBACK MessageSink::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    auto* sink = reinterpret_cast<MessageSink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (sink && message == kRunWorkMessage) {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 0;
    }
    if (sink && message >= WM_USER) return sink->Deliver(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MessageSink::DefaultAnswer(const SunkMessage& sunk) const {
    if (sunk.message != UM_SHOW_MESSAGE) return 0;
    if (sunk.wParam == kMessageServerUnreachable) return 0;
    std::lock_guard<std::mutex> guard(lock_);
    return sunk.wParam == kMessageQuestion ? options_.answer : IDOK;
}

LRESULT MessageSink::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    SunkMessage sunk;
    sunk.message = message;
    sunk.wParam = wParam;
    sunk.lParam = lParam;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    sunk.milliseconds = 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) / frequency_.QuadPart;
    if (message == UM_SET_AD) sunk.wText = TextAt(static_cast<LPARAM>(wParam));
    if (CarriesText(message)) sunk.lText = TextAt(lParam);
    // First the suite's reaction, then the record, so that the record shows its result.
    LRESULT answer = DefaultAnswer(sunk);
    if (options_.reaction) {
        const LRESULT reacted = options_.reaction(sunk);
        if (message != UM_SHOW_MESSAGE) answer = reacted;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++total_;
        ++counts_[message];
        if (options_.keepRecords) records_.push_back(std::move(sunk));
    }
    changed_.notify_all();
    return answer;
}

void MessageSink::SetAnswer(LRESULT answer) {
    std::lock_guard<std::mutex> guard(lock_);
    options_.answer = answer;
}

std::vector<SunkMessage> MessageSink::Messages() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}

std::vector<SunkMessage> MessageSink::Messages(UINT message) const {
    std::vector<SunkMessage> matching;
    for (SunkMessage& sunk : Messages()) {
        if (sunk.message == message) matching.push_back(std::move(sunk));
    }
    return matching;
}

std::vector<std::string> MessageSink::Texts(UINT message) const {
    std::vector<std::string> texts;
    for (const SunkMessage& sunk : Messages(message)) texts.push_back(sunk.lText);
    return texts;
}

size_t MessageSink::Count(UINT message) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = counts_.find(message);
    return found == counts_.end() ? 0 : found->second;
}

size_t MessageSink::Total() const {
    std::lock_guard<std::mutex> guard(lock_);
    return total_;
}

void MessageSink::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    records_.clear();
    counts_.clear();
    total_ = 0;
}

bool MessageSink::WaitFor(const std::function<bool(const std::vector<SunkMessage>&)>& done, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done(records_); });
}

bool MessageSink::WaitFor(UINT message, DWORD timeoutMs) const { return WaitForCount(message, 1, timeoutMs); }

bool MessageSink::WaitForCount(UINT message, size_t count, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        auto found = counts_.find(message);
        return found != counts_.end() && found->second >= count;
    });
}

void MessageSink::RunOnSinkThread(const std::function<void()>& work) {
    SendMessageW(window_, kRunWorkMessage, reinterpret_cast<WPARAM>(&work), 0);
}
