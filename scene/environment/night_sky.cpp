/*
 * Builds the sky's fixed geometry once and recomputes the Sun and Moon for a view time. build()
 * sets the precession first, because the star and figure loaders read it from the member, then
 * fills the spheres, the grid and the labels. Catalogue bytes come through one replaceable lookup
 * pointer shared by both loaders. update_positions() later overwrites the same precession and the
 * sidereal angle, which the body calculations read; the geometry already built keeps the
 * precession it was made with.
 */
#include "night_sky.h"
#include "scene_constants.h"

#include <orva/binary_resource.h>
#include <orva/resource_mgr.h>
#include <orva/systime.h>

#include <platform/string_resources.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace detail
{
resource_mgr &scene_resources() noexcept;
}

namespace
{
using detail::kDegToRad;
using detail::kRadToDeg;
using detail::kSunRadius;
constexpr double kSunAltitude = 1.496e10;
// The Moon's distance comes out of its orbit calculation in earth radii; this turns it into
// metres.
constexpr double kEarthRadiiToMetres = 6378137.0;
constexpr double kMoonRadius = 1737400;
// 10 km below kStarAltitude (1.570799e10 against 1.5708e10), so the grid lies just inside the
// stars.
constexpr double kGridAltitude = 1.570799e10;
constexpr int32_t kStarTextureId = 105;
constexpr int32_t kMoonTextureId = 102;
// The sky textures clamp to their edges with linear filters.
constexpr int32_t kSkySamplerFlags = 8708;
// Figure i is named by string 4 + i; strings 0 and 1 are the body labels.
constexpr uint32_t kFirstFigureName = 4;

bool library_galaxy(int id, const unsigned char *&bytes, size_t &size)
{
    // Only its address matters: it lies in the module that holds this code, so the resource is
    // looked up there and not in the host program.
    static const char anchor = 0;
    binary_resource resource;
    if (!resource.load(platform::module_of(&anchor), id, "GALAXY"))
        return false;
    bytes = static_cast<const unsigned char *>(resource.data());
    size = static_cast<size_t>(resource.size());
    return true;
}

// Read on each load. Changing it does not touch stars or figures already loaded.
detail::galaxy_lookup g_galaxy_lookup = library_galaxy;

bool find_galaxy(int id, const unsigned char *&bytes, size_t &size)
{
    // Cleared first, so that a lookup which returns true without setting bytes counts as a
    // failure.
    bytes = nullptr;
    size = 0;
    return g_galaxy_lookup(id, bytes, size) && bytes != nullptr;
}

template <unsigned N> void set_label(static_fixed_text_primitive<N> &label, uint32_t id)
{
    const CStringW text = detail::scene_resources().getString(id);
    label.set_text(text.GetString(), static_cast<size_t>(text.GetLength()));
}
} // namespace

namespace detail
{
void set_galaxy_lookup(galaxy_lookup lookup) noexcept
{
    g_galaxy_lookup = lookup != nullptr ? lookup : library_galaxy;
}

void make_sphere_points(double radius, sky_sphere &out)
{
    for (int row = 0; row < kSphereRows; ++row)
    {
        // Row 6, column 6 is point 156: phi 0 and lambda 90 degrees give (0, radius, 0) with u =
        // 0.25 and v = 0.5.
        const double phi = (-90.0 + 15.0 * row) * kDegToRad;
        for (int col = 0; col < kSphereColumns; ++col)
        {
            const double lambda = 15.0 * col * kDegToRad;
            // The cosine at the poles is rounded, not exactly 0. The absolute value keeps the
            // ring's radius from turning negative, which would swap its points to the opposite
            // longitude.
            const double c = std::fabs(radius * std::cos(phi));
            sky_sphere_point &p = out.points[row * kSphereColumns + col];
            p.position = {std::cos(lambda) * c, std::sin(lambda) * c, radius * std::sin(phi)};
            p.u = 15.0 * col / 360.0;
            p.v = (15.0 * row) / 180.0;
        }
    }
}
} // namespace detail

intrusive_ptr<night_sky> night_sky::create()
{
    return intrusive_ptr<night_sky>(new night_sky);
}

night_sky::night_sky()
{
    // Only the ids and settings are stored here; the draw passes ask for the textures with get()
    // when they need them.
    star_texture.resource_id = kStarTextureId;
    star_texture.kind = 1;
    star_texture.sampler_flags = kSkySamplerFlags;
    moon_texture.resource_id = kMoonTextureId;
    moon_texture.kind = 0;
    moon_texture.sampler_flags = kSkySamplerFlags;
}

