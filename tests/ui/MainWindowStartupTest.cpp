// The main window from start to exit: its size, place, title, status, tray icon, output
// folder and restored preset; the frame's caption, maximising and restoring; the ways out
// (close button, system close, the menu's exit command), each taking the tray icon along.
// The shell header needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <functional>

#include "AppConfig.h"
#include "AppMenu.h"
#include "Catalog.h"
#include "HardwareEncoders.h"
#include "FontFaces.h"
#include "MainWindowFixture.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

class MainWindowStartup : public MainWindowFixture {};

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

TEST_F(MainWindowStartup, OpensCentredWithSkinTitleStatusTrayFolderAndSavedPreset) {
    APPCONFIG* config = GetAppConfig();
    config->cattabindex = 0;
    config->catleftindex = 1001;
    config->catrightindex = 100102;
    OpenWindow();
    HWND window = window_->GetHWND();

    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(800, r.right - r.left);
    EXPECT_EQ(500, r.bottom - r.top);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT work = WorkAreaOf(window);
    const LONG centreX = (r.left + r.right) / 2, centreY = (r.top + r.bottom) / 2;
    EXPECT_TRUE(std::abs(centreX - (work.left + work.right) / 2) <= 1 ||
                std::abs(centreX - (screen.left + screen.right) / 2) <= 1);
    EXPECT_TRUE(std::abs(centreY - (work.top + work.bottom) / 2) <= 1 ||
                std::abs(centreY - (screen.top + screen.bottom) / 2) <= 1);

    EXPECT_EQ("Tarnwick", Find("lblTitle")->GetText());
    EXPECT_EQ("正在检查是否有最新版本...", Status());
    EXPECT_EQ(std::vector<bool>{false}, updateChecks_);  // the automatic check, not the user's
    EXPECT_TRUE(window_->GetTrayIcon().IsAdded());
    ASSERT_TRUE(PumpUntil([this] { return Find("edtImageSavePath")->GetText() == output_.Path(); }));

    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    EncParamInfo saved;
    FindPreset(presets, 100102, saved);
    FindCategoryTitle(categories, 1001, saved.categoryTitle);
    ASSERT_FALSE(saved.presetName.empty());
    EXPECT_EQ(DescribePreset(saved), Find("cmbConverTo")->GetText());
    EXPECT_EQ(saved.presetName, currentPreset.presetName);
    EXPECT_TRUE(Find("centerGuide")->IsVisible());
    EXPECT_FALSE(FileList()->IsVisible());
    Render("01-empty");
}

// Whether the deferred work had started each time the window took a paint from its queue.
const std::unique_ptr<CMainWnd>* g_paintWatch = nullptr;
std::vector<bool> g_startedAtPaint;

LRESULT CALLBACK RecordPaints(int code, WPARAM removal, LPARAM data) {
    const MSG* message = reinterpret_cast<const MSG*>(data);
    CMainWnd* window = g_paintWatch ? g_paintWatch->get() : nullptr;
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == WM_PAINT && window &&
        message->hwnd == window->GetHWND()) {
        g_startedAtPaint.push_back(window->DeferredWorkStarted());
    }
    return CallNextHookEx(nullptr, code, removal, data);
}

TEST_F(MainWindowStartup, TheEncoderSurveyWaitsForTheFirstPaint) {
    // The survey starts converters, which take the processor the window needs to come up.
    g_paintWatch = &window_;
    g_startedAtPaint.clear();
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, RecordPaints, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    OpenWindow();
    UnhookWindowsHookEx(hook);
    g_paintWatch = nullptr;
    ASSERT_FALSE(g_startedAtPaint.empty());
    EXPECT_FALSE(g_startedAtPaint.front()) << "the survey started before the first paint";
    EXPECT_TRUE(window_->DeferredWorkStarted());
    EXPECT_TRUE(PumpUntil([this] { return window_->RunningThreads() == 0 && HardwareEncodersDetected(); }, 60000));
}

TEST_F(MainWindowStartup, FirstPaintMakesEachFontOnceAndRepaintsMakeNone) {
    OpenWindow();
    HWND window = window_->GetHWND();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CPaintManagerUI& manager = window_->PaintManager();
    const int made = manager.GetCreatedFontCount();
    EXPECT_GT(made, 0);
    // At most the table's entries, the default font and the bold variant of the rich-text buttons.
    EXPECT_LE(made, manager.GetFontCount() + 2);
    for (int repaint = 0; repaint < 3; ++repaint) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    Click("maxbtn");
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) != FALSE; }, 5000));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(made, manager.GetCreatedFontCount());
}

