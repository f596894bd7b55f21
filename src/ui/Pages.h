// The main window's pages: each is a layout whose content is built from a layout file of
// the skin when the window's control factory meets the page's tag. A missing file leaves
// the page empty.
#pragma once
#include "UIlib.h"

class CSkinPageUI : public CVerticalLayoutUI {
public:
    CSkinPageUI(const char* layoutFile, CPaintManagerUI* manager, IDialogBuilderCallback* factory);
};

// "pageConvert": the convert page, pageConvert.xml.
class CPageConvertUI : public CSkinPageUI {
public:
    CPageConvertUI(CPaintManagerUI* manager, IDialogBuilderCallback* factory)
        : CSkinPageUI("pageConvert.xml", manager, factory) {}
};

// "pageSetting": pageSetting.xml, which the shipped skin does not carry.
class CPageSettingUI : public CSkinPageUI {
public:
    CPageSettingUI(CPaintManagerUI* manager, IDialogBuilderCallback* factory)
        : CSkinPageUI("pageSetting.xml", manager, factory) {}
};

// "pageAbout": pageAbout.xml, which the shipped skin does not carry.
class CPageAboutUI : public CSkinPageUI {
public:
    CPageAboutUI(CPaintManagerUI* manager, IDialogBuilderCallback* factory)
        : CSkinPageUI("pageAbout.xml", manager, factory) {}
};
