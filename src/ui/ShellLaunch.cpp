// The shell open seam; see ShellLaunch.h.
#include "ShellLaunch.h"

#include <shellapi.h>

#include <mutex>

namespace {

std::mutex g_hookLock;
ShellOpenHook g_hook;

const char* NullWhenEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

HINSTANCE ShellOpen(HWND owner, const std::string& verb, const std::string& file, const std::string& parameters,
                    int showCommand) {
    ShellOpenHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_hook;
    }
    if (hook) return hook(owner, verb, file, parameters, showCommand);
    return ShellExecuteA(owner, NullWhenEmpty(verb), file.c_str(), NullWhenEmpty(parameters), nullptr, showCommand);
}

void SetShellOpenHook(ShellOpenHook hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}
