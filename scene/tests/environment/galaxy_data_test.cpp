// The readers of the sky's catalogue resources on synthetic data: the 3000-record limit, the
// faint and bright split with its brightness scale, named stars skipped, figure lines with gaps
// and indices beyond the limit or the table, and truncated or lying counts.
#include "galaxy_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace galaxy_data_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
void put32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putf(std::vector<unsigned char> &out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

struct star
{
    float ra_hours, dec, value;
};

// Resource 100 with named stars (skipped) and the records.
std::vector<unsigned char> catalogue(const std::vector<star> &stars, uint32_t named, uint32_t declared)
{
    std::vector<unsigned char> out;
    put32(out, kGalaxyMagic);
    put32(out, declared);
    put32(out, 0);
    put32(out, named);
    for (uint32_t i = 0; i < named; ++i)
    {
        put32(out, i);
        out.insert(out.end(), 24, 'N');
    }
    for (const star &s : stars)
    {
        putf(out, s.ra_hours);
        putf(out, s.dec);
        out.insert(out.end(), {10, 20, 30, 0});
        putf(out, s.value);
    }
    return out;
}

std::vector<unsigned char> words(const std::vector<int32_t> &w)
{
    std::vector<unsigned char> out;
    for (int32_t v : w)
        put32(out, static_cast<uint32_t>(v));
    return out;
}

const precession_angles kJ2000{0, 0, 0, 0.40909280422232897};

std::vector<star> many_stars()
{
    // 3001 records: every tenth bright (value -1.5 for every thirtieth, else 2), the rest faint.
    std::vector<star> s;
    for (int i = 0; i < 3001; ++i)
        s.push_back({static_cast<float>(i % 24), static_cast<float>(i % 170 - 85),
                     i % 30 == 0 ? -1.5f : (i % 10 == 0 ? 2.0f : 5.0f)});
    return s;
}
} // namespace

TEST(GalaxyData, StarsSplitAtBrightnessTwo)
{
    const std::vector<star> stars = many_stars();
    const std::vector<unsigned char> bytes = catalogue(stars, 3, 3001);
    star_table table;
    ASSERT_TRUE(read_star_table(bytes.data(), bytes.size(), table));
    EXPECT_EQ(table.count, 3001u);
    static_primitive_buffer_vc4ubd faint;
    std::vector<bright_star> bright;
    double a = 0, b = 0;
    load_stars(table, kJ2000, faint, bright, a, b);
    // The first 3000 records only: 300 bright ones (every tenth), 2700 faint.
    size_t expected_bright = 0;
    for (int i = 0; i < 3000; ++i)
        expected_bright += stars[i].value <= 2;
    EXPECT_EQ(bright.size(), expected_bright);
    EXPECT_EQ(faint.vertex_count(), 3000u - expected_bright);
    EXPECT_DOUBLE_EQ(a, -2.0);
    EXPECT_DOUBLE_EQ(b, 1.5);
    float lo = 2, hi = -1;
    for (const bright_star &s : bright)
    {
        lo = std::min(lo, s.brightness);
        hi = std::max(hi, s.brightness);
        EXPECT_EQ(s.colour[0], 10);
        EXPECT_EQ(s.colour[3], 255);
        EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), kStarAltitude + 6370000, 1.0);
    }
    EXPECT_FLOAT_EQ(hi, 1.0f); // the brightest
    EXPECT_FLOAT_EQ(lo, 0.0f); // value 2
    // The record at (0 h, -85 degrees) at the J2000 equator: declination as latitude.
    const vertex_c4ubd &v = faint.vertices()[0];
    const double r = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                               v.position[2] * v.position[2]);
    EXPECT_NEAR(std::asin(v.position[2] / r) * 180 / 3.141592653589793, -84, 1e-4); // record 1: dec -84
    const uint32_t *group = reinterpret_cast<const uint32_t *>(faint.index_store.data());
    EXPECT_EQ(group[0], 0u);
    EXPECT_EQ(group[1], faint.vertex_count());
}

TEST(GalaxyData, BrightStarsOfOneValueAreAllTheBrightest)
{
    const std::vector<unsigned char> bytes = catalogue({{1, 10, 1.5f}, {2, 20, 1.5f}, {3, 30, 4}}, 0, 3);
    star_table table;
    ASSERT_TRUE(read_star_table(bytes.data(), bytes.size(), table));
    static_primitive_buffer_vc4ubd faint;
    std::vector<bright_star> bright;
    double a = 0, b = 0;
    load_stars(table, kJ2000, faint, bright, a, b);
    ASSERT_EQ(bright.size(), 2u);
    // No range to scale by: not 0 / 0.
    EXPECT_EQ(bright[0].brightness, 1.0f);
    EXPECT_EQ(bright[1].brightness, 1.0f);
}

