// The interpreter state, its host lock, the four globals the host installs and the reporting
// of script errors to the log and the status line. Everything that crosses between the
// program and a script here crosses through ScriptText.h.
#include "ScriptHost.h"

#include <objbase.h>
#include <windows.h>

#include "AppInfo.h"
#include "FileBytes.h"
#include "Log.h"
#include "LuaApi.h"
#include "MainWindowLink.h"
#include "ScriptBudget.h"
#include "ScriptSource.h"
#include "ScriptText.h"
#include "StarLibrary.h"
#include "WindowMessages.h"

namespace {

// Only ever touched under the host lock. Never closed at exit: a worker may still be inside.
lua_State* g_state = nullptr;

void ShowScriptMessage(const std::string& text) {
    WriteLog(text);
    SendToMainWindow(UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The text of the error value on top of the stack, popped; values that are neither strings
// nor numbers give an empty text.
std::string PopErrorText(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    std::string message = text ? TextFromScript(text) : "";
    lua_pop(state, 1);
    return message;
}

// Far beyond any real script; a bigger file is refused rather than read into memory.
constexpr size_t kMaxScriptBytes = 64u << 20;

// The file is read here, through its UTF-16 path, rather than by the interpreter's loader,
// which would open it through the code page. As that loader does, a first line starting with
// "#" is skipped but still counted, so that line numbers in messages stay right.
int LoadScriptChunk(lua_State* state, const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadFileBytes(Utf8ToWide(path), kMaxScriptBytes, bytes)) {
        error = "cannot open " + path;
        return LUA_ERRFILE;
    }
    if (!bytes.empty() && bytes[0] == '#') {
        size_t end = bytes.find('\n');
        bytes = "\n" + (end == std::string::npos ? std::string() : bytes.substr(end + 1));
    }
    int status = luaL_loadbuffer(state, bytes.data(), bytes.size(), ChunkNameForFile(state, path).c_str());
    if (status != 0) error = PopErrorText(state);
    return status;
}

// msgprint and print: every argument through the global tostring, joined with tabs. Any call
// into the interpreter may raise a script error, which unwinds past this frame without running
// destructors, so the text is built in the interpreter's own buffer and no C++ object is alive
// until the last call that may raise is done.
int MessagePrint(lua_State* state) {
    int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    int tostring = lua_gettop(state);
    luaL_Buffer text;
    luaL_buffinit(state, &text);
    for (int i = 1; i <= count; ++i) {
        // The separator goes in before the call: the buffer may keep pieces on the stack, and
        // luaL_addvalue expects the new value on top of them.
        if (i > 1) luaL_addchar(&text, '\t');
        lua_pushvalue(state, tostring);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        const char* part = lua_tostring(state, -1);
        if (part == nullptr) return luaL_error(state, "'tostring' must return a string to 'msgbox'");
        // Each part counts up to its first zero byte, as every text handed to the program does.
        lua_pushstring(state, part);
        lua_replace(state, -2);
        luaL_addvalue(&text);
    }
    luaL_pushresult(&text);
    ShowScriptMessage(TextFromScript(lua_tostring(state, -1)));
    return 0;
}

int GetVersion(lua_State* state) {
    lua_pushnumber(state, kVersionCode);
    lua_pushstring(state, kVersionText);
    return 2;
}

// The class of the system's user-interface language: 2 Simplified Chinese, 3 Traditional
// Chinese, 1 anything else.
int GetLanguageId(lua_State* state) {
    switch (GetUserDefaultUILanguage()) {
        case 2052:
        case 4100:
            lua_pushnumber(state, 2);
            break;
        case 1028:
        case 3076:
        case 5124:
            lua_pushnumber(state, 3);
            break;
        default:
            lua_pushnumber(state, 1);
            break;
    }
    return 1;
}

// A script error with the position prefix and a text of the program's.
int RaiseScriptError(lua_State* state, const char* text) {
    luaL_where(state, 1);
    {
        std::string bytes = TextForScript(text);
        lua_pushstring(state, bytes.c_str());
    }
    lua_concat(state, 2);
    return lua_error(state);
}

// The program's exit stays the program's: ending the process from inside a call would leave
// its run, its outputs and its log unfinished.
int RefuseExit(lua_State* state) { return RaiseScriptError(state, "脚本不能结束程序"); }

// The budget's count hook is the only one a script may have; removing it would let a loop run
// for ever.
int RefuseHook(lua_State* state) { return RaiseScriptError(state, "脚本不能改动运行时限"); }

void ReplaceLibraryFunction(lua_State* state, const char* library, const char* name, lua_CFunction function) {
    lua_getglobal(state, library);
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, function);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

// The file name of a path, for the reasons of the budget.
std::string FileNamePart(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::mutex& ScriptHostLock() {
    static std::mutex lock;
    return lock;
}

bool LoadScriptFile(const char* path) {
    std::lock_guard<std::mutex> guard(ScriptHostLock());
    if (g_state) {
        lua_close(g_state);
        g_state = nullptr;
    }
    g_state = luaL_newstate();
    if (g_state == nullptr) return false;
    lua_State* state = g_state;
    luaL_openlibs(state);
    ReplaceLibraryFunction(state, "os", "exit", RefuseExit);
    ReplaceLibraryFunction(state, "debug", "sethook", RefuseHook);
    // Several star functions use COM-based system services on this thread.
    CoInitialize(nullptr);
    RegisterStarLibrary(state);
    lua_pop(state, 1);
    lua_register(state, "msgprint", MessagePrint);
    lua_register(state, "print", MessagePrint);
    lua_register(state, "getver", GetVersion);
    lua_register(state, "getlangid", GetLanguageId);
    if (path == nullptr) return true;

    std::string error;
    if (LoadScriptChunk(state, path, error) == 0) {
        if (CallWithinBudget(state, 0, LUA_MULTRET, "加载 " + FileNamePart(path)) == 0) {
            lua_settop(state, 0);
            return true;
        }
        error = PopErrorText(state);
    }
    ShowScriptMessage("脚本错误：" + error);
    return false;
}

bool CallScriptFunction(const char* name, const std::vector<std::string>& arguments, std::string& result) {
    result.clear();
    std::lock_guard<std::mutex> guard(ScriptHostLock());
    lua_State* state = g_state;
    if (state == nullptr || name == nullptr) return false;

    lua_getglobal(state, name);
    for (const std::string& argument : arguments) lua_pushstring(state, TextForScript(argument).c_str());
    if (CallWithinBudget(state, static_cast<int>(arguments.size()), 1, name) != 0) {
        ShowScriptMessage(PopErrorText(state));
        return false;
    }
    const char* text = lua_tostring(state, -1);
    if (text) result = TextFromScript(text);
    lua_pop(state, 1);
    return true;
}

int ScriptStackDepth() {
    std::lock_guard<std::mutex> guard(ScriptHostLock());
    return g_state ? lua_gettop(g_state) : -1;
}
