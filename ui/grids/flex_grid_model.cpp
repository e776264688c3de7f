// The flex grid's table: ranges, fonts, the counted objects, the container with its pools and
// merges, and how one cell paints itself.
#include <orva/desktop_utils.h>
#include <orva/ui/flex_grid.h>

#include <platform/ui/window_table.h>

#include "flex_grid_support.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace ORVA
{
namespace
{
using platform::ui::RGB;

// COLORREF keeps red in the low byte, so 0x000000FF gives r = 255 and g = b = 0; bits 24 to 31 are
// dropped.
color_3<unsigned char> to_rgb(COLORREF c)
{
    return {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
            static_cast<unsigned char>((c >> 16) & 0xFF)};
}

COLORREF to_colorref(const color_3<unsigned char> &c)
{
    return RGB(c.r, c.g, c.b);
}

// Packs the channels in the COLORREF order, red lowest. The one number serves both the equality
// test below and the ordering of cell formats, so a colour has the same identity in both.
uint32_t colour_value(const color_3<unsigned char> &c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

bool same_colour(const color_3<unsigned char> &a, const color_3<unsigned char> &b)
{
    return colour_value(a) == colour_value(b);
}

// Returns -1, 0 or 1 by the first differing character after lower-casing; both pointers must be
// non-null. When one text is a prefix of the other, its terminator is the difference: "Ari"
// against "arial" compares 0 with 'a' and gives -1.
int compare_no_case(const wchar_t *a, const wchar_t *b)
{
    for (;; ++a, ++b)
    {
        const auto ca = std::towlower(static_cast<wint_t>(*a));
        const auto cb = std::towlower(static_cast<wint_t>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}
} // namespace

// ---- fonts ----

shape_font_style::shape_font_style()
{
    set_face(ORVAGetUIFontFaceName());
}

shape_font_style::shape_font_style(const wchar_t *face_name, uint32_t style_word) : style(style_word)
{
    set_face(face_name);
}

// Cuts the name at 31 characters; a null name leaves the face empty.
void shape_font_style::set_face(const wchar_t *face_name)
{
    // The zero fill supplies the terminator: wcsncpy writes none when the name has 31 characters
    // or more.
    std::fill(std::begin(face), std::end(face), L'\0');
    if (face_name != nullptr)
        std::wcsncpy(face, face_name, 31);
}

// Ignores case in the face name, as the format ordering does, so a font that differs only there is
// no change and makes no new format.
bool shape_font_style::same_as(const shape_font_style &o) const
{
    return style == o.style && compare_no_case(face, o.face) == 0;
}

// Unpacks the style word into a LOGFONT. Bits 0-11 are the height in tenths of a point, 12-16 the
// weight in hundreds, 17 italic, 18-30 the escapement and 31 underline. Without a usable DC the
// resolution is taken as 96.
bool shape_font_style::create_font(CFont &font, const CDC *dc) const
{
    int resolution = 96;
    if (dc != nullptr && dc->GetSafeHdc() != nullptr)
        resolution = dc->GetDeviceCaps(platform::ui::LOGPIXELSY);
    platform::LOGFONTW log{};
    // A height field of 90 is 9.0 points, which at 96 dots per inch gives 9.0 * 96 / 72 = 12
    // pixels; the cast cuts off fractions.
    log.lfHeight = static_cast<int32_t>((style & 0xFFF) / 10.0 * (resolution / 72.0));
    log.lfEscapement = static_cast<int32_t>(((style >> 18) & 0x1FFF) / 10);
    log.lfWeight = static_cast<int32_t>(((style >> 12) & 0x1F) * 100);
    log.lfItalic = (style >> 17) & 1;
    log.lfUnderline = (style >> 31) & 1;
    log.lfCharSet = ORVAGetUIFontCharSet();
    std::wcsncpy(log.lfFaceName, face, 31);
    log.lfFaceName[31] = L'\0';
    // Frees any font the caller's object still holds, so the same CFont can be filled repeatedly,
    // as the editor's font is.
    font.DeleteObject();
    return font.CreateFontIndirect(&log);
}

// ---- ranges ----

void ORVAFlexGridRange::normalize() noexcept
{
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
}

// Expects both ranges normalized. Ranges that don't meet give an inverted result, not an error:
// rows 0-2 with rows 5-7 give row1 = 5 and row2 = 2, which a loop from row1 to row2 skips.
ORVAFlexGridRange ORVAFlexGridRange::operator&(const ORVAFlexGridRange &o) const noexcept
{
    return {std::max(row1, o.row1), std::max(col1, o.col1), std::min(row2, o.row2), std::min(col2, o.col2)};
}

// ---- objects ----

void CORVAFlexGridObj::refresh() const
{
    if (m_container != nullptr)
        m_container->refresh();
}

// An unchanged size returns early and so asks for no redraw.
void CCORVAFlexGridHeaderBase::set_size(float size)
{
    if (size == m_size)
        return;
    m_size = size;
    refresh();
}

CORVAFlexGridCellFormat::CORVAFlexGridCellFormat() = default;

// Ranks formats by alignment, text colour, back colour, font style and face, in that order. Two
// formats with neither below the other count as equal, so every field that must keep formats apart
// has to take part here.
bool CORVAFlexGridCellFormat::operator<(const CORVAFlexGridCellFormat &o) const
{
    if (align != o.align)
        return align < o.align;
    if (colour_value(fore_color) != colour_value(o.fore_color))
        return colour_value(fore_color) < colour_value(o.fore_color);
    if (colour_value(back_color) != colour_value(o.back_color))
        return colour_value(back_color) < colour_value(o.back_color);
    if (font.style != o.font.style)
        return font.style < o.font.style;
    return compare_no_case(font.face, o.font.face) < 0;
}

// Starts on the container's shared default format and lines, so a new cell costs no format of its
// own. Both must exist in the container before this runs.
CORVAFlexGridCell::CORVAFlexGridCell(CORVAFlexGridContainer *container) : CORVAFlexGridObj(container)
{
    if (container != nullptr)
    {
        m_format = container->default_format();
        m_lines = container->default_lines();
    }
}

CORVAFlexGridCell::~CORVAFlexGridCell() = default;

// Writes this very object. A caller that got the cell from a grid position must have made it the
// position's own through renew_cell first, or the shared default cell would change for every
// position that uses it.
bool CORVAFlexGridCell::set_string(const std::wstring &text)
{
    if (text == m_string)
        return false;
    m_string = text;
    refresh();
    return true;
}

bool CORVAFlexGridCell::set_image(int32_t index)
{
    if (index == m_image)
        return false;
    m_image = index;
    refresh();
    return true;
}

// Each cell of a block holds its own union object with a copy of the block's range, so any one
// cell can find the whole block, and releasing a block has to visit each of its cells.
void CORVAFlexGridCell::union_cell(const ORVAFlexGridRange &range)
{
    m_union = new CORVAFlexGridCellUnion(range);
}

// Steps back from the given cell to the block's origin, taking off the size of each row and column
// passed. With a block starting at row 2, a cell at row 4 and rows of 18 pixels, y drops by 36. A
// cell without a block returns the point unchanged.
CPoint CORVAFlexGridCell::union_top_left_pos(const ORVAFlexGridPos &pos, const CPoint &point) const
{
    CPoint p = point;
    if (!m_union || m_container == nullptr)
        return p;
    const ORVAFlexGridRange r = m_union->range;
    for (int32_t row = pos.row - 1; row >= r.row1; --row)
        p.y -= m_container->row_pixels(row);
    for (int32_t col = pos.col - 1; col >= r.col1; --col)
        p.x -= m_container->col_pixels(col);
    return p;
}

// Without a position this is the size of the whole block; with one, only the part from that cell
// to the block's last row and column. A cell outside any block gives 0 by 0.
CSize CORVAFlexGridCell::union_bottom_right_size(const ORVAFlexGridPos *pos) const
{
    CSize size(0, 0);
    if (!m_union || m_container == nullptr)
        return size;
    const ORVAFlexGridRange r = m_union->range;
    const int32_t row0 = pos != nullptr ? pos->row : r.row1;
    const int32_t col0 = pos != nullptr ? pos->col : r.col1;
    for (int32_t col = col0; col <= r.col2; ++col)
        size.cx += m_container->col_pixels(col);
    for (int32_t row = row0; row <= r.row2; ++row)
        size.cy += m_container->row_pixels(row);
    return size;
}

// ---- cell drawing ----

bool CORVAFlexGridCell::block_of(const ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos,
                                 CRect &rect, CORVAFlexGridCell *&owner, ORVAFlexGridPos &owner_pos)
{
    owner = this;
    owner_pos = pos;
    if (!m_union)
    {
        rect = CRect(point.x, point.y, point.x + m_container->col_pixels(pos.col),
                     point.y + m_container->row_pixels(pos.row));
        return true;
    }
    const ORVAFlexGridRange r = m_union->range;
    // For a block over rows 2-5 in an area that starts at row 4, max(2, 4) = 4 picks row 4 to
    // paint. The rectangle still begins at row 2, above the area, and the caller's clip cuts the
    // rest away.
    if (pos.row != std::max(r.row1, ctx.range.row1) || pos.col != std::max(r.col1, ctx.range.col1))
        return false;
    const CPoint tl = union_top_left_pos(pos, point);
    const CSize size = union_bottom_right_size();
    rect = CRect(tl.x, tl.y, tl.x + size.cx, tl.y + size.cy);
    owner_pos = {r.row1, r.col1};
    owner = m_container->cell_at(r.row1, r.col1);
    return true;
}

// The grid lines are the last pixel row and column inside the rectangle, so adjoining cells don't
// draw the same line twice.
void CORVAFlexGridCell::fill_back(ORVAFlexGridDrawContext &ctx, const CRect &rect, COLORREF colour) const
{
    ctx.dc.FillSolidRect(&rect, colour);
    if (!m_container->config().grid_lines)
        return;
    const COLORREF face = flex_detail::sys_colour(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    ctx.dc.FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, face);
    ctx.dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), face);
}

void CORVAFlexGridCell::draw(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos)
{
    CRect rect;
    CORVAFlexGridCell *owner = nullptr;
    ORVAFlexGridPos owner_pos;
    if (!block_of(ctx, point, pos, rect, owner, owner_pos))
        return;
    fill_back(ctx, rect, to_colorref(m_format->back_color));
    owner->draw_data(ctx, rect);
}

void CORVAFlexGridCell::draw_v(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos)
{
    CRect rect;
    CORVAFlexGridCell *owner = nullptr;
    ORVAFlexGridPos owner_pos;
    if (!block_of(ctx, point, pos, rect, owner, owner_pos))
        return;
    // The colour in the format is only the starting value in virtual mode; the control's hook has
    // the last word.
    color_3<unsigned char> back = m_format->back_color;
    if (m_container->ctrl() != nullptr)
        back = m_container->ctrl()->on_back_color(pos.row, pos.col, back);
    fill_back(ctx, rect, to_colorref(back));
    owner->draw_data_v(ctx, rect, owner_pos);
}

// Paints over a cell that is already drawn: the opaque fill covers the old text, which is then
// drawn again on a back colour blended with the highlight.
void CORVAFlexGridCell::draw_v_focus(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos)
{
    CRect rect;
    CORVAFlexGridCell *owner = nullptr;
    ORVAFlexGridPos owner_pos;
    if (!block_of(ctx, point, pos, rect, owner, owner_pos))
        return;
    const COLORREF highlight = flex_detail::sys_colour(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215));
    fill_back(ctx, rect, flex_detail::blend_quarter(to_colorref(m_format->back_color), highlight));
    owner->draw_data_v(ctx, rect, owner_pos);
}

void CORVAFlexGridCell::draw_lines(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos)
{
    CRect rect;
    CORVAFlexGridCell *owner = nullptr;
    ORVAFlexGridPos owner_pos;
    if (!block_of(ctx, point, pos, rect, owner, owner_pos))
        return;
    if (m_lines->lines == 0)
        return;
    owner->draw_lines(ctx, rect);
}

// Bits 1, 2, 4 and 8 stand for top, left, bottom and right. Top and left lie one pixel outside the
// rectangle, on the neighbour's last pixel: a cell starting at x = 30 has its left line at 29,
// where the cell ending at 30 has its right line. Later fills would cover such lines, so they need
// a pass after all cells.
void CORVAFlexGridCell::draw_lines(ORVAFlexGridDrawContext &ctx, const CRect &rect) const
{
    const int mask = m_lines->lines;
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // LineTo leaves out its end point, so a segment from t - 1 to b fills the pixels t - 1 to b -
    // 1.
    auto seg = [&](int x1, int y1, int x2, int y2) {
        ctx.dc.MoveTo(x1, y1);
        ctx.dc.LineTo(x2, y2);
    };
    if ((mask & 1) != 0)
        seg(l - 1, t - 1, r, t - 1);
    if ((mask & 2) != 0)
        seg(l - 1, t - 1, l - 1, b);
    if ((mask & 4) != 0)
        seg(l - 1, b - 1, r, b - 1);
    if ((mask & 8) != 0)
        seg(r - 1, t - 1, r - 1, b);
}

// The alignment packs a horizontal value in the low three bits (2 centre, 4 right, otherwise
// left), a vertical one in bits 3 to 5, and 64 for an ellipsis. So 17 is 16 + 1, middle and left.
void flex_draw_text(CDC &dc, const std::wstring &text, const CRect &text_rect, ORVAFlexGridAlign align)
{
    using namespace platform::ui;
    CRect r = text_rect;
    UINT format = DT_NOPREFIX;
    const int h = align & 7;
    format |= h == 2 ? DT_CENTER : h == 4 ? DT_RIGHT : DT_LEFT;
    const int v = align & 0x38;
    // DrawText centres vertically only for a single line, so the wanted height is measured first.
    // A text 10 pixels high in a rectangle of 16 starts (16 - 10) / 2 = 3 pixels down, whether it
    // has one line or several.
    if (v == 16)
    {
        CRect measure(0, 0, r.Width(), r.Height());
        dc.DrawText(text, &measure, format | DT_CALCRECT);
        const int height = measure.Height();
        r.top = text_rect.top + (text_rect.Height() - height) / 2;
        r.bottom = r.top + height;
    }
    else if (v == 32)
        format |= DT_BOTTOM;
    if ((align & 64) != 0)
        format |= DT_END_ELLIPSIS;
    dc.DrawText(text, &r, format);
}

// The image goes in at the top left corner first and the text over it; the text is not moved aside
// for the image. A negative index means no image.
void CORVAFlexGridCell::draw_data(ORVAFlexGridDrawContext &ctx, const CRect &rect) const
{
    platform::ui::CImageList *images = m_container->image_list();
    if (m_image >= 0 && images != nullptr && !images->IsEmpty())
        images->Draw(&ctx.dc, m_image, POINT{rect.left, rect.top}, platform::ui::ILD_NORMAL);
    if (!m_string.empty())
        draw_text(ctx, rect, m_string, m_format->align);
}

void CORVAFlexGridCell::draw_text(ORVAFlexGridDrawContext &ctx, const CRect &rect, const std::wstring &text,
                                  ORVAFlexGridAlign align) const
{
    CFont font;
    m_format->font.create_font(font, &ctx.dc);
    CFont *old_font = ctx.dc.SelectObject(&font);
    const COLORREF old_colour = ctx.dc.SetTextColor(to_colorref(m_format->fore_color));
    // The text rectangle is the cell less one pixel on each side: (x + 1, y + 1) to (x + w - 1,
    // y + h - 1), middle alignment centring by the measured height inside it.
    flex_draw_text(ctx.dc, text, CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), align);
    ctx.dc.SetTextColor(old_colour);
    // The old font must go back before the local one is destroyed at the end of the method, since
    // GDI must not delete a font that a DC still has selected.
    ctx.dc.SelectObject(old_font);
}

