// The messages through which every thread reports to the main window. Senders use the
// blocking SendMessage unless noted; texts and records passed by address stay the sender's
// and are valid only while the window handles the message.
#pragma once
#include <windows.h>

enum : UINT {
    UM_TRAY_NOTIFY = WM_USER + 1,       // from the tray icon: wParam icon id, lParam mouse message
    UM_SET_AD = WM_USER + 2,            // wParam caption["|"tooltip], lParam image or link
    UM_SHOW_MESSAGE = WM_USER + 3,      // wParam kind 0..3, lParam text; result the button pressed
    UM_SET_STATUS = WM_USER + 4,        // wParam 0 or 1, lParam status text
    UM_SET_TITLE = WM_USER + 5,         // lParam title text
    UM_RESTORE_WINDOW = WM_USER + 6,    // posted
    UM_UPDATE_AVAILABLE = WM_USER + 7,  // posted
    UM_IMPORT_BEGIN = WM_USER + 10,
    UM_IMPORT_END = WM_USER + 11,
    UM_CONVERT_BEGIN = WM_USER + 12,  // wParam -1 for the run (lParam 0), 0 for an item (lParam the MediaItem)
    UM_CONVERT_END = WM_USER + 13,    // as UM_CONVERT_BEGIN
    UM_ITEM_ADDED = WM_USER + 16,     // lParam the new MediaItem
    UM_ITEM_PROBED = WM_USER + 17,    // lParam the probed MediaItem; 0 is ignored
};

// The id of the tray icon, carried in UM_TRAY_NOTIFY's wParam.
inline constexpr UINT kTrayIconId = 28161;

// UM_SHOW_MESSAGE kinds.
enum MessageKind : WPARAM {
    kMessageWarning = 0,
    kMessageQuestion = 1,
    kMessageUpToDate = 2,
    kMessageServerUnreachable = 3,
};

// Messages the program's windows send themselves, outside the numbers above.
enum : UINT {
    // wParam 0, lParam the balloon text: shows it as a tray balloon (from any thread; blocking send).
    kShowBalloonMessage = WM_APP + 1,
    // wParam 1 for a check the user asked for: the update check found the program up to date.
    kUpdateCheckDoneMessage = WM_APP + 2,
    // posted to the main window when one of its background threads has ended, so it is joined.
    kReapThreadsMessage = WM_APP + 3,
    // wParam the number of items, lParam a const std::vector<MediaItemRef>* of new items in import
    // order (the import's, held through the send): the batched form of UM_ITEM_ADDED.
    kItemsAddedMessage = WM_APP + 4,
    // posted by the main window to itself: builds the next slice of the rows that came in batches.
    kBuildRowsMessage = WM_APP + 5,
    // posted to the main window by its preview fitter: previews fitted again are ready to be shown.
    kPreviewsFittedMessage = WM_APP + 6,
    // wParam the number of items, lParam a const std::vector<MediaItemRef>* of probed items (the
    // sending thread's, held through the send): the batched form of UM_ITEM_PROBED, each item
    // handled as UM_ITEM_PROBED would handle it. A thread sends one only when none is on its
    // way, so the window is woken once per batch, not once per probe.
    kItemsProbedMessage = WM_APP + 7,
};

// From a conversion worker (blocking send, at most a few times a second per item, only when
// the figure moved): wParam the item's percent 0..100, lParam the MediaItem.
enum : UINT { UM_CONVERT_PROGRESS = WM_USER + 20 };
