/*
 * Turns a binary star table and a list of constellation figures into vertices for drawing the sky.
 * read_star_table comes first: it finds the star records inside the caller's bytes without copying
 * them, so those bytes must outlive the table. load_stars then splits the stars into a point
 * buffer of faint ones and a list of bright ones, while load_constellations joins stars by their
 * index in the same table. Both move the catalogue positions to the date of the given precession
 * angles before placing them.
 */
#include "galaxy_data.h"
#include "state_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORVA::detail
{
namespace
{
constexpr size_t kHeaderSize = 16;
constexpr size_t kNamedStarSize = 28;
constexpr size_t kRecordSize = 16;

// Builds the value from little-endian bytes, so neither the alignment of p nor the host's byte
// order matters: 01 02 00 00 gives 513.
uint32_t u32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float f32(const unsigned char *p)
{
    const uint32_t bits = u32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct star_record
{
    double ra_hours, dec, value;
    uint8_t r, g, b;
};

// Does not check i, so callers must keep it below table.count.
star_record record(const star_table &t, uint32_t i)
{
    const unsigned char *p = t.records + kRecordSize * i;
    return {f32(p), f32(p + 4), f32(p + 12), p[8], p[9], p[10]};
}

point_3<double> place(const star_record &s, const precession_angles &p)
{
    // Right ascension goes from hours to degrees, 6 h becoming 90. Note that celestial_point below
    // takes the declination first.
    const double j2000[2] = {s.ra_hours * 360.0 / 24.0, s.dec};
    double date[2];
    precess_radec(j2000, date, p);
    return celestial_point(date[1], date[0], kStarAltitude, 0);
}
} // namespace

bool read_star_table(const unsigned char *bytes, size_t size, star_table &table)
{
    table = star_table{};
    if (bytes == nullptr || size < kHeaderSize)
        return false;
    const uint32_t count = u32(bytes + 4);
    const uint64_t named = u32(bytes + 12);
    // Computed in 64 bits so that a huge named count cannot wrap past the size check. Two named
    // stars give 16 + 56 = 72.
    const uint64_t start = kHeaderSize + kNamedStarSize * named;
    if (start > size)
        return false;
    table.records = bytes + start;
    // The header's count is cut to the whole records present: 120 bytes with a start of 72 hold 3,
    // even if the header says 5.
    table.count = static_cast<uint32_t>(std::min<uint64_t>(count, (size - start) / kRecordSize));
    return true;
}

void load_stars(const star_table &table, const precession_angles &p, static_primitive_buffer_vc4ubd &faint,
                std::vector<bright_star> &bright, double &a, double &b)
{
    faint.clear();
    bright.clear();
    // Starting values outside the expected range; with no bright star they are returned unchanged,
    // a above b.
    a = 100;
    b = -100;
    const uint32_t n = std::min(table.count, kSkyStarLimit);
    uint32_t faint_count = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const star_record s = record(table, i);
        if (s.value > 2)
        {
            const point_3<double> q = place(s, p);
            vertex_c4ubd *v = faint.add_vertices(1);
            *v = {{q.x, q.y, q.z}, {s.r, s.g, s.b, 255}};
            ++faint_count;
        }
        else
        {
            a = std::min(a, -s.value);
            b = std::max(b, -s.value);
        }
    }
    group_builder points = faint.begin_group(kModePoints, 0);
    append_sequential_indices(points, 0, faint_count);
    // A second pass is needed because the scale uses the final a and b. Bright values -1 and 2
    // give a = -2 and b = 1, hence brightness 1 and 0: the lower value is the brighter star.
    for (uint32_t i = 0; i < n; ++i)
    {
        const star_record s = record(table, i);
        if (s.value > 2)
            continue;
        const point_3<double> q = place(s, p);
        // Bright stars that all share one brightness value have no range to scale by: they are
        // all the brightest.
        const double brightness = b > a ? (std::fabs(a) - s.value) / (b - a) : 1.0;
        bright.push_back({q.x, q.y, q.z, {s.r, s.g, s.b, 255}, static_cast<float>(brightness)});
    }
}

// Reads nested counts: figures, lines per figure, points per line, then star indices. Bad or
// truncated data ends the reading quietly, and what was already added stays in the outputs.
void load_constellations(const star_table &table, const unsigned char *bytes, size_t size,
                         const precession_angles &p, static_primitive_buffer_vc4ubd &lines,
                         std::vector<point_3<double>> &labels)
{
    lines.clear();
    labels.clear();
    if (table.records == nullptr || bytes == nullptr)
        return;
    const size_t words = size / 4;
    size_t at = 0;
    auto next = [&](int32_t &v)
    {
        if (at >= words)
            return false;
        v = static_cast<int32_t>(u32(bytes + 4 * at++));
        return true;
    };
    // Every counted item takes at least one word, so a count above the words left is refused
    // before its loop starts.
    auto fits = [&](int32_t n) { return n >= 0 && static_cast<size_t>(n) <= words - at; };
    int32_t figures = 0;
    if (!next(figures) || !fits(figures))
        return;
    point_3<double> label{0, 0, 0};
    for (int32_t f = 0; f < figures; ++f)
    {
        int32_t line_count = 0;
        if (!next(line_count) || !fits(line_count))
            return;
        for (int32_t l = 0; l < line_count; ++l)
        {
            int32_t points = 0;
            if (!next(points) || !fits(points))
                return;
            const uint32_t first = lines.vertex_count();
            for (int32_t k = 0; k < points; ++k)
            {
                int32_t index = -1;
                next(index);
                // An unusable index is skipped and the strip joins its neighbours: four indices
                // with one bad give three vertices.
                if (index < 0 || static_cast<uint32_t>(index) >= table.count)
                    continue;
                label = place(record(table, static_cast<uint32_t>(index)), p);
                vertex_c4ubd *v = lines.add_vertices(1);
                *v = {{label.x, label.y, label.z}, {0x00, 0xC0, 0xFF, 0x80}};
            }
            group_builder strip = lines.begin_group(kModeLineStrip, 0);
            append_sequential_indices(strip, first, lines.vertex_count() - first);
        }
        // Adds one label per completed figure, at the star placed last.
        labels.push_back(label);
    }
}
} // namespace ORVA::detail
