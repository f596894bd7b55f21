#include "LangMgr.h"

// Language files are not read yet: the list stays empty and every text is empty, which is
// what the program does with a missing lang folder.

bool LoadLanguageList(const std::string&) { return false; }

bool SelectLanguage(const std::string&) { return false; }

std::string GetLangText(const std::string&) { return std::string(); }

int LanguageCount() { return 0; }
