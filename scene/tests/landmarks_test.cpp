// The landmark lists: the file's lines, the opacity by distance and dates, and drawing and picking
// real models (a coloured cube written with the model writer) on a headless view.
#include "model_fixture.h"
#include "test_tiles.h"
#include "view_frame_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/landmarks.h>
#include <orva/scene/picking.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <unistd.h>

namespace landmarks_tests
{
using namespace ORVA;
namespace fs = std::filesystem;

namespace
{
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// A folder of its own for the test's files.
struct scratch_folder
{
    scratch_folder()
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("orva_landmarks_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~scratch_folder() { fs::remove_all(dir); }
    std::string file(const std::string &name, const std::string &text) const
    {
        const std::string path = (dir / name).string();
        std::FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f != nullptr)
        {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // The folder with its separator: model paths are the folder text followed by the name.
    pathname folder() const { return pathname((dir.wstring() + L"/").c_str()); }
    fs::path dir;
};

pathname wide(const std::string &s)
{
    return pathname(std::wstring(s.begin(), s.end()).c_str());
}
} // namespace

TEST(LandmarkFile, LinesAndFields)
{
    struct row
    {
        const char *line;
        bool read;
        int list = 0;
        const wchar_t *name = L"";
        double latitude = 0, longitude = 0, radius = 0;
        bool hidden = false;
    };
    const row rows[] = {
        {"# tower.gmo, 0, 1, 35,0,0,0, 139,0,0,0, 0, 0", false},
        {"tower.gmo,0,1,35,0,0,0,139,0,0,0,0", false}, // eleven numbers
        {"tower.gmo , 0 , 7 , 35,30,0,0 , 139,0,36,0 , 12.5 , 45", true, 0, L"tower.gmo", 35.5, 139.01, 0,
         false},
        {"a#b.gmo, 3, 1, -0,30,0,0, -1,30,0,0, 0, 0, 300", true, 3, L"a#b.gmo", 0.5, -1.5, 300, false},
        {":hall.gmo, 1, 2, 1,0,0,500, 2,0,0,0, 0, 0", true, 1, L"hall.gmo", 1 + 500 / 3600000.0, 2, 0, true},
        {"x.gmo, 0, 1, abc,0,0,0, 2,0,0,0, 0, 0", false},
        {"no commas at all", false},
        {"../x.mdl, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0", false},
        {"/models/x.mdl, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0", false},
        {"sub/../../x.mdl, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0", false},
        {"C:x.mdl, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0", false},
        {"sub/x.mdl, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0", true, 0, L"sub/x.mdl", 1, 2, 0, false},
    };
    for (const row &r : rows)
    {
        landmark l;
        int32_t list = -1;
        ASSERT_EQ(landmark_list::parse_line(r.line, l, list), r.read) << r.line;
        if (!r.read)
            continue;
        EXPECT_EQ(list, r.list) << r.line;
        EXPECT_EQ(l.name, r.name) << r.line;
        EXPECT_NEAR(l.latitude, r.latitude, 1e-12) << r.line;
        EXPECT_NEAR(l.longitude, r.longitude, 1e-12) << r.line;
        EXPECT_EQ(l.radius, r.radius) << r.line;
        EXPECT_EQ(l.hidden, r.hidden) << r.line;
        // Without dates: always, at full opacity.
        EXPECT_EQ(int64_t(l.date1), 0);
        EXPECT_EQ(int64_t(l.date2), 0);
        EXPECT_EQ(int64_t(l.date3), kNever);
        EXPECT_EQ(int64_t(l.date4), kNever);
    }
    landmark l;
    int32_t list = 0;
    ASSERT_TRUE(landmark_list::parse_line("t.gmo,0,5,1,0,0,0,2,0,0,0,10,0,0,2020/1/2, 2020/2/3,x,2021/12/31",
                                          l, list));
    EXPECT_EQ(l.pick_id, 5);
    EXPECT_EQ(l.height, 10);
    EXPECT_EQ(int64_t(l.date1), int64_t(systime(2020, 1, 2)));
    EXPECT_EQ(int64_t(l.date2), int64_t(systime(2020, 2, 3)));
    EXPECT_EQ(int64_t(l.date3), kNever) << "an unreadable date is absent";
    EXPECT_EQ(int64_t(l.date4), int64_t(systime(2021, 12, 31)));
}

TEST(LandmarkFile, ListsAndLongLines)
{
    scratch_folder folder;
    // A comment of more than 4095 bytes: its rest is read as a line of its own.
    const std::string long_comment =
        "#" + std::string(4094, '-') + std::string(20, 'y') + ".gmo, 4, 9, 1,0,0,0, 2,0,0,0, 0, 0\n";
    const std::string path = folder.file("marks.txt", "late.gmo, 0, 1, 1,0,0,0, 2,0,0,0, 0, 0\r\n"
                                                      "early.gmo, 2, 2, 1,0,0,0, 2,0,0,0, 0, 0\n" +
                                                          long_comment + "# just a comment\n");
    landmark_list lists[2];
    landmark_list::load(lists, wide(path));
    ASSERT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(lists[1].entries.front().name, L"late.gmo");
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0].entries.front().name, L"early.gmo");
    EXPECT_EQ(lists[0].entries.back().name, std::wstring(20, L'y') + L".gmo");
    EXPECT_EQ(lists[0].entries.back().pick_id, 9);

