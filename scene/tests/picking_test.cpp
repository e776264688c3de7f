// Picking on a headless view over a cone of known heights: the ray through a window point against
// the drawn terrain, landmark models and vector features, the feature collection and its order,
// the ground under many rays and the bounding-box pre-test of placed models.
#include "model_fixture.h"
#include "standin_trace.h"
#include "test_tiles.h"
#include "vector_objects.h"
#include "view_frame_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/landmarks.h>
#include <orva/scene/picking.h>
#include <orva/scene/vector_tile.h>
#include <orva/scene/view_resources.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>

namespace picking_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
constexpr double kPeak = 5000;
constexpr double kBase = 0.2;
constexpr double kAltitude = 1000000;
// The root tile that holds the cone.
constexpr uint32_t kTileX = 5, kTileY = 2;
// The window point on the camera's axis: row 59 is the centre of the 120-row viewport.
const platform::POINT kCentre{80, 59};

// The cone's apex on a sample of the root tile's grid, so that the mesh has a vertex there.
latlon apex()
{
    const auto grid = make_dem(tile_rectangle(0, kTileX, kTileY), 9, 9, [](int, int) { return 0.0; },
                               datum_id(0, kTileX, kTileY));
    return grid_position(*grid, 4, 4);
}

double length_of(const point_3<double> &a, const point_3<double> &b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

class Picking : public scene_test::frame_fixture
{
protected:
    void SetUp() override
    {
        start();
        scene_test::install_test_tiles(scene_test::cone_height(apex(), kPeak, kBase));
        // The roots the view loaded at its start were flat: slot 46 loads the cone's.
        for (view_pane &p : view->panes)
            for (auto &level : p.level_maps)
                level.clear();
        ASSERT_TRUE(view->update_all_panes());
        look_down(kAltitude);
    }

    view_pane &pane() { return view->panes[0]; }
    // A landmark of a list at an earth-centred point, with a loaded 20 m cube as its model (in
    // the view's model cache under the name) and a radius that reaches the eye.
    void add_landmark(int list, const point_3<double> &p, int32_t pick_id)
    {
        latlonalt place;
        g2bl(p, place);
        landmark l;
        l.name = L"cube.gmo";
        l.pick_id = pick_id;
        l.latitude = place.latitude * 180 / kPi;
        l.longitude = place.longitude * 180 / kPi;
        const view_pane &p0 = pane();
        l.height = p0.selection.elevation_category == -1 ? 0 : place.altitude / p0.selection.height_scale;
        l.radius = 4 * kAltitude;
        l.date4 = systime(std::numeric_limits<int64_t>::max());
        view->landmarks[list].entries.push_back(l);
        glparts &model = view->resources.models[l.name].model;
        if (!model.is_loaded())
        {
            ASSERT_TRUE(model.load(scene_test::red_cube(20)));
        }
    }
    // Pane 0's camera straight above the apex, and one frame drawn.
    void look_down(double altitude)
    {
        camera_place place;
        place.latitude = apex().latitude;
        place.longitude = apex().longitude;
        place.angle_1 = kPi / 2;
        place.distance = altitude;
        ASSERT_TRUE(view->set_camera_pose(place, false, false, 0));
        paint();
    }
    terrain_tile &cone_tile()
    {
        intrusive_ptr<terrain_tile> t =
            detail::find_tile(pane().level_maps, pane().selection, 0, kTileX, kTileY, systime::current_time());
        EXPECT_TRUE(t);
        return *t;
    }
    // A vector tile of the objects over the cone tile's surface, added to the tile.
    intrusive_ptr<vector_tile> add_vectors(const std::vector<scene_test::object_spec> &objects, uint8_t variant)
    {
        terrain_tile &t = cone_tile();
        intrusive_ptr<vector_tile> v(
            new vector_tile(scene_test::write_tile(tile_rectangle(0, kTileX, kTileY), objects,
                                                   datum_id(0, kTileX, kTileY)),
                            t.elevation, variant),
            true);
        const intrusive_ptr<gllayer_impl> layer = scene_test::make_layer();
        std::thread([&] { v->build_with_layer(view->resources, layer); }).join();
        EXPECT_TRUE(v->built);
        t.vectors.push_back(v);
        return v;
    }
    // A pick of pane 0 with the given flags; the outputs start as markers.
    struct pick_result
    {
        bool hit;
        point_3<double> point{-1, -1, -1};
        pick_hit record;
        double distance = -1;
    };
    pick_result pick(const platform::POINT &w, int flags)
    {
        pick_result r;
        r.record.kind = -1;
        r.hit = pane().pick(w, r.point, &r.record, &r.distance, flags);
        return r;
    }
    latlon ground_of(const point_3<double> &p)
    {
        latlonalt g;
        g2bl(p, g);
        return latlon(g.latitude, g.longitude);
    }
};

TEST_F(Picking, CentrePickFindsTheConeAtItsMeshHeight)
{
    pick_request request;
    request.x = kCentre.x;
    request.y = kCentre.y;
    double distance = -1;
    pick_hit record;
    request.distance = &distance;
    request.record = &record;
    ASSERT_TRUE(view->pick(request));
    EXPECT_EQ(record.kind, 2);
    const detail::camera_state &s = pane().cam();
    EXPECT_NEAR(distance, length_of(request.hit, s.eye), 1e-6);

    // Under the target, to within a pixel's ground angle.
    latlonalt hit;
    g2bl(request.hit, hit);
    latlonalt target;
    g2bl(s.target, target);
    const double pixel = pane().ground_angle(1, 0);
    EXPECT_NEAR(hit.latitude, target.latitude, pixel);
    EXPECT_NEAR(hit.longitude, target.longitude, pixel);
    // The height of the drawn mesh there, which near the apex is the cone's height.
    const latlon at(hit.latitude, hit.longitude);
    const double mesh = detail::dem_surface_height(*cone_tile().elevation->dem, at, 0);
    EXPECT_NEAR(hit.altitude, mesh, 1.0);
    EXPECT_NEAR(hit.altitude, scene_test::cone_height(apex(), kPeak, kBase)(at), kPeak / kBase * pixel + 1);
    EXPECT_GT(hit.altitude, 0.9 * kPeak);
    // Slot 49 reads the same height; slot 47 reports the pane and that height.
    EXPECT_NEAR(view->terrain_height(at, 0), hit.altitude, 1.0);
    latlonalt any;
    int which = -1;
    ASSERT_TRUE(view->window_to_latlonalt_any(kCentre, &any, &which, false));
    EXPECT_EQ(which, 0);
    EXPECT_NEAR(any.latitude, hit.latitude, 1e-9);
    EXPECT_NEAR(any.altitude, view->terrain_height(latlon(any.latitude, any.longitude), 0), 1e-9);
}

TEST_F(Picking, SkyFlagsAndDrawnOnly)
{
    // From far away the corners look past the globe.
    look_down(20000000);
    pick_result sky = pick({0, 0}, 0);
    EXPECT_FALSE(sky.hit);
    EXPECT_EQ(sky.distance, -1) << "the outputs stay as they were";
    EXPECT_EQ(sky.record.kind, -1);
    pick_request request;
    request.x = 0;
    request.y = 0;
    EXPECT_FALSE(view->pick(request));
    latlonalt any;
    EXPECT_FALSE(view->window_to_latlonalt_any({0, 0}, &any, nullptr, true));

    look_down(kAltitude);
    // Bit 1: a pure terrain hit answers false, the point filled all the same.
    pick_result rejected = pick(kCentre, 2);
    EXPECT_FALSE(rejected.hit);
    EXPECT_GT(rejected.distance, 0);
    EXPECT_NEAR(length_of(rejected.point, point_3<double>{0, 0, 0}), kR + kPeak, 100);

    // Flags 6: landmarks only. Without the landmark option the lists are not asked; with it both
    // are (a landmark of each list on the ray, 100 m and 200 m above the ground).
    {
        const pick_result ground = pick(kCentre, 1);
        ASSERT_TRUE(ground.hit);
        const point_3<double> eye = pane().cam().eye;
        const double d = length_of(ground.point, eye);
        const auto above = [&](double m) {
            const double t = (d - m) / d;
            return point_3<double>{eye.x + t * (ground.point.x - eye.x), eye.y + t * (ground.point.y - eye.y),
                                   eye.z + t * (ground.point.z - eye.z)};
        };
        add_landmark(0, above(100), 10);
        EXPECT_FALSE(pick(kCentre, 6).hit);
        view->resources.options.flags |= 1;
        EXPECT_EQ(pick(kCentre, 6).record.landmark, 10u);
        add_landmark(1, above(200), 11);
        EXPECT_EQ(pick(kCentre, 6).record.landmark, 11u) << "the late list's landmark is nearer";
        EXPECT_EQ(pick(kCentre, 0).record.kind, 4);
        EXPECT_EQ(pick(kCentre, 1 | 4).record.kind, 2) << "bit 0 skips the landmarks";
        view->landmarks[0].reset();
        view->landmarks[1].reset();
        view->resources.options.flags &= ~1u;
    }

    // Bit 3: only surfaces drawn in the last frame.
    terrain_tile &t = cone_tile();
    t.elevation->drawn = false;
    EXPECT_FALSE(pick(kCentre, 8 | 1).hit);
    t.elevation->drawn = true;
    EXPECT_TRUE(pick(kCentre, 8 | 1).hit);
    // A tile not drawn in this frame is not tested at all.
    t.last_drawn = systime(int64_t(pane().frame_time) - 1);
    EXPECT_FALSE(pick(kCentre, 1).hit);
}

TEST_F(Picking, LandmarkModelOnTheRayIsReportedByItsPickId)
{
    const pick_result ground = pick(kCentre, 1);
    ASSERT_TRUE(ground.hit);
    const point_3<double> eye = pane().cam().eye;
    const double d = length_of(ground.point, eye);
    // A 20 m cube 100 m above the ground, on the ray.
    const double t = (d - 100) / d;
    add_landmark(1, point_3<double>{eye.x + t * (ground.point.x - eye.x), eye.y + t * (ground.point.y - eye.y),
                                    eye.z + t * (ground.point.z - eye.z)},
                 4711);
    view->resources.options.flags |= 1;

    const pick_result r = pick(kCentre, 0);
    ASSERT_TRUE(r.hit);
    EXPECT_EQ(r.record.kind, 4);
    EXPECT_EQ(r.record.landmark, 4711u);
    // One of the cube's faces, whichever the culling keeps.
    EXPECT_NEAR(r.distance, d - 100, 10 * std::sqrt(3.0));
    point_3<double> hit;
    ASSERT_TRUE(pane().landmark_ray_hit(eye, vector_3<double>{ground.point.x - eye.x, ground.point.y - eye.y,
                                                                ground.point.z - eye.z},
                                        hit));
    EXPECT_NEAR(length_of(hit, r.point), 0, 1e-6);
    // Flags 6 test the landmarks alone, and still find it.
    EXPECT_EQ(pick(kCentre, 6).record.kind, 4);
    view->resources.options.flags &= ~1u;
    EXPECT_EQ(pick(kCentre, 0).record.kind, 2);
}

TEST_F(Picking, FeaturesNearATerrainHitAndBuildingsOnTheRay)
{
    const pick_result ground = pick(kCentre, 0);
    ASSERT_TRUE(ground.hit);
    ASSERT_EQ(ground.record.kind, 2);
    const latlon g = ground_of(ground.point);
    const double radius = pane().ground_angle(4, 0);

    // A line passing at half the feature radius, and one at twice it.
    auto line = [&](double offset, uint32_t serial) {
        scene_test::object_spec o;
        const std::vector<latlon> p = {latlon(g.latitude + offset, g.longitude - 0.05),
                                       latlon(g.latitude + offset, g.longitude + 0.05)};
        o.data = scene_test::points(p);
        o.bounds = scene_test::bounds_of(p);
        o.id = {7, 8, 1, serial};
        return o;
    };
    add_vectors({line(2 * radius, 1)}, 1);
    EXPECT_EQ(pick(kCentre, 0).record.kind, 2) << "too far from the line";
    add_vectors({line(radius / 2, 2)}, 1);
    const pick_result near = pick(kCentre, 0);
    ASSERT_TRUE(near.hit);
    EXPECT_EQ(near.record.kind, 3);
    EXPECT_EQ(near.record.feature.type, 1);
    EXPECT_EQ(near.record.feature.id[3], 2u);
    EXPECT_EQ(near.record.feature.id[0], 7u);
    EXPECT_GT(near.record.feature.distance, 0);
    EXPECT_LE(near.record.feature.distance, radius);
    // The terrain point and distance.
    EXPECT_NEAR(length_of(near.point, ground.point), 0, 1e-6);
    EXPECT_EQ(near.distance, ground.distance);
    // Bit 2 leaves the features out.
    EXPECT_EQ(pick(kCentre, 4).record.kind, 2);

    // Slot 51 collects them, emptying the caller's list first.
    std::vector<feature_entry> entries(3);
    feature_query query;
    query.x = kCentre.x;
    query.y = kCentre.y;
    query.entries = &entries;
    ASSERT_TRUE(view->pick_all(query));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id[3], 2u);
    query.layer_filter = 5;
    EXPECT_FALSE(view->pick_all(query));
    EXPECT_TRUE(entries.empty());

    // An extruded building stands above the ground under a window point: the ray hits its roof,
    // and the record comes from the tile's object table. Buildings rise only from deep tiles: its
    // vector tile lies over the level-13 tile where the ray passes the roof's altitude. The point
    // is off the centre, away from the lines.
    const platform::POINT off{90, 71};
    const pick_result bare = pick(off, 0);
    ASSERT_EQ(bare.record.kind, 2);
    const point_3<double> eye = pane().cam().eye;
    const vector_3<double> ray =
        vector_3<double>{bare.point.x - eye.x, bare.point.y - eye.y, bare.point.z - eye.z}.normalized();
    // Where the ray is at an altitude above the sphere.
    auto at_altitude = [&](double h) {
        const double b2 = eye.x * ray.x + eye.y * ray.y + eye.z * ray.z;
        const double c2 = eye.x * eye.x + eye.y * eye.y + eye.z * eye.z - (kR + h) * (kR + h);
        const double t = -b2 - std::sqrt(b2 * b2 - c2);
        return ground_of({eye.x + t * ray.x, eye.y + t * ray.y, eye.z + t * ray.z});
    };
    const auto cone = scene_test::cone_height(apex(), kPeak, kBase);
    const uint32_t level = 13, columns = 10u << level, rows = 5u << level;
    intrusive_ptr<vector_tile> buildings;
    double roof_altitude = cone(ground_of(bare.point)) + 300;
    for (int pass = 0; pass < 2; ++pass)
    {
        const latlon g3 = at_altitude(roof_altitude);
        const uint32_t bx = uint32_t((g3.longitude + kPi) / (2 * kPi) * columns);
        const uint32_t by = uint32_t((kPi / 2 - g3.latitude) / kPi * rows);
        const latlon_range deep = tile_rectangle(level, bx, by);
        const intrusive_ptr<surface_elevation> deep_ground = make_surface(make_dem(
            deep, 9, 9,
            [&](int row, int column) {
                return cone(latlon(deep.south + (row - 1) * (deep.north - deep.south) / 6,
                                   deep.west + (column - 1) * (deep.east - deep.west) / 6));
            },
            datum_id(level, bx, by)));
        scene_test::object_spec b = scene_test::footprint(
            300, 0,
            {latlon(g3.latitude - 0.001, g3.longitude - 0.001), latlon(g3.latitude - 0.001, g3.longitude + 0.001),
             latlon(g3.latitude + 0.001, g3.longitude + 0.001), latlon(g3.latitude + 0.001, g3.longitude - 0.001)});
        b.id = {3, 4, 1, 9};
        buildings = intrusive_ptr<vector_tile>(
            new vector_tile(scene_test::write_tile(deep, {b}, datum_id(level, bx, by)), deep_ground, 2), true);
        const intrusive_ptr<gllayer_impl> layer = scene_test::make_layer();
        std::thread([&] { buildings->build_with_layer(view->resources, layer); }).join();
        ASSERT_TRUE(buildings->buildings);
        ASSERT_GT(buildings->buildings->vertex_count(), 0u);
        // The roof's altitude as built, for the second pass.
        const auto &bb = *buildings->buildings;
        const auto *v = reinterpret_cast<const detail::vertex_ntf *>(bb.vertex_store.data());
        latlonalt r;
        g2bl({bb.origin.x + v[0].position[0], bb.origin.y + v[0].position[1], bb.origin.z + v[0].position[2]}, r);
        roof_altitude = r.altitude;
    }
    // Under back-face culling the face test keeps the faces turned away from the ray's origin, so
    // a roof seen from above is tested two-sided here.
    static detail::render_state two_sided{detail::uncounted};
    two_sided.disable_bits = detail::kCapCullFace;
    buildings->buildings->state = &two_sided;
    cone_tile().vectors.push_back(buildings);
    const pick_result roof = pick(off, 0);
    ASSERT_TRUE(roof.hit);
    EXPECT_EQ(roof.record.kind, 3);
    EXPECT_EQ(roof.record.feature.type, 4);
    EXPECT_EQ(roof.record.feature.distance, 0);
    EXPECT_EQ(roof.record.feature.id[3], 9u);
    EXPECT_EQ(roof.record.feature.category, buildings->category());
    EXPECT_EQ(roof.record.feature.level, buildings->level());
    const latlon roof_point = ground_of(roof.point);
    EXPECT_NEAR(length_of(roof.point, {0, 0, 0}) - kR, roof_altitude, 1.0);
    EXPECT_NEAR(roof_point.latitude, at_altitude(roof_altitude).latitude, 1e-9);
}

