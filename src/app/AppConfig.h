// The user's settings: read once at start-up, saved as a whole after every change the user
// makes, never at exit. A legacy kelvara.ini beside the program is migrated once. Which
// values are stored, where, and what each may hold is the table in SettingsTable.cpp.
#pragma once
#include <string>

class CAppConfig {
public:
    virtual ~CAppConfig() = default;
    virtual void Load() = 0;
    virtual void Save() = 0;

    int legacyMode = 0;  // 1 while the legacy file is read: Load then reads the ini
    std::string legacyFilePath;
    std::string programFolder;
    int adFeedEnabled = 1;
    // The name the start-up hands the language manager; no key stores it. The person's choice
    // is APPCONFIG::language, which ChosenLanguageName (LanguageChoice.h) turns into a name.
    std::string languageName;
};

class APPCONFIG : public CAppConfig {
public:
    static constexpr int kDefaultStallTimeout = 300;
    // The most seconds whose milliseconds still fit an int, so a timer can take any stored value.
    static constexpr int kMaxStallTimeout = 2147483;
    static constexpr int kMaxWorkers = 16;
    static constexpr int kOutputPlaceFolder = 0;        // the output folder
    static constexpr int kOutputPlaceBesideSource = 1;  // the folder of each source
    static constexpr int kOutputPlaceMirrorTree = 2;    // the output folder, mirroring the dropped tree
    // The machine's number of cores clamped to 2..8.
    static int DefaultMaxProbe();
    // Half the machine's cores clamped to 2..8: each conversion is held to two encoder threads.
    static int DefaultMaxThread();

    // Sets the defaults and migrates the legacy file when there is one.
    explicit APPCONFIG(const std::string& programFolder);

    void Load() override;
    void Save() override;

    std::string savepath;
    // The stored output folder when it could not be used at the load (a drive that is gone, a
    // folder removed): the run writes into the program folder meanwhile, the window says so
    // once, and the registry keeps the person's folder until they choose another.
    std::string unusableSavepath;
    // Conversion workers, 1..16; like maxprobe, a value equal to the machine's default is not
    // stored.
    int maxthread = DefaultMaxThread();
    // Seconds a conversion may go without progress before it is ended; 0 = never.
    int stalltimeout = kDefaultStallTimeout;
    // Probe workers, 1..16; a value equal to the machine's default is not stored, so that the
    // default keeps following the number of cores.
    int maxprobe = 2;
    // Where outputs go: kOutputPlaceFolder, kOutputPlaceBesideSource or kOutputPlaceMirrorTree.
    int outputplace = kOutputPlaceFolder;
    int keepdates = 1;  // 1: an output gets its source's dates
    int hwencode = 0;   // 1: presets encoding H.264/HEVC use a working hardware encoder
    int cattabindex = 0;
    int catleftindex = 0;
    int catrightindex = 0;
    int lowerext = 0;     // 1: the output's extension is written in lower case
    static constexpr int kNameTakenNumber = 0;  // a taken output name gets a number (the old rule)
    static constexpr int kNameTakenSkip = 1;    // a taken output name skips the file
    int nametaken = kNameTakenNumber;
    int checkupdate = 1;  // 1: the start-up update check runs
    std::string language;  // the language file's name in lang/; empty: chosen by the locale
    int noenlarge = 0;    // 1: a source smaller than the preset's frame keeps its size
    int allaudio = 0;     // 1: every audio track of the source is kept
    int keepsubs = 0;     // 1: subtitles are kept where the output container holds them
    int compactrows = 0;  // 1: the file list shows its rows in the compact form

private:
    int ReadInt(const char* section, const char* key, int fallback) const;
    std::string ReadString(const char* section, const char* key, const std::string& fallback) const;
    void SetDefaults();
    // True when the registry holds every value the last Save wrote.
    bool SavedValuesReadBack() const;
    // What the registry keeps for the output folder: the person's folder, also while the
    // program folder stands in for it.
    std::string StoredFolderText() const;
};

// The live settings object, created on the first call; the entry calls Load once. It lives
// until the process ends. Only the window thread may use it: other threads get copies taken
// there (a run's settings, a thread's start values). The first caller's thread counts as the
// window thread; a call from any other thread is counted, for the tests to see.
APPCONFIG* GetAppConfig();
// How many calls of GetAppConfig came from another thread since the process started.
long SettingsReadsOffTheirThread();
