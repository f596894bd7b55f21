// The shipped catalogue (data\DisplayCategory.dat and data\EncodeParamInfos.dat) as the
// program reads it: every category in a tab with its logo in the skin, every preset in a
// category, unique IDs, sizes that suit the tab, and descriptions a user can read.
#include <windows.h>

#include <map>
#include <set>

#include "ShippedProgram.h"
#include "Utf8.h"
#include "TempFolder.h"
#include "XmlFile.h"
#include "ZipArchive.h"
#include "tinyxml.h"

namespace {

// The category logos the skin carries, and whether the catalogue offers a category for each.
struct SkinLogo {
    const char* name;
    bool offered;
};
const SkinLogo kSkinLogos[] = {
    {"video_3gp", true},     {"video_avi", true},     {"video_F4V", true},      {"video_flv", true},
    {"video_gif", true},     {"video_M4V", true},     {"video_mkv", true},      {"video_mov", true},
    {"video_mp4", true},     {"video_mp42", true},    {"video_mpeg", true},     {"video_MPG", true},
    {"video_OGV", true},     {"video_swf", true},     {"video_vob", true},      {"video_WEBM", true},
    {"video_wmv", true},     {"video_audio", true},   {"audio_aac", true},      {"audio_ac3", true},
    {"audio_ape", false},  // ffmpeg.exe has no APE encoder
    {"audio_flac", true},    {"audio_m4a", true},     {"audio_m4r", true},      {"audio_mp3", true},
    {"audio_ogg", true},     {"audio_wav", true},     {"audio_wma", true},      {"device_apple", true},
    {"device_huawei", true}, {"device_OPPO", true},   {"device_SAMSUNG", true}, {"device_vivo", true},
    {"device_xiaomi", true}, {"device_others", true},
};

// The preset name label of the chooser is 94 pixels wide: seven Chinese characters, or
// fourteen of the half-width ones, which is what a name's GBK byte count measures.
const size_t kMaxPresetNameWidth = 14;

size_t NameWidth(const std::string& name) { return Utf8ToCodePage(name, 936).size(); }

bool IsValidUtf8(const std::string& text) {
    if (text.empty()) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                               0) > 0;
}

