// ReportMessage; see ReportMessage.h. Everything that touches the window goes through a
// blocking message, so any thread may call it and the text stays valid while it is shown.
#include "ReportMessage.h"

#include <windows.h>

#include "Log.h"
#include "MainWindowLink.h"
#include "MessageBoxText.h"
#include "WindowMessages.h"

void ReportMessage(const std::string& text, unsigned flags) {
    WriteLog(text);
    const LPARAM textParam = reinterpret_cast<LPARAM>(text.c_str());
    if (!GetMainWindowHandle()) {
        if (flags & kReportBox) MessageBoxText(nullptr, text, "", MB_OK);
        return;
    }
    if (flags & kReportStatus) SendToMainWindow(UM_SET_STATUS, 0, textParam);
    if (flags & kReportBalloon) SendToMainWindow(kShowBalloonMessage, 0, textParam);
    if (flags & kReportBox) SendToMainWindow(UM_SHOW_MESSAGE, kMessageWarning, textParam);
}
