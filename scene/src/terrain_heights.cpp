// The height services of the elevation surface: grid samples, the interpolated height of the drawn
// triangles, conservative heights, the heights along a segment wherever the drawn surface bends,
// and the draped line strips built from them.
//
// Every conversion of a position to a cell or line index is clamped in double before it becomes an
// integer (a NaN takes the lower bound), so positions from shape data never read outside the grid.
#include <orva/scene/terrain_surface.h>

#include <orva/scene/view_geometry.h>

#include "terrain_math.h"

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
// An angle in radians: touches_pole compares it with the gap between a tile's north or south edge
// and the pole.
constexpr double kPoleMargin = 0.0017453292519943296;

// A sample's height with no data (or a NaN) read as 0.
double height_of(double e)
{
    // The NaN needs its own test, because a NaN compares unequal to dem_no_data and would
    // otherwise spread through every sum it enters.
    return (e == dem_no_data || std::isnan(e)) ? 0.0 : e;
}

// trunc(t) clamped to [0, n].
int32_t clamped_index(double t, int32_t n)
{
    // Written as a negated comparison so that a NaN, which fails t > 0, returns here and never
    // reaches the integer cast, where its result would be undefined. With n = 5, t = 2.9 gives 2,
    // t = -1 gives 0 and t = 7 gives 5.
    if (!(t > 0))
        return 0;
    if (t >= n)
        return n;
    return static_cast<int32_t>(t);
}

// The first grid line at or after t (in lines from the grid's first line), at least 0; a value
// beyond n + 1 is cut to n + 1, so the loops over lines stay inside the grid.
int32_t first_line(double t, int32_t n)
{
    // With n = 5, t = 2.3 gives 3, t = -0.5 gives 0 and t = 9 gives 6. The 6 lies past anything
    // last_line can return, so a loop from first_line to last_line then runs zero times.
    if (!(t > 0))
        return 0;
    if (t > n + 1)
        return n + 1;
    return static_cast<int32_t>(std::ceil(t));
}

// The last grid line at or before t, at most n; -1 when t lies before line 0.
int32_t last_line(double t, int32_t n)
{
    if (!(t >= 0))
        return -1;
    if (t >= n)
        return n;
    return static_cast<int32_t>(std::floor(t));
}

// What the samplers read of a DEM.
struct grid_view
{
    // The view keeps a reference to the DEM, so it must not outlive it; the header and the
    // spacings are copied once for the loops.
    explicit grid_view(const dem_data &d)
        : dem(d), header(d.cheader()), cols(header.width), rows(header.height), gridw(d.gridw()), gridh(d.gridh()),
          igridw(d.igridw()), igridh(d.igridh())
    {
    }
    double sample(int32_t column, int32_t row) const { return height_of(dem.elevation(column, row)); }
    double raw(int32_t column, int32_t row) const { return dem.elevation(column, row); }
    // Cell 0 starts at the west edge, but its corners are sample columns 1 and 2, because the grid
    // carries one extra ring of samples around the tile. The limit cols - 3 therefore keeps index
    // + 2 at cols - 1, the last column.
    int32_t cell_x(double lon) const { return clamped_index((lon - header.west) * igridw, cols - 3); }
    int32_t cell_y(double lat) const { return clamped_index((lat - header.south) * igridh, rows - 3); }

    const dem_data &dem;
    dem_header header;
    int32_t cols, rows;
    double gridw, gridh, igridw, igridh;
};

