// Tile sets from definition sections, tile file names and the source factories.
#include "tile_fixtures.h"

#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/loader.h>
#include <orva/geodata/metadata.h>
#include <orva/profile.h>

#include <gtest/gtest.h>

#include <functional>

namespace tile_test
{
namespace
{
// gtest builds a new fixture object for each test, so manager and parent are fresh every time. The
// tests hand a short profile text to set_from and look at the set that comes back; a null pointer
// means the definition was refused.
class TileSetDefinition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is one object for the whole process. Without the reset, blobs and log entries
        // of an earlier test would remain, and TileFileNamesFollowTheDivisor compares the complete
        // read log.
        blob_store::get().reset();
        ASSERT_TRUE(manager->initialize());
        // The source adds the closing slash, so a relative location such as "sub/" ends up as
        // "test:defs/sub/".
        parent = data_source_factory::create(pathname(L"test:defs"), nullptr);
        ASSERT_TRUE(parent);
    }

    // The set of section "s" of the text, read after its "common" base.
    intrusive_ptr<metadata_impl> set_from(const std::wstring &text)
    {
        const profile p = parse_profile(text);
        return metadata_impl::create(*manager, parent.get(), p, L"s");
    }

    intrusive_ptr<dataset_mgr_impl> manager{new dataset_mgr_impl(nullptr)};
    intrusive_ptr<data_source_interface> parent;
};

// Each row builds one section and states whether a set results. Some malformed values are
// tolerated and leave the default: "tiles = 16" lacks a height and keeps 80 x 40, and bounds that
// are neither four numbers nor lower-case "whole" leave right at 0. Others refuse the whole set,
// such as an unknown compress name, a zero tile count or left 5 beyond right 4.
TEST_F(TileSetDefinition, RulesOfTheSectionKeys)
{
    using check = std::function<void(const metadata_impl &)>;
    // The rows fold a grid into one number, width * 100 + height, so 16 x 8 reads 1608 and the
    // default 80 x 40 reads 8040. Limits are tested on both sides: dirDiv 100 passes and 101
    // fails, level 20 passes and 21 fails.
    struct
    {
        const wchar_t *keys; // of section "s", after "dataType = test"
        bool accepted;
        // Null for refused rows, which have no set to look at.
        check expect;
    } const cases[] = {
        {L"level = 3\nbounds = whole", true,
         [](const metadata_impl &m)
         {
             // Without a "tiles" key the grid follows from the level: 10 * 2^3 = 80 columns and 5
             // * 2^3 = 40 rows.
             EXPECT_EQ(m.tiles().width, 80);
             EXPECT_EQ(m.tiles().height, 40);
             // "whole" spans the entire grid, with right and bottom one past the last tile.
             EXPECT_EQ(m.bounds().right, 80);
             EXPECT_EQ(m.bounds().bottom, 40);
             EXPECT_EQ(m.bounds().left + m.bounds().top, 0);
             EXPECT_EQ(m.dirdiv(), 1u);
             EXPECT_EQ(m.pixels().width, 256);
             EXPECT_EQ(m.name(), L"unknown");
             EXPECT_EQ(m.category_id(), 0);
         }},
        {L"level = 3\ntiles = 16 x 8", true,
         [](const metadata_impl &m) { EXPECT_EQ(m.tiles().width * 100 + m.tiles().height, 1608); }},
        {L"level = 3\ntiles = 16 , 8", true,
         [](const metadata_impl &m) { EXPECT_EQ(m.tiles().width * 100 + m.tiles().height, 1608); }},
        {L"level = 3\ntiles = 16", true,
         [](const metadata_impl &m) { EXPECT_EQ(m.tiles().width * 100 + m.tiles().height, 8040); }},
        {L"level = 3\nbounds = 1, 2", true, [](const metadata_impl &m) { EXPECT_EQ(m.bounds().right, 0); }},
        {L"level = 3\nbounds = Whole", true, [](const metadata_impl &m) { EXPECT_EQ(m.bounds().right, 0); }},
        {L"level = 3\ncompress = GZIP", true,
         [](const metadata_impl &m) { EXPECT_EQ(m.compress_type(), compress_gzip); }},
        {L"level = 3\ncompress = zip", false, nullptr},
        {L"level = 3\ndirDiv = 100", true, [](const metadata_impl &m) { EXPECT_EQ(m.dirdiv(), 100u); }},
        {L"level = 3\ndirDiv = 101", false, nullptr},
        {L"level = 3\ndirDiv = -1", false, nullptr},
        {L"level = 20", true, [](const metadata_impl &m) { EXPECT_EQ(m.tiles().width, 10 << 20); }},
        {L"level = 21", false, nullptr},
        {L"name = no level", false, nullptr},
        {L"level = 3\nbounds = 5, 0, 4, 1", false, nullptr},
        {L"level = 3\ntiles = 0 x 8", false, nullptr},
        {L"level = 3\nextension = dem.gz", true,
         [](const metadata_impl &m) { EXPECT_EQ(m.extension(), L".dem.gz"); }},
        {L"level = 3\nenableLighting = Yes", true,
         [](const metadata_impl &m) { EXPECT_TRUE(m.is_lighting_enabled()); }},
        {L"level = 3\nlocation = sub/", true,
         [](const metadata_impl &m) { EXPECT_STREQ(m.location().c_str(), L"test:defs/sub/"); }},
        {L"level = 3", true,
         [](const metadata_impl &m) { EXPECT_STREQ(m.location().c_str(), L"test:defs/"); }},
        {L"level = 3\nlocation = test:elsewhere", true,
         [](const metadata_impl &m) { EXPECT_STREQ(m.location().c_str(), L"test:elsewhere/"); }},
    };
    for (const auto &c : cases)
    {
        const intrusive_ptr<metadata_impl> set = set_from(std::wstring(L"[s]\ndataType = test\n") + c.keys);
        // An assertion rather than an expectation, since the row's check dereferences the set. The
        // keys in the message tell which row failed.
        ASSERT_EQ(bool(set), c.accepted) << c.keys;
        if (set && c.expect)
            c.expect(*set);
    }
}

