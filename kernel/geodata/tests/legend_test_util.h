// What the legend tests share: the colours they expect and the texts they compare.
#pragma once

#include <orva/geodata/legend_pattern.h>

#include <string>

namespace legend_test
{
using color = ORVA::CLegendPatternImpl::color_type;

inline constexpr color red{255, 0, 0, 255};
// The colour a lookup answers when nothing matches.
inline constexpr color fallback{1, 2, 3, 4};

inline std::wstring W(const ORVA::CStringW &s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

inline std::string rgba(const color &c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}
} // namespace legend_test
