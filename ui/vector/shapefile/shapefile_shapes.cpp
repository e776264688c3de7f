// Building the Shape's drawing: each object converted to GRS80 and added, with its value style or
// the default one, to the compound shape (on the terrain), the compound point set or the 3-D
// polyline shape; and the range the view moves to.
#include <orva/ui/shapefile/shapefile.h>

#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polygon.h>
#include <orva/scene/gls_polyline.h>
#include <orva/scene/view3d.h>

#include <platform/codepage.h>

#include <cmath>

namespace ORVA::SHP
{
namespace
{
// 15 seconds of arc, around a range of a single point.
constexpr double kShpSinglePointMargin = 7.27220521664304e-5;
// Polygons on the terrain float by the compound shape's own default share of the lift.
constexpr double kShpPolygonFloatingRatio = 0.95;

// An empty range is one whose south exceeds its north, such as the (0, 0, -1, -1) that clear and
// look_range start from.
void shp_widen(latlon_range &range, const latlon_range &other)
{
    // An empty range has nothing to add, and merging its corners would pull in positions that no
    // object has.
    if (other.south > other.north)
        return;
    // The first real range replaces the empty one instead of being merged, so the placeholder
    // corners 0 and -1 never count as positions.
    if (range.south > range.north)
        range = other;
    else
        range |= other;
}

void shp_widen(latlon_range &range, const latlon &point)
{
    // A point becomes a range with equal south and north, which does not count as empty and so
    // passes the test above.
    shp_widen(range, latlon_range(point.latitude, point.longitude, point.latitude, point.longitude));
}

// The shoelace formula: for three neighbours a, b, c it sums (a.x - c.x) * b.y and halves the
// absolute value, so the direction of the ring does not matter. The closed unit square (0,0),
// (0,1), (1,1), (1,0), (0,0) sums to -2 and gives 1.
template <class Point> double shp_ring_area(const std::vector<Point> &ring)
{
    const size_t n = ring.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Adding n before subtracting keeps the unsigned index from wrapping at the start: with n
        // = 5 and i = 0 this picks point 3, then point 4. The wrap-around also closes a ring whose
        // last point does not repeat the first.
        const Point &a = ring[(i + n - 2) % n];
        const Point &b = ring[(i + n - 1) % n];
        const Point &c = ring[i];
        sum += (a.x - c.x) * b.y;
    }
    return std::fabs(sum) / 2;
}

// Describes an open line with neither outline nor fill. Any non-zero fit mode gives altitude mode
// 0, and a fit mode of zero gives 1.
__gls_compound_line_style shp_line_record(const CShapeParams &params, const ValueStyle &style, bool visible)
{
    __gls_compound_line_style record{};
    record.line = style.line_style;
    record.fill = style.fill_style;
    record.altitude_mode = params.fit_mode != 0 ? 0 : 1;
    record.ident = style.ident;
    record.closed = false;
    record.simplify = true;
    record.extrude = false;
    record.visible = visible;
    record.outline = false;
    record.filled = false;
    return record;
}

// The polygon counterpart of shp_line_record, with the same altitude rule. It asks for outline and
// fill even when the style's fill is fully transparent; the style itself travels in the record.
__gls_compound_fill_style shp_fill_record(const CShapeParams &params, const ValueStyle &style, bool visible)
{
    __gls_compound_fill_style record{};
    record.line = style.line_style;
    record.fill = style.fill_style;
    record.altitude_mode = params.fit_mode != 0 ? 0 : 1;
    record.ident = style.ident;
    record.simplify = true;
    record.extrude = false;
    record.visible = visible;
    record.outline = true;
    record.filled = true;
    record.blend = false;
    return record;
}
// The pick lies within the tolerance of the line (bounds first, then the distance).
bool shp_near_line(const latlon_line_bounds &line, const gls_hittest_info &info, bool closed)
{
    // The bounds are tested with the tolerance added, so a pick just outside the line's box can
    // still hit, while distant lines skip the costlier distance.
    if (!line.bounds().contains(info.position, info.tolerance))
        return false;
    latlon_position pos;
    const double d = line.distance(info.position, pos, closed);
    // A negative distance counts as no hit, and a distance equal to the tolerance is already too
    // far.
    return d >= 0 && d < info.tolerance;
}

bool shp_inside_ring(const latlon_line_bounds &ring, const latlon &point)
{
    // The bounds test comes first because it is cheap and spares most rings the walk over their
    // points.
    return ring.bounds().contains(point) && ring.contains(point);
}

color_4<float> shp_colour_of(const color_4<unsigned char> &c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
} // namespace

// Finds the ring with the largest area and returns its position in the list, or -1 when no ring
// has enough points. The strict comparison lets the first of several equal rings win.
template <class Point> int outer_ring_index(const std::list<std::vector<Point>> &rings)
{
    int best = -1;
    // Starting below zero lets a ring of zero area still be chosen when there is nothing larger.
    double best_area = -1;
    int i = 0;
    for (const std::vector<Point> &ring : rings)
    {
        // A closed ring repeats its first point at the end, so a triangle, the smallest ring with
        // an area, takes four points.
        if (ring.size() >= 4)
        {
            const double area = shp_ring_area(ring);
            if (area > best_area)
            {
                best = i;
                best_area = area;
            }
        }
        // Rings that are too short are counted as well, because the create_shape methods compare
        // this index with their own count over the full list.
        ++i;
    }
    return best;
}
// The template's body is in this source file, so both point types are instantiated here for
// callers in other files to link against.
template int outer_ring_index(const std::list<std::vector<point_2<double>>> &);
template int outer_ring_index(const std::list<std::vector<point_3<double>>> &);

// --- Lines with bounds --------------------------------------------------------------------------------

void latlon_line_bounds::set_line(const CShapeParams &params, const std::vector<point_2<double>> &points)
{
    // Emptying the points and the bounds first lets one object be filled again without keeping
    // positions from the previous line.
    clear();
    reserve(points.size());
    for (const point_2<double> &p : points)
    {
        // The bounds are built from converted positions, not from file coordinates, so they can be
        // compared directly with a pick position or a view range.
        const latlon q = params.converter(p);
        push_back(q);
        shp_widen(m_bounds, q);
    }
}

void latlon_line_bounds::clear()
{
    latlon_line_t::clear();
    // The bounds must be emptied along with the points; otherwise the next set_line would widen
    // the old range.
    m_bounds = latlon_range(0, 0, -1, -1);
}

void latlonalt_line_bounds::set_line(const CShapeParams &params, const std::vector<point_3<double>> &points)
{
    clear();
    reserve(points.size());
    for (const point_3<double> &p : points)
    {
        const latlon q = params.converter(point_2<double>{p.x, p.y});
        // Only x and y go through the converter; the height is taken over as it was read.
        push_back(latlonalt(q.latitude, q.longitude, p.z));
        shp_widen(m_bounds, q);
    }
}

void latlonalt_line_bounds::clear()
{
    latlonalt_line_t::clear();
    m_bounds = latlon_range(0, 0, -1, -1);
}

void latlonalt_line_bounds::reverse()
{
    // The bounds need no update, since the same points remain in another order.
    std::reverse(begin(), end());
}

// --- Styles while building ------------------------------------------------------------------------------

const ValueStyle &CShapeParams::find_style(const Object &object) const
{
    // The offset and the table are set together by init; without them the default style applies.
    // The returned reference points into the table or into these parameters, so it must not
    // outlive either.
    if (attribute_offset >= 0 && value_styles != nullptr)
    {
        // The key is the object's trimmed attribute text. An object without table data yields an
        // empty text and falls back to the default style unless the table has an entry for that.
        const auto it = value_styles->find(object.text_at(attribute_offset));
        if (it != value_styles->end())
            return it->second;
    }
    return default_style;
}

// Fills in only the styles, the fit mode and the attribute lookup. The converter, the sinks and
// the view are left to the caller, since create_shape and highlight need different ones.
void Shape::init(CShapeParams &params) const
{
    params.default_style.line_style = *m_line_style;
    params.default_style.fill_style = *m_fill_style;
    params.default_style.point_color = *m_point_color;
    params.default_style.point_frame_color = m_point_frame_color;
    params.default_style.marker_type = m_point_marker_type;
    params.default_style.marker_size = m_point_marker_size;
    params.default_style.ident = nullptr;
    params.fit_mode = m_fit_mode;
    params.value_styles = nullptr;
    params.attribute_offset = -1;
    std::string name;
    // Field names are kept as the bytes of the table, so the wide attribute name is encoded in the
    // table's code page before it is compared with them.
    platform::append_encoded(m_code_page,
                             std::wstring_view(m_particular_attribute_name.GetString(),
                                               static_cast<size_t>(m_particular_attribute_name.GetLength())),
                             name);
    const int field = find_field_desc(name.c_str());
    const auto section = m_value_styles.find(m_particular_attribute_name);
    // Value styles apply only if the table has the field and styles are stored under that
    // attribute name. If either is absent, the offset stays -1 and find_style gives the default.
    if (field >= 0 && section != m_value_styles.end())
    {
        // This borrows from m_value_styles, so the parameters must not be used after that map has
        // changed.
        params.value_styles = &section->second;
        params.attribute_offset = m_fields[static_cast<size_t>(field)].text_offset;
    }
}

// --- Objects ---------------------------------------------------------------------------------------------

void CPoint::create_shape(CShapeParams &params)
{
    ValueStyle style = params.find_style(*this);
    m_ident = style.ident;
    // The converted position is kept because bounds, hit tests and highlights work from it, not
    // from the file's coordinates.
    m_position = params.converter(m_point);
    m_marker_size = style.marker_size;
    __gls_compound_point_style record;
    record.ident = style.ident;
    // A colour set on the point itself takes precedence over the one from its style.
    record.fill_color = m_has_color ? m_color : style.point_color;
    record.outline_color = style.point_frame_color;
    record.marker_type = style.marker_type;
    record.size = style.marker_size;
    record.text_color = record.fill_color;
    record.back_color = record.fill_color;
    record.font = 2;
    record.visible = m_visible;
    params.points->add(m_position, record);
}

void CPoint::update_bounds(latlon_range &range) const
{
    shp_widen(range, m_position);
}

bool CPoint::hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &view) const
{
    point2i at{0, 0};
    bool front = true;
    if (!m_visible || !view || !view->project_point(m_position, &at, info.pane, &front))
        return false;
    // Both edges are included: a marker of size 8 is hit from 4 pixels left of its centre to 4
    // pixels right, 9 pixels in all.
    const int half = m_marker_size / 2;
    return info.window_point.x >= at.x - half && info.window_point.x <= at.x + half &&
           info.window_point.y >= at.y - half && info.window_point.y <= at.y + half;
}

