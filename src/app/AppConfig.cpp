#include "AppConfig.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>

#include "AppInfo.h"
#include "AppMainApp.h"
#include "FolderExists.h"
#include "ProgramFolder.h"
#include "SettingsTable.h"
#include "TextChars.h"
#include "Utf8.h"

namespace {

// The legacy file held the folder as at most 519 characters.
constexpr DWORD kLegacyTextCapacity = 520;

// Whether a stored folder is there, asked through its extended-length form so that a folder
// deeper than MAX_PATH counts as the folder it is.
bool StoredFolderExists(const std::string& folder) {
    std::wstring wide = Utf8ToWide(folder);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (FolderExists(wide)) return true;
    const bool drivePath = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
    const bool uncPath = wide.size() > 2 && wide.compare(0, 2, L"\\\\") == 0 && wide[2] != L'?' && wide[2] != L'.';
    if (drivePath) return FolderExists(L"\\\\?\\" + wide);
    return uncPath && FolderExists(L"\\\\?\\UNC\\" + wide.substr(2));
}

std::string NormaliseOutputFolder(std::string folder, const std::string& programFolder) {
    if (!StoredFolderExists(folder)) folder = programFolder;
    if (folder.size() < 2) return folder;
    // A byte-wise replacement is safe: in UTF-8 no byte of a longer character is below 0x80.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (!EndsWithChar(folder, '\\')) folder += '\\';
    return folder;
}

// Every group's cores (a machine of more than 64 has several groups).
int MachineCores() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (active > 0) return static_cast<int>(active);
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// The thread that owns the live settings (the window thread) and the reads made elsewhere.
std::atomic<DWORD> g_settingsThread{0};
std::atomic<long> g_offThreadReads{0};

}  // namespace

APPCONFIG::APPCONFIG(const std::string& folder) {
    programFolder = folder;
    legacyFilePath = folder + kInternalName + ".ini";
    adFeedEnabled = 1;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetDefaults();
    if (GetFileAttributesW(Utf8ToWide(legacyFilePath).c_str()) != INVALID_FILE_ATTRIBUTES) {
        legacyMode = 1;
        Load();
        legacyMode = 0;
        Save();
        // Only a migration that reached the registry may remove the file; otherwise the next
        // start migrates it again.
        if (SavedValuesReadBack()) DeleteFileW(Utf8ToWide(legacyFilePath).c_str());
    }
}

bool APPCONFIG::SavedValuesReadBack() const {
    CAppMainApp* app = GetMainApp();
    if (!app) return false;
    for (std::size_t i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.kind == SettingKind::kInt) {
            // The fallback differs from the value, so a value that is missing does not match,
            // unless the row leaves its machine default out of the registry.
            const int value = this->*row.number;
            const int fallback = row.machineDefault ? SettingDefault(row) : value ^ 1;
            if (app->GetProfileInt(row.section, row.key, fallback) != value) return false;
        } else {
            const std::string value = row.kind == SettingKind::kFolder ? StoredFolderText() : this->*row.text;
            if (app->GetProfileString(row.section, row.key, value + "?") != value) return false;
        }
    }
    return true;
}

int APPCONFIG::DefaultMaxProbe() { return std::clamp(MachineCores(), 2, 8); }

int APPCONFIG::DefaultMaxThread() { return std::clamp(MachineCores() / 2, 2, 8); }

void APPCONFIG::SetDefaults() {
    for (std::size_t i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.kind == SettingKind::kInt) this->*row.number = SettingDefault(row);
        if (row.kind == SettingKind::kText) this->*row.text = std::string();
    }
    savepath = programFolder;
}

int APPCONFIG::ReadInt(const char* section, const char* key, int fallback) const {
    if (legacyMode) {
        return static_cast<int>(GetPrivateProfileIntW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), fallback,
                                                      Utf8ToWide(legacyFilePath).c_str()));
    }
    CAppMainApp* app = GetMainApp();
    return app ? app->GetProfileInt(section, key, fallback) : fallback;
}

std::string APPCONFIG::ReadString(const char* section, const char* key, const std::string& fallback) const {
    if (legacyMode) {
        // The old program wrote the file through the code-page profile calls; the wide calls
        // read it back the same way (and a file with a byte-order mark as Unicode).
        wchar_t text[kLegacyTextCapacity] = {};
        GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), Utf8ToWide(fallback).c_str(),
                                 text, kLegacyTextCapacity, Utf8ToWide(legacyFilePath).c_str());
        return WideToUtf8(text);
    }
    CAppMainApp* app = GetMainApp();
    return app ? app->GetProfileString(section, key, fallback) : fallback;
}

void APPCONFIG::Load() {
    for (std::size_t i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.kind == SettingKind::kInt) {
            this->*row.number = NormaliseSetting(row, ReadInt(row.section, row.key, SettingDefault(row)));
        } else if (row.kind == SettingKind::kText) {
            this->*row.text = NormaliseSetting(row, ReadString(row.section, row.key, std::string()));
        } else {
            const std::string stored = ReadString(row.section, row.key, programFolder);
            this->*row.text = NormaliseOutputFolder(stored, programFolder);
            unusableSavepath = !stored.empty() && !StoredFolderExists(stored) ? stored : std::string();
        }
    }
}

std::string APPCONFIG::StoredFolderText() const {
    // The program folder stands in for an unusable folder only until the person picks one.
    const bool standingIn = !unusableSavepath.empty() && savepath == NormaliseOutputFolder(programFolder, programFolder);
    return standingIn ? unusableSavepath : savepath;
}

void APPCONFIG::Save() {
    CAppMainApp* app = GetMainApp();
    if (!app) return;
    for (std::size_t i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.kind == SettingKind::kInt) {
            int& value = this->*row.number;
            value = NormaliseSetting(row, value);
            if (row.machineDefault && value == SettingDefault(row)) {
                app->DeleteProfileValue(row.section, row.key);
            } else {
                app->WriteProfileInt(row.section, row.key, value);
            }
        } else if (row.kind == SettingKind::kText) {
            std::string& value = this->*row.text;
            value = NormaliseSetting(row, value);
            app->WriteProfileString(row.section, row.key, value);
        } else {
            app->WriteProfileString(row.section, row.key, StoredFolderText());
        }
    }
}

long SettingsReadsOffTheirThread() { return g_offThreadReads.load(); }

APPCONFIG* GetAppConfig() {
    // Never destroyed: what a thread was given may point into it while the process ends.
    static APPCONFIG* const config = new APPCONFIG(ProgramFolder());
    // The first caller is the start-up on the window thread, which from then on is the only
    // one to read or change the live object; any other thread is counted.
    DWORD owner = 0;
    const DWORD self = GetCurrentThreadId();
    if (!g_settingsThread.compare_exchange_strong(owner, self) && owner != self) ++g_offThreadReads;
    return config;
}
