// Chart fills between two series or a series and the plot's edges (with the colours of heights
// below a terrain profile), chart texts placed in axis units, and custom plot backgrounds painted
// by a callback into a bitmap that only grows.
#include <orva/desktop_utils.h>
#include <orva/ui/graph_ctrl.h>

#include "graph_objects_support.h"

#include <algorithm>

namespace ORVA
{
namespace
{
using namespace graph_detail;
using platform::ui::CBrush;
using platform::ui::CPen;

// One height in axis units and the colour terrain has there; heights between two stops get a blend
// of both colours.
struct gradation_stop
{
    double height;
    int r, g, b;
};

// The stops must stay in ascending order with no height repeated, because gradation_color divides
// by the gap between neighbours. The last two share a colour, so the shade stays flat from 5000 up
// to 9000.
constexpr gradation_stop kGradationStops[] = {
    {-10, 128, 128, 128}, {-5, 192, 192, 192}, {0, 76, 176, 90},   {300, 152, 213, 136},
    {600, 232, 222, 163}, {3000, 210, 161, 84}, {5000, 126, 89, 44}, {9000, 126, 89, 44},
};

// The cast is unchecked, so the sides of a fill must be series graphs. A null side gives a null
// pointer, which the callers rule out beforehand.
gobject_graph_impl *fill_side(const intrusive_ptr<graph_object_impl> &side)
{
    return static_cast<gobject_graph_impl *>(side.get());
}
} // namespace

// Walks the neighbouring pairs of stops; a pair covers its lower height but not its upper one.
// Heights below -10, heights from 9000 up and NaN match no pair and get the plain grey at the end.
COLORREF gradation_color(double height)
{
    constexpr size_t count = sizeof(kGradationStops) / sizeof(kGradationStops[0]);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const gradation_stop &low = kGradationStops[i], &high = kGradationStops[i + 1];
        if (low.height <= height && height < high.height)
        {
            // e is the whole percentage of the way from the low stop to the high one. Height 150
            // lies between 0 and 300, so e is 50 and the colour is (114, 194, 113); integer
            // division drops the half of 194.5.
            const int e = static_cast<int>((height - low.height) / (high.height - low.height) * 100);
            const auto mix = [e](int lower, int upper) { return (upper * e + lower * (100 - e)) / 100; };
            return platform::ui::RGB(mix(low.r, high.r), mix(low.g, high.g), mix(low.b, high.b));
        }
    }
    return platform::ui::RGB(128, 128, 128);
}

// ---- Fills ----

void gobject_fill_impl::polygon(graph_draw_context &context, std::vector<POINT> &out) const
{
    // Emptied first, so that a fill with no mode or no first side leaves an empty outline, which
    // draw takes as nothing to paint.
    out.clear();
    if (mode == fill_nothing || !first)
        return;
    gobject_graph_impl *a_side = fill_side(first);
    // polygon_mode leads here whatever the mode, except fill_nothing. Without a second side, or
    // with one that yields no points, the outline is the first side's points alone, and the
    // closing edge runs from its last point to its first.
    if (polygon_mode || mode == fill_between)
    {
        std::vector<POINT> a, b;
        a_side->collect_line_points(&context, a);
        if (second)
            fill_side(second)->collect_line_points(&context, b);
        // A first side wholly outside the plot leaves the area above the second one.
        if (a.empty() && b.size() >= 2)
            a = {POINT{b.front().x, 0}, POINT{b.back().x, 0}};
        // Both sides must span the same x range before they are joined, or the closing edges would
        // slant. With a running from x 10 to 50 and b from 20 to 80, b gains a point at x 10 and a
        // gains one at x 80, each at the height of its own nearest end.
        if (a.size() >= 2 && !b.empty())
        {
            // The shorter side goes on flat to the other's ends.
            if (a.front().x < b.front().x)
                b.insert(b.begin(), POINT{a.front().x, b.front().y});
            else if (b.front().x < a.front().x)
                a.insert(a.begin(), POINT{b.front().x, a.front().y});
            if (b.back().x > a.back().x)
                a.push_back(POINT{b.back().x, a.back().y});
            else if (a.back().x > b.back().x)
                b.push_back(POINT{a.back().x, b.back().y});
            // b is appended backwards, so the outline runs along a and returns along b. In forward
            // order the two joining edges would cross.
            a.insert(a.end(), b.rbegin(), b.rend());
        }
        out = std::move(a);
        return;
    }
    if (mode == fill_to_top)
    {
        a_side->collect_line_points(&context, out);
        if (out.size() >= 2)
        {
            // Both corners are computed before either is added, because out.back() changes with
            // the first push_back. The corner above the last point goes in first, which keeps the
            // outline from crossing itself.
            const POINT last{out.back().x, context.plot.top}, start{out.front().x, context.plot.top};
            out.push_back(last);
            out.push_back(start);
        }
        return;
    }
    // What is left, fill_to_bottom among it, takes its outline from the graph itself.
    a_side->area_polygon(&context, out);
}

