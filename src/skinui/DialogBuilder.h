// Builds a control tree from a layout file of the skin (UTF-8 XML). Tags the toolkit does
// not know go to the control-factory callback; a tag nobody creates is skipped with its
// children. A layout whose root is <Window> may also set the window's size, caption,
// corners, fonts and default styles: those apply only when it is the window's own layout
// (built first, for a manager that has no tree yet), never for rows or nested pages.
// Texts are kept as the file's UTF-8.
#pragma once
#include <string>

#include "UIDefine.h"

class TiXmlElement;

class CDialogBuilder {
public:
    // Null when the file is missing, not well-formed or holds no control; then
    // GetLastErrorMessage says why. The caller (or the parent given) owns the result.
    CControlUI* Create(const char* xmlFile, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // The same from layout text in memory.
    CControlUI* CreateFromText(const std::string& utf8Xml, IDialogBuilderCallback* callback = nullptr,
                               CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    const std::string& GetLastErrorMessage() const { return error_; }

    // Forgets the layouts parsed so far (they are kept, since rows are built again and again).
    static void ClearCache();

private:
    CControlUI* Build(const TiXmlElement* root, const std::string& source, IDialogBuilderCallback* callback,
                      CPaintManagerUI* manager, CControlUI* parent);
    void ApplyWindowSettings(const TiXmlElement* window, CPaintManagerUI* manager);
    CControlUI* Parse(const TiXmlElement* element, IDialogBuilderCallback* callback, CPaintManagerUI* manager);

    std::string error_;
};
