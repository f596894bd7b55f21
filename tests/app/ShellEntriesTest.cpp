// The Send To shortcut and the Explorer verb against the real registry and a real folder:
// written under the current user, then removed, with the registry and the folder listed
// before and after. The places are the test's own, beside keys of another program's.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ExplorerDropServer.h"
#include "RegistryListing.h"
#include "ShellEntries.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &found));
    if (!search) return names;
    do names.push_back(WideToUtf8(found.cFileName));
    while (FindNextFileW(search.Get(), &found));
    return names;
}

std::string ShortcutTarget(const std::string& path) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return "";
    }
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {};
    // The target as the shell starts it: from the shortcut's item list.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        PIDLIST_ABSOLUTE item = nullptr;
        if (SUCCEEDED(file->Load(Utf8ToWide(path).c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&item)) && item) {
            SHGetPathFromIDListW(item, target);
            ILFree(item);
        }
        file->Release();
    }
    link->Release();
    return WideToUtf8(target);
}

std::string ReadText(HKEY root, const std::string& path, const wchar_t* name) {
    wchar_t text[1024] = {};
    DWORD size = sizeof text - 2;
    if (RegGetValueW(root, Utf8ToWide(path).c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "<none>";
    return WideToUtf8(text);
}

class ShellEntriesTest : public testing::Test {
protected:
    ShellEntriesTest() {
        CoInitialize(nullptr);
        places_.root = HKEY_CURRENT_USER;
        places_.classesKey = base_ + "\\Classes";
        places_.sendToFolder = sendTo_.Path();
        // Another program's verb on folders and a file already in Send To: they stay.
        HKEY raw = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(places_.classesKey + "\\Directory\\shell\\other\\command").c_str(),
                        0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr);
        UniqueRegKey other(raw);
        RegSetValueExW(other.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"other.exe"), 20);
        WriteTextFile(sendTo_.File("Desktop (create shortcut).DeskLink"), "");
    }
    ~ShellEntriesTest() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(base_).c_str());
        CoUninitialize();
    }
    std::vector<std::string> Registry() {
        std::vector<std::string> lines;
        ListRegistryTree(HKEY_CURRENT_USER, Utf8ToWide(base_), lines);
        return lines;
    }

    const std::string base_ = "Software\\TarnwickShellTest-" + std::to_string(GetCurrentProcessId());
    TempFolder sendTo_;
    TempFolder program_;
    ShellEntryPlaces places_;
};

TEST_F(ShellEntriesTest, BothEntriesAreWrittenAndRemovedWithoutTrace) {
    // A program that is there, in a folder named in no code page.
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(program_.File(u8"转换 동영상")).c_str(), nullptr));
    const std::string program = program_.File(u8"转换 동영상\\Tarnwick.exe");
    ASSERT_TRUE(WriteTextFile(program, "stands in for the program"));
    const std::vector<std::string> registryBefore = Registry();
    const std::vector<std::string> folderBefore = ListFolder(sendTo_.Path());
    EXPECT_FALSE(SendToEntryPresent(places_));
    EXPECT_FALSE(ContextMenuEntryPresent(places_));

    std::string error;
    ASSERT_TRUE(AddSendToEntry(places_, program, &error)) << error;
    ASSERT_TRUE(AddContextMenuEntry(places_, program, &error)) << error;
    EXPECT_TRUE(SendToEntryPresent(places_));
    EXPECT_TRUE(ContextMenuEntryPresent(places_));
    EXPECT_EQ(program, ShortcutTarget(sendTo_.File("Tarnwick.lnk")));
    // Each verb names the drop target, whose class the program serves.
    for (const char* verb : kShellVerbKeys) {
        SCOPED_TRACE(verb);
        const std::string key = places_.classesKey + "\\" + verb;
        EXPECT_EQ(kExplorerDropClassIdText, ReadText(HKEY_CURRENT_USER, key + "\\DropTarget", L"CLSID"));
        EXPECT_EQ("<none>", ReadText(HKEY_CURRENT_USER, key + "\\command", nullptr));
        EXPECT_EQ("Player", ReadText(HKEY_CURRENT_USER, key, L"MultiSelectModel"));
        EXPECT_EQ(u8"用 Tarnwick 转换", ReadText(HKEY_CURRENT_USER, key, nullptr));
    }
    const std::string server = places_.classesKey + "\\CLSID\\" + kExplorerDropClassIdText + "\\LocalServer32";
    EXPECT_EQ("\"" + program + "\"", ReadText(HKEY_CURRENT_USER, server, nullptr));
    // Written twice is still one entry.
    ASSERT_TRUE(AddContextMenuEntry(places_, program, &error)) << error;
    ASSERT_TRUE(AddSendToEntry(places_, program, &error)) << error;
    EXPECT_EQ(folderBefore.size() + 1, ListFolder(sendTo_.Path()).size());

    EXPECT_TRUE(RemoveSendToEntry(places_));
    EXPECT_TRUE(RemoveContextMenuEntry(places_));
    EXPECT_FALSE(SendToEntryPresent(places_));
    EXPECT_FALSE(ContextMenuEntryPresent(places_));
    EXPECT_EQ(registryBefore, Registry());
    EXPECT_EQ(folderBefore, ListFolder(sendTo_.Path()));
    // Removing what is not there is no failure.
    EXPECT_TRUE(RemoveSendToEntry(places_));
    EXPECT_TRUE(RemoveContextMenuEntry(places_));
}

