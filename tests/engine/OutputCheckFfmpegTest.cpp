// The whole-output check with the real ffmpeg.exe on media it generates: a whole output is
// judged by the converter's own closing account without a second start of the tool, and an
// output the converter did not account for, or one that stops short, is read back; a source
// that breaks off part-way leaves an output that is removed as incomplete.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Catalog.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "MediaItem.h"
#include "MediaProbe.h"
#include "WindowMessages.h"

namespace {

class OutputCheckFfmpegTest : public EngineFixture {
protected:
    OutputCheckFfmpegTest() : EngineFixture(Tool::kReal) {}
    void SetUp() override {
        // Every start still runs the tool; the runner only counts the ones that read an output.
        SetProbeToolRunner([this](const std::string& commandLine, DWORD limitMs, bool captureOutput) {
            if (commandLine.find(output_.Path()) != std::string::npos) ++outputReads_;
            return RunProbeToolProcess(commandLine, limitMs, captureOutput);
        });
    }
    void TearDown() override { SetProbeToolRunner(nullptr); }

    // Imports the one source, converts it with the script's arguments into the format and gives
    // its end record.
    SinkRecord Convert(const std::string& source, const std::string& args, const char* format) {
        WriteParamScript("function getparam(s, c, r) return '" + args + "' end\n");
        currentPreset = EncParamInfo();
        currentPreset.categoryTitle = format;
        Import({source});
        sink_->Clear();
        outputReads_ = 0;
        RunConversion(1);
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (!record.IsRun() && record.item->filePath == source) return record;
        }
        ADD_FAILURE() << "no end for " << source;
        return SinkRecord();
    }

    std::atomic<int> outputReads_{0};
    TempFolder media_;
};

TEST_F(OutputCheckFfmpegTest, WholeOutputsNeedNoSecondStartOfTheTool) {
    const struct {
        const char* name;
        const char* args;
        const char* format;
        int outputReads;
    } table[] = {
        {"video with sound", "-c:v libx264 -preset ultrafast -c:a aac", "MKV", 0},
        {"sound only", "-vn -c:a libmp3lame", "MP3", 0},
        // A converter told to print only errors gives no account: the file is read back.
        {"a quiet converter", "-loglevel error -c:v libx264 -preset ultrafast -c:a aac", "MKV", 1},
    };
    int index = 0;
    for (const auto& c : table) {
        const std::string source = media_.File("clip" + std::to_string(index++) + ".mp4");
        std::string why;
        ASSERT_TRUE(GenerateMedia(TestClip(3, "320x240") + " -pix_fmt yuv420p", source, &why)) << why;
        const SinkRecord end = Convert(source, c.args, c.format);
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << c.name << ": " << end.failureText;
        EXPECT_TRUE(FileExists(end.outputPath)) << c.name;
        EXPECT_EQ(c.outputReads, outputReads_.load()) << c.name;
    }
}

// A source whose media data breaks off after its index (copied part-way, a download cut short):
// the converter says the full length at the start, converts what is there and exits 0.
TEST_F(OutputCheckFfmpegTest, ASourceThatBreaksOffLeavesAnIncompleteOutputThatIsRemoved) {
    const std::string whole = media_.File("whole.mp4");
    std::string why;
    ASSERT_TRUE(GenerateMedia(TestClip(6, "320x240") + " -pix_fmt yuv420p -movflags +faststart", whole, &why)) << why;
    const std::string bytes = ReadExactFile(whole);
    ASSERT_GT(bytes.size(), 3000u);
    const std::string source = media_.File("broken off.mp4");
    ASSERT_TRUE(WriteTextFile(source, bytes.substr(0, bytes.size() / 3)));

    const SinkRecord end = Convert(source, "-c:v libx264 -preset ultrafast -c:a aac", "MKV");
    EXPECT_EQ(ConvertOutcome::kFailed, end.outcome);
    EXPECT_EQ(ConvertFailure::kIncompleteOutput, end.failure);
    EXPECT_EQ("输出文件不完整，已删除不完整的输出文件", end.failureText);
    EXPECT_EQ(1, outputReads_.load()) << "the converter's account of a short output is checked against the file";
    EXPECT_FALSE(FileExists(output_.File("broken off.MKV")));
}

}  // namespace
