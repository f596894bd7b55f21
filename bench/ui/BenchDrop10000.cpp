// bench_drop: a folder of 10,000 small files dropped on the real main window, with the fake
// converter tool as ffmpeg.exe so that every row is probed. Figures:
//   drop-10000-threads  the program's peak thread count from the drop until every row is shown
//                       and kProbeMs of probing have passed, against its count while idle
//   drop-10000-memory   the peak rise of private bytes per row over the same time, against the
//                       rise per item of the engine-only import of the folder into a sink window
// and two checks printed as lines: that every file became exactly one listed item and one row
// (a lost or doubled row is a fault), and how many rows were probed in the time.
// Run: bench_drop.exe [files]   (10000 when not given)
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "Utf8.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "BenchMemory.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Import.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "MainWnd.h"
#include "ProbePool.h"
#include "ProcessCensus.h"
#include "SinkWindow.h"
#include "UniqueHandle.h"
#include "UpdateCheckLauncher.h"

namespace {

constexpr double kProbeMs = 20000;
constexpr double kRowsLimitMs = 900000;
using Clock = BenchClock;

// files small files; returns how many could be made.
int MakeFiles(const std::string& folder, int files) {
    int made = 0;
    for (int i = 0; i < files; ++i) {
        UniqueHandle file(CreateFileW(Utf8ToWide(folder + "clip" + std::to_string(i) + ".mp4").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        if (file && WriteFile(file.Get(), "small", 5, &written, nullptr) && written == 5) ++made;
    }
    return made;
}

// Private bytes; Wine does not count them, and there the resident set stands in.
// Samples the thread count and private bytes from a thread of its own (which the thread count
// includes) until it is stopped.
class PeakSampler {
public:
    PeakSampler() {
        thread_ = std::thread([this] {
            while (!stop_) {
                peakThreads_ = std::max(peakThreads_.load(), OwnThreadCount());
                peakBytes_ = std::max(peakBytes_.load(), static_cast<double>(PrivateBytes()));
                Sleep(20);
            }
        });
    }
    ~PeakSampler() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int PeakThreads() const { return peakThreads_; }
    double PeakBytes() const { return peakBytes_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> peakThreads_{0};
    std::atomic<double> peakBytes_{0};
};

void PumpFor(
    double ms, const std::function<bool()>& done = [] { return false; }) {
    PumpWindowUntil(done, ms);
}

size_t ProbedItems() {
    auto list = LockItemList();
    return static_cast<size_t>(std::count_if(list->items.begin(), list->items.end(), [](const MediaItemRef& item) {
        return item->probeState.load() == ProbeState::kDone;
    }));
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    CoInitialize(nullptr);
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    FillAppInfo(GetAppInfo(), "");
    SetUpdateCheckStarter([](bool) {});
    ScratchFolder media("media"), program("program");
    const int made = MakeFiles(media.Path(), files);
    if (made != files) std::printf("made %d of %d files\n", made, files);
    if (!CopyFileW(Utf8ToWide(ExeFolder() + "fakeffmpeg.exe").c_str(), Utf8ToWide(program.Path() + "ffmpeg.exe").c_str(), FALSE)) {
        std::printf("drop-%d: no fakeffmpeg.exe beside the benchmark; rows are not probed\n", files);
    }
    GetAppConfig()->programFolder = program.Path();

    // The engine alone: what an item costs without a window and its row.
    double bytesPerItem = 0;
    {
        SinkWindow::Options options;
        options.keepRecords = false;
        SinkWindow sink(options);
        const double before = PrivateBytes();
        StartImport({media.Path()}).Join();
        bytesPerItem = (static_cast<double>(PrivateBytes()) - before) / std::max<size_t>(1, ItemCount());
        SetMainWindowHandle(nullptr);
    }
    ClearItems();

    // No saved list: a benchmark leaves nothing to offer at the next start.
    CMainWnd::UseSavedListFolder(std::string());
    CMainWnd window;
    window.Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572);
    ::ShowWindow(window.GetHWND(), SW_SHOWNORMAL);
    PumpFor(1500);
    const int idleThreads = OwnThreadCount();
    const double idleBytes = PrivateBytes();
    auto* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));

    PeakSampler sampler;
    const auto start = Clock::now();
    PostMessage(window.GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropOf(media.Path())), 0);
    // Every row, then the import's end: the counts are compared once nothing is on its way.
    // A line on standard error every 10 s, so that a stuck drop shows where it stands.
    auto reported = Clock::now();
    PumpFor(kRowsLimitMs, [&] {
        if (MillisecondsSince(reported) >= 10000) {
            reported = Clock::now();
            std::fprintf(stderr, "%.0f ms: %d rows, %zu items, %zu probed, %zu import threads\n",
                         MillisecondsSince(start), list->GetCount(), ItemCount(), ProbedItems(),
                         window.RunningThreads());
        }
        return list->GetCount() >= made && window.RunningThreads() == 0;
    });
    const double rowsMs = MillisecondsSince(start);
    PumpFor(kProbeMs);
    sampler.Stop();

    // The sampler's own thread is in the peak: the baseline counts it too.
    PrintRatio(("drop-" + std::to_string(files) + "-threads").c_str(), sampler.PeakThreads(), idleThreads + 1, "threads");
    PrintRatio(("drop-" + std::to_string(files) + "-memory").c_str(), (sampler.PeakBytes() - idleBytes) / std::max(1, made),
          bytesPerItem, "bytes/row");
    const size_t items = ItemCount();
    const bool matching = list->GetCount() == made && items == static_cast<size_t>(made);
    std::printf("drop-%d-rows: %d rows, %zu items, %d files in %.0f ms; %zu probed, %d probe workers%s\n", files,
                list->GetCount(), items, made, rowsMs, ProbedItems(), GetProbePool().Workers(),
                matching ? "" : "  ROWS DO NOT MATCH THE FILES");
    std::fflush(stdout);

    window.ClearList();
    PumpFor(120000, [&] { return window.RunningThreads() == 0 && window.RemovedItemsWaiting() == 0; });
    DestroyWindow(window.GetHWND());
    return matching ? 0 : 1;
}
