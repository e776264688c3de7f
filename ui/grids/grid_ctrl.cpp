// The list-view grid: set-up of the list view, its own painting of rows and cells, the cell
// cursor, the in-place editors and their ends with the parent's say, row deletion, row moving and
// the stretching last column.
#include <orva/ui/grid_ctrl.h>
#include <orva/ui/window_dc.h>
#include <platform/ui/dc.h>


#include <platform/text_format.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <ctime>
#include <cwchar>

namespace ORVA
{
using platform::ui::CDC;
using platform::ui::window_table;

namespace
{
// The values index m_colors, so their order must match the two tables in init_sys_colors.
enum grid_colour
{
    kWindowText,
    kWindow,
    kHighlightText,
    kHighlight,
    kButtonText,
    kButtonFace,
    kButtonShadow,
    kGrayText
};

bool grid_key_held(int vk)
{
    window_table *t = window_table::current();
    // A held key has the top bit of its state set, which makes the value negative. Without a
    // window table the key counts as not held.
    return t != nullptr && t->get_key_state(vk) < 0;
}

// Digits at p into value; false without any.
bool grid_number(const wchar_t *&p, int &value)
{
    if (*p < L'0' || *p > L'9')
        return false;
    value = 0;
    // Digits after the sixth are passed over but not added, so value stays at 999999 or less and
    // cannot overflow: "20240101" gives 202401, which the year check then turns down.
    for (int n = 0; *p >= L'0' && *p <= L'9'; ++p, ++n)
        if (n < 6)
            value = value * 10 + (*p - L'0');
    return true;
}

// The numeric forms the grid writes: "yyyy/MM/dd HH:mm", "yyyy/MM/dd" and "HH:mm" (also with '-'
// between the date's parts and with seconds); false for anything else.
bool grid_parse_date(const std::wstring &text, platform::ui::SYSTEMTIME &out)
{
    // Parts the text does not give stay 0, so a date alone means midnight.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const wchar_t *p = text.c_str();
    while (*p == L' ')
        ++p;
    int first = 0;
    if (!grid_number(p, first))
        return false;
    // Fills h, mi and s of the enclosing function and moves q past what it read. After a failure
    // they may be half filled, which does no harm because out is written at the very end.
    auto time_of_day = [&](const wchar_t *&q) {
        if (!grid_number(q, h) || *q != L':')
            return false;
        ++q;
        if (!grid_number(q, mi))
            return false;
        if (*q == L':')
        {
            ++q;
            if (!grid_number(q, s))
                return false;
        }
        return true;
    };
    if (*p == L'/' || *p == L'-')
    {
        // The second separator must be the same as the first: "2024/05/06" and "2024-05-06" pass,
        // "2024/05-06" does not.
        const wchar_t sep = *p++;
        y = first;
        if (!grid_number(p, mo) || *p != sep)
            return false;
        ++p;
        if (!grid_number(p, d))
            return false;
        while (*p == L' ')
            ++p;
        if (*p != 0 && !time_of_day(p))
            return false;
    }
    else if (*p == L':')
    {
        // A time alone: today's date.
        p = text.c_str();
        // The number read into first was the hour, so reading starts again from the beginning and
        // time_of_day sees the whole time.
        while (*p == L' ')
            ++p;
        if (!time_of_day(p))
            return false;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        y = local.tm_year + 1900;
        mo = local.tm_mon + 1;
        d = local.tm_mday;
    }
    else
        return false;
    while (*p == L' ')
        ++p;
    // Anything left after trailing spaces fails the whole text. The year range also keeps a short
    // first number, as in "24/05/06", from passing as a year.
    if (*p != 0 || y < 1601 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    platform::ui::SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    out = t;
    return true;
}

// The present local time, as the start value for a picker whose cell holds no readable date.
// tm_year counts from 1900 and tm_mon from 0, hence the additions.
platform::ui::SYSTEMTIME grid_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    platform::ui::SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    t.wDay = static_cast<uint16_t>(local.tm_mday);
    t.wHour = static_cast<uint16_t>(local.tm_hour);
    t.wMinute = static_cast<uint16_t>(local.tm_min);
    t.wSecond = static_cast<uint16_t>(local.tm_sec);
    return t;
}
} // namespace

// ---- the editors ----

namespace
{
// The keys both editors share; Up and Down only move rows from the text editor (the picker
// steps its fields with them). True when the key was taken.
bool grid_editor_key(CORVAGridCtrl &grid, WPARAM key, bool text_editor)
{
    // Tab and Escape are taken whatever else is held. Return, F2 and the arrows count only without
    // Shift and Control; with one of them held they go on to the editor itself.
    const bool plain = !grid_key_held(platform::VK_SHIFT) && !grid_key_held(platform::VK_CONTROL);
    switch (key)
    {
    case platform::VK_TAB:
        grid.edit_tab(grid_key_held(platform::VK_SHIFT));
        return true;
    case platform::VK_RETURN:
    case platform::VK_F2:
        if (plain)
            grid.edit_enter();
        return plain;
    case platform::VK_ESCAPE:
        grid.edit_escape();
        return true;
    case platform::VK_UP:
    case platform::VK_DOWN:
        if (!plain || !text_editor)
            return false;
        key == platform::VK_UP ? grid.edit_up() : grid.edit_down();
        return true;
    default:
        return false;
    }
}

// The editors want arrows, Tab, all keys and characters; the keys above are theirs.
bool grid_editor_message(CORVAGridCtrl &grid, bool text_editor, unsigned message, WPARAM wparam, LRESULT *result)
{
    // The result is written only for a taken message; otherwise the base class still has to supply
    // it.
    bool taken = false;
    LRESULT answer = 0;
    if (message == platform::WM_GETDLGCODE)
    {
        taken = true;
        answer = 0x87;
    }
    else if (message == platform::WM_KEYDOWN)
        taken = grid_editor_key(grid, wparam, text_editor);
    else if (message == platform::WM_CHAR && text_editor)
        // The characters of the keys above would only beep.
        taken = wparam == L'\t' || wparam == L'\r' || wparam == 0x1B;
    if (taken && result != nullptr)
        *result = answer;
    return taken;
}
} // namespace

bool CGridEdit::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // The base class must not run after a taken key: the grid may have ended the edit and
    // destroyed this editor's window by then.
    return grid_editor_message(m_grid, true, message, wparam, result) ||
           CEdit::OnWndMsg(message, wparam, lparam, result);
}

