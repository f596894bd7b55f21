// The output format chooser; see AppMenuEx.h.
#include "AppMenuEx.h"

#include "AppConfig.h"
#include "MainWnd.h"
#include "MyPresetDesk.h"

namespace {

constexpr int kCategoryRowHeight = 36;
constexpr int kPresetRowHeight = 32;

// Categories of tab T have ids strictly between T's base and base + 1000.
bool InTab(int categoryId, int tab) {
    const int base = tab >= 0 && tab <= 2 ? (tab + 1) * 1000 : 0;
    return categoryId > base && categoryId < base + 1000;
}

template <typename Control>
Control* FindIn(CPaintManagerUI& manager, CControlUI* parent, const char* name) {
    return static_cast<Control*>(manager.FindSubControlByName(parent, name));
}

}  // namespace

void CAppMenuEx::OnWindowInit() {
    btnPageVideo_ = static_cast<COptionUI*>(paintManager_.FindControl(std::string("btnPageVideo")));
    btnPageAudio_ = static_cast<COptionUI*>(paintManager_.FindControl(std::string("btnPageAudio")));
    btnPageDevice_ = static_cast<COptionUI*>(paintManager_.FindControl(std::string("btnPageDevice")));
    listCatLeft_ = static_cast<CListUI*>(paintManager_.FindControl(std::string("listCatLeft")));
    listCatRight_ = static_cast<CListUI*>(paintManager_.FindControl(std::string("listCatRight")));
    LoadCatalog(categories_, presets_);
    if (CMainWnd* window = GetMainWindow()) desk_ = &window->PresetDesk();
    mine_.id = kMyPresetsCategory;
    mine_.name = "我的格式";
    mine_.icon = "file='preset_item.png' dest='8,8,24,24'";
    // The preset in use, which on a fresh install is the first video preset that nothing has
    // saved yet; before the catalogue has been read, the saved choice.
    const APPCONFIG* config = GetAppConfig();
    const bool inUse = currentPreset.presetId != 0;
    shownTab_ = inUse ? currentPreset.tabIndex : config->cattabindex;
    shownCategory_ = inUse ? currentPreset.categoryId : config->catleftindex;
    shownPreset_ = inUse ? currentPreset.presetId : config->catrightindex;
    if (const CustomPreset* mine = desk_ ? desk_->Chosen() : nullptr) {
        shownTab_ = mine->tabIndex;
        shownCategory_ = kMyPresetsCategory;
        shownMine_ = mine->name;
    }
    COptionUI* tabs[] = {btnPageVideo_, btnPageAudio_, btnPageDevice_};
    if (shownTab_ >= 0 && shownTab_ <= 2 && tabs[shownTab_]) tabs[shownTab_]->Selected(true);
    FillCategories(shownTab_);
}

void CAppMenuEx::FillCategories(int tab) {
    if (currentTab_ == tab || !listCatLeft_) return;
    listCatLeft_->RemoveAll();
    int shownRow = -1;
    for (auto& category : categories_) {
        // A row index is only meaningful for the tab shown now.
        category->rowIndex = -1;
        if (InTab(category->id, tab)) AddCategoryRow(*category);
        if (category->id == shownCategory_) shownRow = category->rowIndex;
    }
    // The person's own presets close every tab's list, there even while there are none.
    if (desk_) {
        AddCategoryRow(mine_);
        if (shownCategory_ == kMyPresetsCategory) shownRow = mine_.rowIndex;
    }
    currentTab_ = tab;
    if (tab == shownTab_ && shownRow != -1) {
        FillPresets(shownCategory_);
        listCatLeft_->SelectItem(shownRow, false);
        return;
    }
    // Any other tab, or one whose saved category is gone, opens on its first category, so
    // that its right side is never empty.
    CControlUI* first = listCatLeft_->GetItemAt(0);
    auto* category = first ? reinterpret_cast<DisplayCategory*>(first->GetTag()) : nullptr;
    FillPresets(category ? category->id : 0);
    if (category) listCatLeft_->SelectItem(0, false);
}