// A verb of an older version ran a command once per item: written again, the verb has only the
// drop target, and removing it still leaves nothing.
TEST_F(ShellEntriesTest, AnOlderVerbsCommandMakesWayForTheDropTarget) {
    const std::vector<std::string> registryBefore = Registry();
    const std::string program = program_.File("Tarnwick.exe");
    for (const char* verb : kShellVerbKeys) {
        HKEY raw = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(places_.classesKey + "\\" + verb + "\\command").c_str(),
                                  0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr));
        UniqueRegKey command(raw);
        const std::wstring line = Utf8ToWide("\"" + program + "\" \"%1\"");
        RegSetValueExW(command.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                       static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
    }
    EXPECT_FALSE(ContextMenuEntryPresent(places_));
    std::string error;
    ASSERT_TRUE(AddContextMenuEntry(places_, program, &error)) << error;
    EXPECT_TRUE(ContextMenuEntryPresent(places_));
    for (const char* verb : kShellVerbKeys) {
        EXPECT_EQ("<none>", ReadText(HKEY_CURRENT_USER, places_.classesKey + "\\" + verb + "\\command", nullptr))
            << verb;
    }
    EXPECT_TRUE(RemoveContextMenuEntry(places_));
    EXPECT_EQ(registryBefore, Registry());
}

TEST_F(ShellEntriesTest, AMissingSendToFolderIsSaidInWords) {
    places_.sendToFolder = sendTo_.File("no such folder");
    std::string error;
    EXPECT_FALSE(AddSendToEntry(places_, program_.File("Tarnwick.exe"), &error));
    EXPECT_NE(std::string::npos, error.find("快捷方式")) << error;
    EXPECT_FALSE(SendToEntryPresent(places_));
}

// The user's own Send To folder and classes, in the test's Wine prefix; an entry the user has
// made stays untouched.
TEST(ShellEntriesUserPlaces, AreWrittenAndRemovedWithoutTrace) {
    CoInitialize(nullptr);
    const ShellEntryPlaces user;
    const std::string folder = SendToShortcutPath(user).substr(0, SendToShortcutPath(user).rfind('\\') + 1);
    ASSERT_FALSE(folder.empty());
    if (SendToEntryPresent(user) || ContextMenuEntryPresent(user)) GTEST_SKIP() << "the user has the entries";
    // Every Windows profile has its classes key; a fresh Wine prefix makes it on first use.
    HKEY raw = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ, nullptr,
                                             &raw, nullptr));
    UniqueRegKey classes(raw);
    std::vector<std::string> registryBefore;
    ListRegistryTree(HKEY_CURRENT_USER, L"Software\\Classes", registryBefore);
    const std::vector<std::string> folderBefore = ListFolder(folder);

    std::string error;
    ASSERT_TRUE(AddSendToEntry(user, RunningProgramPath(), &error)) << error;
    ASSERT_TRUE(AddContextMenuEntry(user, RunningProgramPath(), &error)) << error;
    EXPECT_EQ(RunningProgramPath(), ShortcutTarget(SendToShortcutPath(user)));
    EXPECT_TRUE(RemoveSendToEntry(user));
    EXPECT_TRUE(RemoveContextMenuEntry(user));

    std::vector<std::string> registryAfter;
    ListRegistryTree(HKEY_CURRENT_USER, L"Software\\Classes", registryAfter);
    EXPECT_EQ(registryBefore, registryAfter);
    EXPECT_EQ(folderBefore, ListFolder(folder));
    CoUninitialize();
}

}  // namespace
