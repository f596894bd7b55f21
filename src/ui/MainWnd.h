// The program's main window: the converter. It keeps the list of source files, the output
// format button, the output folder and the start button, and turns what the import, probe
// and conversion threads report into control changes. Those threads never touch controls.
#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppBaseMainWnd.h"
#include "BackgroundThreads.h"
#include "resource.h"
#include "RunProgress.h"
#include "TaskbarProgress.h"
#include "UniqueHandle.h"

class CAppMenu;
class FileRows;
struct EncParamInfo;
struct MediaItem;
enum RowProgress : UINT_PTR;

class CMainWnd : public CAppBaseMainWnd {
public:
    // While probes wait, moves the rows on screen to the front of the probe queue.
    static constexpr UINT kProbeBumpTimer = 4;
    // While a run converts, puts its progress on the status line, the taskbar and the tray tip.
    static constexpr UINT kRunProgressTimer = 5;

    CMainWnd();
    ~CMainWnd() override;

    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(const char* pstrClass) override;

    void BindControls() override;
    void StartDeferredWork() override;
    void BuildLanguageMenu() override {}
    void ShowTrayMenu() override;
    void OnUpdateCheckDone(bool manual) override;

    // The commands behind the buttons.
    void AddFiles();
    void RemoveSelectedRow();
    void ClearList();
    void ChooseOutputFolder();
    void StartConversion();
    // True within the system's double-click time after the start button changed its meaning:
    // a click then is the rest of a double click and is ignored.
    bool StartButtonJustChanged() const;
    void OnPresetChosen(const EncParamInfo* preset);
    // Opens a popup at the cursor, anchored to a control (menu.xml with 0, the chooser with 3).
    CAppMenu* OpenMainMenu(CControlUI* anchor);
    CAppMenu* OpenChooser();

    // What tests and the benchmark look at.
    CPaintManagerUI& PaintManager() { return paintManager_; }
    int FailedInRun() const { return failedInRun_; }
    // Removed items that a running probe still holds.
    size_t RemovedItemsWaiting() const;
    size_t RunningThreads() const { return threads_.RunningCount(); }
    // Imports whose end the window has not heard yet.
    int RunningImports() const { return runningImports_; }
    // Threads still letting go of cleared items.
    size_t ReleasingThreads() const { return itemReleases_.RunningCount(); }
    CAppMenu* LastPopup() const { return popups_.empty() ? nullptr : popups_.back().get(); }
    const TaskbarProgress& Taskbar() const { return taskbar_; }
    // The file list's row source; null before the first row.
    FileRows* FileRowSource() const { return fileRows_.get(); }

protected:
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(IDR_SKIN_ZIP); }
    UINT GetClassIcon() const override { return IDI_TARNWICK; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    // The file list.
    void OnDropFiles(HDROP drop);
    void StartImport(std::vector<std::string> paths);
    void OnImportBegin();
    void OnImportEnd();
    void BuildItemRow(MediaItem* item);
    void OnItemsAdded(const std::vector<std::shared_ptr<MediaItem>>* items);
    // Builds rows of pendingRows_ for a few milliseconds and posts itself the rest, so that
    // messages from other threads get through between slices.
    void BuildPendingRows();
    void ShowProbeResult(MediaItem* item);
    // The file list's row source, made and given to the list with the first row.
    FileRows& Rows();
    void ShowFittedPreviews();
    // Removing an item drops the list's reference; a running probe's keeps it until its report.
    void NoteRemoved(MediaItem* item);
    void BumpProbesOnScreen();
    void StopBusyPaintClockWhenIdle();
    void ShowEmptyGuide(bool empty);
    // Forgets every row of the items (the window is going): no item refers to a control after it.
    void DetachAllRows();

    // A conversion run.
    void OnRunBegin();
    void OnRunEnd();
    void OnItemConvertBegin(WPARAM rowIndex, MediaItem* item);
    void OnItemConvertEnd(WPARAM rowIndex, MediaItem* item);
    void OnItemConvertProgress(WPARAM percent, MediaItem* item);
    void ShowItemProgress(MediaItem& item, RowProgress progress, const std::string& reason);
    // Ends the running conversions and starts no new one; the run then ends as usual.
    void StopConversion();
    void OnProgressClicked(CControlUI* button);
    void SetRunControlsEnabled(bool enabled);
    void RefreshRunProgress();
    // Every way of closing the window asks this first. True: close now. During a run it asks
    // whether to stop and exit; yes stops the run, and the window exits once the run has ended.
    bool MayCloseNow();
    void ReportUnusableOutputFolder();
    bool MayDropTheList();
    LRESULT ResponseDefaultKeyEvent(WPARAM wParam, bool& bHandled) override;
    // The tray balloon at a run's end.
    void OpenFolderOfFirstOutput();
    void ShowRunEndNotice(const char* statusText, bool stopped);

    void OnClick(TNotifyUI& msg) override;
    void OnMenuItem(TNotifyUI& msg);
    bool OnSelSavePathSize(void* control);
    CAppMenu* ShowPopup(std::unique_ptr<CAppMenu> popup, CControlUI* anchor, int menuInitValue);

    CControlUI* lblTitle_ = nullptr;
    CControlUI* txtStatus_ = nullptr;
    CListUI* lstFile_ = nullptr;
    CControlUI* centerGuide_ = nullptr;
    CControlUI* btnAddFile_ = nullptr;
    CControlUI* btnAddFileCenter_ = nullptr;
    CControlUI* btnDel_ = nullptr;
    CControlUI* btnClear_ = nullptr;
    CControlUI* cmbConverTo_ = nullptr;
    CControlUI* btnStart_ = nullptr;
    CControlUI* edtImageSavePath_ = nullptr;
    CControlUI* btnSelSavePath_ = nullptr;

    time_t runStart_ = 0;
    time_t runEnd_ = 0;
    int failedInRun_ = 0;
    int succeededInRun_ = 0;
    bool stopRequested_ = false;
    UniqueHandle runStop_;  // the stop event the window hands to each run
    bool runActive_ = false;
    // When the start button last changed between 开始转换 and 停止转换 (GetTickCount64).
    ULONGLONG startButtonChangedAt_ = 0;
    bool exitAfterRun_ = false;
    bool closeQuestionOpen_ = false;
    RunProgress runProgress_;
    TaskbarProgress taskbar_;
    std::string runProgressText_;
    bool controlsBound_ = false;

    int runningImports_ = 0;                    // the import controls come back when the last import ends
    uint64_t lastImportTicket_ = ~uint64_t(0);  // the ticket (ItemList.h) of the latest import started
    std::vector<std::weak_ptr<MediaItem>> removedWhileProbed_;
    std::deque<std::shared_ptr<MediaItem>> pendingRows_;  // arrived in a batch, row not built yet
    bool rowSlicePosted_ = false;
    std::vector<std::unique_ptr<CAppMenu>> popups_;
    BackgroundThreads threads_;
    // Threads that let go of cleared items (not counted among the running threads).
    BackgroundThreads itemReleases_;
    std::unique_ptr<FileRows> fileRows_;
};

// The one main window while it exists, else null (the window thread's accessor).
CMainWnd* GetMainWindow();
