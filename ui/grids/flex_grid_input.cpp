// The flex grid control: the selection list, keys, the mouse and the parent's notifications.
#include <orva/ui/flex_grid.h>

#include <platform/ui/window_table.h>

#include "flex_grid_support.h"

#include <algorithm>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT_PTR kFillTimer = 2;

void release_capture()
{
    if (window_table *t = flex_detail::table())
        t->release_capture();
}
} // namespace

bool CORVAFlexGridCtrl::key_down(int vk) const
{
    window_table *t = flex_detail::table();
    return t != nullptr && t->get_key_state(vk) < 0;
}

bool CORVAFlexGridCtrl::has_focus() const
{
    CWnd *focus = GetFocus();
    return focus != nullptr && (focus->m_hWnd == m_hWnd || (m_edit && focus->m_hWnd == m_edit->m_hWnd));
}

// ---- the selection list ----

ORVAFlexGridRange CORVAFlexGridCtrl::range_for(const ORVAFlexGridPos &pos) const
{
    switch (get_config().selection_mode)
    {
    case 2:
    case 3:
        return ORVAFlexGridRange(pos.row, 0, pos.row, col_size() - 1);
    case 4:
        return ORVAFlexGridRange();
    case 5:
        return ORVAFlexGridRange(0, pos.col, row_size() - 1, pos.col);
    default:
        if (const auto u = m_container->cell_at(pos.row, pos.col)->union_info())
            return u->range;
        return ORVAFlexGridRange(pos);
    }
}

ORVAFlexGridRange CORVAFlexGridCtrl::update_range(const ORVAFlexGridRange &range) const
{
    const ORVAFlexGridRange n = range.normalized();
    ORVAFlexGridRange out = n;
    for (int32_t row = n.row1; row <= n.row2; ++row)
        for (int32_t col = n.col1; col <= n.col2; ++col)
            if (const auto u = m_container->cell_at(row, col)->union_info())
            {
                const ORVAFlexGridRange b = u->range.normalized();
                out = {std::min(out.row1, b.row1), std::min(out.col1, b.col1), std::max(out.row2, b.row2),
                       std::max(out.col2, b.col2)};
            }
    return out;
}

bool CORVAFlexGridCtrl::send_change(int code, const ORVAFlexGridSelection &old_sel,
                                    const ORVAFlexGridSelection &new_sel)
{
    if (m_hWnd == nullptr)
        return false;
    ORVAFlexGridNotify record{};
    record.old_selection = old_sel;
    record.new_selection = new_sel;
    return notify_parent(code, &record.hdr) != 0;
}

void CORVAFlexGridCtrl::set_selection(const ORVAFlexGridPos &pos)
{
    if (!check_position(pos) || !end_edit(false))
        return;
    const ORVAFlexGridSelection made{pos, range_for(pos)};
    const ORVAFlexGridSelection old = selection();
    if (send_change(FGN_SELCHANGING, old, made))
        return;
    selection() = made;
    ensurevisible(pos);
    send_change(FGN_SELCHANGED, old, made);
}

void CORVAFlexGridCtrl::clear_selection_list()
{
    m_saved_selections = m_selections;
    m_selections.resize(1);
    m_selected_rows.clear();
    m_selected_cols.clear();
    m_current_range_index = 0;
    refresh_focus();
}

void CORVAFlexGridCtrl::rebuild_selected_sets()
{
    m_selected_rows.clear();
    m_selected_cols.clear();
    for (size_t i = 1; i < m_selections.size(); ++i)
    {
        const ORVAFlexGridRange n = m_selections[i].range.normalized();
        for (int32_t r = n.row1; r <= n.row2; ++r)
            m_selected_rows.insert(r);
        for (int32_t c = n.col1; c <= n.col2; ++c)
            m_selected_cols.insert(c);
    }
}

void CORVAFlexGridCtrl::append_selection_list(const ORVAFlexGridRange &range)
{
    const ORVAFlexGridRange n = range.normalized();
    for (size_t i = 1; i < m_selections.size(); ++i)
        if (m_selections[i].range.normalized() == n)
            return;
    if (m_selections.size() == 1 || !n.contains(m_selections.back().range.normalized()))
        m_selections.push_back({ORVAFlexGridPos{}, range});
    else
        m_selections.back().range = range;
    for (int32_t r = n.row1; r <= n.row2; ++r)
        m_selected_rows.insert(r);
    for (int32_t c = n.col1; c <= n.col2; ++c)
        m_selected_cols.insert(c);
    m_current_range_index = m_selections.size() - 1;
    refresh_focus();
}

