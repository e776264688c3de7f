// Colour conversions, colour ramps and scaled ranges against hand-computed values.
#include <orva/color_conversion.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct hls
{
    int h, l, s;
};
} // namespace

TEST(ColorConversion, HueLightnessSaturation)
{
    const struct
    {
        ORVA::COLORREF color;
        hls expected;
    } to_hls[] = {
        {0x000000FF, {0, 120, 240}},   // red
        {0x0000FF00, {80, 120, 240}},  // green
        {0x00FF0000, {160, 120, 240}}, // blue
        {0x00808080, {160, 120, 0}},   // grey: undefined hue
        {0xFF808080, {160, 120, 0}},   // the top byte is ignored
        {0x00000000, {160, 0, 0}},
        {0x00FFFFFF, {160, 240, 0}},
        {0x00FF00FF, {200, 120, 240}}, // magenta
    };
    for (const auto &c : to_hls)
    {
        hls got{};
        ORVA::RGB2HLS(c.color, got.h, got.l, got.s);
        EXPECT_EQ(got.h, c.expected.h) << std::hex << c.color;
        EXPECT_EQ(got.l, c.expected.l) << std::hex << c.color;
        EXPECT_EQ(got.s, c.expected.s) << std::hex << c.color;
    }

    const struct
    {
        hls value;
        ORVA::COLORREF expected;
    } to_rgb[] = {
        {{0, 120, 240}, 0x000000FF},
        {{160, 120, 0}, 0x007F7F7F}, // grey levels do not survive the round trip
        {{80, 120, 240}, 0x0000FF00},
        {{160, 120, 240}, 0x00FF0000},
        {{0, 240, 0}, 0x00FFFFFF},
        {{40, 60, 240}, 0x00008080}, // dark yellow
    };
    for (const auto &c : to_rgb)
        EXPECT_EQ(ORVA::HLS2RGB(c.value.h, c.value.l, c.value.s), c.expected)
            << c.value.h << " " << c.value.l << " " << c.value.s;
}

TEST(ColorConversion, LuminanceAndDifferences)
{
    const struct
    {
        ORVA::COLORREF color;
        int y, u, v;
    } to_yuv[] = {
        {0x00FFFFFF, 254, 0, 0}, // the sum is just below 255 and is truncated
        {0x00FF0000, 29, 127, -20},
        {0x000000FF, 76, -43, 127},
        {0x00000000, 0, 0, 0},
    };
    for (const auto &c : to_yuv)
    {
        int y = -1, u = -1, v = -1;
        ORVA::RGB2YUV(c.color, y, u, v);
        EXPECT_EQ(y, c.y) << std::hex << c.color;
        EXPECT_EQ(u, c.u) << std::hex << c.color;
        EXPECT_EQ(v, c.v) << std::hex << c.color;
    }
    EXPECT_EQ(ORVA::YUV2RGB(128, 0, 0), 0x00808080u);
    // red -79.456 gives 0, green 147.7 gives 147, blue 325.04 gives 255
    EXPECT_EQ(ORVA::YUV2RGB(100, 127, -128), 0x00FF9300u);
    EXPECT_EQ(ORVA::YUV2RGB(2000000000, 2000000000, 2000000000), 0x00FF00FFu);
}

TEST(ColorConversion, RampsRunThroughHueLinearly)
{
    const ORVA::CORVAScaledColor ramp(0x000000FF, 0x00FF0000);
    int h = 0, l = 0, s = 0;
    ORVA::RGB2HLS(ramp.get(0.5), h, l, s);
    EXPECT_EQ(h, 80) << "through green, not round the circle";
    EXPECT_EQ(ramp.get(0.0), 0x000000FFu);
    EXPECT_EQ(ramp.get(1.0), 0x00FF0000u);
    EXPECT_EQ(ramp.get(0.5), ORVA::HLS2RGB(80, 120, 240));

    ORVA::CORVAScaledColor copy(0, 0);
    copy = ramp;
    EXPECT_EQ(copy.get(0.25), ramp.get(0.25));
}

TEST(ScaledRangeValue, ShiftsTheRangeIntoTheSteps)
{
    ORVA::CORVAScaledRangeValue r;
    EXPECT_EQ(r.SetRange(0, 1000000, 100), 61);
    EXPECT_EQ(r.shift, 14);
    EXPECT_EQ(r.GetValue(500000), 30);
    EXPECT_EQ(r.GetValue(-5), 0);
    EXPECT_EQ(r.GetValue(2000000), 61);
    EXPECT_EQ(r.Clamp(2000000), 1000000);

    EXPECT_EQ(r.SetRange(10, 5, 100), 0);
    EXPECT_EQ(r.minimum, 10);
    EXPECT_EQ(r.maximum, 10);
    EXPECT_EQ(r.shift, 0);

    EXPECT_EQ(r.SetRange(0, 50, -3), 0) << "negative steps count as 0";
    EXPECT_EQ(r.shift, 6);

    // The full 64-bit range: 2^64 - 1 shifted right 58 times.
    EXPECT_EQ(r.SetRange(INT64_MIN, INT64_MAX, 100), 63);
    EXPECT_EQ(r.shift, 58);
    EXPECT_EQ(r.GetValue(INT64_MAX), 63);
    EXPECT_EQ(r.GetValue(0), 32);

    ORVA::CORVAScaledRangeValue copy;
    copy = r;
    EXPECT_EQ(copy.GetValue(INT64_MIN), 0);
    EXPECT_EQ(copy.shift, 58);
}
