// The free-space compound shape: its items and their styles and visibility, and its lines and
// markers drawn once per pane on the headless context, looking straight down from 20 km at 100 m
// a pixel.
#include "gl_recorder.h"
#include "shape_render_fixture.h"
#include "shapes/compound3d_impl.h"
#include "shapes/marker_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace compound3d_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
using scene_test::H;
using scene_test::kMetresPerPixel;
using scene_test::W;
const latlon kCentre{0.301, 0.501};
const rgba kRed{255, 0, 0, 255};
const rgba kGreen{0, 255, 0, 255};

// The view answers the active pane's rectangle and the ground under a window point as the test says.
class centre_view : public scene_test::recording_view
{
public:
    using recording_view::recording_view;
    bool get_pane_rect(platform::RECT *out, int pane) override
    {
        asked_pane = pane;
        *out = platform::RECT{0, 0, W, H};
        return true;
    }
    int get_active_pane() override { return 0; }
    bool window_to_latlonalt_any(const platform::POINT &p, latlonalt *out, int *pane_out, bool) override
    {
        asked = p;
        if (!ground_found)
            return false;
        *out = ground;
        *pane_out = 0;
        return true;
    }
    latlonalt ground{0, 0, 0};
    bool ground_found = true;
    platform::POINT asked{-1, -1};
    int asked_pane = -1;
};

class Compound3d : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(W, H);
        view = intrusive_ptr<centre_view>(new centre_view(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        ASSERT_TRUE(shape.create());
        centre = detail::sphere_point(kCentre, 0);
        up = {std::cos(kCentre.latitude) * std::cos(kCentre.longitude),
              std::cos(kCentre.latitude) * std::sin(kCentre.longitude), std::sin(kCentre.latitude)};
        east = {-std::sin(kCentre.longitude), std::cos(kCentre.longitude), 0};
        north = {-std::sin(kCentre.latitude) * std::cos(kCentre.longitude),
                 -std::sin(kCentre.latitude) * std::sin(kCentre.longitude), std::cos(kCentre.latitude)};
        camera.eye = {centre.x + up.x * 20000, centre.y + up.y * 20000, centre.z + up.z * 20000};
        camera.frame_pose.radius = detail::kSphereRadius + 20000;
        camera.frame_pose.tilt = latlon_pi / 2;
    }
    void TearDown() override
    {
        shape.detach();
        dc.reset();
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    intrusive_ptr<view3d> as_view() const { return view; }
    gls_compound3d_impl &impl() const { return *static_cast<gls_compound3d_impl *>(shape.impl()); }

    // The pane pass of the phase over a cleared frame.
    image draw(int pass, scene_test::gl_recorder *recorder = nullptr)
    {
        scene_test::look_down(up, north, rgba{0, 0, 0, 255});
        dc = std::make_unique<detail::draw_context>(&view->resources, centre, false);
        dc->pass = pass;
        dc->camera = &camera;
        std::unique_ptr<scene_test::gl_recorder> own;
        if (recorder == nullptr)
            own = std::make_unique<scene_test::gl_recorder>();
        detail::draw_pane_shapes(0, view->shape_lists[impl().list_byte], centre, *dc);
        own.reset();
        return scene_test::read_framebuffer(W, H);
    }
    // The ground point e metres east and n north of the centre, as latitude and longitude.
    static latlonalt at(double e, double n, double altitude = 0)
    {
        return latlonalt(kCentre.latitude + n / detail::kSphereRadius,
                         kCentre.longitude + e / (detail::kSphereRadius * std::cos(kCentre.latitude)), altitude);
    }
    // The window pixel of a point e metres east and n north of the centre.
    static std::pair<int, int> pixel(double e, double n)
    {
        return {int(std::floor(W / 2.0 + e / kMetresPerPixel)), int(std::floor(H / 2.0 + n / kMetresPerPixel))};
    }
    std::string save(const image &img, const char *suffix = "") const { return scene_test::save_test_image(img, suffix); }

    intrusive_ptr<centre_view> view;
    std::unique_ptr<detail::draw_context> dc;
    detail::camera_state camera;
    gls_compound3d shape;
    point_3<double> centre{0, 0, 0};
    vector_3<double> up{0, 0, 0}, east{0, 0, 0}, north{0, 0, 0};
};

__gls_compound_line_style red_line(const void *ident, uint8_t alpha = 255)
{
    __gls_compound_line_style s{};
    s.line = {0, 3, {255, 0, 0, alpha}};
    s.fill = {0, 0, {0, 0, 0, 0}};
    s.altitude_mode = 3;
    s.ident = ident;
    s.visible = true;
    return s;
}

__gls_compound3d_point_style green_marks(const void *ident, int32_t marker = 0, int32_t size = 13)
{
    __gls_compound3d_point_style s{};
    s.ident = ident;
    s.fill_color = {0, 255, 0, 255};
    s.frame_color = {0, 0, 0, 0};
    s.marker = marker;
    s.size = size;
    s.visible = true;
    return s;
}

int count_near(const image &img, rgba c)
{
    return img.count(c, 40);
}

// The box of the pixels near a colour: x0, y0, x1, y1 (x1 < x0 when there are none).
std::array<int, 4> box_of(const image &img, rgba c)
{
    std::array<int, 4> b{W, H, -1, -1};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.near(x, y, c, 40))
            {
                b[0] = std::min(b[0], x);
                b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x);
                b[3] = std::max(b[3], y);
            }
    return b;
}
} // namespace

