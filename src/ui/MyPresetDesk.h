// What the main window does with the person's own presets: it keeps their store, which of
// them is in use (remembered in the settings profile as "mypreset"), and carries out what
// the chooser asks for once the chooser has closed (editor, delete, export, import), so that
// no dialog runs inside the chooser's own click.
#pragma once
#include <windows.h>

#include <deque>
#include <string>

#include "Catalog.h"
#include "CustomPreset.h"
#include "MyPresetStore.h"
#include "UIlib.h"

class CMainWnd;
class CPresetEditor;

// "我的格式：手机 (MP4)", as the output format button shows a person's preset.
std::string DescribeMyPreset(const CustomPreset& preset);
// What a person's preset starts from: "MP4，1280x720" or "MP4，原尺寸".
std::string DescribePresetBase(const CustomPreset& preset);
// The short line beside a person's preset in the chooser: "CRF 28 · ≤640x360 · 96k".
std::string SummarizeMyPreset(const CustomPreset& preset);

class MyPresetDesk : private IMessageFilterUI {
public:
    enum class Action { kSaveAs, kRename, kDelete, kExport, kImport };

    MyPresetDesk(CMainWnd& window, std::string folder);
    ~MyPresetDesk();
    MyPresetDesk(const MyPresetDesk&) = delete;
    MyPresetDesk& operator=(const MyPresetDesk&) = delete;

    MyPresetStore& Store() { return store_; }
    // The person's preset in use, or null.
    const CustomPreset* Chosen() const;
    // The window got a catalogue preset (the loader's at the start, the chooser's): it is kept
    // for when no preset of the person's is in use. Returns the person's preset that stands
    // in for it, or null.
    const CustomPreset* InPlaceOf(const EncParamInfo& catalogPreset);
    // The chooser's choices: one of the person's presets by name, or a catalogue preset.
    void Choose(const std::string& name);
    void ForgetChoice();

    // Done once the messages now waiting have been handled.
    void Later(Action action, const CustomPreset& preset);

    // The same at once.
    CPresetEditor* OpenEditor(const CustomPreset& start, bool renaming);
    // Asks first; true when the preset is gone.
    bool Delete(const std::string& name);
    void Export();
    void Import();

private:
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void Do(Action action, const CustomPreset& preset);
    bool SaveFromEditor(const CustomPreset& preset, const std::string& replacing, std::string& error);
    void StoreChoice(const std::string& name);
    // The window shows and converts with what is chosen now.
    void ShowChoice();
    // Into the log (with logDetail after it) and the status line, so that the person sees that
    // it was done.
    void LogAndShow(const std::string& text, const std::string& logDetail = std::string());
    void Tell(const std::string& text, UINT icon);

    CMainWnd& window_;
    MyPresetStore store_;
    std::string chosen_;
    EncParamInfo catalogPreset_;
    bool haveCatalogPreset_ = false;
    std::deque<std::pair<Action, CustomPreset>> pending_;
};