night_sky::~night_sky() = default;

void night_sky::load_stars()
{
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    detail::star_table table;
    if (!find_galaxy(100, bytes, size) || !detail::read_star_table(bytes, size, table))
    {
        // A failed load ends in the same state as a catalogue without bright stars: empty lists
        // and the inverted range 100 to -100.
        faint_stars.clear();
        bright_stars.clear();
        brightest_a = 100;
        brightest_b = -100;
        return;
    }
    detail::load_stars(table, precession, faint_stars, bright_stars, brightest_a, brightest_b);
}

void night_sky::load_constellations()
{
    // Cleared before the lookups, so a failure leaves no lines; the labels then stay as they were.
    constellation_lines.clear();
    const unsigned char *stars = nullptr, *figures = nullptr;
    size_t star_size = 0, figure_size = 0;
    detail::star_table table;
    // Resource 101 names its points by star index, so the figures need the star table as well.
    if (!find_galaxy(100, stars, star_size) || !find_galaxy(101, figures, figure_size) ||
        !detail::read_star_table(stars, star_size, table))
        return;
    std::vector<point_3<double>> positions;
    detail::load_constellations(table, figures, figure_size, precession, constellation_lines, positions);
    // Figures beyond the 89 labels still get their lines but no name. With fewer figures, the
    // remaining labels are not touched.
    const size_t named = std::min<size_t>(positions.size(), kFigureLabels);
    for (size_t i = 0; i < named; ++i)
    {
        set_label(figure_labels[i], kFirstFigureName + static_cast<uint32_t>(i));
        figure_labels[i].anchor = positions[i];
    }
}

void night_sky::build()
{
    // The catalogue keeps the precession of the present time for the life of the view.
    detail::calc_precession(precession, static_cast<int64_t>(systime::current_time()));
    // Both loaders use the precession set just above, so they cannot move before it.
    load_stars();
    load_constellations();

    detail::sky_sphere sphere;
    detail::make_sphere_points(kSunRadius, sphere);
    sun_sphere.clear();
    detail::vertex_d *sv = sun_sphere.add_vertices(detail::kSpherePoints);
    for (int i = 0; i < detail::kSpherePoints; ++i)
        sv[i] = {{sphere.points[i].position.x, sphere.points[i].position.y, sphere.points[i].position.z}};
    detail::group_builder quads = sun_sphere.begin_group(detail::mode_quads, 0);
    for (int row = 0; row + 1 < detail::kSphereRows; ++row)
        for (int col = 0; col + 1 < detail::kSphereColumns; ++col)
        {
            const uint32_t c = static_cast<uint32_t>(row * detail::kSphereColumns + col);
            // The point, the one a row north, that one's eastern neighbour and the point's own
            // eastern neighbour: 0, 25, 26, 1 for the first quad. The 25 is kSphereColumns and has
            // to change with it. The last row and column start no quad, which leaves 12 x 24.
            const uint32_t quad[4] = {c, c + 25, c + 26, c + 1};
            detail::append_indices(quads, quad, 4);
        }

    grid.clear();
    // 24 columns, not the spheres' 25: the grid has no texture, so its circles can close on their
    // first vertex.
    constexpr int kParallels = 13, kGridColumns = 24;
    detail::vertex_c3d *gv = grid.add_vertices(kParallels * kGridColumns);
    for (int row = 0; row < kParallels; ++row)
        for (int col = 0; col < kGridColumns; ++col, ++gv)
        {
            // The sidereal angle is 0 here because draw_stars turns the whole grid when drawing.
            const point_3<double> p = detail::celestial_point(-90.0 + 15.0 * row, 15.0 * col, kGridAltitude, 0);
            *gv = {{p.x, p.y, p.z}, {0.2509804f, 0.015686275f, 0.2509804f}};
        }
    for (int row = 0; row < kParallels; ++row)
    {
        detail::group_builder strip = grid.begin_group(detail::mode_line_strip, 0);
        detail::append_sequential_indices(strip, static_cast<uint32_t>(row * kGridColumns), kGridColumns);
        // The first index again closes the circle: row 1 runs 24 to 47 and then back to 24.
        const uint32_t back = static_cast<uint32_t>(row * kGridColumns);
        detail::append_indices(strip, &back, 1);
    }
    // Every second column gives a meridian each 30 degrees, from pole to pole. Column 2 takes
    // vertices 2, 26, 50 and so on up to 290.
    for (int col = 0; col < kGridColumns; col += 2)
    {
        detail::group_builder strip = grid.begin_group(detail::mode_line_strip, 0);
        for (int row = 0; row < kParallels; ++row)
        {
            const uint32_t i = static_cast<uint32_t>(row * kGridColumns + col);
            detail::append_indices(strip, &i, 1);
        }
    }

    // The scratch sphere can be reused, as the Sun's vertices have been copied out of it.
    detail::make_sphere_points(kMoonRadius, sphere);
    moon_sphere.clear();
    detail::vertex_ntd *mv = moon_sphere.add_vertices(detail::kSpherePoints);
    for (int i = 0; i < detail::kSpherePoints; ++i)
    {
        const point_3<double> &p = sphere.points[i].position;
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const vector_3<double> n = length > 0 ? vector_3<double>{p.x / length, p.y / length, p.z / length}
                                              : vector_3<double>{p.x, p.y, p.z};
        // Half a turn moves the texture's centre, u = 0.5, to longitude 0, the +x axis that
        // draw_sun_and_moon turns to the earth.
        double u = sphere.points[i].u + 0.5;
        if (u > 1)
            u -= 1;
        mv[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, sphere.points[i].v}};
    }
    quads = moon_sphere.begin_group(detail::mode_quads, 0);
    for (int row = 0; row + 1 < detail::kSphereRows; ++row)
        for (int col = 0; col + 1 < detail::kSphereColumns; ++col)
        {
            const uint32_t c = static_cast<uint32_t>(row * detail::kSphereColumns + col);
            // The reverse of the Sun's order, so the Moon's quads run counter-clockwise seen from
            // outside.
            const uint32_t quad[4] = {c + 1, c + 26, c + 25, c};
            detail::append_indices(quads, quad, 4);
        }

    set_label(body_labels[0], 0);
    set_label(body_labels[1], 1);
}

