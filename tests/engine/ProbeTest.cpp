// The media probe: the report parsers, and the loader against the fake tool and the sink.
#include <windows.h>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "ItemList.h"
#include "MediaProbe.h"
#include "WindowMessages.h"

namespace {

struct ReportCase {
    const char* name;
    std::string report;
    std::string duration;
    std::string resolution;
};

const std::string kVideoLine =
    "Stream #0:0(und): Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 1205 kb/s, 25 fps, 25 tbr, 12800 "
    "tbn, 50 tbc (default)\n";

TEST(ProbeParseTest, ReportTable) {
    const std::vector<ReportCase> table = {
        {"worked duration", "  Duration: 00:03:25.04, start: 0.000000, bitrate: 1416 kb/s\n", "00:03:25", ""},
        {"worked video line", kVideoLine, "00:00:10", "1280x720"},
        {"N/A duration", "  Duration: N/A, start: 0.000000\n", "N/A, sta", ""},
        {"fewer than eight after", "junk Duration: 00:0", "00:0", ""},
        {"nothing after", "Duration: ", "", ""},
        {"no marker", "", "00:00:10", ""},
        {"marker case matters", "duration: 00:01:00.00\nvideo: h264, 640x480,\n", "00:00:10", ""},
        {"two video streams: the first decides",
         "  Duration: 00:00:05.00, start\n    Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps\n"
         "    Stream #0:1: Video: mjpeg, yuvj420p, 1920x1080, 90k tbr\n",
         "00:00:05", "640x360"},
        {"last line without line feed", "  Duration: 00:00:05.00\n    Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps",
         "00:00:05", ""},
        {"carriage return stays in the line",
         "Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps\r\n", "00:00:10", "640x360"},
        {"codec tag with an x",
         "Stream #0:0(und): Video: h264 (High 4:4:4 Predictive) (avc1 / 0x31637661), yuv444p, 640x360 [SAR 1:1 DAR "
         "16:9], 45 kb/s, 25 fps\r\n",
         "00:00:10", "640x360"},
        {"no x at all", "Stream #0:0: Video: mpeg4, yuv420p, 25 fps\n", "00:00:10", ""},
        {"no comma after the last x", "Stream #0:0: Video: h264, yuv420p, 640x360\n", "00:00:10", ""},
        {"no comma before the frame size", "Stream #0:0: Video: 640x360, 25 fps\n", "00:00:10", ""},
        {"size without blank after", "Stream #0:0: Video: h264,320x240,25 fps\n", "00:00:10", "320x240"},
        {"whatever stands between the commas", "Stream #0:0: Video: h264, ,x, 25 fps\n", "00:00:10", "x"},
    };
    for (const ReportCase& c : table) {
        EXPECT_EQ(c.duration, ParseDuration(c.report)) << c.name;
        EXPECT_EQ(c.resolution, ParseVideoResolution(c.report)) << c.name;
    }
}

class ProbeTest : public EngineFixture {
protected:
    explicit ProbeTest(Tool tool = Tool::kFake) : EngineFixture(tool, LoaderOptions()) {}
    static SinkWindow::Options LoaderOptions() {
        SinkWindow::Options options;
        options.startLoaders = true;
        return options;
    }
    std::vector<SinkRecord> ImportAndProbe(const std::vector<std::string>& files) {
        Import(files);
        EXPECT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, files.size(), 60000));
        return sink_->Records(UM_ITEM_PROBED);
    }
    static std::string TmpOf(const std::string& picture) {
        return picture.substr(0, picture.size() - 4) + ".tmp";
    }
    TempFolder source_;
};

TEST_F(ProbeTest, ReportPictureAndCleanUp) {
    std::string clip = source_.File("my clip.mp4");
    ASSERT_TRUE(WriteTextFile(clip, "not really media"));
    auto probed = ImportAndProbe({clip});
    ASSERT_EQ(1u, probed.size());
    EXPECT_EQ(0u, probed[0].wParam);
    EXPECT_EQ("00:01:05", probed[0].duration);
    EXPECT_EQ("640x360", probed[0].videoSize);
    const std::string picture = probed[0].thumbPath;
    EXPECT_EQ(0, _stricmp(picture.substr(picture.size() - 4).c_str(), ".jpg"));
    EXPECT_NE(std::string::npos, picture.find("\\PRE"));
    EXPECT_EQ("FAKEPICTURE", ReadWholeFile(picture));
    EXPECT_FALSE(FileExists(TmpOf(picture))) << "the empty file of the name draw is gone";

    // Destroying the item deletes its picture and every other picture file made for it.
    MediaItem* item = probed[0].item;
    std::string bitmap = picture.substr(0, picture.size() - 4) + ".bmp";
    ASSERT_TRUE(WriteTextFile(bitmap, "BM"));
    item->pictureFiles.push_back(bitmap);
    sink_->RunOnWindowThread([&] { EXPECT_TRUE(RemoveItem(item)); });
    EXPECT_FALSE(FileExists(picture));
    EXPECT_FALSE(FileExists(bitmap));
}

