// OpenUrl's fallback to the browser registered for web pages, with the shell and the process
// start replaced by recorders.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "OpenUrl.h"
#include "Utf8.h"

namespace {

// What FakeShell returns next. SetUp does not reset it, so each test sets it before calling
// OpenUrl.
int g_shellResult = 0;
std::vector<std::string> g_started;

int FakeShell(const std::string&, int) { return g_shellResult; }
int RecordStart(const std::string& commandLine, int) {
    g_started.push_back(commandLine);
    // By the convention of ShellExecute and WinExec, values above 32 mean success, so 33 is the
    // smallest one.
    return 33;
}

class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override {
        g_started.clear();
        SetOpenUrlFunctions(FakeShell, RecordStart);
    }
    void TearDown() override { SetOpenUrlFunctions(nullptr, nullptr); }
};

TEST_F(OpenUrlTest, ShellSuccessIsReturned) {
    g_shellResult = 42;
    EXPECT_EQ(42, OpenUrl("http://tarnwick.test/", SW_SHOWNORMAL));
    EXPECT_TRUE(g_started.empty());
}

// The fallback reads the class of ".htm" and that class's open command. When this system has
// no ".htm" class, the test registers one of its own and removes it afterwards.
class RegisteredPageClass {
public:
    RegisteredPageClass() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return;
        }
        owned_ = RegSetValueW(HKEY_CLASSES_ROOT, L".htm", REG_SZ, kClass, 0) == ERROR_SUCCESS;
    }
    ~RegisteredPageClass() {
        if (!owned_) return;
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L".htm");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kClass);
        RegDeleteKeyW(HKEY_CLASSES_ROOT, kClass);
    }
    bool Owned() const { return owned_; }
    void SetCommand(const std::string& command) {
        std::wstring key = std::wstring(kClass) + L"\\shell\\open\\command";
        RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, Utf8ToWide(command).c_str(), 0);
    }

private:
    static constexpr wchar_t kClass[] = L"TarnwickTestPage";
    bool owned_ = false;
};

TEST_F(OpenUrlTest, FailedShellStartsTheRegisteredBrowserWithTheAddress) {
    RegisteredPageClass pageClass;
    if (!pageClass.Owned()) GTEST_SKIP() << "this system has a .htm class of its own; not touching it";
    g_shellResult = SE_ERR_NOASSOC;
    const std::string address = "http://tarnwick.test/a b";
    struct Case {
        const char* registered;
        std::string started;
    } cases[] = {
        {"\"C:\\browser.exe\" -url \"%1\" -new", "\"C:\\browser.exe\" -url  \"" + address + "\""},
        {"browser.exe %1", "browser.exe  \"" + address + "\""},
        {"browser.exe", "browser.exe \"" + address + "\""},
    };
    for (const Case& c : cases) {
        pageClass.SetCommand(c.registered);
        // SetUp clears the list only once per test, so the command of the previous case has to go
        // here.
        g_started.clear();
        // OpenUrl returns four times what the start function gave: 4 * 33 = 132, which tells this
        // way from a success of the shell.
        EXPECT_EQ(4 * 33, OpenUrl(address, SW_SHOWNORMAL)) << c.registered;
        EXPECT_EQ(std::vector<std::string>{c.started}, g_started) << c.registered;
    }
}

TEST_F(OpenUrlTest, FailedShellFallsBackToTheRegisteredBrowser) {
    g_shellResult = SE_ERR_NOASSOC;
    // Works with whatever this system has registered, or with nothing, in which case the shell's
    // error comes back and no process is started.
    const std::string command = RegisteredBrowserCommand();
    const bool registered = !command.empty();
    int result = OpenUrl("http://tarnwick.test/a b", SW_SHOWNORMAL);
    if (!registered) {
        EXPECT_EQ(SE_ERR_NOASSOC, result);
        EXPECT_TRUE(g_started.empty());
        return;
    }
    EXPECT_EQ(4 * 33, result);
    ASSERT_EQ(1u, g_started.size());
    const std::string& started = g_started[0];
    const std::string tail = " \"http://tarnwick.test/a b\"";
    ASSERT_GE(started.size(), tail.size());
    EXPECT_EQ(tail, started.substr(started.size() - tail.size())) << started;
    EXPECT_EQ(std::string::npos, started.find("%1")) << started;
    // The quoted form is looked for first, so that the cut falls before its opening quote. With no
    // placeholder at all the position is npos and substr takes the whole command.
    size_t placeholder = command.find("\"%1\"");
    if (placeholder == std::string::npos) placeholder = command.find("%1");
    EXPECT_EQ(command.substr(0, placeholder), started.substr(0, started.size() - tail.size())) << command;
}

}  // namespace
