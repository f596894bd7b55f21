// Child ownership, hit testing, painting and scrolling common to all layouts, and the one
// arranging routine the vertical and horizontal layouts share.
#include "ContainerUI.h"

#include <algorithm>
#include <cstring>

#include "PaintManagerUI.h"
#include "ScrollBarUI.h"

// Keeps an ordered list of owned child controls and carries layout, painting, hit tests,
// visibility and manager changes down to them. A change to the list or the spacing calls
// NeedUpdate, and layout then runs through DoSetPos, which stores the rectangle and places
// children inside ContentRect. For line layouts ArrangeAsLine places the children, lets
// ProcessScrollBar decide on the bars, and arranges once more if a bar came or went. The bars sit
// outside items_ and hold the scroll position themselves, so scrolling moves the bars and runs
// DoSetPos again on the same rectangle.
CContainerUI::CContainerUI() = default;

// Children go first: their destructors may still ask this container about themselves.
CContainerUI::~CContainerUI() { items_.clear(); }

const char* CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Container") == 0) return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int CContainerUI::GetItemIndex(CControlUI* control) const { return IndexOf(control); }

// The container's own children: lists override the public queries to mean their rows.
int CContainerUI::IndexOf(CControlUI* control) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == control) return static_cast<int>(i);
    }
    return -1;
}

// The index is where the control ends up. Moving A to 2 in A B C D leaves B C D after the erase
// and B C A D after the insert. The last index inserts at the end of the shortened list, which is
// still valid.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    int from = IndexOf(control);
    if (from < 0 || index < 0 || index >= static_cast<int>(items_.size())) return false;
    std::unique_ptr<CControlUI> moved = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + index, std::move(moved));
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, static_cast<int>(items_.size())); }

// On success the container will delete the control, so it must have no other owner. On false, for
// a null control or an index outside 0 to the current count, the caller keeps it.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > static_cast<int>(items_.size())) return false;
    items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(control));
    if (manager_) {
        manager_->InitControls(control, this);
    } else {
        control->SetManager(nullptr, this, false);
    }
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = IndexOf(control);
    if (index < 0) return false;
    // The qualified call bypasses overrides of RemoveAt, because this index comes from IndexOf and
    // counts the container's own children.
    return CContainerUI::RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    // The control leaves the list before it is destroyed. A destroyed control reports to the
    // manager from ~CControlUI; one handed back skips that destructor, so ReapObjects is called
    // for it here before release gives up ownership.
    std::unique_ptr<CControlUI> removed = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    NeedUpdate();
    if (doNotDestroy) {
        if (manager_) manager_->ReapObjects(removed.get());
        removed.release();
    }
    return true;
}

void CContainerUI::RemoveAll() {
    // Destroyed from the back: cheaper, and no child sees its later siblings gone first.
    while (!items_.empty()) items_.pop_back();
    NeedUpdate();
}

void CContainerUI::SetInset(RECT inset) {
    inset_ = inset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    childPadding_ = padding;
    NeedUpdate();
}

void CContainerUI::SetMouseChildEnabled(bool enabled) { mouseChildEnabled_ = enabled; }

namespace {

CControlUI* CALLBACK MatchName(CControlUI* control, LPVOID data) {
    return control->GetName() == *static_cast<const std::string*>(data) ? control : nullptr;
}

}  // namespace

// Works before the control has a manager too: rows are filled in before they are inserted.
CControlUI* CContainerUI::FindSubControl(const std::string& name) {
    return FindControl(MatchName, const_cast<std::string*>(&name), UIFIND_ALL | UIFIND_ME_FIRST);
}

void CContainerUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Children receive the resulting IsVisible() instead of the argument, and their own visible
    // flag stays as it was.
    for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Worked out before the base call, which overwrites manager_. Bars are restyled only when the
    // manager really changes, and before the bar's own SetManager, so the attributes are in place
    // when its initialisation runs.
    bool gotManager = manager && manager != manager_;
    CControlUI::SetManager(manager, parent, init);
    for (auto& item : items_) item->SetManager(manager, this, init);
    if (vScroll_) {
        if (gotManager) StyleScrollBar(*vScroll_, false);
        vScroll_->SetManager(manager, this, init);
    }
    if (hScroll_) {
        if (gotManager) StyleScrollBar(*hScroll_, true);
        hScroll_->SetManager(manager, this, init);
    }
}

