// The line stipple patterns of the line types of shapes and layers: 0 solid, 1 to 4 dashes; any
// other type (5 is "no line") draws solid where it draws at all.
#pragma once

#include <cstdint>

namespace ORVA::detail
{
inline uint16_t stipple_of_line_type(int32_t type) noexcept
{
    switch (type)
    {
    case 1:
        return 0xEEEE;
    case 2:
        return 0xAAAA;
    case 3:
        return 0xEB5A;
    case 4:
        return 0xEAEA;
    default:
        return 0xFFFF;
    }
}
} // namespace ORVA::detail