// Takes the text and its alignment from the control's hooks for the owner's position, so a merged
// block shows what belongs to its top left cell. A hook that returns false leaves the cell with
// its background only.
void CORVAFlexGridCell::draw_data_v(ORVAFlexGridDrawContext &ctx, const CRect &rect, const ORVAFlexGridPos &pos)
{
    CORVAFlexGridCtrl *ctrl = m_container->ctrl();
    // The shared default cell is never written: the hook writes into a copy of the text.
    std::wstring text = m_string;
    ORVAFlexGridAlign align = 17;
    if (ctrl != nullptr)
    {
        if (!ctrl->get_disp_string(pos.row, pos.col, text))
            return;
        align = ctrl->get_data_align(pos.row, pos.col);
    }
    if (!text.empty())
        draw_text(ctx, rect, text, align);
}

// ---- container ----

CORVAFlexGridContainer::CORVAFlexGridContainer(CORVAFlexGridCtrl *ctrl, flex_matrix *matrix)
    : m_ctrl(ctrl), m_cells(matrix != nullptr ? matrix : new flex_matrix_dense())
{
    // The default format and lines come before the default cell, whose constructor reads them back
    // from this container; in another order the cell would start with null pointers. An alignment
    // of 9 is 8 + 1, top and left.
    m_default_format = new CORVAFlexGridCellFormat();
    m_default_format->align = 9;
    m_default_format->fore_color = to_rgb(flex_detail::sys_colour(platform::COLOR_WINDOWTEXT, RGB(0, 0, 0)));
    m_default_format->back_color = to_rgb(flex_detail::sys_colour(platform::COLOR_WINDOW, RGB(255, 255, 255)));
    m_default_lines = new CORVAFlexGridCellRuledLine();
    m_default_cell = new CORVAFlexGridCell(this);
}

