// How many times the import's probe starts the real converter for one file, and that the row
// gets what the probe's and the picture's own command lines give when each runs by itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FileSystem.h"
#include "MediaProbe.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

class ProbeStartsTest : public EngineFixture {
protected:
    ProbeStartsTest() : EngineFixture(Tool::kReal, LoaderOptions()) {}
    static SinkWindow::Options LoaderOptions() {
        SinkWindow::Options options;
        options.startLoaders = true;
        return options;
    }
    void SetUp() override {
        // Every start goes through the process runner as before; the runner only counts them.
        SetProbeToolRunner([this](const std::string& commandLine, DWORD limitMs, bool captureOutput) {
            ++starts_;
            return RunProbeToolProcess(commandLine, limitMs, captureOutput);
        });
    }
    void TearDown() override { SetProbeToolRunner(nullptr); }

    std::atomic<int> starts_{0};
    TempFolder media_;
};

struct StartsCase {
    const char* name;
    const char* file;
    std::string inputs;  // lavfi arguments for the real tool; empty: the file holds junk
    int fewest, most;    // starts of the converter for the file's probe
    bool picture;        // a first-frame picture is written
};

TEST_F(ProbeStartsTest, OneStartForWhatTheToolOpensAtMostTwoForTheRest) {
    const std::vector<StartsCase> table = {
        {"video with sound", "clip.mp4", TestClip(2, "320x240"), 1, 1, true},
        {"video without sound", "silent.mkv", "-f lavfi -i testsrc=duration=2:size=176x144:rate=25", 1, 1, true},
        {"audio in MP4", "tone.m4a", "-f lavfi -i sine=duration=2 -c:a aac", 1, 1, false},
        {"audio in MP3", "tone.mp3", "-f lavfi -i sine=duration=2", 1, 1, false},
        {"not media", "junk.mp4", "", 1, 2, false},
    };
    for (const StartsCase& c : table) {
        const std::string path = media_.File(c.file);
        if (c.inputs.empty()) {
            ASSERT_TRUE(WriteTextFile(path, "this is no media file")) << c.name;
        } else {
            std::string why;
            ASSERT_TRUE(GenerateMedia(c.inputs, path, &why)) << why;
        }
        // What the two command lines give, each run by itself as the probe ran them before.
        const std::string report = ProbeMedia(path);
        const std::string ownPicture = GrabThumbnail(path);
        starts_ = 0;

        ResetItemList(*sink_);
        sink_->Clear();
        Import({path});
        ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 60000)) << c.name;
        const SinkRecord probed = sink_->Records(UM_ITEM_PROBED)[0];
        EXPECT_GE(starts_.load(), c.fewest) << c.name;
        EXPECT_LE(starts_.load(), c.most) << c.name;
        EXPECT_EQ(ParseDuration(report), probed.duration) << c.name;
        EXPECT_EQ(ParseVideoResolution(report), probed.videoSize) << c.name;
        EXPECT_EQ(c.inputs.empty(), probed.item->probeUnreadable) << c.name;
        const std::string picture = ReadExactFile(probed.thumbPath);
        EXPECT_EQ(ReadExactFile(ownPicture), picture) << c.name << ": the same first frame, byte for byte";
        EXPECT_EQ(c.picture, picture.size() > 100) << c.name;
        DeleteFileW(Utf8ToWide(ownPicture).c_str());
    }
}

}  // namespace
