// The program's threads; see ProgramThread.h.
#include "ProgramThread.h"

#include <exception>
#include <memory>
#include <string>

#include "CrashDump.h"
#include "Log.h"

namespace {

DWORD WINAPI Entry(void* parameter) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (const std::exception& error) {
        ReportThreadException(error.what());
    } catch (...) {
        ReportThreadException("unknown exception");
    }
    return 0;
}

}  // namespace

void ReportThreadException(const char* what) {
    WriteLog(std::string("thread exception: ") + what);
    CONTEXT context{};
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = kUnexpectedCppException;
    record.ExceptionAddress = __builtin_return_address(0);
    EXCEPTION_POINTERS pointers{&record, &context};
    WriteCrashDump(&pointers);
}

ProgramThread::~ProgramThread() { Join(); }

bool ProgramThread::Start(std::function<void()> body) {
    Join();
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    HANDLE thread =
        CreateThread(nullptr, kStackReserve, Entry, owned.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return false;
    owned.release();  // the thread's entry owns it now
    handle_.Reset(thread);
    return true;
}

void ProgramThread::Join() {
    if (!handle_.Valid()) return;
    WaitForSingleObject(handle_.Get(), INFINITE);
    handle_.Reset();
}
