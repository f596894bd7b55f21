// What the on-screen tests use to act and look as a person does, through the X server that
// shows the windows rather than through Wine's own idea of them: pointer and keys with
// xdotool, the screen's pixels with ImageMagick's import. The host's programs are started
// through Wine's support for Unix executables; they are waited for by the status file they
// leave, while the caller keeps pumping its window messages.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"

class ScreenDriver {
public:
    // Pumps the caller's messages until the condition holds; false after the time limit.
    using PumpUntil = std::function<bool(const std::function<bool()>&, DWORD)>;

    explicit ScreenDriver(PumpUntil pump);

    // The window system the run is under ("bare" or "openbox"), empty outside an on-screen run.
    static std::string Mode();
    // The X window that shows a top-level Wine window (0 when it has none yet).
    static unsigned long XWindowOf(HWND window);

    // Runs a shell command line on the host; true when it ran and exited with 0.
    bool Run(const std::string& shellCommand, DWORD timeoutMs = 20000);
    bool Xdotool(const std::string& arguments) { return Run("xdotool " + arguments); }
    // Gives the keyboard focus of the X server to the window the way the window system would.
    bool FocusWindow(HWND window);
    // A real click of the left button at a screen point.
    bool ClickAt(POINT at);
    bool PressKey(const char* keyName) { return Xdotool(std::string("key ") + keyName); }

    // The whole screen into a PNG file (a Windows path).
    bool Screenshot(const std::string& pngPath);
    // The screen's pixels inside r (screen coordinates), 0x00RRGGBB row by row; empty on failure.
    std::vector<uint32_t> Grab(const RECT& r);

private:
    std::string UnixPath(const std::string& windowsPath) const;

    PumpUntil pump_;
    TempFolder folder_;
    int runs_ = 0;
};

// Of the pixels that are not white in `drawn` (what a window draws: text, lines, coloured
// parts), the share that `seen` shows alike, within `tolerance` in every colour channel. A
// blank white panel in place of the drawing scores near 0, the drawing itself near 1.
double DrawnContentShare(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& seen, int tolerance = 24);