    landmark_list none[2];
    landmark_list::load(none, wide((folder.dir / "missing.txt").string()));
    landmark_list::load(none, pathname());
    EXPECT_EQ(none[0].size() + none[1].size(), 0u);
}

TEST(LandmarkOpacity, DistanceAndDates)
{
    landmark l;
    l.radius = 1000;
    l.date4 = systime(kNever);
    const systime t(int64_t(5000));
    struct distance_row
    {
        double d, w;
    };
    for (const distance_row &r :
         {distance_row{0, 1}, {600, 1}, {800, 0.5}, {999, 0.0025}, {1000, 0}, {2000, 0}})
        EXPECT_NEAR(landmark_list::opacity(l, r.d, t), r.w, 1e-9) << r.d;
    l.radius = 0;
    EXPECT_NEAR(landmark_list::opacity(l, 0.8 * landmark_list::kDefaultRadius, t), 0.5, 1e-9);

    struct date_row
    {
        int64_t d1, d2, d3, d4, t;
        double w;
    };
    const date_row dates[] = {
        {1000, 1000, 9000, 9000, 1000, 1}, // dates 1 and 2 equal: full from date 1
        {1000, 1000, 9000, 9000, 999, 0},  // before date 1
        {1000, 1000, 9000, 9000, 8999, 1},
        {1000, 1000, 9000, 9000, 9000, 0}, // dates 3 and 4 equal: gone at date 3
        {1000, 3000, 7000, 9000, 2000, 0.5},
        {1000, 3000, 7000, 9000, 8500, 0.25},
        // Dates further apart than 64 bits hold: a fade over ten quintillion milliseconds, and the
        // fade-out of a landmark without date 4 from a date long before 1970.
        {-5'000'000'000'000'000'000, 5'000'000'000'000'000'000, kNever, kNever, 0, 0.5},
        {-1'000'000'000'000'000'000, -1'000'000'000'000'000'000, -100'000'000'000'000'000, kNever, 0,
         0.9892742669063612},
    };
    for (const date_row &r : dates)
    {
        l.date1 = systime(r.d1);
        l.date2 = systime(r.d2);
        l.date3 = systime(r.d3);
        l.date4 = systime(r.d4);
        EXPECT_NEAR(landmark_list::opacity(l, 0, systime(r.t)), r.w, 1e-9) << r.t;
    }
}

// --- drawn on a view ---

class LandmarksView : public scene_test::frame_fixture
{
protected:
    static constexpr double kLatitude = 0.3, kLongitude = 0.4; // radians
    static constexpr double kAltitude = 1500;                  // below 2000 m the near plane is at 0.1 m

    void SetUp() override
    {
        start(160, 120);
        // Flat ground at height 0.
        scene_test::install_test_tiles(scene_test::flat_height);
        for (view_pane &p : view->panes)
            for (auto &level : p.level_maps)
                level.clear();
        ASSERT_TRUE(view->update_all_panes());
        view->resources.options.flags |= 0x1;
        camera_place place;
        place.latitude = kLatitude;
        place.longitude = kLongitude;
        place.angle_1 = std::numbers::pi / 2;
        place.distance = kAltitude;
        ASSERT_TRUE(view->set_camera_pose(place, false, false, 0));
        paint();
        view->resources.landmarks.model_folder = folder.folder();
        folder.file("cube.gmo", as_string(scene_test::red_cube(200)));
    }
    static std::string as_string(const xbuffer &b) { return std::string(b.cdata(), b.size()); }
    // A landmark at the view's place, its model by name, height above the ground and radius.
    landmark &add(int list, const wchar_t *name, double height, double radius, int32_t pick_id = 1)
    {
        landmark l;
        l.name = name;
        l.latitude = kLatitude * 180 / std::numbers::pi;
        l.longitude = kLongitude * 180 / std::numbers::pi;
        l.height = height;
        l.radius = radius;
        l.pick_id = pick_id;
        l.date4 = systime(kNever);
        view->landmarks[list].entries.push_back(l);
        return view->landmarks[list].entries.back();
    }
    // The eye's distance from a landmark.
    double distance_to(const landmark &l)
    {
        const view_pane &p = view->panes[0];
        const double h = p.selection.elevation_category == -1 ? 0 : p.selection.height_scale * l.height;
        vector_3<double> u;
        bl2g(latlon(kLatitude, kLongitude), u);
        const point_3<double> e = p.cam().eye;
        const double r = earth_radius + h;
        return std::hypot(e.x - u.x * r, e.y - u.y * r, e.z - u.z * r);
    }
    // The red of the centre pixel, where the cube lies under the eye.
    int centre_red()
    {
        const scene_test::image img = paint();
        const scene_test::rgba c = img.at(86, 66);         // beside the centre mark
        return c.r > 60 && c.g < 60 && c.b < 60 ? c.r : 0; // the background is a dark red
    }
    // A landmarks-only pick at the centre pixel.
    bool pick(pick_hit &hit)
    {
        point_3<double> point;
        double distance = 0;
        return view->panes[0].pick(platform::POINT{86, 54}, point, &hit, &distance, 6);
    }
    glparts *model(const wchar_t *name)
    {
        const auto found = view->resources.models.find(name);
        return found == view->resources.models.end() ? nullptr : &found->second.model;
    }