TEST(GalaxyData, OnlyRecordsInsideTheResourceAreRead)
{
    struct row
    {
        uint32_t declared;
        size_t cut; // bytes taken off the end
        uint32_t usable;
        bool header_ok;
    };
    const std::vector<star> stars = {{1, 2, 5}, {3, 4, 1}, {5, 6, 7}};
    for (const row &r : {row{3, 0, 3, true}, row{1000000, 0, 3, true}, row{3, 1, 2, true},
                         row{3, 48, 0, true}, row{2, 0, 2, true}})
    {
        std::vector<unsigned char> bytes = catalogue(stars, 2, r.declared);
        bytes.resize(bytes.size() - r.cut);
        star_table table;
        EXPECT_EQ(read_star_table(bytes.data(), bytes.size(), table), r.header_ok);
        EXPECT_EQ(table.count, r.usable) << r.declared << " " << r.cut;
    }
    // Named stars that claim more than the resource holds, and a short header.
    std::vector<unsigned char> bytes = catalogue(stars, 2, 3);
    bytes[12] = 0xFF;
    star_table table;
    EXPECT_FALSE(read_star_table(bytes.data(), bytes.size(), table));
    EXPECT_FALSE(read_star_table(bytes.data(), 15, table));
    EXPECT_EQ(table.count, 0u);
    // Without a resource there are no stars and no lines.
    static_primitive_buffer_vc4ubd faint, lines;
    std::vector<bright_star> bright;
    std::vector<point_3<double>> labels;
    double a, b;
    load_stars(table, kJ2000, faint, bright, a, b);
    EXPECT_EQ(faint.vertex_count(), 0u);
    EXPECT_TRUE(bright.empty());
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, -100);
    const std::vector<unsigned char> figures = words({1, 1, 2, 0, 1});
    load_constellations(table, figures.data(), figures.size(), kJ2000, lines, labels);
    EXPECT_EQ(lines.vertex_count(), 0u);
    EXPECT_TRUE(labels.empty());
}

TEST(GalaxyData, FigureLinesGapsAndBadIndices)
{
    const std::vector<unsigned char> bytes = catalogue(many_stars(), 0, 3001);
    star_table table;
    ASSERT_TRUE(read_star_table(bytes.data(), bytes.size(), table));
    // Figure 0: one line 5, -1, 7, 3000 (beyond the sky's 3000 but in the table), 3001 (beyond the
    // table), -7 (below -1). Figure 1: a line of gaps only, then a line 9, 10.
    const std::vector<unsigned char> figures =
        words({2, 1, 6, 5, -1, 7, 3000, 3001, -7, 2, 2, -1, -1, 2, 9, 10});
    static_primitive_buffer_vc4ubd lines;
    std::vector<point_3<double>> labels;
    load_constellations(table, figures.data(), figures.size(), kJ2000, lines, labels);
    ASSERT_EQ(lines.vertex_count(), 5u);
    ASSERT_EQ(labels.size(), 2u);
    const uint32_t *w = reinterpret_cast<const uint32_t *>(lines.index_store.data());
    // Groups: mode, count, 8 zero bytes, indices.
    EXPECT_EQ(w[0], 1u);
    EXPECT_EQ(w[1], 3u);
    EXPECT_EQ(w[4], 0u);
    EXPECT_EQ(w[6], 2u);
    EXPECT_EQ(w[7], 1u);
    EXPECT_EQ(w[8], 0u); // the line of gaps: an empty group
    EXPECT_EQ(w[11], 1u);
    EXPECT_EQ(w[12], 2u);
    EXPECT_EQ(w[15], 3u);
    EXPECT_EQ(lines.vertices()[0].color[1], 0xC0);
    EXPECT_EQ(lines.vertices()[0].color[3], 0x80);
    // Labels at the last vertex of each figure.
    EXPECT_EQ(labels[0].x, lines.vertices()[2].position[0]);
    EXPECT_EQ(labels[1].z, lines.vertices()[4].position[2]);

    // Counts that claim more words than are left stop the reading where they stand.
    for (const std::vector<int32_t> &lying :
         {std::vector<int32_t>{1000, 1, 1, 5}, std::vector<int32_t>{1, 1, 1000, 5},
          std::vector<int32_t>{1, -3, 1, 5}, std::vector<int32_t>{2, 1, 2, 5, 6}})
    {
        const std::vector<unsigned char> f = words(lying);
        load_constellations(table, f.data(), f.size(), kJ2000, lines, labels);
        EXPECT_LE(lines.vertex_count(), 2u);
    }
    // Truncated in the middle of the last word: the last line's count no longer fits, so the
    // reading ends after figure 0.
    load_constellations(table, figures.data(), figures.size() - 2, kJ2000, lines, labels);
    EXPECT_EQ(lines.vertex_count(), 3u);
    EXPECT_EQ(labels.size(), 1u);
}

} // namespace galaxy_data_tests
