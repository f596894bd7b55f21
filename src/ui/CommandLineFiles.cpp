// The command line's files; see CommandLineFiles.h.
#include "CommandLineFiles.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "DeleteCommand.h"
#include "Utf8.h"

namespace {

struct LocalMemoryFree {
    void operator()(wchar_t** arguments) const { LocalFree(arguments); }
};

std::wstring FullPath(const wchar_t* path) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return path;
    full.resize(written);
    return full;
}

}  // namespace

std::vector<std::string> CommandLineFiles(const std::string& commandLine) {
    std::vector<std::string> paths;
    const std::wstring wide = Utf8ToWide(commandLine);
    if (wide.empty() || DeleteArgument(wide.c_str())) return paths;
    int count = 0;
    std::unique_ptr<wchar_t*, LocalMemoryFree> arguments(CommandLineToArgvW(wide.c_str(), &count));
    if (!arguments) return paths;
    for (int i = 1; i < count; ++i) {
        std::wstring argument = arguments.get()[i];
        // "D:\" quoted reads as D: and an escaped quote: the quote stood for the backslash.
        if (!argument.empty() && argument.back() == L'"') argument.back() = L'\\';
        if (!argument.empty()) paths.push_back(WideToUtf8(FullPath(argument.c_str())));
    }
    return paths;
}
