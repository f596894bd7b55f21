// The conversion of one item: the command line character for character, getparam's results
// and the recorded outcome. Output names are OutputNamingTest's.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "Utf8.h"
#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "CustomPreset.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

const char kRecordingScript[] =
    "lastargs = ''\n"
    "result = nil\n"
    "function getparam(s, c, r)\n"
    "  lastargs = s .. '|' .. c .. '|' .. r\n"
    "  if result == 'error' then error('boom in getparam') end\n"
    "  return result\n"
    "end\n"
    "function lastcall() return lastargs end\n"
    "function setresult(kind)\n"
    "  if kind == 'nil' then result = nil elseif kind == 'number' then result = 42\n"
    "  elseif kind == 'fraction' then result = 1.5 elseif kind == 'table' then result = {}\n"
    "  else result = kind end\n"
    "end\n";

class ConvertCommandTest : public EngineFixture {
protected:
    explicit ConvertCommandTest(Tool tool = Tool::kFake) : EngineFixture(tool) {}
    void SetUp() override {
        WriteParamScript(kRecordingScript);
        ASSERT_TRUE(LoadScriptFile(program_.File("data\\param.lua").c_str()));
    }
    void ScriptReturns(const std::string& kind) {
        std::string ignored;
        ASSERT_TRUE(CallScriptFunction("setresult", {kind}, ignored));
    }
    std::string LastArguments() {
        std::string arguments;
        CallScriptFunction("lastcall", {}, arguments);
        return arguments;
    }
    // The worked example's settings: tool folder C:\Tools\Conv\, output folder E:\Out\.
    void UseExampleFolders() {
        GetAppConfig()->programFolder = "C:\\Tools\\Conv\\";
        GetAppConfig()->savepath = "E:\\Out\\";
    }
    static std::unique_ptr<MediaItem> NewItem(const std::string& path, const std::string& srcType) {
        auto item = std::make_unique<MediaItem>();
        item->filePath = path;
        item->srcType = srcType;
        return item;
    }
    static void Preset(int tab, const std::string& title, const std::string& resolution) {
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = tab;
        currentPreset.categoryTitle = title;
        currentPreset.resolution = resolution;
    }
};

TEST_F(ConvertCommandTest, WorkedExampleWithScriptArguments) {
    UseExampleFolders();
    ScriptReturns("-vcodec mpeg4 -acodec aac");
    Preset(0, "MP4", "1280x720");
    auto item = NewItem("D:\\Video\\trip.avi", "AVI");
    std::string output;
    EXPECT_EQ(
        "\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  -vcodec mpeg4 -acodec aac  "
        "\"E:\\Out\\trip.MP4\" -y",
        BuildConvertCommand(*item, &output));
    EXPECT_EQ("E:\\Out\\trip.MP4", output);
    EXPECT_EQ("AVI|MP4|1280x720", LastArguments());
}

