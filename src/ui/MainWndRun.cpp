// The main window's side of a conversion run: starting it, the rows' progress buttons while
// items convert, the closing report with the elapsed time and failures, the output folder.
#include <cstdio>

#include "AppConfig.h"
#include "AppInfo.h"
#include "ConvertScheduler.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWnd.h"
#include "PathText.h"
#include "ReportMessage.h"
#include "ShellDialogs.h"
#include "ShellLaunch.h"
#include "UpdateCheck.h"
#include "WindowMessages.h"

void CMainWnd::StartConversion() {
    const char* caption = GetAppInfo().displayName.c_str();
    if (NewVersionAnnounced()) MessageBoxA(hWnd_, "当前版本不是最新版，需要升级，否则功能可能已失效!", caption, MB_OK);
    if (!lstFile_ || lstFile_->GetCount() == 0) {
        MessageBoxA(hWnd_, "请先添加需要转换的文件!", caption, MB_OK);
        return;
    }
    if (runActive_) return;
    // No second run may start before this one's begin message locks the controls.
    runActive_ = true;
    if (btnStart_) btnStart_->SetEnabled(false);
    HWND window = hWnd_;
    // What the run needs from the settings is copied here, on the window thread, once.
    ConvertSettings settings = ConvertSettings::FromConfig();
    if (!threads_.Start([window, settings] { ConvertCoordinator(window, settings); }, hWnd_, kReapThreadsMessage)) {
        runActive_ = false;
        if (btnStart_) btnStart_->SetEnabled(true);
    }
}

void CMainWnd::SetRunControlsEnabled(bool enabled) {
    if (btnStart_) btnStart_->SetEnabled(enabled);
    if (cmbConverTo_) cmbConverTo_->SetEnabled(enabled);
    if (btnClear_) btnClear_->SetVisible(enabled);
    if (btnDel_) btnDel_->SetVisible(enabled);
}

void CMainWnd::OnRunBegin() {
    runActive_ = true;
    SetRunControlsEnabled(false);
    ResetNextRow();
    runStart_ = time(nullptr);
    failedInRun_ = 0;
}

void CMainWnd::OnItemConvertBegin(WPARAM rowIndex, MediaItem* item) {
    if (!lstFile_ || static_cast<WPARAM>(lstFile_->GetCount()) <= rowIndex || !item) return;
    if (ItemRowView* view = RowOf(item)) ShowRowProgress(*view, kRowConverting);
    SetStatusFormatted("正在转换：%s ...", item->fileName.c_str());
}

void CMainWnd::OnItemConvertEnd(WPARAM rowIndex, MediaItem* item) {
    if (!lstFile_ || static_cast<WPARAM>(lstFile_->GetCount()) <= rowIndex || !item) return;
    const bool failed = item->convertOutcome == ConvertOutcome::kFailed;
    if (failed) ++failedInRun_;
    if (ItemRowView* view = RowOf(item)) {
        ShowRowProgress(*view, failed ? kRowFailed : kRowConverted, item->convertFailureText);
    }
}

void CMainWnd::OnRunEnd() {
    runEnd_ = time(nullptr);
    char text[256];
    int length =
        std::snprintf(text, sizeof text, "全部转换完成，用时：%.0lf s", static_cast<double>(runEnd_ - runStart_));
    if (failedInRun_ > 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
        std::snprintf(text + length, sizeof text - length, "，失败 %d 个", failedInRun_);
    }
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text));
    ShowTrayBalloon(text);
    ShellOpen(nullptr, "open", GetAppConfig()->savepath, "", SW_SHOW);
    SetRunControlsEnabled(true);
    runActive_ = false;
}

void CMainWnd::OnProgressClicked(CControlUI* button) {
    switch (button->GetTag()) {
        case kRowConverting:
            ReportMessage("正在转换中，请稍候……", kReportStatus);
            break;
        case kRowConverted:
            ShellOpen(hWnd_, "open", "explorer.exe", GetAppConfig()->savepath, SW_SHOWNORMAL);
            break;
        case kRowFailed:
            if (MediaItem* item = ItemOfRowControl(button)) {
                ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(item->convertFailureText.c_str()));
            }
            break;
        default:
            break;
    }
}

void CMainWnd::ChooseOutputFolder() {
    std::string path = BrowseForFolder(hWnd_);
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    path = AddTrailingBackslash(path);
    if (edtImageSavePath_) edtImageSavePath_->SetText(path);
    APPCONFIG* config = GetAppConfig();
    config->savepath = path;
    config->Save();
}