void gobject_fill_impl::draw(graph_draw_context *context)
{
    if (context == nullptr || context->dc == nullptr)
        return;
    std::vector<POINT> outline;
    polygon(*context, outline);
    if (outline.empty())
        return;
    platform::ui::CDC &dc = *context->dc;
    gobject_axis_impl *y = first ? series_axis(fill_side(first)->y_axis) : nullptr;
    // The height colours apply only to fill_to_bottom with a y axis to turn pixel rows into
    // heights. In other modes the flag has no effect here and the fill is painted with its
    // ordinary pen and brush.
    if (geographical_gradation && mode == fill_to_bottom && y != nullptr)
    {
        // The clip region set below must not outlive this fill, or later objects would be cut to
        // its shape; RestoreDC brings back the old one. RGN_AND keeps the clipping that was
        // already in force.
        const int saved = dc.SaveDC();
        platform::ui::CRgn area;
        area.CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), platform::ui::ALTERNATE);
        dc.SelectClipRgn(&area, platform::ui::RGN_AND);
        const RECT &plot = context->plot;
        // Each pixel row is painted across the whole plot in the colour of the height at that row,
        // and the clip region cuts the strips down to the outline. The colour therefore depends on
        // the vertical position alone, not on the series value at that x.
        for (int row = plot.top; row < plot.bottom; ++row)
            dc.FillSolidRect(plot.left, row, plot.right - plot.left, 1, gradation_color(y->p2g(context, row)));
        dc.RestoreDC(saved);
        return;
    }
    CPen pen;
    make_graph_style_pen(pen, line_style, context->dpi);
    CBrush brush;
    const bool filled = make_graph_style_brush(brush, fill_style);
    // keep holds the handles of the previously selected pen and brush. It is declared after pen
    // and brush, so it is destroyed before them, while both GDI objects still exist.
    series_selection keep(dc);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    // Polygon fills with whatever brush is selected, so a fill style that yields no brush needs
    // the hollow stock brush to draw the outline alone.
    if (filled)
        keep.brush = dc.SelectObject(brush.GetSafeHandle());
    else if (platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH))
        keep.brush = hollow->GetSafeHandle();
    dc.Polygon(outline.data(), static_cast<int>(outline.size()));
}

// Like the other setters of this handle, it returns false only for an empty handle; true does not
// mean that the value differed from the old one.
bool gobject_fill::set_line_style(const shape_line_style &style)
{
    if (empty())
        return false;
    store_series(fill(), fill()->line_style, style);
    return true;
}

// The empty handle's styles are opaque black.
shape_line_style gobject_fill::get_line_style() const
{
    return empty() ? shape_line_style{0, 1, {0, 0, 0, 255}} : fill()->line_style;
}

bool gobject_fill::set_fill_style(const shape_fill_style &style)
{
    if (empty())
        return false;
    store_series(fill(), fill()->fill_style, style);
    return true;
}

// An empty handle gives a fixed default instead of failing, so callers that must tell the two
// apart have to check empty() first.
shape_fill_style gobject_fill::get_fill_style() const
{
    return empty() ? shape_fill_style{0, 40, {0, 0, 0, 255}} : fill()->fill_style;
}

bool gobject_fill::set_geographical_gradation(bool on)
{
    if (empty())
        return false;
    store_series(fill(), fill()->geographical_gradation, on);
    return true;
}

