// Line, fill, colour and marker samples, and the marker renderer.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstring>

namespace ORVA
{
using platform::ui::CBrush;
using platform::ui::CPen;
using platform::ui::LOGBRUSH;
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

namespace
{
// A geometric pen of the style with the given end and join, in a solid brush of the colour.
bool make_geometric_pen(CPen &pen, int pen_style, int extra, int width, COLORREF colour)
{
    LOGBRUSH brush{platform::ui::BS_SOLID, colour, 0};
    // A width of 0 is raised to 1, so a zero-width line is drawn one pixel wide.
    return pen.CreatePen(platform::ui::PS_GEOMETRIC | extra | pen_style, std::max(1, width), &brush);
}

// The label at left + 2, vertically centred and clipped to the rectangle; its width.
int draw_sample_label(CDC *dc, const CRect &rect, const CStringW &label)
{
    CRect r(rect.left + 2, rect.top, rect.right, rect.bottom);
    dc->DrawText(label.GetString(), label.GetLength(), &r,
                 platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_LEFT |
                     platform::ui::DT_NOPREFIX);
    // The extent is that of the whole text, even if drawing was clipped, so it can exceed the
    // rectangle. Callers must check that room is left behind the label.
    return dc->GetTextExtent(label.GetString(), label.GetLength()).cx;
}

// Pen styles occupy the low four bits; a value of 16 or more would spill into the end cap and join
// flags. An empty span, left when a label uses up the row, draws nothing.
void horizontal_sample_line(CDC *dc, int left, int right, int y, int pen_style, int width, COLORREF colour)
{
    if (pen_style >= 16 || left >= right)
        return;
    CPen pen;
    if (!make_geometric_pen(pen, pen_style, platform::ui::PS_ENDCAP_FLAT, width, colour))
        return;
    CPen *old = dc->SelectObject(&pen);
    dc->MoveTo(left, y);
    dc->LineTo(right, y);
    dc->SelectObject(old);
}

// Paints the rectangle with the brush and no pen, the brush origin at (0, 2) meanwhile.
void paint_hatched(CDC *dc, const CRect &rect, int hatch, COLORREF colour, bool frame_pen)
{
    // Hatch numbers 0 to 5 are the six standard GDI hatches; anything else paints nothing.
    if (hatch < 0 || hatch > 5)
        return;
    CBrush brush;
    if (!brush.CreateHatchBrush(hatch, colour))
        return;
    // GDI applies a new origin when a brush is selected, so this has to come before SelectObject.
    const CPoint old_org = dc->SetBrushOrg(0, 2);
    // Between the hatch lines the ground shows: an opaque mode would paint them in whatever
    // background colour the last solid fill left behind.
    const int old_mode = dc->SetBkMode(platform::ui::TRANSPARENT);
    CBrush *old = dc->SelectObject(&brush);
    // With frame_pen, Rectangle outlines with the pen the caller has selected and fills with the
    // selected brush. FillRect takes the brush directly and draws no outline.
    if (frame_pen)
        dc->Rectangle(&rect);
    else
        dc->FillRect(&rect, &brush);
    dc->SelectObject(old);
    dc->SetBkMode(old_mode);
    dc->SetBrushOrg(0, 0);
    (void)old_org;
}

// Three candidates are enough: a marker has two colours, so at least one entry differs from both.
constexpr uint32_t kKeyCandidates[] = {0x010000, 0x010100, 0x010101};
} // namespace

COLORREF style_rgb(const color_4<unsigned char> &colour) noexcept
{
    return RGB(colour.r, colour.g, colour.b);
}

// Folds kind and pattern into the single index that fill_pattern_name takes. Kinds 0 and 1 keep
// their number and hatches 0 to 5 become 2 to 7, so kind 2 with pattern 3 gives 5.
int fill_pattern_number(const shape_fill_style &fill) noexcept
{
    return fill.kind == 2 ? fill.pattern + 2 : fill.kind;
}

// The table is needed because the string ids do not follow the style order: styles 0 to 4 use 118
// to 122, but style 5 uses 117. Other styles give an empty string.
CStringW line_style_name(int pen_style)
{
    static constexpr unsigned ids[] = {118, 119, 120, 121, 122, 117};
    if (pen_style < 0 || pen_style > 5)
        return CStringW();
    return view_resource_mgr().getString(ids[pen_style]);
}

// Indexes 0 to 7 map to string ids 123 to 130; index 5 gives 128. Anything outside gives an empty
// string.
CStringW fill_pattern_name(int pattern)
{
    if (pattern < 0 || pattern > 7)
        return CStringW();
    return view_resource_mgr().getString(static_cast<uint32_t>(123 + pattern));
}

// Needs at least two points; with fewer it returns before points is read. The points are joined in
// order and the line is not closed.
void draw_styled_polyline(CDC *dc, const POINT *points, int count, int pen_style, int width, COLORREF colour)
{
    if (pen_style > 15 || count < 2)
        return;
    CPen pen;
    if (!make_geometric_pen(pen, pen_style, platform::ui::PS_ENDCAP_FLAT, width, colour))
        return;
    CPen *old = dc->SelectObject(&pen);
    dc->MoveTo(points[0]);
    for (int i = 1; i < count; ++i)
        dc->LineTo(points[i]);
    // The old pen goes back before the local one is destroyed, since GDI cannot delete an object
    // that is still selected.
    dc->SelectObject(old);
}

// The pen is centred on the rectangle's edge, so a wide line reaches about half its width outside.
// Round joins keep the corners from protruding.
void draw_styled_frame(CDC *dc, const CRect &rect, int pen_style, int width, COLORREF colour)
{
    if (pen_style > 15)
        return;
    CPen pen;
    if (!make_geometric_pen(pen, pen_style, platform::ui::PS_ENDCAP_ROUND | platform::ui::PS_JOIN_ROUND, width,
                            colour))
        return;
    CPen *old = dc->SelectObject(&pen);
    // Rectangle fills with the selected brush, so a hollow one is needed to keep what was painted
    // inside.
    platform::ui::CGdiObject *old_brush = dc->SelectStockObject(platform::ui::HOLLOW_BRUSH);
    dc->Rectangle(&rect);
    dc->SelectObject(old_brush);
    dc->SelectObject(old);
}

void draw_line(CDC *dc, const POINT *points, int count, const shape_line_style &line)
{
    draw_styled_polyline(dc, points, count, line.style, line.width, style_rgb(line.colour));
}

// Draws nothing in a rectangle of 8 pixels or narrower. With a label the line starts behind it:
// for a rectangle from 0 to 100 and a label 30 wide, it runs from 34 to 96.
void draw_linestyle_sample(CDC *dc, const CRect &rect, int pen_style, int width, COLORREF colour, bool with_label)
{
    if (rect.left + 4 >= rect.right - 4)
        return;
    const int old_mode = dc->SetBkMode(platform::ui::TRANSPARENT);
    int label = 0;
    if (with_label)
    {
        // The clip is for the label alone. SaveDC and RestoreDC lift it again before the line is
        // drawn.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&rect);
        label = draw_sample_label(dc, rect, line_style_name(pen_style));
        dc->RestoreDC(saved);
    }
    horizontal_sample_line(dc, rect.left + 4 + label, rect.right - 4, (rect.top + rect.bottom) / 2, pen_style,
                           width, colour);
    dc->SetBkMode(old_mode);
}

void draw_linewidth_sample(CDC *dc, const CRect &rect, int width)
{
    if (rect.left + 4 >= rect.right - 4)
        return;
    const int old_mode = dc->SetBkMode(platform::ui::TRANSPARENT);
    CStringW label;
    // A width of 0 is labelled 1px to match the line, which make_geometric_pen draws one pixel
    // wide.
    label.Format(L"%dpx", width == 0 ? 1 : width);
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    const int label_width = draw_sample_label(dc, rect, label);
    dc->RestoreDC(saved);
    horizontal_sample_line(dc, rect.left + label_width + 4, rect.right - 4, (rect.top + rect.bottom) / 2,
                           platform::ui::PS_SOLID, width, RGB(0, 0, 0));
    dc->SetBkMode(old_mode);
}

// Kind 1 leaves the ground untouched, kind 2 draws a hatch, and any other kind fills solid. The
// colour comes from the parameter, not from fill.colour, so the caller can choose another.
void draw_fillstyle_sample(CDC *dc, const CRect &rect, const shape_fill_style &fill, COLORREF colour,
                           bool with_label)
{
    CRect sample = rect;
    sample.DeflateRect(1, 1);
    if (sample.IsRectEmpty())
        return;
    if (with_label)
    {
        const int old_mode = dc->SetBkMode(platform::ui::TRANSPARENT);
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&rect);
        // For a rectangle starting at 0 with a label 40 wide, the sample starts at 1 + 40 + 4 =
        // 45.
        sample.left += draw_sample_label(dc, rect, fill_pattern_name(fill_pattern_number(fill))) + 4;
        dc->RestoreDC(saved);
        dc->SetBkMode(old_mode);
        // A long label can use up the whole width, so emptiness is tested again.
        if (sample.IsRectEmpty())
            return;
    }
    if (fill.kind == 1)
        return;
    if (fill.kind == 2)
        paint_hatched(dc, sample, fill.pattern, colour, false);
    else
        dc->FillSolidRect(&sample, colour);
}

