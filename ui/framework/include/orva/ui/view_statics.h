// Process-wide objects of the view library, made when it loads.
#pragma once

#include <orva/geometry/values.h>
#include <orva/ui/afx_exceptions.h>

#include <platform/win32_codes.h>

namespace ORVA
{
// The extents of the 19 zones of the Japanese plane rectangular coordinate system, zone I first,
// in radians.
inline constexpr int kPlaneZoneCount = 19;
const latlon_range *plane_zone_bounds() noexcept;

// The cancel exception that ORVAThrowCancelException throws: made with automatic deletion off.
CORVACancelException *view_cancel_exception() noexcept;

// The text of a media error code: "Error: 0x%lx" with the code, cut to count characters with the
// terminator. The length of the text written; 0 for no buffer or count 0.
unsigned AMGetErrorTextW(platform::HRESULT code, wchar_t *buffer, unsigned count);
} // namespace ORVA
