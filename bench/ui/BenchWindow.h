// What the benchmarks that drive the real main window in their own process need: its message
// pump (with the toolkit's pre-filters, as the program's loop has them), a pump that waits for
// a condition, and a file drop as the shell makes it.
#pragma once
#include <windows.h>
// The shell's declarations build on windows.h.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>

#include "Utf8.h"
#include "AppInfo.h"
#include "BenchSupport.h"
#include "UIlib.h"
#include "UpdateCheckLauncher.h"

// What a process that makes the main window needs first: COM, the toolkit's instance, the
// program's facts, and no update check reaching out of the machine.
inline void PrepareWindowBenchmark() {
    CoInitialize(nullptr);
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    FillAppInfo(GetAppInfo(), "");
    SetUpdateCheckStarter([](bool) {});
}

// Dispatches what is queued, for at most 50 ms: the window posts itself its next slice of rows
// while it builds them, so the queue may not run empty for a long time, and the caller's checks
// and progress lines must still come round.
inline void PumpWindowMessages() {
    constexpr double kPumpSliceMs = 50;
    const auto start = BenchClock::now();
    MSG msg;
    while (MillisecondsSince(start) < kPumpSliceMs && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// Pumps until done() holds; false when limitMs passed first.
inline bool PumpWindowUntil(const std::function<bool()>& done, double limitMs) {
    const auto start = BenchClock::now();
    // Checked right after each pump, so that the moment a message makes done() hold is the
    // moment measured, not the end of the next wait.
    for (;;) {
        PumpWindowMessages();
        if (done()) return true;
        if (MillisecondsSince(start) > limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The drop of one path, for WM_DROPFILES (the window frees it).
inline HDROP MakeDropOf(const std::string& path) {
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), path.c_str(), path.size() + 1);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
