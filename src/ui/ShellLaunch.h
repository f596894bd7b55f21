// The one way the windows ask the shell to open something (the output folder, explorer.exe
// on it). Tests put a recorder in its place so that no file manager starts during a run.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

using ShellOpenHook = std::function<HINSTANCE(HWND owner, const std::string& verb, const std::string& file,
                                              const std::string& parameters, int showCommand)>;

// ShellExecute; an empty verb or parameters text is passed as null. A result above 32 is success.
HINSTANCE ShellOpen(HWND owner, const std::string& verb, const std::string& file, const std::string& parameters,
                    int showCommand);

// Replaces the shell for every later ShellOpen; an empty hook puts the shell back.
void SetShellOpenHook(ShellOpenHook hook);
