// Watching and steering a run through the window, with the fake converter (which can be slow,
// fail or leave a partial output on purpose): every way of closing asks during a run, "no"
// keeps converting and "yes" stops and exits; a list is never dropped unasked, Escape drops
// nothing and a double click on start is one run; the whole run's progress on the status line, the
// taskbar button and the tray tip; the tray balloon at the run's end.
#include <windows.h>

#include <functional>
#include <iterator>
#include <memory>

#include "AppConfig.h"
#include "AppInfo.h"
#include "AppMenu.h"
#include "Catalog.h"
#include "DialogDriver.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "Log.h"
#include "MainWindowFixture.h"
#include "PowerCalls.h"
#include "RunRows.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

class RunWatch : public MainWindowFixture {
protected:
    RunWatch() : MainWindowFixture(ToolKind::kFake) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        out_ = output_.File("out\\");
        CreateDirectoryW(Utf8ToWide(out_).c_str(), nullptr);
        GetAppConfig()->savepath = out_;
        GetAppConfig()->maxthread = 1;
    }

    // A source the fake converter treats as the directives say; its probe reports the length.
    std::string Source(const std::string& name, const std::string& directives, const char* length = "00:00:10.00") {
        const std::string path = output_.File(name);
        EXPECT_TRUE(WriteTextFile(path, "source"));
        EXPECT_TRUE(WriteTextFile(path + ".fake", "report-file=1\n" + directives));
        EXPECT_TRUE(WriteTextFile(path + ".report", std::string("Input #0, avi, from 'source':\r\n  Duration: ") +
                                                        length +
                                                        ", start: 0.000000, bitrate: 1 kb/s\r\n    Stream #0:0: "
                                                        "Video: h264, yuv420p, 320x240, 25 fps\r\n"));
        return path;
    }

    // Opens the window, drops the sources and waits until every row shows its probe.
    void OpenWith(const std::vector<std::string>& sources) {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Drop(sources);
        CListUI* list = FileList();
        ASSERT_TRUE(PumpUntil([&] {
            if (list->GetCount() != static_cast<int>(sources.size())) return false;
            for (int row = 0; row < list->GetCount(); ++row) {
                if (list->GetManager()->FindSubControlByName(list->GetItemAt(row), "lblSrcTime")->GetText() ==
                    "00:05:12") {
                    return false;
                }
            }
            return true;
        }));
    }

    size_t RunningConverters() { return RunningChildrenOf(program_.File("ffmpeg.exe")); }
    bool QuestionOpen() { return FindThreadWindow(GetCurrentThreadId(), "#32770") != nullptr; }

    std::string out_;
};

std::string DialogText(HWND box) {
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    return WideToUtf8(text);
}

TEST_F(RunWatch, EveryWayOfClosingAsksDuringARunNoKeepsConvertingYesStopsAndExits) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Way> ways = {
        {"WM_CLOSE", [&] { PostMessage(window_->GetHWND(), WM_CLOSE, 0, 0); }},
        {"Alt+F4", [&] { PostMessage(window_->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"close button", [&] { Click("closebtn"); }},
        {"tray menu exit",
         [&] {
             SendMessage(window_->GetHWND(), UM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONUP);
             CAppMenu* menu = window_->LastPopup();
             ASSERT_NE(nullptr, menu);
             PumpFor(200);
             CPaintManagerUI& manager = menu->GetPaintManager();
             Click(menu->GetHWND(), manager.FindSubControlByName(manager.GetRoot(), "menuExit"));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string source =
            Source(std::string("long ") + way.name + ".avi", "convert-partial=100\nconvert-sleep=60000\n");
        const std::string waiting = Source(std::string("waiting ") + way.name + ".avi", "");
        ASSERT_NO_FATAL_FAILURE(OpenWith({source, waiting}));
        const std::string partial = out_ + "long " + way.name + "." + currentPreset.categoryTitle;
        CListUI* list = FileList();
        Click("btnStart");
        ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(partial).size() == 100 && RunningConverters() == 1; }))
            << "status " << Status() << ", partial " << ReadWholeFile(partial).size() << " bytes, converters "
            << RunningConverters() << ", first row " << ProgressOf(list, 0)->GetText() << ", button "
            << Find("btnStart")->GetText() << ", " << DescribeProcessesNamed(L"ffmpeg.exe") << ", expected "
            << program_.File("ffmpeg.exe");

        std::string question;
        {
            DialogDriver no([&](HWND box) {
                question = DialogText(box);
                ClickDialogButton(box, IDNO);
            });
            way.close();
            ASSERT_TRUE(PumpUntil([&] { return no.Found() && !QuestionOpen(); }, 30000));
        }
        EXPECT_EQ("正在转换，确定要停止并退出吗？", question);
        PumpFor(100);
        EXPECT_FALSE(quitSeen_) << "no did not keep the program";
        EXPECT_TRUE(IsWindow(window_->GetHWND()));
        EXPECT_EQ(static_cast<UINT_PTR>(kRowConverting), ProgressOf(list, 0)->GetTag());
        EXPECT_EQ(1u, RunningConverters());
        EXPECT_EQ("停止转换", Find("btnStart")->GetText());

        {
            DialogDriver yes([&](HWND box) { ClickDialogButton(box, IDYES); });
            way.close();
            ASSERT_TRUE(PumpUntil([&] { return yes.Found() && !QuestionOpen(); }, 30000));
        }
        ASSERT_TRUE(PumpUntil([&] { return quitSeen_; }, 30000));
        EXPECT_EQ(0u, quitCode_);
        EXPECT_TRUE(PumpUntil([&] { return RunningConverters() == 0; }, 2000)) << "a converter outlived the exit";
        EXPECT_FALSE(FileExists(partial)) << "the partial output stayed";
        EXPECT_EQ("已停止", ProgressOf(list, 0)->GetText());
        EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 1)->GetTag());
        EXPECT_FALSE(FileExists(out_ + "waiting " + way.name + "." + currentPreset.categoryTitle));
        EXPECT_FALSE(window_->GetTrayIcon().IsAdded());
        CloseWindow();
        quitSeen_ = false;
    }
    // The run's own lines come before the exit line that ends the log.
    CloseLog();
    const std::vector<std::string> lines = LogFileLines(program_.File("kelvara.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find("|exit")) << lines.back();
}

TEST_F(RunWatch, OutsideARunClosingWithRowsKeptForTheNextStartAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("idle.avi", "")}));
    PostMessage(window_->GetHWND(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return quitSeen_; }, 30000));
    EXPECT_FALSE(QuestionOpen());
    EXPECT_EQ(0u, quitCode_);
}

