// Keeping the machine awake during a run and the when-done actions, through the power calls
// with a recorder in place of the system's: no test asks the real machine to sleep or shut down.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "KeepAwake.h"
#include "PowerCalls.h"
#include "UniqueHandle.h"
#include "WhenDoneActions.h"

namespace {

// Puts a recorder in place of the system's power calls for one test, and the real ones back after.
class PowerCallsTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentPowerCalls();
        CurrentPowerCalls().setExecutionState = [this](EXECUTION_STATE state) {
            calls_.push_back("state " + std::to_string(state));
            return static_cast<EXECUTION_STATE>(ES_CONTINUOUS);
        };
        CurrentPowerCalls().sleep = [this] {
            calls_.push_back("sleep");
            return answer(ERROR_PRIVILEGE_NOT_HELD);
        };
        CurrentPowerCalls().shutDown = [this] {
            calls_.push_back("shut down");
            return answer(ERROR_SHUTDOWN_IN_PROGRESS);
        };
    }
    void TearDown() override { CurrentPowerCalls() = saved_; }

    // Agrees, or refuses with the given reason, as the test has set.
    bool answer(DWORD reason) {
        if (refuse_) SetLastError(reason);
        return !refuse_;
    }

    static std::string State(EXECUTION_STATE state) { return "state " + std::to_string(state); }

    std::vector<std::string> calls_;
    bool refuse_ = false;

private:
    PowerCalls saved_;
};

TEST_F(PowerCallsTest, AwakeFromTheRunsStartToItsEnd) {
    {
        KeepAwake awake;
        EXPECT_EQ(std::vector<std::string>{State(ES_CONTINUOUS | ES_SYSTEM_REQUIRED)}, calls_);
    }
    EXPECT_EQ((std::vector<std::string>{State(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), State(ES_CONTINUOUS)}), calls_);
}

TEST_F(PowerCallsTest, ARunCutShortByAnExceptionStillLetsTheMachineSleep) {
    try {
        KeepAwake awake;
        throw std::runtime_error("the run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ((std::vector<std::string>{State(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), State(ES_CONTINUOUS)}), calls_);
}

TEST_F(PowerCallsTest, WhenDoneCallsTheMachinesPartOnly) {
    struct Case {
        WhenDone action;
        bool refuse;
        std::vector<std::string> calls;
        DWORD result;
    };
    const std::vector<Case> table = {
        {WhenDone::kNothing, false, {}, 0},
        {WhenDone::kCloseProgram, false, {}, 0},  // the window closes itself
        {WhenDone::kSleep, false, {"sleep"}, 0},
        {WhenDone::kShutDown, false, {"shut down"}, 0},
        {WhenDone::kSleep, true, {"sleep"}, ERROR_PRIVILEGE_NOT_HELD},
        {WhenDone::kShutDown, true, {"shut down"}, ERROR_SHUTDOWN_IN_PROGRESS},
    };
    for (const Case& c : table) {
        calls_.clear();
        refuse_ = c.refuse;
        EXPECT_EQ(c.result, CarryOutMachineAction(c.action)) << static_cast<int>(c.action) << " refused " << c.refuse;
        EXPECT_EQ(c.calls, calls_) << static_cast<int>(c.action);
    }
}

// The real request, read back from the system: a call without ES_CONTINUOUS changes nothing
// and answers with the request in force.
TEST(SystemPowerCallsTest, TheSystemSeesTheRequestDuringTheRunOnly) {
    CurrentPowerCalls() = SystemPowerCalls();
    {
        KeepAwake awake;
        EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), SetThreadExecutionState(0));
    }
    EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS), SetThreadExecutionState(0));
}

// The system's table is complete, and the step both real actions take first works on this
// process's own token; neither action itself is ever called here.
TEST(SystemPowerCallsTest, TheShutdownPrivilegeCanBeEnabled) {
    const PowerCalls system = SystemPowerCalls();
    EXPECT_TRUE(system.setExecutionState && system.sleep && system.shutDown);
    ASSERT_TRUE(EnableShutdownPrivilege()) << GetLastError();
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    const UniqueHandle ownedToken(token);
    LUID shutdown{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown));
    PRIVILEGE_SET wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Control = PRIVILEGE_SET_ALL_NECESSARY;
    wanted.Privilege[0].Luid = shutdown;
    BOOL enabled = FALSE;
    EXPECT_TRUE(PrivilegeCheck(token, &wanted, &enabled));
    EXPECT_TRUE(enabled);
}

}  // namespace
