// Every preset of the shipped catalogue, end to end with the real ffmpeg.exe: a generated
// two-second clip with sound goes through the program's command builder and the tool, and
// what comes out must play for two seconds, at the preset's frame size, with sound wherever
// the format carries sound.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "AppConfig.h"
#include "ConvertCommand.h"
#include "MediaItem.h"
#include "MediaProbe.h"
#include "ProcessRunner.h"
#include "ShippedProgram.h"
#include "TempFolder.h"

namespace {

const double kClipSeconds = 2.0;
const double kTolerance = 0.2;
const char kClipSize[] = "640x360";
// Each conversion runs "-threads 2"; three at a time keep two cores busy.
const int kParallel = 3;

const std::set<std::string> kAudioOnlyFormats = {"MP3", "AAC", "M4A", "M4R", "WMA", "WAV", "FLAC", "OGG", "AC3"};
const std::set<std::string> kSilentFormats = {"GIF"};

// Presets whose commands differ only in the output path do the same work, so each distinct
// command runs once and its result stands for all of them.
struct Job {
    std::string command;
    std::string output;
    std::vector<EncParamInfo> presets;
    BOOL started = FALSE;
    DWORD exitCode = 0;
    std::string report;  // a full decode of the output
};

unsigned long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The seconds of the last progress line of a decode, -1 without one. A container's own
// duration is missing in SWF and only an estimate in raw AAC; decoding measures what a player
// plays and proves that the whole file decodes.
double DecodedSeconds(const std::string& report) {
    const size_t at = report.rfind("time=");
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (at == std::string::npos || std::sscanf(report.c_str() + at + 5, "%d:%d:%lf", &hours, &minutes, &seconds) != 3) {
        return -1;
    }
    return hours * 3600 + minutes * 60 + seconds;
}

// What the tool says about the file itself, before it describes the decode's own streams.
std::string InputPart(const std::string& report) { return report.substr(0, report.find("Stream mapping:")); }

void RunJobs(std::vector<Job>& jobs) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            Job& job = jobs[i];
            job.started = RunProcessWait(job.command, SW_HIDE, INFINITE, &job.exitCode);
            job.report =
                RunProcessCapture("\"" + GetFfmpegPath() + "\" -hide_banner -i \"" + job.output + "\" -f null -");
        }
    };
    std::vector<std::thread> workers;
    for (int n = 0; n < kParallel; ++n) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

class ConvertEveryPreset : public ShippedProgramTest {
protected:
    void SetUp() override {
        ShippedProgramTest::SetUp();
        savedSavepath_ = GetAppConfig()->savepath;
    }
    void TearDown() override {
        GetAppConfig()->savepath = savedSavepath_;
        currentPreset = EncParamInfo();
        ShippedProgramTest::TearDown();
    }

    TempFolder work_;

private:
    std::string savedSavepath_;
};

TEST_F(ConvertEveryPreset, OutputsPlayForTheClipsLengthAtThePresetsSize) {
    const std::string clip = work_.File("clip.mp4");
    DWORD exitCode = 1;
    ASSERT_TRUE(RunProcessWait("\"" + GetFfmpegPath() +
                                   "\" -hide_banner -f lavfi -i testsrc=duration=2:size=640x360:rate=25 -f lavfi -i "
                                   "sine=duration=2:frequency=440 -ac 2 -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
                                   clip + "\" -y",
                               SW_HIDE, INFINITE, &exitCode));
    ASSERT_EQ(exitCode, 0u);

    std::vector<Job> jobs;
    std::map<std::string, size_t> jobOfCommand;
    for (const auto& preset : presets_) {
        currentPreset = Chosen(*preset);
        const std::string folder = work_.File(std::to_string(preset->presetId));
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
        GetAppConfig()->savepath = folder + "\\";
        MediaItem item;
        item.fileName = "clip.mp4";
        item.filePath = clip;
        item.srcType = "MP4";
        std::string output;
        const std::string command = BuildConvertCommand(item, &output);
        std::string work = command;
        work.erase(work.find(output), output.size());
        auto known = jobOfCommand.find(work);
        if (known == jobOfCommand.end()) {
            known = jobOfCommand.emplace(work, jobs.size()).first;
            jobs.push_back(Job{command, output, {}});
        }
        jobs[known->second].presets.push_back(currentPreset);
    }
    RunJobs(jobs);

    for (const Job& job : jobs) {
        const EncParamInfo& preset = job.presets.front();
        std::string names;
        for (const EncParamInfo& each : job.presets) names += DescribePreset(each) + "; ";
        SCOPED_TRACE(names + job.command);
        EXPECT_TRUE(job.started);
        EXPECT_EQ(job.exitCode, 0u);
        ASSERT_GT(FileSize(job.output), 0u);

        const double seconds = DecodedSeconds(job.report);
        EXPECT_LE(std::fabs(seconds - kClipSeconds), kTolerance) << seconds << " s\n" << job.report;

        const std::string file = InputPart(job.report);
        const bool hasPicture = kAudioOnlyFormats.count(preset.categoryTitle) == 0;
        const bool hasSound = kSilentFormats.count(preset.categoryTitle) == 0;
        EXPECT_EQ(file.find("Video: ") != std::string::npos, hasPicture) << file;
        EXPECT_EQ(file.find("Audio: ") != std::string::npos, hasSound) << file;
        if (hasPicture) {
            int width = 0, height = 0;
            const bool named = ParseFrameSize(preset.resolution, width, height);
            EXPECT_EQ(ParseVideoResolution(file), named ? preset.resolution : kClipSize) << file;
        }
    }
}
