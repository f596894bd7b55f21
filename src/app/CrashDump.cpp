#include "CrashDump.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>
#include <stdlib.h>

#include <exception>
#include <string>

#include "Log.h"
#include "ProgramFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

MINIDUMP_TYPE g_dumpType = MiniDumpNormal;
std::string g_dumpFolder;  // empty: the program's folder
// Looked up at installation, not in the filter: loading a library inside a crashing process
// takes the loader lock, which the failing thread may hold. The module stays loaded for the
// life of the process, so the handle is deliberately never freed.
MiniDumpWriteDumpFunction g_writeDump = nullptr;

// What a thread keeps back for its exception handling once its stack has overflowed: enough
// for the filter to hand the dump to the writer thread and wait for it.
constexpr ULONG kStackKeptForHandler = 64 * 1024;
// The dump writer walks every thread and the loaded modules; it gets a fresh stack of its own.
constexpr SIZE_T kDumpThreadStack = 1024 * 1024;
constexpr DWORD kDumpTimeoutMs = 120 * 1000;

const char kInvalidParameterText[] = "invalid_parameter";
const char kUnexpectedFunctionText[] = "unexpected_function";

// Non-continuable, so that nothing can resume after the failure; the text travels into the
// dump as the exception's argument.
void RaiseCrash(DWORD code, const char* text) {
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(text);
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 1, &argument);
    // A non-continuable exception does not return; should a debugger resume it anyway, end here.
    TerminateProcess(GetCurrentProcess(), code);
}

// A structured exception rather than a C++ throw: a throw would have to unwind through the
// run time's C frames, and a catch-all on the way could swallow it.
void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
    RaiseCrash(kInvalidParameterException, kInvalidParameterText);
}

// With this compiler an exception that nobody catches ends in std::terminate without ever
// reaching the unhandled-exception filter; raising here sends it there with the thrower's
// stack still intact.
void OnTerminate() { RaiseCrash(kUnexpectedCppException, kUnexpectedFunctionText); }

using SetInvalidParameterHandler = _invalid_parameter_handler(__cdecl*)(_invalid_parameter_handler);

// The run-time library's own checks call the handler it keeps; the import library's
// function of the same name only stores it for the few routines it emulates. Install both.
void InstallInvalidParameterHandler() {
    _set_invalid_parameter_handler(OnInvalidParameter);
    HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
    auto setHandler = runtime ? reinterpret_cast<SetInvalidParameterHandler>(
                                    reinterpret_cast<void*>(GetProcAddress(runtime, "_set_invalid_parameter_handler")))
                              : nullptr;
    if (setHandler) setHandler(OnInvalidParameter);
}

void LoadDumpWriter() {
    HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
    if (!dbghelp) return;
    g_writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
}

int WriteDumpFile(EXCEPTION_POINTERS* pointers, DWORD failingThreadId) {
    if (!g_writeDump) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    std::string path = (g_dumpFolder.empty() ? ProgramFolder() : g_dumpFolder) + FormatTimestamp() + ".dmp";
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());

    MINIDUMP_EXCEPTION_INFORMATION exception{};
    exception.ThreadId = failingThreadId;
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = TRUE;
    return g_writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), g_dumpType,
                       pointers ? &exception : nullptr, nullptr, nullptr);
}

// A thread made at installation that writes the dump of a stack overflow when asked. Made
// beforehand because starting a thread in a crashing process can wait for a loader lock that
// the failing thread holds. It lives as long as the process.
class DumpWriterThread {
public:
    bool Start() {
        request_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        done_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!request_ || !done_) return false;
        thread_.Reset(CreateThread(nullptr, kDumpThreadStack, Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        return thread_.Valid();
    }
    bool Running() const { return thread_.Valid(); }

    // The first failing thread gets the writer; one failing at the same time waits for that
    // dump instead of ending the process under it.
    int Write(EXCEPTION_POINTERS* pointers, DWORD failingThreadId) {
        if (InterlockedCompareExchange(&claimed_, 1, 0) != 0) {
            WaitForSingleObject(done_.Get(), kDumpTimeoutMs);
            return HRESULT_FROM_WIN32(ERROR_BUSY);
        }
        pointers_ = pointers;
        failingThreadId_ = failingThreadId;
        SetEvent(request_.Get());
        if (WaitForSingleObject(done_.Get(), kDumpTimeoutMs) != WAIT_OBJECT_0) return HRESULT_FROM_WIN32(WAIT_TIMEOUT);
        return result_;
    }

private:
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<DumpWriterThread*>(parameter);
        WaitForSingleObject(self->request_.Get(), INFINITE);
        self->result_ = WriteDumpFile(self->pointers_, self->failingThreadId_);
        SetEvent(self->done_.Get());
        return 0;
    }

    UniqueHandle request_;
    UniqueHandle done_;
    UniqueHandle thread_;
    volatile LONG claimed_ = 0;
    EXCEPTION_POINTERS* pointers_ = nullptr;  // not owned: the failing thread's, valid while it waits
    DWORD failingThreadId_ = 0;
    int result_ = 0;
};

// Never destroyed: the writer must outlive every static object a crash could happen in.
DumpWriterThread& TheDumpWriter() {
    static DumpWriterThread* writer = new DumpWriterThread();
    return *writer;
}

}  // namespace

void KeepStackForCrashHandler() {
    ULONG size = kStackKeptForHandler;
    SetThreadStackGuarantee(&size);
}

void InstallCrashHandlers() {
    KeepStackForCrashHandler();
    g_dumpType = MiniDumpNormal;
    LoadDumpWriter();
    if (!TheDumpWriter().Running()) TheDumpWriter().Start();
    InstallInvalidParameterHandler();
    std::set_terminate(OnTerminate);
    SetUnhandledExceptionFilter(CrashFilter);
}

void SetCrashDumpFolder(const std::string& folder) { g_dumpFolder = folder; }

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
    WriteCrashDump(pointers);
    return EXCEPTION_EXECUTE_HANDLER;
}

// After a stack overflow the failing thread has no stack left for the dump writer (only what
// it kept back), so the writer thread writes that dump. Every other failure is written on the
// failing thread itself: it may hold locks (the heap's, a stream's) that its own re-entrant
// calls pass but another thread would wait on for ever.
int WriteCrashDump(EXCEPTION_POINTERS* pointers) {
    bool overflow =
        pointers && pointers->ExceptionRecord && pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW;
    if (overflow && TheDumpWriter().Running()) return TheDumpWriter().Write(pointers, GetCurrentThreadId());
    return WriteDumpFile(pointers, GetCurrentThreadId());
}
