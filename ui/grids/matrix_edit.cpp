// How users change the matrix: the in-place editor with its keys, the keys and clicks on the
// control, check-box toggling, copy and paste as tab-separated quoted text, drag-fill with its
// auto-scroll, and the undo records of cells and of the current cell.
#include <orva/ui/matrix_ctrl.h>
#include <orva/ui/window_dc.h>

#include <orva/desktop_utils.h>
#include <orva/frame.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
constexpr unsigned kMatrixImeStartComposition = 0x010D;
constexpr uint32_t kStrPasteTooLarge = 402;

bool matrix_key_held(int vk)
{
    window_table *t = window_table::current();
    return t != nullptr && t->get_key_state(vk) < 0;
}
} // namespace

// ---- table text ----

namespace matrix_text
{
int strdiv(const wchar_t *text, std::wstring &field, const wchar_t **next)
{
    field.clear();
    if (text == nullptr)
    {
        if (next != nullptr)
            *next = nullptr;
        return 0;
    }
    const wchar_t *p = text;
    bool in_quotes = *p == L'"';
    if (in_quotes)
        ++p;
    for (; *p != 0; ++p)
    {
        const wchar_t c = *p;
        if (in_quotes)
        {
            if (c != L'"')
                field += c;
            else if (p[1] == L'"')
            {
                field += L'"';
                ++p;
            }
            else
                in_quotes = false;
            continue;
        }
        if (c == L'\t' || c == L'\n')
        {
            if (next != nullptr)
                *next = p + 1;
            return c == L'\t' ? 9 : 10;
        }
        if (c != L'\r')
            field += c;
    }
    if (next != nullptr)
        *next = nullptr;
    return 0;
}

void str_to_rowcol(const wchar_t *text, int64_t &breaks, int64_t &tabs)
{
    breaks = tabs = 0;
    int64_t line_tabs = 0;
    std::wstring field;
    for (const wchar_t *p = text; p != nullptr;)
    {
        const wchar_t *next = nullptr;
        const int separator = strdiv(p, field, &next);
        if (separator == 9)
            tabs = std::max(tabs, ++line_tabs);
        else if (separator == 10)
        {
            line_tabs = 0;
            if (next != nullptr && *next != 0)
                ++breaks;
        }
        p = next;
    }
}

std::wstring strdq_surround(const wchar_t *text)
{
    std::wstring out = L"\"";
    for (const wchar_t *p = text != nullptr ? text : L""; *p != 0; ++p)
    {
        out += *p;
        if (*p == L'"')
            out += L'"';
    }
    out += L'"';
    return out;
}

double paste_bytes(int64_t rows, int64_t cols, int64_t text_length)
{
    return static_cast<double>(rows) * static_cast<double>(cols) * sizeof(matrix_cell) +
           static_cast<double>(rows) * sizeof(std::vector<matrix_cell>) +
           static_cast<double>(text_length) * sizeof(wchar_t);
}
} // namespace matrix_text

// ---- the editor ----

CORVAMatrixEdit::CORVAMatrixEdit(CORVAMatrixCtrl &control) : CORVAEditCtrl(0), m_control(control) {}

bool CORVAMatrixEdit::on_key_down(unsigned key)
{
    const bool shift = matrix_key_held(platform::VK_SHIFT);
    const bool ctrl = matrix_key_held(platform::VK_CONTROL);
    switch (key)
    {
    case platform::VK_TAB:
        if (m_control.end_edit(false, false, false) != 0)
            m_control.move_current(0, shift ? -1 : 1, false);
        return true;
    case platform::VK_RETURN:
    case platform::VK_DOWN:
        if (shift || ctrl)
            return false;
        m_control.edit_move(1, 0);
        return true;
    case platform::VK_UP:
        if (shift || ctrl)
            return false;
        m_control.edit_move(-1, 0);
        return true;
    case platform::VK_ESCAPE:
        m_control.edit_escape();
        return true;
    case platform::VK_F2:
        if (shift || ctrl)
            return false;
        m_control.edit_move(0, 0);
        return true;
    default:
        return false;
    }
}

