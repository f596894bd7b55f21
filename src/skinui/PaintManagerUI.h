// The paint manager of one window: it owns the window's control tree, lays it out, paints
// it through a back buffer, turns window messages into control events, delivers control
// notifications to the window's receivers, and keeps the window's fonts, images, timers,
// focus, capture and tooltip. A manager without a window serves the offscreen renderer.
#pragma once
#include <windows.h>
// The common controls' declarations build on windows.h.
#include <commctrl.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GdiObjects.h"
#include "UIDefine.h"

class SkinImage;

struct TFontInfo {
    std::string sFontName;  // UTF-8, e.g. "宋体"
    int iSize = 12;         // pixels
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    HFONT hFont = nullptr;  // owned by the manager
    TEXTMETRICW tm = {};
};

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Where the skin comes from, for the whole process.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static std::string GetInstancePath();  // the program's folder, with a trailing backslash
    static void SetResourcePath(const char* path);
    static const std::string& GetResourcePath();
    // The skin archive: a copy of the bytes is kept. False (and no archive) when the bytes
    // are no readable zip.
    static bool SetResourceZip(const void* data, unsigned size);
    // A zip file under the resource path (or a full path).
    static bool SetResourceZip(const char* zipFileName);
    static bool IsCachedResourceZip();
    // Why the last archive could not be set.
    static const std::string& GetLastResourceError();

    // Binds the manager to its window; the window procedure then passes every message to
    // MessageHandler.
    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return hWnd_; }
    // A device context for measuring text (the window's, or a screen-compatible one).
    HDC GetPaintDC() const;
    POINT GetMousePos() const { return lastMouse_; }
    SIZE GetClientSize() const;

    // The skin is written for 96 dots per inch: its sizes, paddings, insets, font sizes and
    // picture places are multiplied by dpi/96 wherever layout and painting read them, so a
    // new DPI (a move to another monitor) only needs new fonts and a new layout.
    int GetDpi() const { return dpi_; }
    void SetDpi(int dpi);
    int Scale(int value) const { return MulDiv(value, dpi_, 96); }
    SIZE Scale(SIZE value) const { return SIZE{Scale(value.cx), Scale(value.cy)}; }
    RECT Scale(const RECT& value) const {
        return RECT{Scale(value.left), Scale(value.top), Scale(value.right), Scale(value.bottom)};
    }

    // Window attributes of the layout (<Window size= mininfo= caption= roundcorner= sizebox=>),
    // set in skin units and read in pixels.
    SIZE GetInitSize() const { return Scale(initSize_); }
    void SetInitSize(int cx, int cy);
    SIZE GetMinInfo() const { return Scale(minInfo_); }
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return Scale(maxInfo_); }
    void SetMaxInfo(int cx, int cy);
    // Left and right are margins from the window's sides; top and bottom bound the band.
    RECT GetCaptionRect() const { return Scale(caption_); }
    void SetCaptionRect(const RECT& rc) { caption_ = rc; }
    SIZE GetRoundCorner() const { return Scale(roundCorner_); }
    void SetRoundCorner(int cx, int cy) { roundCorner_ = SIZE{cx, cy}; }
    RECT GetSizeBox() const { return Scale(sizeBox_); }
    void SetSizeBox(const RECT& rc) { sizeBox_ = rc; }

    // Fonts: a table by index; -1 or an unknown index means the default font.
    int AddFont(const std::string& name, int size, bool bold, bool underline, bool italic);
    int GetFontCount() const { return static_cast<int>(fonts_.size()); }
    void RemoveAllFonts();
    void SetDefaultFont(const std::string& name, int size, bool bold, bool underline, bool italic);
    HFONT GetFont(int index);
    // A variant of a table font for rich text.
    HFONT GetFont(int index, bool bold, bool italic, bool underline);
    const TFontInfo* GetFontInfo(int index);
    const TFontInfo* GetDefaultFontInfo();
    // How many font handles the manager has made: each table entry, the default font and each
    // rich-text variant is made once, when text first needs it, and kept.
    int GetCreatedFontCount() const { return createdFonts_; }

    // Pictures by skin name or full path, decoded once; null when missing.
    std::shared_ptr<SkinImage> GetImage(const std::string& name);
    // A picture made elsewhere (a row preview decoded off the window thread), found by its
    // full path from now on. Held weakly: it lives as long as whoever made it keeps it.
    void AddReadyImage(const std::string& path, const std::shared_ptr<SkinImage>& image);
    void RemoveAllImages();

    // Default styles (<Default name="VScrollBar" value="...">), applied to new controls of
    // that tag before their own attributes.
    void AddDefaultAttributeList(const std::string& controlName, const std::string& attributes);
    const std::string* GetDefaultAttributeList(const std::string& controlName) const;

    // The control tree. AttachDialog takes ownership of the root.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return root_; }
    // Gives a control (and its children) to this manager under `parent`.
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // Forgets every reference to a control that is going away.
    void ReapObjects(CControlUI* control);
    // The same at once for whole subtrees (the controls isRoot accepts and everything inside
    // them) that are taken out of the tree now and destroyed later.
    void ReapSubtrees(const std::function<bool(const CControlUI*)>& isRoot);
    void RegisterName(CControlUI* control);
    void UnregisterName(CControlUI* control);

    // Layout runs before the next paint; UpdateLayout runs it now (and sends "windowinit"
    // the first time the root is laid out).
    void NeedUpdate();
    void QueueLayout(CControlUI* control);
    void UpdateLayout();
    void Invalidate();
    void Invalidate(const RECT& rc);
    // With a clock (intervalMs > 0), invalidations are gathered and reach the window at most
    // once per interval, so a stream of changes (rows arriving by the thousand) repaints a few
    // times a second instead of once per change. 0 stops the clock and shows what it gathered.
    void SetPaintClock(UINT intervalMs);
    UINT GetPaintClock() const { return paintClockMs_; }
    // Paints now what the clock gathered when its interval has passed since it last handed
    // anything over (for callers that keep the thread busy with posted work, which the clock's
    // timer would wait behind).
    void PaintIfDue();
    // Lays the root out over rc and paints the part `paint` into dc (the offscreen renderer).
    void PaintTo(HDC dc, const RECT& rc, const RECT& paint);

    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(const std::string& name) const;
    CControlUI* FindSubControlByName(CControlUI* parent, const std::string& name) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;

    bool AddOptionGroup(const std::string& group, CControlUI* control);
    const std::vector<CControlUI*>* GetOptionGroup(const std::string& group) const;
    void RemoveOptionGroup(const std::string& group, CControlUI* control);

    CControlUI* GetFocus() const { return focus_; }
    void SetFocus(CControlUI* control);
    // Tab and Shift+Tab: the focus goes to the next (previous) control that takes the keyboard,
    // in the order of the tree, round the end. A list is one stop; the controls inside its rows
    // are not stops. False when no control takes it.
    bool MoveFocus(bool forward);
    // Once the keyboard has moved the focus, the focused control is framed (lists frame their
    // current row themselves).
    bool FocusCuesShown() const { return focusCues_; }
    CControlUI* GetHotControl() const { return hot_; }
    CControlUI* GetPushedControl() const { return pushed_; }
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return captured_; }

    // Timers for controls: ids are the control's own.
    bool SetTimer(CControlUI* control, UINT id, UINT elapse);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();

    // Notification receivers; a receiver may remove itself while it is notified.
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    // Sent at once, or queued and delivered after the current message (async). A queued
    // notification whose sender is destroyed before delivery is dropped.
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const char* type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);

    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // The tooltip shown for the control under the mouse after it rests (hover).
    HWND GetTooltipWindow() const { return tooltip_; }
    const std::string& GetShownToolTip() const { return shownToolTip_; }

    // Returns true when the message was handled; lRes is then its result.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // For message loops: lets the pre-filters of the window (or its skinned ancestors) see
    // a message before it is translated and dispatched. True when it was consumed.
    static bool TranslateMessage(const MSG* msg);

