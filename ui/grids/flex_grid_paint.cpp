// The flex grid control: the full redraw, labels, the selection overlay, the fill-drag frame,
// column fitting, and the in-place editor with deletion and the fill copy.
#include <orva/ui/flex_grid.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include "flex_grid_support.h"

#include <algorithm>

namespace ORVA
{
using platform::ui::RGB;
using platform::ui::window_table;

namespace
{
// The start of an input-method composition opens the editor as a typed character does.
constexpr unsigned kImeStartComposition = 0x010D;

// The widest line of a text in the DC's font.
int widest_line(CDC &dc, const std::wstring &text)
{
    int widest = 0;
    size_t start = 0;
    // The test is <= so that an empty text, or an empty last line, is still measured. For
    // "ab\ncde" the lines start at 0 and 3; the next start, 7, lies beyond the size of 6 and ends
    // the loop.
    while (start <= text.size())
    {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        widest = std::max<int>(widest, dc.GetTextExtent(std::wstring_view(text).substr(start, end - start)).cx);
        start = end + 1;
    }
    return widest;
}

// Narrows the clip for the life of the object. RestoreDC puts back the whole saved state, so a
// font or colour set inside the scope is undone with it. Scopes can nest, as the intersection only
// ever shrinks the clip.
struct clip_scope
{
    CDC &dc;
    int saved;
    clip_scope(CDC &d, const CRect &r) : dc(d), saved(d.SaveDC()) { dc.IntersectClipRect(&r); }
    ~clip_scope() { dc.RestoreDC(saved); }
};
} // namespace

// Columns 0 to 25 give A to Z, and a negative column gives A. From 26 on, the quotient picks the
// first letter and the remainder the second: 26 gives AA, 27 gives AB and 701 gives ZZ.
std::wstring CORVAFlexGridCtrl::column_label(int32_t col)
{
    if (col < 26)
        return std::wstring(1, static_cast<wchar_t>(L'A' + std::max(col, 0)));
    return {static_cast<wchar_t>(64 + col / 26), static_cast<wchar_t>(L'A' + col % 26)};
}

// ---- the full redraw ----

void CORVAFlexGridCtrl::draw_control(CORVAMemDC &dc) const
{
    const CSize size = client_size();
    dc.FillSolidRect(0, 0, size.cx, size.cy, flex_detail::sys_colour(platform::COLOR_APPWORKSPACE, RGB(171, 171, 171)));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    // The layout has to be settled before the passes, which ask for the areas and their positions.
    calc_layout();
    if (get_config().virtual_mode)
        cell_pass(dc, &CORVAFlexGridCell::draw_v);
    else
    {
        // Ruled lines need a second pass over all cells, because a top or left line lies on the
        // neighbour's pixels and a later fill would wipe it out. The cast picks the overload that
        // takes a position.
        cell_pass(dc, &CORVAFlexGridCell::draw);
        cell_pass(dc, static_cast<CORVAFlexGridCell::draw_func_t>(&CORVAFlexGridCell::draw_lines));
    }
    if (get_config().show_header)
        draw_header(dc, false);
    // With an overlay, this context stays free of the selection, and OnWndMsg draws it on the
    // overlay instead.
    if (m_overlay_dc == nullptr)
    {
        draw_focus(dc);
        draw_effect(dc);
    }
}

// Runs one drawing method over each area that is present. The clip keeps every area to itself,
// which matters for merged blocks, whose rectangle can begin before the area's first row or
// column.
void CORVAFlexGridCtrl::cell_pass(CORVAMemDC &dc, CORVAFlexGridCell::draw_func_t f) const
{
    area list[4];
    areas(list);
    for (const area &a : list)
        if (a.present)
        {
            clip_scope clip(dc, a.clip);
            area_pass(dc, a, f);
        }
}

void CORVAFlexGridCtrl::area_pass(CORVAMemDC &dc, const area &a, CORVAFlexGridCell::draw_func_t f) const
{
    // The area's range travels in the context so that block_of can tell which cell of a merged
    // block is the first one inside this area.
    ORVAFlexGridDrawContext ctx{dc, a.range};
    walk_area(a, [&](int32_t row, int32_t col, int x, int y, int, int) {
        (m_container->cell_at(row, col)->*f)(ctx, CPoint(x, y), ORVAFlexGridPos{row, col});
        return true;
    });
}

// ---- labels ----

void CORVAFlexGridCtrl::draw_header_rect(CDC &dc, int x, int y, int w, int h, bool pressed, bool focus) const
{
    const COLORREF highlight = flex_detail::sys_colour(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215));
    COLORREF face = flex_detail::sys_colour(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    COLORREF shadow = flex_detail::sys_colour(platform::COLOR_BTNSHADOW, RGB(160, 160, 160));
    COLORREF light = flex_detail::sys_colour(platform::COLOR_BTNHIGHLIGHT, RGB(255, 255, 255));
    if (focus)
    {
        face = flex_detail::blend_quarter(face, highlight);
        shadow = flex_detail::blend_quarter(shadow, highlight);
        light = flex_detail::blend_quarter(light, highlight);
    }
    dc.FillSolidRect(x, y, w, h, face);
    switch (get_config().header_style)
    {
    case 0:
        dc.FillSolidRect(x, y + h - 1, w, 1, shadow);
        dc.FillSolidRect(x + w - 1, y, 1, h, shadow);
        if (pressed)
        {
            dc.FillSolidRect(x, y, w, 1, shadow);
            dc.FillSolidRect(x, y, 1, h, shadow);
        }
        break;
    case 1:
        dc.Draw3dRect(x, y, w, h, light, shadow);
        break;
    default:
        break;
    }
}

// Draws the text inside a margin of two pixels at the sides and one above and below, with the sort
// mark to its right. The alignment bits are those of flex_draw_text.
void CORVAFlexGridCtrl::draw_label_text(CDC &dc, int x, int y, int w, int h, const std::wstring &text,
                                        ORVAFlexGridAlign align, int sort_mark, bool pressed) const
{
    using namespace platform::ui;
    CRect r(x + 2, y + 1, x + w - 2, y + h - 1);
    UINT format = DT_NOPREFIX;
    const int horizontal = align & 7;
    format |= horizontal == 2 ? DT_CENTER : horizontal == 4 ? DT_RIGHT : DT_LEFT;
    const int vertical = align & 0x38;
    if (vertical == 16)
    {
        // DT_VCENTER works only together with DT_SINGLELINE, so a text with line breaks is
        // measured and placed by hand. In a label of height 20, a text 12 high starts at (20 - 12
        // - 2) / 2 + 1 = 4.
        if (text.find(L'\n') == std::wstring::npos)
            format |= DT_SINGLELINE | DT_VCENTER;
        else
        {
            CRect measure(0, 0, w - 4, h - 2);
            dc.DrawText(text, &measure, format | DT_CALCRECT);
            r.top = y + (h - measure.Height() - 2) / 2 + 1;
            r.bottom = r.top + measure.Height();
        }
    }
    else if (vertical == 32)
        format |= DT_SINGLELINE | DT_BOTTOM;
    if ((align & 64) != 0)
        format |= DT_END_ELLIPSIS;
    if (sort_mark != 0)
    {
        // The mark takes 12 pixels from the text. A label too narrow for that shows neither mark
        // nor text.
        r.right -= 12;
        if (r.right <= r.left)
            return;
        const COLORREF shadow = flex_detail::sys_colour(platform::COLOR_BTNSHADOW, RGB(160, 160, 160));
        const int m = (r.top + r.bottom) / 2;
        // Three strips, 1, 3 and 5 pixels wide, form a triangle around the middle row m. For a
        // positive mark the narrow strip is at m - 1 and the triangle points up; for a negative
        // one it is at m + 1 and points down.
        const int up = sort_mark > 0 ? 1 : -1;
        dc.FillSolidRect(r.right + 6, m - up, 1, 1, shadow);
        dc.FillSolidRect(r.right + 5, m, 3, 1, shadow);
        dc.FillSolidRect(r.right + 4, m + up, 5, 1, shadow);
    }
    // The clip is set before the pressed shift, so the shifted text is cut at the label's normal
    // box and doesn't run into the edge.
    clip_scope clip(dc, r);
    if (pressed)
        r.OffsetRect(1, 1);
    dc.DrawText(text, &r, format);
}

void CORVAFlexGridCtrl::draw_row_label(CDC &dc, int y, int32_t row, int h, bool focus) const
{
    const int hw = header_pixel_width();
    draw_header_rect(dc, 0, y, hw, h, false, focus);
    // The label hooks are not const while drawing is, hence the cast.
    auto *self = const_cast<CORVAFlexGridCtrl *>(this);
    if (get_config().virtual_mode)
    {
        std::wstring text;
        self->get_label_string(row, -1, text);
        const ORVAFlexGridAlign align = self->get_label_align(row, -1);
        // The character 7 splits a label into two halves that meet in the middle, the left one
        // aligned right and the right one aligned left. With a width of 60 the boxes are 0-28 and
        // 28-60; after the two-pixel margins the texts end at 26 and start at 30.
        const size_t split = text.find(L'\x07');
        if (split == std::wstring::npos)
            draw_label_text(dc, 0, y, hw, h, text, align, 0, false);
        else
        {
            const int vertical = align & 0x38;
            draw_label_text(dc, 0, y, std::max(hw / 2 - 2, 0), h, text.substr(0, split), vertical | 4, 0, false);
            draw_label_text(dc, hw - hw / 2 - 2, y, std::max(hw / 2 + 2, 0), h, text.substr(split + 1), vertical | 1,
                            0, false);
        }
        return;
    }
    // Outside virtual mode the label is the row number counted from 1, centred directly and
    // clipped to its own box, so a long number can't run into the cells.
    const std::wstring text = std::to_wstring(row + 1);
    const CSize extent = dc.GetTextExtent(text);
    clip_scope clip(dc, CRect(0, y, hw, y + h));
    dc.TextOut((hw - extent.cx) / 2, y + (h - extent.cy) / 2, text);
}

// A column label looks pressed only while a header press is being tracked on this same column, and
// only in virtual mode. Otherwise the label is made of letters and has no sort mark.
void CORVAFlexGridCtrl::draw_col_label(CDC &dc, int x, int32_t col, int w, bool focus) const
{
    const int hh = header_pixel_height();
    auto *self = const_cast<CORVAFlexGridCtrl *>(this);
    if (get_config().virtual_mode)
    {
        const bool pressed = m_track_mode == 3 && m_header_pressed && m_track_col == col;
        draw_header_rect(dc, x, 0, w, hh, pressed, focus);
        std::wstring text;
        self->get_label_string(-1, col, text);
        draw_label_text(dc, x, 0, w, hh, text, self->get_label_align(-1, col), self->get_sort_mark(col), pressed);
        return;
    }
    draw_header_rect(dc, x, 0, w, hh, false, focus);
    const std::wstring text = column_label(col);
    const CSize extent = dc.GetTextExtent(text);
    clip_scope clip(dc, CRect(x, 0, x + w, hh));
    dc.TextOut(x + (w - extent.cx) / 2, (hh - extent.cy) / 2, text);
}

// With focus set, only the labels of selected rows and columns are drawn, tinted, over a header
// that is already there; the corner is left alone.
void CORVAFlexGridCtrl::draw_header(CORVAMemDC &dc, bool focus) const
{
    CFont font;
    m_header_font.create_font(font, &dc);
    CFont *old = dc.SelectObject(&font);
    const COLORREF old_colour = dc.SetTextColor(flex_detail::sys_colour(platform::COLOR_BTNTEXT, RGB(0, 0, 0)));
    const CSize size = client_area();
    const int hw = header_pixel_width(), hh = header_pixel_height();
    const int32_t rows = row_size(), cols = col_size();
    if (!focus)
        draw_header_rect(dc, 0, 0, hw, hh, m_track_mode == 3 && m_header_pressed && m_track_col == -1, false);
    // Both loops stop at the client edge, so the cost follows the visible labels and not the
    // table's size. The last index is inclusive: with no fixed rows it is -1 and nothing is drawn.
    auto rows_from = [&](int y, int32_t first, int32_t last) {
        for (int32_t r = first; r <= last && y < size.cy; ++r)
        {
            const int h = m_container->row_pixels(r);
            if (!focus || is_selection_row(r))
                draw_row_label(dc, y, r, h, focus);
            y += h;
        }
    };
    auto cols_from = [&](int x, int32_t first, int32_t last) {
        for (int32_t c = first; c <= last && x < size.cx; ++c)
        {
            const int w = m_container->col_pixels(c);
            if (!focus || is_selection_col(c))
                draw_col_label(dc, x, c, w, focus);
            x += w;
        }
    };
    rows_from(hh, 0, std::min(m_fixed_row, rows) - 1);
    // The scrolling labels start behind the fixed ones. Taking the larger of the fixed count and
    // the top row keeps a fixed row from being drawn a second time.
    rows_from(m_fixed_height, std::max(m_fixed_row, m_top_row), rows - 1);
    cols_from(hw, 0, std::min(m_fixed_col, cols) - 1);
    cols_from(m_fixed_width, std::max(m_fixed_col, m_left_col), cols - 1);
    dc.SetTextColor(old_colour);
    // Deselects the local font before it is destroyed.
    dc.SelectObject(old);
}

// ---- the overlay ----

void CORVAFlexGridCtrl::draw_focus(CORVAMemDC &dc) const
{
    // Set again here because the target may be the overlay, a DC of its own that draw_control
    // never prepared.
    dc.SetBkMode(platform::ui::TRANSPARENT);
    if (get_config().show_header && has_focus())
        draw_header(dc, true);
    frame_pass(dc, selection().range.normalized(), false);
}

// The fill frame spans the rows between the current cell and the drag position but stays in the
// current cell's column. From row 3, a drag to row 7 frames 3-7 and a drag to row 1 frames 1-3.
void CORVAFlexGridCtrl::draw_effect(CORVAMemDC &dc) const
{
    if (m_track_mode != 4)
        return;
    const ORVAFlexGridPos cur = selection().pos;
    frame_pass(dc,
               ORVAFlexGridRange(std::min(cur.row, m_drag_pos.row), cur.col, std::max(cur.row, m_drag_pos.row), cur.col),
               true);
}

// Handles each area on its own: it tints the selected cells, gathers the visible part of the
// target as one rectangle, and frames it after the walk, so that tinting a cell of this area can't
// cover its frame.
void CORVAFlexGridCtrl::frame_pass(CORVAMemDC &dc, const ORVAFlexGridRange &target, bool effect) const
{
    area list[4];
    areas(list);
    for (const area &a : list)
    {
        if (!a.present)
            continue;
        // The frame lines reach two pixels beyond the cells at the top and left and one at the
        // bottom and right, so the area's own clip would cut them.
        const CRect widened(a.clip.left - 2, a.clip.top - 2, a.clip.right + 1, a.clip.bottom + 1);
        clip_scope clip(dc, widened);
        ORVAFlexGridDrawContext ctx{dc, a.range};
        bool found = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A side is drawn only for a row or column wholly inside the data area.
        const int bottom = std::min<int>(a.clip.bottom, m_fixed_height + m_data_height);
        const int right = std::min<int>(a.clip.right, m_fixed_width + m_data_width);
        // Starting one before the first row and column makes the range empty when no row or column
        // fits wholly, so no side is taken to lie in it.
        int32_t last_row = a.range.row1 - 1, last_col = a.range.col1 - 1;
        walk_area(a, [&](int32_t row, int32_t col, int x, int y, int w, int h) {
            if (y + h <= bottom)
                last_row = std::max(last_row, row);
            if (x + w <= right)
                last_col = std::max(last_col, col);
            // The first match fixes the top left corner, which relies on the walk meeting the
            // lowest row and column first; later matches only extend the right and bottom.
            if (!found && row >= target.row1 && col >= target.col1 && row <= target.row2 && col <= target.col2)
            {
                found = true;
                x0 = x;
                y0 = y;
            }
            if (row <= target.row2 && col <= target.col2 && row >= target.row1 && col >= target.col1)
            {
                x1 = std::max(x1, x + w);
                y1 = std::max(y1, y + h);
            }
            const ORVAFlexGridPos p{row, col};
            if (!effect && use_selection_color(p))
                m_container->cell_at(row, col)->draw_v_focus(ctx, CPoint(x, y), p);
            return true;
        });
        if (found)
            draw_cursel(dc, ORVAFlexGridRange(a.range.row1, a.range.col1, last_row, last_col), target, x0, y0,
                        x1 - x0, y1 - y0, effect);
    }
}

// Draws only those sides whose row or column lies in the given range. A selection cut by
// scrolling, or spread over several areas, therefore shows no edge where it merely continues.
void CORVAFlexGridCtrl::draw_cursel(CDC &dc, const ORVAFlexGridRange &area_range, const ORVAFlexGridRange &sel,
                                    int x, int y, int w, int h, bool effect) const
{
    const bool top = area_range.contains_row(sel.row1), bottom = area_range.contains_row(sel.row2);
    const bool left = area_range.contains_col(sel.col1), right = area_range.contains_col(sel.col2);
    if (effect)
    {
        const COLORREF blue = RGB(0, 0, 255);
        if (top)
            dc.FillSolidRect(x - 1, y - 2, w + 2, 3, blue);
        if (left)
            dc.FillSolidRect(x - 2, y - 2, 3, h + 3, blue);
        if (bottom)
            dc.FillSolidRect(x - 1, y + h - 2, w + 2, 3, blue);
        if (right)
            dc.FillSolidRect(x + w - 2, y - 2, 3, h + 3, blue);
        return;
    }
    const COLORREF colour = has_focus() ? RGB(0, 0, 0) : flex_detail::sys_colour(platform::COLOR_INACTIVECAPTION, RGB(191, 205, 219));
    // Without the fill handle the frame is always the plain two-pixel one; the configured style
    // counts only when the handle is on.
    int style = 2;
    if (fill_handle_on())
        style = get_config().cursor_style;
    if (style == 1)
    {
        // The handle is drawn only where both the bottom and right sides show. The bottom side
        // then loses 5 pixels and ends before x + w - 4, and the handle starts at x + w - 3, so a
        // gap of one pixel sets it off. The right side is shortened in the same way.
        const int k = bottom && right ? 1 : 0;
        if (top)
            dc.FillSolidRect(x - 1, y - 2, w + 2, 3, colour);
        if (left)
            dc.FillSolidRect(x - 2, y - 2, 3, h + 3, colour);
        if (bottom)
            dc.FillSolidRect(x - 1, y + h - 2, w + 2 - 5 * k, 3, colour);
        if (right)
            dc.FillSolidRect(x + w - 2, y - 2, 3, h + 3 - 5 * k, colour);
        if (k == 1)
            dc.FillSolidRect(x + w - 3, y + h - 3, 5, 5, colour);
        return;
    }
    if (style != 2)
        return;
    if (top)
        dc.FillSolidRect(x - 1, y - 1, w, 2, colour);
    if (left)
        dc.FillSolidRect(x - 1, y - 1, 2, h + 1, colour);
    if (bottom)
        dc.FillSolidRect(x - 1, y + h - 2, w, 2, colour);
    if (right)
        dc.FillSolidRect(x + w - 2, y - 1, 2, h + 1, colour);
}

// Catches the editor's loss of focus before the base class, and adds the overlay after the base
// class has painted.
bool CORVAFlexGridCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_COMMAND && platform::LOWORD(wparam) == kEditId &&
        platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
    {
        OnEditKillFocus();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    const bool handled = CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
    if (message == platform::WM_PAINT && m_overlay_dc != nullptr && m_hWnd != nullptr)
    {
        // The base copied the drawing context; the overlay goes over a copy of it.
        const CSize size = client_size();
        // The overlay is only ever made larger, so shrinking the window creates nothing new.
        if (m_overlay_dc->width() < size.cx || m_overlay_dc->height() < size.cy)
            m_overlay_dc->create(m_hWnd, size);
        // Starting from a fresh copy each time removes the previous selection and fill frame
        // without redrawing the cells.
        m_overlay_dc->BitBlt(0, 0, size.cx, size.cy, &get_memdc(), 0, 0, platform::ui::SRCCOPY);
        draw_focus(*m_overlay_dc);
        draw_effect(*m_overlay_dc);
        CClientDC window(this);
        window.BitBlt(0, 0, size.cx, size.cy, m_overlay_dc, 0, 0, platform::ui::SRCCOPY);
    }
    return handled;
}

// ---- column fitting ----

void CORVAFlexGridCtrl::adjust_cell_widths(int32_t col)
{
    window_table *t = flex_detail::table();
    const int32_t rows = row_size();
    if (rows > 10000 && t != nullptr)
        t->set_cursor(platform::IDC_WAIT);
    // A negative key state means that the key is down.
    auto escape = [&]() { return t != nullptr && t->get_key_state(platform::VK_ESCAPE) < 0; };
    // Puts the arrow back on every way out, the early returns included, but only if the wait
    // cursor was due.
    struct restore_cursor
    {
        window_table *t;
        bool on;
        ~restore_cursor()
        {
            if (on && t != nullptr)
                t->set_cursor(platform::IDC_ARROW);
        }
    } restore{t, rows > 10000};
    if (escape())
        return;
    CORVAMemDC &dc = get_memdc();
    CFont header;
    m_header_font.create_font(header, &dc);
    CFont *old = dc.SelectObject(&header);
    if (col < 0)
    {
        int width = 8;
        for (int32_t r = 0; r < rows; ++r)
        {
            // Polls the key once in 8192 rows, at rows 8191, 16383 and so on, to keep the loop
            // cheap.
            if (r % 8192 == 8191 && escape())
            {
                dc.SelectObject(old);
                return;
            }
            std::wstring text;
            get_label_string(r, -1, text);
            const size_t split = text.find(L'\x07');
            // A split label needs both halves side by side plus 4, the gap that the two-pixel
            // margins leave between them in draw_row_label.
            const int measure = split == std::wstring::npos
                                    ? widest_line(dc, text)
                                    : dc.GetTextExtent(std::wstring_view(text).substr(0, split)).cx +
                                          dc.GetTextExtent(std::wstring_view(text).substr(split + 1)).cx + 4;
            width = std::max(width, measure);
        }
        dc.SelectObject(old);
        config().header_width = flex_points(width);
        request_redraw();
        return;
    }
    int e = 8;
    std::wstring label;
    get_label_string(-1, col, label);
    if (!label.empty())
        e = std::max(e, widest_line(dc, label));
    // The font of the cell in row 0 stands for the whole column, so cells with another font are
    // measured with this one too.
    CFont cell_font;
    m_container->cell_at(0, col)->format()->font.create_font(cell_font, &dc);
    dc.SelectObject(&cell_font);
    for (int32_t r = 0; r < rows; ++r)
    {
        if (r % 8192 == 8191 && escape())
        {
            dc.SelectObject(old);
            return;
        }
        // Works on a copy of the text, which the hook may replace. Rows where the hook returns
        // false don't count.
        std::wstring text = m_container->cell_at(r, col)->get_string();
        if (get_disp_string(r, col, text) && !text.empty())
            e = std::max(e, widest_line(dc, text));
    }
    // Takes both local fonts out of the DC before they are destroyed.
    dc.SelectObject(old);
    set_width(col, flex_points(e + 4));
}

// ---- editing ----

bool CORVAFlexGridCtrl::start_edit(int32_t row, int32_t col, bool edit_mode, const CPoint *click, bool typed)
{
    if (GetCapture() != nullptr || !end_edit(false) || !check_position({row, col}))
        return false;
    // Scrolling comes first, as it moves the cell; the layout and rectangle read below must be
    // those after the move.
    ensurevisible({row, col});
    if (!can_edit(row, col) || !on_start_edit(row, col))
        return false;
    // The layout the cell's rectangle is read from.
    calc_layout();
    CRect cell;
    if (!get_cell_bound(row, col, cell))
        return false;
    const CRect rect(cell.left + 1, cell.top + 3, cell.right - 1, cell.bottom - 2);
    CORVAFlexGridCell *c = m_container->cell_at(row, col);
    const ORVAFlexGridAlign align = get_config().virtual_mode ? get_data_align(row, col) : c->format()->align;
    uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL;
    if ((align & 7) == 2)
        style |= platform::ES_CENTER;
    else if ((align & 7) == 4)
        style |= platform::ES_RIGHT;
    auto editor = std::make_unique<CORVAEditCtrl>(0);
    if (!editor->Create(style, rect, this, kEditId))
        return false;
    // The editor becomes a member only after its window exists, so a failed creation leaves m_edit
    // empty and the grid not in edit.
    m_edit = std::move(editor);
    CClientDC client(this);
    // The font is a member because WM_SETFONT doesn't copy it: it has to live as long as the
    // editor uses it.
    c->format()->font.create_font(m_edit_font, &client);
    m_edit->SetFont(static_cast<platform::HFONT>(m_edit_font.GetSafeHandle()), true);
    m_edit_pos = {row, col};
    m_edit_mode = edit_mode;
    if (typed)
        m_edit->SetFocus();
    else
    {
        std::wstring text = c->get_string();
        if (get_config().virtual_mode)
        {
            text.clear();
            get_disp_string(row, col, text);
        }
        m_edit->SetWindowText(text.c_str());
        m_edit->SetFocus();
        if (click != nullptr)
        {
            // The click that opened the editor is replayed in the editor's own coordinates, so the
            // caret lands where the user clicked. Without a click it goes to the end of the text.
            const CPoint at(click->x - rect.left, click->y - rect.top);
            m_edit->PostMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                                platform::MAKELPARAM(at.x, at.y));
            m_edit->PostMessage(platform::WM_LBUTTONUP, 0, platform::MAKELPARAM(at.x, at.y));
        }
        else
        {
            const int length = static_cast<int>(text.size());
            m_edit->SetSel(length, length);
        }
    }
    on_before_edit(row, col, m_edit.get());
    return true;
}

