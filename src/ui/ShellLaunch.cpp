// The shell open seam; see ShellLaunch.h.
#include "ShellLaunch.h"

#include <shellapi.h>

#include <mutex>

#include "Utf8.h"

namespace {

std::mutex g_hookLock;
ShellOpenHook g_hook;

const wchar_t* NullWhenEmpty(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

HINSTANCE ShellOpen(HWND owner, const std::string& verb, const std::string& file, const std::string& parameters,
                    int showCommand) {
    ShellOpenHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_hook;
    }
    if (hook) return hook(owner, verb, file, parameters, showCommand);
    const std::wstring wideVerb = Utf8ToWide(verb), wideParameters = Utf8ToWide(parameters);
    return ShellExecuteW(owner, NullWhenEmpty(wideVerb), Utf8ToWide(file).c_str(), NullWhenEmpty(wideParameters),
                         nullptr, showCommand);
}

void SetShellOpenHook(ShellOpenHook hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}
