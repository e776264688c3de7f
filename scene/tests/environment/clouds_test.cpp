// The cloud field and its layers: the cell tree, the cover squares by eye height, the records a
// seeded generator gives, the wanted counts with and without a weather change, the squares' fading
// with distance, and the two passes rendered on a headless context at 160 x 120.
#include "cloud_field.h"
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "night_sky.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <platform/crt_rand.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace clouds_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double R = 6370000.0;

// The runtime's generator replayed on its own: seed x 214013 + 2531011, bits 16 to 30.
class replay
{
public:
    explicit replay(uint32_t seed) : m_seed(seed) {}
    int next()
    {
        m_seed = m_seed * 214013u + 2531011u;
        return static_cast<int>((m_seed >> 16) & 0x7FFF);
    }
    double unit() { return (next() % 32767) / 32767.0; }

private:
    uint32_t m_seed;
};

void for_each_node(const cloud_node &node, const std::function<void(const cloud_node &)> &f)
{
    f(node);
    for (const cloud_node &c : node.children)
        for_each_node(c, f);
}

double radius_of(const point_3<double> &p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

const latlon_range kWholeGlobe(-kPi / 2, 0, kPi / 2, 2 * kPi);

// A weather in force with the given cloud amounts (Cirrus, Cirrocumulus, Cirrostatus,
// Altocumulus), no change running.
void set_weather(glweather_effect_impl &w, double factor, std::initializer_list<double> amounts, double light = 1)
{
    std::fill(std::begin(w.current), std::end(w.current), 0.0);
    w.current[kWeatherCloudFactor] = factor;
    int i = 0;
    for (double a : amounts)
        w.current[kWeatherCloudAmounts + i++] = a;
    w.current[kWeatherCloudLight] = light;
    w.t = 0;
}
} // namespace