TEST_F(ProbeTest, ReportOnStandardOutputAndFromAFile) {
    std::string clip = source_.File("audio only.m4a");
    ASSERT_TRUE(WriteTextFile(clip, "x"));
    ASSERT_TRUE(WriteDirectives(clip, "report-file=1\nreport-stdout=1\n"));
    ASSERT_TRUE(WriteTextFile(clip + ".report",
                              "  Duration: 00:00:42.50, start: 0.000000\n    Stream #0:0: Audio: aac, 44100 Hz\n"));
    auto probed = ImportAndProbe({clip});
    ASSERT_EQ(1u, probed.size());
    EXPECT_EQ("00:00:42", probed[0].duration);
    EXPECT_EQ("", probed[0].videoSize);
}

TEST_F(ProbeTest, ManyLoadersAtOnceGetPicturesOfTheirOwn) {
    std::vector<std::string> clips;
    for (int i = 0; i < 24; ++i) {
        clips.push_back(source_.File("c" + std::to_string(i) + ".mp4"));
        ASSERT_TRUE(WriteTextFile(clips.back(), "x"));
    }
    auto probed = ImportAndProbe(clips);
    std::set<std::string> pictures;
    for (const SinkRecord& record : probed) {
        pictures.insert(record.thumbPath);
        EXPECT_FALSE(FileExists(TmpOf(record.thumbPath)));
    }
    EXPECT_EQ(clips.size(), pictures.size());
    ResetItemList(*sink_);
    for (const std::string& picture : pictures) EXPECT_FALSE(FileExists(picture));
}

TEST_F(ProbeTest, NoPictureFromTheToolLeavesNothingBehind) {
    std::string clip = source_.File("broken.mp4");
    ASSERT_TRUE(WriteTextFile(clip, "x"));
    ASSERT_TRUE(WriteDirectives(clip, "picture-none=1\n"));
    auto probed = ImportAndProbe({clip});
    ASSERT_EQ(1u, probed.size());
    std::string picture = probed[0].thumbPath;
    EXPECT_FALSE(FileExists(TmpOf(picture)));
    ResetItemList(*sink_);
    EXPECT_FALSE(FileExists(picture));
}

class MissingToolProbeTest : public ProbeTest {
protected:
    MissingToolProbeTest() : ProbeTest(Tool::kMissing) {}
};

TEST_F(MissingToolProbeTest, DefaultDurationNoSizeAndStillReported) {
    std::string clip = source_.File("clip.mp4");
    ASSERT_TRUE(WriteTextFile(clip, "x"));
    EXPECT_EQ("", ProbeMedia(clip));
    auto probed = ImportAndProbe({clip});
    ASSERT_EQ(1u, probed.size());
    EXPECT_EQ("00:00:10", probed[0].duration);
    EXPECT_EQ("", probed[0].videoSize);
    EXPECT_FALSE(probed[0].thumbPath.empty());
    EXPECT_FALSE(FileExists(TmpOf(probed[0].thumbPath)));
    EXPECT_EQ(0u, ReadWholeFile(probed[0].thumbPath).size());
    ResetItemList(*sink_);
    EXPECT_FALSE(FileExists(probed[0].thumbPath));
}

TEST_F(ProbeTest, PendingProbeKeepsTheItem) {
    std::string clip = source_.File("slow.mp4");
    ASSERT_TRUE(WriteTextFile(clip, "x"));
    ASSERT_TRUE(WriteDirectives(clip, "probe-sleep=1500\n"));
    Import({clip});
    MediaItem* item = sink_->Records(UM_ITEM_ADDED)[0].item;
    bool removed = true;
    sink_->RunOnWindowThread([&] { removed = RemoveItem(item); });
    EXPECT_FALSE(removed);
    size_t kept = 0;
    sink_->RunOnWindowThread([&] { kept = ClearItems(); });
    EXPECT_EQ(1u, kept);
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 20000));
}

}  // namespace
