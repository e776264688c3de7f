// The compound shape's items and interface: adding, removing, styling and showing items, the
// polygon draw order and the bounds; and what acts on texts and icons alone: their colours and
// locations, the pick of icons, the highlight shapes and text measuring.
#include "shapes/compound_impl.h"

#include "shapes/shape_base.h"

#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/serial_id.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>
#include <stdexcept>

namespace ORVA
{
namespace detail
{
// Without a pane or without a region there is nothing to hide by, so the answer is false.
bool compound_region_owner::hidden_in(const view_pane *pane) const noexcept
{
    return pane != nullptr && m_lod.impl() != nullptr && !m_lod.impl()->shown_in(pane->index);
}

// Brings a line width into the range the compound keeps: 1 to 20, or -20 to -1 for input that is
// zero or negative. A width of 35 becomes 20, 0 becomes -1 and -50 becomes -20.
shape_line_style normalised_line(const shape_line_style &line) noexcept
{
    shape_line_style out = line;
    // The field is unsigned but carries a signed value, so it is read back as int32_t before its
    // sign is tested.
    const int32_t w = int32_t(line.width);
    // The negation is done in 64 bits because the smallest int32_t has no positive counterpart in
    // 32.
    out.width = uint32_t(w > 0 ? std::clamp(w, 1, 20) : -std::clamp(-int64_t(w), int64_t(1), int64_t(20)));
    return out;
}

// Reduces a fill to one form for each meaning, so that fields its kind does not use hold zeros.
// Pattern 40 of kind 2 becomes kind 0 and keeps its colour; pattern 41 becomes kind 1 and loses
// it. Other patterns of kind 2 pass unchanged.
shape_fill_style normalised_fill(const shape_fill_style &fill) noexcept
{
    shape_fill_style out = fill;
    if (out.kind == 1)
    {
        out.pattern = 0;
        out.colour = {0, 0, 0, 0};
    }
    else if (out.kind == 2)
    {
        if (out.pattern == 40)
        {
            out.kind = 0;
            out.pattern = 0;
        }
        else if (out.pattern == 41)
        {
            out.kind = 1;
            out.pattern = 0;
            out.colour = {0, 0, 0, 0};
        }
    }
    else
        out.pattern = 0;
    return out;
}
} // namespace detail

using namespace detail;
namespace cf = compound_flags;

namespace
{
// An unchecked cast that relies on create having made a gls_compound_impl. Callers test the handle
// for null first.
gls_compound_impl *compound_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_compound_impl *>(p.get());
}

// Items are identified by the pointer's value alone; what it points at is not read. A null ident
// is therefore an ordinary key, and items may share it.
gls_compound_impl::key key_of(const void *ident) noexcept
{
    return reinterpret_cast<gls_compound_impl::key>(ident);
}

// Inserts after the items of an equal key (multimap insertion keeps that order).
template <class Item> Item &insert(gls_compound_impl::table<Item> &t, const void *ident)
{
    return t.emplace(key_of(ident), Item{})->second;
}

// Gives all items under the ident as a half-open range, empty for an unknown one, so the loops
// over it need no separate test.
template <class Item> auto range_of(gls_compound_impl::table<Item> &t, const void *ident)
{
    return t.equal_range(key_of(ident));
}
template <class Item> auto range_of(const gls_compound_impl::table<Item> &t, const void *ident)
{
    return t.equal_range(key_of(ident));
}

// Fills in what every unit of an item has in common. It resets blend to 0, so a caller that wants
// blending must set it after this call.
void copy_unit(compound_draw_unit &unit, const void *ident, const glLOD &lod, bool visible)
{
    unit.ident = ident;
    // The region handle is assigned only when it refers to another region than the one already
    // held.
    if (unit.lod.impl() != lod.impl())
        unit.lod = lod;
    unit.shown = visible ? 1 : 0;
    unit.blend = 0;
}

uint32_t mode_bits(int mode) noexcept
{
    // The mode shares one word with the item's other flags, and the mask stops an odd value from
    // spilling into them.
    return uint32_t(mode) & cf::kModeMask;
}

double clamped_latitude(double latitude) noexcept
{
    // Only the northern end is capped; southern latitudes pass through unchanged.
    return latitude >= latlon_pi_2 ? kCompoundTopLatitude : latitude;
}

// Half a degree, squared, in radians.
constexpr double kGreatCircleThreshold = 7.615435494667714e-05;

// Mode 1 forces arcs, and any mode other than 0 or 1 refuses them. Mode 0 decides by the data: a
// single step longer than half a degree is enough. Points 0.6 degrees apart on a meridian give
// 0.01047 squared, about 1.1e-4, which is over the threshold.
template <class P> bool needs_great_circle(int8_t mode, const P *points, size_t count)
{
    if (mode == 1)
        return true;
    if (mode != 0)
        return false;
    // Starting at 1 gives each point a predecessor, and with fewer than two points the loop does
    // not run.
    for (size_t i = 1; i < count; ++i)
        if (points[i - 1].distance_sqr(points[i]) > kGreatCircleThreshold)
            return true;
    return false;
}

latlon_range box_of(const latlonalt_line_t &line)
{
    return line.get_bounds();
}

// Runs of equal neighbours become one point; a last point equal to the first goes.
void clean_ring(latlonalt_line_t &ring)
{
    // std::unique moves the kept points to the front and erase cuts off the rest. A, A, B, C, A
    // becomes A, B, C, A here, and the closing A goes in the step below.
    ring.erase(std::unique(ring.begin(), ring.end(),
                           [](const latlonalt &a, const latlonalt &b) {
                               // The comparison is exact and includes the altitude, so two points
                               // straight above each other, as in a wall, both stay.
                               return a.latitude == b.latitude && a.longitude == b.longitude &&
                                      a.altitude == b.altitude;
                           }),
               ring.end());
    // With a single point, front and back are the same element, and the ring would lose its only
    // point. One removal is enough, since the neighbour before the last point is already known to
    // differ from it.
    if (ring.size() > 1)
    {
        const latlonalt &a = ring.front(), &b = ring.back();
        if (a.latitude == b.latitude && a.longitude == b.longitude && a.altitude == b.altitude)
            ring.pop_back();
    }
}

// Common end of the polyline overloads; it takes over the points. The new item does not touch the
// compound's bounds or the view, which is left to finish. with_altitudes tells whether the caller
// supplied the altitudes or zeros were filled in.
bool add_line_item(gls_compound_impl &s, latlonalt_line_t &&points, const __gls_compound_line_style &style,
                   bool with_altitudes)
{
    if (points.size() < 2)
        return false;
    // The item enters the table first and is filled in place. Keeping the iterator lets a failure
    // remove exactly this entry and leave others with the same ident alone.
    auto it = s.lines.emplace(key_of(style.ident), compound_line_item{});
    try
    {
        compound_line_item &item = it->second;
        item.points = std::move(points);
        item.line_unit.kind = compound_draw_unit::kLine;
        item.line_unit.line = normalised_line(style.line);
        copy_unit(item.line_unit, style.ident, style.lod, style.visible);
        const uint32_t mode = mode_bits(style.altitude_mode);
        // Modes 2 and above place the wall in space, while 0 and 1 drape it on the ground.
        item.wall_unit.kind = mode >= 2 ? compound_draw_unit::kFillInSpace : compound_draw_unit::kFillDraped;
        item.wall_unit.fill = normalised_fill(style.fill);
        copy_unit(item.wall_unit, style.ident, style.lod, style.visible);
        // Extrusion is kept only for modes 2 and above; a draped line drops the request without
        // failing.
        item.flags = mode | (style.closed ? cf::kClosed : 0) | (style.simplify ? cf::kSimplify : 0) |
                     (style.extrude && mode >= 2 ? cf::kExtrude : 0) | (style.outline ? cf::kOutline : 0) |
                     (style.filled ? cf::kFilled : 0);
        // Must follow copy_unit, which clears blend. For a line the style's blending goes to the
        // line itself and not to its wall.
        item.line_unit.blend = style.blend ? 1 : 0;
        // Points that came without altitudes hold zeros put there by with_zero_altitude, so the
        // flag is not taken over for them.
        if (with_altitudes && style.terrain_for_missing_altitude)
            item.flags |= cf::kTerrainForMissingAltitude;
        if (needs_great_circle(style.great_circle, item.points.data(), item.points.size()))
        {
            item.flags |= cf::kGreatCircle;
            // The arcs bulge towards the poles: the box is that of the subdivided points.
            std::vector<point_3<double>> arc;
            compound_subdivide(item.points.data(), item.points.size(), arc);
            latlon_line_t turned;
            turned.reserve(arc.size());
            for (const point_3<double> &p : arc)
            {
                // Dividing by the length keeps the argument of asin within -1 to 1 whatever the
                // distance of the point from the centre. Only the direction counts for the box.
                const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                turned.emplace_back(std::asin(p.z / r), std::atan2(p.y, p.x));
            }
            item.bounds = turned.get_bounds();
        }
        else
            item.bounds = box_of(item.points);
    }
    catch (...)
    {
        // Any exception, not just a failed allocation, takes the half-filled item out again, so
        // the table holds complete items only.
        s.lines.erase(it);
        return false;
    }
    return true;
}

// Common end of the polygon overloads. The order matters: rings are cleaned first, then altitudes
// settled, then the winding set, and the plane test reads the first three points of the finished
// ring. The caller must run finish before the polygon takes its place in the draw order.
bool add_polygon_item(gls_compound_impl &s, latlonalt_line_t &&outer, const std::list<latlonalt_line_t> &holes,
                      const __gls_compound_fill_style &style)
{
    // A polygon with neither outline nor fill would show nothing, so it is refused like one with
    // too few points.
    if (outer.size() < 3 || (!style.outline && !style.filled))
        return false;
    auto it = s.polygons.emplace(key_of(style.ident), compound_polygon_item{});
    try
    {
        compound_polygon_item &item = it->second;
        item.outer = std::move(outer);
        clean_ring(item.outer);
        // The count is tested again because cleaning can shorten the ring: A, B, A passes the
        // first test and has two points left.
        if (item.outer.size() < 3)
        {
            s.polygons.erase(it);
            return false;
        }
        for (const latlonalt_line_t &h : holes)
        {
            // A hole that is too small, before or after cleaning, is left out and does not make
            // the polygon fail.
            if (h.size() < 3)
                continue;
            // The holes belong to the caller, so cleaning and turning work on a copy.
            latlonalt_line_t ring = h;
            clean_ring(ring);
            if (ring.size() >= 3)
                item.holes.push_back(std::move(ring));
        }
        const uint32_t mode = mode_bits(style.altitude_mode);
        item.outline_unit.kind = compound_draw_unit::kLine;
        item.outline_unit.line = normalised_line(style.line);
        copy_unit(item.outline_unit, style.ident, style.lod, style.visible);
        item.fill_unit.kind = mode >= 2 ? compound_draw_unit::kFillInSpace : compound_draw_unit::kFillDraped;
        item.fill_unit.fill = normalised_fill(style.fill);
        copy_unit(item.fill_unit, style.ident, style.lod, style.visible);
        item.flags = mode | (style.simplify ? cf::kSimplify : 0) | (style.extrude && mode >= 2 ? cf::kExtrude : 0) |
                     (style.outline ? cf::kOutline : 0) | (style.filled ? cf::kFilled : 0);
        // In space the highest point of the outer ring becomes the key finish sorts by. On the
        // ground altitudes are set to zero, and the plane test below then sees a flat ring.
        if (mode >= 2)
        {
            item.top_altitude = item.outer.front().altitude;
            for (const latlonalt &p : item.outer)
                item.top_altitude = std::max(item.top_altitude, p.altitude);
        }
        else
        {
            for (latlonalt &p : item.outer)
                p.altitude = 0;
            for (latlonalt_line_t &h : item.holes)
                for (latlonalt &p : h)
                    p.altitude = 0;
            item.top_altitude = 0;
        }
        // Brings outer rings to one winding and records that the points were turned. The holes get
        // the opposite winding below, whatever order the caller used.
        if (item.outer.orientation() == 1)
        {
            std::reverse(item.outer.begin(), item.outer.end());
            item.flags |= cf::kReversed;
        }
        for (latlonalt_line_t &h : item.holes)
            if (h.orientation() == -1)
                std::reverse(h.begin(), h.end());
        // The plane of the first three points in (latitude, longitude, altitude): a normal without
        // an upward part makes a wall. Collinear points give no plane and no flag.
        const latlonalt &a = item.outer[0], &b = item.outer[1], &c = item.outer[2];
        // u and v lead from the first point to the second and third, and n is their cross product.
        // For (0,0,0), (0,1,0), (0,1,5) they are (0,1,0) and (0,1,5), and n is (5,0,0): no upward
        // part, so the face is a wall.
        const vector_3<double> u{b.latitude - a.latitude, b.longitude - a.longitude, b.altitude - a.altitude};
        const vector_3<double> v{c.latitude - a.latitude, c.longitude - a.longitude, c.altitude - a.altitude};
        const vector_3<double> n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The length test comes first so that collinear points do not lead to a division by zero,
        // and isfinite keeps out overflowed or undefined normals.
        if (length > 0 && std::isfinite(length) && std::fabs(n.z / length) < 1e-10)
        {
            // For a wall the mark is taken back, but the points stay in their turned order.
            item.flags &= ~cf::kReversed;
            item.flags |= cf::kVerticalFace;
        }
        item.bounds = box_of(item.outer);
        for (const latlonalt_line_t &h : item.holes)
            item.bounds |= box_of(h);
        // Must follow copy_unit, which clears blend. For a polygon the blending applies to the
        // fill and not to the outline.
        item.fill_unit.blend = style.blend ? 1 : 0;
    }
    catch (...)
    {
        s.polygons.erase(it);
        return false;
    }
    return true;
}

// A count of 0 leaves points unread, so callers may pass a null pointer with it.
latlonalt_line_t with_zero_altitude(const latlon *points, size_t count)
{
    latlonalt_line_t out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(points[i], 0.0);
    return out;
}

// Switches a unit on or off and tells whether the built tiles are still good. Hiding clears only
// the lowest bit and so keeps the kHiddenAtBuild mark; showing resets the whole byte to 1. A unit
// hidden and shown again without that mark needs no rebuild.
void set_shown(compound_draw_unit &unit, bool visible, bool &geometry_changed)
{
    if (!visible)
        unit.shown &= uint8_t(~1u);
    else if (!unit.visible())
    {
        // The tiles were built while this unit was hidden, so its geometry has to be built now.
        // The flag is set and not cleared here, which lets one variable collect the answer over
        // many units.
        if ((unit.shown & compound_draw_unit::kHiddenAtBuild) != 0)
            geometry_changed = true;
        unit.shown = 1;
    }
}

size_t text_length(const wchar_t *text)
{
    // Null counts as length 0, which add_text_item refuses, and the cap keeps the result within 32
    // bits.
    return text == nullptr ? 0 : std::min<size_t>(std::wcslen(text), 0xFFFFFFFFu);
}

// Common end of the text overloads. The text itself goes into a primitive with its own material,
// while the item keeps what concerns placement, colours and the leader line. As with the other
// kinds, a failure leaves no trace in the table.
bool add_text_item(gls_compound_impl &s, const latlonalt &location, const point2i &offset, const wchar_t *text,
                   size_t length, const __gls_compound_text_style &style)
{
    if (text == nullptr || length == 0)
        return false;
    auto it = s.texts.emplace(key_of(style.ident), compound_text_item{});
    try
    {
        compound_text_item &item = it->second;
        // The item owns the primitive from here on, so erasing the item in the handler below also
        // lets go of it.
        item.primitive = new text_primitive_impl;
        text_primitive_impl &p = *item.primitive;
        p.set_text(text, length);
        p.material = new material_state;
        p.material->mask |= kMaterialColor;
        // Bytes become fractions, 255 giving 1 and 51 giving 0.2. The indexing relies on the four
        // channels lying one after another, starting at r.
        for (int k = 0; k < 4; ++k)
            p.material->color[k] = float((&style.color.r)[k]) / 255.0f;
        p.visible = style.visible;
        // An owner is attached only when there is a region; without one the primitive is not tied
        // to any level of detail.
        if (style.lod.impl() != nullptr)
            p.owner = new compound_region_owner(style.lod);
        p.depth_override = style.depth_mode == 2;
        // Point items are kept short of the pole at every place where a location is stored: here,
        // in add_icon and in move_point_location.
        item.location = latlonalt(latlon(clamped_latitude(location.latitude), location.longitude), location.altitude);
        item.leader_unit.kind = compound_draw_unit::kLine;
        // The leader unit carries the visibility of the whole text, even for one without
        // extrusion. get_first_item_visible and set_item_visible read it there, so it must agree
        // with the primitive's own flag.
        item.leader_unit.shown = style.visible ? 1 : 0;
        item.leader_unit.ident = style.ident;
        item.leader_unit.line = normalised_line(style.line);
        item.color = style.color;
        item.halo_color = style.halo_color;
        item.frame_color = style.frame_color;
        // The valid fonts are 0 to 9. The unsigned comparison catches negative values too, and all
        // others fall back to 2.
        item.font = uint32_t(style.font) > 9 ? 2 : style.font;
        const uint32_t mode = mode_bits(style.altitude_mode);
        // The depth mode is split between two places: 1 becomes a flag of the item here, 2 was
        // stored as the primitive's depth_override above, and other values set neither.
        item.flags = mode | (style.vertical ? cf::kVerticalWriting : 0) |
                     (style.extrude && mode >= 2 ? cf::kExtrude : 0) |
                     (style.depth_mode == 1 ? cf::kAlternateDepth : 0);
        item.halign = uint8_t(style.halign);
        item.valign = uint8_t(style.valign);
        item.offset = offset;
    }
    catch (...)
    {
        s.texts.erase(it);
        return false;
    }
    return true;
}

void point_range(latlon_range &r, const latlon &p)
{
    // A box without extent, south equal to north and west equal to east, stands for a point.
    r = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
}
} // namespace

