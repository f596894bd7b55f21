// A list row: clicks select it, the mouse makes it hot, and it paints the list's colours
// for its state behind its children and the focus cue while it is its list's current row.
#include <cstring>
#include <memory>

#include "GdiObjects.h"
#include "ListUI.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"

const char* CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(const char* name) {
    if (std::strcmp(name, "ListContainerElement") == 0 || std::strcmp(name, "ListItem") == 0) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

UINT CListContainerElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

bool CListContainerElementUI::Select(bool select) {
    if (!owner_) return false;
    if (!select) return owner_->GetCurSel() == index_ ? owner_->SelectItem(-1) : true;
    return owner_->SelectItem(index_, true);
}

void CListContainerElementUI::SetSelectedState(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    Invalidate();
}

void CListContainerElementUI::SetHotState(bool hot) {
    if (hot_ == hot) return;
    hot_ = hot;
    Invalidate();
}

DWORD CListContainerElementUI::GetItemTextColor() const {
    if (!owner_) return 0;
    const TListInfoUI* info = owner_->GetListInfo();
    if (!IsEnabled() && info->dwDisabledTextColor != 0) return info->dwDisabledTextColor;
    if (selected_ && info->dwSelectedTextColor != 0) return info->dwSelectedTextColor;
    if (hot_ && info->dwHotTextColor != 0) return info->dwHotTextColor;
    return info->dwTextColor;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK: {
            if (!IsEnabled()) return;
            CListUI* owner = owner_;
            int index = index_;
            std::weak_ptr<void> alive = GetLifeToken();
            if (manager_) manager_->SendNotify(this, "itemclick");
            // The receiver may have removed this row or refilled the list.
            if (alive.expired() || !owner || owner->GetItemAt(index) != this) return;
            // The keys held with the button come with the mouse message.
            owner->ClickItem(index, static_cast<UINT>(event.wParam) & (MK_CONTROL | MK_SHIFT));
            return;
        }
        case UIEVENT_RBUTTONDOWN:
            // The menu comes with the button's release (the context menu event, which goes on
            // to the list); the row it is for becomes the selection unless it is in it.
            if (IsEnabled() && owner_) owner_->SelectForMenu(index_);
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled() && owner_) owner_->SetHotItem(index_);
            return;
        case UIEVENT_MOUSELEAVE:
            // Moving onto one of the row's own children is no leave.
            if (owner_ && !PtInRect(&rcItem_, event.ptMouse) && owner_->GetHotItem() == index_) {
                owner_->SetHotItem(-1);
            }
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        default:
            CHorizontalLayoutUI::DoEvent(event);
    }
}

void CListContainerElementUI::PaintBkColor(HDC dc) {
    DWORD color = GetBkColor();
    if (owner_) {
        const TListInfoUI* info = owner_->GetListInfo();
        if (info->dwBkColor != 0) color = info->dwBkColor;
        if (!IsEnabled() && info->dwDisabledBkColor != 0) {
            color = info->dwDisabledBkColor;
        } else if (selected_ && info->dwSelectedBkColor != 0) {
            color = info->dwSelectedBkColor;
        } else if (hot_ && info->dwHotBkColor != 0) {
            color = info->dwHotBkColor;
        }
    }
    CRenderEngine::DrawFill(dc, rcItem_, GetBorderRound(), color);
}

void CListContainerElementUI::DoPaint(HDC dc, const RECT& paint) {
    CHorizontalLayoutUI::DoPaint(dc, paint);
    if (!owner_ || !owner_->IsFocused() || owner_->GetCurSel() != index_ || index_ < 0) return;
    // The keyboard's place: a thin frame inside the current row, over its children.
    RECT inside;
    if (!IntersectRect(&inside, &paint, &rcItem_)) return;
    skinui::ScopedDCState state(dc);
    IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
    RECT frame = rcItem_;
    InflateRect(&frame, -Px(1), -Px(1));
    CRenderEngine::DrawBorder(dc, frame, Px(1), GetBorderRound(), kListFocusCueColor);
}
