// The packing of metric values into the integers of the netCDF files: hundredths of a metre (or
// of a metre per second) with a scale factor of 0.01, halves rounded away from zero.
//
// The quotient x / 0.01 is taken in single precision, as the files have always been written, and
// every result is limited in floating point before it becomes an integer: the no-data velocity
// -3.4028235e38 divided by 0.01 is -inf, whose conversion to an integer would be undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace nc_packing
{
// The ground codes that pass through the packing unchanged in meaning.
inline constexpr float kGroundNoData = -99999.0f;   // packs to the fill value
inline constexpr float kGroundMissing = -100000.0f; // packs below the valid range
inline constexpr float kGroundNone = 100000.0f;     // packs above the valid range
inline constexpr double kGroundNoDataCode = -100001;
inline constexpr double kGroundMissingCode = -100002;
inline constexpr double kGroundNoneCode = 1000001;

// trunc(x / 0.01 +- 0.5) by the sign of x; NaN stays NaN.
inline double Hundredths(float x)
{
    const float q = x / 0.01f;
    return std::trunc(q < 0 ? double(q) - 0.5 : double(q) + 0.5);
}

// value limited to lo .. hi; NaN becomes lo.
inline double Limit(double value, double lo, double hi)
{
    return value >= lo ? (value <= hi ? value : hi) : lo;
}

// A value that is no number packs to NaN, which the writer stores as the variable's fill value:
// packed as a number it would read back as a real 0 or a real limit. Infinities are limited.
inline constexpr double kNotPacked = std::numeric_limits<double>::quiet_NaN();

// Depths and speeds: -1 below 0, else 0 .. 32767.
inline double PackPositive(float x)
{
    if (std::isnan(x))
        return kNotPacked;
    return x < 0 ? -1 : Limit(Hundredths(x), 0, 32767);
}

// Velocity components: below -32767 the fill value -32768, above 32767 the top.
inline double PackComponent(float x)
{
    if (std::isnan(x))
        return kNotPacked;
    const double h = Hundredths(x);
    return h < -32767 ? -32768 : (h > 32767 ? 32767 : h);
}

// Levels in an int variable.
inline double PackLevel(float x)
{
    if (std::isnan(x))
        return kNotPacked;
    return Limit(Hundredths(x), -2147483648.0, 2147483647.0);
}

// The code of a ground elevation in its packed form, or false when it is a plain elevation.
inline bool GroundCode(float g, double &code)
{
    if (g == kGroundNoData)
        code = kGroundNoDataCode;
    else if (g == kGroundMissing)
        code = kGroundMissingCode;
    else if (g == kGroundNone)
        code = kGroundNoneCode;
    else
        return false;
    return true;
}

// The stored value of a ground elevation: packed, or as it is with raw floats.
inline double PackGround(float g, bool raw)
{
    double code = 0;
    if (GroundCode(g, code))
        return code;
    return raw ? double(g) : PackLevel(g);
}
} // namespace nc_packing
