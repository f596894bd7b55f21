// The base control: attribute parsing, the layout and paint steps every control shares,
// and the routing of events up the tree.
#include "ControlUI.h"

#include <cstdlib>
#include <cstring>

#include "ListUI.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "SkinText.h"

namespace {

// Holds the state common to controls and turns a change into the work it needs. Setters that alter
// looks ask for a repaint, while those that alter size or place go through NeedParentUpdate, since
// the parent does the arranging. Layout comes back in through SetPos, which stores rcItem_, and
// DoPaint draws within it. Events enter at Event, pass the OnEvent handler, and climb from DoEvent
// to the parent unless consumed. Attribute strings reach the same setters through
// ApplyAttributeList and SetAttribute.
bool ParseBool(const char* value) { return std::strcmp(value, "true") == 0; }

int ParseInt(const char* value) { return static_cast<int>(std::strtol(value, nullptr, 10)); }

SIZE ParseSize(const char* value) {
    RECT rc = ParseRectValue(value);
    return SIZE{rc.left, rc.top};
}

}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    if (manager_) manager_->ReapObjects(this);
}

const char* CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(const char* name) {
    return std::strcmp(name, "Control") == 0 ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

void CControlUI::SetName(const std::string& name) {
    if (name_ == name) return;
    // The old entry must go while name_ still holds the name it was registered under.
    if (manager_) manager_->UnregisterName(this);
    name_ = name;
    if (manager_) manager_->RegisterName(this);
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // The old manager is told before manager_ is replaced. Registration runs only on a real change
    // and before DoInit. A repeated call with the same manager and init set runs DoInit and OnInit
    // again.
    if (manager_ && manager_ != manager) manager_->ReapObjects(this);
    bool changed = manager_ != manager;
    manager_ = manager;
    parent_ = parent;
    if (manager_ && changed) manager_->RegisterName(this);
    if (manager_ && init) {
        DoInit();
        OnInit(this);
    }
}

void CControlUI::SetText(const std::string& text) {
    if (text_ == text) return;
    text_ = text;
    wideTextValid_ = false;
    Invalidate();
}

const std::wstring& CControlUI::WideText() const {
    if (!wideTextValid_) {
        wideText_ = Utf8ToWide(text_);
        wideTextValid_ = true;
    }
    return wideText_;
}

void CControlUI::SetTextColor(DWORD color) {
    textColor_ = color;
    Invalidate();
}

void CControlUI::SetDisabledTextColor(DWORD color) {
    disabledTextColor_ = color;
    Invalidate();
}

void CControlUI::SetFont(int index) {
    font_ = index;
    Invalidate();
}

void CControlUI::SetTextStyle(UINT style) {
    textStyle_ = style;
    Invalidate();
}

void CControlUI::SetTextPadding(RECT padding) {
    textPadding_ = padding;
    Invalidate();
}

void CControlUI::SetShowHtml(bool showHtml) {
    showHtml_ = showHtml;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
    bkColor_ = color;
    Invalidate();
}

void CControlUI::SetBkImage(const std::string& image) {
    if (bkImage_.Set(image)) Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    borderColor_ = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    borderSize_ = size;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE round) {
    borderRound_ = round;
    Invalidate();
}

// Makes an inverted rectangle empty before layout: left 50 with right 20 becomes right 50. OnSize
// fires after layout even when the rectangle did not change. A handler that calls SetPos again
// gets the layout but no nested OnSize, because inSizeEvent_ is still set.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    DoSetPos(rc, needInvalidate);
    if (inSizeEvent_ || OnSize.IsEmpty()) return;
    inSizeEvent_ = true;
    OnSize(this);
    inSizeEvent_ = false;
}

void CControlUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    RECT old = rcItem_;
    rcItem_ = rc;
    updateNeeded_ = false;
    if (needInvalidate && !EqualRect(&old, &rc)) {
        // The union covers both the place left behind and the new one, so the control's old image
        // is painted over.
        RECT both;
        UnionRect(&both, &old, &rc);
        InvalidateArea(both);
    }
}

void CControlUI::SetPadding(RECT padding) {
    padding_ = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy) {
    fixedXY_ = xy;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    // Negative values are ignored and 0 is accepted; ArrangeLine reads an estimated size of 0 as a
    // request to stretch or fill.
    if (cx < 0 || fixedSize_.cx == cx) return;
    fixedSize_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0 || fixedSize_.cy == cy) return;
    fixedSize_.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    if (cx < 0) return;
    minSize_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0) return;
    maxSize_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
    if (cy < 0) return;
    minSize_.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0) return;
    maxSize_.cy = cy;
    NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) { return Px(fixedSize_); }

int CControlUI::Px(int value) const { return manager_ ? manager_->Scale(value) : value; }

void CControlUI::SetFloat(bool isFloat) {
    float_ = isFloat;
    NeedParentUpdate();
}

void CControlUI::SetToolTip(const std::string& text) { toolTip_ = text; }

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    // Compares the visibility in effect before and after, so changing the flag of a control that
    // stays hidden for another reason asks for no layout. A focused control gives up the focus
    // when it is hidden.
    bool wasVisible = IsVisible();
    visible_ = visible;
    if (wasVisible != IsVisible()) {
        if (!visible_ && manager_ && focused_) manager_->SetFocus(nullptr);
        NeedParentUpdate();
    }
}

