// The main window: creation, the message table, the notification table and the popups.
// The file list lives in MainWndFiles.cpp, the conversion run in MainWndRun.cpp.
#include "MainWnd.h"

#include <windowsx.h>

#include <algorithm>

#include "AppConfig.h"
#include "AppInfo.h"
#include "AppMainApp.h"
#include "AppMenuEx.h"
#include "CatalogLoader.h"
#include "CommandLineFiles.h"
#include "FileRows.h"
#include "HardwareEncoders.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "Log.h"
#include "MainMenu.h"
#include "MainWindowLink.h"
#include "OpenUrl.h"
#include "OutputPlace.h"
#include "Pages.h"
#include "SavedListKeeper.h"
#include "ProcessRunner.h"
#include "RowMenu.h"
#include "ShellLaunch.h"
#include "SettingsWindow.h"
#include "WindowMessages.h"
#include "WindowTimers.h"

namespace {

constexpr int kMainMenuInit = 0;
constexpr int kChooserInit = 3;
constexpr int kRowMenuInit = 4;
constexpr char kUpToDateStatus[] = "客户端已是最新";

CMainWnd* g_mainWindow = nullptr;

template <typename Control>
Control* FindNamed(CPaintManagerUI& manager, const char* name) {
    return static_cast<Control*>(manager.FindControl(std::string(name)));
}

}  // namespace

CMainWnd* GetMainWindow() { return g_mainWindow; }

CMainWnd::CMainWnd()
    : batch_(
          *this,
          [this](std::function<void()> work) { return threads_.Start(std::move(work), hWnd_, kReapThreadsMessage); },
          SystemRunEnvironment()) {
    g_mainWindow = this;
}

CMainWnd::~CMainWnd() {
    if (g_mainWindow == this) g_mainWindow = nullptr;
    // Saved (or removed) while the rows are still there.
    StopKeepingTheList();
    DetachAllRows();
    // Without a run that still converts them, the items (and their pictures) go with the window.
    if (!batch_.Summary().Active()) ClearItems();
}

LRESULT CMainWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    const LRESULT created = CAppBaseMainWnd::OnCreate(uMsg, wParam, lParam, bHandled);
    if (created != 0) return created;
    trayIcon_ = LoadIconW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(IDI_TARNWICK));
    SetIcon(IDI_TARNWICK);
    if (btnSelSavePath_) btnSelSavePath_->OnSize += MakeDelegate(this, &CMainWnd::OnSelSavePathSize);
    SetTitleText(GetAppInfo().displayName.c_str());
    RunStartupTasks();
    return 0;
}

void CMainWnd::BindControls() {
    if (controlsBound_) return;
    controlsBound_ = true;
    lblTitle_ = FindNamed<CControlUI>(paintManager_, "lblTitle");
    txtStatus_ = FindNamed<CControlUI>(paintManager_, "txtStatus");
    lstFile_ = FindNamed<CListUI>(paintManager_, "lstFile");
    centerGuide_ = FindNamed<CControlUI>(paintManager_, "centerGuide");
    btnAddFile_ = FindNamed<CControlUI>(paintManager_, "btnAddFile");
    btnAddFileCenter_ = FindNamed<CControlUI>(paintManager_, "btnAddFileCenter");
    btnDel_ = FindNamed<CControlUI>(paintManager_, "btnDel");
    btnClear_ = FindNamed<CControlUI>(paintManager_, "btnClear");
    cmbConverTo_ = FindNamed<CControlUI>(paintManager_, "cmbConverTo");
    btnStart_ = FindNamed<CControlUI>(paintManager_, "btnStart");
    edtImageSavePath_ = FindNamed<CControlUI>(paintManager_, "edtImageSavePath");
    btnSelSavePath_ = FindNamed<CControlUI>(paintManager_, "btnSelSavePath");
    // Rows are chosen as in Explorer: Ctrl- and Shift-click, Ctrl+A.
    if (lstFile_) lstFile_->SetMultiSelect(true);
    titleLabel_ = lblTitle_;
    statusLabel_ = txtStatus_;
    HWND window = hWnd_;
    threads_.Start([window, choice = CatalogChoice::FromConfig()] { CatalogLoader(window, choice); }, hWnd_,
                   kReapThreadsMessage);
}

