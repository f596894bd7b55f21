// The file that bears a name is the one probed and converted, whatever the name: a trailing
// dot or space, a device name, a character the code page would fold into its neighbour's
// name, a name as long as a name may be. Runs the real ffmpeg.exe on clips it makes, each
// source of a look-alike pair with a length of its own, so that a mix-up shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>

#include "Catalog.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "MediaProbe.h"
#include "WindowMessages.h"

namespace {

class ExactNamesTest : public EngineFixture {
protected:
    ExactNamesTest() : EngineFixture(Tool::kReal, LoaderOptions()) {
        WriteParamScript("function getparam() return '-loglevel error -c:v libx264 -preset ultrafast -c:a aac' end\n");
        currentPreset = EncParamInfo();
        currentPreset.categoryTitle = "MP4";
    }
    static SinkWindow::Options LoaderOptions() {
        SinkWindow::Options options;
        options.startLoaders = true;
        return options;
    }
    // A clip of the given length under an exact name, made through the extended-length path.
    void MakeClip(const std::string& name, int seconds) {
        const std::string made = media_.File("made.mkv");
        std::string why;
        ASSERT_TRUE(GenerateMedia(TestClip(seconds, "160x120"), made, &why)) << why;
        ASSERT_TRUE(CopyFileW(ExtendedLengthPath(made).c_str(), ExtendedLengthPath(media_.File(name)).c_str(), TRUE))
            << name << ": " << GetLastError();
        ASSERT_TRUE(DeleteFileW(ExtendedLengthPath(made).c_str()));
    }
    std::map<std::string, SinkRecord> ConversionEnds() {
        std::map<std::string, SinkRecord> ends;
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (!record.IsRun()) ends[record.item->fileName] = record;
        }
        return ends;
    }
    static std::string Length(int seconds) {
        char text[16];
        std::snprintf(text, sizeof(text), "00:00:%02d", seconds);
        return text;
    }
    TempFolder media_;
};

TEST_F(ExactNamesTest, EachNameOnDiskIsProbedAndConvertedFromItsOwnFile) {
    const struct {
        std::string name;
        int seconds;
    } sources[] = {
        {"dup.mp4", 1}, {"dup.mp4.", 2}, {"sp.mp4", 1},   {"sp.mp4 ", 3},   {"CON.mp4", 2},
        {"nul.avi", 3}, {"aux.mkv", 1},  {"COM1.mkv", 2}, {"song2.mp4", 1}, {u8"song².mp4", 3},
    };
    std::map<std::string, std::string> before;
    for (const auto& source : sources) {
        MakeClip(source.name, source.seconds);
        before[source.name] = ReadExactFile(media_.File(source.name));
        ASSERT_FALSE(before[source.name].empty()) << source.name;
    }
    const size_t count = sizeof(sources) / sizeof(sources[0]);
    Import({media_.Path()});
    const bool allProbed = sink_->WaitForCount(UM_ITEM_PROBED, count, 120000);
    std::map<std::string, SinkRecord> probed;
    std::string names;
    for (const SinkRecord& record : sink_->Records(UM_ITEM_PROBED)) {
        probed[record.item->fileName] = record;
        names += " '" + record.item->fileName + "'";
    }
    ASSERT_TRUE(allProbed) << "probed:" << names;
    ASSERT_EQ(count, probed.size()) << "probed:" << names;
    for (const auto& source : sources) {
        EXPECT_EQ(Length(source.seconds), probed[source.name].duration) << "probe of '" << source.name << "'";
        EXPECT_FALSE(probed[source.name].item->probeTimedOut) << source.name;
    }

    sink_->Clear();
    RunConversion(3);
    std::map<std::string, SinkRecord> ends = ConversionEnds();
    ASSERT_EQ(count, ends.size());
    for (const auto& source : sources) {
        const SinkRecord& end = ends[source.name];
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << "'" << source.name << "': " << end.failureText;
        EXPECT_EQ(Length(source.seconds), ParseDuration(ProbeMedia(end.outputPath)))
            << "'" << source.name << "' -> '" << end.outputPath << "'";
        EXPECT_EQ(before[source.name], ReadExactFile(media_.File(source.name))) << "'" << source.name << "' changed";
    }
    // The log shows the names as the person knows them.
    for (const std::string& line : LogLines()) EXPECT_EQ(std::string::npos, line.find("\\\\?\\")) << line;
}

// A source name as long as a name may be converts twice: the second output's title is cut to
// make room for its number, and the name works. (Names here are ASCII: the Linux file system
// under Wine counts a name's bytes, not its UTF-16 units.)
TEST_F(ExactNamesTest, ALongestNameConvertsAgainIntoAShortenedNumberedName) {
    const std::string title(251, 'n');
    const std::string kept(247, 'n');
    const std::string name = title + ".mp4";
    MakeClip(name, 2);
    Import({media_.File(name)});
    ASSERT_TRUE(sink_->WaitForCount(UM_ITEM_PROBED, 1, 60000));
    for (int run = 0; run < 2; ++run) {
        sink_->Clear();
        ConvertEveryRowAgain(1);
        std::map<std::string, SinkRecord> ends = ConversionEnds();
        ASSERT_EQ(1u, ends.size());
        const SinkRecord& end = ends[name];
        ASSERT_EQ(ConvertOutcome::kSucceeded, end.outcome) << "run " << run << ": " << end.failureText;
        const std::string expected = run == 0 ? title + ".MP4" : kept + " (1).MP4";
        EXPECT_EQ(output_.File(expected), end.outputPath) << "run " << run;
        EXPECT_EQ("00:00:02", ParseDuration(ProbeMedia(end.outputPath))) << end.outputPath;
    }
}

}  // namespace
