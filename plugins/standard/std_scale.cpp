// The scale item's arithmetic over the view's 6370000 m sphere.
#include "std_scale.h"

#include <orva/geometry/earth_frame.h>

#include <cmath>
#include <limits>
#include <numbers>

double StdScaleDistance(int height, double fov, double scale)
{
    return ORVA::earth_radius +
           height * kStdHalfPixel * scale / std::tan(fov * 0.5 * std::numbers::pi / 180.0);
}

int StdScaleOf(int height, double fov, double distance)
{
    const double above = distance - ORVA::earth_radius;
    if (height == 0 || !(above > 0))
        return 0;
    const double s = std::tan(fov * 0.5 * std::numbers::pi / 180.0) * above / (height * kStdHalfPixel) + 0.5;
    // A scale past the integers (the whole globe in view) is shown as none.
    return s >= 1 && s < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(s) : 0;
}
