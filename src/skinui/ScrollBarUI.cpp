// Scroll bar geometry, dragging and repeating, and painting by part and state. Without
// images the parts are drawn as plain flat shapes, so a bar never disappears for want of a
// style.
#include "ScrollBarUI.h"

#include <algorithm>
#include <cstring>

#include "ContainerUI.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"

namespace {

constexpr int kBarSize = 16;
constexpr int kMinThumb = 20;
constexpr UINT kRepeatTimer = 10;
constexpr UINT kRepeatElapse = 50;
// Ticks to wait before a held arrow starts repeating.
constexpr int kRepeatDelayTicks = 6;

}  // namespace

CScrollBarUI::CScrollBarUI() {
    SetFixedWidth(kBarSize);
    SetFixedHeight(0);
}

const char* CScrollBarUI::GetClass() const { return "ScrollBarUI"; }

void* CScrollBarUI::GetInterface(const char* name) {
    if (std::strcmp(name, "ScrollBar") == 0) return this;
    return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
    if (horizontal_ == horizontal) return;
    horizontal_ = horizontal;
    int size = horizontal ? GetFixedWidth() : GetFixedHeight();
    if (size == 0) size = kBarSize;
    SetFixedWidth(horizontal ? 0 : size);
    SetFixedHeight(horizontal ? size : 0);
}

void CScrollBarUI::SetScrollRange(int range) {
    range_ = std::max(0, range);
    position_ = std::min(position_, range_);
    DoSetPos(rcItem_, false);
}

void CScrollBarUI::SetScrollPos(int position) {
    position = std::max(0, std::min(position, range_));
    if (position == position_) return;
    position_ = position;
    DoSetPos(rcItem_, false);
    Invalidate();
}

int CScrollBarUI::TrackLength() const {
    if (horizontal_) return parts_[kButton2].rc.left - parts_[kButton1].rc.right;
    return parts_[kButton2].rc.top - parts_[kButton1].rc.bottom;
}

void CScrollBarUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    CControlUI::DoSetPos(rc, needInvalidate);
    int thickness = horizontal_ ? rc.bottom - rc.top : rc.right - rc.left;
    int length = horizontal_ ? rc.right - rc.left : rc.bottom - rc.top;
    int button = std::min(thickness, length / 2);
    auto along = [&](int from, int to) {
        return horizontal_ ? RECT{rc.left + from, rc.top, rc.left + to, rc.bottom}
                           : RECT{rc.left, rc.top + from, rc.right, rc.top + to};
    };
    parts_[kButton1].rc = parts_[kButton1].visible ? along(0, button) : along(0, 0);
    parts_[kButton2].rc = parts_[kButton2].visible ? along(length - button, length) : along(length, length);
    int trackStart = parts_[kButton1].visible ? button : 0;
    int track = TrackLength();
    int thumb = range_ > 0 ? std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * length /
                                                                   (range_ + length)))
                           : track;
    thumb = std::min(thumb, track);
    int offset = range_ > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * position_ / range_) : 0;
    parts_[kThumb].rc = along(trackStart + offset, trackStart + offset + thumb);
    parts_[kBack].rc = rc;
}

void CScrollBarUI::Scroll(int delta) {
    if (!owner_) {
        SetScrollPos(position_ + delta);
        return;
    }
    SIZE pos = owner_->GetScrollPos();
    (horizontal_ ? pos.cx : pos.cy) += delta;
    owner_->SetScrollPos(pos);
}

