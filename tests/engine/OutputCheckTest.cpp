// The whole-output check on reports of the converter: the sections it reads and the verdicts
// it gives, with report lines as both bundled converter builds print them, and the check as a
// run's worker makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertReport.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "MediaItem.h"
#include "OutputCheck.h"

namespace {

// A conversion's report: the source with video and audio, the output with both.
const char kConversionReport[] =
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'C:\\in\\clip.mp4':\r\n"
    "  Metadata:\r\n"
    "    major_brand     : isom\r\n"
    "  Duration: 00:00:03.02, start: 0.000000, bitrate: 1416 kb/s\r\n"
    "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 640x360, 25 fps\r\n"
    "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\r\n"
    "Stream mapping:\r\n"
    "  Stream #0:0 -> #0:0 (h264 (native) -> mpeg4 (native))\r\n"
    "  Stream #0:1 -> #0:1 (aac (native) -> mp3 (libmp3lame))\r\n"
    "Press [q] to stop, [?] for help\r\n"
    "Output #0, avi, to 'C:\\out\\clip.AVI':\r\n"
    "    Stream #0:0: Video: mpeg4 (FMP4 / 0x34504D46), yuv420p, 640x360, q=2-31, 200 kb/s, 25 fps\r\n"
    "    Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp\r\n"
    "frame=   75 fps=0.0 q=3.1 Lsize=     190kB time=00:00:03.00 bitrate= 518.6kbits/s speed=5.2x\r\n";

TEST(OutputCheckTest, ReadsBothSectionsOfAConversionReport) {
    const ReportSections sections = ReadReportSections(kConversionReport);
    EXPECT_NEAR(3.02, sections.InputSeconds(), 1e-9);
    EXPECT_TRUE(sections.InputStreams().video);
    EXPECT_TRUE(sections.InputStreams().audio);
    EXPECT_TRUE(sections.OutputStreams().video);
    EXPECT_TRUE(sections.OutputStreams().audio);
}

TEST(OutputCheckTest, AnAudioOutputOfAVideoSourceExpectsAudioOnly) {
    std::string report = kConversionReport;
    const size_t output = report.find("Output #0");
    report = report.substr(0, output) +
             "Output #0, mp3, to 'C:\\out\\clip.MP3':\r\n"
             "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp (default)\r\n";
    const ReportSections sections = ReadReportSections(report);
    EXPECT_FALSE(sections.OutputStreams().video);
    EXPECT_TRUE(sections.OutputStreams().audio);
}

TEST(OutputCheckTest, AProbeThatCannotOpenTheFileShowsNoStreams) {
    const ReportSections sections =
        ReadReportSections("[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000b1c2c0] moov atom not found\r\n"
                           "C:\\out\\clip.MP4: Invalid data found when processing input\r\n");
    EXPECT_LT(sections.InputSeconds(), 0);
    EXPECT_FALSE(sections.InputStreams().video);
    EXPECT_FALSE(sections.InputStreams().audio);
}

TEST(OutputCheckTest, DurationLimitOfArguments) {
    const struct {
        const char* args;
        double limit;
    } cases[] = {
        {"-vcodec libx264 -acodec aac -f mp4", -1},
        {"-acodec aac -t 40 -movflags +faststart -f ipod", 40},
        {"-vf fps=10 -f gif", -1},
        {"-metadata title=a-t 5", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.limit, DurationLimitOf(c.args)) << c.args;
}

std::string ProbeOf(const char* duration, bool video, bool audio) {
    std::string report = "Input #0, matroska,webm, from 'C:\\out\\a.MKV':\r\n";
    if (duration) report += std::string("  Duration: ") + duration + ", start: 0.000000, bitrate: 500 kb/s\r\n";
    if (video) report += "    Stream #0:0: Video: h264 (High), yuv420p(progressive), 640x360, 25 fps\r\n";
    if (audio) report += "    Stream #0:1: Audio: vorbis, 44100 Hz, stereo, fltp (default)\r\n";
    report += "At least one output file must be specified\r\n";
    return report;
}

TEST(OutputCheckTest, VerdictsOnTheOutputsProbe) {
    const StreamKinds both{true, true};
    const StreamKinds audioOnly{false, true};
    const struct {
        const char* what;
        ExpectedOutput expected;
        std::string probe;
        bool whole;
    } cases[] = {
        {"whole", {both, 3.02}, ProbeOf("00:00:03.00", true, true), true},
        {"a second short is within 1 s", {both, 3.02}, ProbeOf("00:00:02.10", true, true), true},
        {"cut off", {both, 60.0}, ProbeOf("00:00:31.50", true, true), false},
        {"2 % of a long film", {both, 3600.0}, ProbeOf("00:59:20.00", true, true), true},
        {"longer than 2 % short", {both, 3600.0}, ProbeOf("00:58:00.00", true, true), false},
        {"the video stream is missing", {both, 3.02}, ProbeOf("00:00:03.00", false, true), false},
        {"the audio stream is missing", {both, 3.02}, ProbeOf("00:00:03.00", true, false), false},
        {"audio only as asked", {audioOnly, 3.02}, ProbeOf("00:00:03.00", false, true), true},
        {"not readable at all", {both, 3.02}, "C:\\out\\a.MKV: Invalid data found when processing input\r\n", false},
        {"unknown source length: streams decide", {both, -1}, ProbeOf("00:00:01.00", true, true), true},
        {"an output without a length: streams decide", {both, 3.02}, ProbeOf("N/A", true, true), true},
        {"ringtone cut at its limit", {audioOnly, 40.0}, ProbeOf("00:00:40.02", false, true), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.whole, IsOutputWhole(c.expected, ReadReportSections(c.probe))) << c.what;
    }
}

// A conversion's report up to its end: the last progress line (its size and time given) and the
// summary the converter prints once it has finished the file.
std::string EndedReport(const char* lastProgress, const char* summary, const std::string& before = std::string()) {
    std::string report = kConversionReport;
    report += before;
    report += std::string(lastProgress) + "\n";
    if (summary) report += std::string(summary) + "\r\n";
    report += "[mp3 @ 0000000000da97c0] Qavg: 104.641\r\n";
    return report;
}

TEST(OutputCheckTest, VerdictsOnTheConvertersClosingAccount) {
    const StreamKinds both{true, true};
    const StreamKinds audioOnly{false, true};
    const char kLast[] =
        "frame=   75 fps=0.0 q=-1.0 Lsize=     190kB time=00:00:03.00 bitrate= 518.6kbits/s speed=5.2x";
    const char kSummary[] =
        "video:120kB audio:66kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 2.148%";
    const uint64_t kBytes = 190 * 1024 + 300;
    const struct {
        const char* what;
        ExpectedOutput expected;
        std::string report;
        uint64_t bytes;
        bool whole;
    } cases[] = {
        {"whole", {both, 3.02}, EndedReport(kLast, kSummary), kBytes, true},
        {"sound only, without a frame counter",
         {audioOnly, 3.02},
         EndedReport("size=      24kB time=00:00:03.03 bitrate=  65.4kbits/s speed=56.4x",
                     "video:0kB audio:24kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.35%"),
         24 * 1024 + 500, true},
        {"cut at the ringtone's limit", {audioOnly, 40.0},
         EndedReport("size=     313kB time=00:00:40.00 bitrate=  64.1kbits/s speed=80x",
                     "video:0kB audio:312kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.3%"),
         313 * 1024, true},
        {"stops short", {both, 60.0}, EndedReport(kLast, kSummary), kBytes, false},
        {"the file on disk is smaller than said", {both, 3.02}, EndedReport(kLast, kSummary), 100 * 1024, false},
        {"the file on disk is larger than said", {both, 3.02}, EndedReport(kLast, kSummary), 300 * 1024, false},
        {"no summary (a converter that prints only errors, or none of its own)", {both, 3.02},
         EndedReport(kLast, nullptr), kBytes, false},
        {"a progress line after the summary", {both, 3.02},
         EndedReport(kSummary, nullptr, std::string(kLast) + "\r") + kLast + "\r", kBytes, false},
        {"the trailer was not written", {both, 3.02},
         EndedReport(kLast, kSummary, "Error writing trailer of C:\\out\\clip.AVI: No space left on device\r\n"),
         kBytes, false},
        {"the source broke off", {both, 3.02},
         EndedReport(kLast, kSummary, "Error while decoding stream #0:0: Invalid data found when processing input\r\n"),
         kBytes, false},
        {"a second output shares the account", {both, 3.02},
         EndedReport(kLast, kSummary, "Output #1, mp4, to 'C:\\out\\second.mp4':\r\n"), kBytes, false},
        {"no video data although video was set out", {both, 3.02},
         EndedReport(kLast,
                     "video:0kB audio:66kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 2%"),
         kBytes, false},
        {"the size not known", {both, 3.02},
         EndedReport("frame=   75 fps=0.0 q=-1.0 Lsize=N/A time=00:00:03.00 bitrate=N/A speed=5.2x", kSummary), kBytes,
         false},
        {"the source's length not known", {both, -1}, EndedReport(kLast, kSummary), kBytes, false},
    };
    for (const auto& c : cases) {
        // As a worker reads it: in small pieces that split the lines anywhere.
        ConvertReport report;
        for (size_t at = 0; at < c.report.size(); at += 5) {
            report.Feed(c.report.data() + at, std::min<size_t>(5, c.report.size() - at));
        }
        report.Finish();
        EXPECT_EQ(c.whole, AccountShowsWhole(c.expected, report.Account(), c.bytes)) << c.what;
    }
}

// A worker reads the finished output back, and probes a source whose size a choice needs,
// with the run's copy of the settings: the live settings belong to the window thread.
class WorkerProbeTest : public EngineFixture {
protected:
    void SetUp() override {
        savedNoEnlarge_ = GetAppConfig()->noenlarge;
        GetAppConfig()->noenlarge = 1;
        WriteParamScript("function getparam(s, c, r) return '-s ' .. r end\n");
        currentPreset = EncParamInfo();
        currentPreset.categoryTitle = "MP4";
        currentPreset.resolution = "1280x720";
    }
    void TearDown() override { GetAppConfig()->noenlarge = savedNoEnlarge_; }
    int savedNoEnlarge_ = 0;
    TempFolder media_;
};

TEST_F(WorkerProbeTest, UsesTheRunsConverterAndReadsNoSettings) {
    const struct {
        const char* name;
        const char* directives;
        ConvertOutcome outcome;
    } table[] = {
        {"whole", "convert-duration=00:00:40.00\n", ConvertOutcome::kSucceeded},
        {"cut", "convert-duration=00:00:40.00\nconvert-cut=1\n", ConvertOutcome::kFailed},
    };
    std::vector<std::string> files;
    for (const auto& row : table) {
        files.push_back(media_.File(std::string(row.name) + ".avi"));
        ASSERT_TRUE(WriteTextFile(files.back(), "x"));
        ASSERT_TRUE(WriteDirectives(files.back(), row.directives));
    }
    Import(files);  // not probed: the worker asks the source's size itself
    const long offThreadReads = SettingsReadsOffTheirThread();
    RunConversion(2);
    EXPECT_EQ(offThreadReads, SettingsReadsOffTheirThread());
    const std::vector<MediaItem*> rows = LockItemList()->rows;
    ASSERT_EQ(2u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table[i].outcome, rows[i]->convertOutcome) << table[i].name;
    // The fake source is 640x360: it keeps its size instead of growing to the preset's.
    EXPECT_NE(std::string::npos, ReadWholeFile(output_.File("whole.MP4")).find(" -s 640x360 "));
}

}  // namespace