void CORVAFlexGridCtrl::pop_back_selection_list()
{
    if (m_selections.size() <= 1)
        return;
    m_selections.pop_back();
    m_current_range_index = std::min(m_current_range_index, m_selections.size() - 1);
    rebuild_selected_sets();
    refresh_focus();
}

void CORVAFlexGridCtrl::restore_last_selection_list()
{
    if (m_saved_selections.empty())
        return;
    m_selections = m_saved_selections;
    m_current_range_index = 0;
    rebuild_selected_sets();
    refresh_focus();
}

bool CORVAFlexGridCtrl::is_selection(const ORVAFlexGridPos &pos) const
{
    const ORVAFlexGridRange first = selection().range.normalized();
    if (first.cells() > 1 && first.contains(pos))
        return true;
    for (size_t i = 1; i < m_selections.size(); ++i)
        if (m_selections[i].range.normalized().contains(pos))
            return true;
    return false;
}

bool CORVAFlexGridCtrl::use_selection_color(const ORVAFlexGridPos &pos) const
{
    return is_selection(pos) && pos != selection().pos;
}

bool CORVAFlexGridCtrl::is_selection_row(int32_t row) const
{
    return selection().range.normalized().contains_row(row) || m_selected_rows.count(row) != 0;
}

bool CORVAFlexGridCtrl::is_selection_col(int32_t col) const
{
    return selection().range.normalized().contains_col(col) || m_selected_cols.count(col) != 0;
}

void CORVAFlexGridCtrl::refresh_focus()
{
    if (m_hWnd == nullptr || !m_initialised)
        return;
    if (m_overlay_dc != nullptr)
        InvalidateRect(nullptr, false);
    else
        refresh();
}

// ---- keys ----

bool CORVAFlexGridCtrl::move_data_from_key(WPARAM key, int32_t &rows, int32_t &cols, bool &page,
                                           bool &tab_enter) const
{
    const bool ctrl = key_down(platform::VK_CONTROL), shift = key_down(platform::VK_SHIFT);
    rows = cols = 0;
    page = tab_enter = false;
    const ORVAFlexGridPos cur = selection().pos;
    auto *self = const_cast<CORVAFlexGridCtrl *>(this);
    switch (static_cast<int>(key))
    {
    case platform::VK_TAB:
        if (ctrl)
            return false;
        (col_size() <= 1 ? rows : cols) = shift ? -1 : 1;
        tab_enter = true;
        return true;
    case platform::VK_RETURN:
        if (ctrl)
            return false;
        rows = shift ? -1 : 1;
        tab_enter = true;
        return true;
    case platform::VK_PRIOR:
    case platform::VK_NEXT:
        if (ctrl)
            return false;
        rows = key == platform::VK_PRIOR ? -m_visible_rows : m_visible_rows;
        page = true;
        return true;
    case platform::VK_HOME:
        cols = -cur.col;
        if (ctrl)
            rows = -row_size();
        return true;
    case platform::VK_END:
        cols = col_size() - 1 - cur.col;
        if (ctrl)
            rows = row_size();
        return true;
    case platform::VK_LEFT:
        cols = ctrl ? self->move_to_col_edge(-1) : -1;
        return true;
    case platform::VK_RIGHT:
        cols = ctrl ? self->move_to_col_edge(1) : 1;
        return true;
    case platform::VK_UP:
        rows = ctrl ? self->move_to_row_edge(-1) : -1;
        return true;
    case platform::VK_DOWN:
        rows = ctrl ? self->move_to_row_edge(1) : 1;
        return true;
    default:
        return false;
    }
}

