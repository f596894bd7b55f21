// How the window starts an update check: on a thread of its own that reports back only
// through the main window's messages, so the check may outlive the window safely. Tests
// put a recorder in its place so that no check goes to the network.
#pragma once
#include <functional>

using UpdateCheckStarter = std::function<void(bool manual)>;

// Starts one check (manual: the user asked for it). Window thread: the check's thread is given
// the settings it needs from here.
void LaunchUpdateCheck(bool manual);
// Replaces the check for every later launch; an empty starter puts the real one back.
void SetUpdateCheckStarter(UpdateCheckStarter starter);
