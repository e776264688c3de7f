// Point markers: the style setters, the lists and the per-tile drawing of the marker images.
#include "shapes/marker_impl.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <new>

namespace ORVA
{
namespace detail
{
// One state object serves every marker drawn, so a change to it after setup would show in all of
// them. The second static exists only to run the setup lambda: a function-local static is
// initialised once, even when several threads arrive together, so later calls just return the
// finished state.
render_state &marker_state()
{
    static render_state state(uncounted);
    static const bool ready = []
    {
        // The defaults have to come first, because the lines after it override single fields of
        // what they set.
        state.set_defaults();
        state.mask |= kStateDepthFunc | kStateBlendFunc;
        state.depth_func = 7; // GL_ALWAYS
        state.blend_src = 4;  // GL_SRC_ALPHA
        state.blend_dst = 5;  // GL_ONE_MINUS_SRC_ALPHA
        // The depth test stays enabled although its function lets everything pass: OpenGL ignores
        // the depth function while the test is off.
        state.enable_bits |= kCapBlend | kCapDepthTest;
        // The same two bits are taken out of the disable set, so that no capability is asked to be
        // both on and off whatever the defaults held.
        state.disable_bits &= ~(kCapBlend | kCapDepthTest);
        return true;
    }();
    (void)ready;
    return state;
}

bool hit_marker_box(view3d &view, const gls_hittest_info &info, const latlon &p, uint32_t size_class)
{
    // The class is turned back into pixels and halved: class 3 is nominally 16, so r is 8 and the
    // box runs from -8 to 8 on both axes. A class outside the table falls back to class 0, which
    // gives r = 4.
    const int32_t r = kMarkerNominal[size_class < 6 ? size_class : 0] / 2;
    return view.hit_anchor_rect_at_terrain(platform::POINT{info.window_point.x, info.window_point.y}, p,
                                           platform::RECT{-r, -r, r, r}, platform::POINT{0, 0}, info.pane);
}

namespace
{
// One marker record on the stack per draw call; only its position (and offset or fill colour)
// changes per element. No image set for the class: nothing is drawn.
struct marker_drawer
{
    static_mark_image_primitive record;
    tile_overlay_context &c;
    double float_offset;