void CPoint::highlight(std::multimap<long, glshape> &highlights, long index,
                       const color_4<unsigned char> &colour, int width, CShapeParams &params) const
{
    highlights.emplace(index,
                       gls_point::create_highlight(params.view, m_position, m_marker_size, colour, width));
}

void CPolyLine::create_shape(CShapeParams &params)
{
    const ValueStyle &style = params.find_style(*this);
    m_ident = style.ident;
    // The lines are rebuilt on each call, so drawing again after a style change does not leave
    // duplicates behind.
    m_lines.clear();
    const __gls_compound_line_style record = shp_line_record(params, style, m_visible);
    for (const std::vector<point_2<double>> &part : m_parts)
    {
        // A part with fewer than two points has no segment to draw. It gets no entry in m_lines
        // either, so hit tests, bounds and highlights pass over it too.
        if (part.size() < 2)
            continue;
        m_lines.emplace_back();
        m_lines.back().set_line(params, part);
        params.shape->add_polyline(static_cast<const latlon_line_t &>(m_lines.back()), record);
    }
}

void CPolyLine::update_bounds(latlon_range &range) const
{
    for (const latlon_line_bounds &line : m_lines)
        shp_widen(range, line.bounds());
}

bool CPolyLine::hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &) const
{
    if (!m_visible)
        return false;
    for (const latlon_line_bounds &line : m_lines)
        if (shp_near_line(line, info, false))
            return true;
    return false;
}

