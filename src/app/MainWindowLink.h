// How threads that know no window reach the main window: the window registers its handle
// when it exists, and every report goes through SendToMainWindow (a blocking send) or
// PostToMainWindow. Without a registered window nothing is sent. Tests register a hidden
// sink window of their own here.
#pragma once
#include <windows.h>

void SetMainWindowHandle(HWND window);
HWND GetMainWindowHandle();

// The window's result, or 0 when there is no window.
LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
