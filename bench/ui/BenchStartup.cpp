// bench_startup: the real Tarnwick.exe, started in a program folder of its own, until its
// main window is on the screen, painted and answering, against a bare Win32 window program
// (bare_window.exe) under the same Wine. Figure:
//   startup  median over kRuns starts of each, taken in turns after one unmeasured start each
// A window answers when it is visible, a message sent to it comes back, and it has nothing
// left to paint: what a person sees as "the program is there".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Utf8.h"
#include "AppInfo.h"
#include "AppMainApp.h"
#include "BenchSupport.h"
#include "RegistryProfile.h"
#include "UniqueHandle.h"

namespace {

// Single starts on a shared machine vary by a third; eleven in turns give a median that holds.
constexpr int kRuns = 11;
constexpr double kStartLimitMs = 30000;
constexpr DWORD kExitLimitMs = 15000;

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The process's visible top-level window of a main window's size (not a tooltip or a tray
// helper).
BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
    RECT r;
    GetWindowRect(window, &r);
    if (r.right - r.left < 400 || r.bottom - r.top < 300) return TRUE;
    search->found = window;
    return FALSE;
}

bool Answers(HWND window) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) return false;
    return !GetUpdateRect(window, nullptr, FALSE);
}

// Starts the program and returns the time until its window answers (negative when it never did),
// then closes it the way the system close command does and waits for its end.
double StartToAnswering(const std::string& program) {
    const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + program + "\"";
    const auto start = BenchClock::now();
    if (!CreateProcessW(nullptr, Utf8ToWide(commandLine).data(), nullptr, nullptr, FALSE, 0, nullptr, Utf8ToWide(folder).c_str(), &startup,
                        &process)) {
        return -1;
    }
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    AssignProcessToJobObject(job.Get(), processHandle.Get());
    WindowSearch search = {process.dwProcessId, nullptr};
    double answeredMs = -1;
    while (MillisecondsSince(start) < kStartLimitMs && WaitForSingleObject(processHandle.Get(), 0) == WAIT_TIMEOUT) {
        if (!search.found) EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found && Answers(search.found)) {
            answeredMs = MillisecondsSince(start);
            break;
        }
        Sleep(1);
    }
    if (search.found) PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(processHandle.Get(), kExitLimitMs) != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.Get(), 1);
        WaitForSingleObject(processHandle.Get(), kExitLimitMs);
    }
    return answeredMs;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main() {
    const std::string tarnwick = ExeFolder() + "bench-program\\Tarnwick.exe";
    const std::string bare = ExeFolder() + "bare_window.exe";
    if (!Exists(tarnwick) || !Exists(bare)) {
        std::printf("startup: skipped (no %s)\n", Exists(bare) ? tarnwick.c_str() : bare.c_str());
        return 0;
    }
    // The program's update check goes to a loopback port where nobody listens, for the runs.
    const ProfileLocation profile{kProfileRegistryKey, kBuiltInDisplayName};
    const std::string siteBefore = ProfileReadString(profile, "main", "siteurl", "");
    ProfileWriteString(profile, "main", "siteurl", "http://127.0.0.1:9/");

    StartToAnswering(tarnwick);
    StartToAnswering(bare);
    std::vector<double> program, baseline;
    bool failed = false;
    for (int run = 0; run < kRuns && !failed; ++run) {
        const double programMs = StartToAnswering(tarnwick);
        const double bareMs = StartToAnswering(bare);
        failed = programMs < 0 || bareMs < 0;
        program.push_back(programMs);
        baseline.push_back(bareMs);
    }
    if (siteBefore.empty()) {
        ProfileDeleteValue(profile, "main", "siteurl");
    } else {
        ProfileWriteString(profile, "main", "siteurl", siteBefore);
    }
    if (failed) {
        std::printf("startup: failed (a window did not answer within %.0f ms)\n", kStartLimitMs);
        return 1;
    }
    const double value = Median(program), base = Median(baseline);
    std::printf("startup: %.0f ms vs %.0f ms = %.2fx\n", value, base, base > 0 ? value / base : 0.0);
    return 0;
}