void CContainerUI::StyleScrollBar(CScrollBarUI& bar, bool horizontal) {
    if (manager_) {
        if (const std::string* defaults = manager_->GetDefaultAttributeList(horizontal ? "HScrollBar" : "VScrollBar")) {
            bar.ApplyAttributeList(*defaults);
        }
    }
    const std::string& own = horizontal ? hScrollStyle_ : vScrollStyle_;
    if (!own.empty()) bar.ApplyAttributeList(own);
}

// Stops at the first match. The container's mouseEnabled_ is tested in CControlUI::FindControl and
// not here, so a container that ignores the mouse still lets its children be hit. Bars come before
// children, and mouseChildEnabled_ does not affect them.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if ((flags & UIFIND_HITTEST) && !PtInRect(&rcItem_, *static_cast<POINT*>(data))) return nullptr;
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) return found;
    }
    for (CScrollBarUI* bar : {vScroll_.get(), hScroll_.get()}) {
        if (!bar) continue;
        if (CControlUI* found = bar->FindControl(proc, data, flags)) return found;
    }
    if (!(flags & UIFIND_HITTEST) || mouseChildEnabled_) {
        RECT content = ContentRect();
        bool hitTest = (flags & UIFIND_HITTEST) != 0;
        auto visit = [&](CControlUI* child) -> CControlUI* {
            // A child scrolled out of the inside cannot be hit, except floating ones.
            if (hitTest && !child->IsFloat() && !PtInRect(&content, *static_cast<POINT*>(data))) return nullptr;
            return child->FindControl(proc, data, flags);
        };
        if (flags & UIFIND_TOP_FIRST) {
            for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
                if (CControlUI* found = visit(it->get())) return found;
            }
        } else {
            for (auto& item : items_) {
                if (CControlUI* found = visit(item.get())) return found;
            }
        }
    }
    if (flags & UIFIND_ME_FIRST) return nullptr;
    return CControlUI::FindControl(proc, data, flags);
}

