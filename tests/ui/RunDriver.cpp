// Plays the user for `make run` on a virtual display: drops files on the running program's
// main window with a real WM_DROPFILES, or closes the window. The drop block is written into
// the program's own memory, as a shell drop would hand it over.
//   run_driver drop <path>...   run_driver close
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "DropHandle.h"
#include "Utf8.h"

namespace {

HWND WaitForMainWindow() {
    for (int waited = 0; waited < 60000; waited += 200) {
        if (HWND window = FindWindowW(L"ColorSkinWindow", nullptr)) return window;
        Sleep(200);
    }
    return nullptr;
}

bool DropOn(HWND window, const std::vector<std::string>& paths) {
    const std::string block = MakeDropBlock(paths);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);
    return written && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace

int main() {
    // The paths are read as UTF-16: the narrow arguments are in the code page.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> argv;
    for (int i = 0; wide && i < count; ++i) argv.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    const int argc = static_cast<int>(argv.size());
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_driver drop <path>... | close\n");
        return 2;
    }
    HWND window = WaitForMainWindow();
    if (!window) {
        std::fprintf(stderr, "run_driver: the program's window did not appear\n");
        return 1;
    }
    if (argv[1] == "close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (argv[1] == "drop" && argc > 2) return DropOn(window, {argv.begin() + 2, argv.end()}) ? 0 : 1;
    return 2;
}
