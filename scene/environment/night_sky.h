// The night sky of the 3-D view. This holds the positions of the Sun and the Moon for the view
// time, which the view's per-frame update writes (calc_precession, the sidereal angle, then
// calc_sun_position and calc_moon_position) and the sky dome and the view's light read.
#pragma once

#include "astronomy.h"
#include "galaxy_data.h"

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/primitives.h>
#include <orva/scene/texture.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
class glweather_effect_impl;

namespace detail
{
class draw_context;
class camera_state;

// The Sun's radius in metres.
inline constexpr double kSunRadius = 6.96e7;

// What the view hands the sky passes for one pane and frame.
struct sky_pass
{
    draw_context *context;
    precession_angles precession;
    int64_t view_time;
    glweather_effect_impl *weather;
};

// The 13 rows (latitude -90 to 90 degrees in 15-degree steps) of 25 points (longitude 0 to 360,
// the last repeating the first) of the sky's spheres, with texture coordinates (longitude / 360,
// (latitude + 90) / 180).
inline constexpr int kSphereRows = 13;
inline constexpr int kSphereColumns = 25;
inline constexpr int kSpherePoints = kSphereRows * kSphereColumns;
struct sky_sphere_point
{
    point_3<double> position;
    double u, v;
};
struct sky_sphere
{
    sky_sphere_point points[kSpherePoints];
};
void make_sphere_points(double radius, sky_sphere &out);

// Where the sky finds its "GALAXY" resources (100 the stars, 101 the figures): the library's own
// by default. Tests install a lookup of their own; null restores the library's.
using galaxy_lookup = bool (*)(int id, const unsigned char *&bytes, size_t &size);
void set_galaxy_lookup(galaxy_lookup lookup) noexcept;
} // namespace detail

class night_sky : public reference_counter_impl<night_sky>
{
public:
    static intrusive_ptr<night_sky> create();
    virtual ~night_sky();
    using bright_star = detail::bright_star;
    static constexpr int kFigureLabels = 89;

    // Builds the sky's retained geometry once, in celestial coordinates precessed to the present
    // time: stars, constellation figures and names, the celestial grid, the Sun and Moon spheres
    // and the body labels.
    void build();
    // The stars of the catalogue resource: faint points and the bright-star list.
    void load_stars();
    // The constellation figures and the positions of their labels.
    void load_constellations();

    // The stars pass: the celestial grid (option 0x4), the bright stars as camera-facing sprites
    // (0x2), the constellation lines (0x40000) and names (0x80000), turned by the sidereal angle.
    void draw_stars(const detail::sky_pass &pass);
    // The bright stars turned by the sidereal angle, inside the camera's frustum, as squares
    // facing its eye: one quads group with the star sprite's texture coordinates.
    void make_star_sprites(const detail::camera_state &cam, static_primitive_buffer_vtc4d &sprites) const;
    // After the dome: the faint stars (0x2) where the sky is dark, the Sun with its glow (0x8),
    // and the Moon lit from the Sun's direction, so that it shows its phase.
    void draw_sun_and_moon(const detail::sky_pass &pass);

    // The Sun's direction from its uniform motion along the ecliptic, and its scene point at
    // 1.496e10 m, turned by the sidereal angle.
    void calc_sun_position(const detail::precession_angles &p, int64_t t);
    // The Moon's direction from its orbital elements, and its scene point at its distance.
    void calc_moon_position(const detail::precession_angles &p, int64_t t);

    // The view's per-frame update of the fields below, in the order the passes rely on.
    void update_positions(int64_t t);

    // Degrees; right ascension then declination.
    double sun_ra = 0;
    double sun_dec = 0;
    point_3<double> sun_position{0, 0, 0};
    // The sidereal angle in degrees, [0, 360), written before the two bodies.
    double theta_s = 0;
    double moon_ra = 0;
    double moon_dec = 0;
    point_3<double> moon_position{0, 0, 0};
    // The sky dome: a translucent mesh of rings from the horizon seen from the eye up to an apex
    // above it, coloured by the weather near the ground and, with view option 0x20, by the Sun.
    // Runs only with view option 0x10; it leaves the light and sky colours of the frame below.
    void draw_horizon(const detail::sky_pass &pass);

    // The dome's horizon ring in its own frame (N + 1 points, N the segment count).
    point_3<double> horizon_ring[181];
    int horizon_count = 0;
    // Rings above the horizon of the last dome (Rt), and the light and sky colours of the frame.
    int dome_rings = 0;
    float sunlight[4] = {1, 1, 1, 1};
    float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    float zenith_color[3] = {0.25882354f, 0.47058827f, 0.84313732f};
    float horizon_color[3] = {0.43137258f, 0.52156866f, 0.65098041f};

    // The precession of the last update.
    detail::precession_angles precession{0, 0, 0, 0};

    // The retained geometry of build().
    static_primitive_buffer_vc4ubd faint_stars;
    static_primitive_buffer_vc4ubd constellation_lines;
    static_primitive_buffer_vc3d grid;
    static_primitive_buffer_vd sun_sphere;
    static_primitive_buffer_vntd moon_sphere;
    glEffect::texture star_texture;
    glEffect::texture moon_texture;
    static_fixed_text_primitive<24> figure_labels[kFigureLabels];
    static_fixed_text_primitive<16> body_labels[2];
    std::vector<bright_star> bright_stars;
    // The smallest and largest negated brightness values of the bright stars.
    double brightest_a = 100;
    double brightest_b = -100;

private:
    night_sky();
};
} // namespace ORVA
