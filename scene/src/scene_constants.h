// Constants the renderer's files share: the angle units and the radius of the globe in scene units.
#pragma once

#include <numbers>

namespace ORVA::detail
{
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
// The globe is a sphere of this radius in metres; scene coordinates are earth-centred metres.
inline constexpr double kGlobeRadius = 6370000.0;
} // namespace ORVA::detail
