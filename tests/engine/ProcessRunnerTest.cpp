// The child process runner against real child processes (tests/fakes/ChildTool.cpp): the
// capture, the plain wait, the watched run with its limits, crashing children, and the job
// that ends every child with the program.
#include <gtest/gtest.h>
// The snapshot header needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "ChildStart.h"
#include "ProcessRunner.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

namespace {

std::string Child(const std::string& arguments) { return "\"" + TestBinaryFolder() + "childtool.exe\" " + arguments; }

double SecondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RunProcessCaptureTest, CapturesStandardErrorWhole) {
    std::string text(3000, 'e');
    EXPECT_EQ(text, RunProcessCapture(Child("stderr-only " + text)));
}

TEST(RunProcessCaptureTest, ConcatenatesManySmallPiecesInOrder) {
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "piece" + std::to_string(i) + ";";
    EXPECT_EQ(expected, RunProcessCapture(Child("pieces 2000")));
}

TEST(RunProcessCaptureTest, NulCutsOnlyItsOwnChunk) { EXPECT_EQ("abcghi", RunProcessCapture(Child("nul"))); }

TEST(RunProcessCaptureTest, GrandchildHoldingThePipeKeepsTheCaptureOpen) {
    std::string output;
    double seconds = SecondsOf([&] { output = RunProcessCapture(Child("grandchild 1500")); });
    EXPECT_EQ("parent;late done", output);
    EXPECT_GE(seconds, 1.4);
}

TEST(RunProcessCaptureTest, ParallelCapturesDoNotHoldEachOthersPipes) {
    // A short capture next to a long one must end with its own child.
    std::thread slow([] { RunProcessCapture(Child("sleep 4000")); });
    Sleep(300);
    double seconds = SecondsOf([] { EXPECT_EQ("e", RunProcessCapture(Child("stderr-only e"))); });
    slow.join();
    EXPECT_LT(seconds, 3.0);
}

TEST(RunProcessTest, MissingOrEmptyProgramFailsAtOnce) {
    const std::string missing = "\"" + TestBinaryFolder() + "no-such-tool.exe\" -i x";
    for (const std::string& command : {missing, std::string()}) {
        double seconds = SecondsOf([&] {
            EXPECT_EQ("", RunProcessCapture(command));
            EXPECT_EQ(0, RunProcessWait(command, SW_HIDE, INFINITE));
        });
        EXPECT_LT(seconds, 2.0) << command;
    }
}

TEST(RunProcessWaitTest, InfiniteWaitsForTheEndAndReportsTheExitCode) {
    TempFolder folder;
    std::string marker = folder.File("done.txt");
    DWORD exitCode = 12345;
    EXPECT_NE(0, RunProcessWait(Child("touch \"" + marker + "\" 700"), SW_HIDE, INFINITE, &exitCode));
    EXPECT_TRUE(FileExists(marker));
    EXPECT_EQ(0u, exitCode);

    EXPECT_NE(0, RunProcessWait(Child("sleep 10 7"), SW_HIDE, INFINITE, &exitCode));
    EXPECT_EQ(7u, exitCode);
}

TEST(RunProcessWaitTest, FiniteTimeoutReturnsWhileTheChildRuns) {
    TempFolder folder;
    std::string marker = folder.File("late.txt");
    DWORD exitCode = 0;
    double seconds = SecondsOf(
        [&] { EXPECT_NE(0, RunProcessWait(Child("touch \"" + marker + "\" 2500"), SW_HIDE, 300, &exitCode)); });
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(STILL_ACTIVE, exitCode);
    EXPECT_FALSE(FileExists(marker));
    // It was not stopped: it finishes its work on its own.
    for (int i = 0; i < 100 && !FileExists(marker); ++i) Sleep(100);
    EXPECT_TRUE(FileExists(marker));
}

TEST(RunProcessCaptureTest, TimeLimitEndsTheChildAndKeepsWhatItWrote) {
    bool timedOut = false;
    std::string output;
    double seconds = SecondsOf([&] { output = RunProcessCapture(Child("chatter 200 1000"), 1000, &timedOut); });
    EXPECT_TRUE(timedOut);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(0u, output.find("tick0\n")) << output;
    RunProcessCapture(Child("stderr-only quick"), 5000, &timedOut);
    EXPECT_FALSE(timedOut);
}

struct WatchCase {
    const char* name;
    std::string arguments;
    DWORD timeLimitMs, stallLimitMs;
    bool progressWithoutOutput;  // madeProgress always answers true
    DWORD stopAfterMs;           // 0: never set the stop event
    ChildEnd end;
    DWORD exitCode;
    const char* outputStart;
};

