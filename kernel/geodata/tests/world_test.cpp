// Loading definitions through the world: a definition folder on disk, chains of definitions, the
// elevation padding, failures, and many threads on one manager.
#include "tile_fixtures.h"

#include <orva/geodata/dem_data.h>
#include <orva/geodata/world.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace tile_test
{
namespace
{
// Shared state of the tests below. Members are destroyed in reverse order, so earth goes away
// before the folder that was built ahead of it.
class WorldLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is reached through a static accessor and outlives a single test, while several
        // tests compare exact read counts, so it is reset before each one.
        blob_store::get().reset();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a world that
        // did not initialize.
        ASSERT_TRUE(earth.initialize());
    }

    void put(const std::wstring &name, const std::wstring &text) { blob_store::get().put(name, cp932(text)); }

    // Flattens the recorded notices into strings that compare in one step. A notice with a null
    // title becomes its bare message; one with a title, even an empty one, gets the prefix
    // "(end)", so an end notice with empty title and message reads exactly "(end)".
    std::vector<std::wstring> notified() const
    {
        std::vector<std::wstring> messages;
        for (const auto &n : handler.notices)
            messages.push_back(n.null_title ? n.message : L"(end)" + n.title + n.message);
        return messages;
    }

    scratch folder;
    world earth;
    recording_handler handler;
};

TEST_F(WorldLoad, DefinitionFolderWithGzipTilesAndAttributes)
{
    folder.write("tiles/1_2.tst.gz", gzip("TILE"));
    // Plain bytes under the gzip extension: the file exists and is found, so its load can fail
    // only at inflating.
    folder.write("tiles/2_2.tst.gz", "TILE");
    // Only the sections named in metadataList are tile sets. Section c holds the keys that a and s
    // take over through "common", and m is the row table that s names in sparseMap. The doubled
    // backslash in the acknowledgement puts a backslash and an n into the file, which the loader
    // must turn into a line break.
    const std::wstring definition =
        L"; tile sets of the test folder\r\n"
        L"[metadataList]\r\na\r\ns\r\nphoto\r\n"
        L"[c]\r\ndataType = test\r\nlevel = 3\r\ncompress = gzip\r\nextension = tst.gz\r\nlocation = "
        L"tiles/\r\n"
        L"[a]\r\ncommon = c\r\nname = 全体\r\nbounds = whole\r\n"
        L"[s]\r\ncommon = c\r\nname = sparse\r\ncategory = sparse\r\nbounds = 2, 0, 6, 2\r\nsparse = yes\r\n"
        L"sparseMap = m\r\n"
        L"[m]\r\n0 = 2-3\r\n1 = 5\r\n"
        L"[photo]\r\ndataType = texture\r\ncategory = 衛星写真\r\nlevel = 2\r\nacknowledgement = "
        L"写真\\n提供\r\n"
        L"[datasetAttributes]\r\ntexture.衛星写真 = overlay, invisible\r\ntest.nosuch = invisible\r\n"
        L"nosuch.default = invisible\r\ntest.sparse = Uneditable , bogus\r\n";
    folder.write("main.def", cp932(definition));

    const intrusive_ptr<dataset_manager_interface> manager =
        earth.load_dataset(pathname((folder.wpath() + L"\\main.def").c_str()), &handler);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->cookie(), &earth);

    // The path went in with a backslash and is reported with a forward slash.
    const std::vector<std::wstring> expected_notices{folder.wpath() + L"/main.def", L"(end)"};
    EXPECT_EQ(notified(), expected_notices);
    ASSERT_EQ(handler.notices.size(), 2u);
    EXPECT_FALSE(handler.notices[1].null_title);

    // Lookup ignores case, and an empty, null or unknown name gives 0, which is therefore never a
    // valid type.
    struct
    {
        const wchar_t *name;
        data_type type;
    } const names[] = {{L"dem", 1}, {L"DEM", 1}, {L"Texture", 2}, {L"vector", 3},
                       {L"drm", 4}, {L"", 0},    {nullptr, 0},    {L"nosuch", 0}};
    for (const auto &n : names)
        EXPECT_EQ(manager->find_dataset(n.name), n.type) << (n.name ? n.name : L"(null)");
    const data_type test_type = manager->find_dataset(L"test");
    // The four names in the table above hold the types 1 to 4, so a further type must lie beyond
    // them.
    EXPECT_GT(test_type, 4);
    EXPECT_FALSE(manager->get_dataset(0));
    // Types count from 1, so dataset_count() itself is still valid and the next number is the
    // first one outside.
    EXPECT_FALSE(manager->get_dataset(data_type(manager->dataset_count() + 1)));
    EXPECT_EQ(manager->dem_dataset()->find_category(L"demLevel4"), 4);
    EXPECT_EQ(manager->dem_dataset().get(), manager->get_dataset(1).get());

    const intrusive_ptr<texture_dataset_interface> texture = manager->texture_dataset();
    // The definition files this set under its Japanese category name; the lookup by the English
    // name must reach the same category.
    const category_id photo = texture->find_category(L"satellitePhoto");
    ASSERT_GT(photo, 0);
    EXPECT_STREQ(texture->acknowledgement(photo), L"写真\n提供");
    // The two words of the attribute line combine to 5.
    EXPECT_EQ(manager->attributes().get_attributes(data_type_texture, photo), 5u);
    const intrusive_ptr<test_dataset> dataset = test_dataset_of(*manager);
    // The single word "Uneditable" gives 2: its capital letter and the blank before the comma do
    // no harm, and the unknown word after it is ignored.
    EXPECT_EQ(manager->attributes().get_attributes(test_type, dataset->find_category(L"sparse")), 2u);
    // The lines for an unknown category or an unknown type must not spill over into category 0.
    EXPECT_EQ(manager->attributes().get_attributes(test_type, 0), 0u);

    // The loader threads run: a requested tile arrives by itself, inflated.
    EXPECT_TRUE(dataset->request_datum(0, datum_id(3, 1, 2)));
    ASSERT_TRUE(eventually([&] { return bool(dataset->cached_datum(0, datum_id(3, 1, 2))); }));
    EXPECT_EQ(dataset->cached_datum(0, datum_id(3, 1, 2))->payload, "TILE");
    EXPECT_FALSE(dataset->get_datum(0, datum_id(3, 2, 2))) << "plain bytes in a gzip set";
    EXPECT_TRUE(dataset->find_metadata_by_name(L"全体", 0));

    const category_id sparse = dataset->find_category(L"sparse");
    // In the row table the key is y and the value lists x: "0 = 2-3" covers (2, 0) and (3, 0), "1
    // = 5" covers (5, 1). The loop visits 24 tiles, including row 2, which has no entry, and just
    // these three may be covered.
    for (uint32_t x = 0; x < 8; ++x)
        for (uint32_t y = 0; y < 3; ++y)
            EXPECT_EQ(dataset->is_covered(sparse, datum_id(3, x, y)),
                      (y == 0 && (x == 2 || x == 3)) || (y == 1 && x == 5))
                << x << " " << y;
}

