// Two copies of the program writing one log: each runs as a real process, and the test makes
// them write in turn and at once. Every line of both must be in the file, whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kWaitMs = 60000;

std::string Utf16ToUtf8(const std::string& bytes) {
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

class TwoWritersTest : public testing::Test {
protected:
    TwoWritersTest() : prefix_("TarnwickLogTest-" + std::to_string(GetCurrentProcessId()) + "-") {
        close_ = MakeEvent("close");
    }
    ~TwoWritersTest() override {
        SetEvent(close_.Get());
        for (UniqueHandle& child : children_) {
            if (WaitForSingleObject(child.Get(), kWaitMs) != WAIT_OBJECT_0) TerminateProcess(child.Get(), 1);
        }
    }

    UniqueHandle MakeEvent(const std::string& name) {
        UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, (prefix_ + name).c_str()));
        EXPECT_TRUE(event);
        return event;
    }

    struct Writer {
        UniqueHandle opened, go, done;
    };

    // Starts a writer process and waits until it has opened the log.
    Writer Start(const std::string& tag, int lines) {
        Writer writer{MakeEvent(tag + "-opened"), MakeEvent(tag + "-go"), MakeEvent(tag + "-done")};
        std::string commandLine = "\"" + TestBinaryFolder() + "logwriter.exe\" \"" + Log() + "\" " + tag + " " +
                                  std::to_string(lines) + " " + prefix_;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(
            CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            << commandLine;
        children_.emplace_back(info.hProcess);
        UniqueHandle thread(info.hThread);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer.opened.Get(), kWaitMs));
        return writer;
    }

    // Lets every writer close and end, then checks the file: one byte-order mark, a start and an
    // exit line per writer, and each writer's lines whole and in order.
    void ExpectEveryLineWhole(const std::map<std::string, int>& linesOfTag) {
        SetEvent(close_.Get());
        for (UniqueHandle& child : children_) {
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.Get(), kWaitMs));
            DWORD code = 1;
            GetExitCodeProcess(child.Get(), &code);
            EXPECT_EQ(0u, code);
        }
        std::string bytes = ReadWholeFile(Log());
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
        std::string text = Utf16ToUtf8(bytes.substr(2));
        ASSERT_EQ(std::string::npos, text.find("\xEF\xBB\xBF")) << "a second byte-order mark";

        const std::regex stamp(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\|)");
        const std::regex writerLine(R"((\w+) line (\d+) end)");
        std::map<std::string, int> next;
        int starts = 0, exits = 0;
        size_t start = 0, end;
        while ((end = text.find("\r\n", start)) != std::string::npos) {
            std::string line = text.substr(start, end - start);
            start = end + 2;
            ASSERT_GT(line.size(), 20u) << line;
            ASSERT_TRUE(std::regex_match(line.substr(0, 20), stamp)) << line;
            std::string body = line.substr(20);
            std::smatch parts;
            if (body.rfind("init appver: ", 0) == 0) {
                ++starts;
            } else if (body == "exit") {
                ++exits;
            } else {
                ASSERT_TRUE(std::regex_match(body, parts, writerLine)) << line;
                EXPECT_EQ(next[parts[1]]++, std::stoi(parts[2])) << line;
            }
        }
        EXPECT_EQ(start, text.size()) << "the file ends inside a line";
        EXPECT_EQ(static_cast<int>(linesOfTag.size()), starts);
        EXPECT_EQ(static_cast<int>(linesOfTag.size()), exits);
        EXPECT_EQ(linesOfTag, next);
    }

    std::string Log() const { return folder_.File("kelvara.txt"); }

    TempFolder folder_;
    std::string prefix_;
    UniqueHandle close_;
    std::vector<UniqueHandle> children_;
};

// Both have the log open; one writes, then the other: a writer that kept its own place in
// the file wrote over the other copy's lines.
TEST_F(TwoWritersTest, InTurn) {
    Writer first = Start("first", 200);
    Writer second = Start("second", 200);
    SetEvent(first.go.Get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first.done.Get(), kWaitMs));
    SetEvent(second.go.Get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.done.Get(), kWaitMs));
    ExpectEveryLineWhole({{"first", 200}, {"second", 200}});
}

TEST_F(TwoWritersTest, AtOnce) {
    Writer first = Start("first", 3000);
    Writer second = Start("second", 3000);
    SetEvent(first.go.Get());
    SetEvent(second.go.Get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first.done.Get(), kWaitMs));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.done.Get(), kWaitMs));
    ExpectEveryLineWhole({{"first", 3000}, {"second", 3000}});
}

}  // namespace
