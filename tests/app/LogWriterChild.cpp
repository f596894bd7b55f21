// A second program writing the same log, so that a test can run two writers in separate
// processes. Arguments: log path, tag, line count, event prefix. It opens the log, reports
// "<prefix><tag>-opened", waits for "<prefix><tag>-go", writes its lines, reports
// "<prefix><tag>-done", waits for "<prefix>close", closes the log and ends.
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Log.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr DWORD kWaitMs = 60000;

UniqueHandle OpenNamedEvent(const std::string& name) {
    return UniqueHandle(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Utf8ToWide(name).c_str()));
}

// The arguments as UTF-8, from the UTF-16 command line: the log's path may hold any character.
std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) args.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace

int main() {
    const std::vector<std::string> argv = Arguments();
    if (argv.size() != 5) return 2;
    const std::string tag = argv[2];
    const int count = std::atoi(argv[3].c_str());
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
