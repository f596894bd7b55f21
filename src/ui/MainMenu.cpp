// The main menu's setting rows; see MainMenu.h.
#include "MainMenu.h"

#include "AppConfig.h"
#include "HardwareEncoders.h"

namespace {

constexpr char kCheckSuffix[] = "Check";
constexpr char kCheckMark[] = "√";

struct PlaceRow {
    const char* name;
    int place;
};
constexpr PlaceRow kPlaceRows[] = {
    {"menuOutputFolder", APPCONFIG::kOutputPlaceFolder},
    {"menuOutputBeside", APPCONFIG::kOutputPlaceBesideSource},
    {"menuOutputTree", APPCONFIG::kOutputPlaceMirrorTree},
};
constexpr char kKeepDatesRow[] = "menuKeepDates";
constexpr char kCompactRowsRow[] = "menuCompactRows";

struct WhenDoneRow {
    const char* name;
    WhenDone action;
};
constexpr WhenDoneRow kWhenDoneRows[] = {
    {"menuWhenDoneNothing", WhenDone::kNothing},
    {"menuWhenDoneClose", WhenDone::kCloseProgram},
    {"menuWhenDoneSleep", WhenDone::kSleep},
    {"menuWhenDoneShutDown", WhenDone::kShutDown},
};

// Greys a row and its labels together, so that it looks as unavailable as it is.
void EnableRow(CPaintManagerUI& manager, const char* rowName, bool enabled) {
    auto* row = static_cast<CContainerUI*>(manager.FindControl(std::string(rowName)));
    if (!row) return;
    row->SetEnabled(enabled);
    for (int i = 0; i < row->GetCount(); ++i) row->GetItemAt(i)->SetEnabled(enabled);
}
constexpr char kHardwareRow[] = "menuHwEncode";

}  // namespace

bool ApplyMenuSetting(const std::string& rowName) {
    APPCONFIG* config = GetAppConfig();
    bool applied = false;
    for (const PlaceRow& row : kPlaceRows) {
        if (rowName == row.name) {
            config->outputplace = row.place;
            applied = true;
        }
    }
    if (rowName == kKeepDatesRow) {
        config->keepdates = config->keepdates ? 0 : 1;
        applied = true;
    } else if (rowName == kCompactRowsRow) {
        config->compactrows = config->compactrows ? 0 : 1;
        applied = true;
    } else if (rowName == kHardwareRow && !WorkingHardwareEncoders().empty()) {
        config->hwencode = config->hwencode ? 0 : 1;
        applied = true;
    }
    if (applied) config->Save();
    return applied;
}

void CMainMenu::ShowSettings() {
    const APPCONFIG* config = GetAppConfig();
    auto mark = [this](const char* rowName, bool checked) {
        if (CControlUI* check = paintManager_.FindControl(std::string(rowName) + kCheckSuffix))
            check->SetText(checked ? kCheckMark : "");
    };
    for (const PlaceRow& row : kPlaceRows) mark(row.name, config->outputplace == row.place);
    mark(kKeepDatesRow, config->keepdates != 0);
    mark(kCompactRowsRow, config->compactrows != 0);
    mark(kHardwareRow, config->hwencode != 0);
    // Without a working hardware encoder the row cannot be chosen; its labels say so too.
    EnableRow(paintManager_, kHardwareRow, !WorkingHardwareEncoders().empty());
    ShowRunRows();
}

bool WhenDoneOfMenuRow(const std::string& rowName, WhenDone* action) {
    for (const WhenDoneRow& row : kWhenDoneRows) {
        if (rowName == row.name) {
            *action = row.action;
            return true;
        }
    }
    return false;
}

void CMainMenu::ShowRunRows() {
    const bool running = run_.phase != RunPhase::kIdle && run_.phase != RunPhase::kStopping;
    EnableRow(paintManager_, "menuPause", running && run_.phase != RunPhase::kFinishing);
    if (CControlUI* text = paintManager_.FindControl(std::string("menuPauseText")))
        text->SetText(run_.phase == RunPhase::kPaused ? "继续转换" : "暂停转换");
    EnableRow(paintManager_, "menuFinish", running && run_.phase != RunPhase::kFinishing);
    EnableRow(paintManager_, "menuRetryFailed", run_.anyFailed);
    for (const WhenDoneRow& row : kWhenDoneRows) {
        if (CControlUI* check = paintManager_.FindControl(std::string(row.name) + kCheckSuffix))
            check->SetText(run_.whenDone == row.action ? kCheckMark : "");
    }
}

void CMainMenu::Notify(TNotifyUI& msg) {
    if (msg.sType == "itemclick" && msg.pSender && ApplyMenuSetting(msg.pSender->GetName())) ShowSettings();
    CAppMenu::Notify(msg);
}
