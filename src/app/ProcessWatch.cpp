// The watched run of a child (see RunProcessWatched in ProcessRunner.h): one thread reads
// the child's output through an overlapped pipe and waits, with a time limit, for the next
// chunk, the child's end or the stop event, so that it can end a child that runs too long or
// has gone quiet without a second thread. Its clock stands still while the child's pause gate
// is paused, so a suspended child neither times out nor stalls.
#include <algorithm>

#include "ChildStart.h"
#include "ConversionPause.h"
#include "ProcessRunner.h"

namespace {

constexpr DWORD kReadBufferSize = 4096;
constexpr ULONGLONG kProgressPollMs = 1000;
// How long an ended child is given to go away before the run stops waiting for it.
constexpr DWORD kEndGraceMs = 10000;
// The exit code a child gets when the runner ends it.
constexpr UINT kEndedExitCode = 1;

ULONGLONG Deadline(ULONGLONG from, DWORD limitMs) { return limitMs == INFINITE ? ~0ull : from + limitMs; }

class WatchedRun {
public:
    WatchedRun(const ChildWatch& watch, HANDLE readEnd, HANDLE process)
        : watch_(watch), readEnd_(readEnd), process_(process), readDone_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        overlapped_.hEvent = readDone_.Get();
        start_ = lastActivity_ = lastPoll_ = Clock();
    }

    ChildOutcome Run() {
        ChildOutcome outcome;
        outcome.end = ChildEnd::kExited;
        for (;;) {
            ChildEnd reason = ChildEnd::kExited;
            if (reading_ && !pending_ && StartRead()) {
                reason = CheckLimits();  // a child that writes without pause still meets its limits
            } else if (!reading_ && !(running_ && watch_.waitForExit)) {
                break;
            } else {
                reason = WaitForSomething();
            }
            if (reason != ChildEnd::kExited) {
                outcome.end = reason;
                EndChild();
                break;
            }
        }
        outcome.exitCode = STILL_ACTIVE;
        if (!running_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_, &outcome.exitCode);
        }
        return outcome;
    }

private:
    // The tick count less the time the gate has stood paused: only differences of it are used.
    ULONGLONG Clock() const { return GetTickCount64() - (watch_.pauseGate ? watch_.pauseGate->PausedMs() : 0); }

    void Deliver(DWORD got) {
        if (got == 0) return;
        lastActivity_ = Clock();
        if (watch_.onOutput) watch_.onOutput(buffer_, got);
    }

    // True when the read completed at once (its chunk is delivered).
    bool StartRead() {
        ResetEvent(readDone_.Get());
        DWORD got = 0;
        if (ReadFile(readEnd_, buffer_, kReadBufferSize - 1, &got, &overlapped_)) {
            Deliver(got);
            return true;
        }
        if (GetLastError() == ERROR_IO_PENDING) {
            pending_ = true;
        } else {
            reading_ = false;  // the pipe is broken: every writer has closed it
        }
        return false;
    }

    void FinishRead() {
        pending_ = false;
        DWORD got = 0;
        if (GetOverlappedResult(readEnd_, &overlapped_, &got, FALSE)) {
            Deliver(got);
        } else {
            reading_ = false;
        }
    }

    DWORD NextWaitMs() const {
        ULONGLONG next = std::min(Deadline(start_, watch_.timeLimitMs), Deadline(lastActivity_, watch_.stallLimitMs));
        if (watch_.madeProgress && watch_.stallLimitMs != INFINITE) next = std::min(next, lastPoll_ + kProgressPollMs);
        if (next == ~0ull) return INFINITE;
        ULONGLONG now = Clock();
        return next <= now ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(next - now, 0x7FFFFFFF));
    }

    // Waits for a chunk, the child's end, the stop event or, during a pause, the resumption;
    // kExited while the run goes on, else the reason to end the child.
    ChildEnd WaitForSomething() {
        enum What { kRead, kProcess, kStop, kResumed };
        HANDLE waits[4];
        What what[4];
        DWORD count = 0;
        if (pending_) what[count] = kRead, waits[count++] = readDone_.Get();
        if (running_) what[count] = kProcess, waits[count++] = process_;
        if (watch_.stopEvent) what[count] = kStop, waits[count++] = watch_.stopEvent;
        DWORD waitMs = NextWaitMs();
        // No limit can be reached while the clock stands still: wait for the pause to end. A
        // pause that begins during a limited wait is seen when that wait ends.
        if (watch_.pauseGate && watch_.pauseGate->Paused()) {
            what[count] = kResumed, waits[count++] = watch_.pauseGate->RunningEvent();
            waitMs = INFINITE;
        }
        DWORD result = WaitForMultipleObjects(count, waits, FALSE, waitMs);
        if (result == WAIT_FAILED) return ChildEnd::kStopped;  // the handles cannot be waited on: give up
        if (result < WAIT_OBJECT_0 + count) {
            switch (what[result - WAIT_OBJECT_0]) {
                case kRead:
                    FinishRead();
                    break;
                case kProcess:
                    running_ = false;
                    break;
                case kStop:
                    return ChildEnd::kStopped;
                case kResumed:
                    break;
            }
        }
        return CheckLimits();
    }

    ChildEnd CheckLimits() {
        ULONGLONG now = Clock();
        if (watch_.madeProgress && watch_.stallLimitMs != INFINITE && now >= lastPoll_ + kProgressPollMs) {
            lastPoll_ = now;
            if (watch_.madeProgress()) lastActivity_ = now;
        }
        if (now >= Deadline(start_, watch_.timeLimitMs)) return ChildEnd::kTimedOut;
        if (now >= Deadline(lastActivity_, watch_.stallLimitMs)) return ChildEnd::kStalled;
        return ChildEnd::kExited;
    }

    // Ends the child and lets go of the pipe: the buffer of a pending read lives in this
    // object, so the read must be over before the run returns. A suspended child ends as
    // promptly as a running one.
    void EndChild() {
        if (running_) {
            TerminateProcess(process_, kEndedExitCode);
            WaitForSingleObject(process_, kEndGraceMs);
        }
        if (pending_) {
            CancelIoEx(readEnd_, &overlapped_);
            DWORD got = 0;
            GetOverlappedResult(readEnd_, &overlapped_, &got, TRUE);
            pending_ = false;
        }
        reading_ = false;
    }

    const ChildWatch& watch_;
    HANDLE readEnd_;  // not owned
    HANDLE process_;  // not owned
    UniqueHandle readDone_;
    OVERLAPPED overlapped_{};
    char buffer_[kReadBufferSize];
    bool reading_ = true, pending_ = false, running_ = true;
    ULONGLONG start_ = 0, lastActivity_ = 0, lastPoll_ = 0;
};

}  // namespace

ChildOutcome RunProcessWatched(const std::string& commandLine, const ChildWatch& watch) {
    ChildOutcome notStarted;
    UniqueHandle readEnd, writeEnd;
    if (!CreateWatchablePipe(readEnd, writeEnd)) {
        notStarted.startError = GetLastError();
        return notStarted;
    }
    StartedChild child;
    const bool started = StartChild(commandLine, writeEnd.Get(), SW_HIDE, child, watch.pauseGate);
    if (!started) notStarted.startError = GetLastError();
    // Our own copy of the write end goes now, so the pipe breaks when the child and its
    // descendants have closed theirs.
    writeEnd.Reset();
    if (!started) return notStarted;
    return WatchedRun(watch, readEnd.Get(), child.process.Get()).Run();
}
