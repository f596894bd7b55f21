// Opens an address (or a file) the way the user's system would: the shell's "open", and when
// that fails, the browser registered for web pages started with the address. Needs no window.
#pragma once
#include <string>

// A result above 32 is success: the shell's, or four times the browser start's. When both
// fail, the shell's result.
int OpenUrl(const std::string& address, int showCommand);

// The command line registered for opening web pages (the class of ".htm", then its
// shell\open\command), or empty when there is none.
std::string RegisteredBrowserCommand();

// Test seams: the shell's open (ShellExecute) and the start of a command line (as WinExec).
// Null puts the system's call back.
using ShellOpenFunction = int (*)(const std::string& address, int showCommand);
using StartCommandFunction = int (*)(const std::string& commandLine, int showCommand);
void SetOpenUrlFunctions(ShellOpenFunction shellOpen, StartCommandFunction startCommand);