TEST_F(RunWatch, OutsideARunClosingWithRowsNowhereToKeepAsksNoKeepsTheListYesLeaves) {
    // Without a place for the list, closing would drop it: the person is asked.
    CMainWnd::UseSavedListFolder(std::string());
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("idle.avi", ""), Source("idle too.avi", "")}));
    std::string question;
    {
        DialogDriver no([&](HWND box) {
            question = DialogText(box);
            ClickDialogButton(box, IDNO);
        });
        PostMessage(window_->GetHWND(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return no.Found() && !QuestionOpen(); }, 30000));
    }
    EXPECT_EQ("列表中还有 2 个文件，退出后列表将被清空，确定要退出吗？", question);
    PumpFor(100);
    EXPECT_FALSE(quitSeen_);
    EXPECT_EQ(2, FileList()->GetCount());
    {
        DialogDriver yes([&](HWND box) { ClickDialogButton(box, IDYES); });
        PostMessage(window_->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(PumpUntil([&] { return quitSeen_; }, 30000));
    }
    EXPECT_EQ(0u, quitCode_);
}

TEST_F(RunWatch, EscapeOnTheWindowThrowsNothingAwayIdleOrRunning) {
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("long.avi", "convert-partial=100\nconvert-sleep=60000\n"),
                                      Source("next.avi", "")}));
    CListUI* list = FileList();
    auto pressEscape = [&] {
        PostMessage(window_->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        // What Escape posts (a close, a question) is handled within this pumping.
        PumpFor(300);
        EXPECT_FALSE(QuestionOpen());
        EXPECT_FALSE(quitSeen_);
        EXPECT_TRUE(IsWindow(window_->GetHWND()));
        EXPECT_EQ(2, list->GetCount());
    };
    pressEscape();
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return RunningConverters() == 1; }));
    pressEscape();
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverting), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ("停止转换", Find("btnStart")->GetText());
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("已停止", 0) == 0; }, 30000));
}

TEST_F(RunWatch, ADoubleClickOnStartStartsOneRunAndLeavesItRunning) {
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("one.avi", "convert-sleep=500\n"), Source("two.avi", "")}));
    CControlUI* start = Find("btnStart");
    // The two clicks of a double click, as fast as a person makes them.
    Click(window_->GetHWND(), start);
    Click(window_->GetHWND(), start);
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("全部转换完成", 0) == 0; }, 60000)) << Status();
    CListUI* list = FileList();
    for (int row = 0; row < 2; ++row) EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, row)->GetTag());
    EXPECT_TRUE(FileExists(out_ + "one." + currentPreset.categoryTitle));
    EXPECT_TRUE(FileExists(out_ + "two." + currentPreset.categoryTitle));
}

