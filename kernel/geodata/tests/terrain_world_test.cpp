// End to end: a dataset folder with gzip elevation tiles of a linear surface on two levels and
// land-use tiles, loaded through the world, sampled at the centres of UTM cells.
#include "files_test_util.h"
#include "scratch_folder.h"
#include "terrain_test_util.h"

#include <orva/geodata/dem_cache.h>
#include <orva/geodata/world.h>
#include <orva/geometry/transverse_mercator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace terrain_test;
using ORVA::intrusive_ptr;

// Pi / 180; latlon holds radians, latitude first.
constexpr double degree = 0.017453292519943295;
const latlon centre(35.68 * degree, 139.76 * degree);

// The surface in metres; the level-13 category lies 1000 m higher, so reads show which one answered.
double surface(const latlon &p, double offset)
{
    // The surface is linear in latitude and longitude, so interpolating between exact samples
    // would return it without error. What remains is the rounding of the stored values to
    // centimetres.
    return offset + 100 + 2.0e4 * (p.latitude - centre.latitude) - 1.5e4 * (p.longitude - centre.longitude);
}

constexpr uint16_t dem_side = 17;
constexpr uint16_t lus_side = 8;

// Sample positions of an elevation tile, which has a margin of one sample on every side. Sample 1
// lies on the west or south edge and sample side - 2 on the opposite one, leaving side - 3 steps
// between them: 17 samples make 14 steps. The side must therefore exceed 3.
struct grid
{
    double south, north, west, east, gridw, gridh;
    explicit grid(const datum_id &k, int side)
    {
        bounds_of(k, south, north, west, east);
        gridw = (east - west) / (side - 3);
        gridh = (north - south) / (side - 3);
    }
    // Sample (1, 1) is the south-west corner; i grows eastward and j northward.
    latlon sample(int i, int j) const { return latlon(south + (j - 1) * gridh, west + (i - 1) * gridw); }
};

// The raw centimetre step of sample (i, j) of the tile.
int32_t stored_cm(const grid &g, int i, int j, double offset)
{
    return static_cast<int32_t>(std::llround(100 * surface(g.sample(i, j), offset)));
}

// Codes run from 0 to 18. The weight of 3 on j tells rows from columns: before the tile's part is
// added, (1, 2) gives 7 and (2, 1) gives 5. Adding the key makes a neighbouring tile answer
// differently.
unsigned char code_of(const datum_id &k, int i, int j) { return static_cast<unsigned char>((i + 3 * j + k.x() + k.y()) % 19); }

ORVA::xbuffer gzip(const ORVA::xbuffer &plain)
{
    ORVA::xbuffer out;
    EXPECT_TRUE(plain.deflate(out, 6));
    return out;
}

// SetUp writes a complete dataset folder, so the test goes through the same files, definition and
// decompression as real data.
class TerrainWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ORVA::CTmUTM utm(ORVA::CTmUTM::NearestOrigin(centre), false);
        const ORVA::point_2<double> c = utm.bl2xy(centre);
        // 12 x 12 cells of 50 m around the centre; their midpoints lie from -275 m to +275 m on
        // each axis, converted back to latitude and longitude.
        for (int r = -6; r < 6; ++r)
            for (int q = -6; q < 6; ++q)
                cells.push_back(utm.xy2bl(ORVA::point_2<double>{c.x + q * 50 + 25, c.y + r * 50 + 25}));
        for (const latlon &p : cells) {
            // Only tiles that hold a cell midpoint are written. The sets drop the duplicates, as
            // many cells share a tile.
            dem12.insert(key_of(key_at(12, p)));
            dem13.insert(key_of(key_at(13, p)));
        }
        write_tiles("dem12", dem12, 12, 0, false);
        write_tiles("dem13", dem13, 13, 1000, false);
        // Land use is also on level 12, so it needs the same tile keys as dem12.
        write_tiles("lus12", dem12, 12, 0, true);
        // An independent tool checks the compressed files first, so a fault in the writing is not
        // mistaken for one in the reading.
        ASSERT_EQ(std::system(("gzip -t " + folder.path() + "/*/*.gz").c_str()), 0);

        // Code page 932: the first set's name is "標高" (elevation).
        const std::string definition = "; test dataset\r\n"
                                       "[metadataList]\r\ndem12\r\ndem13\r\nlus12\r\n"
                                       "[dem12]\r\nname = \x95\x57\x8d\x82\r\ndataType = DEM\r\nlocation = dem12/\r\n"
                                       "level = 12\r\nbounds = whole\r\ncompress = gzip\r\nextension = dem.gz\r\n"
                                       "[dem13]\r\nname = fine\r\ndataType = DEM\r\ncategory = demLevel1\r\n"
                                       "location = dem13/\r\nlevel = 13\r\nbounds = whole\r\ncompress = gzip\r\n"
                                       "extension = dem.gz\r\n"
                                       "[lus12]\r\nname = landuse\r\ndataType = landuse\r\nlocation = lus12/\r\n"
                                       "level = 12\r\nbounds = whole\r\ncompress = gzip\r\nextension = lus.gz\r\n";
        // The definition lies beside the tile folders, which its relative locations such as
        // "dem12/" name.
        files_test::write_file(folder.path() + "/dataset.def", definition);
    }

    static std::tuple<uint32_t, uint32_t, uint32_t> key_of(const datum_id &k) { return {k.level(), k.x(), k.y()}; }

    // Writes one compressed file per key as x_y plus extension, straight into the set's folder,
    // since the definition gives no dirDiv.
    void write_tiles(const std::string &name, const std::set<std::tuple<uint32_t, uint32_t, uint32_t>> &keys,
                     uint32_t level, double offset, bool landuse)
    {
        ASSERT_EQ(std::system(("mkdir -p " + folder.path() + "/" + name).c_str()), 0);
        for (const auto &t : keys) {
            const datum_id k(level, std::get<1>(t), std::get<2>(t));
            ORVA::xbuffer plain;
            if (landuse) {
                dem_test::lus_layout s;
                s.width = s.height = lus_side;
                bounds_of(k, s.south, s.north, s.west, s.east);
                s.code = [&](int i, int j) { return code_of(k, i, j); };
                plain = dem_test::write_lus(s);
            } else {
                dem_test::dem_layout s;
                s.width = s.height = dem_side;
                bounds_of(k, s.south, s.north, s.west, s.east);
                const grid g(k, dem_side);
                // The base is the raw value that stands for 0 m. The lambda holds g and k by
                // reference, so write_dem has to run within this scope.
                s.raw = [&](int i, int j) { return static_cast<uint32_t>(s.base + stored_cm(g, i, j, offset)); };
                plain = dem_test::write_dem(s);
            }
            const std::string path = folder.path() + "/" + name + "/" + std::to_string(k.x()) + "_" +
                                     std::to_string(k.y()) + (landuse ? ".lus.gz" : ".dem.gz");
            ASSERT_TRUE(gzip(plain).save(ORVA::pathname(files_test::wide(path).c_str())));
        }
    }

    platform_test::scratch_folder folder;
    std::vector<latlon> cells;
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> dem12, dem13;
};

