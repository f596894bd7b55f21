// When a process was created: with its id, what tells it from an earlier process that had the
// same id, since the system hands ids out again as soon as a process has ended.
#pragma once
#include <windows.h>

// The creation time in 100-ns units since 1601; 0 when it cannot be read.
inline unsigned long long ProcessStartTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}
