// The list body keeps the top of every row in one array and lays out, hit-tests and paints
// only the rows that meet the view. Rows scrolled out are parked at an empty rectangle, so
// that a change to one of them repaints nothing. With a row source the rows are all one
// height, their tops are computed, and the body's children are only the row controls of the
// rows in view (and one spare), each made to show whichever row it stands for.
#include <algorithm>
#include <chrono>

#include "GdiObjects.h"
#include "ListUI.h"
#include "PaintManagerUI.h"
#include "ScrollBarUI.h"

namespace {

constexpr int kDefaultLine = 30;
// Fewer rows than this are destroyed at once when the list is cleared.
constexpr size_t kRowsDestroyedAtOnce = 64;
constexpr UINT kDestroyClearedTimer = 0x51;
constexpr UINT kDestroyClearedMs = 10;
// What one tick may spend destroying cleared rows: well within a frame.
constexpr auto kDestroySlice = std::chrono::milliseconds(6);

int RowHeight(CControlUI* row) {
    if (!row->IsVisible() || row->IsFloat()) return 0;
    RECT padding = row->GetPadding();
    return row->GetFixedHeight() + padding.top + padding.bottom;
}

int RowWidth(CControlUI* row) {
    RECT padding = row->GetPadding();
    return row->GetFixedWidth() + padding.left + padding.right;
}

}  // namespace

const char* CListBodyUI::GetClass() const { return "ListBodyUI"; }

bool CListBodyUI::AddAt(CControlUI* control, int index) {
    // Rows from a source are counted, not added.
    if (source_) {
        delete control;
        return false;
    }
    const bool appended = index == static_cast<int>(items_.size());
    if (!CVerticalLayoutUI::AddAt(control, index)) return false;
    if (appended && measured_) {
        MeasureAppended();
    } else {
        measured_ = false;
    }
    return true;
}

void CListBodyUI::ChildSizeRulesChanged(CControlUI*) { measured_ = false; }

void CListBodyUI::SetInternVisible(bool visible) {
    CVerticalLayoutUI::SetInternVisible(visible);
    measured_ = false;
}

bool CListBodyUI::RemoveAt(int index, bool doNotDestroy) {
    if (source_) return false;
    CControlUI* row = GetItemAt(index);
    shown_.erase(std::remove(shown_.begin(), shown_.end(), row), shown_.end());
    if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
    measured_ = false;
    return true;
}

void CListBodyUI::RemoveAll() {
    if (source_) {
        RemoveAllRows();
        return;
    }
    shown_.clear();
    if (manager_ && items_.size() >= kRowsDestroyedAtOnce &&
        manager_->SetTimer(this, kDestroyClearedTimer, kDestroyClearedMs)) {
        // The body's children are its rows and its scroll bars.
        manager_->ReapSubtrees([this](const CControlUI* control) {
            return control->GetParent() == this && control != GetVerticalScrollBar() &&
                   control != GetHorizontalScrollBar();
        });
        if (cleared_.empty()) {
            cleared_.swap(items_);
        } else {
            for (auto& row : items_) cleared_.push_back(std::move(row));
            items_.clear();
        }
        NeedUpdate();
    } else {
        CVerticalLayoutUI::RemoveAll();
    }
    measured_ = false;
    SetScrollPos(SIZE{0, 0});
}

void CListBodyUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.wParam == kDestroyClearedTimer) {
        DestroySliceOfClearedRows();
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListBodyUI::DestroySliceOfClearedRows() {
    const auto start = std::chrono::steady_clock::now();
    while (!cleared_.empty() && std::chrono::steady_clock::now() - start < kDestroySlice) {
        for (int i = 0; i < 8 && !cleared_.empty(); ++i) cleared_.pop_back();
    }
    if (cleared_.empty() && manager_) manager_->KillTimer(this, kDestroyClearedTimer);
}

int CListBodyUI::GetRowHeight() const { return Px(rowHeight_); }

int CListBodyUI::RowStep() const { return Px(rowHeight_) + GetChildPadding(); }

void CListBodyUI::Measure() {
    // Sizes are read in pixels of the manager's DPI: a new DPI measures every row again.
    const int dpi = manager_ ? manager_->GetDpi() : 96;
    if (measured_ && measuredDpi_ == dpi) return;
    measuredDpi_ = dpi;
    if (source_) {
        // Only the end is kept: every row's top is its index times the row's step.
        offsets_.assign(1, rowCount_ > 0 ? rowCount_ * RowStep() - GetChildPadding() : 0);
        widest_ = 0;
        measured_ = true;
        return;
    }
    size_t count = items_.size();
    offsets_.resize(count + 1);
    int top = 0;
    widest_ = 0;
    for (size_t i = 0; i < count; ++i) {
        offsets_[i] = top;
        CControlUI* row = items_[i].get();
        int height = RowHeight(row);
        top += height;
        if (height > 0 && i + 1 < count) top += GetChildPadding();
        widest_ = std::max(widest_, RowWidth(row));
    }
    offsets_[count] = top;
    measured_ = true;
}

void CListBodyUI::MeasureAppended() {
    const size_t last = items_.size() - 1;
    int top = offsets_.back();
    if (last > 0 && RowHeight(items_[last - 1].get()) > 0) top += GetChildPadding();
    CControlUI* row = items_[last].get();
    offsets_.back() = top;
    offsets_.push_back(top + RowHeight(row));
    widest_ = std::max(widest_, RowWidth(row));
}

int CListBodyUI::RowTop(int index) {
    Measure();
    if (source_) return std::max(0, std::min(index, rowCount_)) * RowStep();
    index = std::max(0, std::min(index, static_cast<int>(items_.size())));
    return offsets_[static_cast<size_t>(index)];
}

int CListBodyUI::RowAt(int y) {
    Measure();
    if (source_) {
        if (rowCount_ == 0 || y < 0 || y >= offsets_.back()) return -1;
        return std::min(rowCount_ - 1, y / RowStep());
    }
    if (items_.empty() || y < 0 || y >= offsets_.back()) return -1;
    auto after = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return static_cast<int>(after - offsets_.begin()) - 1;
}

int CListBodyUI::GetScrollLineSize() const {
    // One wheel notch moves about a third of a typical row.
    if (source_) return std::max(8, std::min(kDefaultLine, GetRowHeight() / 3 + 1));
    if (items_.empty()) return kDefaultLine;
    return std::max(8, std::min(kDefaultLine, RowHeight(items_.front().get()) / 3 + 1));
}

void CListBodyUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    CControlUI::DoSetPos(rc, needInvalidate);
    Measure();
    ProcessScrollBar(widest_, offsets_.back());
    // The bars may have taken room; clamp the position to the new range.
    SIZE pos = GetScrollPos();
    if (topRowAfterLayout_ >= 0) {
        pos.cy = RowTop(topRowAfterLayout_);
        topRowAfterLayout_ = -1;
    }
    if (CScrollBarUI* bar = GetVerticalScrollBar()) bar->SetScrollPos(pos.cy);
    if (CScrollBarUI* bar = GetHorizontalScrollBar()) bar->SetScrollPos(pos.cx);
    PlaceShownRows();
}

void CListBodyUI::SetScrollPos(SIZE pos) {
    SIZE old = GetScrollPos();
    if (CScrollBarUI* bar = GetVerticalScrollBar()) bar->SetScrollPos(pos.cy);
    if (CScrollBarUI* bar = GetHorizontalScrollBar()) bar->SetScrollPos(pos.cx);
    SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy) return;
    PlaceShownRows();
    Invalidate();
}