    // Fill and outline must each point to four floats; they are copied into the record, so the
    // arrays need not outlive the constructor. The image set is looked up once here and then
    // reused for each element of the draw call.
    marker_drawer(tile_overlay_context &context, const gls_marker_impl &s, const float *fill,
                  const float *outline)
        : c(context), float_offset(context.float_scale * s.floating_ratio)
    {
        // The table of classes has six entries, and a tile may come without a context or
        // resources. In those cases the image set stays unset and ready() reports false.
        if (c.context != nullptr && c.context->resources != nullptr && s.size_class < 6)
            record.markers = c.context->resources->marker(s.size_class);
        record.state = &marker_state();
        record.marker_type = s.marker_type;
        set_fill(fill);
        for (int i = 0; i < 4; ++i)
            record.outline_color[i] = outline[i];
    }
    // The record lets go of the image set and the state before its own destructor runs. The state
    // is a static object shared by all markers, so nothing may delete it through the record.
    ~marker_drawer()
    {
        record.markers = nullptr;
        record.state = nullptr;
    }
    // This must be checked before draw(), which dereferences the context without a test of its
    // own.
    bool ready() const noexcept { return c.context != nullptr && record.markers; }
    void set_fill(const float *fill) noexcept
    {
        for (int i = 0; i < 4; ++i)
            record.fill_color[i] = fill[i];
    }
    // Steps 1 and 2: the height and the earth-centred point of a position.
    void place(const latlon &p)
    {
        // With a height-bearing surface the floating offset is handed to the height lookup.
        // Without one the offset alone is the height, so the marker sits that far from the zero
        // level.
        const double v =
            c.surface && has_heights(*c.surface) ? surface_height(*c.surface, p, float_offset) : float_offset;
        record.position = sphere_point(p, v);
        // The up vector is the earth-centred position itself, pointing outwards from the centre.
        // It is not normalised: its length is the distance from the centre.
        record.up = {record.position.x, record.position.y, record.position.z};
        record.altitude = v;
    }
    // Uses the position left by the last place(), so one place() can serve several draws with
    // different pixel offsets.
    void draw(point2i offset)
    {
        record.pixel_offset = offset;
        record.draw(*c.context);
    }
};

const float *fill_of(const gls_marker_impl &s) noexcept
{
    return s.color;
}
// The address of the first component is read as an array of four, which relies on r, g, b and a
// lying next to each other in that order.
const float *outline_of(const gls_marker_impl &s) noexcept
{
    return &s.outline.r;
}

// Gives get_points() something to refer to when the handle has no implementation. It returns a
// reference, so a local empty list would be gone by the time the caller looked at it.
const latlon_line_t &empty_positions()
{
    static const latlon_line_t empty;
    return empty;
}

// Type and class with the change protocol; no range test on the type.
void store_type(gls_marker_impl &s, int32_t type, int size)
{
    // The comparison is made on the class, not the requested size: going from 13 to 16 stays in
    // class 3 and, with the same type, signals no change.
    const uint32_t cls = marker_size_class(size);
    if (s.marker_type == type && s.size_class == cls)
        return;
    s.marker_type = type;
    s.size_class = cls;
    s.changed();
}

// The fill to the base colour and the outline, unchanged only when all eight components are equal.
void store_colors(gls_marker_impl &s, const color_4<float> &fill, const color_4<float> &outline)
{
    const color_4<float> base{s.color[0], s.color[1], s.color[2], s.color[3]};
    if (same(base, fill) && same(s.outline, outline))
        return;
    s.color[0] = fill.r;
    s.color[1] = fill.g;
    s.color[2] = fill.b;
    s.color[3] = fill.a;
    s.outline = outline;
    s.changed();
}

// Dereferences the view unchecked, so callers test s.view first.
bool hit_marker(const gls_marker_impl &s, const gls_hittest_info &info, const latlon &p)
{
    return hit_marker_box(*s.view, info, p, s.size_class);
}

// An index past the end gives a default icon, which also covers the empty list. Works for both
// list types because a coloured point can be passed where a plain position is expected.
template <class List>
gls_icon highlight_in_list(const gls_marker_impl &s, const List &positions, unsigned index,
                           const color_4<unsigned char> &colour)
{
    if (index >= positions.size())
        return gls_icon();
    return make_point_highlight(s.view, positions[index], kMarkerNominal[s.size_class < 6 ? s.size_class : 0],
                                colour);
}

// Returns the index of the first position whose box is hit, so where boxes overlap the lowest
// index wins. The result is -1 without a view, for an empty list or when nothing is hit.
template <class List>
int hit_list(const gls_marker_impl &s, const gls_hittest_info &info, const List &positions)
{
    if (!s.view)
        return -1;
    for (size_t i = 0; i < positions.size(); ++i)
        if (hit_marker(s, info, positions[i]))
            return int(i);
    return -1;
}

// The first point replaces the bounds instead of joining them. An emptied list has bounds of (0,
// 0), and a union with those would stretch the range from the new point to the origin.
void widen(latlon_range &bounds, bool first, const latlon &p) noexcept
{
    if (first)
        bounds = latlon_range(p, p);
    else
        bounds |= p;
}

// The list operations that the plain and the coloured point lists share; false when memory runs
// out, the list as it was.
template <class Impl, class Point>
bool assign_points(Impl &s, const intrusive_ptr<view3d> &view, const Point *positions, unsigned count)
{
    try
    {
        s.positions.assign(positions, positions + count);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // List and bounds are both updated before set_view(), so whatever that call sets off already
    // finds the new data.
    s.bounds = s.positions.get_bounds();
    s.set_view(view);
    return true;
}

template <class Impl, class Point>
bool append_point(Impl &s, const intrusive_ptr<view3d> &view, const Point &position)
{
    try
    {
        s.positions.push_back(position);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // The point is already in the list here, so a size of 1 means it is the first.
    widen(s.bounds, s.positions.size() == 1, position);
    s.set_view(view);
    return true;
}

// Changes neither the positions nor the bounds, so no change is signalled. It catches
// std::exception rather than only bad_alloc, so that a length_error from an oversized count also
// ends up as false.
template <class Impl> bool reserve_points(Impl &s, unsigned count)
{
    try
    {
        s.positions.reserve(count);
    }
    catch (const std::exception &)
    {
        return false;
    }
    return true;
}

// Only the positions go; view, style and colours stay for the next fill. The zero bounds are a
// placeholder that the next append or assign overwrites.
template <class Impl> void clear_points(Impl &s)
{
    s.positions.clear();
    s.bounds = {0, 0, 0, 0};
    s.changed();
}
} // namespace
} // namespace detail

using namespace detail;

// --- drawing ---

void gls_point_impl::draw(tile_overlay_context &c)
{
    // The cheap range test comes before the drawer is built, so tiles that do not hold the point
    // skip the image lookup. A cleared marker ends here too, as no tile holds its position.
    if (!c.range.contains(position))
        return;
    marker_drawer d(c, *this, fill_of(*this), outline_of(*this));
    if (!d.ready())
        return;
    d.place(position);
    d.draw({0, 0});
}

// One drawer serves the whole list, with the range test made per point. Depth never rejects a
// marker, so within a tile later points paint over earlier ones.
void gls_points_impl::draw(tile_overlay_context &c)
{
    marker_drawer d(c, *this, fill_of(*this), outline_of(*this));
    if (!d.ready())
        return;
    for (const latlon &p : positions)
        if (c.range.contains(p))
        {
            d.place(p);
            d.draw({0, 0});
        }
}

void gls_window_points_impl::draw(tile_overlay_context &c)
{
    // Only the anchor is tested against the tile. The tile that holds it draws all the offsets,
    // even those whose images reach beyond it on the screen.
    if (offsets.empty() || !c.range.contains(anchor))
        return;
    marker_drawer d(c, *this, fill_of(*this), outline_of(*this));
    if (!d.ready())
        return;
    // The anchor's height and position are worked out once, since the offsets differ only in
    // window pixels.
    d.place(anchor);
    for (const point2i &o : offsets)
        d.draw(o);
}

void gls_colored_points_impl::draw(tile_overlay_context &c)
{
    // The base colour is the outline; each element brings its fill.
    const float none[4] = {0, 0, 0, 0};
    // The fill passed here is a placeholder that set_fill() replaces before each draw.
    marker_drawer d(c, *this, none, color);
    if (!d.ready())
        return;
    for (const latloncolor &p : positions)
        if (c.range.contains(p))
        {
            // The lowest byte is the first fill component and the highest is alpha. For 0x80FF0040
            // the bytes are 0x40, 0x00, 0xFF and 0x80, giving about 0.25, 0, 1 and 0.5.
            const uint32_t w = p.colour;
            const float fill[4] = {float((w & 0xFF) / 255.0), float((w >> 8 & 0xFF) / 255.0),
                                   float((w >> 16 & 0xFF) / 255.0), float((w >> 24) / 255.0)};
            d.set_fill(fill);
            d.place(p);
            d.draw({0, 0});
        }
}

// --- gls_marker_base ---

bool gls_marker_base::set_marker_type(point_marker_type type, int size)
{
    // The cast to unsigned lets one comparison reject negative types as well as those above 10. A
    // rejected type leaves the size unchanged too.
    if (!m_impl || uint32_t(type) > 10)
        return false;
    store_type(*impl_of<gls_marker_impl>(m_impl), type, size);
    return true;
}

// The size returned is the nominal one of the stored class, not the one that was set: 13 comes
// back as 16, and 30 as 24.
bool gls_marker_base::get_marker_type(point_marker_type &type, int &size) const
{
    if (!m_impl)
        return false;
    const gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    type = point_marker_type(s.marker_type);
    size = kMarkerNominal[s.size_class];
    return true;
}

// --- gls_colored_marker_base ---

bool gls_colored_marker_base::set_color(const color_4<float> &fill, const color_4<float> &outline)
{
    if (!m_impl)
        return false;
    store_colors(*impl_of<gls_marker_impl>(m_impl), fill, outline);
    return true;
}

bool gls_colored_marker_base::get_color(color_4<float> &fill, color_4<float> &outline) const
{
    if (!m_impl)
        return false;
    const gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    fill = {s.color[0], s.color[1], s.color[2], s.color[3]};
    outline = s.outline;
    return true;
}

bool gls_colored_marker_base::set_style(const shape_marker_style &style)
{
    if (!m_impl)
        return false;
    gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    // Colours and type are stored separately, each signalling its own change, so a style that
    // differs in both signals twice and an identical one not at all.
    store_colors(s, style.fill, style.outline);
    store_type(s, style.type, style.size);
    return true;
}

bool gls_colored_marker_base::get_style(shape_marker_style &style) const
{
    if (!m_impl)
        return false;
    const gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    style.fill = {s.color[0], s.color[1], s.color[2], s.color[3]};
    style.outline = s.outline;
    style.type = s.marker_type;
    style.size = kMarkerNominal[s.size_class];
    return true;
}

// --- gls_point ---

bool gls_point::create(glsRenderOrder order)
{
    return create_shape<gls_point_impl>(m_impl, glshape_impl::flag_byte(false, order));
}

bool gls_point::set_point(const intrusive_ptr<view3d> &view, const latlon &position)
{
    if (!m_impl)
        return false;
    gls_point_impl &s = *impl_of<gls_point_impl>(m_impl);
    // Setting the same position in the same view is a success that does nothing, so repeated calls
    // cause no redraw. The coordinates are compared exactly, without a tolerance.
    if (s.position.latitude == position.latitude && s.position.longitude == position.longitude &&
        s.view.get() == view.get())
        return true;
    s.position = latlon(position.latitude, position.longitude);
    s.bounds = latlon_range(position, position);
    s.set_view(view);
    return true;
}

// The marker is parked at the position no tile holds, with bounds to match, rather than being
// flagged as empty. View, colours and type are kept.
bool gls_point::clear()
{
    if (!m_impl)
        return false;
    gls_point_impl &s = *impl_of<gls_point_impl>(m_impl);
    s.position = latlon(kNoMarkerPosition, kNoMarkerPosition);
    s.bounds = latlon_range(kNoMarkerPosition, kNoMarkerPosition, kNoMarkerPosition, kNoMarkerPosition);
    s.changed();
    return true;
}

bool gls_point::hittest(const gls_hittest_info &info) const
{
    if (!m_impl)
        return false;
    const gls_point_impl &s = *impl_of<gls_point_impl>(m_impl);
    // A cleared marker draws nothing and is not hit (its (2 pi, 2 pi) would be taken as (0, 0)).
    if (!s.view || s.position.latitude == kNoMarkerPosition)
        return false;
    return hit_marker(s, info, s.position);
}

// Without an implementation the answer is (0, 0), but after clear() it is (2 pi, 2 pi), so callers
// can meet either value for a point that is not set.
latlon gls_point::get_point() const
{
    return m_impl ? impl_of<gls_point_impl>(m_impl)->position : latlon(0, 0);
}

// The highlight takes its size from the marker's class and its colour from the caller. The last
// argument is ignored.
gls_icon gls_point::create_highlight(const color_4<unsigned char> &colour, int) const
{
    if (!m_impl)
        return gls_icon();
    const gls_point_impl &s = *impl_of<gls_point_impl>(m_impl);
    return make_point_highlight(s.view, s.position, kMarkerNominal[s.size_class < 6 ? s.size_class : 0],
                                colour);
}

gls_icon gls_point::create_highlight(const intrusive_ptr<view3d> &view, const latlon &position, int size,
                                     const color_4<unsigned char> &colour, int)
{
    return make_point_highlight(view, position, size, colour);
}

// --- gls_points ---

bool gls_points::create(glsRenderOrder order)
{
    return create_shape<gls_points_impl>(m_impl, glshape_impl::flag_byte(false, order));
}

// A null array is accepted only with a count of 0, which empties the list but still sets the view.
bool gls_points::set_points(const intrusive_ptr<view3d> &view, const latlon *positions, unsigned count)
{
    if (!m_impl || (positions == nullptr && count != 0))
        return false;
    return assign_points(*impl_of<gls_points_impl>(m_impl), view, positions, count);
}

bool gls_points::add(const intrusive_ptr<view3d> &view, const latlon &position)
{
    return m_impl && append_point(*impl_of<gls_points_impl>(m_impl), view, position);
}

bool gls_points::reserve(unsigned count)
{
    return m_impl && reserve_points(*impl_of<gls_points_impl>(m_impl), count);
}

bool gls_points::clear()
{
    if (!m_impl)
        return false;
    clear_points(*impl_of<gls_points_impl>(m_impl));
    return true;
}

int gls_points::hittest(const gls_hittest_info &info) const
{
    return m_impl ? hit_list(*impl_of<gls_points_impl>(m_impl), info,
                             impl_of<gls_points_impl>(m_impl)->positions)
                  : -1;
}

// The reference is to the live list, so later calls that set, add or clear points change what the
// caller sees through it.
const latlon_line_t &gls_points::get_points() const
{
    return m_impl ? impl_of<gls_points_impl>(m_impl)->positions : empty_positions();
}

gls_icon gls_points::create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const
{
    if (!m_impl)
        return gls_icon();
    const gls_points_impl &s = *impl_of<gls_points_impl>(m_impl);
    return highlight_in_list(s, s.positions, index, colour);
}

// --- gls_window_points ---

bool gls_window_points::create(glsRenderOrder order)
{
    return create_shape<gls_window_points_impl>(m_impl, glshape_impl::flag_byte(false, order));
}

bool gls_window_points::set_points(const intrusive_ptr<view3d> &view, const latlon &anchor,
                                   const point2i *offsets, unsigned count)
{
    if (!m_impl || (offsets == nullptr && count != 0))
        return false;
    gls_window_points_impl &s = *impl_of<gls_window_points_impl>(m_impl);
    try
    {
        // The offsets are copied first, as the only step guarded against running out of memory; on
        // failure the anchor, bounds and view are still the old ones.
        s.offsets.assign(offsets, offsets + count);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s.anchor = latlon(anchor.latitude, anchor.longitude);
    // The bounds cover the anchor alone, since the offsets are in pixels and have no fixed extent
    // on the ground.
    s.bounds = latlon_range(anchor, anchor);
    s.set_view(view);
    return true;
}

bool gls_window_points::clear()
{
    if (!m_impl)
        return false;
    gls_window_points_impl &s = *impl_of<gls_window_points_impl>(m_impl);
    s.anchor = latlon(kNoMarkerPosition, kNoMarkerPosition);
    s.bounds = latlon_range(kNoMarkerPosition, kNoMarkerPosition, kNoMarkerPosition, kNoMarkerPosition);
    // Emptying the offsets is enough to stop the drawing, because draw() returns early on an empty
    // list. The anchor is parked as well, so it no longer lies in any tile.
    s.offsets.clear();
    s.changed();
    return true;
}

// --- gls_colored_points ---

bool gls_colored_points::create(glsRenderOrder order)
{
    return create_shape<gls_colored_points_impl>(m_impl, glshape_impl::flag_byte(false, order));
}

// The outline goes into the base colour, which draw() uses as the frame of every point. The
// style's fill is ignored because each point carries its own.
bool gls_colored_points::set_style(const shape_marker_style &style)
{
    if (!m_impl)
        return false;
    gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    s.set_color(style.outline);
    store_type(s, style.type, style.size);
    return true;
}

// There is no common fill to report, so both fill and outline return the frame colour. A fill
// given to set_style() does not come back.
bool gls_colored_points::get_style(shape_marker_style &style) const
{
    if (!m_impl)
        return false;
    const gls_marker_impl &s = *impl_of<gls_marker_impl>(m_impl);
    style.fill = {s.color[0], s.color[1], s.color[2], s.color[3]};
    style.outline = style.fill;
    style.type = s.marker_type;
    style.size = kMarkerNominal[s.size_class];
    return true;
}

// The frame colour is simply the base colour of the shape.
bool gls_colored_points::get_frame_color(color_4<float> &colour) const
{
    return get_color(colour);
}

bool gls_colored_points::set_points(const intrusive_ptr<view3d> &view, const latloncolor *positions,
                                    unsigned count)
{
    if (!m_impl || (positions == nullptr && count != 0))
        return false;
    return assign_points(*impl_of<gls_colored_points_impl>(m_impl), view, positions, count);
}

// The bounds grow by the position alone; the colour is stored with the point and read when it is
// drawn.
bool gls_colored_points::add(const intrusive_ptr<view3d> &view, const latloncolor &position)
{
    return m_impl && append_point(*impl_of<gls_colored_points_impl>(m_impl), view, position);
}

bool gls_colored_points::reserve(unsigned count)
{
    return m_impl && reserve_points(*impl_of<gls_colored_points_impl>(m_impl), count);
}

bool gls_colored_points::clear()
{
    if (!m_impl)
        return false;
    clear_points(*impl_of<gls_colored_points_impl>(m_impl));
    return true;
}

// Only position and size class count, so a point whose fill is fully transparent can still be hit.
int gls_colored_points::hittest(const gls_hittest_info &info) const
{
    if (!m_impl)
        return -1;
    const gls_colored_points_impl &s = *impl_of<gls_colored_points_impl>(m_impl);
    return hit_list(s, info, s.positions);
}

unsigned gls_colored_points::count() const
{
    return m_impl ? unsigned(impl_of<gls_colored_points_impl>(m_impl)->positions.size()) : 0u;
}

// The highlight uses the colour passed in, not the fill stored with the point.
gls_icon gls_colored_points::create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const
{
    if (!m_impl)
        return gls_icon();
    const gls_colored_points_impl &s = *impl_of<gls_colored_points_impl>(m_impl);
    return highlight_in_list(s, s.positions, index, colour);
}
} // namespace ORVA