// The default cell, format and lines are taken over as pointers, so tests by identity, such as the
// one in renew_cell, still hold for cells that came from the other container.
CORVAFlexGridContainer::CORVAFlexGridContainer(const CORVAFlexGridContainer &o)
    : m_config(o.m_config), m_ctrl(o.m_ctrl), m_cells(o.m_cells), m_default_cell(o.m_default_cell),
      m_default_format(o.m_default_format), m_default_lines(o.m_default_lines), m_format_pool(o.m_format_pool),
      m_lines_pool(o.m_lines_pool), m_image_list(o.m_image_list)
{
}

CORVAFlexGridContainer &CORVAFlexGridContainer::operator=(const CORVAFlexGridContainer &o)
{
    if (this == &o)
        return *this;
    m_config = o.m_config;
    m_ctrl = o.m_ctrl;
    m_cells = o.m_cells;
    m_default_cell = o.m_default_cell;
    m_default_format = o.m_default_format;
    m_default_lines = o.m_default_lines;
    m_format_pool = o.m_format_pool;
    m_lines_pool = o.m_lines_pool;
    m_image_list = o.m_image_list;
    return *this;
}

CORVAFlexGridContainer::~CORVAFlexGridContainer() = default;

// Gives the position a cell of its own when its slot is empty or holds the shared default. Every
// write to a cell must come through here. The position is not checked, so it must lie inside the
// table.
flex_cell_ptr &CORVAFlexGridContainer::renew_cell(int32_t row, int32_t col)
{
    flex_cell_ptr &slot = m_cells->at(row, col);
    if (!slot || slot == m_default_cell)
        slot = new CORVAFlexGridCell(this);
    return slot;
}