TEST(RunProcessWatchedTest, LimitsStopAndCrashes) {
    const WatchCase table[] = {
        {"exits", "sleep 10 7", INFINITE, INFINITE, false, 0, ChildEnd::kExited, 7, ""},
        {"quiet child stalls", "sleep 60000", INFINITE, 1000, false, 0, ChildEnd::kStalled, 1, ""},
        {"output keeps it alive", "chatter 300 10", INFINITE, 1000, false, 0, ChildEnd::kExited, 0, "tick0\ntick1\n"},
        {"progress keeps it alive", "sleep 3000", INFINITE, 1000, true, 0, ChildEnd::kExited, 0, ""},
        {"time limit", "chatter 100 1000", 1000, INFINITE, false, 0, ChildEnd::kTimedOut, 1, "tick0\n"},
        {"stop event", "sleep 60000", INFINITE, INFINITE, false, 500, ChildEnd::kStopped, 1, ""},
        // A real crash: it must end at once, with no crash dialog waiting for a click.
        {"crash", "fault", INFINITE, INFINITE, false, 0, ChildEnd::kExited, 0xC0000005, "before fault"},
    };
    for (const WatchCase& c : table) {
        UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::string output;
        ChildWatch watch;
        watch.timeLimitMs = c.timeLimitMs;
        watch.stallLimitMs = c.stallLimitMs;
        watch.stopEvent = stop.Get();
        watch.onOutput = [&](const char* data, size_t size) { output.append(data, size); };
        if (c.progressWithoutOutput) watch.madeProgress = [] { return true; };
        std::thread stopper;
        if (c.stopAfterMs) stopper = std::thread([&] { Sleep(c.stopAfterMs), SetEvent(stop.Get()); });
        ChildOutcome outcome;
        double seconds = SecondsOf([&] { outcome = RunProcessWatched(Child(c.arguments), watch); });
        if (stopper.joinable()) stopper.join();
        EXPECT_EQ(c.end, outcome.end) << c.name;
        EXPECT_EQ(c.exitCode, outcome.exitCode) << c.name;
        EXPECT_EQ(0u, output.find(c.outputStart)) << c.name << ": " << output;
        EXPECT_LT(seconds, 20.0) << c.name;
    }
}

TEST(RunProcessWatchedTest, AProgramThatDoesNotExistIsNotStarted) {
    ChildWatch watch;
    EXPECT_EQ(ChildEnd::kNotStarted, RunProcessWatched("\"" + TestBinaryFolder() + "no-such-tool.exe\"", watch).end);
}

