// Writes the data folder that the 3-D view starts on: the whole globe from far away and the valley
// sample near it.
//
//     world_tiles <data folder> <Earth picture>
//
// The Earth picture is a plate carree image of the whole globe (west edge at 180 W, north edge at
// 90 N), read through the kernel's image decoders. The folder gets:
// - "dataset.ini", which names the one definition, "world.def";
// - world/img0 to world/img3: imagery of the whole globe at levels 0 to 3, JPEG tiles cut from the
//   picture at about its own resolution (256, 128, 64 and 32 pixels a side);
// - world/img4 to world/img13: imagery at levels 4 to 13 of the tiles over the valley and of one
//   ring of tiles around them, 256 pixels a side: the valley's land use in a hill shade of its
//   ground, fading into the Earth picture over the last 150 m inside the valley's edges, and the
//   Earth picture around it, so that the valley's surroundings show no seam where the globe's own
//   coarser tiles would meet the valley's;
// - world/dem0 (the whole globe) and world/dem1 to world/dem11 (the tiles over the valley):
//   elevation tiles of 17 x 17 samples holding the valley's ground on the valley and 0 m everywhere
//   else, so that every level the view refines to has a tile set of its own;
// - "world.def", the tile sets of all of these and of the valley sample's own elevation (levels 12
//   and 13) and land-use tiles (level 12), read from the sample's folder beside the data folder,
//   so that the calculation and the view read the same tiles.
#include "valley_model.h"

#include <orva/bmp_io.h>
#include <orva/image_buffer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace valley_model;

// The valley sample's tile folders as the definition's folder sees them (the staged tree puts the
// data folder and the samples folder side by side).
constexpr const char *kValleyFolder = "../samples/valley/";
// The globe's own imagery covers levels 0 to 3, the elevation tiles written here levels 0 to 11,
// the valley's imagery levels 4 to 13.
constexpr int kGlobeImageryLevels = 4;
constexpr int kElevationLevels = 12;
constexpr int kDeepestImagery = 13;
constexpr int kValleyTileSide = 256;
constexpr int kElevationSide = 17;
constexpr int kJpegQuality = 88;
// The valley's picture fades into the Earth picture over this many metres inside its edges.
constexpr double kFadeMetres = 150.0;
// The hill shade: light from the north-west, 45 degrees high, slopes steepened eight times (the
// valley's sides rise 1 in 20, its floodplain 1 in 500), and the slopes taken 25 m either side, so
// that the levees' flanks show as bands 25 m wide, three pixels of a level-11 tile.
constexpr double kShadeExaggeration = 8.0;
constexpr double kShadeStep = 25.0;

struct colour
{
    double r, g, b;
};

