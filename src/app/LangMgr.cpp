#include "LangMgr.h"

#include <tinyxml.h>

#include "Utf8.h"
#include "UniqueHandle.h"
#include "XmlFile.h"

namespace {

// The first top-level element's first child of this name, or null when the file cannot be
// read as XML or lacks either.
const TiXmlElement* BlockOf(const TiXmlDocument& document, const char* name) {
    const TiXmlElement* root = document.FirstChildElement();
    return root ? root->FirstChildElement(name) : nullptr;
}

std::string ChildText(const TiXmlElement& parent, const char* name) {
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// Backslash-n and backslash-t stand for a line feed and a tab. In UTF-8 a backslash byte is
// always a backslash, never the second byte of another character.
std::string UnescapeValue(const char* utf8) {
    std::string out;
    for (const char* p = utf8; *p; ++p) {
        if (p[0] == '\\' && (p[1] == 'n' || p[1] == 't')) {
            out += p[1] == 'n' ? '\n' : '\t';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    std::wstring wideA = Utf8ToWide(a);
    std::wstring wideB = Utf8ToWide(b);
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool LangMgr::LoadLanguageList(const std::string& folder) {
    languages_.clear();
    if (folder.size() < 3) return false;
    std::string base = folder.back() == '\\' ? folder : folder + "\\";

    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW(Utf8ToWide(base + "*.xml").c_str(), &found));
    if (!search) return false;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string path = base + WideToUtf8(found.cFileName);
        TiXmlDocument document;
        if (!LoadXmlFile(document, path, TIXML_ENCODING_UTF8)) continue;
        const TiXmlElement* info = BlockOf(document, "langinfo");
        if (!info) continue;
        LangInfo language{ChildText(*info, "name"),
                          ChildText(*info, "creator"),
                          ChildText(*info, "desc"),
                          ChildText(*info, "tip"),
                          path,
                          ChildText(*info, "localid")};
        if (!language.name.empty()) languages_.push_back(std::move(language));
    } while (FindNextFileW(search.Get(), &found));
    return !languages_.empty();
}

bool LangMgr::SelectLanguage(const std::string& name, LCID systemLocale) {
    std::string wanted = name.empty() ? DefaultLanguageName(systemLocale) : name;
    for (const LangInfo& language : languages_) {
        if (!SameNameIgnoringCase(language.name, wanted)) continue;
        // Only the first match is tried: a broken file does not fall through to another.
        if (!LoadLanguageFile(language.file)) return false;
        selectedFile_ = language.file;
        return true;
    }
    return false;
}

bool LangMgr::LoadLanguageFile(const std::string& path) {
    TiXmlDocument document;
    if (!LoadXmlFile(document, path, TIXML_ENCODING_UTF8)) return false;
    const TiXmlElement* block = BlockOf(document, "language");
    if (!block) return false;

    texts_.clear();
    for (const TiXmlElement* text = block->FirstChildElement(); text; text = text->NextSiblingElement()) {
        const char* value = text->GetText();
        if (value) texts_[text->Value()] = UnescapeValue(value);
    }
    return !texts_.empty();
}

std::string LangMgr::GetLangText(const std::string& key) const {
    auto found = texts_.find(key);
    return found == texts_.end() ? std::string() : found->second;
}

std::string DefaultLanguageName(LCID locale) {
    switch (locale) {
        case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED):
            return "简体中文";
        case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG):
            return "繁體中文";
        case MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH):
        case MAKELANGID(LANG_BRETON, SUBLANG_BRETON_FRANCE):
        case MAKELANGID(LANG_ALSATIAN, SUBLANG_ALSATIAN_FRANCE):
            // The name has always been written with a question mark for the cedilla letter.
            return "Fran?ais";
        case MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN):
            return "日本語";
        default:
            return "English";
    }
}

LangMgr& TheLangMgr() {
    static LangMgr manager;
    return manager;
}

bool LoadLanguageList(const std::string& folder) { return TheLangMgr().LoadLanguageList(folder); }

bool SelectLanguage(const std::string& name) { return TheLangMgr().SelectLanguage(name, GetSystemDefaultLCID()); }

bool LoadLanguageFile(const std::string& path) { return TheLangMgr().LoadLanguageFile(path); }

std::string GetLangText(const std::string& key) { return TheLangMgr().GetLangText(key); }

int LanguageCount() { return TheLangMgr().LanguageCount(); }
