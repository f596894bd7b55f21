// The person's conversion choices with the real ffmpeg.exe and the program's own data\param.lua,
// on media the tool generates: a small source is not enlarged, every audio track and the
// subtitles are kept, the extension is written in lower case, and a taken name skips the file
// without touching what is there. Each run converts only newly imported rows, so every case
// imports its own source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "CustomPreset.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "ItemList.h"
#include "KeptStreams.h"
#include "MediaProbe.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

class ConvertChoicesFfmpegTest : public EngineFixture {
protected:
    ConvertChoicesFfmpegTest() : EngineFixture(Tool::kReal) {}
    void SetUp() override {
        const std::string script = ReadWholeFile(TARNWICK_SOURCE_DIR "data\\param.lua");
        ASSERT_NE(std::string::npos, script.find("function getparam"));
        WriteParamScript(script);
    }
    void TearDown() override {
        APPCONFIG* config = GetAppConfig();
        config->lowerext = config->noenlarge = config->allaudio = config->keepsubs = 0;
        config->nametaken = APPCONFIG::kNameTakenNumber;
    }
    static void Preset(int tab, const std::string& title, const std::string& resolution) {
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = tab;
        currentPreset.categoryTitle = title;
        currentPreset.resolution = resolution;
    }
    void Generate(const std::string& inputs, const std::string& path) {
        std::string why;
        ASSERT_TRUE(GenerateMedia(inputs, path, &why)) << why;
    }
    // Imports the one source, converts it and gives its end record.
    SinkRecord Convert(const std::string& source) {
        Import({source});
        sink_->Clear();
        RunConversion(1);
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (!record.IsRun() && record.item->filePath == source) return record;
        }
        ADD_FAILURE() << "no end for " << source;
        return SinkRecord();
    }
    // The log line of the command that converted the source.
    std::string CommandLineOf(const std::string& source) {
        std::string found;
        for (const std::string& line : LogLines()) {
            if (line.find("ffmpeg.exe\" -i \"" + source + "\"") != std::string::npos) found = line;
        }
        return found;
    }
    // The "N kb/s" of the first stream line of a kind (": Video: ", ": Audio: "); -1 when none.
    static int StreamKbps(const std::string& report, const char* kind) {
        const size_t at = report.find(kind);
        if (at == std::string::npos) return -1;
        const std::string line = report.substr(at, report.find('\n', at) - at);
        const size_t unit = line.find(" kb/s");
        if (unit == std::string::npos) return -1;
        const size_t start = line.rfind(' ', unit - 1) + 1;
        return std::atoi(line.substr(start, unit - start).c_str());
    }
    // Converts the one source with the person's own preset, as a worker does.
    SinkRecord ConvertWith(const std::string& source, const CustomPreset& custom) {
        Import({source});
        EXPECT_TRUE(LoadScriptFile(program_.File("data\\param.lua").c_str()));
        MediaItem* item = LockItemList()->rows.back();
        ConvertSettings settings = ConvertSettings::FromConfig();
        settings.UseCustomPreset(custom);
        sink_->Clear();
        ConvertItem(item, settings);
        const std::vector<SinkRecord> ends = sink_->Records(UM_CONVERT_END);
        return ends.empty() ? SinkRecord() : ends.back();
    }
    static size_t CountStreams(const std::string& report, const char* kind) {
        size_t count = 0;
        for (size_t at = report.find(kind); at != std::string::npos; at = report.find(kind, at + 1)) ++count;
        return count;
    }
    TempFolder media_;
};