// Falls back to the default cell for positions outside the table and for empty slots, so readers
// need no null test. The result may therefore be shared by many positions and must not be written.
CORVAFlexGridCell *CORVAFlexGridContainer::cell_at(int32_t row, int32_t col) const
{
    if (row < 0 || col < 0 || row >= m_cells->row_size() || col >= m_cells->col_size())
        return m_default_cell.get();
    const flex_cell_ptr &slot = m_cells->at(row, col);
    return slot ? slot.get() : m_default_cell.get();
}

// Rows without a header, as resize leaves them in virtual mode, get a standard height.
int CORVAFlexGridContainer::row_pixels(int32_t row) const
{
    const flex_row_header_ptr h = m_cells->row_header(row);
    return h ? h->pixels() : flex_pixels(13.5f);
}

int CORVAFlexGridContainer::col_pixels(int32_t col) const
{
    const flex_col_header_ptr h = m_cells->col_header(col);
    return h ? h->pixels() : flex_pixels(54.0f);
}

// The end of the chain from a changed cell or header: the object calls its container, which asks
// the control to redraw. A container without a control stays silent.
void CORVAFlexGridContainer::refresh() const
{
    if (m_ctrl != nullptr)
        m_ctrl->request_redraw();
}

void CORVAFlexGridContainer::clear()
{
    m_cells->clear();
    m_format_pool.clear();
}