TEST_F(MainWindowStartup, SkinFontsAreMadeAndDrawnAsTheSkinNamesThem) {
    OpenWindow();
    CPaintManagerUI& manager = window_->PaintManager();
    const struct {
        int index;
        const wchar_t* face;
        int size;
        bool bold;
    } table[] = {
        {0, L"宋体", 13, true},  {1, L"宋体", 12, true},    {2, L"宋体", 12, false},  {3, L"宋体", 14, true},
        {4, L"宋体", 13, false}, {5, L"SimSun", 12, false}, {6, L"SimSun", 12, true},
    };
    ASSERT_EQ(7, manager.GetFontCount());
    UniqueMemoryDC dc(nullptr);
    for (const auto& font : table) {
        SCOPED_TRACE(font.index);
        LOGFONTW made = {};
        ASSERT_EQ(static_cast<int>(sizeof made), GetObjectW(manager.GetFont(font.index), sizeof made, &made));
        // The skin's face where it is installed, else the installed face that stands in for it.
        EXPECT_EQ(InstalledFace(font.face), made.lfFaceName);
        EXPECT_EQ(-font.size, made.lfHeight);
        EXPECT_EQ(font.bold ? FW_BOLD : FW_NORMAL, made.lfWeight);
        // Drawn, the font is the size the skin asks for and has the glyphs of the program's texts.
        HGDIOBJ old = SelectObject(dc.Get(), manager.GetFont(font.index));
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc.Get(), &metrics);
        EXPECT_EQ(font.size, metrics.tmHeight - metrics.tmInternalLeading);
        WORD glyphs[2] = {};
        GetGlyphIndicesW(dc.Get(), L"转换", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
        EXPECT_NE(0xFFFF, glyphs[0]);
        EXPECT_NE(0xFFFF, glyphs[1]);
        SelectObject(dc.Get(), old);
    }
    // Unnamed fonts are the skin's default, and controls draw with the entry they name.
    EXPECT_EQ("SimSun", manager.GetDefaultFontInfo()->sFontName);
    EXPECT_EQ(12, manager.GetDefaultFontInfo()->iSize);
    EXPECT_EQ(0, Find("lblTitle")->GetFont());
    EXPECT_EQ(3, Find("btnStart")->GetFont());
}

TEST_F(MainWindowStartup, CaptionDragsOnlyOnEmptyBackground) {
    OpenWindow();
    HWND window = window_->GetHWND();
    auto hitAt = [&](POINT client) {
        ClientToScreen(window, &client);
        return SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y));
    };
    const RECT& close = Find("closebtn")->GetPos();
    const RECT& title = Find("lblTitle")->GetPos();
    const RECT& tab = Find("pageConvert")->GetPos();
    struct Case {
        const char* where;
        POINT point;
        LRESULT expected;
    } cases[] = {
        {"empty header", {620, 50}, HTCAPTION},
        {"title label", {(title.left + title.right) / 2, (title.top + title.bottom) / 2}, HTCAPTION},
        {"close button", {(close.left + close.right) / 2, (close.top + close.bottom) / 2}, HTCLIENT},
        {"page tab", {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}, HTCLIENT},
        {"below the band", {620, 200}, HTCLIENT},
        {"inside the edge", {12, 250}, HTCLIENT},
        {"window edge", {1, 250}, HTLEFT},  // the window resizes from its edges
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, hitAt(c.point)) << c.where;
}

