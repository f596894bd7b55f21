// The program's one command-line form of its own: "delete <path>" deletes that file in the
// background, retrying every second while something still holds it open.
#pragma once
#include <optional>
#include <string>
#include <vector>

// A command line's arguments as CommandLineToArgvW splits them, the program's own first.
std::vector<std::wstring> CommandLineArguments(const wchar_t* commandLine);

// The path of a "delete" command line (first argument after the program equal to "delete"
// ignoring case, and a second one), or nothing.
std::optional<std::wstring> DeleteArgument(const wchar_t* commandLine);

// Tries to delete the file until that succeeds or the file no longer exists, waiting
// 1000 ms between attempts.
void DeleteFileWhenFree(const std::wstring& path);

// Runs DeleteFileWhenFree on a thread of its own; nobody waits for it, it ends by itself.
void StartDeleteTask(const std::wstring& path);
