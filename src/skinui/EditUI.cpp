// The in-place native edit lives only while the user types; the control itself holds the
// text at all other times.
#include "EditUI.h"

#include <cstring>
#include <string>

#include "PaintManagerUI.h"
#include "SkinText.h"
#include "WindowWnd.h"

class CEditWnd : public CWindowWnd {
public:
    explicit CEditWnd(CEditUI* owner) : owner_(owner) {}

    bool Open() {
        CPaintManagerUI* manager = owner_->GetManager();
        RECT rc = owner_->TextRect();
        DWORD style = WS_CHILD | ES_AUTOHSCROLL | (owner_->IsReadOnly() ? ES_READONLY : 0);
        if (!Create(manager->GetPaintWindow(), nullptr, style, 0, rc)) return false;
        ::SendMessage(hWnd_, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner_->GetFont())), TRUE);
        ::SendMessage(hWnd_, EM_LIMITTEXT, owner_->GetMaxChar(), 0);
        SetWindowTextW(hWnd_, Utf8ToWide(owner_->GetText()).c_str());
        ::SendMessage(hWnd_, EM_SETSEL, 0, -1);
        ::ShowWindow(hWnd_, SW_SHOWNOACTIVATE);
        ::SetFocus(hWnd_);
        return true;
    }

    // The control is going away first: the window must not reach back to it.
    void Detach() { owner_ = nullptr; }

protected:
    const char* GetWindowClassName() const override { return "SkinEditWnd"; }
    const char* GetSuperClassName() const override { return "EDIT"; }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_KILLFOCUS) {
            Finish(true);
        } else if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            Finish(wParam == VK_RETURN);
            return 0;
        } else if (uMsg == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            return 0;  // no beep
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

    void OnFinalMessage(HWND) override {
        if (owner_) owner_->editWindow_ = nullptr;
        delete this;
    }

private:
    void Finish(bool keep) {
        if (finished_) return;
        finished_ = true;
        CEditUI* owner = owner_;
        if (owner && keep && !owner->IsReadOnly()) {
            int length = GetWindowTextLengthW(hWnd_);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            GetWindowTextW(hWnd_, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            std::string typed = WideToUtf8(text);
            if (typed != owner->GetText()) {
                owner->SetText(typed);
                if (owner->GetManager()) owner->GetManager()->SendNotify(owner, "textchanged");
            }
        }
        PostMessage(WM_CLOSE);
    }

    CEditUI* owner_;
    bool finished_ = false;
};

CEditUI::CEditUI() {
    SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
    SetTextPadding(RECT{4, 3, 4, 3});
}

CEditUI::~CEditUI() {
    if (editWindow_) {
        editWindow_->Detach();
        if (IsWindow(editWindow_->GetHWND())) DestroyWindow(editWindow_->GetHWND());
    }
}

const char* CEditUI::GetClass() const { return "EditUI"; }

void* CEditUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Edit") == 0) return this;
    return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const { return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0; }

HWND CEditUI::GetNativeWindow() const { return editWindow_ ? editWindow_->GetHWND() : nullptr; }

void CEditUI::OpenNativeEdit() {
    if (editWindow_ || !manager_ || !manager_->GetPaintWindow() || !IsEnabled()) return;
    editWindow_ = new CEditWnd(this);
    if (!editWindow_->Open()) {
        delete editWindow_;
        editWindow_ = nullptr;
    }
    Invalidate();
}

void CEditUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETCURSOR:
            ::SetCursor(::LoadCursor(nullptr, IsEnabled() ? IDC_IBEAM : IDC_ARROW));
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            OpenNativeEdit();
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

void CEditUI::SetAttribute(const char* name, const char* value) {
    if (std::strcmp(name, "readonly") == 0) {
        SetReadOnly(std::strcmp(value, "true") == 0);
    } else if (std::strcmp(name, "maxchar") == 0) {
        SetMaxChar(static_cast<UINT>(std::strtoul(value, nullptr, 10)));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CEditUI::PaintText(HDC dc) {
    if (editWindow_) return;
    CLabelUI::PaintText(dc);
}