void CListBodyUI::PlaceShownRows() {
    Measure();
    if (source_) {
        PlaceSourceRows();
        return;
    }
    RECT content = ContentRect();
    SIZE scroll = GetScrollPos();
    int viewTop = scroll.cy;
    int viewBottom = scroll.cy + (content.bottom - content.top);
    int width = std::max<int>(content.right - content.left, widest_);
    std::vector<CControlUI*> now;
    if (!items_.empty() && viewBottom > viewTop) {
        int first = std::max(0, RowAt(viewTop));
        auto end = std::lower_bound(offsets_.begin(), offsets_.end(), viewBottom);
        int last = std::min(static_cast<int>(items_.size()), static_cast<int>(end - offsets_.begin()));
        for (int i = first; i < last; ++i) {
            CControlUI* row = items_[static_cast<size_t>(i)].get();
            int height = RowHeight(row);
            if (height == 0) continue;
            RECT padding = row->GetPadding();
            LONG top = content.top + offsets_[static_cast<size_t>(i)] - scroll.cy + padding.top;
            LONG left = content.left - scroll.cx + padding.left;
            row->SetPos(RECT{left, top, left + width - padding.left - padding.right,
                             top + height - padding.top - padding.bottom},
                        false);
            now.push_back(row);
        }
    }
    for (CControlUI* row : shown_) {
        if (std::find(now.begin(), now.end(), row) == now.end()) row->SetPos(RECT{}, false);
    }
    shown_.swap(now);
}

CControlUI* CListBodyUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    if (!(flags & UIFIND_HITTEST)) return CVerticalLayoutUI::FindControl(proc, data, flags);
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    POINT pt = *static_cast<POINT*>(data);
    if (!PtInRect(&rcItem_, pt)) return nullptr;
    for (CScrollBarUI* bar : {GetVerticalScrollBar(), GetHorizontalScrollBar()}) {
        if (!bar) continue;
        if (CControlUI* found = bar->FindControl(proc, data, flags)) return found;
    }
    RECT content = ContentRect();
    if (mouseChildEnabled_ && PtInRect(&content, pt)) {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControl(proc, data, flags)) return found;
        }
    }
    return CControlUI::FindControl(proc, data, flags);
}

void CListBodyUI::DoPaint(HDC dc, const RECT& paint) {
    if (!IntersectRect(&paintRect_, &paint, &rcItem_)) return;
    RECT clip = paintRect_;
    CControlUI::DoPaint(dc, clip);
    RECT content = ContentRect();
    RECT inside;
    if (IntersectRect(&inside, &clip, &content)) {
        skinui::ScopedDCState state(dc);
        IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
        for (CControlUI* row : shown_) row->DoPaint(dc, inside);
    }
    PaintScrollBars(dc, clip);
}

// Rows from a source.

void CListBodyUI::SetRowSource(IListRowSource* source, int rowHeight) {
    if (RowCount() > 0 || !items_.empty()) return;
    source_ = source;
    rowHeight_ = std::max(1, rowHeight);
    rowCount_ = 0;
    measured_ = false;
    NeedUpdate();
}

void CListBodyUI::SetRowHeight(int rowHeight) {
    rowHeight = std::max(1, rowHeight);
    if (!source_ || rowHeight == rowHeight_) return;
    // The row in view at the top stays there.
    topRowAfterLayout_ = std::max(0, RowAt(static_cast<int>(GetScrollPos().cy)));
    rowHeight_ = rowHeight;
    shown_.clear();
    CVerticalLayoutUI::RemoveAll();
    measured_ = false;
    NeedUpdate();
}

CListContainerElementUI* CListBodyUI::RowControlAt(size_t slot) const {
    return static_cast<CListContainerElementUI*>(items_[slot].get());
}

void CListBodyUI::Bind(CListContainerElementUI* row, int index) {
    row->SetIndex(index);
    source_->BindRow(row, index);
    row->SetSelectedState(index >= 0 && owner_->IsItemSelected(index));
    row->SetHotState(index >= 0 && index == owner_->GetHotItem());
}

void CListBodyUI::RebindFrom(int index) {
    // A control stays where it is and shows the row now at its place, or none past the end.
    for (size_t slot = 0; slot < items_.size(); ++slot) {
        CListContainerElementUI* row = RowControlAt(slot);
        const int shows = row->GetIndex();
        if (shows >= index) Bind(row, shows < rowCount_ ? shows : -1);
    }
}

CListContainerElementUI* CListBodyUI::MakeRowControl() {
    CListContainerElementUI* row = source_->CreateRow();
    if (!row) return nullptr;
    row->SetOwner(owner_);
    row->SetIndex(-1);
    row->SetFixedHeight(rowHeight_);
    // Straight into the children: the body's own AddAt counts rows instead.
    if (!CVerticalLayoutUI::AddAt(row, static_cast<int>(items_.size()))) return nullptr;
    row->SetPos(RECT{}, false);
    return row;
}

