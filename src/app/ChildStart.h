// How the process runner starts a child: in the program's job, with the program's error
// mode, suspended until it is in the job so that nothing it starts can escape the job.
#pragma once
#include <windows.h>

#include <string>

#include "ConversionPause.h"
#include "UniqueHandle.h"

struct StartedChild {
    UniqueHandle process;
    UniqueHandle thread;
    // Declared after the handles: the child leaves its gate before they are closed.
    PauseGate::Member gate;
};

// outputHandle, when not null, becomes the child's standard output and standard error: the
// child inherits a copy of it and no other handle of ours, has no standard input and no
// console, and the rest of its start-up information is a copy of the program's own. Any
// number of threads may start children at once. A refusal that may
// pass (the program file held by another process for a moment, memory short) is tried again a
// few times within about a second and a half. False when the process cannot be created;
// GetLastError then says why. With a gate the child is admitted to it, and starts suspended
// while the gate is paused.
bool StartChild(const std::string& commandLine, HANDLE outputHandle, int showCommand, StartedChild& child,
                PauseGate* gate = nullptr);

// True for a start failure (a system error code) that may pass, which StartChild tries again.
bool IsPassingStartRefusal(DWORD error);

// A pipe whose read end can be waited on with a time limit (anonymous pipes cannot be read
// overlapped, so it is a named pipe of one instance). The write end is not inheritable.
bool CreateWatchablePipe(UniqueHandle& readEnd, UniqueHandle& writeEnd);
