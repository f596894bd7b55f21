// A small console program that tests start as a child: it writes, sleeps, starts a
// grandchild or exits the way the first argument asks.
//   stderr-only TEXT     TEXT to standard error only
//   pieces N             "piece<i>;" N times, flushed one by one
//   nul                  "abc\0def", a pause, then "ghi"
//   sleep MS [CODE]      sleeps, then exits with CODE (0 by default)
//   touch PATH [MS]      sleeps MS, then creates PATH
//   grandchild MS        starts "late MS" with its own output handles and exits at once
//   late MS              sleeps MS, then prints "late done"
//   pidfile PATH MS      writes its process id to PATH, then sleeps MS
//   chatter MS N         prints "tick<i>\n" every MS milliseconds, N times
//   fault                prints "before fault", then dies of a real access violation
//   burn MAPPING MS      works the processor until it has used MS ms of its own processor
//                        time, printing "burn<i>\n" about every 100 ms of it and keeping its
//                        processor time so far (ms, 64 bits) in the named shared memory MAPPING:
//                        under Wine a process reads only its own processor time
//   pipes EVENT          prints "mine:<its output handle>:<its id>:<1 with a console, else 0>;",
//                        then "via:<h>;" through
//                        every handle number h below 16384 that is a pipe it may write to, then
//                        waits (at most 30 s) for the named event
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WideArguments.h"

namespace {

void Write(HANDLE to, const char* data, DWORD size) {
    DWORD written = 0;
    WriteFile(to, data, size, &written, nullptr);
}

int StartGrandchild(const std::string& self, const std::string& ms) {
    std::wstring command = Utf8ToWide("\"" + self + "\" late " + ms);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return 2;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

// Every pipe the process holds, found by trying the handle numbers a handle table hands out.
int WriteThroughEveryPipe(const std::string& eventName) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // The console's screen opens only in a process that has a console.
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    const bool console = screen != INVALID_HANDLE_VALUE;
    if (console) CloseHandle(screen);
    const std::string mine = "mine:" + std::to_string(reinterpret_cast<uintptr_t>(out)) + ":" +
                             std::to_string(GetCurrentProcessId()) + (console ? ":1;" : ":0;");
    Write(out, mine.data(), static_cast<DWORD>(mine.size()));
    for (uintptr_t number = 4; number < 16384; number += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(number);
        if (GetFileType(handle) != FILE_TYPE_PIPE) continue;
        const std::string via = "via:" + std::to_string(number) + ";";
        DWORD written = 0;
        WriteFile(handle, via.data(), static_cast<DWORD>(via.size()), &written, nullptr);
    }
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Utf8ToWide(eventName).c_str());
    if (!release) return 3;
    WaitForSingleObject(release, 30000);
    CloseHandle(release);
    return 0;
}

ULONGLONG OwnProcessorMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10000;
}

int Burn(const std::string& mappingName, ULONGLONG budgetMs) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, Utf8ToWide(mappingName).c_str());
    if (!mapping) return 3;
    auto* shared = static_cast<volatile LONG64*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG64)));
    if (!shared) return 3;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    volatile unsigned long long sum = 0;
    ULONGLONG used = 0, nextTick = 0;
    for (int tick = 0; (used = OwnProcessorMs()) < budgetMs;) {
        *shared = static_cast<LONG64>(used);
        if (used >= nextTick) {
            const std::string line = "burn" + std::to_string(tick++) + "\n";
            Write(out, line.data(), static_cast<DWORD>(line.size()));
            nextTick = used + 100;
        }
        for (int i = 0; i < 100000; ++i) sum = sum + i;
    }
    *shared = static_cast<LONG64>(used);
    UnmapViewOfFile(const_cast<LONG64*>(shared));
    CloseHandle(mapping);
    return 0;
}

}  // namespace

int main() {
    const std::vector<std::string> arguments = WideArguments();
    const int argc = static_cast<int>(arguments.size());
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const char* const* argv = pointers.data();
    if (argc < 2) return 64;
    std::string mode = argv[1];
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (mode == "stderr-only" && argc > 2) {
        Write(err, argv[2], static_cast<DWORD>(strlen(argv[2])));
    } else if (mode == "pieces" && argc > 2) {
        for (int i = 0, n = atoi(argv[2]); i < n; ++i) {
            std::string piece = "piece" + std::to_string(i) + ";";
            Write(i % 2 ? err : out, piece.data(), static_cast<DWORD>(piece.size()));
            if (i % 50 == 0) Sleep(1);
        }
    } else if (mode == "nul") {
        Write(out, "abc\0def", 7);
        Sleep(300);
        Write(out, "ghi", 3);
    } else if (mode == "sleep" && argc > 2) {
        Sleep(static_cast<DWORD>(atoi(argv[2])));
        return argc > 3 ? atoi(argv[3]) : 0;
    } else if (mode == "touch" && argc > 2) {
        if (argc > 3) Sleep(static_cast<DWORD>(atoi(argv[3])));
        FILE* file = OpenUtf8File(argv[2], L"wb");
        if (!file) return 3;
        fputs("touched", file);
        fclose(file);
    } else if (mode == "grandchild" && argc > 2) {
        Write(out, "parent;", 7);
        return StartGrandchild(argv[0], argv[2]);
    } else if (mode == "late" && argc > 2) {
        Sleep(static_cast<DWORD>(atoi(argv[2])));
        Write(out, "late done", 9);
    } else if (mode == "pidfile" && argc > 3) {
        FILE* file = OpenUtf8File(argv[2], L"wb");
        if (!file) return 3;
        fprintf(file, "%lu", GetCurrentProcessId());
        fclose(file);
        Sleep(static_cast<DWORD>(atoi(argv[3])));
    } else if (mode == "chatter" && argc > 3) {
        for (int i = 0, n = atoi(argv[3]); i < n; ++i) {
            std::string tick = "tick" + std::to_string(i) + "\n";
            Write(out, tick.data(), static_cast<DWORD>(tick.size()));
            Sleep(static_cast<DWORD>(atoi(argv[2])));
        }
    } else if (mode == "pipes" && argc > 2) {
        return WriteThroughEveryPipe(argv[2]);
    } else if (mode == "burn" && argc > 3) {
        return Burn(argv[2], static_cast<ULONGLONG>(atoi(argv[3])));
    } else if (mode == "fault") {
        Write(out, "before fault", 12);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else {
        return 64;
    }
    return 0;
}
