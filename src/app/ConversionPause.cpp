// The pause gate (see ConversionPause.h). A whole process is suspended and resumed through
// ntdll's process calls, which change every thread's suspend count at once in one step: a
// walk over a thread snapshot would miss a thread the child starts while it is being walked.
#include "ConversionPause.h"

#include <algorithm>

namespace {

using ProcessCall = LONG(NTAPI*)(HANDLE process);

struct ProcessSuspension {
    ProcessCall suspend = nullptr;
    ProcessCall resume = nullptr;
};

// ntdll is in every process; the two calls have been there since Windows XP, and Wine has them.
const ProcessSuspension& Suspension() {
    static const ProcessSuspension calls = [] {
        ProcessSuspension found;
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (ntdll) {
            found.suspend =
                reinterpret_cast<ProcessCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSuspendProcess")));
            found.resume =
                reinterpret_cast<ProcessCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtResumeProcess")));
        }
        return found;
    }();
    return calls;
}

// A child that has ended meanwhile refuses; there is nothing left to hold or to let go.
void Call(ProcessCall call, HANDLE process) {
    if (call) call(process);
}

}  // namespace

PauseGate::PauseGate() : running_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

void PauseGate::Pause() {
    std::lock_guard<std::mutex> guard(lock_);
    if (paused_) return;
    paused_ = true;
    pausedSince_ = GetTickCount64();
    ResetEvent(running_.Get());
    for (HANDLE process : members_) Call(Suspension().suspend, process);
}

void PauseGate::Resume() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!paused_) return;
    // A child admitted during the pause has only its first thread, still suspended from its
    // creation: the process call lets it go like any other.
    for (HANDLE process : members_) Call(Suspension().resume, process);
    paused_ = false;
    pausedBefore_ += GetTickCount64() - pausedSince_;
    SetEvent(running_.Get());
}

bool PauseGate::Paused() const {
    std::lock_guard<std::mutex> guard(lock_);
    return paused_;
}

ULONGLONG PauseGate::PausedMs() const {
    std::lock_guard<std::mutex> guard(lock_);
    return pausedBefore_ + (paused_ ? GetTickCount64() - pausedSince_ : 0);
}

PauseGate::Member PauseGate::Admit(HANDLE process, HANDLE firstThread) {
    // Under the lock, so that a pause cannot fall between the decision and the admission.
    std::lock_guard<std::mutex> guard(lock_);
    members_.push_back(process);
    if (!paused_) ResumeThread(firstThread);
    return Member(this, process);
}

void PauseGate::Leave(HANDLE process) {
    std::lock_guard<std::mutex> guard(lock_);
    members_.erase(std::remove(members_.begin(), members_.end(), process), members_.end());
}

PauseGate::Member::~Member() { Leave(); }

PauseGate::Member::Member(Member&& other) noexcept : gate_(other.gate_), process_(other.process_) {
    other.gate_ = nullptr;
}

PauseGate::Member& PauseGate::Member::operator=(Member&& other) noexcept {
    if (this != &other) {
        Leave();
        gate_ = other.gate_;
        process_ = other.process_;
        other.gate_ = nullptr;
    }
    return *this;
}

void PauseGate::Member::Leave() {
    if (gate_) gate_->Leave(process_);
    gate_ = nullptr;
}

PauseGate& ConversionPauseGate() {
    // Never destroyed: worker threads may still consult it while the program ends.
    static PauseGate* gate = new PauseGate;
    return *gate;
}
