// A vertex of a line with two heights, as the solids along a line and the property values that
// store such lines hold it. A plain record, so that users of the record need not see the renderer.
#pragma once

namespace ORVA
{
// A point of an embankment's centre line: radians, and metres above the sphere of 6370000 m.
struct gls_latlon_alt
{
    double latitude;
    double longitude;
    double altitude;
    double base_altitude;
};
} // namespace ORVA
