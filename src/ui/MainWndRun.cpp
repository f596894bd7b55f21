// The main window's side of a conversion run: starting and stopping it, the rows' progress
// buttons while items convert, the whole run's progress on the status line, the taskbar button
// and the tray tip, the closing report with the elapsed time and failures, the output folder.
#include <cstdio>
#include <utility>

#include "AppConfig.h"
#include "AppInfo.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "FileRows.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWnd.h"
#include "MessageBoxText.h"
#include "OutputPlace.h"
#include "PathText.h"
#include "ReportMessage.h"
#include "ShellDialogs.h"
#include "ScriptBudget.h"
#include "ShellLaunch.h"
#include "UpdateCheck.h"
#include "WindowMessages.h"

namespace {

const char kStartText[] = "开始转换";
const char kStartTip[] = "点击按钮，立即开始转换文档";
const char kStopText[] = "停止转换";
const char kStopTip[] = "点击按钮，停止转换";

// The status line, the taskbar and the tray tip follow the run at most four times a second.
constexpr UINT kRunProgressIntervalMs = 250;

// A window the person is not looking at: minimised, hidden in the tray, or behind another.
bool OutOfSight(HWND window) { return !IsWindowVisible(window) || IsIconic(window) || GetForegroundWindow() != window; }

}  // namespace

bool CMainWnd::StartButtonJustChanged() const {
    return GetTickCount64() - startButtonChangedAt_ < GetDoubleClickTime();
}

void CMainWnd::StartConversion() {
    // The start button changes its meaning under the pointer: the second click of a double
    // click on 开始转换 must not stop the run the first one started, nor start another.
    if (StartButtonJustChanged()) return;
    // During a run the start button is the stop button.
    if (runActive_) {
        StopConversion();
        return;
    }
    const char* caption = GetAppInfo().displayName.c_str();
    if (NewVersionAnnounced()) MessageBoxText(hWnd_, "当前版本不是最新版，需要升级，否则功能可能已失效!", caption, MB_OK);
    if (!lstFile_ || lstFile_->GetCount() == 0) {
        MessageBoxText(hWnd_, "请先添加需要转换的文件!", caption, MB_OK);
        return;
    }
    // Without a preset every output would be named "title." and every conversion fail.
    if (currentPreset.categoryTitle.empty()) {
        MessageBoxText(hWnd_, "请先选择输出格式!", caption, MB_OK);
        return;
    }
    // No second run may start before this one's begin message locks the controls.
    runActive_ = true;
    startButtonChangedAt_ = GetTickCount64();
    stopRequested_ = false;
    if (btnStart_) btnStart_->SetEnabled(false);
    if (!runStop_) runStop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ResetEvent(runStop_.Get());
    ClearScriptStop();
    HWND window = hWnd_;
    // What the run needs from the settings is copied here, on the window thread, once.
    ConvertSettings settings = ConvertSettings::FromConfig();
    settings.stopEvent = runStop_.Get();
    if (!threads_.Start([window, settings] { ConvertCoordinator(window, settings); }, hWnd_, kReapThreadsMessage)) {
        runActive_ = false;
        if (btnStart_) btnStart_->SetEnabled(true);
    }
}

void CMainWnd::StopConversion() {
    if (!runActive_ || stopRequested_ || !runStop_) return;
    stopRequested_ = true;
    SetEvent(runStop_.Get());
    // A script that loops for ever holds the workers; it is cut off at once, never waited for.
    RequestScriptStop();
    if (btnStart_) btnStart_->SetEnabled(false);  // until the run has ended
}

