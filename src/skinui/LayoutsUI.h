// The three layouts of the skin: children one below the other, one beside the other, or
// one page of several at a time.
#pragma once
#include "ContainerUI.h"

class CVerticalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;
};

// Shows only its selected child; selecting another sends "tabselect" (wParam the new
// index, lParam the old).
class CTabLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return currentSel_; }
    bool SelectItem(int index);
    bool SelectItem(CControlUI* control);
    void SetAttribute(const char* name, const char* value) override;

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;

private:
    void ShowSelected();
    int currentSel_ = -1;
};
