// Sample screens of the skin. The sample catalogue and texts stand in for what the program
// fills in at run time.
#include "SkinScreens.h"

#include <objidl.h>

#include <algorithm>
#include <cstring>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "SkinResources.h"
#include "SkinText.h"
#include "ZipArchive.h"

namespace skinscreens {
namespace {

constexpr int kMainWidth = 800;
constexpr int kMainHeight = 500;
// The backdrop around popups: the main window's colour, as they are seen on it.
constexpr DWORD kPopupBackdrop = 0xFF303842;

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

template <typename T>
T* Find(CPaintManagerUI& manager, const char* name) {
    return dynamic_cast<T*>(manager.FindControl(std::string(name)));
}

void SetSub(CControlUI* row, const char* name, const std::string& text) {
    auto* container = static_cast<CContainerUI*>(row->GetInterface("Container"));
    if (CControlUI* control = container ? container->FindSubControl(name) : nullptr) control->SetText(text);
}

struct SampleCategory {
    int id;
    const char* title;
    const char* icon;
};

struct SamplePreset {
    int categoryId;
    const char* name;
    const char* resolution;
};

const SampleCategory kCategories[] = {
    {1001, "MP4", "video_mp4.png"},   {1002, "AVI", "video_avi.png"},   {1003, "MKV", "video_mkv.png"},
    {1004, "MOV", "video_mov.png"},   {1005, "WMV", "video_wmv.png"},   {1006, "FLV", "video_flv.png"},
    {1007, "WEBM", "video_WEBM.png"}, {1008, "GIF", "video_gif.png"},   {1009, "3GP", "video_3gp.png"},
    {1010, "MPG", "video_MPG.png"},   {2001, "MP3", "audio_mp3.png"},   {3001, "Apple", "device_apple.png"},
};

const SamplePreset kPresets[] = {
    {1001, "H264 高清", "1920x1080"}, {1001, "H264 标清", "1280x720"}, {1001, "H264 流畅", "640x360"},
    {1001, "MPEG4 同原文件", ""},     {1001, "HEVC 高清", "1920x1080"}, {1002, "XviD", "720x480"},
};

}  // namespace

CControlUI* IncludeFactory::CreateControl(const char* pstrClass) {
    std::string file = std::string(pstrClass) + ".xml";
    if (!skinui::SkinResources::HasZip()) return nullptr;
    std::string bytes;
    if (!skinui::SkinResources::Load(file, bytes, nullptr)) return nullptr;
    auto* page = new CContainerUI();
    CDialogBuilder builder;
    builder.Create(file.c_str(), nullptr, manager_, page);
    return page;
}

bool UseEmbeddedSkin(std::string* error) {
    std::string why;
    if (!skinui::SkinResources::SetZipFromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), L"ZIPRES",
                                                   &why)) {
        return Fail(error, why);
    }
    return true;
}

bool BuildMainWindow(CPaintManagerUI& manager, std::string* error) {
    IncludeFactory factory(&manager);
    CDialogBuilder builder;
    CControlUI* root = builder.Create("main.xml", &factory, &manager);
    if (!root) return Fail(error, builder.GetLastErrorMessage());
    manager.AttachDialog(root);
    manager.PaintTo(manager.GetPaintDC(), RECT{0, 0, kMainWidth, kMainHeight}, RECT{});
    if (auto* status = Find<CControlUI>(manager, "txtStatus")) status->SetText("就绪");
    if (auto* title = Find<CControlUI>(manager, "lblTitle")) title->SetText("Tarnwick");
    if (auto* folder = Find<CControlUI>(manager, "edtImageSavePath")) folder->SetText("C:\\Users\\Public\\Videos\\");
    if (auto* format = Find<CControlUI>(manager, "cmbConverTo")) format->SetText("MP4 - (H264 高清, 1920x1080)");
    return true;
}

CControlUI* AddSampleRow(CPaintManagerUI& manager, CListUI& list, const std::string& name,
                         const std::string& previewPath) {
    CDialogBuilder builder;
    CControlUI* row = builder.Create("item.xml", nullptr, &manager);
    if (!row) return nullptr;
    SetSub(row, "lblName", name);
    SetSub(row, "lblSrcType", "AVI");
    SetSub(row, "lblSrcSize", "23.51 MB");
    SetSub(row, "lblDstType", "MP4");
    SetSub(row, "lblDstReslution", "1920x1080");
    if (!previewPath.empty()) {
        auto* container = static_cast<CContainerUI*>(row->GetInterface("Container"));
        if (auto* preview = dynamic_cast<CButtonUI*>(container->FindSubControl("btnPreview"))) {
            // The fit of a 320 x 180 picture into the 140 x 90 preview box.
            preview->SetForeImage("file='" + previewPath + "' dest='0,6,139,84'");
        }
        SetSub(row, "lblSrcReslution", "320x180");
        SetSub(row, "lblSrcTime", "00:03:25");
        SetSub(row, "lblDstTime", "00:03:25");
    }
    list.InsertItem(row, list.GetCount(), 100);
    return row;
}

