// Stands in for the program in the test that the program's children die with it: it runs
// the rest of its command line through the process runner and waits for it, so that the
// test can kill this process while the child runs.
#include <windows.h>

#include <string>

#include "ProcessRunner.h"
#include "Utf8.h"

int main() {
    // The rest of the command line after this program's own (quoted) path.
    std::string line = WideToUtf8(GetCommandLineW());
    size_t rest = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    if (rest == std::string::npos || rest >= line.size()) return 64;
    DWORD exitCode = 0;
    if (!RunProcessWait(line.substr(rest + 1), SW_HIDE, INFINITE, &exitCode)) return 65;
    return static_cast<int>(exitCode);
}
