// The flex grid control: lifecycle, table operations, layout, scrolling and hit testing.
#include <orva/ui/flex_grid.h>

#include <platform/ui/window_table.h>

#include "flex_grid_support.h"

#include <algorithm>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
// Row 0's height in pixels for paging, 18 when the table has no header for it.
int paging_row_height(const CORVAFlexGridContainer &c)
{
    const flex_row_header_ptr h = c.cells()->row_size() > 0 ? c.cells()->row_header(0) : flex_row_header_ptr();
    const int px = h ? h->pixels() : 18;
    return px > 0 ? px : 18;
}
// The smallest start from `from` on from which `target`, laid out from `origin`, ends within
// `limit`; the target itself when there is none.
template <class Size> int32_t first_start(int32_t from, int32_t target, int origin, int limit, Size size)
{
    int64_t span = 0;
    for (int32_t i = from; i <= target; ++i)
        span += size(i);
    for (int32_t start = from; start <= target; ++start)
    {
        if (origin + span <= limit)
            return start;
        span -= size(start);
    }
    return target;
}
} // namespace

CORVAFlexGridCtrl::CORVAFlexGridCtrl(CORVAMemDC *dc, flex_matrix *matrix, CORVAMemDC *overlay_dc)
    : CORVAControlBase(dc), m_container(std::make_unique<CORVAFlexGridContainer>(this, matrix)),
      m_selections(1), m_overlay_dc(overlay_dc)
{
    register_class();
}

CORVAFlexGridCtrl::~CORVAFlexGridCtrl()
{
    m_initialised = false;
    if (m_edit)
    {
        auto editor = std::move(m_edit);
        if (editor->m_hWnd != nullptr)
            editor->DestroyWindow();
    }
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CORVAFlexGridCtrl::init_control()
{
    ModifyStyle(0, platform::WS_CLIPCHILDREN | platform::WS_VSCROLL | platform::WS_HSCROLL);
    ORVAFlexGridConfig &c = m_container->config();
    c.show_header = true;
    c.grid_lines = true;
    c.header_width = 54.0f;
    c.header_height = 13.5f;
    c.virtual_mode = false;
    c.header_style = 1;
    c.selection_mode = 0;
    c.cursor_style = 1;
    m_header_font = shape_font_style();
    m_top_row = 0;
    m_left_col = 0;
    m_initialised = false;
    m_container->clear();
    m_container->resize(8, 8);
    m_initialised = true;
}

void CORVAFlexGridCtrl::request_redraw(bool update_now)
{
    if (m_initialised)
        refresh(update_now);
}

// ---- shape and content ----

void CORVAFlexGridCtrl::set_config(const ORVAFlexGridConfig &config)
{
    m_container->config() = config;
    request_redraw();
}

void CORVAFlexGridCtrl::resize(int32_t rows, int32_t cols)
{
    const bool was = m_initialised;
    m_initialised = false;
    m_container->clear();
    m_container->resize(rows, cols);
    m_initialised = was;
    request_redraw();
}

bool CORVAFlexGridCtrl::set_fixed_row(int32_t n)
{
    if (n != m_fixed_row)
    {
        m_fixed_row = n;
        request_redraw();
    }
    return true;
}

bool CORVAFlexGridCtrl::set_fixed_col(int32_t n)
{
    if (n != m_fixed_col)
    {
        m_fixed_col = n;
        request_redraw();
    }
    return true;
}

void CORVAFlexGridCtrl::set_height(int32_t row, scalar_point height)
{
    if (row < 0 || row >= row_size())
        return;
    flex_row_header_ptr h = cells()->row_header(row);
    if (h)
        h->set_height(height);
}

void CORVAFlexGridCtrl::set_width(int32_t col, scalar_point width)
{
    if (col < 0 || col >= col_size())
        return;
    flex_col_header_ptr h = cells()->col_header(col);
    if (h)
        h->set_width(width);
}

void CORVAFlexGridCtrl::set_header_font(const shape_font_style &font)
{
    m_header_font = font;
    request_redraw();
}

bool CORVAFlexGridCtrl::check_position(const ORVAFlexGridPos &p) const
{
    return p.row >= 0 && p.row < row_size() && p.col >= 0 && p.col < col_size();
}

bool CORVAFlexGridCtrl::check_range(const ORVAFlexGridRange &r) const
{
    return check_position({r.row1, r.col1}) && check_position({r.row2, r.col2});
}

template <class F> bool CORVAFlexGridCtrl::for_range(const ORVAFlexGridRange &r, F f)
{
    if (!check_range(r))
        return false;
    // One repaint after the loop, not one per cell.
    const bool was = m_initialised;
    m_initialised = false;
    bool changed = false;
    for (int32_t row = r.row1; row <= r.row2; ++row)
        for (int32_t col = r.col1; col <= r.col2; ++col)
            changed = f(ORVAFlexGridPos{row, col}) || changed;
    m_initialised = was;
    if (changed)
        request_redraw();
    return true;
}

bool CORVAFlexGridCtrl::set_back_color(const ORVAFlexGridRange &r, const color_3<unsigned char> &c)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_back_color(p, c); });
}

