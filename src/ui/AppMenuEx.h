// The output format chooser: the catalogue as three tabs (video, audio, device), the tab's
// categories on the left and the chosen category's presets on the right. A click on a
// preset hands it to the main window as "typeselect", saves the choice and closes.
#pragma once
#include "AppMenu.h"
#include "Catalog.h"

class CAppMenuEx : public CAppMenu {
public:
    CAppMenuEx() : CAppMenu("menutype.xml") {}

    void Notify(TNotifyUI& msg) override;

    int GetCurrentTab() const { return currentTab_; }

protected:
    void OnWindowInit() override;

private:
    void FillCategories(int tab);
    void AddCategoryRow(DisplayCategory& category);
    void FillPresets(int categoryId);
    void AddPresetRow(EncParamInfo& preset);
    void ChoosePreset(CControlUI* row);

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
};
