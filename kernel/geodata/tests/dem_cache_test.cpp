#include "terrain_test_util.h"

#include <orva/geodata/dem_cache.h>
#include <orva/geodata/dem_manager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace terrain_test;
using ORVA::dem_cache;
using ORVA::dem_data;
using ORVA::dem_no_data;
using ORVA::dem_pitch_info;
using ORVA::intrusive_ptr;

class DemDataset : public ::testing::Test
{
protected:
    void TearDown() override { ds->clear(); }

    // Files a tile set of the category and level and, in it, the tile holding p.
    datum_id add_tile(category_id c, uint32_t level, const latlon &p, int32_t offset_cm, uint16_t side = 9)
    {
        const std::wstring name = L"c" + std::to_wstring(c) + L"l" + std::to_wstring(level);
        ds->add_metadata(tile_set(name.c_str(), ORVA::data_type_dem, c, level));
        const datum_id k = key_at(level, p);
        loader.put(name.c_str(), k, dem_tile(k, offset_cm, side));
        return k;
    }

    memory_loader loader;
    intrusive_ptr<recording_dem_dataset> ds{new recording_dem_dataset(loader)};
};

// A position in the south-west quarter of its level-12 tile.
const latlon P(0.6, 2.4);

TEST_F(DemDataset, CacheAnswersFromItsQuarterOnly)
{
    const datum_id k = add_tile(0, 12, P, 0);
    double s, n, w, e;
    bounds_of(k, s, n, w, e);
    const double h = latlon_pi / (5 << 12);
    const latlon sw(s + (n - s) / 4, w + (e - w) / 4);
    dem_cache cache(ds);
    const intrusive_ptr<dem_data> t = cache.get(sw, 0, 12);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id(), k);
    EXPECT_EQ(ds->lookups.size(), 1u);
    EXPECT_EQ(cache.get(latlon(s + (n - s) / 8, w + 3 * (e - w) / 8), 0, 12), t);
    EXPECT_EQ(ds->lookups.size(), 1u) << "inside the quarter the dataset is not asked";

    // The quarter's north edge, computed as the dataset computes it, lies outside it.
    EXPECT_EQ(cache.get(latlon(latlon_pi_2 - k.y() * h - h / 2, sw.longitude), 0, 12), t);
    EXPECT_EQ(ds->lookups.size(), 2u);
    // Another level is another question, even inside the quarter (13 finds the same tile).
    EXPECT_EQ(cache.get(sw, 0, 13), t);
    EXPECT_EQ(ds->lookups.size(), 3u);

    // A copy shares the remembered tile; a new dataset forgets the quarter.
    dem_cache copy = cache;
    EXPECT_EQ(copy.get(sw, 0, 13), t);
    EXPECT_EQ(ds->lookups.size(), 3u);
    dem_cache moved = std::move(copy);
    EXPECT_FALSE(copy.dem_dataset());
    moved.set_dem_dataset(ds);
    moved.get(sw, 0, 13);
    EXPECT_EQ(ds->lookups.size(), 4u);
    cache.clear();
    cache.get(sw, 0, 13);
    EXPECT_EQ(ds->lookups.size(), 5u);
}

TEST_F(DemDataset, CacheAttemptsInOrder)
{
    struct
    {
        category_id category;
        int level;
        bool fallback;
        std::vector<lookup> want;
    } cases[] = {
        {0, 12, false, {{0, 12, -1, false}}},
        {5, 13, true, {{5, 13, -1, false}}},
        {3, 14, false, {{3, 14, 12, true}, {3, 12, -1, false}}},
        {2, 10, false, {{2, 10, 10, true}, {2, 10, -1, false}}},
        {3, 14, true, {{3, 14, 12, true}, {2, 13, 12, true}, {1, 13, 12, true}, {1, 12, -1, false}}},
        {4, 14, true,
         {{4, 14, 12, true}, {3, 14, 12, true}, {2, 13, 12, true}, {1, 13, 12, true}, {1, 12, -1, false}}},
        {1, 10, true, {{1, 10, 10, true}, {1, 12, -1, false}}},
    };
    for (const auto &c : cases) {
        ds->lookups.clear();
        dem_cache cache(ds, c.fallback);
        EXPECT_FALSE(cache.get(P, c.category, c.level));
        EXPECT_EQ(ds->lookups, c.want) << c.category << " " << c.level << " " << c.fallback;
    }
}

TEST_F(DemDataset, CategoryFourWithoutTileFallsBackToThree)
{
    const datum_id k = add_tile(3, 14, P, 500);
    dem_cache cache(ds);
    const intrusive_ptr<dem_data> t = cache.get(P, 4, 14);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id(), k);
    EXPECT_EQ(ds->lookups, (std::vector<lookup>{{4, 14, 12, true}, {3, 14, 12, true}}));
}

// One cache serving two pitch rows at the same place gives each row its own tile.
TEST_F(DemDataset, AlternatingPitchRowsKeepTheirTiles)
{
    add_tile(0, 12, P, 0);
    add_tile(3, 12, P, 10000);
    const dem_pitch_info coarse = dem_cache::get_pitch_info(50), fine = dem_cache::get_pitch_info(5);
    ASSERT_EQ(fine.category, 3);
    dem_cache cache(ds);
    const double base = cache.get_elevation_nearest(P, coarse);
    ASSERT_NE(base, dem_no_data);
    for (int round = 0; round < 3; ++round) {
        EXPECT_DOUBLE_EQ(cache.get_elevation_nearest(P, fine), base + 100) << round;
        EXPECT_DOUBLE_EQ(cache.get_elevation_nearest(P, coarse), base) << round;
    }
}

