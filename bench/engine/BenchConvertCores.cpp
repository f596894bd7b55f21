// How much of the machine a run uses: 24 clips of 20 to 60 s (640x360, H.264 and AAC) converted
// through the scheduler to H.264 and AAC.
//   convert-cores  the run at the default worker count (no maxthread stored) against the same
//                  run with cores/2 workers fixed; each line also says how busy the machine's
//                  cores were during the run
// The clips are made with the real ffmpeg.exe once and kept in bench-cache\cores\ beside the
// benchmark, so that a second run starts converting at once.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "BenchSupport.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "Import.h"
#include "ItemList.h"
#include "ProcessRunner.h"
#include "SinkWindow.h"

namespace {

constexpr int kClips = 24;

uint64_t Ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// The machine's busy share between two readings of its processor times.
class MachineLoad {
public:
    MachineLoad() { GetSystemTimes(&idle_, &kernel_, &user_); }
    double BusyShare() const {
        FILETIME idle, kernel, user;
        if (!GetSystemTimes(&idle, &kernel, &user)) return 0;
        const double all = static_cast<double>(Ticks(kernel) - Ticks(kernel_) + Ticks(user) - Ticks(user_));
        const double idleSpent = static_cast<double>(Ticks(idle) - Ticks(idle_));
        return all > 0 ? std::clamp(1.0 - idleSpent / all, 0.0, 1.0) : 0;
    }

private:
    FILETIME idle_{}, kernel_{}, user_{};
};

bool FileHasContent(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data) &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

// The clips, made where missing (a clip is written under another name first, so that a
// killed generation leaves no half clip under the kept name).
std::vector<std::string> CachedClips(const std::string& tool) {
    const std::string cache = ExeFolder() + "bench-cache\\";
    CreateDirectoryW(Utf8ToWide(cache).c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(cache + "cores\\").c_str(), nullptr);
    std::vector<std::string> clips;
    for (int i = 0; i < kClips; ++i) {
        const int seconds = 20 + (i * 40) / (kClips - 1);  // 20 .. 60 s
        const std::string clip = cache + "cores\\clip" + std::to_string(i) + "-" + std::to_string(seconds) + "s.mp4";
        if (!FileHasContent(clip)) {
            const std::string partial = clip + ".part.mp4";
            DWORD code = 1;
            const std::string length = std::to_string(seconds);
            RunProcessWait("\"" + tool + "\" -loglevel error -f lavfi -i testsrc=duration=" + length +
                               ":size=640x360:rate=25 -f lavfi -i sine=duration=" + length +
                               " -shortest -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -y \"" + partial +
                               "\"",
                           SW_HIDE, INFINITE, &code);
            if (code != 0 || !MoveFileExW(Utf8ToWide(partial).c_str(), Utf8ToWide(clip).c_str(), MOVEFILE_REPLACE_EXISTING)) {
                return {};
            }
        }
        clips.push_back(clip);
    }
    return clips;
}

struct RunFigures {
    double seconds = 0;
    double busyShare = 0;
};

RunFigures TimedRun(SinkWindow& sink, int workers) {
    EmptyFolder(GetAppConfig()->savepath);
    GetAppConfig()->maxthread = workers;
    {
        auto list = LockItemList();
        for (MediaItem* row : list->rows) row->queueState = QueueState::kWaiting;
    }
    const MachineLoad load;
    const auto start = BenchClock::now();
    StartConvertRun(sink.Handle()).join();
    return RunFigures{MillisecondsSince(start) / 1000, load.BusyShare()};
}

}  // namespace

int main() {
    ScratchFolder program("cores-program"), output("cores-output");
    APPCONFIG* config = GetAppConfig();
    config->programFolder = program.Path();
    config->savepath = output.Path();
    CreateDirectoryW(Utf8ToWide(program.Path() + "data").c_str(), nullptr);
    const std::string tool = program.Path() + "ffmpeg.exe";
    if (!CreateHardLinkW(Utf8ToWide(tool).c_str(), Utf8ToWide(ExeFolder() + "ffmpeg.exe").c_str(), nullptr) &&
        !CopyFileW(Utf8ToWide(ExeFolder() + "ffmpeg.exe").c_str(), Utf8ToWide(tool).c_str(), FALSE)) {
        std::printf("convert-cores: skipped (no ffmpeg.exe beside the benchmark)\n");
        return 0;
    }
    {
        UniqueHandle script(CreateFileW(Utf8ToWide(program.Path() + "data\\param.lua").c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        const char kScript[] = "function getparam(s, c, r) return '-c:v libx264 -c:a aac' end\n";
        DWORD written = 0;
        WriteFile(script.Get(), kScript, sizeof kScript - 1, &written, nullptr);
    }
    const std::vector<std::string> clips = CachedClips(tool);
    if (clips.empty()) {
        std::printf("convert-cores: skipped (ffmpeg.exe could not make the clips)\n");
        return 0;
    }
    SinkWindow::Options options;
    options.keepRecords = false;
    SinkWindow sink(options);
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MKV";
    StartImport(clips).Join();

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const int cores = static_cast<int>(system.dwNumberOfProcessors);
    const int defaultWorkers = APPCONFIG::DefaultMaxThread();
    const int halfCores = std::max(1, cores / 2);
    // The fixed choice first: the file cache then holds the clips for both.
    const RunFigures fixed = TimedRun(sink, halfCores);
    const RunFigures chosen = TimedRun(sink, defaultWorkers);
    std::printf("convert-cores: %d clips, default %d workers against %d fixed, on %d cores\n", kClips, defaultWorkers,
                halfCores, cores);
    PrintRatio("convert-cores", chosen.seconds, fixed.seconds, "s");
    PrintRatio("convert-cores-busy", chosen.busyShare * cores, fixed.busyShare * cores, "cores");
    ResetItemList(sink);
    EmptyFolder(output.Path());
    return 0;
}
