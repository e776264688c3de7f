// The free-space compound shape: keyed polylines, segments and marker point sets at earth-centred
// positions, drawn once per pane from a vertex buffer rebuilt at every draw.
#include <orva/scene/gls_compound3d.h>

#include "shapes/compound3d_impl.h"
#include "shapes/marker_impl.h"
#include "shapes/shape_base.h"

#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <cstring>
#include <map>
#include <new>

namespace ORVA
{
using namespace detail;

namespace
{
// Tested against an item's flags in draw to choose a loop or an open strip.
constexpr uint32_t kClosed = compound_flags::kClosed;

// What a reserved line item carries until it is styled: nothing shown, solid width 1, no ident.
void reserve_units(compound_draw_unit &line, compound_draw_unit &wall)
{
    line = compound_draw_unit{};
    line.shown = 0;
    line.line = {0, 1, {0, 0, 0, 0}};
    wall = compound_draw_unit{};
    wall.shown = 0;
    wall.fill = {0, 40, {0, 0, 0, 0}};
}

// The box of the points' latitudes and longitudes.
latlon_range geographic_box(const point_3<double> *points, size_t count)
{
    latlon_range box{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i)
    {
        latlonalt g;
        g2bl(points[i], g);
        const latlon p(g.latitude, g.longitude);
        // The first point replaces the initial zero box instead of being merged into it. Otherwise
        // a line between latitudes 50 and 52 would get a box reaching down to latitude 0.
        if (i == 0)
            box = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
        else
            box |= p;
    }
    return box;
}
latlon_range segment_box(const segment3d_item &item)
{
    const point_3<double> ends[2] = {item.start, item.end};
    return geographic_box(ends, 2);
}
} // namespace
namespace
{
// The pointer value itself is the key and is never dereferenced. Two idents match only if their
// addresses are equal, and null is a key like any other.
gls_compound3d_impl::key key3d_of(const void *ident) noexcept
{
    return reinterpret_cast<gls_compound3d_impl::key>(ident);
}

// Style and size class must change together: draw_points picks the marker table by the stored
// size_class and does not look at style.size again. Code that changes the size of a stored set has
// to come through here.
void set_style(points3d_item &item, const __gls_compound3d_point_style &style)
{
    item.style = style;
    item.size_class = marker_size_class(style.size);
}

// Converts into a local vector and moves it to out only once every point is done, so a failed
// allocation returns false and leaves out as it was. Callers rely on this to pass an item's live
// points as out. A null pointer is fine when count is 0.
template <class P, class F> bool converted(const P *points, unsigned count, std::vector<point_3<double>> &out, F &&f)
{
    try
    {
        std::vector<point_3<double>> v;
        v.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            v.push_back(f(points[i]));
        out = std::move(v);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}
// The two conversions handed to the templates below. Either way an item stores earth-centred
// points, so one point set can be filled through both kinds of overload.
const auto as_given = [](const point_3<double> &p) { return p; };
const auto from_geographic = [](const latlonalt &p) { return earth_point(p); };
} // namespace

// --- drawing ---

bool gls_compound3d_impl::prepare_group(group_hook_record &record)
{
    const auto *unit = reinterpret_cast<const compound_draw_unit *>(record.tag);
    draw_context *c = record.context;
    if (unit == nullptr || c == nullptr || c->resources == nullptr || !unit->visible())
        return false;
    // The level-of-detail test applies only when the unit has such an object and the context has a
    // pane; lacking either, the unit passes.
    if (const glLOD_impl *lod = unit->lod.impl(); lod != nullptr && c->pane != nullptr && !lod->shown_in(c->pane->index))
        return false;
    if (unit->kind != compound_draw_unit::kLine)
        return false;
    const shape_line_style &line = unit->line;
    if (line.colour.a == 0 || line.style == line_none)
        return false;
    // Splits lines between two passes by alpha: 255 is refused in pass 2, anything lower in pass
    // 1. A line with alpha 128 is thus skipped in pass 1 and accepted in pass 2. Any other pass
    // number accepts both.
    const bool opaque = line.colour.a == 255;
    if ((c->pass == 2 && opaque) || (c->pass == 1 && !opaque))
        return false;
    // Works on a copy so that the stored style keeps its sign; a width of -3 is drawn as 3.
    shape_line_style pixels = line;
    pixels.width = std::abs(line.width);
    make_line_state(*c->resources, pixels, record.material, record.state, false, false);
    c->applied_material = 0;
    c->applied_state = 0;
    return true;
}

// Rebuilds all line geometry from the tables, so edits need no buffer upkeep, only a redraw.
// Polylines and segments share one buffer with a group per item, and the marker sets follow on
// their own path. If memory runs out, the rest of this draw is dropped, markers included, and no
// exception leaves the method.
void gls_compound3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr)
        return;
    try
    {
        static_primitive_buffer_vf buffer;
        const auto put = [&](const point_3<double> &p) {
            vertex_f *v = add_vertices_checked(buffer, 1);
            // The centre is subtracted in double precision before narrowing. A coordinate near
            // 6,400,000 held directly in a float could only move in steps of 0.5, whereas offsets
            // from a nearby centre keep their fine detail. The buffer's origin is set to the same
            // centre below, and the two must agree.
            v->position[0] = float(p.x - c.centre.x);
            v->position[1] = float(p.y - c.centre.y);
            v->position[2] = float(p.z - c.centre.z);
        };
        for (auto &[k, item] : polylines)
        {
            // Taken before the item's vertices are added, since indices count through the whole
            // shared buffer. After one polyline of 3 points, a segment has first = 3 and uses
            // vertices 3 and 4.
            const uint32_t first = buffer.vertex_count();
            for (const point_3<double> &p : item.points)
                put(p);
            // A closed polyline gets its last edge from the loop mode, so its first point need not
            // be repeated at the end.
            group_builder g = buffer.begin_group((item.flags & kClosed) != 0 ? mode_line_loop : mode_line_strip,
                                                 reinterpret_cast<uint64_t>(&item.line_unit));
            append_sequential_indices(g, first, uint32_t(item.points.size()));
        }
        for (auto &[k, item] : segments)
        {
            const uint32_t first = buffer.vertex_count();
            put(item.start);
            put(item.end);
            group_builder g = buffer.begin_group(mode_lines, reinterpret_cast<uint64_t>(&item.line_unit));
            append_sequential_indices(g, first, 2);
        }
        if (buffer.vertex_count() != 0 || buffer.word_count() != 0)
        {
            buffer.origin = c.centre;
            buffer.hook = &gls_compound3d_impl::prepare_group;
            buffer.draw(*c.context);
            buffer.hook = nullptr;
        }
        draw_points(c);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// Draws every visible point set with a single reused primitive: the per-set fields are filled in
// once, then the lambda sets position, normal and altitude for each marker. Needs a non-null
// context, which draw has already checked.
void gls_compound3d_impl::draw_points(tile_overlay_context &c)
{
    view_resources *r = c.context->resources;
    if (r == nullptr)
        return;
    static_mark_image_primitive mark;
    mark.state = &r->state_46;
    const auto at = [&](const point_3<double> &p) {
        mark.position = p;
        // The point as its own normal: markers behind the globe are culled like the point markers.
        mark.up = {p.x, p.y, p.z};
        // Height is the distance from the earth's centre less the sphere radius, so a point
        // exactly on the sphere gets 0.
        mark.altitude = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - kSphereRadius;
        mark.draw(*c.context);
    };
    for (auto &[k, item] : point_sets)
    {
        const __gls_compound3d_point_style &s = item.style;
        if (!s.visible)
            continue;
        // Same pass split as for lines, decided by the fill colour alone; the frame colour's alpha
        // has no say.
        const bool opaque = s.fill_color.a == 255;
        if ((c.context->pass == 2 && opaque) || (c.context->pass == 1 && !opaque))
            continue;
        // Marker types 0 to 10 and size classes 0 to 5 are accepted. The unsigned cast turns a
        // negative type into a huge number, so the one comparison covers both ends. A set whose
        // marker table is missing is skipped and the others still draw.
        if (uint32_t(s.marker) > 10 || item.size_class >= 6 || !r->marker(item.size_class))
            continue;
        mark.markers = r->marker(item.size_class);
        mark.marker_type = s.marker;
        // Walks the four channels by index from r, which depends on them lying next to each other
        // in the colour struct. Bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
        for (int i = 0; i < 4; ++i)
        {
            mark.fill_color[i] = float((&s.fill_color.r)[i]) / 255.0f;
            mark.outline_color[i] = float((&s.frame_color.r)[i]) / 255.0f;
        }
        // Such a set ignores its stored points and shows one marker at the ground position under
        // the middle of the active pane, worked out afresh at each draw. For a pane from 0 to 800
        // across, that is x = 400. Without a view, or when the centre gives no ground position,
        // the set is skipped.
        if (s.at_view_centre)
        {
            if (!view)
                continue;
            platform::RECT rect{0, 0, 0, 0};
            latlonalt ground;
            int pane = -1;
            if (!view->get_pane_rect(&rect, view->get_active_pane()) ||
                !view->window_to_latlonalt_any({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, &ground,
                                               &pane, false))
                continue;
            at(earth_point(ground));
        }
        else
            for (const point_3<double> &p : item.points)
                at(p);
    }
    mark.markers = nullptr;
    mark.state = nullptr;
}

// --- the handle ---

bool gls_compound3d::create()
{
    return create_shape<gls_compound3d_impl>(m_impl);
}

// Joins the item boxes into the shape's bounds and attaches the view. Apart from clear, nothing
// else here writes those bounds, so later edits change an item's own box but not the shape's until
// finish runs again. Point sets do not contribute; a shape holding only those gets the zero box.
bool gls_compound3d::finish(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    latlon_range box{0, 0, 0, 0};
    bool first = true;
    const auto take = [&](const latlon_range &b) {
        // As in geographic_box, the first box is copied rather than merged so that the zero start
        // value does not stretch the result.
        if (first)
            box = b;
        else
            box |= b;
        first = false;
    };
    for (const auto &[k, item] : s.polylines)
        take(item.bounds);
    for (const auto &[k, item] : s.segments)
        take(item.bounds);
    s.bounds = box;
    s.set_view(view);
    return true;
}

bool gls_compound3d::clear()
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    // An already empty shape succeeds without asking for a redraw. The bounds are part of the
    // test, so leftover bounds are still reset when all tables are empty.
    if (s.polylines.empty() && s.segments.empty() && s.point_sets.empty() && s.bounds.is_null())
        return true;
    s.polylines.clear();
    s.segments.clear();
    s.point_sets.clear();
    s.bounds = latlon_range(0, 0, 0, 0);
    redraw(s);
    return true;
}

// Looks at polylines and segments only; an ident used just for a point set gives false.
bool gls_compound3d::exists(const void *ident) const
{
    if (!m_impl)
        return false;
    const gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    return s.polylines.count(key3d_of(ident)) != 0 || s.segments.count(key3d_of(ident)) != 0;
}

// The tables are tried in the order polylines, segments, point sets. An ident found in none of
// them still returns true and redraws.
bool gls_compound3d::set_item_visible(const void *ident, bool visible)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    // Hiding reaches every table; showing stops at the first one in which an item became visible.
    const auto show = [visible](auto &range) {
        // Stays false while hiding, which is what carries a hide on through all the tables. When
        // showing, items that were already visible do not count either, so the search moves on to
        // the next table.
        bool became = false;
        for (auto it = range.first; it != range.second; ++it)
        {
            compound_draw_unit &l = it->second.line_unit;
            if (!visible)
                l.shown = 0;
            else if (!l.visible())
            {
                l.shown = 1;
                became = true;
            }
            it->second.wall_unit.shown = l.shown;
        }
        return became;
    };
    auto lines = s.polylines.equal_range(key3d_of(ident));
    if (!show(lines))
    {
        auto segs = s.segments.equal_range(key3d_of(ident));
        if (!show(segs))
            if (auto it = s.point_sets.find(key3d_of(ident)); it != s.point_sets.end())
                it->second.style.visible = visible;
    }
    redraw(s);
    return true;
}

// Creates an empty, hidden polyline to be filled by set_polyline or add_polyline_point and styled
// by set_linestyle. An ident that already has a polyline is refused, whereas add_polyline adds a
// second item under the same ident. The same ident may still be used in the other tables.
bool gls_compound3d::reserve_polyline(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    if (s.polylines.count(key3d_of(ident)) != 0)
        return false;
    try
    {
        polyline3d_item &item = s.polylines.emplace(key3d_of(ident), polyline3d_item{})->second;
        reserve_units(item.line_unit, item.wall_unit);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

bool gls_compound3d::reserve_lineseg(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    if (s.segments.count(key3d_of(ident)) != 0)
        return false;
    try
    {
        segment3d_item &item = s.segments.emplace(key3d_of(ident), segment3d_item{})->second;
        reserve_units(item.line_unit, item.wall_unit);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The set starts with default style and no points; set_points and set_pointstyle need it to exist,
// while add_point and add_points create it themselves.
bool gls_compound3d::reserve_points(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    if (s.point_sets.count(key3d_of(ident)) != 0)
        return false;
    try
    {
        s.point_sets.emplace(key3d_of(ident), points3d_item{});
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

namespace
{
// Common body of the add_polyline overloads. The key comes from style.ident, and repeated idents
// give separate polylines that set_linestyle and set_item_visible then treat together. Fewer than
// two points are refused.
template <class P, class F>
bool add_line(const intrusive_ptr<glshape_impl> &impl, const P *points, unsigned count,
              const __gls_compound_line_style &style, F &&convert)
{
    if (!impl || points == nullptr || count < 2)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(impl);
    std::vector<point_3<double>> v;
    // Converted before the table is touched, so running out of memory here leaves no empty
    // polyline behind.
    if (!converted(points, count, v, convert))
        return false;
    try
    {
        polyline3d_item &item = s.polylines.emplace(key3d_of(style.ident), polyline3d_item{})->second;
        item.points = std::move(v);
        item.bounds = geographic_box(item.points.data(), item.points.size());
        gls_compound3d_impl::apply_line_style(item, style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

bool add_segment(const intrusive_ptr<glshape_impl> &impl, const point_3<double> &a, const point_3<double> &b,
                 const __gls_compound_line_style &style)
{
    if (!impl)
        return false;
    try
    {
        segment3d_item &item = impl_of<gls_compound3d_impl>(impl)
                                   ->segments.emplace(key3d_of(style.ident), segment3d_item{})
                                   ->second;
        item.start = a;
        item.end = b;
        // The box is computed from the stored ends, so both must be assigned first.
        item.bounds = segment_box(item);
        gls_compound3d_impl::apply_line_style(item, style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Creates the set if the ident is new, then either appends or replaces its points. The style
// belongs to the whole set: appending one point with a red style turns the earlier points red too.
template <class P, class F>
bool put_points(const intrusive_ptr<glshape_impl> &impl, const P *points, unsigned count,
                const __gls_compound3d_point_style &style, bool append, F &&convert)
{
    if (!impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(impl);
    try
    {
        points3d_item &item = s.point_sets[key3d_of(style.ident)];
        if (append)
        {
            // Appending needs a separate vector because converted replaces its output; the
            // replacing branch can hand over the live points for that same reason.
            std::vector<point_3<double>> v;
            if (!converted(points, count, v, convert))
                return false;
            item.points.insert(item.points.end(), v.begin(), v.end());
        }
        else if (!converted(points, count, item.points, convert))
            return false;
        set_style(item, style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}
} // namespace

bool gls_compound3d::add_polyline(const latlonalt *points, unsigned count, const __gls_compound_line_style &style)
{
    return add_line(m_impl, points, count, style, from_geographic);
}
bool gls_compound3d::add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style)
{
    // The size check guards the narrowing cast: 4,294,967,296 points would otherwise become a
    // count of 0.
    return points.size() <= 0xFFFFFFFFu && add_polyline(points.data(), unsigned(points.size()), style);
}
bool gls_compound3d::add_polyline(const point_3<double> *points, unsigned count, const __gls_compound_line_style &style)
{
    return add_line(m_impl, points, count, style, as_given);
}
bool gls_compound3d::add_polyline(const std::vector<point_3<double>> &points, const __gls_compound_line_style &style)
{
    return points.size() <= 0xFFFFFFFFu && add_polyline(points.data(), unsigned(points.size()), style);
}
bool gls_compound3d::add_lineseg(const latlonalt &start, const latlonalt &end, const __gls_compound_line_style &style)
{
    return add_segment(m_impl, earth_point(start), earth_point(end), style);
}
bool gls_compound3d::add_lineseg(const point_3<double> &start, const point_3<double> &end,
                                 const __gls_compound_line_style &style)
{
    return add_segment(m_impl, start, end, style);
}
bool gls_compound3d::add_point(const latlonalt &point, const __gls_compound3d_point_style &style)
{
    return put_points(m_impl, &point, 1, style, true, from_geographic);
}
bool gls_compound3d::add_point(const point_3<double> &point, const __gls_compound3d_point_style &style)
{
    return put_points(m_impl, &point, 1, style, true, as_given);
}
bool gls_compound3d::add_points(const latlonalt *points, unsigned count, const __gls_compound3d_point_style &style)
{
    // A null pointer counts as an empty list, so it empties an existing set but still applies the
    // style.
    return put_points(m_impl, points, points != nullptr ? count : 0, style, false, from_geographic);
}
bool gls_compound3d::add_points(const point_3<double> *points, unsigned count, const __gls_compound3d_point_style &style)
{
    return put_points(m_impl, points, points != nullptr ? count : 0, style, false, as_given);
}

// Restyles every polyline with this ident; segments are considered only when there is no such
// polyline. The lookup uses the ident argument, not style.ident. An unknown ident returns false
// without a redraw.
bool gls_compound3d::set_linestyle(const void *ident, const __gls_compound_line_style &style)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    // The caller's style is const, so the normalised line goes into a copy that keeps the other
    // fields as given.
    __gls_compound_line_style copy = style;
    copy.line = normalised_line(style.line);
    if (auto [first, last] = s.polylines.equal_range(key3d_of(ident)); first != last)
        for (auto it = first; it != last; ++it)
            gls_compound3d_impl::apply_line_style(it->second, copy);
    else if (auto [a, b] = s.segments.equal_range(key3d_of(ident)); a != b)
        for (auto it = a; it != b; ++it)
            gls_compound3d_impl::apply_line_style(it->second, copy);
    else
        return false;
    redraw(s);
    return true;
}

// Replaces the whole style, including the visible flag, so it overrides an earlier
// set_item_visible on that set.
bool gls_compound3d::set_pointstyle(const void *ident, const __gls_compound3d_point_style &style)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    const auto it = s.point_sets.find(key3d_of(ident));
    if (it == s.point_sets.end())
        return false;
    set_style(it->second, style);
    redraw(s);
    return true;
}

namespace
{
// Swaps the points of an existing polyline and keeps its style and flags. Unlike adding, it
// accepts any count: null or 0 empties the line and gives it the zero box. When several polylines
// share the ident, just one of them is changed.
template <class P, class F>
bool replace_polyline(const intrusive_ptr<glshape_impl> &impl, const void *ident, const P *points, unsigned count,
                      F &&convert)
{
    if (!impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(impl);
    const auto it = s.polylines.find(key3d_of(ident));
    // The order matters: the conversion writes into the found item, so the end check has to come
    // first. If the conversion fails, the old points and box remain valid together.
    if (it == s.polylines.end() || !converted(points, points != nullptr ? count : 0, it->second.points, convert))
        return false;
    it->second.bounds = geographic_box(it->second.points.data(), it->second.points.size());
    redraw(s);
    return true;
}

bool replace_segment(const intrusive_ptr<glshape_impl> &impl, const void *ident, const point_3<double> &a,
                     const point_3<double> &b)
{
    if (!impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(impl);
    const auto it = s.segments.find(key3d_of(ident));
    if (it == s.segments.end())
        return false;
    it->second.start = a;
    it->second.end = b;
    it->second.bounds = segment_box(it->second);
    redraw(s);
    return true;
}

// Point sets carry no box, so a redraw is all that follows the swap. Null points or a count of 0
// leave the set in place but empty.
template <class P, class F>
bool replace_points(const intrusive_ptr<glshape_impl> &impl, const void *ident, const P *points, unsigned count,
                    F &&convert)
{
    if (!impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(impl);
    const auto it = s.point_sets.find(key3d_of(ident));
    if (it == s.point_sets.end() || !converted(points, points != nullptr ? count : 0, it->second.points, convert))
        return false;
    redraw(s);
    return true;
}
} // namespace

bool gls_compound3d::set_polyline(const void *ident, const latlonalt *points, unsigned count)
{
    return replace_polyline(m_impl, ident, points, count, from_geographic);
}
bool gls_compound3d::set_polyline(const void *ident, const latlonalt_line_t &points)
{
    return points.size() <= 0xFFFFFFFFu && set_polyline(ident, points.data(), unsigned(points.size()));
}
bool gls_compound3d::set_polyline(const void *ident, const point_3<double> *points, unsigned count)
{
    return replace_polyline(m_impl, ident, points, count, as_given);
}
bool gls_compound3d::set_polyline(const void *ident, const std::vector<point_3<double>> &points)
{
    return points.size() <= 0xFFFFFFFFu && set_polyline(ident, points.data(), unsigned(points.size()));
}
bool gls_compound3d::set_lineseg(const void *ident, const latlonalt &start, const latlonalt &end)
{
    return replace_segment(m_impl, ident, earth_point(start), earth_point(end));
}
bool gls_compound3d::set_lineseg(const void *ident, const point_3<double> &start, const point_3<double> &end)
{
    return replace_segment(m_impl, ident, start, end);
}
bool gls_compound3d::set_points(const void *ident, const latlonalt *points, unsigned count)
{
    return replace_points(m_impl, ident, points, count, from_geographic);
}
bool gls_compound3d::set_points(const void *ident, const point_3<double> *points, unsigned count)
{
    return replace_points(m_impl, ident, points, count, as_given);
}

// Extends an existing polyline, including one that was only reserved, by a point that is already
// earth-centred. The box is recomputed over all points each time, so building a long line this way
// takes quadratic time; set_polyline does it in one pass.
bool gls_compound3d::add_polyline_point(const void *ident, const point_3<double> &point)
{
    if (!m_impl)
        return false;
    gls_compound3d_impl &s = *impl_of<gls_compound3d_impl>(m_impl);
    const auto it = s.polylines.find(key3d_of(ident));
    if (it == s.polylines.end())
        return false;
    try
    {
        it->second.points.push_back(point);
        it->second.bounds = geographic_box(it->second.points.data(), it->second.points.size());
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    redraw(s);
    return true;
}

// Erases all polylines with this ident and returns false if there were none. Segments and point
// sets with the same ident stay.
bool gls_compound3d::remove_polyline(const void *ident)
{
    return m_impl && impl_of<gls_compound3d_impl>(m_impl)->polylines.erase(key3d_of(ident)) != 0;
}
} // namespace ORVA
