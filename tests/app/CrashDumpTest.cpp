// Crash dumps from real crashing processes: a copy of the crasher runs as a child in a test
// folder (its program folder), fails as told, and must leave a dump named by the local time
// there and end with the failure's code instead of waiting on an error dialog.
#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <regex>
#include <vector>

#include "Utf8.h"
#include "CrashDump.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kChildTimeoutMs = 60000;
constexpr ULONG32 kMinidumpSignature = 0x504D444D;  // "MDMP"

std::vector<std::string> FilesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Utf8ToWide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(WideToUtf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Runs the crasher copied into folder and returns its exit code (STILL_ACTIVE after a time-out).
DWORD RunCrasher(const TempFolder& folder, const std::string& how) {
    std::string exe = folder.File("crasher.exe");
    EXPECT_TRUE(CopyFileW(Utf8ToWide(TestBinaryFolder() + "crasher.exe").c_str(), Utf8ToWide(exe).c_str(), FALSE));
    std::string commandLine = "\"" + exe + "\" " + how;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, Utf8ToWide(commandLine).data(), nullptr, nullptr, FALSE, 0, nullptr, Utf8ToWide(folder.Path()).c_str(),
                        &startup, &info)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return 0;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    if (WaitForSingleObject(process.Get(), kChildTimeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        return STILL_ACTIVE;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

// The exception code that the dump's exception stream records, or 0 when it has none.
DWORD DumpedExceptionCode(const std::string& bytes) {
    MINIDUMP_HEADER header;
    if (bytes.size() < sizeof(header)) return 0;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.Signature != kMinidumpSignature) return 0;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY entry;
        size_t at = header.StreamDirectoryRva + i * sizeof(entry);
        if (at + sizeof(entry) > bytes.size()) return 0;
        std::memcpy(&entry, bytes.data() + at, sizeof(entry));
        if (entry.StreamType != ExceptionStream) continue;
        MINIDUMP_EXCEPTION_STREAM stream;
        if (entry.Location.Rva + sizeof(stream) > bytes.size()) return 0;
        std::memcpy(&stream, bytes.data() + entry.Location.Rva, sizeof(stream));
        return stream.ExceptionRecord.ExceptionCode;
    }
    return 0;
}

std::string TimestampOf(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    char text[64] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

struct CrashCase {
    const char* how;
    DWORD exitCode;
    // A run time that checks the argument itself reports it instead of faulting on it; 0 when
    // only exitCode is right (a process that ends with 0 has not been through the filter).
    DWORD checkedExitCode = 0;
};

class CrashDumpTest : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashDumpTest, LeavesATimeNamedDumpAndEndsWithTheFailure) {
    TempFolder folder;
    std::time_t before = std::time(nullptr);
    DWORD exitCode = RunCrasher(folder, GetParam().how);
    std::time_t after = std::time(nullptr);
    EXPECT_TRUE(exitCode == GetParam().exitCode ||
                (GetParam().checkedExitCode != 0 && exitCode == GetParam().checkedExitCode))
        << std::hex << exitCode;

    std::vector<std::string> dumps = FilesMatching(folder.File("*.dmp"));
    ASSERT_EQ(1u, dumps.size());
    std::smatch stamp;
    ASSERT_TRUE(std::regex_match(dumps[0], stamp, std::regex(R"((\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})\.dmp)")))
        << dumps[0];
    EXPECT_GE(stamp[1].str(), TimestampOf(before));
    EXPECT_LE(stamp[1].str(), TimestampOf(after));
    DWORD dumped = DumpedExceptionCode(ReadWholeFile(folder.File(dumps[0])));
    EXPECT_NE(0u, dumped) << "no exception in the dump";
    EXPECT_EQ(exitCode, dumped);
}

INSTANTIATE_TEST_SUITE_P(Failures, CrashDumpTest,
                         testing::Values(CrashCase{"null-format", EXCEPTION_ACCESS_VIOLATION,
                                                   kInvalidParameterException},
                                         CrashCase{"checked-routine", kInvalidParameterException},
                                         CrashCase{"access-violation-thread", EXCEPTION_ACCESS_VIOLATION},
                                         CrashCase{"uncaught-thread", kUnexpectedCppException},
                                         CrashCase{"uncaught-main", kUnexpectedCppException},
                                         CrashCase{"stack-overflow", EXCEPTION_STACK_OVERFLOW},
                                         CrashCase{"stack-overflow-thread", EXCEPTION_STACK_OVERFLOW}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                             std::string name = info.param.how;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// Running as root under Wine no folder refuses new files, so every name the dump could take
// in the next minute is occupied by a folder: creating the dump fails as in a read-only folder.
TEST(CrashDumpUnwritableFolder, EndsTheProcessAllTheSame) {
    TempFolder folder;
    std::time_t now = std::time(nullptr);
    for (int second = -2; second < 60; ++second) {
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder.File(TimestampOf(now + second) + ".dmp")).c_str(), nullptr));
    }
    EXPECT_EQ(EXCEPTION_ACCESS_VIOLATION, RunCrasher(folder, "access-violation-thread"));
    EXPECT_TRUE(FilesMatching(folder.File("*.dmp")).empty());
}

}  // namespace
