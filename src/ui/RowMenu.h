// The menu of the file list's rows (rowmenu.xml), opened by a right click or the menu key on
// the selected rows: convert again, retry, open the output folder, show the source in
// Explorer, remove. What it offers follows the rows' states; the main window carries out the
// chosen command on the selection.
#pragma once
#include <string>
#include <vector>

#include "AppMenu.h"
#include "ItemRow.h"

// What the chosen rows allow.
struct RowMenuState {
    bool anyFinished = false;    // converted, failed or stopped: they can be converted again
    bool anyFailed = false;      // they can be retried
    bool anyConverting = false;  // being converted: they cannot be removed
    bool any = false;            // some row is chosen at all
};

// From the chosen rows' progress.
RowMenuState RowMenuStateOf(const std::vector<RowProgress>& rows);
// A row that a convert-again takes: converted, failed or stopped.
bool IsFinishedRow(RowProgress progress);

class CRowMenu : public CAppMenu {
public:
    explicit CRowMenu(RowMenuState state) : CAppMenu("rowmenu.xml"), state_(state) {}

    const RowMenuState& State() const { return state_; }

protected:
    // Hides and greys rows before the popup is placed, and keeps the height of those shown.
    void OnLayoutBuilt() override;

private:
    RowMenuState state_;
};

// The menu's rows, as the main window receives them in "menuitem".
inline constexpr char kRowMenuConvertAgain[] = "menuRowConvertAgain";
inline constexpr char kRowMenuRetry[] = "menuRowRetry";
inline constexpr char kRowMenuOpenFolder[] = "menuRowOpenFolder";
inline constexpr char kRowMenuShowSource[] = "menuRowShowSource";
inline constexpr char kRowMenuRemove[] = "menuRowRemove";

// explorer.exe's arguments that open the file's folder with the file selected.
std::string ExplorerSelectArguments(const std::string& path);
