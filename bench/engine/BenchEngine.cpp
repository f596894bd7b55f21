// Engine benchmarks, each a ratio to a baseline measured in the same run:
//   convert-overhead  12 short clips through the scheduler (maxthread 3) against the same
//                     command lines run directly, 3 at a time (median of 5 rounds each)
//   import-20k        a 20,000-file tree imported with messages to a sink window against a
//                     bare recursive enumeration of the same tree
//   import-linearity  the 20,000-file import against a 2,000-file one (trees of one shape)
//   import-20k-per-file, import-2k-per-file  microseconds per file of each import against
//                     the bare enumeration of its tree
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "AppConfig.h"
#include "BenchSupport.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "ConvertScheduler.h"
#include "FileSystem.h"
#include "Import.h"
#include "ItemList.h"
#include "ProcessRunner.h"
#include "ScriptHost.h"
#include "SinkWindow.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* figure, double value, double baseline, const char* unit) {
    std::printf("%s: %.3f %s vs %.3f %s = %.3fx\n", figure, value, unit, baseline, unit, value / baseline);
    std::fflush(stdout);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

void ClearList(SinkWindow& sink) {
    ResetItemList(sink);
    sink.Clear();
}

// ---- convert-overhead ----

void ConvertOverhead(SinkWindow& sink) {
    ScratchFolder program("program"), media("media"), output("output");
    APPCONFIG* config = GetAppConfig();
    config->programFolder = program.Path();
    config->savepath = output.Path();
    CreateDirectoryW(Utf8ToWide(program.Path() + "data").c_str(), nullptr);
    const std::string tool = program.Path() + "ffmpeg.exe";
    if (!CreateHardLinkW(Utf8ToWide(tool).c_str(), Utf8ToWide(ExeFolder() + "ffmpeg.exe").c_str(), nullptr)) {
        CopyFileW(Utf8ToWide(ExeFolder() + "ffmpeg.exe").c_str(), Utf8ToWide(tool).c_str(), FALSE);
    }
    // The converter's progress lines stay on: reading them while it runs is part of what a
    // run costs.
    WriteFileBytes(program.Path() + "data\\param.lua",
                   "function getparam(s, c, r) return '-c:v libx264 -preset ultrafast -c:a aac' end\n");

    std::vector<std::string> clips;
    for (int i = 0; i < 12; ++i) {
        clips.push_back(media.Path() + "clip" + std::to_string(i) + ".mp4");
        RunProcessWait("\"" + tool +
                           "\" -loglevel error -f lavfi -i testsrc=duration=2:size=320x240:rate=25 -f lavfi " +
                           "-i sine=duration=2 -shortest -y \"" + clips.back() + "\"",
                       SW_HIDE, INFINITE);
    }
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MKV";
    StartImport(clips).Join();

    // The same command lines, built once with the script loaded.
    LoadScriptFile((program.Path() + "data\\param.lua").c_str());
    std::vector<std::string> commands;
    {
        auto list = LockItemList();
        for (MediaItem* row : list->rows) commands.push_back(BuildConvertCommand(*row));
    }
    auto direct = [&] {
        std::atomic<size_t> next{0};
        std::vector<std::thread> runners;
        for (int i = 0; i < 3; ++i) {
            runners.emplace_back([&] {
                for (size_t n; (n = next++) < commands.size();) RunProcessWait(commands[n], SW_HIDE, INFINITE);
            });
        }
        for (auto& runner : runners) runner.join();
    };
    auto scheduled = [&] {
        config->maxthread = 3;
        // Every round converts every row again (a run converts only rows that wait).
        const std::vector<MediaItem*> rows = LockItemList()->rows;
        RequeueItems(rows);
        StartConvertRun(sink.Handle()).join();
    };
    direct();  // warm the file cache and the tool's first start
    // Turns alternate in order, and each side reports its median round (the machine is shared:
    // a best round would reward whichever side met a quiet moment).
    std::vector<double> baseline, value;
    for (int round = 0; round < 5; ++round) {
        if (round % 2) {
            baseline.push_back(Seconds(direct));
            value.push_back(Seconds(scheduled));
        } else {
            value.push_back(Seconds(scheduled));
            baseline.push_back(Seconds(direct));
        }
    }
    Report("convert-overhead", Median(value), Median(baseline), "s");
    ClearList(sink);
}

