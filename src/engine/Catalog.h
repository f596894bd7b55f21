// The output-format catalogue: categories and presets read from the two data
// files beside the program, the tabs their ids fall in, and the current preset that the
// conversion workers read.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct DisplayCategory {
    int id = 0;
    std::string title;
    std::string icon;   // attribute "icon" + ".png"
    int rowIndex = -1;  // row in the chooser's category list after its last fill
    // Attribute "name": what the chooser calls the category, the title when the file gives
    // none. Device families all make MP4 files, so their title cannot tell them apart.
    std::string name;
};

struct EncParamInfo {
    int tabIndex = 0;  // 0 video, 1 audio, 2 device: the tab the preset was picked on
    int categoryId = 0;
    std::string categoryTitle;  // empty in records read from the file
    std::string presetName;
    std::string resolution;  // "WxH", or empty to keep the source's size
    std::string defSampleRate;
    std::string icon;  // attribute "Icon" + ".png"
    int presetId = 0;
    int rowIndex = -1;
};

// Each list owns its records, in document order.
using CategoryList = std::vector<std::unique_ptr<DisplayCategory>>;
using PresetList = std::vector<std::unique_ptr<EncParamInfo>>;

enum CatalogTab : int { kTabNone = -1, kTabVideo = 0, kTabAudio = 1, kTabDevice = 2 };
// The tab of a category id: (1000, 2000) video, (2000, 3000) audio, (3000, 4000) device,
// open at both ends; any other id is in no tab.
CatalogTab TabOfCategory(int categoryId);

// programFolder + "data\DisplayCategory.dat" and "data\EncodeParamInfos.dat".
void LoadCatalog(const std::string& programFolder, CategoryList& categories, PresetList& presets);
// The same with the live settings' program folder: window thread only.
void LoadCatalog(CategoryList& categories, PresetList& presets);
// Clear the list, then append one record per matching child of the root element. A missing
// or unreadable file gives an empty list; a malformed one the records the loader built.
// A missing or non-numeric integer attribute gives 0.
void ReadCategories(const std::string& path, CategoryList& categories);
void ReadPresets(const std::string& path, PresetList& presets);
void FreeCatalog(CategoryList& categories, PresetList& presets);

// Copy the first match into target; leave target unchanged (false) when nothing matches.
bool FindCategoryTitle(const CategoryList& categories, int id, std::string& target);
bool FindPreset(const PresetList& presets, int presetId, EncParamInfo& target);
void CopyPreset(EncParamInfo& target, const EncParamInfo& source);
// The preset a person starts with before choosing one: the first preset (document order) of
// the first video category that has presets, with its category's title and the video tab.
// False, target unchanged, when the catalogue has none.
bool FindFirstVideoPreset(const CategoryList& categories, const PresetList& presets, EncParamInfo& target);
// "MP4 - (H264, 1280x720)", or "MP4 - (H264)" without a resolution.
std::string DescribePreset(const EncParamInfo& preset);

// The preset of the next conversion. Written only by the main window (on "typeselect"),
// read by the conversion workers; it does not change while a run converts.
extern EncParamInfo currentPreset;