TEST_F(MainWindowStartup, MaximiseAndRestoreSwapButtonsAndKeepTheRoundedRegion) {
    OpenWindow();
    HWND window = window_->GetHWND();
    Click("maxbtn");
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) != FALSE; }, 5000));
    EXPECT_FALSE(Find("maxbtn")->IsVisible());
    EXPECT_TRUE(Find("restorebtn")->IsVisible());
    // What the window asks of the system for its maximised state (a virtual display without a
    // window manager does not carry the resize out).
    const RECT work = WorkAreaOf(window);
    MINMAXINFO limits = {};
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(work.left, limits.ptMaxPosition.x);
    EXPECT_EQ(work.top, limits.ptMaxPosition.y);
    EXPECT_EQ(work.right, limits.ptMaxSize.x);
    EXPECT_EQ(work.bottom, limits.ptMaxSize.y);
    EXPECT_EQ(800, limits.ptMinTrackSize.x);
    EXPECT_EQ(500, limits.ptMinTrackSize.y);
    RECT r;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(COMPLEXREGION, GetWindowRgn(window, region));
    Render("02-maximised");

    Click("restorebtn");
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) == FALSE; }, 5000));
    EXPECT_TRUE(Find("maxbtn")->IsVisible());
    EXPECT_FALSE(Find("restorebtn")->IsVisible());
    GetWindowRect(window, &r);
    EXPECT_EQ(800, r.right - r.left);
    EXPECT_EQ(COMPLEXREGION, GetWindowRgn(window, region));
    DeleteObject(region);
}

// Whether the notification area still shows the window's icon: the shell accepts a change
// only for an icon it has.
bool ShellHasTrayIcon(HWND window) {
    NOTIFYICONDATAW record = {};
    record.cbSize = sizeof record;
    record.hWnd = window;
    record.uID = kTrayIconId;
    record.uFlags = NIF_TIP;
    lstrcpyW(record.szTip, L"Tarnwick");
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

TEST_F(MainWindowStartup, EveryWayOutEndsTheLoopWithCodeZeroAndTakesTheTrayIconAlong) {
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"close button", [this] { Click("closebtn"); }},
        {"system close command", [this] { PostMessage(window_->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        quitSeen_ = false;
        OpenWindow();
        HWND window = window_->GetHWND();
        ASSERT_TRUE(ShellHasTrayIcon(window));
        way.leave();
        ASSERT_TRUE(PumpUntil([&] { return quitSeen_; }, 5000));
        EXPECT_EQ(0u, quitCode_);
        EXPECT_FALSE(ShellHasTrayIcon(window));
        // The entry destroys the window once its loop has ended.
        CloseWindow();
        EXPECT_FALSE(ShellHasTrayIcon(window));
    }
}

TEST_F(MainWindowStartup, MenuExitRemovesTheTrayIconAndEndsTheLoopWithCodeZero) {
    OpenWindow();
    Click("menubtn");
    CAppMenu* menu = window_->LastPopup();
    ASSERT_NE(nullptr, menu);
    CPaintManagerUI& manager = menu->GetPaintManager();
    CControlUI* exitRow = manager.FindSubControlByName(manager.GetRoot(), "menuExit");
    ASSERT_NE(nullptr, exitRow);
    PumpFor(200);
    Click(menu->GetHWND(), exitRow);
    ASSERT_TRUE(PumpUntil([this] { return quitSeen_; }, 5000));
    EXPECT_EQ(0u, quitCode_);
    EXPECT_FALSE(window_->GetTrayIcon().IsAdded());
    EXPECT_FALSE(ShellHasTrayIcon(window_->GetHWND()));
    EXPECT_FALSE(IsWindow(menu->GetHWND()));
}

TEST_F(MainWindowStartup, FrameworkMessagesReachTheirControls) {
    OpenWindow();
    HWND window = window_->GetHWND();
    SendMessage(window, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>("共导入 3 个文件"));
    EXPECT_EQ("共导入 3 个文件", Status());
    SendMessage(window, UM_SET_TITLE, 0, reinterpret_cast<LPARAM>("Tarnwick 2"));
    EXPECT_EQ("Tarnwick 2", Find("lblTitle")->GetText());
    EXPECT_EQ(0, SendMessage(window, UM_SHOW_MESSAGE, kMessageServerUnreachable, 0));
    EXPECT_EQ("服务器连接不上，无法获取最新版本信息。请检查当前网络!", Status());
    EXPECT_EQ("", window_->GetTrayIcon().LastBalloon()) << "an unreachable server is no reason for a balloon";
    SendMessage(window, kUpdateCheckDoneMessage, 0, 0);
    EXPECT_EQ("客户端已是最新", Status());
    // Numbers without a message are left to the toolkit, which does nothing with them.
    EXPECT_EQ(0, SendMessage(window, WM_USER + 8, 0, reinterpret_cast<LPARAM>("x")));
    EXPECT_EQ("客户端已是最新", Status());
}

}  // namespace
