// Closing the main window (the close button, Alt+F4, the menu's and the tray's exit): during a
// run the person is asked first, so that no conversion is cut off unasked, and with files in
// the list, so that no list is lost unasked. Stopping and exiting waits for the run's own end,
// which ends the converters and removes their partial outputs, before the quit message ends
// the program. Escape never closes the main window.
#include <cstdio>

#include "AppMenu.h"
#include "MainWnd.h"
#include "WindowMessages.h"

namespace {

const char kStopAndExitQuestion[] = "正在转换，确定要停止并退出吗？";
const char kDropListQuestion[] = "列表中还有 %d 个文件，退出后列表将被清空，确定要退出吗？";

}  // namespace

bool CMainWnd::MayDropTheList() {
    const int rows = lstFile_ ? lstFile_->GetCount() : 0;
    // A list that is kept for the next start is not dropped: nothing to ask.
    if (rows == 0 || savedList_) return true;
    char question[160];
    std::snprintf(question, sizeof(question), kDropListQuestion, rows);
    closeQuestionOpen_ = true;
    const int answer = ShowMessage(question, kMessageQuestion);
    closeQuestionOpen_ = false;
    return answer == IDYES;
}

LRESULT CMainWnd::ResponseDefaultKeyEvent(WPARAM wParam, bool& bHandled) {
    if (OnFileListKey(wParam)) return TRUE;
    // Enter presses the button the keyboard is on, as Space does.
    if (wParam == VK_RETURN && paintManager_.GetFocus() && paintManager_.GetFocus()->GetInterface("Button")) {
        bHandled = false;
        return FALSE;
    }
    if (wParam != VK_ESCAPE) return CAppBaseMainWnd::ResponseDefaultKeyEvent(wParam, bHandled);
    // Escape closes an open popup (which has the focus and closes itself); with the focus
    // here it closes the last one still open, and otherwise throws nothing away.
    if (CAppMenu* popup = LastPopup(); popup && IsWindow(popup->GetHWND())) popup->Close();
    return TRUE;
}

bool CMainWnd::MayCloseNow() {
    // Already leaving once the run has ended, or a question is on screen already.
    if (exitAfterRun_ || closeQuestionOpen_) return false;
    if (!batch_.Summary().Active()) return MayDropTheList();
    if (batch_.Summary().phase != RunPhase::kStopping) {
        closeQuestionOpen_ = true;
        const int answer = ShowMessage(kStopAndExitQuestion, kMessageQuestion);
        closeQuestionOpen_ = false;
        if (answer != IDYES) return false;
        // The run may have ended while the question waited for an answer.
        if (!batch_.Summary().Active()) return true;
    }
    exitAfterRun_ = true;
    StopConversion();
    return false;
}
