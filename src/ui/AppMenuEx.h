// The output format chooser: the catalogue as three tabs (video, audio, device), the tab's
// categories on the left and the chosen category's presets on the right. A click on a
// preset hands it to the main window as "typeselect", saves the choice and closes. Each tab
// ends with "我的格式", the person's own presets of that tab; "另存为我的格式" makes one from
// the highlighted preset (a right click highlights a row without choosing it).
#pragma once
#include <vector>

#include "AppMenu.h"
#include "Catalog.h"
#include "CustomPreset.h"

class MyPresetDesk;

class CAppMenuEx : public CAppMenu {
public:
    CAppMenuEx() : CAppMenu("menutype.xml") {}

    void Notify(TNotifyUI& msg) override;

    int GetCurrentTab() const { return currentTab_; }
    // Whether the right side shows "我的格式".
    bool ShowsMyPresets() const { return mineShown_; }

protected:
    void OnWindowInit() override;

private:
    // "我的格式" is in every tab and in no catalogue range.
    static constexpr int kMyPresetsCategory = -1;

    void FillCategories(int tab);
    void AddCategoryRow(DisplayCategory& category);
    void FillPresets(int categoryId);
    void AddPresetRow(EncParamInfo& preset, const char* layout, int height);
    void ChoosePreset(CControlUI* row);
    void FillMyPresets();
    void AddHintRow(const char* text);
    // The person's preset of a row of "我的格式", or null.
    const CustomPreset* MyPresetOfRow(CControlUI* row) const;
    // The highlighted row of the right side, or null.
    CControlUI* HighlightedRow() const;
    // The editor, on the highlighted preset, once the chooser has closed.
    void SaveAsMine();
    void OnMyPresetTool(const std::string& name);

    COptionUI* btnPageVideo_ = nullptr;
    COptionUI* btnPageAudio_ = nullptr;
    COptionUI* btnPageDevice_ = nullptr;
    CListUI* listCatLeft_ = nullptr;
    CListUI* listCatRight_ = nullptr;
    CategoryList categories_;
    PresetList presets_;
    int currentTab_ = -1;
    // The choice the chooser opens on (tab, category id, preset id).
    int shownTab_ = 0;
    int shownCategory_ = 0;
    int shownPreset_ = 0;
    // "我的格式" of the tab shown: its category row and the records of its rows.
    MyPresetDesk* desk_ = nullptr;  // the main window's, not owned; null without a main window
    DisplayCategory mine_;
    std::vector<std::unique_ptr<EncParamInfo>> myRows_;
    bool mineShown_ = false;
    std::string shownMine_;  // the person's preset in use, highlighted when its tab opens
};
