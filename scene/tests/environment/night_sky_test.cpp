// The night sky: what build makes of the shipped catalogue (star split, brightness, positions of
// bright stars against their published places carried forward by the published precession
// rates, the figures and their names, the spheres and the grid), a sky without resources, and
// headless renders of a star sprite, the Moon's phases at published new and full moons and a
// whole starry sky.
#include "gl_test_kit.h"
#include "night_sky.h"
#include "packaged_fonts.h"
#include "weather_effect.h"

#include <orva/binary_resource.h>
#include <orva/geometry/earth_frame.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>
#include <orva/systime.h>

#include <platform/string_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ORVA::detail
{
resource_mgr &scene_resources() noexcept;
}

namespace night_sky_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

int64_t utc(int y, int mo, int d, int h, int mi)
{
    return systime(y, mo, d, h, mi, 0, 0, milliseconds(0)).value();
}

uint32_t u32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float f32(const unsigned char *p)
{
    const uint32_t v = u32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

binary_resource galaxy(int id)
{
    static const char anchor = 0;
    return binary_resource(platform::module_of(&anchor), id, "GALAXY");
}

struct group
{
    uint32_t mode;
    std::vector<uint32_t> indices;
};

std::vector<group> groups_of(const base_primitive_buffer_impl &b)
{
    std::vector<group> out;
    const uint32_t *w = reinterpret_cast<const uint32_t *>(b.index_store.data());
    for (uint32_t i = 0; i + 4 <= b.word_count();)
    {
        group g{w[i], std::vector<uint32_t>(w + i + 4, w + i + 4 + w[i + 1])};
        i += 4 + w[i + 1];
        out.push_back(std::move(g));
    }
    return out;
}

// Declination and right ascension (degrees) of a scene direction without the sidereal turn.
void dec_ra(const point_3<double> &p, double &dec, double &ra)
{
    dec = std::asin(p.z / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z)) / kDeg;
    ra = std::atan2(p.y, p.x) / kDeg;
    if (ra < 0)
        ra += 360;
}

// A published J2000 place carried to a date by the published annual precession in right ascension
// (3.07496 s + 1.33621 s sin a tan d) and declination (20.0431" cos a).
void precessed(double ra_hours, double dec, double years, double &out_ra, double &out_dec)
{
    const double a = ra_hours * 15 * kDeg, d = dec * kDeg;
    out_ra = ra_hours * 15 + years * (3.07496 + 1.33621 * std::sin(a) * std::tan(d)) * 15 / 3600;
    out_dec = dec + years * 20.0431 * std::cos(a) / 3600;
}

pathname language_folder(const char *language)
{
    const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + language + "/";
    return pathname(std::wstring(dir.begin(), dir.end()).c_str());
}

// The library's texts in English, loaded once for the process.
bool english_texts()
{
    static const bool loaded = []
    {
        CPathConf::InitLangSpecificConfigPath(language_folder("ENG"), language_folder("ENG"));
        return scene_resources().initialize(nullptr);
    }();
    return loaded;
}

