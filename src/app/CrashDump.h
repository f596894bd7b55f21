// Crash handling: the first thing start-up installs, so that a failure anywhere, on any
// thread, leaves a minidump named after the local time beside the program and ends the
// process without the system's error dialog.
#pragma once
#include <windows.h>

#include <string>

// Raised for an invalid argument caught by the run-time library, carrying the text
// "invalid_parameter" as its first argument.
inline constexpr DWORD kInvalidParameterException = 0xC0000417;
// Raised when a C++ exception is caught by nobody (or a noexcept function throws), carrying
// the text "unexpected_function" as its first argument.
inline constexpr DWORD kUnexpectedCppException = 0xE0000001;

// Sets the dump type, routes the run time's invalid-parameter and terminate events into
// structured exceptions and installs CrashFilter as the process's unhandled-exception filter.
void InstallCrashHandlers();

// Keeps stack back on the calling thread for the crash handler, so that a stack overflow
// still ends in a dump; InstallCrashHandlers does it for its own thread, every other thread
// of the program may call it at its start.
void KeepStackForCrashHandler();

// Writes the dump and tells the system to end the process without its own error dialog.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

// Tests: dumps go to this folder (with a trailing backslash) instead of the program's, so that a
// suite that fails on purpose counts only its own dumps; empty gives the program's folder back.
// Set it while no thread of the program can fail.
void SetCrashDumpFolder(const std::string& folder);

// Writes programFolder (or the folder set above) + FormatTimestamp() + ".dmp". Returns
// HRESULT_FROM_WIN32 of the error when the file cannot be created, otherwise the result of the
// dump writer (non-zero is success).
int WriteCrashDump(EXCEPTION_POINTERS* pointers);
