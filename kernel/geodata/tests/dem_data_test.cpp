#include "dem_tile_writer.h"

#include <orva/geodata/dem_data.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using dem_test::dem_layout;
using dem_test::write_dem;
using ORVA::dem_data;
using ORVA::dem_no_data;
using ORVA::intrusive_ptr;
using ORVA::latlon;
using ORVA::xbuffer;

using dem_test::nan;
constexpr double pi = 3.141592653589793;

intrusive_ptr<dem_data> loaded(const dem_layout &s)
{
    intrusive_ptr<dem_data> t(new dem_data(ORVA::datum_id(), nullptr, nullptr));
    EXPECT_TRUE(t->load(write_dem(s)));
    return t;
}

// The position of grid column i and row j (fractional), margin included.
latlon at(const dem_layout &s, double i, double j)
{
    return latlon(s.south + (j - 1) * (s.north - s.south) / (s.height - 3),
                  s.west + (i - 1) * (s.east - s.west) / (s.width - 3));
}

struct verify_case
{
    const char *name;
    void (*change)(dem_layout &);
    long size_change; // bytes added to (or cut from) the written buffer
    bool valid;
};

const verify_case verify_cases[] = {
    {"smallest 5x5", [](dem_layout &) {}, 0, true},
    {"16 bits", [](dem_layout &s) { s.bits = 16; }, 0, true},
    {"one byte short", [](dem_layout &) {}, -1, false},
    {"3x3", [](dem_layout &s) { s.width = s.height = 3; }, 0, false},
    {"4x5", [](dem_layout &s) { s.width = 4; }, 0, false},
    {"6x7", [](dem_layout &s) { s.width = 6, s.height = 7; }, 0, false},
    {"bits 24", [](dem_layout &s) { s.bits = 24; }, 0, false},
    {"steps 0", [](dem_layout &s) { s.steps = 0; }, 0, false},
    {"NaN south", [](dem_layout &s) { s.south = nan; }, 0, false},
    {"NaN north", [](dem_layout &s) { s.north = nan; }, 0, false},
    {"NaN west", [](dem_layout &s) { s.west = nan; }, 0, false},
    {"NaN east", [](dem_layout &s) { s.east = nan; }, 0, false},
    {"south = north", [](dem_layout &s) { s.south = s.north; }, 0, false},
    {"west > east", [](dem_layout &s) { s.west = 2.5; }, 0, false},
    {"south at -pi", [](dem_layout &s) { s.south = -pi; }, 0, false},
    {"east at 2 pi", [](dem_layout &s) { s.east = 2 * pi; }, 0, false},
};

TEST(DemData, VerifyTable)
{
    for (const verify_case &c : verify_cases) {
        dem_layout s;
        c.change(s);
        xbuffer b = write_dem(s);
        b.resize(b.size() + c.size_change, 1);
        dem_data t(ORVA::datum_id(), nullptr, nullptr);
        EXPECT_EQ(dem_data::verify(b), c.valid) << c.name;
        EXPECT_EQ(t.load(b), c.valid) << c.name;
        EXPECT_EQ(t.is_initialized(), c.valid) << c.name;
        EXPECT_EQ(t.buffer() == b, c.valid) << c.name << ": a failed load takes no buffer";
    }
    xbuffer wrong = write_dem(dem_layout());
    wrong[0] = 'X';
    EXPECT_FALSE(dem_data::verify(wrong));
    EXPECT_FALSE(dem_data::verify(xbuffer()));
}

// 32769 * 32769 * 4 wraps to 262,148 in 32 bits; the buffer of 64 + that many bytes must not pass.
TEST(DemData, VerifyComputesSizesIn64Bits)
{
    xbuffer b(262212, 1);
    std::memset(b.data(), 0, b.size());
    dem_test::put<uint32_t>(b, 0, 0x4D454421);
    dem_test::put<uint16_t>(b, 4, 32769);
    dem_test::put<uint16_t>(b, 6, 32769);
    dem_test::put<uint16_t>(b, 8, 100);
    dem_test::put<uint16_t>(b, 10, 32);
    dem_test::put<double>(b, 32, 0.1);
    dem_test::put<double>(b, 40, 0.2);
    dem_test::put<double>(b, 48, 0.1);
    dem_test::put<double>(b, 56, 0.2);
    EXPECT_FALSE(dem_data::verify(b));
}

