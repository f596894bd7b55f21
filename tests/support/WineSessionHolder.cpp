// Holds the Wine session of a test run: started once, with its output going nowhere, before
// the suites run. Being the session's first process, it is the one that starts the prefix's
// server and services, and its desktop request starts the desktop process, so none of them
// inherits the output pipe of a test (ctest would wait for that pipe until they end). As long
// as it lives the desktop has a user, so it does not close and start anew under a later test.
//   winesessionholder READY-FILE   (the file is created once the session is up; ends when killed)
#include <windows.h>

#include "UniqueHandle.h"

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    // The first desktop request of a session starts the desktop process; a message-only window
    // makes this thread a user of the desktop without showing anything or taking the focus.
    if (!GetDesktopWindow()) return 1;
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return 2;
    UniqueHandle ready(CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!ready) return 3;
    ready.Reset();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
