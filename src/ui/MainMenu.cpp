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
    mark(kHardwareRow, config->hwencode != 0);
    // Without a working hardware encoder the row cannot be chosen; its labels say so too.
    if (auto* row = static_cast<CContainerUI*>(paintManager_.FindControl(std::string(kHardwareRow)))) {
        const bool usable = !WorkingHardwareEncoders().empty();
        row->SetEnabled(usable);
        for (int i = 0; i < row->GetCount(); ++i) row->GetItemAt(i)->SetEnabled(usable);
    }
}

void CMainMenu::Notify(TNotifyUI& msg) {
    if (msg.sType == "itemclick" && msg.pSender && ApplyMenuSetting(msg.pSender->GetName())) ShowSettings();
    CAppMenu::Notify(msg);
}