// --- the implementation ---

void gls_compound_impl::update_bounds()
{
    // Without this flag the zero box would join the union and stretch it to latitude 0, longitude
    // 0. A lone icon at (0.9, 0.1) must give a box at that point. An empty compound keeps the zero
    // box.
    bool first = true;
    latlon_range box{0, 0, 0, 0};
    const auto add = [&](const latlon_range &r) {
        if (first)
            box = r;
        else
            box |= r;
        first = false;
    };
    // Lines and polygons bring the boxes computed when they were added, so their points are not
    // visited again.
    for (const auto &[k, item] : lines)
        add(item.bounds);
    for (const auto &[k, item] : polygons)
        add(item.bounds);
    latlon_range point{0, 0, 0, 0};
    for (const auto &[k, item] : texts)
    {
        point_range(point, item.location);
        add(point);
    }
    for (const auto &[k, item] : icons)
    {
        point_range(point, item.location);
        add(point);
    }
    bounds = box;
}

// --- the handle ---

bool gls_compound::create(glsRenderOrder order)
{
    // Unlike the curve and line handles, a compound offers no choice about caching: the first flag
    // is fixed to true.
    return create_shape<gls_compound_impl>(m_impl, glshape_impl::flag_byte(true, order));
}

bool gls_compound::clear()
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    // Clearing an empty compound succeeds without disturbing the view, which saves a rebuild of
    // the tiles.
    if (s.lines.empty() && s.polygons.empty() && s.texts.empty() && s.icons.empty() && s.bounds.is_null())
        return true;
    // The draw order holds pointers into the polygon table, so it is emptied before the polygons
    // go.
    s.polygon_order.clear();
    s.lines.clear();
    s.polygons.clear();
    s.texts.clear();
    s.icons.clear();
    s.bounds = latlon_range(0, 0, 0, 0);
    if (s.view)
    {
        // The change is reported before the redraw is requested, so that the tiles drawn next no
        // longer show the old items.
        s.view->shape_changed(&s);
        s.view->redraw();
    }
    return true;
}

