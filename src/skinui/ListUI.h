// The list: a header strip over a scrolling body of rows. Rows are usually built from a row
// layout file (a ListContainerElement at its root) and inserted with a height; each row may
// carry a tag. Clicking a row sends "itemclick" (sender the row), then selects it, which
// sends "itemselect" (sender the list, wParam the current index, lParam the old). A right
// click selects as Windows lists do, and the context menu that follows it (or the menu key)
// sends "menu" (sender the list, wParam the current row, lParam the point in the window's
// client area). A row's parent is the list's body, and the body's parent is the list.
//
// The body lays out and paints only the rows in view, so a list of many thousands of rows
// scrolls as fast as a short one. A list given a row source (IListRowSource) keeps no control
// per row at all: its owner keeps the rows' data, and the list makes row controls only for
// the rows in view and has the owner show a row's data in one when it comes into view.
#pragma once
#include "LayoutsUI.h"

class CListUI;
class CListContainerElementUI;

// The focus cue's colour: the skin's accent, which stands out on the dark and the light rows.
inline constexpr DWORD kListFocusCueColor = 0xFF1CA3E9;

// The owner of a list's row data. A row control may show another row after any layout, so
// the owner keeps nothing but data per row.
class IListRowSource {
public:
    // A new row control, owned by the list from then on; null when none can be made.
    virtual CListContainerElementUI* CreateRow() = 0;
    // Shows row index's data in the control; -1: the control shows no row any more (its row
    // went), so it must let go of whatever it showed.
    virtual void BindRow(CListContainerElementUI* row, int index) = 0;

protected:
    ~IListRowSource() = default;
};

// The colours and font rows take from their list.
struct TListInfoUI {
    int nFont = -1;
    DWORD dwTextColor = 0;
    DWORD dwBkColor = 0;
    DWORD dwSelectedTextColor = 0;
    DWORD dwSelectedBkColor = 0;
    DWORD dwHotTextColor = 0;
    DWORD dwHotBkColor = 0;
    DWORD dwDisabledTextColor = 0;
    DWORD dwDisabledBkColor = 0;
    bool bShowHtml = false;
};

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
};

class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner) : owner_(owner) {}

    const char* GetClass() const override;
    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    // Many rows leave the tree at once and are destroyed a slice per timer tick, so that
    // clearing a list of any length takes no visible time.
    void RemoveAll() override;
    void SetScrollPos(SIZE pos) override;
    int GetScrollLineSize() const override;
    void DoEvent(TEventUI& event) override;
    // Cleared rows not destroyed yet.
    size_t ClearedRowsWaiting() const { return cleared_.size(); }
    CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
    void DoPaint(HDC dc, const RECT& paint) override;
    // Hidden rows measure 0 high: the list being hidden or shown measures them again.
    void SetInternVisible(bool visible = true) override;

    // The top of a row and the row at a height, in content coordinates (0 = first row).
    int RowTop(int index);
    int RowAt(int y);
    // The rows currently laid out (those in view).
    const std::vector<CControlUI*>& ShownRows() const { return shown_; }

    // Rows from a source: every row rowHeight high (in skin units, scaled by the DPI like the
    // skin's own sizes), row controls only for the rows in view. Only while the body holds no row.
    void SetRowSource(IListRowSource* source, int rowHeight);
    // Another height for the rows from a source, also while rows are listed: the row controls
    // are destroyed (the source makes new ones, possibly of another layout, at the next
    // layout), the rows are measured again, and the row at the top of the view stays there.
    void SetRowHeight(int rowHeight);
    // The rows' height in pixels at the manager's DPI.
    int GetRowHeight() const;
    bool HasRowSource() const { return source_ != nullptr; }
    // The number of rows (with a source, rows need not have controls).
    int RowCount() const { return source_ ? rowCount_ : GetCount(); }
    void InsertRows(int index, int count);
    void RemoveRow(int index);
    void RemoveAllRows();
    // The control showing the row: the one in view, or else the one spare control, made to
    // show that row until the next layout or the next such call. Null for no such row.
    CListContainerElementUI* RowControl(int index);
    // Every row control shows its row again (their data changed).
    void RebindRows();
    // Applies the list's selected and hot rows to the controls.
    void RefreshRowStates();

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;
    void ChildSizeRulesChanged(CControlUI* child) override;

