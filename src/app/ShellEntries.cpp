// The Send To shortcut and the Explorer verb; see ShellEntries.h.
#include "ShellEntries.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "ComObject.h"
#include "KnownFolder.h"
#include "ExplorerDropServer.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr char kShortcutName[] = "Tarnwick.lnk";
constexpr char kVerbText[] = "用 Tarnwick 转换";

std::string WindowsError(const char* what, DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text ? WideToUtf8(text) : std::string();
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return std::string(what) + "（错误 " + std::to_string(code) + (words.empty() ? "" : "：" + words) + "）";
}

std::string UserSendToFolder() { return KnownFolderPath(FOLDERID_SendTo); }

std::wstring KeyPath(const ShellEntryPlaces& places, const std::string& key) {
    return Utf8ToWide(places.classesKey + "\\" + key);
}

LONG SetText(HKEY key, const wchar_t* name, const std::string& value) {
    const std::wstring wide = Utf8ToWide(value);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

// Makes the key (and any above it) and sets each of its values.
LONG WriteKey(HKEY root, const std::wstring& path,
              std::initializer_list<std::pair<const wchar_t*, std::string>> values) {
    HKEY raw = nullptr;
    LONG rc =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &raw, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    UniqueRegKey key(raw);
    for (const auto& value : values) {
        if ((rc = SetText(key.Get(), value.first, value.second)) != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    UniqueRegKey key(raw);
    return true;
}

LONG WriteVerb(const ShellEntryPlaces& places, const char* verbKey, const std::string& program) {
    const std::wstring verb = KeyPath(places, verbKey);
    // A command beside the drop target is what an older version wrote: Explorer would run it
    // once per item.
    RegDeleteTreeW(places.root, (verb + L"\\command").c_str());
    RegDeleteKeyW(places.root, (verb + L"\\command").c_str());
    const LONG rc = WriteKey(places.root, verb + L"\\DropTarget", {{L"CLSID", kExplorerDropClassIdText}});
    if (rc != ERROR_SUCCESS) return rc;
    return WriteKey(places.root, verb,
                    {{nullptr, kVerbText}, {L"Icon", "\"" + program + "\",0"}, {L"MultiSelectModel", "Player"}});
}

LONG WriteDropClass(const ShellEntryPlaces& places, const std::string& program) {
    const std::wstring key = KeyPath(places, ShellDropClassKey());
    const LONG rc = WriteKey(places.root, key, {{nullptr, kVerbText}});
    if (rc != ERROR_SUCCESS) return rc;
    return WriteKey(places.root, key + L"\\LocalServer32", {{nullptr, ShellDropServerCommand(program)}});
}

bool KeyIsEmpty(HKEY root, const std::wstring& path) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    UniqueRegKey key(raw);
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return subkeys == 0 && values == 0;
}

// The entry's key goes, then each key above it up to the classes key that is left empty:
// "shell", "video", "SystemFileAssociations", "CLSID" may have been made for the entry alone.
// The classes key itself belongs to every user's profile.
bool RemoveEntryKey(const ShellEntryPlaces& places, const std::string& entryKey) {
    const std::wstring entry = KeyPath(places, entryKey);
    const LONG rc = RegDeleteTreeW(places.root, entry.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
    RegDeleteKeyW(places.root, entry.c_str());
    const std::wstring top = Utf8ToWide(places.classesKey);
    std::wstring path = entry;
    for (;;) {
        const size_t cut = path.rfind(L'\\');
        if (cut == std::wstring::npos || cut <= top.size()) break;
        path.resize(cut);
        if (!KeyIsEmpty(places.root, path)) break;
        RegDeleteKeyW(places.root, path.c_str());
    }
    return true;
}

}  // namespace

const char* const kShellVerbKeys[3] = {"SystemFileAssociations\\video\\shell\\Tarnwick",
                                       "SystemFileAssociations\\audio\\shell\\Tarnwick", "Directory\\shell\\Tarnwick"};

ShellEntryPlaces& CurrentShellEntryPlaces() {
    static ShellEntryPlaces places;
    return places;
}

std::string RunningProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) return std::string();
        if (got < buffer.size()) return WideToUtf8(std::wstring(buffer.data(), got));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ShellDropClassKey() { return std::string("CLSID\\") + kExplorerDropClassIdText; }

std::string ShellDropServerCommand(const std::string& program) { return "\"" + program + "\""; }

std::string SendToShortcutPath(const ShellEntryPlaces& places) {
    std::string folder = places.sendToFolder.empty() ? UserSendToFolder() : places.sendToFolder;
    if (folder.empty()) return std::string();
    if (folder.back() != '\\') folder += '\\';
    return folder + kShortcutName;
}

bool SendToEntryPresent(const ShellEntryPlaces& places) {
    const std::string path = SendToShortcutPath(places);
    return !path.empty() && GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool AddSendToEntry(const ShellEntryPlaces& places, const std::string& program, std::string* error) {
    const std::string path = SendToShortcutPath(places);
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (path.empty()) return fail("找不到“发送到”文件夹");
    IShellLinkW* rawLink = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&rawLink));
    if (FAILED(hr)) return fail(WindowsError("无法创建快捷方式", static_cast<DWORD>(hr)));
    ComPtr<IShellLinkW> link(rawLink);
    const std::wstring target = Utf8ToWide(program);
    // Given as an item list as well as a path: the list keeps every character of a name that
    // the code page lacks, the path is what a shortcut shows.
    if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(target.c_str())) {
        link->SetIDList(item);
        ILFree(item);
    }
    link->SetPath(target.c_str());
    const size_t cut = target.rfind(L'\\');
    if (cut != std::wstring::npos) link->SetWorkingDirectory(target.substr(0, cut).c_str());
    link->SetDescription(Utf8ToWide(kVerbText).c_str());
    link->SetIconLocation(target.c_str(), 0);
    IPersistFile* rawFile = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile));
    if (FAILED(hr)) return fail(WindowsError("无法保存快捷方式", static_cast<DWORD>(hr)));
    ComPtr<IPersistFile> file(rawFile);
    hr = file->Save(Utf8ToWide(path).c_str(), TRUE);
    if (FAILED(hr)) return fail(WindowsError("无法保存快捷方式", static_cast<DWORD>(hr)));
    return true;
}