// ---- import-20k and import-linearity ----

// files spread over folders*subfolders folders, two levels deep.
void MakeTree(const std::string& root, int files, int folders, int subfolders) {
    int made = 0;
    const int leaves = folders * subfolders;
    for (int f = 0; f < folders; ++f) {
        std::string folder = root + "folder " + std::to_string(f) + "\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        for (int s = 0; s < subfolders; ++s) {
            std::string sub = folder + "sub" + std::to_string(s) + "\\";
            CreateDirectoryW(Utf8ToWide(sub).c_str(), nullptr);
            int leaf = f * subfolders + s;
            int count = files * (leaf + 1) / leaves - files * leaf / leaves;
            for (int i = 0; i < count; ++i, ++made) {
                std::string path = sub + "file" + std::to_string(made) + (made % 7 ? ".mp4" : ".avi");
                HANDLE file =
                    CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            }
        }
    }
}

// The baseline: the same walk with nothing but counting.
size_t Enumerate(const std::wstring& folder) {
    size_t found = 0;
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileExW((folder + L"*.*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return 0;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            found += Enumerate(folder + entry.cFileName + L"\\");
        } else if (wcschr(entry.cFileName, L'.')) {
            ++found;
        }
    } while (FindNextFileW(search.Get(), &entry));
    return found;
}

double ImportSeconds(SinkWindow& sink, const std::string& root, size_t expected) {
    double seconds = Seconds([&] { StartImport({root}).Join(); });
    if (sink.Count(UM_ITEM_ADDED) != expected) {
        std::printf("import of %s added %zu items, not %zu\n", root.c_str(), sink.Count(UM_ITEM_ADDED), expected);
    }
    ClearList(sink);
    return seconds;
}

// The machine is shared and its load varies: the measurements take turns, and each figure
// keeps its best round. The small tree is imported (and walked) kSmallRepeats times a round,
// so that both sizes are measured over about the same stretch of time and load; a short
// measurement alone would catch quiet moments more often than a long one.
void Imports(SinkWindow& sink) {
    constexpr int kSmallRepeats = 10;
    // The same shape: two levels of folders, about 67 files in each leaf folder.
    ScratchFolder big("tree20k"), small("tree2k");
    MakeTree(big.Path(), 20000, 20, 15);  // 300 leaf folders, 320 in all
    MakeTree(small.Path(), 2000, 5, 6);   // 30 leaf folders, 35 in all
    const std::wstring bigWalk = ExtendedLengthPath(big.Path()), smallWalk = ExtendedLengthPath(small.Path());
    auto walkSmall = [&] {
        for (int i = 0; i < kSmallRepeats; ++i) Enumerate(smallWalk);
    };
    std::vector<double> walks20k, walks2k, imports20k, imports2k;
    for (int round = 0; round < 5; ++round) {
        walks20k.push_back(Seconds([&] {
            if (Enumerate(bigWalk) != 20000) std::printf("enumeration missed files\n");
        }));
        walks2k.push_back(Seconds(walkSmall) / kSmallRepeats);
        double small2k = 0;
        for (int i = 0; i < kSmallRepeats; ++i) small2k += ImportSeconds(sink, small.Path(), 2000);
        imports2k.push_back(small2k / kSmallRepeats);
        imports20k.push_back(ImportSeconds(sink, big.Path(), 20000));
    }
    auto best = [](const std::vector<double>& seconds) { return *std::min_element(seconds.begin(), seconds.end()); };
    Report("import-20k", best(imports20k) * 1000, best(walks20k) * 1000, "ms");
    Report("import-linearity", best(imports20k) * 1000, best(imports2k) * 1000, "ms");
    Report("import-20k-per-file", best(imports20k) * 1e6 / 20000, best(walks20k) * 1e6 / 20000, "us");
    Report("import-2k-per-file", best(imports2k) * 1e6 / 2000, best(walks2k) * 1e6 / 2000, "us");
}

}  // namespace

// With an argument, only the figures whose names start with it ("import", "convert").
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    auto wanted = [&](const char* figure) { return std::string(figure).rfind(only, 0) == 0; };
    SinkWindow::Options options;
    options.keepRecords = false;
    SinkWindow sink(options);
    if (wanted("import")) Imports(sink);
    if (wanted("convert")) ConvertOverhead(sink);
    return 0;
}