TEST_F(WorldLoad, DefinitionsListOtherDefinitionsInOrderButNotThemselves)
{
    // A backslash in a code-page-932 definition stays a separator.
    put(L"test:w/top.def", L"[dataset]\na.def\nsub\\b.def\na.def\n");
    put(L"test:w/a.def", L"[metadata]\ndataType = test\nlevel = 2\nname = A\n");
    put(L"test:w/sub/b.def", L"[metadataList]\nb\n[b]\ndataType = test\nlevel = 4\nname = B\n");
    const intrusive_ptr<dataset_manager_interface> manager = earth.load_dataset(L"test:w/top.def", &handler);
    ASSERT_TRUE(manager);
    // Each listed definition is announced when its turn comes, after the one that lists it, and a
    // repeated entry is announced again. The end notice comes once for the whole chain.
    const std::vector<std::wstring> expected{L"test:w/top.def", L"test:w/a.def", L"test:w/sub/b.def",
                                             L"test:w/a.def", L"(end)"};
    EXPECT_EQ(notified(), expected);
    const intrusive_ptr<test_dataset> dataset = test_dataset_of(*manager);
    // Without a location key a set lies in the folder of its own definition, not in that of the
    // top one.
    EXPECT_STREQ(dataset->find_metadata_by_name(L"B", 0)->location().c_str(), L"test:w/sub/");
    EXPECT_TRUE(dataset->get_metadata(0, 2, 1)) << "a definition read twice files its set twice";

    put(L"test:w/self.def", L"[dataset]\nself.def\n");
    // The chain x, y, X.DEF, y closes whether or not names are compared by case, and every link is
    // stored, so a missing file cannot be the reason for the failure.
    put(L"test:w/x.def", L"[dataset]\ny.def\n");
    put(L"test:w/y.def", L"[dataset]\nX.DEF\n");
    put(L"test:w/X.DEF", L"[dataset]\ny.def\n");
    EXPECT_FALSE(earth.load_dataset(L"test:w/self.def", nullptr));
    EXPECT_FALSE(earth.load_dataset(L"test:w/x.def", nullptr));
    EXPECT_NE(folder.log().find("test:w/self.def: dataset definition refers to itself"), std::string::npos)
        << folder.log();
}