// A sparse set takes its tiles from a second section, where the key is a row and the value lists
// columns. The test covers a valid map, maps that are refused, and how the sparse keys pass from a
// base section to its user.
TEST_F(TileSetDefinition, SparseMapsCoverTheListedColumnsOnly)
{
    // The text stops after naming the map, so that each case below can append its own [m] section.
    const std::wstring base =
        L"[s]\ndataType = test\nlevel = 3\nbounds = 2, 0, 6, 2\nsparse = yes\nsparseMap = m\n";
    const intrusive_ptr<metadata_impl> set = set_from(base + L"[m]\n0 = 2-3\n1 = 5\n");
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->is_sparse());
    std::vector<std::pair<uint32_t, uint32_t>> covered;
    // The scan reaches past the bounds on both sides, with columns 0, 1, 6 and 7 and row 2, so it
    // also shows that exists() is false out there.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            if (set->exists(x, y))
                covered.emplace_back(x, y);
    // "0 = 2-3" includes both ends and gives (2, 0) and (3, 0); "1 = 5" gives (5, 1). The order is
    // that of the scan, row by row.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{2, 0}, {3, 0}, {5, 1}};
    EXPECT_EQ(covered, expected);

    EXPECT_FALSE(set_from(base + L"[m]\n0 = 1\n")) << "column outside the bounds";
    EXPECT_FALSE(set_from(base + L"[m]\n0 = 2;3\n")) << "malformed list";
    EXPECT_FALSE(set_from(L"[s]\ndataType = test\nlevel = 3\nbounds = 2, 0, 6, 2\nsparse = yes\n"))
        << "no map";
    // Bounds beyond the level's 80 x 40 grid are refused before a map is sized for them.
    EXPECT_FALSE(set_from(L"[s]\ndataType = test\nlevel = 3\nbounds = 0, 0, 2000000000, 40\nsparse = yes\n"
                          L"sparseMap = m\n[m]\n"));

    // A base section makes its users sparse, unless they say otherwise.
    const std::wstring common =
        L"[c]\ndataType = test\nlevel = 3\nbounds = 2, 0, 6, 2\nsparse = yes\nsparseMap = m\n"
        L"[m]\n0 = 2\n";
    // Section s holds nothing but the reference, so its type, level, bounds and map all come from
    // c.
    const intrusive_ptr<metadata_impl> user = set_from(common + L"[s]\ncommon = c\n");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->exists(2, 0));
    EXPECT_FALSE(user->exists(3, 0));
    const intrusive_ptr<metadata_impl> dense = set_from(common + L"[s]\ncommon = c\nsparse = no\n");
    ASSERT_TRUE(dense);
    EXPECT_FALSE(dense->is_sparse());
    // The inherited map lists column 2 of row 0 only, so this tile exists just because the map no
    // longer counts.
    EXPECT_TRUE(dense->exists(3, 1));
    // The base may leave the level to its users.
    const intrusive_ptr<metadata_impl> leveled = set_from(
        L"[c]\ndataType = test\nbounds = 2, 0, 6, 2\nsparse = yes\nsparseMap = m\n[m]\n1 = 4\n[s]\ncommon = c\n"
        L"level = 5\n");
    ASSERT_TRUE(leveled);
    EXPECT_EQ(leveled->level(), 5u);
    // The map belongs to the base but is applied at the user's level 5; row 1 lists column 4 and
    // row 0 lists nothing.
    EXPECT_TRUE(leveled->exists(4, 1));
    EXPECT_FALSE(leveled->exists(2, 0));
    // The section has a type and a level of its own, yet a base that cannot be found still refuses
    // it.
    EXPECT_FALSE(set_from(L"[s]\ncommon = missing\ndataType = test\nlevel = 3\n"));
}

