// The language files in lang\ beside the program: the list of languages found and the text
// table of the one chosen.
#pragma once
#include <string>

bool LoadLanguageList(const std::string& folder);
bool SelectLanguage(const std::string& name);
std::string GetLangText(const std::string& key);
int LanguageCount();