// Mixes two colours in a one-pixel checkerboard to show a disabled state. If the tile or the brush
// cannot be created, the rectangle stays as it was.
void fill_halftone(CDC *dc, const CRect &rect, COLORREF ink, COLORREF paper)
{
    platform::ui::CBitmap tile;
    platform::ui::dib_layout layout;
    layout.width = 8;
    layout.height = 8;
    layout.bottom_up = false;
    void *memory = nullptr;
    if (!tile.CreateDIB(layout, nullptr, &memory) || memory == nullptr)
        return;
    auto *pixels = static_cast<uint32_t *>(memory);
    // A COLORREF keeps red in the low byte while the bitmap's pixels keep blue there, so the
    // channels are reordered: pure red 0x0000FF becomes 0xFF0000.
    const uint32_t a = (GetRValue(ink) << 16) | (GetGValue(ink) << 8) | GetBValue(ink);
    const uint32_t b = (GetRValue(paper) << 16) | (GetGValue(paper) << 8) | GetBValue(paper);
    // Pixels with an even x + y take the ink. The side of 8 is even, so the pattern continues
    // without a seam from tile to tile.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[y * 8 + x] = ((x + y) & 1) == 0 ? a : b;
    CBrush brush;
    if (!brush.CreatePatternBrush(&tile))
        return;
    dc->FillRect(&rect, &brush);
}