void CScrollBarUI::RepeatPushedAction() {
    int page = horizontal_ ? GetWidth() : GetHeight();
    if (pushedPart_ == kButton1) Scroll(-lineSize_);
    if (pushedPart_ == kButton2) Scroll(lineSize_);
    if (pushedPart_ == kBack) {
        // Paging stops once the thumb has reached the mouse.
        POINT pt = manager_ ? manager_->GetMousePos() : POINT{};
        const RECT& thumb = parts_[kThumb].rc;
        bool beforeThumb = horizontal_ ? pt.x < thumb.left : pt.y < thumb.top;
        bool afterThumb = horizontal_ ? pt.x >= thumb.right : pt.y >= thumb.bottom;
        if ((pageDirection_ < 0 && beforeThumb) || (pageDirection_ > 0 && afterThumb)) Scroll(pageDirection_ * page);
    }
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK: {
            if (!IsEnabled()) return;
            POINT pt = event.ptMouse;
            pushedPart_ = kBack;
            if (PtInRect(&parts_[kButton1].rc, pt)) pushedPart_ = kButton1;
            if (PtInRect(&parts_[kButton2].rc, pt)) pushedPart_ = kButton2;
            if (PtInRect(&parts_[kThumb].rc, pt)) pushedPart_ = kThumb;
            parts_[pushedPart_].state |= UISTATE_PUSHED;
            if (pushedPart_ == kThumb) {
                dragStart_ = pt;
                dragStartPosition_ = owner_ ? (horizontal_ ? owner_->GetScrollPos().cx : owner_->GetScrollPos().cy)
                                            : position_;
            } else {
                const RECT& thumb = parts_[kThumb].rc;
                pageDirection_ = (horizontal_ ? pt.x < thumb.left : pt.y < thumb.top) ? -1 : 1;
                RepeatPushedAction();
                repeatTicks_ = 0;
                if (manager_) manager_->SetTimer(this, kRepeatTimer, kRepeatElapse);
            }
            Invalidate();
            return;
        }
        case UIEVENT_BUTTONUP:
            if (manager_) manager_->KillTimer(this, kRepeatTimer);
            for (PartInfo& part : parts_) part.state &= ~UISTATE_PUSHED;
            pushedPart_ = kPartCount;
            Invalidate();
            return;
        case UIEVENT_MOUSEMOVE:
            if (pushedPart_ == kThumb && range_ > 0) {
                int moved = horizontal_ ? event.ptMouse.x - dragStart_.x : event.ptMouse.y - dragStart_.y;
                int room = TrackLength() - (horizontal_ ? parts_[kThumb].rc.right - parts_[kThumb].rc.left
                                                        : parts_[kThumb].rc.bottom - parts_[kThumb].rc.top);
                if (room <= 0) return;
                int target = dragStartPosition_ + static_cast<int>(static_cast<long long>(moved) * range_ / room);
                int current = owner_ ? (horizontal_ ? owner_->GetScrollPos().cx : owner_->GetScrollPos().cy)
                                     : position_;
                Scroll(target - current);
            }
            return;
        case UIEVENT_TIMER:
            if (event.wParam == kRepeatTimer && pushedPart_ != kPartCount && ++repeatTicks_ > kRepeatDelayTicks) {
                RepeatPushedAction();
            }
            return;
        case UIEVENT_MOUSEENTER:
            parts_[kBack].state |= UISTATE_HOT;
            Invalidate();
            return;
        case UIEVENT_MOUSELEAVE:
            parts_[kBack].state &= ~UISTATE_HOT;
            Invalidate();
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::SetAttribute(const char* name, const char* value) {
    static const struct {
        const char* prefix;
        Part part;
    } kParts[] = {{"button1", kButton1}, {"button2", kButton2}, {"thumb", kThumb}, {"rail", kRail}, {"bk", kBack}};
    static const struct {
        const char* suffix;
        State state;
    } kStates[] = {{"normalimage", kNormal}, {"hotimage", kHot}, {"pushedimage", kPushed}, {"disabledimage", kDisabled}};
    std::string key = name;
    for (const auto& part : kParts) {
        for (const auto& state : kStates) {
            if (key == std::string(part.prefix) + state.suffix) {
                parts_[part.part].images[state.state].Set(value);
                Invalidate();
                return;
            }
        }
    }
    if (key == "showbutton1" || key == "showbutton2") {
        parts_[key == "showbutton1" ? kButton1 : kButton2].visible = std::strcmp(value, "true") == 0;
    } else if (key == "linesize") {
        SetLineSize(static_cast<int>(std::strtol(value, nullptr, 10)));
    } else if (key == "range") {
        SetScrollRange(static_cast<int>(std::strtol(value, nullptr, 10)));
    } else if (key == "value") {
        SetScrollPos(static_cast<int>(std::strtol(value, nullptr, 10)));
    } else if (key == "hor") {
        SetHorizontal(std::strcmp(value, "true") == 0);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CScrollBarUI::PaintPart(HDC dc, Part part, const RECT& rc, UINT state, DWORD fallback) {
    const PartInfo& info = parts_[part];
    State which = !IsEnabled()                   ? kDisabled
                  : (state & UISTATE_PUSHED)     ? kPushed
                  : (state & UISTATE_HOT)        ? kHot
                                                 : kNormal;
    if (info.images[which].Draw(dc, manager_, rc, paintRect_)) return;
    if (info.images[kNormal].Draw(dc, manager_, rc, paintRect_)) return;
    if (fallback == 0) return;
    RECT inner = rc;
    InflateRect(&inner, horizontal_ ? 0 : -3, horizontal_ ? -3 : 0);
    CRenderEngine::DrawRoundColor(dc, inner, SIZE{3, 3}, fallback);
}

void CScrollBarUI::DoPaint(HDC dc, const RECT& paint) {
    if (!IntersectRect(&paintRect_, &paint, &rcItem_)) return;
    UINT barState = parts_[kBack].state;
    PaintPart(dc, kBack, rcItem_, barState, 0);
    if (parts_[kButton1].visible) PaintPart(dc, kButton1, parts_[kButton1].rc, parts_[kButton1].state | barState, 0);
    if (parts_[kButton2].visible) PaintPart(dc, kButton2, parts_[kButton2].rc, parts_[kButton2].state | barState, 0);
    if (range_ <= 0) return;
    UINT thumbState = parts_[kThumb].state | (barState & UISTATE_HOT);
    PaintPart(dc, kThumb, parts_[kThumb].rc, thumbState, (thumbState & UISTATE_PUSHED) ? 0xFF8A8F96 : 0xFFB4B9C0);
    PaintPart(dc, kRail, parts_[kThumb].rc, thumbState, 0);
}
