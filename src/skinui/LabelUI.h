// Controls that show text: the label, and the text control (a label the window's caption
// hit test treats as a control of its own, so that it never drags the window).
#pragma once
#include "ControlUI.h"

class CLabelUI : public CControlUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    void PaintText(HDC dc) override;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
};
