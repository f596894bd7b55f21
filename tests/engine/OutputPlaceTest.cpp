// Where outputs go and what they keep: the output folder, beside each source, or the dropped
// folder's tree rebuilt under the output folder; the source's dates on the output; and a
// hardware encode that fails done again in software. Runs with the fake tool
// (tests/fakes/FakeFfmpeg.cpp), which writes "converted from <source>" (the source as it got it: the
// extended-length form) and its command line
// into its output.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>

#include "Utf8.h"
#include "FileSystem.h"
#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "EngineFixture.h"
#include "HardwareEncodeArgs.h"
#include "HardwareEncoders.h"
#include "ItemList.h"
#include "OutputPlace.h"
#include "WindowMessages.h"

namespace {

// A file's creation and last-write time.
struct FileDates {
    FILETIME created{}, written{};
};

bool ReadDates(const std::string& path, FileDates& dates) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    dates.created = data.ftCreationTime;
    dates.written = data.ftLastWriteTime;
    return true;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Sets a file's creation and last-write time to a day in 2011, far from now.
bool BackDate(const std::string& path, WORD day) {
    SYSTEMTIME when = {2011, 3, 0, day, 9, 30, 15, 0};
    FILETIME time;
    SystemTimeToFileTime(&when, &time);
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(file, &time, nullptr, &time);
    CloseHandle(file);
    return set;
}

class OutputPlaceTest : public EngineFixture {
protected:
    void SetUp() override {
        WriteParamScript("function getparam(s, c, r) return '-c:v libx264 -preset fast -crf 23 -c:a aac' end\n");
        currentPreset = EncParamInfo();
        currentPreset.categoryTitle = "MP4";
    }
    void TearDown() override {
        APPCONFIG* config = GetAppConfig();
        config->outputplace = APPCONFIG::kOutputPlaceFolder;
        config->keepdates = 1;
        config->hwencode = 0;
        SetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", nullptr);
    }
    // Writes each file (relative to media_) with contents of its own; folders are made.
    std::vector<std::string> MakeTree(const std::vector<std::string>& files) {
        std::vector<std::string> paths;
        for (const std::string& file : files) {
            for (size_t slash = file.find('\\'); slash != std::string::npos; slash = file.find('\\', slash + 1)) {
                EXPECT_TRUE(MakeFolder(media_.File(file.substr(0, slash))));
            }
            paths.push_back(media_.File(file));
            EXPECT_TRUE(WriteTextFile(paths.back(), "source bytes of " + file));
        }
        return paths;
    }
    // The end record of each item by source path; every item ended once.
    std::map<std::string, SinkRecord> Ends() {
        std::map<std::string, SinkRecord> ends;
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (record.IsRun()) continue;
            EXPECT_EQ(0u, ends.count(record.item->filePath)) << "ended twice: " << record.item->filePath;
            ends[record.item->filePath] = record;
        }
        return ends;
    }
    void ConvertAll(int place) {
        GetAppConfig()->outputplace = place;
        sink_->Clear();
        ConvertEveryRowAgain(2);
    }
    // Each source ended well, in the expected output, which its own source was converted into.
    void ExpectOutputs(const std::map<std::string, std::string>& expected) {
        auto ends = Ends();
        ASSERT_EQ(expected.size(), ends.size());
        for (const auto& [source, output] : expected) {
            const SinkRecord& end = ends[source];
            EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << source << ": " << end.failureText;
            EXPECT_EQ(output, end.outputPath) << source;
            EXPECT_EQ(0u, ReadWholeFile(output).find("converted from " + ExtendedLengthPathText(source))) << output;
        }
    }
    bool Logged(const std::string& wanted) {
        for (const std::string& line : LogLines()) {
            if (line.find(wanted) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<MediaItem*> Rows() {
        return LockItemList()->rows;
    }
    TempFolder media_;
};

// A dropped tree three levels deep with Chinese folder names, a file dropped by itself and
// two sources of one title in one folder, beside each source and mirrored.
TEST_F(OutputPlaceTest, BesideEachSourceAndMirroredTree) {
    const std::vector<std::string> tree = MakeTree({"旅行 视频\\a.avi", "旅行 视频\\a.mkv", "旅行 视频\\第二层\\b.mov",
                                                    "旅行 视频\\第二层\\第三层 深\\c.mp4", "单个.wmv"});
    std::map<std::string, std::string> before;
    for (const std::string& source : tree) before[source] = ReadWholeFile(source);
    Import({media_.File("旅行 视频"), media_.File("单个.wmv")});
    ASSERT_EQ(5u, Rows().size());

    struct Place {
        int place;
        std::string root;
        const char* c;  // beside its source, c.MP4 would be the source c.mp4 itself
    } const places[] = {{APPCONFIG::kOutputPlaceBesideSource, media_.Path(), "c (1).MP4"},
                        {APPCONFIG::kOutputPlaceMirrorTree, output_.Path(), "c.MP4"}};
    for (const Place& place : places) {
        ConvertAll(place.place);
        auto ends = Ends();
        // The two sources of one title share the plain and the numbered name, in whichever order.
        EXPECT_EQ((std::set<std::string>{place.root + "旅行 视频\\a.MP4", place.root + "旅行 视频\\a (1).MP4"}),
                  (std::set<std::string>{ends[tree[0]].outputPath, ends[tree[1]].outputPath}));
        ExpectOutputs({{tree[0], ends[tree[0]].outputPath},
                       {tree[1], ends[tree[1]].outputPath},
                       {tree[2], place.root + "旅行 视频\\第二层\\b.MP4"},
                       {tree[3], place.root + "旅行 视频\\第二层\\第三层 深\\" + place.c},
                       {tree[4], place.root + "单个.MP4"}});
    }
    for (const auto& [source, bytes] : before) EXPECT_EQ(bytes, ReadWholeFile(source)) << source << " changed";
}

// Two dropped folders of one name share one folder under the output folder; outputs of one
// name in it are numbered, none replaces another.
TEST_F(OutputPlaceTest, TwoDroppedFoldersOfOneNameMirrorIntoOneFolder) {
    const std::vector<std::string> sources = MakeTree(
        {"一\\素材\\x.avi", "一\\素材\\子\\y.avi", "二\\素材\\x.avi", "二\\素材\\子\\y.avi", "二\\素材\\z.avi"});
    Import({media_.File("一\\素材"), media_.File("二\\素材")});
    ConvertAll(APPCONFIG::kOutputPlaceMirrorTree);
    auto ends = Ends();
    EXPECT_EQ((std::set<std::string>{output_.File("素材\\x.MP4"), output_.File("素材\\x (1).MP4")}),
              (std::set<std::string>{ends[sources[0]].outputPath, ends[sources[2]].outputPath}));
    EXPECT_EQ((std::set<std::string>{output_.File("素材\\子\\y.MP4"), output_.File("素材\\子\\y (1).MP4")}),
              (std::set<std::string>{ends[sources[1]].outputPath, ends[sources[3]].outputPath}));
    std::map<std::string, std::string> expected;
    for (const std::string& source : sources) expected[source] = ends[source].outputPath;
    expected[sources[4]] = output_.File("素材\\z.MP4");
    ExpectOutputs(expected);
}

// A folder of the tree that cannot be made (a file holds its name) fails that item with the
// reason, before the tool starts; the other items go on.
TEST_F(OutputPlaceTest, AFolderThatCannotBeMadeFailsItsItem) {
    const std::vector<std::string> sources = MakeTree({"片\\ok.avi", "片\\blocked\\lost.avi"});
    ASSERT_TRUE(MakeFolder(output_.File("片")));
    ASSERT_TRUE(WriteTextFile(output_.File("片\\blocked"), "a file of the person's"));
    Import({media_.File("片")});
    ConvertAll(APPCONFIG::kOutputPlaceMirrorTree);
    auto ends = Ends();
    EXPECT_EQ(ConvertOutcome::kSucceeded, ends[sources[0]].outcome) << ends[sources[0]].failureText;
    EXPECT_EQ(ConvertOutcome::kFailed, ends[sources[1]].outcome);
    EXPECT_EQ(ConvertFailure::kOutputFolderNotCreated, ends[sources[1]].failure);
    EXPECT_EQ("无法创建输出目录（错误 267）", ends[sources[1]].failureText);
    EXPECT_TRUE(Logged("转换失败（无法创建输出目录（错误 267））：" + sources[1]));
    EXPECT_EQ("a file of the person's", ReadWholeFile(output_.File("片\\blocked")));
}

TEST(OutputFolderForTest, EachPlace) {
    MediaItem dropped, alone, fromRoot;
    dropped.filePath = "D:\\收藏\\旅行\\2019\\a.avi";
    dropped.dropFolder = "D:\\收藏\\旅行\\";
    alone.filePath = "D:\\收藏\\b.avi";
    fromRoot.filePath = "E:\\x\\c.avi";
    fromRoot.dropFolder = "E:\\";
    struct Case {
        const MediaItem* item;
        int place;
        const char* folder;
    } const cases[] = {
        {&dropped, APPCONFIG::kOutputPlaceFolder, "O:\\out\\"},
        {&dropped, APPCONFIG::kOutputPlaceBesideSource, "D:\\收藏\\旅行\\2019\\"},
        {&dropped, APPCONFIG::kOutputPlaceMirrorTree, "O:\\out\\旅行\\2019\\"},
        {&alone, APPCONFIG::kOutputPlaceBesideSource, "D:\\收藏\\"},
        {&alone, APPCONFIG::kOutputPlaceMirrorTree, "O:\\out\\"},
        {&fromRoot, APPCONFIG::kOutputPlaceMirrorTree, "O:\\out\\x\\"},
        {&dropped, 7, "O:\\out\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder, OutputFolderFor(*c.item, c.place, "O:\\out\\")) << c.item->filePath << " " << c.place;
    }
}

TEST_F(OutputPlaceTest, OutputKeepsTheSourcesDates) {
    const std::vector<std::string> sources = MakeTree({"old.avi", "older.avi"});
    ASSERT_TRUE(BackDate(sources[0], 5));
    ASSERT_TRUE(BackDate(sources[1], 6));
    Import({sources[0]});
    ConvertAll(APPCONFIG::kOutputPlaceFolder);
    FileDates source, output;
    ASSERT_TRUE(ReadDates(sources[0], source));
    ASSERT_TRUE(ReadDates(Rows()[0]->outputPath, output));
    EXPECT_TRUE(SameTime(source.written, output.written));
    EXPECT_TRUE(SameTime(source.created, output.created));

    GetAppConfig()->keepdates = 0;
    Import({sources[1]});
    ConvertAll(APPCONFIG::kOutputPlaceFolder);
    ASSERT_TRUE(ReadDates(sources[1], source));
    ASSERT_TRUE(ReadDates(Rows()[1]->outputPath, output));
    EXPECT_FALSE(SameTime(source.written, output.written)) << "dates kept although switched off";
}

// The tool claims h264_nvenc and its trial encode works: with hardware encoding on, the
// command uses it; when the encode of an item then fails, the item is converted again at
// once in software, the person sees one conversion, and the log says why.
TEST_F(OutputPlaceTest, HardwareEncodeAndItsSoftwareFallback) {
    SetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", L"h264_nvenc,hevc_nvenc,h264_qsv");
    // The driver library beside the converter, where it would load it from; none for Quick Sync.
    const std::string ffmpeg = program_.File("ffmpeg.exe");
    EXPECT_FALSE(HardwareEncoderRuntimePresent(ffmpeg, "h264_nvenc"));
    ASSERT_TRUE(WriteTextFile(program_.File("nvEncodeAPI64.dll"), "stands in for the driver"));
    EXPECT_TRUE(HardwareEncoderRuntimePresent(ffmpeg, "hevc_nvenc"));
    EXPECT_FALSE(HardwareEncoderRuntimePresent(ffmpeg, "h264_qsv"));
    EXPECT_EQ((std::vector<std::string>{"h264_nvenc", "hevc_nvenc"}), FindWorkingHardwareEncoders(ffmpeg));
    EXPECT_TRUE(Logged("硬件编码器 h264_qsv 不可用：没有 libmfxhw64.dll"));
    DetectHardwareEncoders();
    ASSERT_TRUE(HardwareEncodersDetected());
    ASSERT_EQ((std::vector<std::string>{"h264_nvenc", "hevc_nvenc"}), WorkingHardwareEncoders());

    const std::vector<std::string> sources = MakeTree({"card.avi", "refused.avi", "plain.avi"});
    ASSERT_TRUE(WriteDirectives(sources[1], "convert-refuse=h264_nvenc\n"));
    GetAppConfig()->hwencode = 1;
    Import({sources[0], sources[1]});
    ConvertAll(APPCONFIG::kOutputPlaceFolder);
    auto ends = Ends();
    ASSERT_EQ(2u, ends.size());
    EXPECT_EQ(2u, sink_->Records(UM_CONVERT_BEGIN).size() - 1) << "one begin per item and one for the run";
    const std::string card = ReadWholeFile(ends[sources[0]].outputPath);
    EXPECT_NE(std::string::npos, card.find("-c:v h264_nvenc -preset fast -rc vbr -cq 23 -b:v 0 -c:a aac")) << card;
    EXPECT_EQ(ConvertOutcome::kSucceeded, ends[sources[1]].outcome) << ends[sources[1]].failureText;
    const std::string software = ReadWholeFile(ends[sources[1]].outputPath);
    EXPECT_NE(std::string::npos, software.find("-c:v libx264 -preset fast -crf 23")) << software;
    EXPECT_EQ(output_.File("refused.MP4"), ends[sources[1]].outputPath);
    EXPECT_TRUE(
        Logged("硬件编码失败（Error initializing output stream 0:0 -- Error while opening encoder），"
               "改用软件编码重新转换：" +
               sources[1]));
    EXPECT_FALSE(
        Logged("硬件编码失败（Error initializing output stream 0:0 -- Error while opening encoder），"
               "改用软件编码重新转换：" +
               sources[0]));

    // Switched off, the software encoder is used although the card works.
    GetAppConfig()->hwencode = 0;
    Import({sources[2]});
    ConvertAll(APPCONFIG::kOutputPlaceFolder);
    const std::string plain = ReadWholeFile(Rows()[2]->outputPath);
    EXPECT_NE(std::string::npos, plain.find("-c:v libx264")) << plain;
    EXPECT_EQ(std::string::npos, plain.find("nvenc")) << plain;
}

TEST(HardwareEncodeArgsTest, SoftwareEncoderSwappedWithEquivalentQuality) {
    const std::string h264 = "-c:v libx264 -preset fast -crf 23 -profile:v high -pix_fmt yuv420p -c:a aac -b:a 128k";
    struct Case {
        std::string args;
        std::vector<std::string> working;
        std::string expected;
    } const cases[] = {
        {h264,
         {"h264_nvenc", "h264_qsv"},
         "-c:v h264_nvenc -preset fast -rc vbr -cq 23 -b:v 0 -profile:v high -pix_fmt yuv420p -c:a aac -b:a 128k"},
        {h264,
         {"hevc_nvenc", "h264_qsv"},
         "-c:v h264_qsv -preset fast -global_quality 23 -profile:v high -pix_fmt nv12 -c:a aac -b:a 128k"},
        {h264,
         {"h264_amf"},
         "-c:v h264_amf -quality speed -rc cqp -qp_i 23 -qp_p 23 -profile:v high -pix_fmt yuv420p -c:a aac -b:a 128k"},
        // Media Foundation: the card's encoder, not Windows' software one; a profile by number.
        {h264,
         {"h264_mf"},
         "-c:v h264_mf -hw_encoding 1 -rate_control quality -quality 55 -profile:v 100 -pix_fmt yuv420p -c:a aac "
         "-b:a 128k"},
        {"-c:v libx265 -preset slow -crf 28 -profile:v main", {"h264_nvenc", "hevc_mf"},
         "-c:v hevc_mf -hw_encoding 1 -rate_control quality -quality 45"},
        {"-vcodec libx265 -preset veryslow -crf 28 -x265-params log-level=error -tune grain",
         {"h264_nvenc", "hevc_nvenc"},
         "-vcodec hevc_nvenc -preset slow -rc vbr -cq 28 -b:v 0"},
        {"-c:v libx264 -preset ultrafast -b:v 2M", {"h264_qsv"}, "-c:v h264_qsv -preset veryfast -b:v 2M"},
        {"-c:v libx264 -crf 20 -b:v 4M", {"h264_nvenc"}, "-c:v h264_nvenc -rc vbr -cq 20 -b:v 4M"},
        // Nothing to do: not an H.264/HEVC software encode, or no card for its family.
        {"-c:v mpeg4 -q:v 5", {"h264_nvenc"}, ""},
        {"-c:v libx265 -crf 28", {"h264_nvenc"}, ""},
        {h264, {}, ""},
        {"", {"h264_nvenc"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, HardwareEncodeArgs(c.args, c.working)) << c.args;
}

TEST(HardwareEncodersTest, EncoderReportNamesTheCandidatesItCarries) {
    const std::string report =
        "Encoders:\r\n"
        " V..... = Video\r\n"
        " ------\r\n"
        " V..... libx264              libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 (codec h264)\r\n"
        " V..... hevc_amf             AMD AMF HEVC encoder (codec hevc)\r\n"
        " V..... h264_nvenc           NVIDIA NVENC H.264 encoder (codec h264)\r\n"
        " V..... nvenc_h264           NVIDIA NVENC H.264 encoder (codec h264)\r\n"
        " A..... h264_qsv             not a video row\r\n"
        " V..... hevc_mf              HEVC via MediaFoundation (codec hevc)\r\n"
        " V..... h264_mf              H264 via MediaFoundation (codec h264)\r\n"
        " V..... h264_qsv\n";
    EXPECT_EQ((std::vector<std::string>{"h264_nvenc", "h264_qsv", "h264_mf", "hevc_amf", "hevc_mf"}),
              ParseEncoderReport(report));
    EXPECT_TRUE(ParseEncoderReport("").empty());
}

}  // namespace
