// The matrix control's picture, what lies under a point, its cursors, the tooltip over cut column
// headers, and column widths fitted to their texts or dragged by the user.
#include <orva/ui/cursors.h>
#include <orva/ui/matrix_ctrl.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/window_dc.h>

#include "matrix_support.h"

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
using platform::ui::window_table;

using matrix_detail::half_blend;
using matrix_detail::light_blend;
using matrix_detail::sys_colour;

namespace
{
unsigned matrix_text_format(int alignment, bool ellipsis)
{
    unsigned format = platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX;
    format |= alignment == matrix_cell::align_center  ? platform::ui::DT_CENTER
              : alignment == matrix_cell::align_right ? platform::ui::DT_RIGHT
                                                      : platform::ui::DT_LEFT;
    if (ellipsis)
        format |= platform::ui::DT_END_ELLIPSIS;
    return format;
}
} // namespace

// ---- painting ----

CFont &CORVAMatrixCtrl::header_font()
{
    if (m_data.header_font.realize(m_data.dpi) && m_data.tooltip.m_hWnd != nullptr)
        m_data.tooltip.SetFont(static_cast<platform::HFONT>(m_data.header_font.font.GetSafeHandle()), false);
    return m_data.header_font.font;
}

void CORVAMatrixCtrl::draw_control(CORVAMemDC &dc) const
{
    // Painting reads the scroll origin back from the bars and records what it could show: the
    // picture is the one place where the table meets the window's size.
    auto &self = const_cast<CORVAMatrixCtrl &>(*this);
    platform::ui::SCROLLINFO info;
    if (self.get_bar(platform::SB_VERT, info))
        self.m_data.top_row = std::max(info.nPos, 1);
    if (self.get_bar(platform::SB_HORZ, info))
        self.m_data.left_col = std::max(info.nPos, 1);
    const CSize size = client();
    CWnd *focus = GetFocus();
    const bool focused = focus != nullptr && (focus->m_hWnd == m_hWnd || (m_edit.m_hWnd != nullptr && focus->m_hWnd == m_edit.m_hWnd));
    self.m_data.selection = focused ? sys_colour(platform::COLOR_HIGHLIGHT, 0xD77800)
                                    : sys_colour(platform::COLOR_BTNSHADOW, 0xA0A0A0);
    dc.FillSolidRect(0, 0, size.cx, size.cy, sys_colour(platform::COLOR_APPWORKSPACE, 0xABABAB));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    draw_headers(dc, size);
    draw_cells(dc, size);
    if (m_drag_active)
        draw_fill_frame(dc, m_anchor_row, m_anchor_col, m_end_row, m_end_col);
}

void CORVAMatrixCtrl::draw_header_cell(CDC &dc, int x, int y, int w, int h, const std::wstring &text,
                                       int alignment) const
{
    dc.FillSolidRect(x, y, w, h, m_data.header_face);
    dc.Draw3dRect(x, y, w, h, m_data.header_light, m_data.header_dark);
    dc.SetTextColor(sys_colour(platform::COLOR_WINDOWTEXT, 0));
    CRect rect(x + 3, y, x + w - 4, y + h);
    dc.DrawText(std::wstring_view(text), &rect, matrix_text_format(alignment, m_data.end_ellipsis));
}

void CORVAMatrixCtrl::draw_headers(CDC &dc, const CSize &size) const
{
    auto &self = const_cast<CORVAMatrixCtrl &>(*this);
    matrix_data_container &d = self.m_data;
    const COLORREF face = sys_colour(platform::COLOR_BTNFACE, 0xF0F0F0);
    const COLORREF shadow = sys_colour(platform::COLOR_BTNSHADOW, 0xA0A0A0);
    d.header_face = d.header_light = face;
    d.header_dark = shadow;
    CFont *old = dc.SelectObject(&self.header_font());
    draw_header_cell(dc, 0, 0, d.row_header_width, d.col_header_height, d.corner.text, d.corner.alignment);
    d.visible_rows = d.visible_cols = 0;
    auto highlighted = [&](bool on) {
        if (on)
        {
            d.header_face = d.header_light = light_blend(face, d.selection);
            d.header_dark = half_blend(shadow, d.selection);
        }
        else
        {
            d.header_face = d.header_light = face;
            d.header_dark = shadow;
        }
    };
    for (int r = d.top_row, y = d.col_header_height; y < size.cy && r <= d.rows; ++r)
    {
        const int h = d.row_height(r);
        const auto it = d.row_records.find(r);
        highlighted(r == d.cur_row);
        draw_header_cell(dc, 0, y, d.row_header_width, h, it != d.row_records.end() ? it->second.text : std::wstring(),
                         it != d.row_records.end() ? it->second.header_alignment : matrix_cell::align_center);
        if (y + h <= size.cy)
            ++d.visible_rows;
        y += h;
    }
    for (int c = d.left_col, x = d.row_header_width; x < size.cx && c <= d.cols; ++c)
    {
        const int w = d.column_width(c);
        const auto it = d.col_records.find(c);
        highlighted(c == d.cur_col);
        draw_header_cell(dc, x, 0, w, d.col_header_height, it != d.col_records.end() ? it->second.text : std::wstring(),
                         it != d.col_records.end() ? it->second.header_alignment : matrix_cell::align_center);
        if (x + w <= size.cx)
            ++d.visible_cols;
        x += w;
    }
    highlighted(false);
    dc.SelectObject(old);
    self.calc_scroll();
}

