// The meshed surfaces on the processor: the bowl mesh, the radii and the bounding hexahedron, eye
// distance and the near-plane estimate, the mesh layout of the four builders, the modes with their
// heights, colours and lit normals.
#include "gl_test_kit.h"
#include "terrain_fixture.h"

#include <orva/geodata/legend_value.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace terrain_mesh_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
using detail::base_primitive_buffer_impl;

double len(const point_3<double> &p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// Vertex i of the mesh in world metres (the buffer origin added).
point_3<double> vertex_world(const base_primitive_buffer_impl &b, uint32_t i)
{
    // A record begins with three floats, the position relative to the buffer origin. The origin is
    // added after reading, so the sum is not cut down to float precision at globe-sized
    // coordinates.
    const float *f = reinterpret_cast<const float *>(b.vertex_store.cdata() + size_t(i) * b.layout().record_size);
    return {b.origin.x + f[0], b.origin.y + f[1], b.origin.z + f[2]};
}

// The offset counts bytes from the start of the record, not floats. The pointer leads into the
// vertex store itself, so it must not outlive the buffer.
const float *attribute(const base_primitive_buffer_impl &b, uint32_t i, int32_t offset)
{
    return reinterpret_cast<const float *>(b.vertex_store.cdata() + size_t(i) * b.layout().record_size + offset);
}

// Four bytes in the order r, g, b, a, as same() reads them. The layout must have a colour field,
// so callers ask for it in modes 3, 4 and 5.
const uint8_t *colour_of(const base_primitive_buffer_impl &b, uint32_t i)
{
    return reinterpret_cast<const uint8_t *>(b.vertex_store.cdata() + size_t(i) * b.layout().record_size +
                                             b.layout().color);
}

// The groups of the index store: (mode, indices).
std::vector<std::pair<uint32_t, std::vector<uint32_t>>> groups_of(const base_primitive_buffer_impl &b)
{
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> out;
    const uint32_t *w = reinterpret_cast<const uint32_t *>(b.index_store.cdata());
    const uint32_t n = b.word_count();
    // Each group has four header words: the mode, the index count and two that are skipped here.
    // The indices follow directly. A 5 x 5 grid gives 4 + 6, 4 + 6 and 4 + 24 words, 48 in all,
    // and the loop ends exactly at word_count().
    for (uint32_t at = 0; at + 4 <= n;)
    {
        const uint32_t count = w[at + 1];
        out.push_back({w[at], std::vector<uint32_t>(w + at + 4, w + at + 4 + count)});
        at += 4 + count;
    }
    return out;
}

point_3<double> terrain_mid(const point_3<double> &a, const point_3<double> &b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// Counts its queries; never asked for a refused grid.
struct color_source_stub final : get_elevation_color_interface
{
    // The values handed back play no part in the result. The count of calls shows whether a
    // builder got as far as asking for a colour.
    double query(int32_t, int32_t, color_4<unsigned char> &c) override
    {
        ++queries;
        c = {0, 0, 0, 255};
        return 0;
    }
    int queries = 0;
};

// Height over the sphere of radius kR, not over the terrain, so points below the sphere come out
// negative.
double altitude(const point_3<double> &p)
{
    return len(p) - kR;
}

// A camera state with the eye at a position and a view direction.
void place_eye(detail::camera_state &s, const latlon &p, double height, const vector_3<double> &direction)
{
    // The pose and the eye point describe the same place in two forms and are written together, so
    // a state reused from case to case never mixes two positions. The pose radius is measured from
    // the globe centre, hence kR + height.
    s.frame_pose.position = p;
    s.frame_pose.radius = kR + height;
    s.eye = world(p.latitude, p.longitude, height);
    s.view_direction = direction;
    s.frustum.count = 0;
}

vector_3<double> down_at(const latlon &p)
{
    // A height of 1 - kR puts the point one metre from the globe centre, so its coordinates are
    // the unit vector of that direction. Negated, it points straight down. The same trick gives
    // the unit directions in the tests below.
    const point_3<double> u = world(p.latitude, p.longitude, -kR + 1);
    return {-u.x, -u.y, -u.z};
}
} // namespace

TEST(BowlMesh, AltitudesMeshAndRecords)
{
    // The expected values fit -2000 m x (9 - level) below level 9 and a constant -1000 m from
    // there on: level 0 gives -18000, level 8 gives -2000, and levels 9 and 12 both give -1000.
    for (const auto &[level, expected] : {std::pair<uint32_t, int32_t>{0, -18000}, {8, -2000}, {9, -1000}, {12, -1000}})
        EXPECT_EQ(bowel_mesh::altitude_of(level), expected) << level;

    // Declared before the bowl and so destroyed after it, because the mesh refers to the material
    // and the state held in here.
    detail::view_resources resources;
    intrusive_ptr<bowel_mesh> bowl(new bowel_mesh);
    bowl->build(9, 3000, 700, resources);
    ASSERT_TRUE(bowl->built);
    const latlon_range r = tile_rectangle(9, 3000, 700);
    EXPECT_DOUBLE_EQ(bowl->west, r.west);
    EXPECT_DOUBLE_EQ(bowl->north, r.north);
    EXPECT_EQ(bowl->min_elevation, -1000);
    // A bowl has one altitude everywhere, so the arguments are arbitrary. Neither the grid cell,
    // the position nor the last number may change the answer.
    EXPECT_EQ(bowl->grid_height(3, 4), -1000.0);
    EXPECT_EQ(bowl->ground_height(latlon(0, 0), 7), -1000.0);
    const base_primitive_buffer_impl &mesh = *bowl->mesh;
    EXPECT_EQ(mesh.layout().record_size, 32u);
    EXPECT_EQ(mesh.material.get(), &resources.bowl_material);
    EXPECT_EQ(mesh.state.get(), &resources.bowl_state);
    // 6 x 6 surface vertices come first, then 6 skirt vertices for each of the four edges. The two
    // loops below rely on that order: the surface at -1000 m, and the skirt 100 m lower.
    ASSERT_EQ(mesh.vertex_count(), 36u + 24u);
    for (uint32_t i = 0; i < 36; ++i)
        EXPECT_NEAR(altitude(vertex_world(mesh, i)), -1000, 0.01) << i;
    for (uint32_t i = 36; i < 60; ++i)
        EXPECT_NEAR(altitude(vertex_world(mesh, i)), -1100, 0.01) << i;
}

// The pick pre-tests take an intersection context, which reads culling from a current context.
class SurfaceBounds : public scene_test::gl_test
{
protected:
    bool contains(const meshed_surface_impl &s, const point_3<double> &p)
    {
        // Every point is tested with the same fixed direction, so results within a test differ
        // through the point and the surface alone.
        detail::intersection_context c(p, {0, 0, 1}, &resources.default_state, {0, 0, 0}, 0);
        return detail::surface_contains_point(s, c);
    }
    bool hits(const meshed_surface_impl &s, const point_3<double> &p, const vector_3<double> &d)
    {
        detail::intersection_context c(p, d, &resources.default_state, {0, 0, 0}, 0);
        return detail::surface_ray_hits_box(s, c);
    }
    // A member of the fixture, so it outlives the surfaces built inside the test bodies.
    detail::view_resources resources;
};

TEST_F(SurfaceBounds, EveryVertexInsideTheHexahedron)
{
    // The fixed seed repeats the same sequence on each run, so a failing height field can be
    // produced again with the same standard library.
    std::mt19937 random(86);
    std::uniform_real_distribution<double> h(-40, 3000);
    for (uint32_t level : {0u, 6u, 14u})
    {
        // Level 0 gives tile (8, 1), level 6 gives (323, 127) and level 14 gives (81923, 32767),
        // which covers very large and very small tiles with one formula.
        const uint32_t x = (5u << level) + 3, y = (2u << level) - 1;
        // The heights are drawn before the grid is made, so the callback is a pure function of row
        // and column, however often and in whatever order it is called.
        std::vector<double> heights(33 * 33);
        for (double &v : heights)
            v = std::round(h(random));
        auto dem = make_dem(tile_rectangle(level, x, y), 33, 33,
                            [&](int r, int c) { return heights[size_t(r) * 33 + c]; }, datum_id(level, x, y));
        ASSERT_TRUE(dem);
        auto s = make_surface(dem, 1);
        ASSERT_TRUE(s->build(resources));
        // The surface points in double (the stored floats are rounded relative to the tile centre),
        // a micrometre towards the box's centre: the corner samples lie on the side faces, where
        // the plane values come out at +-1e-10 m.
        const point_3<double> centre = terrain_mid(s->corners[0], s->corners[5]);
        // Samples 1 to 31 are the ones that become surface vertices. The outer ring, 0 and 32, is
        // not part of the mesh surface and need not lie in the box.
        int outside = 0;
        for (int r = 1; r <= 31; ++r)
            for (int c = 1; c <= 31; ++c)
            {
                const latlon p = grid_position(*dem, r, c);
                const point_3<double> q = world(p.latitude, p.longitude, dem->elevation(c, r));
                const double l = std::hypot(centre.x - q.x, centre.y - q.y, centre.z - q.z);
                const double f = 1e-6 / l;
                outside += contains(*s, {q.x + (centre.x - q.x) * f, q.y + (centre.y - q.y) * f,
                                         q.z + (centre.z - q.z) * f})
                               ? 0
                               : 1;
            }
        EXPECT_EQ(outside, 0) << "level " << level;
        EXPECT_TRUE(contains(*s, centre)) << level;
        // The globe centre lies beneath the lower corners, so it shows that the box is closed at
        // the bottom as well.
        EXPECT_FALSE(contains(*s, {0, 0, 0})) << level;

        // Corner order: the lower corner of each pair lies below the upper, and corner 2k nearest
        // the direction of tile corner k.
        const latlon_range r = tile_rectangle(level, x, y);
        const latlon dirs[4] = {{r.south, r.west}, {r.north, r.west}, {r.north, r.east}, {r.south, r.east}};
        // Corners come in pairs: 2k is the lower and 2k + 1 the upper one for tile corner k,
        // running south-west, north-west, north-east, south-east. Corners 0 and 5, averaged above,
        // are therefore the lower south-west and the upper north-east, the ends of a diagonal
        // through the box.
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_LT(len(s->corners[2 * k]), len(s->corners[2 * k + 1])) << level;
            const point_3<double> d = world(dirs[k].latitude, dirs[k].longitude, 1 - kR);
            EXPECT_NEAR(s->corner_directions[k].x, d.x, 1e-12);
            EXPECT_NEAR(s->corner_directions[k].z, d.z, 1e-12);
            int nearest = -1;
            double best = DBL_MAX;
            for (int j = 0; j < 8; j += 2)
            {
                const point_3<double> &c = s->corners[j];
                const double l = len(c);
                // Both vectors have length one here, so the comparison depends on direction alone
                // and the distance of the corner from the globe centre drops out. This needs lower
                // corners that are not at the centre itself.
                const double dd = std::hypot(c.x / l - d.x, c.y / l - d.y, c.z / l - d.z);
                if (dd < best)
                    best = dd, nearest = j;
            }
            EXPECT_EQ(nearest, 2 * k) << level;
        }

        // Rays: straight down from above the centre enters through the top; up from the globe
        // centre crosses the bottom face (untested) and leaves through the top.
        const latlon c((r.south + r.north) / 2, (r.west + r.east) / 2);
        const vector_3<double> down = down_at(c);
        EXPECT_TRUE(hits(*s, world(c.latitude, c.longitude, 50000), down)) << level;
        EXPECT_FALSE(hits(*s, {0, 0, 0}, {-down.x, -down.y, -down.z})) << level;
        // The same starting point as the first ray, but turned upwards: the box lies wholly behind
        // it and must not count as hit.
        EXPECT_FALSE(hits(*s, world(c.latitude, c.longitude, 50000), {-down.x, -down.y, -down.z})) << level;
    }
}