TEST_F(DemDataset, CacheElevations)
{
    add_tile(0, 12, P, 0);
    dem_cache cache(ds);
    const intrusive_ptr<dem_data> t = cache.get(P, 0, 12);
    ASSERT_TRUE(t);
    EXPECT_EQ(cache.get_elevation_interpolation(P, 0, 12), t->elevation(P));
    EXPECT_EQ(cache.get_elevation_nearest(P, ORVA::dem_cache::get_default_pitch_info()), t->elevation_nearest(P));
    bool landside = true;
    const latlon nowhere(-0.6, -2.4);
    EXPECT_EQ(cache.get_elevation_nearest(nowhere, landside, 0, 12), dem_no_data);
    EXPECT_FALSE(landside);
    EXPECT_EQ(cache.get_elevation_interpolation(nowhere, 0, 12), dem_no_data);
    EXPECT_FALSE(dem_cache().get(P, 0, 12));
}

TEST(DemCache, PitchTable)
{
    struct
    {
        float metres;
        int pitch, level, category;
    } cases[] = {{0, 1, 14, 4},      {1, 1, 14, 4},     {1.5f, 2, 14, 4},   {3, 5, 12, 3},
                 {10, 10, 13, 2},    {25, 25, 13, 1},   {50, 50, 12, 0},    {50.5f, 100, 11, 0},
                 {1000, 1000, 8, 0}, {4999, 5000, 6, 0}, {20000, 10000, 6, 0}};
    for (const auto &c : cases) {
        const dem_pitch_info r = dem_cache::get_pitch_info(c.metres);
        EXPECT_EQ(r.pitch, c.pitch) << c.metres;
        EXPECT_EQ(r.level, c.level) << c.metres;
        EXPECT_EQ(r.category, c.category) << c.metres;
    }
    EXPECT_EQ(dem_cache::get_pitch_info(3).pitch, 5);
    const dem_pitch_info d = dem_cache::get_default_pitch_info();
    EXPECT_EQ(d.pitch, 50);
    EXPECT_EQ(d.level, 12);
    EXPECT_EQ(d.category, 0);
}

TEST_F(DemDataset, ElevationProvider)
{
    add_tile(0, 12, P, 0);
    add_tile(2, 13, P, 2000);
    ORVA::CORVAStdDemMgr provider(ds, true);
    const double e = provider.get_elevation(P);
    EXPECT_GT(e, 0);
    EXPECT_EQ(ds->lookups, (std::vector<lookup>{{0, 12, -1, false}})) << "level 12, category 0 by default";
    const latlon nowhere(-0.6, -2.4);
    EXPECT_EQ(provider.get_elevation(nowhere), 0.0);
    EXPECT_EQ(provider.get_elevation_raw(nowhere), dem_no_data);
    EXPECT_TRUE(provider.contains(nowhere));
    const latlon o = provider.calc_origin(ORVA::latlon_range(0.1, 0.2, 0.5, 0.8));
    EXPECT_DOUBLE_EQ(o.latitude, 0.3);
    EXPECT_DOUBLE_EQ(o.longitude, 0.5);
    EXPECT_EQ(provider.get_precision(), -1.0);

    ds->lookups.clear();
    provider.set_dem_info(13, 2);
    const intrusive_ptr<dem_data> other = ds->get_datum(2, key_at(13, P));
    ASSERT_TRUE(other);
    EXPECT_EQ(provider.get_elevation(P), other->elevation_nearest(P));
    EXPECT_GT(provider.get_elevation(P), 20.0);
    ASSERT_FALSE(ds->lookups.empty());
    EXPECT_EQ(ds->lookups[0], (lookup{2, 13, 12, true}));
}

TEST_F(DemDataset, GenerateResamplesAFinerTile)
{
    ds->add_metadata(tile_set(L"fine", ORVA::data_type_dem, 0, 13));
    const datum_id k = key_at(12, P);
    const datum_id child(13, 2 * k.x() + 1, 2 * k.y());
    for (uint16_t side : {uint16_t(257), uint16_t(9)}) {
        intrusive_ptr<dem_data> src(new dem_data(k, tile_set(L"coarse", 1, 0, 12), ds.get()));
        ASSERT_TRUE(src->load(dem_tile(k, 123456, side)));
        EXPECT_FALSE(src->generate(0, k)) << "same level";
        EXPECT_FALSE(src->generate(1, child)) << "no tile set of that category";
        const intrusive_ptr<dem_data> fine = src->generate(0, child);
        ASSERT_TRUE(fine);
        const ORVA::dem_header h = fine->header();
        EXPECT_EQ(h.width, side == 257 ? 129 : 9);
        EXPECT_EQ(h.height, side == 257 ? 129 : 9);
        EXPECT_EQ(h.base_value, 999900);
        EXPECT_EQ(h.steps_per_metre, 100);
        EXPECT_EQ(h.bits, 32);
        EXPECT_EQ(fine->id(), child);
        EXPECT_EQ(fine->metadata()->level(), 13u);
        double s, n, w, e;
        bounds_of(child, s, n, w, e);
        EXPECT_EQ(h.south, s);
        EXPECT_EQ(h.east, e);
        // The source is a plane, so every resampled value is the plane to the centimetre.
        for (const latlon q : {latlon(s + (n - s) * 0.3, w + (e - w) * 0.6), latlon(n, e), latlon(s, w)})
            EXPECT_NEAR(fine->elevation(q), src->elevation(q), 0.01);
        EXPECT_GE(h.max_elevation, 1234);
    }
}
} // namespace