// Ends a round of additions: it rebuilds the polygon order, recomputes the bounds and hands the
// shape to the view. Polygons added later are not in the order until it is called again.
bool gls_compound::finish(const intrusive_ptr<view3d> &view, bool sort)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    s.polygon_order.clear();
    s.polygon_order.reserve(s.polygons.size());
    // Pointers to the items can be kept because a multimap does not move its elements when others
    // are inserted or erased.
    for (auto &[k, item] : s.polygons)
        s.polygon_order.push_back(&item);
    // The stable sort leaves equal polygons in table order. Without sorting, the table order is
    // used as it is.
    if (sort)
        std::stable_sort(s.polygon_order.begin(), s.polygon_order.end(),
                         [](const compound_polygon_item *a, const compound_polygon_item *b) {
                             // The class bits decide first, lower before higher. Within a class
                             // the polygon with the higher top comes first, so 200 goes before 50.
                             const uint32_t ca = a->flags & cf::kSortClass, cb = b->flags & cf::kSortClass;
                             if (ca != cb)
                                 return ca < cb;
                             return a->top_altitude > b->top_altitude;
                         });
    s.update_bounds();
    // The bounds must be up to date before the shape is given to the view.
    s.set_view(view);
    return true;
}

bool gls_compound::add_polyline(const latlonalt *points, unsigned count, const __gls_compound_line_style &style)
{
    if (!m_impl || points == nullptr || count < 2)
        return false;
    try
    {
        // The copy of the points is made inside the try block, since it can run out of memory
        // before add_line_item is entered.
        return add_line_item(*compound_of(m_impl), latlonalt_line_t(points, points + count), style, true);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
}

bool gls_compound::add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style)
{
    // The size is checked before it is narrowed to unsigned, which would otherwise drop the upper
    // bits and add a shortened line.
    if (points.size() > 0xFFFFFFFFu)
        return false;
    return add_polyline(points.data(), unsigned(points.size()), style);
}