void CMainWnd::SetRunControlsEnabled(bool enabled) {
    if (btnStart_) {
        // Idle it starts a run; during one it stops it.
        btnStart_->SetEnabled(true);
        if (btnStart_->GetText() != (enabled ? kStartText : kStopText)) startButtonChangedAt_ = GetTickCount64();
        btnStart_->SetText(enabled ? kStartText : kStopText);
        btnStart_->SetToolTip(enabled ? kStartTip : kStopTip);
    }
    if (cmbConverTo_) cmbConverTo_->SetEnabled(enabled);
    // A run writes into the folder of its start and opens that one at its end.
    if (btnSelSavePath_) btnSelSavePath_->SetEnabled(enabled);
    if (btnClear_) btnClear_->SetVisible(enabled);
    if (btnDel_) btnDel_->SetVisible(enabled);
}

void CMainWnd::OnRunBegin() {
    runActive_ = true;
    SetRunControlsEnabled(false);
    ResetNextRow();
    runStart_ = time(nullptr);
    failedInRun_ = 0;
    succeededInRun_ = 0;
    if (stopRequested_ && btnStart_) btnStart_->SetEnabled(false);
    runProgress_.Begin(GetTickCount64());
    runProgressText_.clear();
    SetTimer(hWnd_, kRunProgressTimer, kRunProgressIntervalMs, nullptr);
}

void CMainWnd::OnItemConvertBegin(WPARAM rowIndex, MediaItem* item) {
    if (!lstFile_ || static_cast<WPARAM>(lstFile_->GetCount()) <= rowIndex || !item) return;
    ShowItemProgress(*item, kRowConverting, std::string());
    runProgress_.ItemBegan(item, ItemDurationSeconds(*item));
}

void CMainWnd::OnItemConvertProgress(WPARAM percent, MediaItem* item) {
    const int shown = percent > 100 ? 100 : static_cast<int>(percent);
    runProgress_.ItemProgress(item, shown);
    if (!item || !item->view) return;
    ItemRowState& state = RowStateOf(*item);
    if (state.progress != kRowConverting || state.percent == shown) return;
    state.percent = shown;
    if (fileRows_) fileRows_->ItemChanged(*item);
}

void CMainWnd::ShowItemProgress(MediaItem& item, RowProgress progress, const std::string& reason) {
    ItemRowState& state = RowStateOf(item);
    state.progress = progress;
    state.percent = -1;
    state.reason = reason;
    if (fileRows_) fileRows_->ItemChanged(item);
}

void CMainWnd::OnItemConvertEnd(WPARAM rowIndex, MediaItem* item) {
    if (!lstFile_ || static_cast<WPARAM>(lstFile_->GetCount()) <= rowIndex || !item) return;
    const ConvertOutcome outcome = item->convertOutcome;
    runProgress_.ItemEnded(item, outcome == ConvertOutcome::kFailed);
    if (outcome == ConvertOutcome::kFailed) ++failedInRun_;
    if (outcome == ConvertOutcome::kSucceeded) ++succeededInRun_;
    if (outcome == ConvertOutcome::kStopped) {
        ShowItemProgress(*item, kRowStoppedByUser, item->convertFailureText);
        return;
    }
    ShowItemProgress(*item, outcome == ConvertOutcome::kFailed ? kRowFailed : kRowConverted, item->convertFailureText);
}

void CMainWnd::OnRunEnd() {
    runEnd_ = time(nullptr);
    char text[256];
    if (stopRequested_) {
        const int rows = lstFile_ ? lstFile_->GetCount() : 0;
        const int notConverted = rows - succeededInRun_ - failedInRun_;
        std::snprintf(text, sizeof text, "已停止：完成 %d 个，失败 %d 个，未转换 %d 个", succeededInRun_, failedInRun_,
                      notConverted > 0 ? notConverted : 0);
    } else if (failedInRun_ == 0) {
        std::snprintf(text, sizeof text, "全部转换完成，用时：%.0lf s", static_cast<double>(runEnd_ - runStart_));
    } else {
        // "All done" only when it is true: a run with failures says how it came out.
        std::snprintf(text, sizeof text, "转换结束：成功 %d 个，失败 %d 个，用时：%.0lf s", succeededInRun_,
                      failedInRun_, static_cast<double>(runEnd_ - runStart_));
    }
    KillTimer(hWnd_, kRunProgressTimer);
    taskbar_.Show(hWnd_, TaskbarStateFor(false, 0, false));
    SetTrayTip(GetAppInfo().displayName);
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text));
    SetRunControlsEnabled(true);
    runActive_ = false;
    const bool stopped = std::exchange(stopRequested_, false);
    if (exitAfterRun_) {
        // The person asked to stop and exit: the run is over, its partial outputs are gone.
        RemoveTrayIcon();
        PostQuitMessage(0);
        return;
    }
    ShowRunEndNotice(text, stopped);
    if (!stopped) OpenFolderOfFirstOutput();
}

