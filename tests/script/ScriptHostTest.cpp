// The script host against real scripts, with a hidden sink window standing in for the main
// window's status line.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <atomic>
#include <thread>

#include "Log.h"
#include "ScriptHost.h"
#include "ScriptTestSupport.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

// A failed load reports its message behind this prefix and a failed call reports the bare message,
// so the tests tell the two paths apart by it.
const char kErrorPrefix[] = "脚本错误：";

// A text shorter than the prefix compares unequal rather than throwing, since position 0 is valid
// even in an empty string.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Folds success and text into one string to compare, such as "ok:10001". The result starts as
// "<untouched>", so an expected "failed:" also proves that a failing call empties it.
std::string Call(const char* name, const std::vector<std::string>& arguments = {}) {
    std::string result = "<untouched>";
    bool ok = CallScriptFunction(name, arguments, result);
    return (ok ? "ok:" : "failed:") + result;
}

// Each test gets an empty sink and folder, but the host's Lua state belongs to the process and is
// not reset here. A test must therefore start with a load of its own, or it sees the globals of
// the test before it.
class ScriptHostTest : public testing::Test {
protected:
    MessageSink sink_;
    TempFolder folder_;
};

// Runs alone in a fresh process (see the CMake file): before any load there is no state.
TEST(ScriptHostFreshProcess, CallWithoutStateFailsQuietly) {
    MessageSink sink;
    // -1 means that there is no state at all, as against 0 for a state with an empty stack.
    EXPECT_EQ(-1, ScriptStackDepth());
    EXPECT_EQ("failed:", Call("getver"));
    EXPECT_TRUE(sink.Texts(UM_SET_STATUS).empty());
}

TEST_F(ScriptHostTest, NullPathGivesLibrariesAndGlobalsWithoutScript) {
    ASSERT_TRUE(LoadScriptFile(nullptr));
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", EvalInHost("return star.md5('abc')"));
    EXPECT_EQ("ok:10001", Call("getver"));
    // The last part checks that the global star and package.loaded.star are one table, so
    // require('star') hands a script the same library as the global name.
    EXPECT_EQ("table,table,function,function,function,function,true",
              EvalInHost("return type(string)..','..tostring(type(package.loaded.star))..','..type(msgprint)..','"
                         "..type(print)..','..type(getver)..','..type(getlangid)..','"
                         "..tostring(package.loaded.star == star)"));
    EXPECT_EQ(0, ScriptStackDepth());
    EXPECT_TRUE(sink_.Texts(UM_SET_STATUS).empty());
}

TEST_F(ScriptHostTest, MissingFileIsReportedAndLaterCallsFail) {
    // The folder is new and param.lua was never written there, so opening it must fail.
    EXPECT_FALSE(LoadScriptFile(folder_.File("param.lua").c_str()));
    std::string status = LastStatus(sink_);
    EXPECT_TRUE(StartsWith(status, kErrorPrefix)) << status;
    EXPECT_NE(std::string::npos, status.find("cannot open")) << status;
    EXPECT_NE(std::string::npos, status.find("param.lua")) << status;

    sink_.Clear();
    // The failed load has already replaced the state, so a getparam defined by an earlier test
    // must be gone too and the call meets nil.
    EXPECT_EQ("failed:", Call("getparam", {"avi", "mp4", "640x360"}));
    status = LastStatus(sink_);
    EXPECT_FALSE(StartsWith(status, kErrorPrefix)) << status;
    EXPECT_NE(std::string::npos, status.find("attempt to call a nil value")) << status;
    // The failed load still left a working state behind.
    EXPECT_EQ("ok:10001", Call("getver"));
}

