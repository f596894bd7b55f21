// The main window: creation, the message table, the notification table and the popups.
// The file list lives in MainWndFiles.cpp, the conversion run in MainWndRun.cpp.
#include "MainWnd.h"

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
#include "Log.h"
#include "MainMenu.h"
#include "MainWindowLink.h"
#include "OpenUrl.h"
#include "Pages.h"
#include "WindowMessages.h"

namespace {

constexpr int kMainMenuInit = 0;
constexpr int kChooserInit = 3;
constexpr char kUpToDateStatus[] = "客户端已是最新";

CMainWnd* g_mainWindow = nullptr;

template <typename Control>
Control* FindNamed(CPaintManagerUI& manager, const char* name) {
    return static_cast<Control*>(manager.FindControl(std::string(name)));
}

}  // namespace

CMainWnd* GetMainWindow() { return g_mainWindow; }

CMainWnd::CMainWnd() { g_mainWindow = this; }

CMainWnd::~CMainWnd() {
    if (g_mainWindow == this) g_mainWindow = nullptr;
    DetachAllRows();
    // Without a run that still converts them, the items (and their pictures) go with the window.
    if (!runActive_) ClearItems();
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
    titleLabel_ = lblTitle_;
    statusLabel_ = txtStatus_;
    HWND window = hWnd_;
    threads_.Start([window] { CatalogLoader(window); }, hWnd_, kReapThreadsMessage);
}

void CMainWnd::StartDeferredWork() {
    // Which hardware encoders work is asked once, in the background, for the menu and the runs.
    // It starts converters, each of which costs Wine some 100 ms of processor time: after the
    // first paint, so that the window is not kept waiting for them.
    threads_.Start([] { DetectHardwareEncoders(); }, hWnd_, kReapThreadsMessage);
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
    const bool wholeRun = static_cast<LONG_PTR>(wParam) == -1;
    switch (uMsg) {
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case UM_IMPORT_BEGIN:
            OnImportBegin();
            return 0;
        case UM_IMPORT_END:
            OnImportEnd();
            return 0;
        case UM_CONVERT_BEGIN:
            wholeRun ? OnRunBegin() : OnItemConvertBegin(wParam, item);
            return 0;
        case UM_CONVERT_END:
            wholeRun ? OnRunEnd() : OnItemConvertEnd(wParam, item);
            return 0;
        case UM_CONVERT_PROGRESS:
            OnItemConvertProgress(wParam, item);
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
                RefreshRunProgress();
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
        if (const CAppMainApp* app = GetMainApp()) {
            std::vector<std::string> files = CommandLineFiles(app->CommandLine());
            if (!files.empty()) StartImport(std::move(files));
        }
    } else if (msg.sType == "click") {
        OnClick(msg);
    } else if (msg.sType == "menuitem") {
        OnMenuItem(msg);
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
    } else if (name == "menuViewHome") {
        OpenHomePage();
    } else if (name == "menuEmailme") {
        OpenMailPage();
    } else if (name == "menuExit") {
        if (!MayCloseNow()) return;
        RemoveTrayIcon();
        PostQuitMessage(0);
    }
}

void CMainWnd::ShowTrayMenu() { OpenMainMenu(lblTitle_); }

void CMainWnd::OnUpdateCheckDone(bool manual) {
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(kUpToDateStatus));
    if (manual) ::SendMessage(hWnd_, UM_SHOW_MESSAGE, kMessageUpToDate, 0);
}

CAppMenu* CMainWnd::ShowPopup(std::unique_ptr<CAppMenu> popup, CControlUI* anchor, int menuInitValue) {
    // Popups whose windows are gone have delivered their notifications long since.
    popups_.erase(std::remove_if(popups_.begin(), popups_.end(),
                                 [](const std::unique_ptr<CAppMenu>& p) { return !IsWindow(p->GetHWND()); }),
                  popups_.end());
    if (!anchor) return nullptr;
    POINT cursor;
    GetCursorPos(&cursor);
    popup->SetOwner(this);
    CAppMenu* shown = popup.get();
    popups_.push_back(std::move(popup));
    shown->Popup(anchor, cursor.x, cursor.y, menuInitValue);
    return shown;
}

CAppMenu* CMainWnd::OpenMainMenu(CControlUI* anchor) {
    return ShowPopup(std::make_unique<CMainMenu>(), anchor, kMainMenuInit);
}

CAppMenu* CMainWnd::OpenChooser() { return ShowPopup(std::make_unique<CAppMenuEx>(), cmbConverTo_, kChooserInit); }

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