TEST_F(Picking, GroundUnderManyRaysAndFromOutside)
{
    const detail::camera_state &s = pane().cam();
    const point_3<double> eye = s.eye;
    const vector_3<double> down{s.target.x - eye.x, s.target.y - eye.y, s.target.z - eye.z};
    const vector_3<double> up{-down.x, -down.y, -down.z};
    const vector_3<double> tilted{down.x + 0.05 * kR, down.y, down.z};
    const vector_3<double> rays[3] = {down, tilted, up};
    point_3<double> points[3] = {};
    char hits[3] = {7, 7, 7};
    ASSERT_TRUE(view->terrain_points(eye, rays, points, hits, 3, 0));
    EXPECT_EQ(hits[0], 1);
    EXPECT_EQ(hits[1], 1);
    EXPECT_EQ(hits[2], 0) << "into the sky";
    EXPECT_NEAR(length_of(points[0], {0, 0, 0}), kR + kPeak, 100);
    EXPECT_FALSE(view->terrain_points(eye, rays, points, hits, 3, 7)) << "no such pane";
    EXPECT_EQ(hits[0], 0) << "the flags are cleared first";

    // Slot 121 from a point outside the globe, with a direction of any length, hits the same
    // ground as the pick.
    const pick_result ground = pick(kCentre, 1);
    point_3<double> hit;
    ASSERT_TRUE(view->intersect(eye, vector_3<double>{down.x * 3, down.y * 3, down.z * 3}, &hit, 0));
    EXPECT_NEAR(length_of(hit, points[0]), 0, 1e-6);
    EXPECT_NEAR(length_of(hit, ground.point), 0, 1.0);
    EXPECT_FALSE(view->intersect(eye, up, &hit, 0));
}

