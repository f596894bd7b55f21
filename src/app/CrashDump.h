// Crash handling: the first thing start-up installs, so that a failure anywhere leaves a
// minidump beside the program.
#pragma once

void InstallCrashHandlers();
