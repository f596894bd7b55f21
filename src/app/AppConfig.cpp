#include "AppConfig.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "AppInfo.h"
#include "AppMainApp.h"
#include "ProgramFolder.h"

namespace {

std::unique_ptr<APPCONFIG> g_appConfig;

// The legacy file held the folder as at most 519 characters.
constexpr DWORD kLegacyTextCapacity = 520;

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string NormaliseOutputFolder(std::string folder, const std::string& programFolder) {
    if (!FolderExists(folder)) folder = programFolder;
    if (folder.size() < 2) return folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

int NotNegative(int value) { return value < 0 ? 0 : value; }

}  // namespace

APPCONFIG::APPCONFIG(const std::string& folder) {
    programFolder = folder;
    legacyFilePath = folder + kInternalName + ".ini";
    adFeedEnabled = 1;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetDefaults();
    if (GetFileAttributesA(legacyFilePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        legacyMode = 1;
        Load();
        legacyMode = 0;
        Save();
        DeleteFileA(legacyFilePath.c_str());
    }
}

void APPCONFIG::SetDefaults() {
    savepath = programFolder;
    maxthread = 3;
    cattabindex = 0;
    catleftindex = 0;
    catrightindex = 0;
}

int APPCONFIG::ReadInt(const char* section, const char* key, int fallback) const {
    if (legacyMode) {
        return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, legacyFilePath.c_str()));
    }
    CAppMainApp* app = GetMainApp();
    return app ? app->GetProfileInt(section, key, fallback) : fallback;
}

std::string APPCONFIG::ReadString(const char* section, const char* key, const std::string& fallback) const {
    if (legacyMode) {
        char text[kLegacyTextCapacity] = {};
        GetPrivateProfileStringA(section, key, fallback.c_str(), text, kLegacyTextCapacity, legacyFilePath.c_str());
        return text;
    }
    CAppMainApp* app = GetMainApp();
    return app ? app->GetProfileString(section, key, fallback) : fallback;
}

void APPCONFIG::Load() {
    savepath = NormaliseOutputFolder(ReadString("main", "savepath", programFolder), programFolder);
    maxthread = ReadInt("main", "maxthread", 3);
    cattabindex = NotNegative(ReadInt("convert", "cattabindex", 0));
    catleftindex = NotNegative(ReadInt("convert", "catleftindex", 0));
    catrightindex = NotNegative(ReadInt("convert", "catrightindex", 0));
}

void APPCONFIG::Save() {
    CAppMainApp* app = GetMainApp();
    if (!app) return;
    cattabindex = NotNegative(cattabindex);
    catleftindex = NotNegative(catleftindex);
    catrightindex = NotNegative(catrightindex);
    app->WriteProfileString("main", "savepath", savepath);
    app->WriteProfileInt("main", "maxthread", maxthread);
    app->WriteProfileInt("convert", "cattabindex", cattabindex);
    app->WriteProfileInt("convert", "catleftindex", catleftindex);
    app->WriteProfileInt("convert", "catrightindex", catrightindex);
}

APPCONFIG* GetAppConfig() {
    if (!g_appConfig) g_appConfig = std::make_unique<APPCONFIG>(ProgramFolder());
    return g_appConfig.get();
}

void DestroyAppConfig() { g_appConfig.reset(); }