TEST_F(Picking, BoxPretestNeverCountsAndRestoresOnThrow)
{
    const point_3<double> eye = pane().cam().eye;
    const vector_3<double> down = vector_3<double>{-eye.x, -eye.y, -eye.z}.normalized();
    detail::intersection_context c(eye, down, &view->resources.default_state, {0, 0, 0}, 1e-6);
    c.nearest = 5e6;
    c.kind = 2;
    c.hit_kind = 2;
    c.hit_object = &c;
    c.hit_index = 17;
    // A box around the ray, 100 km ahead.
    point_3<double> box[8];
    const double ahead = 100000;
    const point_3<double> m{eye.x + down.x * ahead, eye.y + down.y * ahead, eye.z + down.z * ahead};
    for (int i = 0; i < 8; ++i)
        box[i] = {m.x + ((i & 1) ^ ((i >> 1) & 1) ? 50 : -50), m.y + ((i >> 1) & 1 ? 50 : -50),
                  m.z + (i >= 4 ? 50 : -50)};
    auto unchanged = [&] {
        EXPECT_EQ(c.nearest, 5e6);
        EXPECT_EQ(c.kind, 2);
        EXPECT_EQ(c.hit_kind, 2);
        EXPECT_EQ(c.hit_object, &c);
        EXPECT_EQ(c.hit_index, 17u);
    };
    int parts = 0;
    detail::bounding_box_pretest(c, box, [&] {
        ++parts;
        EXPECT_EQ(c.kind, 2) << "the parts run with the restored kind";
    });
    EXPECT_EQ(parts, 1) << "the box is on the ray";
    unchanged();
    // The parts hit something, then throw: the guard puts everything back.
    EXPECT_THROW(detail::bounding_box_pretest(c, box,
                                              [&] {
                                                  c.nearest = 1;
                                                  c.hit_kind = 4;
                                                  throw std::runtime_error("parts failed");
                                              }),
                 std::runtime_error);
    unchanged();
    // A box beside the ray: the parts are not tested.
    for (point_3<double> &p : box)
        p.x += 1000;
    detail::bounding_box_pretest(c, box, [&] { ++parts; });
    EXPECT_EQ(parts, 1);
    unchanged();

    // A model whose box the ray crosses between its two parts (a solid cube and a cube of lines
    // above it, never hit): nothing changes.
    scene_test::mw::model data;
    data.blocks.push_back(scene_test::cube(1, 0, 0));
    data.blocks.push_back(scene_test::cube(1, 3, 0, detail::mode_lines));
    data.parts.push_back(scene_test::red_part());
    intrusive_ptr<glparts_impl> model(new glparts_impl, true);
    ASSERT_TRUE(model->load(scene_test::mw::write(data)));
    model->position = {m.x, m.y, m.z};
    detail::intersection_context through({m.x + 0.1, m.y + 0.1, m.z + 1.5}, {1, 0, 0},
                                         &view->resources.default_state, {0, 0, 0}, 1e-6);
    through.kind = 4;
    model->hittest(through);
    EXPECT_EQ(through.nearest, DBL_MAX);
    EXPECT_EQ(through.hit_kind, 0);
    EXPECT_EQ(through.hit_object, nullptr);
    EXPECT_EQ(through.kind, 4);
    EXPECT_EQ(through.ray_origin.z, m.z + 1.5) << "the ray is put back";
}

