// What a person sees of a run and can do with it, engine side, with the fake tool: failure
// reasons in words, each row's percent while it converts, and stopping a run.
// The tool-help header needs windows.h before it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Utf8.h"
#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "ConvertScheduler.h"
#include "CrashDump.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "ProgramThread.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

// A folder's change notification, closed with its own call.
class FolderChanges {
public:
    explicit FolderChanges(const std::string& folder)
        : handle_(FindFirstChangeNotificationW(
              Utf8ToWide(folder).c_str(), FALSE,
              FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) {}
    ~FolderChanges() {
        if (handle_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(handle_);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Waits until done() holds, looking again whenever a file of the folder changes (and at
    // least once a second, should a change go unreported); false after limitMs.
    bool WaitFor(const std::function<bool()>& done, DWORD limitMs) {
        const ULONGLONG end = GetTickCount64() + limitMs;
        while (!done()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return false;
            const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(end - now, 1000));
            if (handle_ == INVALID_HANDLE_VALUE || WaitForSingleObject(handle_, wait) != WAIT_OBJECT_0) continue;
            FindNextChangeNotification(handle_);
        }
        return true;
    }

private:
    HANDLE handle_;
};

class RunControlTest : public EngineFixture {
protected:
    void SetUp() override {
        WriteParamScript("function getparam(s, c, r) return '-c copy' end\n");
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = 1;
        currentPreset.categoryTitle = "MKV";
    }
    std::string MakeSource(const std::string& name, const std::string& directives, const std::string& bytes = "x") {
        std::string path = media_.File(name);
        EXPECT_TRUE(WriteTextFile(path, bytes));
        if (!directives.empty()) {
            EXPECT_TRUE(WriteDirectives(path, directives));
        }
        return path;
    }
    std::vector<MediaItem*> Rows() {
        return LockItemList()->rows;
    }
    // The converter processes of this test's program folder that still run.
    size_t RunningConverters() {
        size_t running = 0;
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
            if (_wcsicmp(entry.szExeFile, L"ffmpeg.exe") != 0) continue;
            UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            wchar_t image[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (process && QueryFullProcessImageNameW(process.Get(), 0, image, &size) &&
                _wcsicmp(image, Utf8ToWide(program_.File("ffmpeg.exe")).c_str()) == 0) {
                ++running;
            }
        }
        return running;
    }
    TempFolder media_;
};

TEST_F(RunControlTest, FailureReasonsSayWhyInWords) {
    const std::string broken = media_.File("broken.avi");
    struct Case {
        std::string name, directives, bytes, text, logText;
    };
    const std::vector<Case> table = {
        {"broken.avi",
         "convert-nooutput=1\nconvert-exit=1\nconvert-error=" + broken + ": Invalid data found when processing input\n",
         "x", "Invalid data found when processing input", "Invalid data found when processing input，退出码 1"},
        {"moov.mp4",
         "convert-nooutput=1\nconvert-exit=1\nconvert-error=[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000d2e600] moov atom not "
         "found\n",
         "x", "moov atom not found", "moov atom not found，退出码 1"},
        {"quiet.avi", "convert-nooutput=1\nconvert-exit=1\nconvert-error=Conversion failed!\n", "x",
         "转换程序出错（退出码 1）", "转换程序出错（退出码 1）"},
        {"empty.avi", "", "", "文件为空", "文件为空"},
        // A statistics line says nothing of the cause; a full disk does, whatever follows it.
        {"stats.avi", "convert-nooutput=1\nconvert-exit=1\nconvert-error=[aac @ 0000000000d2e600] Qavg: 65092.719\n", "x",
         "转换程序出错（退出码 1）", "转换程序出错（退出码 1）"},
        {"full.avi",
         "convert-nooutput=1\nconvert-exit=1\nconvert-error=av_interleaved_write_frame(): No space left on device\n", "x",
         "输出磁盘空间不足", "输出磁盘空间不足，退出码 1"},
    };
    std::vector<std::string> sources;
    for (const Case& c : table) sources.push_back(MakeSource(c.name, c.directives, c.bytes));
    const std::string journal = program_.File("journal.txt");
    SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", Utf8ToWide(journal).c_str());
    Import(sources);
    RunConversion(1);
    SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", nullptr);
    const std::vector<std::string> lines = LogLines();
    std::vector<MediaItem*> rows = Rows();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(ConvertOutcome::kFailed, rows[i]->convertOutcome) << table[i].name;
        EXPECT_EQ(table[i].text, rows[i]->convertFailureText) << table[i].name;
        const std::string logLine = "转换失败（" + table[i].logText + "）：" + sources[i];
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), logLine)) << logLine;
    }
    EXPECT_EQ(std::string::npos, ReadWholeFile(journal).find("empty.MKV")) << "the tool ran on an empty file";
}

