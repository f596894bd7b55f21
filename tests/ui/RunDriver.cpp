// Plays the user for `make run` on a virtual display: drops files on the running program's
// main window with a real WM_DROPFILES, or closes the window. The drop block is written into
// the program's own memory, as a shell drop would hand it over.
//   run_driver drop <path>...   run_driver close
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HWND WaitForMainWindow() {
    for (int waited = 0; waited < 60000; waited += 200) {
        if (HWND window = FindWindowA("ColorSkinWindow", nullptr)) return window;
        Sleep(200);
    }
    return nullptr;
}

bool DropOn(HWND window, int count, char** paths) {
    std::string block(sizeof(DROPFILES), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(&block[0]);
    header->pFiles = sizeof(DROPFILES);
    for (int i = 0; i < count; ++i) block.append(paths[i], std::strlen(paths[i]) + 1);
    block.append(1, '\0');
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);
    return written && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_driver drop <path>... | close\n");
        return 2;
    }
    HWND window = WaitForMainWindow();
    if (!window) {
        std::fprintf(stderr, "run_driver: the program's window did not appear\n");
        return 1;
    }
    if (std::strcmp(argv[1], "close") == 0) return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (std::strcmp(argv[1], "drop") == 0 && argc > 2) return DropOn(window, argc - 2, argv + 2) ? 0 : 1;
    return 2;
}