void CPolyLine::highlight(std::multimap<long, glshape> &highlights, long index,
                          const color_4<unsigned char> &colour, int width, CShapeParams &params) const
{
    const ValueStyle &style = params.find_style(*this);
    for (const latlon_line_bounds &line : m_lines)
    {
        gls_polyline shape;
        shape.create(false, gls_render_order_default);
        shape.set_line(params.view, line);
        shape.set_color(shp_colour_of(colour));
        // The highlight's width is added to the line's own, so it shows on both sides of it: a
        // width of 2 over a line of 3 gives 5.
        shape.set_width(width + style.line_style.width);
        shape.set_simplify(true);
        // Each part adds its own entry under the same index, which is why the container is a
        // multimap.
        highlights.emplace(index, shape);
    }
}

void CPolyLineZ::create_shape(CShapeParams &params)
{
    const ValueStyle &style = params.find_style(*this);
    m_ident = style.ident;
    m_lines.clear();
    m_has_heights = false;
    // The choice is made for the whole object: one non-zero height in a drawable part sends all
    // its parts to the 3-D sink. Parts with heights (0, 0) and (0, 5) both go there, while an
    // object with zero heights throughout is drawn on the terrain like a flat line.
    for (const std::vector<point_3<double>> &part : m_parts)
        if (part.size() >= 2)
            for (const point_3<double> &p : part)
                if (!(p.z == 0))
                    m_has_heights = true;
    const __gls_compound_line_style record = shp_line_record(params, style, m_visible);
    for (const std::vector<point_3<double>> &part : m_parts)
    {
        if (part.size() < 2)
            continue;
        m_lines.emplace_back();
        m_lines.back().set_line(params, part);
        const latlonalt_line_t &line = m_lines.back();
        if (m_has_heights)
            params.lines3d->add_polyline(line, record);
        else
            params.shape->add_polyline(line, record);
    }
}

