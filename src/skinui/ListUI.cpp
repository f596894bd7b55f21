// The list and its header: row bookkeeping (indexes, the selection by row index, the hot row),
// the keyboard, the focus cue, and the item colours rows draw with.
#include "ListUI.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "GdiObjects.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "ScrollBarUI.h"

namespace {

// Keeps a list's row numbers, selection and hot row right while rows are added, moved or removed,
// and turns keys into selection changes. The list has two children, a header and a body; the rows
// sit in the body, so row and scroll calls are passed on to it. Without a row source, each row
// control carries its own index and state, renumbered after a change. With a source, the indexes
// held by the list are what counts, and the body applies them to the few controls it has. Both
// ways of working meet in SelectItem, which scrolls to the row and then notifies.
CListContainerElementUI* AsRow(CControlUI* control) {
    return control ? static_cast<CListContainerElementUI*>(control->GetInterface("ListContainerElement")) : nullptr;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> rows;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) rows.push_back(i);
    return rows;
}

}  // namespace

const char* CListHeaderUI::GetClass() const { return "ListHeaderUI"; }

// The pointer leaves as void*, so a caller must cast it back to exactly CListHeaderUI*, as
// CListUI::AddAt does.
void* CListHeaderUI::GetInterface(const char* name) {
    if (std::strcmp(name, "ListHeader") == 0) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

CListUI::CListUI() : header_(new CListHeaderUI()), body_(new CListBodyUI(this)) {
    // The base class is named on purpose: the list's own AddAt would treat these two as rows and
    // send them to the body.
    CVerticalLayoutUI::AddAt(header_, 0);
    CVerticalLayoutUI::AddAt(body_, 1);
}

const char* CListUI::GetClass() const { return "ListUI"; }

void* CListUI::GetInterface(const char* name) {
    if (std::strcmp(name, "List") == 0) return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Being a tab stop lets the list take the keyboard, which DoEvent needs to move the selection.
UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

// With a source the result may be the body's one spare control, which shows another row after the
// next such call or layout. Use it at once and don't keep it.
CControlUI* CListUI::GetItemAt(int index) const {
    return body_->HasRowSource() ? body_->RowControl(index) : body_->GetItemAt(index);
}

// A row's stored index is believed only if the body really has that control there. While indexes
// are out of date, as in the middle of a move, the body's own search gives the answer. With a
// source the stored index is all there is.
int CListUI::GetItemIndex(CControlUI* control) const {
    CListContainerElementUI* row = AsRow(control);
    if (body_->HasRowSource()) return row && row->GetOwner() == this ? row->GetIndex() : -1;
    if (row && row->GetOwner() == this && body_->GetItemAt(row->GetIndex()) == control) return row->GetIndex();
    return body_->GetItemIndex(control);
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    // Rows from a source move at their source.
    if (body_->HasRowSource()) return false;
    int from = GetItemIndex(control);
    if (!body_->SetItemIndex(control, index)) return false;
    Reindex(std::min(from, index));
    // The selected, current and hot rows may have moved: find them by the rows' states.
    CControlUI* current = currentSel_ >= 0 && currentSel_ != index ? nullptr : control;
    if (currentSel_ >= 0 && currentSel_ != from) {
        // The current row is another one: it moved by one place, or not at all.
        const int lo = std::min(from, index), hi = std::max(from, index);
        int now = currentSel_;
        if (now >= lo && now <= hi) now += from < index ? -1 : 1;
        current = GetItemAt(now);
    }
    selected_.clear();
    currentSel_ = hotItem_ = -1;
    for (int i = 0; i < GetCount(); ++i) {
        CListContainerElementUI* row = AsRow(GetItemAt(i));
        if (!row) continue;
        if (row->IsSelected()) selected_.push_back(i);
        if (row->IsHot()) hotItem_ = i;
        if (row == current) currentSel_ = i;
    }
    return true;
}

// Counts the rows in the body, not the list's own children, which are the header and the body.
int CListUI::GetCount() const { return body_->RowCount(); }

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    if (control->GetInterface("ListHeader")) {
        // The skin's <ListHeader> takes the place of the empty one.
        CVerticalLayoutUI::Remove(header_);
        header_ = static_cast<CListHeaderUI*>(control);
        return CVerticalLayoutUI::AddAt(header_, 0);
    }
    if (!body_->AddAt(control, index)) return false;
    RowInserted(index);
    return true;
}

bool CListUI::InsertItem(CControlUI* row, int index, int height) {
    if (!row) return false;
    // The row is deleted on a bad index because the list has already taken it over; the caller
    // must not touch it after this. An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount()) {
        delete row;
        return false;
    }
    row->SetFixedHeight(height);
    return AddAt(row, index);
}

