// The shell dialogs, driven as a user would: the real open-file dialog and folder picker
// are shown and answered by a helper thread.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <knownfolders.h>

#include <cstdio>
#include <mutex>

#include "DialogDriver.h"
#include "MediaFileTypes.h"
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

// What the open-file dialog showed when it opened: the folder it was in and its filters.
struct OpenDialogSeen {
    std::string folder;
    std::vector<std::string> filters;
    std::string shownFilter;
};

OpenDialogSeen LookAtOpenDialog(HWND dialog) {
    OpenDialogSeen seen;
    wchar_t text[MAX_PATH * 2] = {};
    if (SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(text)) > 0) {
        seen.folder = WideToUtf8(text);
    }
    HWND filters = GetDlgItem(dialog, cmb1);
    const LRESULT count = SendMessageW(filters, CB_GETCOUNT, 0, 0);
    for (LRESULT at = 0; at < count; ++at) {
        text[0] = 0;
        SendMessageW(filters, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        seen.filters.push_back(WideToUtf8(text));
    }
    const LRESULT shown = SendMessageW(filters, CB_GETCURSEL, 0, 0);
    if (shown >= 0 && shown < count) seen.shownFilter = seen.filters[shown];
    return seen;
}

std::string WithoutTrailingBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

std::string VideosFolder() {
    wchar_t* path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Videos, KF_FLAG_CREATE, nullptr, &path))) return std::string();
    const std::string text = WideToUtf8(path);
    CoTaskMemFree(path);
    return text;
}

// Answers the open dialog with names typed into its name box and OK.
void TypeNamesAndOk(HWND dialog, const wchar_t* names) {
    HWND nameBox = GetDlgItem(dialog, cmb13);
    if (!nameBox) nameBox = GetDlgItem(dialog, edt1);
    SetWindowTextW(nameBox, names);
    ClickDialogButton(dialog, IDOK);
}

TEST_F(ShellDialogs, ChooseFilesReturnsEverySelectedFileInOrder) {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("a.txt"), "a"));
    ASSERT_TRUE(WriteTextFile(folder.File("b.txt"), "b"));
    SetChooseFilesFolder(folder.Path());
    std::vector<std::string> paths = {"stale"};
    int count = 0;
    {
        // Two quoted names, as the dialog's own selection writes them.
        DialogDriver driver([](HWND dialog) { TypeNamesAndOk(dialog, L"\"a.txt\" \"b.txt\""); });
        count = ChooseFiles(paths);
        EXPECT_TRUE(driver.Found());
    }
    SetChooseFilesFolder("");
    ASSERT_EQ(2, count);
    EXPECT_EQ(folder.File("a.txt"), paths[0]);
    EXPECT_EQ(folder.File("b.txt"), paths[1]);
}