void CORVAMatrixCtrl::draw_cells(CDC &dc, const CSize &size) const
{
    auto &self = const_cast<CORVAMatrixCtrl &>(*this);
    matrix_data_container &d = self.m_data;
    d.cell_font.realize(d.dpi);
    CFont *old_font = dc.SelectObject(&d.cell_font.font);
    platform::ui::CPen pen(platform::ui::PS_SOLID, 0, sys_colour(platform::COLOR_BTNFACE, 0xF0F0F0));
    platform::ui::CPen *old_pen = dc.SelectObject(&pen);
    CWnd *focus = GetFocus();
    const bool own_focus = focus != nullptr && focus->m_hWnd == m_hWnd;
    const bool enabled = m_hWnd != nullptr && IsWindowEnabled();
    for (int r = d.top_row, y = d.col_header_height; y < size.cy && r <= d.rows; ++r)
    {
        const int h = d.row_height(r);
        for (int c = d.left_col, x = d.row_header_width; x < size.cx && c <= d.cols; ++c)
        {
            const int w = d.column_width(c);
            const matrix_cell &cell = d.cell(r, c);
            dc.FillSolidRect(x, y, w, h, cell.back_color);
            dc.MoveTo(x, y + h - 1);
            dc.LineTo(x + w - 1, y + h - 1);
            dc.LineTo(x + w - 1, y - 1);
            const bool current = r == d.cur_row && c == d.cur_col;
            if (current)
            {
                const CRect frame(x - 1, y - 1, x + w, y + h);
                dc.FillSolidRect(&frame, light_blend(cell.back_color, d.selection));
                const COLORREF edge = half_blend(cell.back_color, d.selection);
                dc.Draw3dRect(&frame, edge, edge);
                if (!cell.readonly)
                    dc.FillSolidRect(x + w - 4, y + h - 4, 4, 4, 0);
            }
            dc.SetTextColor(cell.text_color);
            const int type = d.resolved_type(r, c);
            const int alignment = d.resolved_alignment(r, c);
            if (type == matrix_cell::type_text)
            {
                CRect rect(x + 3, y + 1, x + w - 4, y + h - 2);
                dc.DrawText(std::wstring_view(cell.text), &rect, matrix_text_format(alignment, d.end_ellipsis));
            }
            else if (type == matrix_cell::type_check)
            {
                const int side = h - 3;
                const int left = alignment == matrix_cell::align_center  ? x + 3 + (w - h - 3) / 2
                                 : alignment == matrix_cell::align_right ? x + w - h - 2
                                                                         : x + 3;
                const CRect box(left, y + 1, left + side, y + 1 + side);
                CORVAVisualManager::GetInstance()->OnDrawCheckBox(&dc, box, current && enabled && own_focus,
                                                                  cell.text == L"true" ? 1 : 0,
                                                                  enabled && !cell.readonly, false);
            }
            x += w;
        }
        y += h;
    }
    dc.SelectObject(old_pen);
    dc.SelectObject(old_font);
}

void CORVAMatrixCtrl::draw_fill_frame(CDC &dc, int row1, int col1, int row2, int col2) const
{
    RECT a, b;
    if (!cell_rect(row1, col1, a) || !cell_rect(row2, col2, b))
        return;
    const CSize size = client();
    CRect all;
    all.UnionRect(CRect(a), CRect(b));
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(m_data.row_header_width, m_data.col_header_height, size.cx, size.cy);
    CRect inner = all;
    inner.DeflateRect(3, 3);
    dc.ExcludeClipRect(&inner);
    // A halftone of alternate pixels, inverted over the picture.
    static const uint16_t kHalftone[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    platform::ui::CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, kHalftone);
    platform::ui::CBrush brush;
    brush.CreatePatternBrush(&pattern);
    platform::ui::CBrush *old = dc.SelectObject(&brush);
    const COLORREF text = dc.SetTextColor(0);
    const COLORREF back = dc.SetBkColor(0xFFFFFF);
    dc.PatBlt(all.left, all.top, all.Width(), all.Height(), platform::ui::PATINVERT);
    dc.SetTextColor(text);
    dc.SetBkColor(back);
    dc.SelectObject(old);
    dc.RestoreDC(saved);
}

