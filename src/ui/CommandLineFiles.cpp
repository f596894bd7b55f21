// The command line's files; see CommandLineFiles.h.
#include "CommandLineFiles.h"

#include <windows.h>

#include "DeleteCommand.h"
#include "FileSystem.h"
#include "Utf8.h"

namespace {

// The full path of an argument with its names exactly as given: the system's own full-path
// rule would strip a trailing dot or space and turn "CON.mp4" into the console.
std::string FullPath(const std::wstring& argument) {
    const std::string exact = ExtendedLengthPathText(WideToUtf8(argument));
    if (exact.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + exact.substr(8);
    if (exact.rfind("\\\\?\\", 0) == 0) return exact.substr(4);
    return exact.empty() ? WideToUtf8(argument) : exact;
}

}  // namespace

std::vector<std::string> CommandLineFiles(const std::string& commandLine) {
    std::vector<std::string> paths;
    const std::wstring wide = Utf8ToWide(commandLine);
    if (wide.empty() || DeleteArgument(wide.c_str())) return paths;
    const std::vector<std::wstring> arguments = CommandLineArguments(wide.c_str());
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::wstring argument = arguments[i];
        // "D:\" quoted reads as D: and an escaped quote: the quote stood for the backslash.
        if (!argument.empty() && argument.back() == L'"') argument.back() = L'\\';
        if (!argument.empty()) paths.push_back(FullPath(argument));
    }
    return paths;
}