bool CORVAMatrixEdit::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_GETDLGCODE)
    {
        if (result != nullptr)
            *result = OnGetDlgCode();
        return true;
    }
    if (message == platform::WM_KEYDOWN && on_key_down(static_cast<unsigned>(wparam)))
    {
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (message == platform::WM_CHAR && (wparam == L'\t' || wparam == L'\r' || wparam == 0x1B))
    {
        // The keys above did their work; their characters would only beep.
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAEditCtrl::OnWndMsg(message, wparam, lparam, result);
}

bool CORVAMatrixEdit::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_CTLCOLOREDIT)
    {
        const COLORREF back = m_control.current_cell_color(true);
        int row = 0, col = 0;
        m_control.get_pos(row, col);
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(back);
        if (CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)))
        {
            dc->SetBkColor(back);
            dc->SetTextColor(m_control.get_text_color(row, col));
        }
        if (result != nullptr)
            *result = reinterpret_cast<LRESULT>(m_brush.GetSafeHandle());
        return true;
    }
    return CORVAEditCtrl::OnChildNotify(message, wparam, lparam, result);
}

// ---- editing ----

bool CORVAMatrixCtrl::is_editing() const
{
    return m_edit.m_hWnd != nullptr;
}

int CORVAMatrixCtrl::start_edit(bool with_text, const POINT *point)
{
    const int row = m_data.cur_row, col = m_data.cur_col;
    if (m_edit.m_hWnd != nullptr || !m_data.is_cell(row, col))
        return 0;
    if (ensurevisible(row, col))
    {
        refresh();
        UpdateWindow();
    }
    if (m_data.resolved_type(row, col) == matrix_cell::type_check)
        return 0;
    ++m_busy;
    matrix_cell &cell = m_data.cell(row, col);
    m_data.cell_font.realize(m_data.dpi);
    int text_height = 0;
    {
        CORVAScreenDC dc;
        dc.create(CSize(1, 1));
        CFont *old = dc.SelectObject(&m_data.cell_font.font);
        platform::ui::TEXTMETRICW metrics{};
        if (dc.GetTextMetrics(&metrics))
            text_height = metrics.tmHeight;
        dc.SelectObject(old);
    }
    RECT rect;
    edit_rect(row, col, rect);
    const int height = rect.bottom - rect.top;
    if (height > text_height)
    {
        const int d = height - text_height;
        rect.top += d / 2;
        rect.bottom -= d - d / 2;
    }
    rect.left += 2;
    rect.right -= 3;
    const int alignment = m_data.resolved_alignment(row, col);
    const bool read_only = !(is_editable() && !cell.readonly && cell.editable);
    uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL;
    style |= alignment == matrix_cell::align_center  ? platform::ES_CENTER
             : alignment == matrix_cell::align_right ? platform::ES_RIGHT
                                                     : platform::ES_LEFT;
    if (read_only)
        style |= platform::ES_READONLY;
    if (!m_edit.Create(style, rect, this, CORVAMatrixEdit::kEditId))
    {
        --m_busy;
        return 0;
    }
    if ((cell.edit_flags & 0xF0000000) == 0x10000000)
        m_edit.SetFlags_Number(cell.edit_flags);
    else
        m_edit.SetFlags_Generic(cell.edit_flags);
    if (cell.limit > 0)
        m_edit.SetLimitText(static_cast<unsigned>(cell.limit));
    on_setup_edit(row, col, m_edit);
    m_edit.SendMessage(platform::EM_SETMARGINS, platform::EC_LEFTMARGIN | platform::EC_RIGHTMARGIN,
                       platform::MAKELPARAM(0, 4));
    m_edit_row = row;
    m_edit_col = col;
    m_edit.SetFont(static_cast<platform::HFONT>(m_data.cell_font.font.GetSafeHandle()), true);
    m_edit.SetFocus();
    if (with_text || read_only)
    {
        CString out;
        on_before_edit(row, col, cell.text.c_str(), out);
        m_edit.SetWindowText(out);
        if (point != nullptr)
        {
            const int x = point->x - rect.left, y = point->y - rect.top;
            m_edit.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MAKELPARAM(x, y));
            m_edit.SendMessage(platform::WM_LBUTTONUP, 0, platform::MAKELPARAM(x, y));
        }
        else
        {
            const int length = m_edit.GetWindowTextLength();
            m_edit.SetSel(length, length);
            m_edit.SendMessage(platform::EM_SCROLLCARET);
        }
    }
    --m_busy;
    return 1;
}

