// Laser point text data: the definition and its file, the preview, the lines taken, the elevation
// colours, batches of files through the load state and the bounds.
#include "http_test_util.h"
#include "orva_test_paths.h"
#include "recording_shape_sink.h"
#include "shapefile_writer.h"

#include <orva/path_conf.h>
#include <orva/profile.h>
#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/view_resources.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace
{
using namespace ORVA;
using Conf = LPData::Conf;

// Widens byte by byte without decoding, so it suits ASCII names; a multi-byte UTF-8 character
// would turn into several wrong ones.
pathname lp_wide(const std::string &text)
{
    return pathname(std::wstring(text.begin(), text.end()).c_str());
}

// Slots 0, 1 and 2 take the columns of latitude, longitude and elevation for system 0, and slots 3
// to 5 those of red, green and blue. Slots not listed keep the default of Conf, and the list must
// not be longer than the index array, as the loop does not check.
Conf conf_of(int32_t type, uint32_t zone, std::initializer_list<int32_t> indices)
{
    Conf c;
    c.system = CoordinateSystem(static_cast<CoordinateSystemType>(type), zone);
    int i = 0;
    for (int32_t v : indices)
        c.indices[i++] = v;
    return c;
}

// Stands in for the import dialog: a test sets answer and answer_conf before it loads, then reads
// asked, last and preview_rows to see whether and with what the load turned to the user.
class LPDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static local runs this once per process, so later tests reuse the result. The language
        // folder is set first because the resource manager is initialised right after it and the
        // tests need its strings.
        static const bool loaded = []
        {
            const pathname folder = lp_wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/");
            CPathConf::InitLangSpecificConfigPath(folder, folder);
            return view_resource_mgr().initialize(nullptr);
        }();
        ASSERT_TRUE(loaded);
        // The callback captures this fixture, so the dialog it replaces is kept and put back in
        // TearDown; otherwise a later load could call into a destroyed test.
        m_previous = LPData::set_import_dialog(
            [this](LPData::import_request &request)
            {
                ++asked;
                // Copied before the answer is filled in, so last.conf holds what the dialog was
                // opened with and not what it returned.
                last = request;
                preview_rows = request.preview != nullptr ? request.preview->size() : 0;
                // The copy outlives the call, so it must not keep a pointer to preview rows that
                // belong to the load.
                last.preview = nullptr;
                request.conf = answer_conf;
                return answer;
            });
    }
    void TearDown() override { LPData::set_import_dialog(m_previous); }
    std::string at(const std::string &name) const { return folder.path() + "/" + name; }

    int asked = 0;
    // As the tests use it: 1 accepts for one file, 2 refuses one file, 100 accepts for the rest of
    // the batch and 101 cancels the rest of the batch.
    int answer = 1;
    size_t preview_rows = 0;
    Conf answer_conf = conf_of(0, 0, {1, 0, 2});
    LPData::import_request last;
    http_test::temp_dir folder;

private:
    LPData::import_dialog m_previous;
};

TEST_F(LPDataTest, DefinitionValidity)
{
    struct conf_case
    {
        const char *name;
        Conf conf;
        bool valid;
    };
    // The first three slots are required, indices run from 0 to 31 without repeats, and the colour
    // slots are set all together or not at all. System 2 needs a zone other than 0, while system 0
    // does without one.
    const conf_case cases[] = {
        {"xyz", conf_of(0, 0, {0, 1, 2}), true},
        {"xyz rgb", conf_of(2, 9, {0, 1, 2, 3, 4, 5}), true},
        {"no system", conf_of(-1, 0, {0, 1, 2}), false},
        {"zone 0 of a plane kind", conf_of(2, 0, {0, 1, 2}), false},
        {"no elevation", conf_of(0, 0, {0, 1, -1}), false},
        {"index 32", conf_of(0, 0, {0, 1, 32}), false},
        {"index 31", conf_of(0, 0, {0, 1, 31}), true},
        {"duplicate", conf_of(0, 0, {0, 1, 1}), false},
        {"duplicate colour", conf_of(0, 0, {0, 1, 2, 3, 3, 4}), false},
        {"colours 3 and 4 with 5 at -1", conf_of(0, 0, {0, 1, 2, 3, 4, -1}), false},
    };
    for (const conf_case &c : cases)
        EXPECT_EQ(static_cast<bool>(c.conf), c.valid) << c.name;
}

