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
    // Sets the defaults and migrates the legacy file when there is one.
    explicit APPCONFIG(const std::string& programFolder);

    void Load() override;
    void Save() override;

    std::string savepath;
    int maxthread = 3;
    int cattabindex = 0;
    int catleftindex = 0;
    int catrightindex = 0;

private:
    int ReadInt(const char* section, const char* key, int fallback) const;
    std::string ReadString(const char* section, const char* key, const std::string& fallback) const;
    void SetDefaults();
};

// Creates the settings object on first call; the entry calls Load once.
APPCONFIG* GetAppConfig();
void DestroyAppConfig();
