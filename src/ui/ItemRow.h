// One row of the file list: built from item.xml for a media item, with the references to
// its controls kept on the item (the engine's items carry the window's part opaquely), and
// the texts the row shows for the item's probe, the chosen preset and the conversion.
#pragma once
#include <string>

#include "MediaItem.h"
#include "UIlib.h"

struct EncParamInfo;

// What a row's progress button shows; the value is the button's tag, which decides what a
// click on it does.
enum RowProgress : UINT_PTR {
    kRowWaiting = 0,
    kRowConverting = 1,
    kRowConverted = 2,
    kRowFailed = 3,
};

struct ItemRowView : MediaItemView {
    CListContainerElementUI* row = nullptr;  // not owned: the list owns its rows
    CButtonUI* btnPreview = nullptr;
    CButtonUI* lblProgress = nullptr;
    CControlUI* lblDstType = nullptr;
    CControlUI* lblSrcTime = nullptr;
    CControlUI* lblDstTime = nullptr;
    CControlUI* lblSrcReslution = nullptr;
    CControlUI* lblDstReslution = nullptr;
    CControlUI* lblDstResChannel = nullptr;
};

// Builds the item's row and fills what is known: name, source type (also stored as the
// item's srcType), size, and the preset's target. The item's view then refers to the row.
// Null (and no view) when the row layout cannot be built.
CListContainerElementUI* BuildItemRowControls(CPaintManagerUI& manager, MediaItem& item,
                                              const EncParamInfo& preset);
// The row's view, or null when the item has no row (never had one, or it was removed).
ItemRowView* RowOf(const MediaItem* item);
// The item a row was built for.
MediaItem* ItemOfRow(CControlUI* row);
// The item whose row holds the control (a button inside a row), or null.
MediaItem* ItemOfRowControl(CControlUI* control);

// The target columns for a chosen preset: type, the size caption (audio presets name the
// channels) and the size, or "同原文件" when the preset keeps the source's.
void ShowPresetOnRow(ItemRowView& view, const EncParamInfo& preset, bool captionToo);
// The progress button for a state; reason is the tooltip of a failure.
void ShowRowProgress(ItemRowView& view, RowProgress progress, const std::string& reason = std::string());
