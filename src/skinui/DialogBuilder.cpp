// Layout files are parsed once and kept per skin source; building a row again walks the
// kept document.
#include "DialogBuilder.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "ButtonUI.h"
#include "EditUI.h"
#include "LabelUI.h"
#include "LayoutsUI.h"
#include "ListUI.h"
#include "OptionUI.h"
#include "PaintManagerUI.h"
#include "ScrollBarUI.h"
#include "SkinResources.h"
#include "SkinText.h"

namespace {

struct LayoutCache {
    unsigned generation = 0;
    std::map<std::string, std::shared_ptr<TiXmlDocument>> documents;
};

LayoutCache& Cache() {
    static LayoutCache cache;
    return cache;
}

// Nested builds (a page built by the factory while its window's layout is built) must not
// set the window's attributes.
int g_buildDepth = 0;

class DepthGuard {
public:
    DepthGuard() { ++g_buildDepth; }
    ~DepthGuard() { --g_buildDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};


bool IsTrue(const char* value) { return value && std::strcmp(value, "true") == 0; }

CControlUI* CreateBuiltIn(const char* tag) {
    static const struct {
        const char* tag;
        CControlUI* (*make)();
    } kControls[] = {
        {"Control", [] { return static_cast<CControlUI*>(new CControlUI()); }},
        {"Container", [] { return static_cast<CControlUI*>(new CContainerUI()); }},
        {"VerticalLayout", [] { return static_cast<CControlUI*>(new CVerticalLayoutUI()); }},
        {"HorizontalLayout", [] { return static_cast<CControlUI*>(new CHorizontalLayoutUI()); }},
        {"TabLayout", [] { return static_cast<CControlUI*>(new CTabLayoutUI()); }},
        {"Label", [] { return static_cast<CControlUI*>(new CLabelUI()); }},
        {"Text", [] { return static_cast<CControlUI*>(new CTextUI()); }},
        {"Button", [] { return static_cast<CControlUI*>(new CButtonUI()); }},
        {"Option", [] { return static_cast<CControlUI*>(new COptionUI()); }},
        {"Edit", [] { return static_cast<CControlUI*>(new CEditUI()); }},
        {"List", [] { return static_cast<CControlUI*>(new CListUI()); }},
        {"ListHeader", [] { return static_cast<CControlUI*>(new CListHeaderUI()); }},
        {"ListContainerElement", [] { return static_cast<CControlUI*>(new CListContainerElementUI()); }},
        {"ScrollBar", [] { return static_cast<CControlUI*>(new CScrollBarUI()); }},
    };
    for (const auto& control : kControls) {
        if (std::strcmp(control.tag, tag) == 0) return control.make();
    }
    return nullptr;
}

bool IsWindowSetting(const char* tag) {
    return std::strcmp(tag, "Font") == 0 || std::strcmp(tag, "Default") == 0 || std::strcmp(tag, "Image") == 0;
}

}  // namespace

void CDialogBuilder::ClearCache() { Cache().documents.clear(); }

CControlUI* CDialogBuilder::Create(const char* xmlFile, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    error_.clear();
    std::string name = xmlFile ? xmlFile : "";
    LayoutCache& cache = Cache();
    if (cache.generation != skinui::SkinResources::Generation()) {
        cache.documents.clear();
        cache.generation = skinui::SkinResources::Generation();
    }
    std::shared_ptr<TiXmlDocument> document;
    auto found = cache.documents.find(name);
    if (found != cache.documents.end()) {
        document = found->second;
    } else {
        std::string bytes;
        std::string why;
        if (!skinui::SkinResources::Load(name, bytes, &why)) {
            error_ = "cannot read the layout " + name + ": " + why;
            return nullptr;
        }
        document = std::make_shared<TiXmlDocument>();
        document->Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (document->Error()) {
            error_ = "the layout " + name + " is not well-formed XML: " + document->ErrorDesc() + " (line " +
                     std::to_string(document->ErrorRow()) + ", column " + std::to_string(document->ErrorCol()) + ")";
            return nullptr;
        }
        cache.documents.emplace(name, document);
    }
    return Build(document->RootElement(), name, callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateFromText(const std::string& utf8Xml, IDialogBuilderCallback* callback,
                                           CPaintManagerUI* manager, CControlUI* parent) {
    error_.clear();
    TiXmlDocument document;
    document.Parse(utf8Xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error_ = std::string("the layout is not well-formed XML: ") + document.ErrorDesc() + " (line " +
                 std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ")";
        return nullptr;
    }
    return Build(document.RootElement(), "(text)", callback, manager, parent);
}

CControlUI* CDialogBuilder::Build(const TiXmlElement* root, const std::string& source,
                                  IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
    if (!root) {
        error_ = "the layout " + source + " has no root element";
        return nullptr;
    }
    const TiXmlElement* controlElement = root;
    if (std::strcmp(root->Value(), "Window") == 0) {
        if (g_buildDepth == 0 && manager && !manager->GetRoot()) ApplyWindowSettings(root, manager);
        controlElement = root->FirstChildElement();
        while (controlElement && IsWindowSetting(controlElement->Value())) {
            controlElement = controlElement->NextSiblingElement();
        }
    }
    CControlUI* control = nullptr;
    {
        DepthGuard depth;
        // The first element that makes a control is the root of the tree.
        for (; controlElement && !control; controlElement = controlElement->NextSiblingElement()) {
            if (!IsWindowSetting(controlElement->Value())) control = Parse(controlElement, callback, manager);
        }
    }
    if (!control) {
        error_ = "the layout " + source + " holds no control";
        return nullptr;
    }
    if (parent) {
        auto* container = static_cast<CContainerUI*>(parent->GetInterface("Container"));
        if (container) container->Add(control);
    }
    return control;
}

void CDialogBuilder::ApplyWindowSettings(const TiXmlElement* window, CPaintManagerUI* manager) {
    for (const TiXmlElement* item = window->FirstChildElement(); item; item = item->NextSiblingElement()) {
        if (std::strcmp(item->Value(), "Font") == 0) {
            const char* name = item->Attribute("name");
            int size = item->Attribute("size") ? std::atoi(item->Attribute("size")) : 12;
            bool bold = IsTrue(item->Attribute("bold"));
            bool underline = IsTrue(item->Attribute("underline"));
            bool italic = IsTrue(item->Attribute("italic"));
            std::string face = name ? std::string(name) : std::string();
            manager->AddFont(face, size, bold, underline, italic);
            if (IsTrue(item->Attribute("default"))) manager->SetDefaultFont(face, size, bold, underline, italic);
        } else if (std::strcmp(item->Value(), "Default") == 0) {
            const char* name = item->Attribute("name");
            const char* value = item->Attribute("value");
            if (name && value) manager->AddDefaultAttributeList(name, value);
        }
    }
    for (const TiXmlAttribute* attribute = window->FirstAttribute(); attribute; attribute = attribute->Next()) {
        std::string key = attribute->Name();
        RECT value = ParseRectValue(attribute->Value());
        if (key == "size") {
            manager->SetInitSize(value.left, value.top);
        } else if (key == "mininfo") {
            manager->SetMinInfo(value.left, value.top);
        } else if (key == "maxinfo") {
            manager->SetMaxInfo(value.left, value.top);
        } else if (key == "caption") {
            manager->SetCaptionRect(value);
        } else if (key == "roundcorner") {
            manager->SetRoundCorner(value.left, value.top);
        } else if (key == "sizebox") {
            manager->SetSizeBox(value);
        }
    }
}

CControlUI* CDialogBuilder::Parse(const TiXmlElement* element, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager) {
    const char* tag = element->Value();
    CControlUI* control = CreateBuiltIn(tag);
    if (!control && callback) control = callback->CreateControl(tag);
    if (!control) return nullptr;
    if (manager) {
        if (const std::string* defaults = manager->GetDefaultAttributeList(tag)) control->ApplyAttributeList(*defaults);
    }
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        control->SetAttribute(attribute->Name(), attribute->Value());
    }
    auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CControlUI* built = Parse(child, callback, manager);
        if (!built) continue;
        if (container) {
            container->Add(built);
        } else {
            delete built;  // children of a plain control have nowhere to go
        }
    }
    return control;
}