TEST_F(SurfaceBounds, LowerBoundIsZeroBelowAHundredMetres)
{
    auto dem = make_dem(5, 5, [](int, int) { return 0.0; });
    auto s = make_surface(dem);
    // The radii are set by hand and build_bounds is called without build, so it works from exactly
    // these values. The lower corners lie 100 m under the inner radius, and 99 - 100 would be
    // negative, so they are expected at the globe centre. The upper corners are expected about 100
    // m outside the outer radius.
    s->inner_radius = 99;
    s->outer_radius = 6370000;
    ASSERT_TRUE(s->build_bounds());
    for (int k = 0; k < 8; k += 2)
        EXPECT_EQ(len(s->corners[k]), 0.0) << k;
    EXPECT_NEAR(len(s->corners[1]), 6370100, 1000);
}

TEST(SurfaceRadii, TangentAndCornerPlanes)
{
    // A constant-altitude tile: outer radius is where the tangent plane at the sphere meets the
    // south-west corner's ray, R / cos(angle from the centre); inner the same for the plane
    // through the south-east corner at the altitude.
    intrusive_ptr<bowel_mesh> b(new bowel_mesh);
    const latlon_range r = tile_rectangle(6, 400, 100);
    // The arguments run east, west, north, south and then the altitude, which is easy to mistake
    // for another order since all of them are plain numbers.
    b->set_range(r.east, r.west, r.north, r.south, -2000);
    const point_3<double> c = world((r.north + r.south) / 2, (r.east + r.west) / 2, 1 - kR);
    const point_3<double> sw = world(r.south, r.west, 1 - kR), se = world(r.south, r.east, 1 - kR);
    // All three directions have length one, so the dot products are the cosines of the angles from
    // the tile centre to the two southern corners.
    const double cos_sw = c.x * sw.x + c.y * sw.y + c.z * sw.z, cos_se = c.x * se.x + c.y * se.y + c.z * se.z;
    EXPECT_EQ(b->outer_radius, uint32_t(kR / cos_sw));
    // The plane through the south-east corner lies (kR - 2000) x cos_se from the globe centre, and
    // dividing by cos_sw measures it along the south-west ray. Both radii are cut to whole metres,
    // not rounded.
    EXPECT_EQ(b->inner_radius, uint32_t((kR - 2000) * cos_se / cos_sw));
    // The maximum is 0 although the tile lies at -2000 m, in step with the outer radius, which is
    // taken at the sphere.
    EXPECT_EQ(b->max_elevation, 0);
    EXPECT_EQ(b->min_elevation, -2000);
}