void draw_color_sample(CDC *dc, const CRect &rect, COLORREF colour, bool with_name, bool disabled)
{
    const int old_mode = dc->SetBkMode(platform::ui::TRANSPARENT);
    CRect swatch = rect;
    // The swatch is twice as wide as it is high, but stays within the rectangle. For a row 20 high
    // starting at 0 it covers 0 to 40 and the name begins at 44.
    swatch.right = std::min(rect.right, rect.left + 2 * rect.Height());
    const COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    if (disabled)
        fill_halftone(dc, swatch, colour, shadow);
    else
        dc->FillSolidRect(&swatch, colour);
    CBrush frame(shadow);
    dc->FrameRect(&swatch, &frame);
    if (with_name)
    {
        CStringW name;
        get_color_name(colour, name);
        CRect text(swatch.right + 4, rect.top, rect.right - 8, rect.bottom);
        // When enabled, the current text colour is merely read, so the restore below works for
        // both cases.
        const COLORREF old_text =
            disabled ? dc->SetTextColor(detail::property_sys_color(platform::COLOR_GRAYTEXT)) : dc->GetTextColor();
        dc->DrawText(name.GetString(), name.GetLength(), &text,
                     platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX);
        dc->SetTextColor(old_text);
    }
    dc->SetBkMode(old_mode);
}

void draw_item_line(CDC *dc, const CRect &rect, const shape_line_style &line)
{
    draw_linestyle_sample(dc, rect, line.style, line.width, style_rgb(line.colour), false);
}

void draw_item_fill(CDC *dc, const CRect &rect, const shape_fill_style &fill)
{
    draw_fillstyle_sample(dc, rect, fill, style_rgb(fill.colour), false);
}

