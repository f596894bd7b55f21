// The batch layer between the engine and the window, with the real import and conversion
// threads and the fake converter, against a recording observer: stop after the current
// files, pause and keeping the machine awake through the run's environment, the run's
// summary, and the texts a summary gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "RunSummary.h"
#include "TempFolder.h"
#include "WindowMessages.h"

namespace {

struct EnvironmentCalls {
    std::atomic<int> pauses{0}, resumes{0}, awakeOn{0}, awakeOff{0};
};

EnvironmentCalls g_calls;

SinkWindow::Options RecordingEnvironment() {
    SinkWindow::Options options;
    options.environment.pauseConverters = [] { ++g_calls.pauses; };
    options.environment.resumeConverters = [] { ++g_calls.resumes; };
    options.environment.keepAwake = [](bool on) { ++(on ? g_calls.awakeOn : g_calls.awakeOff); };
    return options;
}

class BatchLayerTest : public EngineFixture {
protected:
    BatchLayerTest() : EngineFixture(Tool::kFake, RecordingEnvironment()) {}
    void SetUp() override {
        g_calls.pauses = g_calls.resumes = g_calls.awakeOn = g_calls.awakeOff = 0;
        WriteParamScript("function getparam(s, c, r) return '-c copy' end\n");
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = 1;
        currentPreset.categoryTitle = "MKV";
        GetAppConfig()->maxthread = 2;
    }
    std::vector<std::string> MakeSources(int count, const std::string& directives) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(media_.File("clip" + std::to_string(i) + ".avi"));
            EXPECT_TRUE(WriteTextFile(files.back(), "x"));
            EXPECT_TRUE(WriteDirectives(files.back(), directives));
        }
        return files;
    }
    void Start() {
        sink_->RunOnWindowThread([&] {
            sink_->Observer().Clear();
            ASSERT_TRUE(sink_->Batch().Start());
        });
    }
    RunSummary WaitForRunEnd() {
        EXPECT_TRUE(sink_->WaitForCount(UM_CONVERT_END, 1 + ItemEnds(), 60000));
        for (int i = 0; i < 600; ++i) {
            auto ended = sink_->Observer().Events(ObservedEvent::kRunEnded);
            if (!ended.empty()) return ended.back().summary;
            Sleep(50);
        }
        ADD_FAILURE() << "the run did not end";
        return RunSummary();
    }
    size_t ItemEnds() const {
        size_t ends = 0;
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) ends += record.IsRun() ? 0 : 1;
        return ends;
    }
    std::vector<MediaItem*> Rows() { return LockItemList()->rows; }

    TempFolder media_;
};

TEST_F(BatchLayerTest, StopAfterTheCurrentFilesLetsThemFinishAndLeavesTheRestWaiting) {
    Import(MakeSources(5, "convert-sleep=1500\n"));
    sink_->Clear();
    Start();
    // Both workers have a file under way.
    ASSERT_TRUE(sink_->WaitForCount(UM_CONVERT_BEGIN, 3, 30000));
    sink_->RunOnWindowThread([&] { sink_->Batch().StopAfterCurrent(); });
    const RunSummary summary = WaitForRunEnd();

    const std::vector<MediaItem*> rows = Rows();
    EXPECT_EQ(QueueState::kDone, rows[0]->queueState);
    EXPECT_EQ(QueueState::kDone, rows[1]->queueState);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(QueueState::kWaiting, rows[i]->queueState) << i;
        EXPECT_EQ(ConvertOutcome::kNone, rows[i]->convertOutcome) << i;
    }
    EXPECT_EQ(2, summary.succeeded);
    EXPECT_EQ(0, summary.failed);
    EXPECT_EQ(3, summary.notConverted);
    EXPECT_TRUE(summary.endedByStop);
    EXPECT_EQ("已停止：完成 2 个，失败 0 个，未转换 3 个", summary.StatusText());
    // The machine was kept awake for the run, and let go at its end.
    EXPECT_EQ(1, g_calls.awakeOn.load());
    EXPECT_EQ(1, g_calls.awakeOff.load());

    // The next run converts what was left.
    sink_->Clear();
    Start();
    const RunSummary rest = WaitForRunEnd();
    EXPECT_EQ(3, rest.succeeded);
    EXPECT_FALSE(rest.endedByStop);
    for (MediaItem* row : Rows()) EXPECT_EQ(QueueState::kDone, row->queueState);
}