TEST(SurfaceEyeDistance, OverTheTileAndOutside)
{
    // Level 6 has 640 columns of 2 pi / 640 each, so column 639 ends at longitude pi.
    const uint32_t columns = 10u << 6;
    detail::view_resources resources; // outlives the mesh, whose buffers hold its states
    intrusive_ptr<bowel_mesh> b(new bowel_mesh);
    b->build(6, columns - 1, 100, resources); // east edge at pi
    const latlon_range r = tile_rectangle(6, columns - 1, 100);
    const double mid_lat = (r.south + r.north) / 2, mid_lon = (r.west + r.east) / 2;
    const double over = 5000 - (-6000.0); // 5000 m above the sphere, ground at the bowl's -6000 m
    // Eyes exactly on an edge count as over the tile, so the distance is the plain height 5000 +
    // 6000 = 11000 m. The last case gives the east edge as -pi instead of pi and must be
    // recognised as the same meridian.
    struct over_case
    {
        const char *name;
        latlon eye;
    } cases[] = {{"west meridian", {mid_lat, r.west}},
                 {"east meridian", {mid_lat, r.east}},
                 {"north parallel", {r.north, mid_lon}},
                 {"south parallel", {r.south, mid_lon}},
                 {"longitude -pi", {mid_lat, -kPi}}};
    detail::camera_state s;
    for (const over_case &c : cases)
    {
        place_eye(s, c.eye, 5000, down_at(c.eye));
        EXPECT_DOUBLE_EQ(b->eye_distance(s), over) << c.name;
    }

    // Outside: the distance to the centre at the bowl's altitude over cos(min(theta, pi/4)).
    const latlon away(mid_lat + 0.2, mid_lon - 0.1);
    const point_3<double> m = world(mid_lat, mid_lon, -6000);
    const point_3<double> c = world(mid_lat, mid_lon, 1 - kR);
    const point_3<double> eye = world(away.latitude, away.longitude, 20000);
    const double distance = std::hypot(eye.x - m.x, eye.y - m.y, eye.z - m.z);
    // A unit vector perpendicular to the centre direction.
    const vector_3<double> side = vector_3<double>{-c.y, c.x, 0}.normalized();
    // The angle is measured to the line through the centre, not to its direction, so 30 and 150
    // degrees give the same factor 1 / cos 30 = 1.155. Sideways is held at 45 degrees, giving the
    // square root of 2, where 1 / cos 90 would have no bound.
    struct outside_case
    {
        const char *name;
        double theta; // angle between the view direction and the centre direction
        double factor;
    } outside[] = {{"towards the centre", kPi, 1.0},
                   {"along it", 0, 1.0},
                   {"30 degrees off", kPi / 6, 1 / std::cos(kPi / 6)},
                   {"150 degrees off", 5 * kPi / 6, 1 / std::cos(kPi / 6)},
                   {"sideways", kPi / 2, std::sqrt(2.0)}};
    for (const outside_case &o : outside)
    {
        // The centre direction and side are perpendicular and of length one, so d also has length
        // one and stands at exactly theta from the centre direction.
        const vector_3<double> d{c.x * std::cos(o.theta) + side.x * std::sin(o.theta),
                                 c.y * std::cos(o.theta) + side.y * std::sin(o.theta),
                                 c.z * std::cos(o.theta) + side.z * std::sin(o.theta)};
        place_eye(s, away, 20000, d);
        EXPECT_NEAR(b->eye_distance(s), distance * o.factor, 1e-6 * distance) << o.name;
    }
}

