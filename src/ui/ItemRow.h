// One row of the file list. The list keeps row controls only for the rows on screen, and a
// row control shows whichever item it is bound to; what a row shows lives with its item (the
// engine's items carry the window's part, ItemRowState, opaquely). This file builds a row
// control from item.xml (or its compact form, itemCompact.xml) and shows an item's data in it.
#pragma once
#include <windows.h>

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
    kRowSkipped = 5,        // its output's name was taken and the person asked to skip such files
};

// The size caption of an audio preset's row, whose size column holds the bit rate.
inline constexpr char kBitrateCaption[] = "比特率: ";

// The progress button's text colour for a state (0x00RRGGBB). Each keeps a contrast of at least
// 4.5:1 against the list's row backgrounds (normal, hot and selected).
DWORD RowProgressColor(RowProgress progress);

// What the window keeps of an item's row besides the item's own fields: no controls, only data.
struct ItemRowState : MediaItemView {
    RowProgress progress = kRowWaiting;
    int percent = -1;         // the converter's figure while converting; -1 until it gives one
    std::string reason;       // the tooltip of a failure or a stop
    bool probed = false;      // the probe's report has been shown
    bool hasPicture = false;  // the probe gave a readable preview (the item's thumbPath)
    RECT pictureDest = {};    // where the preview goes in the box (ThumbnailFit)
};
// The item's row state, made on first use.
ItemRowState& RowStateOf(MediaItem& item);
// Null when the item has none yet (nothing but the item's own fields to show).
const ItemRowState* FindRowState(const MediaItem& item);

// The controls of one row control, found once when it is built.
struct ItemRowControls {
    CListContainerElementUI* row = nullptr;  // not owned: the list owns its row controls
    CButtonUI* btnPreview = nullptr;
    CButtonUI* lblProgress = nullptr;
    CControlUI* lblName = nullptr;
    CControlUI* lblSrcType = nullptr;
    CControlUI* lblSrcSize = nullptr;
    CControlUI* lblDstType = nullptr;
    CControlUI* lblSrcTime = nullptr;
    CControlUI* lblDstTime = nullptr;
    CControlUI* lblSrcReslution = nullptr;
    CControlUI* lblDstReslution = nullptr;
    CControlUI* lblDstResChannel = nullptr;
    // What the layout shows before the probe has reported.
    std::string unprobedTime;
    std::string unprobedSize;
    int progressWidth = 0;               // the layout's width of the progress button
    SIZE previewBox = {};                // the preview button's size in skin units
    CPaintManagerUI* manager = nullptr;  // not owned: the one the row was built with, for its fonts
};

// The two forms of a row: the full one (a large preview, source and target in columns) and the
// compact one for long lists (a small preview, everything on one line). Both hold the same
// named controls, the compact one fewer of them.
enum class RowForm { kFull, kCompact };
// The rows' heights in skin units, as their layouts have them.
inline constexpr int kFullRowHeight = 100;
inline constexpr int kCompactRowHeight = 40;
inline int RowHeightOf(RowForm form) { return form == RowForm::kCompact ? kCompactRowHeight : kFullRowHeight; }

// Builds a row control of the form, not yet in a list; row is null when the layout cannot be built.
ItemRowControls BuildItemRowControls(CPaintManagerUI& manager, RowForm form = RowForm::kFull);
// The item a row control shows, or null (a row control showing nothing).
MediaItem* ItemOfRow(CControlUI* row);
// The item shown by the row that holds the control (a button inside a row), or null.
MediaItem* ItemOfRowControl(CControlUI* control);

// Shows the item in the row control (everything but the preview picture) and binds the control
// to it: name, source type, size, the probe's figures, the preset's target and the progress.
void ShowItemOnRow(const ItemRowControls& controls, const MediaItem& item, const EncParamInfo& preset);
// The row control shows no item: bound to none, no texts that could be taken for an item's.
void ShowNoItemOnRow(const ItemRowControls& controls);

// The target columns for a chosen preset: type, the size caption (audio presets hold a bit
// rate there and say so) and the size, or "同原文件" when the preset keeps the source's.
void ShowPresetOnRow(const ItemRowControls& controls, const EncParamInfo& preset, bool captionToo);
// The progress button for a state. A failed or stopped row says why on the button itself
// ("转换失败：文件为空"), which then widens up to kReasonWidth at the name's expense, and in
// full in its tooltip. Converting shows "转换中", which fits the button, until the converter
// reports a percent (and for good when it cannot tell how long the file is).
void ShowRowProgress(const ItemRowControls& controls, RowProgress progress, const std::string& reason = std::string(),
                     int percent = -1);
inline constexpr int kReasonWidth = 240;
// What the button says for a failure or a stop with this reason.
std::string RowOutcomeText(RowProgress progress, const std::string& reason);
