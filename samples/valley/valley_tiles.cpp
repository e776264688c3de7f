// Writes the elevation and land-use tiles of the valley sample into a dataset folder:
//
//     valley_tiles <folder>
//
// gives <folder>/dem13/<x>_<y>.dem (level 13, the "demLevel1" category that 25 m cells read),
// <folder>/dem12/<x>_<y>.dem (level 12, the default category that 50 m output grids read) and
// <folder>/lus12/<x>_<y>.lus (level 12, the level that land-use lookups of 25 m cells read), every
// tile of the bounds that dataset.def lists, field by field in the kernel's tile formats.
//
// The valley is analytic, in metres of a local frame whose origin is the south-west corner of the
// tiles (x east, y north, 90181 m a degree of longitude and 110951 m a degree of latitude near
// 36.013 N): a floodplain falling 1 m a kilometre eastwards along the middle line y = kAxis, the
// river's corridor at its levee crests, the right (south) bank's floodplain lower than the left
// one, and ground rising steeply beyond 900 m from the axis and within 200 m of the west and east
// ends, so that no water leaves the tiles. valley.xml places the river, its structures, the basin
// and the rain in the same frame.
#include "dem_tile_writer.h"

#include <orva/pathname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
constexpr double kDegree = 0.017453292519943295;

// One tile of level L spans 36 / 2^L degrees both ways: 10 * 2^L columns, 5 * 2^L rows.
constexpr double TileDegrees(int level)
{
    return 36.0 / double(1 << level);
}

// The frame: the tiles' south-west corner, the metres of a degree, the valley's middle line.
constexpr double kSouth = 36.0;
constexpr double kWest = 140.0009765625;
constexpr double kMetresPerDegreeX = 90181.0;
constexpr double kMetresPerDegreeY = 110951.0;
constexpr double kAxis = 1463.0;

// Tile columns (x) and rows (y, counted from the north) of each set, end exclusive: the bounds of
// dataset.def.
struct TileRange
{
    int level;
    int x0, y0, x1, y1;
};
constexpr TileRange kDem13{13, 72818, 12282, 72828, 12288};
constexpr TileRange kDem12{12, 36409, 6141, 36414, 6144};
constexpr TileRange kLus12{12, 36409, 6141, 36414, 6144};

// The river's bed level at x: 15 m at the upstream end (x = 250), falling 1 m a kilometre.
double BedLevel(double x)
{
    return 15.0 - 0.001 * (x - 250.0);
}

// Ground elevation in metres at a point of the frame.
double Ground(double x, double y)
{
    const double bed = BedLevel(x);
    const double a = std::fabs(y - kAxis);
    const bool right = y < kAxis; // the river flows east: its right bank is the south side
    // The river's corridor stands at its levee crests, 6 m above the bed (the plane's cells there
    // are closed by the river); the floodplain behind them lies 2 m (right bank) or 2.6 m (left
    // bank) above the bed and rises gently towards the valley sides.
    double z = a <= 25.0 ? bed + 6.0 : bed + (right ? 2.0 : 2.6) + 0.002 * (a - 25.0);
    z += 0.05 * std::max(a - 900.0, 0.0);
    z += 0.06 * std::max(200.0 - x, 0.0) + 0.06 * std::max(x - 3760.0, 0.0);
    return z;
}

// Stored land-use code at a point; the codes translate to the classes of the land-use table: 5 to
// class 1 (fields, roughness 0.06), 7 to class 7 (roughness 0.04, building coverage 0.15) for the
// built-up strip of the right bank, 1 to class 2 (roughness 0.025) for the levees.
unsigned char LanduseCode(double x, double y)
{
    const double a = std::fabs(y - kAxis);
    if (a <= 25.0)
        return 1;
    if (y < kAxis && a >= 300.0 && a <= 450.0 && x >= 400.0 && x <= 3600.0)
        return 7;
    return 5;
}

double FrameX(double longitudeDegrees)
{
    return (longitudeDegrees - kWest) * kMetresPerDegreeX;
}
double FrameY(double latitudeDegrees)
{
    return (latitudeDegrees - kSouth) * kMetresPerDegreeY;
}

// Writes every tile of the range, named "<x>_<y><extension>", with the bytes that make gives for
// the tile's bounds in degrees.
bool WriteTiles(
    const std::filesystem::path &folder, const TileRange &range, const char *extension,
    const std::function<ORVA::xbuffer(double south, double north, double west, double east)> &make)
{
    std::filesystem::create_directories(folder);
    for (int y = range.y0; y < range.y1; ++y)
        for (int x = range.x0; x < range.x1; ++x)
        {
            const double d = TileDegrees(range.level);
            const double west = x * d - 180.0, east = (x + 1) * d - 180.0;
            const double north = 90.0 - y * d, south = 90.0 - (y + 1) * d;
            const std::filesystem::path path =
                folder / (std::to_string(x) + "_" + std::to_string(y) + extension);
            if (!make(south, north, west, east).save(ORVA::pathname(path.wstring().c_str())))
            {
                std::fprintf(stderr, "valley_tiles: cannot write %s\n", path.c_str());
                return false;
            }
        }
    return true;
}

// Elevation tiles of 35 x 35 samples: sample (i, j) stands at west + (i - 1) w, south + (j - 1) h
// with w and h a 32nd of the tile, so the 32 x 32 inner samples cover the tile and one more ring
// reaches into each neighbour.
ORVA::xbuffer DemTile(double south, double north, double west, double east)
{
    dem_test::dem_layout layout;
    layout.width = layout.height = 35;
    layout.south = south * kDegree;
    layout.north = north * kDegree;
    layout.west = west * kDegree;
    layout.east = east * kDegree;
    const double w = (east - west) / 32, h = (north - south) / 32;
    layout.raw = [&](int i, int j)
    {
        const double z = Ground(FrameX(west + (i - 1) * w), FrameY(south + (j - 1) * h));
        return static_cast<uint32_t>(layout.base + std::lround(z * layout.steps));
    };
    return dem_test::write_dem(layout);
}

// Land-use tiles of 64 x 64 cells; cell (c, r) covers the 64th of the tile from the west and the
// south edges.
ORVA::xbuffer LusTile(double south, double north, double west, double east)
{
    dem_test::lus_layout layout;
    layout.width = layout.height = 64;
    layout.south = south * kDegree;
    layout.north = north * kDegree;
    layout.west = west * kDegree;
    layout.east = east * kDegree;
    const double w = (east - west) / 64, h = (north - south) / 64;
    layout.code = [&](int c, int r)
    { return LanduseCode(FrameX(west + (c + 0.5) * w), FrameY(south + (r + 0.5) * h)); };
    return dem_test::write_lus(layout);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: valley_tiles <dataset folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    try
    {
        if (!WriteTiles(folder / "dem13", kDem13, ".dem", DemTile) ||
            !WriteTiles(folder / "dem12", kDem12, ".dem", DemTile) ||
            !WriteTiles(folder / "lus12", kLus12, ".lus", LusTile))
            return 1;
    }
    catch (const std::filesystem::filesystem_error &e)
    {
        std::fprintf(stderr, "valley_tiles: %s\n", e.what());
        return 1;
    }
    return 0;
}
