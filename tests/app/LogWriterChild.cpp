// A second program writing the same log, so that a test can run two writers in separate
// processes. Arguments: log path, tag, line count, event prefix. It opens the log, reports
// "<prefix><tag>-opened", waits for "<prefix><tag>-go", writes its lines, reports
// "<prefix><tag>-done", waits for "<prefix>close", closes the log and ends.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Log.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kWaitMs = 60000;

UniqueHandle OpenNamedEvent(const std::string& name) {
    return UniqueHandle(OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string tag = argv[2];
    const int count = std::atoi(argv[3]);
    const std::string prefix = argv[4];
    UniqueHandle opened = OpenNamedEvent(prefix + tag + "-opened");
    UniqueHandle go = OpenNamedEvent(prefix + tag + "-go");
    UniqueHandle done = OpenNamedEvent(prefix + tag + "-done");
    UniqueHandle close = OpenNamedEvent(prefix + "close");
    if (!opened || !go || !done || !close) return 3;

    if (!OpenLog(argv[1])) return 4;
    SetEvent(opened.Get());
    if (WaitForSingleObject(go.Get(), kWaitMs) != WAIT_OBJECT_0) return 5;
    for (int i = 0; i < count; ++i) WriteLog(tag + " line " + std::to_string(i) + " end");
    SetEvent(done.Get());
    if (WaitForSingleObject(close.Get(), kWaitMs) != WAIT_OBJECT_0) return 6;
    CloseLog();
    return 0;
}
