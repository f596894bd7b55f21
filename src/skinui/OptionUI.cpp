// Options register with their manager's group list when they get a manager, and leave it
// when they go.
#include "OptionUI.h"

#include <cstring>

#include "ImageDescription.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"

// Keeps a button's selected state and makes the options of a group exclude each other. The manager
// holds the groups as lists of plain pointers, so an option must leave its group before it dies or
// changes group. Clicks, attributes and group changes all pass through Selected, which unselects
// the other members, repaints and notifies. The paint methods then use the selected look where one
// is set.
COptionUI::~COptionUI() {
    if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
}

const char* COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Option") == 0) return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    // Covers a group named before there was a manager, which SetGroup could only store.
    if (manager_ && !group_.empty()) manager_->AddOptionGroup(group_, this);
}

void COptionUI::SetGroup(const std::string& group) {
    if (group_ == group) return;
    // Leaving has to happen while group_ still holds the old name.
    if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
    group_ = group;
    if (manager_ && !group_.empty()) manager_->AddOptionGroup(group_, this);
    // A selected option that joins a group unselects the others there. Its own state is unchanged,
    // so it sends nothing itself.
    Selected(selected_);
}

void COptionUI::Selected(bool selected) {
    bool changed = selected_ != selected;
    selected_ = selected;
    // Without a manager the state is just stored: no other member is unselected and nothing is
    // sent.
    if (!manager_) return;
    if (selected_ && !group_.empty()) {
        if (const std::vector<CControlUI*>* group = manager_->GetOptionGroup(group_)) {
            // A copy: unselecting a member notifies receivers, who may change the group.
            std::vector<CControlUI*> members = *group;
            for (CControlUI* member : members) {
                // The call with false skips this block, so the recursion ends after one level. If
                // B is selected while A was, A sends its "selectchanged" before B does.
                if (member != this) static_cast<COptionUI*>(member)->Selected(false);
            }
        }
    }
    if (changed) {
        Invalidate();
        manager_->SendNotify(this, "selectchanged");
    }
}

bool COptionUI::Activate() {
    // The token must be taken before the click is sent, as afterwards the option may no longer
    // exist to give one.
    std::weak_ptr<void> alive = GetLifeToken();
    if (!CButtonUI::Activate()) return false;
    // The "click" receiver may have destroyed the option.
    if (alive.expired()) return true;
    // In a group a click can only select; without one, it flips the state.
    Selected(group_.empty() ? !selected_ : true);
    return true;
}

void COptionUI::SetSelectedImage(const std::string& image) {
    if (selectedImage_.Set(image)) Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD color) {
    selectedTextColor_ = color;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(DWORD color) {
    selectedBkColor_ = color;
    Invalidate();
}

void COptionUI::SetAttribute(const char* name, const char* value) {
    std::string key = name;
    if (key == "group") {
        SetGroup(value);
    } else if (key == "selected") {
        Selected(std::strcmp(value, "true") == 0);
    } else if (key == "selectedimage") {
        SetSelectedImage(value);
    } else if (key == "selectedtextcolor") {
        SetSelectedTextColor(ParseColorValue(value));
    } else if (key == "selectedbkcolor") {
        SetSelectedBkColor(ParseColorValue(value));
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::PaintBkColor(HDC dc) {
    // A colour of 0 means none is set, so the button's normal background is used.
    if (!selected_ || selectedBkColor_ == 0) return CButtonUI::PaintBkColor(dc);
    CRenderEngine::DrawFill(dc, rcItem_, GetBorderRound(), selectedBkColor_);
}

void COptionUI::PaintStatusImage(HDC dc) {
    CButtonUI::PaintStatusImage(dc);
    // Drawn after the button's status image and so on top of it.
    if (selected_) selectedImage_.Draw(dc, manager_, rcItem_, paintRect_);
}

void COptionUI::PaintText(HDC dc) {
    if (!selected_ || selectedTextColor_ == 0) return CButtonUI::PaintText(dc);
    PaintTextIn(dc, TextRect(), selectedTextColor_, GetFont());
}