// Finds the cell, then the triangle of that cell that holds p, and adds two weighted height
// differences to the corner a at the triangle's right angle. A position outside the tile uses the
// nearest border cell, and its plane is continued outward because fx and fy are not clamped.
double interpolate(const grid_view &g, const latlon &p, double offset)
{
    const double u = p.longitude - g.header.west, v = p.latitude - g.header.south;
    const int32_t cx = clamped_index(u * g.igridw, g.cols - 3);
    const int32_t cy = clamped_index(v * g.igridh, g.rows - 3);
    const double fx = (u - cx * g.gridw) * g.igridw;
    const double fy = (v - cy * g.gridh) * g.igridh;
    double a, b, e, du, dv;
    // The cell is split along its south-west to north-east diagonal, and this branch is the
    // south-east triangle. With south-east 10, south-west 20, north-east 30, fx = 0.75 and fy =
    // 0.25 the height is 10 + 10 * 0.25 + 20 * 0.25 = 17.5. On the diagonal both branches give the
    // same value, so there is no step.
    if (fx >= fy)
    {
        a = g.sample(cx + 2, cy + 1);
        b = g.sample(cx + 1, cy + 1);
        e = g.sample(cx + 2, cy + 2);
        du = 1 - fx;
        dv = fy;
    }
    else
    {
        a = g.sample(cx + 1, cy + 2);
        b = g.sample(cx + 2, cy + 2);
        e = g.sample(cx + 1, cy + 1);
        du = fx;
        dv = 1 - fy;
    }
    return a + offset + (b - a) * du + (e - a) * dv;
}

// The highest of the nine samples around a grid sample. Callers that start from a cell pass the
// cell index plus 1, which puts all four corners of the cell inside the window.
double max_around(const grid_view &g, int32_t column, int32_t row)
{
    // The centre stays one sample away from the border so that the neighbours at -1 and +1 exist.
    column = std::clamp(column, 1, g.cols - 2);
    row = std::clamp(row, 1, g.rows - 2);
    double m = dem_no_data;
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
        {
            // Raw values are compared here, so a hole does not count as height 0 next to samples
            // below zero. This relies on dem_no_data lying below real heights; a NaN fails the
            // comparison and is passed over.
            const double e = g.raw(column + j, row + i);
            if (e > m)
                m = e;
        }
    return m == dem_no_data ? 0.0 : m;
}

bool touches_pole(const dem_header &h)
{
    return std::fabs(h.north - latlon_pi_2) < kPoleMargin || std::fabs(h.south + latlon_pi_2) < kPoleMargin;
}

// The sorted end values of a segment.
struct segment_box
{
    segment_box(const latlon &s, const latlon &e)
        : south(std::min(s.latitude, e.latitude)), north(std::max(s.latitude, e.latitude)),
          west(std::min(s.longitude, e.longitude)), east(std::max(s.longitude, e.longitude))
    {
    }
    double south, north, west, east;
};

// The crossings of the segment with the grid lines of one axis (columns: lines of longitude, rows:
// lines of latitude): emit(k, at, across) for line k at coordinate at, where the segment's other
// coordinate is across. Nothing when the segment runs along the axis' lines.
template <class Emit>
void grid_crossings(const grid_view &g, const latlon &start, const latlon &end, bool columns, Emit emit)
{
    auto along = [columns](const latlon &p) { return columns ? p.longitude : p.latitude; };
    auto across = [columns](const latlon &p) { return columns ? p.latitude : p.longitude; };
    const double a0 = along(start), a1 = along(end);
    // A segment that keeps this coordinate constant has no slope, and the division below would be
    // by zero.
    if (a0 == a1)
        return;
    const double low = std::min(a0, a1), high = std::max(a0, a1);
    const double slope = (across(end) - across(start)) / (a1 - a0);
    // The other coordinate at the low end, whichever end of the segment that is. From longitude 4,
    // latitude 1 to longitude 0, latitude 3 the slope is -0.5 and across_low is 3, so the line at
    // longitude 2 is met at latitude 3 - 2 * 0.5 = 2.
    const double across_low = a0 <= a1 ? across(start) : across(end);
    const double origin = columns ? g.header.west : g.header.south;
    const double spacing = columns ? g.gridw : g.gridh, inverse = columns ? g.igridw : g.igridh;
    const int32_t lines = columns ? g.cols - 3 : g.rows - 3;
    const int32_t last = last_line((high - origin) * inverse, lines);
    // Lines run from 0, the west or south edge, to the opposite edge. Both bounds are inclusive,
    // so an end point lying exactly on a line is emitted as a crossing too.
    for (int32_t k = first_line((low - origin) * inverse, lines); k <= last; ++k)
    {
        const double at = origin + k * spacing;
        emit(k, at, (at - low) * slope + across_low);
    }
}

