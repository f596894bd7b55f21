// Closing the main window during a run (the close button, Alt+F4, Escape, the menu's and the
// tray's exit): the person is asked first, so that no conversion is cut off unasked. Stopping
// and exiting waits for the run's own end, which ends the converters and removes their partial
// outputs, before the quit message ends the program.
#include "MainWnd.h"
#include "WindowMessages.h"

namespace {

const char kStopAndExitQuestion[] = "正在转换，确定要停止并退出吗？";

}  // namespace

bool CMainWnd::MayCloseNow() {
    if (!runActive_) return true;
    // Already leaving once the run has ended, or the question is on screen already.
    if (exitAfterRun_ || closeQuestionOpen_) return false;
    if (!stopRequested_) {
        closeQuestionOpen_ = true;
        const int answer = ShowMessage(kStopAndExitQuestion, kMessageQuestion);
        closeQuestionOpen_ = false;
        if (answer != IDYES) return false;
        // The run may have ended while the question waited for an answer.
        if (!runActive_) return true;
    }
    exitAfterRun_ = true;
    StopConversion();
    return false;
}
