// OpenUrl's fallback to the browser registered for web pages, with the shell and the process
// start replaced by recorders.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "OpenUrl.h"

namespace {

int g_shellResult = 0;
std::vector<std::string> g_started;

int FakeShell(const std::string&, int) { return g_shellResult; }
int RecordStart(const std::string& commandLine, int) {
    g_started.push_back(commandLine);
    return 33;
}

bool ReadClassValue(const std::string& subKey, std::string& value) {
    char buffer[260] = {};
    LONG size = sizeof(buffer);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, subKey.c_str(), buffer, &size) != ERROR_SUCCESS) return false;
    value = buffer;
    return true;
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

TEST_F(OpenUrlTest, FailedShellFallsBackToTheRegisteredBrowser) {
    g_shellResult = SE_ERR_NOASSOC;
    std::string pageClass, command;
    bool registered =
        ReadClassValue(".htm", pageClass) && ReadClassValue(pageClass + "\\shell\\open\\command", command);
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
    size_t placeholder = command.find("\"%1\"");
    if (placeholder == std::string::npos) placeholder = command.find("%1");
    EXPECT_EQ(command.substr(0, placeholder), started.substr(0, started.size() - tail.size())) << command;
}

}  // namespace