int CORVAMatrixCtrl::end_edit(bool cancel, bool keep_focus, bool refocus_on_reject)
{
    if (m_edit.m_hWnd == nullptr || m_busy != 0)
        return 1;
    m_busy = 1;
    if (!cancel && m_data.is_cell(m_edit_row, m_edit_col))
    {
        CStringW text;
        m_edit.GetWindowText(text);
        if (std::wstring(text.GetString()) != m_data.cell(m_edit_row, m_edit_col).text)
        {
            if (!on_validate_edit(m_edit_row, m_edit_col, text))
            {
                if (refocus_on_reject)
                    m_edit.SetFocus();
                --m_busy;
                return 0;
            }
            CString out;
            on_after_edit(m_edit_row, m_edit_col, text, out);
            if (m_data.is_cell(m_edit_row, m_edit_col))
                m_data.cell(m_edit_row, m_edit_col).text = out.GetString();
        }
    }
    m_edit.DestroyWindow();
    --m_busy;
    if (keep_focus || cancel)
    {
        if (GetFocus() == nullptr)
            SetFocus();
    }
    else
        SetFocus();
    repaint();
    return 1;
}

void CORVAMatrixCtrl::edit_escape()
{
    if (m_edit.m_hWnd == nullptr || m_busy != 0)
        return;
    m_busy = 1;
    m_edit.DestroyWindow();
    m_busy = 0;
    if (GetFocus() == nullptr)
        SetFocus();
    repaint();
}

void CORVAMatrixCtrl::edit_move(int drow, int dcol)
{
    if (end_edit(false, false, false) != 0 && (drow != 0 || dcol != 0))
        move_current(drow, dcol, false);
}

void CORVAMatrixCtrl::on_edit_kill_focus(HWND new_focus)
{
    if (new_focus == m_hWnd)
    {
        end_edit(false, false, false);
        repaint();
        return;
    }
    CWnd *parent = GetParent();
    if (new_focus != nullptr && parent != nullptr)
    {
        const LRESULT answer = parent->SendMessage(platform::DM_GETDEFID);
        const auto word = static_cast<uintptr_t>(answer);
        CWnd focused(new_focus);
        const bool default_button = platform::HIWORD(word) == platform::DC_HASDEFID &&
                                    static_cast<int>(platform::LOWORD(word)) == focused.GetDlgCtrlID();
        focused.m_hWnd = nullptr;
        if (default_button)
        {
            end_edit(false, true, false);
            return;
        }
    }
    edit_escape();
    repaint();
}

void CORVAMatrixCtrl::toggle_check(int row, int col)
{
    set_value(row, col, !get_value_bool(row, col));
    CString out;
    on_after_edit(row, col, L"", out);
}

// ---- keys ----

bool CORVAMatrixCtrl::on_keydown(WPARAM key, LPARAM)
{
    const bool ctrl = key_held(platform::VK_CONTROL);
    if (m_drag_active)
    {
        if (key == platform::VK_ESCAPE)
        {
            drag_cancel();
            width_drag_cancel();
        }
        return true;
    }
    const int page = [&] {
        platform::ui::SCROLLINFO info;
        return get_bar(platform::SB_VERT, info) ? static_cast<int>(info.nPage) : m_data.visible_rows;
    }();
    switch (key)
    {
    case platform::VK_RETURN:
    case platform::VK_DOWN:
        move_current(1, 0, ctrl);
        return true;
    case platform::VK_UP:
        move_current(-1, 0, ctrl);
        return true;
    case platform::VK_RIGHT:
        move_current(0, 1, ctrl);
        return true;
    case platform::VK_LEFT:
        move_current(0, -1, ctrl);
        return true;
    case platform::VK_NEXT:
        move_current(page, 0, ctrl);
        return true;
    case platform::VK_PRIOR:
        move_current(-page, 0, ctrl);
        return true;
    case platform::VK_DELETE:
        if (!is_editable() || on_delkey(m_data.cur_row, m_data.cur_col))
            return true;
        start_edit(false, nullptr);
        return true;
    case platform::VK_F2:
        start_edit(true, nullptr);
        return true;
    default:
        break;
    }
    if (!ctrl)
        return false;
    if (key == 'C')
    {
        if (!on_copy())
            copy();
        return true;
    }
    if (key == 'V')
    {
        if (!is_editable() || on_paste() || !m_paste_enabled)
            return true;
        paste();
        return true;
    }
    if (key == 'Z')
    {
        if (is_editable())
            on_undo(key_held(platform::VK_SHIFT));
        return true;
    }
    return false;
}

