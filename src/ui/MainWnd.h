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
#include "AppMenu.h"
#include "BackgroundThreads.h"
#include "BatchObserver.h"
#include "BatchSession.h"
#include "resource.h"
#include "TaskbarProgress.h"
#include "UniqueHandle.h"
#include "WhenDoneActions.h"

class CAppMenu;
class FileRows;
class MyPresetDesk;
class SavedListKeeper;
struct SavedList;
struct EncParamInfo;
struct MediaItem;
enum RowProgress : UINT_PTR;

class CMainWnd : public CAppBaseMainWnd, private BatchObserver {
public:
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
    // The output folder typed or pasted into its field, checked as it loses focus.
    void OnOutputFolderTyped();
    // Shows and stores a folder the person gave; false, the reason shown and nothing changed,
    // when it cannot be one.
    bool UseOutputFolder(const std::string& path);
    // Before a run that writes into the output folder: the folder exists, made now if need be;
    // false after telling the person why it cannot be used.
    bool OutputFolderReadyForRun();
    void StartConversion();
    // Ends the running conversions and starts no new one; the run then ends as usual.
    void StopConversion();
    // Lets the running conversions finish and starts no new one.
    void StopAfterCurrent();
    void PauseOrResume();
    // The rows wait to be converted again: by the next Start, or by the run that is converting.
    void ConvertAgain(const std::vector<MediaItem*>& items);
    // Every failed row waits to be converted again.
    void RetryFailedRows();
    // What happens once a run has ended by itself: one shot, back to nothing after it acted.
    void SetWhenDone(WhenDone action) { whenDone_ = action; }
    WhenDone WhenDoneChoice() const { return whenDone_; }
    // True within the system's double-click time after the start button changed its meaning:
    // a click then is the rest of a double click and is ignored.
    bool StartButtonJustChanged() const;
    void OnPresetChosen(const EncParamInfo* preset);
    // Opens a popup at the cursor, anchored to a control (menu.xml with 0, the chooser with 3).
    CAppMenu* OpenMainMenu(CControlUI* anchor);
    CAppMenu* OpenChooser();
    // The menu of the selected rows at a point of the window's client area; null without a
    // selection.
    CAppMenu* OpenRowMenu(POINT at);

    // Where the list is kept between runs of the program (tests give each window a folder of
    // its own); empty: nowhere, and closing with rows asks first.
    static void UseSavedListFolder(const std::string& folder);
    // The person's own presets ("我的格式") and what is done with them, read on first use;
    // where they are kept (tests give each window a folder of its own).
    MyPresetDesk& PresetDesk();
    static void UseMyPresetFolder(const std::string& folder);
    // A popup beside the output format button, where the chooser opens.
    CAppMenu* OpenBesideFormatButton(std::unique_ptr<CAppMenu> popup);

    // What tests and the benchmark look at.
    CPaintManagerUI& PaintManager() { return paintManager_; }
    int FailedInRun() const { return batch_.Summary().failed; }
    const BatchSession& Batch() const { return batch_; }
    // Tests: how long the notice before a when-done action waits.
    void SetWhenDoneNotice(int seconds) { whenDoneNoticeSeconds_ = seconds; }
    // Removed items that a running probe still holds.
    size_t RemovedItemsWaiting() const;
    size_t RunningThreads() const { return threads_.RunningCount(); }
    // Imports whose end the window has not heard yet.
    int RunningImports() const { return batch_.RunningImports(); }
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
    void BuildItemRow(MediaItem* item);
    // The items' rows, in order, with the list told of them once.
    void AddItemRows(const std::shared_ptr<MediaItem>* items, size_t count);
    void OnItemsAdded(const std::vector<std::shared_ptr<MediaItem>>* items);
    // Builds rows of pendingRows_ for a few milliseconds and posts itself the rest, so that
    // messages from other threads get through between slices.
    void BuildPendingRows();
    void ShowProbeResult(MediaItem* item);
    // A batch of probe results (kItemsProbedMessage): each shown as ShowProbeResult shows it.
    // Returns 1, which tells the sender that the window takes batches.
    LRESULT ShowProbeResults(const std::vector<std::shared_ptr<MediaItem>>* items);
    // The file list's row source, made and given to the list with the first row.
    FileRows& Rows();
    // The rows take the form the settings ask for (compact or full), rows listed or not.
    void ApplyRowForm();
    void ShowFittedPreviews();
    // Removing an item drops the list's reference; a running probe's keeps it until its report.
    void NoteRemoved(MediaItem* item);
    void BumpProbesOnScreen();
    void StopBusyPaintClockWhenIdle();
    void ShowEmptyGuide(bool empty);
    // Forgets every row of the items (the window is going): no item refers to a control after it.
    void DetachAllRows();
    // The saved list: offered back at the start, saved while the program runs, settled at a
    // normal close.
    void StartKeepingTheList();
    void RestoreSavedList(SavedList& list);
    void SaveListIfDue();
    void StopKeepingTheList();

