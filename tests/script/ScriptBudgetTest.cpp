// Scripts that try to keep the program: endless loops in getparam or at load, loops that
// catch the budget's error, sleeps for ever, os.exit and an unhooking script. Each load or
// call must fail within its budget with the reason in the log and the status line, the
// process must live on, and a stop must end a running call at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "ScriptBudget.h"
#include "ScriptHost.h"
#include "ScriptTestSupport.h"
#include "TempFolder.h"
#include "WindowMessages.h"

namespace {

constexpr DWORD kTestBudgetMs = 300;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A short budget and an open log of the test's own; the default budget and no stop after.
class ScriptBudgetTest : public testing::Test {
protected:
    ScriptBudgetTest() {
        SetScriptTimeBudget(kTestBudgetMs);
        ClearScriptStop();
    }
    ~ScriptBudgetTest() override {
        ClearScriptStop();
        SetScriptTimeBudget(kDefaultScriptBudgetMs);
    }
    std::string ParamScript(const std::string& code) { return WriteScript(folder_, "param.lua", code); }

    TempFolder folder_;
    MessageSink sink_;
    LogCapture log_;
};

struct HostileCase {
    const char* name;
    const char* code;
    bool atLoad;         // the load fails; else the load works and getparam fails
    const char* reason;  // in the status line and the log
};

const HostileCase kHostileCases[] = {
    {"LoopInGetparam", "function getparam() while true do end end", false, "脚本超时：getparam 运行超过 0.3 秒"},
    {"LoopAtLoad", "while true do end\nfunction getparam() return 'x' end", true,
     "脚本错误：脚本超时：加载 param.lua 运行超过 0.3 秒"},
    {"LoopCatchingTheError",
     "function getparam()\n"
     "  while true do pcall(function() while true do end end) end\n"
     "end",
     false, "脚本超时：getparam"},
    {"LoopInACoroutine", "function getparam() coroutine.wrap(function() while true do end end)() end", false,
     "脚本超时：getparam"},
    {"SleepForEver", "function getparam() star.sleep(-1) return 'woke' end", false, "脚本超时：getparam"},
    {"ExitInGetparam", "function getparam() os.exit(3) end", false, "param.lua:1: 脚本不能结束程序"},
    {"ExitAtLoad", "os.exit(3)\nfunction getparam() return 'x' end", true, "param.lua:1: 脚本不能结束程序"},
    {"UnhookThenLoop", "function getparam() debug.sethook() while true do end end", false, "脚本不能改动运行时限"},
};

class HostileScriptTest : public ScriptBudgetTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileScriptTest, FailsWithinTheBudgetAndSaysWhy) {
    ASSERT_TRUE(log_.Opened());
    const HostileCase& c = GetParam();
    auto start = std::chrono::steady_clock::now();
    bool loaded = LoadScriptFile(ParamScript(c.code).c_str());
    EXPECT_EQ(!c.atLoad, loaded);
    std::string result = "<untouched>";
    bool called = CallScriptFunction("getparam", {"avi", "mp4", "640x360"}, result);
    EXPECT_FALSE(called);
    EXPECT_EQ("", result);
    double seconds = SecondsSince(start);
    // A failed load stops before getparam is defined: the load and the call within the budget.
    EXPECT_LT(seconds, 2 * kTestBudgetMs / 1000.0 + 1.0);

    std::vector<std::string> statuses = sink_.Texts(UM_SET_STATUS);
    ASSERT_FALSE(statuses.empty());
    const std::string& reported = c.atLoad ? statuses.front() : statuses.back();
    EXPECT_TRUE(Contains(reported, c.reason)) << reported;
    EXPECT_TRUE(Contains(log_.Text(), c.reason));

    // The state is still there and usable, unhooked from the failed call.
    EXPECT_EQ("10001", EvalInHost("return (getver())"));
    EXPECT_EQ(0, ScriptStackDepth());
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptTest, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A script that does its work in time is not disturbed by the budget, call after call.
TEST_F(ScriptBudgetTest, WorkWithinTheBudgetGoesOn) {
    ASSERT_TRUE(LoadScriptFile(ParamScript("function getparam(a, b, c)\n"
                                           "  local n = 0\n"
                                           "  for i = 1, 100000 do n = n + 1 end\n"
                                           "  return a .. b .. c .. n\n"
                                           "end")
                                   .c_str()));
    for (int i = 0; i < 20; ++i) {
        std::string result;
        ASSERT_TRUE(CallScriptFunction("getparam", {"a", "b", "c"}, result));
        EXPECT_EQ("abc100000", result);
    }
    EXPECT_TRUE(sink_.Texts(UM_SET_STATUS).empty());
}

struct StopCase {
    const char* name;
    const char* body;  // runs after the script said it is inside
};

class ScriptStopTest : public ScriptBudgetTest, public testing::WithParamInterface<StopCase> {};

// A stop asked from another thread, which holds no lock, ends a call that would never end,
// and every later call fails at once until the stop is cleared.
TEST_P(ScriptStopTest, StopEndsARunningCall) {
    SetScriptTimeBudget(INFINITE - 1);
    const std::string code = std::string("function getparam() print('inside') ") + GetParam().body + " end\n" +
                             "function ok() return 'fine' end";
    ASSERT_TRUE(LoadScriptFile(ParamScript(code).c_str()));
    bool called = true;
    std::string result;
    std::thread worker([&] { called = CallScriptFunction("getparam", {}, result); });
    ASSERT_TRUE(sink_.WaitFor(UM_SET_STATUS, 10000));
    auto start = std::chrono::steady_clock::now();
    RequestScriptStop();
    worker.join();
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Contains(LastStatus(sink_), "脚本已停止：getparam")) << LastStatus(sink_);

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CallScriptFunction("ok", {}, result));
    EXPECT_FALSE(LoadScriptFile(ParamScript("function ok() return 'fine' end").c_str()));
    EXPECT_LT(SecondsSince(start), 1.0);
    ClearScriptStop();
    ASSERT_TRUE(LoadScriptFile(ParamScript("function ok() return 'fine' end").c_str()));
    EXPECT_TRUE(CallScriptFunction("ok", {}, result));
    EXPECT_EQ("fine", result);
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptStopTest,
                         testing::Values(StopCase{"Loop", "while true do end"}, StopCase{"Sleep", "star.sleep(-1)"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
