// The transport animation on a headless view: the route built from a synthetic route file, the
// sixteen-car train along its track line, the ride cameras, and the drawing of track and cars
// with the generated car models.
#include "gl_test_kit.h"
#include "objects/transport/transport_effect.h"
#include "orva_test_paths.h"
#include "view_frame_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/path_conf.h>
#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_geometry.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace ORVA::detail
{
// Declared by hand here, so the name and the namespace must stay those of the library's
// definition, or the test does not link.
resource_mgr &scene_resources() noexcept;
}

namespace transport_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Both angles are in radians, about 34.4 degrees north and 137.5 degrees east.
constexpr double kStartLatitude = 0.6;
constexpr double kLongitude = 2.4;

// Widens one char at a time, so only plain ASCII paths come through unchanged.
pathname wide(const std::string &s)
{
    return pathname(std::wstring(s.begin(), s.end()).c_str());
}

// One open-track record (189) running north for 3 km, a point every 100 m, 20 m up.
std::string write_route_file()
{
    // The record is laid out as raw host-order bytes: two 4-byte integers, then three doubles per
    // point, 8 + 31 * 24 = 752 bytes. The explicit integer types at the calls fix the field
    // widths.
    std::string bytes;
    auto put = [&bytes](auto v) { bytes.append(reinterpret_cast<const char *>(&v), sizeof v); };
    put(int32_t{189});
    // The point count has to agree with the loop below, which runs from 0 to 30 inclusive.
    put(uint32_t{31});
    for (int i = 0; i <= 30; ++i)
    {
        // Metres along the meridian become radians by dividing by the sphere's radius: the last
        // point lies 3000 / 6370000, about 0.000471 rad, north of the first.
        put(kStartLatitude + i * 100.0 / 6370000.0);
        put(kLongitude);
        put(20.0);
    }
    // A file of each process's own: test processes running side by side must not truncate the
    // file that another is reading.
    const std::string path =
        scene_test::output_dir() + "/transport_test_route_" + std::to_string(::getpid()) + ".bin";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller hands the path to the loader.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Sums the straight distances between neighbouring points. Starting at index 1 makes an empty line
// or a single point give 0.
double polyline_length(const std::vector<point_3<double>> &line)
{
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    return total;
}

double distance(const point_3<double> &a, const point_3<double> &b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Gives each test a 160 x 120 view whose transport effect has already loaded the one synthetic
// route. Vehicles are not added here; a test calls add() for them.
class Transport : public scene_test::frame_fixture
{
protected:
    void SetUp() override
    {
        start(160, 120);
        // The read counter is static to the class and outlives a test, so it starts from zero here
        // for the counts that the drawing tests compare.
        Super_express::model_reads() = 0;
        const std::string route_file = write_route_file();
        view->transport->load(*view, wide(route_file));
        // Removed before the assertion, so that a failed load leaves no file behind.
        std::remove(route_file.c_str());
        // A fatal failure in SetUp keeps the test body from running, which matters because route()
        // takes the front of this list unchecked.
        ASSERT_EQ(mgr().routes.size(), 1u);
    }

    transport_mgr_impl &mgr() { return *view->transport->manager; }
    // The cast is unchecked: it relies on the loader making a train_route for the record that
    // write_route_file() writes.
    train_route &route() { return *static_cast<train_route *>(mgr().routes.front().get()); }
    // The local pointer is gone on return, so the reference stays valid only while the route's
    // vehicle list holds the vehicle.
    Super_express &add(const wchar_t *name = L"新幹線500系 下り")
    {
        intrusive_ptr<transport_vehicle> v;
        route().add_vehicle(v, 0, 0, name);
        return *static_cast<Super_express *>(v.get());
    }
};

TEST_F(Transport, LoadMakesOneRouteOfTheFile)
{
    transport_route &r = *mgr().routes.front();
    EXPECT_STREQ(r.get_name(), L"東海道新幹線");
    EXPECT_STREQ(r.get_kind_name(), L"JR路線");
    EXPECT_EQ(mgr().get_show(), 1);
    EXPECT_EQ(mgr().get_routes(), &mgr().routes);
    const train_route &t = route();
    ASSERT_GT(t.track_line2.size(), 10u);
    EXPECT_DOUBLE_EQ(r.get_length(), polyline_length(t.track_line2));
    // Track line two need not have exactly the length of the line in the file, so one percent is
    // allowed.
    EXPECT_NEAR(r.get_length(), 3000, 30);
    EXPECT_FALSE(t.sections.empty());

    // No file: no route.
    transport_effect other;
    other.load(*view, pathname(L"/nonexistent/tokaido2.bin"));
    EXPECT_TRUE(other.manager->routes.empty());
    EXPECT_EQ(other.manager->show, 1);
}

TEST_F(Transport, TheTrainStandsAndRunsAlongTrackLineOne)
{
    Super_express &v = add();
    const std::vector<point_3<double>> &line = route().track_line1;
    const point_3<double> start = line.front();
    ASSERT_EQ(v.cars.size(), 16u);
    EXPECT_EQ(v.cars.front().type, 0);
    EXPECT_EQ(v.cars[7].type, 1);
    EXPECT_EQ(v.cars.back().type, 2);
    EXPECT_EQ(v.length, 400);
    point_3<double> middle;
    ASSERT_TRUE(v.get_position(middle));
    // The vehicle's distance refers to the middle of the train, which starts 400 m along the line.
    EXPECT_NEAR(distance(middle, start), 400, 1e-3);
    // Each car takes 25 m of the 400 m, of which 20 m is body, so the bodies span 16 * 20 + 15 * 5
    // = 395 m. Half of that either side of 400 gives 597.5 for the nose and 202.5 for the tail.
    EXPECT_NEAR(distance(v.cars.front().front, start), 597.5, 1e-3);
    EXPECT_NEAR(distance(v.cars.back().rear, start), 202.5, 1e-3);
    EXPECT_NEAR(distance(v.cars[3].front, v.cars[3].rear), 20, 1e-6);
    point_3<double> head;
    vector_3<double> direction;
    v.get_head_pose(head, direction);
    EXPECT_EQ(head.x, v.cars.front().front.x);
    EXPECT_NEAR(std::hypot(direction.x, direction.y, direction.z), 1, 1e-12);

    mgr().advance(0.05);
    point_3<double> moved;
    v.get_position(moved);
    // 3.4722 m in 0.05 s is 69.44 m/s, or 250 km/h.
    EXPECT_NEAR(distance(moved, middle), 3.4722222, 1e-6);
    EXPECT_NEAR(v.distance, 403.4722222, 1e-6);

    latlonalt where;
    ASSERT_TRUE(v.get_location(where));
    latlonalt expected;
    g2bl(moved, expected);
    // Compared exactly, since the location has to be the same conversion applied to the same
    // middle point.
    EXPECT_EQ(where.latitude, expected.latitude);
    EXPECT_EQ(where.longitude, expected.longitude);
    EXPECT_EQ(where.altitude, expected.altitude);

    // Past the end every car stands at the last point.
    v.advance(1000);
    // A thousand seconds at 69.44 m/s is some 69 km on a 3 km line. Front and rear then fall on
    // the same point, so a car has no direction left; on this northward track a real direction
    // would have a nonzero x.
    for (const train_car &c : v.cars)
    {
        EXPECT_EQ(c.front.x, line.back().x);
        EXPECT_EQ(c.rear.z, line.back().z);
        EXPECT_EQ(c.direction.x, 0);
    }

    // The second vehicle comes back the second time; both are on the route.
    Super_express &second = add(L"second");
    EXPECT_STREQ(second.get_name(), L"second");
    EXPECT_EQ(route().vehicles.size(), 2u);
    EXPECT_EQ(route().vehicles.back().get(), &second);
    intrusive_ptr<transport_route> back;
    second.get_route(back);
    EXPECT_EQ(back.get(), &route());
}

TEST_F(Transport, RideModesAreNamedByTheLibraryTexts)
{
    Super_express &v = add();
    EXPECT_EQ(v.get_ride_mode_count(), 2);
    // The staged English texts.
    const std::string stage = orva_test::build_path("ORVA_STAGE_DIR");
    // The paths must be set before the resources are initialized from them, and the names fetched
    // before cleanup.
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(wide(stage + "/conf/"), wide(stage + "/lang/ENG/")));
    ASSERT_TRUE(scene_resources().initialize(nullptr));
    CStringW mode0, mode1, mode7;
    EXPECT_TRUE(v.get_ride_mode_name(mode0, 0));
    EXPECT_TRUE(v.get_ride_mode_name(mode1, 1));
    // A mode beyond the count of two is not refused; it gets the name of the demo view.
    EXPECT_TRUE(v.get_ride_mode_name(mode7, 7));
    scene_resources().cleanup();
    EXPECT_STREQ(mode0.GetString(), L"Driver's seat");
    EXPECT_STREQ(mode1.GetString(), L"Demo view");
    EXPECT_STREQ(mode7.GetString(), L"Demo view");
}

TEST_F(Transport, DriversSeatLooksAlongTheTrainFromItsNose)
{
    Super_express &v = add();
    // The reference count lives in the vehicle itself, so a second pointer made from the raw
    // address shares ownership with the route.
    intrusive_ptr<transport_vehicle> vehicle(&v);
    // The ride is bound to whichever pane is active, so this has to be set before
    // set_ride_vehicle().
    view->active_pane = 0;
    mgr().set_ride_vehicle(vehicle, 0);
    camera_state &camera = view->panes[0].cam();
    EXPECT_EQ(camera.camera_kind, 1);
    ASSERT_TRUE(mgr().slots[0].active);
    // The head direction has unit length, so the expected eye is 2 m ahead of the nose.
    const point_3<double> eye{v.head_point.x + 2 * v.head_direction.x, v.head_point.y + 2 * v.head_direction.y,
                              v.head_point.z + 2 * v.head_direction.z};
    latlonalt e;
    g2bl(eye, e);
    // A billionth of a radian is about 6 mm on the ground.
    EXPECT_NEAR(camera.pose.position.latitude, e.latitude, 1e-9);
    EXPECT_NEAR(camera.pose.position.longitude, e.longitude, 1e-9);
    EXPECT_NEAR(camera.pose.radius, std::hypot(eye.x, eye.y, eye.z), 1e-3);
    // The track runs north: heading 0 (or a whole turn).
    EXPECT_NEAR(std::remainder(camera.pose.heading, 2 * kPi), 0, 1e-3);

    // The user switches the camera away: the ride ends at the next advance, the vehicle is let go.
    const int32_t references = v.get_ref_count();
    camera.select_camera(0);
    mgr().advance(0.05);
    EXPECT_FALSE(mgr().slots[0].active);
    EXPECT_FALSE(mgr().slots[0].vehicle);
    EXPECT_EQ(v.get_ref_count(), references - 1);
}

TEST_F(Transport, DemoViewCirclesWithinItsTiltAndHeading)
{
    Super_express &v = add();
    view->active_pane = 0;
    // The phase is shared state outside the view. It is reset before the ride is bound, because
    // binding already moves it on by one step.
    demo_view_phase() = 0;
    mgr().set_ride_vehicle(intrusive_ptr<transport_vehicle>(&v), 1);
    camera_state &camera = view->panes[0].cam();
    // The starting extremes lie outside the tilt and heading ranges, so the first pose replaces
    // them.
    double tilt_min = 10, tilt_max = -10, heading_min = 10, heading_max = -10;
    for (int i = 0; i < 3000; ++i)
    {
        // No time passes, so the train stands still while the phase still grows by 0.01 a call.
        // 3000 calls cover 30 radians, almost five full periods of a sine.
        mgr().advance(0.0);
        ASSERT_EQ(camera.camera_kind, 1);
        const double tilt = camera.pose.tilt, heading = camera.pose.heading;
        tilt_min = std::min(tilt_min, tilt);
        tilt_max = std::max(tilt_max, tilt);
        heading_min = std::min(heading_min, heading);
        heading_max = std::max(heading_max, heading);
        // The camera stands 300 m from the train's middle.
        latlonalt where;
        v.get_location(where);
        vector_3<double> u;
        bl2g(where, u);
        // The vector from bl2g() is only a direction; scaling it by the sphere's radius plus the
        // altitude gives the point in metres.
        const double r = 6370000 + where.altitude;
        const point_3<double> middle{u.x * r, u.y * r, u.z * r};
        point_3<double> eye, target;
        vector_3<double> up;
        glcamera_impl::pose_vectors(camera.pose, eye, target, up);
        // Fatal, so a wrong distance stops at the first bad step and prints its number instead of
        // failing thousands of times.
        ASSERT_NEAR(distance(eye, middle), 300, 1) << i;
    }
    // The extra 0.01 is the step taken when the ride was bound.
    EXPECT_NEAR(demo_view_phase(), 3000 * 0.01 + 0.01, 1e-9);
    EXPECT_GE(tilt_min, 7 * kPi / 180 - 1e-12);
    EXPECT_LE(tilt_max, 20 * kPi / 180 + 1e-12);
    // The limits are 7 degrees, 0.122 rad, and 20 degrees, 0.349 rad. These two checks demand that
    // the swing really comes near both ends, which a camera standing still would not do.
    EXPECT_LT(tilt_min, 0.13);
    EXPECT_GT(tilt_max, 0.34);
    EXPECT_GE(heading_min, -0.75 * kPi - 1e-12);
    EXPECT_LE(heading_max, 0.75 * kPi + 1e-12);
    EXPECT_LT(heading_min, -2.3);
}

TEST_F(Transport, WithoutAnActivePaneNothingIsBound)
{
    Super_express &v = add();
    const int32_t references = v.get_ref_count();
    view->active_pane = -1;
    mgr().set_ride_vehicle(intrusive_ptr<transport_vehicle>(&v), 0);
    for (const auto &slot : mgr().slots)
    {
        EXPECT_FALSE(slot.active);
        EXPECT_FALSE(slot.vehicle);
    }
    // The temporary pointer passed above is already destroyed, so any difference would be a
    // reference kept by the manager.
    EXPECT_EQ(v.get_ref_count(), references);
    EXPECT_EQ(view->panes[0].cam().camera_kind, 0);
    view->active_pane = 0;
}

// Adds a camera set by hand and a draw that reads the picture back. A test chooses the model
// folder and places the camera before draw(), and asks for pixels after it.
class TransportDraw : public Transport
{
protected:
    // A camera 25 m east of and 8 m above the track line at the distance along it, looking at
    // the track there.
    void place_camera(double along, double height = 8)
    {
        const std::vector<point_3<double>> &line = route().track_line1;
        const point_3<double> on = point_along(line, along);
        latlonalt at;
        g2bl(on, at);
        vector_3<double> up, east;
        bl2g(latlon(at.latitude, at.longitude), up);
        // The unit vector to the east at a longitude lies in the equatorial plane, whatever the
        // latitude.
        east = {-std::sin(at.longitude), std::cos(at.longitude), 0};
        // The sizes must match the 160 x 120 view started in SetUp and read back in draw().
        camera.viewport[2] = camera.window_rect[2] = 160;
        camera.viewport[3] = camera.window_rect[3] = 120;
        camera.aspect = 160.0 / 120.0;
        camera.frame_pose.fov = 50;
        camera.target = {on.x + up.x * 2, on.y + up.y * 2, on.z + up.z * 2};
        camera.eye = {on.x + east.x * 25 + up.x * height, on.y + east.y * 25 + up.y * height,
                      on.z + east.z * 25 + up.z * height};
        camera.up = up;
        camera.near_distance = 1;
        camera.far_distance = 3000;
        // Kept in step with the eye, so that the pose's height agrees with the point the picture
        // is drawn from.
        camera.frame_pose.radius = std::hypot(camera.eye.x, camera.eye.y, camera.eye.z);
    }

    // Straight above the track line at `along`, north up.
    void place_camera_above(double along, double height)
    {
        const point_3<double> on = point_along(route().track_line1, along);
        latlonalt at;
        g2bl(on, at);
        vector_3<double> up;
        bl2g(latlon(at.latitude, at.longitude), up);
        // Called for the viewport, aspect and clip distances; the target, eye, up vector and
        // radius are then replaced.
        place_camera(along);
        camera.target = on;
        camera.eye = {on.x + up.x * height, on.y + up.y * height, on.z + up.z * height};
        // Looking straight down, the radial up vector would be parallel to the line of sight and
        // leave the picture's turn undefined, so the local north vector takes its place.
        camera.up = {-std::sin(at.latitude) * std::cos(at.longitude), -std::sin(at.latitude) * std::sin(at.longitude),
                     std::cos(at.latitude)};
        camera.frame_pose.radius = std::hypot(camera.eye.x, camera.eye.y, camera.eye.z);
    }

    scene_test::image draw()
    {
        // Black marks untouched pixels; tests count it to tell whether anything was drawn.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera_setup(camera);
        draw_context dc(&view->resources, camera.target, false);
        dc.camera = &camera;
        view->transport->draw(dc, 0);
        // The effect must hand the context back with no state or material still applied.
        EXPECT_EQ(dc.applied_state, 0u);
        EXPECT_EQ(dc.applied_material, 0u);
        return scene_test::read_framebuffer(160, 120);
    }

    // The window pixel of a point.
    point2i pixel_of(const point_3<double> &p) const
    {
        const point_3<double> q = camera.world_to_viewport.transform(p);
        return {static_cast<int>(q.x), static_cast<int>(q.y)};
    }

    // The generated cars' ivory under the view's light.
    static constexpr scene_test::rgba kCarColour{150, 150, 147, 255};
    static int car_pixels(const scene_test::image &img) { return img.count(kCarColour, 4); }

    // Takes effect at the next draw that reads models; the missing folder makes those reads fail.
    void use_models(bool generated)
    {
        view->resources.landmarks.model_folder =
            generated ? wide(orva_test::build_path("ORVA_STAGE_DIR") + "/data/models") : pathname(L"/nonexistent");
    }

    camera_state camera;
};

TEST_F(TransportDraw, TheGeneratedCarsAppearAtTheTrain)
{
    Super_express &v = add();
    use_models(true);
    place_camera(400);
    const scene_test::image img = draw();
    scene_test::save_test_image(img);
    // One read for the head model and one for the middle model, shared by all sixteen cars.
    EXPECT_EQ(Super_express::model_reads(), 2u);
    ASSERT_TRUE(Super_express::head_model() && Super_express::head_model()->is_loaded());
    EXPECT_TRUE(Super_express::middle_model()->is_loaded());
    // The middle of the train, 2 m up the car body, is car-coloured.
    const train_car &c = v.cars[8];
    vector_3<double> up;
    bl2g(latlon(0, 0), up);
    // The centre divided by its distance from the earth's centre is the local upward direction.
    const vector_3<double> u{c.centre.x / std::hypot(c.centre.x, c.centre.y, c.centre.z),
                             c.centre.y / std::hypot(c.centre.x, c.centre.y, c.centre.z),
                             c.centre.z / std::hypot(c.centre.x, c.centre.y, c.centre.z)};
    const point2i p = pixel_of({c.centre.x + 2 * u.x, c.centre.y + 2 * u.y, c.centre.z + 2 * u.z});
    // Strictly above 0, since the cast to int also turns a point slightly outside the left or
    // bottom edge into 0.
    ASSERT_TRUE(p.x > 0 && p.x < 160 && p.y > 0 && p.y < 120) << p.x << " " << p.y;
    EXPECT_TRUE(img.near(p.x, p.y, kCarColour, 4))
        << int(img.at(p.x, p.y).r) << " " << int(img.at(p.x, p.y).g) << " " << int(img.at(p.x, p.y).b);
    EXPECT_GT(car_pixels(img), 160 * 3);

    // Loaded once: the next draw reads nothing.
    draw();
    EXPECT_EQ(Super_express::model_reads(), 2u);
}

TEST_F(TransportDraw, ShowZeroDrawsTheTrackWithoutCars)
{
    add();
    use_models(true);
    place_camera(400);
    mgr().set_show(0);
    const scene_test::image img = draw();
    scene_test::save_test_image(img);
    EXPECT_EQ(Super_express::model_reads(), 0u);
    EXPECT_LT(car_pixels(img), 40); // a few track texels come close
    EXPECT_GT(160 * 120 - img.count(scene_test::rgba{0, 0, 0, 255}, 0), 500); // the track bed
}

// Seen from above, the bed's rails are light lines along the track: a line of samples parallel
// to the track through a rail is light nearly all along, while a picture turned against its mesh
// crosses rails only now and then.
TEST_F(TransportDraw, TheBedsRailsRunAlongTheTrack)
{
    add();
    // Without this the train standing at 400 m would cover the rails.
    mgr().set_show(0);
    place_camera_above(400, 10);
    const scene_test::image img = draw();
    scene_test::save_test_image(img);
    const std::vector<point_3<double>> &line = route().track_line1;
    // Two points 3 m either side of the camera's spot give the track's direction on the screen.
    const point2i a = pixel_of(point_along(line, 397)), b = pixel_of(point_along(line, 403));
    const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
    // The ends are whole pixels, so a short span would make the direction too coarse.
    ASSERT_GT(length, 10);
    const double dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
    // The rails are lighter than the side wall (about 180 here) and the ballast.
    auto light = [](const scene_test::rgba &c) { return std::min({c.r, c.g, c.b}) > 192; };
    double best = 0;
    // k shifts the sample line sideways from the window's centre (80, 60) and t runs along it. For
    // a track straight up the screen, direction (0, 1), k = 20 samples column 60 over rows 10 to
    // 110.
    for (int k = -60; k <= 60; ++k)
    {
        int seen = 0, lit = 0;
        for (int t = -50; t <= 50; ++t)
        {
            const int x = int(std::lround(80 - dy * k + dx * t)), y = int(std::lround(60 + dx * k + dy * t));
            if (x < 0 || x >= 160 || y < 0 || y >= 120)
                continue;
            ++seen;
            lit += light(img.at(x, y));
        }
        // Lines with too few of their 101 samples inside the window are dropped, so a short
        // stretch cannot score high by chance and the division never meets zero.
        if (seen < 60)
            continue;
        best = std::max(best, double(lit) / seen);
    }
    // One line is enough: 91 lit samples of 101 pass, 90 do not.
    EXPECT_GT(best, 0.9);
}

TEST_F(TransportDraw, FarVehiclesAndHighEyesCauseNoModelWork)
{
    Super_express &v = add();
    use_models(true);
    v.distance = 2500;
    // Assigning the distance alone moves nothing; the cars' positions are worked out here.
    v.place_cars();
    place_camera(400);
    draw();
    // The train is about 2 km away, still within the camera's far distance of 3000 m, yet its
    // models are not read.
    EXPECT_EQ(Super_express::model_reads(), 0u);
    EXPECT_FALSE(Super_express::head_model());

    v.distance = 400;
    v.place_cars();
    place_camera(400, 150000);
    const scene_test::image high = draw();
    EXPECT_EQ(Super_express::model_reads(), 0u);
    // From 150 km up the track is not drawn either: all 19200 pixels keep the clear colour.
    EXPECT_EQ(high.count(scene_test::rgba{0, 0, 0, 255}, 0), 160 * 120);
}

TEST_F(TransportDraw, MissingModelFilesAreReadAgainAtTheNextDraw)
{
    add();
    use_models(false);
    place_camera(400);
    const scene_test::image first = draw();
    EXPECT_EQ(Super_express::model_reads(), 2u);
    // The model object exists after a failed read but stays unloaded, and that makes the next draw
    // try both files again: 2, 4, then 6 reads.
    EXPECT_FALSE(Super_express::head_model()->is_loaded());
    EXPECT_LT(car_pixels(first), 40);
    draw();
    EXPECT_EQ(Super_express::model_reads(), 4u);
    use_models(true);
    const scene_test::image third = draw();
    EXPECT_EQ(Super_express::model_reads(), 6u);
    EXPECT_GT(car_pixels(third), 160 * 3);
}

TEST_F(TransportDraw, TheLastVehicleGoneReleasesTheModels)
{
    add();
    use_models(true);
    place_camera(400);
    draw();
    ASSERT_TRUE(Super_express::head_model());
    // The list holds the only lasting reference to the vehicle, so clearing it destroys the
    // vehicle and with it the last user of the shared models.
    route().vehicles.clear();
    EXPECT_FALSE(Super_express::head_model());
    EXPECT_FALSE(Super_express::middle_model());
}
} // namespace

} // namespace transport_tests
