// The whole run's progress as the status line, the taskbar and the tray tip show it: the
// counts, the percent by media seconds (by files when no length is known), the time left at
// the rate so far, and the taskbar's state for a run with and without failures.
#include <gtest/gtest.h>

#include "BatchProgress.h"
#include "TaskbarProgress.h"

namespace {

TEST(BatchProgress, StatusLineFromTheCounts) {
    struct Case {
        const char* what;
        BatchCounts counts;
        const char* text;
    } cases[] = {
        {"three of twelve done, 41% of the seconds", {3, 12, 410, 1000, 92.4}, "正在转换 3/12 · 41% · 剩余约 02:13"},
        {"at the start nothing is estimated", {0, 12, 0, 1000, 0}, "正在转换 0/12 · 0%"},
        {"no estimate before two seconds", {0, 4, 50, 100, 1.5}, "正在转换 0/4 · 50%"},
        {"an estimate from two seconds on", {0, 4, 50, 100, 2}, "正在转换 0/4 · 50% · 剩余约 00:02"},
        {"no media done yet: no estimate", {0, 2, 0, 100, 30}, "正在转换 0/2 · 0%"},
        {"the files decide without lengths", {1, 4, 0, 0, 10}, "正在转换 1/4 · 25% · 剩余约 00:30"},
        {"an hour or more", {1, 100, 10, 1000, 37}, "正在转换 1/100 · 1% · 剩余约 01:01:03"},
        {"every file ended", {3, 3, 90, 90, 12}, "正在转换 3/3 · 100% · 剩余约 00:00"},
        {"all seconds done but a file of unknown length runs", {2, 3, 90, 90, 12}, "正在转换 2/3 · 99% · 剩余约 00:00"},
        {"seconds past the total are capped", {1, 3, 150, 90, 12}, "正在转换 1/3 · 99% · 剩余约 00:00"},
        {"an empty run", {0, 0, 0, 0, 5}, "正在转换 0/0 · 0%"},
        {"done past the total is capped", {5, 3, 0, 0, 5}, "正在转换 3/3 · 100% · 剩余约 00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, BatchStatusText(ComputeBatchProgress(c.counts))) << c.what;
    }
}

TEST(BatchProgress, TimeLeftFollowsTheRateSoFar) {
    // A quarter of the media in 60 s: three quarters take 180 s more.
    BatchProgress progress = ComputeBatchProgress({1, 4, 25, 100, 60});
    EXPECT_EQ(25, progress.percent);
    EXPECT_EQ(180, progress.secondsLeft);
    // Faster later on: the estimate shrinks with it.
    progress = ComputeBatchProgress({2, 4, 75, 100, 90});
    EXPECT_EQ(75, progress.percent);
    EXPECT_EQ(30, progress.secondsLeft);
}

TEST(TaskbarProgress, StateForTheRun) {
    struct Case {
        bool running;
        int percent;
        bool failures;
        TaskbarMode mode;
        int shownPercent;
    } cases[] = {
        {true, 41, false, TaskbarMode::kNormal, 41},   {true, 41, true, TaskbarMode::kError, 41},
        {true, 140, false, TaskbarMode::kNormal, 100}, {true, -3, false, TaskbarMode::kNormal, 0},
        {false, 41, true, TaskbarMode::kNone, 0},      {false, 100, false, TaskbarMode::kNone, 0},
    };
    for (const Case& c : cases) {
        const TaskbarState state = TaskbarStateFor(c.running, c.percent, c.failures);
        EXPECT_EQ(c.mode, state.mode) << c.percent << (c.running ? " running" : " idle");
        EXPECT_EQ(c.shownPercent, state.percent) << c.percent;
    }
}

TEST(TaskbarProgress, ShowingWithoutATaskbarKeepsTheState) {
    // Whatever the system offers, the state asked for is kept and nothing fails.
    TaskbarProgress taskbar;
    taskbar.Show(nullptr, TaskbarStateFor(true, 30, true));
    EXPECT_EQ(TaskbarMode::kError, taskbar.Shown().mode);
    EXPECT_EQ(30, taskbar.Shown().percent);
    taskbar.Show(nullptr, TaskbarStateFor(false, 0, false));
    EXPECT_EQ(TaskbarMode::kNone, taskbar.Shown().mode);
}

}  // namespace
