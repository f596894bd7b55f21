// bench_ui: a folder of 2,000 small files dropped on the real main window. Figures:
//   drop-2000            time from the drop until the last row is laid out and painted, against the
//                        engine-only import of the same folder into a sink window
//   drop-2000-roundtrip  round trips of a message to the window while that import runs (median,
//                        p95 and max), against the same while the window is idle
//   drop-2000-probe-roundtrip-max / -p95
//                        the same with real probes: ffmpeg.exe beside the program and 2,000 copies
//                        of a real clip, measured from the drop until the last row is probed (at
//                        most kProbePhaseMs), against the idle window's
// In the first drop the program folder has no ffmpeg.exe, so each row's probe ends at once and
// the figures are the window's own work.
#include <windows.h>
// The shell's declarations build on windows.h.
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Import.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "MainWnd.h"
#include "ProbePool.h"
#include "ProcessRunner.h"
#include "SinkWindow.h"
#include "UniqueHandle.h"
#include "UpdateCheckLauncher.h"

namespace {

constexpr int kFiles = 2000;
constexpr double kProbePhaseMs = 60000;
using Clock = BenchClock;

std::string TempFolderNamed(const char* name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::string folder = WideToUtf8(temp) + name + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    return folder;
}

// kFiles files: copies of clip, or five bytes each when clip is empty.
std::string MakeFolder(const char* name, const std::string& clip = std::string()) {
    const std::string folder = TempFolderNamed(name);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = folder + "clip" + std::to_string(i) + ".mp4";
        if (!clip.empty()) {
            CopyFileW(Utf8ToWide(clip).c_str(), Utf8ToWide(path).c_str(), FALSE);
            continue;
        }
        UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        if (file) WriteFile(file.Get(), "small", 5, &written, nullptr);
    }
    return folder;
}

bool RunAndWait(const std::string& commandLine) {
    DWORD code = 1;
    return RunProcessWait(commandLine, SW_HIDE, INFINITE, &code) && code == 0;
}

void RemoveFolder(const std::string& folder) {
    DeleteFileW(Utf8ToWide(folder + "ffmpeg.exe").c_str());
    DeleteFileW(Utf8ToWide(folder + "source.mp4").c_str());
    for (int i = 0; i < kFiles; ++i) DeleteFileW(Utf8ToWide(folder + "clip" + std::to_string(i) + ".mp4").c_str());
    RemoveDirectoryW(Utf8ToWide(folder).c_str());
}

struct RoundTripFigures {
    double median = 0, p95 = 0, max = 0;
};

// Round trips of a message to the window from another thread until stop is set.
class RoundTrips {
public:
    explicit RoundTrips(HWND window) {
        thread_ = std::thread([this, window] {
            while (!stop_) {
                const auto start = Clock::now();
                SendMessage(window, WM_NULL, 0, 0);
                samples_.push_back(MillisecondsSince(start));
                Sleep(5);
            }
            finished_ = true;
        });
    }
    // The window thread keeps pumping until the sender has seen the stop.
    RoundTripFigures Stop() {
        stop_ = true;
        while (!finished_) {
            PumpWindowMessages();
            Sleep(1);
        }
        thread_.join();
        RoundTripFigures figures;
        if (samples_.empty()) return figures;
        std::sort(samples_.begin(), samples_.end());
        figures.median = samples_[samples_.size() / 2];
        figures.p95 = samples_[std::min(samples_.size() - 1, samples_.size() * 95 / 100)];
        figures.max = samples_.back();
        return figures;
    }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::vector<double> samples_;
};

// Pumps the window for ms while another thread measures its round trips.
RoundTripFigures IdleRoundTrips(HWND window, double ms) {
    RoundTrips idle(window);
    const auto start = Clock::now();
    while (MillisecondsSince(start) < ms) {
        PumpWindowMessages();
        Sleep(1);
    }
    return idle.Stop();
}

void PumpUntil(const std::function<bool()>& done, double limitMs) { PumpWindowUntil(done, limitMs); }

bool AllProbed() {
    auto list = LockItemList();
    if (list->items.size() < static_cast<size_t>(kFiles)) return false;
    for (const MediaItemRef& item : list->items) {
        if (item->probeState.load() != ProbeState::kDone) return false;
    }
    return true;
}

