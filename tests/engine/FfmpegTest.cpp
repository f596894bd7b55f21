// The engine with the real ffmpeg.exe on media that the tool generates: the probe's duration,
// frame size and picture, and a whole batch from folder import to converted files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "Utf8.h"
#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "HardwareEncoders.h"
#include "ItemList.h"
#include "MediaProbe.h"
#include "OutputPlace.h"
#include "ProcessRunner.h"
#include "WindowMessages.h"

namespace {

class FfmpegTest : public EngineFixture {
protected:
    FfmpegTest() : EngineFixture(Tool::kReal, LoaderOptions()) {}
    void TearDown() override {
        GetAppConfig()->outputplace = APPCONFIG::kOutputPlaceFolder;
        GetAppConfig()->hwencode = 0;
    }
    static SinkWindow::Options LoaderOptions() {
        SinkWindow::Options options;
        options.startLoaders = true;
        return options;
    }
    // Generates a clip with the tool's test sources; inputs are lavfi arguments.
    void Generate(const std::string& inputs, const std::string& path) {
        DWORD exitCode = 1;
        std::string command =
            "\"" + GetFfmpegPath() + "\" -hide_banner -loglevel error " + inputs + " -y \"" + path + "\"";
        ASSERT_TRUE(RunProcessWait(command, SW_HIDE, INFINITE, &exitCode));
        ASSERT_EQ(0u, exitCode) << command;
    }
    static std::string Video(int seconds, const char* size) {
        return "-f lavfi -i testsrc=duration=" + std::to_string(seconds) + ":size=" + size +
               ":rate=25 -f lavfi -i sine=duration=" + std::to_string(seconds) + " -shortest";
    }
    // Every file of a folder with its size and last write time.
    static std::map<std::string, std::pair<uint64_t, uint64_t>> Snapshot(const std::string& folder) {
        std::map<std::string, std::pair<uint64_t, uint64_t>> files;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return files;
        do {
            if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
            uint64_t size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
            uint64_t written = (static_cast<uint64_t>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                               entry.ftLastWriteTime.dwLowDateTime;
            files[WideToUtf8(entry.cFileName)] = {size, written};
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return files;
    }
    TempFolder media_;
};

TEST_F(FfmpegTest, ProbeReadsDurationFrameSizeAndWritesAJpeg) {
    std::string clip = media_.File("probe me.mp4");
    Generate(Video(3, "320x240"), clip);
    std::string report = ProbeMedia(clip);
    EXPECT_EQ("00:00:03", ParseDuration(report)) << report;
    EXPECT_EQ("320x240", ParseVideoResolution(report)) << report;

    Import({clip});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 60000));
    SinkRecord probed = sink_->Records(UM_ITEM_PROBED)[0];
    EXPECT_EQ("00:00:03", probed.duration);
    EXPECT_EQ("320x240", probed.videoSize);
    std::string picture = ReadWholeFile(probed.thumbPath);
    ASSERT_GT(picture.size(), 100u);
    EXPECT_EQ("\xFF\xD8\xFF", picture.substr(0, 3)) << "a JPEG picture";
    EXPECT_FALSE(FileExists(probed.thumbPath.substr(0, probed.thumbPath.size() - 4) + ".tmp"));
}

// The converter gets its command line as UTF-16: a source named in no code page is probed,
// pictured and converted to an output of the same title.
TEST_F(FfmpegTest, SourceNamedOutsideTheCodePageProbesAndConverts) {
    const std::string title = u8"봄날 🎬";
    const std::string clip = media_.File(title + ".mp4");
    Generate(Video(2, "320x180"), clip);
    ASSERT_TRUE(FileExists(clip));
    const std::string report = ProbeMedia(clip);
    EXPECT_EQ("00:00:02", ParseDuration(report)) << report;
    EXPECT_EQ("320x180", ParseVideoResolution(report)) << report;

    WriteParamScript(
        "function getparam(src, fmt, size)\n"
        "  return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac'\n"
        "end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    Import({clip});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 60000));
    const SinkRecord probed = sink_->Records(UM_ITEM_PROBED)[0];
    EXPECT_EQ("00:00:02", probed.duration);
    EXPECT_EQ("320x180", probed.videoSize);
    EXPECT_EQ("\xFF\xD8\xFF", ReadWholeFile(probed.thumbPath).substr(0, 3)) << "a JPEG picture";

    sink_->Clear();
    RunConversion(1);
    std::vector<SinkRecord> ended;
    for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
        if (!record.IsRun()) ended.push_back(record);
    }
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(ConvertOutcome::kSucceeded, ended[0].outcome) << ended[0].failureText;
    EXPECT_EQ(output_.File(title + ".MP4"), ended[0].outputPath);
    const std::string converted = ProbeMedia(output_.File(title + ".MP4"));
    EXPECT_EQ("00:00:02", ParseDuration(converted)) << converted;
    EXPECT_EQ("320x180", ParseVideoResolution(converted)) << converted;
}

// Names in every script, found by the folder walk: each becomes its own row and converts from
// its own source to an output of the same title. Two Korean names that the code page would turn
// into the same "??.mp4" get different lengths on purpose, so a mix-up shows.
TEST_F(FfmpegTest, NamesInAnyScriptConvertEachFromItsOwnSource) {
    const struct {
        std::string name;
        int seconds;
    } sources[] = {
        {u8"봄날.mp4", 2},
        {u8"가을.mp4", 4},
        {u8"ひらがな カタカナ.mkv", 3},
        {u8"🎬 party 🎉.mp4", 1},
        {u8"ภาษาไทย.mp4", 2},
        {u8"العربية.mp4", 3},
        {u8"Ñandú øre Straße Győr.mp4", 1},
        {"50% off & more [1].mp4", 2},
        {std::string(240, 'n') + ".mp4", 1},
    };
    for (const auto& source : sources) Generate(Video(source.seconds, "160x120"), media_.File(source.name));
    const auto before = Snapshot(media_.Path());
    WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac' end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    Import({media_.Path()});
    const size_t count = sizeof(sources) / sizeof(sources[0]);
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, count, 120000));
    sink_->Clear();
    RunConversion(3);
    std::map<std::string, SinkRecord> ended;
    for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
        if (!record.IsRun()) ended[record.item->fileName] = record;
    }
    ASSERT_EQ(count, ended.size());
    for (const auto& source : sources) {
        const SinkRecord& end = ended[source.name];
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << source.name << ": " << end.failureText;
        EXPECT_EQ(output_.File(source.name.substr(0, source.name.rfind('.')) + ".MP4"), end.outputPath);
        char length[16];
        std::snprintf(length, sizeof(length), "00:00:%02d", source.seconds);
        EXPECT_EQ(length, ParseDuration(ProbeMedia(end.outputPath))) << source.name;
    }
    EXPECT_EQ(before, Snapshot(media_.Path())) << "a source changed";
}