TEST_F(RunControlTest, EachRowsPercentRisesToAHundredAFewTimesASecond) {
    const std::string source = MakeSource("twenty.avi", "convert-duration=00:00:20.00\nconvert-progress=20\n");
    const std::string unknown = MakeSource("unknown.avi", "convert-progress=5\n");
    Import({source, unknown});
    sink_->Clear();
    RunConversion(1);
    std::vector<int> percents;
    double first = 0, last = 0;
    for (const SinkRecord& record : sink_->Records(UM_CONVERT_PROGRESS)) {
        MediaItem* item = reinterpret_cast<MediaItem*>(record.lParam);
        ASSERT_EQ(Rows()[0], item) << "a percent for a conversion whose duration is unknown";
        if (percents.empty()) first = record.milliseconds;
        last = record.milliseconds;
        percents.push_back(static_cast<int>(record.wParam));
    }
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.end(), std::adjacent_find(percents.begin(), percents.end())) << "a percent sent twice";
    EXPECT_EQ(100, percents.back());
    // About two seconds of converting: at most four notices a second, and one more.
    EXPECT_LE(percents.size(), static_cast<size_t>((last - first) / 250.0) + 2);
    for (MediaItem* row : Rows()) EXPECT_EQ(ConvertOutcome::kSucceeded, row->convertOutcome);
}

TEST_F(RunControlTest, StopEndsRunningConversionsAndStartsNoNewOne) {
    std::vector<std::string> sources;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) {
        sources.push_back(MakeSource(name, "convert-partial=100\nconvert-sleep=60000\n"));
    }
    const std::string finished = MakeSource("done first.avi", "");
    sources.insert(sources.begin(), finished);
    Import(sources);
    UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ConvertSettings settings = ConvertSettings::FromConfig();
    settings.maxthread = 2;
    settings.stopEvent = stop.Get();
    sink_->Clear();
    // Watched from before the start, so that no write of the converters goes unseen.
    FolderChanges outputs(output_.Path());
    std::thread run([&] { ConvertCoordinator(sink_->Handle(), settings); });
    // Stop once two conversions are under way, each with its partial output written.
    auto partial = [&](const char* name) { return ReadWholeFile(output_.File(name)).size() == 100; };
    if (!outputs.WaitFor([&] { return partial("a.MKV") && partial("b.MKV"); }, 30000)) {
        SetEvent(stop.Get());
        run.join();
        FAIL() << "the two conversions never wrote their partial outputs";
    }
    // The first file's output check (a converter run of its own) may still be ending.
    for (int i = 0; i < 100 && RunningConverters() != 2; ++i) Sleep(50);
    EXPECT_EQ(2u, RunningConverters());
    SetEvent(stop.Get());
    run.join();
    EXPECT_EQ(0u, RunningConverters()) << "a converter outlived the stop";
    std::vector<MediaItem*> rows = Rows();
    EXPECT_EQ(ConvertOutcome::kSucceeded, rows[0]->convertOutcome);
    EXPECT_TRUE(FileExists(output_.File("done first.MKV")));
    for (size_t i : {1, 2}) {
        EXPECT_EQ(ConvertOutcome::kStopped, rows[i]->convertOutcome) << rows[i]->filePath;
        EXPECT_EQ("已停止，已删除不完整的输出文件", rows[i]->convertFailureText);
        EXPECT_FALSE(FileExists(rows[i]->outputPath)) << rows[i]->outputPath;
    }
    for (size_t i : {3, 4}) EXPECT_EQ(ConvertOutcome::kNone, rows[i]->convertOutcome) << "a row started after the stop";
    EXPECT_EQ(4u, sink_->Records(UM_CONVERT_BEGIN).size()) << "the run's begin and three items'";

    // The next run converts again.
    for (const std::string& source : sources) DeleteFileW(Utf8ToWide(source + ".fake").c_str());
    ResetEvent(stop.Get());
    run = std::thread([&] { ConvertCoordinator(sink_->Handle(), settings); });
    run.join();
    for (MediaItem* row : Rows()) EXPECT_EQ(ConvertOutcome::kSucceeded, row->convertOutcome) << row->filePath;
}

TEST_F(RunControlTest, ARunEndedByAnExceptionStillEndsAndLeavesADump) {
    InstallCrashHandlers();
    TestDumpFolder dumpFolder;
    const std::string dumps = dumpFolder.Dumps();
    const size_t dumpsBefore = CountFiles(dumps);
    Import({MakeSource("a.avi", "")});
    ConvertSettings settings = ConvertSettings::FromConfig();
    settings.maxthread = 2;
    sink_->Clear();
    SetConvertRunHook([] { throw std::runtime_error("run hook"); });
    ProgramThread run;
    ASSERT_TRUE(run.Start([&] { ConvertCoordinator(sink_->Handle(), settings); }));
    run.Join();
    SetConvertRunHook(nullptr);
    // The window unlocks its controls on the end message: it must come although the run threw.
    ASSERT_EQ(1u, sink_->Records(UM_CONVERT_END).size());
    EXPECT_EQ(static_cast<WPARAM>(-1), sink_->Records(UM_CONVERT_END)[0].wParam);
    EXPECT_EQ(ConvertOutcome::kNone, Rows()[0]->convertOutcome);
    EXPECT_EQ(dumpsBefore + 1, CountFiles(dumps));
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "thread exception: run hook"));
    RemoveFiles(dumps);
}

}  // namespace