bool IsUpperAlnum(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

using CatalogData = ShippedProgramTest;

TEST_F(CatalogData, EveryCategoryLiesInATabWithAUniqueIdAndAnExtensionAsTitle) {
    std::set<int> ids;
    for (const auto& category : categories_) {
        SCOPED_TRACE(category->id);
        EXPECT_NE(TabOfCategory(category->id), kTabNone);
        EXPECT_TRUE(ids.insert(category->id).second) << "id used twice";
        EXPECT_TRUE(IsUpperAlnum(category->title)) << category->title;
    }
}

// Looked up the way the chooser finds them: in the skin archive the program carries.
TEST_F(CatalogData, EveryCategoryHasItsLogoInTheSkin) {
    const std::string packed = ReadWholeFile(ShippedFolder() + "skin.zip");
    if (packed.empty()) GTEST_SKIP() << "this build packs no skin";
    skinui::ZipArchive skin;
    std::string error;
    ASSERT_TRUE(skin.Open(packed, &error)) << error;
    for (const auto& category : categories_) {
        EXPECT_TRUE(skin.Contains(category->icon)) << category->icon;
    }
}

TEST_F(CatalogData, EveryLogoOfTheSkinHasItsCategoryExceptApe) {
    std::map<std::string, int> uses;
    for (const auto& category : categories_) uses[category->icon]++;
    for (const SkinLogo& logo : kSkinLogos) {
        SCOPED_TRACE(logo.name);
        EXPECT_EQ(uses[std::string(logo.name) + ".png"], logo.offered ? 1 : 0);
    }
    EXPECT_EQ(categories_.size(), std::size(kSkinLogos) - 1);
}

TEST_F(CatalogData, TabsAndTitlesMatchTheLogos) {
    for (const auto& category : categories_) {
        SCOPED_TRACE(category->icon);
        const std::string logo = category->icon;
        const CatalogTab tab = TabOfCategory(category->id);
        if (logo.rfind("video_", 0) == 0) {
            EXPECT_EQ(tab, kTabVideo);
        }
        if (logo.rfind("audio_", 0) == 0) {
            EXPECT_EQ(tab, kTabAudio);
        }
        if (logo.rfind("device_", 0) == 0) {
            EXPECT_EQ(tab, kTabDevice);
            EXPECT_EQ(category->title, "MP4");  // the file a phone or tablet gets
        }
    }
}

// Categories of one tab may share a title (the output extension: every device family makes
// MP4 files), so the file gives those a name for the chooser to call them by: no two rows of a
// tab read the same, and a device category reads as its family.
TEST_F(CatalogData, EveryRowOfATabReadsDifferentlyAndDevicesByTheirFamily) {
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlFileAsUtf8(document, ShippedFolder() + "data\\DisplayCategory.dat"));
    std::map<int, std::string> names;
    for (const TiXmlElement* element = document.RootElement()->FirstChildElement("displaycategory"); element;
         element = element->NextSiblingElement("displaycategory")) {
        int id = 0;
        const char* name = element->Attribute("name");
        if (name && element->QueryIntAttribute("id", &id) == TIXML_SUCCESS) names[id] = name;
    }
    const std::map<std::string, const char*> families = {
        {"device_apple.png", u8"苹果"},      {"device_huawei.png", u8"华为"}, {"device_xiaomi.png", u8"小米"},
        {"device_OPPO.png", "OPPO"},         {"device_vivo.png", "vivo"},     {"device_SAMSUNG.png", u8"三星"},
        {"device_others.png", u8"其他设备"},
    };
    std::set<std::pair<int, std::string>> shown;
    for (const auto& category : categories_) {
        SCOPED_TRACE(category->icon);
        const std::string name = names.count(category->id) ? names[category->id] : category->title;
        EXPECT_TRUE(shown.insert({TabOfCategory(category->id), name}).second) << "read twice: " << name;
        EXPECT_TRUE(IsValidUtf8(name));
        if (TabOfCategory(category->id) == kTabDevice) {
            ASSERT_EQ(families.count(category->icon), 1u);
            EXPECT_EQ(name, families.at(category->icon));
        }
    }
}

TEST_F(CatalogData, EveryPresetBelongsToACategoryInATabWithAUniqueId) {
    std::set<int> ids;
    std::map<int, int> presetsPerCategory;
    for (const auto& preset : presets_) {
        SCOPED_TRACE(preset->presetId);
        EXPECT_GT(preset->presetId, 0);
        EXPECT_TRUE(ids.insert(preset->presetId).second) << "ID used twice";
        const DisplayCategory* category = CategoryOf(*preset);
        ASSERT_NE(category, nullptr) << preset->categoryId;
        EXPECT_NE(TabOfCategory(category->id), kTabNone);
        EXPECT_EQ(preset->icon, category->icon);
        presetsPerCategory[category->id]++;
    }
    for (const auto& category : categories_) {
        EXPECT_GT(presetsPerCategory[category->id], 0) << "category " << category->id << " offers nothing";
    }
}

TEST_F(CatalogData, SavedChoicesComeBackAsTheSamePreset) {
    for (const auto& preset : presets_) {
        EncParamInfo restored;
        FindPreset(presets_, preset->presetId, restored);
        EXPECT_EQ(restored.presetName, preset->presetName) << preset->presetId;
        EXPECT_EQ(restored.categoryId, preset->categoryId) << preset->presetId;
    }
}

