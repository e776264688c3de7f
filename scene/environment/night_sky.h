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
    // The precession of the last update.
    detail::precession_angles precession{0, 0, 0, 0};

private:
    night_sky() = default;
};
} // namespace ORVA
