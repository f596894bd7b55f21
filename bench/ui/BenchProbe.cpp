// bench_probe: the real main window (in this process) with real probes by the bundled
// ffmpeg.exe, against the same converter command lines run straight from here with the same
// parallelism, measured in the same run. Figures:
//   probe-<n>               a drop of n short clips until the last row is probed, against each
//                           clip's picture command line (whose report is the probe's) run by
//                           maxprobe threads
//   probe-500-all-rows      the same for a drop of 500 clips, until every row is probed and
//                           pictured (its report handled by the window)
//   convert-overhead-e2e-<n>  a drop of n clips until the last output file is written (the
//                           rows probed, then the run started), against the same picture
//                           command lines (maxprobe threads), then the same conversion
//                           command lines (maxthread threads, their output read as the run reads it)
//   convert-overhead-e2e-<n>-run-part  the same turns from the click on 开始转换 (every row
//                           probed) against the direct conversions alone
// The file counts are small (a converter start costs Wine a few tenths of a second): the
// figures carry the count they were measured with. Each side runs in turns; for the probe
// figures the best turn counts, for the conversion figures the median of paired turns.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "ItemList.h"
#include "MainWnd.h"
#include "MediaProbe.h"
#include "OpenUrl.h"
#include "ProbePool.h"
#include "ProcessRunner.h"
#include "ScriptHost.h"
#include "ShellLaunch.h"
#include "UpdateCheckLauncher.h"
#include "WindowMessages.h"

namespace {

constexpr int kProbeFiles = 40;
constexpr int kAllRowsFiles = 500;
constexpr int kConvertFiles = 12;
constexpr int kTurns = 2;
// Each turn of a side lasts about a second, and on a shared machine the same turn varies by a
// tenth from one moment to the next: many turns, paired.
constexpr int kConvertTurns = 10;
constexpr double kPhaseLimitMs = 600000;

bool PumpUntil(const std::function<bool()>& done, double limitMs = kPhaseLimitMs) {
    return PumpWindowUntil(done, limitMs);
}

bool RunAndWait(const std::string& commandLine) {
    DWORD code = 1;
    return RunProcessWait(commandLine, SW_HIDE, INFINITE, &code) && code == 0;
}

// count copies of clip in folder; their paths.
std::vector<std::string> CopyClips(const std::string& clip, const std::string& folder, int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder + "clip" + std::to_string(i) + ".mp4");
        CopyFileW(Utf8ToWide(clip).c_str(), Utf8ToWide(files.back()).c_str(), FALSE);
    }
    return files;
}

// Runs work(i) for every i below count on `threads` threads, each taking the next index.
void RunParallel(size_t count, int threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> runners;
    for (int t = 0; t < threads; ++t) {
        runners.emplace_back([&] {
            for (size_t i; (i = next++) < count;) work(i);
        });
    }
    for (std::thread& runner : runners) runner.join();
}

// What a script runs for each file: one start of the tool, the first-frame picture command,
// whose report is read as well.
void ProbeDirectly(const std::vector<std::string>& files, int threads) {
    RunParallel(files.size(), threads, [&](size_t i) {
        std::string report;
        DeleteFileW(Utf8ToWide(GrabThumbnail(files[i], INFINITE, nullptr, &report)).c_str());
    });
}

bool AllProbed(size_t count) {
    auto list = LockItemList();
    if (list->items.size() < count) return false;
    for (const MediaItemRef& item : list->items) {
        if (item->probeState.load() != ProbeState::kDone) return false;
    }
    return true;
}

// Each side's best turn; a failed program turn (negative) is reported as the failure.
void PrintBest(const std::string& figure, const std::vector<double>& program, const std::vector<double>& direct,
               const char* failure) {
    const double value = *std::min_element(program.begin(), program.end());
    const double baseline = *std::min_element(direct.begin(), direct.end());
    if (value < 0) {
        std::printf("%s: failed (%s)\n", figure.c_str(), failure);
    } else {
        std::printf("%s: %.1f s vs %.1f s = %.2fx\n", figure.c_str(), value / 1000, baseline / 1000,
                    baseline > 0 ? value / baseline : 0.0);
    }
    std::fflush(stdout);
}

// Turn i of each side ran back to back, so both met the same moment of a shared machine: the
// figure is the median of the turns' own ratios, with the median times beside it.
void PrintPairedMedian(const std::string& figure, const std::vector<double>& program,
                       const std::vector<double>& direct, const char* failure) {
    std::vector<double> ratios;
    for (size_t i = 0; i < program.size() && i < direct.size(); ++i) {
        if (program[i] < 0) {
            std::printf("%s: failed (%s)\n", figure.c_str(), failure);
            std::fflush(stdout);
            return;
        }
        if (direct[i] > 0) ratios.push_back(program[i] / direct[i]);
    }
    std::printf("%s: %.2f s vs %.2f s = %.2fx (median of %d paired turns)\n", figure.c_str(), Median(program) / 1000,
                Median(direct) / 1000, Median(ratios), static_cast<int>(ratios.size()));
    std::fflush(stdout);
}