private:
    struct TimerInfo {
        CControlUI* control;
        UINT id;
        UINT_PTR windowTimer;
    };
    struct FontVariantKey {
        int index;
        int style;
        bool operator<(const FontVariantKey& other) const {
            return index != other.index ? index < other.index : style < other.style;
        }
    };

    struct FontEntry {
        TFontInfo info;
        skinui::UniqueFont font;
    };

    FontEntry& FontEntryFor(int index);
    // Pictures of a skin that has been replaced are read again from the new one.
    void ForgetImagesOfOldSkin();
    void EnsureFont(FontEntry& entry);
    RECT LayoutRect() const;
    void Broadcast(TNotifyUI& msg);
    void DeliverQueuedNotifications();
    void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
    void UpdateHot(POINT pt);
    void ShowToolTip(CControlUI* control);
    void HideToolTip();
    // Whether the control's tip still belongs on screen: the control is shown and enabled and
    // no other window of this program lies under the pointer.
    bool ToolTipStillWanted(CControlUI* control) const;
    void PaintWindow();
    void PaintFocusCue(HDC dc, const RECT& paint);
    // Hands the gathered area to the window; stops the clock's timer after a quiet tick.
    void PaintClockTick();
    void ResetBackBuffer(int width, int height);

    HWND hWnd_ = nullptr;
    mutable skinui::UniqueMemoryDC measureDC_;
    CControlUI* root_ = nullptr;
    bool firstLayout_ = true;
    bool updateNeeded_ = false;
    bool inLayout_ = false;
    std::vector<CControlUI*> pendingLayout_;
    std::vector<CControlUI*> layoutBatch_;

    int dpi_ = 96;
    SIZE initSize_ = {};
    SIZE minInfo_ = {};
    SIZE maxInfo_ = {};
    RECT caption_ = {};
    SIZE roundCorner_ = {};
    RECT sizeBox_ = {};

    std::vector<std::unique_ptr<FontEntry>> fonts_;
    FontEntry defaultFont_;
    RECT offscreenRect_ = {};
    std::map<FontVariantKey, skinui::UniqueFont> fontVariants_;
    int createdFonts_ = 0;
    std::unordered_map<std::string, std::shared_ptr<SkinImage>> images_;
    std::unordered_map<std::string, std::weak_ptr<SkinImage>> diskImages_;
    unsigned imageGeneration_ = 0;
    std::map<std::string, std::string> defaultAttributes_;
    std::unordered_map<std::string, CControlUI*> names_;
    std::map<std::string, std::vector<CControlUI*>> optionGroups_;

    CControlUI* focus_ = nullptr;
    bool focusCues_ = false;
    CControlUI* hot_ = nullptr;
    CControlUI* pushed_ = nullptr;
    bool captured_ = false;
    bool mouseTracking_ = false;
    POINT lastMouse_ = {-1, -1};

    std::vector<TimerInfo> timers_;
    UINT_PTR nextTimer_ = 0x1000;

    std::vector<INotifyUI*> notifiers_;
    std::deque<TNotifyUI> asyncNotify_;
    bool asyncPosted_ = false;
    std::vector<IMessageFilterUI*> preFilters_;
    std::vector<IMessageFilterUI*> filters_;

    HWND tooltip_ = nullptr;
    CControlUI* toolTipControl_ = nullptr;  // whose tip is shown; not owned
    // A control clicked shows no tip until the pointer has left it: the tip would come back over
    // what the click opened (the main menu under its button). Not owned.
    CControlUI* tipHeldBackFor_ = nullptr;
    std::string shownToolTip_;
    std::wstring shownToolTipWide_;
    TOOLINFOW toolInfo_ = {};

    UINT paintClockMs_ = 0;
    bool paintClockTicking_ = false;
    DWORD lastPaintHandover_ = 0;
    RECT pendingPaint_ = {};

    skinui::UniqueMemoryDC backDC_;
    skinui::UniqueBitmap backBitmap_;
    HGDIOBJ backOldBitmap_ = nullptr;
    SIZE backSize_ = {};
};