bool gls_compound::add_polyline(const latlon *points, unsigned count, const __gls_compound_line_style &style)
{
    if (!m_impl || points == nullptr || count < 2)
        return false;
    try
    {
        // The last argument says that the altitudes are filled in, so the terrain option of the
        // style is not applied.
        return add_line_item(*compound_of(m_impl), with_zero_altitude(points, count), style, false);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
}

bool gls_compound::add_polyline(const latlon_line_t &points, const __gls_compound_line_style &style)
{
    if (points.size() > 0xFFFFFFFFu)
        return false;
    return add_polyline(points.data(), unsigned(points.size()), style);
}

bool gls_compound::add_polygon(const latlonalt *points, unsigned count, const __gls_compound_fill_style &style)
{
    // A null pointer becomes an empty ring whatever the count, and add_polygon_item then refuses
    // it for having fewer than three points.
    return add_polygon(latlonalt_line_t(points, points + (points != nullptr ? count : 0)),
                       std::list<latlonalt_line_t>(), style);
}

bool gls_compound::add_polygon(const latlonalt_line_t &outer, const __gls_compound_fill_style &style)
{
    return add_polygon(outer, std::list<latlonalt_line_t>(), style);
}

bool gls_compound::add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                               const __gls_compound_fill_style &style)
{
    if (!m_impl)
        return false;
    try
    {
        // Passes a copy, because the ring is cleaned, possibly flattened and turned, and the
        // caller's points must stay as they are.
        return add_polygon_item(*compound_of(m_impl), latlonalt_line_t(outer), holes, style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
}

bool gls_compound::add_polygon(const latlon *points, unsigned count, const __gls_compound_fill_style &style)
{
    if (!m_impl)
        return false;
    try
    {
        // The count is forced to 0 for a null pointer, so the conversion reads nothing and the
        // polygon is refused.
        return add_polygon_item(*compound_of(m_impl), with_zero_altitude(points, points != nullptr ? count : 0),
                                std::list<latlonalt_line_t>(), style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
}

bool gls_compound::add_polygon(const latlon_line_t &outer, const __gls_compound_fill_style &style)
{
    return add_polygon(outer, std::list<latlon_line_t>(), style);
}

bool gls_compound::add_polygon(const latlon_line_t &outer, const std::list<latlon_line_t> &holes,
                               const __gls_compound_fill_style &style)
{
    if (!m_impl)
        return false;
    try
    {
        std::list<latlonalt_line_t> rings;
        // The holes are converted in full, even those too small to use; add_polygon_item sorts
        // them out.
        for (const latlon_line_t &h : holes)
            rings.push_back(with_zero_altitude(h.data(), h.size()));
        return add_polygon_item(*compound_of(m_impl), with_zero_altitude(outer.data(), outer.size()), rings, style);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
}

bool gls_compound::add_text(const latlonalt &location, const wchar_t *text, const __gls_compound_text_style &style)
{
    return add_text(location, point2i{0, 0}, text, style);
}

bool gls_compound::add_text(const latlonalt &location, const wchar_t *text, unsigned length,
                            const __gls_compound_text_style &style)
{
    return add_text(location, point2i{0, 0}, text, length, style);
}

bool gls_compound::add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                            const __gls_compound_text_style &style)
{
    if (!m_impl)
        return false;
    // text_length accepts null, so the refusal of a missing text happens in one place, inside
    // add_text_item.
    return add_text_item(*compound_of(m_impl), location, offset, text, text_length(text), style);
}

bool gls_compound::add_text(const latlonalt &location, const point2i &offset, const wchar_t *text, unsigned length,
                            const __gls_compound_text_style &style)
{
    if (!m_impl)
        return false;
    return add_text_item(*compound_of(m_impl), location, offset, text, length, style);
}

// Follows the same pattern as the other additions: enter an empty item, fill it, and take it out
// again if anything throws. An empty image is refused at the start, before the table is touched.
bool gls_compound::add_icon(const latlonalt &location, const point2i &offset, const image_buffer &image,
                            const __gls_compound_icon_style &style)
{
    if (!m_impl || image.empty())
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    auto it = s.icons.emplace(key_of(style.ident), compound_icon_item{});
    try
    {
        compound_icon_item &item = it->second;
        item.primitive = new image_primitive_impl;
        image_primitive_impl &p = *item.primitive;
        p.picture = image;
        p.offset_x = float(offset.x);
        p.offset_y = float(offset.y);
        // The tint is stored as bytes in the primitive, which is why set_icon_color can later
        // change it in place.
        p.channel_scale[0] = style.color.r;
        p.channel_scale[1] = style.color.g;
        p.channel_scale[2] = style.color.b;
        p.channel_scale[3] = style.color.a;
        // The zoom starts at 1; the scale from the style is kept in the item, where hittest reads
        // it.
        p.zoom_x = 1;
        p.zoom_y = 1;
        p.visible = style.visible;
        // hittest casts the owner back to compound_region_owner without a check, so no other type
        // may be attached to an icon here.
        if (style.lod.impl() != nullptr)
            p.owner = new compound_region_owner(style.lod);
        p.no_occlusion_test = style.skip_occlusion_probe;
        p.scaled_altitude = style.scale_with_exaggeration;
        item.location = latlonalt(latlon(clamped_latitude(location.latitude), location.longitude), location.altitude);
        item.leader_unit.kind = compound_draw_unit::kLine;
        item.leader_unit.shown = style.visible ? 1 : 0;
        item.leader_unit.ident = style.ident;
        item.leader_unit.line = normalised_line(style.line);
        item.scale_x = style.scale_x;
        item.scale_y = style.scale_y;
        const uint32_t mode = mode_bits(style.altitude_mode);
        // kHittable is what lets hittest consider the icon at all; an icon added without it can be
        // seen but not picked.
        item.flags = mode | (style.extrude && mode >= 2 ? cf::kExtrude : 0) | (style.hittable ? cf::kHittable : 0);
    }
    catch (...)
    {
        s.icons.erase(it);
        return false;
    }
    return true;
}

namespace
{
// A removal leaves tiles built from the erased items: the compound is reported changed (no
// redraw), so every tile rebuilds its overlay before it next draws it.
template <class Item> bool remove_items(gls_compound_impl &s, gls_compound_impl::table<Item> &t, const void *ident)
{
    // Takes out every item under the ident in this table. The bounds are not recomputed here;
    // finish and move_point_location do that.
    const size_t erased = t.erase(key_of(ident));
    if (erased == 0)
        return false;
    if (s.view)
        s.view->shape_changed(&s);
    return true;
}
} // namespace

bool gls_compound::remove_polyline(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    return remove_items(s, s.lines, ident);
}

// Needs one step more than the other removals, because polygons are also referred to by the draw
// order.
bool gls_compound::remove_polygon(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    auto [first, last] = s.polygons.equal_range(key_of(ident));
    if (first == last)
        return false;
    // The pointers must leave the draw order before the items are destroyed, or it would keep
    // addresses of freed polygons. The others keep their relative order, so no new sort is needed.
    for (auto it = first; it != last; ++it)
        std::erase(s.polygon_order, &it->second);
    return remove_items(s, s.polygons, ident);
}

bool gls_compound::remove_text(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    return remove_items(s, s.texts, ident);
}

bool gls_compound::remove_icon(const void *ident)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    return remove_items(s, s.icons, ident);
}

// The same ident may be used in several tables at once, and a hit in any of them is enough.
bool gls_compound::exists(const void *ident) const
{
    if (!m_impl)
        return false;
    const gls_compound_impl &s = *compound_of(m_impl);
    const auto k = key_of(ident);
    return s.lines.count(k) != 0 || s.polygons.count(k) != 0 || s.texts.count(k) != 0 || s.icons.count(k) != 0;
}

// Looks at the first item under the ident in each table. A hidden line does not end the search: a
// visible polygon, text or icon with the same ident still gives true. Later items of the same kind
// are not consulted.
bool gls_compound::get_first_item_visible(const void *ident) const
{
    if (!m_impl)
        return false;
    const gls_compound_impl &s = *compound_of(m_impl);
    const auto k = key_of(ident);
    if (auto it = s.lines.find(k); it != s.lines.end() && it->second.line_unit.visible())
        return true;
    if (auto it = s.polygons.find(k); it != s.polygons.end() && it->second.outline_unit.visible())
        return true;
    if (auto it = s.texts.find(k); it != s.texts.end() && it->second.leader_unit.visible())
        return true;
    if (auto it = s.icons.find(k); it != s.icons.end() && it->second.leader_unit.visible())
        return true;
    return false;
}

// Applies to every item under the ident in all four tables. Unlike the style setters, it returns
// true even when nothing matches.
bool gls_compound::set_item_visible(const void *ident, bool visible)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    bool rebuild = false;
    for (auto [it, end] = range_of(s.lines, ident); it != end; ++it)
    {
        set_shown(it->second.line_unit, visible, rebuild);
        // Line and wall share one visibility, so the wall copies the byte just settled and needs
        // no decision of its own. Polygon fills follow their outlines in the same way.
        it->second.wall_unit.shown = it->second.line_unit.shown;
    }
    for (auto [it, end] = range_of(s.polygons, ident); it != end; ++it)
    {
        set_shown(it->second.outline_unit, visible, rebuild);
        it->second.fill_unit.shown = it->second.outline_unit.shown;
    }
    for (auto [it, end] = range_of(s.texts, ident); it != end; ++it)
    {
        set_shown(it->second.leader_unit, visible, rebuild);
        // The primitive has its own flag, which must be kept in step with the leader unit.
        it->second.primitive->visible = it->second.leader_unit.visible();
    }
    for (auto [it, end] = range_of(s.icons, ident); it != end; ++it)
    {
        set_shown(it->second.leader_unit, visible, rebuild);
        it->second.primitive->visible = it->second.leader_unit.visible();
    }
    if (s.view)
    {
        // Tiles are rebuilt only if some unit was hidden when they were built; otherwise a redraw
        // is enough.
        if (rebuild)
            s.view->shape_changed(&s);
        s.view->redraw();
    }
    return true;
}

// Reaches every kind of line in the compound: polylines, polygon outlines and the leader lines of
// texts and icons.
bool gls_compound::set_linestyle(const void *ident, const shape_line_style &style)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    const shape_line_style line = normalised_line(style);
    bool found = false;
    // found is set in the loop's step, so it becomes true once the first item has been handled and
    // stays false for an empty range.
    for (auto [it, end] = range_of(s.lines, ident); it != end; ++it, found = true)
        it->second.line_unit.line = line;
    for (auto [it, end] = range_of(s.polygons, ident); it != end; ++it, found = true)
        it->second.outline_unit.line = line;
    for (auto [it, end] = range_of(s.texts, ident); it != end; ++it, found = true)
        it->second.leader_unit.line = line;
    for (auto [it, end] = range_of(s.icons, ident); it != end; ++it, found = true)
        it->second.leader_unit.line = line;
    if (!found)
        return false;
    if (s.view)
        s.view->redraw();
    return true;
}

// Only lines, through their walls, and polygons have a fill. An ident used just for a text or an
// icon therefore gives false.
bool gls_compound::set_fillstyle(const void *ident, const shape_fill_style &style)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    const shape_fill_style fill = normalised_fill(style);
    bool found = false;
    for (auto [it, end] = range_of(s.lines, ident); it != end; ++it, found = true)
        it->second.wall_unit.fill = fill;
    for (auto [it, end] = range_of(s.polygons, ident); it != end; ++it, found = true)
        it->second.fill_unit.fill = fill;
    if (!found)
        return false;
    if (s.view)
        s.view->redraw();
    return true;
}

