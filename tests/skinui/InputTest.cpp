// Real mouse and keyboard messages to real skinned windows: clicks, hot and pushed states,
// option groups, list rows, disabled buttons, the size event, tooltips and default keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "FontFaces.h"
#include "SkinTestSupport.h"
#include "Utf8.h"

namespace {

// Drives skinned windows with mouse, keyboard and size messages, then checks the notifications
// they sent and the state of their controls. Tests on this fixture start from a newly opened
// main.xml window, and the others open the window they need themselves. Mouse helpers take client
// points, mostly the centre of a control found by name. Results are read from the window's notes,
// or from Of for the notes of one type. The notes pile up, so they are cleared before a step whose
// exact notes matter.
class MainInput : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests can use the
    // window without checking it again.
    void SetUp() override { ASSERT_TRUE(window_.Open()) << window_.GetSkinError(); }
    TestWindow window_{"main.xml"};
};

TEST_F(MainInput, AClickOnAButtonSendsClickToTheReceivers) {
    auto* start = window_.Find<CButtonUI>("btnStart");
    window_.Click(TestWindow::Center(start));
    auto clicks = window_.Of("click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, start);
    EXPECT_EQ(clicks[0].senderName, "btnStart");
}

TEST_F(MainInput, APressOutsideAndAReleaseInsideIsNoClick) {
    auto* start = window_.Find<CButtonUI>("btnStart");
    // The press lands on btnClear and the release on btnStart. Neither button saw both halves, so
    // neither may send a click.
    window_.Press(TestWindow::Center(window_.Find<CButtonUI>("btnClear")));
    window_.Release(TestWindow::Center(start));
    EXPECT_TRUE(window_.Of("click").empty());
    // Nor is a press inside released outside.
    window_.Press(TestWindow::Center(start));
    window_.Release(POINT{5, 300});
    EXPECT_TRUE(window_.Of("click").empty());
}

TEST_F(MainInput, ADisabledButtonSendsNothing) {
    auto* start = window_.Find<CButtonUI>("btnStart");
    start->SetEnabled(false);
    window_.Click(TestWindow::Center(start));
    EXPECT_TRUE(window_.Of("click").empty());
    // The same click at the same point now works, which shows that the silence before came from
    // the disabled state and not from a missed button.
    start->SetEnabled(true);
    window_.Click(TestWindow::Center(start));
    EXPECT_EQ(window_.Of("click").size(), 1u);
}

TEST_F(MainInput, HotAndPushedStatesFollowTheMouseAndChangeThePicture) {
    auto* close = window_.Find<CButtonUI>("closebtn");
    POINT inside = TestWindow::Center(close);
    // Renders the whole window to a PNG file, reads it back and returns one pixel, or 0 when the
    // picture cannot be decoded. The sample lies 8 pixels left of and above the centre of the
    // button. Pixels are stored row by row, so the index is y times the width plus x: for a centre
    // of 786,14 in a picture 800 wide, 6 * 800 + 778 = 5578.
    auto pixel = [&](const char* file) {
        std::string error, png = RenderFolder() + file, bytes;
        EXPECT_TRUE(COffscreenRenderer::RenderManager(window_.Manager(), png.c_str(), &error)) << error;
        EXPECT_TRUE(skinui::SkinResources::ReadDiskFile(png, bytes));
        auto image = SkinImage::Decode(bytes);
        return image ? image->Pixels()[(inside.y - 8) * image->Width() + inside.x - 8] : 0u;
    };
    // Each picture has to be taken before the next mouse message, since it shows the button in the
    // state it has at that moment.
    uint32_t normal = pixel("closebtn-normal.png");
    window_.MoveTo(inside);
    EXPECT_TRUE(close->GetButtonState() & UISTATE_HOT);
    uint32_t hot = pixel("closebtn-hot.png");
    ::SendMessage(window_.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    // The press is sent by itself, because a full click would already have released the button
    // before its pushed state could be read.
    EXPECT_TRUE(close->GetButtonState() & UISTATE_PUSHED);
    uint32_t pushed = pixel("closebtn-pushed.png");
    EXPECT_NE(normal, hot);
    EXPECT_NE(hot, pushed);
    // Pushed only while the mouse stays over it.
    ::SendMessage(window_.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
    EXPECT_FALSE(close->GetButtonState() & UISTATE_PUSHED);
    ::SendMessage(window_.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    // The release far away from the button must leave neither flag behind.
    EXPECT_FALSE(close->GetButtonState() & (UISTATE_HOT | UISTATE_PUSHED));
}

TEST_F(MainInput, ListRowsSendItemClickThenItemSelectAndTrackTheSelection) {
    auto* list = window_.Find<CListUI>("lstFile");
    AddRows(window_.Manager(), *list, 3);
    // The guide starts shown and the list hidden, so both are switched. The layout is then brought
    // up to date, because the click points below are taken from the positions of the rows.
    window_.Find<CControlUI>("centerGuide")->SetVisible(false);
    list->SetVisible(true);
    window_.Manager().UpdateLayout();

    window_.notes.clear();
    // A click on a label inside the row counts for the row.
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(1)->GetInterface("Container"));
    window_.Click(TestWindow::Center(row->FindSubControl("lblSrcSize")));
    // Exactly two notes in this order: the row itself sends itemclick, then the list sends
    // itemselect with the index of the new row in wParam.
    ASSERT_EQ(window_.notes.size(), 2u);
    EXPECT_EQ(window_.notes[0].type, "itemclick");
    EXPECT_EQ(window_.notes[0].sender, list->GetItemAt(1));
    EXPECT_EQ(window_.notes[1].type, "itemselect");
    EXPECT_EQ(window_.notes[1].sender, list);
    EXPECT_EQ(window_.notes[1].wParam, 1u);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetHotItem(), 1);

    window_.notes.clear();
    window_.Click(TestWindow::Center(list->GetItemAt(2)));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_FALSE(static_cast<CListContainerElementUI*>(list->GetItemAt(1))->IsSelected());
    // lParam carries the row selected before: the selection went from row 1 to row 2, so it is 1.
    EXPECT_EQ(window_.Of("itemselect").at(0).lParam, 1);
    // Clicking the selected row again is a click, not a new selection.
    window_.notes.clear();
    window_.Click(TestWindow::Center(list->GetItemAt(2)));
    EXPECT_EQ(window_.Of("itemclick").size(), 1u);
    EXPECT_TRUE(window_.Of("itemselect").empty());
}

TEST_F(MainInput, TheSizeEventFiresWithTheNewRectangleAndAHandlerMayPlaceTheControl) {
    auto* button = window_.Find<CControlUI>("btnSelSavePath");
    auto* edit = window_.Find<CControlUI>("edtImageSavePath");
    std::vector<RECT> seen;
    button->OnSize += [&](void* param) {
        auto* control = static_cast<CControlUI*>(param);
        // Recorded before the handler moves the button. That is why the last entry has left 446
        // although the button ends up at 664.
        seen.push_back(control->GetPos());
        // Kept inside the right end of the edit, as the main window does.
        RECT rc = control->GetPos();
        // The button keeps its width and ends 4 pixels short of the edit's right end. With a width
        // of 18 and an edit ending at 686, it spans 664 to 682.
        int width = rc.right - rc.left;
        control->SetPos(RECT{edit->GetPos().right - width - 4, rc.top, edit->GetPos().right - 4, rc.bottom});
        return true;
    };
    // The window grows from 800 to 1000 pixels in width, and the right end of the edit moves by
    // the same 200, from 486 to 686.
    SetWindowPos(window_.GetHWND(), nullptr, 0, 0, 1000, 500, SWP_NOMOVE | SWP_NOZORDER);
    window_.Manager().UpdateLayout();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().left, 446);  // the float position, relative to its row
    EXPECT_EQ(edit->GetPos().right, 686);
    EXPECT_EQ(button->GetPos().right, 682);
    EXPECT_EQ(button->GetPos().left, 664);
}

TEST_F(MainInput, RestingOnAControlShowsItsToolTip) {
    POINT at = TestWindow::Center(window_.Find<CControlUI>("btnStart"));
    // The hover message that follows is sent by hand, so the test need not wait for the system's
    // hover time.
    window_.MoveTo(at);
    ::SendMessage(window_.GetHWND(), WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(window_.Manager().GetShownToolTip(), "点击按钮，立即开始转换文档");
    ASSERT_NE(window_.Manager().GetTooltipWindow(), nullptr);
    window_.MoveTo(POINT{5, 300});
    EXPECT_TRUE(window_.Manager().GetShownToolTip().empty());
}

// A plain popup window of the program, as a menu is: it takes the mouse where it lies.
HWND OpenPopupAt(HWND owner, int x, int y, int width, int height) {
    static const ATOM kClass = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TipTestPopup";
        return RegisterClassW(&wc);
    }();
    return CreateWindowExW(WS_EX_TOOLWINDOW, MAKEINTATOM(kClass), L"", WS_POPUP | WS_VISIBLE, x, y, width, height,
                           owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A tip goes with its control, whatever makes the control go and although the mouse does
// not move: the centre add button hidden by a drop, a button disabled by a run, a button
// removed, the window disabled, a popup of the program opened under the pointer.
TEST(ToolTips, NoTipOutlivesItsControlOrStaysUnderAnotherWindowOfTheProgram) {
    // Declared outside the table because the last case stores its window here through a captured
    // reference, and the loop destroys it afterwards.
    HWND popup = nullptr;
    const struct {
        const char* what;
        const char* control;
        std::function<void(TestWindow&)> change;
    } cases[] = {
        {"guide hidden", "btnAddFileCenter",
         [](TestWindow& w) { w.Find<CControlUI>("centerGuide")->SetVisible(false); }},
        {"button disabled", "btnStart", [](TestWindow& w) { w.Find<CControlUI>("btnStart")->SetEnabled(false); }},
        {"button removed", "btnStart",
         [](TestWindow& w) {
             CControlUI* start = w.Find<CControlUI>("btnStart");
             // The button is taken out through the container interface of its parent. The loop no
             // longer uses the control after this change, only points computed earlier.
             static_cast<CContainerUI*>(start->GetParent()->GetInterface("Container"))->Remove(start);
         }},
        {"window disabled", "btnStart", [](TestWindow& w) { EnableWindow(w.GetHWND(), FALSE); }},
        {"popup opened under the pointer", "btnStart",
         [&popup](TestWindow& w) {
             POINT cursor;
             GetCursorPos(&cursor);
             // The popup reaches 50 pixels to each side of the pointer: at 400,300 it covers 350
             // to 450 across and 250 to 350 down.
             popup = OpenPopupAt(w.GetHWND(), cursor.x - 50, cursor.y - 50, 100, 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow window("main.xml");
        ASSERT_TRUE(window.Open()) << window.GetSkinError();
        POINT at = TestWindow::Center(window.Find<CControlUI>(c.control));
        POINT onScreen = at;
        ClientToScreen(window.GetHWND(), &onScreen);
        // The real pointer is moved as well as the messages sent, since the popup case reads its
        // place back with GetCursorPos.
        SetCursorPos(onScreen.x, onScreen.y);
        window.MoveTo(at);
        ::SendMessage(window.GetHWND(), WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
        // The tip has to be up before the change. Without this check, the wait for an empty tip
        // below could pass without any tip having been shown.
        ASSERT_FALSE(window.Manager().GetShownToolTip().empty());
        c.change(window);
        // Messages are pumped while waiting, so the tip may go a little after the change and need
        // not vanish within the call.
        EXPECT_TRUE(window.PumpUntil([&] { return window.Manager().GetShownToolTip().empty(); }, 2000));
        // The text held by the manager and the tooltip window on screen are separate things, and
        // both have to be gone.
        EXPECT_FALSE(IsWindowVisible(window.Manager().GetTooltipWindow()));
        // The variable is null again before the window is destroyed, so no later round can destroy
        // the same handle twice. The popup also goes before its owner, which closes at the end of
        // the round.
        if (popup) DestroyWindow(std::exchange(popup, nullptr));
    }
}

// A hover that arrives after a popup opened over the control (the hover timer of the click
// that opened it) shows nothing above the popup.
TEST(ToolTips, ALateHoverUnderAPopupShowsNoTip) {
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    POINT at = TestWindow::Center(window.Find<CControlUI>("menubtn"));
    POINT onScreen = at;
    ClientToScreen(window.GetHWND(), &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    window.MoveTo(at);
    // The popup begins 4 pixels left of and above the pointer and so covers it. The hover is then
    // still sent to the window beneath.
    HWND popup = OpenPopupAt(window.GetHWND(), onScreen.x - 4, onScreen.y - 4, 140, 120);
    ::SendMessage(window.GetHWND(), WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(window.Manager().GetShownToolTip().empty());
    DestroyWindow(popup);
}

// A click hides the tip, and resting on the clicked control again brings no tip over what the
// click opened; once the pointer has been elsewhere the control has its tip again.
TEST(ToolTips, AClickedControlShowsNoTipUntilThePointerLeavesIt) {
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    const POINT at = TestWindow::Center(window.Find<CControlUI>("btnStart"));
    POINT onScreen = at;
    ClientToScreen(window.GetHWND(), &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    const auto restOn = [&window](POINT pt) {
        window.MoveTo(pt);
        ::SendMessage(window.GetHWND(), WM_MOUSEHOVER, 0, MAKELPARAM(pt.x, pt.y));
        return window.Manager().GetShownToolTip();
    };
    ASSERT_FALSE(restOn(at).empty());
    window.Click(at);
    EXPECT_TRUE(window.Manager().GetShownToolTip().empty());
    EXPECT_TRUE(restOn(POINT{at.x + 1, at.y}).empty()) << "rested on again after the click";
    window.MoveTo(POINT{5, 300});
    SetCursorPos(onScreen.x, onScreen.y);
    EXPECT_FALSE(restOn(at).empty()) << "back after leaving";
}

TEST_F(MainInput, ReturnDoesNothingAndEscapeClosesTheWindow) {
    // The handle is kept in a local, as it is needed to ask whether the window still exists after
    // Escape.
    HWND hwnd = window_.GetHWND();
    ::PostMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    // PostMessage only queues the key, so nothing has happened until the messages are pumped.
    window_.Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    ::PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    window_.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MainInput, TheCaptionBandDragsExceptOverButtons) {
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
    auto hit = [&](POINT pt) {
        ClientToScreen(window_.GetHWND(), &pt);
        return ::SendMessage(window_.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    };
    EXPECT_EQ(hit(POINT{400, 30}), HTCAPTION);
    EXPECT_EQ(hit(TestWindow::Center(window_.Find<CControlUI>("closebtn"))), HTCLIENT);
    // The centre of this button is at y 81, still inside the caption band that ends at 90, so only
    // the button itself makes it a client point.
    EXPECT_EQ(hit(TestWindow::Center(window_.Find<CControlUI>("btnAddFile"))), HTCLIENT);
    EXPECT_EQ(hit(POINT{400, 300}), HTCLIENT);
}

// Typed characters arrive as UTF-16 units (a character beyond the basic plane as two), pasted
// text as UTF-16; both come out of the edit as the control's UTF-8 text.
TEST_F(MainInput, TypedAndPastedCharactersOfAnyKindBecomeTheEditsText) {
    auto* edit = window_.Find<CEditUI>("edtImageSavePath");
    ASSERT_TRUE(edit);
    edit->SetAttribute("mouse", "true");
    edit->SetText("C:\\old\\");
    window_.ShowWindow(true, true);
    window_.Click(TestWindow::Center(edit));
    HWND native = edit->GetNativeWindow();
    ASSERT_TRUE(native);
    for (wchar_t unit : std::wstring(L"봄\U0001F3AC")) SendMessageW(native, WM_CHAR, unit, 1);
    ASSERT_TRUE(OpenClipboard(native));
    EmptyClipboard();
    const std::wstring pasted = L" Ñandú 🎉";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, memory));
    CloseClipboard();
    SendMessageW(native, WM_PASTE, 0, 0);
    SendMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(window_.PumpUntil([&] { return !window_.Of("textchanged").empty(); }));
    EXPECT_EQ("봄🎬 Ñandú 🎉", edit->GetText());
}

// The skin names its fonts in UTF-8 ("宋体"); the font made for it carries that face name
// where the face is installed, and otherwise an installed face that holds Chinese and Korean
// (Wine has no 宋体 of its own, nor has every Windows), never a face that draws boxes.
TEST_F(MainInput, TheSkinsFontFaceNamesReachTheFontsTheyMake) {
    LOGFONTW font = {};
    ASSERT_TRUE(GetObjectW(window_.Manager().GetFont(0), sizeof font, &font));
    if (IsFaceInstalled(L"宋体")) {
        EXPECT_STREQ(L"宋体", font.lfFaceName);
    } else {
        EXPECT_TRUE(IsFaceInstalled(font.lfFaceName)) << WideToUtf8(font.lfFaceName);
        EXPECT_STRNE(L"宋体", font.lfFaceName);
    }
    EXPECT_EQ(FW_BOLD, font.lfWeight);
}

TEST(FontFaces, AFaceThatIsNotInstalledGivesWayToOneThatIs) {
    EXPECT_FALSE(IsFaceInstalled(L"No Such Face Anywhere"));
    const std::wstring face = InstalledFace(L"No Such Face Anywhere");
    EXPECT_TRUE(IsFaceInstalled(face)) << WideToUtf8(face);
    // An installed face stays itself.
    EXPECT_EQ(face, InstalledFace(face));
}

TEST(OptionInput, OptionsOfOneGroupAreExclusive) {
    TestWindow window("menutype.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    auto* video = window.Find<COptionUI>("btnPageVideo");
    auto* audio = window.Find<COptionUI>("btnPageAudio");
    auto* device = window.Find<COptionUI>("btnPageDevice");
    ASSERT_TRUE(video && audio && device);
    EXPECT_TRUE(video->IsSelected());

    window.Click(TestWindow::Center(audio));
    EXPECT_TRUE(audio->IsSelected());
    EXPECT_FALSE(video->IsSelected());
    EXPECT_FALSE(device->IsSelected());
    ASSERT_FALSE(window.Of("click").empty());
    // The click comes from the option that was hit, while the change of selection is reported for
    // both options.
    EXPECT_EQ(window.Of("click")[0].sender, audio);
    EXPECT_EQ(window.Of("selectchanged").size(), 2u);  // video off, audio on

    // The selected one stays selected when clicked again.
    window.notes.clear();
    window.Click(TestWindow::Center(audio));
    EXPECT_TRUE(audio->IsSelected());
    EXPECT_TRUE(window.Of("selectchanged").empty());
    EXPECT_EQ(window.Of("click").size(), 1u);
}

TEST(PopupInput, QueuedNotificationsArriveAfterTheCurrentMessage) {
    TestWindow window("menu.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    ASSERT_EQ(window.Of("windowinit").size(), 1u);  // sent when the window was first laid out
    // Drops the windowinit note, so that the empty check below speaks only of menuinit.
    window.notes.clear();
    CControlUI* root = window.Manager().GetRoot();
    // The last argument asks for queued delivery: the note may not be there when the call returns,
    // and must arrive once, with its wParam of 3, when messages are pumped.
    window.Manager().SendNotify(root, "menuinit", 3, 0, true);
    EXPECT_TRUE(window.notes.empty());
    window.Pump();
    ASSERT_EQ(window.notes.size(), 1u);
    EXPECT_EQ(window.notes[0].type, "menuinit");
    EXPECT_EQ(window.notes[0].wParam, 3u);
}

}  // namespace
