// The shipped program folder for the data tests; see ShippedProgram.h.
#include "ShippedProgram.h"

#include <cstdio>

#include "AppConfig.h"
#include "ScriptHost.h"
#include "TempFolder.h"
#include "Utf8.h"

std::string ShippedFolder() { return TestBinaryFolder() + "shipped\\"; }

bool ParseFrameSize(const std::string& text, int& width, int& height) {
    char tail = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0;
}

bool ParseBitRate(const std::string& text, int& kbps) {
    char rest[8] = {};
    return std::sscanf(text.c_str(), "%d%7s", &kbps, rest) == 2 && std::string(rest) == "kbps" && kbps > 0;
}

void ShippedProgramTest::SetUp() {
    APPCONFIG* config = GetAppConfig();
    savedProgramFolder_ = config->programFolder;
    config->programFolder = ShippedFolder();
    ASSERT_TRUE(LoadScriptFile((ShippedFolder() + "data\\param.lua").c_str()));
    LoadCatalog(categories_, presets_);
    ASSERT_FALSE(categories_.empty());
    ASSERT_FALSE(presets_.empty());
}

void ShippedProgramTest::TearDown() {
    FreeCatalog(categories_, presets_);
    GetAppConfig()->programFolder = savedProgramFolder_;
}

const DisplayCategory* ShippedProgramTest::CategoryOf(const EncParamInfo& preset) const {
    for (const auto& category : categories_) {
        if (category->id == preset.categoryId) return category.get();
    }
    return nullptr;
}

EncParamInfo ShippedProgramTest::Chosen(const EncParamInfo& preset) const {
    EncParamInfo chosen;
    CopyPreset(chosen, preset);
    chosen.tabIndex = TabOfCategory(preset.categoryId);
    FindCategoryTitle(categories_, preset.categoryId, chosen.categoryTitle);
    return chosen;
}

std::string ShippedProgramTest::GetParam(const std::string& srcType, const std::string& format,
                                         const std::string& resolution) {
    std::string result;
    EXPECT_TRUE(CallScriptFunction("getparam", {srcType, format, resolution}, result))
        << srcType << " " << format << " " << resolution;
    return result;
}
