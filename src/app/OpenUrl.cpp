#include "OpenUrl.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>

namespace {

int SystemShellOpen(const std::string& address, int showCommand) {
    return static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, showCommand)));
}

int SystemStartCommand(const std::string& commandLine, int showCommand) {
    return static_cast<int>(WinExec(commandLine.c_str(), static_cast<UINT>(showCommand)));
}

std::atomic<ShellOpenFunction> g_shellOpen{SystemShellOpen};
std::atomic<StartCommandFunction> g_startCommand{SystemStartCommand};

// The default value of a key under HKEY_CLASSES_ROOT, at most 259 characters.
bool ReadClassValue(const std::string& subKey, std::string& value) {
    char buffer[260] = {};
    LONG size = sizeof(buffer);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, subKey.c_str(), buffer, &size) != ERROR_SUCCESS) return false;
    value = buffer;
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
