// The generic dataset, the manager's definition loading and the world, through the test dataset
// and the "test:" source, and one definition folder on disk.
#include "tile_fixtures.h"

#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/world.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

namespace tile_test
{
namespace
{
constexpr double degree = latlon_pi / 180;

class TiledDataset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blob_store::get().reset();
        ASSERT_TRUE(earth.initialize());
    }

    // Loads the text as "test:w/main.def".
    intrusive_ptr<dataset_manager_interface> load(const std::wstring &definition)
    {
        blob_store::get().put(L"test:w/main.def", cp932(definition));
        manager = earth.load_dataset(L"test:w/main.def", &handler);
        if (manager)
            dataset = test_dataset_of(*manager);
        return manager;
    }

    // One whole-grid set per level, at "test:L<level>".
    static std::wstring levels(int first, int last, const wchar_t *category = L"")
    {
        std::wstring list = L"[metadataList]\n";
        std::wstring sections;
        for (int k = first; k <= last; ++k)
        {
            const std::wstring n = std::wstring(category) + L"L" + std::to_wstring(k);
            list += n + L"\n";
            sections += L"[" + n + L"]\ndataType = test\nlevel = " + std::to_wstring(k) + L"\nbounds = whole\n" +
                        L"location = test:" + n + L"\ncategory = " + category + L"\n";
        }
        return list + sections;
    }

    // The levels whose files were read, in order.
    static std::vector<int> levels_read()
    {
        std::vector<int> read;
        for (const std::wstring &name : blob_store::get().read_log())
            read.push_back(std::stoi(name.substr(name.find(L'L') + 1)));
        return read;
    }

    scratch folder;
    world earth;
    recording_handler handler;
    intrusive_ptr<dataset_manager_interface> manager;
    intrusive_ptr<test_dataset> dataset;
};

const std::wstring two_sets = L"[metadataList]\na\nb\n"
                              L"[a]\nname = A\ndataType = test\nlevel = 3\nbounds = 0, 0, 8, 8\nlocation = test:a\n"
                              L"[b]\nname = B\ndataType = test\nlevel = 3\nbounds = 0, 0, 8, 8\nlocation = test:b\n";

TEST_F(TiledDataset, RequestsQueueOnceAndFailedTilesStayUntilPurged)
{
    ASSERT_TRUE(load(two_sets));
    EXPECT_FALSE(dataset->request_datum(0, datum_id(3, 8, 0))) << "outside every set";
    EXPECT_FALSE(dataset->request_datum(0, datum_id(4, 0, 0))) << "no such level";
    EXPECT_FALSE(dataset->request_datum(1, datum_id(3, 0, 0))) << "no such category";

    manager->terminate();
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 1, 1)));
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 1, 1)));
    EXPECT_EQ(manager->pending_count(), 1u);
    manager->purge(systime::current_time() + hours(1), false);
    EXPECT_EQ(manager->pending_count(), 0u) << "a purged tile leaves the queue";

    ASSERT_TRUE(manager->initialize());
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 2, 2)));
    ASSERT_TRUE(eventually([&] { return !manager->is_busy(); }));
    EXPECT_EQ(blob_store::get().reads(L"test:a/2_2"), 1);
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 2, 2)));
    EXPECT_FALSE(manager->is_busy());
    EXPECT_EQ(blob_store::get().reads(L"test:a/2_2"), 1) << "a failed tile is not requested again";

    manager->purge(systime::current_time() + hours(1), false);
    blob_store::get().put(L"test:a/2_2", "TILE");
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 2, 2)));
    ASSERT_TRUE(eventually([&] { return bool(dataset->cached_datum(0, datum_id(3, 2, 2))); }));
    EXPECT_EQ(blob_store::get().reads(L"test:a/2_2"), 2);
}

