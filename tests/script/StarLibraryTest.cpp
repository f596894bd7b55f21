// Every entry of the star table, called from Lua scripts through the host, with the message
// box answered and the browser recorded by test hooks; and the same table installed by the
// exported luaopen_star on a bare interpreter, as an outside interpreter would.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>
#include <zlib.h>

#include <chrono>
#include <mutex>

#include "CannedHttpServer.h"
#include "LuaApi.h"
#include "Md5.h"
#include "OpenUrl.h"
#include "ScriptHost.h"
#include "ScriptTestSupport.h"
#include "StarLibrary.h"
#include "TempFolder.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

// show(...) gives "count:" and the values joined by "|", so a test sees exactly how many
// results an entry returned.
const char kPrelude[] =
    "function show(...)\n"
    "  local parts = {}\n"
    "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
    "  return select('#', ...) .. ':' .. table.concat(parts, '|')\n"
    "end\n"
    "function hex(s)\n"
    "  return (string.gsub(s, '.', function(c) return string.format('%02X', string.byte(c)) end))\n"
    "end\n";

// One message box as the hook received it, kept so that a test can compare the arguments after the
// script has returned.
struct MessageBoxCall {
    std::string text, caption;
    unsigned type;
};
// Both hooks hold this while they append. The tests clear and read the two vectors without it, so
// they do so only before or after a script call, not during one.
std::mutex g_recordLock;
std::vector<MessageBoxCall> g_boxes;
std::vector<std::pair<std::string, int>> g_opens;

// Stands in for the real box so that no test waits for a click. The low four bits of the type
// select the button set: 36 is 0x24, which masks to 4, MB_YESNO, and is answered with IDYES, 6.
// Other button sets get IDOK, 1. These are the numbers the scripts see as "1:6" and "1:1".
int AnswerMessageBox(const std::string& text, const std::string& caption, unsigned type) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    g_boxes.push_back({text, caption, type});
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// Records the request without starting a browser. By the convention of ShellExecute a result above
// 32 means success, and the tests expect openurl to return true when it gets this 42.
int RecordShellOpen(const std::string& address, int showCommand) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    g_opens.push_back({address, showCommand});
    return 42;
}

// Lua source for a path or text: a long bracket string needs no escapes.
std::string Quoted(const std::string& text) { return "[==[" + text + "]==]"; }

// Gives each test the hooks, an empty record and a loaded prelude, so the chunks passed to
// EvalInHost can call show. A test that loads a script of its own puts the prelude into that
// script as well.
class StarTest : public testing::Test {
protected:
    // The two vectors are globals and outlive a test, so they are emptied here; otherwise the
    // counts and comparisons would include calls made by an earlier test.
    void SetUp() override {
        SetStarMessageBoxFunction(AnswerMessageBox);
        SetOpenUrlFunctions(RecordShellOpen, nullptr);
        g_boxes.clear();
        g_opens.clear();
        // An ASSERT, because without the global show nearly every later chunk would fail with a
        // misleading message.
        ASSERT_TRUE(LoadScriptFile(WriteScript(folder_, "prelude.lua", kPrelude).c_str()));
    }
    // The hooks are plain function pointers set outside the fixture, so they are replaced with
    // null here rather than left for whichever test runs next.
    void TearDown() override {
        SetStarMessageBoxFunction(nullptr);
        SetOpenUrlFunctions(nullptr, nullptr);
    }

    // The code must be a Lua expression, not a statement, since ExpectAll puts "return " in front
    // of it.
    struct Case {
        std::string code;
        std::string expected;
    };
    // Each case runs as a chunk of its own, in list order. For example "show(star.trim(nil))" is
    // sent as "return show(star.trim(nil))" and must give "1:", one result that is an empty
    // string. A mismatch prints the code and lets the remaining cases run.
    void ExpectAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(c.expected, EvalInHost("return " + c.code)) << c.code;
    }

    // Members are built in this order before SetUp and destroyed in reverse, so the sink is there
    // before the first script loads and goes after the folder.
    MessageSink sink_;
    TempFolder folder_;
};