TEST_F(ScriptHostTest, LoadErrorsAreReportedWithThePrefixAndKeepWhatRan) {
    // The first code fails to compile, the second raises a string while running, and the third
    // raises a table, for which the load must still report a line with the prefix.
    struct Case {
        const char* code;
        const char* expectedInMessage;
    } cases[] = {
        {"function getparam() return 'x' end\nlocal = 1\n", "param.lua:2:"},
        {"function getparam() return 'x' end\nerror('stopped here')\n", "stopped here"},
        {"function getparam() return 'x' end\nerror({})\n", ""},
    };
    for (const Case& c : cases) {
        // Without this, a load that reported nothing would be judged by the status of the case
        // before it.
        sink_.Clear();
        std::string path = WriteScript(folder_, "param.lua", c.code);
        EXPECT_FALSE(LoadScriptFile(path.c_str())) << c.code;
        std::string status = LastStatus(sink_);
        EXPECT_TRUE(StartsWith(status, kErrorPrefix)) << status;
        EXPECT_NE(std::string::npos, status.find(c.expectedInMessage)) << status;
        EXPECT_EQ(0, ScriptStackDepth());
    }
    // A syntax error runs nothing; a run-time error keeps what the chunk defined before it.
    EXPECT_EQ("ok:x", Call("getparam"));
}

TEST_F(ScriptHostTest, ErrorsReachTheLogToo) {
    std::string logPath = folder_.File("kelvara.txt");
    ASSERT_TRUE(OpenLog(logPath));
    // The load is meant to fail, so its result is not looked at. getparam is defined before
    // error('bad load') runs, which lets the call below reach its own error.
    LoadScriptFile(
        WriteScript(folder_, "param.lua", "function getparam() error('bad preset') end\nerror('bad load')").c_str());
    Call("getparam");
    // The log must be closed before its file is read as a whole.
    CloseLog();
    std::string bytes = ReadWholeFile(logPath);
    // Keeps the subtraction below from wrapping round to a huge length when the file is empty.
    ASSERT_GE(bytes.size(), 2u);
    // The log holds two-byte characters after two leading bytes. A file of 42 bytes gives (42 - 2)
    // / 2 = 20 characters.
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::string text = WideToUtf8(wide);
    EXPECT_NE(std::string::npos, text.find(std::string("|") + kErrorPrefix)) << text;
    EXPECT_NE(std::string::npos, text.find("bad load")) << text;
    EXPECT_NE(std::string::npos, text.find("bad preset")) << text;
}

TEST_F(ScriptHostTest, ReloadReplacesTheState) {
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "a.lua", "function first() return 'a' end").c_str()));
    EXPECT_EQ("ok:a", Call("first"));
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "b.lua", "function second() return 'b' end").c_str()));
    EXPECT_EQ("ok:b", Call("second"));
    // Globals of a.lua must not outlive the load of b.lua; if both ran in one state, this would
    // still answer "ok:a".
    EXPECT_EQ("failed:", Call("first"));
}

TEST_F(ScriptHostTest, PrintJoinsPartsWithTabs) {
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "p.lua",
                                           "function mixed() print('a', 1, nil, true) end\n"
                                           "function none() print() end\n"
                                           "function viamsg() msgprint('中文', 2.5) end\n"
                                           "function custom() tostring = function(v) return 7 end print({}, 'z') end\n"
                                           "function broken() tostring = function(v) return {} end print(1) end\n")
                                   .c_str()));
    // The order counts: custom replaces the global tostring for good, so the cases that need the
    // real one come before it. Its 7 is a number, which print accepts as text, and even the string
    // 'z' goes through tostring.
    struct Case {
        const char* function;
        const char* result;
        std::string status;
    } cases[] = {
        {"mixed", "ok:", "a\t1\tnil\ttrue"},
        {"none", "ok:", ""},
        {"viamsg", "ok:", "中文\t2.5"},
        {"custom", "ok:", "7\t7"},
    };
    for (const Case& c : cases) {
        sink_.Clear();
        EXPECT_EQ(c.result, Call(c.function)) << c.function;
        // Comparing the whole list demands exactly one status per print, also for print() without
        // arguments.
        EXPECT_EQ(std::vector<std::string>{c.status}, sink_.Texts(UM_SET_STATUS)) << c.function;
    }
    sink_.Clear();
    EXPECT_EQ("failed:", Call("broken"));
    // The message says 'msgbox' although the script called print; scripts see this exact text.
    EXPECT_NE(std::string::npos, LastStatus(sink_).find("'tostring' must return a string to 'msgbox'"))
        << LastStatus(sink_);
    EXPECT_EQ(0, ScriptStackDepth());
}

