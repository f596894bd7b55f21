// Counts from system snapshots; see ProcessCensus.h.
// The snapshot header needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "ProcessCensus.h"

#include "UniqueHandle.h"

namespace {

template <typename Entry, typename Match>
int CountInSnapshot(DWORD kind, BOOL(WINAPI* first)(HANDLE, Entry*), BOOL(WINAPI* next)(HANDLE, Entry*), Match match) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(kind, 0));
    if (!snapshot) return 0;
    int count = 0;
    Entry entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snapshot.Get(), &entry); more; more = next(snapshot.Get(), &entry)) {
        count += match(entry) ? 1 : 0;
    }
    return count;
}

}  // namespace

int OwnThreadCount() {
    return CountInSnapshot<THREADENTRY32>(TH32CS_SNAPTHREAD, Thread32First, Thread32Next, [](const THREADENTRY32& e) {
        return e.th32OwnerProcessID == GetCurrentProcessId();
    });
}

int OwnConverterCount() {
    return CountInSnapshot<PROCESSENTRY32>(
        TH32CS_SNAPPROCESS, Process32First, Process32Next, [](const PROCESSENTRY32& e) {
            return e.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(e.szExeFile, L"ffmpeg.exe") == 0;
        });
}
