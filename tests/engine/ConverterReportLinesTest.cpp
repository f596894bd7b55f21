// The report lines of both converter builds the program has shipped, through every parser that
// reads them: the 2018 build (N-92722) and ffmpeg 5.1.9, each run on the same generated files
// (two seconds of testsrc and sine). 5.1 indents stream lines by two blanks instead of four,
// puts the container's stream id in brackets before the language ("#0:0[0x1](und)"), adds
// "progressive" to the pixel format and drops the "tbc" figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConvertReport.h"
#include "HardwareEncoders.h"
#include "MediaProbe.h"
#include "OutputCheck.h"

namespace {

struct ProbeCase {
    const char* name;
    std::string report;
    std::string duration;   // ParseDuration
    std::string frameSize;  // ParseVideoResolution
    double seconds;         // the input's duration as the output check reads it
    bool video;
    bool audio;
};

const char kNoOutput[] = "At least one output file must be specified\r\n";

std::string Mp4Header(const char* file) {
    return std::string("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '") + file +
           "':\r\n  Metadata:\r\n    major_brand     : isom\r\n    minor_version   : 512\r\n";
}

TEST(ConverterReportLinesTest, ProbeReportsOfBothBuilds) {
    const std::vector<ProbeCase> table = {
        {"2018: H.264 and AAC in MP4",
         Mp4Header("h264.mp4") +
             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 145 kb/s\r\n"
             "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709), 640x360 [SAR 1:1 DAR "
             "16:9], 62 kb/s, 25 fps, 25 tbr, 12800 tbn, 50 tbc (default)\r\n"
             "    Metadata:\r\n      handler_name    : VideoHandler\r\n"
             "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)\r\n" +
             kNoOutput,
         "00:00:02", "640x360", 2.00, true, true},
        {"5.1.9: H.264 and AAC in MP4, stream ids and colour words",
         Mp4Header("h264.mp4") +
             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 145 kb/s\r\n"
             "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
             "640x360 [SAR 1:1 DAR 16:9], 62 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n"
             "    Metadata:\r\n      handler_name    : VideoHandler\r\n      vendor_id       : [0][0][0][0]\r\n"
             "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s "
             "(default)\r\n" +
             kNoOutput,
         "00:00:02", "640x360", 2.00, true, true},
        {"2018: HEVC with an x in its tag",
         Mp4Header("hevc.mp4") +
             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 133 kb/s\r\n"
             "    Stream #0:0(und): Video: hevc (Rext) (hev1 / 0x31766568), gbrp(pc, gbr/unknown/unknown, "
             "progressive), 640x360 [SAR 1:1 DAR 16:9], 41 kb/s, 25 fps, 25 tbr, 12800 tbn, 25 tbc (default)\r\n"
             "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)\r\n" +
             kNoOutput,
         "00:00:02", "640x360", 2.00, true, true},
        {"5.1.9: HEVC with an x in its tag",
         Mp4Header("hevc.mp4") +
             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 133 kb/s\r\n"
             "  Stream #0:0[0x1](und): Video: hevc (Rext) (hev1 / 0x31766568), gbrp(pc, gbr/unknown/unknown, "
             "progressive), 640x360 [SAR 1:1 DAR 16:9], 41 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n"
             "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s "
             "(default)\r\n" +
             kNoOutput,
         "00:00:02", "640x360", 2.00, true, true},
        {"2018: audio only",
         "Input #0, mp3, from 'audio.mp3':\r\n  Metadata:\r\n    encoder         : Lavf58.24.101\r\n"
         "  Duration: 00:00:02.04, start: 0.025057, bitrate: 64 kb/s\r\n"
         "    Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\r\n" +
             std::string(kNoOutput),
         "00:00:02", "", 2.04, false, true},
        {"5.1.9: audio only",
         "Input #0, mp3, from 'audio.mp3':\r\n  Metadata:\r\n    encoder         : Lavf59.27.100\r\n"
         "  Duration: 00:00:02.04, start: 0.025057, bitrate: 64 kb/s\r\n"
         "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\r\n" +
             std::string(kNoOutput),
         "00:00:02", "", 2.04, false, true},
        {"2018: Matroska with a sample aspect other than 1:1",
         "Input #0, matroska,webm, from 'sar.mkv':\r\n"
         "  Duration: 00:00:02.00, start: 0.000000, bitrate: 493 kb/s\r\n"
         "    Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p(tv, progressive), 640x360 [SAR 4:3 DAR 64:27], "
         "25 fps, 25 tbr, 1k tbn, 25 tbc\r\n"
         "    Stream #0:1: Audio: vorbis, 44100 Hz, mono, fltp\r\n" +
             std::string(kNoOutput),
         "00:00:02", "640x360", 2.00, true, true},
        {"5.1.9: Matroska with a sample aspect other than 1:1",
         "Input #0, matroska,webm, from 'sar.mkv':\r\n"
         "  Duration: 00:00:02.00, start: 0.000000, bitrate: 493 kb/s\r\n"
         "  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p(tv, progressive), 640x360 [SAR 4:3 DAR 64:27], "
         "25 fps, 25 tbr, 1k tbn\r\n"
         "    Metadata:\r\n      DURATION        : 00:00:02.003000000\r\n"
         "  Stream #0:1: Audio: vorbis, 44100 Hz, mono, fltp\r\n" +
             std::string(kNoOutput),
         "00:00:02", "640x360", 2.00, true, true},
        {"2018: MPEG program stream, hexadecimal stream ids",
         "Input #0, mpeg, from 'vob.vob':\r\n"
         "  Duration: 00:00:02.01, start: 0.529089, bitrate: 920 kb/s\r\n"
         "    Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, progressive), 640x360 [SAR 1:1 DAR 16:9], "
         "25 fps, 25 tbr, 90k tbn, 50 tbc\r\n"
         "    Stream #0:1[0x1c0]: Audio: mp2, 44100 Hz, mono, s16p, 384 kb/s\r\n" +
             std::string(kNoOutput),
         "00:00:02", "640x360", 2.01, true, true},
        {"5.1.9: MPEG program stream, side data after the video line",
         "Input #0, mpeg, from 'vob.vob':\r\n"
         "  Duration: 00:00:02.01, start: 0.529089, bitrate: 920 kb/s\r\n"
         "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, progressive), 640x360 [SAR 1:1 DAR 16:9], "
         "25 fps, 25 tbr, 90k tbn\r\n"
         "    Side data:\r\n      cpb: bitrate max/min/avg: 0/0/0 buffer size: 49152 vbv_delay: N/A\r\n"
         "  Stream #0:1[0x1c0]: Audio: mp2, 44100 Hz, mono, s16p, 384 kb/s\r\n" +
             std::string(kNoOutput),
         "00:00:02", "640x360", 2.01, true, true},
    };
    for (const ProbeCase& c : table) {
        EXPECT_EQ(c.duration, ParseDuration(c.report)) << c.name;
        EXPECT_EQ(c.frameSize, ParseVideoResolution(c.report)) << c.name;
        const ReportSections sections = ReadReportSections(c.report);
        EXPECT_NEAR(c.seconds, sections.InputSeconds(), 1e-9) << c.name;
        EXPECT_EQ(c.video, sections.InputStreams().video) << c.name;
        EXPECT_EQ(c.audio, sections.InputStreams().audio) << c.name;
        EXPECT_FALSE(sections.OutputStreams().video || sections.OutputStreams().audio) << c.name;
    }
}

// The picture command line's report: the same input part as the probe's, then the picture's
// own output part with a second "Video: " line (the JPEG's mjpeg stream), its progress and the
// tool's complaint about the single file name; for audio the output part says there is no
// stream to write; a file the tool cannot read has no input part at all.
struct PictureRunCase {
    const char* name;
    std::string report;
    bool opened;            // ReportOpenedSource: the one run serves as the probe
    std::string duration;   // ParseDuration of the input part
    std::string frameSize;  // ParseVideoResolution of the input part
    bool video, audio;      // the input part's streams
};

TEST(ConverterReportLinesTest, PictureRunReportsOfBothBuilds) {
    const std::string mp4Input =
        Mp4Header("v.mp4") + "  Duration: 00:00:03.00, start: 0.000000, bitrate: 136 kb/s\r\n";
    const std::string noPattern2018 =
        "[image2 @ 0000000000d2f680] Could not get frame filename number 2 from pattern 'p.jpg' (either set update "
        "or use a pattern like %03d within the filename pattern)\r\nav_interleaved_write_frame(): Invalid argument\r\n"
        "frame=    2 fps=0.0 q=3.3 Lsize=N/A time=00:00:00.08 bitrate=N/A speed=1.62x    \r\n"
        "video:21kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\r\n"
        "Conversion failed!\r\n";
    const std::string noStream = "Output #0, image2, to 'p.jpg':\r\nOutput file #0 does not contain any stream\r\n";
    const std::string unreadable =
        "[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000cd3d80] Format mov,mp4,m4a,3gp,3g2,mj2 detected only with low score "
        "of 1, misdetection possible!\r\n[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000cd3d80] moov atom not found\r\n"
        "bad.mp4: Invalid data found when processing input\r\n";
    const std::vector<PictureRunCase> table = {
        {"2018: H.264 and AAC to a JPEG, the mapping before the output part",
         mp4Input +
             "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 640x360 [SAR 1:1 DAR 16:9], 55 "
             "kb/s, 25 fps, 25 tbr, 12800 tbn, 50 tbc (default)\r\n"
             "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)\r\n"
             "Stream mapping:\r\n  Stream #0:0 -> #0:0 (h264 (native) -> mjpeg (native))\r\n"
             "Press [q] to stop, [?] for help\r\n"
             "Output #0, image2, to 'p.jpg':\r\n"
             "    Stream #0:0(und): Video: mjpeg, yuvj420p(pc), 640x360 [SAR 1:1 DAR 16:9], q=2-31, 200 kb/s, 25 "
             "fps, 25 tbn, 25 tbc (default)\r\n" +
             noPattern2018,
         true, "00:00:03", "640x360", true, true},
        {"5.1.9: H.264 and AAC to a JPEG, scaler warnings before the output part",
         mp4Input +
             "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 640x360 [SAR "
             "1:1 DAR 16:9], 55 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n"
             "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s "
             "(default)\r\n"
             "Stream mapping:\r\n  Stream #0:0 -> #0:0 (h264 (native) -> mjpeg (native))\r\n"
             "Press [q] to stop, [?] for help\r\n"
             "[swscaler @ 00000000060ff100] [swscaler @ 000000000610c0c0] deprecated pixel format used, make sure "
             "you did set range correctly\r\n"
             "Output #0, image2, to 'p.jpg':\r\n"
             "  Stream #0:0(und): Video: mjpeg, yuvj420p(pc, progressive), 640x360 [SAR 1:1 DAR 16:9], q=2-31, "
             "200 kb/s, 25 fps, 25 tbn (default)\r\n"
             "[image2 @ 0000000000da6f80] Cannot write more than one file with the same name. Are you missing the "
             "-update option or a sequence pattern?\r\nConversion failed!\r\n",
         true, "00:00:03", "640x360", true, true},
        {"2018: MP3, no stream for a picture",
         "Input #0, mp3, from 'a.mp3':\r\n  Duration: 00:00:03.03, start: 0.025057, bitrate: 64 kb/s\r\n"
         "    Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\r\n" +
             noStream,
         true, "00:00:03", "", false, true},
        {"5.1.9: AAC in M4A, no stream for a picture",
         Mp4Header("a.m4a") + "  Duration: 00:00:03.00, start: 0.000000, bitrate: 73 kb/s\r\n"
                              "  Stream #0:0[0x1](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, "
                              "69 kb/s (default)\r\n" +
             noStream,
         true, "00:00:03", "", false, true},
        {"either build: a file it cannot read", unreadable, false, "00:00:10", "", false, false},
        {"no report (the tool did not start)", "", false, "00:00:10", "", false, false},
    };
    for (const PictureRunCase& c : table) {
        EXPECT_EQ(c.opened, ReportOpenedSource(c.report)) << c.name;
        const std::string input = InputPartOfReport(c.report);
        EXPECT_EQ(std::string::npos, input.find("Output #")) << c.name;
        EXPECT_EQ(c.duration, ParseDuration(input)) << c.name;
        EXPECT_EQ(c.frameSize, ParseVideoResolution(input)) << c.name;
        const ReportSections sections = ReadReportSections(input);
        EXPECT_EQ(c.video, sections.InputStreams().video) << c.name;
        EXPECT_EQ(c.audio, sections.InputStreams().audio) << c.name;
    }
    // A probe's report (no output part) is its own input part.
    const std::string probe = mp4Input + "  Stream #0:0: Video: h264, yuv420p, 640x360, 25 fps\r\n" + kNoOutput;
    EXPECT_EQ(probe, InputPartOfReport(probe));
}

struct ConversionCase {
    const char* name;
    std::string report;
    double duration;  // the input's, from its header; negative when it gives none
    double seconds;   // the last progress line's media time
    bool video;       // what the output section says is being written
    bool audio;
    std::string lastLine;
};

TEST(ConverterReportLinesTest, ConversionReportsOfBothBuilds) {
    const std::string mp3Input =
        "Input #0, mp3, from 'audio.mp3':\r\n"
        "  Duration: 00:00:02.04, start: 0.025057, bitrate: 64 kb/s\r\n";
    const std::vector<ConversionCase> table = {
        {"2018: generated video and sound to H.264 and AAC",
         "Input #0, lavfi, from 'testsrc=duration=2:size=640x360:rate=25':\r\n"
         "  Duration: N/A, start: 0.000000, bitrate: N/A\r\n"
         "    Stream #0:0: Video: rawvideo (RGB[24] / 0x18424752), rgb24, 640x360 [SAR 1:1 DAR 16:9], 25 tbr, 25 tbn, "
         "25 tbc\r\n"
         "Input #1, lavfi, from 'sine=duration=2':\r\n"
         "  Duration: N/A, start: 0.000000, bitrate: 705 kb/s\r\n"
         "    Stream #1:0: Audio: pcm_s16le, 44100 Hz, mono, s16, 705 kb/s\r\n"
         "Stream mapping:\r\n"
         "  Stream #0:0 -> #0:0 (rawvideo (native) -> h264 (libx264))\r\n"
         "  Stream #1:0 -> #0:1 (pcm_s16le (native) -> aac (native))\r\n"
         "Press [q] to stop, [?] for help\r\n"
         "Output #0, mp4, to 'old.mp4':\r\n"
         "    Stream #0:0: Video: h264 (libx264) (avc1 / 0x31637661), yuv420p(progressive), 640x360 [SAR 1:1 DAR "
         "16:9], q=-1--1, 25 fps, 12800 tbn, 25 tbc\r\n"
         "    Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\r\n"
         "[Parsed_testsrc_0 @ 0000000000cf50c0] EOF timestamp not reliable\r\n"
         "frame=   50 fps=0.0 q=-1.0 Lsize=      36kB time=00:00:02.02 bitrate= 147.2kbits/s speed=7.28x    \r\n"
         "video:15kB audio:18kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 9.016250%\r\n",
         -1, 2.02, true, true,
         "video:15kB audio:18kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 9.016250%"},
        {"5.1.9: generated video and sound to H.264 and AAC, side data in the output section",
         "Input #0, lavfi, from 'testsrc=duration=2:size=640x360:rate=25':\r\n"
         "  Duration: N/A, start: 0.000000, bitrate: N/A\r\n"
         "  Stream #0:0: Video: rawvideo (RGB[24] / 0x18424752), rgb24, 640x360 [SAR 1:1 DAR 16:9], 25 tbr, 25 tbn\r\n"
         "Input #1, lavfi, from 'sine=duration=2':\r\n"
         "  Duration: N/A, start: 0.000000, bitrate: 705 kb/s\r\n"
         "  Stream #1:0: Audio: pcm_s16le, 44100 Hz, mono, s16, 705 kb/s\r\n"
         "Stream mapping:\r\n"
         "  Stream #0:0 -> #0:0 (rawvideo (native) -> h264 (libx264))\r\n"
         "  Stream #1:0 -> #0:1 (pcm_s16le (native) -> aac (native))\r\n"
         "Press [q] to stop, [?] for help\r\n"
         "[libx264 @ 0000000000e3eec0] using SAR=1/1\r\n"
         "Output #0, mp4, to 'clip.mp4':\r\n"
         "  Metadata:\r\n    encoder         : Lavf59.27.100\r\n"
         "  Stream #0:0: Video: h264 (avc1 / 0x31637661), yuv444p(tv, progressive), 640x360 [SAR 1:1 DAR 16:9], "
         "q=2-31, 25 fps, 12800 tbn\r\n"
         "    Metadata:\r\n      encoder         : Lavc59.37.100 libx264\r\n"
         "    Side data:\r\n      cpb: bitrate max/min/avg: 0/0/0 buffer size: 0 vbv_delay: N/A\r\n"
         "  Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\r\n"
         "frame=    1 fps=0.0 q=0.0 size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    \r"
         "frame=   50 fps=0.0 q=-1.0 Lsize=      34kB time=00:00:02.02 bitrate= 139.7kbits/s speed=5.34x    \r\n"
         "video:14kB audio:17kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 9.695369%\r\n"
         "[aac @ 0000000000e40c80] Qavg: 850.860\r\n",
         -1, 2.02, true, true, "[aac @ 0000000000e40c80] Qavg: 850.860"},
        {"2018: MP3 to AAC",
         mp3Input + "    Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\r\n"
                    "Output #0, ipod, to 'out.m4a':\r\n"
                    "    Stream #0:0: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\r\n"
                    "size=      19kB time=00:00:02.02 bitrate=  75.5kbits/s speed=36.7x    \r\n"
                    "[aac @ 0000000000d126c0] Qavg: 1047.293\r\n",
         2.04, 2.02, false, true, "[aac @ 0000000000d126c0] Qavg: 1047.293"},
        {"5.1.9: MP3 to AAC, a first progress line without a rate",
         mp3Input + "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\r\n"
                    "Output #0, ipod, to 'out.m4a':\r\n"
                    "  Stream #0:0: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\r\n"
                    "size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A    \r"
                    "size=      18kB time=00:00:02.02 bitrate=  74.5kbits/s speed=20.6x    \r\n"
                    "[aac @ 0000000000cf2740] Qavg: 847.566\r\n",
         2.04, 2.02, false, true, "[aac @ 0000000000cf2740] Qavg: 847.566"},
    };
    for (const ConversionCase& c : table) {
        // As the pipe delivers it: in pieces that cut lines anywhere.
        ConvertReport report;
        for (size_t at = 0; at < c.report.size(); at += 7)
            report.Feed(c.report.data() + at, std::min<size_t>(7, c.report.size() - at));
        report.Finish();
        EXPECT_NEAR(c.duration, report.DurationSeconds(), 1e-9) << c.name;
        EXPECT_TRUE(report.SawProgress()) << c.name;
        EXPECT_NEAR(c.seconds, report.Seconds(), 1e-9) << c.name;
        EXPECT_EQ(c.video, report.Sections().OutputStreams().video) << c.name;
        EXPECT_EQ(c.audio, report.Sections().OutputStreams().audio) << c.name;
        EXPECT_EQ(c.lastLine, report.LastLine()) << c.name;
    }
}

TEST(ConverterReportLinesTest, VersionLineOfEitherBanner) {
    EXPECT_EQ(
        "ffmpeg version N-92722-gf22fcd4483 Copyright (c) 2000-2018 the FFmpeg developers",
        ConverterVersionLine("ffmpeg version N-92722-gf22fcd4483 Copyright (c) 2000-2018 the FFmpeg developers\r\n"
                             "  built with gcc 8.2.1 (GCC) 20181201\r\n"
                             "Encoders:\r\n"));
    EXPECT_EQ("ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg developers",
              ConverterVersionLine("ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg developers\r\n"
                                   "  built with gcc 12-posix (GCC)\r\n"
                                   "  libavutil      57. 28.100 / 57. 28.100\r\n"));
    // Printed with -hide_banner, or by a tool that is no ffmpeg: no version to tell.
    EXPECT_EQ("", ConverterVersionLine("Encoders:\r\n V..... = Video\r\n"));
    EXPECT_EQ("", ConverterVersionLine(""));
}

}  // namespace