bool gls_compound::set_text_color(const void *ident, const color_4<unsigned char> &text,
                                  const color_4<unsigned char> &halo)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    bool found = false;
    for (auto [it, end] = range_of(s.texts, ident); it != end; ++it, found = true)
    {
        compound_text_item &item = it->second;
        item.color = text;
        item.halo_color = halo;
        // The colour is held twice, in the item and in the primitive's material, and both must
        // change together.
        material_state &m = *item.primitive->material;
        for (int k = 0; k < 4; ++k)
            m.color[k] = float((&text.r)[k]) / 255.0f;
        m.mask |= kMaterialColor;
        // The material's content has changed, so it gets a new serial number.
        m.serial = next_serial_id();
    }
    if (!found)
        return false;
    if (s.view)
    {
        // A text colour change is reported as a change of the shape, whereas set_icon_color asks
        // for a redraw alone.
        s.view->shape_changed(&s);
        s.view->redraw();
    }
    return true;
}

bool gls_compound::set_icon_color(const void *ident, const color_4<unsigned char> &tint)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    bool found = false;
    for (auto [it, end] = range_of(s.icons, ident); it != end; ++it, found = true)
    {
        // Writes straight into the primitive, so its picture and placement stay untouched.
        uint8_t *c = it->second.primitive->channel_scale;
        c[0] = tint.r;
        c[1] = tint.g;
        c[2] = tint.b;
        c[3] = tint.a;
    }
    if (!found)
        return false;
    if (s.view)
        s.view->redraw();
    return true;
}

