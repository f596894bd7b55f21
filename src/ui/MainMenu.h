// The main menu (menu.xml): the commands the main window carries out, and rows that switch a
// setting, each with a check mark: where outputs go (one of three), the source's dates on
// the output, and hardware encoding (greyed while no hardware encoder is known to work).
// Choosing a setting row saves the settings at once.
#pragma once
#include <string>

#include "AppMenu.h"
#include "RunSummary.h"
#include "WhenDoneActions.h"

// What the run rows show: pause or resume, what can be asked now, and the when-done choice.
struct MenuRunState {
    RunPhase phase = RunPhase::kIdle;
    bool anyFailed = false;  // some row failed and waits to be retried
    WhenDone whenDone = WhenDone::kNothing;
};

class CMainMenu : public CAppMenu {
public:
    explicit CMainMenu(MenuRunState run = {}) : CAppMenu("menu.xml"), run_(run) {}

    void Notify(TNotifyUI& msg) override;

protected:
    void OnWindowInit() override { ShowSettings(); }

private:
    // The check marks and the greyed row as the settings and the found encoders are now.
    void ShowSettings();
    // The run rows as the run is now: greyed when they cannot act.
    void ShowRunRows();

    MenuRunState run_;
};

// The when-done choice a row of the main menu stands for; false for any other row.
bool WhenDoneOfMenuRow(const std::string& rowName, WhenDone* action);

// Applies the setting a row of the main menu stands for and saves the settings; false (and
// nothing changed) for any other row.
bool ApplyMenuSetting(const std::string& rowName);
