#include "ProcessRunner.h"

#include <mutex>
#include <vector>

#include "AppConfig.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kReadBufferSize = 4096;

// A child started with inheritance on receives every inheritable handle of the process. If
// two captures ran side by side, each child would also hold the other's pipe, and a capture
// would stay open until an unrelated child ended. So a pipe's write end is made inheritable
// only inside this lock, for the one CreateProcess that needs it.
std::mutex g_inheritLock;

std::vector<char> WritableCopy(const std::string& text) { return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1); }

}  // namespace

std::string GetFfmpegPath() { return GetAppConfig()->programFolder + "ffmpeg.exe"; }

std::string RunProcessCapture(const std::string& commandLine) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return std::string();
    UniqueHandle pipeRead(readEnd), pipeWrite(writeEnd);

    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    std::vector<char> command = WritableCopy(commandLine);
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    {
        std::lock_guard<std::mutex> guard(g_inheritLock);
        HANDLE inheritableWrite = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), pipeWrite.Get(), GetCurrentProcess(), &inheritableWrite, 0, TRUE,
                             DUPLICATE_SAME_ACCESS)) {
            return std::string();
        }
        UniqueHandle childWrite(inheritableWrite);
        startup.hStdOutput = childWrite.Get();
        startup.hStdError = childWrite.Get();
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process);
    }
    // Our own copies of the write end go now, so the pipe breaks when the child and its
    // descendants have closed theirs.
    pipeWrite.Reset();
    if (!started) return std::string();
    UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);

    std::string output;
    char buffer[kReadBufferSize];
    DWORD got = 0;
    while (ReadFile(pipeRead.Get(), buffer, kReadBufferSize - 1, &got, nullptr)) {
        buffer[got] = '\0';
        output.append(buffer);  // a NUL inside the chunk ends what the chunk contributes
    }
    return output;
}

BOOL RunProcessWait(const std::string& commandLine, int showCommand, DWORD timeoutMs, DWORD* exitCode) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    std::vector<char> command = WritableCopy(commandLine);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return 0;
    }
    UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    WaitForSingleObject(processHandle.Get(), timeoutMs);
    if (exitCode) GetExitCodeProcess(processHandle.Get(), exitCode);
    return 1;
}