bool CORVAFlexGridCtrl::set_fore_color(const ORVAFlexGridRange &r, const color_3<unsigned char> &c)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_fore_color(p, c); });
}

bool CORVAFlexGridCtrl::set_align(const ORVAFlexGridRange &r, int align)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_align(p, align); });
}

bool CORVAFlexGridCtrl::set_font(const ORVAFlexGridRange &r, const shape_font_style &font)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_font(p, font); });
}

bool CORVAFlexGridCtrl::set_lines(const ORVAFlexGridRange &r, int lines)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_lines(p, lines); });
}

bool CORVAFlexGridCtrl::set_string(const ORVAFlexGridRange &r, const std::wstring &text)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_string(p, text); });
}

bool CORVAFlexGridCtrl::set_image(const ORVAFlexGridRange &r, int index)
{
    return for_range(r, [&](const ORVAFlexGridPos &p) { return m_container->set_image(p, index); });
}

bool CORVAFlexGridCtrl::union_cells(const ORVAFlexGridRange &r)
{
    if (!check_range(r))
        return false;
    const bool merged = m_container->union_cells(r);
    if (merged)
        request_redraw();
    return merged;
}

bool CORVAFlexGridCtrl::release_union_cells(const ORVAFlexGridRange &r)
{
    if (!check_range(r))
        return false;
    if (m_container->release_union_cells(r))
        request_redraw();
    return true;
}

// ---- layout ----

int CORVAFlexGridCtrl::header_pixel_width() const
{
    return get_config().show_header ? flex_pixels(get_config().header_width) : 0;
}

int CORVAFlexGridCtrl::header_pixel_height() const
{
    return get_config().show_header ? flex_pixels(get_config().header_height) : 0;
}

CSize CORVAFlexGridCtrl::client_area() const
{
    const CSize border = get_border_size();
    return CSize(client_size().cx - 2 * border.cx, client_size().cy - 2 * border.cy);
}

int CORVAFlexGridCtrl::scroll_pos(int bar) const
{
    window_table *t = flex_detail::table();
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    if (t == nullptr || m_hWnd == nullptr || !t->get_scroll_info(m_hWnd, bar, info))
        return 0;
    return info.nPos;
}