bool gls_compound::set_polygon_floating_ratio(double ratio)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    // An unchanged ratio ends here and costs no rebuild.
    if (s.polygon_floating_ratio == ratio)
        return true;
    s.polygon_floating_ratio = ratio;
    // The ratio concerns polygons, so without any it is just stored for those added later.
    if (!s.polygons.empty())
        s.changed();
    return true;
}

// Moves every icon and text under the ident to the same place and gives them a new altitude mode.
// Tiles around the old and the new location are invalidated, and not the whole compound.
bool gls_compound::move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode)
{
    if (!m_impl)
        return false;
    gls_compound_impl &s = *compound_of(m_impl);
    // Stopped short of the pole like the add operations: at pi/2 the item would lie in no tile.
    const latlonalt target(latlon(clamped_latitude(location.latitude), location.longitude), location.altitude);
    bool moved = false;
    latlon_range r{0, 0, 0, 0};
    const auto move = [&](latlonalt &at, uint32_t &flags) {
        if (s.view)
        {
            // Must run before the location is overwritten, as the old place has to be drawn again
            // without the item.
            point_range(r, at);
            s.view->invalidate_draped_range(r);
        }
        at = target;
        // Only the mode bits are replaced; the item's other flags stay.
        flags = (flags & ~cf::kModeMask) | mode_bits(mode);
        moved = true;
    };
    for (auto [it, end] = range_of(s.icons, ident); it != end; ++it)
        move(it->second.location, it->second.flags);
    for (auto [it, end] = range_of(s.texts, ident); it != end; ++it)
        move(it->second.location, it->second.flags);
    if (!moved)
        return false;
    if (s.view)
    {
        // All moved items share one target, so a single invalidation covers them.
        point_range(r, target);
        s.view->invalidate_draped_range(r);
    }
    s.update_bounds();
    if (s.view)
        s.view->redraw();
    return true;
}