TEST(DemData, LandsideFlagsPresentExactlyWithTheirBytes)
{
    dem_layout s;
    xbuffer plain = write_dem(s);
    dem_data t(ORVA::datum_id(), nullptr, nullptr);
    ASSERT_TRUE(t.load(plain));
    EXPECT_FALSE(t.HasLandsideFlags());
    EXPECT_EQ(t.IsLandside(1, 1), 0);

    s.flags = true;
    s.flag = [](int i, int j) { return static_cast<unsigned char>(i == 2 && j == 3 ? 7 : 0); };
    xbuffer flagged = write_dem(s);
    dem_data f(ORVA::datum_id(), nullptr, nullptr);
    ASSERT_TRUE(f.load(flagged));
    EXPECT_TRUE(f.HasLandsideFlags());
    EXPECT_EQ(f.IsLandside(2, 3), 7);
    EXPECT_EQ(f.IsLandside(3, 2), 0);

    flagged.resize(flagged.size() - 1, 1);
    dem_data g(ORVA::datum_id(), nullptr, nullptr);
    ASSERT_TRUE(g.load(flagged));
    EXPECT_FALSE(g.HasLandsideFlags());
}

TEST(DemData, SampleValues)
{
    dem_layout s;
    s.bits = 16;
    s.base = 1000;
    s.steps = 4;
    s.raw = [](int i, int j) -> uint32_t { return i == 0 && j == 0 ? 0 : i == 1 && j == 0 ? 1000 : 998; };
    auto t = loaded(s);
    EXPECT_EQ(t->elevation(0, 0), dem_no_data);
    EXPECT_EQ(t->elevation(1, 0), 0.0);
    EXPECT_EQ(t->elevation(2, 0), -0.5); // signed difference, times 1/steps
    EXPECT_EQ(t->gridw(), (s.east - s.west) / 2);
    EXPECT_EQ(t->igridh(), 1 / t->gridh());
    EXPECT_EQ(t->header().base_value, 1000);
}

// On r(i, j) = base + a i + b j the bilinear lookup is the plane itself, also in the margin cells
// and on the east and north bounds.
TEST(DemData, BilinearIsExactOnALinearSurface)
{
    dem_layout s;
    s.width = 9;
    s.height = 7;
    s.raw = [&](int i, int j) { return static_cast<uint32_t>(s.base + 37 * i + 5 * j); };
    auto t = loaded(s);
    const double positions[][2] = {{1.0, 1.0}, {2.3, 4.71}, {0.2, 0.5}, {7.0, 5.0}, {7.9, 5.9}, {3.5, 1.25}};
    for (const auto &p : positions) {
        const double want = (37 * p[0] + 5 * p[1]) / 100;
        EXPECT_NEAR(t->elevation(at(s, p[0], p[1])), want, 1e-9) << p[0] << "," << p[1];
    }
    // On east and north the last inner cell is used: the result is sample (width-2, height-2).
    EXPECT_NEAR(t->elevation(latlon(s.north, s.east)), t->elevation(7, 5), 1e-9);
}

TEST(DemData, MissingCornersTakeTheMeanOfThePresentOnes)
{
    dem_layout s;
    s.raw = [&](int i, int j) { return i == 2 && j == 2 ? 0u : static_cast<uint32_t>(s.base + 100 * i + 300 * j); };
    auto t = loaded(s);
    // Cell (1, 1)-(2, 2) with corner (2, 2) missing: it takes the mean of 4, 5 and 7 metres.
    const double tx = 0.25, ty = 0.5;
    const double e00 = 4, e10 = 5, e01 = 7, e11 = (4 + 5 + 7) / 3.0;
    const double want = (e00 * (1 - tx) + e10 * tx) * (1 - ty) + (e01 * (1 - tx) + e11 * tx) * ty;
    EXPECT_NEAR(t->elevation(at(s, 1 + tx, 1 + ty)), want, 1e-9);

    s.raw = [](int i, int j) { return i >= 2 && j >= 2 ? 0u : 100500u; };
    auto empty = loaded(s);
    EXPECT_EQ(empty->elevation(at(s, 2.5, 2.5)), dem_no_data);
    EXPECT_EQ(empty->elevation_max(at(s, 2.5, 2.5)), dem_no_data);
    EXPECT_EQ(empty->elevation(at(s, 1.5, 1.5)), 5.0);
}

TEST(DemData, NearestAndMaximum)
{
    dem_layout s;
    s.width = 7;
    s.raw = [&](int i, int j) { return static_cast<uint32_t>(s.base + 100 * i + 1000 * j); };
    auto t = loaded(s);
    struct
    {
        double i, j;
        int ni, nj; // truncate(f + 1.5) clamped to [0, n - 2]
    } cases[] = {{2.49, 1.0, 2, 1}, {2.51, 1.0, 3, 1}, {1.0, 2.51, 1, 3}, {-0.9, -0.9, 0, 0}, {9.0, 9.0, 5, 3}};
    for (const auto &c : cases)
        EXPECT_NEAR(t->elevation_nearest(at(s, c.i, c.j)), c.ni + 10.0 * c.nj, 1e-9) << c.i << "," << c.j;
    // The largest of the four samples around (2.2, 1.7) is (3, 2).
    EXPECT_NEAR(t->elevation_max(at(s, 2.2, 1.7)), 3 + 20.0, 1e-9);
}