// Each part counts up to its first zero byte, and the tabs stay between the parts.
TEST_F(ScriptHostTest, PrintCutsEachPartAtItsZeroByte) {
    ASSERT_TRUE(LoadScriptFile(nullptr));
    // The doubled backslash leaves \0 for Lua to read, so 'a\0b' is three bytes long and only its
    // "a" is shown.
    EXPECT_EQ("", EvalInHost("print('a\\0b', 'c\\0d', 'e') return ''"));
    EXPECT_EQ(std::vector<std::string>{"a\tc\te"}, sink_.Texts(UM_SET_STATUS));
}

// Memory committed by this process alone. PrivateUsage exists only in the extended structure,
// hence the cast and the size of the larger type.
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return counters.PrivateUsage;
}

// A script error raised inside print, by its own check or by a tostring that fails, jumps
// straight back to the protected call: the text built so far must belong to the interpreter,
// which collects it, and not to a C++ object whose destructor the jump skips.
TEST_F(ScriptHostTest, ErrorsInsidePrintLeaveNothingBehind) {
    // 'stop' comes second, so a megabyte of text is already built when the error strikes. raise
    // puts the original tostring back each time; otherwise the next round would take the
    // replacement for the original.
    ASSERT_TRUE(
        LoadScriptFile(WriteScript(folder_, "leak.lua",
                                   "big = string.rep('x', 1048576)\n"
                                   "function raise(kind)\n"
                                   "  local original = tostring\n"
                                   "  tostring = function(v)\n"
                                   "    if v ~= 'stop' then return original(v) end\n"
                                   "    if kind == 'table' then return {} end\n"
                                   "    error('tostring failed')\n"
                                   "  end\n"
                                   "  local ok, message = pcall(print, big, 'stop')\n"
                                   "  tostring = original\n"
                                   "  return tostring(ok) .. ' ' .. message\n"
                                   "end\n"
                                   "function many(kind) for i = 1, 150 do raise(kind) end collectgarbage() end\n")
                           .c_str()));
    std::string result;
    // The error is caught by the script's own pcall, so the call succeeds and returns "false"
    // followed by the message.
    ASSERT_TRUE(CallScriptFunction("raise", {"table"}, result));
    EXPECT_NE(std::string::npos, result.find("false")) << result;
    EXPECT_NE(std::string::npos, result.find("'tostring' must return a string to 'msgbox'")) << result;
    ASSERT_TRUE(CallScriptFunction("raise", {"error"}, result));
    EXPECT_NE(std::string::npos, result.find("tostring failed")) << result;

    // The limit is 32 << 20 bytes, or 32 MB. If only a quarter of the 150 texts stayed behind,
    // that would be about 37 MB and fail. many ends with collectgarbage, so garbage that can be
    // freed is not counted.
    for (const char* kind : {"table", "error"}) {
        size_t before = PrivateBytes();
        ASSERT_TRUE(CallScriptFunction("many", {kind}, result)) << kind;
        size_t after = PrivateBytes();
        // 150 megabytes of text were built and thrown away.
        EXPECT_LT(after, before + (32u << 20)) << kind << ": " << before << " -> " << after;
    }
    // print failed before it had a whole text to show, and pcall kept the errors from the host, so
    // no status may arrive.
    EXPECT_TRUE(sink_.Texts(UM_SET_STATUS).empty());
    EXPECT_EQ(0, ScriptStackDepth());
}

TEST_F(ScriptHostTest, GetverGivesTwoValuesAndGetlangidTheSystemLanguageClass) {
    ASSERT_TRUE(LoadScriptFile(nullptr));
    EXPECT_EQ("2,10001,number,2018,string",
              EvalInHost("local a, b = getver() return select('#', getver())..','..a..','..type(a)..','..b..','.."
                         "type(b)"));
    // The expected value is worked out from the machine's own interface language, so the test
    // holds anywhere: 2052 gives "2", 1028 gives "3", and an id not listed stays at "1".
    std::string expected = "1";
    switch (GetUserDefaultUILanguage()) {
        case 2052:
        case 4100:
            expected = "2";
            break;
        case 1028:
        case 3076:
        case 5124:
            expected = "3";
            break;
    }
    EXPECT_EQ(expected, EvalInHost("return getlangid()"));
}