int32_t CORVAFlexGridCtrl::move_to_edge(int32_t dir, bool columns)
{
    const ORVAFlexGridPos cur = selection().pos;
    const int32_t c = columns ? cur.col : cur.row, n = columns ? col_size() : row_size();
    auto empty = [&](int32_t i) { return columns ? get_is_empty(cur.row, i) : get_is_empty(i, cur.col); };
    if ((dir < 0 && c < 2) || (dir > 0 && c >= n - 2))
        return dir;
    const int32_t limit = dir < 0 ? 0 : n - 1;
    const bool e = empty(c + dir);
    int32_t x = c + 2 * dir;
    while (x != limit && empty(x) == e)
        x += dir;
    if (!e && x != limit)
        x -= dir;
    return x - c;
}

int32_t CORVAFlexGridCtrl::move_to_col_edge(int32_t dir)
{
    return move_to_edge(dir, true);
}

int32_t CORVAFlexGridCtrl::move_to_row_edge(int32_t dir)
{
    return move_to_edge(dir, false);
}

ORVAFlexGridPos CORVAFlexGridCtrl::move_offset(const ORVAFlexGridPos &p, int32_t rows, int32_t cols, bool page)
{
    ORVAFlexGridPos out = p;
    const int32_t last_row = row_size() - 1, last_col = col_size() - 1;
    if (page)
    {
        const int32_t top = std::clamp(m_top_row + rows, 0, std::max(last_row, 0));
        out.row = std::clamp(p.row + rows, 0, std::max(last_row, 0));
        if (top != m_top_row)
        {
            // The scroll goes to the computed top row itself, so the top and the current row move
            // together by the page in every mode.
            scroll_row(top);
            m_top_row = top;
        }
        return out;
    }
    const auto u = m_container->cell_at(p.row, p.col)->union_info();
    if (!u)
    {
        out.row = std::clamp(p.row + rows, 0, std::max(last_row, 0));
        out.col = std::clamp(p.col + cols, 0, std::max(last_col, 0));
        return out;
    }
    const ORVAFlexGridRange b = u->range;
    if (rows > 0)
        out.row = std::min(b.row2 + 1, last_row);
    else if (rows < 0)
        out.row = std::max(b.row1 - 1, 0);
    if (cols > 0)
        out.col = std::min(b.col2 + 1, last_col);
    else if (cols < 0)
        out.col = std::max(b.col1 - 1, 0);
    return out;
}

bool CORVAFlexGridCtrl::selection_normal(ORVAFlexGridSelection &s, int32_t rows, int32_t cols,
                                         ORVAFlexGridPos &shown) const
{
    ORVAFlexGridPos c1{s.range.row1, s.range.col1}, c2{s.range.row2, s.range.col2};
    const ORVAFlexGridRange n = s.range.normalized();
    const int32_t last_row = row_size() - 1, last_col = col_size() - 1;
    auto move = [&](ORVAFlexGridPos &corner) {
        if (rows != 0)
        {
            int32_t nr = corner.row + rows;
            if (nr < 0 || nr > last_row)
                return false;
            for (int32_t col = n.col1; col <= n.col2; ++col)
                if (const auto u = m_container->cell_at(nr, col)->union_info())
                {
                    const ORVAFlexGridRange b = u->range;
                    const bool inside = b.contains_row(corner.row);
                    if (rows > 0)
                        nr = inside ? std::min(b.row2 + 1, last_row) : b.row1;
                    else
                        nr = inside ? std::max(b.row1 - 1, 0) : b.row2;
                }
            corner.row = nr;
        }
        if (cols != 0)
        {
            int32_t nc = corner.col + cols;
            if (nc < 0 || nc > last_col)
                return false;
            for (int32_t row = n.row1; row <= n.row2; ++row)
                if (const auto u = m_container->cell_at(row, nc)->union_info())
                {
                    const ORVAFlexGridRange b = u->range;
                    const bool inside = b.contains_col(corner.col);
                    if (cols > 0)
                        nc = inside ? std::min(b.col2 + 1, last_col) : b.col1;
                    else
                        nc = inside ? std::max(b.col1 - 1, 0) : b.col2;
                }
            corner.col = nc;
        }
        return true;
    };
    const bool forward = rows > 0 || cols > 0;
    ORVAFlexGridPos *first = forward ? &c1 : &c2;
    ORVAFlexGridPos *other = forward ? &c2 : &c1;
    const ORVAFlexGridPos keep1 = c1, keep2 = c2;
    if (!move(*first) || !ORVAFlexGridRange(c1, c2).contains(s.pos))
    {
        c1 = keep1;
        c2 = keep2;
        move(*other);
        shown = *other;
    }
    else
        shown = *first;
    s.range = update_range(ORVAFlexGridRange(c1, c2));
    return true;
}

