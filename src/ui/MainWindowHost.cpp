// The entry's way to the window: the toolkit learns the module (to find the skin resource),
// then the main window is created, shown modally and destroyed again.
#include "MainWindowHost.h"

#include <memory>
#include <new>

#include "AppInfo.h"
#include "MainWnd.h"
#include "MessageBoxText.h"

namespace {

constexpr int kCreateWidth = 800;
constexpr int kCreateHeight = 572;

}  // namespace

void SetUiInstance(HINSTANCE instance) { CPaintManagerUI::SetInstance(instance); }

bool RunMainWindow(HINSTANCE) {
    std::unique_ptr<CMainWnd> window(new (std::nothrow) CMainWnd());
    if (!window) return false;
    if (!window->Create(nullptr, GetAppInfo().displayName.c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        WS_EX_ACCEPTFILES, 0, 0, kCreateWidth, kCreateHeight)) {
        // Without its skin the program cannot show anything: say why and stop here.
        const std::string why = "The skin could not be loaded: " + window->GetSkinError();
        MessageBoxText(nullptr, why, GetAppInfo().displayName, MB_OK | MB_ICONERROR);
        ExitProcess(1);
    }
    window->CenterWindow();
    window->ShowModal();
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    return true;
}
