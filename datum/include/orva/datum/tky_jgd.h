// Conversion between the Tokyo datum (Bessel 1841) and JGD2000 (GRS80), for geographic positions and
// for plane points of a Japan plane rectangular zone or of a transverse Mercator system with a given
// origin.
//
// Inside Japan a position is moved by the correction interpolated bilinearly in a grid of 30" by 45"
// nodes; outside the grid, where one of a cell's four nodes has no value, or when the caller asks for
// it, the geocentric three-parameter shift (-146.414, +507.337, +680.507) m is applied instead. The
// grid is read from a file once per process, at the first lookup; without a usable file every
// conversion takes the shift (see the README's design section for the file's place and layout).
//
// Positions are radians, latitude first; plane points metres, x the easting. No operation reports an
// error: every call writes a result. Any thread may call any of them.
#pragma once

#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/values.h>

#define ORVADATUM_API __attribute__((visibility("default")))

namespace ORVA
{
// Tokyo-datum position to JGD2000. The output may be the input object.
ORVADATUM_API void tky2jgd(const latlon &tky, latlon &jgd, bool shiftOnly);
// JGD2000 position to the Tokyo datum: two fixed-point steps on the grid's correction, starting 12"
// south and 12" east of the input, so a round trip returns close to, not exactly at, its start.
// The output may be the input object.
ORVADATUM_API void jgd2tky(const latlon &jgd, latlon &tky, bool shiftOnly);

// A pair of transverse Mercator systems with the same origin, one on each datum.
class ORVADATUM_API CTmTkyJgd
{
public:
    // Both systems at this origin, scale factor 0.9999, no false easting or northing.
    explicit CTmTkyJgd(const latlon &origin);
    // Zones 1 to 19 of the Japan plane rectangular system; any other number leaves both empty.
    explicit CTmTkyJgd(unsigned zone);
    CTmTkyJgd(const CTmTkyJgd &other);
    // The systems are plain values: moving copies them.
    CTmTkyJgd(CTmTkyJgd &&other);
    CTmTkyJgd &operator=(const CTmTkyJgd &other);
    CTmTkyJgd &operator=(CTmTkyJgd &&other);

    // The JGD2000 system has its ellipsoid.
    explicit operator bool() const;

    // Plane point of the Tokyo system to the plane point of the JGD2000 system, and back. While
    // either system is empty both output coordinates are NaN.
    void tky2jgd(const point_2<double> &tky, point_2<double> &jgd, bool shiftOnly) const;
    void jgd2tky(const point_2<double> &jgd, point_2<double> &tky, bool shiftOnly) const;

    CTmJGD jgd;
    CTmTKY tky;
};
} // namespace ORVA