bool CGridDateTimeCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // With false for the text editor, Up, Down and characters pass through to the picker.
    return grid_editor_message(m_grid, false, message, wparam, result) ||
           CDateTimeCtrl::OnWndMsg(message, wparam, lparam, result);
}

// ---- the grid ----

CORVAGridCtrl::CORVAGridCtrl() : m_edit(*this), m_date(*this)
{
    // Fills the colours before the first paint; WM_PAINT reads them again each time, so a changed
    // system scheme is picked up.
    init_sys_colors();
}

CORVAGridCtrl::~CORVAGridCtrl()
{
    // Raising the depth makes end_edit return at once. Otherwise the loss of focus while an editor
    // is destroyed could notify the parent and write a cell of a grid that is going away.
    ++m_end_depth;
    if (m_edit.m_hWnd != nullptr)
        m_edit.DestroyWindow();
    if (m_date.m_hWnd != nullptr)
        m_date.DestroyWindow();
}

void CORVAGridCtrl::init_sys_colors()
{
    static const int indices[8] = {platform::COLOR_WINDOWTEXT, platform::COLOR_WINDOW,  platform::COLOR_HIGHLIGHTTEXT,
                                   platform::COLOR_HIGHLIGHT,  platform::COLOR_BTNTEXT, platform::COLOR_BTNFACE,
                                   platform::COLOR_BTNSHADOW,  platform::COLOR_GRAYTEXT};
    // The values are laid out 0x00BBGGRR: 0xD77800 is blue D7, green 78, red 00. They serve when
    // there is no window table to ask.
    static const platform::COLORREF fallback[8] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0xD77800,
                                                   0x000000, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D};
    window_table *t = window_table::current();
    for (int i = 0; i < 8; ++i)
        m_colors[i] = t != nullptr ? t->sys_color(indices[i]) : fallback[i];
}

void CORVAGridCtrl::PreSubclassWindow()
{
    // The display's resolution (the core's memory contexts always answer 96).
    if (window_table *t = window_table::current())
        m_dpi = t->screen_dpi() > 0 ? t->screen_dpi() : 96;
    // Owner drawing brings the WM_MEASUREITEM and WM_DRAWITEM that OnChildNotify answers. Clipping
    // children keeps the grid's painting from covering an open editor, and single selection fits
    // the one row that focus_row marks.
    ModifyStyle(0, platform::WS_CLIPCHILDREN | platform::WS_BORDER | platform::LVS_REPORT | platform::LVS_SINGLESEL |
                       platform::LVS_OWNERDRAWFIXED);
    CListCtrl::PreSubclassWindow();
    SetExtendedStyle(GetExtendedStyle() | platform::LVS_EX_DOUBLEBUFFER);
    // The list asks for the row height again when its size changes.
    CRect rect;
    GetWindowRect(&rect);
    // One pixel narrower and then back, because setting the same size would change nothing. m_dpi
    // has to be set before this, as the row height is worked out from it.
    SetWindowPos(nullptr, 0, 0, rect.Width() - 1, rect.Height(),
                 platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(),
                 platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    // The changed edge takes effect only once the frame is recalculated, hence SWP_FRAMECHANGED.
    ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0, platform::SWP_FRAMECHANGED);
}

