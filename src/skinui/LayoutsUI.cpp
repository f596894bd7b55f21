// The vertical, horizontal and tab layouts.
#include "LayoutsUI.h"

#include <cstdlib>
#include <cstring>

#include "PaintManagerUI.h"

const char* CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const char* name) {
    if (std::strcmp(name, "VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::DoSetPos(const RECT& rc, bool needInvalidate) { ArrangeAsLine(rc, true, needInvalidate); }

const char* CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const char* name) {
    if (std::strcmp(name, "HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::DoSetPos(const RECT& rc, bool needInvalidate) { ArrangeAsLine(rc, false, needInvalidate); }

const char* CTabLayoutUI::GetClass() const { return "TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(const char* name) {
    if (std::strcmp(name, "TabLayout") == 0) return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    if (currentSel_ < 0) currentSel_ = 0;
    if (index <= currentSel_ && GetCount() > 1 && GetItemAt(currentSel_) != control) ++currentSel_;
    ShowSelected();
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy)) return false;
    if (index < currentSel_ || currentSel_ >= GetCount()) --currentSel_;
    if (currentSel_ < 0 && GetCount() > 0) currentSel_ = 0;
    ShowSelected();
    return true;
}

void CTabLayoutUI::RemoveAll() {
    currentSel_ = -1;
    CContainerUI::RemoveAll();
}

void CTabLayoutUI::ShowSelected() {
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == currentSel_);
    NeedUpdate();
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    if (index == currentSel_) return true;
    int old = currentSel_;
    currentSel_ = index;
    ShowSelected();
    if (manager_) manager_->SendNotify(this, "tabselect", static_cast<WPARAM>(currentSel_), static_cast<LPARAM>(old));
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetAttribute(const char* name, const char* value) {
    if (std::strcmp(name, "selectedid") == 0) {
        SelectItem(static_cast<int>(std::strtol(value, nullptr, 10)));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CTabLayoutUI::DoSetPos(const RECT& rc, bool needInvalidate) {
    CControlUI::DoSetPos(rc, needInvalidate);
    RECT content = ContentRect();
    CControlUI* selected = GetItemAt(currentSel_);
    if (selected) selected->SetPos(content, false);
}
