// The factors between degrees and radians that the flood programs' files and grids are written
// and read with; every file that converts angles uses these so that the same value gives the same
// text whichever program writes it.
#pragma once

#include <numbers>

namespace pvx_angles
{
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;
} // namespace pvx_angles
