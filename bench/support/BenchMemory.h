// The process's committed private memory, as the memory figures count it.
#pragma once
#include <windows.h>
// The process memory counters build on windows.h.
#include <psapi.h>

#include <cstddef>

inline size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    // Wine leaves the private figure at 0; its page-file figure counts the same commit.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}