TEST_F(WorldLoad, ElevationGetsAsManyLevelsAsTheDeepestImagery)
{
    // Levels count from 0, so imagery down to level 14 means 15 levels. The elevation set stops at
    // 10, which leaves 11 to 14 to be padded.
    put(L"test:w/main.def", L"[metadataList]\nt\nd\n"
                            L"[t]\ndataType = texture\nlevel = 14\nbounds = whole\n"
                            L"[d]\ndataType = DEM\nlevel = 10\nbounds = whole\nlocation = test:dem\n");
    blob_store::get().put(L"test:dem/0_0", "!DEM");
    const intrusive_ptr<dataset_manager_interface> manager = earth.load_dataset(L"test:w/main.def", nullptr);
    ASSERT_TRUE(manager);
    const intrusive_ptr<dem_dataset_interface> dem = manager->dem_dataset();
    // The padding reaches every one of these categories, also those for which the definition has
    // no set.
    for (category_id c = 0; c < 5; ++c)
        EXPECT_EQ(dem->level_count(c), 15u) << c;
    EXPECT_EQ(dem->clamp_level(0, 13), 13u);
    // A level past the end is clamped to the deepest padded level, 14, not to the deepest level
    // with real tiles, 10.
    EXPECT_EQ(dem->clamp_level(0, 30), 14u);
    EXPECT_EQ(dem->first_level(0), 10u);
    EXPECT_TRUE(dem->is_covered(0, datum_id(10, 0, 0)));
    // Padded levels count as levels but cover nothing.
    for (uint32_t level = 11; level < 15; ++level)
        EXPECT_FALSE(dem->is_covered(0, datum_id(level, 0, 0))) << level;
    EXPECT_STREQ(dem->get_metadata(1, 14, 0)->name().GetString(), L"dummy");

    // Elevation tiles are not read yet: the tile fails and is never handed out.
    EXPECT_FALSE(dem->get_datum(0, datum_id(10, 0, 0)));
    // One read shows that the tile was found and fetched, so the failure comes after reading.
    EXPECT_EQ(blob_store::get().reads(L"test:dem/0_0"), 1);
    EXPECT_NE(folder.log().find("load failed: test:dem/: 10 0 0"), std::string::npos);
}

TEST_F(WorldLoad, FailedLoadsLeaveNoThreadBehind)
{
    // Taken after SetUp, so threads the initialized world may keep are part of the baseline.
    const size_t threads = thread_count();
    // Three ways to fail: a listed section that does not exist, no section that defines or lists
    // data, and an unknown compression. The loop below adds a definition that was never stored.
    put(L"test:w/missing.def", L"[metadataList]\nnosuch\n");
    put(L"test:w/empty.def", L"[other]\nkey = value\n");
    put(L"test:w/bad.def", L"[metadataList]\nb\n[b]\ndataType = test\nlevel = 3\ncompress = zip\n");

    world fresh;
    EXPECT_FALSE(fresh.load_dataset(L"test:w/missing.def", nullptr));
    EXPECT_EQ(thread_count(), threads) << "before initialize";
    for (const wchar_t *name :
         {L"test:w/missing.def", L"test:w/empty.def", L"test:w/bad.def", L"test:w/none.def"})
    {
        EXPECT_FALSE(earth.load_dataset(name, &handler)) << name;
        // A joined thread may linger in the task list for a moment after its join.
        EXPECT_TRUE(eventually([&] { return thread_count() == threads; })) << name;
    }
    EXPECT_EQ(notified().size(), 4u) << "no end notice after a failure";
}