// Negative sizes are ignored. In virtual mode headers and cells stay empty, and the readers supply
// the defaults. Otherwise the gaps are filled: new rows and columns get headers, and each empty
// slot points at the one default cell, so a new table of 3 by 4 has 12 slots but one cell object.
void CORVAFlexGridContainer::resize(int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0)
        return;
    if (!m_config.virtual_mode && rows == m_cells->row_size() && cols == m_cells->col_size())
        return;
    m_cells->resize(rows, cols, flex_cell_ptr(), flex_row_header_ptr(), flex_col_header_ptr());
    if (m_config.virtual_mode)
        return;
    for (int32_t r = 0; r < m_cells->row_size(); ++r)
        if (!m_cells->row_header(r))
            m_cells->row_header(r, flex_row_header_ptr(new CORVAFlexGridRowHeader(this)));
    for (int32_t c = 0; c < m_cells->col_size(); ++c)
        if (!m_cells->col_header(c))
            m_cells->col_header(c, flex_col_header_ptr(new CORVAFlexGridColHeader(this)));
    for (int32_t r = 0; r < m_cells->row_size(); ++r)
        for (int32_t c = 0; c < m_cells->col_size(); ++c)
            if (!m_cells->at(r, c))
                m_cells->at(r, c) = m_default_cell;
}