// Goes through the selections in order and each one row by row, and stops altogether at the first
// false. A cell in two overlapping selections is visited twice.
template <class F> void CORVAFlexGridCtrl::visit_selected(F f) const
{
    for (const ORVAFlexGridSelection &s : m_selections)
    {
        const ORVAFlexGridRange n = s.range.normalized();
        for (int32_t row = n.row1; row <= n.row2; ++row)
            for (int32_t col = n.col1; col <= n.col2; ++col)
                if (!f(row, col))
                    return;
    }
}

// The value and the client value are passed by reference from cell to cell, so a hook's change
// reaches the next cells and the caller. The first refusal ends the walk; with nothing selected
// the result is true.
bool CORVAFlexGridCtrl::validate_all(std::wstring &value, int64_t &client_value)
{
    bool ok = true;
    visit_selected([&](int32_t row, int32_t col) { return ok = on_validate_edit(row, col, value, client_value); });
    return ok;
}

// Writes one value to all selected cells and notes the columns it touched for on_end_edit. The
// flag m_initialised is false during the writes and restored before that hook runs. Validation
// must have passed already.
void CORVAFlexGridCtrl::apply_all(const std::wstring &value, int64_t client_value)
{
    std::vector<bool> columns(static_cast<size_t>(std::max(col_size(), 0)), false);
    const bool was = m_initialised;
    m_initialised = false;
    visit_selected([&](int32_t row, int32_t col) {
        if (get_config().virtual_mode)
            on_apply_edit(row, col, value, client_value);
        else if (check_position({row, col}))
            m_container->renew_cell(row, col)->set_string(value);
        if (col >= 0 && col < static_cast<int32_t>(columns.size()))
            columns[static_cast<size_t>(col)] = true;
        return true;
    });
    m_initialised = was;
    on_end_edit(columns, client_value);
    request_redraw();
}