void CPolyLineZ::update_bounds(latlon_range &range) const
{
    for (const latlonalt_line_bounds &line : m_lines)
        shp_widen(range, line.bounds());
}

void CPolygon::create_shape(CShapeParams &params)
{
    const ValueStyle &style = params.find_style(*this);
    m_ident = style.ident;
    // Clearing comes before the early return, so a polygon without a usable ring ends up with an
    // empty outer ring, which the other methods take as nothing to draw, pick or highlight.
    m_outer.clear();
    m_holes.clear();
    const int outer = outer_ring_index(m_rings);
    if (outer < 0)
        return;
    // Decides how hittest behaves: with a fill the whole interior can be picked, without a visible
    // fill only the edges.
    m_filled = !(style.fill_style.kind == 41 || style.fill_style.colour.a == 0);
    std::list<latlon_line_t> holes;
    int i = 0;
    for (const std::vector<point_2<double>> &ring : m_rings)
    {
        if (i == outer)
            m_outer.set_line(params, ring);
        else if (ring.size() >= 4)
        {
            m_holes.emplace_back();
            m_holes.back().set_line(params, ring);
            // The sink receives plain copies, while m_holes keeps the versions with bounds for
            // later hit tests.
            holes.push_back(m_holes.back());
        }
        ++i;
    }
    params.shape->add_polygon(static_cast<const latlon_line_t &>(m_outer), holes,
                              shp_fill_record(params, style, m_visible));
}

