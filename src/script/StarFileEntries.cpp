// Star entries over files: the script's own log file, file sizes and picture sizes.
#include <windows.h>

#include "AnsiText.h"
#include "GdiplusSession.h"
#include "StarArguments.h"
#include "StarEntries.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"

namespace {

// The folder of the outermost running function's source: for a call through the host, the
// folder of the script file that defined it, with a trailing backslash.
std::string CallingScriptFolder(lua_State* state) {
    lua_Debug outermost{};
    lua_Debug level{};
    for (int i = 0; lua_getstack(state, i, &level); ++i) outermost = level;
    if (!lua_getinfo(state, "S", &outermost) || outermost.source == nullptr || outermost.source[0] == '\0') {
        return std::string();
    }
    std::string path = outermost.source + 1;  // past the "@" (or "=") marker
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    size_t last = LastCharIndex(path, '\\');
    if (last != std::string::npos && last + 1 == path.size()) {
        path.pop_back();
        last = LastCharIndex(path, '\\');
    }
    return last == std::string::npos ? path : path.substr(0, last + 1);
}

}  // namespace

int StarLog(lua_State* state) {
    std::string text;
    if (lua_type(state, 1) == LUA_TNIL) {
        text = "nil";
    } else if (IsTextArgument(state, 1)) {
        text = TextArgument(state, 1);
    }
    std::string name = IsTextArgument(state, 2) ? TrimText(TextArgument(state, 2)) : std::string();
    bool append = lua_toboolean(state, 3) != 0;

    std::string path;
    if (name.empty()) {
        path = CallingScriptFolder(state) + "log.txt";
    } else if (name.find(':') != std::string::npos) {
        path = name;
    } else {
        path = CallingScriptFolder(state) + name;
    }
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        lua_pushboolean(state, false);
        return 1;
    }
    if (append) {
        SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    } else {
        SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file.Get());
    }
    DWORD written = 0;
    bool ok = WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    lua_pushboolean(state, ok);
    return 1;
}

int StarGetFileSize(lua_State* state) {
    LARGE_INTEGER size{};
    if (lua_gettop(state) > 0) {
        std::string path = TextArgument(state, 1);
        UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !GetFileSizeEx(file.Get(), &size)) size.QuadPart = 0;
    }
    lua_pushnumber(state, static_cast<lua_Number>(size.LowPart));
    lua_pushnumber(state, static_cast<lua_Number>(static_cast<LONG>(size.HighPart)));
    return 2;
}

int StarGetImageSize(lua_State* state) {
    int width = -1, height = -1;
    if (lua_gettop(state) > 0) {
        std::wstring path = AnsiToWide(TextArgument(state, 1));
        if (!path.empty() && EnsureGdiplus()) {
            Gdiplus::Bitmap bitmap(path.c_str());
            if (bitmap.GetLastStatus() == Gdiplus::Ok) {
                width = static_cast<int>(bitmap.GetWidth());
                height = static_cast<int>(bitmap.GetHeight());
            }
        }
    }
    lua_pushnumber(state, width);
    lua_pushnumber(state, height);
    return 2;
}