// Checks the whole range before it changes anything, so a range touching an existing block fails
// and leaves the table as it was. The range must be normalized and inside the table, because the
// second pass creates cells by position.
bool CORVAFlexGridContainer::union_cells(const ORVAFlexGridRange &range)
{
    const ORVAFlexGridRange r = range;
    for (int32_t row = r.row1; row <= r.row2; ++row)
        for (int32_t col = r.col1; col <= r.col2; ++col)
            if (cell_at(row, col)->is_unioned())
                return false;
    for (int32_t row = r.row1; row <= r.row2; ++row)
        for (int32_t col = r.col1; col <= r.col2; ++col)
            renew_cell(row, col)->union_cell(r);
    return true;
}

// Frees each block the range touches as a whole, including its cells outside the range. Once a
// block is released, its other cells report no union and are passed over.
bool CORVAFlexGridContainer::release_union_cells(const ORVAFlexGridRange &range)
{
    bool found = false;
    for (int32_t row = range.row1; row <= range.row2; ++row)
        for (int32_t col = range.col1; col <= range.col2; ++col)
        {
            const auto u = cell_at(row, col)->union_info();
            if (!u)
                continue;
            found = true;
            // The range is copied out because the loop below releases the unions of the block, the
            // one it was read from included.
            const ORVAFlexGridRange block = u->range;
            for (int32_t r = block.row1; r <= block.row2; ++r)
                for (int32_t c = block.col1; c <= block.col2; ++c)
                    cell_at(r, c)->release_union_cell();
        }
    return found;
}