// Does nothing here. It can be called twice for one move, by focus_row directly and again on
// LVN_ITEMCHANGED, and also for a row that already had the focus.
void CORVAGridCtrl::on_change_row(int) {}
void CORVAGridCtrl::on_change_column(int) {}

int CORVAGridCtrl::max_row() const
{
    return GetItemCount();
}

// Counts the columns by asking for each index from 1 until the list refuses one. The answer is
// never below 1, even for a list without columns. It costs a message per column, so most loops
// fetch it once beforehand.
int CORVAGridCtrl::max_column() const
{
    int n = 1;
    for (;; ++n)
    {
        LVCOLUMNW c{};
        c.mask = platform::LVCF_WIDTH;
        if (SendMessage(platform::LVM_GETCOLUMNW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&c)) == 0)
            return n;
    }
}

// The cursor's row is the list's focused item; -1 when there is none.
int CORVAGridCtrl::row() const
{
    return GetNextItem(-1, platform::LVNI_FOCUSED);
}

int CORVAGridCtrl::column_format(int column) const
{
    LVCOLUMNW c{};
    c.mask = platform::LVCF_FMT;
    if (SendMessage(platform::LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)) == 0)
        return 0;
    // The low two bits hold the alignment: 0 left, 1 right, 2 centred, as paint_item_text reads
    // them. A missing column counts as left.
    return c.fmt & 3;
}