// The count is taken twice, once from the library and once by walking the table in Lua, where only
// function values are counted.
TEST_F(StarTest, TableHoldsTheTwentySixEntries) {
    EXPECT_EQ(26, StarEntryCount());
    EXPECT_EQ("26", EvalInHost("local n = 0 for k, v in pairs(star) do if type(v) == 'function' then n = n + 1 end "
                               "end return n"));
    // A count alone would not notice a renamed entry: the total would stay 26, but type() of the
    // old name would give "nil" here. An added entry needs a new name in this list and a new total
    // in both tests that expect 26.
    const char* names[] = {"msgbox",
                           "log",
                           "md5",
                           "trim",
                           "utf8s2ms",
                           "startswith",
                           "reversefind",
                           "unescapeunicode",
                           "filterinvalidfilename",
                           "unescapexml",
                           "encodeurlutf8",
                           "encodeurlgbk",
                           "getfilesize",
                           "getimagesize",
                           "gethtml",
                           "gethtmlex",
                           "urldownload2str",
                           "openurl",
                           "sendhttpdata",
                           "exec",
                           "run",
                           "runbat",
                           "createprocess",
                           "open",
                           "sleep",
                           "getcurrenttime"};
    for (const char* name : names) EXPECT_EQ("function", EvalInHost(std::string("return type(star.") + name + ")"));
}

// The count in front matters as much as the value, because the entries treat missing or wrong
// arguments differently: md5(nil) returns nothing ("0:"), trim(nil) returns an empty string ("1:")
// and utf8s2ms(nil) returns nil ("1:nil"). Scripts can tell these apart, so a change from one to
// another breaks a case here.
TEST_F(StarTest, TextEntries) {
    // Some results are easy to misread. md5 stops at a zero byte, so 'ab\0cd' hashes like "ab".
    // startswith returns the text, with the prefix added in front when it was absent: 'abc' and
    // 'x' give "xabc". reversefind counts from 1 and does not need its second argument to match as
    // a whole, since 'abcb' and 'bx' give 4. unescapexml turns &amp;lt; first into &lt; and then
    // into <, so the ampersand has to be replaced before the angle brackets.
    ExpectAll({
        {"show(star.md5('abc'))", "1:900150983CD24FB0D6963F7D28E17F72"},
        {"show(star.md5(123))", "1:" + Md5Hex("123", 3)},
        {"show(star.md5('ab\\0cd'))", "1:" + Md5Hex("ab", 2)},
        {"show(star.md5(''))", "1:D41D8CD98F00B204E9800998ECF8427E"},
        {"show(star.md5(nil))", "0:"},
        {"show(star.md5({}))", "0:"},
        {"show(star.trim('\\t x \\r\\n'))", "1:x"},
        {"show(star.trim(nil))", "1:"},
        {"show(star.utf8s2ms('\\228\\184\\173'))", "1:中"},
        {"show(star.utf8s2ms(nil))", "1:nil"},
        {"show(star.startswith('abc', 'ab'))", "1:abc"},
        {"show(star.startswith('abc', 'x'))", "1:xabc"},
        {"show(star.startswith('abc', ''))", "1:abc"},
        {"show(star.startswith('abc'))", "1:abc"},
        {"show(star.startswith(nil, 'p'))", "1:p"},
        {"show(star.reversefind('a\\\\b\\\\c', '\\\\'))", "1:4"},
        {"show(star.reversefind('abc', 'z'))", "0:"},
        {"show(star.reversefind('abc'))", "0:"},
        {"show(star.reversefind('abc', ''))", "0:"},
        {"show(star.reversefind('abcb', 'bx'))", "1:4"},
        // 0x95 0x5C is one double-byte character whose trail byte equals the backslash.
        {"show(star.reversefind('\\149\\92a', '\\\\'))", "0:"},
        {"show(star.reversefind('a\\\\\\149\\92', '\\\\'))", "1:2"},
        {"show(star.unescapeunicode('\\\\u4e2d'))", "1:中"},
        {"show(star.unescapeunicode(nil))", "1:"},
        {"show(star.filterinvalidfilename(' a:b*c?.txt..'))", "1:abc.txt"},
        {"show(star.filterinvalidfilename())", "1:"},
        {"show(star.unescapexml('&amp;lt;b&amp;gt;'))", "1:<b>"},
        {"show(star.unescapexml(true))", "1:"},
        {"show(star.encodeurlutf8('中'))", "1:%E4%B8%AD"},
        {"show(star.encodeurlutf8(nil))", "1:nil"},
        {"show(star.encodeurlgbk('中文 a=1'))", "1:%D6%D0%CE%C4 a=1"},
        {"show(star.encodeurlgbk())", "1:nil"},
    });
}