// A list that already has rows ignores the call without telling the caller, so clear it first.
void CListUI::SetRowSource(IListRowSource* source, int rowHeight) {
    if (GetCount() > 0) return;
    body_->SetRowSource(source, rowHeight);
}

bool CListUI::InsertRows(int index, int count) {
    if (!body_->HasRowSource() || count <= 0 || index < 0 || index > GetCount()) return false;
    ShiftSelection(index, count);
    if (hotItem_ >= index) hotItem_ += count;
    body_->InsertRows(index, count);
    return true;
}

void CListUI::RefreshRows() { body_->RebindRows(); }

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) { return RemoveAt(GetItemIndex(control), doNotDestroy); }

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    // There is no control per row to hand back, so doNotDestroy has no meaning with a source.
    if (body_->HasRowSource()) {
        if (index < 0 || index >= GetCount()) return false;
        // The selection moves before the controls show their new rows.
        RowRemoved(index);
        body_->RemoveRow(index);
        return true;
    }
    if (!body_->RemoveAt(index, doNotDestroy)) return false;
    // Here the bookkeeping must follow the removal, because Reindex walks the rows that are left.
    RowRemoved(index);
    return true;
}

void CListUI::RemoveAll() {
    currentSel_ = -1;
    anchor_ = -1;
    selected_.clear();
    hotItem_ = -1;
    body_->RemoveAll();
}

void CListUI::Reindex(int from) {
    if (body_->HasRowSource()) return;
    // Controls that are not rows get no index but still take up a position, so the rows after them
    // are numbered by their place in the body.
    for (int i = std::max(0, from); i < GetCount(); ++i) {
        if (CListContainerElementUI* row = AsRow(GetItemAt(i))) row->SetIndex(i);
    }
}

void CListUI::RowInserted(int index) {
    if (CListContainerElementUI* row = AsRow(GetItemAt(index))) row->SetOwner(this);
    Reindex(index);
    ShiftSelection(index, 1);
    if (hotItem_ >= index) ++hotItem_;
}

void CListUI::ShiftSelection(int from, int by) {
    auto shift = [&](int& row) {
        if (row >= from) row += by;
    };
    shift(currentSel_);
    shift(anchor_);
    for (int& row : selected_) shift(row);
}

void CListUI::RowRemoved(int index) {
    Reindex(index);
    if (currentSel_ == index) currentSel_ = -1;
    if (anchor_ == index) anchor_ = -1;
    selected_.erase(std::remove(selected_.begin(), selected_.end(), index), selected_.end());
    ShiftSelection(index + 1, -1);
    if (hotItem_ == index) {
        hotItem_ = -1;
    } else if (hotItem_ > index) {
        --hotItem_;
    }
}

bool CListUI::SelectItem(int index, bool takeFocus) {
    if (index >= GetCount()) return false;
    if (index >= 0 && !body_->HasRowSource()) {
        CListContainerElementUI* row = AsRow(GetItemAt(index));
        if (!row || !row->IsVisible() || !row->IsEnabled()) return false;
    }
    if (index < 0) {
        SetSelection({}, -1, false);
        return true;
    }
    anchor_ = index;
    SetSelection({index}, index, takeFocus);
    return true;
}

bool CListUI::IsItemSelected(int index) const {
    return std::binary_search(selected_.begin(), selected_.end(), index);
}

