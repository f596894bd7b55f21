// The screens of our skin drawn for people to look at: every layout file on its own, and the
// main window, the main menu and the output format chooser filled with sample content.
// Shared by the render tool and the toolkit's tests.
#pragma once
#include <string>
#include <vector>

#include "UIlib.h"

namespace skinscreens {

// Expands a custom tag by building the layout file of that name ("pageConvert" builds
// "pageConvert.xml"), the way the program's pages are made.
class IncludeFactory : public IDialogBuilderCallback {
public:
    explicit IncludeFactory(CPaintManagerUI* manager) : manager_(manager) {}
    CControlUI* CreateControl(const char* pstrClass) override;

private:
    CPaintManagerUI* manager_;
};

// Uses the skin archive held by this program as resource ZIPRES 101.
bool UseEmbeddedSkin(std::string* error);

// Builds main.xml with the convert page into a windowless manager at 800 x 500.
bool BuildMainWindow(CPaintManagerUI& manager, std::string* error);
// Appends a row built from item.xml with sample texts; the preview picture is optional.
CControlUI* AddSampleRow(CPaintManagerUI& manager, CListUI& list, const std::string& name,
                         const std::string& previewPath);
// A 320 x 180 picture (a sunset over hills) as a JPEG file, for row previews.
bool WriteSamplePicture(const std::string& path);
// Fills the chooser's lists from a small sample catalogue and selects a row in each.
bool FillSampleChooser(CPaintManagerUI& manager, std::string* error);

// Each writes one PNG; false with error set on failure.
bool RenderMainEmpty(const std::string& png, std::string* error);
bool RenderMainWithRows(const std::string& png, const std::string& previewPath, std::string* error);
bool RenderMainMenu(const std::string& png, std::string* error);
bool RenderChooser(const std::string& png, std::string* error);
// Every *.xml of the skin, each as <folder><name>.png.
bool RenderEveryLayout(const std::string& folder, std::vector<std::string>* written, std::string* error);

}  // namespace skinscreens