// A program file another process holds without sharing it, as a virus scanner does for a
// moment after a file is written: the system refuses to start it while it is held.
class HeldProgram {
public:
    HeldProgram() : path_(folder_.File("held.exe")) {
        CopyFileW(Utf8ToWide(TestBinaryFolder() + "childtool.exe").c_str(), Utf8ToWide(path_).c_str(), FALSE);
        holder_.Reset(CreateFileW(Utf8ToWide(path_).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    bool Held() const { return holder_.Valid(); }
    void Release() { holder_.Reset(); }
    std::string Command(const std::string& arguments) const { return "\"" + path_ + "\" " + arguments; }

private:
    TempFolder folder_;
    std::string path_;
    UniqueHandle holder_;
};

TEST(RunProcessWatchedTest, AStartRefusedForAMomentIsTriedAgain) {
    HeldProgram program;
    ASSERT_TRUE(program.Held());
    std::thread release([&program] {
        Sleep(100);
        program.Release();
    });
    std::string output;
    ChildWatch watch;
    watch.onOutput = [&output](const char* data, size_t size) { output.append(data, size); };
    const ChildOutcome outcome = RunProcessWatched(program.Command("stderr-only started"), watch);
    release.join();
    EXPECT_EQ(ChildEnd::kExited, outcome.end) << "start error " << outcome.startError;
    EXPECT_EQ("started", output);
}

TEST(RunProcessWatchedTest, AStartThatStaysRefusedSaysWhy) {
    HeldProgram held;
    ASSERT_TRUE(held.Held());
    TempFolder folder;
    const std::string text = folder.File("text.exe");
    ASSERT_TRUE(WriteTextFile(text, "not a program"));
    struct Case {
        std::string name, command;
        DWORD error;
        double maxSeconds;
    };
    // Only a refusal that may pass is tried again; a file that is no program fails at once.
    const std::vector<Case> table = {
        {"held", held.Command("stderr-only x"), ERROR_SHARING_VIOLATION, 10.0},
        {"not a program", "\"" + text + "\"", ERROR_BAD_EXE_FORMAT, 1.0},
    };
    for (const Case& c : table) {
        ChildOutcome outcome;
        const double seconds = SecondsOf([&] { outcome = RunProcessWatched(c.command, ChildWatch()); });
        EXPECT_EQ(ChildEnd::kNotStarted, outcome.end) << c.name;
        EXPECT_EQ(c.error, outcome.startError) << c.name;
        EXPECT_LT(seconds, c.maxSeconds) << c.name;
    }
}

// Which start failures are tried again. Wine's internal error cannot be brought about on
// purpose: it is Wine's answer when a new process goes away before it has come up.
TEST(StartChildTest, OnlyFailuresThatMayPassAreTriedAgain) {
    struct Case {
        DWORD error;
        bool tried;
    };
    const std::vector<Case> table = {
        {ERROR_SHARING_VIOLATION, true}, {ERROR_ACCESS_DENIED, true},   {ERROR_NOT_ENOUGH_MEMORY, true},
        {ERROR_INTERNAL_ERROR, true},    {ERROR_FILE_NOT_FOUND, false}, {ERROR_PATH_NOT_FOUND, false},
        {ERROR_BAD_EXE_FORMAT, false},   {ERROR_DIRECTORY, false},
    };
    for (const Case& c : table) EXPECT_EQ(c.tried, IsPassingStartRefusal(c.error)) << c.error;
}

// The console hosts the system runs now for a process or one of its children.
int ConsoleHostsUnder(DWORD root) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return -1;
    std::vector<PROCESSENTRY32W> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        processes.push_back(entry);
    }
    std::set<DWORD> parents = {root};
    for (const PROCESSENTRY32W& process : processes) {
        if (process.th32ParentProcessID == root) parents.insert(process.th32ProcessID);
    }
    int hosts = 0;
    for (const PROCESSENTRY32W& process : processes) {
        if (_wcsicmp(process.szExeFile, L"conhost.exe") == 0 && parents.count(process.th32ParentProcessID)) ++hosts;
    }
    return hosts;
}

// What a child of the "pipes" mode said: its output handle, its id, whether it has a console,
// and the handles through which it could write into a pipe.
struct PipesReport {
    std::string own;
    DWORD id = 0;
    bool console = true;
    std::vector<std::string> via;
};

PipesReport ReadPipesReport(const std::string& output) {
    PipesReport report;
    size_t at = 0;
    for (size_t end; (end = output.find(';', at)) != std::string::npos; at = end + 1) {
        const std::string part = output.substr(at, end - at);
        if (part.rfind("mine:", 0) == 0) {
            const size_t colon = part.find(':', 5);
            report.own = part.substr(5, colon - 5);
            char* rest = nullptr;
            report.id = static_cast<DWORD>(std::strtoul(part.c_str() + colon + 1, &rest, 10));
            report.console = std::string(rest) != ":0";
        } else if (part.rfind("via:", 0) == 0) {
            report.via.push_back(part.substr(4));
        }
    }
    return report;
}

// Children started at once from many threads each inherit exactly their own pipe end: each
// writes through every pipe handle it holds, so a pipe end of a neighbour's, or of a pipe the
// program made inheritable for something else, would carry a stranger's line. None of them
// has a console, which under Wine costs a conhost.exe process per child started by a program
// without one (this test has one, which a child would share).
TEST(StartChildTest, ChildrenStartedTogetherHoldOnlyTheirOwnPipeAndNoConsole) {
    constexpr int kChildren = 8;
    const std::string eventName = "tarnwick-pipes-" + std::to_string(GetCurrentProcessId());
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, Utf8ToWide(eventName).c_str()));
    ASSERT_TRUE(release.Valid());
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE strangerRead = nullptr, strangerWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&strangerRead, &strangerWrite, &inheritable, 0));
    UniqueHandle ownedStrangerRead(strangerRead), ownedStrangerWrite(strangerWrite);

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> outputs(kChildren);
    std::vector<ChildOutcome> outcomes(kChildren);
    int introduced = 0, ended = 0;
    std::atomic<int> waiting{0};
    std::vector<std::thread> starters;
    for (int i = 0; i < kChildren; ++i) {
        starters.emplace_back([&, i] {
            ChildWatch watch;
            watch.timeLimitMs = 60000;
            watch.onOutput = [&, i](const char* data, size_t size) {
                std::lock_guard<std::mutex> guard(lock);
                const bool first = outputs[i].find(';') == std::string::npos;
                outputs[i].append(data, size);
                if (first && outputs[i].find(';') != std::string::npos) ++introduced, changed.notify_all();
            };
            ++waiting;
            while (waiting.load() < kChildren) std::this_thread::yield();  // all start at once
            ChildOutcome outcome = RunProcessWatched(Child("pipes " + eventName), watch);
            std::lock_guard<std::mutex> guard(lock);
            outcomes[i] = outcome;
            ++ended, changed.notify_all();
        });
    }
    int hosts = -1;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(60), [&] { return introduced + ended >= kChildren; });
        hosts = ConsoleHostsUnder(GetCurrentProcessId());  // while every child still runs
    }
    SetEvent(release.Get());
    for (std::thread& starter : starters) starter.join();
    EXPECT_EQ(0, hosts) << "console hosts for the children";
    for (int i = 0; i < kChildren; ++i) {
        EXPECT_EQ(ChildEnd::kExited, outcomes[i].end) << i << ": start error " << outcomes[i].startError;
        EXPECT_EQ(0u, outcomes[i].exitCode) << i;
        const PipesReport report = ReadPipesReport(outputs[i]);
        EXPECT_NE(0u, report.id) << outputs[i];
        EXPECT_FALSE(report.console) << "child " << i << " has a console";
        EXPECT_EQ(std::vector<std::string>{report.own}, report.via) << "child " << i << ": " << outputs[i];
    }
    ownedStrangerWrite.Reset();
    char byte = 0;
    DWORD got = 0;
    EXPECT_FALSE(ReadFile(ownedStrangerRead.Get(), &byte, 1, &got, nullptr)) << "a child wrote into a stranger's pipe";
    EXPECT_EQ(0u, got);
}