TEST(FeatureOrder, NamesFirstThenByDistanceNegativeLast)
{
    using E = detail::vector_feature_entry;
    auto e = [](uint16_t type, double distance, uint32_t serial) {
        E x;
        x.type = type;
        x.distance = distance;
        x.id.serial = serial;
        return x;
    };
    struct row
    {
        std::vector<E> in;
        std::vector<uint32_t> serials;
    };
    const row rows[] = {
        {{e(1, 0.1, 1), e(6, 0.5, 2)}, {2, 1}},
        {{e(1, 0.3, 1), e(2, 0.1, 2), e(3, 0.2, 3)}, {2, 3, 1}},
        {{e(3, -1, 1), e(1, 0.2, 2), e(8, -1, 3), e(4, -1, 4), e(6, -1, 5)}, {3, 5, 2, 1, 4}},
        {{e(1, 0.2, 1), e(1, 0.2, 2), e(1, 0.1, 3)}, {3, 1, 2}},
        {{e(1, std::nan(""), 1), e(1, 0, 2)}, {2, 1}},
        {{}, {}},
    };
    for (const row &r : rows)
    {
        std::vector<E> v = r.in;
        detail::sort_features(v);
        std::vector<uint32_t> got;
        for (const E &x : v)
            got.push_back(x.id.serial);
        EXPECT_EQ(got, r.serials);
    }
    // Many entries with negative distances (past the insertion-sort size) sort soundly.
    std::mt19937 rng(85);
    std::vector<E> many;
    for (uint32_t i = 0; i < 500; ++i)
        many.push_back(e(uint16_t(1 + rng() % 8), rng() % 3 == 0 ? -1.0 : double(rng() % 50), i));
    detail::sort_features(many);
    ASSERT_EQ(many.size(), 500u);
    auto group = [](const E &x) { return x.type == 6 || x.type == 8 ? 0 : x.distance >= 0 ? 1 : 2; };
    for (size_t i = 1; i < many.size(); ++i)
    {
        const E &a = many[i - 1], &b = many[i];
        ASSERT_LE(group(a), group(b)) << i;
        if (group(a) == group(b) && group(a) == 1)
        {
            ASSERT_LE(a.distance, b.distance) << i;
        }
        if (group(a) == group(b) && (group(a) != 1 || a.distance == b.distance))
        {
            ASSERT_LT(a.id.serial, b.id.serial) << "equal keys keep their order";
        }
    }
}
} // namespace

} // namespace picking_tests