    scratch_folder folder;
};

TEST_F(LandmarksView, DrawnByDistanceHiddenFlagAndModelFolder)
{
    landmark &l = add(0, L"cube.gmo", 500, 10 * kAltitude);
    const int full = centre_red();
    scene_test::save_test_image(paint());
    EXPECT_GT(full, 200) << "the cube's colour at its place";
    ASSERT_NE(model(L"cube.gmo"), nullptr);
    EXPECT_TRUE(model(L"cube.gmo")->is_loaded());

    // At 0.8 R the opacity is 0.5, at R nothing is drawn.
    const double d = distance_to(l);
    l.radius = d / 0.8;
    const int half = centre_red();
    EXPECT_LT(half, full - 40);
    EXPECT_GT(half, 40);
    l.radius = d;
    EXPECT_EQ(centre_red(), 0);

    // Hidden: only with the show-hidden flag.
    l.radius = 10 * kAltitude;
    l.hidden = true;
    EXPECT_EQ(centre_red(), 0);
    view->resources.landmarks.show_hidden = 1;
    EXPECT_GT(centre_red(), 200);

    // An empty model folder draws nothing.
    view->resources.landmarks.model_folder = pathname();
    EXPECT_EQ(centre_red(), 0);
}

TEST_F(LandmarksView, FailedModelsStayFailedAndNamesShareOneModel)
{
    add(1, L"missing.gmo", 500, 10 * kAltitude);
    folder.file("plain.gmo", "not a model at all");
    add(1, L"plain.gmo", 500, 10 * kAltitude);
    EXPECT_EQ(centre_red(), 0);
    ASSERT_NE(model(L"missing.gmo"), nullptr);
    EXPECT_TRUE(model(L"missing.gmo")->is_load_failed());
    EXPECT_TRUE(model(L"plain.gmo")->is_load_failed());
    // Written afterwards, the file is not read again.
    folder.file("missing.gmo", as_string(scene_test::red_cube(200)));
    EXPECT_EQ(centre_red(), 0);
    EXPECT_TRUE(model(L"missing.gmo")->is_load_failed());

    // Two landmarks of one name: one model, each hit with its own pick id. The upper one (nearer
    // the eye) answers first; the lower one once the upper one is gone.
    view->landmarks[1].reset();
    add(1, L"cube.gmo", 300, 10 * kAltitude, 21);
    add(1, L"cube.gmo", 900, 10 * kAltitude, 22);
    EXPECT_GT(centre_red(), 200);
    EXPECT_EQ(view->resources.models.count(L"cube.gmo"), 1u);
    pick_hit hit{};
    ASSERT_TRUE(pick(hit));
    EXPECT_EQ(hit.kind, 4);
    EXPECT_EQ(hit.landmark, 22u);
    view->landmarks[1].entries.pop_back();
    ASSERT_TRUE(pick(hit));
    EXPECT_EQ(hit.landmark, 21u);
}

TEST_F(LandmarksView, HiddenLandmarksAreHitOnceLoaded)
{
    landmark &l = add(0, L"cube.gmo", 500, 10 * kAltitude, 7);
    l.hidden = true;
    pick_hit hit{};
    paint();
    EXPECT_FALSE(pick(hit)) << "never drawn, never loaded";
    view->resources.landmarks.show_hidden = 1;
    paint();
    view->resources.landmarks.show_hidden = 0;
    view->resources.landmarks.model_folder = pathname();
    ASSERT_TRUE(pick(hit));
    EXPECT_EQ(hit.landmark, 7u);
}

} // namespace landmarks_tests
