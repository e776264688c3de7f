// The matrix control's table, its addressing by row and column, the current cell with keyboard
// steps, scrolling and the generic control that hands its hooks to a handler.
#include <orva/ui/matrix_ctrl.h>
#include <orva/ui/list_columns.h>

#include "matrix_support.h"

#include <orva/desktop_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::window_table;

using matrix_detail::sys_colour;

namespace
{
int matrix_screen_dpi()
{
    if (window_table::current() == nullptr)
        return 96;
    CORVAScreenDC screen;
    if (!screen.create(CSize(1, 1)))
        return 96;
    const int dpi = screen.GetDeviceCaps(platform::ui::LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}
} // namespace

// ---- cells, records, fonts ----

matrix_cell::matrix_cell()
    : text_color(sys_colour(platform::COLOR_WINDOWTEXT, 0)),
      back_color(sys_colour(platform::COLOR_WINDOW, 0xFFFFFF))
{
}

matrix_font_info::matrix_font_info() : face(ORVAGetUIFontFaceName()) {}

bool matrix_font_info::realize(int dpi)
{
    auto same_face = [&]() {
        if (face.size() != realized_face.size())
            return false;
        for (size_t i = 0; i < face.size(); ++i)
            if (std::towlower(face[i]) != std::towlower(realized_face[i]))
                return false;
        return true;
    };
    if (font.GetSafeHandle() != nullptr && size == realized_size && escapement == realized_escapement &&
        dpi == realized_dpi && same_face())
        return false;
    font.DeleteObject();
    platform::ui::LOGFONTW lf{};
    lf.lfHeight = -static_cast<int>(size / 10.0 * dpi / 72.0);
    lf.lfEscapement = escapement;
    lf.lfWeight = 400;
    lf.lfCharSet = ORVAGetUIFontCharSet();
    const size_t n = std::min<size_t>(face.size(), 31);
    std::copy_n(face.c_str(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    font.CreateFontIndirect(&lf);
    realized_size = size;
    realized_face = face;
    realized_escapement = escapement;
    realized_dpi = dpi;
    return true;
}

// ---- the table ----

matrix_data_container::matrix_data_container(CORVAMatrixCtrl *control, int resolution)
    : dpi(resolution), row_header_width((resolution * 50 + 48) / 96),
      col_header_height((16 * resolution + 48) / 96), owner(control)
{
}

std::wstring matrix_data_container::column_label(int col)
{
    std::wstring label;
    int c = col - 1;
    do
    {
        label.insert(label.begin(), static_cast<wchar_t>(L'A' + c % 26));
        c /= 26;
    } while (c != 0);
    return label;
}

matrix_header_info &matrix_data_container::row_info(int row)
{
    auto it = row_records.find(row);
    if (it == row_records.end())
    {
        matrix_header_info info;
        info.size = default_row_height();
        it = row_records.emplace(row, info).first;
    }
    return it->second;
}

matrix_header_info &matrix_data_container::column_info(int col)
{
    auto it = col_records.find(col);
    if (it == col_records.end())
    {
        matrix_header_info info;
        info.size = default_column_width();
        it = col_records.emplace(col, info).first;
    }
    return it->second;
}

int matrix_data_container::row_height(int row) const
{
    const auto it = row_records.find(row);
    return it != row_records.end() ? it->second.size : default_row_height();
}

int matrix_data_container::column_width(int col) const
{
    const auto it = col_records.find(col);
    return it != col_records.end() ? it->second.size : default_column_width();
}

int matrix_data_container::resolved_type(int row, int col) const
{
    if (!is_cell(row, col))
        return matrix_cell::type_text;
    const int type = cell(row, col).type;
    if (type == matrix_cell::type_row)
    {
        const auto it = row_records.find(row);
        return it != row_records.end() ? it->second.default_type : 0;
    }
    if (type == matrix_cell::type_col)
    {
        const auto it = col_records.find(col);
        return it != col_records.end() ? it->second.default_type : 0;
    }
    return type;
}

int matrix_data_container::resolved_alignment(int row, int col) const
{
    if (!is_cell(row, col))
        return matrix_cell::align_left;
    const int a = cell(row, col).alignment;
    if (a == matrix_cell::align_row)
    {
        const auto it = row_records.find(row);
        return it != row_records.end() ? it->second.default_alignment : 0;
    }
    if (a == matrix_cell::align_col)
    {
        const auto it = col_records.find(col);
        return it != col_records.end() ? it->second.default_alignment : 0;
    }
    return a;
}

void matrix_data_container::reset_cells(int row_count, int col_count)
{
    rows = std::max(row_count, 0);
    cols = std::max(col_count, 0);
    cells.assign(static_cast<size_t>(rows), std::vector<matrix_cell>(static_cast<size_t>(cols)));
    row_records.clear();
    col_records.clear();
    for (int r = 1; r <= rows; ++r)
        row_info(r);
    for (int c = 1; c <= cols; ++c)
        column_info(c);
    cur_row = cur_col = 1;
    top_row = left_col = 1;
}

void matrix_data_container::initial_contents()
{
    reset_cells(100, 100);
    for (int r = 1; r <= rows; ++r)
        row_info(r).text = std::to_wstring(r);
    for (int c = 1; c <= cols; ++c)
        column_info(c).text = column_label(c);
}

// ---- the control ----

CORVAMatrixCtrl::CORVAMatrixCtrl(CORVAMemDC *shared_dc)
    : CORVAControlBase(shared_dc), m_data(this, matrix_screen_dpi()), m_edit(*this)
{
    m_data.initial_contents();
    register_class();
}

CORVAMatrixCtrl::~CORVAMatrixCtrl()
{
    if (m_edit.m_hWnd != nullptr)
    {
        ++m_busy;
        m_edit.DestroyWindow();
    }
    if (m_data.tooltip.m_hWnd != nullptr)
        m_data.tooltip.DestroyWindow();
    // The window goes while the object still paints as a matrix (losing the focus repaints).
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool CORVAMatrixCtrl::Create(const RECT &rect, CWnd *parent, uint32_t style, uint32_t ex_style)
{
    (void)ex_style;
    if (!create(style | platform::WS_TABSTOP | platform::WS_VSCROLL | platform::WS_HSCROLL, CRect(rect), parent, 0))
        return false;
    if (ex_style != 0)
        ModifyStyleEx(0, ex_style);
    // A window made here is not subclassed later: it takes the attaching steps now.
    attach_steps();
    return true;
}

bool CORVAMatrixCtrl::Create(unsigned placeholder_id, CWnd *parent, uint32_t style, uint32_t ex_style)
{
    CWnd *placeholder = parent != nullptr ? parent->GetDlgItem(static_cast<int>(placeholder_id)) : nullptr;
    if (placeholder == nullptr)
        return false;
    CRect rect;
    placeholder->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    if (!Create(rect, parent, style, ex_style))
        return false;
    SetWindowPos(placeholder, 0, 0, 0, 0, platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    placeholder->ShowWindow(platform::SW_HIDE);
    return true;
}

void CORVAMatrixCtrl::PreSubclassWindow()
{
    CORVAControlBase::PreSubclassWindow();
    attach_steps();
}

void CORVAMatrixCtrl::attach_steps()
{
    // The bars hold the scroll origin, so a matrix taken over from a dialog's template has them
    // as one made with Create does.
    ModifyStyle(0, platform::WS_BORDER | 0x100 | platform::WS_VSCROLL | platform::WS_HSCROLL,
                platform::SWP_FRAMECHANGED);
    if (m_data.tooltip.m_hWnd == nullptr &&
        m_data.tooltip.Create(this, platform::TTS_NOPREFIX | platform::TTS_USEVISUALSTYLE))
    {
        m_data.tooltip.ModifyStyleEx(0, platform::WS_EX_TRANSPARENT);
        m_data.tooltip.Activate(false);
        m_data.tooltip.SetFont(static_cast<platform::HFONT>(header_font().GetSafeHandle()), false);
    }
    // The bars hold the scroll origin from the start.
    set_bar(platform::SB_VERT, 1, std::max(m_data.rows, 1), 1, m_data.top_row);
    set_bar(platform::SB_HORZ, 1, std::max(m_data.cols, 1), 1, m_data.left_col);
    calc_scroll();
}

void CORVAMatrixCtrl::repaint()
{
    if (m_data.redraw)
        refresh();
}

void CORVAMatrixCtrl::SetRedraw(bool on)
{
    m_data.redraw = on;
    if (on && m_hWnd != nullptr)
        CORVAControlBase::SetRedraw(true);
    else if (on)
        refresh();
}

CSize CORVAMatrixCtrl::client() const
{
    if (m_hWnd == nullptr)
        return CSize(0, 0);
    CRect rect;
    GetClientRect(&rect);
    CSize size(rect.Width(), rect.Height());
    // The bars on show take their strips at the right and the bottom.
    if (window_table *t = window_table::current())
    {
        if (t->scroll_bar_shown(m_hWnd, platform::SB_VERT))
            size.cx = std::max(0, size.cx - t->sys_metric(platform::SM_CXVSCROLL));
        if (t->scroll_bar_shown(m_hWnd, platform::SB_HORZ))
            size.cy = std::max(0, size.cy - t->sys_metric(platform::SM_CYHSCROLL));
    }
    return size;
}

// ---- scroll bars ----

bool CORVAMatrixCtrl::get_bar(int bar, platform::ui::SCROLLINFO &info) const
{
    window_table *t = window_table::current();
    info = platform::ui::SCROLLINFO{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_ALL;
    return t != nullptr && m_hWnd != nullptr && t->get_scroll_info(m_hWnd, bar, info);
}

void CORVAMatrixCtrl::set_bar_pos(int bar, int pos)
{
    window_table *t = window_table::current();
    if (t == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_POS;
    info.nPos = pos;
    t->set_scroll_info(m_hWnd, bar, info, true);
}

void CORVAMatrixCtrl::set_bar(int bar, int min, int max, int page, int pos)
{
    window_table *t = window_table::current();
    if (t == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_RANGE | platform::SIF_PAGE | platform::SIF_POS;
    info.nMin = min;
    info.nMax = max;
    info.nPage = static_cast<unsigned>(std::max(page, 0));
    info.nPos = pos;
    t->set_scroll_info(m_hWnd, bar, info, true);
}

void CORVAMatrixCtrl::calc_scroll()
{
    window_table *t = window_table::current();
    if (t == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO h{};
    h.cbSize = sizeof(h);
    h.fMask = platform::SIF_RANGE | platform::SIF_PAGE;
    h.nMin = 1;
    h.nMax = std::max(m_data.cols, 1);
    h.nPage = static_cast<unsigned>(std::max(m_data.visible_cols, 0));
    t->set_scroll_info(m_hWnd, platform::SB_HORZ, h, true);
    platform::ui::SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = platform::SIF_RANGE | platform::SIF_PAGE;
    v.nMin = 1;
    v.nMax = std::max(m_data.rows, 1);
    v.nPage = static_cast<unsigned>(std::max(m_data.visible_rows, 0));
    t->set_scroll_info(m_hWnd, platform::SB_VERT, v, true);
}

// ---- size ----

bool CORVAMatrixCtrl::set_rowcol_max(int rows, int cols)
{
    m_data.reset_cells(rows, cols);
    const CSize size = client();
    int vpage = 0;
    for (int r = m_data.top_row, y = m_data.col_header_height; r <= m_data.rows; ++r)
    {
        y += m_data.row_height(r);
        if (y > size.cy)
            break;
        ++vpage;
    }
    int hpage = 0;
    for (int c = m_data.left_col, x = m_data.row_header_width; c <= m_data.cols; ++c)
    {
        x += m_data.column_width(c);
        if (x > size.cx)
            break;
        ++hpage;
    }
    set_bar(platform::SB_VERT, 1, std::max(m_data.rows, 1), vpage, m_data.top_row);
    set_bar(platform::SB_HORZ, 1, std::max(m_data.cols, 1), hpage, m_data.left_col);
    repaint();
    return true;
}

void CORVAMatrixCtrl::append_row()
{
    std::vector<matrix_cell> row(static_cast<size_t>(m_data.cols));
    if (m_data.rows > 0)
    {
        const std::vector<matrix_cell> &above = m_data.cells.back();
        for (size_t c = 0; c < row.size(); ++c)
        {
            row[c].type = above[c].type;
            row[c].alignment = above[c].alignment;
        }
    }
    m_data.cells.push_back(std::move(row));
    ++m_data.rows;
    m_data.row_info(m_data.rows);
    repaint();
}

void CORVAMatrixCtrl::delete_row(int row)
{
    if (row < 1 || row > m_data.rows)
        return;
    const int old_row = m_data.cur_row, old_col = m_data.cur_col;
    m_data.cells.erase(m_data.cells.begin() + (row - 1));
    for (int r = row; r < m_data.rows; ++r)
    {
        const auto below = m_data.row_records.find(r + 1);
        if (below != m_data.row_records.end())
            m_data.row_records[r] = below->second;
        else
        {
            m_data.row_records.erase(r);
            m_data.row_info(r);
        }
    }
    m_data.row_records.erase(m_data.rows);
    --m_data.rows;
    if (m_data.cur_row > m_data.rows)
        m_data.cur_row = m_data.rows;
    on_selchanged(m_data.cur_row, m_data.cur_col, old_row, old_col);
    repaint();
}

// ---- contents ----

bool CORVAMatrixCtrl::set_text(int row, int col, const wchar_t *text)
{
    const wchar_t *t = text != nullptr ? text : L"";
    if (row == 0 && col == 0)
        m_data.corner.text = t;
    else if (row == 0 && col >= 1 && col <= m_data.cols)
        m_data.column_info(col).text = t;
    else if (col == 0 && row >= 1 && row <= m_data.rows)
        m_data.row_info(row).text = t;
    else if (m_data.is_cell(row, col))
        m_data.cell(row, col).text = t;
    else
        return false;
    repaint();
    return true;
}

const wchar_t *CORVAMatrixCtrl::get_text(int row, int col) const
{
    if (row == 0 && col == 0)
        return m_data.corner.text.c_str();
    if (row == 0 && col >= 1 && col <= m_data.cols)
    {
        const auto it = m_data.col_records.find(col);
        return it != m_data.col_records.end() ? it->second.text.c_str() : L"";
    }
    if (col == 0 && row >= 1 && row <= m_data.rows)
    {
        const auto it = m_data.row_records.find(row);
        return it != m_data.row_records.end() ? it->second.text.c_str() : L"";
    }
    if (m_data.is_cell(row, col))
        return m_data.cell(row, col).text.c_str();
    return nullptr;
}

bool CORVAMatrixCtrl::set_text_align(int row, int col, align alignment, bool keep)
{
    if (row == 0 && col == 0)
        m_data.corner.alignment = alignment;
    else if (row == 0 && col >= 1 && col <= m_data.cols)
    {
        matrix_header_info &info = m_data.column_info(col);
        info.header_alignment = alignment;
        info.default_alignment = alignment;
        if (!keep)
            for (int r = 1; r <= m_data.rows; ++r)
                m_data.cell(r, col).alignment = matrix_cell::align_col;
    }
    else if (col == 0 && row >= 1 && row <= m_data.rows)
    {
        matrix_header_info &info = m_data.row_info(row);
        info.header_alignment = alignment;
        info.default_alignment = alignment;
        if (!keep)
            for (matrix_cell &c : m_data.cells[static_cast<size_t>(row - 1)])
                c.alignment = matrix_cell::align_row;
    }
    else if (m_data.is_cell(row, col))
        m_data.cell(row, col).alignment = alignment;
    else
        return false;
    repaint();
    return true;
}

CORVAMatrixCtrl::align CORVAMatrixCtrl::get_text_align(int row, int col) const
{
    if (row == 0 && col == 0)
        return m_data.corner.alignment;
    if (row == 0 && col >= 1 && col <= m_data.cols)
    {
        const auto it = m_data.col_records.find(col);
        return it != m_data.col_records.end() ? it->second.header_alignment : matrix_cell::align_center;
    }
    if (col == 0 && row >= 1 && row <= m_data.rows)
    {
        const auto it = m_data.row_records.find(row);
        return it != m_data.row_records.end() ? it->second.header_alignment : matrix_cell::align_center;
    }
    if (m_data.is_cell(row, col))
        return m_data.cell(row, col).alignment;
    return matrix_cell::align_left;
}

bool CORVAMatrixCtrl::set_cell_type(int row, int col, cell_type type)
{
    if (row == 0 && col >= 1 && col <= m_data.cols)
    {
        m_data.column_info(col).default_type = type;
        for (int r = 1; r <= m_data.rows; ++r)
            m_data.cell(r, col).type = matrix_cell::type_col;
    }
    else if (col == 0 && row >= 1 && row <= m_data.rows)
    {
        m_data.row_info(row).default_type = type;
        for (matrix_cell &c : m_data.cells[static_cast<size_t>(row - 1)])
            c.type = matrix_cell::type_row;
    }
    else if (m_data.is_cell(row, col))
        m_data.cell(row, col).type = type;
    else
        return false;
    repaint();
    return true;
}

CORVAMatrixCtrl::cell_type CORVAMatrixCtrl::get_cell_type(int row, int col) const
{
    return m_data.is_cell(row, col) ? m_data.cell(row, col).type : matrix_cell::type_text;
}

namespace
{
// Every cell the address names: a whole column (row 0), a whole row (column 0) or one cell.
template <class F> bool matrix_for_cells(matrix_data_container &d, int row, int col, F f)
{
    if (row == 0 && col >= 1 && col <= d.cols)
    {
        for (int r = 1; r <= d.rows; ++r)
            f(d.cell(r, col));
        return true;
    }
    if (col == 0 && row >= 1 && row <= d.rows)
    {
        for (matrix_cell &c : d.cells[static_cast<size_t>(row - 1)])
            f(c);
        return true;
    }
    if (!d.is_cell(row, col))
        return false;
    f(d.cell(row, col));
    return true;
}
} // namespace

bool CORVAMatrixCtrl::set_back_color(int row, int col, COLORREF colour)
{
    if (!matrix_for_cells(m_data, row, col, [&](matrix_cell &c) { c.back_color = colour; }))
        return false;
    repaint();
    return true;
}

bool CORVAMatrixCtrl::set_text_color(int row, int col, COLORREF colour)
{
    if (!matrix_for_cells(m_data, row, col, [&](matrix_cell &c) { c.text_color = colour; }))
        return false;
    repaint();
    return true;
}

COLORREF CORVAMatrixCtrl::get_back_color(int row, int col) const
{
    return m_data.is_cell(row, col) ? m_data.cell(row, col).back_color
                                    : sys_colour(platform::COLOR_WINDOW, 0xFFFFFF);
}

COLORREF CORVAMatrixCtrl::get_text_color(int row, int col) const
{
    return m_data.is_cell(row, col) ? m_data.cell(row, col).text_color
                                    : sys_colour(platform::COLOR_WINDOWTEXT, 0);
}

bool CORVAMatrixCtrl::set_width(int col, int width)
{
    if (col == 0)
        m_data.row_header_width = width;
    else if (col >= 1 && col <= m_data.cols)
        m_data.column_info(col).size = width;
    else
        return false;
    repaint();
    return true;
}

bool CORVAMatrixCtrl::set_height(int row, int height)
{
    if (row == 0)
        m_data.col_header_height = height;
    else if (row >= 1 && row <= m_data.rows)
        m_data.row_info(row).size = height;
    else
        return false;
    repaint();
    return true;
}

int CORVAMatrixCtrl::get_width(int col) const
{
    if (col == 0)
        return m_data.row_header_width;
    return col >= 1 && col <= m_data.cols ? m_data.column_width(col) : 0;
}

int CORVAMatrixCtrl::get_height(int row) const
{
    if (row == 0)
        return m_data.col_header_height;
    return row >= 1 && row <= m_data.rows ? m_data.row_height(row) : 0;
}

bool CORVAMatrixCtrl::set_value(int row, int col, bool value)
{
    if (!m_data.is_cell(row, col))
        return false;
    m_data.cell(row, col).text = value ? L"true" : L"false";
    repaint();
    return true;
}

bool CORVAMatrixCtrl::get_value_bool(int row, int col) const
{
    return m_data.is_cell(row, col) && m_data.cell(row, col).text == L"true";
}

bool CORVAMatrixCtrl::set_readonly(int row, int col, bool value)
{
    if (!m_data.is_cell(row, col))
        return false;
    m_data.cell(row, col).readonly = value;
    return true;
}

bool CORVAMatrixCtrl::set_editable(int row, int col, bool value)
{
    if (!m_data.is_cell(row, col))
        return false;
    m_data.cell(row, col).editable = value;
    return true;
}

bool CORVAMatrixCtrl::set_limit(int row, int col, int value)
{
    if (!m_data.is_cell(row, col))
        return false;
    m_data.cell(row, col).limit = value;
    return true;
}

bool CORVAMatrixCtrl::set_edit_flags(int row, int col, int value)
{
    if (!m_data.is_cell(row, col))
        return false;
    m_data.cell(row, col).edit_flags = value;
    return true;
}

bool CORVAMatrixCtrl::get_readonly(int row, int col) const
{
    return m_data.is_cell(row, col) && m_data.cell(row, col).readonly;
}

bool CORVAMatrixCtrl::get_editable(int row, int col) const
{
    return m_data.is_cell(row, col) && m_data.cell(row, col).editable;
}

CSize CORVAMatrixCtrl::get_text_extent(const wchar_t *text)
{
    CORVAScreenDC dc;
    dc.create(CSize(1, 1));
    CFont *old = dc.SelectObject(&header_font());
    const CSize size = dc.GetTextExtent(std::wstring_view(text != nullptr ? text : L""));
    dc.SelectObject(old);
    return size;
}

// ---- current cell and scrolling ----

void CORVAMatrixCtrl::set_pos(int row, int col)
{
    const int old_row = m_data.cur_row, old_col = m_data.cur_col;
    m_data.cur_row = row;
    m_data.cur_col = col;
    ensurevisible(row, col);
    on_selchanged(row, col, old_row, old_col);
    repaint();
}

bool CORVAMatrixCtrl::set_top_row(int row)
{
    m_data.top_row = std::clamp(row, 1, std::max(m_data.rows, 1));
    set_bar_pos(platform::SB_VERT, m_data.top_row);
    return true;
}

bool CORVAMatrixCtrl::set_left_col(int col)
{
    m_data.left_col = std::clamp(col, 1, std::max(m_data.cols, 1));
    set_bar_pos(platform::SB_HORZ, m_data.left_col);
    return true;
}

COLORREF CORVAMatrixCtrl::current_cell_color(bool blend) const
{
    const COLORREF back = m_data.is_cell(m_data.cur_row, m_data.cur_col)
                              ? m_data.cell(m_data.cur_row, m_data.cur_col).back_color
                              : sys_colour(platform::COLOR_WINDOW, 0xFFFFFF);
    if (!blend)
        return back;
    return matrix_detail::light_blend(back, m_data.selection);
}

void CORVAMatrixCtrl::move_current(int drow, int dcol, bool jump)
{
    int row = m_data.cur_row + (jump ? drow * m_data.rows : drow);
    int col = m_data.cur_col + (jump ? dcol * m_data.cols : dcol);
    row = std::max(1, std::min(row, m_data.rows));
    col = std::max(1, std::min(col, m_data.cols));
    ensurevisible(row, col);
    const int old_row = m_data.cur_row, old_col = m_data.cur_col;
    if (row != old_row || col != old_col)
    {
        m_data.cur_row = row;
        m_data.cur_col = col;
        on_selchanged(row, col, old_row, old_col);
    }
    repaint();
}

bool CORVAMatrixCtrl::ensurevisible(int row, int col)
{
    if (!m_data.is_cell(row, col))
        return false;
    platform::ui::SCROLLINFO v, h;
    if (!get_bar(platform::SB_VERT, v) || !get_bar(platform::SB_HORZ, h))
        return false;
    const int vp = std::max(static_cast<int>(v.nPage), 1);
    int hp = std::max(static_cast<int>(h.nPage), 1);
    int top = v.nPos, left = h.nPos;
    if (row < top)
        top = row;
    else
    {
        if (row <= top + vp - 2 && left <= col && col <= left + hp - 2)
            return false;
        if (row > top + vp - 1)
            top = row - vp + 1;
    }
    if (col < left)
        left = col;
    else if (col > left + hp - 1)
    {
        const int width = client().cx;
        int start = col - hp + 1;
        for (; start <= h.nMax; ++start)
        {
            if (start >= col)
                break;
            int x = m_data.row_header_width, fitting = 0;
            bool reached = false;
            for (int c = start; c <= col && x < width; ++c)
            {
                x += m_data.column_width(c);
                if (c == col)
                {
                    reached = x <= width;
                    break;
                }
                if (x <= width)
                    ++fitting;
            }
            if (reached)
            {
                if (fitting > 0)
                    hp = fitting;
                break;
            }
        }
        left = start;
    }
    top = std::clamp(top, v.nMin, std::max(v.nMin, v.nMax));
    left = std::clamp(left, h.nMin, std::max(h.nMin, h.nMax));
    set_bar(platform::SB_VERT, v.nMin, v.nMax, vp, top);
    set_bar(platform::SB_HORZ, h.nMin, h.nMax, hp, left);
    return true;
}

void CORVAMatrixCtrl::scroll_message(int bar, unsigned code, unsigned position)
{
    edit_escape();
    SetFocus();
    platform::ui::SCROLLINFO info;
    if (!get_bar(bar, info))
        return;
    int pos = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (code)
    {
    case platform::SB_LINEUP:
        --pos;
        break;
    case platform::SB_LINEDOWN:
        ++pos;
        break;
    case platform::SB_PAGEUP:
        pos -= page * 5 / 10;
        break;
    case platform::SB_PAGEDOWN:
        pos += page * 5 / 10;
        break;
    case platform::SB_THUMBTRACK:
        pos = static_cast<int>(position);
        break;
    default:
        break;
    }
    set_bar_pos(bar, pos);
    repaint();
}

bool CORVAMatrixCtrl::on_vscroll(unsigned code, unsigned position)
{
    scroll_message(platform::SB_VERT, code, position);
    return true;
}

bool CORVAMatrixCtrl::on_hscroll(unsigned code, unsigned position)
{
    scroll_message(platform::SB_HORZ, code, position);
    Default();
    return true;
}

bool CORVAMatrixCtrl::on_mouse_wheel(unsigned, short delta, CPoint)
{
    if (m_drag_active)
        return false;
    if (delta == 0)
        return Default() != 0;
    scroll_message(platform::SB_VERT, delta > 0 ? platform::SB_LINEUP : platform::SB_LINEDOWN, 0);
    return true;
}

bool CORVAMatrixCtrl::key_held(int vk) const
{
    window_table *t = window_table::current();
    return t != nullptr && t->get_key_state(vk) < 0;
}

// ---- default hooks ----

void CORVAMatrixCtrl::on_after_undo(int, int) {}
void CORVAMatrixCtrl::on_before_edit(int, int, const wchar_t *text, CString &out) { out = text; }
void CORVAMatrixCtrl::on_after_edit(int, int, const wchar_t *text, CString &out) { out = text; }
bool CORVAMatrixCtrl::on_validate_edit(int, int, const wchar_t *) { return true; }
void CORVAMatrixCtrl::on_selchanged(int, int, int, int) const {}
void CORVAMatrixCtrl::on_setup_edit(int, int, CORVAMatrixEdit &) {}
bool CORVAMatrixCtrl::on_delkey(int, int) { return false; }
void CORVAMatrixCtrl::on_undo(bool) {}
void CORVAMatrixCtrl::on_before_drag_apply() {}
void CORVAMatrixCtrl::on_after_drag_apply() {}
bool CORVAMatrixCtrl::on_drag_apply(int, int, int, int) { return false; }
void CORVAMatrixCtrl::on_drag_move(int, int, int, int) {}
void CORVAMatrixCtrl::on_drag_end(int, int) {}
bool CORVAMatrixCtrl::on_copy() { return false; }
bool CORVAMatrixCtrl::on_paste() { return false; }
bool CORVAMatrixCtrl::is_editable() { return true; }

// ---- the handler's defaults and the generic control ----

void IORVAGenericMatrixCtrlHandler::on_before_edit(CORVAMatrixCtrl &, int, int, const wchar_t *text, CString &out)
{
    out = text;
}
void IORVAGenericMatrixCtrlHandler::on_after_edit(CORVAMatrixCtrl &, int, int, const wchar_t *text, CString &out)
{
    out = text;
}
bool IORVAGenericMatrixCtrlHandler::on_validate_edit(CORVAMatrixCtrl &, int, int, const wchar_t *) { return true; }
void IORVAGenericMatrixCtrlHandler::on_selchanged(const CORVAMatrixCtrl &, int, int, int, int) {}
bool IORVAGenericMatrixCtrlHandler::on_delkey(CORVAMatrixCtrl &, int, int) { return false; }
void IORVAGenericMatrixCtrlHandler::on_before_drag_apply(CORVAMatrixCtrl &) {}
void IORVAGenericMatrixCtrlHandler::on_after_drag_apply(CORVAMatrixCtrl &) {}
void IORVAGenericMatrixCtrlHandler::on_setup_edit(CORVAMatrixCtrl &, int, int, CORVAMatrixEdit &) {}
bool IORVAGenericMatrixCtrlHandler::on_drag_apply(CORVAMatrixCtrl &, int, int, int, int) { return false; }
void IORVAGenericMatrixCtrlHandler::on_undo(CORVAMatrixCtrl &, bool) {}
void IORVAGenericMatrixCtrlHandler::on_after_undo(CORVAMatrixCtrl &, int, int) {}
void IORVAGenericMatrixCtrlHandler::on_drag_move(CORVAMatrixCtrl &, int, int, int, int) {}
void IORVAGenericMatrixCtrlHandler::on_drag_end(CORVAMatrixCtrl &, int, int) {}
bool IORVAGenericMatrixCtrlHandler::on_copy(CORVAMatrixCtrl &) { return false; }
bool IORVAGenericMatrixCtrlHandler::on_paste(CORVAMatrixCtrl &) { return false; }
bool IORVAGenericMatrixCtrlHandler::is_editable(CORVAMatrixCtrl &) { return true; }

CORVAGenericMatrixCtrl::CORVAGenericMatrixCtrl(IORVAGenericMatrixCtrlHandler *handler, CORVAMemDC *shared_dc)
    : CORVAMatrixCtrl(shared_dc), m_handler(handler)
{
}

void CORVAGenericMatrixCtrl::on_after_undo(int row, int col) { m_handler->on_after_undo(*this, row, col); }
void CORVAGenericMatrixCtrl::on_before_edit(int row, int col, const wchar_t *text, CString &out)
{
    m_handler->on_before_edit(*this, row, col, text, out);
}
void CORVAGenericMatrixCtrl::on_after_edit(int row, int col, const wchar_t *text, CString &out)
{
    m_handler->on_after_edit(*this, row, col, text, out);
}
bool CORVAGenericMatrixCtrl::on_validate_edit(int row, int col, const wchar_t *text)
{
    return m_handler->on_validate_edit(*this, row, col, text);
}
void CORVAGenericMatrixCtrl::on_selchanged(int row, int col, int old_row, int old_col) const
{
    m_handler->on_selchanged(*this, row, col, old_row, old_col);
}
void CORVAGenericMatrixCtrl::on_setup_edit(int row, int col, CORVAMatrixEdit &edit)
{
    m_handler->on_setup_edit(*this, row, col, edit);
}
bool CORVAGenericMatrixCtrl::on_delkey(int row, int col) { return m_handler->on_delkey(*this, row, col); }
void CORVAGenericMatrixCtrl::on_undo(bool redo) { m_handler->on_undo(*this, redo); }
void CORVAGenericMatrixCtrl::on_before_drag_apply() { m_handler->on_before_drag_apply(*this); }
void CORVAGenericMatrixCtrl::on_after_drag_apply() { m_handler->on_after_drag_apply(*this); }
bool CORVAGenericMatrixCtrl::on_drag_apply(int row, int col, int end_row, int end_col)
{
    return m_handler->on_drag_apply(*this, row, col, end_row, end_col);
}
void CORVAGenericMatrixCtrl::on_drag_move(int row, int col, int end_row, int end_col)
{
    m_handler->on_drag_move(*this, row, col, end_row, end_col);
}
void CORVAGenericMatrixCtrl::on_drag_end(int row, int col) { m_handler->on_drag_end(*this, row, col); }
bool CORVAGenericMatrixCtrl::on_copy() { return m_handler->on_copy(*this); }
bool CORVAGenericMatrixCtrl::on_paste() { return m_handler->on_paste(*this); }
bool CORVAGenericMatrixCtrl::is_editable() { return m_handler->is_editable(*this); }

// ---- column set-up from the resource file ---------------------------------------------------------

HWND matrix_column_sink<CORVAMatrixCtrl>::column_window() const
{
    return m_matrix.GetSafeHwnd();
}

int matrix_column_sink<CORVAMatrixCtrl>::column_count() const
{
    // Columns 1 to the last, and 0, the row headers.
    return m_matrix.get_col_max() + 1;
}

void matrix_column_sink<CORVAMatrixCtrl>::set_column_header_text(int column, const wchar_t *text)
{
    m_matrix.set_text(0, column, text);
}

void matrix_column_sink<CORVAMatrixCtrl>::set_column_width(int column, int width)
{
    m_matrix.set_width(column, width);
}

void matrix_column_sink<CORVAMatrixCtrl>::set_column_alignment(int column, int alignment)
{
    m_matrix.set_text_align(0, column, alignment, false);
}
} // namespace ORVA