TEST_F(BatchLayerTest, PauseSuspendsThroughTheEnvironmentAndAStopWhilePausedResumesFirst) {
    Import(MakeSources(2, "convert-sleep=3000\n"));
    sink_->Clear();
    Start();
    ASSERT_TRUE(sink_->WaitForCount(UM_CONVERT_BEGIN, 2, 30000));
    RunPhase phase = RunPhase::kIdle;
    sink_->RunOnWindowThread([&] {
        sink_->Batch().Pause();
        phase = sink_->Batch().Summary().phase;
    });
    EXPECT_EQ(RunPhase::kPaused, phase);
    EXPECT_EQ(1, g_calls.pauses.load());
    sink_->RunOnWindowThread([&] {
        sink_->Batch().StopNow();
        phase = sink_->Batch().Summary().phase;
    });
    EXPECT_EQ(RunPhase::kStopping, phase);
    EXPECT_EQ(1, g_calls.resumes.load()) << "a suspended converter cannot be ended cleanly";
    const RunSummary summary = WaitForRunEnd();
    EXPECT_TRUE(summary.endedByStop);
    EXPECT_EQ(0, summary.succeeded);
}

TEST_F(BatchLayerTest, RowsAndTheirStatesAreToldToTheObserver) {
    std::vector<std::string> sources = MakeSources(2, "");
    ASSERT_TRUE(WriteDirectives(sources[1], "convert-exit=1\n"));
    Import(sources);
    sink_->Clear();
    Start();
    const RunSummary summary = WaitForRunEnd();
    EXPECT_EQ(1, summary.succeeded);
    EXPECT_EQ(1, summary.failed);
    EXPECT_EQ(0, summary.notConverted);
    const std::vector<MediaItem*> rows = Rows();
    std::vector<ItemRunState> first, second;
    for (const ObservedEvent& event : sink_->Observer().Events(ObservedEvent::kItem)) {
        if (event.item == rows[0]) first.push_back(event.state);
        if (event.item == rows[1]) second.push_back(event.state);
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(ItemRunState::kConverting, first.front());
    EXPECT_EQ(ItemRunState::kConverted, first.back());
    EXPECT_EQ(ItemRunState::kFailed, second.back());

    // 重试失败项: only the failed row waits again.
    bool hadFailed = false;
    sink_->RunOnWindowThread([&] {
        hadFailed = sink_->Batch().HasFailedRows();
        EXPECT_EQ(1, sink_->Batch().RetryFailed());
        EXPECT_EQ(1, sink_->Batch().RowsToConvert());
    });
    EXPECT_TRUE(hadFailed);
}

TEST(RunSummaryText, SaysHowTheRunStandsOrCameOut) {
    struct Case {
        RunPhase phase;
        int succeeded, failed, notConverted;
        bool stopped;
        bool outOfSight;
        const char* status;
        const char* notice;
    };
    const Case cases[] = {
        {RunPhase::kIdle, 3, 0, 0, false, false, "全部转换完成，用时：12 s", "全部转换完成，用时：12 s"},
        {RunPhase::kIdle, 3, 0, 0, false, true, "全部转换完成，用时：12 s", "转换完成：成功 3 个，失败 0 个"},
        {RunPhase::kIdle, 2, 1, 0, false, true, "转换结束：成功 2 个，失败 1 个，用时：12 s", "转换结束：成功 2 个，失败 1 个"},
        {RunPhase::kIdle, 1, 0, 4, true, true, "已停止：完成 1 个，失败 0 个，未转换 4 个",
         "已停止：完成 1 个，失败 0 个，未转换 4 个"},
    };
    for (const Case& c : cases) {
        RunSummary summary;
        summary.phase = c.phase;
        summary.succeeded = c.succeeded;
        summary.failed = c.failed;
        summary.notConverted = c.notConverted;
        summary.endedByStop = c.stopped;
        summary.elapsedSeconds = 12;
        EXPECT_EQ(c.status, summary.StatusText());
        EXPECT_EQ(c.notice, summary.NoticeText(c.outOfSight));
    }
    RunSummary paused;
    paused.phase = RunPhase::kPaused;
    paused.progress.filesDone = 2;
    paused.progress.filesTotal = 5;
    paused.progress.percent = 40;
    EXPECT_EQ("已暂停 2/5 · 40%", paused.StatusText());
}

}  // namespace
