// The valley sample's ground and land use, and the writing of its tiles, shared by the build tools
// that write the sample's own tiles (valley_tiles) and the data folder that the 3-D view starts on
// (world_tiles).
//
// The valley is analytic, in metres of a local frame whose origin is the south-west corner of the
// tiles (x east, y north, 90181 m a degree of longitude and 110951 m a degree of latitude near
// 36.013 N): a floodplain falling 1 m a kilometre eastwards along the middle line y = kAxis, the
// river's corridor at its levee crests, the right (south) bank's floodplain lower than the left
// one, and ground rising steeply beyond 900 m from the axis and within 200 m of the west and east
// ends, so that no water leaves the tiles. valley.xml places the river, its structures, the basin
// and the rain in the same frame.
#pragma once

#include "dem_tile_writer.h"

#include <orva/geodata/array_2.h>
#include <orva/geodata/dem_data.h>
#include <orva/pathname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace valley_model
{
inline constexpr double kDegree = 0.017453292519943295;

// One tile of level L spans 36 / 2^L degrees both ways: 10 * 2^L columns, 5 * 2^L rows.
constexpr double TileDegrees(int level)
{
    return 36.0 / double(1 << level);
}

// The frame: the tiles' south-west corner, the metres of a degree, the valley's middle line.
inline constexpr double kSouth = 36.0;
inline constexpr double kWest = 140.0009765625;
inline constexpr double kMetresPerDegreeX = 90181.0;
inline constexpr double kMetresPerDegreeY = 110951.0;
inline constexpr double kAxis = 1463.0;

// Tile columns (x) and rows (y, counted from the north) of a set, end exclusive.
struct TileRange
{
    int level;
    int x0, y0, x1, y1;
};
// The sample's sets: the bounds of its dataset.def. The level-13 tiles are the frame's extent.
inline constexpr TileRange kDem13{13, 72818, 12282, 72828, 12288};
inline constexpr TileRange kDem12{12, 36409, 6141, 36414, 6144};
inline constexpr TileRange kLus12{12, 36409, 6141, 36414, 6144};

// The frame's extent in degrees: the level-13 tiles.
inline constexpr double kEast = kWest + (kDem13.x1 - kDem13.x0) * TileDegrees(13);
inline constexpr double kNorth = kSouth + (kDem13.y1 - kDem13.y0) * TileDegrees(13);
// The extent in metres of the frame.
inline constexpr double kWidth = (kEast - kWest) * kMetresPerDegreeX;
inline constexpr double kHeight = (kNorth - kSouth) * kMetresPerDegreeY;

// The river's bed level at x: 15 m at the upstream end (x = 250), falling 1 m a kilometre.
inline double BedLevel(double x)
{
    return 15.0 - 0.001 * (x - 250.0);
}

// Ground elevation in metres at a point of the frame.
inline double Ground(double x, double y)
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
inline unsigned char LanduseCode(double x, double y)
{
    const double a = std::fabs(y - kAxis);
    if (a <= 25.0)
        return 1;
    if (y < kAxis && a >= 300.0 && a <= 450.0 && x >= 400.0 && x <= 3600.0)
        return 7;
    return 5;
}

inline double FrameX(double longitudeDegrees)
{
    return (longitudeDegrees - kWest) * kMetresPerDegreeX;
}
inline double FrameY(double latitudeDegrees)
{
    return (latitudeDegrees - kSouth) * kMetresPerDegreeY;
}

// The tiles of a level that the box (degrees) touches; the east and north edges belong to the
// tiles west and south of them.
inline TileRange TilesCovering(int level, double west, double south, double east, double north)
{
    const double d = TileDegrees(level);
    const auto column = [d](double lon) { return int(std::floor((lon + 180.0) / d)); };
    const auto row = [d](double lat) { return int(std::floor((90.0 - lat) / d)); };
    return {level, column(west), row(north), column(east - 1e-9) + 1, row(south + 1e-9) + 1};
}

// Whether a point of the frame lies on the valley's tiles.
inline bool InFrame(double x, double y)
{
    return x >= 0 && x <= kWidth && y >= 0 && y <= kHeight;
}

// The tiles of a level that the frame's extent touches.
inline TileRange FrameTiles(int level)
{
    return TilesCovering(level, kWest, kSouth, kEast, kNorth);
}

// Tile bounds in degrees.
struct TileBounds
{
    double south, north, west, east;
};
inline TileBounds BoundsOf(int level, int x, int y)
{
    const double d = TileDegrees(level);
    return {90.0 - (y + 1) * d, 90.0 - y * d, x * d - 180.0, (x + 1) * d - 180.0};
}

// Writes every tile of the range, named "<x>_<y><extension>", with the bytes that make gives for
// the tile's bounds.
inline bool WriteTiles(const std::filesystem::path &folder, const TileRange &range, const char *extension,
                       const std::function<ORVA::xbuffer(const TileBounds &)> &make)
{
    std::filesystem::create_directories(folder);
    for (int y = range.y0; y < range.y1; ++y)
        for (int x = range.x0; x < range.x1; ++x)
        {
            const std::filesystem::path path =
                folder / (std::to_string(x) + "_" + std::to_string(y) + extension);
            const ORVA::xbuffer bytes = make(BoundsOf(range.level, x, y));
            if (bytes.empty() || !bytes.save(ORVA::pathname(path.wstring().c_str())))
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return false;
            }
        }
    return true;
}