bool CORVAMatrixCtrl::on_char(unsigned character)
{
    if (m_drag_active || character < 32)
        return true;
    const int row = m_data.cur_row, col = m_data.cur_col;
    if (character == L' ' && m_data.is_cell(row, col) && m_data.resolved_type(row, col) == matrix_cell::type_check)
    {
        if (!m_data.cell(row, col).readonly)
            toggle_check(row, col);
        return true;
    }
    if (!m_data.is_cell(row, col))
        return false;
    return start_edit(false, nullptr) != 0;
}

bool CORVAMatrixCtrl::PreTranslateMessage(MSG *message)
{
    if (message != nullptr && m_hWnd != nullptr)
    {
        // The tooltip hears the mouse over the control and over its editor.
        const unsigned m = message->message;
        const bool mouse = m == platform::WM_MOUSEMOVE || m == platform::WM_LBUTTONDOWN || m == platform::WM_LBUTTONUP ||
                           m == platform::WM_RBUTTONDOWN || m == platform::WM_RBUTTONUP ||
                           m == platform::WM_MBUTTONDOWN || m == platform::WM_MBUTTONUP;
        if (mouse && m_data.tooltip.m_hWnd != nullptr &&
            (message->hwnd == m_hWnd || (m_edit.m_hWnd != nullptr && message->hwnd == m_edit.m_hWnd)))
            m_data.tooltip.SendMessage(platform::TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
        if (message->hwnd == m_hWnd)
        {
            if (m == platform::WM_CHAR)
            {
                if (on_char(static_cast<unsigned>(message->wParam)))
                {
                    if (character_goes_to_editor(static_cast<unsigned>(message->wParam)))
                        m_edit.PostMessage(platform::WM_CHAR, message->wParam, message->lParam);
                    return true;
                }
                return false;
            }
            if (m == kMatrixImeStartComposition && !key_held(platform::VK_CONTROL))
            {
                if (!m_drag_active && m_data.is_cell(m_data.cur_row, m_data.cur_col) && start_edit(false, nullptr) != 0)
                {
                    m_edit.PostMessage(message->message, message->wParam, message->lParam);
                    return true;
                }
            }
        }
    }
    return CORVAControlBase::PreTranslateMessage(message);
}

bool CORVAMatrixCtrl::character_goes_to_editor(unsigned character) const
{
    // A character that opened the editor goes into it; the ones consumed here do not.
    return character >= 32 && m_edit.m_hWnd != nullptr && !m_drag_active;
}

// ---- mouse ----

bool CORVAMatrixCtrl::on_lbutton_down(unsigned, const CPoint &point)
{
    CWnd *focus = GetFocus();
    const bool editor_focus = focus != nullptr && m_edit.m_hWnd != nullptr && focus->m_hWnd == m_edit.m_hWnd;
    SetFocus();
    matrix_hittest_info hit;
    hittest(point, client(), hit);
    auto commit = [&]() { return end_edit(false, false, editor_focus) != 0; };
    switch (hit.kind)
    {
    case matrix_hittest_info::row_header:
    case matrix_hittest_info::col_header:
        commit();
        break;
    case matrix_hittest_info::cell:
        if (hit.row == m_data.cur_row && hit.col == m_data.cur_col && m_edit.m_hWnd == nullptr)
        {
            const POINT p{point.x, point.y};
            start_edit(true, &p);
        }
        else if (commit())
            set_pos(hit.row, hit.col);
        break;
    case matrix_hittest_info::fill_handle:
        if (commit())
        {
            set_pos(hit.row, hit.col);
            drag_start(hit.row, hit.col);
        }
        break;
    case matrix_hittest_info::check_box:
        if (commit())
        {
            set_pos(hit.row, hit.col);
            if (!m_data.cell(hit.row, hit.col).readonly)
                toggle_check(hit.row, hit.col);
        }
        break;
    case matrix_hittest_info::col_border:
        if (m_allow_width && commit() && !m_width_drag)
            width_drag_start(hit.col, point);
        break;
    case matrix_hittest_info::row_header_border:
        if (m_allow_row_header_width && commit() && !m_width_drag)
            width_drag_start(0, point);
        break;
    case matrix_hittest_info::corner:
        break;
    default:
        if (commit())
            set_pos(0, 0);
        break;
    }
    Default();
    return true;
}

bool CORVAMatrixCtrl::on_lbutton_up(unsigned flags, const CPoint &point)
{
    drag_end(static_cast<int>(flags), point);
    width_drag_end();
    Default();
    return true;
}

bool CORVAMatrixCtrl::on_lbutton_dblclk(unsigned, const CPoint &point)
{
    matrix_hittest_info hit;
    hittest(point, client(), hit);
    const bool column = hit.kind == matrix_hittest_info::col_border && m_allow_width;
    const bool header = hit.kind == matrix_hittest_info::row_header_border && m_allow_row_header_width;
    if ((column || header) && end_edit(false, false, false) != 0)
    {
        CORVAScreenDC dc;
        dc.create(CSize(1, 1));
        adjust_column_width(dc, column ? hit.col : 0, 0, 0.0);
    }
    Default();
    return true;
}

bool CORVAMatrixCtrl::on_mouse_move(unsigned flags, const CPoint &point)
{
    update_tooltip(point);
    if (m_drag_active)
        drag_move(static_cast<int>(flags), point);
    if (m_width_drag)
        width_drag_move(point);
    return true;
}

bool CORVAMatrixCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_COMMAND:
        if (platform::LOWORD(wparam) == CORVAMatrixEdit::kEditId && platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
        {
            CWnd *focus = GetFocus();
            on_edit_kill_focus(focus != nullptr ? focus->m_hWnd : nullptr);
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    case platform::WM_NOTIFY:
        if (tooltip_notify(reinterpret_cast<NMHDR *>(lparam), result))
            return true;
        break;
    case platform::WM_CHAR:
        // Characters were handled before translation.
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::WM_CANCELMODE:
        drag_cancel();
        width_drag_cancel();
        if (result != nullptr)
            *result = Default();
        return true;
    case platform::WM_CAPTURECHANGED:
        if (m_drag_active && reinterpret_cast<HWND>(lparam) != m_hWnd)
            drag_cancel();
        break;
    case platform::WM_RBUTTONDOWN:
        if (result != nullptr)
            *result = Default();
        return true;
    case platform::WM_SIZE: {
        const bool handled = CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
        repaint();
        UpdateWindow();
        return handled;
    }
    default:
        break;
    }
    return CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
}

bool CORVAMatrixCtrl::on_timer(UINT_PTR id)
{
    if (id != kScrollTimer)
        return false;
    KillTimer(kScrollTimer);
    m_timer_pending = false;
    drag_move(0, get_cursor_pos());
    return true;
}

// ---- clipboard ----

std::wstring CORVAMatrixCtrl::get_range_text(int row1, int col1, int row2, int col2) const
{
    std::wstring out;
    for (int r = row1; r <= row2; ++r)
    {
        for (int c = col1; c <= col2; ++c)
        {
            if (c > col1)
                out += L'\t';
            if (m_data.is_cell(r, c))
                out += matrix_text::strdq_surround(m_data.cell(r, c).text.c_str());
        }
        out += L"\r\n";
    }
    return out;
}

bool CORVAMatrixCtrl::copy()
{
    const std::wstring text = get_range_text(1, 1, m_data.rows, m_data.cols);
    return CORVAClipboard(m_hWnd).SetString(CStringW(text.c_str()));
}

bool CORVAMatrixCtrl::paste()
{
    const CStringW clip = CORVAClipboard(m_hWnd).GetString();
    if (clip.IsEmpty())
        return false;
    const wchar_t *text = clip.GetString();
    int64_t rows = m_data.rows, cols = m_data.cols;
    if (m_paste_mode >= 1 && m_paste_mode <= 3)
    {
        int64_t breaks = 0, tabs = 0;
        matrix_text::str_to_rowcol(text, breaks, tabs);
        if (m_paste_mode != 3)
            rows = breaks + 1;
        if (m_paste_mode != 2)
            cols = tabs + 1;
        // Another program's text sizes the table: refuse what would take more memory than a
        // table can sensibly hold, before anything changes, and say so.
        const double bytes = matrix_text::paste_bytes(rows, cols, clip.GetLength());
        if (bytes > static_cast<double>(matrix_text::kMaxPasteBytes))
        {
            wchar_t megabytes[64];
            std::swprintf(megabytes, std::size(megabytes), L"%.0f", std::ceil(bytes / (1 << 20)));
            const std::wstring texts[] = {std::to_wstring(rows), std::to_wstring(cols), megabytes,
                                          std::to_wstring(matrix_text::kMaxPasteBytes >> 20)};
            const wchar_t *args[] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str()};
            ORVAMessageBox(view_resource_mgr().formatString(kStrPasteTooLarge, args, 4).GetString(),
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
            return false;
        }
    }
    else if (m_paste_mode != 0)
        return false;
    SetRedraw(false);
    if (m_paste_mode != 0)
    {
        set_rowcol_max(static_cast<int>(rows), static_cast<int>(cols));
        set_pos(1, 1);
    }
    int row = m_data.cur_row, col = m_data.cur_col;
    const int first_col = col;
    // Only cells take pasted fields: with no current cell, the headers stay as they are.
    auto write = [&](const std::wstring &field) {
        if (m_data.is_cell(row, col))
            set_text(row, col, field.c_str());
    };
    std::wstring field;
    for (const wchar_t *p = text; p != nullptr;)
    {
        const wchar_t *next = nullptr;
        const int separator = matrix_text::strdiv(p, field, &next);
        if (separator == 9)
        {
            write(field);
            ++col;
        }
        else if (separator == 10)
        {
            write(field);
            ++row;
            col = first_col;
            if (next != nullptr && *next == 0)
                break;
        }
        else
            write(field);
        p = next;
    }
    SetRedraw(true);
    return true;
}

// ---- drag-fill ----

bool CORVAMatrixCtrl::drag_start(int row, int col)
{
    if (!m_data.is_cell(row, col) || m_data.cell(row, col).readonly || !is_editable())
        return false;
    m_anchor_row = m_end_row = row;
    m_anchor_col = m_end_col = col;
    m_drag_active = true;
    m_scroll_steps = 0;
    SetCapture();
    on_drag_move(m_anchor_row, m_anchor_col, m_end_row, m_end_col);
    return true;
}

bool CORVAMatrixCtrl::drag_hittest(const POINT &point, matrix_hittest_info &info)
{
    if (!m_drag_active)
        return false;
    CWnd *capture = GetCapture();
    if (capture == nullptr || capture->m_hWnd != m_hWnd)
    {
        drag_cancel();
        return false;
    }
    info = fill_target(point);
    return true;
}

bool CORVAMatrixCtrl::drag_move(int, const POINT &point)
{
    if (m_timer_pending)
        return false;
    const int steps = m_scroll_steps;
    m_scroll_steps = 0;
    matrix_hittest_info target;
    if (!drag_hittest(point, target))
        return false;
    const bool rows = (m_drag_mode & 1) != 0 && target.row != m_end_row;
    const bool cols = (m_drag_mode & 2) != 0 && target.col != m_end_col;
    if (!rows && !cols)
        return true;
    if ((m_drag_mode & 1) != 0)
        m_end_row = target.row;
    if ((m_drag_mode & 2) != 0)
        m_end_col = target.col;
    if (ensurevisible(target.row, target.col))
    {
        const int n = std::min(steps, 12);
        SetTimer(kScrollTimer, static_cast<unsigned>(300 - 20 * n));
        m_timer_pending = true;
        m_scroll_steps = n + 1;
    }
    repaint();
    on_drag_move(m_anchor_row, m_anchor_col, m_end_row, m_end_col);
    return true;
}

bool CORVAMatrixCtrl::drag_end(int, const POINT &point)
{
    matrix_hittest_info target;
    if (!drag_hittest(point, target))
        return false;
    drag_cancel();
    if ((m_drag_mode & 1) != 0)
        m_end_row = target.row;
    if ((m_drag_mode & 2) != 0)
        m_end_col = target.col;
    drag_apply();
    return true;
}

bool CORVAMatrixCtrl::drag_cancel()
{
    if (!m_drag_active)
        return false;
    m_drag_active = false;
    CWnd *capture = GetCapture();
    if (capture != nullptr && capture->m_hWnd == m_hWnd)
        if (window_table *t = window_table::current())
            t->release_capture();
    KillTimer(kScrollTimer);
    m_timer_pending = false;
    m_scroll_steps = 0;
    if (m_hWnd != nullptr)
        SendMessage(platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), platform::MAKELPARAM(platform::HTCLIENT, platform::WM_MOUSEMOVE));
    repaint();
    on_drag_end(m_data.cur_row, m_data.cur_col);
    return true;
}

