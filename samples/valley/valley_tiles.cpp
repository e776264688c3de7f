// Writes the elevation and land-use tiles of the valley sample into a dataset folder:
//
//     valley_tiles <folder>
//
// gives <folder>/dem13/<x>_<y>.dem (level 13, the "demLevel1" category that 25 m cells read),
// <folder>/dem12/<x>_<y>.dem (level 12, the default category that 50 m output grids read) and
// <folder>/lus12/<x>_<y>.lus (level 12, the level that land-use lookups of 25 m cells read), every
// tile of the bounds that dataset.def lists, field by field in the kernel's tile formats. The
// valley's ground and land use are valley_model.h's.
#include "valley_model.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: valley_tiles <dataset folder>\n");
        return 2;
    }
    using namespace valley_model;
    const std::filesystem::path folder(argv[1]);
    // Elevation tiles of 35 x 35 samples: 32 x 32 inner samples over each tile.
    const auto dem = [](const TileBounds &b) { return DemTile(b, 35, GroundAt); };
    try
    {
        if (!WriteTiles(folder / "dem13", kDem13, ".dem", dem) ||
            !WriteTiles(folder / "dem12", kDem12, ".dem", dem) ||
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