// The same starts from a program without a console, as the program is (tests/fakes/GuiStarter.cpp):
// a child without DETACHED_PROCESS would get a console of its own there, and under Wine a
// conhost.exe process for it.
TEST(StartChildTest, ChildrenOfAProgramWithoutAConsoleGetNone) {
    constexpr int kChildren = 8;
    const std::string id = std::to_string(GetCurrentProcessId());
    const std::string readyName = "tarnwick-ready-" + id, releaseName = "tarnwick-release-" + id;
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, Utf8ToWide(readyName).c_str()));
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, Utf8ToWide(releaseName).c_str()));
    ASSERT_TRUE(ready.Valid() && release.Valid());
    const std::string command = "\"" + TestBinaryFolder() + "guistarter.exe\" " + readyName + " " +
                                std::to_string(kChildren) + " " + Child("pipes " + releaseName);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Detached, it does not share this test's console either, as a program a person starts does not.
    ASSERT_TRUE(CreateProcessW(nullptr, Utf8ToWide(command).data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                               nullptr, &startup, &process));
    UniqueHandle starter(process.hProcess), starterThread(process.hThread);
    HANDLE waits[] = {ready.Get(), starter.Get()};
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForMultipleObjects(2, waits, FALSE, 60000))
        << "the children did not all start";
    EXPECT_EQ(0, ConsoleHostsUnder(process.dwProcessId)) << "console hosts for the children";
    SetEvent(release.Get());
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(starter.Get(), 60000));
    DWORD succeeded = 0;
    GetExitCodeProcess(starter.Get(), &succeeded);
    EXPECT_EQ(static_cast<DWORD>(kChildren), succeeded);
}

// The program here is a small stand-in (tests/fakes/JobHolder.cpp) that runs a child through
// the runner; killing it outright must take the child with it.
TEST(ChildProcessJobTest, KillingTheProgramEndsItsChildren) {
    TempFolder folder;
    const std::string pidFile = folder.File("child.pid");
    std::string command = "\"" + TestBinaryFolder() + "jobholder.exe\" " + Child("pidfile \"" + pidFile + "\" 60000");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, Utf8ToWide(command).data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    UniqueHandle holder(process.hProcess), holderThread(process.hThread);
    std::string pid;
    for (int i = 0; i < 200 && pid.empty(); ++i) {
        Sleep(50);
        pid = ReadWholeFile(pidFile);
    }
    ASSERT_FALSE(pid.empty()) << "the child never started";
    UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10))));
    ASSERT_TRUE(child.Valid());
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(child.Get(), 0));
    TerminateProcess(holder.Get(), 9);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(child.Get(), 10000))
        << "the child outlived the program";
}

}  // namespace