void CListUI::ClickItem(int index, UINT keys) {
    if (index < 0 || index >= GetCount()) return;
    if (!multiSelect_ || !(keys & (MK_CONTROL | MK_SHIFT))) {
        SelectItem(index, true);
        return;
    }
    std::vector<int> rows;
    if (keys & MK_SHIFT) {
        // From the anchor; with Ctrl too, added to what is selected already.
        if (anchor_ < 0 || anchor_ >= GetCount()) anchor_ = index;
        rows = Range(anchor_, index);
        if (keys & MK_CONTROL) {
            std::vector<int> both;
            std::set_union(selected_.begin(), selected_.end(), rows.begin(), rows.end(), std::back_inserter(both));
            rows.swap(both);
        }
    } else {
        rows = selected_;
        auto at = std::lower_bound(rows.begin(), rows.end(), index);
        if (at != rows.end() && *at == index) {
            rows.erase(at);
        } else {
            rows.insert(at, index);
        }
        anchor_ = index;
    }
    SetSelection(std::move(rows), index, true);
}

void CListUI::SelectAll() {
    if (GetCount() == 0) return;
    if (!multiSelect_) return;
    SetSelection(Range(0, GetCount() - 1), currentSel_ >= 0 ? currentSel_ : 0, false);
}

void CListUI::SelectForMenu(int index) {
    if (index < 0 || index >= GetCount()) return;
    if (IsItemSelected(index)) {
        // The selection stays; the row right-clicked becomes the current one.
        if (currentSel_ != index) {
            InvalidateCurrentRow();
            currentSel_ = index;
            InvalidateCurrentRow();
        }
        SetFocus();
        return;
    }
    SelectItem(index, true);
}

void CListUI::SetSelection(std::vector<int> rows, int current, bool takeFocus) {
    const int old = currentSel_;
    const bool changed = rows != selected_ || current != currentSel_;
    if (changed) {
        InvalidateCurrentRow();
        std::vector<int> before = std::move(selected_);
        selected_ = std::move(rows);
        currentSel_ = current;
        ShowSelectionOnRows(before);
        InvalidateCurrentRow();
    }
    if (currentSel_ >= 0) EnsureVisible(currentSel_);
    if (takeFocus) SetFocus();
    if (changed && manager_)
        manager_->SendNotify(this, "itemselect", static_cast<WPARAM>(currentSel_), static_cast<LPARAM>(old));
}

void CListUI::ShowSelectionOnRows(const std::vector<int>& before) {
    // Rows from a source follow the indexes; the list's own rows are told one by one, only
    // those whose state may have changed.
    if (body_->HasRowSource()) {
        body_->RefreshRowStates();
        return;
    }
    for (int index : before) {
        if (CListContainerElementUI* row = AsRow(GetItemAt(index))) row->SetSelectedState(IsItemSelected(index));
    }
    for (int index : selected_) {
        if (CListContainerElementUI* row = AsRow(GetItemAt(index))) row->SetSelectedState(true);
    }
}

void CListUI::InvalidateCurrentRow() {
    if (currentSel_ < 0) {
        Invalidate();
        return;
    }
    CControlUI* row = body_->HasRowSource() ? nullptr : GetItemAt(currentSel_);
    if (body_->HasRowSource()) {
        for (CControlUI* shown : body_->ShownRows()) {
            if (AsRow(shown) && AsRow(shown)->GetIndex() == currentSel_) row = shown;
        }
    }
    if (row) row->Invalidate();
}

void CListUI::SetHotItem(int index) {
    if (index == hotItem_) return;
    if (body_->HasRowSource()) {
        hotItem_ = index;
        body_->RefreshRowStates();
        return;
    }
    // The old row is reset before the index changes, as hotItem_ is the sole record of which row
    // was hot. An index of -1 finds no row and just clears the state.
    if (CListContainerElementUI* previous = AsRow(GetItemAt(hotItem_))) previous->SetHotState(false);
    hotItem_ = index;
    if (CListContainerElementUI* row = AsRow(GetItemAt(index))) row->SetHotState(true);
}

