// The pages; see Pages.h.
#include "Pages.h"

CSkinPageUI::CSkinPageUI(const char* layoutFile, CPaintManagerUI* manager, IDialogBuilderCallback* factory) {
    CDialogBuilder builder;
    // The builder adds what it built to this page.
    builder.Create(layoutFile, factory, manager, this);
}