// A sort key that orders a NaN after every number, so that positions from broken shape data
// still sort by a strict weak order.
double sort_key(double v)
{
    return std::isnan(v) ? HUGE_VAL : v;
}

void order_points(latlonalt_line_t &out, const latlon &start, const latlon &end, const segment_box &box)
{
    // The callers gather crossings axis by axis, so the points must be put back in walking order.
    // The key is the axis with the larger extent, because along the other one many points could
    // share nearly the same value.
    const bool by_longitude = box.east - box.west > box.north - box.south;
    const bool ascending = by_longitude ? end.longitude > start.longitude : end.latitude > start.latitude;
    auto key = [by_longitude](const latlonalt &p) { return sort_key(by_longitude ? p.longitude : p.latitude); };
    if (ascending)
        std::sort(out.begin(), out.end(), [&key](const latlonalt &a, const latlonalt &b) { return key(a) < key(b); });
    else
        std::sort(out.begin(), out.end(), [&key](const latlonalt &a, const latlonalt &b) { return key(a) > key(b); });
    // The unique pass compares neighbours, so it has to follow the sort. It drops repeats such as
    // a crossing that coincides with the end point.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The unit line a lat + b lon + c = 0 through two points.
detail::line_2d line_through(double lat0, double lon0, double lat1, double lon1)
{
    double a = lon1 - lon0, b = -(lat1 - lat0);
    const double l = std::hypot(a, b);
    // With unit length the line's value at a point is its distance from the line. For (0, 0) and
    // (3, 4) the pair 4, -3 becomes 0.8, -0.6. Points that nearly coincide keep their raw
    // coefficients instead of being divided by almost zero.
    if (l >= 1e-10)
    {
        a /= l;
        b /= l;
    }
    return {a, b, -(a * lat0 + b * lon0)};
}
} // namespace

// Without a loaded grid the ground counts as height 0, so the offset alone comes back. The angles
// are used as given; ground_height wraps them before it calls this.
double interpolate_dem_height(const intrusive_ptr<dem_data> *dem, const latlon *position, double offset)
{
    if (dem == nullptr || !*dem || !(*dem)->is_initialized())
        return offset;
    return interpolate(grid_view(**dem), *position, offset);
}

// Reads the samples without testing is_initialized, so the caller must hand over a loaded grid.
double detail::dem_surface_height(const dem_data &dem, const latlon &position, double offset)
{
    return interpolate(grid_view(dem), position, offset);
}

namespace
{
// A tile whose elevation grid has not been loaded has nothing to read: it answers like a flat one
// instead of indexing an empty grid.
bool grid_loaded(const surface_elevation &s) noexcept
{
    return s.dem && s.dem->is_initialized();
}
} // namespace

double surface_elevation::grid_height(int32_t row, int32_t column) const
{
    if (flat() || !grid_loaded(*this))
        return 0;
    // The argument order turns round here: this method takes the row first, dem_data the column
    // first.
    return height_of(dem->elevation(column, row));
}

double surface_elevation::ground_height(const latlon &position, int32_t flags) const
{
    // Without this flag a flat tile still goes on to read its grid.
    if ((flags & kFlatIsZero) != 0 && flat())
        return 0;
    latlon p = position;
    detail::wrap_angle(p.latitude);
    detail::wrap_angle(p.longitude);
    const intrusive_ptr<dem_data> &d = (flags & kUnscaled) != 0 ? dem_unscaled : dem;
    if (!d || !d->is_initialized())
        return 0;
    if ((flags & kInterpolate) != 0)
        return interpolate_dem_height(&d, &p, 0);
    const grid_view g(*d);
    const int32_t c = g.cell_x(p.longitude), r = g.cell_y(p.latitude);
    // The four corners of the cell that holds the position, raw, so that 0 is returned only if the
    // largest of them is dem_no_data. Corners of 5, no data, 7 and 3 give 7.
    const double m = std::max({g.raw(c + 2, r + 2), g.raw(c + 1, r + 2), g.raw(c + 2, r + 1), g.raw(c + 1, r + 1)});
    return m == dem_no_data ? 0.0 : m;
}

