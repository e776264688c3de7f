// The members of the control objects that build records for their messages.
#include <orva/ui/controls.h>

#include <vector>

namespace ORVA
{
// Handles the owner-draw message that the parent hands back to the control, so that a derived
// button draws itself in DrawItem. The answer 1 marks it as processed; every other message goes on
// to the base class.
bool CButton::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != platform::WM_DRAWITEM)
        return CCommonControl::OnChildNotify(message, wparam, lparam, result);
    DrawItem(reinterpret_cast<platform::ui::DRAWITEMSTRUCT *>(lparam));
    if (result != nullptr)
        *result = 1;
    return true;
}

// Works as for the button: lparam carries the drawing record, which is valid only while the
// message is handled.
bool CStatic::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != platform::WM_DRAWITEM)
        return CCommonControl::OnChildNotify(message, wparam, lparam, result);
    DrawItem(reinterpret_cast<platform::ui::DRAWITEMSTRUCT *>(lparam));
    if (result != nullptr)
        *result = 1;
    return true;
}

// A combo box also has its items measured. MeasureItem writes the size into the record behind
// lparam, and the sender reads it from there after the return.
bool CComboBox::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_DRAWITEM)
        DrawItem(reinterpret_cast<platform::ui::DRAWITEMSTRUCT *>(lparam));
    else if (message == platform::WM_MEASUREITEM)
        MeasureItem(reinterpret_cast<platform::ui::MEASUREITEMSTRUCT *>(lparam));
    else
        return CCommonControl::OnChildNotify(message, wparam, lparam, result);
    if (result != nullptr)
        *result = 1;
    return true;
}

void CListBox::GetText(int index, CStringW &text) const
{
    const LRESULT length = SendMessage(platform::LB_GETTEXTLEN, static_cast<WPARAM>(index));
    // The list answers a bad index with a negative value, which must be caught before the cast to
    // size_t turns it into a huge length. The caller then gets an empty text, the same as for an
    // empty item.
    if (length < 0)
    {
        text = L"";
        return;
    }
    // The extra element is for the terminator, which the length leaves out: a text of 5 characters
    // needs 6. The zero fill keeps the buffer terminated even if the second message writes
    // nothing.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    SendMessage(platform::LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.data();
}