// Edits a copy, since other cells may point at the same format, then swaps in the pooled format
// that equals the copy, or pools the copy itself. If the change reports false the copy is dropped,
// though the position keeps the cell renew_cell gave it.
template <class Change> bool CORVAFlexGridContainer::change_format(const ORVAFlexGridPos &p, Change change)
{
    flex_cell_ptr &cell = renew_cell(p);
    const intrusive_ptr<CORVAFlexGridCellFormat> old = cell->format();
    intrusive_ptr<CORVAFlexGridCellFormat> made(new CORVAFlexGridCellFormat(*old));
    if (!change(*made))
        return false;
    auto found = m_format_pool.find(made);
    if (found == m_format_pool.end())
        found = m_format_pool.insert(made).first;
    if (cell->format() != *found)
        cell->format() = *found;
    // Only the pool's and this reference left: no cell uses it any more.
    if (old != m_default_format && old->ref_count() == 2)
        m_format_pool.erase(old);
    return true;
}

// The four setters differ only in their change function, whose false means that the value is
// already there and ends the work before the pool is searched.
bool CORVAFlexGridContainer::set_back_color(const ORVAFlexGridPos &p, const color_3<unsigned char> &c)
{
    return change_format(p, [&](CORVAFlexGridCellFormat &f) {
        if (same_colour(f.back_color, c))
            return false;
        f.back_color = c;
        return true;
    });
}

bool CORVAFlexGridContainer::set_fore_color(const ORVAFlexGridPos &p, const color_3<unsigned char> &c)
{
    return change_format(p, [&](CORVAFlexGridCellFormat &f) {
        if (same_colour(f.fore_color, c))
            return false;
        f.fore_color = c;
        return true;
    });
}

bool CORVAFlexGridContainer::set_align(const ORVAFlexGridPos &p, ORVAFlexGridAlign align)
{
    return change_format(p, [&](CORVAFlexGridCellFormat &f) {
        if (f.align == align)
            return false;
        f.align = align;
        return true;
    });
}

bool CORVAFlexGridContainer::set_font(const ORVAFlexGridPos &p, const shape_font_style &font)
{
    return change_format(p, [&](CORVAFlexGridCellFormat &f) {
        if (f.font.same_as(font))
            return false;
        f.font = font;
        return true;
    });
}

bool CORVAFlexGridContainer::set_string(const ORVAFlexGridPos &p, const std::wstring &text)
{
    return renew_cell(p)->set_string(text);
}

bool CORVAFlexGridContainer::set_image(const ORVAFlexGridPos &p, int32_t index)
{
    return renew_cell(p)->set_image(index);
}

// Works as change_format does, on the pool of ruled lines, but compares first and so makes no copy
// for an unchanged value.
bool CORVAFlexGridContainer::set_lines(const ORVAFlexGridPos &p, ORVAFlexGridRuledLine lines)
{
    flex_cell_ptr &cell = renew_cell(p);
    const intrusive_ptr<CORVAFlexGridCellRuledLine> old = cell->lines();
    if (old->lines == lines)
        return false;
    intrusive_ptr<CORVAFlexGridCellRuledLine> made(new CORVAFlexGridCellRuledLine(*old));
    made->lines = lines;
    auto found = m_lines_pool.find(made);
    if (found == m_lines_pool.end())
        found = m_lines_pool.insert(made).first;
    cell->lines() = *found;
    if (old != m_default_lines && old->ref_count() == 2)
        m_lines_pool.erase(old);
    return true;
}

// With 5 rows, row 9 becomes 4 and row -3 becomes 0. An empty direction first comes out as 0 and
// is then set to -1, so -1 means that no such row or column exists.
void CORVAFlexGridContainer::clamp(ORVAFlexGridPos &p) const
{
    p.row = std::max(0, std::min(p.row, m_cells->row_size() - 1));
    p.col = std::max(0, std::min(p.col, m_cells->col_size() - 1));
    if (m_cells->row_size() == 0)
        p.row = -1;
    if (m_cells->col_size() == 0)
        p.col = -1;
}
} // namespace ORVA