// ---- hits ----

bool CORVAMatrixCtrl::hittest(const POINT &point, const CSize &size, matrix_hittest_info &info) const
{
    const matrix_data_container &d = m_data;
    const int px = point.x, py = point.y;
    info = matrix_hittest_info{};
    if (px < d.row_header_width && py < d.col_header_height)
    {
        info.kind = px >= d.row_header_width - 4 ? matrix_hittest_info::row_header_border : matrix_hittest_info::corner;
        return true;
    }
    if (px < d.row_header_width)
    {
        for (int r = d.top_row, y = d.col_header_height; y < size.cy && r <= d.rows; ++r)
        {
            const int h = d.row_height(r);
            if (py >= y && py < y + h)
            {
                info = {matrix_hittest_info::row_header, r, 0};
                return true;
            }
            y += h;
        }
        return false;
    }
    if (py < d.col_header_height)
    {
        for (int c = d.left_col, x = d.row_header_width; x < size.cx && c <= d.cols; ++c)
        {
            const int right = x + d.column_width(c);
            if (px >= right - 4 && px <= right + 4)
            {
                info = {matrix_hittest_info::col_border, 0, c};
                return true;
            }
            if (px >= x && px < right)
            {
                info = {matrix_hittest_info::col_header, 0, c};
                return true;
            }
            x = right;
        }
        return false;
    }
    for (int r = d.top_row, y = d.col_header_height; y < size.cy && r <= d.rows; ++r)
    {
        const int h = d.row_height(r);
        if (py < y || py >= y + h)
        {
            y += h;
            continue;
        }
        for (int c = d.left_col, x = d.row_header_width; x < size.cx && c <= d.cols; ++c)
        {
            const int w = d.column_width(c);
            if (px < x || px >= x + w)
            {
                x += w;
                continue;
            }
            const matrix_cell &cell = d.cell(r, c);
            if (d.resolved_type(r, c) == matrix_cell::type_check)
            {
                const int alignment = d.resolved_alignment(r, c);
                const int side = h - 7;
                const int left = alignment == matrix_cell::align_center  ? x + 3 + (w - h + 1) / 2
                                 : alignment == matrix_cell::align_right ? x + w - h + 2
                                                                         : x + 3;
                if (px >= left && px < left + side && py >= y + 3 && py < y + 3 + side)
                {
                    info = {matrix_hittest_info::check_box, r, c};
                    return true;
                }
            }
            if (!cell.readonly && px >= x + w - 4 && py >= y + h - 4)
                info = {matrix_hittest_info::fill_handle, r, c};
            else
                info = {matrix_hittest_info::cell, r, c};
            return true;
        }
        return false;
    }
    return false;
}

bool CORVAMatrixCtrl::cell_rect(int row, int col, RECT &rect) const
{
    rect = RECT{0, 0, 0, 0};
    const matrix_data_container &d = m_data;
    if (row < 0 || row > d.rows || col < 1 || col > d.cols)
        return false;
    auto edge = [&](int first, int target, int start, auto size_of) {
        int pos = start;
        if (target >= first)
            for (int i = first; i < target; ++i)
                pos += size_of(i);
        else
            for (int i = first - 1; i >= target; --i)
                pos -= size_of(i);
        return pos;
    };
    const int x = edge(d.left_col, col, d.row_header_width, [&](int c) { return d.column_width(c); });
    if (row == 0)
    {
        // A header exists only for a column the picture shows.
        const CSize size = client();
        if (col < d.left_col || x >= size.cx)
            return false;
        rect = RECT{x, 0, x + d.column_width(col), d.col_header_height};
    }
    else
    {
        const int y = edge(d.top_row, row, d.col_header_height, [&](int r) { return d.row_height(r); });
        rect = RECT{x, y, x + d.column_width(col), y + d.row_height(row)};
    }
    return rect.right > rect.left && rect.bottom > rect.top;
}

bool CORVAMatrixCtrl::edit_rect(int row, int col, RECT &rect) const
{
    if (!m_data.is_cell(row, col))
        return false;
    RECT cell;
    cell_rect(row, col, cell);
    const CSize size = client();
    const bool visible = row >= m_data.top_row && col >= m_data.left_col && cell.left < size.cx && cell.top < size.cy;
    rect = visible ? cell : RECT{0, 0, 0, 0};
    return true;
}