TEST_F(LPDataTest, DefinitionFileRoundTripAndSecondImportAsksNothing)
{
    shp_test::write(at("a.txt"), "1.0, 2.0, 3.0\n1.5 2.5 4\n");
    answer_conf = conf_of(0, 0, {1, 0, 2});
    LPData data;
    LPData::CLoadState state;
    // Marked as last before its first load, the state describes a batch of one, which is why the
    // request reports neither several files nor more to come.
    state.set_last();
    ASSERT_TRUE(data.load(lp_wide(at("a.txt")), state, nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(last.several);
    EXPECT_FALSE(last.more);
    EXPECT_EQ(last.columns, 3u);
    EXPECT_EQ(preview_rows, 2u);
    const std::wstring def = lp_wide(at("a.def")).c_str();
    // An unused colour slot is written out as -1, not left out of the file.
    EXPECT_EQ(GetLocalProfileString(def.c_str(), L"Settings", L"indices3", L""), CStringW(L"-1"));
    Conf back;
    EXPECT_TRUE(data.load_defs(lp_wide(at("a.def")), back));
    EXPECT_TRUE(back == answer_conf);

    // A fresh object and a fresh state leave the definition file as the one source of the
    // settings, so asked stays at 1.
    LPData again;
    LPData::CLoadState second;
    ASSERT_TRUE(again.load(lp_wide(at("a.txt")), second, nullptr));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(again.points().size(), 2u);
    // Column 1 is the latitude, column 0 the longitude.
    EXPECT_NEAR(again.points()[0].position.latitude, 2.0 * M_PI / 180, 1e-12);
    EXPECT_NEAR(again.points()[0].position.longitude, 1.0 * M_PI / 180, 1e-12);
    EXPECT_EQ(again.points()[1].position.altitude, 4);
    // Without colour columns the point takes the ramp colour of its elevation, here 3.
    const color_4<unsigned char> c = again.points()[0].colour;
    const color_4<unsigned char> want = LPData::ramp_colour(3);
    EXPECT_EQ((std::array<int, 4>{c.r, c.g, c.b, c.a}), (std::array<int, 4>{want.r, want.g, want.b, 255}));
}

TEST_F(LPDataTest, InvalidDefinitionFileAsksAgain)
{
    shp_test::write(at("b.txt"), "1 2 3 4 5 6\n");
    // Red and green have columns but blue is -1, which makes the definition invalid although the
    // file itself can be read.
    shp_test::write(at("b.def"),
                    "[Settings]\r\ncsType=0\r\nzone=0\r\nindices0=0\r\nindices1=1\r\nindices2=2\r\n"
                    "indices3=3\r\nindices4=4\r\nindices5=-1\r\n");
    LPData data;
    LPData::CLoadState state;
    ASSERT_TRUE(data.load(lp_wide(at("b.txt")), state, nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(last.conf.indices[3], 3); // the dialog starts from what the file held
    EXPECT_EQ(last.columns, 6u);
}

TEST_F(LPDataTest, PreviewTakesFiveRowsOfTenLines)
{
    // The heading counts as a line, so the ten lines looked at are the heading and the rows for i
    // = 0 to 8; the five even ones have three numbers.
    std::string text = "x y z\n";
    for (int i = 0; i < 12; ++i)
        text += (i % 2 == 0 ? "0.1234567890123456789 2 3\n" : "1 2\n");
    shp_test::write(at("p.txt"), text);
    std::FILE *f = std::fopen(at("p.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::vector<CStringW>> rows;
    EXPECT_EQ(LPData::init_preview_data(f, rows), 3u);
    std::fclose(f);
    // Lines 2, 4, 6, 8 and 10 of the first ten hold 3 numbers.
    ASSERT_EQ(rows.size(), 5u);
    // Preview numbers are shown with 15 significant digits: 0.1234567890123456789 is rounded to
    // end in 346.
    EXPECT_EQ(rows[0][0], CStringW(L"0.123456789012346"));

    shp_test::write(at("q.txt"), "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n1 2 3\n");
    f = std::fopen(at("q.txt").c_str(), "rb");
    EXPECT_EQ(LPData::init_preview_data(f, rows), 0u);
    std::fclose(f);
    LPData data;
    LPData::CLoadState state;
    EXPECT_FALSE(data.load(lp_wide(at("q.txt")), state, nullptr));
    EXPECT_EQ(data.get_error_message(), view_resource_mgr().formatString(193, lp_wide(at("q.txt")).c_str()));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(std::filesystem::exists(at("q.def")));
}

TEST_F(LPDataTest, LinesTakenByTheLargestIndex)
{
    // The largest index is 5, so a line needs six numbers. The heading, the line of five, the one
    // whose 1e999 overflows a double after three numbers and the overlong one are skipped, which
    // leaves two points.
    std::string text = "east north height red green blue\n"
                       "1 2 3 4 5\n"
                       "1, 2, 3, 10, 20, 300\n"
                       "1 2 3 1e999 5 6\n";
    text += std::string(70000, ' ') + "1 2 3 4 5 6\n"; // longer than 64 KiB
    text += "7 8 9 -5 128.9 255 extra\n";
    shp_test::write(at("c.txt"), text);
    answer_conf = conf_of(0, 0, {0, 1, 2, 3, 4, 5});
    LPData data;
    LPData::CLoadState state;
    ASSERT_TRUE(data.load(lp_wide(at("c.txt")), state, nullptr));
    ASSERT_EQ(data.points().size(), 2u);
    const color_4<unsigned char> a = data.points()[0].colour, b = data.points()[1].colour;
    // Colours are clamped to 0 to 255 and lose their fraction: 300 becomes 255, and in the next
    // check -5 becomes 0 and 128.9 becomes 128.
    EXPECT_EQ((std::array<int, 4>{a.r, a.g, a.b, a.a}), (std::array<int, 4>{10, 20, 255, 255}));
    EXPECT_EQ((std::array<int, 4>{b.r, b.g, b.b, b.a}), (std::array<int, 4>{0, 128, 255, 255}));

    // Room for 32 numbers matches 31 as the highest valid column index.
    double values[32];
    EXPECT_EQ(LPData::parse_numbers("1,2 ,3", values), 3u);
    // One comma, with or without blanks, separates two numbers; a second comma ends the parse, so
    // the 2 is not counted. An overflowing number ends it too, before it is counted.
    EXPECT_EQ(LPData::parse_numbers("1,,2", values), 1u);
    EXPECT_EQ(LPData::parse_numbers("-1e999 1", values), 0u);
}

TEST_F(LPDataTest, ElevationRamp)
{
    struct ramp_case
    {
        double height;
        int r, g, b;
    };
    // Between two stops the ramp interpolates in whole numbers, and outside -44 to 8500 it holds
    // the end colour. Height 0 lies 44 into the 171 from -44 to 127, so red is 221 - 4268 / 171 =
    // 221 - 24 = 197. For -0.9, rounding down to -1 would give blue 119, while truncation to 0
    // gives 118.
    const ramp_case cases[] = {
        {127, 124, 249, 48},
        {-44, 221, 252, 142},
        {-1000, 221, 252, 142},
        {8500, 255, 255, 255},
        {20000, 255, 255, 255},
        {8250.9, 167, 138, 127}, // (79 + 176 * 250 / 500, 22 + 233 * 250 / 500, 255 * 250 / 500)
        {0, 221 - 97 * 44 / 171, 252 - 3 * 44 / 171, 142 - 94 * 44 / 171},
        {-0.9, 221 - 97 * 44 / 171, 252 - 3 * 44 / 171, 142 - 94 * 44 / 171}, // truncated towards zero
    };
    for (const ramp_case &c : cases)
    {
        const color_4<unsigned char> got = LPData::ramp_colour(c.height);
        EXPECT_EQ((std::array<int, 4>{got.r, got.g, got.b, got.a}), (std::array<int, 4>{c.r, c.g, c.b, 255}))
            << c.height;
    }
}

TEST_F(LPDataTest, BatchAppliesToAllOrCancelsTheRest)
{
    for (const char *name : {"f1", "f2", "f3"})
        shp_test::write(at(std::string(name) + ".txt"), "135 35 10\n");
    // The answer is stored in the shared state, so f2 and f3 are loaded without asking and still
    // get definition files of their own.
    answer = 100;
    answer_conf = conf_of(0, 0, {1, 0, 2});
    {
        LPData::CLoadState state;
        for (int i = 1; i <= 3; ++i)
        {
            // Must come before the load of the final file, as the state is what tells a load
            // whether more files follow.
            if (i == 3)
                state.set_last();
            LPData data;
            ASSERT_TRUE(data.load(lp_wide(at("f" + std::to_string(i) + ".txt")), state, nullptr));
            EXPECT_TRUE(std::filesystem::exists(at("f" + std::to_string(i) + ".def")));
        }
        EXPECT_EQ(asked, 1);
        // The one request came from f1, when the state had not yet been marked as last.
        EXPECT_TRUE(last.several);
        EXPECT_TRUE(last.more);
    }
    // With the definitions still there, the loads below would succeed without asking and the
    // cancel answers would go untested.
    for (const char *name : {"f1", "f2", "f3"})
        std::filesystem::remove(at(std::string(name) + ".def"));

    answer = 101;
    asked = 0;
    LPData::CLoadState state;
    LPData first, second;
    EXPECT_FALSE(first.load(lp_wide(at("f1.txt")), state, nullptr));
    EXPECT_TRUE(state.is_canceled());
    // The cancelled state refuses this file before the dialog is reached, so asked stays at 1.
    EXPECT_FALSE(second.load(lp_wide(at("f2.txt")), state, nullptr));
    EXPECT_EQ(asked, 1);

    answer = 2;
    // A new state is needed because the cancelled one would refuse the file at once. Answer 2
    // fails this load alone and writes no definition.
    LPData::CLoadState other;
    EXPECT_FALSE(first.load(lp_wide(at("f1.txt")), other, nullptr));
    EXPECT_FALSE(other.is_canceled());
    EXPECT_FALSE(std::filesystem::exists(at("f1.def")));
}

TEST_F(LPDataTest, SinglePointBoundsAndMissingFile)
{
    shp_test::write(at("one.txt"), "35 135 10\n");
    // Latitude is in column 0 here, unlike in answer_conf, so a load that ignored this file would
    // swap the coordinates.
    shp_test::write(at("one.def"),
                    "[Settings]\r\ncsType=0\r\nzone=0\r\nindices0=0\r\nindices1=1\r\nindices2=2\r\n"
                    "indices3=-1\r\nindices4=-1\r\nindices5=-1\r\n");
    LPData data;
    LPData::CLoadState state;
    ASSERT_TRUE(data.load(lp_wide(at("one.txt")), state, nullptr));
    EXPECT_EQ(asked, 0);
    // A single point would have bounds of no size, so they are widened by the same angle in
    // radians on either side: north to south spans two margins, and east lies one margin from the
    // point.
    EXPECT_NEAR(data.bounds().north - data.bounds().south, 2 * 7.27220521664304e-5, 1e-15);
    EXPECT_NEAR(data.bounds().east - 135 * M_PI / 180, 7.27220521664304e-5, 1e-15);
    int index = 0;
    IconIndices icons;
    // Point data takes its icon from entry 9; the value 7 differs from the initial index of 0, so
    // an untouched result would fail.
    icons.entries[9] = 7;
    EXPECT_TRUE(data.IconImageIndex(false, &icons, index));
    EXPECT_EQ(index, 7);

    LPData missing;
    // The state was not cancelled, so this failure comes from the file that does not exist, and it
    // must leave a message.
    EXPECT_FALSE(missing.load(lp_wide(at("none.txt")), state, nullptr));
    EXPECT_FALSE(missing.get_error_message().IsEmpty());
}
TEST_F(LPDataTest, PointCloudFromLevelSixWithEachPointsColourAndItsVisibility)
{
    // Two points with colour columns, one out of the byte range (clamped).
    shp_test::write(at("rgb.txt"), "35 135 10 255 0 0\n35.001 135.001 20 0 300 7\n");
    answer_conf = conf_of(0, 0, {0, 1, 2, 3, 4, 5});
    LPData data;
    LPData::CLoadState state;
    ASSERT_TRUE(data.load(lp_wide(at("rgb.txt")), state, nullptr));
    auto sink = std::make_unique<ui_test::recording_point_cloud_sink>();
    // Taken before the move: the data then owns the sink, but the object stays where it is, so the
    // reference holds as long as the data keeps it.
    ui_test::recording_point_cloud_sink &cloud = *sink;
    data.set_shape_sink(std::move(sink));
    // A null view is enough because the recording sink notes the calls and draws nothing.
    data.create_shape(intrusive_ptr<view3d>());
    // The order matters: the level range and the room for the points are set after creation and
    // before the cloud is finished.
    EXPECT_EQ(cloud.calls, (std::vector<std::string>{"create", "set_level", "reserve", "finish"}));
    EXPECT_EQ(cloud.level, (std::pair<unsigned, unsigned>{6, std::numeric_limits<unsigned>::max()}));
    EXPECT_EQ(cloud.reserved, 2u);
    ASSERT_EQ(cloud.points.size(), 2u);
    EXPECT_NEAR(cloud.points[0].position.latitude, 35 * M_PI / 180, 1e-12);
    EXPECT_EQ(cloud.points[1].position.altitude, 20);
    const color_4<unsigned char> &second = cloud.points[1].colour;
    EXPECT_EQ((std::array<int, 4>{second.r, second.g, second.b, second.a}), (std::array<int, 4>{0, 255, 7, 255}));

    // The tree's check box of another item leaves the cloud alone; its own hides it.
    const intrusive_ptr<LPData> other(new LPData);
    // This overload names the item that was clicked and takes effect when it is the data itself;
    // the one below applies directly.
    data.set_visible(intrusive_ptr<CORVAShapeItemImpl>(other.get()), false);
    EXPECT_TRUE(cloud.shown);
    data.set_visible(false);
    EXPECT_FALSE(cloud.shown);
    EXPECT_FALSE(data.IsVisible());
}
} // namespace
