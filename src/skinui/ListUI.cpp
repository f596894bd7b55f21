// The list and its header: row bookkeeping (indexes, selection, hot row), the keyboard,
// and the item colours rows draw with.
#include "ListUI.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "PaintManagerUI.h"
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
    // The old place must be read before the move, since afterwards the control is found at its new
    // one.
    int from = GetItemIndex(control);
    if (!body_->SetItemIndex(control, index)) return false;
    Reindex(std::min(from, index));
    // The selected and hot rows may have moved: find them by their state.
    currentSel_ = hotItem_ = -1;
    // A move shifts just the rows between the two places, so these are looked at first. Moving row
    // 5 to 2 renumbers rows 2 to 5, and a selected row 3 is found again at 4.
    for (int i = std::min(from, index); i <= std::max(from, index); ++i) {
        if (CListContainerElementUI* row = AsRow(GetItemAt(i))) {
            if (row->IsSelected()) currentSel_ = i;
            if (row->IsHot()) hotItem_ = i;
        }
    }
    // Whatever was not found in the moved range is looked for outside it. In the example, i goes
    // 0, 1 and then jumps from 2 to 6; a jump past the last row gives no row and ends the loop.
    for (int i = 0; i < GetCount() && (currentSel_ < 0 || hotItem_ < 0); ++i) {
        if (i == std::min(from, index)) i = std::max(from, index) + 1;
        CListContainerElementUI* row = AsRow(GetItemAt(i));
        if (!row) continue;
        if (row->IsSelected() && currentSel_ < 0) currentSel_ = i;
        if (row->IsHot() && hotItem_ < 0) hotItem_ = i;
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
    body_->InsertRows(index, count);
    // Rows at or after the insertion point move down: with row 4 selected, 3 rows inserted at 2
    // make it 7. A value of -1 stays, because index is at least 0 here.
    if (currentSel_ >= index) currentSel_ += count;
    if (hotItem_ >= index) hotItem_ += count;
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
    // Both indexes are dropped before the rows go, so code that runs during the clearing finds no
    // index of a vanished row.
    currentSel_ = -1;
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
    // The owner is set before the renumbering because GetItemIndex trusts the index of a row only
    // if this list owns it.
    if (CListContainerElementUI* row = AsRow(GetItemAt(index))) row->SetOwner(this);
    Reindex(index);
    if (currentSel_ >= index) ++currentSel_;
    if (hotItem_ >= index) ++hotItem_;
}

// Removing row 2 turns a selection of 5 into 4, leaves 1 alone and turns 2 into none. No
// "itemselect" is sent from here, so whoever removes the selected row has to expect -1 from
// GetCurSel.
void CListUI::RowRemoved(int index) {
    Reindex(index);
    if (currentSel_ == index) {
        currentSel_ = -1;
    } else if (currentSel_ > index) {
        --currentSel_;
    }
    if (hotItem_ == index) {
        hotItem_ = -1;
    } else if (hotItem_ > index) {
        --hotItem_;
    }
}

bool CListUI::SelectItem(int index, bool takeFocus) {
    // This also skips the focus: takeFocus has no effect on the row that is already selected.
    if (index == currentSel_) return true;
    if (index >= GetCount()) return false;
    if (body_->HasRowSource()) {
        // Any row can be selected, in view or not; the controls follow the index.
        const int old = currentSel_;
        currentSel_ = index < 0 ? -1 : index;
        // The new index must be stored first, since the controls take their state from the list.
        body_->RefreshRowStates();
        if (currentSel_ >= 0) {
            // Scrolling comes before the focus so that the row can get a control in view;
            // otherwise RowControl falls back on the spare one.
            EnsureVisible(currentSel_);
            if (takeFocus) {
                if (CListContainerElementUI* row = body_->RowControl(currentSel_)) row->SetFocus();
            }
        }
        if (manager_)
            manager_->SendNotify(this, "itemselect", static_cast<WPARAM>(currentSel_), static_cast<LPARAM>(old));
        return true;
    }
    CListContainerElementUI* row = index >= 0 ? AsRow(GetItemAt(index)) : nullptr;
    // A hidden or disabled row, or a control that is not a row, is refused before anything
    // changes, so the old selection stays. Rows from a source have no such test.
    if (index >= 0 && (!row || !row->IsVisible() || !row->IsEnabled())) return false;
    int old = currentSel_;
    if (CListContainerElementUI* previous = AsRow(GetItemAt(old))) previous->SetSelectedState(false);
    currentSel_ = index;
    if (row) {
        row->SetSelectedState(true);
        EnsureVisible(index);
        if (takeFocus) row->SetFocus();
    }
    // The notification goes last, when the index, row states and scroll position are settled, so a
    // receiver may read them. No selection travels as -1 cast to an unsigned type; receivers must
    // cast it back to int before comparing.
    if (manager_) manager_->SendNotify(this, "itemselect", static_cast<WPARAM>(currentSel_), static_cast<LPARAM>(old));
    return true;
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

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN && IsEnabled() && GetCount() > 0) {
        // A page is the body height over the height of the first row: 250 over 24 gives 10. The
        // inner max avoids a division by zero when the first row is hidden and so 0 high; the
        // outer one makes a page move at least one row.
        int page = std::max(1, body_->GetHeight() / std::max(1, body_->RowTop(1)));
        int target = currentSel_;
        switch (event.chKey) {
            case VK_UP:
                target = std::max(0, currentSel_ - 1);
                break;
            case VK_DOWN:
                // With nothing selected, -1 + 1 makes Down start at row 0; Up gets there through
                // its lower limit.
                target = std::min(GetCount() - 1, currentSel_ + 1);
                break;
            case VK_PRIOR:
                target = std::max(0, currentSel_ - page);
                break;
            case VK_NEXT:
                target = std::min(GetCount() - 1, currentSel_ + page);
                break;
            case VK_HOME:
                target = 0;
                break;
            case VK_END:
                target = GetCount() - 1;
                break;
            default:
                // Other keys go to the base class, while the keys above end here even when the
                // selection is already at the end.
                return CVerticalLayoutUI::DoEvent(event);
        }
        SelectItem(target, true);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const char* name, const char* value) {
    std::string key = name;
    bool yes = std::strcmp(value, "true") == 0;
    if (key == "header") {
        header_->SetVisible(std::strcmp(value, "hidden") != 0 && std::strcmp(value, "false") != 0);
    } else if (key == "headerbkimage") {
        header_->SetBkImage(value);
    } else if (key == "vscrollbar") {
        // EnableScrollBar sets both bars at once, so the other bar's present state is passed along
        // to keep it.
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
