// The chooser's "我的格式": the rows of the person's own presets of the tab shown, the note
// that stands in for them while there are none, and the buttons below the lists.
#include "AppMenuEx.h"
#include "MyPresetDesk.h"

namespace {

constexpr int kHintRowHeight = 72;
constexpr int kMyPresetRowHeight = 42;
constexpr char kMyPresetsHint[] = "还没有我的格式。\n右键点任一格式选中它，再点下面的“另存为我的格式”。";

}  // namespace

void CAppMenuEx::FillMyPresets() {
    myRows_.clear();
    int selected = -1;
    for (const CustomPreset& preset : desk_->Store().Presets()) {
        if (preset.tabIndex != currentTab_) continue;
        auto record = std::make_unique<EncParamInfo>(CustomPresetRecord(preset));
        // The row's second column says what the preset changes.
        record->resolution = SummarizeMyPreset(preset);
        AddPresetRow(*record, "itemTypeMine.xml", kMyPresetRowHeight);
        if (CControlUI* row = listCatRight_->GetItemAt(record->rowIndex)) row->SetToolTip(DescribePresetBase(preset));
        if (preset.name == shownMine_) selected = record->rowIndex;
        myRows_.push_back(std::move(record));
    }
    if (myRows_.empty()) AddHintRow(kMyPresetsHint);
    if (selected != -1) listCatRight_->SelectItem(selected, false);
    const bool any = !myRows_.empty();
    for (const char* name : {"btnMineRename", "btnMineDelete", "btnMineExport"}) {
        if (CControlUI* button = paintManager_.FindControl(std::string(name))) button->SetEnabled(any);
    }
}

void CAppMenuEx::AddHintRow(const char* text) {
    CDialogBuilder builder;
    CControlUI* row = builder.Create("itemTypeHint.xml", nullptr, &paintManager_);
    if (!row) return;
    if (CControlUI* hint = paintManager_.FindSubControlByName(row, "hint")) hint->SetText(text);
    row->SetTag(0);
    listCatRight_->InsertItem(row, listCatRight_->GetCount(), kHintRowHeight);
}

const CustomPreset* CAppMenuEx::MyPresetOfRow(CControlUI* row) const {
    const auto* record = row && mineShown_ ? reinterpret_cast<const EncParamInfo*>(row->GetTag()) : nullptr;
    return record && desk_ ? desk_->Store().Find(record->presetName) : nullptr;
}

CControlUI* CAppMenuEx::HighlightedRow() const {
    if (!listCatRight_ || listCatRight_->GetCurSel() < 0) return nullptr;
    CControlUI* row = listCatRight_->GetItemAt(listCatRight_->GetCurSel());
    return row && row->GetTag() ? row : nullptr;
}

void CAppMenuEx::SaveAsMine() {
    CControlUI* row = HighlightedRow();
    if (!desk_ || !row) return;
    CustomPreset start;
    if (const CustomPreset* mine = MyPresetOfRow(row)) {
        start = *mine;
    } else if (!mineShown_) {
        const auto* preset = reinterpret_cast<const EncParamInfo*>(row->GetTag());
        start.name = preset->presetName;
        FindCategoryTitle(categories_, preset->categoryId, start.format);
        start.tabIndex = currentTab_;
        start.resolution = preset->resolution;
    } else {
        return;
    }
    start.name = desk_->Store().UniqueName(start.name);
    desk_->Later(MyPresetDesk::Action::kSaveAs, start);
    Close();
}

void CAppMenuEx::OnMyPresetTool(const std::string& name) {
    if (!desk_) return;
    if (name == "btnMineImport" || name == "btnMineExport") {
        desk_->Later(name == "btnMineImport" ? MyPresetDesk::Action::kImport : MyPresetDesk::Action::kExport, {});
        Close();
        return;
    }
    const CustomPreset* mine = MyPresetOfRow(HighlightedRow());
    if (!mine) return;
    desk_->Later(name == "btnMineRename" ? MyPresetDesk::Action::kRename : MyPresetDesk::Action::kDelete, *mine);
    Close();
}
