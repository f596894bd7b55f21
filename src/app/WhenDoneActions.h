// What the program does once a run has ended, as the person chose it for that run.
#pragma once
#include <windows.h>

enum class WhenDone { kNothing, kCloseProgram, kSleep, kShutDown };

// Carries out the machine's part of the choice through the power calls: sleep or shut-down.
// Nothing and close-program do nothing here (closing the program is the window's own, after
// its notice). 0 when done or when there was nothing to do, else the system's error code.
// Call it on the window thread.
DWORD CarryOutMachineAction(WhenDone action);