void CMainWnd::StartDeferredWork() {
    // Which hardware encoders work is asked once, in the background, for the menu and the runs.
    // It starts converters, each of which costs Wine some 100 ms of processor time: after the
    // first paint, so that the window is not kept waiting for them.
    threads_.Start([tool = GetFfmpegPath()] { DetectHardwareEncoders(tool); }, hWnd_, kReapThreadsMessage);
}

bool CMainWnd::OnSelSavePathSize(void*) {
    // The folder button sits inside the right end of the folder box, whatever its width.
    if (!btnSelSavePath_ || !edtImageSavePath_) return true;
    const RECT& edit = edtImageSavePath_->GetPos();
    RECT button = btnSelSavePath_->GetPos();
    const int width = button.right - button.left;
    button.left = edit.right - width - 4;
    button.right = edit.right - 4;
    btnSelSavePath_->SetPos(button);
    return true;
}

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<MediaItem*>(lParam);
    switch (uMsg) {
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case UM_IMPORT_BEGIN:
        case UM_IMPORT_END:
        case UM_CONVERT_BEGIN:
        case UM_CONVERT_END:
        case UM_CONVERT_PROGRESS:
            batch_.HandleReport(uMsg, wParam, lParam);
            return 0;
        case UM_ITEM_ADDED:
            BuildItemRow(item);
            return 0;
        case kItemsAddedMessage:
            OnItemsAdded(reinterpret_cast<const std::vector<std::shared_ptr<MediaItem>>*>(lParam));
            return 0;
        case kBuildRowsMessage:
            BuildPendingRows();
            return 0;
        case kItemsProbedMessage:
            return ShowProbeResults(reinterpret_cast<const std::vector<std::shared_ptr<MediaItem>>*>(lParam));
        case UM_ITEM_PROBED:
            ShowProbeResult(item);
            return 0;
        case kPreviewsFittedMessage:
            ShowFittedPreviews();
            return 0;
        case kReapThreadsMessage:
            threads_.ReapFinished();
            itemReleases_.ReapFinished();
            return 0;
        case WM_TIMER:
            if (wParam == kProbeBumpTimer) {
                BumpProbesOnScreen();
                return 0;
            }
            if (wParam == kRunProgressTimer) {
                batch_.Tick();
                return 0;
            }
            if (wParam == kSavedListTimer) {
                SaveListIfDue();
                return 0;
            }
            if (wParam == kWhenDoneTimer) {
                CountDownWhenDone();
                return 0;
            }
            break;
        case WM_CLOSE:
            if (!MayCloseNow()) return 0;
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE && !MayCloseNow()) return 0;
            break;
        default:
            if (uMsg == TypeSelectMessage()) {
                OnPresetChosen(reinterpret_cast<const EncParamInfo*>(lParam));
                return 0;
            }
            break;
    }
    return CAppBaseMainWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMainWnd::ReportUnusableOutputFolder() {
    const std::string& stored = GetAppConfig()->unusableSavepath;
    if (stored.empty()) return;
    const std::string text = "输出目录不可用：" + stored + "，暂时输出到程序目录";
    WriteLog(text);
    ::SendMessage(hWnd_, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CMainWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == "windowinit") {
        if (edtImageSavePath_) edtImageSavePath_->SetText(GetAppConfig()->savepath);
        ReportUnusableOutputFolder();
        StartKeepingTheList();
        if (const CAppMainApp* app = GetMainApp()) {
            std::vector<std::string> files = CommandLineFiles(app->CommandLine());
            if (!files.empty()) StartImport(std::move(files));
        }
    } else if (msg.sType == "textchanged" && msg.pSender && msg.pSender == edtImageSavePath_) {
        OnOutputFolderTyped();
    } else if (msg.sType == "click") {
        OnClick(msg);
    } else if (msg.sType == "menuitem") {
        OnMenuItem(msg);
    } else if (msg.sType == "menu" && msg.pSender && msg.pSender == lstFile_) {
        OpenRowMenu(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
    } else if (msg.sType == "typeselect") {
        OnPresetChosen(reinterpret_cast<const EncParamInfo*>(msg.lParam));
    }
}

void CMainWnd::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.pSender;
    if (!sender) return;
    const std::string& name = sender->GetName();
    if (name == "closebtn") {
        if (!MayCloseNow()) return;
        RemoveTrayIcon();
        PostQuitMessage(0);
    } else if (name == "minbtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == "maxbtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == "restorebtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (name == "menubtn") {
        OpenMainMenu(sender);
    } else if (sender == btnAddFile_ || sender == btnAddFileCenter_) {
        AddFiles();
    } else if (sender == cmbConverTo_) {
        OpenChooser();
    } else if (name == "btnDel") {
        RemoveSelectedRow();
    } else if (name == "btnClear") {
        ClearList();
    } else if (name == "btnOpenFolder") {
        if (edtImageSavePath_) OpenUrl(edtImageSavePath_->GetText(), SW_SHOWNORMAL);
    } else if (name == "btnStart") {
        StartConversion();
    } else if (sender == btnSelSavePath_) {
        ChooseOutputFolder();
    } else if (name == "btnCheckUpdate") {
        CheckForUpdate();
    } else if (name == "lblProgress") {
        OnProgressClicked(sender);
    }
}