colour mix(const colour &a, const colour &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The Earth picture, sampled bilinearly; columns wrap around the globe.
class earth_picture
{
public:
    bool load(const std::filesystem::path &path)
    {
        if (!m_image.load(ORVA::pathname(path.wstring().c_str()), 0) || m_image.bi()->biBitCount != 24)
            return false;
        m_width = m_image.bi()->biWidth;
        m_height = m_image.bi()->biHeight;
        m_stride = m_image.scanline_bytes();
        return m_width > 1 && m_height > 1;
    }

    colour at(double longitude, double latitude) const
    {
        const double u = (longitude + 180.0) / 360.0 * m_width - 0.5;
        const double v = std::clamp((90.0 - latitude) / 180.0 * m_height - 0.5, 0.0, double(m_height - 1));
        const double fu = std::floor(u), fv = std::floor(v);
        const int c0 = wrap(int(fu)), c1 = wrap(int(fu) + 1);
        const int r0 = int(fv), r1 = std::min(r0 + 1, m_height - 1);
        const double tu = u - fu, tv = v - fv;
        return mix(mix(pixel(c0, r0), pixel(c1, r0), tu), mix(pixel(c0, r1), pixel(c1, r1), tu), tv);
    }

private:
    int wrap(int c) const { return ((c % m_width) + m_width) % m_width; }
    // Row r counted from the top; the bitmap's rows run bottom-up, blue first.
    colour pixel(int c, int r) const
    {
        const unsigned char *p = m_image.pixels() + size_t(m_height - 1 - r) * m_stride + size_t(c) * 3;
        return {double(p[2]), double(p[1]), double(p[0])};
    }

    ORVA::image_buffer m_image;
    int m_width = 0, m_height = 0;
    uint32_t m_stride = 0;
};

// The picture's colour of a stored land-use code: the river's corridor as water, the built-up strip
// grey, the fields green.
colour landuse_colour(unsigned char code)
{
    switch (code)
    {
    case 1:
        return {78, 116, 158};
    case 7:
        return {172, 164, 152};
    default:
        return {104, 142, 64};
    }
}

// The hill shade's brightness at a point of the frame: 1 on level ground.
double hill_shade(double x, double y)
{
    const double d = kShadeStep;
    const double gx = kShadeExaggeration * (Ground(x + d, y) - Ground(x - d, y)) / (2 * d);
    const double gy = kShadeExaggeration * (Ground(x, y + d) - Ground(x, y - d)) / (2 * d);
    const double n = std::sqrt(gx * gx + gy * gy + 1);
    // Towards the light: north-west, 45 degrees up.
    const double h = std::sqrt(0.5);
    const double lx = -h * h, ly = h * h, lz = h;
    const double lit = (-gx * lx - gy * ly + lz) / n;
    return std::clamp(lit / lz, 0.3, 1.5);
}

// The colour of a point of the valley's imagery: the land use in the hill shade, faded into the
// Earth picture near the valley's edges.
colour valley_sample(const earth_picture &earth, double longitude, double latitude)
{
    const double x = FrameX(longitude), y = FrameY(latitude);
    if (!InFrame(x, y))
        return earth.at(longitude, latitude);
    const double inside = std::min({x, kWidth - x, y, kHeight - y});
    const double t = std::clamp(inside / kFadeMetres, 0.0, 1.0);
    const double fade = t * t * (3 - 2 * t);
    // The river's water lies level: only the land takes the shade.
    const unsigned char code = LanduseCode(x, y);
    const colour c = landuse_colour(code);
    const double s = code == 1 ? 1.0 : hill_shade(x, y);
    const colour valley{c.r * s, c.g * s, c.b * s};
    return fade < 1 ? mix(earth.at(longitude, latitude), valley, fade) : valley;
}

// Whether a rectangle in degrees meets the valley's frame.
bool meets_frame(double west, double east, double south, double north)
{
    return west <= kEast && east >= kWest && south <= kNorth && north >= kSouth;
}

// One imagery tile of side pixels, north at the top: each pixel that meets the valley the mean of
// k x k samples of colour_at (longitude, latitude in degrees), every other one its centre's sample.
bool write_image_tile(const std::filesystem::path &path, const TileBounds &b, int side, int k,
                      const std::function<colour(double, double)> &colour_at)
{
    ORVA::bmp_io bitmap;
    if (!bitmap.create_rgb(side, side))
        return false;
    const int stride = bitmap.scanline_bytes();
    const double w = (b.east - b.west) / side, h = (b.north - b.south) / side;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            const double west = b.west + c * w, north = b.north - r * h;
            const int n_side = meets_frame(west, west + w, north - h, north) ? k : 1;
            colour sum{0, 0, 0};
            for (int j = 0; j < n_side; ++j)
                for (int i = 0; i < n_side; ++i)
                {
                    const colour s = colour_at(west + (i + 0.5) / n_side * w, north - (j + 0.5) / n_side * h);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                }
            const double n = double(n_side) * n_side;
            unsigned char *p = bitmap.bits() + size_t(side - 1 - r) * stride + size_t(c) * 3;
            p[0] = static_cast<unsigned char>(std::clamp(std::lround(sum.b / n), 0L, 255L));
            p[1] = static_cast<unsigned char>(std::clamp(std::lround(sum.g / n), 0L, 255L));
            p[2] = static_cast<unsigned char>(std::clamp(std::lround(sum.r / n), 0L, 255L));
        }
    if (!bitmap.save_jpeg(ORVA::pathname(path.wstring().c_str()), kJpegQuality))
    {
        std::fprintf(stderr, "world_tiles: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool write_images(const std::filesystem::path &folder, const TileRange &range, int side, int k,
                  const std::function<colour(double, double)> &colour_at)
{
    std::filesystem::create_directories(folder);
    for (int y = range.y0; y < range.y1; ++y)
        for (int x = range.x0; x < range.x1; ++x)
            if (!write_image_tile(folder / (std::to_string(x) + "_" + std::to_string(y) + ".jpg"),
                                  BoundsOf(range.level, x, y), side, k, colour_at))
                return false;
    return true;
}

TileRange whole_globe(int level)
{
    return {level, 0, 0, 10 << level, 5 << level};
}

// The valley's tiles of a level and one ring of tiles around them.
TileRange around_frame(int level)
{
    const TileRange r = FrameTiles(level);
    return {level, r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
}

// The valley's ground where it is known, 0 m elsewhere.
double world_ground(double longitude, double latitude)
{
    const double x = FrameX(longitude), y = FrameY(latitude);
    return InFrame(x, y) ? Ground(x, y) : 0.0;
}

std::string bounds_text(const TileRange &r)
{
    return std::to_string(r.x0) + ", " + std::to_string(r.y0) + ", " + std::to_string(r.x1) + ", " +
           std::to_string(r.y1);
}

// One tile-set section of the definition.
struct tile_set
{
    std::string section, name, data_type, category, location;
    TileRange range;
    bool whole;
    int pixels;
    std::string extension;
};

bool write_definition(const std::filesystem::path &folder, const std::vector<tile_set> &sets)
{
    std::ofstream out(folder / "world.def", std::ios::binary);
    out << "; The world of the data folder, written by the build (world_tiles): imagery of the whole globe\n"
           "; at levels 0 to 3 from the Earth picture, and of the valley sample and the tiles around it at\n"
           "; levels 4 to 13; elevation of the whole globe at level 0 and over the valley at levels 1 to 11\n"
           "; (0 m where no ground is known); the valley sample's own elevation and land-use tiles. Bounds\n"
           "; are left, top, right, bottom in tile columns and rows, right and bottom exclusive.\n"
           "[metadataList]\n";
    for (const tile_set &s : sets)
        out << s.section << "\n";
    for (const tile_set &s : sets)
    {
        out << "\n[" << s.section << "]\nname = " << s.name << "\ndataType = " << s.data_type << "\n";
        if (!s.category.empty())
            out << "category = " << s.category << "\n";
        out << "location = " << s.location << "\nlevel = " << s.range.level
            << "\nbounds = " << (s.whole ? std::string("whole") : bounds_text(s.range)) << "\n";
        if (s.pixels > 0)
            out << "pixels = " << s.pixels << ", " << s.pixels << "\n";
        out << "extension = " << s.extension << "\n";
    }
    std::ofstream index(folder / "dataset.ini", std::ios::binary);
    // The layers the desktop lays over the datasets: none yet, but the desktop needs the section.
    index << "; The data folder's dataset: the definitions it reads, relative to this folder.\n"
             "[dataset]\nworld.def\n[layers]\n";
    return bool(out.flush()) && bool(index.flush());
}

bool same_range(const TileRange &a, const TileRange &b)
{
    return a.level == b.level && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: world_tiles <data folder> <Earth picture>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    earth_picture earth;
    if (!earth.load(argv[2]))
    {
        std::fprintf(stderr, "world_tiles: %s is not a 24-bit picture the kernel reads\n", argv[2]);
        return 1;
    }
    // The valley's own sets are the frame's tiles; the definition below relies on it.
    if (!same_range(FrameTiles(13), kDem13) || !same_range(FrameTiles(12), kDem12))
    {
        std::fprintf(stderr, "world_tiles: the valley's tile sets are not its frame's tiles\n");
        return 1;
    }
    std::vector<tile_set> sets;
    const std::filesystem::path world = folder / "world";
    const auto earth_at = [&earth](double lon, double lat) { return earth.at(lon, lat); };
    const auto valley_at = [&earth](double lon, double lat) { return valley_sample(earth, lon, lat); };
    const auto dem = [](const TileBounds &b) { return DemTile(b, kElevationSide, world_ground); };
    try
    {
        for (int level = 0; level <= kDeepestImagery; ++level)
        {
            const bool globe = level < kGlobeImageryLevels;
            const TileRange range = globe ? whole_globe(level) : around_frame(level);
            const int side = globe ? 256 >> level : kValleyTileSide;
            // Enough samples a pixel that no sample lies more than about 6 m from the next.
            const double pixel_metres = TileDegrees(level) / side * kMetresPerDegreeY;
            const int k = globe ? 1 : std::clamp(int(std::ceil(pixel_metres / 6.0)), 1, 8);
            const std::string name = "img" + std::to_string(level);
            if (!write_images(world / name, range, side, k,
                              globe ? std::function<colour(double, double)>(earth_at) : valley_at))
                return 1;
            sets.push_back({name, globe ? "Earth picture" : "valley picture", "texture", "",
                            "world/" + name + "/", range, globe, side, "jpg"});
        }
        for (int level = 0; level < kElevationLevels; ++level)
        {
            const TileRange range = level == 0 ? whole_globe(0) : FrameTiles(level);
            const std::string name = "dem" + std::to_string(level);
            if (!WriteTiles(world / name, range, ".dem", dem))
                return 1;
            sets.push_back(
                {name, "elevation", "DEM", "", "world/" + name + "/", range, level == 0, 0, "dem"});
        }
    }
    catch (const std::filesystem::filesystem_error &e)
    {
        std::fprintf(stderr, "world_tiles: %s\n", e.what());
        return 1;
    }
    const std::string valley = kValleyFolder;
    sets.push_back({"dem12", "valley elevation 50 m", "DEM", "", valley + "dem12/", kDem12, false, 0, "dem"});
    sets.push_back(
        {"dem13", "valley elevation", "DEM", "demLevel1", valley + "dem13/", kDem13, false, 0, "dem"});
    sets.push_back({"lus12", "valley land use", "landuse", "", valley + "lus12/", kLus12, false, 0, "lus"});
    sets.push_back({"drm5", "valley roads", "drm", "", valley + "drm5/", kDrm5, false, 0, "drm"});
    if (!write_definition(folder, sets))
    {
        std::fprintf(stderr, "world_tiles: cannot write the definitions in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