class Bench {
public:
    Bench(CMainWnd& window, const std::string& tool) : window_(window), tool_(tool) {}

    // Drops the folder and pumps until every row is probed; milliseconds from the drop.
    double DropAndProbe(const std::string& folder, size_t count) {
        const auto start = BenchClock::now();
        PostMessage(window_.GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropOf(folder)), 0);
        if (!PumpUntil([&] { return AllProbed(count); })) return -1;
        return MillisecondsSince(start);
    }

    // Drop, probes, then the run to its end; milliseconds from the drop. probeMs, when
    // given, receives the part until every row was probed.
    double DropProbeAndConvert(const std::string& folder, size_t count, double* probeMs = nullptr) {
        const auto start = BenchClock::now();
        const double probed = DropAndProbe(folder, count);
        if (probed < 0) return -1;
        if (probeMs) *probeMs = probed;
        SetStatus("");
        window_.PaintManager().SendNotify(Find("btnStart"), "click");
        if (!PumpUntil([&] { return Find("txtStatus")->GetText().rfind("全部转换完成", 0) == 0; })) return -1;
        return MillisecondsSince(start);
    }

    void Clear() {
        window_.ClearList();
        PumpUntil([] { return GetProbePool().Queued() == 0 && ItemCount() == 0; });
        PumpUntil([&] { return window_.RemovedItemsWaiting() == 0 && window_.RunningThreads() == 0; });
    }

    // The conversion command lines of the rows now in the list, as the run builds them.
    std::vector<std::string> ConvertCommands() {
        std::vector<std::string> commands;
        auto list = LockItemList();
        for (const MediaItemRef& item : list->items) commands.push_back(BuildConvertCommand(*item));
        return commands;
    }

private:
    CControlUI* Find(const char* name) { return window_.PaintManager().FindControl(std::string(name)); }
    void SetStatus(const char* text) {
        SendMessage(window_.GetHWND(), UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(text));
    }

    CMainWnd& window_;
    std::string tool_;
};

// probe-n: turns alternate, each side keeps its best; then probe-500-all-rows.
void ProbeFigures(Bench& bench, const std::string& probeFolder, const std::vector<std::string>& probeFiles,
                  const std::string& allRowsFolder, const std::vector<std::string>& allRowsFiles, int probeThreads) {
    std::vector<double> program1, direct1;
    for (int turn = 0; turn < kTurns; ++turn) {
        auto timeDirect = [&] {
            const auto start = BenchClock::now();
            ProbeDirectly(probeFiles, probeThreads);
            direct1.push_back(MillisecondsSince(start));
        };
        if (turn % 2) timeDirect();
        program1.push_back(bench.DropAndProbe(probeFolder, probeFiles.size()));
        bench.Clear();
        if (turn % 2 == 0) timeDirect();
    }
    PrintBest("probe-" + std::to_string(kProbeFiles), program1, direct1, "the rows were not all probed in time");

    // One turn a side (each is a few hundred converter starts).
    const auto start = BenchClock::now();
    ProbeDirectly(allRowsFiles, probeThreads);
    const std::vector<double> direct = {MillisecondsSince(start)};
    const std::vector<double> dropped = {bench.DropAndProbe(allRowsFolder, allRowsFiles.size())};
    bench.Clear();
    PrintBest("probe-500-all-rows", dropped, direct, "the rows were not all probed in time");
}

// convert-overhead-e2e-n, and the same split where the rows have all been probed (the run's
// part starts at the click on 开始转换, the direct part at the first conversion).
void ConvertFigure(Bench& bench, const std::string& script, const std::string& folder,
                   const std::vector<std::string>& files, const std::string& output, int probeThreads,
                   int convertThreads) {
    LoadScriptFile(script.c_str());
    std::vector<double> program, direct, programRun, directRun;
    // The command lines the first run built, for the same outputs: the direct side runs those.
    std::vector<std::string> commands;
    auto timeProgram = [&] {
        double probeMs = 0;
        const double programMs = bench.DropProbeAndConvert(folder, files.size(), &probeMs);
        program.push_back(programMs);
        programRun.push_back(programMs < 0 ? -1 : programMs - probeMs);
        EmptyFolder(output);
        if (commands.empty()) commands = bench.ConvertCommands();
        bench.Clear();
    };
    auto timeDirect = [&] {
        const auto start = BenchClock::now();
        ProbeDirectly(files, probeThreads);
        const auto converting = BenchClock::now();
        RunParallel(commands.size(), convertThreads, [&](size_t i) { RunProcessCapture(commands[i]); });
        direct.push_back(MillisecondsSince(start));
        directRun.push_back(MillisecondsSince(converting));
        EmptyFolder(output);
    };
    // Each side goes first in every other turn, so that neither always meets a machine the
    // other has just warmed or loaded.
    // Every turn starts after the same pause: the start button ignores a click within the
    // double-click time of its change (the run's end changed it), as a person's next start
    // comes later, and the side without the button gets the same rest.
    auto rest = [] { PumpUntil([] { return false; }, GetDoubleClickTime()); };
    for (int turn = 0; turn < kConvertTurns; ++turn) {
        rest();
        if (turn % 2 == 0) timeProgram(); else timeDirect();
        rest();
        if (turn % 2 == 0) timeDirect(); else timeProgram();
    }
    const std::string figure = "convert-overhead-e2e-" + std::to_string(files.size());
    PrintPairedMedian(figure, program, direct, "the run did not end in time");
    PrintPairedMedian(figure + "-run-part", programRun, directRun, "the run did not end in time");
}

