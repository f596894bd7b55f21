// Plays the user who closes the program: waits for the visible top-level window with the
// given title, lets it settle, then sends it the system close command. Exits 0 when it
// closed a window, 2 when none appeared in time.
//   windowcloser TITLE SECONDS
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    const char* title = argv[1];
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(atoi(argv[2])) * 1000;
    while (GetTickCount() < deadline) {
        HWND window = FindWindowA(nullptr, title);
        if (window && IsWindowVisible(window)) {
            Sleep(1500);
            PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        Sleep(200);
    }
    return 2;
}
