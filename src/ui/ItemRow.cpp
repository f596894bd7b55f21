// The file list's rows; see ItemRow.h.
#include "ItemRow.h"

#include "Catalog.h"
#include "PathText.h"

namespace {

constexpr char kKeepSourceSize[] = "同原文件";
constexpr char kResolutionCaption[] = "分辨率: ";

// Text colours of the progress button, as 0x00RRGGBB: the layout's colours (blue 0x0366D6,
// green 0x008000, red 0xF04848, grey 0x8D9095) made lighter, hue and saturation kept, just
// until they read on the rows' dark backgrounds (0x485464, hot and selected 0x303842).
constexpr DWORD kWaitingColor = 0x00C5C6C9;
constexpr DWORD kConvertingColor = 0x009CCAFE;
constexpr DWORD kConvertedColor = 0x0000E600;
constexpr DWORD kFailedColor = 0x00F9B5B5;

CControlUI* CALLBACK MatchName(CControlUI* control, LPVOID wanted) {
    return control->GetName() == static_cast<const char*>(wanted) ? control : nullptr;
}

// A row that is not in the list yet has no paint manager to search by name.
template <typename Control>
Control* Find(CControlUI* row, const char* name) {
    return static_cast<Control*>(row->FindControl(MatchName, const_cast<char*>(name), UIFIND_ALL | UIFIND_ME_FIRST));
}

void SetText(CControlUI* control, const std::string& text) {
    if (control) control->SetText(text);
}

}  // namespace

CListContainerElementUI* BuildItemRowControls(CPaintManagerUI& manager, MediaItem& item, const EncParamInfo& preset) {
    CDialogBuilder builder;
    CControlUI* built = builder.Create("item.xml", nullptr, &manager);
    auto* row = built ? static_cast<CListContainerElementUI*>(built->GetInterface("ListItem")) : nullptr;
    if (!row) {
        delete built;
        return nullptr;
    }
    auto view = std::make_unique<ItemRowView>();
    view->row = row;
    view->btnPreview = Find<CButtonUI>(row, "btnPreview");
    SetText(Find<CControlUI>(row, "lblName"), item.fileName);
    item.srcType = UpperAscii(GetFileExt(item.fileName));
    SetText(Find<CControlUI>(row, "lblSrcType"), item.srcType);
    view->lblSrcTime = Find<CControlUI>(row, "lblSrcTime");
    view->lblDstTime = Find<CControlUI>(row, "lblDstTime");
    view->lblSrcReslution = Find<CControlUI>(row, "lblSrcReslution");
    view->lblDstReslution = Find<CControlUI>(row, "lblDstReslution");
    view->lblDstResChannel = Find<CControlUI>(row, "lblDstResChannel");
    SetText(Find<CControlUI>(row, "lblSrcSize"), FormatFileSize(item.fileSize));
    view->lblDstType = Find<CControlUI>(row, "lblDstType");
    // The caption too: an audio preset's bit rate under the layout's "分辨率: " would read wrong.
    ShowPresetOnRow(*view, preset, true);
    view->lblProgress = Find<CButtonUI>(row, "lblProgress");
    if (view->lblProgress) view->lblProgress->SetTag(kRowWaiting);
    row->SetTag(reinterpret_cast<UINT_PTR>(&item));
    item.view = std::move(view);
    return row;
}

ItemRowView* RowOf(const MediaItem* item) { return item ? static_cast<ItemRowView*>(item->view.get()) : nullptr; }

MediaItem* ItemOfRow(CControlUI* row) { return row ? reinterpret_cast<MediaItem*>(row->GetTag()) : nullptr; }

MediaItem* ItemOfRowControl(CControlUI* control) {
    for (CControlUI* at = control; at; at = at->GetParent()) {
        if (at->GetInterface("ListItem")) return ItemOfRow(at);
    }
    return nullptr;
}

void ShowPresetOnRow(ItemRowView& view, const EncParamInfo& preset, bool captionToo) {
    SetText(view.lblDstType, preset.categoryTitle);
    if (captionToo) SetText(view.lblDstResChannel, preset.tabIndex == kTabAudio ? kBitrateCaption : kResolutionCaption);
    SetText(view.lblDstReslution, preset.resolution.empty() ? kKeepSourceSize : preset.resolution);
}

DWORD RowProgressColor(RowProgress progress) {
    switch (progress) {
        case kRowConverting:
            return kConvertingColor;
        case kRowConverted:
            return kConvertedColor;
        case kRowFailed:
        case kRowStoppedByUser:
            return kFailedColor;
        case kRowWaiting:
            break;
    }
    return kWaitingColor;
}

void ShowRowProgress(ItemRowView& view, RowProgress progress, const std::string& reason) {
    CButtonUI* button = view.lblProgress;
    if (!button) return;
    switch (progress) {
        case kRowWaiting:
            button->SetText("");
            button->SetToolTip("");
            break;
        case kRowConverting:
            button->SetText("转换中");
            button->SetToolTip("正在转换，请稍后");
            break;
        case kRowConverted:
            button->SetText("转换完成");
            button->SetToolTip("转换完成，点击打开目录");
            break;
        case kRowFailed:
            button->SetText("转换失败");
            button->SetToolTip(reason);
            break;
        case kRowStoppedByUser:
            button->SetText("已停止");
            button->SetToolTip(reason);
            break;
    }
    button->SetTextColor(RowProgressColor(progress));
    button->SetTag(progress);
}
