// Star entries over files: the script's own log file, file sizes and picture sizes.
#include <windows.h>

#include "GdiplusSession.h"
#include "ScriptSource.h"
#include "StarArguments.h"
#include "StarEntries.h"
#include "TextChars.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"

namespace {

// The folder of the outermost running function's source: for a call through the host, the
// folder of the script file that defined it, with a trailing backslash.
std::string CallingScriptFolder(lua_State* state) {
    lua_Debug outermost{};
    lua_Debug level{};
    for (int i = 0; lua_getstack(state, i, &level); ++i) outermost = level;
    if (!lua_getinfo(state, "S", &outermost)) return std::string();
    std::string path = FileOfChunkSource(state, outermost.source);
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

// The text is the file's content: the script's bytes are written as they are.
int StarLog(lua_State* state) {
    std::string text;
    if (lua_type(state, 1) == LUA_TNIL) {
        text = "nil";
    } else if (IsTextArgument(state, 1)) {
        text = RawArgument(state, 1);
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
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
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
        UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !GetFileSizeEx(file.Get(), &size)) size.QuadPart = 0;
    }
    lua_pushnumber(state, static_cast<lua_Number>(size.LowPart));
    lua_pushnumber(state, static_cast<lua_Number>(static_cast<LONG>(size.HighPart)));
    return 2;
}

int StarGetImageSize(lua_State* state) {
    int width = -1, height = -1;
    if (lua_gettop(state) > 0) {
        std::wstring path = Utf8ToWide(TextArgument(state, 1));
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
