/*
 * Feeds small land-use tiles built by write_lus to landuse_data and checks which are accepted,
 * which cell a position reads, and the translation table and labels. Further tests find the
 * land-use dataset by walking the factory chain, count the lookups landuse_cache passes to a
 * recording dataset, and check which image sizes texture_data accepts. The label test must load
 * the kernel strings before it asks for texts, and releases them afterwards.
 */
#include "dem_tile_writer.h"
#include "scratch_folder.h"

#include "kernel_strings_fixture.h"

#include <orva/geodata/landuse_data.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using dem_test::lus_layout;
using dem_test::write_lus;
using ORVA::landuse_data;
using ORVA::latlon;
using ORVA::xbuffer;

using dem_test::nan;

TEST(LanduseData, VerifyTable)
{
    struct
    {
        const char *name;
        void (*change)(lus_layout &);
        // Bytes added to the finished buffer, apart from what change does to the layout, so a tile
        // can have a correct header and still be one byte short.
        long size_change;
        bool valid;
    } cases[] = {
        {"4x4 in 64 bytes", [](lus_layout &) {}, 0, true},
        {"63 bytes", [](lus_layout &) {}, -1, false},
        {"3 rows", [](lus_layout &s) { s.height = 3; }, 0, false},
        {"3 columns", [](lus_layout &s) { s.width = 3; }, 0, false},
        {"NaN south", [](lus_layout &s) { s.south = nan; }, 0, false},
        {"NaN east", [](lus_layout &s) { s.east = nan; }, 0, false},
        {"south = north", [](lus_layout &s) { s.north = s.south; }, 0, false},
        {"north at pi", [](lus_layout &s) { s.north = 3.141592653589793; }, 0, false},
        {"west at -2 pi", [](lus_layout &s) { s.west = -6.283185307179586; }, 0, false},
    };
    for (const auto &c : cases) {
        lus_layout s;
        c.change(s);
        xbuffer b = write_lus(s);
        // The fill value 1 would matter only if the buffer grew; the table uses 0 and -1.
        b.resize(b.size() + c.size_change, 1);
        // A new tile for each case, so an earlier successful load can't make is_initialized true.
        landuse_data t(ORVA::datum_id(), nullptr, nullptr);
        EXPECT_EQ(t.load(b), c.valid) << c.name;
        EXPECT_EQ(t.is_initialized(), c.valid) << c.name;
    }
    xbuffer wrong = write_lus(lus_layout());
    wrong[3] = 'X';
    EXPECT_FALSE(landuse_data::verify(wrong));
    EXPECT_FALSE(landuse_data::verify(xbuffer(47)));
}

