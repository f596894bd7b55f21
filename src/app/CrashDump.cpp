#include "CrashDump.h"

// Dumps are not written yet; the start-up order already calls this first.
void InstallCrashHandlers() {}
