// The catalogue readers and record helpers; see Catalog.h.
#include "Catalog.h"

#include <cstdio>

#include "AppConfig.h"
#include "XmlFile.h"
#include "tinyxml.h"

EncParamInfo currentPreset;

namespace {

// The "%d" conversion of the attribute; 0 when it is missing or not a number.
int IntAttribute(const TiXmlElement* element, const char* name) {
    const char* text = element->Attribute(name);
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1) return 0;
    return value;
}

std::string TextAttribute(const TiXmlElement* element, const char* name) {
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? text : std::string();
}

std::string ChildText(const TiXmlElement* element, const char* name) {
    const TiXmlElement* child = element->FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : std::string();
}

// Calls read for each child element of the root whose name is elementName, in document
// order. The loader's result is not tested: a partly built document is used as it is, and so
// is the part before an element nested too deep.
template <typename Read>
void ForEachRecordElement(const std::string& path, const char* elementName, Read read) {
    TiXmlDocument document;
    LoadXmlFileAsUtf8(document, path);
    const TiXmlElement* root = document.RootElement();
    if (!root) return;
    for (const TiXmlElement* element = root->FirstChildElement(elementName); element;
         element = element->NextSiblingElement(elementName)) {
        read(element);
    }
}

}  // namespace

CatalogTab TabOfCategory(int categoryId) {
    if (categoryId > 1000 && categoryId < 2000) return kTabVideo;
    if (categoryId > 2000 && categoryId < 3000) return kTabAudio;
    if (categoryId > 3000 && categoryId < 4000) return kTabDevice;
    return kTabNone;
}

void ReadCategories(const std::string& path, CategoryList& categories) {
    categories.clear();
    ForEachRecordElement(path, "displaycategory", [&](const TiXmlElement* element) {
        auto category = std::make_unique<DisplayCategory>();
        category->id = IntAttribute(element, "id");
        category->title = TextAttribute(element, "title");
        category->icon = TextAttribute(element, "icon") + ".png";
        category->name = TextAttribute(element, "name");
        if (category->name.empty()) category->name = category->title;
        categories.push_back(std::move(category));
    });
}

void ReadPresets(const std::string& path, PresetList& presets) {
    presets.clear();
    ForEachRecordElement(path, "EncParamInfo", [&](const TiXmlElement* element) {
        auto preset = std::make_unique<EncParamInfo>();
        preset->icon = TextAttribute(element, "Icon") + ".png";
        preset->categoryId = IntAttribute(element, "DisPlayCategoryid");
        preset->presetId = IntAttribute(element, "ID");
        preset->presetName = ChildText(element, "Name");
        preset->resolution = TextAttribute(element->FirstChildElement("VEncParam"), "Resolution");
        preset->defSampleRate = TextAttribute(element->FirstChildElement("AEncParam"), "defSampleRate");
        presets.push_back(std::move(preset));
    });
}

void LoadCatalog(const std::string& programFolder, CategoryList& categories, PresetList& presets) {
    ReadCategories(programFolder + "data\\DisplayCategory.dat", categories);
    ReadPresets(programFolder + "data\\EncodeParamInfos.dat", presets);
}

void LoadCatalog(CategoryList& categories, PresetList& presets) {
    LoadCatalog(GetAppConfig()->programFolder, categories, presets);
}

void FreeCatalog(CategoryList& categories, PresetList& presets) {
    categories.clear();
    presets.clear();
}

bool FindCategoryTitle(const CategoryList& categories, int id, std::string& target) {
    for (const auto& category : categories) {
        if (category->id == id) {
            target = category->title;
            return true;
        }
    }
    return false;
}

bool FindPreset(const PresetList& presets, int presetId, EncParamInfo& target) {
    for (const auto& preset : presets) {
        if (preset->presetId == presetId) {
            CopyPreset(target, *preset);
            return true;
        }
    }
    return false;
}

void CopyPreset(EncParamInfo& target, const EncParamInfo& source) { target = source; }

bool FindFirstVideoPreset(const CategoryList& categories, const PresetList& presets, EncParamInfo& target) {
    for (const auto& category : categories) {
        if (TabOfCategory(category->id) != kTabVideo) continue;
        for (const auto& preset : presets) {
            if (preset->categoryId != category->id) continue;
            CopyPreset(target, *preset);
            target.tabIndex = kTabVideo;
            target.categoryTitle = category->title;
            return true;
        }
    }
    return false;
}

std::string DescribePreset(const EncParamInfo& preset) {
    std::string text = preset.categoryTitle + " - (" + preset.presetName;
    if (!preset.resolution.empty()) text += ", " + preset.resolution;
    return text + ")";
}