void CMainWnd::OpenFolderOfFirstOutput() {
    // Where the outputs are: the output folder, or beside the sources when they went there;
    // nothing to show when no row converted.
    std::string folder;
    bool converted = false;
    {
        auto list = LockItemList();
        for (const MediaItem* row : list->rows) {
            if (!row || row->convertOutcome != ConvertOutcome::kSucceeded) continue;
            folder = FolderOfOutput(*row);
            converted = true;
            break;
        }
    }
    if (!converted) return;
    ShellOpen(nullptr, "open", folder.empty() ? GetAppConfig()->savepath : folder, "", SW_SHOW);
}

void CMainWnd::ShowRunEndNotice(const char* statusText, bool stopped) {
    // In front the balloon repeats the status line; out of sight it says what came of the run
    // (a stopped run's status line already does).
    if (stopped || !OutOfSight(hWnd_)) {
        ShowTrayBalloon(statusText);
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s：成功 %d 个，失败 %d 个", failedInRun_ == 0 ? "转换完成" : "转换结束",
                  succeededInRun_, failedInRun_);
    ShowTrayBalloon(text);
}

void CMainWnd::RefreshRunProgress() {
    if (!runActive_) return;
    int files = 0;
    double seconds = 0;
    {
        auto list = LockItemList();
        for (const MediaItem* row : list->rows) {
            if (!row) continue;
            ++files;
            seconds += ItemDurationSeconds(*row);
        }
    }
    const BatchProgress progress = ComputeBatchProgress(runProgress_.Counts(files, seconds, GetTickCount64()));
    const std::string text = BatchStatusText(progress);
    if (text != runProgressText_) {
        runProgressText_ = text;
        ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
        SetTrayTip(GetAppInfo().displayName + " - " + text);
    }
    taskbar_.Show(hWnd_, TaskbarStateFor(true, progress.percent, runProgress_.HadFailures()));
}

void CMainWnd::OnProgressClicked(CControlUI* button) {
    switch (button->GetTag()) {
        case kRowConverting:
            ReportMessage("正在转换中，请稍候……", kReportStatus);
            break;
        case kRowConverted: {
            // The folder this row's output went to: beside its source or in a mirrored tree
            // that is not the output folder.
            MediaItem* item = ItemOfRowControl(button);
            const std::string folder = item ? FolderOfOutput(*item) : std::string();
            ShellOpen(hWnd_, "open", "explorer.exe", folder.empty() ? GetAppConfig()->savepath : folder, SW_SHOWNORMAL);
            break;
        }
        case kRowFailed:
            if (MediaItem* item = ItemOfRowControl(button)) {
                const std::string text = item->fileName + "：" + item->convertFailureText;
                ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
            }
            break;
        default:
            break;
    }
}

void CMainWnd::ChooseOutputFolder() {
    std::string path = BrowseForFolder(hWnd_);
    if (path.empty() || GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return;
    path = AddTrailingBackslash(path);
    if (edtImageSavePath_) edtImageSavePath_->SetText(path);
    APPCONFIG* config = GetAppConfig();
    config->savepath = path;
    config->unusableSavepath.clear();  // the person's choice now, even if it is the program folder
    config->Save();
}
