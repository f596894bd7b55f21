#include "OpenUrl.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>

#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

int SystemShellOpen(const std::string& address, int showCommand) {
    return static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Utf8ToWide(address).c_str(), nullptr, nullptr,
                                                showCommand)));
}

// WinExec's results without its code-page command line: 33 for a started program, else the
// system's error code (11 for one that does not fit below 32).
int SystemStartCommand(const std::string& commandLine, int showCommand) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    std::wstring command = Utf8ToWide(commandLine);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        return error < 32 ? static_cast<int>(error) : 11;
    }
    UniqueHandle ownedProcess(process.hProcess), ownedThread(process.hThread);
    return 33;
}

std::atomic<ShellOpenFunction> g_shellOpen{SystemShellOpen};
std::atomic<StartCommandFunction> g_startCommand{SystemStartCommand};

// The default value of a key under HKEY_CLASSES_ROOT, at most 259 characters.
bool ReadClassValue(const std::string& subKey, std::string& value) {
    wchar_t buffer[260] = {};
    LONG size = sizeof(buffer);
    if (RegQueryValueW(HKEY_CLASSES_ROOT, Utf8ToWide(subKey).c_str(), buffer, &size) != ERROR_SUCCESS) return false;
    value = WideToUtf8(buffer);
    return true;
}

}  // namespace

std::string RegisteredBrowserCommand() {
    std::string pageClass, command;
    if (!ReadClassValue(".htm", pageClass) || !ReadClassValue(pageClass + "\\shell\\open\\command", command)) {
        return std::string();
    }
    return command;
}

int OpenUrl(const std::string& address, int showCommand) {
    int shellResult = g_shellOpen.load()(address, showCommand);
    if (shellResult > 32) return shellResult;

    std::string command = RegisteredBrowserCommand();
    if (command.empty()) return shellResult;
    size_t placeholder = command.find("\"%1\"");
    if (placeholder == std::string::npos) placeholder = command.find("%1");
    if (placeholder != std::string::npos) command.erase(placeholder);
    command += " \"" + address + "\"";
    return g_startCommand.load()(command, showCommand) * 4;
}

void SetOpenUrlFunctions(ShellOpenFunction shellOpen, StartCommandFunction startCommand) {
    g_shellOpen = shellOpen ? shellOpen : SystemShellOpen;
    g_startCommand = startCommand ? startCommand : SystemStartCommand;
}