TEST_F(FfmpegTest, BatchFromFolderToConvertedFiles) {
    struct Source {
        std::string name, inputs, duration, size;
    };
    const std::vector<Source> sources = {
        {"a clip.mp4", Video(2, "320x240"), "00:00:02", "320x240"},
        {"b.avi", Video(3, "176x144") + " -c:v mpeg4 -c:a libmp3lame", "00:00:03", "176x144"},
        {"c.mkv", Video(2, "160x120"), "00:00:02", "160x120"},
        {"我的 视频 片段.mov", Video(3, "320x180"), "00:00:03", "320x180"},
        {"d.wav", "-f lavfi -i sine=duration=4", "00:00:04", ""},
    };
    for (const Source& source : sources) Generate(source.inputs, media_.File(source.name));
    ASSERT_TRUE(WriteTextFile(media_.File("broken.mp4"), "this is not media at all\n"));
    const auto before = Snapshot(media_.Path());

    WriteParamScript(
        "function getparam(src, fmt, size)\n"
        "  if src == 'WAV' then return '-loglevel error -vn -c:a aac' end\n"
        "  return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac'\n"
        "end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    Import({media_.Path()});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 6, 120000));
    std::map<std::string, SinkRecord> probed;
    for (const SinkRecord& record : sink_->Records(UM_ITEM_PROBED)) probed[record.item->fileName] = record;
    for (const Source& source : sources) {
        EXPECT_EQ(source.duration, probed[source.name].duration) << source.name;
        EXPECT_EQ(source.size, probed[source.name].videoSize) << source.name;
    }
    EXPECT_EQ("00:00:10", probed["broken.mp4"].duration);
    EXPECT_EQ("", probed["broken.mp4"].videoSize);

    sink_->Clear();
    RunConversion(3);
    std::map<std::string, SinkRecord> ended;
    for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
        if (!record.IsRun()) ended[record.item->fileName] = record;
    }
    ASSERT_EQ(6u, ended.size());
    for (const Source& source : sources) {
        const SinkRecord& end = ended[source.name];
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << source.name << ": " << end.failureText;
        std::string title = source.name.substr(0, source.name.rfind('.'));
        EXPECT_EQ(output_.File(title + ".MP4"), end.outputPath);
        EXPECT_EQ(source.duration, ParseDuration(ProbeMedia(end.outputPath))) << end.outputPath;
    }
    EXPECT_EQ(ConvertOutcome::kFailed, ended["broken.mp4"].outcome);
    EXPECT_EQ(ConvertFailure::kExitCode, ended["broken.mp4"].failure);
    // The tool's own words, without the source path it puts before them; the log keeps the code.
    EXPECT_EQ("Invalid data found when processing input", ended["broken.mp4"].failureText);
    const std::string code = std::to_string(ended["broken.mp4"].item->convertExitCode);
    bool logged = false;
    for (const std::string& line : LogLines()) {
        logged = logged || line == "转换失败（" + ended["broken.mp4"].failureText + "，退出码 " + code + "）：" +
                                       media_.File("broken.mp4");
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(before, Snapshot(media_.Path())) << "the source folder changed";
}

// The real tool writes into the name reserved for it, and the sources in the output folder
// stay as they were, byte for byte.
TEST_F(FfmpegTest, OutputFolderIsTheSourceFolder) {
    Generate(Video(2, "160x120"), media_.File("a.mp4"));
    Generate(Video(3, "160x120") + " -c:v mpeg4 -c:a libmp3lame", media_.File("a.avi"));
    Generate(Video(2, "176x144"), media_.File("c.MP4"));
    std::map<std::string, std::string> before;
    for (const char* name : {"a.mp4", "a.avi", "c.MP4"}) before[name] = ReadWholeFile(media_.File(name));
    WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac' end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    GetAppConfig()->savepath = media_.Path();
    Import({media_.File("a.mp4"), media_.File("a.avi"), media_.File("c.MP4")});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 3, 60000));
    sink_->Clear();
    RunConversion(2);
    for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, ReadWholeFile(media_.File(name))) << name << " changed";
    std::map<std::string, std::string> durations;
    for (const SinkRecord& end : sink_->Records(UM_CONVERT_END)) {
        if (end.IsRun()) continue;
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << end.item->fileName << ": " << end.failureText;
        durations[end.outputPath.substr(media_.Path().size())] = ParseDuration(ProbeMedia(end.outputPath));
    }
    ASSERT_EQ(3u, durations.size());
    EXPECT_EQ("00:00:02", durations["c (1).MP4"]);
    EXPECT_EQ(1u, durations.count("a (1).MP4"));
    EXPECT_EQ(1u, durations.count("a (2).MP4"));
}

