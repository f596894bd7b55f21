// The main window's side of a conversion run: it asks the batch layer to start, stop, finish,
// pause and requeue, and shows what the layer reports: the rows' progress buttons, the whole
// run's progress on the status line, the taskbar button and the tray tip, the end's notice and
// folder, and the action chosen for the run's end.
#include <cstdio>
#include <utility>

#include "AppConfig.h"
#include "AppInfo.h"
#include "Catalog.h"
#include "FileRows.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWnd.h"
#include "MessageBoxText.h"
#include "OutputPlace.h"
#include "PathText.h"
#include "ReportMessage.h"
#include "ShellDialogs.h"
#include "ShellLaunch.h"
#include "UpdateCheck.h"
#include "WindowMessages.h"
#include "WindowTimers.h"

namespace {

const char kStartText[] = "开始转换";
const char kStartTip[] = "点击按钮，立即开始转换文档";
const char kStopText[] = "停止转换";
const char kStopTip[] = "点击按钮，停止转换";
const char kAllConvertedQuestion[] = "列表中的文件都已转换完成，是否全部重新转换？";

// The status line, the taskbar and the tray tip follow the run at most four times a second.
constexpr UINT kRunProgressIntervalMs = 250;

// A window the person is not looking at: minimised, hidden in the tray, or behind another.
bool OutOfSight(HWND window) { return !IsWindowVisible(window) || IsIconic(window) || GetForegroundWindow() != window; }

RowProgress RowProgressOf(ItemRunState state) {
    switch (state) {
        case ItemRunState::kConverting:
            return kRowConverting;
        case ItemRunState::kConverted:
            return kRowConverted;
        case ItemRunState::kFailed:
            return kRowFailed;
        case ItemRunState::kStopped:
            return kRowStoppedByUser;
        case ItemRunState::kSkipped:
            return kRowSkipped;
        default:
            return kRowWaiting;
    }
}

}  // namespace

bool CMainWnd::StartButtonJustChanged() const {
    return GetTickCount64() - startButtonChangedAt_ < GetDoubleClickTime();
}

void CMainWnd::StartConversion() {
    // The start button changes its meaning under the pointer: the second click of a double
    // click on 开始转换 must not stop the run the first one started, nor start another.
    if (StartButtonJustChanged()) return;
    // During a run the start button is the stop button.
    if (batch_.Summary().Active()) {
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
    if (!OutputFolderReadyForRun()) return;
    if (batch_.RowsToConvert() == 0 && !MayStartWithNothingWaiting()) return;
    // No second run may start before this one's begin message locks the controls.
    startButtonChangedAt_ = GetTickCount64();
    if (btnStart_) btnStart_->SetEnabled(false);
    if (!batch_.Start() && btnStart_) btnStart_->SetEnabled(true);
}

bool CMainWnd::MayStartWithNothingWaiting() {
    if (MessageBoxText(hWnd_, kAllConvertedQuestion, GetAppInfo().displayName, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    std::vector<MediaItem*> rows;
    {
        auto list = LockItemList();
        rows = list->rows;
    }
    ConvertAgain(rows);
    return batch_.RowsToConvert() > 0;
}

void CMainWnd::StopConversion() {
    batch_.StopNow();
    if (btnStart_ && batch_.Summary().phase == RunPhase::kStopping) btnStart_->SetEnabled(false);  // until the run has ended
}

void CMainWnd::StopAfterCurrent() { batch_.StopAfterCurrent(); }

void CMainWnd::PauseOrResume() {
    if (batch_.Summary().phase == RunPhase::kPaused) {
        batch_.Resume();
    } else {
        batch_.Pause();
    }
}

void CMainWnd::ConvertAgain(const std::vector<MediaItem*>& items) { batch_.ConvertAgain(items); }

void CMainWnd::RetryFailedRows() {
    if (batch_.RetryFailed() > 0 && !batch_.Summary().Active()) StartConversion();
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

void CMainWnd::ShowStatus(const std::string& text) {
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

void CMainWnd::RunChanged(const RunSummary& summary) {
    const bool active = summary.Active();
    const bool wasShowingRun = btnStart_ && btnStart_->GetText() == kStopText;
    if (active != wasShowingRun) SetRunControlsEnabled(!active);
    if (btnStart_ && summary.phase == RunPhase::kStopping) btnStart_->SetEnabled(false);
    if (active) {
        SetTimer(hWnd_, kRunProgressTimer, kRunProgressIntervalMs, nullptr);
        RunProgressed(summary);
    } else {
        KillTimer(hWnd_, kRunProgressTimer);
        runProgressText_.clear();
        taskbar_.Show(hWnd_, TaskbarStateFor(false, 0, false));
        SetTrayTip(GetAppInfo().displayName);
    }
}

void CMainWnd::RunProgressed(const RunSummary& summary) {
    if (!summary.Active()) return;
    const std::string text = summary.StatusText();
    if (text != runProgressText_) {
        runProgressText_ = text;
        ShowStatus(text);
        SetTrayTip(GetAppInfo().displayName + " - " + text);
    }
    taskbar_.Show(hWnd_, TaskbarStateFor(true, summary.progress.percent, summary.failed > 0));
}

void CMainWnd::ItemChanged(MediaItem& item, ItemRunState state, int percent, const std::string& reason) {
    ItemRowState& row = RowStateOf(item);
    const RowProgress progress = RowProgressOf(state);
    if (row.progress == progress && row.percent == percent && row.reason == reason) return;
    row.progress = progress;
    row.percent = percent;
    row.reason = reason;
    if (fileRows_) fileRows_->ItemChanged(item);
}

void CMainWnd::RunEnded(const RunSummary& summary) {
    if (exitAfterRun_) {
        // The person asked to stop and exit: the run is over, its partial outputs are gone.
        RemoveTrayIcon();
        PostQuitMessage(0);
        return;
    }
    ShowTrayBalloon(summary.NoticeText(OutOfSight(hWnd_)));
    if (summary.endedByStop) return;
    OpenFolderOfFirstOutput();
    if (whenDone_ != WhenDone::kNothing) CarryOutWhenDone();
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

void CMainWnd::OnProgressClicked(CControlUI* button) {
    switch (button->GetTag()) {
        case kRowConverting:
            ReportMessage("正在转换中，请稍候……", kReportStatus);
            break;
        case kRowConverted:
            // The folder this row's output went to: beside its source or in a mirrored tree
            // that is not the output folder.
            if (MediaItem* item = ItemOfRowControl(button)) OpenOutputFolderOf(*item);
            break;
        case kRowFailed:
            if (MediaItem* item = ItemOfRowControl(button)) {
                const std::string text = item->fileName + "：" + item->convertFailureText;
                ShowStatus(text);
            }
            break;
        default:
            break;
    }
}

void CMainWnd::ChooseOutputFolder() {
    const std::string path = BrowseForFolder(hWnd_, GetAppConfig()->savepath);
    if (!path.empty()) UseOutputFolder(path);
}
