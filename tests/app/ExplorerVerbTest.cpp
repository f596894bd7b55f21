// Explorer's verb with the real program: the entries written for the current user as the
// settings window writes them, then what Explorer does with three selected items: it creates
// the verb's drop target through COM, which starts Tarnwick.exe, and drops all three on it.
// One program must then run, with the three rows, which its saved list shows.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleidl.h>
#include <tlhelp32.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ExplorerDropServer.h"
#include "FileListDataObject.h"
#include "RegistryListing.h"
#include "SavedListFile.h"
#include "ShellEntries.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr wchar_t kSettings[] = L"Software\\Local AppWizard-Generated Applications\\Tarnwick\\main";

bool CopyInto(const std::string& from, const std::string& to) {
    return CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), FALSE) != 0;
}

// Waits for the condition with a time limit, looking again every 100 ms.
template <typename Condition>
bool WaitFor(Condition condition, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(100);
    }
}

class ExplorerVerb : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        // A folder with a space and names of no code page: COM starts the program from the
        // path the entry wrote.
        folder_ = root_.File(u8"转换 程序\\");
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder_).c_str(), nullptr));
        ASSERT_TRUE(CopyInto(TestBinaryFolder() + "Tarnwick.exe", folder_ + "Tarnwick.exe"));
        ASSERT_TRUE(CopyInto(TestBinaryFolder() + "lua51.dll", folder_ + "lua51.dll"));
        ASSERT_TRUE(CopyInto(TestBinaryFolder() + "fakeffmpeg.exe", folder_ + "ffmpeg.exe"));
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder_ + "data").c_str(), nullptr));
        for (const char* name : {"DisplayCategory.dat", "EncodeParamInfos.dat", "param.lua"})
            ASSERT_TRUE(CopyInto(std::string(TARNWICK_DATA_DIR) + name, folder_ + "data\\" + name)) << name;
        program_ = folder_ + "Tarnwick.exe";
        // The update check asks a port where nobody listens: nothing leaves loopback.
        HKEY raw = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr));
        settings_.Reset(raw);
        hadSiteUrl_ =
            RegQueryValueExW(settings_.Get(), L"siteurl", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (!hadSiteUrl_) {
            const wchar_t url[] = L"http://127.0.0.1:9/";
            RegSetValueExW(settings_.Get(), L"siteurl", 0, REG_SZ, reinterpret_cast<const BYTE*>(url), sizeof url);
        }
        list_.Remove();
        // Every Windows profile has its classes key; a fresh Wine prefix makes it on first use.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ,
                                                 nullptr, &raw, nullptr));
        UniqueRegKey classes(raw);
        ListRegistryTree(HKEY_CURRENT_USER, L"Software\\Classes", registryBefore_);
        std::string error;
        ASSERT_TRUE(AddContextMenuEntry(user_, program_, &error)) << error;
        MirrorClassForWine();
    }
    void TearDown() override {
        for (DWORD id : Programs()) {
            UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (process && TerminateProcess(process.Get(), 1)) WaitForSingleObject(process.Get(), 10000);
        }
        list_.Remove();
        if (mirrored_) {
            const std::wstring key = Utf8ToWide(std::string("Software\\Classes\\CLSID\\") + kExplorerDropClassIdText);
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        }
        if (settings_ && !hadSiteUrl_) RegDeleteValueW(settings_.Get(), L"siteurl");
        if (ContextMenuEntryPresent(user_)) RemoveContextMenuEntry(user_);
        CoUninitialize();
    }

    // Windows's COM reads the user's classes merged over the machine's; Wine's reads the
    // machine's alone. There the test puts the same server key beside them, for the test only.
    void MirrorClassForWine() {
        const std::wstring server = Utf8ToWide(std::string("CLSID\\") + kExplorerDropClassIdText + "\\LocalServer32");
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS) {
            UniqueRegKey seen(raw);
            return;
        }
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + server).c_str(), 0,
                                                 nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr));
        UniqueRegKey key(raw);
        mirrored_ = true;
        const std::wstring command = Utf8ToWide(ShellDropServerCommand(program_));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))));
    }

    // The running processes of this folder's program.
    std::vector<DWORD> Programs() const {
        std::vector<DWORD> ids;
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
            UniqueHandle process(
                OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
            wchar_t path[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            if (process && QueryFullProcessImageNameW(process.Get(), 0, path, &size) &&
                WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
                if (WideToUtf8(path) == program_) ids.push_back(entry.th32ProcessID);
            }
        }
        return ids;
    }

    // What Explorer does for the verb, up to the drop when paths are given.
    void RunVerb(const std::vector<std::string>* paths) {
        IUnknown* object = nullptr;
        ASSERT_EQ(S_OK, CoCreateInstance(kExplorerDropClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(&object)));
        IDropTarget* target = nullptr;
        const HRESULT asked = object->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target));
        object->Release();
        ASSERT_EQ(S_OK, asked);
        if (paths) {
            IDataObject* data = NewFileListDataObject(*paths);
            DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
            EXPECT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect));
            EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
            effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
            EXPECT_EQ(S_OK, target->Drop(data, MK_LBUTTON, POINTL{0, 0}, &effect));
            data->Release();
        }
        target->Release();
    }

    std::vector<std::string> SavedSources() const {
        std::vector<std::string> sources;
        const SavedListLoad load = list_.Load();
        if (load.found)
            for (const SavedRow& row : load.list.rows) sources.push_back(row.source);
        return sources;
    }

    void ExpectEntriesGoWithoutTrace() {
        EXPECT_TRUE(RemoveContextMenuEntry(user_));
        std::vector<std::string> registryAfter;
        ListRegistryTree(HKEY_CURRENT_USER, L"Software\\Classes", registryAfter);
        EXPECT_EQ(registryBefore_, registryAfter);
    }

    TempFolder root_, sources_;
    std::string folder_, program_;
    const ShellEntryPlaces user_;
    const SavedListFile list_{DefaultSavedListFolder()};
    std::vector<std::string> registryBefore_;
    UniqueRegKey settings_;
    bool hadSiteUrl_ = false, mirrored_ = false;
};

TEST_F(ExplorerVerb, ThreeSelectedFilesStartOneProgramWithThreeRows) {
    const std::vector<std::string> files = {sources_.File(u8"영화.mp4"), sources_.File(u8"🎬 party 🎉.mp4"),
                                            sources_.File("plain clip.avi")};
    for (const std::string& file : files) ASSERT_TRUE(WriteTextFile(file, "fake media"));

    ASSERT_NO_FATAL_FAILURE(RunVerb(&files));
    EXPECT_TRUE(WaitFor([&] { return SavedSources() == files; }, 60000)) << SavedSources().size() << " rows saved";
    EXPECT_EQ(1u, Programs().size());
    ExpectEntriesGoWithoutTrace();
}

// Created by COM but given nothing: the program ends by itself, and keeps no list.
TEST_F(ExplorerVerb, AVerbThatDropsNothingLeavesNoProgramBehind) {
    ASSERT_NO_FATAL_FAILURE(RunVerb(nullptr));
    EXPECT_EQ(1u, Programs().size());
    EXPECT_TRUE(WaitFor([&] { return Programs().empty(); }, kExplorerDropWaitMs + 30000));
    EXPECT_FALSE(FileExists(list_.CurrentPath()));
    ExpectEntriesGoWithoutTrace();
}

}  // namespace
