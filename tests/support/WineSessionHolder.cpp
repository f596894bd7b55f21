// Holds the Wine session of a test run: started once, with its output going nowhere, before
// the suites run. Being the session's first process, it is the one that starts the prefix's
// server and services, and its desktop request starts the desktop process, so none of them
// inherits the output pipe of a test (ctest would wait for that pipe until they end). As long
// as it lives the desktop has a user, so it does not close and start anew under a later test.
//   winesessionholder READY-FILE   (the file is created once the session is up; ends when killed)
#include <windows.h>

#include <algorithm>
#include <string>

#include "Utf8.h"
#include "UniqueHandle.h"

namespace {

// The command line's one argument after the program, read from the UTF-16 command line so that
// the path never passes through the code page (quotes around it are dropped).
std::wstring ReadyFileArgument() {
    std::wstring line = GetCommandLineW();
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        at = line.find(L'"', 1);
        at = at == std::wstring::npos ? line.size() : at + 1;
    } else {
        at = line.find_first_of(L" \t");
        at = at == std::wstring::npos ? line.size() : at;
    }
    std::wstring rest = line.substr(std::min(line.size(), line.find_first_not_of(L" \t", at)));
    while (!rest.empty() && (rest.back() == L' ' || rest.back() == L'\t')) rest.pop_back();
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

}  // namespace

int main() {
    const std::wstring readyFile = ReadyFileArgument();
    if (readyFile.empty()) return 64;
    // The first desktop request of a session starts the desktop process; a message-only window
    // makes this thread a user of the desktop without showing anything or taking the focus.
    if (!GetDesktopWindow()) return 1;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return 2;
    UniqueHandle ready(
        CreateFileW(readyFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!ready) return 3;
    ready.Reset();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