void CORVAFlexGridCtrl::drop_editor()
{
    if (!m_edit)
        return;
    // m_edit is emptied before the focus moves or the window goes. Both can bring a kill-focus
    // notification, and OnEditKillFocus then finds no editor and returns instead of ending the
    // edit again.
    auto editor = std::move(m_edit);
    const bool had_focus = GetFocus() != nullptr && GetFocus()->m_hWnd == editor->m_hWnd;
    if (had_focus && m_hWnd != nullptr)
        SetFocus();
    editor->DestroyWindow();
}

// Returns true when no editor is left open, also if there was none. False means that the text was
// refused, or that a validation is already running, and the editor stays.
bool CORVAFlexGridCtrl::end_edit(bool cancel, bool from_kill_focus)
{
    // A validation hook may open a window and so move the focus, which leads back here; the
    // counter stops this second entry.
    if (m_validating != 0)
        return false;
    if (!m_edit)
        return true;
    if (cancel)
    {
        drop_editor();
        return true;
    }
    CStringW typed;
    m_edit->GetWindowText(typed);
    std::wstring value(typed.GetString());
    int64_t client_value = 0;
    ++m_validating;
    if (!validate_all(value, client_value))
    {
        // After a refusal the focus returns to the editor, unless the user has just moved to
        // another window. The counter is still raised during these focus changes, so they can't
        // start another validation.
        if (!from_kill_focus)
        {
            SetFocus();
            m_edit->SetFocus();
        }
        --m_validating;
        return false;
    }
    --m_validating;
    // The text is already in a local variable, so the editor can go first, and the hooks called by
    // apply_all run with no editor open.
    drop_editor();
    apply_all(value, client_value);
    return true;
}

