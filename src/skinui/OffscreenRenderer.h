// Draws a layout, or the control tree of a live window, into a PNG file without showing
// anything on screen: how tests and reviews look at screens.
#pragma once
#include <windows.h>

#include <string>

#include "UIDefine.h"

class COffscreenRenderer {
public:
    // Builds the layout (custom tags through the factory) into a windowless paint manager,
    // lays it out at width x height (0 x 0: the layout's own window size) over the backdrop
    // colour and saves it. False, with error set, when the layout or the file fails.
    static bool RenderLayout(const char* skinFile, int width, int height, const char* pngPath,
                             IDialogBuilderCallback* factory = nullptr, std::string* error = nullptr,
                             DWORD backdrop = 0xFFFFFFFF);
    // Draws a manager's tree as it is laid out now (a live window: its client size), or at
    // width x height for a windowless manager.
    static bool RenderManager(CPaintManagerUI& manager, const char* pngPath, std::string* error = nullptr,
                              int width = 0, int height = 0, DWORD backdrop = 0xFFFFFFFF);
};