    // What the batch layer reports: the window shows it.
    void ShowStatus(const std::string& text) override;
    void ImportsRunning(bool running) override;
    void RunChanged(const RunSummary& summary) override;
    void RunProgressed(const RunSummary& summary) override;
    void RunEnded(const RunSummary& summary) override;
    void ItemChanged(MediaItem& item, ItemRunState state, int percent, const std::string& reason) override;
    // Asks before converting everything again when nothing waits. False: start nothing.
    bool MayStartWithNothingWaiting();
    void OnProgressClicked(CControlUI* button);
    void SetRunControlsEnabled(bool enabled);
    // The when-done action after its notice, unless the person cancels it.
    void CarryOutWhenDone();
    void CountDownWhenDone();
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
    CAppMenu* ShowPopup(std::unique_ptr<CAppMenu> popup, CControlUI* anchor, int menuInitValue,
                        const PopupPlace& place = {});
    // The file list's rows by the keyboard and their menu.
    // Delete and Enter while the list has the keyboard; true when the key was the list's.
    bool OnFileListKey(WPARAM key);
    // The items of the selected rows, in the list's order.
    std::vector<MediaItem*> SelectedItems() const;
    MediaItem* ItemAtRow(int index) const;
    // Opens the folder the row's output went to (or goes to) in Explorer.
    void OpenOutputFolderOf(const MediaItem& item);
    // The selected rows that can be converted again (failedOnly: the failed ones) wait again,
    // and a run starts when none is under way.
    void ConvertSelectedAgain(bool failedOnly);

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

    BackgroundThreads threads_;
    BatchSession batch_;
    WhenDone whenDone_ = WhenDone::kNothing;
    int whenDoneNoticeSeconds_ = 60;
    WhenDone whenDoneAction_ = WhenDone::kNothing;  // the one whose notice is on screen
    int whenDoneSecondsLeft_ = 0;
    // When the start button last changed between 开始转换 and 停止转换 (GetTickCount64).
    ULONGLONG startButtonChangedAt_ = 0;
    bool exitAfterRun_ = false;
    bool closeQuestionOpen_ = false;
    TaskbarProgress taskbar_;
    std::string runProgressText_;
    bool controlsBound_ = false;

    std::vector<std::weak_ptr<MediaItem>> removedWhileProbed_;
    std::deque<std::shared_ptr<MediaItem>> pendingRows_;  // arrived in a batch, row not built yet
    bool rowSlicePosted_ = false;
    bool probeBumpTimerOn_ = false;  // set once for the rows of a drop, not once per row
    std::vector<std::unique_ptr<CAppMenu>> popups_;
    // Threads that let go of cleared items (not counted among the running threads).
    BackgroundThreads itemReleases_;
    std::unique_ptr<FileRows> fileRows_;
    std::unique_ptr<SavedListKeeper> savedList_;
    // Shared only so that the window's own files need not know its type.
    std::shared_ptr<MyPresetDesk> presetDesk_;
};

// The one main window while it exists, else null (the window thread's accessor).
CMainWnd* GetMainWindow();