private:
    void Measure();
    void DestroySliceOfClearedRows();
    void PlaceSourceRows();
    CListContainerElementUI* RowControlAt(size_t slot) const;
    CListContainerElementUI* MakeRowControl();
    void Bind(CListContainerElementUI* row, int index);
    // Row controls showing rows from index on show the rows now there (theirs moved).
    void RebindFrom(int index);
    // A row appended to measured rows extends the offsets instead of measuring them all.
    void MeasureAppended();
    void PlaceShownRows();
    // The distance from one source row's top to the next one's, in pixels.
    int RowStep() const;

    CListUI* owner_;
    std::vector<int> offsets_;  // offsets_[i]: top of row i; one more entry for the end
    int widest_ = 0;
    bool measured_ = false;
    int measuredDpi_ = 0;
    int topRowAfterLayout_ = -1;  // a row to scroll to the top at the next layout
    std::vector<CControlUI*> shown_;
    std::vector<std::unique_ptr<CControlUI>> cleared_;  // out of the tree, destroyed by the timer
    IListRowSource* source_ = nullptr;                  // not owned
    int rowHeight_ = 0;
    int rowCount_ = 0;
};

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();

    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    UINT GetControlFlags() const override;

    CListHeaderUI* GetHeader() const { return header_; }
    CListBodyUI* GetList() const { return body_; }
    TListInfoUI* GetListInfo() { return &info_; }

    // Rows. A ListHeader added here replaces the header.
    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    // Inserts a row at index with the given height (the list owns it from then on).
    bool InsertItem(CControlUI* row, int index, int height);
    // Rows whose data the source keeps (see IListRowSource), rowHeight in skin units; only
    // while the list is empty.
    void SetRowSource(IListRowSource* source, int rowHeight);
    // With a source: another row height, also while rows are listed (see CListBodyUI).
    void SetRowHeight(int rowHeight) { body_->SetRowHeight(rowHeight); }
    // With a source: count rows come in at index (their data is already at the source).
    bool InsertRows(int index, int count);
    // With a source: every row control shows its row again.
    void RefreshRows();

    // The current row: the one last clicked or moved to with the keys (-1: none). In a
    // single-selection list it is the selected row.
    int GetCurSel() const { return currentSel_; }
    // Selects only this row (-1: none), makes it the current row and scrolls it into view;
    // takeFocus also gives the list the keyboard. Selecting the only selected row again
    // changes nothing and sends nothing. Every change of the selection sends "itemselect".
    bool SelectItem(int index, bool takeFocus = false);

    // Several selected rows, as Windows lists do it: Ctrl-click toggles a row, Shift-click
    // selects from the anchor (the last row clicked without Shift) to the clicked one, Ctrl+A
    // selects every row. Off unless the skin or the owner turns it on. The selection is held
    // by row index, so a row selected out of view stays selected.
    void SetMultiSelect(bool multiple) { multiSelect_ = multiple; }
    bool IsMultiSelect() const { return multiSelect_; }
    bool IsItemSelected(int index) const;
    // The selected rows' indexes, ascending.
    const std::vector<int>& GetSelectedItems() const { return selected_; }
    // A click on the row with these keys down (MK_CONTROL, MK_SHIFT); takes the focus.
    void ClickItem(int index, UINT keys);
    void SelectAll();
    // A right click: a row outside the selection becomes the selection; one inside keeps it.
    void SelectForMenu(int index);
    int GetHotItem() const { return hotItem_; }
    void SetHotItem(int index);
    void EnsureVisible(int index);

    void SetItemTextColor(DWORD color);
    void SetItemBkColor(DWORD color);
    void SetSelectedItemTextColor(DWORD color);
    void SetSelectedItemBkColor(DWORD color);
    void SetHotItemTextColor(DWORD color);
    void SetHotItemBkColor(DWORD color);

    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE pos) override;
    void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const char* name, const char* value) override;
    // The focus cue: a frame around the current row while the list has the keyboard.
    void DoPaint(HDC dc, const RECT& paint) override;

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;

private:
    friend class CListBodyUI;
    // Keeps the rows' indexes and the selection right after rows came or went.
    void Reindex(int from);
    void RowInserted(int index);
    void RowRemoved(int index);
    void ShiftSelection(int from, int by);
    // Makes `rows` (ascending) the selection and `current` the current row, shows it on the
    // row controls and sends "itemselect" when anything changed.
    void SetSelection(std::vector<int> rows, int current, bool takeFocus);
    void ShowSelectionOnRows(const std::vector<int>& before);
    void MoveWithKeys(int target, bool extend);
    bool KeyDown(TEventUI& event);
    void InvalidateCurrentRow();

    CListHeaderUI* header_;  // owned by the layout's children
    CListBodyUI* body_;      // likewise
    TListInfoUI info_;
    int currentSel_ = -1;
    int anchor_ = -1;            // where a Shift-click's range starts
    std::vector<int> selected_;  // ascending
    bool multiSelect_ = false;
    int hotItem_ = -1;
    int ensureAfterLayout_ = -1;
};

// A row of a list: a horizontal layout that knows its list and index, and draws the list's
// normal, hot and selected colours behind its children.
class CListContainerElementUI : public CHorizontalLayoutUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    UINT GetControlFlags() const override;

    CListUI* GetOwner() const { return owner_; }
    void SetOwner(CListUI* owner) { owner_ = owner; }
    int GetIndex() const { return index_; }
    void SetIndex(int index) { index_ = index; }
    bool IsSelected() const { return selected_; }
    // Asks the list to select this row.
    bool Select(bool select = true);
    bool IsHot() const { return hot_; }

    // The text colour the row gives children that have none of their own.
    DWORD GetItemTextColor() const;

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC dc) override;
    void DoPaint(HDC dc, const RECT& paint) override;

private:
    friend class CListUI;
    friend class CListBodyUI;
    void SetSelectedState(bool selected);
    void SetHotState(bool hot);

    CListUI* owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
    bool hot_ = false;
};
