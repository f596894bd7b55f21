// Starting children and the two plain ways of running them; see ProcessRunner.h. The watched
// run is in ProcessWatch.cpp.
#include "ProcessRunner.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "AppConfig.h"
#include "ChildStart.h"
#include "ProcessStartTime.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr DWORD kPipeBufferSize = 65536;

// A piped child has no console: its output goes to the pipe, nothing of it is shown, and
// under Wine a console costs a conhost.exe process for every child.
constexpr DWORD kPipedChildFlags = DETACHED_PROCESS;

// The converter reads its command line as UTF-16, so that any file name reaches it whole.
std::vector<wchar_t> WritableWideCopy(const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    return std::vector<wchar_t>(wide.c_str(), wide.c_str() + wide.size() + 1);
}

UniqueHandle MakeKillOnCloseJob() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

// Children inherit the error mode: a crashing ffmpeg.exe then ends at once instead of
// waiting for someone to close the system's crash dialog.
void SetChildErrorMode() {
    static std::once_flag once;
    std::call_once(once, [] { SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS); });
}

// The attribute list that names the only handle a child inherits. Without it a child would
// receive every inheritable handle of the process: a capture started beside another would
// hold the other's pipe, which would then stay open until an unrelated child ended. With it,
// children start side by side with no lock between them.
class InheritOnly {
public:
    explicit InheritOnly(HANDLE handle) : handle_(handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size / sizeof(storage_[0]) + 1);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            error_ = GetLastError();
            return;
        }
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_, sizeof(handle_), nullptr,
                                       nullptr)) {
            error_ = GetLastError();
        }
    }
    ~InheritOnly() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return error_ ? nullptr : list_; }
    DWORD Error() const { return error_; }

private:
    HANDLE handle_;                            // not owned; the list points at this member
    std::vector<unsigned long long> storage_;  // the list, aligned for its pointers
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    DWORD error_ = 0;
};

DWORD ErrorOf(BOOL created) { return created ? 0 : GetLastError(); }

// Creates the suspended child, or says why not (the system's error code).
DWORD CreateSuspendedChild(std::vector<wchar_t>& command, HANDLE outputHandle, const STARTUPINFOW& startup,
                           PROCESS_INFORMATION& process) {
    if (!outputHandle) {
        STARTUPINFOW plain = startup;
        return ErrorOf(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                      nullptr, &plain, &process));
    }
    HANDLE inheritable = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), outputHandle, GetCurrentProcess(), &inheritable, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return GetLastError();
    }
    const UniqueHandle childOutput(inheritable);
    const InheritOnly inherited(childOutput.Get());
    if (!inherited.List()) return inherited.Error();
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof(extended);
    extended.StartupInfo.hStdOutput = childOutput.Get();
    extended.StartupInfo.hStdError = childOutput.Get();
    extended.lpAttributeList = inherited.List();
    return ErrorOf(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | kPipedChildFlags, nullptr, nullptr,
                                  &extended.StartupInfo, &process));
}

std::wstring ChildPipeName(unsigned serial) {
    // Process ids come back as soon as a process has ended, and a pipe lives on while a child
    // (or a grandchild) of its ended process holds the other end: the process's creation time
    // tells this process from an earlier one with the same id.
    static const unsigned long long created = ProcessStartTime(GetCurrentProcess());
    char name[96];
    std::snprintf(name, sizeof(name), "\\\\.\\pipe\\tarnwick-%lu-%llx-%u", GetCurrentProcessId(), created, serial);
    return Utf8ToWide(name);
}

}  // namespace

bool IsPassingStartRefusal(DWORD error) {
    switch (error) {
        // A virus scanner or an indexer holding the program file for a moment.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        // The system short of memory while many children start at once.
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES:
        case ERROR_COMMITMENT_LIMIT:
        // Wine's answer when the new process went away before it had come up: rare, and a new
        // try comes up (one of a load test's 200 conversions once failed so).
        case ERROR_INTERNAL_ERROR:
            return true;
        default:
            return false;
    }
}

