// The language manager on real lang folders written by each test: which files make the list,
// the choice by name or locale, and the texts of the chosen file.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "Utf8.h"
#include "AppInfo.h"
#include "AppMainApp.h"
#include "LangMgr.h"
#include "TempFolder.h"

namespace {

// A language file as the program's files look, in UTF-8.
std::string LanguageFile(const std::string& name, const std::string& texts) {
    return u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lang>\n  <langinfo><name>" + name +
           "</name><creator>Tarnwick team</creator><desc>d</desc><tip>t</tip><localid>1033</localid></langinfo>\n"
           "  <language>" +
           texts + "</language>\n</lang>\n";
}

class LangMgrTest : public testing::Test {
protected:
    LangMgrTest() { CreateDirectoryW(Utf8ToWide(Lang()).c_str(), nullptr); }
    std::string Lang() const { return folder_.File("lang\\"); }
    void Put(const std::string& file, const std::string& bytes) { ASSERT_TRUE(WriteTextFile(Lang() + file, bytes)); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const LangInfo& language : manager_.Languages()) names.push_back(language.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder_;
    LangMgr manager_;
};

TEST_F(LangMgrTest, ListsOnlyReadableFilesWithANamedLanguageInfo) {
    Put("en.xml", LanguageFile("English", "<ok>OK</ok>"));
    Put("zh.xml", LanguageFile(u8"简体中文", u8"<ok>确定</ok>"));
    Put("broken.xml", "<lang><langinfo><name>Broken</name></langinfo><language>");
    Put("nameless.xml", LanguageFile("", "<ok>OK</ok>"));
    Put("noinfo.xml", "<lang><language><ok>OK</ok></language></lang>");
    Put("notes.txt", LanguageFile("Text", ""));
    CreateDirectoryW(Utf8ToWide(Lang() + "folder.xml").c_str(), nullptr);

    EXPECT_TRUE(manager_.LoadLanguageList(folder_.File("lang")));  // the backslash is added
    EXPECT_EQ(2, manager_.LanguageCount());
    EXPECT_EQ((std::vector<std::string>{"English", "简体中文"}), Names());
    for (const LangInfo& language : manager_.Languages()) {
        EXPECT_EQ("Tarnwick team", language.creator);
        EXPECT_EQ("d", language.desc);
        EXPECT_EQ("t", language.tip);
        EXPECT_EQ("1033", language.localid);
        EXPECT_EQ(Lang() + (language.name == "English" ? "en.xml" : "zh.xml"), language.file);
    }
}

TEST_F(LangMgrTest, MissingOrEmptyFolderLeavesEverythingEmpty) {
    Put("en.xml", LanguageFile("English", "<ok>OK</ok>"));
    ASSERT_TRUE(manager_.LoadLanguageList(Lang()));

    for (const std::string& folder : {folder_.File("missing\\"), std::string("c:"), std::string()}) {
        EXPECT_FALSE(manager_.LoadLanguageList(folder)) << folder;
        EXPECT_EQ(0, manager_.LanguageCount());
        EXPECT_FALSE(manager_.SelectLanguage("", 1033));
        EXPECT_FALSE(manager_.SelectLanguage("English", 1033));
        EXPECT_EQ("", manager_.GetLangText("ok"));
        EXPECT_EQ("", manager_.SelectedFile());
    }
}

struct LocaleCase {
    LCID locale;
    const char* name;
};

class DefaultLanguageTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(DefaultLanguageTest, FollowsTheLocale) { EXPECT_EQ(GetParam().name, DefaultLanguageName(GetParam().locale)); }

INSTANTIATE_TEST_SUITE_P(Locales, DefaultLanguageTest,
                         testing::Values(LocaleCase{2052, "简体中文"}, LocaleCase{3076, "繁體中文"},
                                         LocaleCase{1028, "English"}, LocaleCase{1036, "Fran?ais"},
                                         LocaleCase{1150, "Fran?ais"}, LocaleCase{1156, "Fran?ais"},
                                         LocaleCase{1041, "日本語"}, LocaleCase{1033, "English"},
                                         LocaleCase{1031, "English"}, LocaleCase{0, "English"}));

TEST_F(LangMgrTest, EmptyNameChoosesByLocaleIgnoringLetterCase) {
    Put("a.xml", LanguageFile("english", "<ok>lower</ok>"));
    Put("b.xml", LanguageFile(u8"简体中文", u8"<ok>确定</ok>"));
    ASSERT_TRUE(manager_.LoadLanguageList(Lang()));

    EXPECT_TRUE(manager_.SelectLanguage("", 1031));
    EXPECT_EQ("lower", manager_.GetLangText("ok"));
    EXPECT_EQ(Lang() + "a.xml", manager_.SelectedFile());

    EXPECT_TRUE(manager_.SelectLanguage("", 2052));
    EXPECT_EQ("确定", manager_.GetLangText("ok"));

    EXPECT_TRUE(manager_.SelectLanguage("ENGLISH", 2052));
    EXPECT_EQ("lower", manager_.GetLangText("ok"));

    // No match keeps the table of the language chosen before.
    EXPECT_FALSE(manager_.SelectLanguage("", 1041));
    EXPECT_EQ("lower", manager_.GetLangText("ok"));
    EXPECT_EQ(Lang() + "a.xml", manager_.SelectedFile());
}

TEST_F(LangMgrTest, ValuesAreConvertedAndUnescaped) {
    Put("en.xml", LanguageFile("English",
                               u8"<two>first\\nsecond</two><tab>a\\tb</tab><zh>转换完成</zh>"
                               u8"<trail>乗n</trail><slash>c:\\\\name</slash><empty></empty><dup>1</dup><dup>2</dup>"
                               u8"<!-- a comment --><product_name>Other Name</product_name>"));
    ASSERT_TRUE(manager_.LoadLanguageList(Lang()));
    ASSERT_TRUE(manager_.SelectLanguage("English", 2052));

    EXPECT_EQ("first\nsecond", manager_.GetLangText("two"));
    EXPECT_EQ("a\tb", manager_.GetLangText("tab"));
    EXPECT_EQ("转换完成", manager_.GetLangText("zh"));
    // 乗 ends in the byte 0x5C in GBK, the code page's backslash: the "n" after it is no line
    // feed, and the value comes as the file's UTF-8, unconverted.
    EXPECT_EQ(u8"乗n", manager_.GetLangText("trail"));
    // A doubled backslash is no escape of its own: the second one and the "n" still make a line feed.
    EXPECT_EQ("c:\\\name", manager_.GetLangText("slash"));
    EXPECT_EQ("", manager_.GetLangText("empty"));
    EXPECT_EQ("2", manager_.GetLangText("dup"));
    EXPECT_EQ("", manager_.GetLangText("missing"));
}

TEST_F(LangMgrTest, BrokenChosenFileLeavesTheTableAndTriesNoOther) {
    Put("good.xml", LanguageFile("English", "<ok>OK</ok>"));
    ASSERT_TRUE(manager_.LoadLanguageList(Lang()));
    ASSERT_TRUE(manager_.SelectLanguage("English", 1033));

    // The file breaks after the scan; a second entry of the same name is never tried.
    Put("zz.xml", LanguageFile("Deutsch", "<ok>Gut</ok>"));
    Put("zy.xml", LanguageFile("Deutsch", "<ok>Auch gut</ok>"));
    ASSERT_TRUE(manager_.LoadLanguageList(Lang()));
    std::string first;
    for (const LangInfo& language : manager_.Languages()) {
        if (language.name == "Deutsch" && first.empty()) first = language.file;
    }
    Put(first.substr(Lang().size()), "<lang><language><ok>half");
    EXPECT_FALSE(manager_.SelectLanguage("deutsch", 1033));
    EXPECT_EQ("OK", manager_.GetLangText("ok"));

    // A well-formed file without a language block changes nothing either.
    Put(first.substr(Lang().size()), "<lang><langinfo><name>Deutsch</name></langinfo></lang>");
    EXPECT_FALSE(manager_.LoadLanguageFile(first));
    EXPECT_EQ("OK", manager_.GetLangText("ok"));
}

// Nested 20,000 levels deep, a language file once overflowed the stack at start-up; now it is
// a malformed file: skipped by the scan and refused when chosen.
TEST_F(LangMgrTest, DeeplyNestedFileIsMalformed) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<n>";
    for (int i = 0; i < 20000; ++i) deep += "</n>";
    Put("en.xml", LanguageFile("English", "<ok>OK</ok>"));
    Put("deep.xml", LanguageFile("Deep", "<ok>deep</ok>" + deep));
    Put("deepinfo.xml", "<lang><langinfo><name>DeepInfo</name>" + deep + "</langinfo></lang>");

