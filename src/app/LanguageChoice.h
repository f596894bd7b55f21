// The interface language the person chose, kept as the name of its file in lang\ (say
// "zh-CN.xml"): the language manager selects by the name inside the file, so the choice is
// turned into that name; an empty or unknown choice leaves it to the system's locale.
#pragma once
#include <string>
#include <vector>

#include "LangMgr.h"

// The bare file name of a listed language ("zh-CN.xml").
std::string LanguageFileName(const LangInfo& language);
// The listed language whose file is fileName (letter case ignored), or null.
const LangInfo* FindLanguageByFile(const std::vector<LangInfo>& languages, const std::string& fileName);
// The name to select for the chosen file: "" (the locale decides) when none is chosen or the
// file is not listed.
std::string ChosenLanguageName(const std::string& fileName);