TEST(CloudTree, LevelsCellsAndCoordinates)
{
    cloud_node root;
    cloud_effect::create_clouds(root, 3, kWholeGlobe, 0, 1, true);
    int counts[4] = {0, 0, 0, 0};
    // The first failed check by number, 0 for none.
    int failed = 0;
    auto check = [&](bool ok, int number) {
        if (!ok && failed == 0)
            failed = number;
    };
    for_each_node(root, [&](const cloud_node &n) {
        ++counts[n.level];
        const latlon_range &r = n.range;
        // v runs linearly with latitude from the south pole; u is the longitude over pi.
        check(std::fabs(n.v_south - (r.south + kPi / 2) / kPi) < 1e-12, 1);
        check(std::fabs(n.v_north - (r.north + kPi / 2) / kPi) < 1e-12, 2);
        const double shift = r.east / kPi > 1 ? 1 : 0;
        check(n.u_west == r.west / kPi - shift && n.u_east == r.east / kPi - shift, 3);
        check((n.root == 1) == (&n == &root), 4);
        for (int i = 0; i < 10; ++i)
            check((n.layers[i] != nullptr) == (n.level == 1 && i < 4), 5);
        if (n.level == 1)
            for (int i = 0; i < 4; ++i)
                check(n.layers[i]->layer_index == i && n.layers[i]->records.empty() &&
                          n.layers[i]->generated_count == 0,
                      6);
        // Box and cover radii.
        const double span = std::max(r.north - r.south, r.east - r.west);
        const double bulge = R - R * std::cos(span / 2) + 10000;
        for (int k = 0; k < 4; ++k)
        {
            check(std::fabs(radius_of(n.box[k]) - R) < 1e-6, 7);
            check(std::fabs(radius_of(n.box[k + 4]) - (R + bulge)) < 1e-6, 8);
            check(std::fabs(radius_of(n.cover[k]) - (R + 10000)) < 1e-6, 9);
        }
        // The children tile the node, neighbours sharing their edges exactly.
        if (!n.children.empty())
        {
            check(std::fabs(n.children.front().range.south - r.south) < 1e-12, 10);
            check(std::fabs(n.children.front().range.west - r.west) < 1e-12, 11);
            check(std::fabs(n.children.back().range.north - r.north) < 1e-12, 12);
            check(std::fabs(n.children.back().range.east - r.east) < 1e-12, 13);
            for (size_t i = 1; i < n.children.size(); ++i)
            {
                const latlon_range &p = n.children[i - 1].range, &c = n.children[i].range;
                check(c.west == p.east || (c.south == p.north && c.west == n.children[0].range.west), 14);
            }
        }
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(counts[2], 32);
    EXPECT_EQ(counts[1], 2592);
    EXPECT_EQ(counts[0], 10368);
    // 45 degree cells, then 5 and 2.5 degrees.
    EXPECT_NEAR(root.children[0].range.north - root.children[0].range.south, kPi / 4, 1e-15);
    EXPECT_NEAR(root.children[0].children[0].range.east, 5 * kPi / 180, 1e-15);
    EXPECT_NEAR(root.children[0].children[0].children[0].range.north, -87.5 * kPi / 180, 1e-15);
    // The second row of the root starts a quarter up the cover pictures.
    EXPECT_DOUBLE_EQ(root.children[8].v_south, 0.25);
    // East of pi the cover coordinates count from the east picture's edge.
    const cloud_node &east = root.children[4];
    EXPECT_DOUBLE_EQ(east.range.west, kPi);
    EXPECT_DOUBLE_EQ(east.u_west, 0);
    EXPECT_DOUBLE_EQ(east.u_east, 0.25);
    const cloud_node &edge = root.children[3];
    EXPECT_DOUBLE_EQ(edge.u_east, 1) << "east / pi = 1 is not reduced";
}

TEST(CloudTree, CopyRebuildsTheSubtreeWithItsOwnLayers)
{
    cloud_node cell;
    cloud_effect::create_clouds(cell, 2, latlon_range(0, kPi / 4, kPi / 4, kPi / 2), 0.5, 0.75, false);
    cell.children[0].layers[0]->records.resize(3);
    cell.children[0].layers[0]->generated_count = 3;
    const cloud_node copy(cell);
    EXPECT_EQ(copy.level, 2);
    EXPECT_EQ(copy.u_west, cell.u_west);
    EXPECT_EQ(copy.v_north, 0.75);
    EXPECT_EQ(copy.box[5].z, cell.box[5].z);
    ASSERT_EQ(copy.children.size(), 81u);
    const cloud_node &child = copy.children[0];
    EXPECT_EQ(child.children.size(), 4u);
    ASSERT_TRUE(child.layers[0]);
    EXPECT_NE(child.layers[0].get(), cell.children[0].layers[0].get());
    EXPECT_TRUE(child.layers[0]->records.empty());
    EXPECT_EQ(child.v_south, cell.children[0].v_south);
}

TEST(CloudCover, SquaresByEyeHeightAndPicture)
{
    cloud_node root;
    cloud_effect::create_clouds(root, 3, kWholeGlobe, 0, 1, true);
    // No clip planes: nothing is culled.
    const struct
    {
        double height;
        uint32_t squares;
    } rows[] = {{599999, 10368}, {600000, 10368}, {600000.5, 2592}, {20000000, 2592}};
    for (const auto &row : rows)
    {
        cloud_draw_batch batch;
        batch.camera.frame_pose.radius = R + row.height;
        cloud_effect::collect_cover(root, batch);
        EXPECT_EQ(batch.west_cover.vertex_count(), 2 * row.squares) << row.height;
        EXPECT_EQ(batch.east_cover.vertex_count(), 2 * row.squares) << row.height;
    }

    // A plane that every point lies behind leaves the root alone, which covers nothing itself.
    cloud_draw_batch culled;
    culled.camera.frame_pose.radius = R + 1000;
    culled.camera.frustum.count = 1;
    culled.camera.frustum.planes[0] = plane(0, 0, 0, -1);
    cloud_effect::collect_cover(root, culled);
    EXPECT_EQ(culled.west_cover.vertex_count() + culled.east_cover.vertex_count(), 0u);

    // A negative west chooses its picture reduced into [0, 2 pi) (7 pi / 4: the east one), while
    // its coordinates stay as computed.
    cloud_node cell;
    cloud_effect::create_clouds(cell, 0, latlon_range(0.1, -kPi / 4, 0.14, -kPi / 4 + 0.04), 0.6, 0.7, false);
    cloud_draw_batch batch;
    batch.camera.frame_pose.radius = R + 1000;
    cloud_effect::collect_cover(cell, batch);
    EXPECT_EQ(batch.west_cover.vertex_count(), 0u);
    ASSERT_EQ(batch.east_cover.vertex_count(), 4u);
    const vertex_ntd *v = batch.east_cover.vertices();
    const double u_west = -0.25, u_east = (-kPi / 4 + 0.04) / kPi;
    const double expected[4][2] = {{u_west, 0.6}, {u_east, 0.6}, {u_east, 0.7}, {u_west, 0.7}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_DOUBLE_EQ(v[k].texcoord[0], expected[k][0]) << k;
        EXPECT_DOUBLE_EQ(v[k].texcoord[1], expected[k][1]) << k;
        EXPECT_DOUBLE_EQ(v[k].position[0], cell.cover[k].x);
        EXPECT_NEAR(v[k].normal[0] * (R + 10000), v[k].position[0], 1e-6) << "unit position";
    }
}

TEST(CloudLayers, AtlasTiles)
{
    // Lower corners by tile, and the vertex order (u, v), (u, v + 1/4), (u + 1/4, v + 1/4), (u + 1/4, v).
    const double corners[16][2] = {{0, 0.5},  {0.5, 0.5},  {0.75, 0.5}, {0, 0.25},    {0, 0.75},    {0, 0},
                                   {0.25, 0}, {0.25, 0.25}, {0.25, 0.5}, {0.25, 0.75}, {0.5, 0},     {0.5, 0.25},
                                   {0.5, 0.75}, {0.75, 0},   {0.75, 0.25}, {0.75, 0.75}};
    for (int t = 0; t < 16; ++t)
    {
        double uv[4][2];
        cloud_tile_uv(t, uv);
        const double u = corners[t][0], v = corners[t][1];
        const double want[4][2] = {{u, v}, {u, v + 0.25}, {u + 0.25, v + 0.25}, {u + 0.25, v}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(uv[k][0], want[k][0]) << t << " " << k;
            EXPECT_EQ(uv[k][1], want[k][1]) << t << " " << k;
        }
    }
}

// The records of each kind follow the runtime generator's sequence: r1 (longitude), r2
// (latitude), r3 (altitude), the size terms, then the tile's own draw for Cirrus.
TEST(CloudLayers, RecordsFollowTheSeededGenerator)
{
    const latlon_range cell(0.2, 1.0, 0.3, 1.1);
    struct kind
    {
        std::unique_ptr<cloud_base> layer;
        double low, high, s1, s2;
        bool irregular;
        int tile; // -1: Cirrus's draw
    };
    kind kinds[4] = {{std::make_unique<cloud_Cirrus>(), 5000, 13000, 0.05, 0.05, false, -1},
                     {std::make_unique<cloud_Cirrocumulus>(), 5000, 13000, 0.05, 0.05, false, 1},
                     {std::make_unique<cloud_Cirrostatus>(), 5000, 13000, 0.1, 0.1, false, 2},
                     {std::make_unique<cloud_Altocumulus>(), 5000, 7000, 0.05, 0.05, true, 12}};
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);
    set_weather(*weather, 1, {1, 1, 1, 1});
    cloud_draw_batch batch;
    batch.weather = weather.get();
    for (kind &k : kinds)
    {
        SCOPED_TRACE(k.layer->layer_index);
        platform::crt_srand_for_tests(12345);
        replay r(12345);
        k.layer->generate(batch, cell, 2000);
        ASSERT_EQ(k.layer->records.size(), 2000u);
        EXPECT_EQ(k.layer->generated_count, 2000u);
        int tile3 = 0, mismatches = 0;
        const double H = cell.north - cell.south, W = cell.east - cell.west;
        for (const cloud_base::cloud_record &rec : k.layer->records)
        {
            const double r1 = r.unit(), r2 = r.unit(), r3 = r.unit();
            const double lat = cell.south + r2 * H, lon = cell.west + r1 * W;
            const double a = H * (k.s1 + r.unit() * k.s2);
            const double b = W * (k.s1 + r.unit() * k.s2);
            latlon want[4] = {{lat - b, lon - a}, {lat + b, lon - a}, {lat + b, lon + a}, {lat - b, lon + a}};
            if (k.irregular)
            {
                const double c = H * (k.s1 + r.unit() * k.s2);
                const double e = W * (k.s1 + r.unit() * k.s2);
                want[1].longitude = lon - c;
                want[2].latitude = lat + e;
                want[3] = {lat - e, lon + c};
            }
            const int tile = k.tile >= 0 ? k.tile : (r.next() % 100 <= 50 ? 3 : 0);
            tile3 += tile == 3;
            bool same = rec.altitude == k.low + r3 * (k.high - k.low) && rec.centre == latlon(lat, lon) &&
                        rec.tile == tile && rec.opacity == 1;
            for (int c = 0; c < 4; ++c)
                same &= rec.corners[c] == want[c];
            mismatches += !same;
        }
        EXPECT_EQ(mismatches, 0);
        if (k.tile < 0)
        {
            // 51 values of 100 choose tile 3.
            EXPECT_GT(tile3, 0.47 * 2000);
            EXPECT_LT(tile3, 0.55 * 2000);
        }
    }
}

TEST(CloudLayers, WantedCountsFadeAndDrop)
{
    const latlon_range cell(0.2, 1.0, 0.3, 1.1);
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);
    cloud_draw_batch batch;
    batch.weather = weather.get();
    cloud_Cirrostatus layer;

    // c = trunc(n x amount).
    set_weather(*weather, 1, {0, 0, 0.5, 0});
    layer.generate(batch, cell, 7);
    EXPECT_EQ(layer.records.size(), 3u);
    layer.generate(batch, cell, 100);
    EXPECT_EQ(layer.records.size(), 50u);
    EXPECT_EQ(layer.generated_count, 50u);
    // Count 0 without a weather change: emptied at once.
    set_weather(*weather, 1, {0, 0, 0, 0});
    layer.generate(batch, cell, 100);
    EXPECT_TRUE(layer.records.empty());
    EXPECT_EQ(layer.generated_count, 0u);

    // A cell first updated during a change starts at the change's progress and gains a step per
    // update.
    set_weather(*weather, 1, {0, 0, 0.5, 0});
    weather->current[kWeatherBlendStep] = 0.01;
    weather->t = 0.3;
    layer.generate(batch, cell, 100);
    ASSERT_EQ(layer.records.size(), 50u);
    EXPECT_DOUBLE_EQ(layer.records[0].opacity, 0.31);
    layer.generate(batch, cell, 100);
    EXPECT_DOUBLE_EQ(layer.records[49].opacity, 0.32);

    // The count falls during the change: the surplus stays and fades.
    layer.generate(batch, cell, 40);
    EXPECT_EQ(layer.generated_count, 20u);
    ASSERT_EQ(layer.records.size(), 50u);
    EXPECT_DOUBLE_EQ(layer.records[19].opacity, 0.33);
    EXPECT_DOUBLE_EQ(layer.records[20].opacity, 0.31);
    // It rises again: the records from the generated count on are new clouds.
    const cloud_base::cloud_record old = layer.records[20];
    layer.generate(batch, cell, 60);
    EXPECT_EQ(layer.generated_count, 30u);
    EXPECT_NE(layer.records[20].centre, old.centre);
    EXPECT_DOUBLE_EQ(layer.records[20].opacity, 0.31) << "progress + step";
    EXPECT_DOUBLE_EQ(layer.records[30].opacity, 0.30) << "still fading";
    // Faded to nothing, a surplus record is kept at 0 until the change ends.
    for (int i = 0; i < 70; ++i)
        layer.generate(batch, cell, 60);
    EXPECT_EQ(layer.records[49].opacity, 0.0);
    EXPECT_EQ(layer.records[0].opacity, 1.0);
    EXPECT_EQ(layer.records.size(), 50u);
    // The first update without a change drops the surplus.
    weather->current[kWeatherBlendStep] = 0;
    layer.generate(batch, cell, 60);
    EXPECT_EQ(layer.records.size(), 30u);

    layer.clear();
    EXPECT_TRUE(layer.records.empty());
    EXPECT_EQ(layer.generated_count, 0u);
}