std::wstring text(const CStringW &s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

class LookupGuard
{
public:
    explicit LookupGuard(galaxy_lookup l) { set_galaxy_lookup(l); }
    ~LookupGuard() { set_galaxy_lookup(nullptr); }
};

bool no_galaxy(int, const unsigned char *&, size_t &)
{
    return false;
}

// One white star of brightness value 0 at right ascension 6 h, declination 20 degrees.
bool one_star(int id, const unsigned char *&bytes, size_t &size)
{
    static const std::vector<unsigned char> catalogue = []
    {
        std::vector<unsigned char> c(32, 0);
        const uint32_t head[4] = {kGalaxyMagic, 1, 0, 0};
        std::memcpy(c.data(), head, 16);
        const float ra = 6, dec = 20, value = 0;
        std::memcpy(&c[16], &ra, 4);
        std::memcpy(&c[20], &dec, 4);
        c[24] = c[25] = c[26] = 255;
        std::memcpy(&c[28], &value, 4);
        return c;
    }();
    if (id != 100)
        return false;
    bytes = catalogue.data();
    size = catalogue.size();
    return true;
}

// Three faint stars and 90 figures of one line each; the first line has a gap.
bool ninety_figures(int id, const unsigned char *&bytes, size_t &size)
{
    static const std::vector<unsigned char> stars = []
    {
        std::vector<unsigned char> c(16 + 3 * 16, 0);
        const uint32_t head[4] = {kGalaxyMagic, 3, 0, 0};
        std::memcpy(c.data(), head, 16);
        for (int i = 0; i < 3; ++i)
        {
            const float record[4] = {static_cast<float>(i), 10.0f * i, 0, 5};
            std::memcpy(&c[16 + 16 * i], record, 16);
        }
        return c;
    }();
    static const std::vector<unsigned char> figures = []
    {
        std::vector<int32_t> w{90, 1, 3, 0, -1, 2};
        for (int f = 1; f < 90; ++f)
            w.insert(w.end(), {1, 2, 1, 2});
        std::vector<unsigned char> c(w.size() * 4);
        std::memcpy(c.data(), w.data(), c.size());
        return c;
    }();
    const std::vector<unsigned char> *r = id == 100 ? &stars : id == 101 ? &figures : nullptr;
    if (r == nullptr)
        return false;
    bytes = r->data();
    size = r->size();
    return true;
}
} // namespace

TEST(NightSkyBuild, ShippedCatalogueSplitsAndPlacesTheStars)
{
    const binary_resource stars = galaxy(100);
    ASSERT_TRUE(stars);
    const auto *bytes = static_cast<const unsigned char *>(stars.data());
    ASSERT_EQ(u32(bytes), kGalaxyMagic);
    ASSERT_EQ(u32(bytes + 4), 5470u);
    ASSERT_EQ(stars.size(), 16u + 5470u * 16u);
    // The catalogue's first record is Sirius at its published J2000 place (6h 45m 08.92s,
    // -16 42' 58.0"), magnitude -1.46, white.
    EXPECT_NEAR(f32(bytes + 16), 6.752478, 2e-4);
    EXPECT_NEAR(f32(bytes + 20), -16.716117, 2e-4);
    EXPECT_EQ(u32(bytes + 24), 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(f32(bytes + 28), -1.46f);
    size_t bright = 0;
    for (int i = 0; i < 3000; ++i)
        bright += f32(bytes + 16 + 16 * i + 12) <= 2 ? 1 : 0;

    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    ASSERT_EQ(sky->bright_stars.size(), bright);
    EXPECT_EQ(sky->faint_stars.vertex_count(), 3000 - bright);
    const std::vector<group> points = groups_of(sky->faint_stars);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].mode, uint32_t{mode_points});
    EXPECT_EQ(points[0].indices.size(), 3000 - bright);
    EXPECT_FLOAT_EQ(sky->bright_stars[0].brightness, 1.0f);
    for (const night_sky::bright_star &s : sky->bright_stars)
    {
        EXPECT_GE(s.brightness, 0.0f);
        EXPECT_LE(s.brightness, 1.0f);
        EXPECT_EQ(s.colour[3], 255);
        EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 1.5708e10 + 6370000, 1);
    }

    // Sirius and Canopus, the two brightest, at their published J2000 places carried to the
    // build time; the catalogue gives 0.0001 h and 0.0001 degrees.
    const double years =
        (static_cast<double>(int64_t(systime::current_time())) / 86400000.0 - 2451545.5) / 365.25;
    struct place
    {
        double ra_hours, dec;
    };
    const place published[2] = {{6 + 45 / 60.0 + 8.917 / 3600, -(16 + 42 / 60.0 + 58.02 / 3600)},
                                {6 + 23 / 60.0 + 57.110 / 3600, -(52 + 41 / 60.0 + 44.38 / 3600)}};
    for (int i = 0; i < 2; ++i)
    {
        double ra, dec, want_ra, want_dec;
        const night_sky::bright_star &s = sky->bright_stars[i];
        dec_ra(point_3<double>{s.x, s.y, s.z}, dec, ra);
        precessed(published[i].ra_hours, published[i].dec, years, want_ra, want_dec);
        EXPECT_NEAR(ra, want_ra, 0.004) << i;
        EXPECT_NEAR(dec, want_dec, 0.002) << i;
    }
}