// For every cell, the expected values are worked out from the same formulas that filled the tiles,
// then compared with the nearest sample, the interpolated elevation and the land-use code.
TEST_F(TerrainWorld, SamplesElevationAndLandUseAtCellCentres)
{
    ORVA::world world;
    ASSERT_TRUE(world.initialize());
    const intrusive_ptr<ORVA::dataset_manager_interface> manager =
        world.load_dataset(ORVA::pathname(files_test::wide(folder.path() + "/dataset.def").c_str()), nullptr);
    ASSERT_TRUE(manager);
    ORVA::dem_cache dem(manager->dem_dataset());
    const intrusive_ptr<ORVA::dataset_interface> found = manager->get_dataset(manager->find_dataset(L"landuse"));
    ASSERT_TRUE(found);
    // The manager hands out the general interface; the cast gives null if the dataset is of
    // another kind.
    const intrusive_ptr<ORVA::landuse_dataset_interface> landuse(
        dynamic_cast<ORVA::landuse_dataset_interface *>(found.get()));
    ASSERT_TRUE(landuse);
    ORVA::landuse_cache lus(landuse);

    for (const latlon &p : cells) {
        // Category 0 is the set defined without a category, category 1 is demLevel1. The 1000 m
        // between them would expose a read answered by the wrong set.
        for (const auto &[category, level, offset] : {std::tuple{0, 12u, 0.0}, std::tuple{1, 13u, 1000.0}}) {
            // The nearest sample is the stored one at the rounded grid position.
            const grid g(key_at(level, p), dem_side);
            // The added 1 skips the margin: a point on the west edge rounds to 0 and reads sample
            // 1.
            const int i = static_cast<int>(std::lround((p.longitude - g.west) / g.gridw)) + 1;
            const int j = static_cast<int>(std::lround((p.latitude - g.south) / g.gridh)) + 1;
            // The comparison is exact, so the expected value is multiplied by 1.0 / 100; a
            // division by 100 can differ in the last bit.
            EXPECT_EQ(dem.get_elevation_nearest(p, category, level), stored_cm(g, i, j, offset) * (1.0 / 100))
                << level << " at " << p.latitude << "," << p.longitude;
            // Stored samples are off by at most half a centimetre, and so is a weighted mean of
            // them.
            EXPECT_NEAR(dem.get_elevation_interpolation(p, category, level), surface(p, offset), 0.005) << level;
        }
        const datum_id k = key_at(12, p);
        double south, north, west, east;
        bounds_of(k, south, north, west, east);
        const intrusive_ptr<ORVA::landuse_data> tile = lus.get(p, 0, 12, 5);
        ASSERT_TRUE(tile);
        // No margin: cell c covers [west + c (east - west) / width, ...).
        const int c = static_cast<int>(std::floor((p.longitude - west) * lus_side / (east - west)));
        // Rows count from the south: a point a quarter of the way up gives floor(0.25 * 8) = 2.
        const int r = static_cast<int>(std::floor((p.latitude - south) * lus_side / (north - south)));
        EXPECT_EQ(tile->value(p), code_of(k, c, r));
    }
}
} // namespace
