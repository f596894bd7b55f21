// The whole run's progress as the status line, the taskbar and the tray tip show it: the
// counts, the percent by media seconds (by files when no length is known), the time left at
// the rate so far, and the taskbar's state for a run with and without failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BatchProgress.h"
#include "RunProgress.h"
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
        {"no estimate before five seconds", {0, 4, 50, 100, 4.5}, "正在转换 0/4 · 50%"},
        {"an estimate from five seconds on", {0, 4, 50, 100, 5}, "正在转换 0/4 · 50% · 剩余约 00:05"},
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

// A steady batch played through the window's counts on its 250 ms clock: equal files, each
// worker converting at the same speed after the converter's start-up, some files of unknown
// length (their probe had not reported) and some failing at once. The estimate is compared
// with the time the batch really still took.
struct SteadyBatch {
    const char* what;
    int files;
    double lengthSeconds;
    int workers;
    double speed;         // media seconds per wall second per worker
    int withoutLength;    // the last files of the batch
    int failingAtOnce;    // the first files of the batch
};

// The estimate and the time really left at each tick of the run.
struct Estimate {
    double at;
    int secondsLeft;
};

std::vector<Estimate> PlaySteadyBatch(const SteadyBatch& batch, double* endSeconds) {
    constexpr double kTick = 0.25, kStartUp = 0.5;
    struct Slot {
        int file = -1;
        double start = 0;
    };
    auto itemOf = [](int file) { return reinterpret_cast<const MediaItem*>(static_cast<uintptr_t>(file + 1) * 16); };
    auto known = [&](int file) { return file < batch.files - batch.withoutLength; };
    const double convertSeconds = kStartUp + batch.lengthSeconds / batch.speed;
    RunProgress progress;
    progress.Begin(0);
    std::vector<Slot> slots(batch.workers);
    std::vector<Estimate> estimates;
    int next = 0, ended = 0;
    std::vector<bool> endedFile(batch.files, false);
    const int filesWithLength = batch.files - batch.withoutLength;
    for (double now = 0; ended < batch.files; now += kTick) {
        for (Slot& slot : slots) {
            // A file that fails at once frees its worker for the next file in the same tick.
            while (slot.file < 0 && next < batch.files) {
                slot.file = next++;
                slot.start = now;
                progress.ItemBegan(itemOf(slot.file), known(slot.file) ? batch.lengthSeconds : 0);
                if (slot.file < batch.failingAtOnce) {
                    progress.ItemEnded(itemOf(slot.file), true);
                    endedFile[slot.file] = true;
                    ++ended;
                    slot.file = -1;
                }
            }
            if (slot.file < 0) continue;
            if (now - slot.start >= convertSeconds) {
                progress.ItemEnded(itemOf(slot.file), false);
                endedFile[slot.file] = true;
                ++ended;
                slot.file = -1;
            } else if (now - slot.start > kStartUp) {
                // The converter reads the length itself, also of a file whose probe had not reported.
                progress.ItemProgress(itemOf(slot.file), static_cast<int>((now - slot.start - kStartUp) /
                                                                           (convertSeconds - kStartUp) * 100));
            }
        }
        *endSeconds = now;
        // As the window counts: the rows not ended yet whose probe gave no length.
        int toGoWithoutLength = 0;
        for (int file = filesWithLength; file < batch.files; ++file) toGoWithoutLength += endedFile[file] ? 0 : 1;
        const BatchCounts counts = progress.Counts(batch.files, filesWithLength * batch.lengthSeconds,
                                                   static_cast<ULONGLONG>(now * 1000), toGoWithoutLength);
        estimates.push_back({now, ComputeBatchProgress(counts).secondsLeft});
    }
    return estimates;
}

TEST(BatchProgress, TimeLeftOnASteadyBatchIsWithinAFifth) {
    const SteadyBatch batches[] = {
        {"twelve equal files on three workers", 12, 30, 3, 3, 0, 0},
        {"one worker", 6, 20, 1, 4, 0, 0},
        {"a third of the lengths not known yet", 12, 30, 3, 3, 4, 0},
        {"two files failing at once", 14, 30, 3, 3, 0, 2},
        {"both", 15, 30, 3, 3, 3, 3},
    };
    for (const SteadyBatch& batch : batches) {
        double end = 0;
        const std::vector<Estimate> estimates = PlaySteadyBatch(batch, &end);
        int checked = 0;
        for (const Estimate& estimate : estimates) {
            // From the first estimate to the last fifth of the run, where a second either way is
            // already a fifth.
            if (estimate.at < 5 || estimate.at > end * 0.8) continue;
            const double left = end - estimate.at;
            ASSERT_GE(estimate.secondsLeft, 0) << batch.what << " at " << estimate.at;
            EXPECT_LE(std::fabs(estimate.secondsLeft - left), left * 0.2)
                << batch.what << " at " << estimate.at << " s: " << estimate.secondsLeft << " s left said, " << left
                << " s really";
            ++checked;
        }
        EXPECT_GT(checked, 10) << batch.what;
    }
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
