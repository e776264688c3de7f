// The eye and mouse rows of the location panel over a recording view: captions, value texts and
// their change detection, from one table of camera and hit records.
#include "../frame/frame_fixture.h"

#include "recording_view3d.h"

#include <orva/geometry/earth_frame.h>
#include <orva/ui/location_values.h>

#include <cmath>

namespace ORVA::shell_tests
{
namespace
{
constexpr double kDeg = M_PI / 180;

class LocationValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        load_view_texts();
        view = new ui_test::recording_view3d();
        view->set_pane_rect(0, platform::RECT{0, 0, 640, 480});
        camera_location eye;
        eye.pose.position = latlon(35 * kDeg, 139 * kDeg);
        eye.pose.radius = earth_radius + 1000;
        eye.pose.fov = 30; // the view's own field of view wins over the 60 asked with
        view->camera[0] = eye;
        view->zscale[0] = 10;
    }
    std::wstring caption(const glpanel_value &v, unsigned row) const
    {
        CStringW text;
        return v.caption(row, text) ? std::wstring(text.GetString()) : L"(none)";
    }
    std::wstring value(const glpanel_value &v, unsigned row) const
    {
        CStringW text;
        return v.value(row, text) ? std::wstring(text.GetString()) : L"(none)";
    }
    intrusive_ptr<ui_test::recording_view3d> view;
};

TEST_F(LocationValues, RowsAreEmptyUntilTheFirstUpdateAndCaptionsFollowTheSigns)
{
    CLocationValueMgr mgr;
    ASSERT_EQ(mgr.values().size(), 2u);
    EXPECT_EQ(mgr.values()[0], &mgr.eye());
    EXPECT_EQ(mgr.values()[1], &mgr.mouse());
    EXPECT_EQ(mgr.eye().value_count(), 4);
    EXPECT_EQ(mgr.mouse().value_count(), 6);
    for (unsigned row = 0; row < 6; ++row)
    {
        EXPECT_EQ(mgr.eye().is_caption(row), row == 0);
        EXPECT_EQ(value(mgr.mouse(), row), L"(none)") << row;
    }
    EXPECT_EQ(caption(mgr.eye(), 0), L"Eye");
    EXPECT_EQ(caption(mgr.mouse(), 0), L"Cursor");
    // Latitude and longitude 0 count as north and east.
    EXPECT_EQ(caption(mgr.mouse(), 1), L"Lat. N");
    EXPECT_EQ(caption(mgr.mouse(), 2), L"Lon. E");
    EXPECT_EQ(caption(mgr.eye(), 3), L"Altitude");
    EXPECT_EQ(caption(mgr.mouse(), 3), L"Elevation");
    EXPECT_EQ(caption(mgr.mouse(), 4), L"Distance");
    EXPECT_EQ(caption(mgr.mouse(), 5), L"Scale");
    EXPECT_EQ(caption(mgr.eye(), 4), L"(none)");

    // A position in the south-west: the captions turn, the texts show the absolute angle.
    view->camera[0]->pose.position = latlon(-12.5 * kDeg, -45.25 * kDeg);
    ASSERT_TRUE(mgr.eye().update(view.get(), -2));
    EXPECT_EQ(caption(mgr.eye(), 1), L"Lat. S");
    EXPECT_EQ(caption(mgr.eye(), 2), L"Lon. W");
    CStringW expected;
    glpanel_value::angle2str(expected, angle_2<double>{12.5 * kDeg});
    EXPECT_EQ(value(mgr.eye(), 1), std::wstring(expected.GetString()));
    EXPECT_EQ(value(mgr.eye(), 3), L"1000.0m");
}

TEST_F(LocationValues, UpdatesReportChangesOnly)
{
    CMouseLocationValue mouse;
    CEyeLocationValue eye;
    const latlonalt ground(35.01 * kDeg, 139.01 * kDeg, 12.5);
    struct step
    {
        const char *what;
        bool hit;
        int zscale;
        int pane_height;
        bool changed;
    };
    const step steps[] = {
        {"first hit", true, 10, 480, true},
        {"same again", true, 10, 480, false},
        {"z-scale alone", true, 20, 480, true},
        {"miss clears the rows", false, 20, 480, true},
        {"later misses", false, 20, 480, false},
        {"hit in a pane of height 0", true, 20, 0, true},
    };
    for (const step &s : steps)
    {
        SCOPED_TRACE(s.what);
        view->zscale[0] = s.zscale;
        view->set_pane_rect(0, platform::RECT{0, 0, 640, s.pane_height});
        EXPECT_EQ(mouse.update(view.get(), ground, s.hit, 0), s.changed);
    }
    // The last state: no scale row, elevation and distance still shown.
    EXPECT_EQ(value(mouse, 5), L"(none)");
    EXPECT_EQ(value(mouse, 3), L"12.5m");
    EXPECT_NE(value(mouse, 4), L"(none)");

    view->set_pane_rect(0, platform::RECT{0, 0, 640, 480});
    ASSERT_TRUE(mouse.update(view.get(), ground, true, 0));
    // The distance between the two earth-centred points; the scale from the view's 30 degrees.
    vector_3<double> g, e;
    bl2g(ground, g);
    bl2g(view->camera[0]->pose.position, e);
    const double gr = earth_radius + 12.5, er = earth_radius + 1000;
    const double d = std::sqrt(std::pow(g.x * gr - e.x * er, 2) + std::pow(g.y * gr - e.y * er, 2) +
                               std::pow(g.z * gr - e.z * er, 2));
    EXPECT_NEAR(mouse.distance(), d, 1e-6);
    EXPECT_EQ(mouse.scale(), static_cast<int>(std::tan(15 * kDeg) * d / (480 * 0.00013229166666666665)));
    CStringW text;
    text.Format(L"%.3fm", d);
    EXPECT_EQ(value(mouse, 4), std::wstring(text.GetString()));
    text.Format(L"1:%d", mouse.scale());
    EXPECT_EQ(value(mouse, 5), std::wstring(text.GetString()));

    // The eye: its camera, once; without a camera it clears once.
    EXPECT_TRUE(eye.update(view.get(), 0));
    EXPECT_FALSE(eye.update(view.get(), 0));
    view->camera[0].reset();
    EXPECT_TRUE(eye.update(view.get(), 0));
    EXPECT_FALSE(eye.update(view.get(), 0));
    EXPECT_EQ(value(eye, 1), L"(none)");
}
} // namespace
} // namespace ORVA::shell_tests
