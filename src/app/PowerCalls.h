// The system's power calls the program makes, behind one table that tests replace: a test
// records what would have been asked, and no machine sleeps or shuts down because of a test.
#pragma once
#include <windows.h>

#include <functional>

struct PowerCalls {
    // SetThreadExecutionState: what the calling thread asks of the system's power policy.
    std::function<EXECUTION_STATE(EXECUTION_STATE)> setExecutionState;
    // Puts the machine to sleep. False when the system refused (GetLastError says why).
    std::function<bool()> sleep;
    // Shuts the machine down, ending programs that do not answer. False when refused.
    std::function<bool()> shutDown;
};

// Enables the shut-down privilege in this process's token, which both sleep and shut-down need.
// False when the process may not have it (GetLastError says why).
bool EnableShutdownPrivilege();

// The calls of the system itself.
PowerCalls SystemPowerCalls();
// The calls in force: the system's, unless a test has put its own in place. Used on the
// window thread only.
PowerCalls& CurrentPowerCalls();