matrix_hittest_info CORVAMatrixCtrl::fill_target(const POINT &point) const
{
    const matrix_data_container &d = m_data;
    const CSize size = client();
    auto walk = [&](int p, int header, int first, int count, int limit, auto size_of) {
        if (p < header)
            return first - 1;
        int i = first, pos = header;
        for (; i <= count && pos < limit; ++i)
        {
            const int s = size_of(i);
            if (p >= pos && p < pos + s)
                return i;
            pos += s;
        }
        return i;
    };
    matrix_hittest_info info;
    info.kind = matrix_hittest_info::cell;
    info.col = walk(point.x, d.row_header_width, d.left_col, d.cols, size.cx, [&](int c) { return d.column_width(c); });
    info.row = walk(point.y, d.col_header_height, d.top_row, d.rows, size.cy, [&](int r) { return d.row_height(r); });
    info.col = std::max(1, std::min(info.col, d.cols));
    info.row = std::max(1, std::min(info.row, d.rows));
    return info;
}

bool CORVAMatrixCtrl::on_setcursor(CWnd *window, unsigned hit_test, unsigned message)
{
    if (m_drag_active)
        return platform::ui::set_module_cursor(LoadSPlusCursor()), true;
    if (m_width_drag)
        return platform::ui::set_module_cursor(LoadSplitHorz()), true;
    if (window == nullptr || window->m_hWnd != m_hWnd || hit_test != platform::HTCLIENT)
        return CORVAControlBase::on_setcursor(window, hit_test, message);
    matrix_hittest_info hit;
    hittest(get_cursor_pos(), client(), hit);
    if (hit.kind == matrix_hittest_info::fill_handle && is_editable())
        platform::ui::set_module_cursor(LoadSPlusCursor());
    else if ((hit.kind == matrix_hittest_info::col_border && m_allow_width) ||
             (hit.kind == matrix_hittest_info::row_header_border && m_allow_row_header_width))
        platform::ui::set_module_cursor(LoadSplitHorz());
    else if (window_table *t = window_table::current())
        t->set_cursor(platform::IDC_ARROW);
    return true;
}

// ---- header tooltips ----

void CORVAMatrixCtrl::update_tooltip(const POINT &point)
{
    CToolTipCtrl &tip = m_data.tooltip;
    if (tip.m_hWnd == nullptr || GetCapture() != nullptr)
        return;
    matrix_hittest_info hit;
    hittest(point, client(), hit);
    const int row = hit.kind == matrix_hittest_info::col_header ? 0 : -1;
    const int col = hit.kind == matrix_hittest_info::col_header ? hit.col : -1;
    if (row == m_data.tip_row && col == m_data.tip_col)
        return;
    m_data.tip_row = row;
    m_data.tip_col = col;
    if (tip.GetToolCount() > 0)
        tip.DelTool(this);
    tip.Activate(false);
    if (col >= 0)
    {
        tip.AddTool(this, platform::ui::LPSTR_TEXTCALLBACKW);
        tip.Activate(true);
    }
}

std::wstring CORVAMatrixCtrl::header_tip_text(int col)
{
    const wchar_t *text = col >= 0 ? get_text(0, col) : nullptr;
    if (text == nullptr || *text == 0)
        return {};
    const CSize extent = get_text_extent(text);
    RECT rect;
    cell_rect(0, col, rect);
    return rect.right - rect.left < extent.cx + 8 ? std::wstring(text) : std::wstring();
}