bool RemoveSendToEntry(const ShellEntryPlaces& places) {
    const std::string path = SendToShortcutPath(places);
    if (path.empty()) return false;
    return DeleteFileW(Utf8ToWide(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool ContextMenuEntryPresent(const ShellEntryPlaces& places) {
    for (const char* verbKey : kShellVerbKeys) {
        if (!KeyExists(places.root, KeyPath(places, verbKey) + L"\\DropTarget")) return false;
    }
    return KeyExists(places.root, KeyPath(places, ShellDropClassKey()) + L"\\LocalServer32");
}

bool AddContextMenuEntry(const ShellEntryPlaces& places, const std::string& program, std::string* error) {
    LONG rc = WriteDropClass(places, program);
    for (size_t i = 0; rc == ERROR_SUCCESS && i < std::size(kShellVerbKeys); ++i)
        rc = WriteVerb(places, kShellVerbKeys[i], program);
    if (rc != ERROR_SUCCESS) {
        // Half an entry is none: what was written goes again.
        RemoveContextMenuEntry(places);
        if (error) *error = WindowsError("无法写入右键菜单", static_cast<DWORD>(rc));
        return false;
    }
    // Explorer reads the verbs again once it hears that associations changed.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

bool RemoveContextMenuEntry(const ShellEntryPlaces& places) {
    bool removed = true;
    for (const char* verbKey : kShellVerbKeys) removed = RemoveEntryKey(places, verbKey) && removed;
    removed = RemoveEntryKey(places, ShellDropClassKey()) && removed;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return removed;
}
