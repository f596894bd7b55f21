// What every benchmark program needs: its own folder, a clock, and scratch folders.
#pragma once
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Utf8.h"
#include "FileSystem.h"
#include "UniqueHandle.h"

using BenchClock = std::chrono::steady_clock;

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

inline double MillisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// One figure as the benchmarks print it: the value, its same-run baseline and their ratio.
inline void PrintRatio(const char* figure, double value, double baseline, const char* unit) {
    std::printf("%s: %.2f %s vs %.2f %s = %.2fx\n", figure, value, unit, baseline, unit,
                baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

// The folder of the running benchmark, with its trailing backslash.
inline std::string ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string folder = WideToUtf8(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Deletes the files of a folder (not its sub-folders).
inline void EmptyFolder(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &entry));
    if (!search) return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((Utf8ToWide(folder) + entry.cFileName).c_str());
    } while (FindNextFileW(search.Get(), &entry));
}

// A fresh folder under the temporary folder, removed with its content at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        path_ = WideToUtf8(base) + "tarnwick-bench-" + std::to_string(GetCurrentProcessId()) + "-" + name + "\\";
        // Process ids come round again: a killed run's folder of the same name starts empty.
        Remove(ExtendedLengthPath(path_));
        CreateDirectoryW(Utf8ToWide(path_).c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(ExtendedLengthPath(path_)); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
        if (search) {
            do {
                std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(folder + name + L"\\");
                } else {
                    DeleteFileW((folder + name).c_str());
                }
            } while (FindNextFileW(search.Get(), &entry));
        }
        search.Reset();
        RemoveDirectoryW(folder.c_str());
    }

    std::string path_;
};