TEST_F(TiledDataset, GetDatumTriesEveryCoveringSetAndCachesTheFirstThatLoads)
{
    ASSERT_TRUE(load(two_sets));
    blob_store::get().put(L"test:b/3_3", "TILE");
    blob_store::get().put(L"test:b/4_4", "TILE");
    const datum_id key(3, 3, 3);
    EXPECT_FALSE(dataset->cached_datum(0, key));
    const intrusive_ptr<test_data> tile = dataset->get_datum(0, key);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->metadata()->name(), L"B");
    EXPECT_EQ(blob_store::get().reader(L"test:b/3_3"), std::this_thread::get_id());
    EXPECT_EQ(dataset->get_datum(0, key), tile);
    EXPECT_EQ(dataset->cached_datum(0, key), tile);
    EXPECT_EQ(blob_store::get().reads(L"test:a/3_3") + blob_store::get().reads(L"test:b/3_3"), 2);
    EXPECT_FALSE(dataset->get_datum(0, datum_id(3, 5, 5)));

    // Named reads take only that set and leave the cache alone.
    EXPECT_FALSE(dataset->load_named_datum(L"A", 0, datum_id(3, 4, 4)));
    EXPECT_TRUE(dataset->load_named_datum(L"B", 0, datum_id(3, 4, 4)));
    EXPECT_FALSE(dataset->cached_datum(0, datum_id(3, 4, 4)));
    EXPECT_EQ(dataset->find_metadata_by_name(L"B", 0), dataset->get_metadata(0, 3, 1));
    EXPECT_FALSE(dataset->find_metadata_by_name(L"b", 0));

    datum_id covered;
    EXPECT_TRUE(dataset->find_covered(0, datum_id(5, 13, 12), covered));
    EXPECT_EQ(covered, datum_id(3, 3, 3));
    EXPECT_FALSE(dataset->find_covered(0, datum_id(5, 40, 0), covered));
}

TEST_F(TiledDataset, PurgeKeepsProtectedRecentAndRunningTiles)
{
    ASSERT_TRUE(load(two_sets));
    const wchar_t *const payloads[] = {L"TILE", L"TILE:M", L"TILE:N"};
    for (uint32_t x = 0; x < 3; ++x)
    {
        const std::wstring w(payloads[x]);
        blob_store::get().put(L"test:a/" + std::to_wstring(x) + L"_0", std::string(w.begin(), w.end()));
        ASSERT_TRUE(dataset->get_datum(0, datum_id(3, x, 0)));
    }
    blob_store::get().block(L"test:a/3_0");
    dataset->request_datum(0, datum_id(3, 3, 0));
    ASSERT_TRUE(blob_store::get().wait_blocked());

    manager->purge(systime(0), true);
    EXPECT_TRUE(dataset->cached_datum(0, datum_id(3, 0, 0))) << "referred after the time";
    manager->purge(systime::current_time() + hours(1), true);
    EXPECT_FALSE(dataset->cached_datum(0, datum_id(3, 0, 0)));
    EXPECT_TRUE(dataset->cached_datum(0, datum_id(3, 1, 0))) << "modified";
    EXPECT_TRUE(dataset->cached_datum(0, datum_id(3, 2, 0))) << "no-purge";
    EXPECT_TRUE(dataset->purge_datum(0, datum_id(3, 1, 0), false));
    EXPECT_TRUE(dataset->cached_datum(0, datum_id(3, 1, 0)));
    EXPECT_FALSE(dataset->purge_datum(0, datum_id(3, 0, 0), false)) << "not cached";
    EXPECT_FALSE(dataset->purge_datum(0, datum_id(3, 3, 0), true)) << "being loaded";

    blob_store::get().release();
    ASSERT_TRUE(eventually([&] { return !manager->is_busy(); }));
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 3, 0)));
    EXPECT_FALSE(manager->is_busy());
    EXPECT_EQ(blob_store::get().reads(L"test:a/3_0"), 1) << "the running tile stayed cached";
    EXPECT_TRUE(dataset->purge_datum(0, datum_id(3, 3, 0), false));
}

TEST_F(TiledDataset, PositionsSelectRowsFromTheNorthAndColumnsFromTheAntimeridian)
{
    // -180 degrees lies outside (-180, 180] and wraps to the last column.
    ASSERT_TRUE(load(levels(0, 0)));
    struct
    {
        double latitude, longitude;
        const wchar_t *file;
    } const cases[] = {
        {90 * degree, 180 * degree, L"test:L0/9_0"},    {-90 * degree, -180 * degree, L"test:L0/9_4"},
        {-90 * degree, -179.9 * degree, L"test:L0/0_4"}, {0.0, 0.0, L"test:L0/5_2"},
        {10 * degree, 190 * degree, L"test:L0/0_2"},    {100 * degree, 0.0, L"test:L0/5_0"},
    };
    for (const auto &c : cases)
    {
        blob_store::get().reset();
        EXPECT_FALSE(dataset->datum_at(0, latlon(c.latitude, c.longitude), 0, nullptr, 0, false));
        EXPECT_EQ(blob_store::get().read_log(), std::vector<std::wstring>{c.file}) << c.file;
    }
    blob_store::get().reset();
    EXPECT_FALSE(dataset->datum_at(0, latlon(NAN, 0.0), 0, nullptr, 0, false));
    EXPECT_FALSE(dataset->datum_at(0, latlon(0.0, INFINITY), 0, nullptr, 0, false));
    EXPECT_TRUE(blob_store::get().read_log().empty());
}

