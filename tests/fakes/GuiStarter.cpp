// A window-subsystem program, as the real one is, that starts children through the process
// runner: a console program's children share its console, so only a program without one shows
// whether its children get consoles of their own.
//   guistarter READY COUNT COMMAND...  runs COUNT copies of COMMAND at once from as many
//                                      threads, sets the named event READY once each has
//                                      written something, and exits with how many ended
//                                      with exit code 0
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRunner.h"
#include "WideArguments.h"

int main() {
    const std::vector<std::string> arguments = WideArguments();
    if (arguments.size() < 4) return -1;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, Utf8ToWide(arguments[1]).c_str());
    if (!ready) return -2;
    const int count = std::stoi(arguments[2]);
    // The rest of the command line, whole: after the quoted program path and two words.
    const std::string line = WideToUtf8(GetCommandLineW());
    size_t at = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    for (int word = 0; word < 2 && at != std::string::npos; ++word)
        at = line.find(' ', line.find_first_not_of(' ', at));
    if (at == std::string::npos || line.find_first_not_of(' ', at) == std::string::npos) return -1;
    const std::string command = line.substr(line.find_first_not_of(' ', at));
    std::atomic<int> waiting{0}, spoke{0}, succeeded{0};
    std::vector<std::thread> starters;
    for (int i = 0; i < count; ++i) {
        starters.emplace_back([&] {
            bool first = true;
            ChildWatch watch;
            watch.timeLimitMs = 60000;
            watch.onOutput = [&](const char*, size_t) {
                if (first && ++spoke == count) SetEvent(ready);
                first = false;
            };
            ++waiting;
            while (waiting.load() < count) std::this_thread::yield();
            const ChildOutcome outcome = RunProcessWatched(command, watch);
            if (outcome.end == ChildEnd::kExited && outcome.exitCode == 0) ++succeeded;
        });
    }
    for (std::thread& starter : starters) starter.join();
    CloseHandle(ready);
    return succeeded.load();
}
