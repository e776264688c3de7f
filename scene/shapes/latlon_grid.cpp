// The latitude/longitude grid: the per-tile line geometry and the degree labels.
#include "shapes/latlon_grid.h"

#include "shapes/draping_passes.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>

#include <platform/text_format.h>

#include <cmath>
#include <cstdarg>
#include <cwchar>

namespace ORVA::detail
{
namespace
{
// Builds the grid lines of one tile and draws them, with degree labels along the anchor's parallel
// and meridian. The geometry and line limits are kept in tile_grid, and draw calls build again
// only when a requested spacing differs from the stored one. The labels reuse those limits, so
// they fall on the lines that were built. Tile edges are in radians while line positions are in
// degrees, and kDegree converts between them.
constexpr double kDegree = 0.017453292519943295;

void put_vertex(tile_grid &grid, const latlon &p, const uint8_t *colour)
{
    const point_3<double> g = sphere_point(p, 0);
    vertex_c4ubf &v = *grid.geometry.add_vertices(1);
    // The origin is subtracted in double before narrowing to float, which keeps small differences
    // on a large sphere. It must therefore be set before the first vertex is added.
    v.position[0] = float(g.x - grid.geometry.origin.x);
    v.position[1] = float(g.y - grid.geometry.origin.y);
    v.position[2] = float(g.z - grid.geometry.origin.z);
    for (int i = 0; i < 4; ++i)
        v.color[i] = colour[i];
}

// Whether a label point faces the eye and lies inside every clipping plane of the pane.
bool label_visible(const camera_state &camera, const point_3<double> &p)
{
    const point_3<double> &e = camera.eye;
    // On a sphere around the origin p is also the outward normal, so a product of zero or more
    // means the surface faces away. For p = (1, 0, 0), an eye at x = 3 gives -2 and passes; one at
    // x = -3 gives 4 and is hidden.
    if ((p.x - e.x) * p.x + (p.y - e.y) * p.y + (p.z - e.z) * p.z >= 0)
        return false;
    for (int i = 0; i < camera.frustum.count && i < 6; ++i)
        if (camera.frustum.planes[i].value(p) < 0)
            return false;
    return true;
}

// A negative n means the formatter reported no usable length, so the characters are counted
// instead. The limit of 32 matters because a full buffer has no terminator.
size_t label_length(const wchar_t (&buffer)[32], int n)
{
    if (n >= 0)
        return size_t(n);
    size_t k = 0;
    while (k < 32 && buffer[k] != 0)
        ++k;
    return k;
}

// "0", "180" and "-180" stand alone; the rest carry their hemisphere letter.
int meridian_label(wchar_t (&text)[32], double g)
{
    if (g == 0 || g == 180 || g == -180)
        return format_label(text, L"%.0f", std::fabs(g));
    return format_label(text, L"%.0f%c", std::fabs(g), g > 0 ? L'E' : L'W');
}

int parallel_label(wchar_t (&text)[32], double h)
{
    if (h == 0)
        return format_label(text, L"%.0f", 0.0);
    return format_label(text, L"%.0f%c", std::fabs(h), h > 0 ? L'N' : L'S');
}
using label_format = int (*)(wchar_t (&)[32], double);

// Tested against the horizon and the clipping planes before the text is formatted.
void draw_label(draw_context &c, static_text_primitive &label, const latlon &at, label_format format, double value)
{
    if (c.camera == nullptr)
        return;
    const point_3<double> p = sphere_point(at, 0);
    if (!label_visible(*c.camera, p))
        return;
    wchar_t text[32];
    const int n = format(text, value);
    label.set_text(text, label_length(text, n));
    label.anchor = p;
    // At height 0 the point lies on the sphere, so dividing by the radius gives a unit vector.
    label.up = {p.x / kSphereRadius, p.y / kSphereRadius, p.z / kSphereRadius};
    label.altitude = 0;
    label.draw(c);
}

} // namespace

int format_label(wchar_t (&buffer)[32], const wchar_t *format, ...)
{
    // One character larger than the result, so that 32 characters and a terminator fit.
    // Zero-filling it makes a null format yield an empty buffer along with -1.
    wchar_t whole[33] = {};
    va_list arguments;
    va_start(arguments, format);
    const int n = format != nullptr ? platform::vformat_text(whole, 33, format, arguments) : -1;
    va_end(arguments);
    for (int i = 0; i < 32; ++i)
        buffer[i] = whole[i];
    return n < 0 || n > 32 ? -1 : n;
}

// Both spacings are whole degrees and must not be zero, since they are divisors and loop steps.
void latlon_grid::build(tile_grid &grid, const latlon_range &tile, const grid_style &style, int32_t a, int32_t b)
{
    grid.lat_spacing = a;
    grid.lon_spacing = b;
    const double south = tile.south, north = tile.north, west = tile.west, east = tile.east;
    const double dlat = (north - south) / 5, dlon = (east - west) / 5;
    const double s = south / kDegree, n = north / kDegree, w = west / kDegree, e = east / kDegree;
    // The limits are rounded inwards to multiples of the spacing. A tile from 10 to 25 degrees
    // with spacing 5 gives 10 and 25, and the edge test below then lowers the last to 20.
    double first_lat = std::ceil(s / a) * a, last_lat = std::floor(n / a) * a;
    double first_lon = std::ceil(w / b) * b, last_lon = std::floor(e / b) * b;
    // A line on the north or east edge belongs to the next tile; no line at a pole.
    if (std::fabs(last_lat - n) < 1e-8)
        last_lat -= a;
    if (std::fabs(last_lon - e) < 1e-8)
        last_lon -= b;
    if (first_lat == -90)
        first_lat = -90 + a;
    if (last_lat == 90)
        last_lat = 90 - a;

    grid.south = south;
    grid.north = north;
    grid.west = west;
    grid.east = east;
    grid.first_lat = first_lat;
    grid.last_lat = last_lat;
    grid.first_lon = first_lon;
    grid.last_lon = last_lon;
    grid.geometry.clear();
    grid.geometry.origin = sphere_point(tile.center(), 0);
    grid.geometry.state = style.state;
    // With only one direction empty the build goes on, and the loop for that direction simply does
    // not run.
    if (first_lat > last_lat && first_lon > last_lon)
        return;
    for (double h = first_lat; h <= last_lat; h += a)
    {
        const uint32_t first = grid.geometry.vertex_count();
        // The exact comparison works because h is a whole multiple of an integer spacing.
        const uint8_t *colour = h == 0 ? style.equator_color : style.grid_color;
        // Six points divide the line into five equal pieces, so it follows the curve of the sphere
        // instead of cutting straight across the tile.
        for (int i = 0; i <= 5; ++i)
            put_vertex(grid, latlon(h * kDegree, west + i * dlon), colour);
        group_builder g = grid.geometry.begin_group(mode_line_strip, 0);
        append_sequential_indices(g, first, 6);
    }
    for (double g = first_lon; g <= last_lon; g += b)
    {
        const uint32_t first = grid.geometry.vertex_count();
        for (int i = 0; i <= 5; ++i)
            put_vertex(grid, latlon(south + i * dlat, g * kDegree), style.grid_color);
        group_builder k = grid.geometry.begin_group(mode_line_strip, 0);
        append_sequential_indices(k, first, 6);
    }
}

void latlon_grid::draw(tile_grid &grid, const latlon_range &tile, int pane, draw_context &c, const grid_style &style,
                       static_clip_plane &clip, static_text_primitive &label, const latlon *anchor, int32_t a,
                       int32_t b)
{
    if (grid.lat_spacing != a || grid.lon_spacing != b)
        build(grid, tile, style, a, b);
    if (grid.geometry.vertex_count() != 0)
    {
        // The clip plane borrows the geometry for this draw only, and is detached before it serves
        // another tile.
        clip.child = &grid.geometry;
        clip.draw(c);
        clip.child = nullptr;
    }
    if (anchor == nullptr || pane == 4)
        return;
    // The half-open test gives an anchor on a shared edge to one tile, so its labels are not drawn
    // twice. Meridian labels sit at the anchor's latitude, parallel labels at its longitude.
    if (grid.south <= anchor->latitude && anchor->latitude < grid.north)
        for (double g = grid.first_lon; g <= grid.last_lon; g += b)
            draw_label(c, label, latlon(anchor->latitude, g * kDegree), meridian_label, g);
    if (grid.west <= anchor->longitude && anchor->longitude < grid.east)
        for (double h = grid.first_lat; h <= grid.last_lat; h += a)
            draw_label(c, label, latlon(h * kDegree, anchor->longitude), parallel_label, h);
}
} // namespace ORVA::detail
