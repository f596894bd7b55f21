// Pausing conversions: while a gate is paused, every child admitted to it is suspended, and a
// child started then stays suspended until the gate resumes. The watched run of a gated child
// (ProcessWatch.cpp) counts no paused stretch toward its time or stall limit, so a paused
// conversion is never ended as hung, and a stop still ends a suspended child at once.
#pragma once
#include <windows.h>

#include <mutex>
#include <vector>

#include "UniqueHandle.h"

class PauseGate {
public:
    PauseGate();
    PauseGate(const PauseGate&) = delete;
    PauseGate& operator=(const PauseGate&) = delete;

    // Suspends every child the gate holds; children admitted from now on start suspended.
    // Nothing happens while it is already paused.
    void Pause();
    // Lets every child the gate holds run on, those started during the pause included.
    // Nothing happens while it is not paused.
    void Resume();
    bool Paused() const;

    // The milliseconds the gate has stood paused since it was made, the pause still going on
    // included: the tick count less this stands still during a pause.
    ULONGLONG PausedMs() const;
    // Signalled while the gate is not paused: a watched run waits for it during a pause.
    HANDLE RunningEvent() const { return running_.Get(); }

    // A child's place in the gate, from its start to the end of its run. Leaving (destroying
    // it) must come before the child's process handle is closed.
    class Member {
    public:
        Member() = default;
        ~Member();
        Member(Member&& other) noexcept;
        Member& operator=(Member&& other) noexcept;
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        friend class PauseGate;
        Member(PauseGate* gate, HANDLE process) : gate_(gate), process_(process) {}
        void Leave();
        PauseGate* gate_ = nullptr;  // not owned
        HANDLE process_ = nullptr;   // not owned
    };

    // Takes in a child created suspended and starts its first thread, or leaves it suspended
    // while the gate is paused. Both handles stay the caller's.
    Member Admit(HANDLE process, HANDLE firstThread);

private:
    void Leave(HANDLE process);

    mutable std::mutex lock_;
    bool paused_ = false;
    ULONGLONG pausedBefore_ = 0;   // the pauses already over
    ULONGLONG pausedSince_ = 0;    // when the pause going on began
    std::vector<HANDLE> members_;  // not owned: each belongs to the run that admitted it
    UniqueHandle running_;         // manual-reset
};

// The gate of the program's conversions. Pause and resume it on the window thread; the
// converter's runs consult it from their worker threads. It stays as it is when a run ends:
// whoever ends or starts a run while it is paused resumes it.
PauseGate& ConversionPauseGate();
inline void PauseConversions() { ConversionPauseGate().Pause(); }
inline void ResumeConversions() { ConversionPauseGate().Resume(); }
inline bool ConversionsPaused() { return ConversionPauseGate().Paused(); }