// The real tool's progress lines become each row's percent, rising to 100.
TEST_F(FfmpegTest, EachRowsPercentRisesToAHundred) {
    Generate(Video(8, "320x240"), media_.File("one.mp4"));
    Generate("-f lavfi -i sine=duration=20", media_.File("two.wav"));
    WriteParamScript("function getparam() return '-c:v libx264 -preset ultrafast -c:a aac' end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    Import({media_.File("one.mp4"), media_.File("two.wav")});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 2, 60000));
    sink_->Clear();
    RunConversion(2);
    std::map<MediaItem*, std::vector<int>> percents;
    for (const SinkRecord& record : sink_->Records(UM_CONVERT_PROGRESS)) {
        percents[reinterpret_cast<MediaItem*>(record.lParam)].push_back(static_cast<int>(record.wParam));
    }
    ASSERT_EQ(2u, percents.size());
    for (const auto& [item, seen] : percents) {
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << item->fileName;
        EXPECT_EQ(100, seen.back()) << item->fileName;
        EXPECT_EQ(ConvertOutcome::kSucceeded, item->convertOutcome)
            << item->fileName << ": " << item->convertFailureText;
    }
}

// A dropped tree three levels deep with Chinese folder names, converted beside each source and
// then mirrored under the output folder: every output where it belongs and readable, names
// unique per folder, each output dated as its source, the sources byte for byte as they were.
TEST_F(FfmpegTest, OutputsBesideEachSourceAndInTheMirroredTree) {
    const std::vector<std::string> levels = {"旅行 视频\\", "旅行 视频\\第二层\\", "旅行 视频\\第二层\\第三层 深\\"};
    for (const std::string& level : levels) ASSERT_TRUE(MakeFolder(media_.File(level)));
    const std::vector<std::pair<std::string, std::string>> clips = {
        {levels[0] + "a.mp4", Video(2, "160x120")},
        {levels[0] + "a.avi", Video(1, "160x120") + " -c:v mpeg4 -c:a libmp3lame"},
        {levels[1] + "b.mkv", Video(1, "176x144")},
        {levels[2] + "c.mov", Video(2, "160x120")},
    };
    std::map<std::string, std::string> before;
    for (const auto& [name, inputs] : clips) {
        Generate(inputs, media_.File(name));
        before[name] = ReadWholeFile(media_.File(name));
    }
    WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac' end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    Import({media_.File("旅行 视频")});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, clips.size(), 60000));
    struct Place {
        int place;
        std::string root;
    } const places[] = {{APPCONFIG::kOutputPlaceBesideSource, media_.Path()},
                        {APPCONFIG::kOutputPlaceMirrorTree, output_.Path()}};
    for (const Place& place : places) {
        GetAppConfig()->outputplace = place.place;
        sink_->Clear();
        ConvertEveryRowAgain(2);
        std::set<std::string> outputs;
        for (const SinkRecord& end : sink_->Records(UM_CONVERT_END)) {
            if (end.IsRun()) continue;
            const std::string& source = end.item->filePath;
            EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << source << ": " << end.failureText;
            const std::string folder = source.substr(0, source.rfind('\\') + 1);
            EXPECT_EQ(place.root + folder.substr(media_.Path().size()),
                      end.outputPath.substr(0, end.outputPath.rfind('\\') + 1))
                << source;
            EXPECT_EQ(ParseDuration(ProbeMedia(source)), ParseDuration(ProbeMedia(end.outputPath))) << end.outputPath;
            WIN32_FILE_ATTRIBUTE_DATA sourceData, outputData;
            ASSERT_TRUE(GetFileAttributesExW(Utf8ToWide(source).c_str(), GetFileExInfoStandard, &sourceData));
            ASSERT_TRUE(GetFileAttributesExW(Utf8ToWide(end.outputPath).c_str(), GetFileExInfoStandard, &outputData));
            EXPECT_EQ(0, CompareFileTime(&sourceData.ftLastWriteTime, &outputData.ftLastWriteTime)) << end.outputPath;
            outputs.insert(end.outputPath.substr(place.root.size()));
        }
        // Beside the sources, a.MP4 is the source a.mp4 itself: the two a's take the next names.
        const bool beside = place.place == APPCONFIG::kOutputPlaceBesideSource;
        EXPECT_EQ((std::set<std::string>{levels[0] + (beside ? "a (2).MP4" : "a.MP4"), levels[0] + "a (1).MP4",
                                         levels[1] + "b.MP4", levels[2] + "c.MP4"}),
                  outputs);
    }
    GetAppConfig()->outputplace = APPCONFIG::kOutputPlaceFolder;
    for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, ReadWholeFile(media_.File(name))) << name << " changed";
}

