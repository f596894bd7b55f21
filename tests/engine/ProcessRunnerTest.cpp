// The child process runner against real child processes (tests/fakes/ChildTool.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

std::string Child(const std::string& arguments) {
    return "\"" + TestBinaryFolder() + "childtool.exe\" " + arguments;
}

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

TEST(RunProcessCaptureTest, NulCutsOnlyItsOwnChunk) {
    EXPECT_EQ("abcghi", RunProcessCapture(Child("nul")));
}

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

}  // namespace