// Real probes: ffmpeg.exe beside the program and a folder of copies of one clip it made.
void MeasureWithProbes(CMainWnd& window, const std::string& programFolder, const RoundTripFigures& idle) {
    const std::string tool = ExeFolder() + "ffmpeg.exe";
    if (GetFileAttributesW(Utf8ToWide(tool).c_str()) == INVALID_FILE_ATTRIBUTES ||
        !CopyFileW(Utf8ToWide(tool).c_str(), Utf8ToWide(programFolder + "ffmpeg.exe").c_str(), FALSE)) {
        std::printf("drop-2000-probe-roundtrip-max: skipped (no ffmpeg.exe beside the benchmark)\n");
        return;
    }
    const std::string source = programFolder + "source.mp4";
    if (!RunAndWait("\"" + tool +
                    "\" -v error -f lavfi -i testsrc=duration=1:size=640x360:rate=5 -pix_fmt yuv420p -y \"" + source +
                    "\"")) {
        std::printf("drop-2000-probe-roundtrip-max: skipped (ffmpeg.exe could not make a clip)\n");
        return;
    }
    const std::string folder = MakeFolder("tarnwick-bench-ui-clips-", source);
    auto* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));
    RoundTrips busy(window.GetHWND());
    const auto start = Clock::now();
    PostMessage(window.GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropOf(folder)), 0);
    PumpUntil([&] { return list->GetCount() >= kFiles && AllProbed(); }, kProbePhaseMs);
    const double probedMs = MillisecondsSince(start);
    const RoundTripFigures figures = busy.Stop();
    size_t probed = 0;
    {
        auto items = LockItemList();
        for (const MediaItemRef& item : items->items) probed += item->probeState.load() == ProbeState::kDone;
    }
    PrintRatio("drop-2000-probe-roundtrip-max", figures.max, idle.max, "ms");
    PrintRatio("drop-2000-probe-roundtrip-p95", figures.p95, idle.p95, "ms");
    std::printf("drop-2000-probe-rows-probed: %zu of %d in %.0f ms\n", probed, kFiles, probedMs);
    window.ClearList();
    PumpUntil([] { return GetProbePool().Queued() == 0 && ItemCount() == 0; }, 120000);
    // Probes that were running end on their own; their pictures go with their items.
    PumpUntil([&] { return window.RemovedItemsWaiting() == 0; }, 120000);
    RemoveFolder(folder);
}

}  // namespace

int main() {
    PrepareWindowBenchmark();
    const std::string folder = MakeFolder("tarnwick-bench-ui-");
    APPCONFIG* config = GetAppConfig();
    config->programFolder = TempFolderNamed("tarnwick-bench-ui-program-");

    // The engine alone: the folder imported into the sink window.
    double engineMs = 0;
    {
        SinkWindow::Options options;
        options.keepRecords = false;
        SinkWindow sink(options);
        const auto start = Clock::now();
        ImportPaths({folder});
        engineMs = MillisecondsSince(start);
        SetMainWindowHandle(nullptr);
    }
    ClearItems();

    // No saved list: a benchmark leaves nothing to offer at the next start.
    CMainWnd::UseSavedListFolder(std::string());
    CMainWnd window;
    window.Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572);
    window.CenterWindow();
    ::ShowWindow(window.GetHWND(), SW_SHOWNORMAL);
    const auto settle = Clock::now();
    while (MillisecondsSince(settle) < 1500) {
        PumpWindowMessages();
        Sleep(5);
    }
    const RoundTripFigures idle = IdleRoundTrips(window.GetHWND(), 1000);

    auto* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));
    RoundTrips busy(window.GetHWND());
    const auto start = Clock::now();
    PostMessage(window.GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropOf(folder)), 0);
    PumpUntil([&] { return list->GetCount() >= kFiles; }, 600000);
    list->EnsureVisible(kFiles - 1);
    RedrawWindow(window.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const double windowMs = MillisecondsSince(start);
    const RoundTripFigures figures = busy.Stop();

    PrintRatio("drop-2000", windowMs, engineMs, "ms");
    PrintRatio("drop-2000-roundtrip", figures.median, idle.median, "ms");
    PrintRatio("drop-2000-roundtrip-p95", figures.p95, idle.p95, "ms");
    PrintRatio("drop-2000-roundtrip-max", figures.max, idle.max, "ms");

    while (window.RunningThreads() > 0) {
        PumpWindowMessages();
        Sleep(5);
    }
    window.ClearList();
    MeasureWithProbes(window, config->programFolder, idle);

    while (window.RunningThreads() > 0) {
        PumpWindowMessages();
        Sleep(5);
    }
    DestroyWindow(window.GetHWND());
    RemoveFolder(folder);
    RemoveFolder(config->programFolder);
    return 0;
}