void CAppMenuEx::AddCategoryRow(DisplayCategory& category) {
    CDialogBuilder builder;
    CControlUI* row = builder.Create("itemTypeLeft.xml", nullptr, &paintManager_);
    if (!row) return;
    if (auto* logo = FindIn<CControlUI>(paintManager_, row, "typeCatLogo")) logo->SetBkImage(category.icon);
    if (auto* name = FindIn<CControlUI>(paintManager_, row, "typeCatName")) name->SetText(category.name);
    category.rowIndex = listCatLeft_->GetCount();
    row->SetTag(reinterpret_cast<UINT_PTR>(&category));
    listCatLeft_->InsertItem(row, category.rowIndex, kCategoryRowHeight);
}

void CAppMenuEx::FillPresets(int categoryId) {
    if (!listCatRight_) return;
    listCatRight_->RemoveAll();
    mineShown_ = desk_ && categoryId == kMyPresetsCategory;
    if (CControlUI* tools = paintManager_.FindControl(std::string("mineTools"))) tools->SetVisible(mineShown_);
    if (mineShown_) {
        FillMyPresets();
        return;
    }
    int selected = -1;
    for (auto& preset : presets_) {
        preset->rowIndex = -1;
        if (preset->categoryId != categoryId) continue;
        AddPresetRow(*preset, "itemTypeRight.xml", kPresetRowHeight);
        if (preset->presetId == shownPreset_) selected = preset->rowIndex;
    }
    if (selected != -1) listCatRight_->SelectItem(selected, false);
}

void CAppMenuEx::AddPresetRow(EncParamInfo& preset, const char* layout, int height) {
    CDialogBuilder builder;
    CControlUI* row = builder.Create(layout, nullptr, &paintManager_);
    if (!row) return;
    if (auto* name = FindIn<CControlUI>(paintManager_, row, "name")) name->SetText(preset.presetName);
    if (auto* size = FindIn<CControlUI>(paintManager_, row, "resolution")) size->SetText(preset.resolution);
    preset.rowIndex = listCatRight_->GetCount();
    row->SetTag(reinterpret_cast<UINT_PTR>(&preset));
    listCatRight_->InsertItem(row, preset.rowIndex, height);
}

void CAppMenuEx::ChoosePreset(CControlUI* row) {
    if (mineShown_) {
        if (const CustomPreset* mine = MyPresetOfRow(row)) {
            desk_->Choose(mine->name);
            Close();
        }
        return;
    }
    auto* preset = reinterpret_cast<EncParamInfo*>(row->GetTag());
    if (!preset) return;
    // A catalogue preset ends the use of the person's own.
    if (desk_) desk_->ForgetChoice();
    preset->tabIndex = currentTab_;
    FindCategoryTitle(categories_, preset->categoryId, preset->categoryTitle);
    if (CControlUI* anchor = GetAnchor(); anchor && anchor->GetManager()) {
        anchor->GetManager()->SendNotify(row, "typeselect", reinterpret_cast<WPARAM>(preset->categoryTitle.c_str()),
                                         reinterpret_cast<LPARAM>(preset));
    }
    APPCONFIG* config = GetAppConfig();
    config->cattabindex = currentTab_;
    config->catleftindex = preset->categoryId;
    config->catrightindex = preset->presetId;
    config->Save();
    Close();
}

void CAppMenuEx::Notify(TNotifyUI& msg) {
    if (msg.sType == "itemselect") return;
    if (msg.sType == "click") {
        if (msg.pSender == btnPageVideo_) {
            FillCategories(0);
        } else if (msg.pSender == btnPageAudio_) {
            FillCategories(1);
        } else if (msg.pSender == btnPageDevice_) {
            FillCategories(2);
        } else if (msg.pSender && msg.pSender->GetName() == "btnSaveAsMine") {
            SaveAsMine();
        } else if (msg.pSender) {
            OnMyPresetTool(msg.pSender->GetName());
        }
        return;
    }
    if (msg.sType == "itemclick") {
        CControlUI* body = msg.pSender ? msg.pSender->GetParent() : nullptr;
        CControlUI* list = body ? body->GetParent() : nullptr;
        if (list && list->GetName() == "listCatLeft") {
            if (auto* category = reinterpret_cast<DisplayCategory*>(msg.pSender->GetTag())) FillPresets(category->id);
        } else if (msg.pSender) {
            ChoosePreset(msg.pSender);
        }
        return;
    }
    if (msg.sType == "tabselect") return;
    CAppMenu::Notify(msg);
}