void CListUI::EnsureVisible(int index) {
    if (index < 0 || index >= GetCount()) return;
    if (body_->GetHeight() <= 0) {
        // Not laid out yet: scrolled into view once the list has its size.
        ensureAfterLayout_ = index;
        return;
    }
    RECT content = body_->GetPos();
    int viewHeight = content.bottom - content.top;
    // A visible horizontal bar covers the bottom of the body, so its height is not available to
    // rows.
    if (CScrollBarUI* bar = body_->GetHorizontalScrollBar(); bar && bar->IsVisible())
        viewHeight -= bar->GetFixedHeight();
    int top = body_->RowTop(index);
    // The top of the next row is this row's bottom; it exists for the last row too, as the offsets
    // have an entry for the end.
    int bottom = body_->RowTop(index + 1);
    SIZE pos = body_->GetScrollPos();
    // Scrolls as little as possible. In a view 100 high, a row from 200 to 220 moves a scroll
    // position of 0 to 120, one of 210 to 200, and leaves 150 alone.
    if (top < pos.cy) {
        pos.cy = top;
    } else if (bottom > pos.cy + viewHeight) {
        pos.cy = bottom - viewHeight;
    } else {
        return;
    }
    body_->SetScrollPos(pos);
}

// The colours live in info_, shared by the rows, so a repaint is enough and no row has to be
// updated. The other colour setters work the same way.
void CListUI::SetItemTextColor(DWORD color) {
    info_.dwTextColor = color;
    Invalidate();
}

void CListUI::SetItemBkColor(DWORD color) {
    info_.dwBkColor = color;
    Invalidate();
}

void CListUI::SetSelectedItemTextColor(DWORD color) {
    info_.dwSelectedTextColor = color;
    Invalidate();
}

void CListUI::SetSelectedItemBkColor(DWORD color) {
    info_.dwSelectedBkColor = color;
    Invalidate();
}

void CListUI::SetHotItemTextColor(DWORD color) {
    info_.dwHotTextColor = color;
    Invalidate();
}

void CListUI::SetHotItemBkColor(DWORD color) {
    info_.dwHotBkColor = color;
    Invalidate();
}

// The body does the scrolling, so the list's scroll calls all go there and the position exists in
// one place.
SIZE CListUI::GetScrollPos() const { return body_->GetScrollPos(); }

SIZE CListUI::GetScrollRange() const { return body_->GetScrollRange(); }

void CListUI::SetScrollPos(SIZE pos) { body_->SetScrollPos(pos); }

void CListUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    body_->EnableScrollBar(enableVertical, enableHorizontal);
}

CScrollBarUI* CListUI::GetVerticalScrollBar() const { return body_->GetVerticalScrollBar(); }

CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return body_->GetHorizontalScrollBar(); }

void CListUI::MoveWithKeys(int target, bool extend) {
    target = std::max(0, std::min(GetCount() - 1, target));
    if (extend && multiSelect_) {
        if (anchor_ < 0 || anchor_ >= GetCount()) anchor_ = currentSel_ >= 0 ? currentSel_ : target;
        SetSelection(Range(anchor_, target), target, true);
        return;
    }
    SelectItem(target, true);
}