// The squares of the bright stars stand where the sky has turned them: Sirius at the longitude
// of its right ascension less the published Greenwich mean sidereal time (IAU 1982), within the
// sidereal angle's bound (0.75 degrees + 0.14 degrees a year from 2000), at its declination.
TEST(NightSkyBuild, BrightStarsTurnWithTheSiderealTime)
{
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    ASSERT_FALSE(sky->bright_stars.empty());
    const night_sky::bright_star &sirius = sky->bright_stars[0];
    double dec, ra;
    dec_ra(point_3<double>{sirius.x, sirius.y, sirius.z}, dec, ra);
    for (const int64_t t : {utc(2024, 3, 20, 22, 0), utc(2026, 12, 17, 6, 30)})
    {
        sky->update_positions(t);
        camera_state cam;
        cam.frustum.count = 0;
        cam.eye = {0, 0, 0};
        static_primitive_buffer_vtc4d sprites;
        sky->make_star_sprites(cam, sprites);
        ASSERT_EQ(sprites.vertex_count(), 4 * sky->bright_stars.size());
        point_3<double> c{0, 0, 0};
        for (int i = 0; i < 4; ++i)
        {
            c.x += sprites.vertices()[i].position[0] / 4;
            c.y += sprites.vertices()[i].position[1] / 4;
            c.z += sprites.vertices()[i].position[2] / 4;
        }
        double lat, lon;
        dec_ra(c, lat, lon);
        const double jd = static_cast<double>(t) / 86400000.0 - 0.5, T = (jd - 2451545.0) / 36525;
        const double gmst =
            280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * T * T - T * T * T / 38710000;
        const double off = std::remainder(lon - (ra - gmst), 360.0);
        EXPECT_LE(std::fabs(off), 0.75 + 0.14 * (jd - 2451545.0) / 365.25 + 0.01) << t;
        EXPECT_NEAR(lat, dec, 1e-6);
    }
}