void CORVAMatrixCtrl::drag_apply()
{
    if (!is_editable() || !m_data.is_cell(m_anchor_row, m_anchor_col) ||
        (m_end_row == m_anchor_row && m_end_col == m_anchor_col))
        return;
    if (on_drag_apply(m_anchor_row, m_anchor_col, m_end_row, m_end_col))
    {
        repaint();
        return;
    }
    on_before_drag_apply();
    const std::wstring source = m_data.cell(m_anchor_row, m_anchor_col).text;
    for (int r = std::min(m_anchor_row, m_end_row); r <= std::max(m_anchor_row, m_end_row); ++r)
        for (int c = std::min(m_anchor_col, m_end_col); c <= std::max(m_anchor_col, m_end_col); ++c)
        {
            if ((r == m_anchor_row && c == m_anchor_col) || !m_data.is_cell(r, c) || m_data.cell(r, c).readonly ||
                m_data.cell(r, c).text == source)
                continue;
            CString ignored, out;
            on_before_edit(r, c, m_data.cell(r, c).text.c_str(), ignored);
            on_after_edit(r, c, source.c_str(), out);
            if (m_data.is_cell(r, c))
                m_data.cell(r, c).text = out.GetString();
        }
    on_after_drag_apply();
    repaint();
}

// ---- undo records ----

