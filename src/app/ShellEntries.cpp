// The Send To shortcut and the Explorer verb; see ShellEntries.h.
#include "ShellEntries.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <memory>
#include <vector>

#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr char kShortcutName[] = "Tarnwick.lnk";
constexpr char kVerbText[] = "用 Tarnwick 转换";

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease>;

std::string WindowsError(const char* what, DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text ? WideToUtf8(text) : std::string();
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return std::string(what) + "（错误 " + std::to_string(code) + (words.empty() ? "" : "：" + words) + "）";
}

std::string UserSendToFolder() {
    wchar_t* path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &path))) folder = WideToUtf8(path);
    CoTaskMemFree(path);
    return folder;
}

std::wstring VerbPath(const ShellEntryPlaces& places, const char* verbKey) {
    return Utf8ToWide(places.classesKey + "\\" + verbKey);
}

LONG SetText(HKEY key, const wchar_t* name, const std::string& value) {
    const std::wstring wide = Utf8ToWide(value);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

LONG WriteVerb(const ShellEntryPlaces& places, const char* verbKey, const std::string& program) {
    HKEY raw = nullptr;
    const std::wstring command = VerbPath(places, verbKey) + L"\\command";
    LONG rc = RegCreateKeyExW(places.root, command.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              &raw, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    UniqueRegKey commandKey(raw);
    if ((rc = SetText(commandKey.Get(), nullptr, ShellVerbCommand(program))) != ERROR_SUCCESS) return rc;
    if ((rc = RegOpenKeyExW(places.root, VerbPath(places, verbKey).c_str(), 0, KEY_WRITE, &raw)) != ERROR_SUCCESS)
        return rc;
    UniqueRegKey verb(raw);
    if ((rc = SetText(verb.Get(), nullptr, kVerbText)) != ERROR_SUCCESS) return rc;
    if ((rc = SetText(verb.Get(), L"Icon", "\"" + program + "\",0")) != ERROR_SUCCESS) return rc;
    return SetText(verb.Get(), L"MultiSelectModel", "Player");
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

// The verb's key goes, then each key above it up to the classes key that is left empty:
// "shell", "video", "SystemFileAssociations" may have been made for the verb alone. The
// classes key itself belongs to every user's profile.
bool RemoveVerb(const ShellEntryPlaces& places, const char* verbKey) {
    const std::wstring verb = VerbPath(places, verbKey);
    const LONG rc = RegDeleteTreeW(places.root, verb.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
    RegDeleteKeyW(places.root, verb.c_str());
    const std::wstring top = Utf8ToWide(places.classesKey);
    std::wstring path = verb;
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

std::string ShellVerbCommand(const std::string& program) { return "\"" + program + "\" \"%1\""; }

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
        HKEY raw = nullptr;
        const std::wstring command = VerbPath(places, verbKey) + L"\\command";
        if (RegOpenKeyExW(places.root, command.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
        UniqueRegKey key(raw);
    }
    return true;
}

bool AddContextMenuEntry(const ShellEntryPlaces& places, const std::string& program, std::string* error) {
    for (const char* verbKey : kShellVerbKeys) {
        const LONG rc = WriteVerb(places, verbKey, program);
        if (rc == ERROR_SUCCESS) continue;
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
    for (const char* verbKey : kShellVerbKeys) removed = RemoveVerb(places, verbKey) && removed;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return removed;
}
