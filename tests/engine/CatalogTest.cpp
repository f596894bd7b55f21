// The catalogue readers, the record helpers and the CatalogLoader's "typeselect".
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "AppConfig.h"
#include "Catalog.h"
#include "CatalogLoader.h"
#include "EngineFixture.h"
#include "TempFolder.h"

namespace {

const char kCategories[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<DisplayCategorys>\n"
    "  <displaycategory id=\"1001\" title=\"MP4\" icon=\"video_mp4\"/>\n"
    "  <displaycategory id=\"1000\" title=\"EDGE1000\" icon=\"video_avi\"/>\n"
    "  <displaycategory id=\"2000\" title=\"EDGE2000\" icon=\"audio_mp3\"/>\n"
    "  <displaycategory id=\"2001\" title=\"MP3\" icon=\"audio_mp3\"/>\n"
    "  <DisplayCategory id=\"1500\" title=\"MIXEDCASE\" icon=\"video_mkv\"/>\n"
    "  <displaycategory id=\"3000\" title=\"EDGE3000\"/>\n"
    "  <displaycategory id=\"3999\" title=\"APPLE\" icon=\"device_apple\"><nested id=\"5\"/></displaycategory>\n"
    "  <displaycategory id=\"4000\" title=\"EDGE4000\" icon=\"device_others\" extra=\"ignored\"/>\n"
    "  <displaycategory id=\"1001\" title=\"SECOND1001\" icon=\"video_mp42\"/>\n"
    "  <other><displaycategory id=\"1700\" title=\"NESTED\"/></other>\n"
    "  <displaycategory title=\"NOID\" icon=\"x\"/>\n"
    "</DisplayCategorys>\n";

const char kPresets[] =
    "<EncodeParamInfos>\n"
    "  <EncParamInfo Icon=\"p1\" DisPlayCategoryid=\"1001\" ID=\"7\"><Name>H264</Name>"
    "<VEncParam Resolution=\"1280x720\"/><AEncParam defSampleRate=\"44100\"/></EncParamInfo>\n"
    "  <EncParamInfo DisPlayCategoryid=\"1001\" ID=\"7\"><Name>DUPLICATE</Name></EncParamInfo>\n"
    "  <encparaminfo Icon=\"lower\" DisPlayCategoryid=\"1001\" ID=\"8\"><Name>LOWER</Name></encparaminfo>\n"
    "  <EncParamInfo Icon=\"p3\" DisplayCategoryid=\"2001\" ID=\"-3\"><Name>WRONGCASEATTR</Name>"
    "<VEncParam/></EncParamInfo>\n"
    "  <EncParamInfo Icon=\"p4\" DisPlayCategoryid=\"4000\" ID=\"12abc\"><Name>OUTSIDE</Name></EncParamInfo>\n"
    "</EncodeParamInfos>\n";

class CatalogFilesTest : public testing::Test {
protected:
    std::string Write(const char* name, const std::string& text) {
        std::string path = folder_.File(name);
        EXPECT_TRUE(WriteTextFile(path, text));
        return path;
    }
    TempFolder folder_;
};

TEST_F(CatalogFilesTest, CategoriesInDocumentOrderWithCaseSensitiveNames) {
    CategoryList categories;
    ReadCategories(Write("c.dat", kCategories), categories);
    std::vector<std::tuple<int, std::string, std::string>> expected = {
        {1001, "MP4", "video_mp4.png"},         {1000, "EDGE1000", "video_avi.png"}, {2000, "EDGE2000", "audio_mp3.png"},
        {2001, "MP3", "audio_mp3.png"},         {3000, "EDGE3000", ".png"},          {3999, "APPLE", "device_apple.png"},
        {4000, "EDGE4000", "device_others.png"}, {1001, "SECOND1001", "video_mp42.png"}, {0, "NOID", "x.png"},
    };
    ASSERT_EQ(expected.size(), categories.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::get<0>(expected[i]), categories[i]->id) << i;
        EXPECT_EQ(std::get<1>(expected[i]), categories[i]->title) << i;
        EXPECT_EQ(std::get<2>(expected[i]), categories[i]->icon) << i;
        EXPECT_EQ(-1, categories[i]->rowIndex);
    }
}

TEST_F(CatalogFilesTest, PresetsWithMissingPartsAndCaseSensitiveNames) {
    PresetList presets;
    ReadPresets(Write("p.dat", kPresets), presets);
    ASSERT_EQ(4u, presets.size());  // the lower-case element is skipped
    const EncParamInfo& first = *presets[0];
    EXPECT_EQ(0, first.tabIndex);
    EXPECT_EQ(1001, first.categoryId);
    EXPECT_EQ("", first.categoryTitle);
    EXPECT_EQ("H264", first.presetName);
    EXPECT_EQ("1280x720", first.resolution);
    EXPECT_EQ("44100", first.defSampleRate);
    EXPECT_EQ("p1.png", first.icon);
    EXPECT_EQ(7, first.presetId);
    EXPECT_EQ(-1, first.rowIndex);

    EXPECT_EQ("DUPLICATE", presets[1]->presetName);
    EXPECT_EQ(".png", presets[1]->icon);  // no Icon
    EXPECT_EQ("", presets[1]->resolution);
    EXPECT_EQ("", presets[1]->defSampleRate);

    EXPECT_EQ(0, presets[2]->categoryId);  // "DisplayCategoryid" is not the attribute's name
    EXPECT_EQ(-3, presets[2]->presetId);
    EXPECT_EQ("", presets[2]->resolution);  // VEncParam without Resolution

    EXPECT_EQ(4000, presets[3]->categoryId);
    EXPECT_EQ(12, presets[3]->presetId);  // "%d" reads the leading number
}

TEST_F(CatalogFilesTest, MissingFileAndEmptyRootGiveEmptyLists) {
    CategoryList categories;
    PresetList presets;
    categories.push_back(std::make_unique<DisplayCategory>());
    presets.push_back(std::make_unique<EncParamInfo>());
    ReadCategories(folder_.File("missing.dat"), categories);
    ReadPresets(folder_.File("missing.dat"), presets);
    EXPECT_TRUE(categories.empty());
    EXPECT_TRUE(presets.empty());
    ReadCategories(Write("empty.dat", "<root><something/></root>"), categories);
    EXPECT_TRUE(categories.empty());
    ReadCategories(Write("nothing.dat", ""), categories);
    EXPECT_TRUE(categories.empty());
}

TEST_F(CatalogFilesTest, ReadingTwiceDoesNotDuplicate) {
    CategoryList categories;
    std::string path = Write("c.dat", kCategories);
    ReadCategories(path, categories);
    size_t once = categories.size();
    ReadCategories(path, categories);
    EXPECT_EQ(once, categories.size());
}

TEST_F(CatalogFilesTest, MalformedFileGivesTheRecordsBeforeTheError) {
    CategoryList categories;
    ReadCategories(Write("broken.dat",
                         "<root>\n<displaycategory id=\"1001\" title=\"A\" icon=\"a\"/>\n"
                         "<displaycategory id=\"2001\" title=\"B\" icon=\"b\"/>\n"
                         "<x></y>\n<displaycategory id=\"3001\" title=\"C\" icon=\"c\"/>\n"
                         "<displaycategory id=\"3002\" title=\"D\" icon=\"d\"/>\n</root>\n"),
                   categories);
    ASSERT_EQ(2u, categories.size());
    EXPECT_EQ("A", categories[0]->title);
    EXPECT_EQ("B", categories[1]->title);

    PresetList presets;
    ReadPresets(Write("broken-p.dat",
                      "<r><EncParamInfo ID=\"1\"><Name>ONE</Name></EncParamInfo>"
                      "<EncParamInfo ID=\"2\"><Name>TWO</Name></EncParamInfo></mismatch>"
                      "<EncParamInfo ID=\"3\"><Name>THREE</Name></EncParamInfo></r>"),
                presets);
    ASSERT_EQ(2u, presets.size());
    EXPECT_EQ("TWO", presets[1]->presetName);
}

// Nested 20,000 levels deep, a data file once overflowed the stack when the chooser opened;
// it is now malformed at the first element too deep, and what came before it is kept.
TEST_F(CatalogFilesTest, DeeplyNestedFileKeepsTheRecordsBeforeTheDepthLimit) {
    std::string open, close;
    for (int i = 0; i < 20000; ++i) open += "<n>";
    for (int i = 0; i < 20000; ++i) close += "</n>";
    CategoryList categories;
    ReadCategories(Write("deep.dat", "<root><displaycategory id=\"1001\" title=\"A\" icon=\"a\"/>" + open + close +
                                         "<displaycategory id=\"1002\" title=\"B\" icon=\"b\"/></root>"),
                   categories);
    ASSERT_EQ(1u, categories.size());
    EXPECT_EQ("A", categories[0]->title);

    PresetList presets;
    ReadPresets(Write("deep-p.dat",
                      "<r><EncParamInfo ID=\"1\"><Name>ONE</Name></EncParamInfo>"
                      "<EncParamInfo ID=\"2\"><Name>" +
                          open + "</Name></EncParamInfo></r>"),
                presets);
    ASSERT_EQ(2u, presets.size());
    EXPECT_EQ("ONE", presets[0]->presetName);
    EXPECT_EQ(2, presets[1]->presetId);
}

TEST(CatalogTabsTest, RangesAreOpenAtBothEnds) {
    const std::vector<std::pair<int, CatalogTab>> table = {
        {-5, kTabNone},     {0, kTabNone},      {1000, kTabNone},   {1001, kTabVideo}, {1999, kTabVideo},
        {2000, kTabNone},   {2001, kTabAudio},  {2999, kTabAudio},  {3000, kTabNone},  {3001, kTabDevice},
        {3999, kTabDevice}, {4000, kTabNone},   {4001, kTabNone},
    };
    for (const auto& [id, tab] : table) EXPECT_EQ(tab, TabOfCategory(id)) << id;
}

TEST_F(CatalogFilesTest, FindHelpersTakeTheFirstMatchAndLeaveTheTargetOtherwise) {
    CategoryList categories;
    PresetList presets;
    ReadCategories(Write("c.dat", kCategories), categories);
    ReadPresets(Write("p.dat", kPresets), presets);

    std::string title = "unchanged";
    FindCategoryTitle(categories, 1001, title);
    EXPECT_EQ("MP4", title);  // not SECOND1001
    FindCategoryTitle(categories, 4242, title);
    EXPECT_EQ("MP4", title);

    EncParamInfo target;
    target.presetName = "unchanged";
    FindPreset(presets, 99, target);
    EXPECT_EQ("unchanged", target.presetName);
    FindPreset(presets, 7, target);
    EXPECT_EQ("H264", target.presetName);  // the first of the two with ID 7
    EXPECT_EQ("1280x720", target.resolution);

    EncParamInfo copy;
    CopyPreset(copy, *presets[0]);
    EXPECT_EQ(presets[0]->icon, copy.icon);
    EXPECT_EQ(presets[0]->defSampleRate, copy.defSampleRate);
    EXPECT_EQ(presets[0]->presetId, copy.presetId);

    FreeCatalog(categories, presets);
    EXPECT_TRUE(categories.empty());
    EXPECT_TRUE(presets.empty());
}

TEST(DescribePresetTest, WithAndWithoutResolution) {
    EncParamInfo preset;
    preset.categoryTitle = "MP4";
    preset.presetName = "H264";
    preset.resolution = "1280x720";
    EXPECT_EQ("MP4 - (H264, 1280x720)", DescribePreset(preset));
    preset.resolution.clear();
    EXPECT_EQ("MP4 - (H264)", DescribePreset(preset));
    EXPECT_EQ(" - ()", DescribePreset(EncParamInfo()));
}

// The loader against the sink window: the settings pick the record, the window gets it
// synchronously and copies it into currentPreset.
class CatalogLoaderTest : public EngineFixture {
protected:
    void SetUp() override {
        APPCONFIG* config = GetAppConfig();
        saved_ = {config->cattabindex, config->catleftindex, config->catrightindex};
    }
    void TearDown() override {
        APPCONFIG* config = GetAppConfig();
        config->cattabindex = saved_[0];
        config->catleftindex = saved_[1];
        config->catrightindex = saved_[2];
    }
    void Choose(int tab, int category, int preset) {
        APPCONFIG* config = GetAppConfig();
        config->cattabindex = tab;
        config->catleftindex = category;
        config->catrightindex = preset;
    }
    std::vector<int> saved_;
};

TEST_F(CatalogLoaderTest, DeliversTheSavedChoiceAsTypeselect) {
    WriteTextFile(program_.File("data\\DisplayCategory.dat"), kCategories);
    WriteTextFile(program_.File("data\\EncodeParamInfos.dat"), kPresets);
    Choose(2, 1001, 7);
    EXPECT_EQ(0u, CatalogLoader(sink_->Handle(), CatalogChoice::FromConfig()));
    auto records = sink_->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(TypeSelectMessage(), records[0].message);
    EXPECT_EQ("MP4", records[0].typeSelectTitle);
    EXPECT_EQ("MP4", records[0].preset.categoryTitle);
    EXPECT_EQ("H264", records[0].preset.presetName);  // first of the duplicate IDs
    EXPECT_EQ(2, records[0].preset.tabIndex);
    EXPECT_EQ("MP4 - (H264, 1280x720)", DescribePreset(currentPreset));
}

// The loader's thread reads the catalogue and the choice it was started with, never the live
// settings, which may have moved on by the time it runs.
TEST_F(CatalogLoaderTest, ItsThreadUsesTheChoiceItWasStartedWithAndReadsNoSettings) {
    TempFolder shipped;
    ASSERT_TRUE(MakeFolder(shipped.File("data")));
    WriteTextFile(shipped.File("data\\DisplayCategory.dat"), kCategories);
    WriteTextFile(shipped.File("data\\EncodeParamInfos.dat"), kPresets);
    Choose(0, 4000, 12);
    CatalogChoice choice = CatalogChoice::FromConfig();
    choice.programFolder = shipped.Path();
    Choose(0, 0, 0);  // and the live program folder has no catalogue
    const long offThreadReads = SettingsReadsOffTheirThread();
    std::thread([&] { CatalogLoader(sink_->Handle(), choice); }).join();
    EXPECT_EQ("EDGE4000 - (OUTSIDE)", DescribePreset(currentPreset));
    StartCatalogLoader(sink_->Handle()).join();
    EXPECT_EQ(" - ()", DescribePreset(currentPreset));
    EXPECT_EQ(offThreadReads, SettingsReadsOffTheirThread());
}

TEST_F(CatalogLoaderTest, OutsideEveryTabCanStillBeRestored) {
    WriteTextFile(program_.File("data\\DisplayCategory.dat"), kCategories);
    WriteTextFile(program_.File("data\\EncodeParamInfos.dat"), kPresets);
    Choose(0, 4000, 12);
    StartCatalogLoader(sink_->Handle()).join();
    EXPECT_EQ("EDGE4000 - (OUTSIDE)", DescribePreset(currentPreset));
}

TEST_F(CatalogLoaderTest, MissingFilesStillDeliverAnEmptyRecord) {
    Choose(0, 0, 0);
    currentPreset.categoryTitle = "OLD";
    StartCatalogLoader(sink_->Handle()).join();
    ASSERT_EQ(1u, sink_->Records().size());
    EXPECT_EQ("", currentPreset.categoryTitle);
    EXPECT_EQ(" - ()", DescribePreset(currentPreset));
    EXPECT_EQ(-1, currentPreset.rowIndex);
}

}  // namespace

