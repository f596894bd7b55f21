// The command line of a fake tool as UTF-8 arguments, split from the UTF-16 command line the
// way the real tools split theirs, so that a name the code page lacks arrives whole.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "Utf8.h"

// Every argument, the program's own first.
inline std::vector<std::string> WideArguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 0; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    return args;
}

// Files by their UTF-8 names.
inline FILE* OpenUtf8File(const std::string& path, const wchar_t* mode) {
    return _wfopen(Utf8ToWide(path).c_str(), mode);
}
