#include <orva/color_conversion.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
int red_of(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
int green_of(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue_of(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

COLORREF pack(int red, int green, int blue)
{
    return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
           (static_cast<COLORREF>(blue & 0xFF) << 16);
}

// Truncation toward zero that saturates, so that far extrapolations and NaN stay defined.
int trunc_int(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(v);
}

// A converted sample limited to 0 to 255: at most 0 gives 0, at least 255 gives 255.
int sample_of(double v)
{
    if (v <= 0.0 || !(v == v))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v);
}

int64_t hls_channel(int64_t m1, int64_t m2, int64_t hue)
{
    if (hue > 240)
        hue -= 240;
    else if (hue < 0)
        hue += 240;
    if (hue > 160)
        return m1;
    const int64_t t = hue <= 120 ? hue : 160 - hue;
    return t <= 40 ? m1 + ((m2 - m1) * t + 20) / 40 : m2;
}
} // namespace

void RGB2HLS(COLORREF color, int &hue, int &lightness, int &saturation)
{
    const int r = red_of(color), g = green_of(color), b = blue_of(color);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int sum = mx + mn;
    lightness = (sum * 240 + 255) / 510;
    if (mx == mn)
    {
        saturation = 0;
        hue = 160;
        return;
    }
    const int d = mx - mn;
    saturation = lightness <= 120 ? (d * 240 + sum / 2) / sum : (d * 240 + (510 - sum) / 2) / (510 - sum);
    const int rd = ((mx - r) * 40 + d / 2) / d;
    const int gd = ((mx - g) * 40 + d / 2) / d;
    const int bd = ((mx - b) * 40 + d / 2) / d;
    if (r == mx)
        hue = bd - gd;
    else if (g == mx)
        hue = 80 + rd - bd;
    else
        hue = 160 + gd - rd;
    if (hue < 0)
        hue += 240;
    if (hue > 240)
        hue -= 240;
}

COLORREF HLS2RGB(int hue, int lightness, int saturation)
{
    // 64-bit, so that values from far outside the scale (extrapolated ramps) stay defined; within
    // the scale nothing comes near the 32-bit range.
    const int64_t h = hue, l = lightness, s = saturation;
    if (s == 0)
    {
        const int grey = static_cast<int>((l * 255 / 240) & 0xFF);
        return pack(grey, grey, grey);
    }
    const int64_t m2 = l <= 120 ? (l * (s + 240) + 120) / 240 : l + s - (l * s + 120) / 240;
    const int64_t m1 = 2 * l - m2;
    auto scaled = [](int64_t c) { return static_cast<int>(((c * 255 + 120) / 240) & 0xFF); };
    return pack(scaled(hls_channel(m1, m2, h + 80)), scaled(hls_channel(m1, m2, h)),
                scaled(hls_channel(m1, m2, h - 80)));
}

void RGB2YUV(COLORREF color, int &luminance, int &u, int &v)
{
    const double r = red_of(color), g = green_of(color), b = blue_of(color);
    luminance = std::clamp(trunc_int(g * 0.58661 + r * 0.29891 + b * 0.11448), 0, 255);
    u = std::clamp(trunc_int(r * -0.16874 - g * 0.33126 + b * 0.5), -128, 127);
    v = std::clamp(trunc_int(r * 0.5 - g * 0.41869 - b * 0.08131), -128, 127);
}

COLORREF YUV2RGB(int luminance, int u, int v)
{
    const double y = luminance;
    return pack(sample_of(v * 1.402 + y), sample_of(y - u * 0.34414 - v * 0.71414), sample_of(u * 1.772 + y));
}

CORVAScaledColor::CORVAScaledColor(COLORREF first, COLORREF second)
{
    RGB2HLS(first, m_hue1, m_lightness1, m_saturation1);
    RGB2HLS(second, m_hue2, m_lightness2, m_saturation2);
    m_hue_delta = m_hue2 - m_hue1;
    m_lightness_delta = m_lightness2 - m_lightness1;
    m_saturation_delta = m_saturation2 - m_saturation1;
}

COLORREF CORVAScaledColor::get(double t) const
{
    return HLS2RGB(trunc_int(m_hue_delta * t + m_hue1), trunc_int(m_lightness_delta * t + m_lightness1),
                   trunc_int(m_saturation_delta * t + m_saturation1));
}

int CORVAScaledRangeValue::SetRange(int64_t a, int64_t b, int steps)
{
    minimum = a;
    maximum = std::max(a, b);
    shift = 0;
    const uint64_t limit = steps < 0 ? 0 : static_cast<uint64_t>(steps);
    // Unsigned: the difference of a full-range pair does not fit a signed value.
    uint64_t r = static_cast<uint64_t>(maximum) - static_cast<uint64_t>(minimum);
    while (r > limit)
    {
        r >>= 1;
        ++shift;
    }
    return static_cast<int>(static_cast<uint32_t>(r));
}

int64_t CORVAScaledRangeValue::Clamp(int64_t value) const
{
    if (value <= minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

int CORVAScaledRangeValue::GetValue(int64_t value) const
{
    const uint64_t offset = static_cast<uint64_t>(Clamp(value)) - static_cast<uint64_t>(minimum);
    return static_cast<int>(static_cast<uint32_t>(offset >> shift));
}
} // namespace ORVA
