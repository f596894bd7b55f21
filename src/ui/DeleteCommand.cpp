// The "delete" command line; see DeleteCommand.h.
#include "DeleteCommand.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "ProgramThread.h"

namespace {

struct LocalMemoryFree {
    void operator()(wchar_t** arguments) const { LocalFree(arguments); }
};

}  // namespace

std::vector<std::wstring> CommandLineArguments(const wchar_t* commandLine) {
    std::vector<std::wstring> split;
    if (!commandLine) return split;
    int count = 0;
    std::unique_ptr<wchar_t*, LocalMemoryFree> arguments(CommandLineToArgvW(commandLine, &count));
    if (arguments) split.assign(arguments.get(), arguments.get() + count);
    return split;
}

std::optional<std::wstring> DeleteArgument(const wchar_t* commandLine) {
    const std::vector<std::wstring> arguments = CommandLineArguments(commandLine);
    if (arguments.size() <= 2) return std::nullopt;
    if (CompareStringOrdinal(arguments[1].c_str(), -1, L"delete", -1, TRUE) != CSTR_EQUAL) return std::nullopt;
    return arguments[2];
}

void DeleteFileWhenFree(const std::wstring& path) {
    for (;;) {
        if (DeleteFileW(path.c_str())) return;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        Sleep(1000);
    }
}

void StartDeleteTask(const std::wstring& path) {
    ProgramThread task;
    if (task.Start([path] { DeleteFileWhenFree(path); })) task.Detach();
}
