// The user's settings: read once at start-up, saved as a whole after every change the user
// makes, never at exit. A legacy kelvara.ini beside the program is migrated once.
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
    std::string languageName;  // no key stores it: the language manager always chooses by locale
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

private:
    int ReadInt(const char* section, const char* key, int fallback) const;
    std::string ReadString(const char* section, const char* key, const std::string& fallback) const;
    void SetDefaults();
    // True when the registry holds every value the last Save wrote.
    bool SavedValuesReadBack() const;
};

// Creates the settings object on first call (from any thread); the entry calls Load once.
// It lives until the process ends.
APPCONFIG* GetAppConfig();