TEST(NightSkyBuild, FiguresNamesSpheresAndGrid)
{
    ASSERT_TRUE(english_texts());
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();

    // The figure resource: 89 figures; one line-strip group per line, in order.
    const binary_resource figures = galaxy(101);
    ASSERT_TRUE(figures);
    const auto *w = static_cast<const unsigned char *>(figures.data());
    ASSERT_EQ(u32(w), 89u);
    std::vector<size_t> lines_of(89);
    size_t at = 1, lines = 0;
    for (int f = 0; f < 89; ++f)
    {
        const uint32_t n = u32(w + 4 * at++);
        lines_of[f] = n;
        lines += n;
        for (uint32_t l = 0; l < n; ++l)
            at += 1 + u32(w + 4 * at);
    }
    EXPECT_EQ(at * 4, figures.size());
    const std::vector<group> strips = groups_of(sky->constellation_lines);
    ASSERT_EQ(strips.size(), lines);
    const detail::vertex_c4ubd *v = sky->constellation_lines.vertices();
    const uint8_t light_blue[4] = {0x00, 0xC0, 0xFF, 0x80};
    EXPECT_EQ(std::memcmp(v[0].color, light_blue, 4), 0);
    size_t first = 0;
    for (int f = 0; f < 89; ++f)
    {
        ASSERT_GE(lines_of[f], 1u);
        first += lines_of[f];
        // The label stands at the figure's last vertex.
        const uint32_t last = strips[first - 1].indices.back();
        EXPECT_EQ(sky->figure_labels[f].anchor.x, v[last].position[0]) << f;
        EXPECT_EQ(sky->figure_labels[f].anchor.z, v[last].position[2]) << f;
        // Every figure has its own text (a missing one would fall back to its key).
        const std::wstring name = text(scene_resources().getString(static_cast<uint32_t>(4 + f)));
        EXPECT_EQ(name.find(L"constellation"), std::wstring::npos) << f;
        EXPECT_EQ(std::wstring(sky->figure_labels[f].chars, sky->figure_labels[f].count), name.substr(0, 24));
    }
    const struct
    {
        int figure;
        const wchar_t *name;
    } names[] = {{0, L"Andromeda"},      {19, L"Canis Major"},   {29, L"Canes Venatici"},
                 {73, L"Serpens Caput"}, {74, L"Serpens Cauda"}, {80, L"Triangulum Australe"},
                 {88, L"Vulpecula"}};
    for (const auto &n : names)
        EXPECT_EQ(std::wstring(sky->figure_labels[n.figure].chars, sky->figure_labels[n.figure].count),
                  n.name);
    for (const group &g : strips)
        EXPECT_EQ(g.mode, uint32_t{mode_line_strip});
    EXPECT_EQ(std::wstring(sky->body_labels[0].chars, sky->body_labels[0].count), L"Sun");
    EXPECT_EQ(std::wstring(sky->body_labels[1].chars, sky->body_labels[1].count), L"Moon");

    // The Sun's sphere: 13 x 25 points, 288 quads wound (c, c + 25, c + 26, c + 1).
    ASSERT_EQ(sky->sun_sphere.vertex_count(), 325u);
    const std::vector<group> sun_quads = groups_of(sky->sun_sphere);
    ASSERT_EQ(sun_quads.size(), 1u);
    EXPECT_EQ(sun_quads[0].mode, uint32_t{mode_quads});
    ASSERT_EQ(sun_quads[0].indices.size(), 288u * 4);
    EXPECT_EQ(sun_quads[0].indices[0], 0u);
    EXPECT_EQ(sun_quads[0].indices[1], 25u);
    EXPECT_EQ(sun_quads[0].indices[2], 26u);
    EXPECT_EQ(sun_quads[0].indices[3], 1u);
    // Row 6 (the equator), column 6 (90 degrees).
    const double *eq = sky->sun_sphere.vertices()[6 * 25 + 6].position;
    EXPECT_NEAR(eq[0], 0, 1e-6 * 6.96e7);
    EXPECT_NEAR(eq[1], 6.96e7, 1e-6 * 6.96e7);
    EXPECT_NEAR(sky->sun_sphere.vertices()[12 * 25].position[2], 6.96e7, 1);

    // The Moon: the opposite winding, unit normals, u turned by half a turn.
    ASSERT_EQ(sky->moon_sphere.vertex_count(), 325u);
    const std::vector<group> moon_quads = groups_of(sky->moon_sphere);
    ASSERT_EQ(moon_quads[0].indices.size(), 288u * 4);
    const uint32_t moon_first[4] = {1, 26, 25, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(moon_quads[0].indices[i], moon_first[i]);
    const detail::vertex_ntd *m = sky->moon_sphere.vertices();
    EXPECT_DOUBLE_EQ(m[6 * 25 + 0].texcoord[0], 0.5);
    EXPECT_DOUBLE_EQ(m[6 * 25 + 12].texcoord[0], 1.0);
    EXPECT_NEAR(m[6 * 25 + 13].texcoord[0], 13 / 24.0 - 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(m[6 * 25].texcoord[1], 0.5);
    EXPECT_NEAR(m[6 * 25 + 3].normal[0] * m[6 * 25 + 3].normal[0] +
                    m[6 * 25 + 3].normal[1] * m[6 * 25 + 3].normal[1],
                1, 1e-12);

    // The grid: 13 parallels closed on their first point, then 12 meridians south to north.
    const std::vector<group> grid = groups_of(sky->grid);
    ASSERT_EQ(grid.size(), 25u);
    for (int i = 0; i < 13; ++i)
    {
        ASSERT_EQ(grid[i].indices.size(), 25u);
        EXPECT_EQ(grid[i].indices.front(), grid[i].indices.back());
    }
    for (int i = 13; i < 25; ++i)
    {
        ASSERT_EQ(grid[i].indices.size(), 13u);
        EXPECT_EQ(grid[i].indices[0], static_cast<uint32_t>(2 * (i - 13)));
        EXPECT_EQ(grid[i].indices[12], static_cast<uint32_t>(12 * 24 + 2 * (i - 13)));
    }
    EXPECT_FLOAT_EQ(sky->grid.vertices()[0].color[1], 0.015686275f);
}

// The Japanese texts of a few figures, read by a table of the same keys and ids.
TEST(NightSkyBuild, JapaneseFigureNames)
{
    static constexpr resource_id_name_pair kKeys[] = {{4, L"constellationAnd"},
                                                      {77, L"constellationSerCaput"},
                                                      {78, L"constellationSerCauda"},
                                                      {92, L"constellationVul"},
                                                      {0, nullptr}};
    static constexpr resource_initialize_data kTable = {kKeys, 5, 93, nullptr, 0, nullptr, 0};
    ASSERT_TRUE(english_texts());
    resource_mgr japanese(L"orvascene.res.xml", kTable);
    CPathConf::InitLangSpecificConfigPath(language_folder("JPN"), language_folder("JPN"));
    const bool loaded = japanese.initialize(nullptr);
    CPathConf::InitLangSpecificConfigPath(language_folder("ENG"), language_folder("ENG"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(text(japanese.getString(4u)), L"アンドロメダ座");
    EXPECT_EQ(text(japanese.getString(77u)), L"へび座(頭部)");
    EXPECT_EQ(text(japanese.getString(78u)), L"へび座(尾部)");
    EXPECT_EQ(text(japanese.getString(92u)), L"こぎつね座");
}

TEST(NightSkyBuild, GapsJoinAndFiguresBeyondTheNamesGetLinesOnly)
{
    ASSERT_TRUE(english_texts());
    const LookupGuard guard(ninety_figures);
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    EXPECT_TRUE(sky->bright_stars.empty());
    EXPECT_EQ(sky->faint_stars.vertex_count(), 3u);
    const std::vector<group> strips = groups_of(sky->constellation_lines);
    ASSERT_EQ(strips.size(), 90u);
    // Stars 0 and 2 joined across the gap.
    EXPECT_EQ(strips[0].indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(sky->constellation_lines.vertex_count(), 2u + 89 * 2);
    EXPECT_EQ(std::wstring(sky->figure_labels[88].chars, sky->figure_labels[88].count), L"Vulpecula");
}

TEST(NightSkyBuild, WithoutResourcesTheBodiesStay)
{
    const LookupGuard guard(no_galaxy);
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    EXPECT_TRUE(sky->bright_stars.empty());
    EXPECT_EQ(sky->faint_stars.vertex_count(), 0u);
    EXPECT_EQ(sky->constellation_lines.vertex_count(), 0u);
    EXPECT_EQ(sky->figure_labels[0].count, 0u);
    EXPECT_EQ(sky->brightest_a, 100);
    EXPECT_EQ(sky->brightest_b, -100);
    EXPECT_EQ(sky->sun_sphere.vertex_count(), 325u);
    EXPECT_EQ(sky->moon_sphere.vertex_count(), 325u);
    EXPECT_EQ(groups_of(sky->grid).size(), 25u);
}

namespace
{
// Renders the sky passes from an eye 1 km above the ground below a direction, looking along it.
class SkyRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<scene_test::gl_window>(width, height);
        ASSERT_TRUE(window->ready());
        // A dark sky leaves a low destination alpha, where the faint stars show.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        weather->initialize(nullptr);
    }

    void look_at(const point_3<double> &p, double fov)
    {
        const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const vector_3<double> u{p.x / len, p.y / len, p.z / len};
        camera.viewport[2] = camera.window_rect[2] = width;
        camera.viewport[3] = camera.window_rect[3] = height;
        camera.aspect = static_cast<double>(width) / height;
        camera.frame_pose.position = latlon{std::asin(u.z), std::atan2(u.y, u.x)};
        camera.frame_pose.radius = earth_radius + 1000;
        camera.frame_pose.fov = fov;
        const double r = camera.frame_pose.radius;
        camera.eye = {u.x * r, u.y * r, u.z * r};
        const vector_3<double> d =
            vector_3<double>{p.x - camera.eye.x, p.y - camera.eye.y, p.z - camera.eye.z}.normalized();
        camera.target = {camera.eye.x + d.x * 1000, camera.eye.y + d.y * 1000, camera.eye.z + d.z * 1000};
        // Any direction across the view as up: the pole's, or x near the poles.
        const vector_3<double> z =
            std::fabs(d.z) < 0.9 ? vector_3<double>{0, 0, 1} : vector_3<double>{1, 0, 0};
        const double k = z.x * d.x + z.y * d.y + z.z * d.z;
        camera.up = vector_3<double>{z.x - k * d.x, z.y - k * d.y, z.z - k * d.z}.normalized();
    }

    scene_test::image draw(bool dome = false)
    {
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        sky_pass pass{&c, sky->precession, 0, weather.get()};
        sky->draw_stars(pass);
        if (dome)
            sky->draw_horizon(pass);
        sky->draw_sun_and_moon(pass);
        return window->read();
    }

    void save(const scene_test::image &img) { scene_test::save_test_image(img); }

    int width = 160, height = 120;
    std::unique_ptr<scene_test::gl_window> window;
    view_resources resources;
    camera_state camera;
    intrusive_ptr<night_sky> sky = night_sky::create();
    intrusive_ptr<glweather_effect_impl> weather{new glweather_effect_impl};
};

int brightness(const rgba &p)
{
    return std::max({int(p.r), int(p.g), int(p.b)});
}
} // namespace

TEST_F(SkyRender, BrightStarShowsAsSpriteWithTheStarOption)
{
    const LookupGuard guard(one_star);
    sky->build();
    ASSERT_EQ(sky->bright_stars.size(), 1u);
    sky->theta_s = 30;
    // The star turned by the sidereal angle lies straight ahead.
    const night_sky::bright_star &s = sky->bright_stars[0];
    const double a = 30 * kDeg;
    look_at(
        point_3<double>{std::cos(a) * s.x - std::sin(a) * s.y, std::sin(a) * s.x + std::cos(a) * s.y, s.z},
        5);
    resources.options.flags = 0x2;
    scene_test::image img = draw();
    save(img);
    EXPECT_GT(brightness(img.at(80, 60)), 200);
    EXPECT_EQ(brightness(img.at(80 + 30, 60)), 0);
    EXPECT_EQ(brightness(img.at(5, 5)), 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resources.options.flags = 0;
    img = draw();
    EXPECT_EQ(brightness(img.at(80, 60)), 0);
}

TEST_F(SkyRender, MoonShowsItsPhase)
{
    const LookupGuard guard(no_galaxy);
    sky->build();
    // Published instants: full moon 2024-01-25 17:54 UTC, new moon 2024-01-11 11:57 UTC; the view
    // looks at the Moon with north up.
    struct phase
    {
        int64_t t;
        bool lit;
    };
    for (const phase &p : {phase{utc(2024, 1, 25, 17, 54), true}, phase{utc(2024, 1, 11, 11, 57), false}})
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sky->update_positions(p.t);
        look_at(sky->moon_position, 2);
        resources.options.flags = 0;
        const scene_test::image img = draw();
        scene_test::save_test_image(img, p.lit ? "_full" : "_new");
        if (p.lit)
        {
            EXPECT_GT(brightness(img.at(80, 60)), 60);
            // The disc, about 0.26 degrees across its radius, is lit to near its edge.
            EXPECT_GT(brightness(img.at(80 + 10, 60)), 30);
        }
        else
            EXPECT_LT(brightness(img.at(80, 60)), 10);
        // Outside the disc the sky stays dark.
        EXPECT_EQ(brightness(img.at(80 + 40, 60)), 0);
    }

    // Overcast haze near the ground hides it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky->update_positions(utc(2024, 1, 25, 17, 54));
    look_at(sky->moon_position, 2);
    weather->current[6] = 1;
    EXPECT_LT(brightness(draw().at(80, 60)), 10);
    weather->current[6] = 0;

    // First quarter, 2024-01-18 03:53 UTC: with north up the Sun lies to the west, on the right,
    // and so does the lit half.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky->update_positions(utc(2024, 1, 18, 3, 53));
    look_at(sky->moon_position, 2);
    const scene_test::image img = draw();
    scene_test::save_test_image(img, "_quarter");
    EXPECT_GT(brightness(img.at(80 + 8, 60)), 60);
    EXPECT_LT(brightness(img.at(80 - 8, 60)), 10);
}

TEST_F(SkyRender, SunGlowsWithTheSunOption)
{
    const LookupGuard guard(no_galaxy);
    sky->build();
    sky->update_positions(utc(2024, 6, 21, 3, 0));
    look_at(sky->sun_position, 20);
    resources.options.flags = 0x8;
    scene_test::image img = draw();
    save(img);
    // The sphere at the centre and the glow, 4.3 degrees across its half, around it.
    EXPECT_GT(brightness(img.at(80, 60)), 200);
    EXPECT_GT(brightness(img.at(80 + 8, 60)), 20);
    EXPECT_EQ(brightness(img.at(80 + 60, 60)), 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resources.options.flags = 0;
    img = draw();
    EXPECT_EQ(brightness(img.at(80, 60)), 0);
}

namespace
{
class WideSkyRender : public SkyRender
{
protected:
    WideSkyRender()
    {
        width = 480;
        height = 320;
    }
};
} // namespace

// The night of 2024-01-25 with the full Moon overhead, with the stars, the figures and their names,
// the grid and the Sun's option on: a picture to look at.
TEST_F(WideSkyRender, StarryNightWithTheMoon)
{
    ASSERT_TRUE(english_texts());
    scene_test::use_packaged_fonts();
    resources.build_fonts(96, 0);
    sky->build();
    sky->update_positions(utc(2024, 1, 25, 11, 0));
    look_at(sky->moon_position, 70);
    resources.options.flags = 0x2 | 0x4 | 0x8 | 0x40000 | 0x80000;
    const scene_test::image img = draw();
    save(img);
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            lit += brightness(img.at(x, y)) > 40 ? 1 : 0;
    EXPECT_GT(lit, 200);

    // The Moon at the centre is a grey disc of its apparent size: 2 atan(1737.4 km / distance)
    // over the 70-degree field of view, about 2.4 pixels across; nothing else is lit beside it.
    const point_3<double> &m = sky->moon_position;
    const double distance = std::sqrt((m.x - camera.eye.x) * (m.x - camera.eye.x) +
                                      (m.y - camera.eye.y) * (m.y - camera.eye.y) +
                                      (m.z - camera.eye.z) * (m.z - camera.eye.z));
    const double across = 2 * std::atan(1737400 / distance) / (70 * latlon_pi / 180) * height;
    int x0 = width, x1 = -1, y0 = height, y1 = -1, disc = 0;
    for (int y = height / 2 - 5; y <= height / 2 + 5; ++y)
        for (int x = width / 2 - 5; x <= width / 2 + 5; ++x)
        {
            const scene_test::rgba c = img.at(x, y);
            if (brightness(c) <= 40)
                continue;
            ++disc;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            EXPECT_GT(brightness(c), 60) << x << ", " << y;
            EXPECT_LT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 40) << "grey at " << x << ", " << y;
        }
    ASSERT_GT(disc, 0);
    EXPECT_NEAR(x1 - x0 + 1, across, 1.0);
    EXPECT_NEAR(y1 - y0 + 1, across, 1.0);
    EXPECT_GE(disc, int(latlon_pi * across * across / 4 * 0.6));
    EXPECT_LE(std::abs((x0 + x1 + 1) / 2.0 - width / 2.0), 1.0);
    EXPECT_LE(std::abs((y0 + y1 + 1) / 2.0 - height / 2.0), 1.0);

    // It is the Moon and not a star: with the Moon moved behind the eye the centre is dark.
    sky->moon_position = {-m.x, -m.y, -m.z};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const scene_test::image moved = draw();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            EXPECT_LE(brightness(moved.at(x, y)), 40) << x << ", " << y;
}

} // namespace night_sky_tests
