// The media probe: the report parsers, and the loader against the fake tool and the sink.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "AppConfig.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "MediaProbe.h"
#include "ProbePool.h"
#include "ProcessRunner.h"
#include "UniqueHandle.h"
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
        {"last line without line feed",
         "  Duration: 00:00:05.00\n    Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps", "00:00:05", ""},
        {"carriage return stays in the line", "Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps\r\n", "00:00:10",
         "640x360"},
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

// Waits until the item's probe has started.
bool PumpUntilRunning(const std::weak_ptr<MediaItem>& held) {
    for (int i = 0; i < 1000; ++i) {
        MediaItemRef item = held.lock();
        if (!item) return false;
        if (item->probeState.load() == ProbeState::kRunning) return true;
        Sleep(10);
    }
    return false;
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
    static std::string TmpOf(const std::string& picture) { return picture.substr(0, picture.size() - 4) + ".tmp"; }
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

    // Destroying the item deletes its picture and every other picture file made for it. The
    // probe worker lets go of it just after its report; the list's reference is the last.
    std::weak_ptr<MediaItem> held = probed[0].itemRef;
    for (int i = 0; i < 500 && held.use_count() > 1; ++i) Sleep(10);
    MediaItem* item = probed[0].item;
    std::string bitmap = picture.substr(0, picture.size() - 4) + ".bmp";
    ASSERT_TRUE(WriteTextFile(bitmap, "BM"));
    item->pictureFiles.push_back(bitmap);
    sink_->RunOnWindowThread([&] { EXPECT_TRUE(RemoveItem(item)); });
    EXPECT_TRUE(held.expired());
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

TEST_F(ProbeTest, ARemovedItemLivesUntilItsRunningProbeHasReported) {
    std::string clip = source_.File("slow.mp4");
    ASSERT_TRUE(WriteTextFile(clip, "x"));
    ASSERT_TRUE(WriteDirectives(clip, "probe-sleep=1500\n"));
    Import({clip});
    std::weak_ptr<MediaItem> held = sink_->Records(UM_ITEM_ADDED)[0].itemRef;
    ASSERT_TRUE(PumpUntilRunning(held));
    sink_->RunOnWindowThread([&] { EXPECT_NE(nullptr, RemoveItem(held.lock().get())); });
    EXPECT_EQ(0u, ItemCount());
    EXPECT_FALSE(held.expired()) << "the running probe holds it";
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 20000));
    for (int i = 0; i < 200 && !held.expired(); ++i) Sleep(10);
    EXPECT_TRUE(held.expired()) << "freed once its report was handled";
}

// A pool of its own with one worker, fed by hand, shows the order of the probes.
class ProbePoolTest : public EngineFixture {
protected:
    ProbePoolTest() : EngineFixture(Tool::kFake) {}
    std::vector<MediaItemRef> ImportRows(int count, const std::string& firstDirectives) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(source_.File("p" + std::to_string(i) + ".mp4"));
            EXPECT_TRUE(WriteTextFile(files.back(), "x"));
        }
        EXPECT_TRUE(WriteDirectives(files[0], firstDirectives));
        Import(files);
        std::vector<MediaItemRef> rows;
        auto list = LockItemList();
        for (MediaItem* row : list->rows) rows.push_back(row->shared_from_this());
        return rows;
    }
    static void Load(const MediaItemRef& item, const std::string& ffmpegPath) { MediaLoader(item.get(), ffmpegPath); }
    std::vector<std::string> ProbedNames() {
        std::vector<std::string> names;
        for (const SinkRecord& record : sink_->Records(UM_ITEM_PROBED)) names.push_back(record.item->fileName);
        return names;
    }
    TempFolder source_;
};

TEST_F(ProbePoolTest, ProbesRunInListOrderAndARemovedRowsQueuedProbeNeverRuns) {
    std::vector<MediaItemRef> rows = ImportRows(6, "probe-sleep=800\n");
    ProbePool pool(1, Load);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    std::weak_ptr<MediaItem> removed = rows[3];
    sink_->RunOnWindowThread([&] { RemoveItem(rows[3].get()); });
    rows.clear();
    EXPECT_TRUE(removed.expired()) << "dropped from the queue and freed at once";
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 5, 30000));
    Sleep(300);
    EXPECT_EQ((std::vector<std::string>{"p0.mp4", "p1.mp4", "p2.mp4", "p4.mp4", "p5.mp4"}), ProbedNames());
    EXPECT_EQ(1, pool.PeakRunning());
}