RECT CContainerUI::ContentRect() const {
    const RECT inset = GetInset();
    RECT rc = {rcItem_.left + inset.left, rcItem_.top + inset.top, rcItem_.right - inset.right,
               rcItem_.bottom - inset.bottom};
    if (vScroll_ && vScroll_->IsVisible()) rc.right -= vScroll_->GetFixedWidth();
    if (hScroll_ && hScroll_->IsVisible()) rc.bottom -= hScroll_->GetFixedHeight();
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

// Ordinary children are clipped to the content rectangle, so scrolled ones do not run over the
// inset or the bars. Floating ones follow within the whole item, which puts them on top, even if
// the paint area misses the content.
void CContainerUI::PaintChildren(HDC dc, const RECT& paint) {
    RECT content = ContentRect();
    RECT inside;
    if (IntersectRect(&inside, &paint, &content)) {
        skinui::ScopedDCState state(dc);
        IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
        for (auto& item : items_) {
            if (item->IsVisible() && !item->IsFloat()) item->DoPaint(dc, inside);
        }
    }
    RECT whole;
    if (!IntersectRect(&whole, &paint, &rcItem_)) return;
    for (auto& item : items_) {
        if (item->IsVisible() && item->IsFloat()) item->DoPaint(dc, whole);
    }
}

void CContainerUI::DoPaint(HDC dc, const RECT& paint) {
    if (!IntersectRect(&paintRect_, &paint, &rcItem_)) return;
    // A copy is needed because the base DoPaint writes paintRect_ again while reading the
    // rectangle it was given by reference.
    RECT clip = paintRect_;
    CControlUI::DoPaint(dc, clip);
    PaintChildren(dc, clip);
    PaintScrollBars(dc, clip);
}

void CContainerUI::PaintScrollBars(HDC dc, const RECT& paint) {
    for (CScrollBarUI* bar : {vScroll_.get(), hScroll_.get()}) {
        if (bar && bar->IsVisible()) bar->DoPaint(dc, paint);
    }
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && vScroll_ && vScroll_->IsVisible() && vScroll_->IsEnabled()) {
        int delta = GET_WHEEL_DELTA_WPARAM(event.wParam);
        SIZE pos = GetScrollPos();
        // Multiplying before dividing keeps partial notches. With a line size of 30, a notch of
        // 120 gives 120 * 30 * 3 / 120 = 90 pixels up, and a delta of 40 gives 30. Without a
        // usable vertical bar the event climbs to the parent, so an outer container can scroll
        // instead.
        pos.cy -= delta * GetScrollLineSize() * 3 / WHEEL_DELTA;
        SetScrollPos(pos);
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(const char* name, const char* value) {
    std::string key = name;
    if (key == "inset") {
        SetInset(ParseRectValue(value));
    } else if (key == "childpadding") {
        SetChildPadding(static_cast<int>(std::strtol(value, nullptr, 10)));
    } else if (key == "mousechild") {
        SetMouseChildEnabled(std::strcmp(value, "true") == 0);
    } else if (key == "vscrollbar") {
        EnableScrollBar(std::strcmp(value, "true") == 0, hScroll_ != nullptr);
    } else if (key == "hscrollbar") {
        EnableScrollBar(vScroll_ != nullptr, std::strcmp(value, "true") == 0);
    } else if (key == "vscrollbarstyle") {
        // The style is stored as well as applied: if it is set before the bar exists,
        // StyleScrollBar uses it when EnableScrollBar creates the bar, so the order of the two
        // attributes does not matter.
        vScrollStyle_ = value;
        if (vScroll_) vScroll_->ApplyAttributeList(vScrollStyle_);
    } else if (key == "hscrollbarstyle") {
        hScrollStyle_ = value;
        if (hScroll_) hScroll_->ApplyAttributeList(hScrollStyle_);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

SIZE CContainerUI::GetScrollPos() const {
    return SIZE{hScroll_ ? hScroll_->GetScrollPos() : 0, vScroll_ ? vScroll_->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const {
    return SIZE{hScroll_ ? hScroll_->GetScrollRange() : 0, vScroll_ ? vScroll_->GetScrollRange() : 0};
}

// The position is read back from the bars, and layout is skipped when they did not move. DoSetPos
// is called directly with the unchanged rectangle, so OnSize, which SetPos raises, does not fire
// for a scroll.
void CContainerUI::SetScrollPos(SIZE pos) {
    SIZE old = GetScrollPos();
    if (vScroll_) vScroll_->SetScrollPos(pos.cy);
    if (hScroll_) hScroll_->SetScrollPos(pos.cx);
    SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy) return;
    DoSetPos(rcItem_, false);
    Invalidate();
}

void CContainerUI::LineUp() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy - GetScrollLineSize()}); }

void CContainerUI::LineDown() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy + GetScrollLineSize()}); }

void CContainerUI::PageUp() {
    RECT content = ContentRect();
    SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy - (content.bottom - content.top)});
}

void CContainerUI::PageDown() {
    RECT content = ContentRect();
    SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy + (content.bottom - content.top)});
}

void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    auto make = [this](std::unique_ptr<CScrollBarUI>& bar, bool enable, bool horizontal) {
        if (enable && !bar) {
            bar = std::make_unique<CScrollBarUI>();
            bar->SetHorizontal(horizontal);
            bar->SetOwner(this);
            bar->SetVisible(false);
            StyleScrollBar(*bar, horizontal);
            bar->SetManager(manager_, this, manager_ != nullptr);
        } else if (!enable && bar) {
            bar.reset();
        }
    };
    make(vScroll_, enableVertical, false);
    make(hScroll_, enableHorizontal, true);
    NeedUpdate();
}