CORVAMatrixCellUndoInfoImpl::CORVAMatrixCellUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col, bool select)
    : m_control(control), m_row(row), m_col(col), m_select(select)
{
    const wchar_t *text = control.get_text(row, col);
    m_text = text != nullptr ? text : L"";
}

CORVAMatrixCellUndoInfoImpl::CORVAMatrixCellUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col,
                                                         const wchar_t *text, bool select)
    : m_control(control), m_row(row), m_col(col), m_text(text != nullptr ? text : L""), m_select(select)
{
}

void CORVAMatrixCellUndoInfoImpl::operator()(CORVAUndoSession &session)
{
    session.add(new CORVAMatrixCellUndoInfoImpl(m_control, m_row, m_col, m_select));
    if (m_control.set_text(m_row, m_col, m_text.c_str()))
    {
        if (m_select)
            m_control.set_pos(m_row, m_col);
        m_control.on_after_undo(m_row, m_col);
    }
}

CORVAMatrixPositionUndoInfoImpl::CORVAMatrixPositionUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col)
    : m_control(control), m_row(row), m_col(col)
{
}

void CORVAMatrixPositionUndoInfoImpl::operator()(CORVAUndoSession &session)
{
    session.add(new CORVAMatrixPositionUndoInfoImpl(m_control, m_row, m_col));
    m_control.set_pos(m_row, m_col);
}
} // namespace ORVA
