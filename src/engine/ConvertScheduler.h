// The conversion run: a coordinator starts maxthread workers, announces the run, loads
// data\param.lua afresh and lets the workers go; each worker claims the next row of the
// list under the item list lock and converts its item, until no row is left.
#pragma once
#include <windows.h>

#include <functional>
#include <thread>

#include "ConvertCommand.h"

// Thread entry of a run. Starts maxthread worker threads (none for 0 or less), which wait;
// sends the status text "正在转换，请稍等……" (wParam 1) to the main window and UM_CONVERT_BEGIN
// (-1, 0) (whose handler resets the next-row counter), loads the script, lets the workers run
// ConvertWorker, joins them in the order of starting and sends UM_CONVERT_END (-1, 0), also
// when something after the begin throws (the workers then end without converting). Every
// message goes through the main-window link; window is the window the run was started for.
// Returns 0. settings are the run's copy, taken on the window thread when the run was asked for.
// Once finishEvent (manual-reset, may be null) is set, no worker claims another row: the
// conversions under way end as they would, and the rows still waiting stay waiting.
DWORD ConvertCoordinator(HWND window, const ConvertSettings& settings, HANDLE finishEvent = nullptr);
// Thread entry of a worker: claims waiting rows and converts their items until none is left
// (or the run is stopped or asked to finish). A converted item is done; a failed or stopped
// one waits for the next run. Returns 0.
DWORD ConvertWorker(HWND window, const ConvertSettings& settings, HANDLE finishEvent = nullptr);
// Tests: called on the coordinator after the script has loaded and before the workers claim a
// row (a hook that throws stands for a coordinator that fails). Null removes it.
void SetConvertRunHook(std::function<void()> hook);
// Starts ConvertCoordinator on a thread of its own with the settings and preset of now (so call
// it where they are written); the caller owns the thread and joins it after UM_CONVERT_END.
std::thread StartConvertRun(HWND window);
