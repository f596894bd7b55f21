// The chosen interface language; see LanguageChoice.h.
#include "LanguageChoice.h"

#include <windows.h>

#include "Utf8.h"

std::string LanguageFileName(const LangInfo& language) {
    const size_t cut = language.file.find_last_of("\\/");
    return cut == std::string::npos ? language.file : language.file.substr(cut + 1);
}

const LangInfo* FindLanguageByFile(const std::vector<LangInfo>& languages, const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    const std::wstring wanted = Utf8ToWide(fileName);
    for (const LangInfo& language : languages) {
        const std::wstring name = Utf8ToWide(LanguageFileName(language));
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), wanted.c_str(),
                                 static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
            return &language;
        }
    }
    return nullptr;
}

std::string ChosenLanguageName(const std::string& fileName) {
    const LangInfo* language = FindLanguageByFile(TheLangMgr().Languages(), fileName);
    return language ? language->name : std::string();
}
