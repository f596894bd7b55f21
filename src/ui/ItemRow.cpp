// The file list's rows; see ItemRow.h.
#include "ItemRow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "Catalog.h"
#include "PathText.h"
#include "RenderEngine.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr char kKeepSourceSize[] = "同原文件";
constexpr char kResolutionCaption[] = "分辨率: ";
constexpr char kUnreadable[] = "无法读取";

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
    if (control && control->GetText() != text) control->SetText(text);
}

std::string TextOf(CControlUI* control) { return control ? control->GetText() : std::string(); }

// The button as wide as its text needs, between the layout's width and kReasonWidth; a row
// that says no reason goes back to the layout's width.
void FitProgressWidth(const ItemRowControls& controls, bool toText) {
    CButtonUI* button = controls.lblProgress;
    int width = controls.progressWidth;
    if (toText && controls.manager) {
        // A row not yet in the list is measured on the screen's context, with the row's font;
        // the screen's is taken only then, not for every row shown.
        HDC dc = controls.manager->GetPaintDC();
        std::optional<WindowDC> screen;
        if (!dc) dc = screen.emplace(nullptr).Get();
        if (dc) {
            // Widths are set in the layout's units: the text is measured in pixels of the
            // manager's DPI, the padding in those of the row's (none before it joins the list).
            const int dpi = controls.manager->GetDpi();
            const RECT padding = button->GetTextPadding();
            const SIZE text = CRenderEngine::MeasureText(dc, controls.manager, Utf8ToWide(button->GetText()),
                                                         button->GetFont(), false);
            const int needed = MulDiv(text.cx, 96, dpi) +
                               MulDiv(padding.left + padding.right, 96, button->GetManager() ? dpi : 96) + 4;
            width = std::min(std::max(width, needed), kReasonWidth);
        }
    }
    // Setting the width it has changes nothing.
    if (width > 0) button->SetFixedWidth(width);
}

}  // namespace

ItemRowState& RowStateOf(MediaItem& item) {
    if (!item.view) item.view = std::make_unique<ItemRowState>();
    return static_cast<ItemRowState&>(*item.view);
}

const ItemRowState* FindRowState(const MediaItem& item) { return static_cast<const ItemRowState*>(item.view.get()); }

ItemRowControls BuildItemRowControls(CPaintManagerUI& manager, RowForm form) {
    ItemRowControls controls;
    CDialogBuilder builder;
    CControlUI* built = builder.Create(form == RowForm::kCompact ? "itemCompact.xml" : "item.xml", nullptr, &manager);
    auto* row = built ? static_cast<CListContainerElementUI*>(built->GetInterface("ListItem")) : nullptr;
    if (!row) {
        delete built;
        return controls;
    }
    controls.row = row;
    controls.manager = &manager;
    controls.btnPreview = Find<CButtonUI>(row, "btnPreview");
    // Read before the row joins a list: until then its sizes are the layout's own units.
    if (controls.btnPreview) {
        controls.previewBox = SIZE{controls.btnPreview->GetFixedWidth(), controls.btnPreview->GetFixedHeight()};
    }
    controls.lblProgress = Find<CButtonUI>(row, "lblProgress");
    controls.lblName = Find<CControlUI>(row, "lblName");
    controls.lblSrcType = Find<CControlUI>(row, "lblSrcType");
    controls.lblSrcSize = Find<CControlUI>(row, "lblSrcSize");
    controls.lblDstType = Find<CControlUI>(row, "lblDstType");
    controls.lblSrcTime = Find<CControlUI>(row, "lblSrcTime");
    controls.lblDstTime = Find<CControlUI>(row, "lblDstTime");
    controls.lblSrcReslution = Find<CControlUI>(row, "lblSrcReslution");
    controls.lblDstReslution = Find<CControlUI>(row, "lblDstReslution");
    controls.lblDstResChannel = Find<CControlUI>(row, "lblDstResChannel");
    controls.unprobedTime = TextOf(controls.lblSrcTime);
    controls.unprobedSize = TextOf(controls.lblSrcReslution);
    if (controls.lblProgress) {
        controls.lblProgress->SetTag(kRowWaiting);
        controls.progressWidth = controls.lblProgress->GetFixedWidth();
    }
    return controls;
}

MediaItem* ItemOfRow(CControlUI* row) { return row ? reinterpret_cast<MediaItem*>(row->GetTag()) : nullptr; }

