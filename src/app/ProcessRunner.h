// The one place where child processes start: ffmpeg.exe for probes, pictures and
// conversions, and batch files for scripts. Command lines are complete UTF-8 texts that the
// child receives as UTF-16; they are never quoted or split here. Every child is started in one job object of the program
// that ends it when the program goes away, however it goes away, and with an error mode that
// keeps a crashing child from waiting on the system's crash dialog.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

class PauseGate;

// programFolder + "ffmpeg.exe", from the live settings: window thread only.
std::string GetFfmpegPath();
// The converter in the given program folder, for a thread that was given a copy of it.
std::string FfmpegPathIn(const std::string& programFolder);

// Everything the child (and anything it starts) writes to standard output and standard
// error, in arrival order. Empty when the pipe or the process cannot be created. Returns
// when the last holder of the pipe's write end has closed it, not when the child exits.
// With a time limit the child is ended once it has run that long (timedOut, when given,
// then says so) and what it wrote until then is returned.
std::string RunProcessCapture(const std::string& commandLine, DWORD timeLimitMs = INFINITE, bool* timedOut = nullptr);

// Starts the command with the given show command and waits up to timeoutMs (INFINITE for no
// limit). Non-zero when the process started; a child still running at the time-out keeps
// running. exitCode, when given, receives the child's exit code, or STILL_ACTIVE when it was
// still running at the time-out, or is left alone when the process did not start.
BOOL RunProcessWait(const std::string& commandLine, int showCommand, DWORD timeoutMs, DWORD* exitCode = nullptr);

// Starts a program that lives on its own: outside the job and not waited for, as a script
// launches one for the person. False when it cannot be created (GetLastError says why).
bool StartIndependentProcess(const std::string& commandLine);

// A hidden child whose output is read while it runs, and which is ended when it runs too
// long, goes quiet for too long or is told to stop.
struct ChildWatch {
    DWORD timeLimitMs = INFINITE;   // from the start
    DWORD stallLimitMs = INFINITE;  // since the last sign of activity
    HANDLE stopEvent = nullptr;     // not owned; the child is ended when it is set
    // Not owned; the child is suspended while the gate is paused, and that time counts toward
    // neither limit.
    PauseGate* pauseGate = nullptr;
    // True: the run lasts until the child has exited and its output has ended. False: until
    // the output has ended (the capture's rule).
    bool waitForExit = true;
    // Every chunk the child writes to standard output or standard error, in arrival order, on
    // the calling thread. Each chunk is a sign of activity.
    std::function<void(const char* data, size_t size)> onOutput;
    // Asked about once a second while a stall limit is set: true when the child has made
    // progress that its output does not show (for example its output file grew).
    std::function<bool()> madeProgress;
};

enum class ChildEnd { kNotStarted, kExited, kTimedOut, kStalled, kStopped };

struct ChildOutcome {
    ChildEnd end = ChildEnd::kNotStarted;
    // The exit code; the code the runner ended it with for an ended child; STILL_ACTIVE when
    // the output ended before the child and waitForExit was false.
    DWORD exitCode = 0;
    // Why the child was not started (the system's error code); 0 once it has started.
    DWORD startError = 0;
};

ChildOutcome RunProcessWatched(const std::string& commandLine, const ChildWatch& watch);

// The job every child is placed in (created on first use, held until the program ends).
HANDLE ChildProcessJob();
