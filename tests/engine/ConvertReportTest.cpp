// Reading the converter's report while it runs: the media time of progress lines from the
// bundled converter and newer builds, lines split across pipe reads, a report without
// progress, the last line for a failure's reason, and the percent against a duration.
#include <gtest/gtest.h>

#include <string>

#include "ConvertReport.h"

namespace {

// Checks how ConvertReport turns the tool's raw output into a media time, a progress flag and a
// last line. Bytes go in through Feed in pieces of any size, Finish closes the report, and the
// getters are read afterwards. Each table row is run in one piece and again byte by byte, so a
// result can't depend on where a pipe read happens to split. The flag is separate from the time,
// because a progress line may carry no usable time. The last test covers the clock parser and the
// percent calculation by themselves.
struct ReportCase {
    const char* name;
    std::string report;
    double seconds;  // negative: no time known
    bool sawProgress;
    std::string lastLine;
};

// The newest time wins: 0.88 is replaced by 1.92. Clock texts are summed, so 02:03:04.50 is 7200 +
// 180 + 4.5 = 7384.5, and a negative start counts as 0. Progress lines never become the last line,
// hence the empty texts. In the pipe form 1.5 agrees with out_time; out_time_ms=1500000 taken as
// milliseconds would give 1500.
const ReportCase kReports[] = {
    {"bundled build, video",
     "Output #0, mp4, to 'a.MP4':\n"
     "frame=   24 fps=0.0 q=28.0 size=       0kB time=00:00:00.88 bitrate=   0.4kbits/s speed=1.7x    \r"
     "frame=   50 fps= 48 q=-1.0 Lsize=     123kB time=00:00:01.92 bitrate= 524.3kbits/s speed=1.85x    \n"
     "video:98kB audio:24kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.1%\n",
     1.92, true, "video:98kB audio:24kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.1%"},
    {"bundled build, audio only", "size=     256kB time=00:01:16.32 bitrate= 128.5kbits/s speed=32.6x\r", 76.32, true,
     ""},
    {"newer build", "frame=   50 fps=0.0 q=-1.0 Lsize=     170KiB time=00:00:02.00 bitrate= 695.5kbits/s speed=6.38x\r",
     2.0, true, ""},
    {"newer build, no time yet", "size=       0KiB time=N/A bitrate=N/A speed=N/A    \r", -1, true, ""},
    {"negative start", "frame=    1 fps=0.0 q=0.0 size=       0kB time=-00:00:00.02 bitrate=N/A speed=N/A\r", 0, true,
     ""},
    {"progress pipe form", "frame=12\nout_time_ms=1500000\nout_time=00:00:01.500000\nprogress=continue\n", 1.5, true,
     ""},
    {"hours", "frame=99999 fps=25 q=28.0 size=  999999kB time=02:03:04.50 bitrate=1000kbits/s speed=1x\r", 7384.5, true,
     ""},
    {"no progress at all",
     "ffmpeg version N-92722\r\n"
     "broken.mp4: Invalid data found when processing input\r\n",
     -1, false, "broken.mp4: Invalid data found when processing input"},
    {"line without an end", "frame=1 time=00:00:03.00 bitrate=1\rlast words", 3.0, true, "last words"},
    {"a word that ends in time= is no progress", "runtime=00:00:09.00 is not a progress figure\n", -1, false,
     "runtime=00:00:09.00 is not a progress figure"},
};

TEST(ConvertReportTest, ProgressAndLastLineInOneChunkOrByteByByte) {
    for (const ReportCase& c : kReports) {
        for (bool byteByByte : {false, true}) {
            // A new object for each run, since time, flag and last line build up over a report.
            ConvertReport report;
            if (byteByByte) {
                for (char each : c.report) report.Feed(&each, 1);
            } else {
                report.Feed(c.report.data(), c.report.size());
            }
            // Needed for text without a line end: "last words" has neither \r nor \n after it and
            // would otherwise still be pending.
            report.Finish();
            EXPECT_DOUBLE_EQ(c.seconds, report.Seconds()) << c.name << (byteByByte ? " (byte by byte)" : "");
            EXPECT_EQ(c.sawProgress, report.SawProgress()) << c.name;
            EXPECT_EQ(c.lastLine, report.LastLine()) << c.name;
        }
    }
}

TEST(ConvertReportTest, TimesOnlyMoveWithTheReport) {
    ConvertReport report;
    // The cut falls inside the clock text. Joined with the rest it reads time=00:00:02.50, and its
    // \r completes the line without a call to Finish. Until then the 1.0 of the first line has to
    // stand.
    const std::string first = "frame=1 time=00:00:01.00 x\rframe=2 time=00:0";
    report.Feed(first.data(), first.size());
    EXPECT_DOUBLE_EQ(1.0, report.Seconds()) << "half a line says nothing yet";
    const std::string rest = "0:02.50 x\r";
    report.Feed(rest.data(), rest.size());
    EXPECT_DOUBLE_EQ(2.5, report.Seconds());
}

TEST(ConvertReportTest, ClockTextsAndPercents) {
    // 3 * 60 + 25 = 205. Text after the clock is ignored, as the next case shows with ", start".
    EXPECT_DOUBLE_EQ(205.0, ParseClockSeconds("00:03:25"));
    EXPECT_DOUBLE_EQ(3.02, ParseClockSeconds("00:00:03.02, start"));
    // A negative result means that there is no time. A clock with only two fields is refused, not
    // read as minutes and seconds, and a null pointer is accepted as input.
    EXPECT_LT(ParseClockSeconds("N/A"), 0);
    EXPECT_LT(ParseClockSeconds(""), 0);
    EXPECT_LT(ParseClockSeconds("12:34"), 0);
    EXPECT_LT(ParseClockSeconds(nullptr), 0);
    // Percents are cut, not rounded: 9.999 of 10 is 99.99 and gives 99, so 100 appears only once
    // the total is reached. Going past the total stays at 100, and a zero total or a negative time
    // gives -1 for unknown.
    struct {
        double done, total;
        int percent;
    } const percents[] = {
        {0, 10, 0}, {3.7, 10, 37}, {9.999, 10, 99}, {10, 10, 100}, {12.5, 10, 100}, {5, 0, -1}, {-1, 10, -1},
    };
    for (const auto& p : percents) EXPECT_EQ(p.percent, ProgressPercent(p.done, p.total)) << p.done << "/" << p.total;
}

}  // namespace
