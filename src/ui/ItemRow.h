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
    kRowStoppedByUser = 4,  // the run was stopped before this row ended: a click does nothing
};

// The size caption of an audio preset's row, whose size column holds the bit rate.
inline constexpr char kBitrateCaption[] = "比特率: ";

// The progress button's text colour for a state (0x00RRGGBB). Each keeps a contrast of at least
// 4.5:1 against the list's row backgrounds (normal, hot and selected).
DWORD RowProgressColor(RowProgress progress);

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
CListContainerElementUI* BuildItemRowControls(CPaintManagerUI& manager, MediaItem& item, const EncParamInfo& preset);
// The row's view, or null when the item has no row (never had one, or it was removed).
ItemRowView* RowOf(const MediaItem* item);
// The item a row was built for.
MediaItem* ItemOfRow(CControlUI* row);
// The item whose row holds the control (a button inside a row), or null.
MediaItem* ItemOfRowControl(CControlUI* control);

// The target columns for a chosen preset: type, the size caption (audio presets hold a bit
// rate there and say so) and the size, or "同原文件" when the preset keeps the source's.
void ShowPresetOnRow(ItemRowView& view, const EncParamInfo& preset, bool captionToo);
// The progress button for a state; reason is the tooltip of a failure or a stop. Converting
// shows "转换中", which fits the button, until the converter reports a percent (and for good
// when it cannot tell how long the file is).
void ShowRowProgress(ItemRowView& view, RowProgress progress, const std::string& reason = std::string());