void draw_item_fill(CDC *dc, const CRect &rect, const shape_line_style &line, const shape_fill_style &fill)
{
    CRect r = rect;
    r.DeflateRect(1, 1);
    if (r.IsRectEmpty())
        return;
    CPen pen;
    if (!pen.CreatePen(line.style, line.width, style_rgb(line.colour)))
        return;
    // The pen is selected ahead of the branches because all three outline with it, including
    // paint_hatched, which is called with frame_pen set.
    CPen *old_pen = dc->SelectObject(&pen);
    if (fill.kind == 1)
    {
        platform::ui::CGdiObject *old = dc->SelectStockObject(platform::ui::HOLLOW_BRUSH);
        dc->Rectangle(&r);
        dc->SelectObject(old);
    }
    else if (fill.kind == 2)
        paint_hatched(dc, r, fill.pattern, style_rgb(fill.colour), true);
    else
    {
        CBrush brush(style_rgb(fill.colour));
        CBrush *old = dc->SelectObject(&brush);
        dc->Rectangle(&r);
        dc->SelectObject(old);
    }
    dc->SelectObject(old_pen);
}

// Fills first and frames second, so the line lies over the edge of the fill. The fill colour is
// used whatever the fill kind is. A rectangle of 0, 0, 100, 20 gives an inner one of 2, 2, 97, 18.
void draw_item_rect(CDC *dc, const CRect &rect, const shape_line_style &line, const shape_fill_style &fill)
{
    if (rect.IsRectEmpty())
        return;
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    inner.right -= 1;
    dc->FillSolidRect(&inner, style_rgb(fill.colour));
    draw_styled_frame(dc, inner, line.style, line.width, style_rgb(line.colour));
}

void draw_item_rect(CDC *dc, const CRect &rect, const shape_line_style &line, const color_4<unsigned char> &start,
                    const color_4<unsigned char> &end, bool vertical, DR_BORDER_TYPE border)
{
    CRect g = rect;
    // The gradient is pulled in to leave room for the border. For a frame, a rectangle from 0 to
    // 100 gives a gradient from 2 to 99; other border types keep the full area.
    switch (border)
    {
    case DR_BORDER_FRAME:
        g.DeflateRect(1, 1);
        g.left += 1;
        g.top += 1;
        break;
    case DR_BORDER_TOP:
        g.top += 2;
        break;
    case DR_BORDER_BOTTOM:
        g.bottom -= 1;
        break;
    default:
        break;
    }
    if (rect.left >= rect.right)
        return;
    // Gradient vertices take 16-bit channels with the 8-bit value in the high byte, so 255 becomes
    // 0xFF00.
    const auto channel = [](unsigned char v) { return static_cast<uint16_t>(v << 8); };
    platform::ui::TRIVERTEX v[2] = {
        {g.left, g.top, channel(start.r), channel(start.g), channel(start.b), channel(start.a)},
        {g.right, g.bottom, channel(end.r), channel(end.g), channel(end.b), channel(end.a)}};
    // Vertex 0 is the upper left corner with the start colour and vertex 1 the lower right with
    // the end colour.
    platform::ui::GRADIENT_RECT mesh{0, 1};
    dc->GradientFill(v, 2, &mesh, 1,
                     vertical ? platform::ui::GRADIENT_FILL_RECT_V : platform::ui::GRADIENT_FILL_RECT_H);
    // The frame starts one pixel outside the gradient at the left and top. Rectangle leaves out
    // its right and bottom edges, so there the line falls on the last gradient pixels. It is drawn
    // last so that the gradient does not cover it.
    if (border == DR_BORDER_FRAME)
        draw_styled_frame(dc, CRect(g.left - 1, g.top - 1, g.right, g.bottom), line.style, line.width,
                          style_rgb(line.colour));
}

void draw_item_color(CDC *dc, const CRect &rect, COLORREF colour, bool with_name, bool disabled)
{
    draw_color_sample(dc, rect, colour, with_name, disabled);
}

