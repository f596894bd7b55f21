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

namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

MINIDUMP_TYPE g_dumpType = MiniDumpNormal;
// Looked up at installation, not in the filter: loading a library inside a crashing process
// takes the loader lock, which the failing thread may hold. The module stays loaded for the
// life of the process, so the handle is deliberately never freed.
MiniDumpWriteDumpFunction g_writeDump = nullptr;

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
    HMODULE runtime = GetModuleHandleA("msvcrt.dll");
    auto setHandler = runtime ? reinterpret_cast<SetInvalidParameterHandler>(
                                    reinterpret_cast<void*>(GetProcAddress(runtime, "_set_invalid_parameter_handler")))
                              : nullptr;
    if (setHandler) setHandler(OnInvalidParameter);
}

void LoadDumpWriter() {
    HMODULE dbghelp = LoadLibraryA("dbghelp.dll");
    if (!dbghelp) return;
    g_writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
}

}  // namespace

void InstallCrashHandlers() {
    g_dumpType = MiniDumpNormal;
    LoadDumpWriter();
    InstallInvalidParameterHandler();
    std::set_terminate(OnTerminate);
    SetUnhandledExceptionFilter(CrashFilter);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
    WriteCrashDump(pointers);
    return EXCEPTION_EXECUTE_HANDLER;
}

int WriteCrashDump(EXCEPTION_POINTERS* pointers) {
    if (!g_writeDump) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    std::string path = ProgramFolder() + FormatTimestamp() + ".dmp";
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());

    MINIDUMP_EXCEPTION_INFORMATION exception{};
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = TRUE;
    return g_writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), g_dumpType,
                       pointers ? &exception : nullptr, nullptr, nullptr);
}