void CPolygon::update_bounds(latlon_range &range) const
{
    if (m_outer.empty())
        return;
    shp_widen(range, m_outer.bounds());
    for (const latlon_line_bounds &hole : m_holes)
        shp_widen(range, hole.bounds());
}

bool CPolygon::hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &) const
{
    if (!m_visible || m_outer.empty())
        return false;
    if (m_filled)
    {
        if (!shp_inside_ring(m_outer, info.position))
            return false;
        // A pick inside a hole misses this polygon, so an object lying in the hole can still be
        // found.
        for (const latlon_line_bounds &hole : m_holes)
            if (shp_inside_ring(hole, info.position))
                return false;
        return true;
    }
    // The rings are tested as closed lines, so the segment from the last point back to the first
    // counts too.
    if (shp_near_line(m_outer, info, true))
        return true;
    for (const latlon_line_bounds &hole : m_holes)
        if (shp_near_line(hole, info, true))
            return true;
    return false;
}

void CPolygon::highlight(std::multimap<long, glshape> &highlights, long index,
                         const color_4<unsigned char> &colour, int width, CShapeParams &params) const
{
    if (m_outer.empty())
        return;
    const ValueStyle &style = params.find_style(*this);
    gls_polygon shape;
    shape.create(false);
    shape.set_points(params.view, m_outer);
    shape.set_linestyle(shape_line_style{0, width + style.line_style.width, colour});
    // The fill has zero alpha, so the highlight shows as an outline around the outer ring and
    // leaves the interior visible.
    shape.set_fillstyle(shape_fill_style{1, 0, {0, 0, 0, 0}});
    highlights.emplace(index, shape);
}

void CPolygonZ::create_shape(CShapeParams &params)
{
    const ValueStyle &style = params.find_style(*this);
    m_ident = style.ident;
    m_outer.clear();
    m_holes.clear();
    const int outer = outer_ring_index(m_rings);
    if (outer < 0)
        return;
    std::list<latlonalt_line_t> holes;
    int i = 0;
    for (const std::vector<point_3<double>> &ring : m_rings)
    {
        if (i == outer)
        {
            m_outer.set_line(params, ring);
            // The direction is checked after conversion and made uniform: -1 for the outer ring
            // and 1 for the holes, whatever order the file used. The sink thus gets holes that run
            // opposite to the ring around them.
            if (m_outer.orientation() != -1)
                m_outer.reverse();
        }
        else if (ring.size() >= 4)
        {
            m_holes.emplace_back();
            m_holes.back().set_line(params, ring);
            if (m_holes.back().orientation() != 1)
                m_holes.back().reverse();
            // The copy must be taken after the reversal, or the sink would receive the hole in the
            // file's direction.
            holes.push_back(m_holes.back());
        }
        ++i;
    }
    params.lines3d->add_polygon(static_cast<const latlonalt_line_t &>(m_outer), holes,
                                shp_fill_record(params, style, m_visible));
}

void CPolygonZ::update_bounds(latlon_range &range) const
{
    if (m_outer.empty())
        return;
    shp_widen(range, m_outer.bounds());
    for (const latlonalt_line_bounds &hole : m_holes)
        shp_widen(range, hole.bounds());
}

// --- The Shape -----------------------------------------------------------------------------------------

void Shape::create_shape(const intrusive_ptr<view3d> &view)
{
    // The sinks start afresh: the previous drawing goes.
    CShapeParams params;
    // The parameters only borrow the sinks, which stay owned by the Shape. All three must be
    // present, because they are used here without a test.
    params.shape = m_shape.get();
    params.points = m_points.get();
    params.lines3d = m_lines3d.get();
    params.shape->create(gls_render_order_default, kShpPolygonFloatingRatio);
    params.points->create(glsRenderOrder(2));
    params.lines3d->create();
    params.converter = CCSToGRSConverter(m_cs, true);
    init(params);
    // Objects are added between the create and finish calls of the sinks. Each one also stores its
    // converted geometry here, which hit tests, bounds and highlights read later.
    for (const intrusive_ptr<Object> &object : m_objects)
        object->create_shape(params);
    params.shape->finish(view, false);
    params.points->finish(view);
    params.lines3d->finish(view);
}

