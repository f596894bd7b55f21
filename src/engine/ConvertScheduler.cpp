// The coordinator and the workers of a run; see ConvertScheduler.h.
#include "ConvertScheduler.h"

#include <objbase.h>

#include <system_error>
#include <vector>

#include "ConvertCommand.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

DWORD ConvertWorker(HWND, const ConvertSettings& settings) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MediaItem* item = nullptr;
    // A stopped run claims no further row: rows not yet started stay as they were.
    while (!settings.Stopped() && ClaimNextRow(&item)) {
        if (item) ConvertItem(item, settings);  // outside the lock; a row without an item is passed over
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

DWORD ConvertCoordinator(HWND window, const ConvertSettings& settings) {
    SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("正在转换，请稍等……"));
    // When this returns the window has set the next-row counter to 0; no worker exists yet.
    SendMessageA(window, UM_CONVERT_BEGIN, static_cast<WPARAM>(-1), 0);

    LoadScriptFile((settings.programFolder + "data\\param.lua").c_str());  // a failure is reported by the host

    std::vector<std::thread> workers;
    for (int i = 0; i < settings.maxthread; ++i) {
        try {
            workers.emplace_back([window, &settings] { ConvertWorker(window, settings); });
        } catch (const std::system_error&) {
            // A worker that cannot be started is left out; the others carry the run.
        }
    }
    for (std::thread& worker : workers) worker.join();

    SendMessageA(window, UM_CONVERT_END, static_cast<WPARAM>(-1), 0);
    return 0;
}

std::thread StartConvertRun(HWND window) {
    return std::thread([window, settings = ConvertSettings::FromConfig()] { ConvertCoordinator(window, settings); });
}