void CORVAFlexGridCtrl::move_current(int32_t rows, int32_t cols, bool page, bool tab_enter)
{
    if (!end_edit(false))
        return;
    const int mode = get_config().selection_mode;
    if (mode == 3 || mode == 4)
        return;
    clear_selection_list();
    const ORVAFlexGridPos cur = selection().pos;
    ORVAFlexGridSelection made = selection();
    ORVAFlexGridPos shown = cur;
    if (mode == 0 || mode == 1)
    {
        if (mode == 1 || tab_enter || !key_down(platform::VK_SHIFT))
        {
            const ORVAFlexGridPos p = move_offset(cur, rows, cols, page);
            made = {p, range_for(p)};
            shown = mode == 1 ? cur : p;
        }
        else
            selection_normal(made, rows, cols, shown);
    }
    else
    {
        ORVAFlexGridPos p{std::clamp(cur.row + rows, 0, std::max(row_size() - 1, 0)),
                          std::clamp(cur.col + cols, 0, std::max(col_size() - 1, 0))};
        made = {p, range_for(p)};
        shown = p;
    }
    if (made == selection())
        return;
    const ORVAFlexGridSelection old = selection();
    if (send_change(FGN_SELCHANGING, old, made))
        return;
    selection() = made;
    ensurevisible(shown);
    send_change(FGN_SELCHANGED, old, made);
    if (page)
        request_redraw(false);
    refresh_focus();
}

bool CORVAFlexGridCtrl::selection_move_target(WPARAM key, ORVAFlexGridPos &target, size_t &index) const
{
    if ((key != platform::VK_TAB && key != platform::VK_RETURN) || key_down(platform::VK_CONTROL))
        return false;
    if (m_selections.size() <= 1 && selection().range.normalized().cells() <= 1)
        return false;
    const bool shift = key_down(platform::VK_SHIFT);
    const size_t count = m_selections.size();
    const size_t current = std::min(m_current_range_index, count - 1);
    const ORVAFlexGridRange R = m_selections[current].range.normalized();
    index = 0;
    if (count > 1)
    {
        if (shift)
            index = current <= 1 ? count - 1 : current - 1;
        else
            index = current + 1 > count - 1 ? 1 : current + 1;
    }
    const ORVAFlexGridRange next = m_selections[index].range.normalized();
    ORVAFlexGridPos p = selection().pos;
    if (key == platform::VK_RETURN && !shift)
    {
        if (p.row < R.row2)
            ++p.row;
        else if (p.col < R.col2)
            p = {R.row1, p.col + 1};
        else
            p = {next.row1, next.col1};
    }
    else if (key == platform::VK_RETURN)
    {
        if (p.row > R.row1)
            --p.row;
        else if (p.col > R.col1)
            p = {R.row2, p.col - 1};
        else
            p = {next.row2, next.col2};
    }
    else if (!shift)
    {
        if (p.col < R.col2)
            ++p.col;
        else if (p.row < R.row2)
            p = {p.row + 1, R.col1};
        else
            p = {next.row1, next.col1};
    }
    else
    {
        if (p.col > R.col1)
            --p.col;
        else if (p.row > R.row1)
            p = {p.row - 1, R.col2};
        else
            p = {next.row2, next.col2};
    }
    target = p;
    return true;
}

void CORVAFlexGridCtrl::apply_selection_move(const ORVAFlexGridPos &target, size_t index)
{
    const bool in_next = m_selections[index].range.normalized().contains(target);
    set_selection(target);
    if (in_next)
        m_current_range_index = index;
    ensurevisible(selection().pos);
}

bool CORVAFlexGridCtrl::on_keydown(WPARAM key, LPARAM flags)
{
    ORVAFlexGridPos target;
    size_t index = 0;
    if (selection_move_target(key, target, index))
    {
        apply_selection_move(target, index);
        return true;
    }
    int32_t rows = 0, cols = 0;
    bool page = false, tab_enter = false;
    if (move_data_from_key(key, rows, cols, page, tab_enter))
    {
        move_current(rows, cols, page, tab_enter);
        return true;
    }
    if (key == platform::VK_DELETE)
    {
        delete_cell(selection().pos.row, selection().pos.col);
        return true;
    }
    if (key == platform::VK_F2)
    {
        start_edit(selection().pos.row, selection().pos.col, true, nullptr, false);
        return true;
    }
    bool handled = false;
    on_keydown(key, flags, handled);
    return handled;
}

