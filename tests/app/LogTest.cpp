// The log file: its encoding, the start line, the size cut at open, one bounded line per
// call, and whole lines from many threads and from two processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "Log.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

namespace {

std::string Utf16ToUtf8(const std::string& bytes) {
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

class LogTest : public testing::Test {
protected:
    ~LogTest() override { CloseLog(); }
    std::string Path() const { return folder_.File("kelvara.txt"); }
    // The log's text after the byte-order mark, as UTF-8.
    std::string Text() const { return Utf16ToUtf8(ReadWholeFile(Path()).substr(2)); }
    TempFolder folder_;
};

const std::regex kTimestamp(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})");

TEST_F(LogTest, FirstOpenWritesByteOrderMarkAndStartLine) {
    ASSERT_TRUE(OpenLog(Path()));
    std::string bytes = ReadWholeFile(Path());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ('\xFF', bytes[0]);
    EXPECT_EQ('\xFE', bytes[1]);
    std::vector<std::string> lines = Lines(Text());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\|init appver: 2018 vercode: 10001 compiled: )" +
                             std::string(__DATE__))))
        << lines[0];
    EXPECT_TRUE(std::regex_match(FormatTimestamp(), kTimestamp));
}

// Characters of any script, also those outside the code page and outside the basic plane.
TEST_F(LogTest, TextIsStoredAsUtf16AndExitClosesTheLog) {
    ASSERT_TRUE(OpenLog(Path()));
    ASSERT_TRUE(WriteLog(u8"中文 봄날 🎬 Straße ok"));
    CloseLog();
    EXPECT_FALSE(WriteLog("after close"));
    CloseLog();  // a second close changes nothing

    std::string bytes = ReadWholeFile(Path());
    EXPECT_NE(std::string::npos, bytes.find(std::string("\x2D\x4E\x87\x65", 4)));  // U+4E2D U+6587, little-endian
    EXPECT_NE(std::string::npos, bytes.find(std::string("\x3C\xD8\xAC\xDF", 4)));  // U+1F3AC as a surrogate pair
    std::vector<std::string> lines = Lines(Text());
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(u8"|中文 봄날 🎬 Straße ok", lines[1].substr(19));
    EXPECT_EQ("|exit", lines[2].substr(19));
}

struct SizeCase {
    size_t bytes;
    bool keeps;
};

class LogSizeTest : public LogTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(LogSizeTest, OpenCutsOnlyLogsOverOneMebibyte) {
    std::string old(GetParam().bytes, 'x');
    old[0] = '\xFF';
    old[1] = '\xFE';
    ASSERT_TRUE(WriteTextFile(Path(), old));
    ASSERT_TRUE(OpenLog(Path()));
    CloseLog();
    std::string bytes = ReadWholeFile(Path());
    if (GetParam().keeps) {
        EXPECT_EQ(old, bytes.substr(0, old.size()));
        EXPECT_GT(bytes.size(), old.size());
    } else {
        EXPECT_LT(bytes.size(), 1000u);
        EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
        EXPECT_EQ(2u, Lines(Text()).size());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogSizeTest,
                         testing::Values(SizeCase{1048576, true}, SizeCase{1048577, false}, SizeCase{4, true}));

TEST_F(LogTest, ReopeningAppendsWithoutASecondByteOrderMark) {
    ASSERT_TRUE(OpenLog(Path()));
    CloseLog();
    ASSERT_TRUE(OpenLog(Path()));
    CloseLog();
    std::string bytes = ReadWholeFile(Path());
    EXPECT_EQ(std::string::npos, bytes.find("\xFF\xFE", 2));
    EXPECT_EQ(4u, Lines(Text()).size());
}

TEST_F(LogTest, UnopenableFileLeavesTheLogClosed) {
    EXPECT_FALSE(OpenLog(folder_.File("no such folder\\kelvara.txt")));
    EXPECT_FALSE(WriteLog("nothing"));
}

struct OneLineCase {
    const char* what;
    std::string text;  // UTF-8, as the program's texts are
    std::string line;  // what the log shows after the "|", in UTF-8
};

std::string Times(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class LogLineTest : public LogTest, public testing::WithParamInterface<OneLineCase> {};

// A news text with line breaks once forged lines of the log, and a 50 MB one added 100 MB
// to it per check.
TEST_P(LogLineTest, OneCallIsOneBoundedLine) {
    ASSERT_TRUE(OpenLog(Path()));
    EXPECT_TRUE(WriteLog(GetParam().text));
    EXPECT_TRUE(WriteLog("next"));
    CloseLog();
    std::vector<std::string> lines = Lines(Text());
    ASSERT_EQ(4u, lines.size()) << GetParam().what;
    ASSERT_GT(lines[1].size(), 20u);
    EXPECT_EQ(GetParam().line, lines[1].substr(20)) << GetParam().what;
    EXPECT_EQ("next", lines[2].substr(20));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogLineTest,
    testing::Values(
        OneLineCase{"line breaks", "a\r\nb\nc\rd", "a\\r\\nb\\nc\\rd"},
        OneLineCase{"forged line", "news\r\n2018-07-07_13-05-09|update ok", "news\\r\\n2018-07-07_13-05-09|update ok"},
        OneLineCase{"exactly the limit", Times("x", 4096), Times("x", 4096)},
        OneLineCase{"one byte over", Times("x", 4097), Times("x", 4096) + " [cut]"},
        OneLineCase{"fifty mebibytes", Times("y", 50 << 20), Times("y", 4096) + " [cut]"},
        OneLineCase{"three-byte characters fill the limit", "a" + Times(u8"中", 1365), "a" + Times(u8"中", 1365)},
        OneLineCase{"cut would split a character", "aa" + Times(u8"中", 1365), "aa" + Times(u8"中", 1364) + " [cut]"},
        OneLineCase{"four-byte character at the cut", "a" + Times(u8"🎬", 1024), "a" + Times(u8"🎬", 1023) + " [cut]"},
        OneLineCase{"line breaks count towards the limit", Times("\n", 3000), Times("\\n", 2048) + " [cut]"}));

TEST_F(LogTest, EightThreadsLeaveWholeLines) {
    ASSERT_TRUE(OpenLog(Path()));
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 1000; ++i)
                WriteLog("thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
        });
    }
    for (auto& writer : writers) writer.join();
    CloseLog();

    std::vector<std::string> lines = Lines(Text());
    ASSERT_EQ(8002u, lines.size());
    const std::regex whole(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\|thread [0-7] line \d+ end)");
    std::vector<int> nextOfThread(8, 0);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(std::regex_match(lines[i], whole)) << lines[i];
        int thread = lines[i][27] - '0';
        // Each thread's own lines keep their order.
        EXPECT_EQ("thread " + std::to_string(thread) + " line " + std::to_string(nextOfThread[thread]++) + " end",
                  lines[i].substr(20));
    }
}

// Two copies of the program writing one log: each writer runs as a real process, and the
// test makes them write in turn and at once. Every line of both must be in the file, whole.
constexpr DWORD kWaitMs = 60000;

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
        UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, Utf8ToWide(prefix_ + name).c_str()));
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
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(
            CreateProcessW(nullptr, Utf8ToWide(commandLine).data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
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