// The second argument is either a caption or a type. A number, or a string that reads as one, is
// the type and leaves the default caption in place, so 4 and '4' behave alike; other strings are
// the caption. A caption that is nil or a table falls back to the default, a third argument that
// is not numeric counts as 0, and a missing or nil text is shown as "nil".
TEST_F(StarTest, MessageBoxArgumentForms) {
    struct BoxCase {
        const char* code;
        const char* result;
        MessageBoxCall expected;
    } cases[] = {
        {"star.msgbox('x', 4)", "1:6", {"x", "提示", MB_YESNO}},
        {"star.msgbox('x', '4')", "1:6", {"x", "提示", MB_YESNO}},
        {"star.msgbox()", "1:1", {"nil", "提示", 0}},
        {"star.msgbox('t', 'caption')", "1:1", {"t", "caption", 0}},
        {"star.msgbox('t', 'caption', 36)", "1:6", {"t", "caption", 36}},
        {"star.msgbox('t', 'caption', 'x')", "1:1", {"t", "caption", 0}},
        {"star.msgbox(nil, {}, '4')", "1:6", {"nil", "提示", MB_YESNO}},
        {"star.msgbox(12.5)", "1:1", {"12.5", "提示", 0}},
        {"star.msgbox('t', nil)", "1:1", {"t", "提示", 0}},
    };
    for (const BoxCase& c : cases) {
        // Emptied for each case, so that the size check below proves this one call opened exactly
        // one box.
        g_boxes.clear();
        EXPECT_EQ(c.result, EvalInHost(std::string("return show(") + c.code + ")")) << c.code;
        // Has to stop the test on a mismatch, because the lines below index the first element and
        // the vector could be empty.
        ASSERT_EQ(1u, g_boxes.size()) << c.code;
        EXPECT_EQ(c.expected.text, g_boxes[0].text) << c.code;
        EXPECT_EQ(c.expected.caption, g_boxes[0].caption) << c.code;
        EXPECT_EQ(c.expected.type, g_boxes[0].type) << c.code;
    }
}

TEST_F(StarTest, LogWritesBesideTheCallingScript) {
    CreateDirectoryW(Utf8ToWide(folder_.File("data")).c_str(), nullptr);
    const std::string script = folder_.File("data\\param.lua");
    const std::string absolute = folder_.File("absolute.txt");
    WriteTextFile(script, std::string(kPrelude) +
                              "function replace() return show(star.log('abc'), star.log('abc')) end\n"
                              "function append() return show(star.log('abc', '', true), star.log('abc', '', 1)) end\n"
                              "function named() return show(star.log('n', ' other.txt ')) end\n"
                              "function absolute() return show(star.log('abs', " +
                              Quoted(absolute) +
                              ")) end\n"
                              "function lognil() return show(star.log(nil)) end\n"
                              "function logtable() return show(star.log({})) end\n"
                              "function lognone() return show(star.log()) end\n"
                              "function unopenable() return show(star.log('x', 'no\\\\such\\\\folder.txt')) end\n"
                              "star.log('loaded', 'chunk.txt')\n");
    ASSERT_TRUE(LoadScriptFile(script.c_str()));
    const std::string logFile = folder_.File("data\\log.txt");
    EXPECT_EQ("loaded", ReadWholeFile(folder_.File("data\\chunk.txt")));

    struct LogCase {
        const char* function;
        const char* result;
        std::string file;
        const char* content;
    } cases[] = {
        {"replace", "2:true|true", logFile, "abc"},
        {"append", "2:true|true", logFile, "abcabcabc"},
        {"named", "1:true", folder_.File("data\\other.txt"), "n"},
        {"absolute", "1:true", absolute, "abs"},
        {"lognil", "1:true", logFile, "nil"},
        {"logtable", "1:true", logFile, ""},
        {"lognone", "1:true", logFile, ""},
        {"unopenable", "1:false", folder_.File("data\\no\\such\\folder.txt"), ""},
    };
    for (const LogCase& c : cases) {
        std::string result;
        EXPECT_TRUE(CallScriptFunction(c.function, {}, result)) << c.function;
        EXPECT_EQ(c.result, result) << c.function;
        EXPECT_EQ(c.content, ReadWholeFile(c.file)) << c.function;
    }
}