TEST(SurfaceEyeDistance, ElevationSurfaceUsesTheDemBounds)
{
    auto dem = make_dem(9, 9, [](int r, int c) { return 100.0 * r + c; });
    auto s = make_surface(dem);
    const dem_header h = dem->cheader();
    detail::camera_state cam;
    place_eye(cam, latlon((h.south + h.north) / 2, h.west), 700, down_at(latlon(h.south, h.west)));
    // Over the tile the result is the height above the sphere. The sample below the eye, row 4 and
    // column 1 at 401 m, is not taken off.
    EXPECT_DOUBLE_EQ(s->eye_distance(cam), 700);
    // Due east of the tile at the sphere: the nearest point is the middle of the east chord.
    const double lat = (h.south + h.north) / 2, lon = h.east + 0.001;
    place_eye(cam, latlon(lat, lon), 0, down_at(latlon(lat, lon)));
    const point_3<double> a = world(h.south, h.east, 0), b = world(h.north, h.east, 0);
    const point_3<double> mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    EXPECT_NEAR(s->eye_distance(cam), std::hypot(cam.eye.x - mid.x, cam.eye.y - mid.y, cam.eye.z - mid.z), 1e-3);
}

TEST(SurfaceCull, NearPlaneEstimate)
{
    detail::view_resources resources;
    auto dem = make_dem(33, 33, [](int, int) { return 0.0; });
    auto s = make_surface(dem);
    const dem_header h = dem->cheader();
    const latlon centre((h.south + h.north) / 2, (h.west + h.east) / 2);
    detail::camera_state cam;
    place_eye(cam, centre, 5000, down_at(centre));

    // The depth goes in and comes out, and cull may lower it. This call must stay ahead of build,
    // since it checks that a surface without a mesh leaves the value alone.
    double near_depth = 1e9;
    s->cull(cam, near_depth);
    EXPECT_EQ(near_depth, 1e9) << "not built";
    ASSERT_TRUE(s->build(resources));

    // The ground is flat at 0 m and the eye is 5000 m above it. A near value of 3000 is already
    // closer and is kept, 1e9 is lowered to 5000, and looking up puts the mesh behind the eye so
    // that nothing changes. Zero and negative values pass through.
    struct cull_case
    {
        const char *name;
        double near_in;
        bool look_up;
        double expected;
    } cases[] = {{"near 0", 0, false, 0},
                 {"near negative", -5, false, -5},
                 {"every corner behind the eye", 1e9, true, 1e9},
                 {"nearest corner beyond near", 3000, false, 3000},
                 // the centre vertex lies straight below the eye
                 {"lowered to the nearest vertex", 1e9, false, 5000}};
    for (const cull_case &c : cases)
    {
        const vector_3<double> d = down_at(centre);
        cam.view_direction = c.look_up ? vector_3<double>{-d.x, -d.y, -d.z} : d;
        // Set anew for each case, because cull writes its result into the same variable.
        near_depth = c.near_in;
        s->cull(cam, near_depth);
        EXPECT_NEAR(near_depth, c.expected, 0.01) << c.name;
    }
}

