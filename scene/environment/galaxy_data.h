// The readers of the sky's catalogue resources ("GALAXY" 100, the stars; 101, the constellation
// figures). Both are read as outside data: only star records that lie wholly inside resource 100
// are used, every count of resource 101 is checked against the words left, and a star index
// below -1 or not below the number of records is skipped like the gap marker -1.
#pragma once

#include "astronomy.h"

#include <orva/scene/primitive_buffer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA::detail
{
inline constexpr uint32_t kGalaxyMagic = 0xCC00AA0F;
// The sky uses at most this many of the catalogue's records.
inline constexpr uint32_t kSkyStarLimit = 3000;
// The altitude of stars and figures above the sphere, in metres.
inline constexpr double kStarAltitude = 1.5708e10;

struct bright_star
{
    double x, y, z;
    uint8_t colour[4];
    float brightness; // 1 for the brightest, 0 at brightness value 2
};

// The star records of resource 100: 16 bytes each (right ascension in hours, declination in
// degrees, colour bytes R, G, B and one unused, brightness value; smaller is brighter).
struct star_table
{
    const unsigned char *records = nullptr;
    // Records that lie wholly inside the resource (at most the declared count).
    uint32_t count = 0;
};

// False when the header (16 bytes and the named stars) does not fit.
bool read_star_table(const unsigned char *bytes, size_t size, star_table &table);

// The first min(count, 3000) records: those with a brightness value above 2 become faint points
// (colour R, G, B, 255) with one point group; the others the bright-star list. a and b are the
// smallest and largest negated brightness values of the bright stars (100 and -100 without any).
void load_stars(const star_table &table, const precession_angles &p, static_primitive_buffer_vc4ubd &faint,
                std::vector<bright_star> &bright, double &a, double &b);

// The figures of resource 101: one line-strip group per figure line over the vertices it added
// (colour 0x00, 0xC0, 0xFF, 0x80); labels receives per figure the position of its last vertex
// (unchanged from the previous figure, or the origin, when it added none).
void load_constellations(const star_table &table, const unsigned char *bytes, size_t size,
                         const precession_angles &p, static_primitive_buffer_vc4ubd &lines,
                         std::vector<point_3<double>> &labels);
} // namespace ORVA::detail
