// What the paint manager's two source files share, and nobody else needs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CPaintManagerUI;

namespace skinui {

// Posted to a window to deliver its queued notifications.
constexpr UINT kMsgAsyncNotify = WM_APP + 0x3F00;

// The paint clock's window timer (control timers start at 0x1000, the tooltip watch is 0x0FFF).
constexpr UINT_PTR kPaintClockTimer = 0x0FFE;

// Every live paint manager of the window thread.
std::vector<CPaintManagerUI*>& AllManagers();
std::string& LastResourceError();

}  // namespace skinui