TEST(MeshLayout, FiveByFiveGridAndRecordStrides)
{
    detail::view_resources resources;
    auto dem = make_dem(5, 5, [](int r, int c) { return 10.0 * r + c; });
    // The strides add up from the parts: position 12 and texture coordinates 8 bytes make 20, a
    // normal adds 12 for 32, a colour adds 4 for 24, and both together give 36.
    struct builder_case
    {
        int mode;
        uint32_t stride;
        detail::render_state *state;
    } builders[] = {{0, 20, &resources.state_1}, {1, 32, &resources.state_2}, {3, 24, &resources.state_3},
                    {4, 36, &resources.state_4}};
    for (const builder_case &b : builders)
    {
        auto s = make_surface(dem, b.mode);
        ASSERT_TRUE(s->build(resources)) << b.mode;
        const base_primitive_buffer_impl &mesh = *s->mesh;
        EXPECT_EQ(mesh.layout().record_size, b.stride) << b.mode;
        EXPECT_EQ(mesh.state.get(), b.state) << b.mode;
        EXPECT_EQ(mesh.material.get(), &resources.terrain_material) << b.mode;
        // The outer ring of samples is left out, so 5 x 5 gives 3 x 3 surface vertices, followed
        // by one skirt vertex per edge vertex, 4 x 3 = 12.
        EXPECT_EQ(mesh.vertex_count(), 9u + 12u) << b.mode;
        EXPECT_EQ(s->surface_index_length, 20) << b.mode;
        EXPECT_EQ(s->lit, (b.mode == 1 || b.mode == 4) ? 1 : 0) << b.mode;
        const auto groups = groups_of(mesh);
        ASSERT_EQ(groups.size(), 3u) << b.mode;
        EXPECT_EQ(groups[0].first, 4u);
        // Surface vertices count eastwards from the south-west corner, three to a row, so 3 lies
        // north of 0. Each strip alternates between the northern and the southern row.
        EXPECT_EQ(groups[0].second, (std::vector<uint32_t>{3, 0, 4, 1, 5, 2}));
        EXPECT_EQ(groups[1].second, (std::vector<uint32_t>{6, 3, 7, 4, 8, 5}));
        // Skirt vertices come in pairs: 9 to 14 are west and east for each row, 15 to 20 south and
        // north for each column. A corner such as 2 appears twice because each of its two edges
        // has its own skirt vertex, 19 and 10.
        EXPECT_EQ(groups[2].first, 4u);
        // South W-E with the south skirt (15, 17, 19), east S-N with the east skirt (10, 12, 14),
        // north E-W with the north skirt (20, 18, 16), west N-S with the west skirt (13, 11, 9).
        EXPECT_EQ(groups[2].second, (std::vector<uint32_t>{0, 15, 1, 17, 2, 19, 2, 10, 5, 12, 8, 14,
                                                           8, 20, 7, 18, 6, 16, 6, 13, 3, 11, 0, 9}));
        // Texture coordinates run from 0 in the south-west to 1 in the north-east over the surface
        // vertices. Vertex 5 is on the east edge, halfway up.
        const int32_t tex = mesh.layout().texcoord;
        EXPECT_EQ(attribute(mesh, 0, tex)[0], 0.0f);
        EXPECT_EQ(attribute(mesh, 8, tex)[1], 1.0f);
        EXPECT_EQ(attribute(mesh, 5, tex)[0], 1.0f);
        EXPECT_EQ(attribute(mesh, 5, tex)[1], 0.5f);
    }
    // Larger grids: the surface strips take 2C(R - 3) words, the skirt lying behind them.
    for (const auto &[rows, columns] : {std::pair{9, 17}, {33, 33}, {65, 5}})
    {
        auto s = make_surface(make_dem(rows, columns, [](int, int) { return 1.0; }));
        ASSERT_TRUE(s->build(resources));
        // There are R - 3 strips, each with 4 header words and 2(C - 2) indices, which is 2C
        // words. For 9 x 17 that is 6 x 34 = 204 of 296 words, and the skirt group takes the other
        // 92.
        EXPECT_EQ(s->surface_index_length, 2 * columns * (rows - 3)) << rows << "x" << columns;
        EXPECT_EQ(s->mesh->word_count(), uint32_t(2 * (columns * (rows - 1) + 2 * (rows - 2) - 2)));
    }
}