// Squares fade from q = T / 4 to 2q (squared distances from the eye) and carry the colour of the
// kind times the weather's light factor, or the sky's sunlight in light mode 2.
TEST(CloudLayers, SquaresFadeWithDistanceAndTakeTheLight)
{
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);
    set_weather(*weather, 1, {1, 1, 1, 1}, 0.6);
    const double altitude = 8000, d2 = (R + altitude) * (R + altitude);
    auto record = [&](double opacity) {
        cloud_base::cloud_record r{};
        r.altitude = altitude;
        r.centre = {0.5, 1.0};
        r.corners[0] = {0.49, 0.99}, r.corners[1] = {0.51, 0.99}, r.corners[2] = {0.51, 1.01},
        r.corners[3] = {0.49, 1.01};
        r.tile = 3;
        r.opacity = opacity;
        return r;
    };
    // The eye at the centre: every corner lies at squared distance d2.
    const struct
    {
        double q_over_d2;
        double alpha; // times w
    } rows[] = {{1.0, 1.0}, {2.0, 1.0}, {1 / 1.5, 0.5}, {0.5, 0.0}, {1 / 3.0, -1.0}};
    for (const auto &row : rows)
    {
        cloud_draw_batch batch;
        batch.weather = weather.get();
        batch.camera.eye = {0, 0, 0};
        batch.w = 0.8;
        batch.T = 4 * d2 * row.q_over_d2;
        cloud_Cirrus layer;
        layer.records = {record(1), record(0.5)};
        layer.build_quads(batch);
        ASSERT_EQ(batch.clouds.vertex_count(), 8u);
        const vertex_ntc4d *v = batch.clouds.vertices();
        EXPECT_NEAR(v[0].color[3], 0.8 * row.alpha, 1e-6) << row.q_over_d2;
        EXPECT_NEAR(v[4].color[3], 0.4 * row.alpha, 1e-6) << row.q_over_d2;
        EXPECT_FLOAT_EQ(v[0].color[0], 0.6f);
    }

    cloud_draw_batch batch;
    batch.weather = weather.get();
    batch.camera.eye = {0, 0, 0};
    batch.T = 1;
    cloud_Altocumulus middle;
    middle.records = {record(1)};
    middle.build_quads(batch);
    const vertex_ntc4d *v = batch.clouds.vertices();
    EXPECT_FLOAT_EQ(v[0].color[1], static_cast<float>(0.95 * 0.6));
    double uv[4][2];
    cloud_tile_uv(3, uv);
    vector_3<double> g_unit;
    bl2g(latlon{0.5, 1.0}, g_unit);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].texcoord[0], uv[k][0]);
        EXPECT_EQ(v[k].texcoord[1], uv[k][1]);
        vector_3<double> unit;
        bl2g(middle.records[0].corners[k], unit);
        EXPECT_NEAR(v[k].position[2], unit.z * (R + altitude), 1e-6);
        // The normal leans out from the centre: 2 P - G.
        const double n[3] = {2 * unit.x - g_unit.x, 2 * unit.y - g_unit.y, 2 * unit.z - g_unit.z};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_NEAR(v[k].normal[0], n[0] / len, 1e-9);
        EXPECT_NEAR(v[k].normal[2], n[2] / len, 1e-9);
    }
}