bool gobject_fill::set_polygon_mode(bool on)
{
    if (empty())
        return false;
    store_series(fill(), fill()->polygon_mode, on);
    return true;
}

bool gobject_fill::get_polygon_mode() const { return !empty() && fill()->polygon_mode; }

// Paints the sample without a draw context, hence the fixed 96 dpi for the pen.
void gobject_fill::draw_legend(platform::ui::CDC &dc, const CRect &rect) const
{
    if (empty())
        return;
    const gobject_fill_impl &f = *fill();
    CPen pen;
    make_graph_style_pen(pen, f.line_style, 96);
    series_selection keep(dc);
    // The legend tests the flag alone, so the gradation sample appears whatever the fill's mode
    // is, whereas draw also asks for fill_to_bottom.
    if (f.geographical_gradation)
    {
        const int height = rect.bottom - 1 - rect.top;
        for (int row = rect.top; row <= rect.bottom - 2 && height > 0; ++row)
        {
            // The sample runs from 1000 in the top row down to one step above 0. With top 0 and
            // bottom 21 the height is 20: row 0 gets the colour of 1000 and row 19 that of 50.
            const int rows_left = height - (row - rect.top);
            dc.FillSolidRect(rect.left, row, rect.right - 1 - rect.left, 1,
                             gradation_color(static_cast<double>(rows_left) / height * 1000));
        }
        keep.pen = dc.SelectObject(pen.GetSafeHandle());
        if (platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH))
            keep.brush = hollow->GetSafeHandle();
        // Drawn after the strips so that the border lies over them, with a hollow brush so that
        // they stay visible. Rectangle leaves out its right and bottom edges, so bottom - 1 puts
        // the border on row bottom - 2, the last one filled.
        dc.Rectangle(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
        return;
    }
    CBrush brush;
    const bool filled = make_graph_style_brush(brush, f.fill_style);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    if (filled)
        keep.brush = dc.SelectObject(brush.GetSafeHandle());
    else if (platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH))
        keep.brush = hollow->GetSafeHandle();
    dc.Rectangle(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

// ---- Texts ----

gobject_text_impl::gobject_text_impl(graph_data_container *owner) : graph_object_impl(owner)
{
    font.face = ORVAGetUIFontFaceName();
}

void gobject_text_impl::draw(graph_draw_context *context)
{
    // Both axes are required, even for valign_millimetres, which later replaces the y that the
    // axis gave.
    if (context == nullptr || context->dc == nullptr || !x_axis || !y_axis)
        return;
    platform::ui::CDC &dc = *context->dc;
    // The font has to be realized and selected before the text is measured, since the extent
    // depends on the font in the device context.
    font.realize(context);
    const platform::ui::HGDIOBJ previous_font = dc.SelectObject(font.font.GetSafeHandle());
    const int previous_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    const CSize extent = dc.GetTextExtent(text.GetString(), text.GetLength());
    int x = series_axis(x_axis)->g2p(context, position.x);
    int y = series_axis(y_axis)->g2p(context, position.y);
    // TextOut is given the top left corner here, so bottom and centre alignment move y up by the
    // whole or half the text height; the default leaves the position at the top edge.
    switch (valign)
    {
    case gobject_text::valign_bottom:
        y -= extent.cy;
        break;
    case gobject_text::valign_center:
        y -= extent.cy / 2;
        break;
    case gobject_text::valign_millimetres:
        // Here position.y is a distance in millimetres from the top of the drawing surface, not an
        // axis value. At 96 dpi a position of 10 gives 37 pixels after truncation, plus 2, so y is
        // 39.
        y = static_cast<int>(context->dpi / 25.4 * position.y) + 2;
        break;
    default:
        break;
    }
    if (halign == gobject_text::halign_right)
        x -= extent.cx;
    else if (halign == gobject_text::halign_center)
        x -= extent.cx / 2;
    const COLORREF previous_colour = dc.SetTextColor(text_color);
    dc.TextOut(x, y, text.GetString(), text.GetLength());
    dc.SetTextColor(previous_colour);
    dc.SetBkMode(previous_mode);
    dc.SelectObject(previous_font);
}

bool gobject_text::set_font(const wchar_t *face, double size, int escapement, bool bold)
{
    if (empty())
        return false;
    gobject_text_impl &t = *text();
    // Sizes are kept in whole tenths of a point and the rest is cut off: 9.5 becomes 95, and 10.25
    // becomes 102. A change too small to alter the tenths counts as no change.
    const int tenths = static_cast<int>(size * 10);
    const wchar_t *name = face != nullptr ? face : L"";
    // An identical font returns early without a redraw. Face names are compared without regard to
    // case, and a null face counts as an empty name.
    if (t.font.size == tenths && t.font.escapement == escapement && t.font.face.CompareNoCase(name) == 0 &&
        (t.font.bold != 0) == bold)
        return true;
    t.font.size = tenths;
    t.font.escapement = escapement;
    t.font.face = name;
    t.font.bold = bold ? 1 : 0;
    t.request_redraw();
    return true;
}

bool gobject_text::set_text_color(COLORREF colour)
{
    if (empty())
        return false;
    store_series(text(), text()->text_color, colour);
    return true;
}

bool gobject_text::set_text(const wchar_t *value)
{
    if (empty())
        return false;
    const wchar_t *given = value != nullptr ? value : L"";
    // The comparison respects case, and a null value clears the text. Setting the same text again
    // costs no redraw.
    if (text()->text.Compare(given) != 0)
    {
        text()->text = given;
        text()->request_redraw();
    }
    return true;
}

bool gobject_text::set_position(const point_2<double> &position)
{
    if (empty())
        return false;
    gobject_text_impl &t = *text();
    if (t.position.x != position.x || t.position.y != position.y)
    {
        t.position = position;
        t.request_redraw();
    }
    return true;
}

bool gobject_text::set_valign(valign align)
{
    if (empty())
        return false;
    store_series(text(), text()->valign, static_cast<int32_t>(align));
    return true;
}

bool gobject_text::set_halign(halign align)
{
    if (empty())
        return false;
    store_series(text(), text()->halign, static_cast<int32_t>(align));
    return true;
}

// ---- Custom backgrounds ----

void gobject_custom_background_impl::draw(graph_draw_context *context)
{
    if (callback == nullptr || context == nullptr || context->dc == nullptr)
        return;
    const int w = context->plot.right - context->plot.left, h = context->plot.bottom - context->plot.top;
    // The old size is read before the bitmap may be destroyed, because size_changed below still
    // needs it.
    const bool had = bitmap.GetSafeHdc() != nullptr;
    const CSize before(had ? bitmap.width() : 0, had ? bitmap.height() : 0);
    if (!had || before.cx < w || before.cy < h)
    {
        // A new bitmap of the plot's size; a smaller plot keeps the larger one.
        bitmap.destroy();
        HWND window = owner != nullptr && owner->owner != nullptr ? owner->owner->m_hWnd : nullptr;
        // If no bitmap can be made, the callback is not run and the plot keeps what was drawn
        // before.
        if (!bitmap.create(window, CSize(w, h)))
            return;
    }
    // The callback runs on every draw, not just after a change of size, and has to paint the w by
    // h area at the bitmap's origin. params is a local, so its address must not be kept after the
    // call.
    custom_callback_func_params params;
    params.dc = &bitmap;
    params.size = CSize(w, h);
    params.x_axis = x_axis;
    params.y_axis = y_axis;
    params.size_changed = before.cx != w || before.cy != h;
    params.user_value = user_value;
    callback(params);
    // Copies only the plot's own size, so the spare area of a larger bitmap never reaches the
    // screen.
    context->dc->BitBlt(context->plot.left, context->plot.top, w, h, &bitmap, 0, 0, platform::ui::SRCCOPY);
}

// A null callback turns the background off, as draw then returns at once. No redraw is requested
// here, so the change shows at the next draw.
bool gobject_custom_background::set_callback_function(custom_callback_func callback, uint64_t user_value)
{
    if (empty())
        return false;
    auto *background = static_cast<gobject_custom_background_impl *>(m_impl.get());
    background->callback = callback;
    background->user_value = user_value;
    return true;
}
} // namespace ORVA