// Draws with whatever pen and brush the caller has selected. s is the distance from the centre to
// the edge of a circle or diamond, not the full size.
void draw_item_marker(CDC *dc, const POINT &centre, point_marker_type type, int s)
{
    const int x = centre.x, y = centre.y;
    // Squares, crosses, triangles and trapezoids reach 0.8 of s, rounded, so that they do not look
    // larger than a circle of the same s. For s = 10, e is 8, e2 is 4 and h is 5.
    const int e = static_cast<int>(0.8 * s + 0.5);
    const int h = s / 2;
    const int e2 = e / 2;
    const auto line = [dc](int x1, int y1, int x2, int y2) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    };
    switch (type)
    {
    case point_marker_square:
        // The extra 1 makes up for Rectangle leaving out its right and bottom edges, which keeps
        // the marker symmetric about the centre.
        dc->Rectangle(x - e, y - e, x + e + 1, y + e + 1);
        break;
    case point_marker_diagonal_cross:
        line(x - e, y - e, x + e + 1, y + e + 1);
        // LineTo does not draw its end point, so the line is aimed one pixel further, here to the
        // upper right.
        line(x - e, y + e, x + e + 1, y - e - 1);
        break;
    case point_marker_triangle_up: {
        const POINT p[] = {{x, y - e - 1}, {x + e, y + e - 1}, {x - e, y + e - 1}};
        dc->Polygon(p, 3);
        break;
    }
    case point_marker_triangle_down: {
        const POINT p[] = {{x, y + e}, {x + e, y - e}, {x - e, y - e}};
        dc->Polygon(p, 3);
        break;
    }
    case point_marker_trapezoid_up: {
        // The short side is inset by e2 at both ends: for s = 10 the top runs from x - 4 to x + 4
        // and the bottom from x - 8 to x + 8.
        const POINT p[] = {{x - e + e2, y - e}, {x + e - e2, y - e}, {x + e, y + e - 1}, {x - e, y + e - 1}};
        dc->Polygon(p, 4);
        break;
    }
    case point_marker_trapezoid_down: {
        const POINT p[] = {{x - e, y - e}, {x + e, y - e}, {x + e - e2, y + e - 1}, {x - e + e2, y + e - 1}};
        dc->Polygon(p, 4);
        break;
    }
    case point_marker_circle:
        dc->Ellipse(x - s, y - s, x + s + 1, y + s + 1);
        break;
    case point_marker_crossed_square:
        dc->Rectangle(x - e, y - e, x + e + 1, y + e + 1);
        line(x - e, y - e, x + e, y + e);
        line(x - e, y + e, x + e, y - e);
        break;
    case point_marker_double_circle:
        dc->Ellipse(x - s, y - s, x + s + 1, y + s + 1);
        // The inner circle has radius s - h, which is 5 for s = 10. Ellipse also fills with the
        // brush, so the larger circle has to come first or it would cover this one.
        dc->Ellipse(x - s + h, y - s + h, x + s - h + 1, y + s - h + 1);
        break;
    case point_marker_plus:
        line(x - e, y, x + e + 1, y);
        line(x, y - e, x, y + e + 1);
        break;
    case point_marker_diamond: {
        const POINT p[] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}};
        dc->Polygon(p, 4);
        break;
    }
    default:
        break;
    }
}

// --- Marker renderer ---------------------------------------------------------------------------

CORVAMarkerRenderer::CORVAMarkerRenderer(point_marker_type type, int size, const shape_line_style &line,
                                         const shape_fill_style &fill, int outline)
    : m_type(type), m_size(size), m_inner_width(line.width), m_line(line), m_fill(fill)
{
    // Crosses and pluses have no interior to take the fill colour, so it becomes a halo around the
    // line if the marker is big enough. With size 6, width 5 and outline 1 the inner width is 3. A
    // difference from line.width is what makes Paint choose the halo.
    const bool line_only = type == point_marker_diagonal_cross || type == point_marker_plus;
    if (line_only && size >= 2 * outline && line.width > 2 * outline)
        m_inner_width = line.width - 2 * outline;

    const COLORREF line_rgb = style_rgb(line.colour), fill_rgb = style_rgb(fill.colour);
    m_key = 0x010101;
    // The key marks the background of the work surface. If it equalled the line or fill colour,
    // those parts of the marker could not be told from the background.
    for (uint32_t candidate : kKeyCandidates)
        if (candidate != line_rgb && candidate != fill_rgb)
        {
            m_key = candidate;
            break;
        }

    // Leaves room for the marker and its line on both sides. Size 5 and width 1 give a side of 14,
    // so the work surface is 56 by 56 with its centre at 28, 28.
    const int side = 2 * (line.width + size) + 2;
    if (!m_image.create(CSize(side, side)) || !m_work.create(CSize(4 * side, 4 * side)))
    {
        // A failed allocation is not fatal: Draw then paints the marker straight onto the target.
        m_paint_directly = true;
        return;
    }
    m_work.FillSolidRect(0, 0, 4 * side, 4 * side, m_key);
    // The scale of 4 must match the work surface, which is four times the image in both
    // directions; shrinking it smooths the edges.
    Paint(&m_work, POINT{2 * side, 2 * side}, 4, outline);
    // shrink gets the key in pixel order rather than COLORREF order, so 0x010000 is passed as
    // 0x000001.
    const uint32_t key_pixel = (GetRValue(m_key) << 16) | (GetGValue(m_key) << 8) | GetBValue(m_key);
    if (!m_work.shrink(m_image, 255, key_pixel))
        m_paint_directly = true;
}