// Takes the column first, unlike grid_height, and reads the grid even if the tile is flat.
double surface_elevation::max_height_around(int32_t column, int32_t row) const
{
    if (!grid_loaded(*this))
        return 0;
    return max_around(grid_view(*dem), column, row);
}

double surface_elevation::height_at(const latlon &position, double offset) const
{
    if (flat() || !grid_loaded(*this))
        return offset;
    const grid_view g(*dem);
    // Adding 1 turns a cell index into a sample index. Cell 4 has its corners at samples 5 and 6,
    // and the window around 5 covers 4 to 6.
    return max_around(g, g.cell_x(position.longitude) + 1, g.cell_y(position.latitude) + 1) + offset;
}

namespace detail
{
// Tests on which side of the line the two ends lie. A start on the line counts as a crossing and
// an end on it does not, so a chain of segments meets the line once at a shared point. Distances
// of 1 and 0 give false, 0 and 1 give true.
bool segment_crosses_line(const latlon &s, const latlon &e, const double line[3])
{
    double d1 = line[0] * s.latitude + line[1] * s.longitude + line[2];
    double d2 = line[0] * e.latitude + line[1] * e.longitude + line[2];
    // The tolerance is a distance only if the line's coefficients have unit length, and it keeps
    // rounding noise from putting a touching end on either side.
    if (std::fabs(d1) < 1e-10)
        d1 = 0;
    if (std::fabs(d2) < 1e-10)
        d2 = 0;
    if (d2 == 0)
        return false;
    if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0))
        return false;
    return true;
}
} // namespace detail