void CORVAFlexGridCtrl::set_scroll_pos(int bar, int pos) const
{
    window_table *t = flex_detail::table();
    if (t == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_POS;
    info.nPos = pos;
    t->set_scroll_info(m_hWnd, bar, info, true);
}

void CORVAFlexGridCtrl::calc_fixed_size() const
{
    m_fixed_width = header_pixel_width();
    m_fixed_height = header_pixel_height();
    const int32_t fr = std::min(m_fixed_row, row_size());
    const int32_t fc = std::min(m_fixed_col, col_size());
    for (int32_t r = 0; r < fr; ++r)
        m_fixed_height += m_container->row_pixels(r);
    for (int32_t c = 0; c < fc; ++c)
        m_fixed_width += m_container->col_pixels(c);
}

void CORVAFlexGridCtrl::calc_scroll_range() const
{
    const CSize size = client_area();
    const bool virtual_mode = get_config().virtual_mode;
    const int32_t rows = row_size(), cols = col_size();
    // Each scrolled header's position is the sum of the sizes before it; the pixel extent adds
    // every row or column on its own.
    auto place = [](int32_t from, int32_t count, auto header, auto pixels) {
        int64_t extent = 0;
        float points = 0.0f;
        for (int32_t i = std::max(from, 0); i < count; ++i)
        {
            if (const auto h = header(i))
            {
                h->set_position(points);
                points += h->size();
            }
            extent += pixels(i);
        }
        return extent;
    };
    const int64_t vext =
        virtual_mode ? (rows > 0 ? int64_t(rows) * m_container->row_pixels(0) : 0)
                     : place(m_fixed_row, rows, [&](int32_t r) { return cells()->row_header(r); },
                             [&](int32_t r) { return m_container->row_pixels(r); });
    const int64_t hext = place(m_fixed_col, cols, [&](int32_t c) { return cells()->col_header(c); },
                               [&](int32_t c) { return m_container->col_pixels(c); });
    window_table *t = flex_detail::table();
    const int vbar = t != nullptr ? t->sys_metric(platform::SM_CXVSCROLL) : 17;
    const int hbar = t != nullptr ? t->sys_metric(platform::SM_CYHSCROLL) : 17;
    int data_w = size.cx - m_fixed_width;
    int data_h = size.cy - m_fixed_height;
    bool need_v = data_h < vext;
    bool need_h = data_w - (need_v ? vbar : 0) < hext;
    if (need_h && data_h - hbar < vext)
        need_v = true;
    if (need_h)
        data_h -= hbar;
    if (need_v)
        data_w -= vbar;
    m_data_width = data_w;
    m_data_height = data_h;
    m_vext = vext;
    m_hext = hext;
}

void CORVAFlexGridCtrl::set_bars() const
{
    window_table *t = flex_detail::table();
    if (t == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO h;
    h.fMask = platform::SIF_RANGE | platform::SIF_PAGE;
    h.nMin = 0;
    h.nMax = static_cast<int>(std::min<int64_t>(m_hext, INT32_MAX));
    h.nPage = static_cast<unsigned>(std::max(m_data_width - 1, 0));
    t->set_scroll_info(m_hWnd, platform::SB_HORZ, h, true);
    platform::ui::SCROLLINFO v;
    v.fMask = platform::SIF_RANGE | platform::SIF_PAGE;
    v.nMin = 0;
    if (get_config().virtual_mode)
    {
        v.nMax = std::max(row_size() - 1, 0);
        v.nPage = static_cast<unsigned>(std::max((client_area().cy - m_fixed_height) / paging_row_height(*m_container), 0));
    }
    else
    {
        v.nMax = static_cast<int>(std::min<int64_t>(m_vext, INT32_MAX));
        v.nPage = static_cast<unsigned>(std::max(m_data_height, 0));
    }
    t->set_scroll_info(m_hWnd, platform::SB_VERT, v, true);
}

void CORVAFlexGridCtrl::calc_layout() const
{
    const int32_t rows = row_size(), cols = col_size();
    const int vpos = scroll_pos(platform::SB_VERT);
    if (get_config().virtual_mode)
        m_top_row = vpos;
    else
    {
        int64_t sum = 0;
        for (int32_t r = std::max(m_fixed_row, 0); r < rows; ++r)
        {
            if (sum >= vpos)
            {
                m_top_row = r;
                break;
            }
            sum += m_container->row_pixels(r);
        }
    }
    const int hpos = scroll_pos(platform::SB_HORZ);
    {
        int64_t sum = 0;
        for (int32_t c = std::max(m_fixed_col, 0); c < cols; ++c)
        {
            if (sum >= hpos)
            {
                m_left_col = c;
                break;
            }
            sum += m_container->col_pixels(c);
        }
    }
    m_visible_rows = 0;
    m_visible_cols = 0;
    calc_fixed_size();
    calc_scroll_range();
    int y = m_fixed_height;
    const int bottom = m_fixed_height + m_data_height;
    for (int32_t r = std::max(m_fixed_row, m_top_row); r < rows && y < bottom; ++r)
    {
        y += m_container->row_pixels(r);
        if (y <= bottom)
            ++m_visible_rows;
    }
    m_data_bottom = y;
    int x = m_fixed_width;
    const int right = m_fixed_width + m_data_width;
    for (int32_t c = std::max(m_fixed_col, m_left_col); c < cols && x < right; ++c)
    {
        x += m_container->col_pixels(c);
        if (x <= right)
            ++m_visible_cols;
    }
    m_data_right = x;
    set_bars();
}

void CORVAFlexGridCtrl::areas(area out[4]) const
{
    const int32_t rows = row_size(), cols = col_size();
    const int32_t fr = std::clamp(m_fixed_row, 0, rows);
    const int32_t fc = std::clamp(m_fixed_col, 0, cols);
    const int32_t srow = std::max(m_fixed_row, m_top_row);
    const int32_t scol = std::max(m_fixed_col, m_left_col);
    const int hw = header_pixel_width(), hh = header_pixel_height();
    const CSize size = client_area();
    out[0] = {ORVAFlexGridRange(0, 0, fr - 1, fc - 1), CPoint(hw, hh), CRect(hw, hh, m_fixed_width, m_fixed_height),
              fr > 0 && fc > 0};
    out[1] = {ORVAFlexGridRange(0, scol, fr - 1, cols - 1), CPoint(m_fixed_width, hh),
              CRect(m_fixed_width, hh, size.cx, m_fixed_height), fr > 0 && scol < cols};
    out[2] = {ORVAFlexGridRange(srow, 0, rows - 1, fc - 1), CPoint(hw, m_fixed_height),
              CRect(hw, m_fixed_height, m_fixed_width, size.cy), fc > 0 && srow < rows};
    out[3] = {ORVAFlexGridRange(srow, scol, rows - 1, cols - 1), CPoint(m_fixed_width, m_fixed_height),
              CRect(m_fixed_width, m_fixed_height, size.cx, size.cy), srow < rows && scol < cols};
}

// The rectangle a cell's hit or bound uses in an area: the cell's own, or the whole block at the
// block's first cell inside the area; false for the block's other cells.
bool CORVAFlexGridCtrl::cell_rect_in_area(const area &a, int32_t row, int32_t col, int x, int y, int w, int h,
                                          CRect &rect, ORVAFlexGridRange *block) const
{
    const CORVAFlexGridCell *cell = m_container->cell_at(row, col);
    const auto u = cell->union_info();
    if (!u)
    {
        rect = CRect(x, y, x + w, y + h);
        if (block != nullptr)
            *block = ORVAFlexGridRange(row, col);
        return true;
    }
    const ORVAFlexGridRange r = u->range;
    if (row != std::max(r.row1, a.range.row1) || col != std::max(r.col1, a.range.col1))
        return false;
    const CPoint tl = cell->union_top_left_pos({row, col}, CPoint(x, y));
    const CSize s = cell->union_bottom_right_size();
    rect = CRect(tl.x, tl.y, tl.x + s.cx, tl.y + s.cy);
    if (block != nullptr)
        *block = r;
    return true;
}

bool CORVAFlexGridCtrl::get_cell_bound(int32_t row, int32_t col, CRect &rect) const
{
    area list[4];
    areas(list);
    for (const area &a : list)
    {
        if (!a.present)
            continue;
        bool found = false;
        walk_area(a, [&](int32_t r, int32_t c, int x, int y, int w, int h) {
            CRect cell;
            ORVAFlexGridRange block;
            if (!cell_rect_in_area(a, r, c, x, y, w, h, cell, &block))
                return true;
            if (block.contains(ORVAFlexGridPos{row, col}))
            {
                rect = cell;
                found = true;
                return false;
            }
            return true;
        });
        if (found)
            return true;
    }
    return false;
}

bool CORVAFlexGridCtrl::hittest_cells(const CPoint &point, ORVAFlexGridHittestInfo &info) const
{
    area list[4];
    areas(list);
    for (const area &a : list)
    {
        if (!a.present || !a.clip.PtInRect(point))
            continue;
        bool found = false;
        walk_area(a, [&](int32_t r, int32_t c, int x, int y, int w, int h) {
            CRect cell;
            if (cell_rect_in_area(a, r, c, x, y, w, h, cell, nullptr) && cell.PtInRect(point))
            {
                info = {3, r, c};
                found = true;
                return false;
            }
            return true;
        });
        if (found)
            return true;
    }
    return false;
}

bool CORVAFlexGridCtrl::on_col_edge(int x, int edge) noexcept
{
    return x >= edge - 4 && x <= edge + 2;
}

std::vector<std::pair<int32_t, int>> CORVAFlexGridCtrl::label_edges() const
{
    std::vector<std::pair<int32_t, int>> edges;
    const CSize size = client_area();
    int x = header_pixel_width();
    edges.emplace_back(-1, x);
    const int32_t cols = col_size();
    const int32_t fc = std::clamp(m_fixed_col, 0, cols);
    for (int32_t c = 0; c < fc && x < size.cx; ++c)
        edges.emplace_back(c, x += m_container->col_pixels(c));
    x = m_fixed_width;
    for (int32_t c = std::max(m_fixed_col, m_left_col); c < cols && x < size.cx; ++c)
        edges.emplace_back(c, x += m_container->col_pixels(c));
    return edges;
}

bool CORVAFlexGridCtrl::hittest_col_edge(const CPoint &point, ORVAFlexGridHittestInfo &info) const
{
    if (m_edit || point.y < 0 || point.y >= header_pixel_height())
        return false;
    const auto edges = label_edges();
    for (size_t i = 0; i < edges.size(); ++i)
    {
        if (!on_col_edge(point.x, edges[i].second))
            continue;
        // Zero-width columns after it share the band: the last of them is the one grabbed.
        while (i + 1 < edges.size() && on_col_edge(point.x, edges[i + 1].second))
            ++i;
        info = {4, -1, edges[i].first};
        return true;
    }
    return false;
}

bool CORVAFlexGridCtrl::fill_handle_on() const
{
    if (row_size() <= 0 || col_size() <= 0 || m_selections.size() != 1 || selection().range.cells() != 1)
        return false;
    const ORVAFlexGridPos p = selection().pos;
    return const_cast<CORVAFlexGridCtrl *>(this)->can_edit(p.row, p.col);
}

bool CORVAFlexGridCtrl::hittest(const CPoint &point, ORVAFlexGridHittestInfo &info) const
{
    info = {};
    const CSize size = client_area();
    if (point.x < 0 || point.y < 0 || point.x >= size.cx || point.y >= size.cy)
        return false;
    if (fill_handle_on())
    {
        CRect cell;
        const ORVAFlexGridPos p = selection().pos;
        if (get_cell_bound(p.row, p.col, cell) && point.x >= cell.right - 3 && point.x < cell.right + 4 &&
            point.y >= cell.bottom - 3 && point.y < cell.bottom + 4)
        {
            info = {5, p.row, p.col};
            return true;
        }
    }
    if (get_config().show_header)
    {
        const int hw = header_pixel_width(), hh = header_pixel_height();
        if (hittest_col_edge(point, info) && info.col == -1)
            return true;
        if (point.x < hw && point.y < hh)
        {
            info = {0, -1, -1};
            return true;
        }
        if (point.x < hw)
        {
            const int32_t rows = row_size();
            int y = hh;
            for (int32_t r = 0; r < std::clamp(m_fixed_row, 0, rows) && y < size.cy; ++r)
            {
                const int h = m_container->row_pixels(r);
                if (point.y >= y && point.y < y + h)
                {
                    info = {1, r, -1};
                    return true;
                }
                y += h;
            }
            y = m_fixed_height;
            for (int32_t r = std::max(m_fixed_row, m_top_row); r < rows && y < size.cy; ++r)
            {
                const int h = m_container->row_pixels(r);
                if (point.y >= y && point.y < y + h)
                {
                    info = {1, r, -1};
                    return true;
                }
                y += h;
            }
        }
        if (point.y < hh)
        {
            if (hittest_col_edge(point, info))
                return true;
            const auto edges = label_edges();
            for (size_t i = 1; i < edges.size(); ++i)
            {
                const int left = edges[i].second - m_container->col_pixels(edges[i].first);
                if (point.x >= left && point.x < edges[i].second)
                {
                    info = {2, -1, edges[i].first};
                    return true;
                }
            }
        }
    }
    return hittest_cells(point, info);
}

// ---- scrolling ----

void CORVAFlexGridCtrl::scroll_row(int32_t row)
{
    if (row < 0 || row >= row_size() || row == m_top_row)
        return;
    calc_fixed_size();
    calc_scroll_range();
    set_bars();
    if (get_config().virtual_mode)
    {
        set_scroll_pos(platform::SB_VERT, row);
        return;
    }
    int64_t pos = 0;
    for (int32_t r = std::max(m_fixed_row, 0); r < row; ++r)
        pos += m_container->row_pixels(r);
    set_scroll_pos(platform::SB_VERT, static_cast<int>(std::min<int64_t>(pos, INT32_MAX)));
}

void CORVAFlexGridCtrl::scroll_col(int32_t col)
{
    if (col < 0 || col >= col_size() || col == m_left_col)
        return;
    calc_fixed_size();
    calc_scroll_range();
    set_bars();
    int64_t pos = 0;
    for (int32_t c = std::max(m_fixed_col, 0); c < col; ++c)
        pos += m_container->col_pixels(c);
    set_scroll_pos(platform::SB_HORZ, static_cast<int>(std::min<int64_t>(pos, INT32_MAX)));
}

void CORVAFlexGridCtrl::ensurevisible(const ORVAFlexGridPos &pos)
{
    if (!check_position(pos))
        return;
    const CSize size = client_area();
    int32_t top = m_top_row, left = m_left_col;
    if (pos.row < m_top_row)
    {
        if (pos.row >= m_fixed_row)
            top = pos.row;
    }
    else if (pos.row > m_top_row + m_visible_rows)
    {
        if (get_config().virtual_mode)
            top = std::max(0, pos.row - (size.cy - m_fixed_height) / paging_row_height(*m_container) + 1);
        else
        {
            top = first_start(m_top_row, pos.row, m_fixed_height, size.cy,
                              [&](int32_t r) { return m_container->row_pixels(r); });
        }
    }
    if (pos.col < m_left_col)
    {
        if (pos.col >= m_fixed_col)
            left = pos.col;
    }
    else if (pos.col >= m_left_col + m_visible_cols)
    {
        left = first_start(m_left_col, pos.col, m_fixed_width, size.cx,
                           [&](int32_t c) { return m_container->col_pixels(c); });
    }
    if (const auto u = m_container->cell_at(pos.row, pos.col)->union_info())
    {
        const ORVAFlexGridRange b = u->range;
        if (b.row1 < top)
            top = b.row1;
        else if (b.row2 >= top + m_visible_rows && m_visible_rows > 0)
            top = b.row2 - m_visible_rows + 1;
        if (b.col1 < left)
            left = b.col1;
        else if (b.col2 >= left + m_visible_cols && m_visible_cols > 0)
            left = b.col2 - m_visible_cols + 1;
    }
    if (top != m_top_row || left != m_left_col)
    {
        if (top != m_top_row)
            scroll_row(top);
        if (left != m_left_col)
            scroll_col(left);
        request_redraw(false);
    }
    else
        refresh_focus();
}

bool CORVAFlexGridCtrl::scroll_message(int bar, unsigned code, unsigned position)
{
    if (!end_edit(false))
        return false;
    SetFocus();
    window_table *t = flex_detail::table();
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    if (t == nullptr || !t->get_scroll_info(m_hWnd, bar, info))
        return false;
    const bool vertical = bar == platform::SB_VERT;
    const bool rows_unit = vertical && get_config().virtual_mode;
    int pos = info.nPos;
    switch (code)
    {
    case platform::SB_LINEUP:
        if (vertical ? m_top_row > 0 : m_left_col > 0)
            pos -= rows_unit ? 1 : vertical ? m_container->row_pixels(m_top_row - 1) : m_container->col_pixels(m_left_col - 1);
        break;
    case platform::SB_LINEDOWN:
        pos += rows_unit ? 1 : vertical ? m_container->row_pixels(m_top_row) : m_container->col_pixels(m_left_col);
        break;
    case platform::SB_PAGEUP:
        pos -= static_cast<int>(info.nPage / 2);
        break;
    case platform::SB_PAGEDOWN:
        pos += static_cast<int>(info.nPage / 2);
        break;
    case platform::SB_THUMBTRACK:
        pos = static_cast<int>(position);
        break;
    default:
        return true;
    }
    set_scroll_pos(bar, pos);
    refresh(true);
    return true;
}

bool CORVAFlexGridCtrl::on_hscroll(unsigned code, unsigned position)
{
    return scroll_message(platform::SB_HORZ, code, position);
}

bool CORVAFlexGridCtrl::on_vscroll(unsigned code, unsigned position)
{
    return scroll_message(platform::SB_VERT, code, position);
}

bool CORVAFlexGridCtrl::on_mouse_wheel(unsigned, short delta, CPoint)
{
    if (!end_edit(false))
        return false;
    if (delta < 0)
        scroll_row(m_top_row + 3);
    else
        scroll_row(std::max(m_top_row - 3, 0));
    refresh(true);
    return true;
}

int CORVAFlexGridCtrl::hittest_row(int y) const
{
    const int32_t rows = row_size();
    if (rows <= 0 || y < m_fixed_height)
        return 0;
    if (get_config().virtual_mode)
    {
        const int h = paging_row_height(*m_container);
        return std::min<int64_t>(int64_t(std::max(m_fixed_row, m_top_row)) + (y - m_fixed_height) / h, rows - 1);
    }
    int top = m_fixed_height;
    for (int32_t r = std::max(m_fixed_row, m_top_row); r < rows; ++r)
    {
        top += m_container->row_pixels(r);
        if (y < top)
            return r;
    }
    return rows - 1;
}

int CORVAFlexGridCtrl::hittest_col(int x) const
{
    const int32_t cols = col_size();
    if (cols <= 0 || x < m_fixed_width)
        return 0;
    int left = m_fixed_width;
    for (int32_t c = std::max(m_fixed_col, m_left_col); c < cols; ++c)
    {
        left += m_container->col_pixels(c);
        if (x < left)
            return c;
    }
    return cols - 1;
}

// ---- hooks: the defaults ----

bool CORVAFlexGridCtrl::get_label_string(int32_t, int32_t, std::wstring &) { return true; }
ORVAFlexGridAlign CORVAFlexGridCtrl::get_label_align(int32_t, int32_t) { return 18; }
bool CORVAFlexGridCtrl::get_disp_string(int32_t, int32_t, std::wstring &) { return true; }
bool CORVAFlexGridCtrl::get_is_empty(int32_t, int32_t) { return true; }
ORVAFlexGridAlign CORVAFlexGridCtrl::get_data_align(int32_t, int32_t) { return 17; }
bool CORVAFlexGridCtrl::can_edit(int32_t, int32_t) { return false; }
bool CORVAFlexGridCtrl::on_start_edit(int32_t, int32_t) { return false; }
void CORVAFlexGridCtrl::on_before_edit(int32_t, int32_t, CORVAEditCtrl *) {}
bool CORVAFlexGridCtrl::on_validate_edit(int32_t, int32_t, std::wstring &, int64_t &) { return true; }
void CORVAFlexGridCtrl::on_apply_edit(int32_t, int32_t, const std::wstring &, int64_t) {}
void CORVAFlexGridCtrl::on_end_edit(const std::vector<bool> &, int64_t) {}
void CORVAFlexGridCtrl::on_keydown(WPARAM, LPARAM, bool &handled) { handled = false; }
int CORVAFlexGridCtrl::get_sort_mark(int32_t) { return 0; }
void CORVAFlexGridCtrl::on_click_column_header(int32_t) {}
bool CORVAFlexGridCtrl::no_sort_header() { return true; }
color_3<unsigned char> CORVAFlexGridCtrl::on_back_color(int32_t, int32_t, const color_3<unsigned char> &colour)
{
    return colour;
}
} // namespace ORVA