TEST_F(CatalogData, PresetSizesSuitTheirTab) {
    for (const auto& preset : presets_) {
        SCOPED_TRACE(preset->presetId);
        const std::string& size = preset->resolution;
        int width = 0, height = 0, kbps = 0;
        switch (TabOfCategory(preset->categoryId)) {
            case kTabVideo:
                if (!size.empty()) {
                    ASSERT_TRUE(ParseFrameSize(size, width, height)) << size;
                    EXPECT_EQ(width % 2, 0) << size;
                    EXPECT_EQ(height % 2, 0) << size;
                }
                break;
            case kTabAudio:
                if (!size.empty()) {
                    EXPECT_TRUE(ParseBitRate(size, kbps)) << size;
                }
                break;
            case kTabDevice:
                ASSERT_TRUE(ParseFrameSize(size, width, height)) << size;
                EXPECT_LE(width * height, 1920 * 1080) << "more than phones play smoothly";
                break;
            case kTabNone:
                ADD_FAILURE() << "preset outside every tab";
                break;
        }
    }
}

TEST_F(CatalogData, EveryVideoFormatOffersTheSourceSize) {
    std::map<std::string, bool> sourceSize;
    for (const auto& preset : presets_) {
        const EncParamInfo chosen = Chosen(*preset);
        if (chosen.tabIndex != kTabVideo) continue;
        sourceSize[chosen.categoryTitle] = sourceSize[chosen.categoryTitle] || chosen.resolution.empty();
    }
    EXPECT_GE(sourceSize.size(), 17u);
    for (const auto& format : sourceSize) EXPECT_TRUE(format.second) << format.first;
}

TEST_F(CatalogData, DescribePresetReadsWellForEveryPreset) {
    for (const auto& preset : presets_) {
        SCOPED_TRACE(preset->presetId);
        const EncParamInfo chosen = Chosen(*preset);
        const std::string& name = chosen.presetName;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(IsValidUtf8(name)) << "not UTF-8: " << name;
        EXPECT_LE(NameWidth(name), kMaxPresetNameWidth) << name;
        EXPECT_EQ(name.find_first_of("\t\r\n"), std::string::npos);
        EXPECT_NE(name.front(), ' ');
        EXPECT_NE(name.back(), ' ');
        EXPECT_EQ(name.find("  "), std::string::npos);
        const std::string text = DescribePreset(chosen);
        EXPECT_EQ(text.rfind(chosen.categoryTitle + " - (" + name, 0), 0u) << text;
        EXPECT_EQ(text.back(), ')');
    }
}

TEST_F(CatalogData, DescriptionsOfSomePresets) {
    const struct {
        int presetId;
        const char* text;
    } cases[] = {
        {100101, u8"MP4 - (保持原尺寸)"},
        {100103, u8"MP4 - (高清 720P, 1280x720)"},
        {100201, u8"MP4 - (竖屏 1080P, 1080x1920)"},
        {101402, u8"VOB - (DVD PAL, 720x576)"},
        {101801, u8"MP3 - (提取音频)"},
        {200103, u8"MP3 - (极高音质, 320kbps)"},
        {200901, u8"M4R - (铃声 前40秒)"},
        {300101, u8"MP4 - (iPhone 全高清, 1920x1080)"},
        {300204, u8"MP4 - (华为平板, 1920x1080)"},
    };
    for (const auto& c : cases) {
        EncParamInfo found;
        FindPreset(presets_, c.presetId, found);
        ASSERT_EQ(found.presetId, c.presetId);
        EXPECT_EQ(DescribePreset(Chosen(found)), c.text);
    }
}

TEST_F(CatalogData, SampleRateNoteMatchesTheScript) {
    for (const auto& preset : presets_) {
        SCOPED_TRACE(preset->presetId);
        const EncParamInfo chosen = Chosen(*preset);
        const std::string args = GetParam("MP4", chosen.categoryTitle, chosen.resolution);
        const size_t at = args.find("-ar ");
        const std::string rate = at == std::string::npos ? "" : args.substr(at + 4, args.find(' ', at + 4) - at - 4);
        EXPECT_EQ(chosen.defSampleRate, rate) << args;
    }
}