void CControlUI::SetInternVisible(bool visible) { internVisible_ = visible; }

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

void CControlUI::SetFocus() {
    if (manager_) manager_->SetFocus(this);
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    // Under UIFIND_HITTEST data must point to a POINT, and the same pointer goes on to proc.
    // mouseEnabled_ matters for hit tests alone, so a search by name still finds a control that
    // ignores the mouse.
    if ((flags & UIFIND_HITTEST) && (!mouseEnabled_ || !PtInRect(&rcItem_, *static_cast<POINT*>(data)))) {
        return nullptr;
    }
    return proc(this, data);
}

void CControlUI::Invalidate() { InvalidateArea(rcItem_); }

// rc is a copy that shrinks at each ancestor: a control from 180 to 240 in a parent ending at 200
// repaints just 180 to 200. A hidden ancestor, or one that rc misses, ends the request.
void CControlUI::InvalidateArea(RECT rc) {
    if (!manager_ || !IsVisible()) return;
    // A control scrolled out of its container must not repaint over its neighbours.
    for (CControlUI* up = parent_; up; up = up->parent_) {
        if (!up->IsVisible() || !IntersectRect(&rc, &rc, &up->rcItem_)) return;
    }
    manager_->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
    // A hidden control queues nothing; SetVisible asks for the layout through NeedParentUpdate
    // when it is shown again.
    if (!IsVisible()) return;
    updateNeeded_ = true;
    Invalidate();
    if (manager_) manager_->QueueLayout(this);
}

void CControlUI::NeedParentUpdate() {
    // The parent hears which child changed before its layout is requested. A control without a
    // parent has nobody to arrange it and so updates itself.
    if (parent_) {
        parent_->ChildSizeRulesChanged(this);
        parent_->NeedUpdate();
        parent_->Invalidate();
    } else {
        NeedUpdate();
    }
    if (manager_) manager_->NeedUpdate();
}

void CControlUI::Event(TEventUI& event) {
    // A handler that returns false ends the event here, before DoEvent and so before the parents.
    if (!OnEvent.IsEmpty() && !OnEvent(&event)) return;
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETCURSOR:
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return;
        case UIEVENT_SETFOCUS:
            focused_ = true;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            focused_ = false;
            Invalidate();
            return;
        case UIEVENT_TIMER:
            return;
        default:
            break;
    }
    // Goes to the parent's DoEvent rather than Event, so the parents' OnEvent handlers are not
    // asked about an event that started at a child. Timer events return above and do not climb.
    if (parent_) parent_->DoEvent(event);
}

void CControlUI::SetAttribute(const char* name, const char* value) {
    std::string key = name;
    if (key == "name") {
        SetName(value);
    } else if (key == "pos") {
        // The rectangle gives a place and a size: 10, 20, 110, 50 means position 10, 20 and 100 by
        // 30. A right edge before the left one gives a negative width, which SetFixedWidth
        // ignores.
        RECT rc = ParseRectValue(value);
        SetFixedXY(SIZE{rc.left, rc.top});
        SetFixedWidth(rc.right - rc.left);
        SetFixedHeight(rc.bottom - rc.top);
    } else if (key == "float") {
        SetFloat(ParseBool(value));
    } else if (key == "padding") {
        SetPadding(ParseRectValue(value));
    } else if (key == "width") {
        SetFixedWidth(ParseInt(value));
    } else if (key == "height") {
        SetFixedHeight(ParseInt(value));
    } else if (key == "minwidth") {
        SetMinWidth(ParseInt(value));
    } else if (key == "maxwidth") {
        SetMaxWidth(ParseInt(value));
    } else if (key == "minheight") {
        SetMinHeight(ParseInt(value));
    } else if (key == "maxheight") {
        SetMaxHeight(ParseInt(value));
    } else if (key == "bkcolor") {
        SetBkColor(ParseColorValue(value));
    } else if (key == "bkimage") {
        SetBkImage(value);
    } else if (key == "bordercolor") {
        SetBorderColor(ParseColorValue(value));
    } else if (key == "bordersize") {
        SetBorderSize(ParseInt(value));
    } else if (key == "borderround") {
        SIZE round = ParseSize(value);
        if (round.cy == 0) round.cy = round.cx;
        SetBorderRound(round);
    } else if (key == "tooltip") {
        SetToolTip(value);
    } else if (key == "userdata") {
        SetUserData(value);
    } else if (key == "visible") {
        SetVisible(ParseBool(value));
    } else if (key == "enabled") {
        SetEnabled(ParseBool(value));
    } else if (key == "mouse") {
        SetMouseEnabled(ParseBool(value));
    } else if (key == "text") {
        SetText(value);
    } else if (key == "textcolor") {
        SetTextColor(ParseColorValue(value));
    } else if (key == "disabledtextcolor") {
        SetDisabledTextColor(ParseColorValue(value));
    } else if (key == "font") {
        SetFont(ParseInt(value));
    } else if (key == "align") {
        // DT_LEFT is 0, so clearing the bits already means left and needs no branch; the same
        // holds for DT_TOP below.
        UINT style = textStyle_ & ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (std::strstr(value, "center")) style |= DT_CENTER;
        if (std::strstr(value, "right")) style |= DT_RIGHT;
        SetTextStyle(style);
    } else if (key == "valign") {
        UINT style = textStyle_ & ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (std::strstr(value, "vcenter") || std::strstr(value, "center")) style |= DT_VCENTER;
        if (std::strstr(value, "bottom")) style |= DT_BOTTOM;
        SetTextStyle(style);
    } else if (key == "endellipsis") {
        SetTextStyle(ParseBool(value) ? (textStyle_ | DT_END_ELLIPSIS) : (textStyle_ & ~DT_END_ELLIPSIS));
    } else if (key == "multiline") {
        SetTextStyle(ParseBool(value) ? ((textStyle_ & ~DT_SINGLELINE) | DT_WORDBREAK)
                                      : ((textStyle_ & ~DT_WORDBREAK) | DT_SINGLELINE));
    } else if (key == "textpadding") {
        SetTextPadding(ParseRectValue(value));
    } else if (key == "showhtml") {
        SetShowHtml(ParseBool(value));
    }
}