void CMainWnd::OnMenuItem(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    if (name == "menuCheckUpdate") {
        CheckForUpdate();
    } else if (name == "menuSetting") {
        ShowPopup(std::make_unique<CSettingsWindow>(), paintManager_.FindControl(std::string("menubtn")), 0);
    } else if (name == "menuViewHome") {
        OpenHomePage();
    } else if (name == "menuEmailme") {
        OpenMailPage();
    } else if (name == "menuPause") {
        PauseOrResume();
    } else if (name == "menuFinish") {
        StopAfterCurrent();
    } else if (name == "menuRetryFailed") {
        RetryFailedRows();
    } else if (name == kRowMenuConvertAgain || name == kRowMenuRetry) {
        ConvertSelectedAgain(name == kRowMenuRetry);
    } else if (name == kRowMenuOpenFolder) {
        const std::vector<MediaItem*> items = SelectedItems();
        if (!items.empty()) OpenOutputFolderOf(*items.front());
    } else if (name == kRowMenuShowSource) {
        const std::vector<MediaItem*> items = SelectedItems();
        if (!items.empty())
            ShellOpen(hWnd_, "open", "explorer.exe", ExplorerSelectArguments(items.front()->filePath), SW_SHOWNORMAL);
    } else if (name == kRowMenuRemove) {
        RemoveSelectedRow();
    } else if (WhenDone action; WhenDoneOfMenuRow(name, &action)) {
        whenDone_ = action;
    } else if (name == "menuCompactRows") {
        ApplyRowForm();
    } else if (name == "menuExit") {
        if (!MayCloseNow()) return;
        RemoveTrayIcon();
        PostQuitMessage(0);
    }
}

void CMainWnd::ShowTrayMenu() { OpenMainMenu(lblTitle_); }

void CMainWnd::ApplyRowForm() {
    const RowForm form = GetAppConfig()->compactrows ? RowForm::kCompact : RowForm::kFull;
    FileRows& rows = Rows();
    if (rows.Form() == form || !lstFile_) return;
    // The list destroys the controls of the old form and asks for new ones as it lays out.
    rows.ForgetRowControls();
    rows.SetForm(form);
    lstFile_->SetRowHeight(RowHeightOf(form));
}

void CMainWnd::OnUpdateCheckDone(bool manual) {
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(kUpToDateStatus));
    if (manual) ::SendMessage(hWnd_, UM_SHOW_MESSAGE, kMessageUpToDate, 0);
}

CAppMenu* CMainWnd::ShowPopup(std::unique_ptr<CAppMenu> popup, CControlUI* anchor, int menuInitValue,
                              const PopupPlace& place) {
    // Popups whose windows are gone have delivered their notifications long since.
    popups_.erase(std::remove_if(popups_.begin(), popups_.end(),
                                 [](const std::unique_ptr<CAppMenu>& p) { return !IsWindow(p->GetHWND()); }),
                  popups_.end());
    if (!anchor) return nullptr;
    popup->SetOwner(this);
    CAppMenu* shown = popup.get();
    popups_.push_back(std::move(popup));
    shown->Show(anchor, place, menuInitValue);
    return shown;
}

