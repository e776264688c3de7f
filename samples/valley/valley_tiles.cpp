// Writes the elevation and land-use tiles of the valley sample into a dataset folder:
//
//     valley_tiles <folder>
//
// gives <folder>/dem13/<x>_<y>.dem (level 13, the "demLevel1" category that 25 m cells read),
// <folder>/dem12/<x>_<y>.dem (level 12, the default category that 50 m output grids read) and
// <folder>/lus12/<x>_<y>.lus (level 12, the level that land-use lookups of 25 m cells read),
// <folder>/drm5/<x>_<y>.drm (level 5, the road network that the route search reads), every
// tile of the bounds that dataset.def lists, field by field in the kernel's tile formats. The
// valley's ground and land use are valley_model.h's.
//
//     valley_tiles --scale <s> <sample project> <folder>
//
// writes the valley enlarged s times in plan (valley_scaled.h) instead: its tiles, its
// "dataset.def" and its "valley.xml", rewritten from the sample's project.
#include "valley_scaled.h"

#include "drm_network.h"

#include <platform/file_replace.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace valley_model;

bool WriteText(const std::filesystem::path &path, const std::string &text)
{
    // A whole file or none: the build reads it as soon as this tool ends.
    if (platform::replace_file(path.string(), text))
        return true;
    std::fprintf(stderr, "valley_tiles: cannot write %s\n", path.c_str());
    return false;
}

// The road tile of the valley's network (valley_model.h), in the road-network tile format.
ORVA::xbuffer RoadTile(const TileBounds &)
{
    const ORVA::datum_id tile(uint32_t(kDrm5.level), uint32_t(kDrm5.x0), uint32_t(kDrm5.y0));
    drm_test::network net;
    const auto at = [](const RoadNode &n)
    {
        return ORVA::latlon((kSouth + n.y / kMetresPerDegreeY) * kDegree,
                            (kWest + n.x / kMetresPerDegreeX) * kDegree);
    };
    const std::vector<RoadNode> nodes = RoadNodes();
    for (const RoadNode &n : nodes)
        net.add(tile, at(n));
    for (const RoadLink &l : RoadLinks())
    {
        // Lengths in quarter metres.
        const double metres = std::hypot(nodes[l.b].x - nodes[l.a].x, nodes[l.b].y - nodes[l.a].y);
        net.road(l.a, l.b, uint32_t(std::lround(metres * 4)));
    }
    const auto tiles = net.tiles();
    return tiles.empty() ? ORVA::xbuffer() : tiles.begin()->second.buffer();
}

int WriteScaled(double scale, const std::filesystem::path &project, const std::filesystem::path &folder)
{
    std::ifstream in(project, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || text.str().empty())
    {
        std::fprintf(stderr, "valley_tiles: cannot read the sample project %s\n", project.c_str());
        return 1;
    }
    const ScaledValley valley{scale};
    const auto dem = [&valley](const TileBounds &b)
    { return DemTile(b, 35, [&valley](double lon, double lat) { return valley.GroundAt(lon, lat); }); };
    const auto lus = [&valley](const TileBounds &b)
    { return LusTile(b, [&valley](double x, double y) { return valley.LanduseAt(x, y); }); };
    std::filesystem::create_directories(folder);
    if (!WriteTiles(folder / "dem13", valley.Tiles(13), ".dem", dem) ||
        !WriteTiles(folder / "dem12", valley.Tiles(12), ".dem", dem) ||
        !WriteTiles(folder / "lus12", valley.Tiles(12), ".lus", lus) ||
        !WriteText(folder / "dataset.def", ScaledDatasetDefinition(valley)) ||
        !WriteText(folder / "valley.xml", ScaledProject(text.str(), valley)))
        return 1;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const bool scaled = argc == 5 && std::string(argv[1]) == "--scale";
    if (argc != 2 && !scaled)
    {
        std::fprintf(stderr, "usage: valley_tiles <dataset folder>\n"
                             "       valley_tiles --scale <s> <sample project> <dataset folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[argc - 1]);
    try
    {
        if (scaled)
        {
            char *end = nullptr;
            const double scale = std::strtod(argv[2], &end);
            if (end == argv[2] || *end != '\0' || !(scale >= 1.0 && scale <= 10.0))
            {
                std::fprintf(stderr, "valley_tiles: the scale must be a number from 1 to 10, not \"%s\"\n",
                             argv[2]);
                return 2;
            }
            return WriteScaled(scale, argv[3], folder);
        }
        // Elevation tiles of 35 x 35 samples: 32 x 32 inner samples over each tile.
        const auto dem = [](const TileBounds &b) { return DemTile(b, 35, GroundAt); };
        const auto lus = [](const TileBounds &b) { return LusTile(b); };
        if (!WriteTiles(folder / "dem13", kDem13, ".dem", dem) ||
            !WriteTiles(folder / "dem12", kDem12, ".dem", dem) ||
            !WriteTiles(folder / "lus12", kLus12, ".lus", lus) ||
            !WriteTiles(folder / "drm5", kDrm5, ".drm", RoadTile))
            return 1;
    }
    catch (const std::filesystem::filesystem_error &e)
    {
        std::fprintf(stderr, "valley_tiles: %s\n", e.what());
        return 1;
    }
    return 0;
}
