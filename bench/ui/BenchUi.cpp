// bench_ui: a folder of 2,000 small files dropped on the real main window. Figures:
//   drop-2000            time from the drop until the last row is laid out and painted, against the
//                        engine-only import of the same folder into a sink window
//   drop-2000-roundtrip  median round trip of a message to the window while that import runs,
//                        against the same while the window is idle
// The program folder has no ffmpeg.exe, so each row's probe ends at once and the figures are
// the window's own work.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AppConfig.h"
#include "AppInfo.h"
#include "Import.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "MainWnd.h"
#include "SinkWindow.h"
#include "UpdateCheckLauncher.h"

namespace {

constexpr int kFiles = 2000;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string MakeFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "tarnwick-bench-ui-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = folder + "clip" + std::to_string(i) + ".mp4";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "small", 5, &written, nullptr);
        CloseHandle(file);
    }
    return folder;
}

void RemoveFolder(const std::string& folder) {
    for (int i = 0; i < kFiles; ++i) DeleteFileA((folder + "clip" + std::to_string(i) + ".mp4").c_str());
    RemoveDirectoryA(folder.c_str());
}

void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

HDROP MakeDrop(const std::string& path) {
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Round trips of a message to the window from another thread until stop is set; the median.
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
    double StopAndMedian() {
        stop_ = true;
        while (!finished_) {
            Pump();
            Sleep(1);
        }
        thread_.join();
        if (samples_.empty()) return 0;
        std::sort(samples_.begin(), samples_.end());
        return samples_[samples_.size() / 2];
    }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::vector<double> samples_;
};

void Print(const char* figure, double value, double baseline, const char* unit) {
    std::printf("%s: %.1f %s vs %.1f %s = %.2fx\n", figure, value, unit, baseline, unit,
                baseline > 0 ? value / baseline : 0.0);
}

}  // namespace

int main() {
    CoInitialize(nullptr);
    CPaintManagerUI::SetInstance(GetModuleHandleA(nullptr));
    FillAppInfo(GetAppInfo(), "");
    SetUpdateCheckStarter([](bool) {});
    const std::string folder = MakeFolder();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    APPCONFIG* config = GetAppConfig();
    config->programFolder = std::string(temp) + "tarnwick-bench-ui-program\\";
    CreateDirectoryA(config->programFolder.c_str(), nullptr);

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

    CMainWnd window;
    window.Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572);
    window.CenterWindow();
    ::ShowWindow(window.GetHWND(), SW_SHOWNORMAL);
    const auto settle = Clock::now();
    while (MillisecondsSince(settle) < 1500) {
        Pump();
        Sleep(5);
    }
    double idleMedian = 0;
    {
        RoundTrips idle(window.GetHWND());
        const auto start = Clock::now();
        while (MillisecondsSince(start) < 1000) {
            Pump();
            Sleep(1);
        }
        idleMedian = idle.StopAndMedian();
    }

    auto* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));
    RoundTrips busy(window.GetHWND());
    const auto start = Clock::now();
    PostMessage(window.GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(folder)), 0);
    while (list->GetCount() < kFiles && MillisecondsSince(start) < 600000) {
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    list->EnsureVisible(kFiles - 1);
    RedrawWindow(window.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const double windowMs = MillisecondsSince(start);
    const double busyMedian = busy.StopAndMedian();

    Print("drop-2000", windowMs, engineMs, "ms");
    Print("drop-2000-roundtrip", busyMedian, idleMedian, "ms");

    while (window.RunningThreads() > 0) {
        Pump();
        Sleep(5);
    }
    DestroyWindow(window.GetHWND());
    RemoveFolder(folder);
    return 0;
}
