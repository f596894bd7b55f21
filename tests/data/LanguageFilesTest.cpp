// The shipped language files read by the program's language manager: the three languages
// it names by default are there, each with its self-description and its product name.
#include "Utf8.h"
#include "LangMgr.h"
#include "ShippedProgram.h"

namespace {

struct Language {
    const char* name;
    const char* file;
    const char* productName;
};

const Language kLanguages[] = {
    {u8"简体中文", "zh-CN.xml", u8"Tarnwick 视频转换器"},
    {u8"繁體中文", "zh-TW.xml", u8"Tarnwick 影片轉換器"},
    {"English", "en-US.xml", "Tarnwick Video Converter"},
};

std::string LangFolder() { return ShippedFolder() + "lang\\"; }

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(LanguageFiles, EveryFileDescribesItself) {
    LangMgr manager;
    ASSERT_TRUE(manager.LoadLanguageList(LangFolder()));
    ASSERT_EQ(manager.LanguageCount(), static_cast<int>(std::size(kLanguages)));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        bool found = false;
        for (const LangInfo& info : manager.Languages()) {
            if (!EndsWith(info.file, language.file)) continue;
            found = true;
            EXPECT_EQ(info.name, language.name);
            EXPECT_FALSE(info.creator.empty());
            EXPECT_FALSE(info.desc.empty());
            EXPECT_FALSE(info.tip.empty());
            EXPECT_FALSE(info.localid.empty());
        }
        EXPECT_TRUE(found);
    }
}

TEST(LanguageFiles, EachLocaleFindsItsLanguageAndProductName) {
    const struct {
        LCID locale;
        const Language& language;
    } cases[] = {
        {2052, kLanguages[0]},
        {3076, kLanguages[1]},
        {1033, kLanguages[2]},
        {1028, kLanguages[2]},  // the manager's own table gives Taiwan's locale English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        LangMgr manager;
        ASSERT_TRUE(manager.LoadLanguageList(LangFolder()));
        ASSERT_TRUE(manager.SelectLanguage("", c.locale));
        EXPECT_TRUE(EndsWith(manager.SelectedFile(), c.language.file)) << manager.SelectedFile();
        EXPECT_EQ(manager.GetLangText("product_name"), c.language.productName);
    }
}

TEST(LanguageFiles, ALocaleWithoutAFileLeavesTheTextsEmpty) {
    LangMgr manager;
    ASSERT_TRUE(manager.LoadLanguageList(LangFolder()));
    EXPECT_FALSE(manager.SelectLanguage("", 1041));  // Japanese: no file is shipped
    EXPECT_EQ(manager.GetLangText("product_name"), "");
}