TEST_F(TileSetDefinition, DatasetAndCategoryComeFromTheManager)
{
    EXPECT_FALSE(set_from(L"[s]\ndataType = nosuch\nlevel = 3\n"));
    EXPECT_FALSE(set_from(L"[s]\nlevel = 3\n"));
    // Imagery needs pixels; the Japanese category names are stored in English.
    EXPECT_FALSE(set_from(L"[s]\ndataType = TEXTURE\nlevel = 3\npixels = 0 x 256\n"));
    // The doubled backslash puts the two characters \n into the profile text; the value read back
    // has a real line break in their place.
    const intrusive_ptr<metadata_impl> photo =
        set_from(L"[s]\ndataType = TEXTURE\nlevel = 3\ncategory = 地形図\nacknowledgement = a\\nb\n");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->data_type(), data_type_texture);
    const intrusive_ptr<dataset_interface> texture = manager->get_dataset(data_type_texture);
    EXPECT_EQ(photo->category_id(), texture->find_category(L"terrainMap"));
    // The acknowledgement is asked of the dataset by category, not of the tile set that defined
    // it.
    EXPECT_STREQ(texture->acknowledgement(photo->category_id()), L"a\nb");
}

// With dirDiv 10, tile (123, 45) lies in folder 45 / 10 = 4, then 123 / 10 = 12, hence
// "4/12/123_45". The default divisor of 1 adds no folders.
TEST_F(TileSetDefinition, TileFileNamesFollowTheDivisor)
{
    blob_store::get().put(L"test:tiles/4/12/123_45.dem.gz", gzip("TILE"));
    blob_store::get().put(L"test:flat/123_45.dem", "TILE");
    blob_store::get().put(L"test:flat/1_1.dem", gzip("TILE"));       // gzip bytes in a plain set
    blob_store::get().put(L"test:tiles/4/12/124_45.dem.gz", "TILE"); // plain bytes in a gzip set
    const intrusive_ptr<metadata_impl> divided =
        set_from(L"[s]\ndataType = test\nlevel = 7\ndirDiv = 10\nextension = dem.gz\ncompress = "
                 L"gzip\nlocation = test:tiles\n");
    const intrusive_ptr<metadata_impl> flat =
        set_from(L"[s]\ndataType = test\nlevel = 7\nextension = dem\nlocation = test:flat/\n");
    ASSERT_TRUE(divided && flat);

    // True only if the load succeeds, the tile is marked as initialized and the payload is the
    // plain text, so compressed bytes cannot pass as a tile.
    auto read = [](const intrusive_ptr<metadata_impl> &set, uint32_t x, uint32_t y)
    {
        intrusive_ptr<test_data> tile(new test_data(datum_id(7, x, y), set, nullptr));
        return loader::load(tile.get()) && tile->is_initialized() && tile->payload == "TILE";
    };
    EXPECT_TRUE(read(divided, 123, 45));
    EXPECT_TRUE(read(flat, 123, 45));
    // Nothing unpacks the bytes in a set without compression, and test_data::load refuses whatever
    // does not begin with "TILE".
    EXPECT_FALSE(read(flat, 1, 1));
    // These bytes would load as they stand, so the refusal shows that a gzip set insists on
    // compressed input.
    EXPECT_FALSE(read(divided, 124, 45));
    const std::vector<std::wstring> expected{L"test:tiles/4/12/123_45.dem.gz", L"test:flat/123_45.dem",
                                             L"test:flat/1_1.dem", L"test:tiles/4/12/124_45.dem.gz"};
    // The store logs a name before it decides the outcome, so the two failed loads appear too, in
    // call order and with one read each.
    EXPECT_EQ(blob_store::get().read_log(), expected);
}