int ShellOpenNothing(const std::string&, int) { return 33; }

}  // namespace

// With an argument, only the figures whose names start with it ("probe", "convert").
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    auto wanted = [&](const char* figure) { return std::string(figure).rfind(only, 0) == 0; };
    PrepareWindowBenchmark();
    // The run's end opens the output folder: not in a benchmark.
    SetOpenUrlFunctions(ShellOpenNothing, nullptr);
    SetShellOpenHook([](HWND, const std::string&, const std::string&, const std::string&, int) {
        return reinterpret_cast<HINSTANCE>(33);
    });

    ScratchFolder program("probe-program"), probeClips("probe-clips"), convertClips("convert-clips"),
        allRowsClips("all-rows-clips"), output("probe-output");
    const std::string tool = program.Path() + "ffmpeg.exe";
    if (!CopyFileW(Utf8ToWide(ExeFolder() + "ffmpeg.exe").c_str(), Utf8ToWide(tool).c_str(), FALSE)) {
        std::printf("probe-%d: skipped (no ffmpeg.exe beside the benchmark)\n", kProbeFiles);
        return 0;
    }
    CreateDirectoryW(Utf8ToWide(program.Path() + "data").c_str(), nullptr);
    const std::string script = program.Path() + "data\\param.lua";
    {
        UniqueHandle file(CreateFileW(Utf8ToWide(script).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const char kScript[] = "function getparam(s, c, r) return '-c:v libx264 -preset ultrafast -c:a aac' end\n";
        DWORD written = 0;
        WriteFile(file.Get(), kScript, sizeof kScript - 1, &written, nullptr);
    }
    const std::string clip = program.Path() + "source.mp4";
    if (!RunAndWait("\"" + tool + "\" -v error -f lavfi -i testsrc=duration=1:size=320x240:rate=10 -f lavfi " +
                    "-i sine=duration=1 -shortest -pix_fmt yuv420p -y \"" + clip + "\"")) {
        std::printf("probe-%d: skipped (ffmpeg.exe could not make a clip)\n", kProbeFiles);
        return 0;
    }
    // A folder of an earlier, killed run of a process with the same id may still be there.
    for (const ScratchFolder* folder : {&probeClips, &convertClips, &allRowsClips, &output}) {
        EmptyFolder(folder->Path());
    }
    const std::vector<std::string> probeFiles = CopyClips(clip, probeClips.Path(), kProbeFiles);
    const std::vector<std::string> convertFiles = CopyClips(clip, convertClips.Path(), kConvertFiles);
    const std::vector<std::string> allRowsFiles = CopyClips(clip, allRowsClips.Path(), kAllRowsFiles);

    APPCONFIG* config = GetAppConfig();
    config->programFolder = program.Path();
    config->savepath = output.Path();
    const int probeThreads = config->maxprobe;
    const int convertThreads = config->maxthread;

    // No saved list: a benchmark leaves nothing to offer at the next start.
    CMainWnd::UseSavedListFolder(std::string());
    CMainWnd window;
    window.Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572);
    window.CenterWindow();
    ::ShowWindow(window.GetHWND(), SW_SHOWNORMAL);
    PumpUntil([] { return false; }, 1000);
    // Set after the window has restored the saved choice (there is no catalogue here).
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MKV";
    Bench bench(window, tool);

    ProbeDirectly({probeFiles.front()}, 1);  // the tool's first start, on neither side
    if (wanted("probe")) {
        ProbeFigures(bench, probeClips.Path(), probeFiles, allRowsClips.Path(), allRowsFiles, probeThreads);
    }
    if (wanted("convert")) {
        ConvertFigure(bench, script, convertClips.Path(), convertFiles, output.Path(), probeThreads, convertThreads);
    }
    DestroyWindow(window.GetHWND());
    return 0;
}