TEST_F(Compound3d, ItemsStylesAndVisibility)
{
    static const int a = 0, b = 0, c = 0;
    EXPECT_EQ(impl().list_byte, 4);
    const latlonalt one[1] = {at(0, 0)};
    EXPECT_FALSE(shape.add_polyline(one, 1, red_line(&a)));
    const latlonalt two[2] = {at(-2000, 0), at(2000, 0)};
    ASSERT_TRUE(shape.add_polyline(two, 2, red_line(&a)));
    ASSERT_TRUE(shape.add_lineseg(at(0, -2000), at(0, 2000), red_line(&a)));
    const latlonalt five[5] = {at(0, 0), at(100, 0), at(200, 0), at(300, 0), at(400, 0)};
    ASSERT_TRUE(shape.add_points(five, 5, green_marks(&a)));
    ASSERT_TRUE(shape.add_points(five, 3, green_marks(&a)));
    EXPECT_EQ(impl().point_sets.at(reinterpret_cast<uintptr_t>(&a)).points.size(), 3u);

    // A fill of "no fill" is kept as style 1 with no colour.
    auto walled = red_line(&b);
    walled.fill = {2, 41, {9, 9, 9, 9}};
    ASSERT_TRUE(shape.add_polyline(two, 2, walled));
    const auto &wall = impl().polylines.find(reinterpret_cast<uintptr_t>(&b))->second.wall_unit.fill;
    EXPECT_EQ(wall.kind, 1);
    EXPECT_EQ(wall.colour.a, 0);
    EXPECT_EQ(wall.colour.r, 0);

    // An ident with only a point set does not exist as a line item.
    ASSERT_TRUE(shape.add_points(five, 2, green_marks(&c)));
    EXPECT_FALSE(shape.exists(&c));
    EXPECT_TRUE(shape.exists(&a));

    // Hiding reaches the lines, the segments and the point set of the ident.
    ASSERT_TRUE(shape.set_item_visible(&a, false));
    const auto key = reinterpret_cast<uintptr_t>(&a);
    EXPECT_FALSE(impl().polylines.find(key)->second.line_unit.visible());
    EXPECT_FALSE(impl().segments.find(key)->second.line_unit.visible());
    EXPECT_FALSE(impl().point_sets.at(key).style.visible);
    // Showing stops at the first table in which an item became visible.
    ASSERT_TRUE(shape.set_item_visible(&a, true));
    EXPECT_TRUE(impl().polylines.find(key)->second.line_unit.visible());
    EXPECT_FALSE(impl().segments.find(key)->second.line_unit.visible());
    EXPECT_FALSE(impl().point_sets.at(key).style.visible);

    // The bounds are the union of the lines and the segments.
    ASSERT_TRUE(shape.finish(as_view()));
    EXPECT_NEAR(shape.impl()->bounds.south, at(0, -2000).latitude, 1e-12);
    EXPECT_NEAR(shape.impl()->bounds.east, at(2000, 0).longitude, 1e-12);
    EXPECT_TRUE(shape.clear());
    EXPECT_TRUE(impl().polylines.empty() && impl().segments.empty() && impl().point_sets.empty());
}

