// An edit box. It shows its text like a label (a long path keeps its start and its last
// folder); a click, when its mouse input is on, opens a native edit over it for typing or,
// read-only, for selecting and copying. Typing ends with Return, Escape or a click
// elsewhere; a changed text sends "textchanged".
#pragma once
#include "LabelUI.h"

class CEditWnd;

class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;

    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    UINT GetControlFlags() const override;

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    UINT GetMaxChar() const { return maxChar_; }
    void SetMaxChar(UINT maxChar) { maxChar_ = maxChar; }
    // The native edit while it is open, else null.
    HWND GetNativeWindow() const;

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintText(HDC dc) override;

private:
    friend class CEditWnd;
    void OpenNativeEdit();

    bool readOnly_ = false;
    UINT maxChar_ = 255;
    CEditWnd* editWindow_ = nullptr;  // owns itself; destroyed with its window
};
