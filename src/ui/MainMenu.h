// The main menu (menu.xml): the commands the main window carries out, and rows that switch a
// setting, each with a check mark: where outputs go (one of three), the source's dates on
// the output, and hardware encoding (greyed while no hardware encoder is known to work).
// Choosing a setting row saves the settings at once.
#pragma once
#include <string>

#include "AppMenu.h"

class CMainMenu : public CAppMenu {
public:
    CMainMenu() : CAppMenu("menu.xml") {}

    void Notify(TNotifyUI& msg) override;

protected:
    void OnWindowInit() override { ShowSettings(); }

private:
    // The check marks and the greyed row as the settings and the found encoders are now.
    void ShowSettings();
};

// Applies the setting a row of the main menu stands for and saves the settings; false (and
// nothing changed) for any other row.
bool ApplyMenuSetting(const std::string& rowName);