TEST_F(ConvertCommandTest, WorkedExampleWithTheFallbackSize) {
    UseExampleFolders();
    ScriptReturns("nil");
    Preset(0, "MP4", "1280x720");
    EXPECT_EQ(
        "\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  -s  1280x720 -b:v 1500k -aspect 16:9 "
        " \"E:\\Out\\trip.MP4\" -y",
        BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")));
}

TEST_F(ConvertCommandTest, NoSizePieceForAudioDevicesOrNoResolution) {
    UseExampleFolders();
    ScriptReturns("nil");
    const std::string expected =
        "\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  \"E:\\Out\\trip.MP3\" -y";
    for (int tab : {1, 2}) {
        Preset(tab, "MP3", "1280x720");
        EXPECT_EQ(expected, BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI"))) << tab;
    }
    Preset(0, "MP3", "");
    EXPECT_EQ(expected, BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")));
    ScriptReturns("table");  // anything but a text or a number counts as empty
    EXPECT_EQ(expected, BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")));
}

TEST_F(ConvertCommandTest, NumberResultsAreTakenInTheirTextForm) {
    UseExampleFolders();
    Preset(0, "MP4", "1280x720");
    ScriptReturns("number");
    EXPECT_EQ("\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  42  \"E:\\Out\\trip.MP4\" -y",
              BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")));
    ScriptReturns("fraction");
    EXPECT_NE(std::string::npos, BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")).find("  1.5  "));
}

TEST_F(ConvertCommandTest, AScriptErrorIsReportedOnceAndTheFallbackApplies) {
    UseExampleFolders();
    Preset(0, "MP4", "640x480");
    ScriptReturns("error");
    sink_->Clear();
    std::string command = BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI"));
    EXPECT_NE(std::string::npos,
              command.find(" -threads 2  -s  640x480 -b:v 1500k -aspect 16:9  \"E:\\Out\\trip.MP4\" -y"));
    auto status = sink_->Records(UM_SET_STATUS);
    ASSERT_EQ(1u, status.size());
    EXPECT_NE(std::string::npos, status[0].text.find("boom in getparam"));
    auto lines = LogLines();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("boom in getparam") != std::string::npos;
              }));
}

TEST_F(ConvertCommandTest, EmptyCurrentPresetGivesADotAndEmptyArguments) {
    UseExampleFolders();
    ScriptReturns("nil");
    currentPreset = EncParamInfo();
    EXPECT_EQ("\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  \"E:\\Out\\trip.\" -y",
              BuildConvertCommand(*NewItem("D:\\Video\\trip.avi", "AVI")));
    EXPECT_EQ("AVI||", LastArguments());
}

TEST_F(ConvertCommandTest, DottedFolderWithoutExtension) {
    UseExampleFolders();
    ScriptReturns("nil");
    Preset(1, "MP3", "");
    std::string output;
    BuildConvertCommand(*NewItem("D:\\a.b\\movie", ""), &output);
    EXPECT_EQ("E:\\Out\\movie.MP3", output);
    EXPECT_EQ("|MP3|", LastArguments());
}

TEST_F(ConvertCommandTest, TheRunTakesThePersonsChoicesFromTheSettings) {
    APPCONFIG* config = GetAppConfig();
    const APPCONFIG saved = *config;
    config->lowerext = 1;
    config->nametaken = APPCONFIG::kNameTakenSkip;
    config->noenlarge = 1;
    config->allaudio = 1;
    config->keepsubs = 1;
    ConvertSettings on = ConvertSettings::FromConfig();
    config->lowerext = config->noenlarge = config->allaudio = config->keepsubs = 0;
    config->nametaken = APPCONFIG::kNameTakenNumber;
    ConvertSettings off = ConvertSettings::FromConfig();
    *config = saved;
    EXPECT_TRUE(on.lowerExtension && on.skipTakenName && on.noEnlarge && on.allAudio && on.keepSubtitles);
    EXPECT_FALSE(off.lowerExtension || off.skipTakenName || off.noEnlarge || off.allAudio || off.keepSubtitles);
}

TEST_F(ConvertCommandTest, LowerCaseExtensionOnlyWhenAsked) {
    UseExampleFolders();
    Preset(0, "MP4", "");
    const APPCONFIG saved = *GetAppConfig();
    EXPECT_EQ("E:\\Out\\trip.MP4", BuildOutputPath(*NewItem("D:\\Video\\trip.avi", "AVI")));
    GetAppConfig()->lowerext = 1;
    EXPECT_EQ("E:\\Out\\trip.mp4", BuildOutputPath(*NewItem("D:\\Video\\trip.avi", "AVI")));
    *GetAppConfig() = saved;
    EXPECT_EQ(".3gp", OutputExtension("3GP", true));
    EXPECT_EQ(".WebM", OutputExtension("WebM", false));
    EXPECT_EQ(u8".视频mkv", OutputExtension(u8"视频MKV", true));
}

// The person's choices: in the frame size getparam and the fallback get, and after the script's
// arguments, so that they have the last word; all of it in the command line the log shows.
TEST_F(ConvertCommandTest, ThePersonsChoicesInTheCommandLine) {
    UseExampleFolders();
    const char* kScript = "-c:v libx264 -sn -f mp4";
    const struct {
        const char* name;
        int tab;
        const char* title;
        const char* resolution;
        const char* videoSize;
        const char* script;  // "nil": the script gives nothing
        bool noEnlarge, allAudio;
        const char* getparamArgs;
        const char* middle;  // between the input part and the output's quote
    } table[] = {
        {"off", 0, "MP4", "1280x720", "320x180", kScript, false, false, "AVI|MP4|1280x720",
         " -threads 2  -c:v libx264 -sn -f mp4  "},
        {"smaller keeps its size", 0, "MP4", "1280x720", "320x180", kScript, true, false, "AVI|MP4|320x180",
         " -threads 2  -c:v libx264 -sn -f mp4  "},
        {"odd size made even", 0, "MP4", "1280x720", "321x181", kScript, true, false, "AVI|MP4|320x180",
         " -threads 2  -c:v libx264 -sn -f mp4  "},
        {"larger gets the preset", 0, "MP4", "1280x720", "1920x1080", kScript, true, false, "AVI|MP4|1280x720",
         " -threads 2  -c:v libx264 -sn -f mp4  "},
        {"taller gets the preset", 0, "MP4", "1280x720", "640x800", kScript, true, false, "AVI|MP4|1280x720",
         " -threads 2  -c:v libx264 -sn -f mp4  "},
        {"audio quality untouched", 1, "MP3", "192kbps", "320x180", "-vn -c:a libmp3lame", true, true,
         "AVI|MP3|192kbps", " -threads 2  -vn -c:a libmp3lame  "},
        {"fallback keeps the size", 0, "MP4", "1280x720", "320x180", "nil", true, false, "AVI|MP4|320x180",
         " -threads 2  -s  320x180 -b:v 1500k -aspect 16:9  "},
        {"all audio after the script", 0, "MP4", "1280x720", "320x180", kScript, false, true, "AVI|MP4|1280x720",
         " -threads 2  -c:v libx264 -sn -f mp4  -map 0:v:0? -map 0:a?  "},
        {"all audio after the fallback", 0, "MKV", "1280x720", "", "nil", false, true, "AVI|MKV|1280x720",
         " -threads 2  -s  1280x720 -b:v 1500k -aspect 16:9  -map 0:v:0? -map 0:a?  "},
        {"both", 0, "AVI", "1280x720", "320x180", "nil", true, true, "AVI|AVI|320x180",
         " -threads 2  -s  320x180 -b:v 1500k -aspect 16:9  -map 0:v:0? -map 0:a?  "},
    };
    for (const auto& row : table) {
        ScriptReturns(row.script);
        Preset(row.tab, row.title, row.resolution);
        ConvertSettings settings = ConvertSettings::FromConfig();
        settings.noEnlarge = row.noEnlarge;
        settings.allAudio = row.allAudio;
        auto item = NewItem("D:\\Video\\trip.avi", "AVI");
        item->videoSize = row.videoSize;
        const std::string output = std::string("E:\\Out\\trip.") + row.title;
        EXPECT_EQ("\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\" " + std::string(row.middle) + "\"" +
                      output + "\" -y",
                  BuildConvertCommand(*item, settings, output))
            << row.name;
        EXPECT_EQ(row.getparamArgs, LastArguments()) << row.name;
    }
}

// A person's own preset: its frame is the size getparam gets, its values follow the script's
// arguments, and the stream choices follow those.
TEST_F(ConvertCommandTest, APersonsOwnPresetFollowsTheScript) {
    UseExampleFolders();
    ScriptReturns("-c:v libx264 -crf 23 -c:a aac -b:a 128k -f mp4");
    CustomPreset custom;
    custom.format = "MP4";
    custom.quality = VideoQuality::kBitRate;
    custom.videoKbps = 900;
    custom.frameMode = FrameMode::kAtMost;
    custom.frame = {640, 360};
    custom.channels = 1;
    ConvertSettings settings = ConvertSettings::FromConfig();
    settings.UseCustomPreset(custom);
    settings.allAudio = true;
    auto item = NewItem("D:\\Video\\trip.avi", "AVI");
    item->videoSize = "1920x1080";
    EXPECT_EQ("\"C:\\Tools\\Conv\\ffmpeg.exe\" -i \"D:\\Video\\trip.avi\"  -threads 2  "
              "-c:v libx264 -crf 23 -c:a aac -b:a 128k -f mp4  -crf -1 -q:v -1 -b:v 900k -ac 1 -map 0:v:0? -map 0:a?  "
              "\"E:\\Out\\trip.MP4\" -y",
              BuildConvertCommand(*item, settings, "E:\\Out\\trip.MP4"));
    EXPECT_EQ("AVI|MP4|640x360", LastArguments());
    // A source already inside the frame keeps its size.
    item->videoSize = "320x240";
    BuildConvertCommand(*item, settings, "E:\\Out\\trip.MP4");
    EXPECT_EQ("AVI|MP4|320x240", LastArguments());
}

class ConvertItemTest : public ConvertCommandTest {
protected:
    using ConvertCommandTest::ConvertCommandTest;
    // Imports the files and runs ConvertItem on each row, one after the other.
    std::vector<SinkRecord> ConvertEach(const std::vector<std::string>& files) {
        Import(files);
        const std::vector<MediaItem*> rows = LockItemList()->rows;
        for (MediaItem* item : rows) ConvertItem(item);
        return sink_->Records(UM_CONVERT_END);
    }
    TempFolder media_;
};

TEST_F(ConvertItemTest, OutcomesAndReasons) {
    ScriptReturns("-c copy");
    Preset(1, "MKV", "");
    struct Case {
        std::string name, directives;
        ConvertOutcome outcome;
        ConvertFailure failure;
        std::string text;
    };
    const std::vector<Case> table = {
        {"good", "", ConvertOutcome::kSucceeded, ConvertFailure::kNone, ""},
        {"exit3", "convert-exit=3\n", ConvertOutcome::kFailed, ConvertFailure::kExitCode,
         "转换程序出错（退出码 3），已删除不完整的输出文件"},
        {"nooutput", "convert-nooutput=1\n", ConvertOutcome::kFailed, ConvertFailure::kNoOutput, "输出为空"},
        {"empty", "convert-empty=1\n", ConvertOutcome::kFailed, ConvertFailure::kNoOutput, "输出为空"},
        {"crash", "convert-crash=1\n", ConvertOutcome::kFailed, ConvertFailure::kExitCode,
         "转换程序出错（退出码 0xC0000005）"},
        {"whole", "convert-duration=00:00:40.00\n", ConvertOutcome::kSucceeded, ConvertFailure::kNone, ""},
        {"cut", "convert-duration=00:00:40.00\nconvert-cut=1\n", ConvertOutcome::kFailed,
         ConvertFailure::kIncompleteOutput, "输出文件不完整，已删除不完整的输出文件"},
    };
    std::vector<std::string> files;
    for (const Case& c : table) {
        files.push_back(media_.File(c.name + ".avi"));
        ASSERT_TRUE(WriteTextFile(files.back(), "x"));
        if (!c.directives.empty()) {
            ASSERT_TRUE(WriteDirectives(files.back(), c.directives));
        }
    }
    auto ends = ConvertEach(files);
    ASSERT_EQ(table.size(), ends.size());
    auto begins = sink_->Records(UM_CONVERT_BEGIN);
    ASSERT_EQ(table.size(), begins.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(0u, ends[i].wParam);
        EXPECT_EQ(ConvertOutcome::kNone, begins[i].outcome) << table[i].name;
        EXPECT_EQ(table[i].outcome, ends[i].outcome) << table[i].name;
        EXPECT_EQ(table[i].failure, ends[i].failure) << table[i].name;
        EXPECT_EQ(table[i].text, ends[i].failureText) << table[i].name;
        EXPECT_EQ(output_.File(table[i].name + ".MKV"), ends[i].outputPath);
        // Only a success keeps its output.
        EXPECT_EQ(table[i].outcome == ConvertOutcome::kSucceeded, FileExists(ends[i].outputPath)) << table[i].name;
    }
    EXPECT_NE(std::string::npos, ReadWholeFile(output_.File("good.MKV")).find(" -c copy "));

    // The log: each command before it runs, and one line per failure with its reason.
    auto lines = LogLines();
    std::vector<std::string> failures;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("转换失败", 0) == 0) {
            failures.push_back(lines[i]);
            ASSERT_GT(i, 0u);
            EXPECT_NE(std::string::npos, lines[i - 1].find("ffmpeg.exe\" -i \"")) << lines[i];
        }
    }
    ASSERT_EQ(5u, failures.size());
    EXPECT_EQ("转换失败（转换程序出错（退出码 3），已删除不完整的输出文件）：" + files[1], failures[0]);
    EXPECT_EQ("转换失败（输出为空）：" + files[2], failures[1]);
    EXPECT_EQ("转换失败（输出文件不完整，已删除不完整的输出文件）：" + files[6], failures[4]);
}

// Subtitles need the source's tracks, which the item does not know: the source is probed for
// them, and only the kinds the container stores are kept.
TEST_F(ConvertItemTest, KeptSubtitlesComeFromAProbeOfTheSource) {
    const std::string source = media_.File("film.mkv");
    ASSERT_TRUE(WriteTextFile(source, "x"));
    ASSERT_TRUE(WriteDirectives(source, "report-file=1\n"));
    ASSERT_TRUE(WriteTextFile(source + ".report",
                              "Input #0, matroska,webm, from 'film.mkv':\n"
                              "  Duration: 00:00:02.02, start: 0.000000, bitrate: 318 kb/s\n"
                              "  Stream #0:0: Video: h264 (High), yuv420p, 320x180, 25 fps\n"
                              "  Stream #0:1: Audio: aac (LC), 44100 Hz, mono, fltp (default)\n"
                              "  Stream #0:2: Subtitle: mov_text\n"
                              "  Stream #0:3: Subtitle: subrip (default)\n"));
    ScriptReturns("-c copy -sn");
    auto item = NewItem(source, "MKV");
    const std::string output = output_.File("film.mkv");
    for (const char* title : {"MKV", "MP4", "AVI"}) {
        Preset(0, title, "");
        ConvertSettings settings = ConvertSettings::FromConfig();
        settings.keepSubtitles = true;
        const std::string command = BuildConvertCommand(*item, settings, output);
        const std::string expected = std::string(title) == "MKV"   ? "-map 0:v:0? -map 0:a:0? -map 0:s:1 -c:s:0 copy -nosn"
                                     : std::string(title) == "MP4" ? "-map 0:v:0? -map 0:a:0? -map 0:s:0 -c:s:0 copy -nosn"
                                                                   : "";
        EXPECT_NE(std::string::npos, command.find(" -c copy -sn  " + expected + (expected.empty() ? "" : "  ") + "\""))
            << title << ": " << command;
    }
}

// The tool is never put in: deleting it afterwards fails under Wine while any other process runs
// from a hard link of the same file, and the "missing" tool would then convert.
class MissingToolConvertTest : public ConvertItemTest {
protected:
    MissingToolConvertTest() : ConvertItemTest(Tool::kMissing) {}
};

TEST_F(MissingToolConvertTest, ToolMissingIsAFailureThatStillEnds) {
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Utf8ToWide(program_.File("ffmpeg.exe")).c_str()));
    ScriptReturns("nil");
    Preset(1, "MP3", "");
    std::string file = media_.File("song.wav");
    ASSERT_TRUE(WriteTextFile(file, "x"));
    auto ends = ConvertEach({file});
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(ConvertOutcome::kFailed, ends[0].outcome);
    EXPECT_EQ(ConvertFailure::kToolNotStarted, ends[0].failure);
    EXPECT_EQ("未找到 ffmpeg.exe", ends[0].failureText);
    auto lines = LogLines();
    EXPECT_EQ("转换失败（未找到 ffmpeg.exe）：" + file, lines.back());
}

TEST_F(MissingToolConvertTest, AToolThatCannotStartSaysWhy) {
    ASSERT_TRUE(WriteTextFile(program_.File("ffmpeg.exe"), "not a program"));
    ScriptReturns("nil");
    Preset(1, "MP3", "");
    std::string file = media_.File("song.wav");
    ASSERT_TRUE(WriteTextFile(file, "x"));
    auto ends = ConvertEach({file});
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(ConvertFailure::kToolNotStarted, ends[0].failure);
    EXPECT_EQ("无法启动 ffmpeg.exe（错误 " + std::to_string(ERROR_BAD_EXE_FORMAT) + "）", ends[0].failureText);
}

}  // namespace
