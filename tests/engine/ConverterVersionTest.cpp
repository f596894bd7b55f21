// What ships: the bundled converter is the one the recipe names, and the start-up survey of
// hardware encoders, which runs it anyway, writes its version line to the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "EngineFixture.h"
#include "FileSystem.h"
#include "HardwareEncoders.h"
#include "ProcessRunner.h"

namespace {

// The upstream version of the recipe's ffmpeg source package: "ffmpeg=7:5.1.9-0+deb12u1"
// gives "5.1.9" (without Debian's epoch and revision).
std::string RecipeFfmpegVersion() {
    std::istringstream lines(ReadWholeFile(TARNWICK_SOURCE_DIR "scripts\\ffmpeg\\recipe.sh"));
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("ffmpeg=");
        if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
        std::string version = line.substr(at + 7);
        const size_t epoch = version.find(':');
        if (epoch != std::string::npos) version.erase(0, epoch + 1);
        return version.substr(0, version.find('-'));
    }
    return std::string();
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

class ConverterVersionTest : public EngineFixture {
protected:
    ConverterVersionTest() : EngineFixture(Tool::kReal) {}
    bool Logged(const std::string& text) const {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

TEST_F(ConverterVersionTest, TheBundledConverterIsTheRecipes) {
    const std::string recipe = RecipeFfmpegVersion();
    ASSERT_FALSE(recipe.empty()) << "no ffmpeg source package in the recipe";
    const std::string banner = FirstLine(RunProcessCapture("\"" + GetFfmpegPath() + "\" -version", 20000));
    EXPECT_EQ(0u, banner.find("ffmpeg version " + recipe + " ")) << banner;
}

// The survey's one converter start for the encoder list also names the converter in the log;
// Media Foundation's encoders, built in but without a card's encoder here, fail at once with
// their own reason (not at the trial's time limit) and the survey goes on to the end.
TEST_F(ConverterVersionTest, TheSurveyLogsTheConverterAndEveryEncoderItTried) {
    const std::string version = FirstLine(RunProcessCapture("\"" + GetFfmpegPath() + "\" -version", 20000));
    ASSERT_EQ(0u, version.find("ffmpeg version ")) << version;
    EXPECT_TRUE(FindWorkingHardwareEncoders(GetFfmpegPath()).empty()) << "no graphics card under Wine";
    EXPECT_TRUE(Logged("转换程序：" + version));
    EXPECT_TRUE(Logged("硬件编码器 h264_mf 不可用：could not find any MFT for the given media type"));
    EXPECT_TRUE(Logged("硬件编码器 hevc_mf 不可用：could not find any MFT for the given media type"));
    EXPECT_TRUE(Logged("可用的硬件编码器：无"));
}

}  // namespace
