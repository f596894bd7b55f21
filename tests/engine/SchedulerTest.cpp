// Conversion runs through the coordinator and its workers against the sink window and the
// fake tool: the order of the run's messages, strict order with one worker, rows appended
// during a run, repeated runs, and every row claimed exactly once under load.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "Utf8.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "WindowMessages.h"

namespace {

class SchedulerTest : public EngineFixture {
protected:
    void SetUp() override {
        WriteParamScript("function getparam(s, c, r) return '-c copy' end\n");
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = 1;
        currentPreset.categoryTitle = "MKV";
    }
    std::vector<std::string> MakeSources(int count, const std::string& directives = std::string()) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "clip%03d.avi", i);
            files.push_back(media_.File(name));
            EXPECT_TRUE(WriteTextFile(files.back(), "x"));
            if (!directives.empty()) {
                EXPECT_TRUE(WriteDirectives(files.back(), directives));
            }
        }
        return files;
    }
    std::vector<MediaItem*> Rows() {
        return LockItemList()->rows;
    }
    // The run's records from its status text on.
    std::vector<SinkRecord> RunRecords() {
        std::vector<SinkRecord> run;
        for (const SinkRecord& record : sink_->Records()) {
            if (record.message == UM_SET_STATUS || record.message == UM_CONVERT_BEGIN ||
                record.message == UM_CONVERT_END) {
                run.push_back(record);
            }
        }
        return run;
    }
    // Checks the frame of one run and that every row got its begin and end exactly once.
    void ExpectEveryRowOnce(const std::vector<SinkRecord>& run, const std::vector<MediaItem*>& rows) {
        ASSERT_GE(run.size(), 3u);
        EXPECT_EQ(UM_SET_STATUS, run[0].message);
        EXPECT_EQ(1u, run[0].wParam);
        EXPECT_EQ("正在转换，请稍等……", run[0].text);
        EXPECT_EQ(UM_CONVERT_BEGIN, run[1].message);
        EXPECT_TRUE(run[1].IsRun());
        EXPECT_EQ(0, run[1].lParam);
        EXPECT_EQ(UM_CONVERT_END, run.back().message);
        EXPECT_TRUE(run.back().IsRun());
        std::map<MediaItem*, int> begins, ends;
        for (size_t i = 2; i + 1 < run.size(); ++i) {
            ASSERT_FALSE(run[i].IsRun());
            ASSERT_EQ(0u, run[i].wParam);
            (run[i].message == UM_CONVERT_BEGIN ? begins : ends)[run[i].item]++;
            if (run[i].message == UM_CONVERT_END) {
                EXPECT_EQ(1, begins[run[i].item]) << "end before begin";
            }
        }
        EXPECT_EQ(rows.size(), begins.size());
        for (MediaItem* row : rows) {
            EXPECT_EQ(1, begins[row]) << row->filePath;
            EXPECT_EQ(1, ends[row]) << row->filePath;
        }
        auto list = LockItemList();
        EXPECT_EQ(static_cast<int>(list->rows.size()), list->nextRow.load()) << "the counter stops at the row count";
    }
    TempFolder media_;
};

TEST_F(SchedulerTest, ThreeWorkersTwoRows) {
    Import(MakeSources(2));
    sink_->Clear();
    RunConversion(3);
    ExpectEveryRowOnce(RunRecords(), Rows());
    for (MediaItem* row : Rows()) EXPECT_EQ(ConvertOutcome::kSucceeded, row->convertOutcome);
    EXPECT_TRUE(FileExists(output_.File("clip000.MKV")));
    EXPECT_TRUE(FileExists(output_.File("clip001.MKV")));
}

TEST_F(SchedulerTest, OneWorkerConvertsStrictlyInListOrder) {
    Import(MakeSources(5));
    sink_->Clear();
    RunConversion(1);
    auto run = RunRecords();
    std::vector<MediaItem*> rows = Rows();
    ASSERT_EQ(3 + 2 * rows.size(), run.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(UM_CONVERT_BEGIN, run[2 + 2 * i].message);
        EXPECT_EQ(rows[i], run[2 + 2 * i].item);
        EXPECT_EQ(UM_CONVERT_END, run[3 + 2 * i].message);
        EXPECT_EQ(rows[i], run[3 + 2 * i].item);
    }
}

TEST_F(SchedulerTest, NoWorkersMeansNothingBetweenBeginAndEnd) {
    Import(MakeSources(3));
    sink_->Clear();
    RunConversion(0);
    auto records = sink_->Records();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(UM_SET_STATUS, records[0].message);
    EXPECT_EQ(UM_CONVERT_BEGIN, records[1].message);
    EXPECT_TRUE(records[1].IsRun());
    EXPECT_EQ(UM_CONVERT_END, records[2].message);
    EXPECT_TRUE(records[2].IsRun());
    for (MediaItem* row : Rows()) EXPECT_EQ(ConvertOutcome::kNone, row->convertOutcome);
    RunConversion(-2);
    EXPECT_EQ(6u, sink_->Records().size());
}