HANDLE ChildProcessJob() {
    // Never closed by us: the system closes it when the process ends, whatever ends it, and
    // that ends every child still in it.
    static UniqueHandle* job = new UniqueHandle(MakeKillOnCloseJob());
    return job->Get();
}

bool StartChild(const std::string& commandLine, HANDLE outputHandle, int showCommand, StartedChild& child,
                PauseGate* gate) {
    // Pauses before each further try; a start still refused after them fails with its reason.
    constexpr DWORD kRetryPausesMs[] = {100, 300, 1000};
    SetChildErrorMode();
    HANDLE job = ChildProcessJob();
    STARTUPINFOW startup{};
    if (outputHandle) {
        GetStartupInfoW(&startup);
        // What the copy says of the program's own handles does not hold for a child that
        // inherits none of them: no standard input (the converter would take a key read there
        // as a command) and none of the runtime's inherited file descriptors.
        startup.lpReserved = nullptr;
        startup.cbReserved2 = 0;
        startup.lpReserved2 = nullptr;
        startup.hStdInput = nullptr;
    }
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW | (outputHandle ? STARTF_USESTDHANDLES : 0);
    startup.wShowWindow = static_cast<WORD>(showCommand);
    std::vector<wchar_t> command = WritableWideCopy(commandLine);
    PROCESS_INFORMATION process{};
    DWORD error = CreateSuspendedChild(command, outputHandle, startup, process);
    for (DWORD pause : kRetryPausesMs) {
        if (!IsPassingStartRefusal(error)) break;
        Sleep(pause);
        error = CreateSuspendedChild(command, outputHandle, startup, process);
    }
    if (error != 0) {
        SetLastError(error);
        return false;
    }
    child.process.Reset(process.hProcess);
    child.thread.Reset(process.hThread);
    // A child that cannot join the job (an outer job that forbids it) still runs.
    if (job) AssignProcessToJobObject(job, child.process.Get());
    if (gate) {
        child.gate = gate->Admit(child.process.Get(), child.thread.Get());
    } else {
        ResumeThread(child.thread.Get());
    }
    return true;
}

bool CreateWatchablePipe(UniqueHandle& readEnd, UniqueHandle& writeEnd) {
    static std::atomic<unsigned> serial{0};
    const std::wstring pipeName = ChildPipeName(++serial);
    const wchar_t* name = pipeName.c_str();
    readEnd.Reset(CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kPipeBufferSize, kPipeBufferSize,
                                   0, nullptr));
    if (!readEnd) return false;
    writeEnd.Reset(CreateFileW(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return writeEnd.Valid();
}

bool StartIndependentProcess(const std::string& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::vector<wchar_t> command = WritableWideCopy(commandLine);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    UniqueHandle ownedProcess(process.hProcess), ownedThread(process.hThread);
    return true;
}

std::string GetFfmpegPath() { return FfmpegPathIn(GetAppConfig()->programFolder); }

std::string FfmpegPathIn(const std::string& programFolder) { return programFolder + "ffmpeg.exe"; }

std::string RunProcessCapture(const std::string& commandLine, DWORD timeLimitMs, bool* timedOut) {
    std::string output;
    ChildWatch watch;
    watch.timeLimitMs = timeLimitMs;
    watch.waitForExit = false;
    // A NUL inside a chunk ends what the chunk contributes.
    watch.onOutput = [&output](const char* data, size_t size) { output.append(data, strnlen(data, size)); };
    ChildOutcome outcome = RunProcessWatched(commandLine, watch);
    if (timedOut) *timedOut = outcome.end == ChildEnd::kTimedOut;
    return output;
}

BOOL RunProcessWait(const std::string& commandLine, int showCommand, DWORD timeoutMs, DWORD* exitCode) {
    StartedChild child;
    if (!StartChild(commandLine, nullptr, showCommand, child)) return 0;
    WaitForSingleObject(child.process.Get(), timeoutMs);
    if (exitCode) GetExitCodeProcess(child.process.Get(), exitCode);
    return 1;
}
