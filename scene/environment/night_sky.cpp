#include "night_sky.h"

#include <cmath>

namespace ORVA
{
namespace
{
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kSunAltitude = 1.496e10;
constexpr double kEarthRadiiToMetres = 6378137.0;
} // namespace

intrusive_ptr<night_sky> night_sky::create()
{
    return intrusive_ptr<night_sky>(new night_sky);
}

night_sky::~night_sky() = default;

void night_sky::build() {}

void night_sky::calc_sun_position(const detail::precession_angles &p, int64_t t)
{
    const int64_t rest = (t - detail::kSunReferenceMs) % detail::kSiderealYearMs;
    const double lambda =
        static_cast<double>(rest) * 360.0 / static_cast<double>(detail::kSiderealYearMs) * kDegToRad;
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
    moon_ra =
        std::atan2(std::sin(l) * std::cos(b) * ce - std::sin(b) * se, std::cos(l) * std::cos(b)) * kRadToDeg;
    moon_dec = std::asin(std::sin(l) * std::cos(b) * se + std::sin(b) * ce) * kRadToDeg;
    moon_position = detail::celestial_point(moon_dec, moon_ra, r * kEarthRadiiToMetres, theta_s);
}

void night_sky::update_positions(int64_t t)
{
    detail::calc_precession(precession, t);
    theta_s = detail::sidereal_angle(t);
    calc_sun_position(precession, t);
    calc_moon_position(precession, t);
}
} // namespace ORVA
