// The standard controls as window objects: each is a CWnd over a window of the control's class
// whose members send the control's own messages, so the control model of the user-interface core
// answers them and notifies the parent as the platform's controls do.
#pragma once

#include <orva/ui/detail/pending_records.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

namespace ORVA
{
using platform::HTREEITEM;
using platform::ui::CImageList;
using platform::ui::LVCOLUMNW;
using platform::ui::LVITEMW;
using platform::ui::TCITEMW;
using platform::ui::TOOLINFOW;
using platform::ui::TVINSERTSTRUCTW;
using platform::ui::TVITEMW;

// The common creation of a control: a child window of the control's class.
class CCommonControl : public CWnd
{
public:
    // WS_CHILD is added here, so callers pass only the control's own styles and must give a
    // parent. WS_VISIBLE is not added: a caller that leaves it out gets a hidden control.
    bool CreateControl(const wchar_t *class_name, const wchar_t *text, uint32_t style, const RECT &rect,
                       CWnd *parent, unsigned id)
    {
        return CreateEx(0, class_name, text, style | platform::WS_CHILD, rect, parent, id);
    }

protected:
    // The list and tree views keep the image list object they are given; the caller owns it.
    CImageList *SwapImageList(unsigned set_message, int which, CImageList *list)
    {
        // The message answers with the list that was set before, null if there was none. The view
        // no longer refers to that list, so this return value is the caller's chance to dispose of
        // it. The new list must live as long as the view uses it.
        return reinterpret_cast<CImageList *>(
            SendMessage(set_message, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
    }
    CImageList *ImageList(unsigned get_message, int which) const
    {
        // The pointer is borrowed: it is the same object that was handed to SwapImageList, not a
        // copy.
        return reinterpret_cast<CImageList *>(SendMessage(get_message, static_cast<WPARAM>(which)));
    }
};

// Check state and highlight are separate: the check is what the user has chosen, the highlight is
// only the pressed look. Setting either by message does not send the parent a BN_CLICKED; Click
// does.
class CButton : public CCommonControl
{
public:
    bool Create(const wchar_t *text, uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::BUTTON_CLASS, text, style, rect, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(platform::BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(platform::BM_SETCHECK, static_cast<WPARAM>(check)); }
    // A combination of bits (check, highlight, focus), so test it with a mask instead of comparing
    // it with a check value.
    unsigned GetState() const { return static_cast<unsigned>(SendMessage(platform::BM_GETSTATE)); }
    void SetState(bool highlight) { SendMessage(platform::BM_SETSTATE, highlight ? 1 : 0); }
    // The low 16 bits of a window style belong to the control class and the high 16 to the WS_
    // styles. For example 0x50000003 (child, visible, automatic check box) gives 3.
    unsigned GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(unsigned style, bool redraw = true)
    {
        // BM_SETSTYLE replaces the button's style bits as a whole, so pass the complete button
        // style, not just the bit to add.
        SendMessage(platform::BM_SETSTYLE, style, redraw);
    }
    // Acts as a user's click: the parent gets BN_CLICKED and an automatic check box changes its
    // check, so handlers run before this returns.
    void Click() { SendMessage(platform::BM_CLICK); }
    // An owner-drawn button draws itself (the reflected WM_DRAWITEM).
    virtual void DrawItem(platform::ui::DRAWITEMSTRUCT *) {}
    // Receives messages that were sent to the parent and reflected to this object; this is the way
    // a WM_DRAWITEM reaches DrawItem.
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
};

class CEdit : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::EDIT_CLASS, L"", style, rect, parent, id);
    }
    // Characters start up to, but not including, end are selected. The signed values reach the
    // control unchanged, so (0, -1) selects the whole text and a start of -1 removes the
    // selection.
    void SetSel(int start, int end, bool no_scroll = false)
    {
        SendMessage(platform::EM_SETSEL, static_cast<WPARAM>(start), end);
        // EM_SETSEL does not scroll by itself; without this message the new selection can lie
        // outside the visible part.
        if (!no_scroll)
            SendMessage(platform::EM_SCROLLCARET);
    }
    void GetSel(int &start, int &end) const
    {
        // Both positions come packed in one result, 16 bits each, so this form suits positions up
        // to 65535. A selection from 3 to 7 arrives as 0x00070003: the low word gives start 3, the
        // high word end 7.
        const LRESULT both = SendMessage(platform::EM_GETSEL);
        start = platform::LOWORD(static_cast<uintptr_t>(both));
        end = platform::HIWORD(static_cast<uintptr_t>(both));
    }
    // With nothing selected the text is inserted at the caret. By default the change cannot be
    // undone by the user.
    void ReplaceSel(const wchar_t *text, bool can_undo = false)
    {
        SendMessage(platform::EM_REPLACESEL, can_undo ? 1 : 0, reinterpret_cast<LPARAM>(text));
    }
    // The limit holds for what the user enters, not for text set by the program; 0 stands for the
    // control's largest limit.
    void SetLimitText(unsigned limit) { SendMessage(platform::EM_SETLIMITTEXT, limit); }
    void LimitText(unsigned limit = 0) { SendMessage(platform::EM_LIMITTEXT, limit); }
    unsigned GetLimitText() const { return static_cast<unsigned>(SendMessage(platform::EM_GETLIMITTEXT)); }
    bool SetReadOnly(bool read_only = true)
    {
        // The answer tells whether the change succeeded, not what the earlier setting was.
        return SendMessage(platform::EM_SETREADONLY, read_only ? 1 : 0) != 0;
    }
    bool GetModify() const { return SendMessage(platform::EM_GETMODIFY) != 0; }
    // The control sets this flag itself when the user edits; clear it after loading or saving so
    // that GetModify reports only later changes.
    void SetModify(bool modified = true) { SendMessage(platform::EM_SETMODIFY, modified ? 1 : 0); }
};

class CStatic : public CCommonControl
{
public:
    // The default id 0xFFFF is the usual one for labels that nobody looks up. Give a static its
    // own id if it must be found or its notifications told apart.
    bool Create(const wchar_t *text, uint32_t style, const RECT &rect, CWnd *parent, unsigned id = 0xFFFF)
    {
        return CreateControl(platform::ui::STATIC_CLASS, text, style, rect, parent, id);
    }
    // An owner-drawn static (SS_OWNERDRAW) draws itself (the reflected WM_DRAWITEM).
    virtual void DrawItem(platform::ui::DRAWITEMSTRUCT *) {}
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
};

// Failures come back as negative numbers (LB_ERR is -1), so check an index before using it.
// Changes of the selection made through these members do not send LBN_SELCHANGE.
class CListBox : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::LISTBOX_CLASS, L"", style, rect, parent, id);
    }
    int GetCount() const { return static_cast<int>(SendMessage(platform::LB_GETCOUNT)); }
    // Returns the index where the text landed. In a sorted list that is its sorted place, not the
    // end, and later additions can shift it, so use the index at once, for example for
    // SetItemData.
    int AddString(const wchar_t *text)
    {
        return static_cast<int>(SendMessage(platform::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Index -1 appends. Unlike AddString this does not sort, even in a list with the sort style.
    int InsertString(int index, const wchar_t *text)
    {
        return static_cast<int>(SendMessage(platform::LB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of items left. Those behind the deleted one move down by one, so delete
    // several from the highest index to the lowest.
    int DeleteString(unsigned index)
    {
        return static_cast<int>(SendMessage(platform::LB_DELETESTRING, index));
    }
    // The control drops the item data along with the items but does not free what the data points
    // to; the owner has to do that first.
    void ResetContent() { SendMessage(platform::LB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(SendMessage(platform::LB_GETCURSEL)); }
    // Index -1 clears the selection, and the message then answers LB_ERR although nothing failed.
    int SetCurSel(int index)
    {
        return static_cast<int>(SendMessage(platform::LB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    // A failure is LB_ERR turned into an unsigned value, all bits set, which cannot be told from
    // stored data of that same value.
    uintptr_t GetItemData(int index) const
    {
        return static_cast<uintptr_t>(SendMessage(platform::LB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, uintptr_t data)
    {
        return static_cast<int>(
            SendMessage(platform::LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void GetText(int index, CStringW &text) const;
};

// The list part follows the same rules as a list box: negative results are errors, and a sorted
// combo box places added texts itself. Selecting from code does not send CBN_SELCHANGE.
class CComboBox : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::COMBOBOX_CLASS, L"", style, rect, parent, id);
    }
    int GetCount() const { return static_cast<int>(SendMessage(platform::CB_GETCOUNT)); }
    // In a sorted combo box the returned index is the sorted place; take it from here rather than
    // assuming GetCount() - 1.
    int AddString(const wchar_t *text)
    {
        return static_cast<int>(SendMessage(platform::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Index -1 appends, and the sort style is not applied to the inserted text.
    int InsertString(int index, const wchar_t *text)
    {
        return static_cast<int>(SendMessage(platform::CB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(unsigned index)
    {
        return static_cast<int>(SendMessage(platform::CB_DELETESTRING, index));
    }
    void ResetContent() { SendMessage(platform::CB_RESETCONTENT); }
    // CB_ERR (-1) when no list item is selected, which is also the case after the user has typed
    // free text into the edit field.
    int GetCurSel() const { return static_cast<int>(SendMessage(platform::CB_GETCURSEL)); }
    // Also puts the item's text into the edit or selection field; -1 clears both the selection and
    // that field.
    int SetCurSel(int index)
    {
        return static_cast<int>(SendMessage(platform::CB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    uintptr_t GetItemData(int index) const
    {
        return static_cast<uintptr_t>(SendMessage(platform::CB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, uintptr_t data)
    {
        return static_cast<int>(
            SendMessage(platform::CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void GetLBText(int index, CStringW &text) const;
    // Limits what the user can type into the edit field; item texts and selections made from the
    // list are not shortened.
    bool LimitText(int limit) { return SendMessage(platform::CB_LIMITTEXT, static_cast<WPARAM>(limit)) != 0; }
    void ShowDropDown(bool show = true) { SendMessage(platform::CB_SHOWDROPDOWN, show ? 1 : 0); }
    bool GetDroppedState() const { return SendMessage(platform::CB_GETDROPPEDSTATE) != 0; }
    // An owner-drawn combo box draws and measures its items itself (the reflected WM_DRAWITEM
    // and WM_MEASUREITEM).
    virtual void DrawItem(platform::ui::DRAWITEMSTRUCT *) {}
    // Called while the control still needs its item height, for a fixed-height owner-drawn combo
    // box during creation. An override therefore has to be in place before Create is called.
    virtual void MeasureItem(platform::ui::MEASUREITEMSTRUCT *) {}
    // Order of two items for a sorted owner-drawn combo box that stores no strings: negative, zero
    // or positive. The default 0 treats all items as equal, so such a box needs an override to be
    // sorted.
    virtual int CompareItem(const void *) { return 0; }
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
};

// The SBM_ messages address this control itself, not the standard scroll bars at the edge of a
// window. The control does not move its thumb by itself on user input: the parent handles the
// scroll message and sets the new position.
class CScrollBar : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::SCROLLBAR_CLASS, L"", style, rect, parent, id);
    }
    int GetScrollPos() const { return static_cast<int>(SendMessage(platform::SBM_GETPOS)); }
    int SetScrollPos(int pos, bool redraw = true)
    {
        // Returns the previous position, and a position outside the range is brought to its
        // nearest end.
        return static_cast<int>(SendMessage(platform::SBM_SETPOS, static_cast<WPARAM>(pos), redraw ? 1 : 0));
    }
    void SetScrollRange(int min_pos, int max_pos, bool redraw = true)
    {
        SendMessage(platform::SBM_SETRANGE, static_cast<WPARAM>(min_pos), max_pos);
        // SBM_SETRANGE changes the range without drawing, so the repaint is asked for separately.
        // Pass false when a SetScrollPos that redraws follows, to avoid painting twice.
        if (redraw)
            Invalidate();
    }
    // The record's fMask chooses which of range, page and position are taken; the others keep
    // their values.
    bool SetScrollInfo(platform::ui::SCROLLINFO *info, bool redraw = true)
    {
        SendMessage(platform::SBM_SETSCROLLINFO, redraw ? 1 : 0, reinterpret_cast<LPARAM>(info));
        // The message answers with the thumb position, for which 0 is an ordinary value, so it is
        // not used as a success flag.
        return true;
    }
    // Set fMask before the call: it chooses the fields that are filled in.
    bool GetScrollInfo(platform::ui::SCROLLINFO *info) const
    {
        return SendMessage(platform::SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    }
};

class CProgressCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::PROGRESS_CLASS, L"", style, rect, parent, id);
    }
    void SetRange32(int lower, int upper)
    {
        SendMessage(platform::PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }
    // Goes through the 32-bit message, because PBM_SETRANGE packs both limits into one parameter.
    // The shorts widen without loss, so -5 stays -5.
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    // Returns the previous position; a value outside the range is limited to it.
    int SetPos(int pos)
    {
        return static_cast<int>(SendMessage(platform::PBM_SETPOS, static_cast<WPARAM>(pos)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(platform::PBM_GETPOS)); }
    int SetStep(int step)
    {
        return static_cast<int>(SendMessage(platform::PBM_SETSTEP, static_cast<WPARAM>(step)));
    }
    // Advances by the SetStep amount and returns the position before the step. Past the upper
    // limit the bar starts again from the beginning, whereas OffsetPos stops at the limit.
    int StepIt() { return static_cast<int>(SendMessage(platform::PBM_STEPIT)); }
    int OffsetPos(int delta)
    {
        return static_cast<int>(SendMessage(platform::PBM_DELTAPOS, static_cast<WPARAM>(delta)));
    }
};

class CSpinButtonCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::UPDOWN_CLASS, L"", style, rect, parent, id);
    }
    // An upper limit below the lower one is allowed and reverses the arrows: the up arrow then
    // decreases the position.
    void SetRange32(int lower, int upper)
    {
        SendMessage(platform::UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }
    void GetRange32(int &lower, int &upper) const
    {
        // The control writes both limits through these addresses, so the results arrive in the
        // caller's variables and the message's own answer is not needed.
        SendMessage(platform::UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                    reinterpret_cast<LPARAM>(&upper));
    }
    int SetPos(int pos) { return static_cast<int>(SendMessage(platform::UDM_SETPOS, 0, pos)); }
    int GetPos() const { return static_cast<int>(SendMessage(platform::UDM_GETPOS)); }
    // The 32-bit pair carries a whole int, while UDM_SETPOS and UDM_GETPOS work with 16-bit
    // positions. With a range such as 0 to 100000 use this pair.
    int SetPos32(int pos) { return static_cast<int>(SendMessage(platform::UDM_SETPOS32, 0, pos)); }
    int GetPos32() const { return static_cast<int>(SendMessage(platform::UDM_GETPOS32)); }
    CWnd *SetBuddy(CWnd *buddy)
    {
        // A null buddy is passed on as a null handle, which detaches the present one. The answer
        // is the previous buddy's handle, mapped to a window object.
        return FromHandle(reinterpret_cast<HWND>(SendMessage(
            platform::UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy != nullptr ? buddy->m_hWnd : nullptr))));
    }
    CWnd *GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(platform::UDM_GETBUDDY))); }
};

// The control manages only the tabs. The windows shown as pages belong to the owner, who must
// show, hide and destroy them.
class CTabCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::TABCONTROL_CLASS, L"", style, rect, parent, id);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(platform::TCM_GETITEMCOUNT)); }
    int InsertItem(int index, const wchar_t *text)
    {
        TCITEMW item;
        item.mask = platform::TCIF_TEXT;
        // The same record serves for reading and writing, so its text pointer is not const; an
        // insertion only reads the text, which makes the cast acceptable.
        item.pszText = const_cast<wchar_t *>(text);
        return InsertItem(index, &item);
    }
    // Returns the index of the new tab, or -1 on failure. An index beyond the last tab appends.
    int InsertItem(int index, TCITEMW *item)
    {
        return static_cast<int>(SendMessage(platform::TCM_INSERTITEMW, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(item)));
    }
    // The mask chooses what is fetched. For the text the caller must also supply a buffer in
    // pszText and its size in cchTextMax.
    bool GetItem(int index, TCITEMW *item) const
    {
        return SendMessage(platform::TCM_GETITEMW, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool SetItem(int index, TCITEMW *item)
    {
        return SendMessage(platform::TCM_SETITEMW, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool DeleteItem(int index)
    {
        return SendMessage(platform::TCM_DELETEITEM, static_cast<WPARAM>(index)) != 0;
    }
    bool DeleteAllItems() { return SendMessage(platform::TCM_DELETEALLITEMS) != 0; }
    int GetCurSel() const { return static_cast<int>(SendMessage(platform::TCM_GETCURSEL)); }
    // Returns the tab selected before, or -1. No TCN_SELCHANGING or TCN_SELCHANGE is sent, so the
    // caller must switch the visible page itself.
    int SetCurSel(int index)
    {
        return static_cast<int>(SendMessage(platform::TCM_SETCURSEL, static_cast<WPARAM>(index)));
    }
};

// Rows are named by index, and an index is valid only until rows are inserted, deleted or sorted.
// Keep a lasting identity in the item data instead.
class CListCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::LISTVIEW_CLASS, L"", style, rect, parent, id);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(platform::LVM_GETITEMCOUNT)); }
    int InsertColumn(int index, const wchar_t *heading, int format = platform::LVCFMT_LEFT, int width = -1);
    int InsertItem(int index, const wchar_t *text);
    // Creates the row, so iSubItem must be 0; texts of further columns are set afterwards. Use the
    // returned index, since a sorting view can place the row elsewhere than asked; -1 is a
    // failure.
    int InsertItem(const LVITEMW *item)
    {
        return static_cast<int>(SendMessage(platform::LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    bool SetItemText(int item, int sub_item, const wchar_t *text);
    CStringW GetItemText(int item, int sub_item) const;
    bool SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    bool SetItemState(int item, unsigned state, unsigned mask);
    unsigned GetItemState(int item, unsigned mask) const
    {
        return static_cast<unsigned>(
            SendMessage(platform::LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
    }
    // The search begins after item, so -1 includes the first row. To walk the selection, start
    // with -1 and LVNI_SELECTED and pass each result back in until -1 comes out.
    int GetNextItem(int item, int flags) const
    {
        return static_cast<int>(SendMessage(platform::LVM_GETNEXTITEM, static_cast<WPARAM>(item), flags));
    }
    bool GetItemRect(int item, RECT *rect, unsigned code) const
    {
        // The record is input and output at once: the message reads from left which part of the
        // row is wanted (LVIR_ code) and then overwrites all four sides. The pointer must not be
        // null.
        rect->left = static_cast<int32_t>(code);
        return SendMessage(platform::LVM_GETITEMRECT, static_cast<WPARAM>(item),
                           reinterpret_cast<LPARAM>(rect)) != 0;
    }
    bool DeleteItem(int item)
    {
        return SendMessage(platform::LVM_DELETEITEM, static_cast<WPARAM>(item)) != 0;
    }
    bool DeleteAllItems() { return SendMessage(platform::LVM_DELETEALLITEMS) != 0; }
    unsigned GetSelectedCount() const
    {
        return static_cast<unsigned>(SendMessage(platform::LVM_GETSELECTEDCOUNT));
    }
    // For a view with LVS_OWNERDATA this is the real number of rows; for other views it only
    // reserves memory and adds no rows.
    bool SetItemCount(int count)
    {
        return SendMessage(platform::LVM_SETITEMCOUNT, static_cast<WPARAM>(count)) != 0;
    }
    uint32_t SetExtendedStyle(uint32_t style)
    {
        // The mask parameter 0 means that all extended styles are replaced. With 0x20 set, passing
        // 0x1 leaves only 0x1; to add a style, combine it with GetExtendedStyle(), here 0x21.
        return static_cast<uint32_t>(SendMessage(platform::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
    }
    uint32_t GetExtendedStyle() const
    {
        return static_cast<uint32_t>(SendMessage(platform::LVM_GETEXTENDEDLISTVIEWSTYLE));
    }
    // The search begins after start, so -1 covers all rows, and -1 is also the answer when nothing
    // matches.
    int FindItem(platform::ui::LVFINDINFOW *info, int start = -1) const
    {
        return static_cast<int>(
            SendMessage(platform::LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
    }
    // which: LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE.
    CImageList *SetImageList(CImageList *list, int which)
    {
        return SwapImageList(platform::LVM_SETIMAGELIST, which, list);
    }
    CImageList *GetImageList(int which) const { return ImageList(platform::LVM_GETIMAGELIST, which); }
};

// Items are named by handles that stay valid when neighbours come and go, but not after the item
// or one of its ancestors is deleted. A null handle means no item.
class CTreeCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::TREEVIEW_CLASS, L"", style, rect, parent, id);
    }
    HTREEITEM InsertItem(const TVINSERTSTRUCTW *insert)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(platform::TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
    }
    HTREEITEM InsertItem(const wchar_t *text, HTREEITEM parent = platform::TVI_ROOT,
                         HTREEITEM after = platform::TVI_LAST);
    bool GetItem(TVITEMW *item) const
    {
        return SendMessage(platform::TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool SetItem(TVITEMW *item)
    {
        return SendMessage(platform::TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // Deletes the whole branch below the item too, so handles kept for its descendants become
    // invalid as well.
    bool DeleteItem(HTREEITEM item)
    {
        return SendMessage(platform::TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // TVI_ROOT is not a real item but stands for the invisible root, whose branch is the whole
    // tree.
    bool DeleteAllItems() { return DeleteItem(platform::TVI_ROOT); }
    // The code chooses the relation. For the root and the selected item the handle plays no part,
    // which is why those callers pass null.
    HTREEITEM GetNextItem(HTREEITEM item, unsigned code) const
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(platform::TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, platform::TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, platform::TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, platform::TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, platform::TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, platform::TVGN_CARET); }
    bool Expand(HTREEITEM item, unsigned code)
    {
        return SendMessage(platform::TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // The code decides what is meant: TVGN_CARET selects, TVGN_DROPHILITE marks a drop target and
    // TVGN_FIRSTVISIBLE scrolls the item to the top.
    bool Select(HTREEITEM item, unsigned code)
    {
        return SendMessage(platform::TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // Unlike SetCurSel of the list box, this notifies the parent when the selection changes, so
    // its handler runs inside the call. Null clears the selection.
    bool SelectItem(HTREEITEM item) { return Select(item, platform::TVGN_CARET); }
    unsigned GetItemState(HTREEITEM item, unsigned mask) const
    {
        return static_cast<unsigned>(
            SendMessage(platform::TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }
    bool SetItemState(HTREEITEM item, unsigned state, unsigned mask);
    uintptr_t GetItemData(HTREEITEM item) const;
    bool SetItemData(HTREEITEM item, uintptr_t data);
    bool SetItemText(HTREEITEM item, const wchar_t *text);
    CStringW GetItemText(HTREEITEM item) const;
    bool ItemHasChildren(HTREEITEM item) const;
    bool GetCheck(HTREEITEM item) const
    {
        // Bits 12 to 15 of the state hold the number of the state image, 1 for an empty box and 2
        // for a ticked one. 0x2000 gives 2 - 1 = 1, checked; 0x1000 gives 1 - 1 = 0, unchecked.
        return ((GetItemState(item, platform::TVIS_STATEIMAGEMASK) >> 12) - 1) != 0;
    }
    bool SetCheck(HTREEITEM item, bool check = true)
    {
        // The reverse of GetCheck: checked is 2 << 12 = 0x2000, unchecked 1 << 12 = 0x1000. The
        // mask confines the change to the image number, so selection and expansion stay as they
        // are.
        return SetItemState(item, static_cast<unsigned>(check ? 2 : 1) << 12, platform::TVIS_STATEIMAGEMASK);
    }
    unsigned GetCount() const { return static_cast<unsigned>(SendMessage(platform::TVM_GETCOUNT)); }
    // which: 0 normal images, 2 state images.
    CImageList *SetImageList(CImageList *list, int which)
    {
        return SwapImageList(platform::TVM_SETIMAGELIST, which, list);
    }
    CImageList *GetImageList(int which) const { return ImageList(platform::TVM_GETIMAGELIST, which); }
};

class CDateTimeCtrl : public CCommonControl
{
public:
    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
    {
        return CreateControl(platform::ui::DATETIMEPICK_CLASS, L"", style, rect, parent, id);
    }
    // GDT_VALID, or GDT_NONE for a picker that shows no date.
    int GetTime(platform::ui::SYSTEMTIME *time) const
    {
        return static_cast<int>(SendMessage(platform::DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
    }
    // Null makes the picker show no date, which works only with the DTS_SHOWNONE style; otherwise
    // the call answers false.
    bool SetTime(const platform::ui::SYSTEMTIME *time)
    {
        return SendMessage(platform::DTM_SETSYSTEMTIME,
                           time != nullptr ? platform::GDT_VALID : platform::GDT_NONE,
                           reinterpret_cast<LPARAM>(time)) != 0;
    }
    // Null brings back the default format of the picker's style.
    bool SetFormat(const wchar_t *format)
    {
        return SendMessage(platform::DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format)) != 0;
    }
};

class CToolTipCtrl : public CCommonControl
{
public:
    bool Create(CWnd *parent, uint32_t style = 0);
    // A tool is known by its window and id together, so the later calls for it must pass the same
    // pair.
    bool AddTool(CWnd *window, const wchar_t *text, const RECT *rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd *window, UINT_PTR id = 0);
    void UpdateTipText(const wchar_t *text, CWnd *window, UINT_PTR id = 0);
    void SetToolRect(CWnd *window, UINT_PTR id, const RECT *rect);
    // Switching off keeps the registered tools, so tips can be switched on again without adding
    // them anew.
    void Activate(bool activate) { SendMessage(platform::TTM_ACTIVATE, activate ? 1 : 0); }
    int GetToolCount() const { return static_cast<int>(SendMessage(platform::TTM_GETTOOLCOUNT)); }
    // Returns the previous width. A width makes long texts wrap and line breaks count; -1 removes
    // the limit and gives single-line tips.
    int SetMaxTipWidth(int width)
    {
        return static_cast<int>(SendMessage(platform::TTM_SETMAXTIPWIDTH, 0, width));
    }
    // Only takes down the tip shown at present; unlike Activate(false), later tips still appear.
    void Pop() { SendMessage(platform::TTM_POP); }
};
} // namespace ORVA