TEST_F(RunWatch, TheWholeRunsProgressMovesOnTheStatusLineTaskbarAndTrayTip) {
    std::vector<std::string> sources;
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        // Long enough for the time left, which is first given once the run has gone on for 5 s.
        sources.push_back(Source(name, "convert-duration=00:00:25.00\nconvert-progress=25\n", "00:00:25.00"));
    }
    ASSERT_NO_FATAL_FAILURE(OpenWith(sources));
    const std::string name = GetAppInfo().displayName;
    Click("btnStart");
    struct Seen {
        std::string status, tip;
        TaskbarState taskbar;
        DWORD at;
    };
    std::vector<Seen> seen;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::string status = Status();
            if (status.rfind("正在转换 ", 0) == 0 && (seen.empty() || seen.back().status != status)) {
                seen.push_back({status, window_->GetTrayIcon().Tip(), window_->Taskbar().Shown(), GetTickCount()});
            }
            return status.rfind("全部转换完成", 0) == 0;
        },
        60000));
    const DWORD lasted = GetTickCount() - start;
    ASSERT_GE(seen.size(), 3u);
    int lastDone = 0, lastPercent = 0;
    bool estimated = false;
    std::vector<int> doneCounts;
    for (const Seen& s : seen) {
        int done = -1, total = -1, percent = -1;
        ASSERT_TRUE(ParseBatchLine(s.status, &done, &total, &percent)) << s.status;
        EXPECT_EQ(3, total);
        EXPECT_GE(done, lastDone) << s.status;
        EXPECT_GE(percent, lastPercent) << s.status;
        if (doneCounts.empty() || doneCounts.back() != done) doneCounts.push_back(done);
        lastDone = done;
        lastPercent = percent;
        estimated = estimated || s.status.find(" · 剩余约 00:") != std::string::npos;
        EXPECT_EQ(name + " - " + s.status, s.tip);
        EXPECT_EQ(TaskbarMode::kNormal, s.taskbar.mode) << s.status;
        EXPECT_EQ(percent, s.taskbar.percent) << s.status;
    }
    EXPECT_GE(doneCounts.size(), 2u) << "the done count never moved";
    EXPECT_TRUE(estimated) << "no time left was shown";
    // At most four lines a second (and the first).
    EXPECT_LE(seen.size(), lasted / 250 + 2);
    EXPECT_EQ(TaskbarMode::kNone, window_->Taskbar().Shown().mode);
    EXPECT_EQ(name, window_->GetTrayIcon().Tip());
}

TEST_F(RunWatch, AFailureTurnsTheTaskbarRedAndTheEndIsToldByBalloonOutOfSight) {
    const std::string broken = Source(
        "broken.avi", "convert-nooutput=1\nconvert-exit=1\nconvert-error=Invalid data found when processing input\n");
    const std::string slow = Source("slow.avi", "convert-duration=00:00:10.00\nconvert-progress=10\n");
    const std::string next = Source("next.avi", "convert-duration=00:00:10.00\nconvert-progress=5\n");
    ASSERT_NO_FATAL_FAILURE(OpenWith({broken, slow, next}));
    Click("btnStart");
    ShowWindow(window_->GetHWND(), SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return window_->Taskbar().Shown().mode == TaskbarMode::kError; }, 30000));
    EXPECT_EQ("停止转换", Find("btnStart")->GetText()) << "the error state came after the run";
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("转换结束：成功 2 个，失败 1 个", 0) == 0; }, 60000));
    EXPECT_EQ(1, window_->FailedInRun());
    EXPECT_EQ(TaskbarMode::kNone, window_->Taskbar().Shown().mode);
    EXPECT_EQ("转换结束：成功 2 个，失败 1 个", window_->GetTrayIcon().LastBalloon());
}

TEST_F(RunWatch, TheEndBalloonByWhereTheWindowIs) {
    // Hidden in the tray and stopped: the stop's own text.
    ASSERT_NO_FATAL_FAILURE(
        OpenWith({Source("hidden.avi", "convert-partial=10\nconvert-sleep=60000\n"), Source("later.avi", "")}));
    HWND window = window_->GetHWND();
    Click("btnStart");
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return RunningConverters() == 1; }));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("已停止", 0) == 0; }, 30000));
    EXPECT_EQ("已停止：完成 0 个，失败 0 个，未转换 2 个", window_->GetTrayIcon().LastBalloon());

    // In front: the balloon repeats the status line, as it always has.
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    WriteTextFile(output_.File("hidden.avi.fake"), "report-file=1\n");
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("全部转换完成", 0) == 0; }, 30000));
    if (GetForegroundWindow() == window) {
        EXPECT_EQ(Status(), window_->GetTrayIcon().LastBalloon());
    } else {
        EXPECT_EQ("转换完成：成功 2 个，失败 0 个", window_->GetTrayIcon().LastBalloon());
    }
}

}  // namespace