// Being accepted and being absolute are separate answers: "rel/dir" and the empty location are
// accepted but relative. A drive needs a letter, so "1:/x" is neither.
TEST(LocalDataSource, FactoryAcceptsFoldersAndJoinsRelativeLocations)
{
    local_data_source_factory local;
    struct
    {
        const wchar_t *location;
        bool accepts;
        bool absolute;
    } const cases[] = {
        {L"C:/data", true, true}, {L"rel/dir", true, false},        {L"/abs", true, true},
        {L"\\abs", true, true},   {L"http://host/x", false, false}, {L"1:/x", false, false},
        {L"", true, false},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(local.accepts(c.location), c.accepts) << c.location;
        EXPECT_EQ(local.is_absolute(c.location), c.absolute) << c.location;
    }

    scratch folder;
    const pathname root(folder.wpath().c_str());
    const intrusive_ptr<data_source_interface> parent = data_source_factory::create(root + L"//", nullptr);
    ASSERT_TRUE(parent);
    // Two closing slashes shrink to one.
    EXPECT_EQ(parent->location(), root + L"/");
    const intrusive_ptr<data_source_interface> child =
        data_source_factory::create(parent.get(), L"sub", nullptr);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->location(), root + L"/sub/");
    // A drive letter stands on its own (and on Linux names no folder that opens).
    const intrusive_ptr<data_source_interface> drive =
        data_source_factory::create(parent.get(), L"D:/x", nullptr);
    ASSERT_TRUE(drive);
    // Had the location been joined to the parent, the scratch folder's path would appear in it.
    EXPECT_EQ(std::wstring(drive->location().c_str()).find(root.c_str()), std::wstring::npos);

    xbuffer bytes;
    bytes.append("abc", 3);
    // The child source was created before its folder existed; the folder is needed only now, for
    // the write.
    std::filesystem::create_directory(folder.path() / "sub");
    ASSERT_TRUE(child->write(L"f.bin", bytes));
    xbuffer back;
    // Starts out non-null so that the check below can tell that read() cleared it.
    void *extra = &back;
    ASSERT_TRUE(child->read(L"f.bin", back, 1, &extra));
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(std::string(back.cdata(), back.size()), "abc");
    EXPECT_FALSE(child->read(L"missing.bin", back, 1, nullptr));
    EXPECT_TRUE(data_source_factory::exists(parent.get(), L"sub/f.bin"));
    EXPECT_FALSE(data_source_factory::exists(parent.get(), L"sub/none.bin"));
}
} // namespace
} // namespace tile_test