TEST(LanduseData, ValueOfTheCellHoldingThePosition)
{
    lus_layout s;
    landuse_data t(ORVA::datum_id(), nullptr, nullptr);
    ASSERT_TRUE(t.load(write_lus(s)));
    EXPECT_EQ(t.header().classification, 100);
    // Height and width of one cell of the 4x4 tile. The expected codes are column + 4 * row, with
    // rows counted from the south: 2.5 dh and 1.5 dw fall in row 2, column 1, giving 1 + 8 = 9.
    const double dw = (s.east - s.west) / 4, dh = (s.north - s.south) / 4;
    struct
    {
        double lat, lon;
        int code;
    } cases[] = {
        {s.south + 0.5 * dh, s.west + 0.5 * dw, 0},
        {s.south + 2.5 * dh, s.west + 1.5 * dw, 1 + 8},
        {s.south - 0.2 * dh, s.west + 0.2 * dw, 0}, // a fraction above -1 truncates to 0
        {s.north, s.east, 3 + 12},                   // the edges read the last column and row
        {s.south + 0.5 * dh, s.west - 1.5 * dw, 3},  // west of the tile: the last column
        {nan, 1e300, 3 + 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.value(latlon(c.lat, c.lon)), c.code) << c.lat << "," << c.lon;
    // The arguments are column, then row: 2 + 4 * 3 = 14.
    EXPECT_EQ(t.value(2, 3), 2 + 12);
}

TEST(LanduseData, TranslateTable)
{
    const unsigned char want[] = {0, 2, 3, 15, 15, 1, 1, 7, 15, 11, 15, 14, 15, 15, 16, 16, 12, 11, 11};
    // Must stop the test on a mismatch, as the loop below reads 19 entries from both tables.
    ASSERT_EQ(landuse_data::get_translate_table_size(), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(landuse_data::get_translate_table()[i], want[i]) << i;
}

TEST(LanduseData, LabelsComeFromTheKernelStrings)
{
    platform_test::scratch_folder scratch;
    ASSERT_TRUE(terrain_test::load_english_kernel_strings(scratch.path()));
    auto text = [](const ORVA::CStringW &s) { return std::wstring(s.GetString(), s.GetLength()); };
    EXPECT_EQ(text(landuse_data::get_landuse_label(1)), L"Paddy field");
    EXPECT_EQ(text(landuse_data::get_landuse_label(16)), L"Outside the area");
    // Land-use labels run from 1 to 16 and GLCC labels from 0 to 24; a number outside gives an
    // empty text, not an error.
    EXPECT_EQ(text(landuse_data::get_landuse_label(0)), L"");
    EXPECT_EQ(text(landuse_data::get_landuse_label(17)), L"");
    EXPECT_EQ(text(landuse_data::get_glcc_label(0)), L"No data");
    EXPECT_EQ(text(landuse_data::get_glcc_label(24)), L"Snow or ice");
    EXPECT_EQ(text(landuse_data::get_glcc_label(25)), L"");
    EXPECT_EQ(text(landuse_data::get_glcc_label(-1)), L"");
    terrain_test::release_kernel_strings();
}
} // namespace

#include "terrain_test_util.h"

namespace
{
using namespace terrain_test;
using ORVA::intrusive_ptr;

// The land-use dataset comes from the kernel library's own factory, found by walking the chain.
TEST(LanduseDataset, TheKernelsFactoryMakesIt)
{
    memory_loader loader;
    intrusive_ptr<ORVA::dataset_interface> found;
    for (ORVA::dataset_factory *f = ORVA::dataset_factory::root(); f != nullptr && !found; f = f->next()) {
        // Starts empty for each factory, so a factory that makes nothing can't be credited with
        // the result of the one before.
        intrusive_ptr<ORVA::dataset_interface> made;
        f->create(made, 5, loader);
        if (made && std::wstring(made->name()) == L"landuse")
            found = made;
    }
    ASSERT_TRUE(found);
    EXPECT_NE(dynamic_cast<ORVA::landuse_dataset_interface *>(found.get()), nullptr);
    EXPECT_EQ(found->data_type(), 5);
    ASSERT_EQ(found->category_count(), 1u);
    EXPECT_EQ(std::wstring(found->category_name(0)), L"default");
    EXPECT_EQ(std::wstring(found->category_caption(0)), L"default");
}

TEST(LanduseCache, RemembersTheQuarterOfTheSameQuestion)
{
    // A cache without a dataset tests false and answers with an empty pointer.
    EXPECT_FALSE(ORVA::landuse_cache());
    EXPECT_FALSE(ORVA::landuse_cache().get(latlon(0.6, 2.4), 0, 12, 5));

    memory_loader loader;
    intrusive_ptr<recording_landuse_dataset> ds(new recording_landuse_dataset(L"landuse", 5, loader));
    const latlon p(0.6, 2.4);
    // Puts one tile per level over the same point. Each code is level * 10 plus 0 to 6, so
    // dividing by 10 tells which tile answered: 120 to 126 give 12, 90 to 96 give 9.
    for (uint32_t level : {9u, 12u}) {
        const std::wstring name = L"lu" + std::to_wstring(level);
        ds->add_metadata(tile_set(name.c_str(), 5, 0, level));
        const datum_id k = key_at(level, p);
        lus_layout s;
        s.width = s.height = 8;
        bounds_of(k, s.south, s.north, s.west, s.east);
        const int l = level;
        s.code = [l](int i, int j) { return static_cast<unsigned char>(l * 10 + (i + j) % 7); };
        loader.put(name.c_str(), k, write_lus(s));
    }
    ORVA::landuse_cache cache(ds);
    ASSERT_TRUE(cache);
    const intrusive_ptr<ORVA::landuse_data> fine = cache.get(p, 0, 12, 5);
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->value(p) / 10, 12);
    EXPECT_EQ(ds->lookups, (std::vector<lookup>{{0, 12, 5, false}}));
    // The repeated question returns the same tile without another lookup.
    EXPECT_EQ(cache.get(p, 0, 12, 5), fine);
    EXPECT_EQ(ds->lookups.size(), 1u);
    // The other level of the same place is asked for, and answered by its own tile.
    const intrusive_ptr<ORVA::landuse_data> coarse = cache.get(p, 0, 9, 5);
    ASSERT_TRUE(coarse);
    EXPECT_EQ(coarse->value(p) / 10, 9);
    EXPECT_EQ(cache.get(p, 0, 12, 5), fine);
    // Three lookups: fine, coarse, and fine again, because the coarse answer took the place of the
    // remembered one.
    EXPECT_EQ(ds->lookups.size(), 3u);

    // The quarter's north edge asks again.
    const datum_id k = key_at(12, p);
    // Height of a tile at level 12, pi / 20480. Rows count down from the north pole, so the tile's
    // north edge is pi/2 - y * h. If p lies in the lower half, the quarter's north edge is h / 2
    // further south.
    const double h = latlon_pi / (5 << 12);
    const double qnorth = latlon_pi_2 - k.y() * h - ((latlon_pi_2 - p.latitude) > k.y() * h + h / 2 ? h / 2 : 0.0);
    // Keeps the longitude and moves only to the edge latitude, which the remembered quarter
    // doesn't include, so a fourth lookup follows.
    cache.get(latlon(qnorth, p.longitude), 0, 12, 5);
    EXPECT_EQ(ds->lookups.size(), 4u);
    ds->clear();
}
} // namespace

#include <orva/geodata/texture_data.h>

namespace
{
TEST(TextureData, LoadsTextureSizedImagesOnly)
{
    // A side of 4 is accepted and 5 refused, though both are valid 24-bit pictures, so the size
    // alone decides.
    for (int side : {4, 5}) {
        ORVA::image_buffer picture;
        ASSERT_TRUE(picture.create24({side, side}));
        std::memset(picture.pixels(), 0x7F, picture.scanline_bytes() * side);
        ORVA::texture_data tile(ORVA::datum_id(), nullptr, nullptr);
        EXPECT_EQ(tile.load(picture.buffer()), side == 4) << side;
        EXPECT_EQ(tile.is_initialized(), side == 4) << side;
        if (side == 4) {
            EXPECT_EQ(tile.image().bi()->biWidth, 4);
        }
    }
    ORVA::texture_data tile(ORVA::datum_id(), nullptr, nullptr);
    // Land-use bytes are no image; the load fails and the tile's image stays empty.
    EXPECT_FALSE(tile.load(dem_test::write_lus(lus_layout())));
    EXPECT_TRUE(tile.image().empty());
}
} // namespace