namespace
{
class CloudRender : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        weather->initialize(nullptr);
        clouds->enabled = true;
        cloud_effect::create_clouds(clouds->root, 3, kWholeGlobe, 0, 1, true);
        resources.options.flags |= 0x10 | 0x20;
        resources.options.cloud_layer_1 = 1;
        resources.options.cloud_layer_2 = 1;
        use_preset(1); // clear
        platform::crt_srand_for_tests(7);
    }

    void use_preset(int i)
    {
        std::copy(glweather_effect_impl::presets()[i].values, glweather_effect_impl::presets()[i].values + 22,
                  weather->current);
        weather->current[kWeatherBlendStep] = 0;
    }

    // An eye at the altitude over (0.6, 2.4) looking north, pitched up by the angle (degrees).
    void place_camera(double altitude, double pitch)
    {
        camera.viewport[2] = camera.window_rect[2] = 160;
        camera.viewport[3] = camera.window_rect[3] = 120;
        camera.aspect = 160.0 / 120.0;
        camera.frame_pose.position = latlon{0.6, 2.4};
        camera.frame_pose.radius = R + altitude;
        camera.frame_pose.fov = 60;
        camera.near_distance = 10;
        camera.far_distance = 1e6;
        vector_3<double> up, north;
        bl2g(camera.frame_pose.position, up);
        bl2g(latlon{0.6 + kPi / 2, 2.4}, north);
        const double r = camera.frame_pose.radius;
        camera.eye = {up.x * r, up.y * r, up.z * r};
        const double a = pitch * kPi / 180;
        const vector_3<double> d{north.x * std::cos(a) + up.x * std::sin(a),
                                 north.y * std::cos(a) + up.y * std::sin(a),
                                 north.z * std::cos(a) + up.z * std::sin(a)};
        camera.target = {camera.eye.x + d.x * 1000, camera.eye.y + d.y * 1000, camera.eye.z + d.z * 1000};
        camera.up = {-north.x * std::sin(a) + up.x * std::cos(a), -north.y * std::sin(a) + up.y * std::cos(a),
                     -north.z * std::sin(a) + up.z * std::cos(a)};
        sky->sun_position = {up.x * 1.496e10, up.y * 1.496e10, up.z * 1.496e10};
    }

    // The sky dome (noon), then the clouds, as the scene pass runs them.
    scene_test::image draw(bool with_sky = true)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A light from behind the eye for the lit cover.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float position[4] = {0, 0, 1, 0}, diffuse[4] = {1, 1, 1, 1}, ambient[4] = {0.3f, 0.3f, 0.3f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glEnable(GL_LIGHT0);
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        if (with_sky)
            sky->draw_horizon(sky_pass{&c, {0, 0, 0, 0.409}, 0, weather.get()});
        clouds->draw(c, sky.get(), weather.get());
        colour_after = c.current_material.color[0];
        return win().read();
    }

    static int count_where(const scene_test::image &img, const std::function<bool(rgba)> &f)
    {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                n += f(img.at(x, y));
        return n;
    }
    static bool whitish(rgba p) { return p.r > 150 && p.g > 150 && p.b > 150 && std::abs(p.r - p.b) < 40; }
    static bool blue(rgba p) { return p.b > p.r + 40; }
    static bool drawn(rgba p) { return p.r + p.g + p.b > 30; }
    static double mean_brightness(const scene_test::image &img)
    {
        double sum = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                const rgba p = img.at(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        return sum / (img.width * img.height);
    }

    view_resources resources;
    camera_state camera;
    intrusive_ptr<night_sky> sky = night_sky::create();
    intrusive_ptr<glweather_effect_impl> weather{new glweather_effect_impl};
    intrusive_ptr<cloud_effect> clouds{new cloud_effect};
    float colour_after = 0;
};
} // namespace