TEST(DemData, LandsideFlagOfTheChosenSample)
{
    dem_layout s;
    s.flags = true;
    s.flag = [](int i, int j) { return static_cast<unsigned char>(i == 1 && j == 1); };
    auto t = loaded(s);
    bool flag = false;
    t->elevation_nearest(at(s, 1.4, 1.4), &flag);
    EXPECT_TRUE(flag);
    t->elevation_nearest(at(s, 1.6, 1.4), &flag);
    EXPECT_FALSE(flag);
    // Bilinear and maximum take the cell's lower-left sample.
    t->elevation(at(s, 1.9, 1.9), &flag);
    EXPECT_TRUE(flag);
    flag = false;
    t->elevation_max(at(s, 1.9, 1.9), &flag);
    EXPECT_TRUE(flag);
    t->elevation(at(s, 2.1, 1.9), &flag);
    EXPECT_FALSE(flag);
}

// Outside the span the nearer edge around the circle wins.
TEST(DemData, PositionsWrapAroundTheCircle)
{
    dem_layout s;
    s.west = 3.1;
    s.east = 3.13;
    s.raw = [&](int i, int j) { return static_cast<uint32_t>(s.base + 100 * i + 1000 * j); };
    auto t = loaded(s);
    const latlon inside = at(s, 1.5, 1.5);
    EXPECT_NEAR(t->elevation(latlon(inside.latitude, inside.longitude - 2 * pi)), t->elevation(inside), 1e-6);
    EXPECT_NEAR(t->elevation(latlon(inside.latitude, inside.longitude + 4 * pi)), t->elevation(inside), 1e-6);
    // Just east of the tile (one step out): the east margin, not a wrap to the west.
    EXPECT_NEAR(t->elevation(at(s, 3.5, 1)), 3.5 + 10.0, 1e-6);
    EXPECT_NEAR(t->elevation_nearest(at(s, -0.4, 1)), 10.0, 1e-9);
    // Equally far from both edges around the circle: the offset before the start wins, so the
    // position reads the west column; a little nearer the east edge it reads the east one.
    dem_layout w;
    w.west = 0;
    w.east = 1.0;
    w.raw = [&](int i, int j) { return static_cast<uint32_t>(w.base + 100 * i + 1000 * j); };
    auto circle = loaded(w);
    const double tie = (2 * pi + 1.0) / 2; // 2 pi - tie == tie - 1 exactly
    const double row1 = at(w, 1, 1).latitude;
    EXPECT_NEAR(circle->elevation_nearest(latlon(row1, tie)), 0 + 10.0, 1e-9);
    EXPECT_NEAR(circle->elevation_nearest(latlon(row1, tie - 1e-9)), 3 + 10.0, 1e-9);
    // A NaN position stays defined: the indices are clamped before conversion.
    t->elevation_nearest(latlon(nan, nan));
    t->elevation(latlon(nan, 1e300));
    t->elevation_max(latlon(-1e300, nan));
}

TEST(DemData, Averages)
{
    dem_layout s;
    s.raw = [&](int i, int j) { return i == 0 ? 0u : static_cast<uint32_t>(s.base + 100 * i + 1000 * j); };
    auto t = loaded(s);
    // Columns 1 to 4 present: mean of i is 2.5, of 10 j is 20.
    EXPECT_NEAR(t->average(), 22.5, 1e-9);
    // A range inside cell (2, 2) covers sample (2, 2) only; one from column 1.5 to 3.2 and row
    // 2.5 to 3.6 covers columns 1 to 3 of rows 2 and 3.
    EXPECT_NEAR(t->average(ORVA::latlon_range(at(s, 2.2, 2.2), at(s, 2.8, 2.8))), 22.0, 1e-9);
    EXPECT_NEAR(t->average(ORVA::latlon_range(at(s, 1.5, 2.5), at(s, 3.2, 3.6))), 2.0 + 25, 1e-9);
    // West one column past east (iw = ie + 1): the window widens to columns ie to iw.
    const latlon sw = at(s, 2.5, 2.2), ne = at(s, 1.5, 2.8);
    EXPECT_NEAR(t->average(ORVA::latlon_range(sw.latitude, sw.longitude, ne.latitude, ne.longitude)), 1.5 + 20,
                1e-9);
    s.raw = [](int, int) { return 0u; };
    EXPECT_EQ(loaded(s)->average(), 0.0);
}