TEST(MeshLayout, GridsTooLargeOrTooSmallAreRefused)
{
    // The sizes are taken in 64 bits before anything is reserved or read: a store beyond
    // 0xFFFFFFFF bytes (11000 x 11000 records of 36 bytes; 65535 x 65535 words) is not made, and
    // the surface keeps the mesh it had.
    detail::view_resources resources; // outlives the surface, whose mesh holds its states
    auto s = make_surface(make_dem(5, 5, [](int, int) { return 1.0; }));
    ASSERT_TRUE(s->build(resources));
    // A bare pointer kept for comparison; the surface still owns the mesh.
    const base_primitive_buffer_impl *before = s->mesh.get();
    color_source_stub colours;
    // The data pointers are null, so the refusal has to come before the first read. 11001 x 11001
    // samples need 121021997 records, or 4356791892 bytes; in 32 bits this would wrap to 61824596
    // and look like an acceptable size.
    EXPECT_FALSE(detail::build_mesh_lit_coloured(*s, nullptr, nullptr, 11001, 11001, -100, colours));
    EXPECT_FALSE(detail::build_mesh_textured(*s, nullptr, nullptr, 65535, 65535, -100));
    // Three rows leave a single inner row and no strip at all. Four columns in the next call are
    // refused too, while five are accepted in the test above.
    EXPECT_FALSE(detail::build_mesh_lit(*s, nullptr, nullptr, 3, 9, -100));
    EXPECT_FALSE(detail::build_mesh_coloured(*s, nullptr, nullptr, 9, 4, 0, colours));
    EXPECT_EQ(s->mesh.get(), before);
    EXPECT_EQ(colours.queries, 0);
}

namespace
{
const color_4<unsigned char> kGreen{0, 200, 0, 255}, kBlue{0, 0, 220, 255}, kLow{120, 60, 0, 255};

// A legend of three classes: below -1000 nothing, [-1000, 1000) green, [1000, 5000) blue.
void set_legend(detail::view_resources &r)
{
    intrusive_ptr<CLegendPatternImpl> p(new CLegendPatternImpl);
    p->set_value_type(lvt_double);
    // A value belongs to the first class whose bound it is strictly less than, so the classes are
    // appended in rising order. 1000 itself is blue, and the heights below do reach it, at row 1
    // and column 13.
    p->set_boundary(lb_less);
    p->append(L"-1000", L"", kLow, lvc_value);
    p->append(L"1000", L"", kGreen, lvc_value);
    p->append(L"5000", L"", kBlue, lvc_value);
    r.elevation_legend.patterns().push_back(p);
    // The active pattern is chosen by index, and the one just added is number 0 only if the list
    // was empty before.
    r.elevation_legend.set_active(0);
}

bool same(const uint8_t *c, const color_4<unsigned char> &e)
{
    return c[0] == e.r && c[1] == e.g && c[2] == e.b && c[3] == e.a;
}
} // namespace