bool CORVAMatrixCtrl::tooltip_notify(NMHDR *header, LRESULT *result)
{
    if (header == nullptr || m_data.tooltip.m_hWnd == nullptr || header->hwndFrom != m_data.tooltip.m_hWnd)
        return false;
    if (header->code == platform::TTN_GETDISPINFOW)
    {
        auto *info = reinterpret_cast<platform::ui::NMTTDISPINFOW *>(header);
        m_tip_text = m_data.tip_col >= 0 ? header_tip_text(m_data.tip_col) : std::wstring();
        info->lpszText = m_tip_text.empty() ? nullptr : m_tip_text.data();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (header->code == platform::TTN_SHOW && m_data.tip_col >= 0)
    {
        RECT rect;
        cell_rect(0, m_data.tip_col, rect);
        ClientToScreen(&rect);
        m_data.tooltip.SendMessage(platform::TTM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&rect));
        m_data.tooltip.SetWindowPos(nullptr, rect.left + 4, rect.top, 0, 0,
                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        if (result != nullptr)
            *result = 1;
        return true;
    }
    return false;
}

// ---- widths ----

int CORVAMatrixCtrl::get_max_column_width(int col) const
{
    int avail = client().cx - 2;
    if (col != 0)
        avail -= m_data.row_header_width;
    if (col == 0)
        return std::max(avail, m_data.row_header_width);
    if (col >= 1 && col <= m_data.cols)
        return std::max(avail, m_data.column_width(col));
    return std::max(avail, 0);
}

int CORVAMatrixCtrl::get_header_text_width(CDC &dc, int col)
{
    if (col < 0 || col > m_data.cols)
        return -1;
    CFont *old = dc.SelectObject(&header_font());
    const int width = dc.GetTextExtent(std::wstring_view(get_text(0, col))).cx;
    dc.SelectObject(old);
    return width;
}

int CORVAMatrixCtrl::get_max_width(CDC &dc, int col)
{
    m_data.cell_font.realize(m_data.dpi);
    CFont *old = dc.SelectObject(&m_data.cell_font.font);
    int width = 0;
    for (int r = 1; r <= m_data.rows; ++r)
    {
        const wchar_t *text = get_text(r, col);
        if (text != nullptr && *text != 0)
            width = std::max(width, static_cast<int>(dc.GetTextExtent(std::wstring_view(text)).cx));
    }
    dc.SelectObject(old);
    return width;
}

int CORVAMatrixCtrl::adjust_column_width(CDC &dc, int col, int min_width, double ratio)
{
    const int header = get_header_text_width(dc, col);
    if (header < 0 || col > m_data.cols)
        return 0;
    int content = get_max_width(dc, col);
    if (ratio > 0)
        content = std::min(content, static_cast<int>(header * ratio));
    int width = std::max(content, header) + 8;
    width = std::max(width, min_width);
    width = std::min(width, get_max_column_width(col));
    set_width(col, width);
    return 1;
}

bool CORVAMatrixCtrl::adjust_column_width(int col, int min_width, double ratio)
{
    CClientDC dc(this);
    CORVAScreenDC screen;
    CDC *target = &dc;
    if (dc.GetSafeHdc() == nullptr)
    {
        screen.create(CSize(1, 1));
        target = &screen;
    }
    return adjust_column_width(*target, col, min_width, ratio) != 0;
}

bool CORVAMatrixCtrl::adjust_all_column_widths(int min_width, double ratio)
{
    SetRedraw(false);
    for (int c = 0; c <= m_data.cols; ++c)
        adjust_column_width(c, min_width, ratio);
    SetRedraw(true);
    return true;
}

bool CORVAMatrixCtrl::adjust_header_width(int col, int min_width)
{
    CORVAScreenDC dc;
    dc.create(CSize(1, 1));
    const int header = get_header_text_width(dc, col);
    if (header < 0)
        return false;
    return set_width(col, std::max(header + 8, min_width));
}

bool CORVAMatrixCtrl::adjust_all_header_widths(int min_width)
{
    SetRedraw(false);
    for (int c = 0; c <= m_data.cols; ++c)
        adjust_header_width(c, min_width);
    SetRedraw(true);
    return true;
}

// ---- width drag ----

void CORVAMatrixCtrl::width_drag_start(int col, const POINT &point)
{
    m_width_drag = true;
    m_width_col = col;
    m_width_ref = CPoint(point.x, point.y);
    SetCapture();
}

void CORVAMatrixCtrl::width_drag_move(const POINT &point)
{
    if (!m_width_drag)
        return;
    const int col = m_width_col;
    int left = 0;
    if (col != 0)
    {
        left = m_data.row_header_width;
        for (int c = m_data.left_col; c < col; ++c)
            left += m_data.column_width(c);
    }
    if (point.x >= left)
    {
        const int present = get_width(col);
        int width = present + (point.x - m_width_ref.x);
        if (width < 3)
            width = 2;
        if (width > present)
            width = std::min(width, get_max_column_width(col));
        set_width(col, width);
        m_width_ref.x = left + width;
    }
    else
    {
        set_width(col, 2);
        m_width_ref.x = left;
    }
}

void CORVAMatrixCtrl::width_drag_end()
{
    if (GetCapture() != nullptr && GetCapture()->m_hWnd == m_hWnd)
        if (window_table *t = window_table::current())
            t->release_capture();
    m_width_drag = false;
    m_width_col = 0;
}

bool CORVAMatrixCtrl::width_drag_cancel()
{
    const bool was = m_width_drag;
    if (was)
        width_drag_end();
    return was;
}
} // namespace ORVA
