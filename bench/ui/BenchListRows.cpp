// bench_rows: the file list of the real main window, as the window fills it (rows arriving in
// the import's batch message, each probed; no ffmpeg.exe beside the program, so a probe ends at
// once). Figures:
//   list-row-memory-window  private bytes per row at 10,000 rows (items and rows together),
//                           against the goal of 2 KB
//   list-clear-20k-window   清空 (the window's ClearList) of 20,000 rows against 100 rows, and
//                           against one frame of 16 ms
//   list-remove-20k-window  移除选中项 of a row in the middle of 20,000 rows against 100 rows
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "AppInfo.h"
#include "BenchMemory.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "ItemList.h"
#include "MainWnd.h"
#include "UpdateCheckLauncher.h"
#include "WindowMessages.h"

namespace {

void PumpUntil(const std::function<bool()>& done, double limitMs) { PumpWindowUntil(done, limitMs); }

bool AllProbed() {
    auto list = LockItemList();
    for (const MediaItemRef& item : list->items) {
        if (item->probeState.load() != ProbeState::kDone) return false;
    }
    return true;
}

// Hands the window rows new items as the import does (in batches of a thousand), and waits
// until every row is there and probed.
void AddRows(CMainWnd& window, int rows) {
    static int made = 0;
    for (int done = 0; done < rows;) {
        std::vector<MediaItemRef> batch;
        for (int i = 0; i < 1000 && done < rows; ++i, ++done, ++made) {
            auto item = std::make_shared<MediaItem>();
            item->fileName = "clip" + std::to_string(made) + ".mp4";
            item->filePath = "C:\\Users\\Public\\Videos\\holiday\\" + item->fileName;
            item->dropFolder = "C:\\Users\\Public\\Videos\\";
            item->fileSize = 23456789;
            if (AppendItem(item, false)) batch.push_back(item);
        }
        SendMessage(window.GetHWND(), kItemsAddedMessage, batch.size(), reinterpret_cast<LPARAM>(&batch));
        PumpWindowMessages();
    }
    CListUI* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));
    PumpUntil([&] { return list->GetCount() >= static_cast<int>(ItemCount()) && AllProbed(); }, 600000);
    // Whatever the window does after the last row (the paint clock, timers) settles first.
    const auto settle = BenchClock::now();
    while (MillisecondsSince(settle) < 500) {
        PumpWindowMessages();
        Sleep(5);
    }
}

double ClearMs(CMainWnd& window, int rows) {
    AddRows(window, rows);
    const auto start = BenchClock::now();
    window.ClearList();
    return MillisecondsSince(start);
}

double RemoveMs(CMainWnd& window, int rows) {
    AddRows(window, rows);
    CListUI* list = static_cast<CListUI*>(window.PaintManager().FindControl(std::string("lstFile")));
    list->SelectItem(rows / 2);
    const auto start = BenchClock::now();
    window.RemoveSelectedRow();
    const double spent = MillisecondsSince(start);
    window.ClearList();
    return spent;
}

}  // namespace

int main() {
    PrepareWindowBenchmark();
    ScratchFolder program("rows-program");
    GetAppConfig()->programFolder = program.Path();

    // No saved list: a benchmark leaves nothing to offer at the next start.
    CMainWnd::UseSavedListFolder(std::string());
    CMainWnd window;
    window.Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572);
    ::ShowWindow(window.GetHWND(), SW_SHOWNORMAL);
    PumpUntil([] { return false; }, 1000);
    // Once before it counts, so that the heap and the window have what a first list needs.
    ClearMs(window, 100);
    PumpUntil([] { return false; }, 500);

    const size_t before = PrivateBytes();
    AddRows(window, 10000);
    PrintRatio("list-row-memory-window", static_cast<double>(PrivateBytes() - before) / 10000.0, 2048.0, "bytes/row");
    window.ClearList();
    PumpUntil([] { return false; }, 1000);

    const double clearSmall = ClearMs(window, 100);
    const double clearLarge = ClearMs(window, 20000);
    PrintRatio("list-clear-20k-window", clearLarge, clearSmall, "ms");
    PrintRatio("list-clear-20k-window-frame", clearLarge, 16.0, "ms");
    const double removeSmall = RemoveMs(window, 100);
    const double removeLarge = RemoveMs(window, 20000);
    PrintRatio("list-remove-20k-window", removeLarge, removeSmall, "ms");

    PumpUntil([&] { return window.RunningThreads() == 0; }, 60000);
    DestroyWindow(window.GetHWND());
    return 0;
}