TEST_F(CloudRender, CloudsNearTheGroundOverABlueSky)
{
    place_camera(1000, 25);
    const scene_test::image img = draw();
    save(img);
    // White clouds and blue sky between them.
    const int white = count_where(img, whitish), sky_blue = count_where(img, blue);
    EXPECT_GT(white, 160 * 120 / 20) << "white pixels";
    EXPECT_GT(sky_blue, 160 * 120 / 10) << "blue pixels";
    // Only the cells in view got clouds.
    int cells = 0;
    for_each_node(clouds->root, [&](const cloud_node &n) {
        if (n.level == 1 && n.layers[0]->generated_count > 0)
            ++cells;
    });
    EXPECT_GE(cells, 1);
    EXPECT_LE(cells, 12);
    EXPECT_EQ(colour_after, -1.0f) << "the cloud buffer leaves the cached colour unknown";

    // Without the switch nothing is drawn.
    clouds->enabled = false;
    const scene_test::image off = draw(false);
    EXPECT_EQ(count_where(off, drawn), 0);
}

TEST_F(CloudRender, At15000MetresCoverAndCloudsAreBothDrawn)
{
    use_preset(2); // slightly cloudy
    place_camera(15000, -35);
    resources.options.cloud_layer_2 = 0;
    const scene_test::image cover = draw(false);
    save(cover, ".cover");
    resources.options.cloud_layer_1 = 0;
    resources.options.cloud_layer_2 = 1;
    const scene_test::image individual = draw(false);
    save(individual, ".clouds");
    resources.options.cloud_layer_1 = 1;
    scene_test::gl_recorder recorder;
    const scene_test::image both = draw(false);
    save(both);

    // Each pass alone draws, and together the clouds lie over the cover.
    EXPECT_GT(count_where(cover, drawn), 160 * 120 / 2);
    EXPECT_GT(count_where(individual, drawn), 160 * 120 / 2);
    EXPECT_GT(mean_brightness(both), mean_brightness(cover) + 20);
    EXPECT_GT(mean_brightness(both), mean_brightness(individual) + 2);
    // The west cover (the east one is empty here) and the clouds.
    const auto draws = recorder.calls_of("glDrawElements");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_GT(draws[0].args[1], 0);
    EXPECT_GT(draws[1].args[1], 0);
}

