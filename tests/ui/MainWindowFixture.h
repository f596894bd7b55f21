// What the main window tests stand on: the real main window, created as the program creates
// it, over a program folder of its own (ffmpeg.exe, the data files, the log), an output
// folder, a settings profile of its own in the registry, and recorders in place of the
// update check and the shell's "open". Helpers pump the window's messages, click controls
// with real mouse messages, drop files with a real WM_DROPFILES and render the window.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppMainApp.h"
#include "MainWnd.h"
#include "TempFolder.h"

struct ShellCall {
    std::string verb, file, parameters;
    int show;
};

enum class ToolKind { kReal, kFake };

class MainWindowFixture : public testing::Test {
protected:
    explicit MainWindowFixture(ToolKind tool = ToolKind::kReal) : tool_(tool) {}
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the main window the way the program does.
    void OpenWindow();
    void CloseWindow();

    // Pumps messages until done() holds; false after the time-out.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000);
    void PumpFor(DWORD ms);

    template <typename Control = CControlUI>
    Control* Find(const char* name) {
        return static_cast<Control*>(window_->PaintManager().FindControl(std::string(name)));
    }
    CListUI* FileList() { return Find<CListUI>("lstFile"); }
    std::string Status() { return Find("txtStatus")->GetText(); }

    // Mouse messages at the centre of the control, as a click of the user's. A click by name
    // is a deliberate one: on the start button it comes once a double click would be over.
    void Click(HWND window, CControlUI* control);
    void Click(const char* name);
    void Drop(const std::vector<std::string>& paths);
    // The window as it is now, into renders\<name>.png beside the test program.
    void Render(const char* name);
    static void RenderPopup(CPaintManagerUI& manager, const char* name);

    // A clip made by ffmpeg.exe from its test sources; false when it could not be made.
    bool MakeClip(const std::string& path, int width, int height, double seconds = 1.0);

    ToolKind tool_;
    TempFolder program_;
    TempFolder output_;
    TempFolder savedLists_;  // where the window keeps its list between starts
    bool keepSavedList_ = false;  // CloseWindow leaves the kept list for the next window
    std::unique_ptr<CAppMainApp> app_;
    std::unique_ptr<CMainWnd> window_;
    std::vector<ShellCall> shellCalls_;
    std::vector<bool> updateChecks_;  // the manual flag of each check started
    bool quitSeen_ = false;
    WPARAM quitCode_ = 0;

private:
    std::string savedProgramFolder_, savedSavepath_;
    int savedTab_ = 0, savedCategory_ = 0, savedPreset_ = 0, savedMaxthread_ = 3;
};

// The profile's application name under which the tests keep their settings.
inline constexpr char kTestProfileApp[] = "TarnwickUiTests";
