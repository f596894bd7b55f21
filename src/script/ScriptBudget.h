// How long a script may keep the program: every load and call of the host runs under a time
// budget and can be told to stop. A script that loops for ever would otherwise hold the host
// lock, and with it every worker, the stop of a run and the program's close.
#pragma once
#include <windows.h>

#include <string>

#include "LuaApi.h"

inline constexpr DWORD kDefaultScriptBudgetMs = 5000;

// The time one load or call may run before it fails; kDefaultScriptBudgetMs unless set.
void SetScriptTimeBudget(DWORD milliseconds);
DWORD ScriptTimeBudget();

// Asks whatever script runs now, and every load and call until ClearScriptStop, to fail at
// once. Takes no lock and waits for nothing, so the window thread may call it at any time.
void RequestScriptStop();
void ClearScriptStop();
bool ScriptStopRequested();

// Calls the function below its nargs arguments on the stack with lua_pcall, under the budget
// and the stop: past the budget, or once stop is asked, the script's next instructions raise
// a script error that says so, with `what` (the program's text) naming the call. Returns what
// lua_pcall returns; with a stop already asked, the function is not called at all.
int CallWithinBudget(lua_State* state, int nargs, int nresults, const std::string& what);

// Raises the script error of the budget now when the running call is past it or a stop was
// asked; returns when neither. For native functions that return after a wait.
void CheckScriptBudget(lua_State* state);

// Sleeps for up to milliseconds; within a budgeted call no longer than its budget leaves, and
// never past a stop, so that a sleeping script cannot outwait either.
void SleepWithinBudget(DWORD milliseconds);