TEST_F(ProbePoolTest, RowsOnScreenAreBumpedAheadKeepingTheirOrder) {
    std::vector<MediaItemRef> rows = ImportRows(6, "probe-sleep=800\n");
    ProbePool pool(1, Load);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    pool.Bump({rows[5].get(), rows[4].get(), rows[0].get()});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 6, 30000));
    EXPECT_EQ((std::vector<std::string>{"p0.mp4", "p4.mp4", "p5.mp4", "p1.mp4", "p2.mp4", "p3.mp4"}), ProbedNames());
}

TEST_F(ProbePoolTest, ManyItemsRunOnNoMoreWorkersThanThePoolHas) {
    std::vector<MediaItemRef> rows = ImportRows(40, "");
    ProbePool pool(3, Load);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, rows.size(), 60000));
    EXPECT_EQ(3, pool.Workers());
    EXPECT_LE(pool.PeakRunning(), 3);
    EXPECT_GE(pool.PeakRunning(), 2);
    // Done once each report has been handled, which the last one may just be.
    auto allDone = [&] {
        return std::all_of(rows.begin(), rows.end(),
                           [](const MediaItemRef& row) { return row->probeState.load() == ProbeState::kDone; });
    };
    for (int i = 0; i < 500 && !allDone(); ++i) Sleep(10);
    EXPECT_TRUE(allDone());
}

// The workers run the converter the window named when it queued the probes; they never read
// the settings, which only the window thread may (here another folder by the time they run).
TEST_F(ProbePoolTest, WorkersProbeWithTheConverterTheyWereGivenAndReadNoSettings) {
    std::vector<MediaItemRef> rows = ImportRows(3, "probe-sleep=800\n");
    const long offThreadReads = SettingsReadsOffTheirThread();
    ProbePool pool(1, Load);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    APPCONFIG* config = GetAppConfig();
    const std::string programFolder = config->programFolder;
    config->programFolder = source_.File("no converter here\\");
    const bool probed = sink_->WaitForCount(UM_ITEM_PROBED, rows.size(), 30000);
    config->programFolder = programFolder;
    ASSERT_TRUE(probed);
    for (const MediaItemRef& row : rows) EXPECT_EQ("00:01:05", row->duration) << row->fileName;
    EXPECT_EQ(offThreadReads, SettingsReadsOffTheirThread());
}

// What follows the tool's part (the picture, the report) is the finishing thread's: while one
// item's finish is held up, the worker has already run the tools of the next ones, and the
// held-up item is still reported first.
TEST_F(ProbePoolTest, AWorkerGoesOnToTheNextToolWhileAnItemIsBeingFinished) {
    std::vector<MediaItemRef> rows = ImportRows(3, "");
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> toolsRun{0};
    auto probe = [&](const MediaItemRef& item, const std::string& ffmpegPath) {
        ProbeItem(item.get(), ffmpegPath);
        ++toolsRun;
    };
    auto finish = [&](const MediaItemRef& item) {
        if (item == rows[0]) WaitForSingleObject(release.Get(), 30000);
        FinishProbedItem(item.get());
    };
    ProbePool pool(1, probe, finish);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    for (int i = 0; i < 3000 && toolsRun.load() < 3; ++i) Sleep(10);
    EXPECT_EQ(3, toolsRun.load()) << "every tool ran while the first item's finish was held up";
    EXPECT_EQ(0u, sink_->Records(UM_ITEM_PROBED).size());
    EXPECT_EQ(ProbeState::kRunning, rows[0]->probeState.load()) << "done only once reported";
    SetEvent(release.Get());
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, rows.size(), 30000));
    EXPECT_EQ((std::vector<std::string>{"p0.mp4", "p1.mp4", "p2.mp4"}), ProbedNames());
    EXPECT_EQ("00:01:05", rows[2]->duration);
}

TEST_F(ProbePoolTest, AProbeThatRunsTooLongIsEndedAndCountsAsUnreadable) {
    std::vector<MediaItemRef> rows = ImportRows(2, "probe-sleep=30000\n");
    SetProbeTimeLimit(1500);
    ProbePool pool(2, Load);
    for (const MediaItemRef& row : rows) pool.Queue(row, GetFfmpegPath());
    const bool probed = sink_->WaitForCount(UM_ITEM_PROBED, 2, 20000);
    SetProbeTimeLimit(kProbeTimeLimitMs);
    ASSERT_TRUE(probed);
    EXPECT_TRUE(rows[0]->probeTimedOut);
    EXPECT_EQ("00:00:10", rows[0]->duration);
    EXPECT_FALSE(rows[1]->probeTimedOut);
    EXPECT_EQ("00:01:05", rows[1]->duration);
}

}  // namespace