// A 320x180 lecture against a 1280x720 preset: the preset's size without the choice, its own
// size with it, in an output whose extension is in lower case.
TEST_F(ConvertChoicesFfmpegTest, ASmallerSourceKeepsItsSizeWhenAsked) {
    Preset(0, "MP4", "1280x720");
    const std::string plain = media_.File("lecture.avi");
    const std::string kept = media_.File("lecture small.avi");
    Generate(TestClip(2, "320x180") + " -c:v mpeg4 -c:a libmp3lame", plain);
    Generate(TestClip(2, "320x180") + " -c:v mpeg4 -c:a libmp3lame", kept);

    const SinkRecord enlarged = Convert(plain);
    ASSERT_EQ(ConvertOutcome::kSucceeded, enlarged.outcome) << enlarged.failureText;
    EXPECT_EQ(output_.File("lecture.MP4"), enlarged.outputPath);
    EXPECT_EQ("1280x720", ParseVideoResolution(ProbeMedia(enlarged.outputPath)));

    GetAppConfig()->noenlarge = 1;
    GetAppConfig()->lowerext = 1;
    const SinkRecord small = Convert(kept);
    ASSERT_EQ(ConvertOutcome::kSucceeded, small.outcome) << small.failureText;
    EXPECT_EQ(output_.File("lecture small.mp4"), small.outputPath);
    EXPECT_EQ("320x180", ParseVideoResolution(ProbeMedia(small.outputPath)));
    EXPECT_NE(std::string::npos, CommandLineOf(kept).find("scale=320:180:")) << CommandLineOf(kept);
}

// A film with two audio tracks and two subtitle tracks to MKV: one track and no subtitles as
// the preset has it, all four with the two choices on.
TEST_F(ConvertChoicesFfmpegTest, EveryAudioTrackAndTheSubtitlesAreKeptWhenAsked) {
    Preset(0, "MKV", "");
    const std::string subtitles = media_.File("words.srt");
    ASSERT_TRUE(WriteTextFile(subtitles,
                              "1\n00:00:00,000 --> 00:00:01,000\nhello\n\n"
                              "2\n00:00:01,000 --> 00:00:02,000\nworld\n"));
    const std::string inputs =
        "-f lavfi -i testsrc=duration=2:size=320x180:rate=25 -f lavfi -i sine=duration=2 "
        "-f lavfi -i sine=duration=2:frequency=880 -i \"" +
        subtitles + "\" -i \"" + subtitles +
        "\" -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset ultrafast -c:a aac -c:s copy";
    const std::string plain = media_.File("film.mkv");
    const std::string full = media_.File("film full.mkv");
    Generate(inputs, plain);
    Generate(inputs, full);
    const std::string source = ProbeMedia(plain);
    ASSERT_EQ(2u, CountStreams(source, ": Audio: ")) << source;
    ASSERT_EQ(2u, SubtitleCodecsOf(source).size()) << source;

    const SinkRecord one = Convert(plain);
    ASSERT_EQ(ConvertOutcome::kSucceeded, one.outcome) << one.failureText;
    const std::string oneReport = ProbeMedia(one.outputPath);
    EXPECT_EQ(1u, CountStreams(oneReport, ": Video: ")) << oneReport;
    EXPECT_EQ(1u, CountStreams(oneReport, ": Audio: ")) << oneReport;
    EXPECT_EQ(0u, CountStreams(oneReport, ": Subtitle: ")) << oneReport;

    GetAppConfig()->allaudio = 1;
    GetAppConfig()->keepsubs = 1;
    const SinkRecord all = Convert(full);
    ASSERT_EQ(ConvertOutcome::kSucceeded, all.outcome) << all.failureText;
    const std::string allReport = ProbeMedia(all.outputPath);
    EXPECT_EQ(1u, CountStreams(allReport, ": Video: ")) << allReport;
    EXPECT_EQ(2u, CountStreams(allReport, ": Audio: ")) << allReport;
    EXPECT_EQ((std::vector<std::string>{"subrip", "subrip"}), SubtitleCodecsOf(allReport)) << allReport;
    // The choices come after the script's arguments, "-sn" included, in the line the log shows.
    const std::string line = CommandLineOf(full);
    EXPECT_NE(std::string::npos, line.find(" -sn ")) << line;
    EXPECT_GT(line.find("-map 0:a?"), line.find(" -sn ")) << line;
    EXPECT_NE(std::string::npos, line.find("-nosn")) << line;
}

