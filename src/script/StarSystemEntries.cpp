// Star entries over the system: message boxes, starting processes and batch files, sleeping
// and the clock.
#include <sys/timeb.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <vector>

#include "BatchRunner.h"
#include "ProcessRunner.h"
#include "ScriptBudget.h"
#include "StarArguments.h"
#include "StarEntries.h"
#include "StarLibrary.h"
#include "SystemErrorText.h"
#include "Utf8.h"

namespace {

int SystemMessageBox(const std::string& text, const std::string& caption, unsigned type) {
    return MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), type);
}

std::atomic<MessageBoxFunction> g_messageBox{SystemMessageBox};

// Truncated toward zero, then the low 32 bits, computed so that no value (however large, or
// not a number at all) overflows a conversion: -1 gives 0xFFFFFFFF.
DWORD LowBits(lua_Number number) {
    if (!std::isfinite(number)) return 0;
    double low = std::fmod(std::trunc(number), 4294967296.0);
    if (low < 0) low += 4294967296.0;
    return static_cast<DWORD>(low);
}

}  // namespace

void SetStarMessageBoxFunction(MessageBoxFunction function) { g_messageBox = function ? function : SystemMessageBox; }

int StarMessageBox(lua_State* state) {
    int count = lua_gettop(state);
    std::string text = count >= 1 ? TextArgument(state, 1, "nil") : "nil";
    std::string caption = "提示";
    unsigned type = 0;
    if (count >= 3) {
        caption = TextArgument(state, 2, caption);
        if (IsNumberArgument(state, 3)) type = LowBits(lua_tonumber(state, 3));
    } else if (count == 2) {
        if (IsNumberArgument(state, 2)) {
            type = LowBits(lua_tonumber(state, 2));
        } else {
            caption = TextArgument(state, 2, caption);
        }
    }
    lua_pushnumber(state, g_messageBox.load()(text, caption, type));
    return 1;
}

int StarExec(lua_State* state) {
    bool created = false;
    if (lua_gettop(state) > 0) {
        created = StartIndependentProcess(TextArgument(state, 1));
    }
    DWORD error = GetLastError();
    lua_pushboolean(state, created);
    PushText(state, SystemErrorText(error));
    return 2;
}

int StarRunBatch(lua_State* state) {
    if (lua_gettop(state) == 0) {
        lua_pushboolean(state, false);
        return 1;
    }
    std::string batch = TextArgument(state, 1);
    std::string folder = TextArgument(state, 2);
    DWORD timeout = IsNumberArgument(state, 3) ? LowBits(lua_tonumber(state, 3)) : INFINITE;
    lua_pushboolean(state, RunBatchText(folder.empty() ? nullptr : folder.c_str(), batch, timeout));
    return 1;
}

int StarSleep(lua_State* state) {
    if (lua_gettop(state) > 0 && IsNumberArgument(state, 1)) {
        SleepWithinBudget(LowBits(lua_tonumber(state, 1)));
        // A sleep cut short by the budget or a stop ends the call here.
        CheckScriptBudget(state);
    }
    return 0;
}

int StarGetCurrentTime(lua_State* state) {
    // Any mode outside int's range is just another unknown mode.
    lua_Number number = NumberArgument(state, 1, 0);
    int mode = std::fabs(number) < 2147483648.0 ? static_cast<int>(number) : -1;
    if (mode == 1) {
        lua_pushnumber(state, static_cast<lua_Number>(std::time(nullptr)));
        return 1;
    }
    if (mode == 2) {
        struct _timeb now {};
        _ftime(&now);
        lua_pushnumber(state, static_cast<lua_Number>(now.time) * 1000 + now.millitm);
        return 1;
    }
    if (mode != 0) return 0;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    int fields[7] = {0, 0, 0, -1, -1, -1, 0};
    if (localtime_s(&local, &now) == 0) {
        int filled[7] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,    local.tm_hour,
                         local.tm_min,         local.tm_sec,     local.tm_wday + 1};
        std::copy(filled, filled + 7, fields);
    }
    for (int field : fields) lua_pushnumber(state, field);
    return 7;
}