TEST_F(ScriptHostTest, ResultsBecomeTexts) {
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "r.lua",
                                           "function echo(...) return table.concat({...}, '|') end\n"
                                           "function number() return 2.5 end\n"
                                           "function whole() return 10 end\n"
                                           "function none() return nil end\n"
                                           "function nothing() end\n"
                                           "function tbl() return {} end\n"
                                           "function yes() return true end\n"
                                           "function zero() return 'ab\\0cd' end\n"
                                           "function two() return 'first', 'second' end\n"
                                           "function fails() error('no preset', 0) end\n"
                                           "notfunction = 5\n")
                                   .c_str()));
    // Numbers become text, while nil, a table or a boolean gives an empty text and still counts as
    // success. A string ends at its first zero byte, and only the first of several results is
    // used.
    struct Case {
        const char* function;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"echo", {"avi", "中文", ""}, "ok:avi|中文|"},
        {"number", {}, "ok:2.5"},
        {"whole", {}, "ok:10"},
        {"none", {}, "ok:"},
        {"nothing", {}, "ok:"},
        {"tbl", {}, "ok:"},
        {"yes", {}, "ok:"},
        {"zero", {}, "ok:ab"},
        {"two", {}, "ok:first"},
        {"fails", {}, "failed:"},
        {"notfunction", {}, "failed:"},
        {"missing", {}, "failed:"},
    };
    for (const Case& c : cases) {
        sink_.Clear();
        EXPECT_EQ(c.expected, Call(c.function, c.arguments)) << c.function;
        EXPECT_EQ(0, ScriptStackDepth()) << c.function;
    }
    // The loop ended with another function, so fails is called again. Its error level 0 leaves out
    // the script's name and line, which is why the status can be compared whole.
    Call("fails");
    EXPECT_EQ("no preset", LastStatus(sink_));
}

// getparam is handed the source type, the category title and the resolution as a GBK script
// expects them, and its answer, an error and a print come back as the program's text.
TEST_F(ScriptHostTest, GetparamSeesCodePageTextsAndAnswersInUtf8) {
    if (GetACP() != 936) GTEST_SKIP() << "the script's bytes here are GBK's: needs code page 936";
    ASSERT_TRUE(LoadScriptFile(
        WriteScript(folder_, "param.lua",
                    "local function hex(s)\n"
                    "  return (string.gsub(s, '.', function(c) return string.format('%02X', string.byte(c)) end))\n"
                    "end\n"
                    "function getparam(source, title, size)\n"
                    "  return hex(source) .. '|' .. hex(title) .. '|' .. size .. '|高清'\n"
                    "end\n"
                    "function bad() error('参数错误', 0) end\n"
                    "function say() print('转换', #'中') end\n")
            .c_str()));
    // The title 中文 must arrive as the four bytes D6D0 CEC4, where UTF-8 would have six. In the
    // same way #'中' is 2 and not 3.
    const struct {
        const char* function;
        std::vector<std::string> arguments;
        const char* result;
        const char* status;
    } cases[] = {
        {"getparam", {"avi", "中文", "640x360"}, "ok:617669|D6D0CEC4|640x360|高清", "<none>"},
        {"bad", {}, "failed:", "参数错误"},
        {"say", {}, "ok:", "转换\t2"},
    };
    for (const auto& c : cases) {
        sink_.Clear();
        EXPECT_EQ(c.result, Call(c.function, c.arguments)) << c.function;
        EXPECT_EQ(c.status, LastStatus(sink_)) << c.function;
    }
}

