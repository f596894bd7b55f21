// The count hook behind the script budget. The hook runs on the thread that is inside the
// state, which holds the host lock; it takes no lock itself, so it can neither deadlock with
// the host nor make a stop wait for one.
#include "ScriptBudget.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "ScriptText.h"
#include "UniqueHandle.h"

namespace {

// How often the hook looks at the clock: cheap enough not to be felt, often enough that a
// loop is caught within a millisecond or so of its deadline.
constexpr int kInstructionsPerLook = 1000;

std::atomic<DWORD> g_budgetMs{kDefaultScriptBudgetMs};
std::atomic<bool> g_stopRequested{false};
// 0 while no budgeted call runs.
std::atomic<ULONGLONG> g_deadline{0};

// The reasons of the running call, in the script's code page, made before the call starts:
// the hook raises its error by a long jump, past any C++ object it would make.
struct Reasons {
    std::string timeout;
    std::string stopped;
};
Reasons g_reasons;  // written and read only by the holder of the host lock

// Manual-reset: set by a stop, cleared by ClearScriptStop; sleeping scripts wait on it.
HANDLE StopEvent() {
    static UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event.Get();
}

std::string SecondsText(DWORD milliseconds) {
    char text[32];
    if (milliseconds % 1000 == 0) {
        std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(milliseconds / 1000));
    } else {
        std::snprintf(text, sizeof(text), "%.1f", milliseconds / 1000.0);
    }
    return text;
}

// The reason the running budgeted call must end now, or null (also outside such a call).
const std::string* ExceededReason() {
    ULONGLONG deadline = g_deadline.load();
    if (deadline == 0) return nullptr;
    if (g_stopRequested.load()) return &g_reasons.stopped;
    return GetTickCount64() >= deadline ? &g_reasons.timeout : nullptr;
}

void BudgetHook(lua_State* state, lua_Debug*) {
    const std::string* reason = ExceededReason();
    if (reason == nullptr) return;
    // From now on at every instruction: a pcall in the script may catch this error, but the
    // next instruction after it raises the error again, until no pcall is left to catch it.
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, 1);
    lua_pushstring(state, reason->c_str());
    lua_error(state);
}

}  // namespace

void SetScriptTimeBudget(DWORD milliseconds) { g_budgetMs = milliseconds; }

DWORD ScriptTimeBudget() { return g_budgetMs.load(); }

void RequestScriptStop() {
    g_stopRequested = true;
    SetEvent(StopEvent());
}

void ClearScriptStop() {
    g_stopRequested = false;
    ResetEvent(StopEvent());
}

bool ScriptStopRequested() { return g_stopRequested.load(); }

int CallWithinBudget(lua_State* state, int nargs, int nresults, const std::string& what) {
    DWORD budget = ScriptTimeBudget();
    g_reasons.timeout = TextForScript("脚本超时：" + what + " 运行超过 " + SecondsText(budget) + " 秒");
    g_reasons.stopped = TextForScript("脚本已停止：" + what + " 因停止转换而中断");
    if (ScriptStopRequested()) {
        lua_pop(state, nargs + 1);
        lua_pushstring(state, g_reasons.stopped.c_str());
        return LUA_ERRRUN;
    }
    g_deadline = GetTickCount64() + budget;
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, kInstructionsPerLook);
    int status = lua_pcall(state, nargs, nresults, 0);
    lua_sethook(state, nullptr, 0, 0);
    g_deadline = 0;
    return status;
}

void CheckScriptBudget(lua_State* state) {
    const std::string* reason = ExceededReason();
    if (reason == nullptr) return;
    lua_pushstring(state, reason->c_str());
    lua_error(state);
}

void SleepWithinBudget(DWORD milliseconds) {
    ULONGLONG deadline = g_deadline.load();
    if (deadline != 0) {
        ULONGLONG now = GetTickCount64();
        milliseconds = static_cast<DWORD>(std::min<ULONGLONG>(milliseconds, deadline > now ? deadline - now : 0));
    }
    WaitForSingleObject(StopEvent(), milliseconds);
}