TEST_F(Compound3d, LinesByPhaseStyleAndReservation)
{
    static const int a = 0, b = 0, r = 0;
    const latlonalt two[2] = {at(-3000, 1000), at(3000, 1000)};
    ASSERT_TRUE(shape.add_polyline(two, 2, red_line(&a)));
    ASSERT_TRUE(shape.finish(as_view()));

    image img = draw(1);
    save(img, "_opaque");
    const auto [x0, y] = pixel(-3000, 1000);
    const auto [x1, y1] = pixel(3000, 1000);
    EXPECT_TRUE(img.near((x0 + x1) / 2, y, kRed, 40));
    EXPECT_TRUE(img.near(x0 + 5, y, kRed, 40));
    EXPECT_FALSE(img.near((x0 + x1) / 2, y + 5, kRed, 40));
    EXPECT_EQ(count_near(draw(2), kRed), 0) << "an opaque line stays out of the translucent phase";
    EXPECT_GT(count_near(draw(0), kRed), 0) << "the single phase draws everything";

    // A closed line is a loop: its closing edge shows.
    ASSERT_TRUE(shape.clear());
    const latlonalt tri[3] = {at(-3000, -2000), at(3000, -2000), at(0, 2000)};
    auto closed = red_line(&a);
    closed.closed = true;
    ASSERT_TRUE(shape.add_polyline(tri, 3, closed));
    {
        scene_test::gl_recorder rec;
        img = draw(1, &rec);
        const auto elements = rec.calls_of("glDrawElements");
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].args[0], GL_LINE_LOOP);
        EXPECT_EQ(elements[0].args[1], 3);
    }
    save(img, "_loop");
    EXPECT_TRUE(img.near(pixel(0, -2000).first, pixel(0, -2000).second, kRed, 40)) << "the closing edge";

    // Style 5 and alpha 0 draw nothing; alpha 128 only in the translucent phase.
    const struct
    {
        uint32_t style;
        uint8_t alpha;
        int pass;
        bool drawn;
    } rows[] = {{5, 255, 1, false}, {0, 0, 0, false}, {0, 128, 1, false}, {0, 128, 2, true}, {0, 128, 0, true}};
    for (const auto &row : rows)
    {
        ASSERT_TRUE(shape.clear());
        auto s = red_line(&b, row.alpha);
        s.line.style = row.style;
        ASSERT_TRUE(shape.add_polyline(two, 2, s));
        EXPECT_EQ(count_near(draw(row.pass), rgba{255, 0, 0, 255}) > 0 || count_near(draw(row.pass), rgba{128, 0, 0, 255}) > 0,
                  row.drawn)
            << row.style << " " << int(row.alpha) << " " << row.pass;
    }

    // A reserved line draws nothing until it is styled.
    ASSERT_TRUE(shape.clear());
    ASSERT_TRUE(shape.reserve_polyline(&r));
    ASSERT_TRUE(shape.set_polyline(&r, two, 2));
    EXPECT_EQ(count_near(draw(0), kRed), 0);
    ASSERT_TRUE(shape.set_linestyle(&r, red_line(&r)));
    EXPECT_GT(count_near(draw(0), kRed), 0);
}

TEST_F(Compound3d, MarkersTheirSizeTheViewCentreAndTheHorizon)
{
    static const int a = 0, c = 0;
    const latlonalt here[1] = {at(-2000, 0)};
    ASSERT_TRUE(shape.add_points(here, 1, green_marks(&a, 0, 13)));
    ASSERT_TRUE(shape.finish(as_view()));
    image img = draw(1);
    save(img, "_square");
    // Size 13 uses the 16-pixel marker images: it draws as size 16 does, larger than size 12.
    const auto b = box_of(img, kGreen);
    EXPECT_NEAR((b[0] + b[2]) / 2.0, pixel(-2000, 0).first, 1.5);
    const int square = count_near(img, kGreen);
    ASSERT_TRUE(shape.set_pointstyle(&a, green_marks(&a, 0, 16)));
    EXPECT_EQ(count_near(draw(1), kGreen), square);
    ASSERT_TRUE(shape.set_pointstyle(&a, green_marks(&a, 0, 12)));
    EXPECT_LT(count_near(draw(1), kGreen), square);
    ASSERT_TRUE(shape.set_pointstyle(&a, green_marks(&a, 0, 13)));
    EXPECT_EQ(count_near(draw(2), kGreen), 0) << "an opaque fill stays out of the translucent phase";

    // Marker 11 draws nothing.
    ASSERT_TRUE(shape.set_pointstyle(&a, green_marks(&a, 11, 13)));
    EXPECT_EQ(count_near(draw(0), kGreen), 0);

    // A point on the far side of the globe is not drawn through it.
    ASSERT_TRUE(shape.set_pointstyle(&a, green_marks(&a, 0, 13)));
    const point_3<double> far_side[1] = {{-centre.x, -centre.y, -centre.z}};
    ASSERT_TRUE(shape.set_points(&a, far_side, 1));
    EXPECT_EQ(count_near(draw(0), kGreen), 0);

    // A view-centre set draws one marker on the ground under the active pane's centre.
    ASSERT_TRUE(shape.clear());
    auto centred = green_marks(&c, 0, 13);
    centred.at_view_centre = true;
    ASSERT_TRUE(shape.add_points(here, 1, centred));
    view->ground = at(3000, 2000);
    img = draw(0);
    save(img, "_centre");
    EXPECT_EQ(view->asked.x, W / 2);
    EXPECT_EQ(view->asked.y, H / 2);
    EXPECT_EQ(view->asked_pane, 0);
    const auto cb = box_of(img, kGreen);
    EXPECT_NEAR((cb[0] + cb[2]) / 2.0, pixel(3000, 2000).first, 1.5);
    EXPECT_NEAR((cb[1] + cb[3]) / 2.0, pixel(3000, 2000).second, 1.5);
    EXPECT_EQ(count_near(img, kGreen), square) << "one marker only";
    view->ground_found = false;
    EXPECT_EQ(count_near(draw(0), kGreen), 0);
}

} // namespace compound3d_tests