// An elevation tile of side x side samples with the heights that height gives (metres, at a
// longitude and latitude in degrees): sample (i, j) stands at west + (i - 1) w, south + (j - 1) h
// with w and h a (side - 3)th of the tile, so the inner samples cover the tile and one more ring
// reaches into each neighbour. Its highest and lowest elevations and the radii of its bounding slab
// are the kernel's own, so that the view culls and refines the tile by its true extent.
inline ORVA::xbuffer DemTile(const TileBounds &b, int side,
                             const std::function<double(double, double)> &height)
{
    dem_test::dem_layout layout;
    layout.width = layout.height = static_cast<uint16_t>(side);
    layout.south = b.south * kDegree;
    layout.north = b.north * kDegree;
    layout.west = b.west * kDegree;
    layout.east = b.east * kDegree;
    const double w = (b.east - b.west) / (side - 3), h = (b.north - b.south) / (side - 3);
    std::vector<double> heights(size_t(side) * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            heights[size_t(j) * side + i] = height(b.west + (i - 1) * w, b.south + (j - 1) * h);
    ORVA::intrusive_ptr<ORVA::dem_data> tile(new ORVA::dem_data(ORVA::datum_id(), nullptr, nullptr));
    if (!tile->load(dem_test::write_dem(layout)) ||
        !tile->set_elevation(ORVA::array_2<double>(heights.data(), side, side)))
        return {};
    return tile->buffer();
}

// The valley's ground at a longitude and latitude in degrees.
inline double GroundAt(double longitude, double latitude)
{
    return Ground(FrameX(longitude), FrameY(latitude));
}

// Land-use tiles of 64 x 64 cells; cell (c, r) covers the 64th of the tile from the west and the
// south edges. code gives the stored code at a point of the frame (metres).
inline ORVA::xbuffer LusTile(const TileBounds &b,
                             const std::function<unsigned char(double, double)> &code = LanduseCode)
{
    dem_test::lus_layout layout;
    layout.width = layout.height = 64;
    layout.south = b.south * kDegree;
    layout.north = b.north * kDegree;
    layout.west = b.west * kDegree;
    layout.east = b.east * kDegree;
    const double w = (b.east - b.west) / 64, h = (b.north - b.south) / 64;
    layout.code = [&](int c, int r)
    { return code(FrameX(b.west + (c + 0.5) * w), FrameY(b.south + (r + 0.5) * h)); };
    return dem_test::write_lus(layout);
}

// --- The valley's road network ----------------------------------------------------------------
// Two roads along the valley, one on each bank (y = 1090 through the right bank's built-up strip,
// y = 1950 on the left bank), with a node every 550 m from x = 300 to 3600, and two bridges across
// the river between them at x = 850 and x = 3050: the road tiles of the route search, all in the
// one level-5 tile that holds the valley.
inline constexpr TileRange kDrm5{5, 284, 47, 285, 48};

struct RoadNode
{
    double x, y; // metres of the frame
};
struct RoadLink
{
    int a, b; // node indices
};

inline std::vector<RoadNode> RoadNodes()
{
    std::vector<RoadNode> nodes;
    for (const double y : {1090.0, 1950.0})
        for (int i = 0; i < 7; ++i)
            nodes.push_back({300.0 + 550.0 * i, y});
    return nodes;
}

inline std::vector<RoadLink> RoadLinks()
{
    std::vector<RoadLink> links;
    for (const int row : {0, 7})
        for (int i = 0; i + 1 < 7; ++i)
            links.push_back({row + i, row + i + 1});
    links.push_back({1, 8});  // the bridge at x = 850
    links.push_back({5, 12}); // the bridge at x = 3050
    return links;
}
} // namespace valley_model