namespace {

TEST_F(RunWatch, StopAfterTheCurrentFileFinishesItAndLeavesTheOthersWaiting) {
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("first.avi", "convert-sleep=1500\n"), Source("second.avi", ""),
                                      Source("third.avi", "")}));
    CListUI* list = FileList();
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 0)->GetTag() == kRowConverting; }));
    window_->StopAfterCurrent();
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("已停止", 0) == 0; }, 60000)) << Status();
    EXPECT_EQ("已停止：完成 1 个，失败 0 个，未转换 2 个", Status());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 1)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 2)->GetTag());
    EXPECT_TRUE(FileExists(out_ + "first." + currentPreset.categoryTitle));
    EXPECT_FALSE(FileExists(out_ + "second." + currentPreset.categoryTitle));
    EXPECT_EQ("开始转换", Find("btnStart")->GetText());
}

TEST_F(RunWatch, StartWithEverythingConvertedAsksBeforeConvertingItAllAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenWith({Source("only.avi", "")}));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("全部转换完成", 0) == 0; })) << Status();
    const std::string output = out_ + "only." + currentPreset.categoryTitle;
    const std::string again = out_ + "only (1)." + currentPreset.categoryTitle;
    for (int answer : {IDNO, IDYES}) {
        std::string question;
        {
            DialogDriver driver([&](HWND box) {
                question = DialogText(box);
                ClickDialogButton(box, answer);
            });
            Click("btnStart");
            ASSERT_TRUE(PumpUntil([&] { return driver.Found() && !QuestionOpen(); }, 30000));
        }
        EXPECT_EQ("列表中的文件都已转换完成，是否全部重新转换？", question);
        if (answer == IDNO) {
            PumpFor(300);
            EXPECT_EQ("开始转换", Find("btnStart")->GetText());
            EXPECT_FALSE(FileExists(again));
        } else {
            ASSERT_TRUE(PumpUntil([&] { return FileExists(again) && Status().rfind("全部转换完成", 0) == 0; }))
                << Status();
        }
    }
    EXPECT_TRUE(FileExists(output));
}

TEST_F(RunWatch, WhenDoneActsOnceAfterItsNoticeUnlessCancelled) {
    struct Case {
        WhenDone action;
        bool cancel;
        int sleeps, shutDowns;
        const char* status;
    };
    const Case cases[] = {
        {WhenDone::kShutDown, false, 0, 1, nullptr},
        {WhenDone::kSleep, false, 1, 0, nullptr},
        {WhenDone::kShutDown, true, 0, 0, "已取消关机"},
    };
    int sleeps = 0, shutDowns = 0;
    std::vector<std::string> sources;
    for (int i = 0; i < 3; ++i) sources.push_back(Source("done" + std::to_string(i) + ".avi", ""));
    ASSERT_NO_FATAL_FAILURE(OpenWith(sources));
    window_->SetWhenDoneNotice(1);
    // No machine sleeps or shuts down because of a test: the power calls are recorded instead.
    const PowerCalls saved = CurrentPowerCalls();
    CurrentPowerCalls().sleep = [&] { return ++sleeps, true; };
    CurrentPowerCalls().shutDown = [&] { return ++shutDowns, true; };
    struct Restore {
        const PowerCalls& calls;
        ~Restore() { CurrentPowerCalls() = calls; }
    } restore{saved};
    CListUI* list = FileList();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(static_cast<int>(i));
        sleeps = shutDowns = 0;
        window_->SetWhenDone(c.action);
        std::string notice;
        std::unique_ptr<DialogDriver> cancel;
        if (c.cancel) {
            cancel = std::make_unique<DialogDriver>([&](HWND box) {
                notice = DialogText(box);
                ClickDialogButton(box, IDCANCEL);
            });
        }
        // Each round converts one more row: the others are converted already.
        if (i > 0) {
            MediaItem* row = LockItemList()->rows[i];
            window_->ConvertAgain({row});
        }
        Click("btnStart");
        ASSERT_TRUE(PumpUntil([&] { return sleeps + shutDowns == c.sleeps + c.shutDowns &&
                                           window_->WhenDoneChoice() == WhenDone::kNothing &&
                                           Find("btnStart")->GetText() == "开始转换" && !QuestionOpen(); },
                              30000));
        if (c.cancel) {
            EXPECT_TRUE(cancel->Found());
            EXPECT_NE(std::string::npos, notice.find("秒后将关机")) << notice;
            EXPECT_EQ(c.status, Status());
        }
        PumpFor(1500);
        EXPECT_EQ(c.sleeps, sleeps);
        EXPECT_EQ(c.shutDowns, shutDowns);
        EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, static_cast<int>(i))->GetTag());
    }
}

}  // namespace