// Focus moving to the grid itself keeps the editor. Focus moving to another window commits the
// text, and discards it if it is refused. No focus window in this thread, as when another program
// is activated, discards the text without validating it.
void CORVAFlexGridCtrl::OnEditKillFocus()
{
    if (!m_edit)
        return;
    CWnd *focus = GetFocus();
    if (focus != nullptr && focus->m_hWnd == m_hWnd)
        return;
    if (focus == nullptr)
    {
        if (m_validating == 0)
            drop_editor();
        return;
    }
    if (!end_edit(false, true) && m_validating == 0)
        drop_editor();
}

// Commits an open edit, then applies an empty text to the whole selection. The row and column
// passed in only decide whether editing is allowed. Validation can still refuse, or replace the
// empty text.
void CORVAFlexGridCtrl::delete_cell(int32_t row, int32_t col)
{
    if (!end_edit(false) || !can_edit(row, col) || !on_start_edit(row, col))
        return;
    std::wstring value;
    int64_t client_value = 0;
    if (!validate_all(value, client_value))
        return;
    apply_all(value, client_value);
}

void CORVAFlexGridCtrl::drag_copy(const ORVAFlexGridPos &source, const ORVAFlexGridRange &target)
{
    // The source text starts from the cell's own text, so the default hook copies what the cell
    // shows rather than an empty text.
    std::wstring text = m_container->cell_at(source.row, source.col)->get_string();
    if (get_config().virtual_mode)
        text.clear();
    get_disp_string(source.row, source.col, text);
    int64_t client_value = 0;
    std::vector<bool> columns(static_cast<size_t>(std::max(col_size(), 0)), false);
    // The first pass only validates, so one refusal leaves every cell untouched. The target must
    // be normalized, as an inverted range makes both passes empty.
    for (int32_t row = target.row1; row <= target.row2; ++row)
        for (int32_t col = target.col1; col <= target.col2; ++col)
        {
            if (ORVAFlexGridPos{row, col} == source)
                continue;
            std::wstring copy = text;
            if (!on_validate_edit(row, col, copy, client_value))
                return;
        }
    const bool was = m_initialised;
    m_initialised = false;
    for (int32_t row = target.row1; row <= target.row2; ++row)
        for (int32_t col = target.col1; col <= target.col2; ++col)
        {
            if (ORVAFlexGridPos{row, col} == source)
                continue;
            // Validated a second time, from the original text, to obtain the form the hook gives
            // the text for this cell; the first pass threw its copies away.
            std::wstring copy = text;
            on_validate_edit(row, col, copy, client_value);
            if (get_config().virtual_mode)
                on_apply_edit(row, col, copy, client_value);
            else if (check_position({row, col}))
                m_container->renew_cell(row, col)->set_string(copy);
            if (col >= 0 && col < static_cast<int32_t>(columns.size()))
                columns[static_cast<size_t>(col)] = true;
        }
    m_initialised = was;
    on_end_edit(columns, client_value);
}

