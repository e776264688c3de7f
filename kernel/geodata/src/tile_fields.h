// Header fields of the kernel's tile formats, read and written at their offsets (little-endian,
// as the host), and the angles their bounds are checked against.
#pragma once

#include <cstddef>
#include <cstring>

namespace ORVA::tile_detail
{
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double pi = 3.141592653589793;

template <class T> T get_field(const char *bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

template <class T> void put_field(char *bytes, size_t offset, T v) { std::memcpy(bytes + offset, &v, sizeof v); }

// south < north and west < east, latitudes inside (-pi, pi) and longitudes inside (-2 pi, 2 pi).
// Each test is written so that a NaN fails it.
inline bool bounds_within_globe(double south, double north, double west, double east)
{
    return south < north && west < east && south > -pi && north < pi && west > -two_pi && east < two_pi;
}
} // namespace ORVA::tile_detail
