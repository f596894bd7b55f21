// A thread of the program's own: a modest stack reserve (the 32-bit program would run out of
// address space with the default 2 MiB per thread), a handle that one owner joins, and an
// entry that lets no exception out: an exception is logged, written to a crash dump and the
// thread ends normally, so that the guards on its way out (end messages) have run.
#pragma once
#include <windows.h>

#include <functional>

#include "UniqueHandle.h"

class ProgramThread {
public:
    static constexpr SIZE_T kStackReserve = 256 * 1024;

    ProgramThread() = default;
    ProgramThread(ProgramThread&&) noexcept = default;
    ProgramThread& operator=(ProgramThread&&) = delete;
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;
    // Joins a thread that was neither joined nor detached.
    ~ProgramThread();

    // Starts body on a new thread; false (and nothing started) when the system refuses.
    bool Start(std::function<void()> body);
    bool Joinable() const { return handle_.Valid(); }
    void Join();
    // Lets the thread run on unowned (it ends with the process at the latest).
    void Detach() { handle_.Reset(); }

private:
    UniqueHandle handle_;
};

// What a thread entry does with an exception that reached it: a log line and a crash dump of
// the thread as it is now; the program goes on.
void ReportThreadException(const char* what);