bool CContainerUI::ProcessScrollBar(int cxRequired, int cyRequired) {
    const RECT inset = GetInset();
    RECT inside = {rcItem_.left + inset.left, rcItem_.top + inset.top, rcItem_.right - inset.right,
                   rcItem_.bottom - inset.bottom};
    bool changed = false;
    int vWidth = vScroll_ ? vScroll_->GetFixedWidth() : 0;
    int hHeight = hScroll_ ? hScroll_->GetFixedHeight() : 0;
    // A bar that shows takes room from the other direction, so each is decided knowing
    // whether the other is there.
    bool needH = hScroll_ && cxRequired > inside.right - inside.left;
    bool needV = vScroll_ && cyRequired > inside.bottom - inside.top - (needH ? hHeight : 0);
    needH = hScroll_ && cxRequired > inside.right - inside.left - (needV ? vWidth : 0);
    auto update = [&](CScrollBarUI* bar, bool need, int required, int available, RECT at) {
        if (!bar) return;
        if (bar->IsVisible() != need) {
            bar->SetVisible(need);
            changed = true;
        }
        bar->SetScrollRange(need ? std::max(0, required - available) : 0);
        if (!need) bar->SetScrollPos(0);
        if (need) bar->SetPos(at, false);
    };
    int width = inside.right - inside.left - (needV ? vWidth : 0);
    int height = inside.bottom - inside.top - (needH ? hHeight : 0);
    update(vScroll_.get(), needV, cyRequired, height,
           RECT{inside.right - vWidth, inside.top, inside.right, inside.bottom - (needH ? hHeight : 0)});
    update(hScroll_.get(), needH, cxRequired, width,
           RECT{inside.left, inside.bottom - hHeight, inside.right - (needV ? vWidth : 0), inside.bottom});
    return changed;
}

// The offset counts from the item's corner, not from the content rectangle, and ignores the scroll
// position, so floating children stay put while the others scroll.
void CContainerUI::PlaceFloat(CControlUI* child) {
    SIZE xy = child->GetFixedXY();
    RECT rc = {rcItem_.left + xy.cx, rcItem_.top + xy.cy, rcItem_.left + xy.cx + child->GetFixedWidth(),
               rcItem_.top + xy.cy + child->GetFixedHeight()};
    child->SetPos(rc, false);
}

// Visible ordinary children share the same full content rectangle; hidden ones keep their old one.
// The base call comes first because ContentRect works from rcItem_.
void CContainerUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    CControlUI::DoSetPos(rc, needInvalidate);
    RECT content = ContentRect();
    for (auto& item : items_) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            PlaceFloat(item.get());
        } else {
            item->SetPos(content, false);
        }
    }
}

void CContainerUI::ArrangeAsLine(const RECT& rc, bool vertical, bool needInvalidate) {
    // rcItem_ has to be stored before ContentRect is asked. A bar that came or went changes the
    // room, hence the second pass; ProcessScrollBar is not asked again, which keeps the bars from
    // flipping back and forth.
    CControlUI::DoSetPos(rc, needInvalidate);
    SIZE needed = ArrangeLine(ContentRect(), vertical);
    if (ProcessScrollBar(needed.cx, needed.cy)) ArrangeLine(ContentRect(), vertical);
}