CORVAMarkerRenderer::~CORVAMarkerRenderer()
{
    m_work.destroy();
    m_image.destroy();
}

// k scales all sizes and b is the outline width in unscaled pixels. The constructor calls this
// with k = 4 for the cached image, and Draw calls it with k = 1 when it cannot use that image.
void CORVAMarkerRenderer::Paint(CDC *dc, const POINT &centre, int k, int b) const
{
    const COLORREF line_rgb = style_rgb(m_line.colour), fill_rgb = style_rgb(m_fill.colour);
    LOGBRUSH line_brush{platform::ui::BS_SOLID, line_rgb, 0};
    // The fill kind is handed over as the GDI brush style, which works because 0, 1 and 2 are
    // solid, hollow and hatched. An alpha of 0 forces a hollow brush; other alpha values paint at
    // full strength.
    LOGBRUSH fill_brush{m_fill.colour.a != 0 ? static_cast<platform::ui::UINT>(m_fill.kind) : platform::ui::BS_HOLLOW, fill_rgb,
                        static_cast<uintptr_t>(m_fill.pattern)};
    const int pen_style = m_line.style + 0x12200;
    CPen outer;
    if (m_inner_width == m_line.width)
    {
        if (!outer.CreatePen(pen_style, k * m_line.width, &line_brush))
            return;
        CBrush brush;
        const bool have_brush = brush.CreateBrushIndirect(&fill_brush);
        CPen *old_pen = dc->SelectObject(&outer);
        // A null old_brush records that no brush was selected, so the restore is skipped and the
        // marker uses the brush already in the device context.
        CBrush *old_brush = have_brush ? dc->SelectObject(&brush) : nullptr;
        draw_item_marker(dc, centre, m_type, k * m_size);
        if (old_brush != nullptr)
            dc->SelectObject(old_brush);
        dc->SelectObject(old_pen);
        return;
    }
    // An outlined line marker: a halo in the fill colour, then the narrower line over it.
    platform::ui::CGdiObject *old_brush = dc->SelectStockObject(platform::ui::HOLLOW_BRUSH);
    // The pen is built from the fill brush at full line width. It has to be drawn before the inner
    // line, which would otherwise vanish under it.
    if (outer.CreatePen(pen_style, k * m_line.width, &fill_brush))
    {
        CPen *old = dc->SelectObject(&outer);
        draw_item_marker(dc, centre, m_type, k * m_size);
        dc->SelectObject(old);
    }
    CPen inner;
    if (inner.CreatePen(pen_style, k * m_inner_width, &line_brush))
    {
        CPen *old = dc->SelectObject(&inner);
        // The inner line is shorter so that the halo shows at its ends as well. With size 6, b = 1
        // and k = 4 it gets 5 * 4 + 4 / 3 = 21 against 24 for the halo.
        draw_item_marker(dc, centre, m_type, (m_size - b) * k + (k * b) / 3);
        dc->SelectObject(old);
    }
    dc->SelectObject(old_brush);
}

// Blends the cached image centred on the point, or paints directly if there is none.
void CORVAMarkerRenderer::Draw(CDC *dc, const POINT &centre) const
{
    if (!m_paint_directly)
    {
        const int w = m_image.width(), h = m_image.height();
        // A constant alpha of 255 leaves the opacity to the alpha of the image's own pixels.
        const platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 255, platform::ui::AC_SRC_ALPHA};
        if (dc->AlphaBlend(centre.x - w / 2, centre.y - h / 2, w, h, const_cast<CORVAAlphaDC *>(&m_image), 0, 0, w,
                           h, blend))
            return;
        // One failed blend switches this renderer to direct painting for good, so later calls do
        // not try again.
        m_paint_directly = true;
    }
    // At scale 1 the marker has the same geometry but lacks the smoothing gained from shrinking.
    Paint(dc, centre, 1, 1);
}
} // namespace ORVA