void CControlUI::ApplyAttributeList(const std::string& list) {
    // name="value" pairs; a value may hold the other kind of quote.
    size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (list[at] == ' ' || list[at] == '\t' || list[at] == '\r' || list[at] == '\n')) ++at;
        // Parsing stops at the first malformed pair, and the pairs before it stay applied. The
        // quote must follow the equals sign directly. For width="80" the sign is at 5 and the
        // closing quote at 9, so the value starts at 7 and is 9 - 5 - 2 = 2 characters long.
        size_t equals = list.find('=', at);
        if (equals == std::string::npos || equals + 1 >= list.size()) return;
        char quote = list[equals + 1];
        if (quote != '"' && quote != '\'') return;
        size_t close = list.find(quote, equals + 2);
        if (close == std::string::npos) return;
        SetAttribute(list.substr(at, equals - at).c_str(), list.substr(equals + 2, close - equals - 2).c_str());
        at = close + 1;
    }
}

void CControlUI::DoPaint(HDC dc, const RECT& paint) {
    // The part to repaint stays in paintRect_ for the image steps, which pass it on along with
    // rcItem_. The steps run from bottom to top, so text lies over images and the border over the
    // text.
    if (!IntersectRect(&paintRect_, &paint, &rcItem_)) return;
    PaintBkColor(dc);
    PaintBkImage(dc);
    PaintStatusImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void CControlUI::PaintBkColor(HDC dc) {
    CRenderEngine::DrawFill(dc, rcItem_, GetBorderRound(), bkColor_);
}

void CControlUI::PaintBkImage(HDC dc) { bkImage_.Draw(dc, manager_, rcItem_, paintRect_); }

void CControlUI::PaintBorder(HDC dc) {
    if (borderSize_ <= 0 || borderColor_ == 0) return;
    CRenderEngine::DrawBorder(dc, rcItem_, GetBorderSize(), GetBorderRound(), borderColor_);
}

bool CControlUI::DrawImage(HDC dc, const std::string& description) {
    return CRenderEngine::DrawImageString(dc, manager_, rcItem_, paintRect_, description);
}

std::weak_ptr<void> CControlUI::GetLifeToken() {
    // The token is made on first request and held by the control, so a holder of the weak pointer
    // can test after a callback whether the control still exists.
    if (!lifeToken_) lifeToken_ = std::make_shared<char>(0);
    return lifeToken_;
}

// A colour of 0 means not set. A disabled control without a disabled colour falls through to the
// normal one, then to the nearest list row above it. The search ends at that row even if it has no
// colour, leaving the fixed default.
DWORD CControlUI::EffectiveTextColor() const {
    if (!IsEnabled() && disabledTextColor_ != 0) return disabledTextColor_;
    if (textColor_ != 0) return textColor_;
    for (CControlUI* up = parent_; up; up = up->parent_) {
        if (auto* row = static_cast<CListContainerElementUI*>(up->GetInterface("ListContainerElement"))) {
            DWORD inherited = row->GetItemTextColor();
            if (inherited != 0) return inherited;
            break;
        }
    }
    return 0xFF000000;
}

RECT CControlUI::TextRect() const {
    RECT rc = rcItem_;
    const RECT padding = GetTextPadding();
    rc.left += padding.left;
    rc.top += padding.top;
    rc.right -= padding.right;
    rc.bottom -= padding.bottom;
    return rc;
}

void CControlUI::PaintTextIn(HDC dc, const RECT& rc, DWORD color, int font) {
    if (text_.empty()) return;
    if (showHtml_) {
        CRenderEngine::DrawRichText(dc, manager_, rc, WideText(), color, font, textStyle_);
    } else {
        CRenderEngine::DrawPlainText(dc, manager_, rc, WideText(), color, font, textStyle_);
    }
}