namespace {

// Main and cross axis access, so that one routine serves both directions.
struct Axis {
    bool vertical;
    LONG& Main(SIZE& s) const { return vertical ? s.cy : s.cx; }
    LONG& Cross(SIZE& s) const { return vertical ? s.cx : s.cy; }
    LONG Start(const RECT& r) const { return vertical ? r.top : r.left; }
    LONG End(const RECT& r) const { return vertical ? r.bottom : r.right; }
    LONG CrossStart(const RECT& r) const { return vertical ? r.left : r.top; }
    LONG CrossEnd(const RECT& r) const { return vertical ? r.right : r.bottom; }
    int MinMain(const CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
    int MaxMain(const CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
    int MinCross(const CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
    int MaxCross(const CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
    RECT Make(LONG main0, LONG main1, LONG cross0, LONG cross1) const {
        return vertical ? RECT{cross0, main0, cross1, main1} : RECT{main0, cross0, main1, cross1};
    }
};

// The lower bound wins when the two conflict: Clamp(50, 80, 60) raises the upper bound to 80 and
// returns 80.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, std::max(low, high))); }

}  // namespace

SIZE CContainerUI::ArrangeLine(RECT rc, bool vertical) {
    Axis axis{vertical};
    SIZE available = {rc.right - rc.left, rc.bottom - rc.top};
    struct Slot {
        CControlUI* control;
        SIZE size;
        bool stretch;
        RECT padding;
    };
    std::vector<Slot> slots;
    int fixedTotal = 0;
    for (auto& item : items_) {
        CControlUI* child = item.get();
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) continue;
        Slot slot{child, child->EstimateSize(available), false, child->GetPadding()};
        slot.stretch = axis.Main(slot.size) == 0;
        if (!slot.stretch) {
            axis.Main(slot.size) = Clamp(axis.Main(slot.size), axis.MinMain(child), axis.MaxMain(child));
            fixedTotal += axis.Main(slot.size);
        }
        fixedTotal += vertical ? slot.padding.top + slot.padding.bottom : slot.padding.left + slot.padding.right;
        slots.push_back(slot);
    }
    const int childPadding = GetChildPadding();
    if (!slots.empty()) fixedTotal += childPadding * static_cast<int>(slots.size() - 1);

    // Stretching children share what is left; one whose min or max binds takes that and
    // leaves the rest to the others.
    int stretchCount = 0;
    for (Slot& slot : slots) stretchCount += slot.stretch ? 1 : 0;
    int remaining = static_cast<int>(axis.Main(available)) - fixedTotal;
    bool settled = false;
    while (stretchCount > 0 && !settled) {
        settled = true;
        int share = std::max(0, remaining) / stretchCount;
        for (Slot& slot : slots) {
            if (!slot.stretch) continue;
            int bound = Clamp(share, axis.MinMain(slot.control), axis.MaxMain(slot.control));
            if (bound != share) {
                slot.stretch = false;
                axis.Main(slot.size) = bound;
                remaining -= bound;
                --stretchCount;
                settled = false;
            }
        }
    }
    int share = stretchCount > 0 ? std::max(0, remaining) / stretchCount : 0;
    int leftover = stretchCount > 0 ? std::max(0, remaining) - share * stretchCount : 0;

    SIZE scroll = GetScrollPos();
    LONG position = axis.Start(rc) - axis.Main(scroll);
    LONG crossOrigin = axis.CrossStart(rc) - axis.Cross(scroll);
    LONG crossLength = axis.CrossEnd(rc) - axis.CrossStart(rc);
    SIZE needed = {};
    int stretched = 0;
    for (Slot& slot : slots) {
        LONG before = vertical ? slot.padding.top : slot.padding.left;
        LONG after = vertical ? slot.padding.bottom : slot.padding.right;
        LONG crossBefore = vertical ? slot.padding.left : slot.padding.top;
        LONG crossAfter = vertical ? slot.padding.right : slot.padding.bottom;
        LONG length = axis.Main(slot.size);
        if (slot.stretch) {
            length = share + (++stretched == stretchCount ? leftover : 0);
        }
        LONG cross = axis.Cross(slot.size);
        if (cross == 0) cross = crossLength - crossBefore - crossAfter;
        cross = Clamp(cross, axis.MinCross(slot.control), axis.MaxCross(slot.control));
        RECT at = axis.Make(position + before, position + before + length, crossOrigin + crossBefore,
                            crossOrigin + crossBefore + cross);
        slot.control->SetPos(at, false);
        position += before + length + after + childPadding;
        axis.Cross(needed) = std::max<LONG>(axis.Cross(needed), crossBefore + axis.Cross(slot.size) + crossAfter);
    }
    if (!slots.empty()) axis.Main(needed) = position - childPadding - (axis.Start(rc) - axis.Main(scroll));
    for (auto& item : items_) {
        if (item->IsVisible() && item->IsFloat()) PlaceFloat(item.get());
    }
    return needed;
}
