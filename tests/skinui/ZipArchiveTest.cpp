// The skin archive reader on the real skin and on damaged copies of it.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ZipArchive.h"

namespace {

std::string EmbeddedSkin() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinResource), L"ZIPRES");
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(data, SizeofResource(nullptr, found));
}

TEST(ZipArchive, ReadsEveryLayoutAndPictureOfTheSkin) {
    skinui::ZipArchive zip;
    ASSERT_TRUE(zip.Open(EmbeddedSkin()));
    for (const char* name : {"main.xml", "pageConvert.xml", "item.xml", "menu.xml", "menutype.xml",
                             "itemTypeLeft.xml", "itemTypeRight.xml", "menu_bk.png", "horizontal_border.bmp"}) {
        std::string contents, error;
        EXPECT_TRUE(zip.Read(name, contents, &error)) << name << ": " << error;
        EXPECT_FALSE(contents.empty()) << name;
    }
    std::string layout;
    ASSERT_TRUE(zip.Read("MAIN.XML", layout));  // names compare without case
    EXPECT_NE(layout.find("<Window"), std::string::npos);
}

TEST(ZipArchive, AMissingFileIsAnErrorNotAnEmptyFile) {
    skinui::ZipArchive zip;
    ASSERT_TRUE(zip.Open(EmbeddedSkin()));
    std::string contents = "stale", error;
    EXPECT_FALSE(zip.Read("nothere.xml", contents, &error));
    EXPECT_TRUE(contents.empty());
    EXPECT_NE(error.find("nothere.xml"), std::string::npos);
}

// Damage done to a good archive, and whether the archive still opens (the damage then shows
// when the first file is read).
struct Damage {
    const char* what;
    void (*apply)(std::string& zip);
    bool opens;
};

size_t EndRecord(const std::string& zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }

const Damage kDamages[] = {
    {"empty", [](std::string& zip) { zip.clear(); }, false},
    {"not a zip", [](std::string& zip) { zip = std::string(4096, 'x'); }, false},
    {"cut in half", [](std::string& zip) { zip.resize(zip.size() / 2); }, false},
    {"directory beyond the end",
     [](std::string& zip) { zip[EndRecord(zip) + 16] = '\x7F', zip[EndRecord(zip) + 19] = '\x7F'; }, false},
    {"entry count beyond the directory", [](std::string& zip) { zip[EndRecord(zip) + 10] = '\x7F'; }, false},
    {"encrypted entry", [](std::string& zip) { zip[zip.find(std::string("PK\x01\x02", 4)) + 8] |= 1; }, false},
    {"data changed", [](std::string& zip) { zip[60] ^= 0x5A, zip[61] ^= 0x5A; }, true},
    {"local header moved", [](std::string& zip) { zip[zip.find(std::string("PK\x01\x02", 4)) + 42] = 5; }, true},
    {"unknown compression", [](std::string& zip) { zip[zip.find(std::string("PK\x01\x02", 4)) + 10] = 14; }, true},
};

class ZipArchiveDamage : public testing::TestWithParam<Damage> {};

TEST_P(ZipArchiveDamage, IsReportedAndNeverCrashes) {
    std::string bytes = EmbeddedSkin();
    GetParam().apply(bytes);
    skinui::ZipArchive zip;
    std::string error;
    bool opened = zip.Open(bytes, &error);
    EXPECT_EQ(opened, GetParam().opens) << error;
    if (!opened) {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(zip.Names().empty());
        return;
    }
    // The first entry in the archive is the damaged one.
    std::string first = zip.Names().front(), contents;
    EXPECT_FALSE(zip.Read(first, contents, &error)) << first;
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipArchiveDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
