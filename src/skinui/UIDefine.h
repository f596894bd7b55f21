// The vocabulary shared by the toolkit's windows, controls and their users: notifications,
// control events, the three callback interfaces and the skin resource kinds.
#pragma once
#include <windows.h>

#include <string>

class CControlUI;
class CPaintManagerUI;

// How a window finds its skin files.
enum UILIB_RESOURCETYPE {
    UILIB_FILE = 1,     // loose files under the resource path
    UILIB_ZIP,          // a zip file under the resource path
    UILIB_RESOURCE,     // same as UILIB_ZIPRESOURCE: our skins are always archives in a resource
    UILIB_ZIPRESOURCE,  // a zip archive held as a program resource of type "ZIPRES"
};

// A notification from a control to the window's receivers ("click", "selectchanged", ...).
struct TNotifyUI {
    std::string sType;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Sees window messages before the toolkit does; sets bHandled to stop them there.
class IMessageFilterUI {
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// Creates controls for tags the toolkit does not know. Returns a new control (the layout
// takes ownership) or null to skip the tag.
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(const char* pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// Events the paint manager delivers to a control (CControlUI::DoEvent). Unhandled events
// travel on to the parent control.
enum EVENTTYPE_UI {
    UIEVENT_MOUSEMOVE = 1,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_DBLCLICK,
    UIEVENT_CONTEXTMENU,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_CHAR,
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
};

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {};
    TCHAR chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Control states, as bits.
enum : UINT {
    UISTATE_FOCUSED = 0x01,
    UISTATE_SELECTED = 0x02,
    UISTATE_DISABLED = 0x04,
    UISTATE_HOT = 0x08,
    UISTATE_PUSHED = 0x10,
    UISTATE_CAPTURED = 0x40,
};

// Flags of CControlUI::FindControl.
enum : UINT {
    UIFIND_ALL = 0x00,
    UIFIND_VISIBLE = 0x01,
    UIFIND_ENABLED = 0x02,
    UIFIND_HITTEST = 0x04,
    UIFIND_TOP_FIRST = 0x08,
    UIFIND_ME_FIRST = 0x8000,
};

// Control flags (GetControlFlags).
enum : UINT {
    UIFLAG_TABSTOP = 0x01,
    UIFLAG_SETCURSOR = 0x02,
    UIFLAG_WANTRETURN = 0x04,
};