void CListBodyUI::InsertRows(int index, int count) {
    if (!source_ || count <= 0 || index < 0 || index > rowCount_) return;
    rowCount_ += count;
    RebindFrom(index);
    measured_ = false;
    NeedUpdate();
}

void CListBodyUI::RemoveRow(int index) {
    if (!source_ || index < 0 || index >= rowCount_) return;
    --rowCount_;
    RebindFrom(index);
    measured_ = false;
    NeedUpdate();
}

void CListBodyUI::RemoveAllRows() {
    rowCount_ = 0;
    RebindFrom(0);
    measured_ = false;
    SetScrollPos(SIZE{0, 0});
    NeedUpdate();
}

void CListBodyUI::RebindRows() {
    for (size_t slot = 0; slot < items_.size(); ++slot) {
        CListContainerElementUI* row = RowControlAt(slot);
        if (row->GetIndex() >= 0) Bind(row, row->GetIndex());
    }
}

void CListBodyUI::RefreshRowStates() {
    for (size_t slot = 0; slot < items_.size(); ++slot) {
        CListContainerElementUI* row = RowControlAt(slot);
        const int index = row->GetIndex();
        row->SetSelectedState(index >= 0 && owner_->IsItemSelected(index));
        row->SetHotState(index >= 0 && index == owner_->GetHotItem());
    }
}

CListContainerElementUI* CListBodyUI::RowControl(int index) {
    if (!source_ || index < 0 || index >= rowCount_) return nullptr;
    CListContainerElementUI* spare = nullptr;
    for (size_t slot = 0; slot < items_.size(); ++slot) {
        CListContainerElementUI* row = RowControlAt(slot);
        if (row->GetIndex() == index) return row;
        if (!spare && std::find(shown_.begin(), shown_.end(), row) == shown_.end()) spare = row;
    }
    if (!spare) spare = MakeRowControl();
    if (spare) Bind(spare, index);
    return spare;
}

void CListBodyUI::PlaceSourceRows() {
    RECT content = ContentRect();
    SIZE scroll = GetScrollPos();
    const int step = RowStep();
    const int height = GetRowHeight();
    const int viewHeight = content.bottom - content.top;
    int first = 0, last = 0;  // the rows in view: [first, last)
    if (rowCount_ > 0 && viewHeight > 0) {
        first = std::min(rowCount_, std::max(0, static_cast<int>(scroll.cy) / step));
        last = std::min(rowCount_, (static_cast<int>(scroll.cy) + viewHeight + step - 1) / step);
    }
    // Controls that show a row in view keep it; the others are free to show another.
    std::vector<CListContainerElementUI*> byRow(static_cast<size_t>(last - first), nullptr);
    std::vector<CListContainerElementUI*> free;
    for (size_t slot = 0; slot < items_.size(); ++slot) {
        CListContainerElementUI* row = RowControlAt(slot);
        const int index = row->GetIndex();
        if (index >= first && index < last && !byRow[static_cast<size_t>(index - first)]) {
            byRow[static_cast<size_t>(index - first)] = row;
        } else {
            free.push_back(row);
        }
    }
    std::vector<CControlUI*> now;
    const int width = std::max<int>(0, content.right - content.left);
    for (int index = first; index < last; ++index) {
        CListContainerElementUI*& row = byRow[static_cast<size_t>(index - first)];
        if (!row) {
            if (!free.empty()) {
                row = free.back();
                free.pop_back();
            } else {
                row = MakeRowControl();
                if (!row) continue;
            }
            Bind(row, index);
        }
        const LONG top = content.top + index * step - scroll.cy;
        const LONG left = content.left - scroll.cx;
        row->SetPos(RECT{left, top, left + width, top + height}, false);
        now.push_back(row);
    }
    // A free control keeps what it shows (a spare asked for by index), only out of sight.
    for (CListContainerElementUI* row : free) row->SetPos(RECT{}, false);
    shown_.swap(now);
}
