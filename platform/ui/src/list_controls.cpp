// List boxes and combo boxes.
#include <platform/ui/controls.h>
#include <platform/ui/dc.h>

#include <algorithm>
#include <cwctype>

namespace platform::ui
{
namespace
{
int list_compare_nocase(std::wstring_view a, std::wstring_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = std::towlower(a[i]);
        const auto y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool list_begins_nocase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && list_compare_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

const wchar_t *list_text_arg(LPARAM lparam)
{
    const auto *text = reinterpret_cast<const wchar_t *>(lparam);
    return text != nullptr ? text : L"";
}

LRESULT list_copy_text(const std::wstring &text, LPARAM buffer)
{
    if (buffer == 0)
        return LB_ERR;
    auto *out = reinterpret_cast<wchar_t *>(buffer);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = L'\0';
    return static_cast<LRESULT>(text.size());
}
} // namespace

int string_list::add(std::wstring text)
{
    if (!sorted)
    {
        items.push_back(item{std::move(text)});
        return static_cast<int>(items.size()) - 1;
    }
    auto at = std::upper_bound(items.begin(), items.end(), text,
                               [](const std::wstring &t, const item &i) { return list_compare_nocase(t, i.text) < 0; });
    const auto index = static_cast<int>(at - items.begin());
    items.insert(at, item{std::move(text)});
    return index;
}

int string_list::insert(int index, std::wstring text)
{
    if (index == -1)
        index = static_cast<int>(items.size());
    if (index < 0 || static_cast<size_t>(index) > items.size())
        return LB_ERR;
    items.insert(items.begin() + index, item{std::move(text)});
    return index;
}

bool string_list::remove(int index)
{
    if (!valid(index))
        return false;
    items.erase(items.begin() + index);
    return true;
}

int string_list::find(int start, std::wstring_view text, bool exact) const
{
    const auto n = static_cast<int>(items.size());
    if (n == 0)
        return LB_ERR;
    const int from = start < 0 || start >= n ? 0 : start + 1;
    for (int step = 0; step < n; ++step)
    {
        const int i = (from + step) % n;
        const bool hit = exact ? list_compare_nocase(items[static_cast<size_t>(i)].text, text) == 0
                               : list_begins_nocase(items[static_cast<size_t>(i)].text, text);
        if (hit)
            return i;
    }
    return LB_ERR;
}

bool listbox_model::multiple(window_table &table) const
{
    return (table.style(m_window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

void listbox_model::pick(window_table &table, int index, bool double_click)
{
    if (!m_list.valid(index) || !table.is_enabled(m_window))
        return;
    if (multiple(table))
        m_list.items[static_cast<size_t>(index)].selected = !m_list.items[static_cast<size_t>(index)].selected;
    m_current = index;
    m_caret = index;
    table.invalidate(m_window);
    const bool notify = (table.style(m_window) & LBS_NOTIFY) != 0;
    if (notify)
        send_command_notification(m_window, LBN_SELCHANGE);
    if (notify && double_click)
        send_command_notification(m_window, LBN_DBLCLK);
}

LRESULT listbox_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    const auto index = static_cast<int>(static_cast<intptr_t>(wparam));
    switch (message)
    {
    case WM_NCCREATE:
        m_list.sorted = (table.style(window) & LBS_SORT) != 0;
        return table.def_window_proc(window, message, wparam, lparam);
    case LB_ADDSTRING:
        table.invalidate(window);
        return m_list.add(list_text_arg(lparam));
    case LB_INSERTSTRING:
        table.invalidate(window);
        return m_list.insert(index, list_text_arg(lparam));
    case LB_DELETESTRING:
        if (!m_list.remove(index))
            return LB_ERR;
        if (m_current == index)
            m_current = -1;
        else if (m_current > index)
            --m_current;
        table.invalidate(window);
        return static_cast<LRESULT>(m_list.items.size());
    case LB_RESETCONTENT:
        m_list.items.clear();
        m_current = -1;
        m_top = 0;
        table.invalidate(window);
        return 0;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(m_list.items.size());
    case LB_GETTEXT:
        return m_list.valid(index) ? list_copy_text(m_list.items[static_cast<size_t>(index)].text, lparam) : LB_ERR;
    case LB_GETTEXTLEN:
        return m_list.valid(index) ? static_cast<LRESULT>(m_list.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETITEMDATA:
        return m_list.valid(index) ? m_list.items[static_cast<size_t>(index)].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!m_list.valid(index))
            return LB_ERR;
        m_list.items[static_cast<size_t>(index)].data = lparam;
        return 0;
    case LB_SETCURSEL:
        if (multiple(table))
            return LB_ERR;
        table.invalidate(window);
        if (!m_list.valid(index))
        {
            m_current = -1;
            return LB_ERR;
        }
        m_current = index;
        m_caret = index;
        return index;
    case LB_GETCURSEL:
        if (multiple(table))
            return m_caret < static_cast<int>(m_list.items.size()) ? m_caret : LB_ERR;
        return m_current;
    case LB_SETSEL: {
        if (!multiple(table))
            return LB_ERR;
        const auto which = static_cast<int>(lparam);
        if (which == -1)
        {
            for (auto &i : m_list.items)
                i.selected = wparam != 0;
            return 0;
        }
        if (!m_list.valid(which))
            return LB_ERR;
        m_list.items[static_cast<size_t>(which)].selected = wparam != 0;
        table.invalidate(window);
        return 0;
    }
    case LB_GETSEL:
        if (!m_list.valid(index))
            return LB_ERR;
        return multiple(table) ? (m_list.items[static_cast<size_t>(index)].selected ? 1 : 0) : (index == m_current ? 1 : 0);
    case LB_GETSELCOUNT:
        if (!multiple(table))
            return LB_ERR;
        return std::count_if(m_list.items.begin(), m_list.items.end(), [](const auto &i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!multiple(table))
            return LB_ERR;
        auto *out = reinterpret_cast<int *>(lparam);
        int n = 0;
        for (size_t i = 0; i < m_list.items.size() && n < index; ++i)
            if (m_list.items[i].selected)
                out[n++] = static_cast<int>(i);
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return m_list.find(index, list_text_arg(lparam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        const int found = m_list.find(index, list_text_arg(lparam), false);
        if (found != LB_ERR && !multiple(table))
            m_current = found;
        return found;
    }
    case LB_SETTOPINDEX:
        if (!m_list.valid(index) && index != 0)
            return LB_ERR;
        m_top = index;
        return 0;
    case LB_GETTOPINDEX:
        return m_top;
    case LB_SETCARETINDEX:
        if (!m_list.valid(index))
            return LB_ERR;
        m_caret = index;
        return 0;
    case LB_GETCARETINDEX:
        return m_caret;
    case LB_SETITEMHEIGHT:
        m_item_height = std::clamp(static_cast<int>(lparam & 0xFFFF), 1, 255);
        return 0;
    case LB_GETITEMHEIGHT:
        return m_item_height;
    case LB_GETITEMRECT: {
        if (!m_list.valid(index) || lparam == 0)
            return LB_ERR;
        RECT client;
        table.client_rect(window, client);
        auto *r = reinterpret_cast<RECT *>(lparam);
        *r = RECT{0, (index - m_top) * m_item_height, client.right, (index - m_top + 1) * m_item_height};
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int hit = m_top + GET_Y_LPARAM(lparam) / m_item_height;
        table.set_focus(window);
        pick(table, hit, message == WM_LBUTTONDBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        const int key = static_cast<int>(wparam);
        const int last = static_cast<int>(m_list.items.size()) - 1;
        if (last < 0 || multiple(table))
            return 0;
        int next = m_current;
        if (key == VK_DOWN)
            next = std::min(m_current + 1, last);
        else if (key == VK_UP)
            next = std::max(m_current - 1, 0);
        else if (key == VK_HOME)
            next = 0;
        else if (key == VK_END)
            next = last;
        if (next != m_current)
            pick(table, next);
        return 0;
    }
    case WM_SETFOCUS:
        if ((table.style(window) & LBS_NOTIFY) != 0)
            send_command_notification(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if ((table.style(window) & LBS_NOTIFY) != 0)
            send_command_notification(window, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

void combobox_model::select(window_table &table, int index)
{
    m_current = m_list.valid(index) ? index : -1;
    const std::wstring text = m_current >= 0 ? m_list.items[static_cast<size_t>(m_current)].text : std::wstring();
    if (m_edit != nullptr)
    {
        table.store_text(m_edit, text);
        table.send(m_edit, EM_SETSEL, 0, -1);
        table.invalidate(m_edit);
    }
    else
        table.store_text(m_window, text);
    table.invalidate(m_window);
}

void combobox_model::show_drop_down(window_table &table, bool show)
{
    if (show == m_dropped || !table.is_enabled(m_window))
        return;
    if (show)
        send_command_notification(m_window, CBN_DROPDOWN);
    m_dropped = show;
    if (!show)
        send_command_notification(m_window, CBN_CLOSEUP);
}

void combobox_model::pick(window_table &table, int index)
{
    if (!m_list.valid(index) || !table.is_enabled(m_window))
        return;
    show_drop_down(table, true);
    select(table, index);
    send_command_notification(m_window, CBN_SELCHANGE);
    m_dropped = false;
    send_command_notification(m_window, CBN_SELENDOK);
    send_command_notification(m_window, CBN_CLOSEUP);
}

LRESULT combobox_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    const auto index = static_cast<int>(static_cast<intptr_t>(wparam));
    const uint32_t kind = table.style(window) & 3;
    switch (message)
    {
    case WM_NCCREATE:
        m_list.sorted = (table.style(window) & CBS_SORT) != 0;
        return table.def_window_proc(window, message, wparam, lparam);
    case WM_CREATE:
        if (kind == CBS_DROPDOWN || kind == CBS_SIMPLE)
        {
            RECT r;
            table.client_rect(window, r);
            window_params params;
            params.class_name = EDIT_CLASS;
            params.style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL |
                         ((table.style(window) & CBS_AUTOHSCROLL) != 0 ? ES_AUTOHSCROLL : 0);
            params.rect = RECT{0, 0, r.right, std::min<int>(r.bottom, 23)};
            params.parent = window;
            params.id = COMBO_EDIT_ID;
            m_edit = table.create_window(params);
            if (m_edit != nullptr)
                table.store_text(m_edit, table.stored_text(window));
        }
        if ((table.style(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0)
            if (HWND parent = table.parent(window))
            {
                // The owner tells the height of the items, as the platform asks at creation.
                MEASUREITEMSTRUCT measure;
                measure.CtlType = ODT_COMBOBOX;
                measure.CtlID = static_cast<unsigned>(table.id(window));
                measure.itemID = 0;
                measure.itemHeight = static_cast<unsigned>(m_item_height);
                table.send(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
                if (measure.itemHeight > 0 && measure.itemHeight < 256)
                    m_item_height = static_cast<int>(measure.itemHeight);
            }
        return 0;
    case WM_PAINT:
        // An owner-drawn box without an edit field asks its owner to draw the selection field,
        // into the context the message brings (or its window's).
        if ((table.style(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0 && m_edit == nullptr)
            if (HWND parent = table.parent(window))
            {
                CDC own;
                CDC *dc = wparam != 0 ? CDC::FromHandle(reinterpret_cast<HDC>(wparam)) : nullptr;
                if (dc == nullptr && own.CreateWindowDC(window))
                    dc = &own;
                RECT client{0, 0, 0, 0};
                table.client_rect(window, client);
                DRAWITEMSTRUCT item;
                item.CtlType = ODT_COMBOBOX;
                item.CtlID = static_cast<unsigned>(table.id(window));
                item.itemID = static_cast<unsigned>(m_current);
                item.itemAction = ODA_DRAWENTIRE;
                item.itemState = ODS_COMBOBOXEDIT | (table.get_focus() == window ? ODS_FOCUS | ODS_SELECTED : 0) |
                                 (table.is_enabled(window) ? 0 : ODS_DISABLED);
                item.hwndItem = window;
                item.hDC = dc != nullptr ? dc->GetSafeHdc() : nullptr;
                item.rcItem = RECT{3, 3, std::max<int32_t>(3, client.right - 3 - table.sys_metric(SM_CXVSCROLL)),
                                   std::max<int32_t>(3, client.bottom - 3)};
                item.itemData = m_current >= 0 && m_current < static_cast<int>(m_list.items.size())
                                    ? static_cast<UINT_PTR>(m_list.items[static_cast<size_t>(m_current)].data)
                                    : 0;
                if (item.hDC != nullptr)
                    table.send(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            }
        table.validate(window);
        return 0;
    case WM_DESTROY:
        m_edit = nullptr;
        return 0;
    case WM_SETTEXT:
        if (m_edit != nullptr)
        {
            // Text set by the program is no edit of the user's: no CBN_EDITCHANGE.
            table.store_text(m_edit, list_text_arg(lparam));
            table.send(m_edit, EM_SETSEL, 0, 0);
            table.invalidate(m_edit);
            return 1;
        }
        if (kind == CBS_DROPDOWNLIST)
        {
            const int found = m_list.find(-1, list_text_arg(lparam), true);
            if (found == LB_ERR)
                return CB_ERR;
            select(table, found);
            return 1;
        }
        return table.def_window_proc(window, message, wparam, lparam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (m_edit != nullptr)
            return table.send(m_edit, message, wparam, lparam);
        return table.def_window_proc(window, message, wparam, lparam);
    case WM_COMMAND:
        // The edit child's changes become the box's own notifications.
        if (m_edit != nullptr && reinterpret_cast<HWND>(lparam) == m_edit)
        {
            const unsigned code = HIWORD(wparam);
            if (code == EN_UPDATE)
                send_command_notification(window, CBN_EDITUPDATE);
            else if (code == EN_CHANGE)
            {
                m_current = -1;
                send_command_notification(window, CBN_EDITCHANGE);
            }
            else if (code == EN_SETFOCUS)
                send_command_notification(window, CBN_SETFOCUS);
            else if (code == EN_KILLFOCUS)
                send_command_notification(window, CBN_KILLFOCUS);
        }
        return 0;
    case CB_ADDSTRING:
        return m_list.add(list_text_arg(lparam));
    case CB_INSERTSTRING:
        return m_list.insert(index, list_text_arg(lparam));
    case CB_DELETESTRING:
        if (!m_list.remove(index))
            return CB_ERR;
        if (m_current == index)
            m_current = -1;
        else if (m_current > index)
            --m_current;
        return static_cast<LRESULT>(m_list.items.size());
    case CB_RESETCONTENT:
        m_list.items.clear();
        m_current = -1;
        if (m_edit == nullptr)
            table.store_text(window, L"");
        return CB_OKAY;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(m_list.items.size());
    case CB_GETLBTEXT:
        return m_list.valid(index) ? list_copy_text(m_list.items[static_cast<size_t>(index)].text, lparam) : CB_ERR;
    case CB_GETLBTEXTLEN:
        return m_list.valid(index) ? static_cast<LRESULT>(m_list.items[static_cast<size_t>(index)].text.size()) : CB_ERR;
    case CB_GETITEMDATA:
        return m_list.valid(index) ? m_list.items[static_cast<size_t>(index)].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!m_list.valid(index))
            return CB_ERR;
        m_list.items[static_cast<size_t>(index)].data = lparam;
        return CB_OKAY;
    case CB_SETCURSEL:
        select(table, index);
        return m_current >= 0 ? m_current : CB_ERR;
    case CB_GETCURSEL:
        return m_current;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return m_list.find(index, list_text_arg(lparam), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int found = m_list.find(index, list_text_arg(lparam), false);
        if (found != CB_ERR)
            select(table, found);
        return found;
    }
    case CB_SHOWDROPDOWN:
        show_drop_down(table, wparam != 0);
        return 1;
    case CB_GETDROPPEDSTATE:
        return m_dropped ? 1 : 0;
    case CB_LIMITTEXT:
        if (m_edit == nullptr)
            return CB_ERR;
        table.send(m_edit, EM_LIMITTEXT, wparam, 0);
        return 1;
    case CB_GETEDITSEL:
        if (m_edit == nullptr)
            return CB_ERR;
        return table.send(m_edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
        if (m_edit == nullptr)
            return CB_ERR;
        table.send(m_edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)))),
                   static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam))));
        return 1;
    case CB_SETITEMHEIGHT:
        m_item_height = static_cast<int>(lparam);
        return 0;
    case CB_GETITEMHEIGHT:
        return m_item_height;
    case CB_SETDROPPEDWIDTH:
        m_dropped_width = index;
        return m_dropped_width;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        table.client_rect(window, r);
        return std::max(m_dropped_width, static_cast<int>(r.right));
    }
    case WM_KEYDOWN: {
        // The arrows step through the items with the list closed, as the platform's box does.
        const int key = static_cast<int>(wparam);
        const int last = static_cast<int>(m_list.items.size()) - 1;
        if (last < 0 || (key != VK_DOWN && key != VK_UP) || !table.is_enabled(window))
            return 0;
        const int next = key == VK_DOWN ? std::min(m_current + 1, last) : std::max(m_current - 1, 0);
        if (next == m_current)
            return 0;
        select(table, next);
        send_command_notification(window, CBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        if (m_edit != nullptr)
            table.set_focus(m_edit);
        else
            send_command_notification(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (m_edit == nullptr)
            send_command_notification(window, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}
} // namespace platform::ui