void night_sky::calc_sun_position(const detail::precession_angles &p, int64_t t)
{
    // The whole years are removed in integers, before the conversion to double, to keep precision.
    // A time before the reference gives a negative rest, which the sine and cosine below accept.
    const int64_t rest = (t - detail::kSunReferenceMs) % detail::kSiderealYearMs;
    const double lambda =
        static_cast<double>(rest) * 360.0 / static_cast<double>(detail::kSiderealYearMs) * kDegToRad;
    // Turns the ecliptic longitude into equatorial coordinates. A quarter year after the reference
    // lambda is 90 degrees, which gives right ascension 90 and declination epsilon. atan2 keeps
    // the quadrant, so right ascension runs from -180 to 180.
    sun_ra = std::atan2(std::sin(lambda) * std::cos(p.epsilon), std::cos(lambda)) * kRadToDeg;
    sun_dec = std::asin(std::sin(lambda) * std::sin(p.epsilon)) * kRadToDeg;
    sun_position = detail::celestial_point(sun_dec, sun_ra, kSunAltitude, theta_s);
}

void night_sky::calc_moon_position(const detail::precession_angles &p, int64_t t)
{
    double lonlat[2];
    double r = 0;
    detail::calc_body_position(detail::body_elements[1], t, lonlat, r);
    const double l = lonlat[0] * kDegToRad, b = lonlat[1] * kDegToRad;
    const double se = std::sin(p.epsilon), ce = std::cos(p.epsilon);
    // The Sun's formula extended by the ecliptic latitude b; with b = 0 it reduces to that one.
    moon_ra =
        std::atan2(std::sin(l) * std::cos(b) * ce - std::sin(b) * se, std::cos(l) * std::cos(b)) * kRadToDeg;
    moon_dec = std::asin(std::sin(l) * std::cos(b) * se + std::sin(b) * ce) * kRadToDeg;
    moon_position = detail::celestial_point(moon_dec, moon_ra, r * kEarthRadiiToMetres, theta_s);
}

void night_sky::update_positions(int64_t t)
{
    detail::calc_precession(precession, t);
    // Has to precede the two calls below: they take the precession as an argument but read theta_s
    // from the member.
    theta_s = detail::sidereal_angle(t);
    calc_sun_position(precession, t);
    calc_moon_position(precession, t);
}
} // namespace ORVA
