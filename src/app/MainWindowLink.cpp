#include "MainWindowLink.h"

#include <atomic>

namespace {
std::atomic<HWND> g_mainWindow{nullptr};
}

void SetMainWindowHandle(HWND window) { g_mainWindow = window; }

HWND GetMainWindowHandle() { return g_mainWindow; }

LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = g_mainWindow;
    return window ? SendMessageA(window, message, wParam, lParam) : 0;
}

bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = g_mainWindow;
    return window && PostMessageA(window, message, wParam, lParam);
}
