// Report list views.
#include <platform/ui/controls.h>

#include "control_helpers.h"

#include <platform/ui/dc.h>

#include <algorithm>

namespace platform::ui
{
namespace
{
bool listview_text_is_callback(const wchar_t *text)
{
    return text == LPSTR_TEXTCALLBACKW;
}

// Callback texts are kept as this marker: a cell whose text the parent gives.
const std::wstring &listview_callback_marker()
{
    static const std::wstring marker(1, L'\xFFFF');
    return marker;
}

// One notch of the wheel.
constexpr int wheel_delta = 120;
} // namespace

bool listview_model::owner_data(window_table &table) const
{
    return (table.style(m_window) & LVS_OWNERDATA) != 0;
}

int listview_model::count() const noexcept
{
    return m_rows.empty() && m_owner_count > 0 ? m_owner_count : static_cast<int>(m_rows.size());
}

unsigned listview_model::state(int item) const
{
    if (item < 0)
        return 0;
    if (!m_owner_states.empty() || m_owner_count > 0)
        return static_cast<size_t>(item) < m_owner_states.size() ? m_owner_states[static_cast<size_t>(item)] : 0;
    return static_cast<size_t>(item) < m_rows.size() ? m_rows[static_cast<size_t>(item)].state : 0;
}

LPARAM listview_model::data(int item) const
{
    return item >= 0 && static_cast<size_t>(item) < m_rows.size() ? m_rows[static_cast<size_t>(item)].data : 0;
}

LRESULT listview_model::notify_item(window_table &, unsigned code, int item, int sub_item, unsigned new_state,
                                    unsigned old_state, unsigned changed)
{
    NMLISTVIEW n;
    n.iItem = item;
    n.iSubItem = sub_item;
    n.uNewState = new_state;
    n.uOldState = old_state;
    n.uChanged = changed;
    n.lParam = data(item);
    return send_notify(m_window, n.hdr, code);
}

std::wstring listview_model::text(window_table &table, int item, int sub_item)
{
    if (item < 0 || item >= count() || sub_item < 0)
        return {};
    bool ask = owner_data(table);
    std::wstring stored;
    if (!ask)
    {
        const row &r = m_rows[static_cast<size_t>(item)];
        if (static_cast<size_t>(sub_item) < r.texts.size())
            stored = r.texts[static_cast<size_t>(sub_item)];
        ask = stored == listview_callback_marker();
    }
    if (!ask)
        return stored;
    wchar_t buffer[1024] = {};
    NMLVDISPINFOW info;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = sub_item;
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(std::size(buffer));
    info.item.lParam = data(item);
    send_notify(m_window, info.hdr, LVN_GETDISPINFOW);
    if (info.item.pszText == nullptr || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return {};
    // The parent may point at a text of its own in place of filling the buffer.
    const wchar_t *given = info.item.pszText;
    size_t n = 0;
    const size_t cap = given == buffer ? std::size(buffer) - 1 : 0x7FFFFFFF;
    while (n < cap && given[n] != L'\0')
        ++n;
    return std::wstring(given, n);
}

void listview_model::record(change::kind what, int index)
{
    if (what == change::kind::reset)
        m_changes.restart();
    m_changes.add(change{what, index}, static_cast<size_t>(std::max(count(), 0)));
}

bool listview_model::take_changes(std::vector<change> &out)
{
    return m_changes.take(out);
}

bool listview_model::change_state(window_table &table, int item, unsigned new_bits, unsigned mask)
{
    const unsigned old_state = state(item);
    const unsigned next = (old_state & ~mask) | (new_bits & mask);
    if (next == old_state)
        return true;
    if (!owner_data(table) && notify_item(table, LVN_ITEMCHANGING, item, 0, next, old_state, LVIF_STATE) != 0)
        return false;
    if (owner_data(table))
    {
        if (m_owner_states.size() < static_cast<size_t>(m_owner_count))
            m_owner_states.resize(static_cast<size_t>(m_owner_count), 0);
        m_owner_states[static_cast<size_t>(item)] = next;
    }
    else
        m_rows[static_cast<size_t>(item)].state = next;
    record(change::kind::edited, item);
    // One selected item at most in a single-selection list, and one focused item always.
    if ((next & LVIS_SELECTED) != 0 && (table.style(m_window) & LVS_SINGLESEL) != 0)
        for (int other = 0; other < count(); ++other)
            if (other != item && (state(other) & LVIS_SELECTED) != 0)
                change_state(table, other, 0, LVIS_SELECTED);
    if ((next & LVIS_FOCUSED) != 0 && (old_state & LVIS_FOCUSED) == 0)
        for (int other = 0; other < count(); ++other)
            if (other != item && (state(other) & LVIS_FOCUSED) != 0)
                change_state(table, other, 0, LVIS_FOCUSED);
    notify_item(table, LVN_ITEMCHANGED, item, 0, next, old_state, LVIF_STATE);
    table.invalidate(m_window);
    return true;
}

void listview_model::click(window_table &table, int item, bool double_click)
{
    if (item < 0 || item >= count() || !table.is_enabled(m_window))
        return;
    table.set_focus(m_window);
    const bool add = table.get_key_state(VK_CONTROL) < 0 && (table.style(m_window) & LVS_SINGLESEL) == 0;
    if (!add)
        for (int other = 0; other < count(); ++other)
            if (other != item && (state(other) & LVIS_SELECTED) != 0)
                change_state(table, other, 0, LVIS_SELECTED);
    const unsigned selected = add ? (state(item) & LVIS_SELECTED) ^ LVIS_SELECTED : LVIS_SELECTED;
    change_state(table, item, selected | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_selection_mark = item;
    NMHDR click;
    send_notify(m_window, click, NM_CLICK);
    if (double_click)
    {
        NMHDR twice;
        send_notify(m_window, twice, NM_DBLCLK);
        notify_item(table, LVN_ITEMACTIVATE, item, 0, state(item), state(item), 0);
    }
}

void listview_model::click_column(window_table &table, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
        return;
    notify_item(table, LVN_COLUMNCLICK, -1, column, 0, 0, 0);
}

void listview_model::toggle_check(window_table &table, int item)
{
    if ((m_extended & LVS_EX_CHECKBOXES) == 0 || item < 0 || item >= count())
        return;
    const unsigned checked = state_image_index(state(item)) == 2 ? 1u : 2u;
    change_state(table, item, INDEXTOSTATEIMAGEMASK(checked), LVIS_STATEIMAGEMASK);
}

void listview_model::measure_rows(window_table &table)
{
    if ((table.style(m_window) & LVS_OWNERDRAWFIXED) == 0)
        return;
    const HWND parent = table.parent(m_window);
    if (parent == nullptr)
        return;
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_LISTVIEW;
    measure.CtlID = static_cast<unsigned>(table.id(m_window));
    measure.itemHeight = static_cast<unsigned>(m_row_height);
    table.send(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    if (measure.itemHeight > 0 && measure.itemHeight < 256)
        m_row_height = static_cast<int>(measure.itemHeight);
}

void listview_model::draw_rows(window_table &table, WPARAM dc_handle)
{
    const HWND parent = table.parent(m_window);
    if (parent == nullptr)
        return;
    CDC own;
    CDC *dc = dc_handle != 0 ? CDC::FromHandle(reinterpret_cast<HDC>(dc_handle)) : nullptr;
    if (dc == nullptr && own.CreateWindowDC(m_window))
        dc = &own;
    if (dc == nullptr)
        return;
    RECT client{0, 0, 0, 0};
    table.client_rect(m_window, client);
    int width = 0;
    for (const column &c : m_columns)
        width += c.width;
    for (int i = m_top; i < count(); ++i)
    {
        const int top = header_height + (i - m_top) * m_row_height;
        if (top >= client.bottom)
            break;
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_LISTVIEW;
        item.CtlID = static_cast<unsigned>(table.id(m_window));
        item.itemID = static_cast<unsigned>(i);
        item.itemAction = ODA_DRAWENTIRE;
        const unsigned s = state(i);
        item.itemState = ((s & LVIS_SELECTED) != 0 ? ODS_SELECTED : 0) |
                         ((s & LVIS_FOCUSED) != 0 && table.get_focus() == m_window ? ODS_FOCUS : 0) |
                         (table.is_enabled(m_window) ? 0 : ODS_DISABLED);
        item.hwndItem = m_window;
        item.hDC = dc->GetSafeHdc();
        item.rcItem = RECT{0, top, width, top + m_row_height};
        item.itemData = static_cast<UINT_PTR>(data(i));
        table.send(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    draw_header(table, *dc, client);
}

// The header row of a report list, as the platform's header control shows it over the rows: the
// column titles on the button face, a line at each column's end and along the bottom. It stays
// at the top whatever row is shown first.
void listview_model::draw_header(window_table &table, CDC &dc, const RECT &client)
{
    const uint32_t style = table.style(m_window);
    if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER) != 0)
        return;
    const COLORREF shadow = table.sys_color(COLOR_BTNSHADOW);
    const int width = client.right - client.left;
    dc.FillSolidRect(client.left, client.top, width, header_height, table.sys_color(COLOR_BTNFACE));
    // The window table keeps a font as the platform's untyped handle.
    const platform::HFONT font = table.stored_font(m_window);
    CGdiObject *old_font = font != nullptr ? dc.SelectObject(CGdiObject::FromHandle(static_cast<HGDIOBJ>(font)))
                                           : dc.SelectStockObject(DEFAULT_GUI_FONT);
    const int old_mode = dc.SetBkMode(TRANSPARENT);
    const COLORREF old_text = dc.SetTextColor(table.sys_color(COLOR_BTNTEXT));
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER, DT_LEFT};
    int left = client.left;
    for (const column &c : m_columns)
    {
        RECT title{left + 6, client.top, left + c.width - 6, client.top + header_height - 1};
        if (title.right > title.left && !c.text.empty())
            dc.DrawText(c.text, &title,
                        kAlign[c.format & 3] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += c.width;
        dc.FillSolidRect(left - 1, client.top + 4, 1, header_height - 8, shadow);
    }
    dc.FillSolidRect(client.left, client.top + header_height - 1, width, 1, shadow);
    dc.SetTextColor(old_text);
    dc.SetBkMode(old_mode);
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}

int listview_model::page_rows(window_table &table) const
{
    RECT client{0, 0, 0, 0};
    table.client_rect(m_window, client);
    return std::max(1, (static_cast<int>(client.bottom) - header_height) / std::max(m_row_height, 1));
}

void listview_model::set_top(window_table &table, int top)
{
    const int last = std::max(count() - page_rows(table), 0);
    top = std::clamp(top, 0, last);
    if (top != m_top)
    {
        m_top = top;
        table.invalidate(m_window);
    }
    sync_scroll_bar(table);
}

void listview_model::sync_scroll_bar(window_table &table)
{
    const int page = page_rows(table);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(count() - 1, 0);
    info.nPage = static_cast<unsigned>(page);
    info.nPos = m_top;
    SCROLLINFO shown;
    shown.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    table.get_scroll_info(m_window, SB_VERT, shown);
    const bool changed = shown.nMin != info.nMin || shown.nMax != info.nMax || shown.nPage != info.nPage ||
                         shown.nPos != info.nPos;
    if (changed)
        table.set_scroll_info(m_window, SB_VERT, info, false);
    // The bar is there while the rows do not all fit, as the platform's list puts it up itself.
    const uint32_t style = table.style(m_window);
    const uint32_t wanted = count() > page ? style | WS_VSCROLL : style & ~WS_VSCROLL;
    if (wanted != style)
        table.set_style(m_window, wanted);
    if (changed || wanted != style)
        table.invalidate(m_window);
}

void listview_model::scroll_message(window_table &table, unsigned code)
{
    const int page = page_rows(table);
    switch (code)
    {
    case SB_LINEUP:
        set_top(table, m_top - 1);
        break;
    case SB_LINEDOWN:
        set_top(table, m_top + 1);
        break;
    case SB_PAGEUP:
        set_top(table, m_top - page);
        break;
    case SB_PAGEDOWN:
        set_top(table, m_top + page);
        break;
    case SB_TOP:
        set_top(table, 0);
        break;
    case SB_BOTTOM:
        set_top(table, count());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The whole position of the thumb: the message's word holds only 16 bits of it.
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (table.get_scroll_info(m_window, SB_VERT, info))
            set_top(table, info.nTrackPos);
        break;
    }
    default:
        break;
    }
}

LRESULT listview_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    const auto index = static_cast<int>(static_cast<intptr_t>(wparam));
    switch (message)
    {
    case WM_CREATE:
    case WM_SIZE:
        measure_rows(table);
        set_top(table, m_top);
        return 0;
    case WM_PAINT:
        if ((table.style(window) & LVS_OWNERDRAWFIXED) != 0)
            draw_rows(table, wparam);
        table.validate(window);
        return 0;
    case LVM_INSERTCOLUMNW: {
        const auto *c = reinterpret_cast<const LVCOLUMNW *>(lparam);
        if (c == nullptr || index < 0)
            return -1;
        column col;
        if ((c->mask & LVCF_FMT) != 0)
            col.format = c->fmt;
        if ((c->mask & LVCF_WIDTH) != 0)
            col.width = c->cx;
        if ((c->mask & LVCF_TEXT) != 0 && c->pszText != nullptr)
            col.text = c->pszText;
        col.sub_item = (c->mask & LVCF_SUBITEM) != 0 ? c->iSubItem : index;
        const size_t at = std::min(static_cast<size_t>(index), m_columns.size());
        m_columns.insert(m_columns.begin() + static_cast<ptrdiff_t>(at), std::move(col));
        record(change::kind::reset);
        table.invalidate(window);
        return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN:
        if (index < 0 || static_cast<size_t>(index) >= m_columns.size())
            return 0;
        m_columns.erase(m_columns.begin() + index);
        record(change::kind::reset);
        table.invalidate(window);
        return 1;
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW: {
        auto *c = reinterpret_cast<LVCOLUMNW *>(lparam);
        if (c == nullptr || index < 0 || static_cast<size_t>(index) >= m_columns.size())
            return 0;
        column &col = m_columns[static_cast<size_t>(index)];
        if (message == LVM_GETCOLUMNW)
        {
            if ((c->mask & LVCF_FMT) != 0)
                c->fmt = col.format;
            if ((c->mask & LVCF_WIDTH) != 0)
                c->cx = col.width;
            if ((c->mask & LVCF_TEXT) != 0)
                detail::copy_to_buffer(col.text, c->pszText, c->cchTextMax);
            if ((c->mask & LVCF_SUBITEM) != 0)
                c->iSubItem = col.sub_item;
            return 1;
        }
        if ((c->mask & LVCF_FMT) != 0)
            col.format = c->fmt;
        if ((c->mask & LVCF_WIDTH) != 0)
            col.width = c->cx;
        if ((c->mask & LVCF_TEXT) != 0)
            col.text = c->pszText != nullptr ? c->pszText : L"";
        if ((c->mask & LVCF_SUBITEM) != 0)
            col.sub_item = c->iSubItem;
        table.invalidate(window);
        return 1;
    }
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && static_cast<size_t>(index) < m_columns.size() ? m_columns[static_cast<size_t>(index)].width : 0;
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || static_cast<size_t>(index) >= m_columns.size())
            return 0;
        m_columns[static_cast<size_t>(index)].width = static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam))));
        table.invalidate(window);
        return 1;
    case LVM_SETITEMCOUNT:
        if (!owner_data(table))
            return 1;
        m_owner_count = std::max(index, 0);
        m_owner_states.resize(static_cast<size_t>(m_owner_count), 0);
        record(change::kind::reset);
        set_top(table, m_top);
        table.invalidate(window);
        return 1;
    case LVM_GETITEMCOUNT:
        return count();
    case LVM_INSERTITEMW: {
        const auto *item = reinterpret_cast<const LVITEMW *>(lparam);
        if (item == nullptr || owner_data(table) || item->iSubItem != 0)
            return -1;
        row r;
        r.texts.resize(1);
        if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr)
            r.texts[0] = listview_text_is_callback(item->pszText) ? listview_callback_marker() : item->pszText;
        if ((item->mask & LVIF_IMAGE) != 0)
            r.image = item->iImage;
        if ((item->mask & LVIF_PARAM) != 0)
            r.data = item->lParam;
        if ((item->mask & LVIF_STATE) != 0)
            r.state = item->state & item->stateMask;
        if ((item->mask & LVIF_INDENT) != 0)
            r.indent = item->iIndent;
        // With check boxes a new item starts unchecked.
        if ((m_extended & LVS_EX_CHECKBOXES) != 0 && state_image_index(r.state) == 0)
            r.state |= INDEXTOSTATEIMAGEMASK(1);
        const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(item->iItem, 0)), 0, m_rows.size());
        m_rows.insert(m_rows.begin() + static_cast<ptrdiff_t>(at), std::move(r));
        if (m_selection_mark >= static_cast<int>(at))
            ++m_selection_mark;
        record(change::kind::inserted, static_cast<int>(at));
        notify_item(table, LVN_INSERTITEM, static_cast<int>(at), 0, 0, 0, 0);
        sync_scroll_bar(table);
        table.invalidate(window);
        return static_cast<LRESULT>(at);
    }
    case LVM_DELETEITEM:
        if (owner_data(table))
        {
            if (index < 0 || index >= m_owner_count)
                return 0;
            notify_item(table, LVN_DELETEITEM, index, 0, 0, 0, 0);
            --m_owner_count;
            m_owner_states.erase(m_owner_states.begin() + index);
            record(change::kind::removed, index);
            set_top(table, m_top);
            return 1;
        }
        if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
            return 0;
        notify_item(table, LVN_DELETEITEM, index, 0, 0, 0, 0);
        m_rows.erase(m_rows.begin() + index);
        record(change::kind::removed, index);
        if (m_selection_mark == index)
            m_selection_mark = -1;
        else if (m_selection_mark > index)
            --m_selection_mark;
        set_top(table, m_top);
        table.invalidate(window);
        return 1;
    case LVM_DELETEALLITEMS: {
        // A parent that answers LVN_DELETEALLITEMS with true wants no LVN_DELETEITEM for each.
        const bool quiet = notify_item(table, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) != 0;
        if (!quiet)
            for (int i = count() - 1; i >= 0; --i)
                notify_item(table, LVN_DELETEITEM, i, 0, 0, 0, 0);
        m_rows.clear();
        m_owner_states.clear();
        m_owner_count = 0;
        m_selection_mark = -1;
        record(change::kind::reset);
        set_top(table, 0);
        table.invalidate(window);
        return 1;
    }
    case LVM_GETITEMW: {
        auto *item = reinterpret_cast<LVITEMW *>(lparam);
        if (item == nullptr || item->iItem < 0 || item->iItem >= count())
            return 0;
        if ((item->mask & LVIF_TEXT) != 0)
            detail::copy_to_buffer(text(table, item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
        if ((item->mask & LVIF_STATE) != 0)
            item->state = state(item->iItem) & item->stateMask;
        if (!owner_data(table))
        {
            const row &r = m_rows[static_cast<size_t>(item->iItem)];
            if ((item->mask & LVIF_IMAGE) != 0)
                item->iImage = r.image;
            if ((item->mask & LVIF_PARAM) != 0)
                item->lParam = r.data;
            if ((item->mask & LVIF_INDENT) != 0)
                item->iIndent = r.indent;
        }
        return 1;
    }
    case LVM_SETITEMW: {
        const auto *item = reinterpret_cast<const LVITEMW *>(lparam);
        if (item == nullptr || item->iItem < 0 || item->iItem >= count() || item->iSubItem < 0)
            return 0;
        if ((item->mask & LVIF_STATE) != 0 && !change_state(table, item->iItem, item->state, item->stateMask))
            return 0;
        if (owner_data(table))
            return 1;
        row &r = m_rows[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) != 0)
        {
            if (r.texts.size() <= static_cast<size_t>(item->iSubItem))
                r.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
            r.texts[static_cast<size_t>(item->iSubItem)] =
                item->pszText == nullptr ? L"" : (listview_text_is_callback(item->pszText) ? listview_callback_marker() : item->pszText);
        }
        if ((item->mask & LVIF_IMAGE) != 0 && item->iSubItem == 0)
            r.image = item->iImage;
        if ((item->mask & LVIF_PARAM) != 0 && item->iSubItem == 0)
            r.data = item->lParam;
        if ((item->mask & LVIF_INDENT) != 0 && item->iSubItem == 0)
            r.indent = item->iIndent;
        record(change::kind::edited, item->iItem);
        table.invalidate(window);
        return 1;
    }
    case LVM_GETITEMTEXTW: {
        auto *item = reinterpret_cast<LVITEMW *>(lparam);
        if (item == nullptr)
            return 0;
        const std::wstring t = text(table, index, item->iSubItem);
        detail::copy_to_buffer(t, item->pszText, item->cchTextMax);
        return static_cast<LRESULT>(std::min(t.size(), item->cchTextMax > 0 ? static_cast<size_t>(item->cchTextMax) - 1 : 0));
    }
    case LVM_SETITEMTEXTW: {
        auto *item = reinterpret_cast<LVITEMW *>(lparam);
        if (item == nullptr || owner_data(table))
            return 0;
        LVITEMW set = *item;
        set.mask = LVIF_TEXT;
        set.iItem = index;
        return handle(table, window, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
    }
    case LVM_SETITEMSTATE: {
        const auto *item = reinterpret_cast<const LVITEMW *>(lparam);
        if (item == nullptr)
            return 0;
        if (index == -1)
        {
            for (int i = 0; i < count(); ++i)
                change_state(table, i, item->state, item->stateMask);
            return 1;
        }
        if (index < 0 || index >= count())
            return 0;
        return change_state(table, index, item->state, item->stateMask) ? 1 : 0;
    }
    case LVM_GETITEMSTATE:
        return static_cast<LRESULT>(state(index) & static_cast<unsigned>(lparam));
    case LVM_GETNEXTITEM: {
        const unsigned flags = static_cast<unsigned>(lparam) & 0xFFFF;
        const unsigned wanted = ((flags & LVNI_SELECTED) != 0 ? LVIS_SELECTED : 0) | ((flags & LVNI_FOCUSED) != 0 ? LVIS_FOCUSED : 0);
        for (int i = std::max(index + 1, 0); i < count(); ++i)
            if ((state(i) & wanted) == wanted)
                return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (int i = 0; i < count(); ++i)
            if ((state(i) & LVIS_SELECTED) != 0)
                ++n;
        return n;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const uint32_t previous = m_extended;
        const auto mask = wparam == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(wparam);
        m_extended = (m_extended & ~mask) | (static_cast<uint32_t>(lparam) & mask);
        if ((m_extended & LVS_EX_CHECKBOXES) != 0 && (previous & LVS_EX_CHECKBOXES) == 0)
            for (row &r : m_rows)
                if (state_image_index(r.state) == 0)
                    r.state |= INDEXTOSTATEIMAGEMASK(1);
        if ((m_extended ^ previous) != 0)
            record(change::kind::reset);
        table.invalidate(window);
        return static_cast<LRESULT>(previous);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(m_extended);
    case LVM_FINDITEMW: {
        const auto *find = reinterpret_cast<const LVFINDINFOW *>(lparam);
        if (find == nullptr || owner_data(table))
            return -1;
        for (int i = std::max(index + 1, 0); i < count(); ++i)
        {
            if ((find->flags & LVFI_PARAM) != 0 && m_rows[static_cast<size_t>(i)].data == find->lParam)
                return i;
            if ((find->flags & LVFI_STRING) != 0 && find->psz != nullptr && text(table, i, 0) == find->psz)
                return i;
        }
        return -1;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto *r = reinterpret_cast<RECT *>(lparam);
        if (r == nullptr || index < 0 || index >= count())
            return 0;
        const int top = header_height + (index - m_top) * m_row_height;
        int left = 0, right = 0;
        for (const column &c : m_columns)
            right += c.width;
        if (message == LVM_GETSUBITEMRECT && r->top > 0)
        {
            const auto sub = static_cast<size_t>(r->top);
            if (sub >= m_columns.size())
                return 0;
            for (size_t i = 0; i < sub; ++i)
                left += m_columns[i].width;
            right = left + m_columns[sub].width;
        }
        if (message == LVM_GETITEMRECT && r->left == LVIR_LABEL && !m_columns.empty())
            right = m_columns[0].width;
        *r = RECT{left, top, right, top + m_row_height};
        return 1;
    }
    case LVM_ENSUREVISIBLE: {
        if (index < 0 || index >= count())
            return 0;
        const int rows = page_rows(table);
        if (index < m_top)
            set_top(table, index);
        else if (index >= m_top + rows)
            set_top(table, index - rows + 1);
        return 1;
    }
    case LVM_REDRAWITEMS: {
        // The parent's own rows (owner data, text callbacks) changed: those rows are shown again.
        const int first = std::max(index, 0);
        const int last = std::min(static_cast<int>(lparam), count() - 1);
        if (last - first > 64)
            record(change::kind::reset);
        else
            for (int i = first; i <= last; ++i)
                record(change::kind::edited, i);
        table.invalidate(window);
        return 1;
    }
    case LVM_GETSELECTIONMARK:
        return m_selection_mark;
    case LVM_SETSELECTIONMARK: {
        const int previous = m_selection_mark;
        m_selection_mark = static_cast<int>(lparam);
        return previous;
    }
    case LVM_GETHEADER:
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // The mouse as the platform's list takes it: the check box toggles, an item is clicked,
        // the header's columns are clicked.
        LVHITTESTINFO hit;
        hit.pt = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        handle(table, window, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // LVHT_ABOVE shares its bit with the state icon: only a miss is above.
        if (hit.iItem < 0 && hit.flags == LVHT_ABOVE && (table.style(window) & LVS_NOCOLUMNHEADER) == 0 &&
            message == WM_LBUTTONDOWN)
        {
            int left = 0;
            for (size_t i = 0; i < m_columns.size(); ++i)
            {
                if (hit.pt.x >= left && hit.pt.x < left + m_columns[i].width)
                    click_column(table, static_cast<int>(i));
                left += m_columns[i].width;
            }
            return 0;
        }
        if (hit.iItem < 0)
        {
            table.set_focus(window);
            return 0;
        }
        if (hit.flags == LVHT_ONITEMSTATEICON && message == WM_LBUTTONDOWN)
        {
            toggle_check(table, hit.iItem);
            return 0;
        }
        if (message == WM_RBUTTONDOWN)
        {
            if ((state(hit.iItem) & LVIS_SELECTED) == 0)
                click(table, hit.iItem);
            NMHDR right;
            send_notify(window, right, NM_RCLICK);
            return 0;
        }
        click(table, hit.iItem, message == WM_LBUTTONDBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        const int key = static_cast<int>(wparam);
        // The owner hears the key first, as the platform's list tells it.
        NMLVKEYDOWN down;
        down.wVKey = static_cast<uint16_t>(key);
        down.flags = static_cast<unsigned>(static_cast<uintptr_t>(lparam) >> 16);
        send_notify(window, down.hdr, LVN_KEYDOWN);
        const int current = static_cast<int>(handle(table, window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (key == VK_SPACE && current >= 0)
            toggle_check(table, current);
        else if ((key == VK_DOWN || key == VK_UP || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
                  key == VK_NEXT) &&
                 count() > 0)
        {
            // The page keys go to the last (first) row on show, and a page on from there.
            const int page = page_rows(table), bottom = m_top + page - 1;
            int next = 0;
            if (key == VK_HOME || key == VK_END)
                next = key == VK_HOME ? 0 : count() - 1;
            else if (key == VK_NEXT)
                next = current < bottom ? bottom : current + page - 1;
            else if (key == VK_PRIOR)
                next = current > m_top ? m_top : current - (page - 1);
            else
                next = current + (key == VK_DOWN ? 1 : -1);
            next = std::clamp(next, 0, count() - 1);
            for (int other = 0; other < count(); ++other)
                if (other != next && (state(other) & LVIS_SELECTED) != 0)
                    change_state(table, other, 0, LVIS_SELECTED);
            change_state(table, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            handle(table, window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(next), 0);
        }
        return 0;
    }
    case LVM_SETIMAGELIST: {
        const size_t which = std::min<size_t>(wparam, 2);
        const intptr_t previous = m_image_lists[which];
        m_image_lists[which] = lparam;
        return previous;
    }
    case LVM_GETIMAGELIST:
        return m_image_lists[std::min<size_t>(wparam, 2)];
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR:
        m_colours[message == LVM_SETBKCOLOR ? 0 : message == LVM_SETTEXTCOLOR ? 1 : 2] = static_cast<COLORREF>(lparam);
        table.invalidate(window);
        return 1;
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(m_colours[message == LVM_GETBKCOLOR ? 0 : message == LVM_GETTEXTCOLOR ? 1 : 2]);
    case LVM_GETTOPINDEX:
        return m_top;
    case LVM_GETCOUNTPERPAGE: {
        RECT client;
        table.client_rect(window, client);
        return std::max(0, (static_cast<int>(client.bottom) - header_height) / m_row_height);
    }
    case LVM_SCROLL:
        set_top(table, m_top + static_cast<int>(lparam) / m_row_height);
        return 1;
    case WM_VSCROLL:
        // The list's own bar (a scroll-bar control's messages are its parent's).
        if (lparam == 0)
            scroll_message(table, LOWORD(wparam));
        return 0;
    case WM_MOUSEWHEEL: {
        // Three rows a notch, as the platform's lists scroll; small turns add up to a notch.
        m_wheel_rest += static_cast<int16_t>(HIWORD(wparam));
        const int notches = m_wheel_rest / wheel_delta;
        m_wheel_rest -= notches * wheel_delta;
        if (notches != 0)
            set_top(table, m_top - notches * 3);
        return 0;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto *hit = reinterpret_cast<LVHITTESTINFO *>(lparam);
        if (hit == nullptr)
            return -1;
        hit->iItem = -1;
        hit->iSubItem = 0;
        RECT client;
        table.client_rect(window, client);
        int width = 0;
        for (const column &c : m_columns)
            width += c.width;
        if (hit->pt.y < header_height)
        {
            hit->flags = LVHT_ABOVE;
            return -1;
        }
        const int row = m_top + (hit->pt.y - header_height) / m_row_height;
        if (hit->pt.x < 0 || hit->pt.x >= width || row >= count())
        {
            hit->flags = row >= count() ? LVHT_NOWHERE : (hit->pt.x < 0 ? LVHT_TOLEFT : LVHT_TORIGHT);
            return -1;
        }
        hit->iItem = row;
        int left = 0;
        for (size_t i = 0; i < m_columns.size(); ++i)
        {
            if (hit->pt.x < left + m_columns[i].width)
            {
                hit->iSubItem = static_cast<int>(i);
                break;
            }
            left += m_columns[i].width;
        }
        // The check box, then the small icon, lie at the left of the first column.
        const int state_icon = (m_extended & LVS_EX_CHECKBOXES) != 0 ? 16 : 0;
        const int icon = m_image_lists[LVSIL_SMALL] != 0 ? 16 : 0;
        if (hit->pt.x < state_icon)
            hit->flags = LVHT_ONITEMSTATEICON;
        else if (hit->pt.x < state_icon + icon)
            hit->flags = LVHT_ONITEMICON;
        else
            hit->flags = LVHT_ONITEMLABEL;
        return row;
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lparam);
        if (compare == nullptr || owner_data(table))
            return 0;
        std::vector<size_t> order(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const auto sort_value = static_cast<LPARAM>(wparam);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (message == LVM_SORTITEMS)
                return compare(m_rows[a].data, m_rows[b].data, sort_value) < 0;
            return compare(static_cast<LPARAM>(a), static_cast<LPARAM>(b), sort_value) < 0;
        });
        std::vector<row> sorted;
        sorted.reserve(m_rows.size());
        for (size_t i : order)
            sorted.push_back(std::move(m_rows[i]));
        m_rows = std::move(sorted);
        record(change::kind::reset);
        table.invalidate(window);
        return 1;
    }
    case LVM_SETCOLUMNORDERARRAY: {
        const auto *order = reinterpret_cast<const int *>(lparam);
        if (order == nullptr || wparam != m_columns.size())
            return 0;
        m_order.assign(order, order + wparam);
        return 1;
    }
    case LVM_GETCOLUMNORDERARRAY: {
        auto *order = reinterpret_cast<int *>(lparam);
        if (order == nullptr)
            return 0;
        for (size_t i = 0; i < std::min<size_t>(wparam, m_columns.size()); ++i)
            order[i] = i < m_order.size() ? m_order[i] : static_cast<int>(i);
        return 1;
    }
    default: {
        LRESULT answer = 0;
        if (detail::common_control_focus(window, message, answer))
            return answer;
        return table.def_window_proc(window, message, wparam, lparam);
    }
    }
}
} // namespace platform::ui