namespace {

// A fresh install has no choice saved, and a saved choice can name a preset the data no
// longer has: either way the first preset of the first video category that has presets
// is offered, so that a run never starts without a format.
struct FirstPresetCase {
    const char* name;
    const char* categories;
    int tab, category, preset;
    const char* expected;
};

const char kEmptyVideoCategoryFirst[] =
    "<DisplayCategorys>\n"
    "  <displaycategory id=\"2001\" title=\"MP3\"/>\n"
    "  <displaycategory id=\"1500\" title=\"NOPRESETS\"/>\n"
    "  <displaycategory id=\"1001\" title=\"MP4\"/>\n"
    "</DisplayCategorys>\n";

class FirstPresetTest : public CatalogLoaderTest, public testing::WithParamInterface<FirstPresetCase> {};

TEST_P(FirstPresetTest, IsOfferedWhenNoSavedChoiceMatches) {
    const FirstPresetCase& c = GetParam();
    WriteTextFile(program_.File("data\\DisplayCategory.dat"), c.categories);
    WriteTextFile(program_.File("data\\EncodeParamInfos.dat"), kPresets);
    Choose(c.tab, c.category, c.preset);
    StartCatalogLoader(sink_->Handle()).join();
    EXPECT_EQ(c.expected, DescribePreset(currentPreset));
    EXPECT_EQ(kTabVideo, currentPreset.tabIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstPresetTest,
                         testing::Values(FirstPresetCase{"fresh", kCategories, 0, 0, 0, "MP4 - (H264, 1280x720)"},
                                         FirstPresetCase{"stale_preset", kCategories, 1, 2001, 999,
                                                         "MP4 - (H264, 1280x720)"},
                                         FirstPresetCase{"stale_category", kCategories, 2, 1999, 7,
                                                         "MP4 - (H264, 1280x720)"},
                                         FirstPresetCase{"empty_category_skipped", kEmptyVideoCategoryFirst, 0, 0, 0,
                                                         "MP4 - (H264, 1280x720)"}),
                         [](const testing::TestParamInfo<FirstPresetCase>& info) { return info.param.name; });

}  // namespace