TEST(DemData, GenerateScaleMakesCentimetreTiles)
{
    dem_layout s;
    s.bits = 16;
    s.steps = 100;
    s.base = 1000;
    s.reserved = 0xABCD1234;
    s.raw = [](int i, int j) { return i == 3 && j == 1 ? 0u : static_cast<uint32_t>(1000 + 7 * i + 3 * j); };
    auto t = loaded(s);
    auto same = t->generate_scale(1.0);
    ASSERT_TRUE(same);
    const ORVA::dem_header h = same->header();
    EXPECT_EQ(h.bits, 32);
    EXPECT_EQ(h.steps_per_metre, 100);
    EXPECT_EQ(h.base_value, 999900);
    EXPECT_EQ(h.reserved, 0xABCD1234u);
    EXPECT_EQ(h.west, s.west);
    auto doubled = t->generate_scale(2.0);
    ASSERT_TRUE(doubled);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            EXPECT_DOUBLE_EQ(same->elevation(i, j), t->elevation(i, j)) << i << "," << j;
            const double e = t->elevation(i, j);
            EXPECT_NEAR(doubled->elevation(i, j), e == dem_no_data ? e : 2 * e, 1e-9);
        }
    EXPECT_EQ(same->data32()[3 + 5], 0u);

    // Centimetres are truncated toward zero: -12.34 m becomes -1233.5 before truncation.
    dem_layout low;
    low.raw = [&](int, int) { return static_cast<uint32_t>(low.base - 1234); };
    auto below = loaded(low)->generate_scale(1.0);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->data32()[0], 999900u - 1233);
    EXPECT_NEAR(below->elevation(2, 2), -12.33, 1e-9);
}

TEST(DemData, SetElevationChecksTheShapeAndKeepsTheFormat)
{
    dem_layout s;
    s.width = s.height = 11;
    auto t = loaded(s);
    const xbuffer before = t->buffer();
    std::vector<double> values(121, 2.5);
    EXPECT_FALSE(t->set_elevation(ORVA::array_2<double>(values.data(), 10, 11)));
    EXPECT_FALSE(t->set_elevation(ORVA::array_2<double>(values.data(), 11, 10)));
    EXPECT_TRUE(t->buffer() == before);

    values[3 + 11 * 4] = dem_no_data;
    values[5 + 11 * 2] = -1.234;
    ASSERT_TRUE(t->set_elevation(ORVA::array_2<double>(values.data(), 11, 11)));
    EXPECT_FALSE(t->buffer() == before) << "a shared buffer is copied before writing";
    EXPECT_EQ(t->elevation(3, 4), dem_no_data);
    EXPECT_EQ(t->data32()[3 + 11 * 4], 0u);
    EXPECT_EQ(t->data32()[5 + 11 * 2], static_cast<uint32_t>(s.base - 123)); // floor(-123.4 + 0.5)
    EXPECT_DOUBLE_EQ(t->elevation(0, 0), 2.5);
    EXPECT_EQ(t->header().steps_per_metre, 100);

    dem_data unloaded(ORVA::datum_id(), nullptr, nullptr);
    EXPECT_FALSE(unloaded.set_elevation(ORVA::array_2<double>(values.data(), 11, 11)));
}

// Every inner sample counts, the last inner row and column included; the margin does not.
TEST(DemData, BoundingValuesCoverEveryInnerSample)
{
    dem_layout s;
    s.width = s.height = 7;
    auto t = loaded(s);
    std::vector<double> v(49, 5.0);
    v[3 + 7 * 5] = 321.7;  // last inner row
    v[5 + 7 * 2] = -12.9;  // last inner column
    v[3 + 7 * 6] = 9999.0; // margin row
    v[0 + 7 * 3] = -999.0; // margin column
    ASSERT_TRUE(t->set_elevation(ORVA::array_2<double>(v.data(), 7, 7)));
    EXPECT_EQ(t->header().max_elevation, 321);
    EXPECT_EQ(t->header().min_elevation, -12);

    // A flat tile at height h: the highest point of the slab is the centre sample at 6370000 + h,
    // and the outer radius is the ray through the south-west corner up to that tangent plane.
    std::fill(v.begin(), v.end(), 250.0);
    ASSERT_TRUE(t->set_elevation(ORVA::array_2<double>(v.data(), 7, 7)));
    const double latc = (s.south + s.north) / 2, lonc = (s.west + s.east) / 2;
    const double ck = std::cos(s.south) * std::cos(latc) * std::cos(s.west - lonc) + std::sin(s.south) * std::sin(latc);
    EXPECT_NEAR(t->header().outer_radius, (6370000 + 250.0) / ck, 1.0);
    EXPECT_LT(t->header().inner_radius, t->header().outer_radius);
    EXPECT_GT(t->header().inner_radius, 6370000);
}
} // namespace