// Gathers the crossings with columns, rows and cell diagonals, the places where the drawn
// triangles can bend, then adds the end and sorts. The start is not added as such, so a caller
// that needs it must store it first, as append_strip_of does.
void surface_elevation::sample_line(const latlon *start_p, const latlon *end_p, latlonalt_line_t &out,
                                    double offset) const
{
    const latlon start = *start_p, end = *end_p;
    if (start == end)
    {
        out.clear();
        return;
    }
    if (!grid_loaded(*this))
    {
        out.assign(1, latlonalt(end, offset));
        return;
    }
    const grid_view g(*dem);
    const bool flat_tile = flat();
    auto interpolated = [&](const latlon &p) { return flat_tile ? offset : interpolate(g, p, offset); };
    // Near a pole just the two ends are returned, here including the start, with no bends between
    // them.
    if (touches_pole(g.header))
    {
        out.assign({latlonalt(start, interpolated(start)), latlonalt(end, interpolated(end))});
        return;
    }
    const dem_header &h = g.header;
    const int32_t C = g.cols, R = g.rows;
    const segment_box box(start, end);
    // There are at most C - 2 column lines, R - 2 row lines and (R - 3) + (C - 3) diagonals,
    // together 2 * (R + C) - 10, so every crossing fits.
    out.resize(2 * (size_t(R) + size_t(C)));
    size_t n = 0;
    // One slot is held back for the end point, which is written after the loops without a check.
    const size_t capacity = out.size() - 1;
    auto store = [&](double lat, double lon, double height) {
        if (n < capacity)
            out[n++] = latlonalt(lat, lon, height);
    };

    grid_crossings(g, start, end, true, [&](int32_t k, double o, double u) {
        double height = offset;
        if (!flat_tile)
        {
            const int32_t w = clamped_index((u - h.south) * g.igridh + g.gridh / 2, R - 3);
            // Line k is sample column k + 1. Along it the surface is straight between two
            // neighbouring rows, so two samples settle the height.
            const double a = g.sample(k + 1, w + 1), b = g.sample(k + 1, w + 2);
            height = (u - h.south - w * g.gridh) * (b - a) * g.igridh + a + offset;
        }
        // Here o is the line's longitude and u the latitude of the crossing; store takes the
        // latitude first.
        store(u, o, height);
    });
    grid_crossings(g, start, end, false, [&](int32_t k, double u, double w) {
        double height = offset;
        if (!flat_tile)
        {
            const int32_t b = clamped_index((w - h.west) * g.igridw + g.gridw / 2, C - 3);
            const double a = g.sample(b + 1, k + 1), e = g.sample(b + 2, k + 1);
            height = (w - h.west - b * g.gridw) * (e - a) * g.igridw + a + offset;
        }
        store(u, w, height);
    });
    {
        const int32_t top = std::min(first_line((box.north - h.south) * g.igridh, R - 3), R - 3);
        const int32_t bottom = clamped_index((box.south - h.south) * g.igridh, R - 3);
        const int32_t east = std::min(first_line((box.east - h.west) * g.igridw, C - 3), C - 3);
        const int32_t west = clamped_index((box.west - h.west) * g.igridw, C - 3);
        // The diagonals are counted down the west side of the box of touched cells and on along
        // its south side. Rows 3 to 5 and columns 2 to 4 give 4: the first starts at row 4, column
        // 2, and the last passes through the south-east corner at row 3, column 4.
        const int32_t count = (top - bottom) + (east - west);
        const detail::line_2d segment = line_through(start.latitude, start.longitude, end.latitude, end.longitude);
        for (int32_t d = 1; d <= count; ++d)
        {
            const double lat0 = h.south + (top - d) * g.gridh, lon0 = h.west + west * g.gridw;
            // The normal of a line that climbs one cell north per cell east. The factor d cancels
            // when the length is divided out.
            double a = d * g.gridw, b = -d * g.gridh;
            const double l = std::hypot(a, b);
            if (l >= 1e-10)
            {
                a /= l;
                b /= l;
            }
            const double diagonal[3] = {a, b, -(a * lat0 + b * lon0)};
            // This test must come before the intersection, which treats both lines as endless and
            // would also return points beyond the segment's ends.
            if (!detail::segment_crosses_line(start, end, diagonal))
                continue;
            point_2<double> m{0, 0};
            if (!detail::solve_line_intersection(segment, detail::line_2d{diagonal[0], diagonal[1], diagonal[2]}, m))
                continue;
            // m.x is the latitude, m.y the longitude.
            double height = offset;
            if (!flat_tile)
            {
                const int32_t e = clamped_index((m.y - h.west) * g.igridw + g.gridw / 2, C - 3);
                const int32_t f = clamped_index((m.x - h.south) * g.igridh + g.gridh / 2, R - 3);
                // The samples at the south-west and north-east corners of the cell. The drawn edge
                // between them is straight, so the longitude alone gives the share of each.
                const double G = g.sample(e + 1, f + 1), H = g.sample(e + 2, f + 2);
                height = (m.y - h.west - e * g.gridw) * (H - G) * g.igridw + G + offset;
            }
            store(m.x, m.y, height);
        }
    }
    out[n++] = latlonalt(end, interpolated(end));
    out.resize(n);
    order_points(out, start, end, box);
}

// The cheaper, higher variant of sample_line: it skips the diagonals and takes the largest sample
// around each crossing instead of interpolating.
void surface_elevation::sample_line_fast(const latlon *start_p, const latlon *end_p, latlonalt_line_t &out,
                                         double offset) const
{
    const latlon start = *start_p, end = *end_p;
    if (start == end)
    {
        out.clear();
        return;
    }
    if (!grid_loaded(*this))
    {
        out.assign(1, latlonalt(end, offset));
        return;
    }
    const grid_view g(*dem);
    const bool flat_tile = flat();
    if (touches_pole(g.header))
    {
        const double h0 =
            flat_tile ? offset : max_around(g, g.cell_x(start.longitude) + 1, g.cell_y(start.latitude) + 1) + offset;
        out.assign({latlonalt(start, h0), latlonalt(end, height_at(end, offset))});
        return;
    }
    const dem_header &h = g.header;
    const int32_t C = g.cols, R = g.rows;
    const segment_box box(start, end);
    out.clear();
    out.reserve(size_t(R) + size_t(C));
    grid_crossings(g, start, end, true, [&](int32_t k, double o, double u) {
        const int32_t w = clamped_index((u - h.south) * g.igridh + g.gridh / 2, R - 3);
        // Column line k is sample k + 1, so the window reaches one sample to either side of the
        // line.
        out.push_back(latlonalt(u, o, flat_tile ? offset : max_around(g, k + 1, w + 1) + offset));
    });
    grid_crossings(g, start, end, false, [&](int32_t k, double u, double w) {
        const int32_t b = clamped_index((w - h.west) * g.igridw + g.gridw / 2, C - 3);
        out.push_back(latlonalt(u, w, flat_tile ? offset : max_around(g, b + 1, k + 1) + offset));
    });
    out.push_back(latlonalt(end, height_at(end, offset)));
    order_points(out, start, end, box);
}