bool CListUI::KeyDown(TEventUI& event) {
    const bool shift = (event.wKeyState & MK_SHIFT) != 0;
    if (event.chKey == 'A' && (event.wKeyState & MK_CONTROL) && multiSelect_) {
        SelectAll();
        return true;
    }
    const int page = std::max(1, body_->GetHeight() / std::max(1, body_->RowTop(1)));
    switch (event.chKey) {
        case VK_UP:
            MoveWithKeys(currentSel_ - 1, shift);
            return true;
        case VK_DOWN:
            MoveWithKeys(currentSel_ + 1, shift);
            return true;
        case VK_PRIOR:
            MoveWithKeys(currentSel_ - page, shift);
            return true;
        case VK_NEXT:
            MoveWithKeys(currentSel_ + page, shift);
            return true;
        case VK_HOME:
            MoveWithKeys(0, shift);
            return true;
        case VK_END:
            MoveWithKeys(GetCount() - 1, shift);
            return true;
        case VK_SPACE:
            // Ctrl+Space toggles the current row, as Ctrl-click does.
            if (!(event.wKeyState & MK_CONTROL) || currentSel_ < 0) return false;
            ClickItem(currentSel_, MK_CONTROL);
            return true;
        default:
            return false;
    }
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN && IsEnabled() && GetCount() > 0 && KeyDown(event)) return;
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) InvalidateCurrentRow();
    if (event.Type == UIEVENT_CONTEXTMENU && IsEnabled() && manager_) {
        // The menu key or Shift+F10: the menu of the current row, below its top-left corner.
        int index = currentSel_;
        POINT at = event.ptMouse;
        if (index >= 0 && index < GetCount() && (at.x < 0 || at.y < 0)) {
            EnsureVisible(index);
            if (CControlUI* row = GetItemAt(index)) at = POINT{row->GetPos().left + 16, row->GetPos().top + 16};
        }
        manager_->SendNotify(this, "menu", static_cast<WPARAM>(index), MAKELPARAM(at.x, at.y));
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::DoPaint(HDC dc, const RECT& paint) {
    CVerticalLayoutUI::DoPaint(dc, paint);
    // With the keyboard here and no current row, the cue frames the whole list.
    if (IsFocused() && (currentSel_ < 0 || currentSel_ >= GetCount())) {
        RECT inside;
        if (!IntersectRect(&inside, &paint, &rcItem_)) return;
        skinui::ScopedDCState state(dc);
        IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
        CRenderEngine::DrawBorder(dc, rcItem_, Px(1), SIZE{}, kListFocusCueColor);
    }
}

void CListUI::SetAttribute(const char* name, const char* value) {
    std::string key = name;
    bool yes = std::strcmp(value, "true") == 0;
    if (key == "header") {
        header_->SetVisible(std::strcmp(value, "hidden") != 0 && std::strcmp(value, "false") != 0);
    } else if (key == "headerbkimage") {
        header_->SetBkImage(value);
    } else if (key == "vscrollbar") {
        EnableScrollBar(yes, GetHorizontalScrollBar() != nullptr);
    } else if (key == "hscrollbar") {
        EnableScrollBar(GetVerticalScrollBar() != nullptr, yes);
    } else if (key == "vscrollbarstyle" || key == "hscrollbarstyle") {
        body_->SetAttribute(name, value);
    } else if (key == "itemfont") {
        info_.nFont = static_cast<int>(std::strtol(value, nullptr, 10));
    } else if (key == "itemtextcolor") {
        SetItemTextColor(ParseColorValue(value));
    } else if (key == "itembkcolor") {
        SetItemBkColor(ParseColorValue(value));
    } else if (key == "selecteditemtextcolor") {
        SetSelectedItemTextColor(ParseColorValue(value));
    } else if (key == "selecteditembkcolor") {
        SetSelectedItemBkColor(ParseColorValue(value));
    } else if (key == "hotitemtextcolor") {
        SetHotItemTextColor(ParseColorValue(value));
    } else if (key == "hotitembkcolor") {
        SetHotItemBkColor(ParseColorValue(value));
    } else if (key == "disableditemtextcolor") {
        info_.dwDisabledTextColor = ParseColorValue(value);
    } else if (key == "disableditembkcolor") {
        info_.dwDisabledBkColor = ParseColorValue(value);
    } else if (key == "itemshowhtml") {
        info_.bShowHtml = yes;
    } else if (key == "multiselect") {
        SetMultiSelect(yes);
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

void CListUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    // Skips the vertical layout's own placing of children, because the header and body are placed
    // by hand below.
    CControlUI::DoSetPos(rc, needInvalidate);
    RECT content = ContentRect();
    // A hidden header takes no height. In content from 0 to 300, a header of 25 leaves the body 25
    // to 300.
    int headerHeight = header_->IsVisible() ? header_->GetFixedHeight() : 0;
    header_->SetPos(RECT{content.left, content.top, content.right, content.top + headerHeight}, false);
    body_->SetPos(RECT{content.left, content.top + headerHeight, content.right, content.bottom}, false);
    // The request is cleared before it is used: if the body still has no height, EnsureVisible
    // stores it again, and clearing afterwards would lose it.
    int pending = std::exchange(ensureAfterLayout_, -1);
    if (pending >= 0) EnsureVisible(pending);
}
