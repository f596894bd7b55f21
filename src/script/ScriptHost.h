// The one Lua interpreter state of the process: data\param.lua computes the encoder
// arguments in it. The state is rebuilt by every load, so an edited script takes effect at
// the next run; calls from several workers pass through the host lock one at a time.
#pragma once
#include <mutex>
#include <string>
#include <vector>

// Guards the interpreter state. Held for every load and call, and therefore for the whole of
// every star function and global that a script calls, however long it waits. The window
// thread never takes it, so a holder may send reports to the main window.
std::mutex& ScriptHostLock();

// Builds a fresh state (standard libraries, the star table, msgprint, print, getver,
// getlangid) and runs the file at path (the program's text) in it. A null path stops after
// the set-up and succeeds.
// A load or run error is reported as "脚本错误：" plus the interpreter's message in the log and
// the status line; the new state stays in place with whatever the file defined so far.
bool LoadScriptFile(const char* path);

// Calls the global `name` with the arguments as strings and returns its one result as text
// (a number in Lua's format; nil, booleans and tables give an empty text). The script gets
// the arguments in its code page and its result comes back as the program's text. A script error is
// reported (its text alone) in the log and the status line and gives false. Without a state:
// false and an empty result, nothing reported.
// Loads and calls run under the time budget of ScriptBudget.h: a script that runs past it, or
// is still running when a stop is asked, fails with a script error that says so. os.exit and
// debug.sethook raise script errors instead of ending the process or unhooking the budget.
bool CallScriptFunction(const char* name, const std::vector<std::string>& arguments, std::string& result);

// The number of values on the state's stack between calls (0 when nothing leaked), or -1
// without a state. For tests and diagnostics.
int ScriptStackDepth();