uint64_t gls_compound::polyline_count() const
{
    return m_impl ? compound_of(m_impl)->lines.size() : 0;
}
uint64_t gls_compound::polygon_count() const
{
    return m_impl ? compound_of(m_impl)->polygons.size() : 0;
}
uint64_t gls_compound::text_count() const
{
    return m_impl ? compound_of(m_impl)->texts.size() : 0;
}
uint64_t gls_compound::icon_count() const
{
    return m_impl ? compound_of(m_impl)->icons.size() : 0;
}

// Takes the detour over a temporary polyline with the item's style and points, and lets that build
// the highlight. Only the first line under the ident is used, and the compound must already have a
// view. Every failure gives an empty handle.
gls_polyline gls_compound::create_highlight_polyline(const void *ident, const color_4<unsigned char> &colour,
                                                     int width) const
{
    if (!m_impl)
        return gls_polyline();
    const gls_compound_impl &s = *compound_of(m_impl);
    const auto it = s.lines.find(key_of(ident));
    if (it == s.lines.end() || !s.view || it->second.points.empty())
        return gls_polyline();
    const compound_line_item &item = it->second;
    gls_polyline line;
    if (!line.create(false, gls_render_order_default))
        return gls_polyline();
    const shape_line_style &style = item.line_unit.line;
    line.set_color(color_4<float>{style.colour.r / 255.0f, style.colour.g / 255.0f, style.colour.b / 255.0f,
                                  style.colour.a / 255.0f});
    line.set_width(int32_t(style.width));
    line.set_stipple(line_stipple(style));
    latlon_line_t points;
    try
    {
        // Copying into a list of latlon drops the altitudes, so the highlight follows the line's
        // ground track.
        points.assign(item.points.begin(), item.points.end());
    }
    catch (const std::bad_alloc &)
    {
        return gls_polyline();
    }
    if (!line.set_line(s.view, points))
        return gls_polyline();
    return line.create_highlight(colour, width, false);
}