TEST_F(WorldLoad, EveryLoadHasItsOwnCache)
{
    put(L"test:w/main.def", L"[metadata]\ndataType = test\nlevel = 1\nbounds = whole\nlocation = test:t\n");
    blob_store::get().put(L"test:t/3_3", "TILE");
    const intrusive_ptr<dataset_manager_interface> first = earth.load_dataset(L"test:w/main.def", nullptr);
    const intrusive_ptr<dataset_manager_interface> second = earth.load_dataset(L"test:w/main.def", nullptr);
    ASSERT_TRUE(first && second);
    const intrusive_ptr<test_dataset> a = test_dataset_of(*first);
    const intrusive_ptr<test_dataset> b = test_dataset_of(*second);
    ASSERT_NE(a, b);
    ASSERT_TRUE(a->get_datum(0, datum_id(1, 3, 3)));
    // The tile loaded through the first manager must not show up in the second; the two reads
    // counted below confirm it.
    EXPECT_FALSE(b->cached_datum(0, datum_id(1, 3, 3)));
    ASSERT_TRUE(b->get_datum(0, datum_id(1, 3, 3)));
    EXPECT_EQ(blob_store::get().reads(L"test:t/3_3"), 2);
    // With a cutoff one hour ahead, even the tile loaded a moment ago counts as old.
    EXPECT_TRUE(
        first->purge_dataset(first->find_dataset(L"test"), systime::current_time() + hours(1), false));
    EXPECT_FALSE(first->purge_dataset(0, systime::current_time(), false));
    EXPECT_FALSE(a->cached_datum(0, datum_id(1, 3, 3)));
    EXPECT_TRUE(b->cached_datum(0, datum_id(1, 3, 3)));
}

TEST_F(WorldLoad, ManyThreadsRequestGetAndPurgeWhileTheWorkersLoad)
{
    put(L"test:w/main.def", L"[metadata]\ndataType = test\nlevel = 4\nbounds = whole\nlocation = test:s\n");
    // Level 4 has 16 x 16 tiles and only even columns are stored, so 128 of 256 exist and the
    // parity of x alone tells whether a load must succeed.
    for (int x = 0; x < 16; x += 2)
        for (int y = 0; y < 16; ++y)
            blob_store::get().put(L"test:s/" + std::to_wstring(x) + L"_" + std::to_wstring(y), "TILE");
    intrusive_ptr<dataset_manager_interface> manager = earth.load_dataset(L"test:w/main.def", nullptr);
    ASSERT_TRUE(manager);
    intrusive_ptr<test_dataset> dataset = test_dataset_of(*manager);

    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (unsigned seed = 1; seed <= 4; ++seed)
        users.emplace_back(
            [&, seed]
            {
                std::mt19937 random(seed);
                while (!stop)
                {
                    const datum_id key(4, random() % 16, random() % 16);
                    const bool loadable = key.x() % 2 == 0;
                    switch (random() % 6)
                    {
                    case 0:
                    case 1:
                        dataset->request_datum(0, key);
                        break;
                    case 2:
                        // Purges and loads by other threads may not change this outcome: even
                        // columns always deliver, odd ones never do.
                        wrong += bool(dataset->get_datum(0, key)) != loadable;
                        break;
                    case 3:
                        // An empty result is no error, since the tile may not have arrived yet or
                        // may have been purged. Only a tile that is present gets checked.
                        if (const auto tile = dataset->cached_datum(0, key))
                            wrong += !loadable || tile->payload != "TILE";
                        break;
                    case 4:
                        dataset->purge_datum(0, key, random() % 2 == 0);
                        break;
                    default:
                        // The cutoff lies 0 to 4 milliseconds back, so tiles that have only just
                        // been loaded are purged too.
                        manager->purge(systime::current_time() - milliseconds(random() % 5),
                                       random() % 2 == 0);
                        break;
                    }
                }
            });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Must come before the joins, as the user loops end only on this flag.
    stop = true;
    for (std::thread &t : users)
        t.join();
    EXPECT_EQ(wrong, 0);
    // Requests may still be queued at this point, so dropping the references also exercises a
    // shutdown with work pending.
    dataset = nullptr;
    manager = nullptr;
}
} // namespace
} // namespace tile_test