void CComboBox::GetLBText(int index, CStringW &text) const
{
    // Same two steps as CListBox::GetText, with the combo box's own messages: ask for the length,
    // then fetch into a buffer one longer.
    const LRESULT length = SendMessage(platform::CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0)
    {
        text = L"";
        return;
    }
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    SendMessage(platform::CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.data();
}

int CListCtrl::InsertColumn(int index, const wchar_t *heading, int format, int width)
{
    LVCOLUMNW column;
    column.mask = platform::LVCF_FMT | platform::LVCF_TEXT | platform::LVCF_SUBITEM;
    column.fmt = format;
    // The record's text pointer is not const because the same structure also serves for reading;
    // inserting only reads from it.
    column.pszText = const_cast<wchar_t *>(heading);
    column.iSubItem = index;
    // A negative width means that none was given. The mask then leaves the width out, and the
    // control ignores cx and uses its own default.
    if (width >= 0)
    {
        column.mask |= platform::LVCF_WIDTH;
        column.cx = width;
    }
    return static_cast<int>(SendMessage(platform::LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int index, const wchar_t *text)
{
    LVITEMW item;
    item.mask = platform::LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t *>(text);
    // The record overload does the sending, and its result is the new item's index, which can
    // differ from the requested one in a sorted list.
    return InsertItem(&item);
}

bool CListCtrl::SetItemText(int item, int sub_item, const wchar_t *text)
{
    LVITEMW record;
    record.iSubItem = sub_item;
    record.pszText = const_cast<wchar_t *>(text);
    // This message takes the item from wparam and only the column and text from the record, so
    // neither mask nor iItem is filled in.
    return SendMessage(platform::LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&record)) != 0;
}

CStringW CListCtrl::GetItemText(int item, int sub_item) const
{
    // Text is limited to 1,023 characters plus the terminator; longer text is cut. The buffer
    // starts empty, so a failed query yields an empty string.
    wchar_t buffer[1024] = L"";
    LVITEMW record;
    record.iSubItem = sub_item;
    record.pszText = buffer;
    record.cchTextMax = 1024;
    SendMessage(platform::LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&record));
    return CStringW(buffer);
}

bool CListCtrl::SetItemData(int item, uintptr_t data)
{
    LVITEMW record;
    record.mask = platform::LVIF_PARAM;
    record.iItem = item;
    record.lParam = static_cast<LPARAM>(data);
    // Here the item's index travels in the record and wparam stays 0, unlike in the text and state
    // messages.
    return SendMessage(platform::LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

uintptr_t CListCtrl::GetItemData(int item) const
{
    LVITEMW record;
    record.mask = platform::LVIF_PARAM;
    record.iItem = item;
    // A failed query returns 0, which a caller cannot tell from a stored value of 0.
    if (SendMessage(platform::LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) == 0)
        return 0;
    return static_cast<uintptr_t>(record.lParam);
}

bool CListCtrl::SetItemState(int item, unsigned state, unsigned mask)
{
    LVITEMW record;
    record.state = state;
    // Only the bits set in mask change: state 0 with a mask of one bit clears that bit and leaves
    // the others alone.
    record.stateMask = mask;
    return SendMessage(platform::LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&record)) != 0;
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t *text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // Only the text is marked as valid, so image, state and data of the new item keep the
    // control's defaults.
    insert.item.mask = platform::TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t *>(text);
    return InsertItem(&insert);
}

bool CTreeCtrl::SetItemState(HTREEITEM item, unsigned state, unsigned mask)
{
    TVITEMW record;
    record.mask = platform::TVIF_STATE;
    record.hItem = item;
    record.state = state;
    // As in the list control, stateMask selects the bits to change and the remaining ones stay as
    // they are.
    record.stateMask = mask;
    return SetItem(&record);
}

uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMW record;
    record.mask = platform::TVIF_PARAM;
    record.hItem = item;
    // The result is 0 both for a failed query and for an item whose data is 0.
    return GetItem(&record) ? static_cast<uintptr_t>(record.lParam) : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data)
{
    TVITEMW record;
    record.mask = platform::TVIF_PARAM;
    record.hItem = item;
    record.lParam = static_cast<LPARAM>(data);
    return SetItem(&record);
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const wchar_t *text)
{
    TVITEMW record;
    record.mask = platform::TVIF_TEXT;
    record.hItem = item;
    record.pszText = const_cast<wchar_t *>(text);
    return SetItem(&record);
}

CStringW CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // The buffer has the same limit of 1,023 characters as in the list control. GetItem's result
    // is not needed, because an untouched buffer already reads as empty.
    wchar_t buffer[1024] = L"";
    TVITEMW record;
    record.mask = platform::TVIF_TEXT;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = 1024;
    GetItem(&record);
    return CStringW(buffer);
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEMW record;
    record.mask = platform::TVIF_CHILDREN;
    record.hItem = item;
    // Any non-zero count is taken as having children, and a failed query as having none.
    return GetItem(&record) && record.cChildren != 0;
}

bool CToolTipCtrl::Create(CWnd *parent, uint32_t style)
{
    // The tooltip is a popup of zero size; the control sizes and places itself when it shows a
    // text.
    return CreateEx(0, platform::ui::TOOLTIPS_CLASS, L"", platform::WS_POPUP | style, RECT{0, 0, 0, 0},
                    parent, 0);
}

namespace
{
// A tool is identified by its window and id together. The calls that delete or change a tool must
// pass the same pair that AddTool was given.
TOOLINFOW tooltip_record(CWnd *window, UINT_PTR id)
{
    TOOLINFOW info;
    info.hwnd = window != nullptr ? window->m_hWnd : nullptr;
    info.uId = id;
    return info;
}
} // namespace

bool CToolTipCtrl::AddTool(CWnd *window, const wchar_t *text, const RECT *rect, UINT_PTR id)
{
    TOOLINFOW info = tooltip_record(window, id);
    // With this flag the tooltip watches the window's mouse messages by itself, so the owner need
    // not relay them.
    info.uFlags = platform::TTF_SUBCLASS;
    info.lpszText = const_cast<wchar_t *>(text);
    // Without a rectangle the tool covers the client area as it is now. That is a snapshot: after
    // the window is resized, SetToolRect has to supply the new area.
    if (rect != nullptr)
        info.rect = *rect;
    else if (window != nullptr)
        window->GetClientRect(&info.rect);
    return SendMessage(platform::TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::DelTool(CWnd *window, UINT_PTR id)
{
    TOOLINFOW info = tooltip_record(window, id);
    SendMessage(platform::TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const wchar_t *text, CWnd *window, UINT_PTR id)
{
    TOOLINFOW info = tooltip_record(window, id);
    info.lpszText = const_cast<wchar_t *>(text);
    SendMessage(platform::TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd *window, UINT_PTR id, const RECT *rect)
{
    TOOLINFOW info = tooltip_record(window, id);
    if (rect != nullptr)
        info.rect = *rect;
    // Only the tool's area is replaced; its text and flags stay as AddTool set them.
    SendMessage(platform::TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}
} // namespace ORVA