// The real tool names hardware encoders, but none works here (no card under Wine): the
// detection finds none and says so, and a run with hardware encoding switched on converts
// with the software encoder.
TEST_F(FfmpegTest, NoHardwareEncoderWorksHereSoConversionsStayInSoftware) {
    const std::vector<std::string> carried =
        ParseEncoderReport(RunProcessCapture("\"" + GetFfmpegPath() + "\" -hide_banner -encoders"));
    // Quick Sync and AMF cannot be built from the sources the converter is made of.
    EXPECT_EQ((std::vector<std::string>{"h264_nvenc", "h264_mf", "hevc_nvenc", "hevc_mf"}), carried);
    // One of each maker's, the ones the tool lacks too.
    for (const std::string encoder : {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf"}) {
        std::string words;
        EXPECT_FALSE(TryHardwareEncoder(GetFfmpegPath(), encoder, words)) << encoder;
        EXPECT_FALSE(words.empty()) << encoder << ": the tool says why";
    }
    DetectHardwareEncoders();
    ASSERT_TRUE(HardwareEncodersDetected());
    EXPECT_TRUE(WorkingHardwareEncoders().empty());
    std::vector<std::string> lines = LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "可用的硬件编码器：无"));

    Generate(Video(1, "160x120"), media_.File("soft.mp4"));
    WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -crf 23' end\n");
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MP4";
    GetAppConfig()->hwencode = 1;
    Import({media_.File("soft.mp4")});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 60000));
    sink_->Clear();
    RunConversion(1);
    GetAppConfig()->hwencode = 0;
    ASSERT_EQ(2u, sink_->Records(UM_CONVERT_END).size());
    EXPECT_EQ(ConvertOutcome::kSucceeded, sink_->Records(UM_CONVERT_END)[0].outcome);
    lines = LogLines();
    EXPECT_EQ(lines.end(), std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) {
                                            return line.find("-c:v libx264") == std::string::npos &&
                                                   line.find("ffmpeg.exe\" -i") != std::string::npos;
                                        }))
        << "a conversion command without the software encoder";
}

}  // namespace
