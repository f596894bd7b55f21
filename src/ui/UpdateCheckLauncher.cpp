// The update check launcher; see UpdateCheckLauncher.h.
#include "UpdateCheckLauncher.h"

#include <mutex>

#include "AppConfig.h"
#include "MainWindowLink.h"
#include "OpenUrl.h"
#include "UpdateCheck.h"
#include "WindowMessages.h"

namespace {

// The check's view of the window. It lives as long as the process, so a check still running
// when the window has gone finds no window and sends nothing.
class WindowUpdateHost : public UpdateCheckHost {
public:
    void OnUpdateCheckDone(bool manual) override { SendToMainWindow(kUpdateCheckDoneMessage, manual ? 1 : 0, 0); }
    void OpenUrl(const std::string& address, int showCommand) override { ::OpenUrl(address, showCommand); }
};

std::mutex g_starterLock;
UpdateCheckStarter g_starter;

void StartRealCheck(bool manual, bool adFeedEnabled) {
    static WindowUpdateHost host;
    try {
        StartUpdateCheck(&host, manual, adFeedEnabled).detach();
    } catch (const std::exception&) {
        // No thread: this check does not happen; the user may ask again.
    }
}

}  // namespace

void LaunchUpdateCheck(bool manual) {
    UpdateCheckStarter starter;
    {
        std::lock_guard<std::mutex> guard(g_starterLock);
        starter = g_starter;
    }
    if (starter) {
        starter(manual);
    } else {
        // The check's thread gets the ad switch as it is now: only this thread reads the settings.
        StartRealCheck(manual, GetAppConfig()->adFeedEnabled != 0);
    }
}

void SetUpdateCheckStarter(UpdateCheckStarter starter) {
    std::lock_guard<std::mutex> guard(g_starterLock);
    g_starter = std::move(starter);
}
