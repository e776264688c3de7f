// The elevation initialiser over an elevation dataset of two tiles held in memory, each of one
// constant height, so the expected elevations are the tiles' own.
#include "terrain_test_util.h"

#include <orva/ui/dem_alt_initializer.h>

#include <gtest/gtest.h>

namespace
{
using namespace terrain_test;
using ORVA::CORVADemAltInitializer;
using ORVA::dem_no_data;
using ORVA::dem_pitch_info;
using ORVA::intrusive_ptr;

class DemAltInitializer : public ::testing::Test
{
protected:
    void TearDown() override { dataset->clear(); }

    // Files a tile set of the category and level with the tile holding p, every sample at metres.
    void add_tile(category_id c, uint32_t level, const latlon &p, double metres)
    {
        const std::wstring name = L"c" + std::to_wstring(c) + L"l" + std::to_wstring(level);
        dataset->add_metadata(tile_set(name.c_str(), ORVA::data_type_dem, c, level));
        const datum_id k = key_at(level, p);
        dem_test::dem_layout s;
        s.width = s.height = 9;
        bounds_of(k, s.south, s.north, s.west, s.east);
        const auto raw = static_cast<uint32_t>(s.base + static_cast<int32_t>(metres * s.steps));
        s.raw = [raw](int, int) { return raw; };
        loader.put(name.c_str(), k, dem_test::write_dem(s));
    }

    memory_loader loader;
    intrusive_ptr<recording_dem_dataset> dataset{new recording_dem_dataset(loader)};
};

const latlon kInside(0.6, 2.4);

TEST_F(DemAltInitializer, ElevationsComeFromTheTileAtTheAskedCategoryAndLevel)
{
    add_tile(0, 12, kInside, 123.45);
    add_tile(2, 13, kInside, 456.78);

    const CORVADemAltInitializer first(dataset);
    const CORVADemAltInitializer second(dataset);
    EXPECT_DOUBLE_EQ(first(kInside), 123.45);
    EXPECT_EQ(first(kInside), second(kInside)) << "two initialisers over one dataset agree";
    EXPECT_EQ(dataset->lookups.front(), (lookup{0, 12, -1, false})) << "category 0, level 12 by default";

    // The pitch record's category and level, not the defaults.
    dataset->lookups.clear();
    const dem_pitch_info fine{25, 13, 2};
    EXPECT_DOUBLE_EQ(first(kInside, fine), 456.78);
    ASSERT_FALSE(dataset->lookups.empty());
    EXPECT_EQ(dataset->lookups.front().category, 2);
    EXPECT_EQ(dataset->lookups.front().level, 13u);

    // Outside every tile: the kernel's no-data value, never 0.
    const latlon outside(-0.6, -2.4);
    EXPECT_EQ(first(outside), dem_no_data);
    EXPECT_EQ(first(outside, fine), dem_no_data);

    // A copy reads the same dataset.
    const CORVADemAltInitializer copy = first;
    EXPECT_DOUBLE_EQ(copy(kInside), 123.45);
}

TEST_F(DemAltInitializer, WithoutADatasetEveryPositionHasNoData)
{
    const CORVADemAltInitializer none(intrusive_ptr<ORVA::dem_dataset_interface>{});
    EXPECT_EQ(none(kInside), dem_no_data);
}
} // namespace