CAppMenu* CMainWnd::OpenMainMenu(CControlUI* anchor) {
    MenuRunState run;
    run.phase = batch_.Summary().phase;
    run.anyFailed = batch_.HasFailedRows();
    run.whenDone = whenDone_;
    return ShowPopup(std::make_unique<CMainMenu>(run), anchor, kMainMenuInit);
}

CAppMenu* CMainWnd::OpenChooser() {
    // At its button wherever the window is, maximised too, not wherever the pointer was.
    return ShowPopup(std::make_unique<CAppMenuEx>(), cmbConverTo_, kChooserInit,
                     PopupPlace{PopupPlace::kBesideAnchor, POINT{}});
}

CAppMenu* CMainWnd::OpenRowMenu(POINT at) {
    std::vector<RowProgress> rows;
    for (MediaItem* item : SelectedItems()) {
        const ItemRowState* state = FindRowState(*item);
        rows.push_back(state ? state->progress : kRowWaiting);
    }
    if (rows.empty() || !lstFile_) return nullptr;
    ClientToScreen(hWnd_, &at);
    return ShowPopup(std::make_unique<CRowMenu>(RowMenuStateOf(rows)), lstFile_, kRowMenuInit,
                     PopupPlace{PopupPlace::kPoint, at});
}

bool CMainWnd::OnFileListKey(WPARAM key) {
    // Only while the list has the keyboard: in the folder field these keys edit its text.
    if (key != VK_DELETE && key != VK_RETURN) return false;
    if (!lstFile_ || !lstFile_->IsVisible() || paintManager_.GetFocus() != lstFile_ || ::GetFocus() != hWnd_)
        return false;
    if (key == VK_DELETE) {
        RemoveSelectedRow();
        return true;
    }
    MediaItem* item = ItemAtRow(lstFile_->GetCurSel());
    const ItemRowState* state = item ? FindRowState(*item) : nullptr;
    if (state && state->progress == kRowConverted) OpenOutputFolderOf(*item);
    return true;
}

MediaItem* CMainWnd::ItemAtRow(int index) const {
    if (index < 0) return nullptr;
    auto list = LockItemList();
    return static_cast<size_t>(index) < list->rows.size() ? list->rows[static_cast<size_t>(index)] : nullptr;
}

std::vector<MediaItem*> CMainWnd::SelectedItems() const {
    std::vector<MediaItem*> items;
    if (!lstFile_) return items;
    auto list = LockItemList();
    for (int index : lstFile_->GetSelectedItems()) {
        if (static_cast<size_t>(index) < list->rows.size() && list->rows[static_cast<size_t>(index)])
            items.push_back(list->rows[static_cast<size_t>(index)]);
    }
    return items;
}

void CMainWnd::OpenOutputFolderOf(const MediaItem& item) {
    // Where its output went; before any output, where it will go.
    std::string folder = FolderOfOutput(item);
    const APPCONFIG* config = GetAppConfig();
    if (folder.empty()) folder = OutputFolderFor(item, config->outputplace, config->savepath);
    ShellOpen(hWnd_, "open", "explorer.exe", folder, SW_SHOWNORMAL);
}

void CMainWnd::ConvertSelectedAgain(bool failedOnly) {
    std::vector<MediaItem*> again;
    for (MediaItem* item : SelectedItems()) {
        const ItemRowState* state = FindRowState(*item);
        const RowProgress progress = state ? state->progress : kRowWaiting;
        if (failedOnly ? progress == kRowFailed : IsFinishedRow(progress)) again.push_back(item);
    }
    if (again.empty()) return;
    ConvertAgain(again);
    if (!batch_.Summary().Active()) StartConversion();
}

CControlUI* CMainWnd::CreateControl(const char* pstrClass) {
    const std::string tag = pstrClass ? pstrClass : "";
    if (tag == "pageConvert") return new CPageConvertUI(&paintManager_, this);
    if (tag == "pageSetting") return new CPageSettingUI(&paintManager_, this);
    if (tag == "pageAbout") return new CPageAboutUI(&paintManager_, this);
    static const char* const kIncludedLayouts[] = {"menutypeVideo", "menutypeAudio", "menutypeDevice", "typepageMP4",
                                                   "typepageMOV"};
    for (const char* included : kIncludedLayouts) {
        if (tag == included) {
            CDialogBuilder builder;
            return builder.Create((tag + ".xml").c_str(), this, &paintManager_);
        }
    }
    return nullptr;
}
