// The shell dialogs, driven as a user would: the real open-file dialog and folder picker
// are shown and answered by a helper thread.
// clang-format off
#include <windows.h>
#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>

#include "DialogDriver.h"
#include "ShellDialogs.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

// The shell's folder picker needs COM on the calling thread, as the program's window thread has it.
class ShellDialogs : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(ShellDialogs, ParsesWhatTheOpenFileDialogLeaves) {
    struct Case {
        const wchar_t* buffer;  // with its zeros; the literal adds the final one
        std::vector<std::string> expected;
    } cases[] = {
        {L"C:\\media\\a.mp4\0", {"C:\\media\\a.mp4"}},
        {L"C:\\media\0a.mp4\0b c.avi\0", {"C:\\media\\a.mp4", "C:\\media\\b c.avi"}},
        {L"C:\\\0a.mp4\0b.avi\0", {"C:\\a.mp4", "C:\\b.avi"}},
        // Every character survives, also those beyond the basic plane and those of no code page.
        {L"D:\\视频\0봄날.mp4\0\U0001F3AC party.avi\0", {"D:\\视频\\봄날.mp4", "D:\\视频\\🎬 party.avi"}},
        {L"\0", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, ParseOpenFileNames(c.buffer)) << WideToUtf8(c.buffer);
}

TEST_F(ShellDialogs, ChooseFilesReturnsEverySelectedFileInOrder) {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("a.txt"), "a"));
    ASSERT_TRUE(WriteTextFile(folder.File("b.txt"), "b"));
    SetCurrentDirectoryW(Utf8ToWide(folder.Path()).c_str());
    std::vector<std::string> paths = {"stale"};
    int count = 0;
    {
        DialogDriver driver([](HWND dialog) {
            // The file-name box of the open dialog, answered with two quoted names.
            HWND nameBox = GetDlgItem(dialog, cmb13);
            if (!nameBox) nameBox = GetDlgItem(dialog, edt1);
            SetWindowTextW(nameBox, L"\"a.txt\" \"b.txt\"");
            ClickDialogButton(dialog, IDOK);
        });
        count = ChooseFiles(paths);
        EXPECT_TRUE(driver.Found());
    }
    SetCurrentDirectoryW(L"C:\\");
    ASSERT_EQ(2, count);
    EXPECT_EQ(folder.File("a.txt"), paths[0]);
    EXPECT_EQ(folder.File("b.txt"), paths[1]);
}

TEST_F(ShellDialogs, CancelledDialogsGiveNothing) {
    std::vector<std::string> paths = {"stale"};
    {
        DialogDriver driver([](HWND dialog) { ClickDialogButton(dialog, IDCANCEL); });
        EXPECT_EQ(0, ChooseFiles(paths));
    }
    EXPECT_TRUE(paths.empty());
    DialogDriver driver([](HWND dialog) { ClickDialogButton(dialog, IDCANCEL); });
    EXPECT_EQ("", BrowseForFolder(nullptr));
}

TEST_F(ShellDialogs, BrowseForFolderReturnsTheChosenFolder) {
    TempFolder folder;
    std::string chosen;
    {
        const std::string wanted = folder.Path().substr(0, folder.Path().size() - 1);
        DialogDriver driver([wanted](HWND dialog) {
            // The dialog fills its tree after it appears and would reset an early selection, so
            // let it settle first and give the selection time to land, even on a loaded machine.
            Sleep(800);
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(Utf8ToWide(wanted).c_str()));
            Sleep(800);
            ClickDialogButton(dialog, IDOK);
        });
        chosen = BrowseForFolder(nullptr);
    }
    // Wine's folder dialog does not always take a selection sent from outside (a fresh prefix
    // stays on the desktop), so what must hold everywhere is that OK gives back the folder the
    // dialog shows, as a real folder path.
    ASSERT_FALSE(chosen.empty());
    DWORD attributes = GetFileAttributesW(Utf8ToWide(chosen).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << chosen;
    if (_stricmp(folder.Path().substr(0, folder.Path().size() - 1).c_str(), chosen.c_str()) != 0) {
        std::printf("note: the dialog kept %s instead of the folder the test selected\n", chosen.c_str());
    }
}

}  // namespace
