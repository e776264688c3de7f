// Small helpers that every dialog and control uses: a handle class for tree-view items, item
// data of list, combo and tab controls, focus and default-button handling, enabling with focus
// hand-over, message pumping during long operations, synthetic clicks, text fitting, dots per
// inch, work areas and the standard questions.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/detail/pending_records.h>

#include <platform/ui/dc.h>

namespace ORVA
{
// One tree-view item: the control and the item's handle, copied freely. An item with a null handle
// is no item: every operation on it does nothing and answers false, 0 or no item.
class CTreeItem
{
public:
    CTreeItem() noexcept = default;
    CTreeItem(HTREEITEM item, CTreeCtrl *tree) noexcept : m_hTreeItem(item), m_pTree(tree) {}
    CTreeItem(const CTreeItem &) noexcept = default;
    CTreeItem(CTreeItem &&) noexcept = default;
    CTreeItem &operator=(const CTreeItem &) noexcept = default;
    CTreeItem &operator=(CTreeItem &&) noexcept = default;

    HTREEITEM TreeItem() const noexcept { return m_hTreeItem; }
    operator HTREEITEM() const noexcept { return m_hTreeItem; }
    CTreeCtrl *Tree() const noexcept { return m_pTree; }
    bool IsItem() const noexcept { return m_hTreeItem != nullptr && m_pTree != nullptr; }

    // A new child with text and data; the images when >= 0, the overlay (state bits 8-11) when
    // > 0; after insert_after, or last when that is null. No item without text or window.
    CTreeItem InsertItem(const wchar_t *text, uintptr_t data, int image = -1, int selected_image = -1,
                         HTREEITEM insert_after = nullptr, int overlay = 0) const;
    bool DeleteItem(bool update = false);
    bool DeleteChildren();
    bool Expand() const;
    bool Collapse() const;
    bool Select(unsigned code) const;
    // Pre-order search of this item with its subtree, then of the following siblings with theirs;
    // the root counts as data 0.
    CTreeItem FindItem(uintptr_t data) const;
    bool ItemHasChildren() const;
    bool SetText(const wchar_t *text);
    bool SetImage(int image, int selected_image);
    bool SetOverlayImage(int index);
    bool SetCheck(bool check);
    bool GetCheck() const;
    // State image n + 1 (state bits 12-15).
    bool SetState(int n);
    // The state image index i - 1 below 4 and i - 4 from 4; -1 without one.
    int GetState() const;
    unsigned GetItemState(unsigned mask) const;
    void Invalidate();

    HTREEITEM m_hTreeItem = nullptr;
    CTreeCtrl *m_pTree = nullptr;
};

// List views, combo boxes, list boxes, tabs and trees.
void InvalidateItemRect(CListCtrl &list, int item);
int InvalidateSelectedItemRect(CListCtrl &list, int start);
int FindItemDataIndex(CListCtrl &list, uintptr_t data);
int SelectByItemData(CComboBox &box, uintptr_t data);
int SelectByItemData(CListBox &box, uintptr_t data);
int AddStringData(CComboBox &box, const wchar_t *text, uintptr_t data);
int AddStringData(CListBox &box, const wchar_t *text, uintptr_t data);
int InsertStringData(CComboBox &box, int index, const wchar_t *text, uintptr_t data);
int InsertStringData(CListBox &box, int index, const wchar_t *text, uintptr_t data);
LPARAM GetItemData(CTabCtrl &tab, int index);
void EnableDoubleBuffer(CTreeCtrl &tree, bool on);
// The item height of a check list box: the window font's text height and external leading.
void OnMeasureItem_CheckListBox(CWnd *window, platform::ui::MEASUREITEMSTRUCT *measure);

// Dialog controls, focus and the default button.
bool SetDefaultButton(HWND dialog, unsigned id);
void SetNextFocus(HWND from, HWND to, bool previous);
bool enable_window(HWND window, bool enable);
bool enable_window(CWnd *window, bool enable);
bool enable_control(CWnd *parent, unsigned id, bool enable);
void enable_controls(CWnd *parent, const unsigned *ids, size_t count, bool enable);
void enable_child_windows(HWND window, bool enable);
// Tab, Enter and Escape for the dialog that holds the control; true when handled.
bool ORVAProcessDialogKeys(CWnd *control, unsigned key);

// Message pumping: handles what waits; false when the quit message came (it is queued again).
bool DoEvents();
bool DoEventsWithDisableWindow(HWND window);
// Whether the user drags from the screen point with the left button down: the mouse messages of
// the window are taken from the queue until the pointer leaves the drag rectangle (SM_CXDRAG by
// SM_CYDRAG around the point, true) or the button comes up or Escape is pressed (false). With
// nothing queued and no windowing system to wait on, false.
bool DragDetect(HWND window, POINT screen_point);

// A window class with a system cursor given by its resource name (an id below 0x10000).
void ORVARegisterWndClass(const wchar_t *class_name, platform::ui::HBRUSH background,
                          const wchar_t *cursor_name, unsigned class_style);

// A left click of to at pt, taken in from's client coordinates (the screen's for no from).
void SendMouseMessage(CWnd *from, CWnd *to, unsigned keys, const POINT &pt, bool release);
void PostMouseMessage(CWnd *from, CWnd *to, unsigned keys, const POINT &pt, bool release);

// The number of leading characters of text whose extent is at most width pixels.
int CalcPointIndex(const platform::ui::CDC &dc, const CStringW &text, int width);

// Fits texts to widths in one device context.
class CORVAAbbreviateString
{
public:
    // Uses the context as it is.
    explicit CORVAAbbreviateString(platform::ui::CDC &dc);
    // A context for the window (the screen's for null) with the window's font selected; raises
    // CResourceException when no context can be had.
    explicit CORVAAbbreviateString(CWnd *window);
    ~CORVAAbbreviateString();
    CORVAAbbreviateString(const CORVAAbbreviateString &) = delete;
    CORVAAbbreviateString &operator=(const CORVAAbbreviateString &) = delete;

    // The text when its extent is less than width; otherwise as many leading characters as fit
    // with "..." after them, or an empty text when "..." alone does not fit.
    CStringW Abbreviate(const CStringW &text, int width) const;
    int DotsWidth() const noexcept { return m_dots_width; }
    const platform::ui::CDC &Context() const noexcept { return *m_dc; }

private:
    HWND m_window = nullptr;
    platform::ui::CDC m_own_dc;
    platform::ui::CDC *m_dc = nullptr;
    platform::ui::HGDIOBJ m_old_font = nullptr;
    bool m_from_window = false;
    int m_dots_width = 0;
};

// Dots per inch and monitors.
int GetDPI(HWND window);
int GetParentDPI(CWnd *window);
bool GetWorkArea(const POINT &point, RECT &area);
bool GetWorkArea(const RECT &rect, RECT &area);
bool GetWorkArea(HWND window, RECT &area);
void ForceSetForegroundWindow(HWND window);

// The standard questions and texts of the library.
int QuerySaveValues(unsigned flags);
int QuerySaveChanges(unsigned flags);
CStringW GetKmlFilterString();
} // namespace ORVA