TEST_F(ConvertChoicesFfmpegTest, ATakenNameSkipsTheFileAndLeavesWhatIsThere) {
    Preset(0, "MP4", "");
    const std::string source = media_.File("clip.avi");
    Generate(TestClip(1, "160x120") + " -c:v mpeg4 -c:a libmp3lame", source);
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
    ASSERT_TRUE(WriteTextFile(output_.File("clip.MP4"), bytes));
    GetAppConfig()->nametaken = APPCONFIG::kNameTakenSkip;

    const SinkRecord end = Convert(source);
    EXPECT_EQ(ConvertOutcome::kSkipped, end.outcome);
    EXPECT_EQ("输出文件已存在，已跳过", end.failureText);
    EXPECT_EQ(bytes, ReadWholeFile(output_.File("clip.MP4")));
    EXPECT_FALSE(FileExists(output_.File("clip (1).MP4")));
    EXPECT_EQ("", CommandLineOf(source)) << "the converter ran";
}

// "我的格式" made from MP4 1280x720: constant quality 28, at most 640x360, 96 kbit/s audio; then
// the same with a video bit rate instead. The log's line carries the values, and the output's
// probe shows its frame and bit rates.
TEST_F(ConvertChoicesFfmpegTest, APersonsOwnPresetIsAppliedAfterTheScript) {
    const std::string source = media_.File("wide.avi");
    const std::string second = media_.File("wide again.avi");
    // Moving noise, so that a bit rate is spent as asked and not undershot on a still picture.
    const std::string noisy =
        "-f lavfi -i testsrc=duration=3:size=1280x720:rate=25,noise=alls=30:allf=t "
        "-f lavfi -i sine=duration=3 -shortest -c:v mpeg4 -q:v 3 -c:a libmp3lame";
    Generate(noisy, source);
    Generate(noisy, second);
    CustomPreset custom;
    custom.name = u8"手机 小文件";
    custom.format = "MP4";
    custom.resolution = "1280x720";
    custom.quality = VideoQuality::kConstant;
    custom.crf = 28;
    custom.frameMode = FrameMode::kAtMost;
    custom.frame = {640, 360};
    custom.audioKbps = 96;

    const SinkRecord end = ConvertWith(source, custom);
    ASSERT_EQ(ConvertOutcome::kSucceeded, end.outcome) << end.failureText;
    EXPECT_EQ(output_.File("wide.MP4"), end.outputPath);
    const std::string line = CommandLineOf(source);
    EXPECT_NE(std::string::npos, line.find("scale=640:360:")) << line;
    EXPECT_GT(line.find(" -crf 28 "), line.find(" -crf 23 ")) << "after the script's: " << line;
    EXPECT_NE(std::string::npos, line.find(" -b:a 96k ")) << line;
    const std::string report = ProbeMedia(end.outputPath);
    EXPECT_EQ("640x360", ParseVideoResolution(report)) << report;
    const int audio = StreamKbps(report, ": Audio: ");
    EXPECT_GE(audio, 80) << report;
    EXPECT_LE(audio, 100) << report;

    custom.quality = VideoQuality::kBitRate;
    custom.videoKbps = 600;
    const SinkRecord rated = ConvertWith(second, custom);
    ASSERT_EQ(ConvertOutcome::kSucceeded, rated.outcome) << rated.failureText;
    EXPECT_NE(std::string::npos, CommandLineOf(second).find(" -crf -1 -q:v -1 -b:v 600k ")) << CommandLineOf(second);
    const std::string ratedReport = ProbeMedia(rated.outputPath);
    const int video = StreamKbps(ratedReport, ": Video: ");
    // An average over three seconds: near the aim (quality 28 gives this picture a tenth of it).
    EXPECT_GE(video, 450) << ratedReport;
    EXPECT_LE(video, 750) << ratedReport;
    EXPECT_LT(StreamKbps(report, ": Video: "), 300) << report;
}

}  // namespace