    EXPECT_TRUE(manager_.LoadLanguageList(Lang()));
    EXPECT_EQ((std::vector<std::string>{"English"}), Names());
    ASSERT_TRUE(manager_.SelectLanguage("English", 1033));
    EXPECT_FALSE(manager_.LoadLanguageFile(Lang() + "deep.xml"));
    EXPECT_EQ("OK", manager_.GetLangText("ok"));
}

// Start-up fills the identity before any language file is read, so a language's own product
// name never becomes the display name.
TEST_F(LangMgrTest, DisplayNameStaysBuiltIn) {
    Put("en.xml", LanguageFile("English", "<product_name>Other Name</product_name>"));
    // Filling reads the program's own settings key; remove it again if this test made it.
    std::string key = std::string("software\\") + kProfileRegistryKey + "\\" + kBuiltInDisplayName;
    HKEY existing = nullptr;
    bool keyExisted = RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS;
    if (keyExisted) RegCloseKey(existing);
    AppInfo info;
    FillAppInfo(info, GetLangText("product_name"));
    if (!keyExisted) RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str());
    ASSERT_TRUE(LoadLanguageList(Lang()));
    ASSERT_TRUE(TheLangMgr().SelectLanguage("English", 1033));

    EXPECT_EQ("Other Name", GetLangText("product_name"));
    EXPECT_EQ(kBuiltInDisplayName, info.displayName);
    EXPECT_EQ(1, LanguageCount());
}

}  // namespace
