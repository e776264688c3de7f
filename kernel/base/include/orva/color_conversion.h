// Colour values converted to and from hue-lightness-saturation on the 0-to-240 scale of the
// system's colour dialog and to and from luminance with two colour differences; a two-colour
// ramp interpolated in hue-lightness-saturation space; and a 64-bit range scaled down to the
// limited range of a control by a power-of-two division.
//
// A colour value holds red in bits 0-7, green in 8-15 and blue in 16-23; the top byte is 0 in
// results and ignored in arguments. Hue, lightness and saturation run from 0 to 240, an undefined
// hue (grey) being 160. Luminance runs from 0 to 255, the differences u (blue side) and v (red
// side) from -128 to 127. Integer divisions truncate toward zero.
#pragma once

#include <platform/gdi_records.h>

#include <cstdint>

namespace ORVA
{
using platform::COLORREF;

void RGB2HLS(COLORREF color, int &hue, int &lightness, int &saturation);
COLORREF HLS2RGB(int hue, int lightness, int saturation);
void RGB2YUV(COLORREF color, int &luminance, int &u, int &v);
COLORREF YUV2RGB(int luminance, int u, int v);

// From the first colour (position 0) to the second (position 1). The hue runs linearly, not
// round the colour circle; positions outside 0 to 1 extrapolate.
class CORVAScaledColor
{
public:
    CORVAScaledColor(COLORREF first, COLORREF second);
    CORVAScaledColor(const CORVAScaledColor &) = default;
    CORVAScaledColor &operator=(const CORVAScaledColor &) = default;
    CORVAScaledColor &operator=(CORVAScaledColor &&) = default;

    COLORREF get(double t) const;

private:
    int m_hue1, m_lightness1, m_saturation1;
    int m_hue2, m_lightness2, m_saturation2;
    int m_hue_delta, m_lightness_delta, m_saturation_delta;
};

// The values minimum to maximum become 0 to (maximum - minimum) >> shift, the shift the smallest
// that brings the range within the steps of the control.
class CORVAScaledRangeValue
{
public:
    CORVAScaledRangeValue() noexcept = default;
    CORVAScaledRangeValue(const CORVAScaledRangeValue &) = default;
    CORVAScaledRangeValue &operator=(const CORVAScaledRangeValue &) = default;
    CORVAScaledRangeValue &operator=(CORVAScaledRangeValue &&) = default;

    // The maximum is the larger of the two; returns the highest scaled value (negative steps
    // count as 0).
    int SetRange(int64_t minimum, int64_t maximum, int steps);
    int GetValue(int64_t value) const;
    int64_t Clamp(int64_t value) const;

    int64_t minimum = 0;
    int64_t maximum = 0;
    int shift = 0;
};
} // namespace ORVA
