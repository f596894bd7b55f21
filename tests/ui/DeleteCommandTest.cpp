// The "delete" command line: which command lines ask for it, and the deletion that waits
// until the file is free.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <thread>

#include "DeleteCommand.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

TEST(DeleteCommand, RecognisesOnlyDeleteWithAPath) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* expected;  // null: no delete command
    } cases[] = {
        {L"Tarnwick.exe delete C:\\t\\old.exe", L"C:\\t\\old.exe"},
        {L"\"C:\\Program Files\\Tarnwick.exe\" DeLeTe \"C:\\a b\\old.exe\" more", L"C:\\a b\\old.exe"},
        {L"Tarnwick.exe delete", nullptr},
        {L"Tarnwick.exe remove C:\\t\\old.exe", nullptr},
        {L"Tarnwick.exe", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = DeleteArgument(c.commandLine);
        if (c.expected) {
            ASSERT_TRUE(path.has_value()) << c.commandLine;
            EXPECT_EQ(c.expected, *path);
        } else {
            EXPECT_FALSE(path.has_value()) << c.commandLine;
        }
    }
}

TEST(DeleteCommand, DeletesALockedFileOnceItIsReleased) {
    TempFolder folder;
    const std::string path = folder.File("locked.exe");
    ASSERT_TRUE(WriteTextFile(path, "MZ"));
    HANDLE lock = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    std::thread holder([lock] {
        Sleep(1500);
        CloseHandle(lock);
    });
    DeleteFileWhenFree(std::wstring(path.begin(), path.end()));
    holder.join();
    EXPECT_FALSE(FileExists(path));
}

TEST(DeleteCommand, AMissingFileEndsTheTaskAtOnce) {
    DeleteFileWhenFree(L"C:\\no such folder\\gone.exe");
    SUCCEED();
}

}  // namespace