int CORVAGridCtrl::column_width(int column) const
{
    return static_cast<int>(SendMessage(platform::LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

void CORVAGridCtrl::focus_row(int row)
{
    // Focus and selection are set together because row() goes by the focus while DrawItem
    // highlights by the selection. If the list refuses the row, nothing scrolls and no change is
    // reported.
    if (!SetItemState(row, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                      platform::LVIS_SELECTED | platform::LVIS_FOCUSED))
        return;
    SendMessage(platform::LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
    on_change_row(row);
}

bool CORVAGridCtrl::select_row(int row)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    focus_row(row);
    return true;
}

bool CORVAGridCtrl::select_column(int column)
{
    // Callers pass m_column plus or minus 1 unchecked and rely on this refusal at both ends. With
    // a label column, Left in column 1 asks for 0 and the cursor stays.
    if (column < (m_has_label ? 1 : 0) || column >= max_column())
        return false;
    const int old = m_column;
    m_column = column;
    // The highlight lies on one cell, so the old and the new one both need repainting. Without a
    // focused row bounds_rect fails and there is nothing to repaint, but the column still changes.
    RECT r;
    if (bounds_rect(row(), old, r))
        InvalidateRect(&r, false);
    if (bounds_rect(row(), column, r))
        InvalidateRect(&r, false);
    on_change_column(column);
    return true;
}

bool CORVAGridCtrl::select_rowcol(int row, int column)
{
    // A refused row leaves the column alone; a refused column does not undo the move to the row.
    return select_row(row) && select_column(column);
}

// Appends a row with empty text in each column and returns its index. The cursor does not move.
int CORVAGridCtrl::extend_row()
{
    const int at = GetItemCount();
    const int index = InsertItem(at, L"");
    for (int c = 1; c < max_column(); ++c)
        SetItemText(index, c, L"");
    return index;
}

int CORVAGridCtrl::move_rows(int from, int to, int mask)
{
    // The target is a gap counted before the move: the row goes in front of the row now at "to".
    // With A B C D, moving 1 to 3 gives A C B D and returns 2; moving 3 to 1 gives A D B C and
    // returns 1.
    if (from == to)
        return to;
    wchar_t text[1024] = {};
    LVITEMW item{};
    // The mask decides what the new item takes over of column 0 and the item's data; the texts of
    // the other columns are copied below in any case.
    item.mask = static_cast<unsigned>(mask);
    item.iItem = from;
    item.stateMask = ~0u;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessage(platform::LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if ((mask & platform::LVIF_TEXT) == 0)
        item.pszText = nullptr;
    item.iItem = to;
    item.iSubItem = 0;
    const int inserted = static_cast<int>(SendMessage(platform::LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Inserting above the source has pushed it down by one, so both the copying and the deletion
    // must use the shifted index.
    const int source = from > to ? from + 1 : from;
    const int columns = max_column();
    for (int c = 1; c < columns; ++c)
        SetItemText(inserted, c, GetItemText(source, c));
    DeleteItem(source);
    return source < to ? to - 1 : to;
}

void CORVAGridCtrl::set_auto_sizing(bool on)
{
    m_auto_sizing = on;
    // Without a window the wish is just stored; WM_SIZE and WM_PAINT act on it later.
    if (on && m_hWnd != nullptr)
        do_auto_sizing(sizing_width());
}

// The width the last column stretches to: the client's, less the vertical bar while it shows
// (the platform's client area ends at the bar).
int CORVAGridCtrl::sizing_width() const
{
    CRect client;
    GetClientRect(&client);
    window_table *t = window_table::current();
    const bool bar = t != nullptr && t->scroll_bar_shown(m_hWnd, platform::SB_VERT);
    return client.Width() - (bar ? t->sys_metric(platform::SM_CXVSCROLL) : 0);
}

void CORVAGridCtrl::do_auto_sizing(int width)
{
    // WM_PAINT calls this each time, so an unchanged width must end here; it also keeps a column
    // the user has just dragged from being reset at the next paint.
    if (width == m_last_auto_width)
        return;
    const int columns = max_column();
    int sum = 0, last_left = 0;
    for (int c = 0; c < columns; ++c)
    {
        if (c == columns - 1)
            last_left = sum;
        sum += column_width(c);
    }
    // The last column follows while the widths still add up to the last width fitted. Widths 100,
    // 80, 60 in 400 make the last one 220; at 380 it becomes 200. Had the user widened the first
    // to 120, the sum of 420 would no longer match 400 and the columns would be left alone. When
    // the others already fill the width, nothing is left to give.
    if ((m_last_auto_width == 0 || sum == m_last_auto_width) && last_left < width)
        SendMessage(platform::LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(columns - 1),
                    static_cast<LPARAM>((width - last_left) & 0xFFFF));
    // Kept even when nothing was stretched, so stretching resumes once the columns add up to this
    // width again.
    m_last_auto_width = width;
}

void CORVAGridCtrl::set_column_read_only(int column, bool read_only)
{
    // One bit per column in 32 bits. Other columns are ignored here and reported as writable
    // below; shifting by them would be undefined.
    if (column < 0 || column > 31)
        return;
    const uint32_t bit = 1u << column;
    m_read_only_columns = read_only ? (m_read_only_columns | bit) : (m_read_only_columns & ~bit);
}

bool CORVAGridCtrl::is_column_read_only(int column) const
{
    return column >= 0 && column <= 31 && (m_read_only_columns & (1u << column)) != 0;
}

bool CORVAGridCtrl::is_editing() const
{
    // An editor exists just as long as its window does. start_edit refuses while either is open,
    // so there is at most one.
    return m_edit.m_hWnd != nullptr || m_date.m_hWnd != nullptr;
}

bool CORVAGridCtrl::bounds_rect(int row, int column, RECT &rect) const
{
    CRect label;
    if (row < 0 || !GetItemRect(row, &label, platform::LVIR_LABEL))
        return false;
    // The list supplies the right edge of column 0, and the further columns are laid on from there
    // by width, in index order. With that edge at 100 and widths 80 and 60, column 2 runs from 180
    // to 240.
    label.left = 0;
    for (int c = 1; c <= column; ++c)
    {
        label.left = label.right;
        label.right += column_width(c);
    }
    rect = label;
    return true;
}

int CORVAGridCtrl::point_item(const POINT &point, int &row, int &column) const
{
    platform::ui::LVHITTESTINFO hit;
    hit.pt = point;
    // The return value is what tells a hit. A point to the right of the last column gives -1
    // although row has been set; column is then -1 as well.
    row = static_cast<int>(SendMessage(platform::LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    column = -1;
    if (row < 0)
        return -1;
    const int columns = max_column();
    for (int c = 0; c < columns; ++c)
    {
        RECT r;
        // The right edge belongs to the next cell, so a point on the border matches one column.
        if (bounds_rect(row, c, r) && point.x >= r.left && point.x < r.right)
        {
            column = c;
            return row;
        }
    }
    return -1;
}

LRESULT CORVAGridCtrl::notify(LV_GRID_DISPINFO &info, unsigned code)
{
    // The parent is used unchecked, so callers make sure first that there is one. It is sent, not
    // posted: the parent works on info itself, and callers read its changes afterwards.
    CWnd *parent = GetParent();
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = code;
    return parent->SendMessage(platform::WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

// ---- painting ----

void CORVAGridCtrl::paint_item_text(platform::ui::CDC &dc, int row, int column, int alignment, const RECT &rect, bool selected)
{
    const CStringW text = GetItemText(row, column);
    const std::wstring_view view(text.GetString(), static_cast<size_t>(text.GetLength()));
    const CSize extent = dc.GetTextExtent(view);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int x;
    // Text too wide for the cell starts at the left whatever its alignment, so its beginning stays
    // visible. In a cell from 0 to 100, text 40 wide starts at 6, 54 or 30 for left, right and
    // centre; text 95 wide starts at 6.
    if (extent.cx > w - 6 || alignment == 0)
        x = rect.left + 6;
    else if (alignment == 1)
        x = rect.right - extent.cx - 6;
    else
        x = rect.left + (w - extent.cx) / 2;
    const bool label = m_has_label && column == 0;
    const bool read_only = is_column_read_only(column);
    platform::COLORREF fore, back;
    if (label)
    {
        fore = m_colors[kButtonText];
        back = m_colors[kButtonFace];
    }
    else if (selected && column == m_column)
    {
        // A row shows its selection in the cursor's cell alone. A read-only cell keeps the grey
        // text there but still gets the highlight behind it.
        fore = read_only ? m_colors[kGrayText] : m_colors[kHighlightText];
        back = m_colors[kHighlight];
    }
    else
    {
        fore = read_only ? m_colors[kGrayText] : m_colors[kWindowText];
        back = m_colors[kWindow];
    }
    dc.SetTextColor(fore);
    dc.SetBkColor(back);
    // ETO_OPAQUE fills the whole cell with the back colour, so no erasing is needed first, and
    // clipping keeps long text out of the next cell.
    dc.ExtTextOut(x, rect.top + (h - extent.cy + 1) / 2, platform::ui::ETO_OPAQUE | platform::ui::ETO_CLIPPED, &rect,
                  view);
    if (label)
    {
        // The shadow lies on the cell's last pixel and the light line just outside it, in the
        // one-pixel gap DrawItem leaves between cells.
        dc.FillSolidRect(rect.right - 1, rect.top, 1, h, m_colors[kButtonShadow]);
        dc.FillSolidRect(rect.right, rect.top, 1, h, m_colors[kWindow]);
        dc.FillSolidRect(rect.left, rect.bottom - 1, w, 1, m_colors[kButtonShadow]);
        dc.FillSolidRect(rect.left, rect.bottom, w, 1, m_colors[kWindow]);
    }
    else
        dc.FillSolidRect(rect.right, rect.top, 1, h, m_colors[kButtonFace]);
}

void CORVAGridCtrl::DrawItem(platform::ui::DRAWITEMSTRUCT *item)
{
    CDC *dc = item != nullptr ? CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC)) : nullptr;
    if (dc == nullptr)
        return;
    const int row = static_cast<int>(item->itemID);
    CWnd *focus = GetFocus();
    const bool focused = focus != nullptr && focus->m_hWnd == m_hWnd;
    // Without LVS_SHOWSELALWAYS the highlight shows only while the grid itself has the focus, so
    // it is gone while an editor has it.
    const bool selected = (focused || (GetStyle() & platform::LVS_SHOWSELALWAYS) != 0) &&
                          (GetItemState(row, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0;
    if (platform::HFONT font = GetFontHandle())
        dc->SelectObject(static_cast<platform::ui::HGDIOBJ>(font));
    CRect label;
    GetItemRect(row, &label, platform::LVIR_LABEL);
    // Each cell ends one pixel short of its column to leave room for the grid line. With column 0
    // ending at 100 and column 1 80 wide, the cells are 0 to 99 and 100 to 179, and the lines
    // stand at 99 and 179.
    RECT cell{item->rcItem.left, label.top, label.right - 1, label.bottom - 1};
    // Column 0 takes its alignment from m_label_format, not from the list's column; start_edit
    // does the same so that text does not jump.
    paint_item_text(*dc, row, 0, m_label_format, cell, selected);
    int right = label.right - 1;
    const int columns = max_column();
    for (int c = 1; c < columns; ++c)
    {
        const RECT next{right + 1, label.top, right + column_width(c), label.bottom - 1};
        paint_item_text(*dc, row, c, column_format(c), next, selected);
        right = next.right;
    }
    CRect client;
    GetClientRect(&client);
    const int line_right = m_extend_line ? client.right : right + 1;
    // Drawn after the cells, along the pixel row they leave free at the bottom.
    dc->FillSolidRect(0, label.bottom - 1, line_right, 1, m_colors[kButtonFace]);
}

// ---- editing ----

int CORVAGridCtrl::start_edit(bool with_text, const POINT *point)
{
    // Returns 1 with an editor open on the cursor's cell and 0 when refused. The grid's own bars
    // come first, so the parent is not asked about a cell that cannot be edited.
    const int edit_row = row();
    if (is_editing() || m_read_only || edit_row < 0 || (m_column == 0 && m_has_label) ||
        is_column_read_only(m_column))
        return 0;
    LV_GRID_DISPINFO info;
    info.item.mask = 0;
    info.item.iItem = edit_row;
    info.item.iSubItem = m_column;
    info.text = GetItemText(edit_row, m_column);
    info.edit_type = 0;
    // A nonzero answer forbids the edit. The parent may also replace the text and choose the
    // editor through edit_type: 1 date and time, 2 date, 3 time, anything else plain text.
    if (GetParent() != nullptr && notify(info, platform::LVN_BEGINLABELEDITW) != 0)
        return 0;
    m_edit_type = info.edit_type;
    RECT rect;
    if (!bounds_rect(edit_row, m_column, rect))
        return 0;
    // The same 6 pixels by which paint_item_text insets text; the row less at the bottom leaves
    // the grid line visible.
    rect.left += 6;
    rect.right -= 6;
    rect.bottom -= 1;
    const platform::HFONT font = GetFontHandle();
    if (m_edit_type >= 1 && m_edit_type <= 3)
    {
        if (!m_date.Create(platform::WS_CHILD | platform::DTS_UPDOWN | platform::DTS_RIGHTALIGN, rect, this,
                           CGridDateTimeCtrl::kId))
            return 0;
        m_date.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0, platform::SWP_FRAMECHANGED);
        m_date.SetFormat(m_edit_type == 1 ? L"yyyy/MM/dd HH:mm" : m_edit_type == 2 ? L"yyyy/MM/dd" : L"HH:mm");
        m_date.ShowWindow(platform::SW_SHOW);
        // end_edit writes to this remembered cell, not to wherever the cursor is by then.
        m_edit_row = edit_row;
        m_edit_column = m_column;
        if (font != nullptr)
            m_date.SetFont(font);
        m_date.SetFocus();
        std::wstring text = info.text.GetString();
        // An empty time cell starts at midnight; an empty or unreadable date starts at the present
        // time.
        if (m_edit_type == 3 && text.empty())
            text = L"00:00";
        platform::ui::SYSTEMTIME value{};
        if (!grid_parse_date(text, value))
            value = grid_now();
        m_date.SetTime(&value);
        return 1;
    }
    const int format = m_column == 0 ? m_label_format : column_format(m_column);
    const uint32_t align = format == platform::LVCFMT_RIGHT    ? platform::ES_RIGHT
                           : format == platform::LVCFMT_CENTER ? platform::ES_CENTER
                                                               : platform::ES_LEFT;
    if (!m_edit.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL | align, rect, this,
                       CGridEdit::kId))
        return 0;
    m_edit.SendMessage(platform::EM_SETMARGINS, platform::EC_LEFTMARGIN | platform::EC_RIGHTMARGIN,
                       platform::MAKELPARAM(0, 4));
    m_edit_row = edit_row;
    m_edit_column = m_column;
    if (font != nullptr)
        m_edit.SetFont(font);
    m_edit.SetFocus();
    // Without text the editor opens empty, so a character typed on a cell replaces its content
    // instead of adding to it.
    if (with_text)
    {
        m_edit.SetWindowText(info.text);
        if (point != nullptr)
        {
            // The click is replayed in the editor's own coordinates so that the caret lands under
            // the mouse: in a cell starting at 100 the editor starts at 106, and a click at 130
            // becomes 24. The button-up keeps the editor from going on selecting.
            const int x = point->x - rect.left, y = point->y - rect.top;
            m_edit.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MAKELPARAM(x, y));
            m_edit.SendMessage(platform::WM_LBUTTONUP, 0, platform::MAKELPARAM(x, y));
        }
        else
        {
            m_edit.SetSel(0, -1);
            m_edit.SendMessage(platform::EM_SCROLLCARET);
        }
    }
    return 1;
}

int CORVAGridCtrl::end_edit(bool cancel, bool keep_focus)
{
    // Returns 0 only when the parent refuses and the editor stays open. The depth guards against
    // re-entry: notifying the parent, destroying the editor and moving the focus can each bring a
    // loss of focus back here.
    if (!is_editing() || m_end_depth != 0)
        return 1;
    m_end_depth = 1;
    std::wstring value;
    if (!cancel)
    {
        if (m_edit.m_hWnd != nullptr)
        {
            CStringW text;
            m_edit.GetWindowText(text);
            value = text.GetString();
        }
        else
        {
            platform::ui::SYSTEMTIME t{};
            // Without a valid time the value stays empty. The formats below are the ones
            // grid_parse_date reads, so a stored value can be edited again.
            if (m_date.GetTime(&t) == platform::GDT_VALID)
            {
                wchar_t buffer[32] = {};
                if (m_edit_type == 1)
                    platform::format_text(buffer, std::size(buffer), L"%04d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay,
                                  t.wHour, t.wMinute);
                else if (m_edit_type == 2)
                    platform::format_text(buffer, std::size(buffer), L"%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
                else
                    platform::format_text(buffer, std::size(buffer), L"%02d:%02d", t.wHour, t.wMinute);
                value = buffer;
            }
        }
    }
    const bool changed = !cancel && value != std::wstring(GetItemText(m_edit_row, m_edit_column).GetString());
    if (GetParent() != nullptr)
    {
        LV_GRID_DISPINFO info;
        info.item.mask = platform::LVIF_TEXT;
        info.item.iItem = m_edit_row;
        info.item.iSubItem = m_edit_column;
        // A null text tells the parent that the edit was cancelled or changed nothing.
        info.item.pszText = changed ? value.data() : nullptr;
        info.text = value.c_str();
        if (notify(info, platform::LVN_ENDLABELEDITW) != 0)
        {
            // The depth must drop before returning, or the editor left open could never be ended.
            // The cursor goes back to its cell.
            --m_end_depth;
            if (m_edit.m_hWnd != nullptr)
                m_edit.SetFocus();
            else
                m_date.SetFocus();
            focus_row(m_edit_row);
            select_column(m_edit_column);
            return 0;
        }
        // The parent may have corrected the text or named another row for the edited item, so both
        // are taken back before the cell is written.
        value = info.text.GetString();
        m_edit_row = info.item.iItem;
    }
    if (changed)
        SetItemText(m_edit_row, m_edit_column, value.c_str());
    // The depth is still raised here, so the loss of focus from destroying the editor is ignored.
    if (m_edit.m_hWnd != nullptr)
        m_edit.DestroyWindow();
    if (m_date.m_hWnd != nullptr)
        m_date.DestroyWindow();
    --m_end_depth;
    // A finished edit returns the focus to the grid unless the caller asked otherwise. After a
    // cancel it stays where the user put it, unless no window has it.
    if (!cancel && !keep_focus)
        SetFocus();
    else if (GetFocus() == nullptr)
        SetFocus();
    focus_row(m_edit_row);
    select_column(m_edit_column);
    // Ending with a value in the last row, even an unchanged one, adds an empty row to go on with.
    if (!cancel && m_auto_extend && !value.empty() && m_edit_row == GetItemCount() - 1)
        extend_row();
    Invalidate(false);
    return 1;
}

void CORVAGridCtrl::edit_up()
{
    // Remembered beforehand because end_edit may change m_edit_row on the parent's word.
    const int edited = m_edit_row;
    if (end_edit(false, false) != 0 && edited > 0)
        focus_row(edited - 1);
}

void CORVAGridCtrl::edit_down()
{
    const int edited = m_edit_row;
    // The count is taken after the edit has ended, so a row just added by extend_row is included:
    // Down from row 4 of 5 can land on the new row 5.
    if (end_edit(false, false) != 0 && edited + 1 < GetItemCount())
        focus_row(edited + 1);
}

void CORVAGridCtrl::edit_tab(bool back)
{
    // Past the last or before the first column select_column refuses, and the cursor stays on the
    // edited cell. The next cell is selected, not opened.
    if (end_edit(false, false) != 0)
        select_column(m_edit_column + (back ? -1 : 1));
}

void CORVAGridCtrl::on_editor_kill_focus()
{
    // The picker's message is posted and may arrive after its edit has ended.
    if (!is_editing())
        return;
    CWnd *focus = GetFocus();
    if (focus != nullptr && focus->m_hWnd == m_hWnd)
    {
        end_edit(false, false);
        return;
    }
    CWnd *parent = GetParent();
    if (focus != nullptr && parent != nullptr)
    {
        // Moving to the parent's default button keeps the input, since pressing it usually means
        // accepting the dialog. The answer holds the button's id in the low word and DC_HASDEFID
        // in the high word; the focus is left on the button.
        const auto answer = static_cast<uintptr_t>(parent->SendMessage(platform::DM_GETDEFID));
        const unsigned id = static_cast<unsigned>(focus->GetDlgCtrlID()) & 0xFFFF;
        if (platform::HIWORD(answer) == platform::DC_HASDEFID && platform::LOWORD(answer) == id)
        {
            end_edit(false, true);
            return;
        }
    }
    // Focus anywhere else, or nowhere, discards the input.
    end_edit(true, false);
}

void CORVAGridCtrl::delete_row()
{
    if (m_read_only || GetParent() == nullptr)
        return;
    const int focused = row();
    if (focused < 0)
        return;
    LV_GRID_DISPINFO info;
    info.item.mask = 0;
    info.item.iItem = focused;
    info.item.iSubItem = 0;
    info.item.pszText = nullptr;
    // Here a nonzero answer allows the deletion, the reverse of end_edit, so a parent that does
    // not handle it keeps its row. It can tell the two apart by the mask: 0 here, LVIF_TEXT at the
    // end of an edit.
    if (notify(info, platform::LVN_ENDLABELEDITW) == 0 || !DeleteItem(focused))
        return;
    const int count = GetItemCount();
    // The next row moves up into the same index and takes the focus. After the last row goes,
    // either a new empty row or the one above takes it; with 5 rows, deleting row 4 leads to row
    // 3.
    if (focused >= count)
    {
        if (m_auto_extend)
            focus_row(extend_row());
        else if (count > 0)
            focus_row(count - 1);
    }
    else
        focus_row(focused);
}

// ---- messages ----

bool CORVAGridCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_MEASUREITEM)
    {
        auto *measure = reinterpret_cast<platform::ui::MEASUREITEMSTRUCT *>(lparam);
        // Sixteen pixels at 96 dpi, scaled in whole numbers: 144 dpi gives 147 * 16 / 96 = 24.
        if (measure != nullptr)
            measure->itemHeight = static_cast<unsigned>((m_dpi + 3) * 16 / 96);
        if (result != nullptr)
            *result = 1;
        return true;
    }
    if (message == platform::WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<platform::ui::DRAWITEMSTRUCT *>(lparam));
        if (result != nullptr)
            *result = 1;
        return true;
    }
    if (message == platform::WM_NOTIFY)
    {
        auto *header = reinterpret_cast<NMHDR *>(lparam);
        if (header != nullptr && header->hwndFrom == m_hWnd && header->code == platform::LVN_KEYDOWN)
        {
            const auto *key = reinterpret_cast<platform::ui::NMLVKEYDOWN *>(lparam);
            // The notification is taken for other keys too. Moves past the first or last column
            // are left to select_column to refuse.
            const bool shift = grid_key_held(platform::VK_SHIFT);
            switch (key->wVKey)
            {
            case platform::VK_TAB:
                select_column(m_column + (shift ? -1 : 1));
                break;
            case platform::VK_LEFT:
                select_column(m_column - 1);
                break;
            case platform::VK_RIGHT:
                select_column(m_column + 1);
                break;
            case platform::VK_DELETE:
                delete_row();
                break;
            case platform::VK_F2:
                start_edit(true, nullptr);
                break;
            default:
                break;
            }
            if (result != nullptr)
                *result = 0;
            return true;
        }
        if (header != nullptr && header->hwndFrom == m_hWnd && header->code == platform::LVN_ITEMCHANGED)
        {
            const auto *change = reinterpret_cast<platform::ui::NMLISTVIEW *>(lparam);
            // A move also reports the row that loses the focus; just the gain counts.
            if ((change->uNewState & platform::LVIS_FOCUSED) != 0 && (change->uOldState & platform::LVIS_FOCUSED) == 0)
                on_change_row(change->iItem);
            // The parent hears it too.
            return false;
        }
    }
    (void)wparam;
    return CListCtrl::OnChildNotify(message, wparam, lparam, result);
}

bool CORVAGridCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_PAINT: {
        // Colours and column width must be settled before the rows are drawn with them.
        init_sys_colors();
        // The rows may have brought the bar up or taken it away since the last size.
        if (m_auto_sizing)
            do_auto_sizing(sizing_width());
        {
            // Rows are painted whole; below them lies the window colour.
            CClientDC dc(this);
            CRect client;
            GetClientRect(&client);
            if (dc.GetSafeHdc() != nullptr)
                dc.FillSolidRect(&client, m_colors[kWindow]);
        }
        // The rows go over the background just filled, so this has to come after it; the inner
        // block has released its context by now.
        answer = Default();
        break;
    }
    case platform::WM_LBUTTONDOWN: {
        // Taking the focus first ends an open text edit, which may add or move rows, so the hit
        // test must follow it. A click on the current cell opens the editor; any other cell just
        // gets the cursor.
        SetFocus();
        const POINT p{platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam)};
        int hit_row = -1, hit_column = -1;
        if (point_item(p, hit_row, hit_column) >= 0)
        {
            if (hit_row == row() && hit_column == m_column)
                start_edit(true, &p);
            else
            {
                focus_row(hit_row);
                select_column(hit_column);
            }
        }
        break;
    }
    case platform::WM_CHAR:
        // Posted so that the new text editor handles the character as its own input. When the
        // parent chose the picker, m_edit has no window and the character is dropped.
        if (wparam != L'\t' && start_edit(false, nullptr) != 0 && m_edit.m_hWnd != nullptr)
            m_edit.PostMessage(platform::WM_CHAR, wparam, lparam);
        break;
    case platform::WM_SIZE: {
        // The list handles its new size first, so that sizing_width sees the resulting client area
        // and scroll bar.
        answer = Default();
        if (m_auto_sizing)
            do_auto_sizing(sizing_width());
        break;
    }
    case platform::WM_GETDLGCODE:
        // Without this a dialog would use Tab to leave the grid, and it could not move the cell
        // cursor.
        answer = Default() | platform::DLGC_WANTTAB;
        break;
    case platform::WM_COMMAND:
        if (platform::LOWORD(wparam) == CGridEdit::kId && platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
        {
            on_editor_kill_focus();
            break;
        }
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lparam);
        if (header != nullptr && header->idFrom == CGridDateTimeCtrl::kId && header->code == platform::NM_KILLFOCUS)
        {
            // Put off until the picker has finished its own focus change, because ending the edit
            // destroys it.
            PostMessage(kDateTimeKillFocus);
            break;
        }
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    }
    case kDateTimeKillFocus:
        on_editor_kill_focus();
        break;
    default:
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
