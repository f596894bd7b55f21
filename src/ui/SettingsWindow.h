// The settings window (settings.xml), opened from the main menu's "选项设置": a skinned
// popup like the chooser with the settings a person may change. Numbers step with - and +,
// switches are check boxes, choices are button groups; each change is saved at once. Its
// last rows add the program to the Send To menu and to Explorer's menu, or take it out.
#pragma once
#include <string>

#include "AppMenu.h"

class COptionUI;

class CSettingsWindow : public CAppMenu {
public:
    CSettingsWindow() : CAppMenu("settings.xml") {}

    void Notify(TNotifyUI& msg) override;

protected:
    void OnWindowInit() override;

private:
    void AddLanguageChoices();
    // Every control as the settings and the Explorer entries are now.
    void ShowValues();
    void OnClick(CControlUI* sender);
    void OnSelectChanged(COptionUI* option);
    void ChangeShellEntry(COptionUI* option);

    // Off while the controls are being set, so that setting them changes no setting.
    bool ready_ = false;
};

// The next value a stepper shows from current: the nearest of the values (in rising order)
// below it (up == false) or above it; current itself at either end.
int StepValue(const int* values, int count, int current, bool up);
// How a stall time-out reads: "从不", "30 秒", "5 分钟".
std::string StallText(int seconds);
