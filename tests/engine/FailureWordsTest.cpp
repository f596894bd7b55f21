// Real faults of the output side, each shown on its row in words a person can act on, with
// the code kept in the log: a folder removed before the run, a folder nothing may be written
// into, a disk that fills up under the real converter. The last two are made on the Linux
// side before the suite (fault_folders.sh); without them those cases are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "AppConfig.h"
#include "Catalog.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "WindowMessages.h"

namespace {

class FailureWordsTest : public EngineFixture {
protected:
    FailureWordsTest() : EngineFixture(Tool::kReal) {
        WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac' end\n");
        currentPreset = EncParamInfo();
        currentPreset.categoryTitle = "MP4";
    }
    void TearDown() override { GetAppConfig()->savepath = output_.Path(); }
    // Converts one generated clip into folder; the item's end record.
    SinkRecord ConvertInto(const std::string& folder, int seconds = 2) {
        const std::string clip = media_.File("clip.mp4");
        std::string why;
        EXPECT_TRUE(GenerateMedia(TestClip(seconds, "320x240"), clip, &why)) << why;
        Import({clip});
        GetAppConfig()->savepath = folder;
        sink_->Clear();
        RunConversion(1);
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (!record.IsRun()) return record;
        }
        ADD_FAILURE() << "no conversion ended";
        return SinkRecord();
    }
    bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string FaultFolder(const char* name) {
        const std::string folder = std::string(TARNWICK_FAULT_FOLDERS) + name;
        return GetPathAttributes(folder + ".ready") == INVALID_FILE_ATTRIBUTES ? std::string() : folder + "\\";
    }
    TempFolder media_;
};

TEST_F(FailureWordsTest, AnOutputFolderRemovedBeforeTheRunIsSaidToBeMissing) {
    const std::string gone = output_.File("gone\\");
    ASSERT_TRUE(MakeFolder(gone));
    ASSERT_TRUE(RemoveDirectoryW(ExtendedLengthPath(gone).c_str()));
    const SinkRecord end = ConvertInto(gone);
    EXPECT_EQ(ConvertOutcome::kFailed, end.outcome);
    EXPECT_EQ("输出目录不存在", end.failureText);
    EXPECT_TRUE(Logged("转换失败（输出目录不存在，错误 3）：" + media_.File("clip.mp4")));
}

TEST_F(FailureWordsTest, AFolderNothingMayBeWrittenIntoSaysSo) {
    const std::string locked = FaultFolder("readonly");
    if (locked.empty()) GTEST_SKIP() << "no immutable folder could be made here";
    const SinkRecord end = ConvertInto(locked);
    EXPECT_EQ(ConvertOutcome::kFailed, end.outcome);
    EXPECT_EQ("没有写入权限", end.failureText);
    EXPECT_TRUE(Logged("转换失败（没有写入权限，错误 5）：" + media_.File("clip.mp4")));
}

TEST_F(FailureWordsTest, ADiskThatFillsUpUnderTheConverterSaysSo) {
    const std::string full = FaultFolder("full");
    if (full.empty()) GTEST_SKIP() << "no small file system could be mounted here";
    const SinkRecord end = ConvertInto(full, 10);
    EXPECT_EQ(ConvertOutcome::kFailed, end.outcome);
    EXPECT_EQ(0u, end.failureText.rfind("输出磁盘空间不足", 0)) << end.failureText;
    EXPECT_FALSE(FileExists(end.outputPath)) << "the partial output stayed";
    bool logged = false;
    for (const std::string& line : LogLines()) {
        logged =
            logged || (line.rfind("转换失败（输出磁盘空间不足", 0) == 0 && line.find("退出码 ") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

}  // namespace
