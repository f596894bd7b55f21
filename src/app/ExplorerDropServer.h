// Explorer's verb for many selected items at once: Explorer asks COM for this program's drop
// target, COM starts the program with "-Embedding", and Explorer drops every selected item on
// that target in one go. The program then opens one window holding all of them, as it does
// for the files of its command line.
#pragma once
#include <objidl.h>
#include <windows.h>

#include <string>
#include <vector>

// The class Explorer creates for the verb. Fixed for good: entries written by one version of
// the program must start any other.
extern const CLSID kExplorerDropClassId;
extern const char kExplorerDropClassIdText[];

// How long a program started by COM waits for Explorer's drop before it ends.
constexpr DWORD kExplorerDropWaitMs = 30000;

// Whether COM started the program to serve its class: "-Embedding" or "/Embedding" as the
// first argument, in any case.
bool IsComServerStart(const std::string& commandLine);

// Offers the drop target to COM and runs the thread's messages (COM's calls arrive through
// them) until Explorer has dropped items on it or timeoutMs have passed. Returns the dropped
// paths, or nothing. The thread must be in a single-threaded apartment: it is the thread that
// will own the windows, and no window work is done here.
std::vector<std::string> WaitForExplorerDrop(DWORD timeoutMs);

// The paths of a data object's file list (CF_HDROP), in UTF-8; empty when it has none.
std::vector<std::string> DroppedPaths(IDataObject* data);

// A command line naming the program and the paths, which CommandLineToArgvW splits back into
// exactly them.
std::string CommandLineOf(const std::string& program, const std::vector<std::string>& paths);
