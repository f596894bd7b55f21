#include "AppConfig.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "AppInfo.h"
#include "AppMainApp.h"
#include "FolderExists.h"
#include "ProgramFolder.h"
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

int NotNegative(int value) { return value < 0 ? 0 : value; }

// Worker counts: 0 and negatives (also a huge DWORD read as int) mean the default, more than
// the ceiling is the ceiling; a run with no worker would convert nothing and report success.
int WorkerCount(int value, int fallback) {
    if (value <= 0) return fallback;
    return std::min(value, APPCONFIG::kMaxWorkers);
}

// Every group's cores (a machine of more than 64 has several groups).
int MachineCores() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (active > 0) return static_cast<int>(active);
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// Worker counts that follow the machine while the person has chosen none: the value leaves
// the registry when it is the machine's default, so that it follows a new machine too.
void WriteWorkerCount(CAppMainApp& app, const char* key, int value, int machineDefault) {
    if (value == machineDefault) {
        app.DeleteProfileValue("main", key);
    } else {
        app.WriteProfileInt("main", key, value);
    }
}

int StallSeconds(int value) {
    return value < 0 ? APPCONFIG::kDefaultStallTimeout : std::min(value, APPCONFIG::kMaxStallTimeout);
}

// A value outside first..last is the default.
int Choice(int value, int first, int last, int fallback) { return value >= first && value <= last ? value : fallback; }

int OutputPlace(int value) {
    return Choice(value, APPCONFIG::kOutputPlaceFolder, APPCONFIG::kOutputPlaceMirrorTree,
                  APPCONFIG::kOutputPlaceFolder);
}
int KeepDates(int value) { return Choice(value, 0, 1, 1); }
int HardwareEncode(int value) { return Choice(value, 0, 1, 0); }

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
    // Each fallback differs from the value, so a value that is missing does not match.
    auto intStored = [app](const char* section, const char* key, int value) {
        return app->GetProfileInt(section, key, value ^ 1) == value;
    };
    return app->GetProfileString("main", "savepath", savepath + "?") == savepath &&
           app->GetProfileInt("main", "maxthread", DefaultMaxThread()) == maxthread &&
           intStored("main", "stalltimeout", stalltimeout) &&
           app->GetProfileInt("main", "maxprobe", DefaultMaxProbe()) == maxprobe &&
           intStored("main", "outputplace", outputplace) && intStored("main", "keepdates", keepdates) &&
           intStored("main", "hwencode", hwencode) && intStored("convert", "cattabindex", cattabindex) &&
           intStored("convert", "catleftindex", catleftindex) && intStored("convert", "catrightindex", catrightindex);
}

int APPCONFIG::DefaultMaxProbe() { return std::clamp(MachineCores(), 2, 8); }

int APPCONFIG::DefaultMaxThread() { return std::clamp(MachineCores() / 2, 2, 8); }

void APPCONFIG::SetDefaults() {
    savepath = programFolder;
    maxthread = DefaultMaxThread();
    stalltimeout = kDefaultStallTimeout;
    maxprobe = DefaultMaxProbe();
    outputplace = kOutputPlaceFolder;
    keepdates = 1;
    hwencode = 0;
    cattabindex = 0;
    catleftindex = 0;
    catrightindex = 0;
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
    const std::string stored = ReadString("main", "savepath", programFolder);
    savepath = NormaliseOutputFolder(stored, programFolder);
    unusableSavepath = !stored.empty() && !StoredFolderExists(stored) ? stored : std::string();
    maxthread = WorkerCount(ReadInt("main", "maxthread", DefaultMaxThread()), DefaultMaxThread());
    stalltimeout = StallSeconds(ReadInt("main", "stalltimeout", kDefaultStallTimeout));
    maxprobe = WorkerCount(ReadInt("main", "maxprobe", DefaultMaxProbe()), DefaultMaxProbe());
    outputplace = OutputPlace(ReadInt("main", "outputplace", kOutputPlaceFolder));
    keepdates = KeepDates(ReadInt("main", "keepdates", 1));
    hwencode = HardwareEncode(ReadInt("main", "hwencode", 0));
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
    // The program folder stands in for an unusable folder only until the person picks one.
    const bool standingIn = !unusableSavepath.empty() && savepath == NormaliseOutputFolder(programFolder, programFolder);
    app->WriteProfileString("main", "savepath", standingIn ? unusableSavepath : savepath);
    maxthread = WorkerCount(maxthread, DefaultMaxThread());
    stalltimeout = StallSeconds(stalltimeout);
    maxprobe = WorkerCount(maxprobe, DefaultMaxProbe());
    outputplace = OutputPlace(outputplace);
    keepdates = KeepDates(keepdates);
    hwencode = HardwareEncode(hwencode);
    WriteWorkerCount(*app, "maxthread", maxthread, DefaultMaxThread());
    app->WriteProfileInt("main", "stalltimeout", stalltimeout);
    app->WriteProfileInt("main", "outputplace", outputplace);
    app->WriteProfileInt("main", "keepdates", keepdates);
    app->WriteProfileInt("main", "hwencode", hwencode);
    WriteWorkerCount(*app, "maxprobe", maxprobe, DefaultMaxProbe());
    app->WriteProfileInt("convert", "cattabindex", cattabindex);
    app->WriteProfileInt("convert", "catleftindex", catleftindex);
    app->WriteProfileInt("convert", "catrightindex", catrightindex);
}

APPCONFIG* GetAppConfig() {
    // Made once whichever thread asks first, and never destroyed: loaders, workers and the
    // online threads may still read it while the process ends.
    static APPCONFIG* const config = new APPCONFIG(ProgramFolder());
    return config;
}