namespace detail
{
namespace
{
// Stores the first point, then lets sample_line supply the rest of each segment up to and
// including its end, which is also where the next segment starts. Equal neighbouring points yield
// an empty list and add nothing.
template <class P>
void append_strip_of(draped_line_builder &d, const P *points, size_t count, uint64_t tag)
{
    if (count < 2 || d.buffer == nullptr || d.surface == nullptr)
        return;
    primitive_buffer1<vertex_f>::inner &b = *d.buffer;
    const uint32_t first = b.vertex_count();
    b.vertex_store.reserve(b.vertex_store.size() + count * sizeof(vertex_f));
    auto put = [&](const latlon &p, double height) {
        const point_3<double> w = terrain::at(p.latitude, p.longitude, height);
        vertex_f *v = b.add_vertices(1);
        // The origin is subtracted in double before narrowing. A float near 6370000 moves in steps
        // of 0.5, which would make the line jump visibly.
        v->position[0] = static_cast<float>(w.x - d.origin.x);
        v->position[1] = static_cast<float>(w.y - d.origin.y);
        v->position[2] = static_cast<float>(w.z - d.origin.z);
    };
    const latlon p0 = points[0];
    put(p0, d.surface->flat() ? d.offset : interpolate_dem_height(&d.surface->dem, &p0, d.offset));
    latlonalt_line_t list;
    for (size_t i = 1; i < count; ++i)
    {
        const latlon a = points[i - 1], e = points[i];
        list.clear();
        d.surface->sample_line(&a, &e, list, d.offset);
        for (const latlonalt &q : list)
            put(q, q.altitude);
    }
    // The group is opened after the vertices are in, because the number of bends is not known
    // earlier; the strip is then the unbroken run from first onward.
    group_builder g = b.begin_group(mode_line_strip, tag);
    append_sequential_indices(g, first, b.vertex_count() - first);
}
} // namespace

void draped_line_builder::append_strip(const latlon *points, size_t count, uint64_t tag)
{
    append_strip_of(*this, points, count, tag);
}

void draped_line_builder::append_strip(const latlonedge *points, size_t count, uint64_t tag)
{
    append_strip_of(*this, points, count, tag);
}

// The edge flag of a point belongs to the edge from that point to the next one. Flags 1, 1, 0, 1
// draw a strip through points 0, 1 and 2; the last flag matters only if the line is closed, and
// then adds the edge from point 3 to point 0.
void draped_line_builder::append_polyline(const latlonedge *edges, size_t count, uint64_t tag, bool closed)
{
    if (count < 2)
        return;
    size_t i = 0;
    while (i < count)
    {
        if (!edges[i].edge)
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < count && edges[j].edge)
            ++j;
        // The run takes in point j, whose own flag is off, because the edge before it ends there.
        // A run that reaches the last point has no such extra point, and one of a single point is
        // dropped by append_strip_of.
        append_strip(edges + i, j < count ? j - i + 1 : count - i, tag);
        i = j;
    }
    if (closed && edges[count - 1].edge)
    {
        const latlonedge pair[2] = {edges[count - 1], edges[0]};
        append_strip(pair, 2, tag);
    }
}
} // namespace detail
} // namespace ORVA