// ---- the mouse ----

bool CORVAFlexGridCtrl::on_lbutton_down(unsigned, const CPoint &point)
{
    SetFocus();
    if (!end_edit(false))
        return true;
    ORVAFlexGridHittestInfo hit;
    if (!hittest(point, hit))
        return true;
    switch (hit.kind)
    {
    case 0:
    case 2:
        if (m_track_mode == 0 && !no_sort_header())
        {
            m_track_col = hit.kind == 0 ? -1 : hit.col;
            m_track_mode = 3;
            m_header_pressed = true;
            request_redraw();
            SetCapture();
        }
        break;
    case 3: {
        const ORVAFlexGridPos clicked{hit.row, hit.col};
        if (key_down(platform::VK_SHIFT))
        {
            const ORVAFlexGridRange last = m_selections.back().range;
            m_anchor = {last.row1, last.col1};
            if (m_selections.size() > 1)
                pop_back_selection_list();
            selection() = {m_anchor, ORVAFlexGridRange(m_anchor, clicked)};
            m_shift_extend = true;
            refresh_focus();
        }
        else if (key_down(platform::VK_CONTROL))
        {
            m_shift_extend = false;
            append_selection_list(selection().range);
            append_selection_list(ORVAFlexGridRange(clicked));
            set_selection(clicked);
            m_anchor = clicked;
        }
        else
        {
            m_shift_extend = false;
            clear_selection_list();
            set_selection(clicked);
            m_anchor = clicked;
        }
        m_drag_pos = clicked;
        m_track_mode = 2;
        SetCapture();
        start_timer(kDragTimer, 100);
        break;
    }
    case 4:
        if (m_track_mode == 0)
        {
            m_track_col = hit.col;
            m_track_mode = 1;
            SetCapture();
        }
        break;
    case 5: {
        const ORVAFlexGridPos p = selection().pos;
        if (m_track_mode == 0 && can_edit(p.row, p.col) && on_start_edit(p.row, p.col))
        {
            m_track_mode = 4;
            m_anchor = {selection().range.row1, selection().range.col1};
            m_drag_pos = {selection().range.row2, selection().range.col2};
            SetCapture();
            start_timer(kFillTimer, 100);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

bool CORVAFlexGridCtrl::on_mouse_move(unsigned, const CPoint &point)
{
    const bool captured = GetCapture() != nullptr && GetCapture()->m_hWnd == m_hWnd;
    ORVAFlexGridHittestInfo hit;
    switch (m_track_mode)
    {
    case 1: {
        if (!get_config().show_header || !captured)
        {
            release_capture();
            m_track_mode = 0;
            break;
        }
        const int x = std::min<int>(point.x, client_area().cx - 2);
        if (m_track_col < 0)
        {
            config().header_width = flex_points(std::max(x, 0));
            request_redraw();
            break;
        }
        int left = 0;
        if (m_track_col < m_fixed_col)
        {
            left = header_pixel_width();
            for (int32_t c = 0; c < m_track_col; ++c)
                left += m_container->col_pixels(c);
        }
        else
        {
            left = m_fixed_width;
            for (int32_t c = std::max(m_fixed_col, m_left_col); c < m_track_col; ++c)
                left += m_container->col_pixels(c);
        }
        set_width(m_track_col, flex_points(std::max(x - left, 0)));
        break;
    }
    case 2:
        if (hittest(point, hit) && hit.kind == 3)
        {
            m_drag_pos = {hit.row, hit.col};
            selection().range.row2 = hit.row;
            selection().range.col2 = hit.col;
            refresh_focus();
        }
        break;
    case 3:
        if (captured)
        {
            const bool over = hittest(point, hit) && (hit.kind == 0 || hit.kind == 2) &&
                              (hit.kind == 0 ? -1 : hit.col) == m_track_col;
            if (over != m_header_pressed)
            {
                m_header_pressed = over;
                request_redraw();
            }
        }
        break;
    case 4:
        if (captured && hittest(point, hit) && hit.kind == 3)
        {
            m_drag_pos = {hit.row, hit.col};
            refresh_focus();
        }
        break;
    default:
        break;
    }
    return true;
}

bool CORVAFlexGridCtrl::on_lbutton_up(unsigned, const CPoint &)
{
    switch (m_track_mode)
    {
    case 1:
        release_capture();
        m_track_mode = 0;
        break;
    case 2:
        release_capture();
        stop_timer(kDragTimer);
        m_track_mode = 0;
        if (m_shift_extend || key_down(platform::VK_CONTROL))
            append_selection_list(ORVAFlexGridRange(m_anchor, m_drag_pos));
        else
        {
            selection().range = ORVAFlexGridRange(m_anchor, m_drag_pos);
            request_redraw();
        }
        break;
    case 3: {
        release_capture();
        m_track_mode = 0;
        if (m_header_pressed)
        {
            m_header_pressed = false;
            on_click_column_header(m_track_col);
        }
        request_redraw();
        break;
    }
    case 4: {
        release_capture();
        stop_timer(kFillTimer);
        m_track_mode = 0;
        const ORVAFlexGridRange target(std::min(m_anchor.row, m_drag_pos.row), m_anchor.col,
                                       std::max(m_anchor.row, m_drag_pos.row), m_anchor.col);
        drag_copy(selection().pos, target);
        request_redraw();
        break;
    }
    default:
        break;
    }
    return true;
}

bool CORVAFlexGridCtrl::on_lbutton_dblclk(unsigned flags, const CPoint &point)
{
    SetFocus();
    ORVAFlexGridHittestInfo hit;
    if (!hittest(point, hit))
        return true;
    if (hit.kind == 2)
        return on_lbutton_down(flags, point);
    if (hit.kind == 3)
    {
        set_selection({hit.row, hit.col});
        start_edit(hit.row, hit.col, false, &point, false);
    }
    else if (hit.kind == 4 && !m_edit)
        adjust_cell_widths(hit.col);
    return true;
}

bool CORVAFlexGridCtrl::on_setcursor(CWnd *window, unsigned hit_test, unsigned message)
{
    window_table *t = flex_detail::table();
    if (window == nullptr || window->m_hWnd != m_hWnd || hit_test != platform::HTCLIENT || t == nullptr)
        return CORVAControlBase::on_setcursor(window, hit_test, message);
    ORVAFlexGridHittestInfo hit;
    hittest(get_cursor_pos(), hit);
    t->set_cursor(hit.kind == 4 ? platform::IDC_SIZEWE : hit.kind == 5 ? platform::IDC_CROSS : platform::IDC_ARROW);
    return true;
}

bool CORVAFlexGridCtrl::on_timer(UINT_PTR id)
{
    if ((id != kDragTimer || m_track_mode != 2) && (id != kFillTimer || m_track_mode != 4))
        return false;
    const CPoint p = get_cursor_pos();
    const CRect data(m_fixed_width, m_fixed_height, m_data_right, m_data_bottom);
    if (data.PtInRect(p))
        return true;
    const int dy = p.y < data.top ? -1 : p.y >= data.bottom ? 1 : 0;
    const int dx = p.x < data.left ? -1 : p.x >= data.right ? 1 : 0;
    ORVAFlexGridPos corner;
    if (id == kDragTimer)
    {
        corner = {selection().range.row2, selection().range.col2};
        if (dx != 0 && dy == 0)
            corner.row = hittest_row(p.y);
        if (dy != 0 && dx == 0)
            corner.col = hittest_col(p.x);
        corner.row += dy;
        corner.col += dx;
        m_container->clamp(corner);
        selection().range.row2 = corner.row;
        selection().range.col2 = corner.col;
    }
    else
    {
        corner = m_drag_pos;
        corner.row += dy;
        m_container->clamp(corner);
    }
    m_drag_pos = corner;
    ensurevisible(corner);
    return true;
}

bool CORVAFlexGridCtrl::on_set_focus(CWnd *)
{
    request_redraw();
    return true;
}

bool CORVAFlexGridCtrl::on_kill_focus(CWnd *)
{
    request_redraw();
    return true;
}
} // namespace ORVA
