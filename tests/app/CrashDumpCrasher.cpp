// A program that installs the crash handlers and then fails in the way its one argument
// names, so that the tests can watch a real process crash and look at what it leaves behind.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "CrashDump.h"

namespace {

// Through a volatile pointer, so the compiler can neither warn about nor remove the fault.
void WriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Each frame keeps a buffer the compiler cannot drop, and the call is not in tail position,
// so the recursion runs until the stack is gone.
int Recurse(int depth) {
    volatile char frame[512];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[(depth * 7) % sizeof(frame)];
}

}  // namespace

int main(int argc, char** argv) {
    InstallCrashHandlers();
    std::string how = argc > 1 ? argv[1] : "";
    if (how == "null-format") {
        const char* volatile format = nullptr;
        printf(format);
    } else if (how == "checked-routine") {
        // What a run-time routine that validates its arguments does with a bad one.
        _invalid_parameter_handler report = _get_invalid_parameter_handler();
        if (report) report(nullptr, nullptr, nullptr, 0, 0);
    } else if (how == "access-violation-thread") {
        std::thread(WriteThroughNull).join();
    } else if (how == "uncaught-thread") {
        std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
    } else if (how == "stack-overflow") {
        return Recurse(0);
    } else if (how == "stack-overflow-thread") {
        std::thread([] { Recurse(0); }).join();
    } else if (how == "uncaught-main") {
        throw std::runtime_error("nobody catches this");
    }
    return 0;
}
