// What the two halves of the netCDF writer share: the packing constants, the type sizes and
// names, the chunk rule, the fill values and the range check of the values written.
#pragma once

#include <pvx/angle_units.h>
#include <pvx/export_nc.h>

#include <orva/encoding.h>

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace nc_detail
{
using pvx_angles::kDegreesPerRadian;
// The UTM latitude and longitude grids span the packed range from kPackedLow to kPackedHigh.
inline constexpr double kPackedLow = -2147483638.0;
inline constexpr double kPackedHigh = 2147483637.0;
inline constexpr double kPackedSpan = 4294967275.0;
inline constexpr double kPackedOffsetSteps = 2147483638.0;
inline constexpr double kHundredth = 0.01;
inline constexpr int32_t kShortTop = 0x7FFF;

// A value that the variable's type cannot hold; Export reports it and ends with 33.
struct ValueRangeError
{
    std::string text;
};

inline std::string Utf8(const wchar_t *text)
{
    return ORVA::UnicodeToUTF8(text, -1).GetString();
}

inline std::string Utf8(const ORVA::CStringW &text)
{
    return Utf8(text.GetString());
}

inline size_t TypeBytes(int32_t type)
{
    switch (type)
    {
    case NC_SHORT:
        return 2;
    case NC_INT:
    case NC_FLOAT:
        return 4;
    case NC_DOUBLE:
        return 8;
    default:
        return 1;
    }
}

inline const char *TypeName(int32_t type)
{
    switch (type)
    {
    case NC_BYTE:
        return "byte";
    case NC_SHORT:
        return "short";
    case NC_INT:
        return "int";
    case NC_FLOAT:
        return "float";
    case NC_DOUBLE:
        return "double";
    default:
        return "char";
    }
}

// The whole-grid chunk of the last two dimensions while it stays within the limit; beyond it the
// rows of a chunk are cut, and the columns too when one row alone is larger.
inline void LimitChunk(size_t &rows, size_t &columns, size_t elementBytes)
{
    rows = std::max<size_t>(rows, 1);
    columns = std::max<size_t>(columns, 1);
    const size_t limit = CExportNC::kMaxChunkBytes / elementBytes;
    if (rows * columns <= limit)
        return;
    if (columns > limit)
    {
        rows = 1;
        columns = limit;
        return;
    }
    rows = std::max<size_t>(limit / columns, 1);
}

// The fill value valid_min - 1 in the variable's type.
inline void SetFill(const netCDF::NcVar &variable, int32_t type, double fill)
{
    switch (type)
    {
    case NC_BYTE:
        variable.setFill(true, static_cast<signed char>(fill));
        break;
    case NC_SHORT:
        variable.setFill(true, static_cast<short>(fill));
        break;
    case NC_INT:
        variable.setFill(true, static_cast<int>(fill));
        break;
    case NC_FLOAT:
        variable.setFill(true, static_cast<float>(fill));
        break;
    case NC_DOUBLE:
        variable.setFill(true, fill);
        break;
    default:
        variable.setFill(true, static_cast<char>(0));
        break;
    }
}

// The fill value of a variable: valid_min - 1 when it has a valid_min, else the library's
// default fill of its type.
inline double FillValue(int32_t type, double validMin)
{
    if (std::isfinite(validMin))
        return validMin - 1;
    switch (type)
    {
    case NC_BYTE:
        return NC_FILL_BYTE;
    case NC_SHORT:
        return NC_FILL_SHORT;
    case NC_INT:
        return NC_FILL_INT;
    case NC_FLOAT:
        return double(NC_FILL_FLOAT);
    default:
        return NC_FILL_DOUBLE;
    }
}

// Whether the value fits the integer type; floats take anything.
inline bool Fits(int32_t type, double value)
{
    switch (type)
    {
    case NC_BYTE:
        return value >= -128 && value <= 127;
    case NC_SHORT:
        return value >= -32768 && value <= 32767;
    case NC_INT:
        return value >= -2147483648.0 && value <= 2147483647.0;
    default:
        return true;
    }
}

template <class T, class Value> inline void Convert(T *out, size_t n, const Value &value)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<T>(value(i));
}

// Decimal digits of the text as an integer; false when there are none or anything else.
inline bool DecimalInteger(const wchar_t *text, int64_t &value)
{
    if (text == nullptr || *text == 0)
        return false;
    value = 0;
    for (const wchar_t *p = text; *p != 0; ++p)
    {
        if (*p < L'0' || *p > L'9' || value > 100000000000LL)
            return false;
        value = value * 10 + (*p - L'0');
    }
    return true;
}
} // namespace nc_detail
