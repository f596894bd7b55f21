// The file list's row menu; see RowMenu.h.
#include "RowMenu.h"

namespace {

// Greys a row and its label together.
void EnableRow(CControlUI* row, bool enabled) {
    auto* container = row ? static_cast<CContainerUI*>(row->GetInterface("Container")) : nullptr;
    if (!container) return;
    container->SetEnabled(enabled);
    for (int i = 0; i < container->GetCount(); ++i) container->GetItemAt(i)->SetEnabled(enabled);
}

}  // namespace

bool IsFinishedRow(RowProgress progress) {
    return progress == kRowConverted || progress == kRowFailed || progress == kRowStoppedByUser;
}

RowMenuState RowMenuStateOf(const std::vector<RowProgress>& rows) {
    RowMenuState state;
    for (RowProgress progress : rows) {
        state.any = true;
        state.anyFinished = state.anyFinished || IsFinishedRow(progress);
        state.anyFailed = state.anyFailed || progress == kRowFailed;
        state.anyConverting = state.anyConverting || progress == kRowConverting;
    }
    return state;
}

void CRowMenu::OnLayoutBuilt() {
    if (CControlUI* row = Named(kRowMenuConvertAgain)) row->SetVisible(state_.anyFinished);
    if (CControlUI* row = Named(kRowMenuRetry)) row->SetVisible(state_.anyFailed);
    // The separator goes with the rows above it.
    if (CControlUI* row = Named("rowMenuRunSeparator")) row->SetVisible(state_.anyFinished || state_.anyFailed);
    EnableRow(Named(kRowMenuOpenFolder), state_.any);
    EnableRow(Named(kRowMenuShowSource), state_.any);
    EnableRow(Named(kRowMenuRemove), state_.any && !state_.anyConverting);

    // The window is as high as the rows shown and the list's insets.
    auto* list = Named<CListUI>("rowMenuList");
    if (!list) return;
    int height = list->GetInset().top + list->GetInset().bottom;
    for (int i = 0; i < list->GetCount(); ++i) {
        CControlUI* row = list->GetItemAt(i);
        if (row && row->IsVisible()) height += row->GetFixedHeight();
    }
    const SIZE laidOut = paintManager_.GetInitSize();
    const int dpi = paintManager_.GetDpi();
    paintManager_.SetInitSize(MulDiv(laidOut.cx, 96, dpi), MulDiv(height, 96, dpi));
    SetWindowPos(hWnd_, nullptr, 0, 0, laidOut.cx, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string ExplorerSelectArguments(const std::string& path) { return "/select,\"" + path + "\""; }