TEST_F(SchedulerTest, RowsAppendedDuringARunAreConvertedByIt) {
    Import(MakeSources(2, "convert-sleep=300\n"));
    std::vector<std::string> late = {media_.File("late one.avi"), media_.File("late two.avi")};
    for (const std::string& file : late) ASSERT_TRUE(WriteTextFile(file, "x"));
    // A drop while the first item converts: the window appends rows for the new items.
    bool dropped = false;
    sink_->SetHook([&](const SinkRecord& record) {
        if (record.message == UM_CONVERT_BEGIN && !record.IsRun() && !dropped) {
            dropped = true;
            for (const std::string& file : late) {
                auto item = std::make_unique<MediaItem>();
                item->filePath = file;
                item->fileName = file.substr(file.rfind('\\') + 1);
                InsertItemRow(AppendItem(std::move(item)));
            }
        }
    });
    sink_->Clear();
    RunConversion(2);
    ExpectEveryRowOnce(RunRecords(), Rows());
    EXPECT_EQ(4u, Rows().size());
    EXPECT_TRUE(FileExists(output_.File("late two.MKV")));

    // After the run has ended, a new row waits for the next run.
    sink_->SetHook(nullptr);
    sink_->RunOnWindowThread([&] {
        auto item = std::make_unique<MediaItem>();
        item->filePath = late[0];
        item->fileName = "late one.avi";
        InsertItemRow(AppendItem(std::move(item)));
    });
    EXPECT_EQ(4, LockItemList()->nextRow.load());
    EXPECT_EQ(ConvertOutcome::kNone, Rows().back()->convertOutcome);
}

TEST_F(SchedulerTest, ASecondRunConvertsOnlyWhatTheFirstLeftAndRowsAskedForAgain) {
    std::vector<std::string> sources = MakeSources(3);
    ASSERT_TRUE(WriteDirectives(sources[2], "convert-exit=1\n"));
    Import(sources);
    sink_->Clear();
    RunConversion(2);
    ExpectEveryRowOnce(RunRecords(), Rows());
    const std::vector<MediaItem*> rows = Rows();
    EXPECT_EQ(QueueState::kDone, rows[0]->queueState);
    EXPECT_EQ(QueueState::kPassed, rows[2]->queueState);

    // The second run converts the failed row only: no numbered copies of the converted ones.
    ASSERT_TRUE(WriteDirectives(sources[2], "convert-exit=0\n"));
    sink_->Clear();
    RunConversion(2);
    ExpectEveryRowOnce(RunRecords(), {rows[2]});
    EXPECT_FALSE(FileExists(output_.File("clip000 (1).MKV")));
    EXPECT_FALSE(FileExists(output_.File("clip001 (1).MKV")));
    EXPECT_TRUE(FileExists(output_.File("clip002.MKV")));

    // Nothing left: a run only announces itself and ends.
    sink_->Clear();
    RunConversion(2);
    EXPECT_EQ(3u, RunRecords().size());

    // A converted row asked for again is converted again, into a name of its own.
    sink_->RunOnWindowThread([&] { EXPECT_EQ(1, RequeueItems({rows[1]})); });
    sink_->Clear();
    RunConversion(2);
    ExpectEveryRowOnce(RunRecords(), {rows[1]});
    EXPECT_TRUE(FileExists(output_.File("clip001 (1).MKV")));
}

TEST_F(SchedulerTest, RowWithoutAnItemIsPassedOver) {
    Import(MakeSources(1));
    sink_->RunOnWindowThread([] {
        auto list = LockItemList();
        list->rows.insert(list->rows.begin(), nullptr);
    });
    sink_->Clear();
    RunConversion(1);
    auto run = RunRecords();
    ASSERT_EQ(5u, run.size());
    EXPECT_EQ(2, LockItemList()->nextRow.load());
    sink_->RunOnWindowThread([] {
        auto list = LockItemList();
        list->rows.erase(list->rows.begin());
    });
}

TEST_F(SchedulerTest, MissingScriptIsReportedOncePerRunAndOncePerItem) {
    DeleteFileW(Utf8ToWide(program_.File("data\\param.lua")).c_str());
    currentPreset.tabIndex = 0;
    currentPreset.resolution = "320x240";
    Import(MakeSources(2));
    sink_->Clear();
    RunConversion(1);
    auto status = sink_->Records(UM_SET_STATUS);
    ASSERT_EQ(4u, status.size());  // the run's text, the load error, one getparam error per item
    EXPECT_EQ(0u, status[1].text.rfind("脚本错误：", 0));
    for (MediaItem* row : Rows()) {
        EXPECT_NE(std::string::npos, ReadWholeFile(row->outputPath).find(" -s  320x240 -b:v 1500k -aspect 16:9 "));
    }
}

TEST_F(SchedulerTest, EveryRowClaimedExactlyOnceUnderLoad) {
    Import(MakeSources(200));
    sink_->Clear();
    RunConversion(8);
    ExpectEveryRowOnce(RunRecords(), Rows());
    for (MediaItem* row : Rows()) {
        EXPECT_EQ(ConvertOutcome::kSucceeded, row->convertOutcome) << row->filePath << ": " << row->convertFailureText;
    }
}

}  // namespace
