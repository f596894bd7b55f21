// The main window grows and shrinks as a person sizes it: from its edges and corners (a real
// drag through the frame's hit test), to its work area when maximised, never below its
// minimum, with the file list taking the room and showing more rows; and at 150 % it is drawn
// at 150 %.
#include <windows.h>

#include <atomic>
#include <thread>

#include "MainWindowFixture.h"
#include "Utf8.h"

namespace {

constexpr int kRows = 30;

class MainWindowResize : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(MakeClip(output_.File("clip0.mp4"), 320, 240));
        std::vector<std::string> clips = {output_.File("clip0.mp4")};
        for (int i = 1; i < kRows; ++i) {
            clips.push_back(output_.File("clip" + std::to_string(i) + ".mp4"));
            ASSERT_TRUE(CopyFileW(Utf8ToWide(clips[0]).c_str(), Utf8ToWide(clips.back()).c_str(), FALSE));
        }
        OpenWindow();
        Drop(clips);
        ASSERT_TRUE(PumpUntil([this] { return FileList()->GetCount() == kRows; }));
    }

    int VisibleRows() {
        PumpFor(50);
        window_->PaintManager().UpdateLayout();
        return static_cast<int>(FileList()->GetList()->ShownRows().size());
    }
    SIZE WindowSize() {
        RECT rc;
        GetWindowRect(window_->GetHWND(), &rc);
        return SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    void SizeTo(int cx, int cy) {
        SetWindowPos(window_->GetHWND(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
        PumpFor(50);
    }
};

TEST_F(MainWindowResize, AGrownWindowShowsMoreRowsAndNeverShrinksBelowItsMinimum) {
    const int before = VisibleRows();
    ASSERT_GT(before, 0);
    SizeTo(1000, 900);
    EXPECT_EQ(WindowSize().cx, 1000);
    const int grown = VisibleRows();
    EXPECT_GT(grown, before);
    // The list spans the window: its right edge follows the window's.
    RECT client;
    GetClientRect(window_->GetHWND(), &client);
    EXPECT_GE(FileList()->GetPos().right, client.right - 20);

    SizeTo(300, 200);
    EXPECT_EQ(WindowSize().cx, 800);
    EXPECT_EQ(WindowSize().cy, 500);
    EXPECT_EQ(VisibleRows(), before);
    Render("resize-minimum");
}

TEST_F(MainWindowResize, DraggingTheBottomRightCornerResizesTheWindow) {
    HWND window = window_->GetHWND();
    SetWindowPos(window, HWND_TOP, 50, 50, 800, 500, SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    PumpFor(100);
    const int before = VisibleRows();
    RECT rc;
    GetWindowRect(window, &rc);
    const POINT corner = {rc.right - 2, rc.bottom - 2};
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 1, (rc.top + rc.bottom) / 2)), HTLEFT);

    // The press starts the system's sizing loop inside this thread's dispatch; another thread
    // moves the pointer and lets go, as a hand would.
    SetCursorPos(corner.x, corner.y);
    PumpFor(50);
    auto input = [](DWORD flags, LONG x = 0, LONG y = 0) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = x;
        in.mi.dy = y;
        in.mi.dwFlags = flags;
        SendInput(1, &in, sizeof in);
    };
    std::atomic<bool> released{false};
    std::thread hand([&] {
        Sleep(200);
        for (int step = 1; step <= 10; ++step) {
            SetCursorPos(corner.x + step * 20, corner.y + step * 15);
            input(MOUSEEVENTF_MOVE);
            Sleep(30);
        }
        input(MOUSEEVENTF_LEFTUP);
        released = true;
    });
    input(MOUSEEVENTF_LEFTDOWN);
    const bool grew = PumpUntil([&] { return released && WindowSize().cx >= 950 && WindowSize().cy >= 600; }, 10000);
    hand.join();
    EXPECT_TRUE(grew) << WindowSize().cx << "x" << WindowSize().cy;
    EXPECT_GT(VisibleRows(), before);
}

TEST_F(MainWindowResize, MaximisingFillsTheWorkAreaAndShowsMoreRows) {
    HWND window = window_->GetHWND();
    RECT normal;
    GetWindowRect(window, &normal);
    const int before = VisibleRows();
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    auto placedAt = [window](const RECT& wanted) {
        RECT rc;
        GetWindowRect(window, &rc);
        return EqualRect(&rc, &wanted) != FALSE;
    };
    // As a person does it: the caption's maximise button. A window manager answers in its own
    // time, so the wait is for the window to arrive.
    Click("maxbtn");
    EXPECT_TRUE(PumpUntil([&] { return placedAt(work); }, 5000));
    ASSERT_TRUE(IsZoomed(window));
    RECT rc;
    GetWindowRect(window, &rc);
    EXPECT_EQ(rc.left, work.left);
    EXPECT_EQ(rc.top, work.top);
    EXPECT_EQ(rc.right, work.right);
    EXPECT_EQ(rc.bottom, work.bottom);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, work.right - work.left);
    EXPECT_GT(VisibleRows(), before);
    EXPECT_FALSE(Find("maxbtn")->IsVisible());
    EXPECT_TRUE(Find("restorebtn")->IsVisible());
    // A maximised window has no sizing margins.
    EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(work.right - 2, work.bottom - 2)), HTBOTTOMRIGHT);
    Render("resize-maximised");

    Click("restorebtn");
    EXPECT_TRUE(PumpUntil([&] { return placedAt(normal); }, 5000));
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(WindowSize().cx, 800);
    EXPECT_EQ(VisibleRows(), before);
    EXPECT_TRUE(Find("maxbtn")->IsVisible());
    EXPECT_FALSE(Find("restorebtn")->IsVisible());

    // The system's commands (a double click on the caption sends them) do the same.
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE | HTCAPTION, 0);
    EXPECT_TRUE(PumpUntil([&] { return placedAt(work); }, 5000));
    EXPECT_TRUE(IsZoomed(window));
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE | HTCAPTION, 0);
    EXPECT_TRUE(PumpUntil([&] { return placedAt(normal); }, 5000));
    EXPECT_FALSE(IsZoomed(window));
}

TEST_F(MainWindowResize, AtOneAndAHalfTheWindowAndItsControlsAreOneAndAHalfTimesAsLarge) {
    window_->PaintManager().SetDpi(144);
    SizeTo(1200, 750);
    window_->PaintManager().UpdateLayout();
    EXPECT_EQ(window_->PaintManager().GetMinInfo().cx, 1200);
    CControlUI* start = Find("btnStart");
    EXPECT_EQ(start->GetPos().bottom - start->GetPos().top, 60);
    Render("resize-dpi-144");
    SizeTo(900, 600);
    EXPECT_EQ(WindowSize().cx, 1200);
}

}  // namespace
