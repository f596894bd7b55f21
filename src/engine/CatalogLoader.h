// The start-up thread that rebuilds the preset saved in the settings and hands it to the
// main window as the "typeselect" notification.
#pragma once
#include <windows.h>

#include <string>
#include <thread>

struct EncParamInfo;

// What the loader needs of the settings, copied on the window thread before it starts: the
// program folder the catalogue is read from and the chooser's saved choice.
struct CatalogChoice {
    std::string programFolder;
    int tabIndex = 0;    // cattabindex
    int categoryId = 0;  // catleftindex
    int presetId = 0;    // catrightindex

    // The live settings' values now: window thread only.
    static CatalogChoice FromConfig();
};

// The "typeselect" notification as a window message (registered, so it never collides with
// the UM_ numbers): wParam the address of the record's categoryTitle text (const char*),
// lParam the EncParamInfo record. Sent with the blocking send; the record stays the
// sender's and is valid only while the window handles it. The receiver copies what it keeps
// (the main window: CopyPreset into currentPreset).
UINT TypeSelectMessage();
// What the receiver calls with the message's lParam.
inline const EncParamInfo* TypeSelectRecord(LPARAM lParam) { return reinterpret_cast<const EncParamInfo*>(lParam); }

// Thread entry: reads the catalogue of the choice's program folder, builds the record from the
// saved choice, delivers it synchronously to the main window (through the main-window link;
// window is the one it was started for) and frees everything. Returns 0.
DWORD CatalogLoader(HWND window, const CatalogChoice& choice);
// Starts CatalogLoader on a thread of its own with the settings' choice taken here, on the
// window thread; the caller owns (joins) it.
std::thread StartCatalogLoader(HWND window);
