// The test window and its helpers.
#include "SkinTestSupport.h"

#include "TempFolder.h"
#include "Utf8.h"

TestWindow::~TestWindow() {
    if (IsWindow(hWnd_)) DestroyWindow(hWnd_);
}

bool TestWindow::Open(UILIB_RESOURCETYPE type) {
    type_ = type;
    if (!Create(nullptr, "skin test", WS_OVERLAPPEDWINDOW, 0, 0, 0, 800, 500)) return false;
    SetWindowPos(hWnd_, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
    UpdateWindow(hWnd_);
    Pump();
    paintManager_.UpdateLayout();
    return true;
}

void TestWindow::Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

bool TestWindow::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void TestWindow::MoveTo(POINT pt) {
    ::SendMessage(hWnd_, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
}

void TestWindow::Press(POINT pt) {
    MoveTo(pt);
    ::SendMessage(hWnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    Pump();
}

void TestWindow::Release(POINT pt) {
    ::SendMessage(hWnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessage(hWnd_, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
}

void TestWindow::Click(POINT pt) {
    Press(pt);
    Release(pt);
}

POINT TestWindow::Center(CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

std::vector<RecordedNotify> TestWindow::Of(const std::string& type) const {
    std::vector<RecordedNotify> found;
    for (const RecordedNotify& note : notes) {
        if (note.type == type) found.push_back(note);
    }
    return found;
}

void TestWindow::Notify(TNotifyUI& msg) {
    notes.push_back({msg.sType, msg.pSender, msg.pSender ? msg.pSender->GetName() : "", msg.wParam, msg.lParam});
}

CControlUI* TestWindow::CreateControl(const char* pstrClass) { return factory_.CreateControl(pstrClass); }

void AddRows(CPaintManagerUI& manager, CListUI& list, int count) {
    for (int i = 0; i < count; ++i) {
        skinscreens::AddSampleRow(manager, list, "row " + std::to_string(i) + ".avi", "");
    }
}

std::string RenderFolder() {
    std::string folder = TestBinaryFolder() + "skinui-renders\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    return folder;
}