TEST_F(CloudRender, FromSpaceTheCoverWrapsTheGlobe)
{
    place_camera(4000000, -89.9);
    const scene_test::image img = draw(false);
    save(img);
    EXPECT_GT(count_where(img, whitish), 160 * 120 / 20);
    EXPECT_GT(count_where(img, [](rgba p) { return !drawn(p); }), 160 * 120 / 20) << "gaps between the clouds";

    // Up to exactly 600 km the finer squares of level 0, above it those of level 1; no cloud pass
    // this high, and nothing east of pi in view.
    uint64_t indices[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        place_camera(i == 0 ? 600000 : 600001, -89.9);
        scene_test::gl_recorder recorder;
        draw(false);
        const auto draws = recorder.calls_of("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        indices[i] = static_cast<uint64_t>(draws[0].args[1]);
    }
    EXPECT_GT(indices[0], indices[1] * 3 / 2) << indices[0] << " " << indices[1];
}

TEST_F(CloudRender, PolarCellsGetFewerClouds)
{
    // With every cell in view (no clip planes) and n = 18 at the equator.
    resources.options.cloud_parameter = 18;
    set_weather(*weather, 1, {1, 0, 0, 0});
    place_camera(1000, 0);
    draw_context c(&resources, camera.target, false);
    cloud_draw_batch batch;
    batch.context = &c;
    batch.weather = weather.get();
    batch.camera.frame_pose.radius = R + 1000;
    cloud_effect::update_clouds(clouds->root, batch);
    bool sound = true;
    for_each_node(clouds->root, [&](const cloud_node &n) {
        if (n.level != 1)
            return;
        const double want = 18 * (90 - std::fabs(n.range.south * 180 / kPi)) / 90;
        const double got = static_cast<double>(n.layers[0]->records.size());
        sound &= got <= std::round(want) && got >= std::round(want) - 1;
        sound &= n.layers[1]->records.empty();
    });
    EXPECT_TRUE(sound);
    EXPECT_TRUE(clouds->root.children[0].children[0].layers[0]->records.empty()) << "south edge at the pole";
}


TEST_F(CloudRender, SunlitLightModeTakesTheSkysSunlight)
{
    set_weather(*weather, 1, {1, 1, 1, 1}, 0.5);
    resources.options.light_mode = 2;
    sky->sunlight[0] = 0.8f, sky->sunlight[1] = 0.4f, sky->sunlight[2] = 0.2f;
    place_camera(1000, 0);
    draw_context c(&resources, camera.target, false);
    cloud_draw_batch batch;
    batch.context = &c;
    batch.sky = sky.get();
    batch.weather = weather.get();
    batch.camera.eye = camera.eye;
    std::unique_ptr<cloud_base> layers[2] = {std::make_unique<cloud_Cirrus>(), std::make_unique<cloud_Altocumulus>()};
    for (std::unique_ptr<cloud_base> &layer : layers)
    {
        layer->records.resize(1, cloud_base::cloud_record{});
        layer->records[0].altitude = 6000;
        layer->build_quads(batch);
    }
    ASSERT_EQ(batch.clouds.vertex_count(), 8u);
    for (int i : {0, 7})
    {
        const vertex_ntc4d &v = batch.clouds.vertices()[i];
        EXPECT_FLOAT_EQ(v.color[0], 0.4f) << i;
        EXPECT_FLOAT_EQ(v.color[1], 0.2f) << i;
        EXPECT_FLOAT_EQ(v.color[2], 0.1f) << i;
    }
}

} // namespace clouds_tests
