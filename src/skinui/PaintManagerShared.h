// What the paint manager's two source files share, and nobody else needs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CPaintManagerUI;

namespace skinui {

// Posted to a window to deliver its queued notifications.
constexpr UINT kMsgAsyncNotify = WM_APP + 0x3F00;

// Every live paint manager of the window thread.
std::vector<CPaintManagerUI*>& AllManagers();
std::string& LastResourceError();

}  // namespace skinui
