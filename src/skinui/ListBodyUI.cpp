// The list body keeps the top of every row in one array and lays out, hit-tests and paints
// only the rows that meet the view. Rows scrolled out are parked at an empty rectangle, so
// that a change to one of them repaints nothing.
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
    CControlUI* row = GetItemAt(index);
    shown_.erase(std::remove(shown_.begin(), shown_.end(), row), shown_.end());
    if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
    measured_ = false;
    return true;
}

void CListBodyUI::RemoveAll() {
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

void CListBodyUI::Measure() {
    if (measured_) return;
    size_t count = items_.size();
    offsets_.resize(count + 1);
    int top = 0;
    widest_ = 0;
    for (size_t i = 0; i < count; ++i) {
        offsets_[i] = top;
        CControlUI* row = items_[i].get();
        int height = RowHeight(row);
        top += height;
        if (height > 0 && i + 1 < count) top += childPadding_;
        widest_ = std::max(widest_, RowWidth(row));
    }
    offsets_[count] = top;
    measured_ = true;
}

void CListBodyUI::MeasureAppended() {
    const size_t last = items_.size() - 1;
    int top = offsets_.back();
    if (last > 0 && RowHeight(items_[last - 1].get()) > 0) top += childPadding_;
    CControlUI* row = items_[last].get();
    offsets_.back() = top;
    offsets_.push_back(top + RowHeight(row));
    widest_ = std::max(widest_, RowWidth(row));
}

int CListBodyUI::RowTop(int index) {
    Measure();
    index = std::max(0, std::min(index, static_cast<int>(items_.size())));
    return offsets_[static_cast<size_t>(index)];
}

int CListBodyUI::RowAt(int y) {
    Measure();
    if (items_.empty() || y < 0 || y >= offsets_.back()) return -1;
    auto after = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return static_cast<int>(after - offsets_.begin()) - 1;
}

int CListBodyUI::GetScrollLineSize() const {
    // One wheel notch moves about a third of a typical row.
    if (items_.empty()) return kDefaultLine;
    return std::max(8, std::min(kDefaultLine, RowHeight(items_.front().get()) / 3 + 1));
}

void CListBodyUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    CControlUI::DoSetPos(rc, needInvalidate);
    Measure();
    ProcessScrollBar(widest_, offsets_.back());
    // The bars may have taken room; clamp the position to the new range.
    SIZE pos = GetScrollPos();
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
