// The person's conversion choices as arguments: the frame a source gets when it may not grow,
// and the audio and subtitle tracks an output keeps, by output format and source tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameSize.h"
#include "KeptStreams.h"

namespace {

TEST(FrameSizeTest, ParsesOnlyWholeSizes) {
    const struct {
        const char* text;
        int width, height;
    } table[] = {
        {"1280x720", 1280, 720}, {" 640 X 360 ", 640, 360}, {"16384x16384", 16384, 16384},
        {"16385x720", 0, 0},     {"0x720", 0, 0},           {"1280x", 0, 0},
        {"x720", 0, 0},          {"192kbps", 0, 0},         {"", 0, 0},
        {"1280x720x3", 0, 0},    {"-1280x720", 0, 0},       {"99999999999999999999x1", 0, 0},
    };
    for (const auto& row : table) {
        const FrameSize size = ParseFrameSize(row.text);
        EXPECT_EQ(row.width, size.width) << row.text;
        EXPECT_EQ(row.height, size.height) << row.text;
    }
    EXPECT_EQ("1280x720", FrameSizeText(ParseFrameSize("1280X720")));
    EXPECT_EQ("", FrameSizeText(FrameSize()));
}

TEST(FrameSizeTest, ASourceShrinksToFitAndNeverGrows) {
    const struct {
        FrameSize source, frame;
        bool fits;
        FrameSize fitted;
    } table[] = {
        {{320, 180}, {1280, 720}, true, {320, 180}},     // smaller: its own size
        {{321, 181}, {1280, 720}, true, {320, 180}},     // made even
        {{1280, 720}, {1280, 720}, true, {1280, 720}},   // exactly the frame
        {{1920, 1080}, {640, 360}, false, {640, 360}},   // same shape, scaled down
        {{1000, 1000}, {1280, 720}, false, {720, 720}},  // too tall: the height decides
        {{640, 800}, {1280, 720}, false, {576, 720}},    // portrait
        {{4000, 100}, {640, 360}, false, {640, 16}},     // the width decides
        {{3, 3}, {1, 1}, false, {2, 2}},                 // never below 2
        {{0, 0}, {1280, 720}, false, {0, 0}},            // unknown source
        {{320, 180}, {0, 0}, false, {0, 0}},             // no frame
    };
    for (const auto& row : table) {
        const std::string name = FrameSizeText(row.source) + " in " + FrameSizeText(row.frame);
        EXPECT_EQ(row.fits, FitsWithin(row.source, row.frame)) << name;
        const FrameSize fitted = FitWithin(row.source, row.frame);
        EXPECT_EQ(FrameSizeText(row.fitted), FrameSizeText(fitted)) << name;
    }
}

TEST(KeptStreamsTest, SubtitleCodecsComeFromTheFirstInputOnly) {
    const std::string report =
        "Input #0, matroska,webm, from 'a.mkv':\r\n"
        "  Duration: 00:00:02.02, start: 0.000000, bitrate: 318 kb/s\r\n"
        "  Stream #0:0: Video: h264 (High), yuv420p, 320x180 [SAR 1:1 DAR 16:9], 25 fps\r\n"
        "  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, mono, fltp (default)\r\n"
        "  Stream #0:2(eng): Subtitle: subrip (default)\n"
        "  Stream #0:3(ger): Subtitle: mov_text (tx3g / 0x67337874), 0 kb/s\n"
        "  Stream #0:4: Subtitle: hdmv_pgs_subtitle\n"
        "Output #0, matroska, to 'b.mkv':\n"
        "  Stream #0:2: Subtitle: ass\n";
    EXPECT_EQ((std::vector<std::string>{"subrip", "mov_text", "hdmv_pgs_subtitle"}), SubtitleCodecsOf(report));
    EXPECT_TRUE(SubtitleCodecsOf("No such file or directory\n").empty());
    EXPECT_TRUE(SubtitleCodecsOf("").empty());
}

TEST(KeptStreamsTest, ArgumentsByFormatChoiceAndSourceTracks) {
    const std::vector<std::string> textAndPicture = {"subrip", "dvd_subtitle", "mov_text"};
    const struct {
        const char* format;
        bool allAudio, keepSubtitles;
        std::vector<std::string> subtitles;
        const char* args;
    } table[] = {
        {"MKV", false, false, textAndPicture, ""},
        {"MKV", true, false, textAndPicture, "-map 0:v:0? -map 0:a?"},
        {"mkv", true, false, {}, "-map 0:v:0? -map 0:a?"},
        {"MP4", true, false, {}, "-map 0:v:0? -map 0:a?"},
        {"AVI", true, true, textAndPicture, "-map 0:v:0? -map 0:a?"},  // AVI stores no subtitles
        // Single-track formats keep today's one track.
        {"MP3", true, false, {}, ""},
        {"FLV", true, false, {}, ""},
        {"WAV", true, true, textAndPicture, ""},
        // Matroska stores SubRip and DVD pictures as they are; mov_text it cannot.
        {"MKV", false, true, textAndPicture,
         "-map 0:v:0? -map 0:a:0? -map 0:s:0 -c:s:0 copy -map 0:s:1 -c:s:1 copy -nosn"},
        {"MKV",
         true,
         true,
         {"subrip", "ass"},
         "-map 0:v:0? -map 0:a? -map 0:s:0 -c:s:0 copy -map 0:s:1 -c:s:1 copy -nosn"},
        // MP4 stores only its own timed text; the output index counts kept tracks only.
        {"MP4", false, true, textAndPicture, "-map 0:v:0? -map 0:a:0? -map 0:s:2 -c:s:0 copy -nosn"},
        {"MOV", false, true, {"subrip"}, ""},
        {"MKV", false, true, {}, ""},
        {"", true, true, textAndPicture, ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.args, KeptStreamArgs(row.format, row.allAudio, row.keepSubtitles, row.subtitles))
            << row.format << " audio " << row.allAudio << " subtitles " << row.keepSubtitles;
    }
    EXPECT_TRUE(FormatHoldsSubtitles("mkv"));
    EXPECT_TRUE(FormatHoldsSubtitles("M4V"));
    EXPECT_FALSE(FormatHoldsSubtitles("AVI"));
    EXPECT_TRUE(FormatHoldsAudioTracks("Mp4"));
    EXPECT_FALSE(FormatHoldsAudioTracks("M4A"));
}

}  // namespace
