#include "MainWindowLink.h"

#include <atomic>

namespace {
std::atomic<HWND> g_mainWindow{nullptr};
}

void SetMainWindowHandle(HWND window) { g_mainWindow = window; }

HWND GetMainWindowHandle() { return g_mainWindow; }

LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = g_mainWindow;
    return window ? SendMessageW(window, message, wParam, lParam) : 0;
}

bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = g_mainWindow;
    return window && PostMessageW(window, message, wParam, lParam);
}