TEST_F(StarTest, FileAndImageSizes) {
    const std::string small = folder_.File("small.txt");
    WriteTextFile(small, "12345");
    const std::string big = folder_.File("big.bin");
    {
        HANDLE file = CreateFileW(Utf8ToWide(big).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD ignored = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER size;
        size.QuadPart = 5LL << 30;
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    const std::string png = folder_.File("picture.png");
    WriteTextFile(png, [] {
        // A 37 x 21 RGB picture, written by hand so that no decoder of ours made it.
        auto chunk = [](const std::string& type, const std::string& data) {
            auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
            std::string body = type + data;
            return be32(static_cast<uint32_t>(data.size())) + body +
                   be32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        };
        std::string header = std::string("\0\0\0\x25\0\0\0\x15\x08\x02\0\0\0", 13);
        std::string rows;
        for (int y = 0; y < 21; ++y) rows += std::string(1, '\0') + std::string(37 * 3, char(y * 10));
        uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
        std::string packed(packedSize, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                 static_cast<uLong>(rows.size()));
        packed.resize(packedSize);
        return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
    }());
    ExpectAll({
        {"show(star.getfilesize(" + Quoted(small) + "))", "2:5|0"},
        {"show(star.getfilesize(" + Quoted(big) + "))", "2:1073741824|1"},
        {"show(star.getfilesize(" + Quoted(folder_.File("missing.bin")) + "))", "2:0|0"},
        {"show(star.getfilesize())", "2:0|0"},
        {"show(star.getfilesize({}))", "2:0|0"},
        {"show(star.getimagesize(" + Quoted(png) + "))", "2:37|21"},
        {"show(star.getimagesize(" + Quoted(small) + "))", "2:-1|-1"},
        {"show(star.getimagesize(" + Quoted(folder_.File("missing.png")) + "))", "2:-1|-1"},
        {"show(star.getimagesize())", "2:-1|-1"},
    });
    DeleteFileW(Utf8ToWide(big).c_str());
}

// Without an argument, or with one that is not a number, the entry returns seven date and time
// values, and 0.5 counts as 0. Modes outside the known ones, including 1e20, which fits no integer
// type, return nothing. The seven values change from run to run, so only their number is compared
// here.
TEST_F(StarTest, CurrentTimeModes) {
    ExpectAll({
        {"show(star.getcurrenttime(3))", "0:"},
        {"show(star.getcurrenttime(-1))", "0:"},
        {"show(star.getcurrenttime(1e20))", "0:"},
        {"select('#', star.getcurrenttime())", "7"},
        {"select('#', star.getcurrenttime('x'))", "7"},
        {"select('#', star.getcurrenttime(0.5))", "7"},
    });
    // The weekday has to follow Lua's numbering, where Sunday is 1, because it is compared with
    // os.date. The time of day is checked only for its range, as the two clocks are read one after
    // the other.
    EXPECT_EQ("true", EvalInHost("local y, m, d, h, mi, s, w = star.getcurrenttime() local t = os.date('*t')\n"
                                 "return tostring(y == t.year and m == t.month and d == t.day and w == t.wday and\n"
                                 "  h >= 0 and h < 24 and mi >= 0 and mi < 60 and s >= 0 and s < 61)"));
    // Mode 1 gives seconds and mode 2 whole milliseconds. Both are compared with os.time with two
    // seconds of slack, since that clock has a resolution of one second and is read slightly
    // later.
    EXPECT_EQ("true", EvalInHost("return tostring(math.abs(star.getcurrenttime(1) - os.time()) <= 2)"));
    EXPECT_EQ("true", EvalInHost("local ms = star.getcurrenttime('2') return tostring(ms == math.floor(ms) and\n"
                                 "  math.abs(ms / 1000 - os.time()) <= 2)"));
}

TEST_F(StarTest, ExecStartsWithoutWaiting) {
    const std::string marker = folder_.File("started.txt");
    const std::string child = "\"" + TestBinaryFolder() + "childtool.exe\" touch \"" + marker + "\" 1500";
    // Two children are started. The first call is only counted, which shows that exec returns two
    // values on success; the second supplies the text "true", as tostring looks at the first value
    // alone.
    EXPECT_EQ("2:true",
              EvalInHost("return select('#', star.exec(" + Quoted(child) + ")) .. ':' .. tostring(star.exec(" +
                         Quoted("\"" + TestBinaryFolder() + "childtool.exe\" sleep 10") + "))"));
    EXPECT_FALSE(FileExists(marker));  // the child is still sleeping: exec did not wait for it
    // Waits at most 100 * 100 ms, ten seconds, and leaves as soon as the marker appears, so a slow
    // machine does not fail the test.
    for (int i = 0; i < 100 && !FileExists(marker); ++i) Sleep(100);
    EXPECT_TRUE(FileExists(marker));

    // Called without arguments, the four starters must not raise a script error but return false
    // and a message. The length is added at the end so that an empty message, "false|string|0",
    // can be told apart and refused.
    for (const char* entry : {"exec", "run", "createprocess", "open"}) {
        std::string result = EvalInHost(std::string("local ok, text = star.") + entry +
                                        "() return tostring(ok) .. '|' .. type(text) .. '|' .. #text");
        EXPECT_EQ(0u, result.find("false|string|")) << entry << " " << result;
        EXPECT_NE("false|string|0", result) << entry;
    }
    std::string missing = EvalInHost(
        "local ok, text = star.exec([[\"C:\\no\\such\\program.exe\"]]) "
        "return tostring(ok) .. '|' .. text");
    EXPECT_EQ(0u, missing.find("false|")) << missing;
    // "false|" alone is 6 characters long, so more than 7 means that a message of at least two
    // characters follows.
    EXPECT_GT(missing.size(), 7u) << missing;
}

TEST_F(StarTest, SleepAndRunbat) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("0:", EvalInHost("return show(star.sleep(300))"));
    // The limit is a little under the 300 ms asked for, because a sleep may end slightly early
    // against the steady clock.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.29);
    ExpectAll({
        {"show(star.sleep('soon'))", "0:"},
        {"show(star.sleep())", "0:"},
        {"show(star.sleep(0.9))", "0:"},
        {"show(star.runbat())", "1:false"},
    });
    const std::string report = folder_.File("ran.txt");
    ExpectAll({
        {"show(star.runbat(" + Quoted("@echo ran> \"" + report + "\"") + ", " + Quoted(folder_.Path()) + "))",
         "1:true"},
    });
    // runbat has waited for the batch here, or the report might not be complete yet. echo ends its
    // line with \r\n, and there is no space before the ">" because echo would write it into the
    // file.
    EXPECT_EQ("ran\r\n", ReadWholeFile(report));
    EXPECT_FALSE(FileExists(folder_.File("tempbat.bat")));
    // With 0 as the third argument the call may return while the batch is still running. That is
    // why only the result and the absence of tempbat.bat are checked, and not what the report
    // contains.
    ExpectAll({
        {"show(star.runbat(" + Quoted("@echo later> \"" + report + "\"") + ", " + Quoted(folder_.Path()) + ", 0))",
         "1:true"},
    });
    EXPECT_FALSE(FileExists(folder_.File("tempbat.bat")));
    Sleep(1000);  // the batch may still be writing its report
}

TEST_F(StarTest, OpenUrlHandsTheAddressOn) {
    ExpectAll({
        {"show(star.openurl('http://tarnwick.test/help', 3))", "1:true"},
        {"show(star.openurl('http://tarnwick.test/home', 'max'))", "1:true"},
        {"show(star.openurl(''))", "1:false"},
        {"show(star.openurl())", "1:false"},
    });
    std::vector<std::pair<std::string, int>> expected = {{"http://tarnwick.test/help", 3},
                                                         {"http://tarnwick.test/home", SW_SHOWNORMAL}};
    // Comparing the whole list also proves that the empty and the missing address were turned down
    // before the hook was reached. A show command that is not a number, such as 'max', becomes
    // SW_SHOWNORMAL.
    EXPECT_EQ(expected, g_opens);
}

TEST_F(StarTest, NetworkEntries) {
    REQUIRE_HTTP_SERVER();
    const CannedHttpServer& server = TestHttpServer();
    // Names the server by host name, so that urldownload2str also has to resolve a name before it
    // connects.
    const std::string localhost = "http://localhost:" + std::to_string(server.port);
    // A request that fails, be it by a 404 or a refused connection, gives an empty string, while a
    // missing or unusable address gives nil. Scripts can therefore tell a bad call from a bad
    // reply.
    ExpectAll({
        {"show(star.gethtml(" + Quoted(server.Url("/charset-lower")) + "))", "1:中文"},
        {"show(star.gethtml(" + Quoted(server.Url("/status/404")) + "))", "1:"},
        {"show(star.gethtml())", "1:nil"},
        {"show(star.gethtmlex(" + Quoted(server.Url("/chunked")) + "))", "1:first-second-third"},
        {"show(star.gethtmlex(" + Quoted(server.Url("/status/404")) + ", 'x'))", "1:"},
        {"show(star.gethtmlex({}))", "1:nil"},
        {"show(star.urldownload2str(" + Quoted(localhost + "/plain") + "))", "1:hello plain"},
        {"show(star.urldownload2str(" + Quoted("http://localhost:1/") + "))", "1:"},
        {"show(star.urldownload2str())", "1:nil"},
    });
    // The second argument of gethtmlex travels as the Referer header, which the echo page lists in
    // its reply.
    std::string echoed = EvalInHost("return star.gethtmlex(" + Quoted(server.Url("/echo")) + ", 'http://from.test/')");
    EXPECT_NE(std::string::npos, echoed.find("Referer=http://from.test/\n")) << echoed;
}

TEST_F(StarTest, SendHttpDataVerbsAndFlags) {
    REQUIRE_SEND_HOST();
    const std::string host = Quoted(TestHttpServer().sendHost);
    auto send = [&](const std::string& arguments) {
        return EvalInHost("return show(star.sendhttpdata(" + host + ", " + arguments + "))");
    };
    const char* methods[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
    for (int verb = 0; verb < 7; ++verb) {
        std::string result =
            send("'/echo', 'X-Test: one\\n\\nX-Second: two\\r\\n', 'b=1', " + std::to_string(verb) + ", false");
        if (verb == 2) {
            EXPECT_EQ("2:|", result);
            continue;
        }
        EXPECT_EQ(0u, result.find(std::string("2:") + methods[verb] + " /echo\n")) << result;
        EXPECT_NE(std::string::npos, result.find("X-Test=one\n")) << result;
        EXPECT_NE(std::string::npos, result.find("X-Second=two\n")) << result;
    }
    EXPECT_EQ(0u, send("'/echo', '', 'b=1', '3', false").find("2:PUT /echo\n"));
    EXPECT_EQ(0u, send("'/echo', nil, nil, nil, false").find("2:POST /echo\n"));
    EXPECT_EQ("2:|", send("'/plain'"));
    EXPECT_EQ("2:|", send("'/plain', '', '', 1, nil"));
    EXPECT_EQ("2:hello plain|", send("'/plain', '', '', 1, false"));
    std::string plain;
    for (int i = 0; i < 20; ++i) plain += "the plain reply text, ";
    EXPECT_EQ("2:" + plain + "|", send("'/gzip', 'Accept-Encoding: gzip'"));
    EXPECT_EQ("2:cookies|first=1; path=/", send("'/cookie', '', '', 1, false"));
    EXPECT_EQ("2:|", send("'/status/404', '', '', 1, false"));
    std::string unresolved =
        EvalInHost("return show(star.sendhttpdata('no-such-host.invalid', '/', '', '', 1, false))");
    EXPECT_EQ(0u, unresolved.find("2:|InternetException：")) << unresolved;
}

// Scripts are written in the code page, so these hold GBK bytes where the code says 中文.
#define REQUIRE_GBK() \
    if (GetACP() != 936) GTEST_SKIP() << "the script's bytes here are GBK's: needs code page 936"

// What a GBK script gave and got from the text entries before the program's own texts became
// UTF-8, it gives and gets now: the entries see the program's text, the script its bytes.
TEST_F(StarTest, TextEntriesKeepTheScriptsCodePageBytes) {
    REQUIRE_GBK();
    ExpectAll({
        {"hex(star.trim(' 中文 '))", "D6D0CEC4"},
        {"hex(star.startswith('文', '中'))", "D6D0CEC4"},
        {"hex(star.startswith('中文', '中'))", "D6D0CEC4"},
        {"hex(star.unescapeunicode('\\\\u4e2d'))", "D6D0"},
        {"hex(star.unescapeunicode('中\\\\u6587\\\\n'))", "D6D0CEC46E"},
        {"hex(star.unescapexml('中&amp;文'))", "D6D026CEC4"},
        {"hex(star.filterinvalidfilename(' 中:文..'))", "D6D0CEC4"},
        {"star.encodeurlgbk('中文 a=1')", "%D6%D0%CE%C4 a=1"},
        {"star.encodeurlutf8('中文')", "%E4%B8%AD%E6%96%87"},
    });
    // A character GBK lacks reaches the script as one default character.
    EXPECT_EQ("1", EvalInHost("return #star.unescapeunicode('\\\\u0e01')"));

    g_boxes.clear();
    EXPECT_EQ("1", EvalInHost("return star.msgbox('中文', '标题')"));
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ("中文", g_boxes[0].text);
    EXPECT_EQ("标题", g_boxes[0].caption);

    const std::string logFile = folder_.File("文件.txt");
    EXPECT_EQ("true", EvalInHost("return tostring(star.log('中文', " + Quoted(logFile) + "))"));
    EXPECT_EQ("\xD6\xD0\xCE\xC4", ReadWholeFile(logFile));  // the script's bytes, as they were
}

// The entries whose value is bytes take and give the script's bytes unconverted.
TEST_F(StarTest, ByteEntriesWorkOnTheScriptsOwnBytes) {
    REQUIRE_GBK();
    ExpectAll({
        {"star.md5('中')", Md5Hex("\xD6\xD0", 2)},
        {"star.md5('\\228\\184\\173')", Md5Hex("\xE4\xB8\xAD", 3)},
        {"hex(star.utf8s2ms('\\228\\184\\173\\230\\150\\135'))", "D6D0CEC4"},
        {"hex(star.utf8s2ms('a\\0b'))", "61"},
        // 乗 is 81 5C in GBK: its trail byte is the backslash's, and never found as one. (A long
        // bracket string, since in a quoted one that byte would escape the next.)
        {"hex([[a\\乗]])", "615C815C"},
        {"show(star.reversefind([[a\\乗]], [[\\]]))", "1:2"},
        {"show(star.reversefind([[乗]], [[\\]]))", "0:"},
        {"show(star.reversefind([[乗\\]], [[\\]]))", "1:3"},
        {"show(star.reversefind([[中乗文\\x乗]], [[\\]]))", "1:7"},
        {"show(star.reversefind([[乗乗a]], 'a'))", "1:5"},
    });
}

// Reply bodies reach the script as before: gethtml turns a reply that says utf-8 into the
// code page, everything else (and every body of the other fetches) comes as it came.
TEST_F(StarTest, ReplyBodiesKeepTheirBytes) {
    REQUIRE_HTTP_SERVER();
    REQUIRE_GBK();
    const CannedHttpServer& server = TestHttpServer();
    const std::string localhost = "http://localhost:" + std::to_string(server.port);
    ExpectAll({
        {"hex(star.gethtml(" + Quoted(server.Url("/charset-lower")) + "))", "D6D0CEC4"},
        {"hex(star.gethtml(" + Quoted(server.Url("/charset-upper")) + "))", "E4B8ADE69687"},
        {"hex(star.gethtmlex(" + Quoted(server.Url("/charset-lower")) + "))", "E4B8ADE69687"},
        {"hex(star.urldownload2str(" + Quoted(localhost + "/charset-lower") + "))", "E4B8ADE69687"},
    });
}

TEST_F(StarTest, PostedBodiesKeepTheirBytes) {
    REQUIRE_SEND_HOST();
    REQUIRE_GBK();
    std::string reply = EvalInHost("return hex(star.sendhttpdata(" + Quoted(TestHttpServer().sendHost) +
                                   ", '/echo', '', '中文', 0, false))");
    // "body=" and the script's GBK bytes, sent and received as they are.
    EXPECT_NE(std::string::npos, reply.find("626F64793DD6D0CEC4")) << reply;
}

// What an outside interpreter does: a bare state, the exported entry point, the table.
TEST(LuaopenStarTest, InstallsTheSameTableOnABareState) {
    using EntryPoint = int (*)(lua_State*);
    auto entry = reinterpret_cast<EntryPoint>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "luaopen_star")));
    ASSERT_NE(nullptr, entry) << "luaopen_star is not exported";
    lua_State* state = luaL_newstate();
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(1, entry(state));
    ASSERT_EQ(1, lua_gettop(state));
    ASSERT_TRUE(lua_istable(state, -1));
    int count = 0;
    for (lua_pushnil(state); lua_next(state, -2); lua_pop(state, 1)) {
        if (lua_iscfunction(state, -1)) ++count;
    }
    EXPECT_EQ(26, count);
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(state, -1, "star");
    EXPECT_TRUE(lua_rawequal(state, -1, 1));
    lua_getglobal(state, "star");
    EXPECT_TRUE(lua_rawequal(state, -1, 1));
    lua_settop(state, 0);

    TempFolder folder;
    WriteTextFile(folder.File("five.txt"), "12345");
    // No standard library here: only the language itself and the star table.
    const std::string code = "local size = star.getfilesize(" + Quoted(folder.File("five.txt")) +
                             ")\n"
                             "return star.md5('abc') .. '|' .. star.trim('  x ') .. '|' .. star.encodeurlgbk('中') ..\n"
                             "  '|' .. size .. '|' .. (star.getcurrenttime(1) > 0 and 'true' or 'false') .. '|' ..\n"
                             "  star.reversefind('a/b', '/')";
    // An outside interpreter's script holds code-page bytes too.
    ASSERT_EQ(0, luaL_loadstring(state, Utf8ToCodePage(code).c_str()));
    ASSERT_EQ(0, lua_pcall(state, 0, 1, 0)) << lua_tostring(state, -1);
    EXPECT_STREQ("900150983CD24FB0D6963F7D28E17F72|x|%D6%D0|5|true|2", lua_tostring(state, -1));
    lua_close(state);
}

}  // namespace