// Works like the polyline version, with a temporary polygon as the source. The copy holds the
// outer ring alone, without holes or altitudes.
gls_polygon gls_compound::create_highlight_polygon(const void *ident, const color_4<unsigned char> &colour,
                                                   int width) const
{
    if (!m_impl)
        return gls_polygon();
    const gls_compound_impl &s = *compound_of(m_impl);
    const auto it = s.polygons.find(key_of(ident));
    if (it == s.polygons.end() || !s.view || it->second.outer.empty() || it->second.outer.size() > 0xFFFFFFFFu)
        return gls_polygon();
    const compound_polygon_item &item = it->second;
    gls_polygon polygon;
    if (!polygon.create(false))
        return gls_polygon();
    polygon.set_linestyle(item.outline_unit.line);
    polygon.set_fillstyle(item.fill_unit.fill);
    latlon_line_t ring;
    try
    {
        ring.assign(item.outer.begin(), item.outer.end());
    }
    catch (const std::bad_alloc &)
    {
        return gls_polygon();
    }
    if (!polygon.set_points(s.view, ring))
        return gls_polygon();
    return polygon.create_highlight(colour, width, false);
}

// Picks icons only and collects the idents of all that lie under the point, not just the nearest.
// result is emptied first, so it holds nothing old when the call fails early.
bool gls_compound::hittest(const gls_hittest_info &info, ident_set &result) const
{
    result.clear();
    if (!m_impl)
        return false;
    const gls_compound_impl &s = *compound_of(m_impl);
    if (!s.view)
        return false;
    // Pane -2 stands for the active pane. After that replacement only 0 to 4 are accepted.
    const int pane = info.pane == -2 ? s.view->get_active_pane() : info.pane;
    if (pane < 0 || pane > 4)
        return false;
    const double factor = s.floating_ratio + 1;
    const platform::POINT at{info.window_point.x, info.window_point.y};
    for (const auto &[k, item] : s.icons)
    {
        const image_primitive_impl &p = *item.primitive;
        // Written as a negated comparison, the scale test also turns away NaN, which would fail a
        // plain test for zero or less.
        if (!item.leader_unit.visible() || (item.flags & cf::kHittable) == 0 || !(item.scale_x > 0) ||
            !(item.scale_y > 0) || p.picture.empty())
            continue;
        // An icon keeps its region with its primitive.
        if (const auto *owner = static_cast<const compound_region_owner *>(p.owner.get());
            owner != nullptr && !owner->shown_in(pane))
            continue;
        const BITMAPINFOHEADER *bi = p.picture.bi();
        // Sizes are rounded to the nearest pixel: 33 pixels at a scale of 0.5 give 16.5 + 0.5 =
        // 17. A bitmap header may hold a negative height for rows stored from the top down, so its
        // absolute value is used.
        const platform::RECT rect{0, 0, int32_t(std::trunc(double(bi->biWidth) * item.scale_x + 0.5)),
                                  int32_t(std::trunc(double(std::abs(bi->biHeight)) * item.scale_y + 0.5))};
        // The box the picture is drawn in: its offset from the anchor rounded to the nearest pixel
        // (a hot spot makes the offset negative, and truncation would move the box a pixel off the
        // picture), and one pixel right and down against the view's anchored rectangle, which
        // starts a pixel left of and above the anchor. Without that the pixel at the anchor, the
        // pin's tip, lies outside the box.
        const platform::POINT offset{int32_t(std::floor(double(p.offset_x) * item.scale_x + 0.5)) + 1,
                                     int32_t(std::floor(double(p.offset_y) * item.scale_y + 0.5)) - 1};
        // Mode 3 takes the stored location as it is. The others are placed on the terrain, with
        // the altitude added in mode 2 and ignored in modes 0 and 1.
        const uint32_t mode = item.flags & cf::kModeMask;
        bool hit;
        if (mode == 3)
            hit = s.view->hit_anchor_rect(at, item.location, factor, rect, offset, pane);
        else
            hit = s.view->hit_anchor_rect_on_terrain(at, item.location, mode == 2 ? item.location.altitude : 0.0,
                                                     factor, rect, offset, pane);
        // The result is a set, so several icons that share an ident are reported once.
        if (hit)
            result.insert(item.leader_unit.ident);
    }
    return !result.empty();
}

bool gls_compound::get_text_extent(size2i &out, const wchar_t *text, font_type type, bool vertical) const
{
    if (!m_impl)
        return false;
    const gls_compound_impl &s = *compound_of(m_impl);
    // The fonts belong to the view's implementation, so this works only after finish has given the
    // compound a view. The cast gives null for a missing view as well, and one test covers both
    // cases.
    auto *view = dynamic_cast<glview_impl *>(s.view.get());
    if (view == nullptr || uint32_t(type) > 9)
        return false;
    view_resources &r = view->resources;
    const font_row &row = r.fonts[type];
    // The lowest bit of current_set picks one of two font sets, so the index cannot leave that
    // pair.
    glfont_impl *font = (vertical ? row.vertical : row.horizontal).sets[r.current_set & 1].get();
    if (font == nullptr)
        return false;
    // Null is measured as an empty string, in agreement with the length 0 from text_length.
    out = font->get_extent(text != nullptr ? text : L"", text_length(text));
    return true;
}
} // namespace ORVA
