// Point symbols with a size on the ground, added to a compound shape as polygon and line items:
// the outline is laid out in metres in a transverse Mercator plane centred on the symbol, so its
// shape is true at any latitude.
#include <orva/scene/gls_compound.h>

#include <orva/geometry/transverse_mercator.h>

#include <array>
#include <cmath>

namespace ORVA
{
namespace
{
constexpr int kCirclePoints = 32;

// The sines and cosines of i x 2 pi / 32.
const std::array<std::pair<double, double>, kCirclePoints> &circle_table()
{
    // Built once, on the first call, and shared by every later circle. Entry 8 has the angle pi/2,
    // so it holds sine 1 and cosine 0.
    static const auto table = [] {
        std::array<std::pair<double, double>, kCirclePoints> t{};
        for (int i = 0; i < kCirclePoints; ++i)
        {
            const double a = i * 2 * latlon_pi / kCirclePoints;
            t[size_t(i)] = {std::sin(a), std::cos(a)};
        }
        return t;
    }();
    return table;
}

// Maps symbol metres to latitude and longitude. The sine and cosine of the rotation are taken once
// here, since one symbol converts many corners.
struct symbol_plane
{
    CTmJGD plane;
    double cos_a;
    double sin_a;

    symbol_plane(const latlon &origin, double rotation)
        : plane(origin), cos_a(std::cos(rotation)), sin_a(std::sin(rotation))
    {
    }
    // A point metres east (x) and north (y) of the origin, turned counter-clockwise by the rotation.
    latlon at(double x, double y) const
    {
        return plane.xy2bl(point_2<double>{x * cos_a - y * sin_a, x * sin_a + y * cos_a});
    }
};

// Projects only the corner (q, q) and uses its latitude and longitude differences as the half axes
// of an ellipse in degrees of arc, which looks round on the ground. The ring starts due east, runs
// through north, and is left open: 32 points, the first not repeated.
latlon_line_t circle(const latlon &origin, double q)
{
    const latlon corner = CTmJGD(origin).xy2bl(point_2<double>{q, q});
    const double dlat = std::fabs(corner.latitude - origin.latitude);
    const double dlon = std::fabs(corner.longitude - origin.longitude);
    latlon_line_t ring;
    for (const auto &[s, c] : circle_table())
        ring.emplace_back(origin.latitude + dlat * s, origin.longitude + dlon * c);
    return ring;
}
} // namespace

// Adds one or more items to the compound, all carrying the same ident, so a crossed square is one
// polygon and two lines under one ident. The size is the full width in metres, and the rotation is
// in radians.
void glDrawPointShape(gls_compound &compound, point_marker_type type, const void *ident, const latlon &position,
                      double size, const angle_2<double> &rotation, const shape_line_style &line,
                      const shape_fill_style &fill)
{
    // The cast turns a negative type into a large number, so one test rejects both ends and adds
    // nothing.
    if (uint32_t(type) > 10)
        return;
    __gls_compound_fill_style area{};
    area.line = line;
    area.fill = fill;
    area.altitude_mode = gls_altitude_clamp;
    area.ident = ident;
    area.visible = area.outline = area.filled = true;
    __gls_compound_line_style stroke{};
    stroke.line = line;
    stroke.fill = {0, 40, {0, 0, 0, 0}};
    stroke.altitude_mode = gls_altitude_clamp;
    stroke.ident = ident;
    stroke.visible = true;
    stroke.great_circle = 0;

    const double r = size / 2;
    // The down shapes reuse the corners of the up shapes with half a turn added: the apex (0, r)
    // lands at (0, -r).
    const bool turned = type == point_marker_triangle_down || type == point_marker_trapezoid_down;
    const symbol_plane p(position, rotation.value + (turned ? latlon_pi : 0));
    const auto polygon = [&](std::initializer_list<latlon> corners) {
        compound.add_polygon(latlon_line_t(corners.begin(), corners.end()), area);
    };
    const auto segment = [&](const latlon &a, const latlon &b) {
        const latlon ends[2] = {a, b};
        compound.add_polyline(ends, 2, stroke);
    };
    const latlon nw = p.at(-r, r), ne = p.at(r, r), se = p.at(r, -r), sw = p.at(-r, -r);
    // For size 8, r is 4 and t is 3, giving a trapezoid 6 wide at the top, 8 at the bottom and 6
    // high.
    const double t = 0.75 * r;
    switch (type)
    {
    case point_marker_square:
        polygon({nw, ne, se, sw});
        break;
    case point_marker_diagonal_cross:
        segment(nw, se);
        segment(ne, sw);
        break;
    case point_marker_triangle_up:
    case point_marker_triangle_down:
        polygon({p.at(0, r), p.at(r, -r), p.at(-r, -r)});
        break;
    case point_marker_trapezoid_up:
    case point_marker_trapezoid_down:
        polygon({p.at(-t, t), p.at(t, t), p.at(r, -t), p.at(-r, -t)});
        break;
    case point_marker_circle:
        // Laid out from the position alone, so the rotation has no effect on circles.
        compound.add_polygon(circle(position, r), area);
        break;
    case point_marker_crossed_square:
        polygon({nw, ne, se, sw});
        segment(nw, se);
        segment(ne, sw);
        break;
    case point_marker_double_circle:
    {
        compound.add_polygon(circle(position, r), area);
        latlon_line_t inner = circle(position, r / 2);
        // A polyline is not closed by this call, so the first point is repeated to draw the last
        // of the 32 sides.
        inner.push_back(inner.front());
        compound.add_polyline(inner, stroke);
        break;
    }
    case point_marker_plus:
        segment(p.at(-r, 0), p.at(r, 0));
        segment(p.at(0, -r), p.at(0, r));
        break;
    case point_marker_diamond:
        // The corners lie on the axes, so the diagonals, not the sides, equal the size.
        polygon({p.at(-r, 0), p.at(0, -r), p.at(r, 0), p.at(0, r)});
        break;
    }
}
} // namespace ORVA