TEST_F(TiledDataset, LookupsDescendToTheLowestLevel)
{
    ASSERT_TRUE(load(levels(0, 12)));
    struct
    {
        uint32_t level;
        int32_t lowest;
        std::vector<int> tried;
    } const cases[] = {
        {12, -1, {12, 11, 10, 9}}, {5, -1, {5}}, {4, 2, {4, 3, 2}}, {2, 3, {}}, {14, 11, {12, 11}},
    };
    for (const auto &c : cases)
    {
        blob_store::get().reset();
        dataset->clear();
        EXPECT_FALSE(dataset->datum_at(0, latlon(0.5, 0.5), c.level, nullptr, c.lowest, false));
        EXPECT_EQ(levels_read(), c.tried) << c.level << " " << c.lowest;
    }

    // The finest tile found wins.
    dataset->clear();
    blob_store::get().reset();
    blob_store::get().put(L"test:L10/" + std::to_wstring(int(std::floor(10240 * (0.5 + latlon_pi) / latlon_2pi))) + L"_" +
                              std::to_wstring(int(std::floor(5120 * (latlon_pi_2 - 0.5) / latlon_pi))),
                          "TILE");
    const intrusive_ptr<test_data> found = dataset->datum_at(0, latlon(0.5, 0.5), 12, nullptr, -1, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id().level(), 10u);
}

TEST_F(TiledDataset, MissingCategoryTilesFallBackToTheDefaultCategory)
{
    // The second list continues the first section of that name.
    ASSERT_TRUE(load(levels(3, 3) + levels(3, 3, L"c")));
    const category_id c = dataset->find_category(L"c");
    ASSERT_GT(c, 0);
    EXPECT_EQ(dataset->find_category(L"C"), category_none);
    const latlon position(0.0, 0.0); // tile (3, 40, 20)
    struct
    {
        category_id category;
        bool no_fallback;
        std::vector<std::wstring> read;
    } const cases[] = {
        {c, false, {L"test:cL3/40_20", L"test:L3/40_20"}},
        {c, true, {L"test:cL3/40_20"}},
        {0, false, {L"test:L3/40_20"}},
    };
    for (const auto &k : cases)
    {
        blob_store::get().reset();
        EXPECT_FALSE(dataset->datum_at(k.category, position, 3, nullptr, 3, k.no_fallback));
        EXPECT_EQ(blob_store::get().read_log(), k.read);
    }
    blob_store::get().put(L"test:L3/40_20", "TILE");
    const intrusive_ptr<test_data> fallback = dataset->datum_at(c, position, 3, nullptr, 3, false);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->metadata()->category_id(), 0);
}

TEST_F(TiledDataset, QuarterRangeHoldsThePosition)
{
    ASSERT_TRUE(load(levels(0, 0)));
    blob_store::get().put(L"test:L0/5_2", "TILE"); // longitude 0 to 36, latitude -18 to 18
    struct
    {
        double latitude, longitude;
        double south, west;
    } const cases[] = {
        {9, 9, 0, 0}, {9, 27, 0, 18}, {-9, 9, -18, 0}, {-9, 27, -18, 18},
    };
    for (const auto &c : cases)
    {
        latlon_range quarter{};
        ASSERT_TRUE(dataset->datum_at(0, latlon(c.latitude * degree, c.longitude * degree), 0, &quarter, 0, false));
        EXPECT_NEAR(quarter.south, c.south * degree, 1e-12) << c.latitude << " " << c.longitude;
        EXPECT_NEAR(quarter.west, c.west * degree, 1e-12);
        EXPECT_NEAR(quarter.north, (c.south + 18) * degree, 1e-12);
        EXPECT_NEAR(quarter.east, (c.west + 18) * degree, 1e-12);
    }
}
} // namespace
} // namespace tile_test
