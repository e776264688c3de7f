#include "dem_tile_writer.h"
#include "scratch_folder.h"

#include <orva/geodata/landuse_data.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <platform/os_path.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using dem_test::lus_spec;
using dem_test::write_lus;
using ORVA::landuse_data;
using ORVA::latlon;
using ORVA::xbuffer;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(LanduseData, VerifyTable)
{
    struct
    {
        const char *name;
        void (*change)(lus_spec &);
        long size_change;
        bool valid;
    } cases[] = {
        {"4x4 in 64 bytes", [](lus_spec &) {}, 0, true},
        {"63 bytes", [](lus_spec &) {}, -1, false},
        {"3 rows", [](lus_spec &s) { s.height = 3; }, 0, false},
        {"3 columns", [](lus_spec &s) { s.width = 3; }, 0, false},
        {"NaN south", [](lus_spec &s) { s.south = nan; }, 0, false},
        {"NaN east", [](lus_spec &s) { s.east = nan; }, 0, false},
        {"south = north", [](lus_spec &s) { s.north = s.south; }, 0, false},
        {"north at pi", [](lus_spec &s) { s.north = 3.141592653589793; }, 0, false},
        {"west at -2 pi", [](lus_spec &s) { s.west = -6.283185307179586; }, 0, false},
    };
    for (const auto &c : cases) {
        lus_spec s;
        c.change(s);
        xbuffer b = write_lus(s);
        b.resize(b.size() + c.size_change, 1);
        landuse_data t;
        EXPECT_EQ(t.load(b), c.valid) << c.name;
        EXPECT_EQ(t.is_initialized(), c.valid) << c.name;
    }
    xbuffer wrong = write_lus(lus_spec());
    wrong[3] = 'X';
    EXPECT_FALSE(landuse_data::verify(wrong));
    EXPECT_FALSE(landuse_data::verify(xbuffer(47)));
}

TEST(LanduseData, ValueOfTheCellHoldingThePosition)
{
    lus_spec s;
    landuse_data t;
    ASSERT_TRUE(t.load(write_lus(s)));
    EXPECT_EQ(t.header().classification, 100);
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
    EXPECT_EQ(t.value(2, 3), 2 + 12);
}

TEST(LanduseData, TranslateTable)
{
    const unsigned char want[] = {0, 2, 3, 15, 15, 1, 1, 7, 15, 11, 15, 14, 15, 15, 16, 16, 12, 11, 11};
    ASSERT_EQ(landuse_data::get_translate_table_size(), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(landuse_data::get_translate_table()[i], want[i]) << i;
}

TEST(LanduseData, LabelsComeFromTheKernelStrings)
{
    platform_test::scratch_folder scratch;
    ORVA::resource_mgr::cleanup_instances();
    const ORVA::pathname root(platform::from_os_name(scratch.path() + "/").c_str());
    const ORVA::pathname lang(platform::from_os_name(std::string(ORVA_DATA_LANG_DIR "/ENG/")).c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(root, lang));
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(nullptr));
    auto text = [](const ORVA::CStringW &s) { return std::wstring(s.GetString(), s.GetLength()); };
    EXPECT_EQ(text(landuse_data::get_landuse_label(1)), L"Paddy field");
    EXPECT_EQ(text(landuse_data::get_landuse_label(16)), L"Outside the area");
    EXPECT_EQ(text(landuse_data::get_landuse_label(0)), L"");
    EXPECT_EQ(text(landuse_data::get_landuse_label(17)), L"");
    EXPECT_EQ(text(landuse_data::get_glcc_label(0)), L"No data");
    EXPECT_EQ(text(landuse_data::get_glcc_label(24)), L"Snow or ice");
    EXPECT_EQ(text(landuse_data::get_glcc_label(25)), L"");
    EXPECT_EQ(text(landuse_data::get_glcc_label(-1)), L"");
    ORVA::resource_mgr::cleanup_instances();
}
} // namespace
