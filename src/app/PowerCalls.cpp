// The system's side of the power calls: sleep through the power-profile library, shut-down
// through the session, both with the shut-down privilege that either needs enabled first.
#include "PowerCalls.h"

#include <powrprof.h>

#include "UniqueHandle.h"

// A process holds the privilege without having it enabled; enabling it touches only this
// process's own token.
bool EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    const UniqueHandle ownedToken(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    // Succeeds also when the privilege was not granted; GetLastError then says so.
    if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) return false;
    return GetLastError() == ERROR_SUCCESS;
}

namespace {

bool SleepMachine() {
    if (!EnableShutdownPrivilege()) return false;
    // Sleep rather than hibernate; programs may not veto it; the machine may wake for its events.
    return SetSuspendState(FALSE, FALSE, FALSE) != FALSE;
}

bool ShutDownMachine() {
    if (!EnableShutdownPrivilege()) return false;
    // A program that does not answer would otherwise hold the shut-down of an unattended
    // machine; one that answers may still ask its user to save.
    return ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCEIFHUNG, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER |
                                                             SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

}  // namespace

PowerCalls SystemPowerCalls() {
    PowerCalls calls;
    calls.setExecutionState = [](EXECUTION_STATE state) { return SetThreadExecutionState(state); };
    calls.sleep = SleepMachine;
    calls.shutDown = ShutDownMachine;
    return calls;
}

PowerCalls& CurrentPowerCalls() {
    static PowerCalls calls = SystemPowerCalls();
    return calls;
}
