// The night sky of the 3-D view. This holds the positions of the Sun and the Moon for the view
// time, which the view's per-frame update writes (calc_precession, the sidereal angle, then
// calc_sun_position and calc_moon_position) and the sky dome and the view's light read.
#pragma once

#include "astronomy.h"

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>

#include <cstdint>

namespace ORVA
{
class glweather_effect_impl;

namespace detail
{
class draw_context;

// What the view hands the sky passes for one pane and frame.
struct sky_pass
{
    draw_context *context;
    precession_angles precession;
    int64_t view_time;
    glweather_effect_impl *weather;
};
} // namespace detail

class night_sky : public reference_counter_impl<night_sky>
{
public:
    static intrusive_ptr<night_sky> create();
    virtual ~night_sky();
    // Builds the sky's retained geometry.
    void build();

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
    // The stars and the Sun and Moon passes, before and after the dome (recording stand-ins).
    void draw_stars(const detail::sky_pass &pass);
    void draw_sun_and_moon(const detail::sky_pass &pass);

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

private:
    night_sky() = default;
};
} // namespace ORVA
