// The converter we build against the 2018 one it replaced, on the same machine in the same run:
//   convert-speed-vs-2018  the same 12 conversions (H.264, HEVC, MP3, AAC; three of each, three
//                          at a time as a run does) with the new converter against the old one
//   probe-vs-2018          the probe of every clip (ffmpeg -i) with each, per file
// The old converter is the npm build that bench.sh fetches into the build folder; without it
// the figures are skipped with a line that says so.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "ProcessRunner.h"

namespace {

struct Conversion {
    const char* name;
    const char* args;
    const char* extension;
};

const Conversion kConversions[] = {
    {"h264", "-c:v libx264 -preset fast -crf 23 -c:a aac -b:a 128k -f mp4", ".mp4"},
    {"hevc", "-c:v libx265 -preset fast -crf 28 -x265-params log-level=error -c:a aac -b:a 128k -f mp4", ".mp4"},
    {"mp3", "-vn -c:a libmp3lame -b:a 192k -f mp3", ".mp3"},
    {"aac", "-vn -c:a aac -b:a 160k -f adts", ".aac"},
};
constexpr int kCopies = 3;
constexpr int kParallel = 3;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool Run(const std::string& commandLine) {
    DWORD code = 1;
    return RunProcessWait(commandLine, SW_HIDE, INFINITE, &code) && code == 0;
}

// Runs the command lines kParallel at a time and returns the wall time in seconds.
double RunAll(const std::vector<std::string>& commands, bool* allSucceeded) {
    const BenchClock::time_point start = BenchClock::now();
    std::vector<std::thread> workers;
    std::vector<char> ok(commands.size(), 0);
    for (int w = 0; w < kParallel; ++w) {
        workers.emplace_back([&, w] {
            for (size_t i = static_cast<size_t>(w); i < commands.size(); i += kParallel) ok[i] = Run(commands[i]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (char each : ok) *allSucceeded = *allSucceeded && each;
    return MillisecondsSince(start) / 1000.0;
}

std::vector<std::string> ConversionCommands(const std::string& tool, const std::vector<std::string>& clips,
                                            const std::string& outFolder) {
    std::vector<std::string> commands;
    int n = 0;
    for (const Conversion& conversion : kConversions) {
        for (int copy = 0; copy < kCopies; ++copy, ++n) {
            const std::string output = outFolder + conversion.name + std::to_string(copy) + conversion.extension;
            commands.push_back(Quoted(tool) + " -v error -i " + Quoted(clips[n % clips.size()]) + " -threads 2 " +
                               conversion.args + " " + Quoted(output) + " -y");
        }
    }
    return commands;
}

double ProbeSecondsPerFile(const std::string& tool, const std::vector<std::string>& clips) {
    const BenchClock::time_point start = BenchClock::now();
    for (const std::string& clip : clips) RunProcessCapture(Quoted(tool) + " -i " + Quoted(clip));
    return MillisecondsSince(start) / 1000.0 / static_cast<double>(clips.size());
}

}  // namespace

int main() {
    const std::string tool = ExeFolder() + "ffmpeg.exe";
    const std::string oldTool = ExeFolder() + "ffmpeg-2018\\ffmpeg.exe";
    if (GetFileAttributesW(Utf8ToWide(oldTool).c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("convert-speed-vs-2018: skipped (no %s: bench.sh fetches it where npm is installed)\n",
                    oldTool.c_str());
        return 0;
    }
    ScratchFolder media("converter-speed");
    std::vector<std::string> clips;
    for (int i = 0; i < 4; ++i) {
        clips.push_back(media.Path() + "clip" + std::to_string(i) + ".mp4");
        if (!Run(Quoted(tool) + " -v error -f lavfi -i testsrc=duration=8:size=1280x720:rate=25 -f lavfi -i " +
                 "sine=duration=8:frequency=" + std::to_string(300 + 100 * i) +
                 " -shortest -c:v libx264 -preset ultrafast -c:a aac " + Quoted(clips.back()) + " -y")) {
            std::printf("convert-speed-vs-2018: could not make the clips\n");
            return 1;
        }
    }
    bool newOk = true, oldOk = true;
    const std::string newOut = media.Path() + "new\\", oldOut = media.Path() + "old\\";
    CreateDirectoryW(Utf8ToWide(newOut).c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(oldOut).c_str(), nullptr);
    // Old first, then new, then the old once more: the better of the two old rounds is the
    // baseline, so a cold disk cache does not flatter the new converter.
    double oldSeconds = RunAll(ConversionCommands(oldTool, clips, oldOut), &oldOk);
    const double newSeconds = RunAll(ConversionCommands(tool, clips, newOut), &newOk);
    oldSeconds = std::min(oldSeconds, RunAll(ConversionCommands(oldTool, clips, oldOut), &oldOk));
    if (!newOk || !oldOk) std::printf("note: a conversion failed (new %d, old %d)\n", newOk, oldOk);
    PrintRatio("convert-speed-vs-2018", newSeconds, oldSeconds, "s");
    const double oldProbe = ProbeSecondsPerFile(oldTool, clips);
    const double newProbe = ProbeSecondsPerFile(tool, clips);
    PrintRatio("probe-vs-2018", newProbe * 1000, oldProbe * 1000, "ms");
    return 0;
}