// Sees keys before the editor does, so that movement keys can commit the edit and move the
// selection. On the grid itself, a typed character opens the editor.
bool CORVAFlexGridCtrl::PreTranslateMessage(MSG *message)
{
    if (message == nullptr)
        return false;
    if (m_edit && message->hwnd == m_edit->m_hWnd && message->message == platform::WM_KEYDOWN)
    {
        const WPARAM key = message->wParam;
        ORVAFlexGridPos target;
        size_t index = 0;
        if (selection_move_target(key, target, index))
        {
            // Committing runs hooks that may move the selection themselves. The move is made only
            // if the position is unchanged, and the key is used up even when the commit was
            // refused.
            const ORVAFlexGridPos cur = selection().pos;
            if (end_edit(false) && selection().pos == cur)
                apply_selection_move(target, index);
            return true;
        }
        int32_t rows = 0, cols = 0;
        bool page = false, tab_enter = false;
        // In edit mode only Tab and Return may leave the cell, and other movement keys stay with
        // the text. Outside it any key that move_data_from_key accepts commits and moves. F2 below
        // switches between the two.
        const bool counts = !m_edit_mode || key == platform::VK_TAB || key == platform::VK_RETURN;
        if (counts && move_data_from_key(key, rows, cols, page, tab_enter))
        {
            const ORVAFlexGridPos cur = selection().pos;
            if (end_edit(false) && selection().pos == cur)
                move_current(rows, cols, page, tab_enter);
            return true;
        }
        if (key == platform::VK_ESCAPE)
        {
            if (m_validating == 0)
                end_edit(true);
            return true;
        }
        // Up and Down are swallowed in edit mode, since a single-line edit control would move its
        // caret with them.
        if (key == platform::VK_UP || key == platform::VK_DOWN)
            return true;
        if (key == platform::VK_F2)
        {
            m_edit_mode = !m_edit_mode;
            return true;
        }
        return CORVAControlBase::PreTranslateMessage(message);
    }
    if (message->hwnd == m_hWnd && m_hWnd != nullptr &&
        (message->message == platform::WM_CHAR || message->message == kImeStartComposition) &&
        selection().pos.row >= 0 && selection().pos.col >= 0 && !key_down(platform::VK_CONTROL))
    {
        // Opens the editor empty, so the typed character replaces the old text. Control
        // combinations were ruled out above.
        start_edit(selection().pos.row, selection().pos.col, false, nullptr, true);
        if (m_edit)
        {
            // The message was meant for the grid, so it is posted on to the new editor and stopped
            // here. If the editor didn't open, the base class gets it.
            m_edit->PostMessage(message->message, message->wParam, message->lParam);
            return true;
        }
    }
    return CORVAControlBase::PreTranslateMessage(message);
}
} // namespace ORVA