bool WriteSamplePicture(const std::string& path) {
    if (!skinui::EnsureGdiplus()) return false;
    Gdiplus::Bitmap picture(320, 180, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&picture);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::LinearGradientBrush sky(Gdiplus::Point(0, 0), Gdiplus::Point(0, 180), Gdiplus::Color(255, 40, 60, 120),
                                         Gdiplus::Color(255, 250, 160, 90));
        g.FillRectangle(&sky, 0, 0, 320, 180);
        Gdiplus::SolidBrush sun(Gdiplus::Color(255, 255, 220, 120));
        g.FillEllipse(&sun, 200, 70, 60, 60);
        Gdiplus::SolidBrush hillBrush(Gdiplus::Color(255, 70, 60, 110));
        Gdiplus::Point hills[] = {{0, 140}, {70, 100}, {150, 135}, {230, 95}, {320, 130}, {320, 180}, {0, 180}};
        g.FillPolygon(&hillBrush, hills, 7);
        Gdiplus::SolidBrush frontBrush(Gdiplus::Color(255, 30, 30, 60));
        Gdiplus::Point front[] = {{0, 165}, {110, 140}, {220, 160}, {320, 150}, {320, 180}, {0, 180}};
        g.FillPolygon(&frontBrush, front, 6);
    }
    CLSID jpeg;
    if (!skinui::FindImageEncoder(L"image/jpeg", jpeg)) return false;
    return picture.Save(Utf8ToWide(path).c_str(), &jpeg, nullptr) == Gdiplus::Ok;
}

bool FillSampleChooser(CPaintManagerUI& manager, std::string* error) {
    auto* left = Find<CListUI>(manager, "listCatLeft");
    auto* right = Find<CListUI>(manager, "listCatRight");
    if (!left || !right) return Fail(error, "menutype.xml lacks listCatLeft or listCatRight");
    for (const SampleCategory& category : kCategories) {
        if (category.id / 1000 != 1) continue;
        CDialogBuilder builder;
        CControlUI* row = builder.Create("itemTypeLeft.xml", nullptr, &manager);
        if (!row) return Fail(error, builder.GetLastErrorMessage());
        auto* container = static_cast<CContainerUI*>(row->GetInterface("Container"));
        if (CControlUI* logo = container->FindSubControl("typeCatLogo")) logo->SetBkImage(category.icon);
        SetSub(row, "typeCatName", category.title);
        left->InsertItem(row, left->GetCount(), 36);
    }
    for (const SamplePreset& preset : kPresets) {
        if (preset.categoryId != 1001) continue;
        CDialogBuilder builder;
        CControlUI* row = builder.Create("itemTypeRight.xml", nullptr, &manager);
        if (!row) return Fail(error, builder.GetLastErrorMessage());
        SetSub(row, "name", preset.name);
        SetSub(row, "resolution", preset.resolution);
        right->InsertItem(row, right->GetCount(), 32);
    }
    left->SelectItem(0);
    right->SelectItem(1);
    return true;
}

bool RenderMainEmpty(const std::string& png, std::string* error) {
    CPaintManagerUI manager;
    if (!BuildMainWindow(manager, error)) return false;
    return COffscreenRenderer::RenderManager(manager, png.c_str(), error, kMainWidth, kMainHeight);
}

bool RenderMainWithRows(const std::string& png, const std::string& previewPath, std::string* error) {
    CPaintManagerUI manager;
    if (!BuildMainWindow(manager, error)) return false;
    auto* list = Find<CListUI>(manager, "lstFile");
    CControlUI* guide = manager.FindControl(std::string("centerGuide"));
    if (!list || !guide) return Fail(error, "pageConvert.xml lacks lstFile or centerGuide");
    AddSampleRow(manager, *list, "假日海边.avi", previewPath);
    AddSampleRow(manager, *list, "birthday_party_2019.avi", "");
    AddSampleRow(manager, *list, "会议记录 第三部分.avi", "");
    guide->SetVisible(false);
    list->SetVisible(true);
    list->SelectItem(1);
    list->SetHotItem(2);
    return COffscreenRenderer::RenderManager(manager, png.c_str(), error, kMainWidth, kMainHeight);
}

bool RenderMainMenu(const std::string& png, std::string* error) {
    return COffscreenRenderer::RenderLayout("menu.xml", 0, 0, png.c_str(), nullptr, error, kPopupBackdrop);
}

bool RenderChooser(const std::string& png, std::string* error) {
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create("menutype.xml", nullptr, &manager);
    if (!root) return Fail(error, builder.GetLastErrorMessage());
    manager.AttachDialog(root);
    if (!FillSampleChooser(manager, error)) return false;
    return COffscreenRenderer::RenderManager(manager, png.c_str(), error, 400, 400, kPopupBackdrop);
}

bool RenderEveryLayout(const std::string& folder, std::vector<std::string>* written, std::string* error) {
    static const char* kLayouts[] = {"main.xml",          "pageConvert.xml",   "item.xml",         "menu.xml",
                                     "menutype.xml",      "itemTypeLeft.xml",  "itemTypeRight.xml", "menutypeVideo.xml",
                                     "menutypeAudio.xml", "menutypeDevice.xml"};
    for (const char* layout : kLayouts) {
        std::string png = folder + std::string(layout, std::strlen(layout) - 4) + ".png";
        CPaintManagerUI manager;
        IncludeFactory factory(&manager);
        bool popup = std::strncmp(layout, "menu", 4) == 0 || std::strncmp(layout, "itemType", 8) == 0;
        if (!COffscreenRenderer::RenderLayout(layout, 0, 0, png.c_str(), &factory, error,
                                              popup ? kPopupBackdrop : 0xFFFFFFFF)) {
            return false;
        }
        if (written) written->push_back(png);
    }
    return true;
}

}  // namespace skinscreens