TEST(MeshModes, HeightsSkirtsAndColours)
{
    detail::view_resources resources;
    set_legend(resources);
    // Heights 250 .. 2650 with one sample without data at (4, 5).
    auto height = [](int r, int c) { return (r == 4 && c == 5) ? dem_no_data : 250.0 + 100 * r + 50 * c; };
    auto dem = make_dem(17, 17, height);
    // The lowest surface sample is at (1, 1), -42 + 1 + 1 = -40 m, which puts the skirt at -140 m.
    // The -42 m in the outer ring has no effect on it.
    auto low = make_dem(17, 17, [](int r, int c) { return -42.0 + r + c; });
    auto doubled = dem->generate_scale(2);
    ASSERT_TRUE(doubled);
    struct mode_case
    {
        const char *name;
        int mode;
        intrusive_ptr<dem_data> dem;
        intrusive_ptr<dem_data> scaled;
        double factor; // mesh height = factor x sample
        double skirt;
    } cases[] = {{"mode 0", 0, dem, nullptr, 1, -100},
                 {"mode 0 at -40 m", 0, low, nullptr, 1, -140},
                 {"mode 2 flat", 2, dem, nullptr, 0, -100},
                 {"mode 3, scale 2: unscaled", 3, dem, doubled, 1, -100},
                 {"mode 4, scale 2: doubled", 4, dem, doubled, 2, -100},
                 {"mode 5 flat", 5, dem, nullptr, 0, -100}};
    for (const mode_case &m : cases)
    {
        intrusive_ptr<surface_elevation> s(new surface_elevation);
        // The raw and the scaled grid are both kept, since mode 3 is drawn from the first and mode
        // 4 from the second. set_rectangle takes no arguments and works from these members, so it
        // follows them and precedes build.
        s->dem_unscaled = m.dem;
        s->dem = m.scaled ? m.scaled : m.dem;
        s->scale = m.scaled ? 2 : 1;
        s->mode = m.mode;
        s->set_rectangle();
        ASSERT_TRUE(s->build(resources)) << m.name;
        const base_primitive_buffer_impl &mesh = *s->mesh;
        const bool coloured = m.mode == 3 || m.mode == 4 || m.mode == 5;
        int wrong_height = 0, wrong_colour = 0;
        for (int r = 1; r <= 15; ++r)
            for (int c = 1; c <= 15; ++c)
            {
                // Sample (1, 1) is vertex 0 and each row holds 15, so the sample without data at
                // (4, 5) is vertex 3 x 15 + 4 = 49.
                const uint32_t i = uint32_t((r - 1) * 15 + (c - 1));
                // elevation takes the column first, while the height functions take the row first.
                const double e = m.dem->elevation(c, r);
                const double expected = e == dem_no_data ? 0 : m.factor * e;
                if (std::fabs(altitude(vertex_world(mesh, i)) - expected) > 0.01)
                    ++wrong_height;
                if (coloured)
                {
                    // The colour follows the unscaled sample even in mode 4: 600 m is drawn at
                    // 1200 m but stays green. A sample without data has its own fixed colour and
                    // does not go through the legend.
                    const color_4<unsigned char> want =
                        e == dem_no_data ? color_4<unsigned char>{92, 135, 242, 255} : (e < 1000 ? kGreen : kBlue);
                    if (!same(colour_of(mesh, i), want))
                        ++wrong_colour;
                }
            }
        EXPECT_EQ(wrong_height, 0) << m.name;
        EXPECT_EQ(wrong_colour, 0) << m.name;
        for (uint32_t i = 225; i < mesh.vertex_count(); ++i)
            ASSERT_NEAR(altitude(vertex_world(mesh, i)), m.skirt, 0.01) << m.name << " skirt " << i;
        // Row 4 is the fourth west and east pair, so its west skirt vertex is 225 + 6 = 231, and
        // its edge sample (4, 1) is vertex 45.
        if (coloured)
        {
            // The skirt takes the colour of its edge sample: west skirt of row 4 is below (4, 1).
            EXPECT_EQ(std::memcmp(colour_of(mesh, 225 + 2 * 3), colour_of(mesh, 3 * 15), 4), 0) << m.name;
        }
    }
}

