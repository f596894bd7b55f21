// Pausing converter children through the pause gate, against real children that work the
// processor (tests/fakes/ChildTool.cpp, "burn"): a paused child uses no processor time, goes on
// after the resumption and ends normally, is never ended as stalled, and still ends at once when
// stopped. Under Wine a process's processor time can be read only by the process itself, so the
// child keeps its own figure in shared memory that the test reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "ConversionPause.h"
#include "ProcessRunner.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr auto kRunLimit = std::chrono::seconds(90);
// The processor time a paused child may still show: the clock's granularity (10 ms under Wine)
// and the moment the suspension takes to reach a running thread.
constexpr LONG64 kPausedToleranceMs = 40;

// The processor time, in ms, that the child has used so far, as it last wrote it.
class ProcessorMeter {
public:
    explicit ProcessorMeter(const std::string& name)
        : name_(name),
          mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64),
                                      Utf8ToWide(name).c_str())),
          view_(mapping_ ? MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, sizeof(LONG64)) : nullptr) {}
    ~ProcessorMeter() {
        if (view_) UnmapViewOfFile(view_);
    }
    bool Valid() const { return view_ != nullptr; }
    const std::string& Name() const { return name_; }
    LONG64 UsedMs() const { return *static_cast<volatile const LONG64*>(view_); }

private:
    std::string name_;
    UniqueHandle mapping_;
    void* view_;
};

// A watched run of a burning child on a thread of its own, with the output it has printed.
class BurningRun {
public:
    BurningRun(PauseGate& gate, DWORD budgetMs, DWORD stallLimitMs = INFINITE)
        : meter_("tarnwick-burn-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial_)),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        watch_.pauseGate = &gate;
        watch_.stallLimitMs = stallLimitMs;
        watch_.stopEvent = stop_.Get();
        watch_.onOutput = [this](const char* data, size_t size) {
            std::lock_guard<std::mutex> guard(lock_);
            output_.append(data, size);
            changed_.notify_all();
        };
        const std::string command =
            "\"" + TestBinaryFolder() + "childtool.exe\" burn " + meter_.Name() + " " + std::to_string(budgetMs);
        outcome_ = std::async(std::launch::async, [this, command] { return RunProcessWatched(command, watch_); });
    }
    ~BurningRun() {
        SetEvent(stop_.Get());
        if (outcome_.valid()) outcome_.wait();
    }

    const ProcessorMeter& Meter() const { return meter_; }
    // True once the child has printed the line, within the run's limit.
    bool WaitForLine(const std::string& line) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kRunLimit, [&] { return output_.find(line + "\n") != std::string::npos; });
    }
    std::string Output() {
        std::lock_guard<std::mutex> guard(lock_);
        return output_;
    }
    void Stop() { SetEvent(stop_.Get()); }
    bool Ended(std::chrono::milliseconds within) { return outcome_.wait_for(within) == std::future_status::ready; }
    ChildOutcome Outcome() { return outcome_.get(); }

private:
    static inline int serial_ = 0;
    ProcessorMeter meter_;
    UniqueHandle stop_;
    ChildWatch watch_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string output_;
    std::future<ChildOutcome> outcome_;
};

// How much processor time the child uses while the gate stays paused for the given time.
LONG64 UsedWhilePaused(PauseGate& gate, const ProcessorMeter& meter, DWORD pauseMs) {
    gate.Pause();
    const LONG64 before = meter.UsedMs();
    Sleep(pauseMs);  // the stretch being measured, not a wait for something to happen
    const LONG64 after = meter.UsedMs();
    return after - before;
}

TEST(ConversionPauseTest, APausedChildUsesNoProcessorTimeAndEndsNormallyAfterTheResumption) {
    PauseGate gate;
    BurningRun run(gate, 1200);
    ASSERT_TRUE(run.Meter().Valid());
    ASSERT_TRUE(run.WaitForLine("burn2")) << run.Output();
    const LONG64 paused = UsedWhilePaused(gate, run.Meter(), 1500);
    // A second pause adds nothing: one resumption must let the child go.
    gate.Pause();
    EXPECT_LE(paused, kPausedToleranceMs);
    EXPECT_FALSE(run.Ended(std::chrono::milliseconds(0)));
    const LONG64 atResumption = run.Meter().UsedMs();
    EXPECT_LT(atResumption, 1200);
    gate.Resume();
    ASSERT_TRUE(run.Ended(kRunLimit)) << "the child never ended after the resumption";
    const ChildOutcome outcome = run.Outcome();
    EXPECT_EQ(ChildEnd::kExited, outcome.end);
    EXPECT_EQ(0u, outcome.exitCode);
    EXPECT_GE(run.Meter().UsedMs(), 1200) << "it worked on after the resumption";
    EXPECT_GT(run.Meter().UsedMs(), atResumption);
}

TEST(ConversionPauseTest, AChildStartedDuringAPauseWaitsForTheResumption) {
    PauseGate gate;
    gate.Pause();
    BurningRun run(gate, 300);
    ASSERT_TRUE(run.Meter().Valid());
    Sleep(1500);  // long enough for a child that was let go to have printed and worked
    EXPECT_EQ(0, run.Meter().UsedMs());
    EXPECT_EQ("", run.Output());
    EXPECT_FALSE(run.Ended(std::chrono::milliseconds(0)));
    gate.Resume();
    ASSERT_TRUE(run.Ended(kRunLimit));
    EXPECT_EQ(ChildEnd::kExited, run.Outcome().end);
    EXPECT_GE(run.Meter().UsedMs(), 300);
}

// The child prints about every 100 ms of its work, so only the pause can make it look quiet for
// longer than the stall limit.
TEST(ConversionPauseTest, APauseLongerThanTheStallLimitIsNoStall) {
    PauseGate gate;
    // The stall limit leaves room for a loaded machine between two of the child's lines; the
    // pause is well beyond it.
    BurningRun run(gate, 800, 3000);
    ASSERT_TRUE(run.WaitForLine("burn1")) << run.Output();
    UsedWhilePaused(gate, run.Meter(), 6000);
    gate.Resume();
    ASSERT_TRUE(run.Ended(kRunLimit));
    const ChildOutcome outcome = run.Outcome();
    EXPECT_EQ(ChildEnd::kExited, outcome.end);
    EXPECT_EQ(0u, outcome.exitCode);
}

// Through the program's own gate, as the window pauses and stops a run: a child paused while it
// worked, and one that has not run at all since its start during the pause.
TEST(ConversionPauseTest, AStopDuringAPauseEndsTheSuspendedChildAtOnce) {
    for (const bool startedDuringThePause : {false, true}) {
        if (startedDuringThePause) PauseConversions();
        BurningRun run(ConversionPauseGate(), 60000);
        if (!startedDuringThePause) {
            ASSERT_TRUE(run.WaitForLine("burn1")) << run.Output();
            PauseConversions();
        }
        EXPECT_TRUE(ConversionsPaused());
        run.Stop();
        const bool ended = run.Ended(std::chrono::seconds(10));
        ResumeConversions();
        EXPECT_FALSE(ConversionsPaused());
        ASSERT_TRUE(ended) << "a stop while paused hung; started during the pause: " << startedDuringThePause;
        const ChildOutcome outcome = run.Outcome();
        EXPECT_EQ(ChildEnd::kStopped, outcome.end) << startedDuringThePause;
        EXPECT_EQ(1u, outcome.exitCode) << startedDuringThePause;
        EXPECT_LT(run.Meter().UsedMs(), 60000);
    }
}

}  // namespace