MediaItem* ItemOfRowControl(CControlUI* control) {
    for (CControlUI* at = control; at; at = at->GetParent()) {
        if (at->GetInterface("ListItem")) return ItemOfRow(at);
    }
    return nullptr;
}

void ShowItemOnRow(const ItemRowControls& controls, const MediaItem& item, const EncParamInfo& preset) {
    if (!controls.row) return;
    controls.row->SetTag(reinterpret_cast<UINT_PTR>(&item));
    SetText(controls.lblName, item.fileName);
    SetText(controls.lblSrcType, item.srcType);
    SetText(controls.lblSrcSize, FormatFileSize(item.fileSize));
    const ItemRowState* state = FindRowState(item);
    if (!state || !state->probed) {
        SetText(controls.lblSrcTime, controls.unprobedTime);
        SetText(controls.lblDstTime, controls.unprobedTime);
        SetText(controls.lblSrcReslution, controls.unprobedSize);
    } else if (item.probeTimedOut || item.probeUnreadable) {
        // The tool did not answer in time, or found nothing it can read: the row says so
        // rather than showing a made-up length.
        SetText(controls.lblSrcTime, kUnreadable);
        SetText(controls.lblDstTime, kUnreadable);
        SetText(controls.lblSrcReslution, "");
    } else {
        SetText(controls.lblSrcTime, item.duration);
        SetText(controls.lblDstTime, item.duration);
        SetText(controls.lblSrcReslution, item.videoSize);
    }
    // The caption too: an audio preset's bit rate under the layout's "分辨率: " would read wrong.
    ShowPresetOnRow(controls, preset, true);
    if (state) {
        ShowRowProgress(controls, state->progress, state->reason, state->percent);
    } else {
        ShowRowProgress(controls, kRowWaiting);
    }
}

void ShowNoItemOnRow(const ItemRowControls& controls) {
    if (!controls.row) return;
    controls.row->SetTag(0);
    for (CControlUI* label : {controls.lblName, controls.lblSrcType, controls.lblSrcSize}) SetText(label, "");
    ShowRowProgress(controls, kRowWaiting);
    if (controls.btnPreview) controls.btnPreview->SetForeImage("");
}

void ShowPresetOnRow(const ItemRowControls& controls, const EncParamInfo& preset, bool captionToo) {
    SetText(controls.lblDstType, preset.categoryTitle);
    if (captionToo) {
        SetText(controls.lblDstResChannel, preset.tabIndex == kTabAudio ? kBitrateCaption : kResolutionCaption);
    }
    SetText(controls.lblDstReslution, preset.resolution.empty() ? kKeepSourceSize : preset.resolution);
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
        case kRowSkipped:
            break;
    }
    return kWaitingColor;
}

std::string RowOutcomeText(RowProgress progress, const std::string& reason) {
    const std::string state = progress == kRowFailed ? "转换失败" : "已停止";
    // A stop's reason is mostly the stop itself; its whole text is in the tooltip.
    if (reason.empty() || reason.rfind(state, 0) == 0) return state;
    return state + "：" + reason;
}

void ShowRowProgress(const ItemRowControls& controls, RowProgress progress, const std::string& reason, int percent) {
    CButtonUI* button = controls.lblProgress;
    if (!button) return;
    switch (progress) {
        case kRowWaiting:
            button->SetText("");
            button->SetToolTip("");
            break;
        case kRowConverting:
            if (percent >= 0) {
                char text[16];
                std::snprintf(text, sizeof text, "%d%%", percent > 100 ? 100 : percent);
                button->SetText(text);
            } else {
                button->SetText("转换中");
            }
            button->SetToolTip("正在转换，请稍后");
            break;
        case kRowConverted:
            button->SetText("转换完成");
            button->SetToolTip("转换完成，点击打开目录");
            break;
        case kRowSkipped:
            button->SetText("已跳过");
            button->SetToolTip(reason);
            break;
        case kRowFailed:
        case kRowStoppedByUser:
            button->SetText(RowOutcomeText(progress, reason));
            button->SetToolTip(reason);
            break;
    }
    FitProgressWidth(controls, progress == kRowFailed || progress == kRowStoppedByUser);
    // A waiting row keeps the layout's opaque colour, which is the waiting colour.
    const DWORD color = progress == kRowWaiting ? 0xFF000000 | kWaitingColor : RowProgressColor(progress);
    if (button->GetTextColor() != color) button->SetTextColor(color);
    button->SetTag(progress);
}
