// The sink window; see SinkWindow.h.
#include "SinkWindow.h"

#include "CatalogLoader.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "MediaProbe.h"
#include "WindowMessages.h"

namespace {

constexpr char kClassName[] = "TarnwickTestSink";
constexpr UINT kRunWork = WM_APP + 1;  // wParam: the std::function to run

void RegisterClassOnce(WNDPROC procedure) {
    static const ATOM atom = [&] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass);
    }();
    (void)atom;
}

bool IsUmMessage(UINT message) { return message > WM_USER && message < WM_USER + 64; }

}  // namespace

SinkWindow::SinkWindow() : SinkWindow(Options()) {}

SinkWindow::SinkWindow(Options options) : options_(options) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    thread_ = std::thread(&SinkWindow::ThreadMain, this);
    std::unique_lock<std::mutex> guard(readyLock_);
    ready_.wait(guard, [&] { return started_; });
    SetMainWindowHandle(window_);
}

SinkWindow::~SinkWindow() {
    if (GetMainWindowHandle() == window_) SetMainWindowHandle(nullptr);
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

void SinkWindow::ThreadMain() {
    RegisterClassOnce(&SinkWindow::Procedure);
    HWND window =
        CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
    {
        std::lock_guard<std::mutex> guard(readyLock_);
        window_ = window;
        started_ = true;
    }
    ready_.notify_all();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

LRESULT CALLBACK SinkWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
    auto* sink = reinterpret_cast<SinkWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (sink && (IsUmMessage(message) || message == kItemsAddedMessage || message == TypeSelectMessage() ||
                 message == kRunWork)) {
        return sink->Handle(message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SinkWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunWork) {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 0;
    }
    if (message == kItemsAddedMessage) {
        // Recorded item by item, as UM_ITEM_ADDED would have brought them.
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++batches_;
        }
        if (lParam) {
            for (const MediaItemRef& item : *reinterpret_cast<const std::vector<MediaItemRef>*>(lParam)) {
                Handle(UM_ITEM_ADDED, 0, reinterpret_cast<LPARAM>(item.get()));
            }
        }
        return 0;
    }
    // First what the main window does, then the record, so that the record shows its result.
    SinkRecord record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    record.milliseconds = 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) / frequency_.QuadPart;
    MediaItem* item = reinterpret_cast<MediaItem*>(lParam);
    switch (message) {
        case UM_IMPORT_BEGIN:
            ResetImportCounter();
            break;
        case UM_IMPORT_END:
            record.importCounter = ImportCounter();
            break;
        case UM_ITEM_ADDED:
            record.item = item;
            if (item && options_.insertRows && InsertItemRow(item) >= 0 && options_.startLoaders) {
                StartMediaLoader(item);
            }
            break;
        case UM_CONVERT_BEGIN:
        case UM_CONVERT_END:
            if (record.IsRun()) {
                if (message == UM_CONVERT_BEGIN) ResetNextRow();
            } else {
                record.item = item;
            }
            break;
        case UM_ITEM_PROBED:
            record.item = item;
            break;
        case UM_SET_STATUS:
        case UM_SET_TITLE:
            if (lParam) record.text = reinterpret_cast<const char*>(lParam);
            break;
        default:
            if (message == TypeSelectMessage()) {
                const EncParamInfo* preset = TypeSelectRecord(lParam);
                if (preset) {
                    record.preset = *preset;
                    CopyPreset(currentPreset, *preset);
                }
                if (wParam) record.typeSelectTitle = reinterpret_cast<const char*>(wParam);
            }
            break;
    }
    if (record.item) {
        record.itemRef = record.item->weak_from_this();
        record.duration = record.item->duration;
        record.videoSize = record.item->videoSize;
        record.thumbPath = record.item->thumbPath;
        record.outputPath = record.item->outputPath;
        record.failureText = record.item->convertFailureText;
        record.outcome = record.item->convertOutcome;
        record.failure = record.item->convertFailure;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++total_;
        if (IsUmMessage(message)) ++counts_[message - WM_USER];
        if (options_.keepRecords) records_.push_back(record);
    }
    changed_.notify_all();
    if (hook_) hook_(record);
    return 0;
}

std::vector<SinkRecord> SinkWindow::Records() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}

std::vector<SinkRecord> SinkWindow::Records(UINT message) const {
    std::vector<SinkRecord> matching;
    for (const SinkRecord& record : Records()) {
        if (record.message == message) matching.push_back(record);
    }
    return matching;
}

size_t SinkWindow::Count(UINT message) const {
    std::lock_guard<std::mutex> guard(lock_);
    return IsUmMessage(message) ? counts_[message - WM_USER] : 0;
}

size_t SinkWindow::Total() const {
    std::lock_guard<std::mutex> guard(lock_);
    return total_;
}

size_t SinkWindow::Batches() const {
    std::lock_guard<std::mutex> guard(lock_);
    return batches_;
}

void SinkWindow::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    records_.clear();
    total_ = 0;
    batches_ = 0;
    std::fill(counts_.begin(), counts_.end(), 0);
}

bool SinkWindow::WaitFor(const std::function<bool(const std::vector<SinkRecord>&)>& done, DWORD timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done(records_); });
}

bool SinkWindow::WaitForCount(UINT message, size_t count, DWORD timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return counts_[message - WM_USER] >= count; });
}

void SinkWindow::RunOnWindowThread(const std::function<void()>& work) {
    SendMessageA(window_, kRunWork, reinterpret_cast<WPARAM>(&work), 0);
}

void SinkWindow::SetHook(std::function<void(const SinkRecord&)> hook) {
    RunOnWindowThread([&] { hook_ = std::move(hook); });
}

void ResetItemList(SinkWindow& sink) {
    for (int i = 0; i < 600; ++i) {
        bool pending = false;
        {
            auto list = LockItemList();
            for (const auto& item : list->items) pending = pending || IsProbePending(*item);
        }
        if (!pending) break;
        Sleep(100);
    }
    sink.RunOnWindowThread([] {
        ClearItems();
        auto list = LockItemList();
        list->importCounter = 0;
        list->nextRow = 0;
    });
}