void Shape::set_shape_sinks(std::unique_ptr<vector_shape_sink> shape,
                            std::unique_ptr<point_marker_sink> points,
                            std::unique_ptr<polylines3d_sink> lines3d)
{
    // Taking over new sinks destroys the previous ones; create_shape has to run again to fill the
    // new ones.
    m_shape = std::move(shape);
    m_points = std::move(points);
    m_lines3d = std::move(lines3d);
}

long Shape::hittest(const intrusive_ptr<view3d> &view, const gls_hittest_info &info) const
{
    if (!m_visible)
        return -1;
    // Where objects overlap, the one loaded first wins. The returned index is the one highlight
    // expects.
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]->hittest(info, view))
            return static_cast<long>(i);
    return -1;
}

bool Shape::highlight(const intrusive_ptr<view3d> &view, long index, bool on,
                      const color_4<unsigned char> &colour, int width)
{
    if (index < 0 || static_cast<size_t>(index) >= m_objects.size())
        return false;
    // Erasing by key removes all entries of the object, however many parts were highlighted.
    if (!on)
        m_highlights.erase(index);
    else if (!is_highlighted(index))
    {
        // The sinks stay unset because highlights are shapes of their own. An object already
        // highlighted is left alone, so a new colour or width takes effect only after switching it
        // off first.
        CShapeParams params;
        params.converter = CCSToGRSConverter(m_cs, true);
        params.view = view;
        init(params);
        m_objects[static_cast<size_t>(index)]->highlight(m_highlights, index, colour, width, params);
    }
    return true;
}

CORVATreeItem Shape::refresh_tree(const CORVATreeItem &parent) const
{
    CTreeCtrl *tree = parent.Tree();
    // Redrawing is suspended while the items are inserted and switched on again below, even when
    // the insertion fails.
    if (tree != nullptr)
        tree->SendMessage(platform::WM_SETREDRAW, 0);
    // The tree's handlers may ask the item while it is inserted: the Shape stays alive meanwhile.
    const intrusive_ptr<Shape> hold(const_cast<Shape *>(this));
    const pathname name = m_filename->filename().basename();
    const CORVATreeItem item = parent.InsertItem(name.c_str(), hold.get());
    if (item.IsItem())
    {
        for (const intrusive_ptr<CORVAShapeLegendImpl> &legend : m_legends)
            item.InsertItem(legend->Name().GetString(), legend.get());
        item.Expand();
    }
    if (tree != nullptr)
        tree->SendMessage(platform::WM_SETREDRAW, 1);
    return item;
}

bool Shape::look_range(latlon_range &range) const
{
    // Starts from the empty range, so that the first object with a position replaces it.
    range = latlon_range(0, 0, -1, -1);
    for (const intrusive_ptr<Object> &object : m_objects)
        object->update_bounds(range);
    // Still empty means that no object contributed a position, as with an empty file or polygons
    // without a usable ring.
    if (range.south > range.north)
        return false;
    // Only a range that is a single position is enlarged, as it would give the view no extent to
    // fit. A line running exactly north to south has a height and stays as it is.
    if (range.south == range.north && range.west == range.east)
        range.inflate(kShpSinglePointMargin, kShpSinglePointMargin);
    return true;
}

bool Shape::lookat(const intrusive_ptr<view3d> &view, bool animation) const
{
    latlon_range range;
    if (!look_range(range) || !view)
        return false;
    return view->look_at_range(range, 1.0, animation, true, -2);
}
} // namespace ORVA::SHP