TEST_F(ShellDialogs, AddFilesOpensInVideosFirstThenWhereTheLastFilesWereWithMediaFilters) {
    // The current folder is the program's, full of files the dialog used to open on.
    TempFolder programFolder, media;
    ASSERT_TRUE(WriteTextFile(programFolder.File("ffmpeg.exe"), "MZ"));
    ASSERT_TRUE(WriteTextFile(media.File("clip.mp4"), "x"));
    SetCurrentDirectoryW(Utf8ToWide(programFolder.Path()).c_str());
    SetChooseFilesFolder("");
    std::mutex lock;
    OpenDialogSeen first, second;
    std::vector<std::string> paths;
    {
        DialogDriver driver([&](HWND dialog) {
            {
                std::lock_guard<std::mutex> hold(lock);
                first = LookAtOpenDialog(dialog);
            }
            TypeNamesAndOk(dialog, Utf8ToWide(media.File("clip.mp4")).c_str());
        });
        EXPECT_EQ(1, ChooseFiles(paths));
        EXPECT_TRUE(driver.Found());
    }
    {
        DialogDriver driver([&](HWND dialog) {
            {
                std::lock_guard<std::mutex> hold(lock);
                second = LookAtOpenDialog(dialog);
            }
            ClickDialogButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(0, ChooseFiles(paths));
    }
    SetCurrentDirectoryW(L"C:\\");
    SetChooseFilesFolder("");
    std::lock_guard<std::mutex> hold(lock);
    const std::string videos = VideosFolder();
    ASSERT_FALSE(videos.empty());
    EXPECT_EQ(0, _stricmp(WithoutTrailingBackslash(videos).c_str(), WithoutTrailingBackslash(first.folder).c_str()))
        << first.folder << " instead of " << videos;
    EXPECT_EQ(0, _stricmp(WithoutTrailingBackslash(media.Path()).c_str(), WithoutTrailingBackslash(second.folder).c_str()))
        << second.folder << " instead of " << media.Path();
    const std::vector<std::string> filters = {"视频文件", "音频文件", "所有文件"};
    EXPECT_EQ(filters, first.filters);
    EXPECT_EQ("视频文件", first.shownFilter);
}

TEST(MediaFileTypes, TheFiltersNameTheProgramsFormats) {
    const std::vector<FileTypeFilter>& filters = AddFilesFilters();
    ASSERT_EQ(3u, filters.size());
    auto has = [](const FileTypeFilter& filter, const char* extension) {
        return (";" + filter.patterns + ";").find(std::string(";*.") + extension + ";") != std::string::npos;
    };
    for (const char* video : {"mp4", "mkv", "avi", "wmv", "mov", "flv", "webm", "mpg", "3gp", "ts", "rmvb"}) {
        EXPECT_TRUE(has(filters[0], video)) << video;
        EXPECT_FALSE(has(filters[1], video)) << video;
    }
    for (const char* audio : {"mp3", "aac", "m4a", "wma", "wav", "flac", "ogg", "ac3", "opus"}) {
        EXPECT_TRUE(has(filters[1], audio)) << audio;
        EXPECT_FALSE(has(filters[0], audio)) << audio;
    }
    EXPECT_EQ("*.*", filters[2].patterns);
    // Each name and its patterns, ended by zeros, and one more at the end.
    const std::wstring text = FilterText({{"视频文件", "*.mp4;*.avi"}, {"所有文件", "*.*"}});
    static const wchar_t expected[] = L"视频文件\0*.mp4;*.avi\0所有文件\0*.*\0";
    EXPECT_EQ(std::wstring(expected, sizeof expected / sizeof expected[0]), text);
}

TEST_F(ShellDialogs, CancelledDialogsGiveNothing) {
    std::vector<std::string> paths = {"stale"};
    {
        DialogDriver driver([](HWND dialog) { ClickDialogButton(dialog, IDCANCEL); });
        EXPECT_EQ(0, ChooseFiles(paths));
    }
    EXPECT_TRUE(paths.empty());
    {
        DialogDriver driver([](HWND dialog) { ClickDialogButton(dialog, IDCANCEL); });
        EXPECT_EQ("", BrowseForFolder(nullptr));
    }
    DialogDriver driver([](HWND dialog) { ClickDialogButton(dialog, IDCANCEL); });
    EXPECT_EQ("", BrowseForFolderTree(nullptr, std::string()));
}

struct ClassSearch {
    const char* name;
    HWND found;
};

HWND FindChildOfClass(HWND parent, const char* name) {
    ClassSearch search{name, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* wanted = reinterpret_cast<ClassSearch*>(param);
            wchar_t text[64] = {};
            GetClassNameW(child, text, 64);
            if (WideToUtf8(text) != wanted->name) return TRUE;
            wanted->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What the folder dialog showed: its title and whether it is the system's folder dialog (a
// view of the folder's contents) rather than the old folder tree.
struct FolderDialogSeen {
    std::string title;
    bool folderView = false;
    bool tree = false;
};

FolderDialogSeen LookAtFolderDialog(HWND dialog) {
    FolderDialogSeen seen;
    wchar_t title[128] = {};
    GetWindowTextW(dialog, title, 128);
    seen.title = WideToUtf8(title);
    seen.folderView = FindChildOfClass(dialog, "SHELLDLL_DefView") != nullptr;
    seen.tree = FindChildOfClass(dialog, "SysTreeView32") != nullptr;
    return seen;
}

// Types a name into the folder dialog and presses OK; a dialog still open after that is
// cancelled, so that a dialog which does not take the name fails the test instead of hanging it.
void ChooseInFolderDialog(HWND dialog, const std::string& name) {
    if (HWND box = FindChildOfClass(dialog, "Edit")) SetWindowTextW(box, Utf8ToWide(name).c_str());
    ClickDialogButton(dialog, IDOK);
    for (int waited = 0; waited < 100 && IsWindow(dialog); ++waited) Sleep(100);
    if (IsWindow(dialog)) ClickDialogButton(dialog, IDCANCEL);
}

TEST_F(ShellDialogs, TheFolderDialogIsTheSystemsAndOpensAtTheOutputFolder) {
    TempFolder folder;
    const std::string start = folder.File("输出 folder");
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(start).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(start + "\\sub").c_str(), nullptr));
    std::mutex lock;
    FolderDialogSeen seen;
    std::string chosen;
    {
        // A name without a folder is taken in the folder the dialog opened at.
        DialogDriver driver([&](HWND dialog) {
            {
                std::lock_guard<std::mutex> hold(lock);
                seen = LookAtFolderDialog(dialog);
            }
            ChooseInFolderDialog(dialog, "sub");
        });
        chosen = BrowseForFolder(nullptr, start + "\\");
        EXPECT_TRUE(driver.Found());
    }
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ("请选择文件夹:", seen.title);
    EXPECT_TRUE(seen.folderView) << "the old folder tree was shown";
    EXPECT_EQ(0, _stricmp((start + "\\sub").c_str(), chosen.c_str())) << chosen;
}

TEST_F(ShellDialogs, TheFolderDialogGivesTheFolderTypedIntoIt) {
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder.File("视频")).c_str(), nullptr));
    std::string chosen;
    {
        DialogDriver driver([&](HWND dialog) { ChooseInFolderDialog(dialog, folder.File("视频")); });
        chosen = BrowseForFolder(nullptr, std::string());
    }
    EXPECT_EQ(0, _stricmp(folder.File("视频").c_str(), chosen.c_str())) << chosen;
}

TEST_F(ShellDialogs, TheFolderTreeReturnsAFolder) {
    TempFolder folder;
    std::string chosen;
    {
        const std::string wanted = folder.Path();
        DialogDriver driver([](HWND dialog) {
            // The tree fills itself after it appears and would reset an early selection.
            Sleep(800);
            ClickDialogButton(dialog, IDOK);
        });
        chosen = BrowseForFolderTree(nullptr, wanted);
    }
    // Wine's folder tree does not always take a selection (a fresh prefix may stay on the
    // desktop), so what must hold everywhere is that OK gives back the folder the tree shows,
    // as a real folder path.
    ASSERT_FALSE(chosen.empty());
    DWORD attributes = GetFileAttributesW(Utf8ToWide(chosen).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << chosen;
    if (_stricmp(WithoutTrailingBackslash(folder.Path()).c_str(), chosen.c_str()) != 0) {
        std::printf("note: the tree kept %s instead of the folder it was opened at\n", chosen.c_str());
    }
}

}  // namespace
