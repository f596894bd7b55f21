// The editor of a person's own preset (presetEditor.xml): a skinned popup like the settings
// window, opened by "另存为我的格式" on any preset and by "重命名" on one of "我的格式". 保存
// hands the preset to the store; values the format cannot take are named in the editor's red
// line and nothing is saved.
#pragma once
#include <functional>
#include <string>

#include "AppMenu.h"
#include "CustomPreset.h"

class COptionUI;

class CPresetEditor : public CAppMenu {
public:
    // Saves the preset; false with the reason, for the editor to show.
    using SaveAction = std::function<bool(const CustomPreset& preset, std::string& error)>;

    // start: the values shown first; title: the popup's heading; base: the line that says
    // which preset the values start from.
    CPresetEditor(CustomPreset start, std::string title, std::string base, SaveAction save);

    void Notify(TNotifyUI& msg) override;

    // The preset the controls describe now; false with the reason when a box holds no number.
    bool ReadPreset(CustomPreset& preset, std::string& error);
    // Reads, saves and closes; the reason in the red line when it cannot.
    bool Save();

protected:
    // An audio format has no picture: its editor leaves the video's rows out.
    void OnLayoutBuilt() override;
    void OnWindowInit() override;

private:
    void ShowValues();
    // The kinds of quality and frame chosen with the buttons, into preset.
    void ReadChoices(CustomPreset& preset);
    // The boxes of the chosen kinds of quality and frame, the others hidden.
    void ShowChosenBoxes();
    void ShowError(const std::string& text);
    void OnSelectChanged(COptionUI* option);

    CustomPreset start_;
    std::string title_;
    std::string base_;
    SaveAction save_;
    int crf_ = 23;
    int channels_ = 0;
    int sampleRate_ = 0;
};
