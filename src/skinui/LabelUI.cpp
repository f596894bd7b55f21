// Labels paint their text inside the text padding, plain or as rich text.
#include "LabelUI.h"

#include <cstring>

const char* CLabelUI::GetClass() const { return "LabelUI"; }

void* CLabelUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Label") == 0) return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::PaintText(HDC dc) { PaintTextIn(dc, TextRect(), EffectiveTextColor(), GetFont()); }

// A status line cuts its text at the end rather than spilling it.
CTextUI::CTextUI() { SetTextStyle(GetTextStyle() | DT_END_ELLIPSIS); }

const char* CTextUI::GetClass() const { return "TextUI"; }

void* CTextUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Text") == 0) return this;
    return CLabelUI::GetInterface(name);
}
