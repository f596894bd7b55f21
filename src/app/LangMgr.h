// The language files in lang\ beside the program: the list of languages found there, the
// choice of one by name or by the system's locale, and the text table of the one chosen.
// Filled on the main thread at start-up; only read afterwards.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// One language file's self-description (its langinfo block, as UTF-8).
struct LangInfo {
    std::string name;
    std::string creator;
    std::string desc;
    std::string tip;
    std::string file;  // full path of the language file
    std::string localid;
};

class LangMgr {
public:
    // Lists every *.xml in the folder whose langinfo has a name; true when one was found.
    bool LoadLanguageList(const std::string& folder);
    // Loads the first listed language whose name matches ignoring letter case; an empty name
    // stands for the default name of systemLocale. True when a file was loaded.
    bool SelectLanguage(const std::string& name, LCID systemLocale);
    // Replaces the text table with the file's language block; true when the table is not empty.
    // A file without that block leaves the table as it was.
    bool LoadLanguageFile(const std::string& path);

    std::string GetLangText(const std::string& key) const;
    int LanguageCount() const { return static_cast<int>(languages_.size()); }
    const std::vector<LangInfo>& Languages() const { return languages_; }
    const std::string& SelectedFile() const { return selectedFile_; }

private:
    std::vector<LangInfo> languages_;
    std::map<std::string, std::string> texts_;
    std::string selectedFile_;
};

// The language name a system of this locale gets when no name is asked for.
std::string DefaultLanguageName(LCID locale);

// The process-wide language manager, the one start-up fills.
LangMgr& TheLangMgr();
bool LoadLanguageList(const std::string& folder);
// Chooses by the system's default locale when the name is empty.
bool SelectLanguage(const std::string& name);
bool LoadLanguageFile(const std::string& path);
std::string GetLangText(const std::string& key);
int LanguageCount();