namespace
{
vector_3<double> unit_cross(const vector_3<double> &a, const vector_3<double> &b)
{
    return vector_3<double>{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}.normalized();
}
vector_3<double> minus(const point_3<double> &a, const point_3<double> &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

TEST(MeshModes, LitNormalsMatchTheAnalyticSurface)
{
    detail::view_resources resources;
    // Here R and C are the numbers of rows and columns. In the formula for P further down, R
    // stands for the sphere radius, which the code calls kR.
    const int R = 17, C = 17;
    // Flat, and a uniform slope of 5 m per column and 3 m per row.
    for (const auto &[per_row, per_column] : {std::pair{0.0, 0.0}, {3.0, 5.0}})
    {
        // Names from a structured binding cannot be captured portably in C++17, so the two slopes
        // are copied into captures of their own.
        auto height = [&, per_row = per_row, per_column = per_column](int r, int c)
        { return 500 + per_row * (r - 1) + per_column * (c - 1); };
        auto dem = make_dem(R, C, height);
        auto s = make_surface(dem, 1);
        ASSERT_TRUE(s->build(resources));
        const base_primitive_buffer_impl &mesh = *s->mesh;
        const dem_header h = dem->cheader();
        const double dlat = dem->gridh(), dlon = dem->gridw();
        // P(lat, lon) = (R + h) u: the normal is unit(dP/dlon x dP/dlat).
        const double h_lat = per_row / dlat, h_lon = per_column / dlon;
        double worst = 0;
        for (int r = 1; r <= R - 2; ++r)
            for (int c = 1; c <= C - 2; ++c)
            {
                const double lat = h.south + (r - 1) * dlat, lon = h.west + (c - 1) * dlon;
                const double d = kR + height(r, c);
                const vector_3<double> u{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
                const vector_3<double> u_lon{-std::cos(lat) * std::sin(lon), std::cos(lat) * std::cos(lon), 0};
                const vector_3<double> u_lat{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                                             std::cos(lat)};
                // The product rule on (kR + h) u: the change in height along u, plus the turn of u
                // scaled by the distance from the globe centre.
                const vector_3<double> p_lon{h_lon * u.x + d * u_lon.x, h_lon * u.y + d * u_lon.y,
                                             h_lon * u.z + d * u_lon.z};
                const vector_3<double> p_lat{h_lat * u.x + d * u_lat.x, h_lat * u.y + d * u_lat.y,
                                             h_lat * u.z + d * u_lat.z};
                // East crossed with north points away from the globe. Swapping the two would turn
                // every normal into the ground.
                const vector_3<double> n = unit_cross(p_lon, p_lat);
                // The normal lies at byte 12, directly behind the three position floats.
                const float *got = attribute(mesh, uint32_t((r - 1) * (C - 2) + (c - 1)), 12);
                worst = std::max({worst, std::fabs(got[0] - n.x), std::fabs(got[1] - n.y), std::fabs(got[2] - n.z)});
            }
        EXPECT_LT(worst, 1e-5) << per_row << " " << per_column;

        // Skirt normals: the south-east triangle normal of the named cell.
        auto P = [&](int r, int c) {
            return world(h.south + (r - 1) * dlat, h.west + (c - 1) * dlon, height(r, c));
        };
        // The triangle runs (r, c), (r, c + 1), (r + 1, c + 1). On the north and east edges it
        // reaches into the outer ring of samples, which has no vertices but still shapes the
        // normals.
        auto n_b = [&](int r, int c) {
            return unit_cross(minus(P(r, c + 1), P(r, c)), minus(P(r + 1, c + 1), P(r, c)));
        };
        // V0 = 225 is the first west and east pair, one pair per row, and V1 = 255 the first south
        // and north pair, one per column.
        const uint32_t V0 = (R - 2) * (C - 2), V1 = V0 + 2 * (R - 2);
        // On the west and east edges the cell has the row of the vertex: pair 4 is row 5. On the
        // south and north edges it lies one column to the west: pair 6 is column 7 but is expected
        // to use cell column 6.
        struct skirt_case
        {
            uint32_t vertex;
            vector_3<double> normal;
        } skirts[] = {{V0 + 2 * 4, n_b(5, 1)},      {V0 + 2 * 4 + 1, n_b(5, C - 2)},
                      {V1 + 2 * 6, n_b(1, 6)},      {V1 + 2 * 6 + 1, n_b(R - 2, 6)},
                      {V0, n_b(1, 1)},              {V1 + 2 * (C - 3) + 1, n_b(R - 2, C - 3)}};
        for (const skirt_case &k : skirts)
        {
            const float *got = attribute(mesh, k.vertex, 12);
            EXPECT_NEAR(got[0], k.normal.x, 1e-6) << k.vertex;
            EXPECT_NEAR(got[1], k.normal.y, 1e-6) << k.vertex;
            EXPECT_NEAR(got[2], k.normal.z, 1e-6) << k.vertex;
        }
    }
}

} // namespace terrain_mesh_tests