// The script file is opened by its UTF-16 path, so a folder whose name the code page cannot
// hold works, for the load, for star.log beside the script and in the error message.
TEST_F(ScriptHostTest, ScriptPathsNeverPassThroughTheCodePage) {
    // Code page 936 has the Chinese character but neither the Thai letter nor the emoji, so a path
    // converted through it would name another folder.
    const std::string folder = folder_.File("ก中😀");
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
    const std::string script = folder + "\\param.lua";
    // Written directly, without WriteScript's conversion, which plain ASCII text does not need.
    WriteTextFile(script, "#!/usr/bin/lua\nfunction getparam() star.log('beside') return 'x' end\nlocal = 1\n");
    EXPECT_FALSE(LoadScriptFile(script.c_str()));
    // The first line is skipped but still counted.
    EXPECT_NE(std::string::npos, LastStatus(sink_).find("param.lua:3:")) << LastStatus(sink_);

    WriteTextFile(script, "#!/usr/bin/lua\nfunction getparam() star.log('beside') return 'x' end\n");
    ASSERT_TRUE(LoadScriptFile(script.c_str())) << LastStatus(sink_);
    EXPECT_EQ("ok:x", Call("getparam"));
    // The whole file must equal the logged text, so star.log adds no line end or time here.
    EXPECT_EQ("beside", ReadWholeFile(folder + "\\log.txt"));

    sink_.Clear();
    const std::string missing = folder + "\\missing.lua";
    EXPECT_FALSE(LoadScriptFile(missing.c_str()));
    EXPECT_NE(std::string::npos, LastStatus(sink_).find(missing)) << LastStatus(sink_);
}

// A value left on the Lua stack by each call would pile up to thousands here, where a single call
// might hide it.
TEST_F(ScriptHostTest, StackDepthStaysTheSameOverManyCalls) {
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "s.lua",
                                           "function getparam(a, b, c) return a..b..c end\n"
                                           "function bad() error('x') end\n")
                                   .c_str()));
    // Failures are counted rather than expected one by one, so a broken host gives one message and
    // not ten thousand.
    int failures = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string result;
        if (!CallScriptFunction("getparam", {"a", "b", std::to_string(i)}, result) ||
            result != "ab" + std::to_string(i)) {
            ++failures;
        }
        // Every hundredth round also makes a call that must fail, 100 in all, so the error path
        // has to clean up the stack as well.
        if (i % 100 == 0 && CallScriptFunction("bad", {}, result)) ++failures;
    }
    EXPECT_EQ(0, failures);
    EXPECT_EQ(0, ScriptStackDepth());
}

TEST_F(ScriptHostTest, ConcurrentCallersAreServedOneAfterTheOther) {
    // Each call notes the highest count of callers inside while it loops. If two calls overlapped,
    // one of them could return 2 or more; served in turn, each returns 1.
    ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "c.lua",
                                           "inside = 0\n"
                                           "function work(tag)\n"
                                           "  inside = inside + 1\n"
                                           "  local most = inside\n"
                                           "  for i = 1, 200000 do if inside > most then most = inside end end\n"
                                           "  inside = inside - 1\n"
                                           "  return tag .. most\n"
                                           "end\n")
                                   .c_str()));
    // Sized before the threads start, so the elements never move while each worker writes its own.
    std::vector<std::string> results(4);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // i is captured by value, because the loop changes it while the threads run.
        workers.emplace_back([&, i] { CallScriptFunction("work", {std::to_string(i) + ":"}, results[i]); });
    }
    for (auto& worker : workers) worker.join();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::to_string(i) + ":1", results[i]);

    // A caller waits while another holds the host lock, and goes on once it is released.
    std::atomic<bool> done{false};
    std::string result;
    // Declared outside the block, since it must be joined after the guard is gone: a join under
    // the lock would wait for ever for a thread that needs that lock.
    std::thread waiting;
    {
        std::lock_guard<std::mutex> guard(ScriptHostLock());
        waiting = std::thread([&] {
            CallScriptFunction("work", {"late:"}, result);
            done = true;
        });
        Sleep(200);
        // An ASSERT would leave the test with the thread still joinable, and its destructor would
        // end the process.
        EXPECT_FALSE(done);
    }
    waiting.join();
    EXPECT_TRUE(done);
    // result is a plain string and may be read only after the join.
    EXPECT_EQ("late:1", result);
}

}  // namespace
