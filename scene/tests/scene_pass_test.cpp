// The scene pass of a pane on a headless view over flat test tiles: the order of its steps as the
// stand-ins and test shapes record them, the inset pane, an empty viewport, pane masks, light
// modes, the regions' level of detail, the grid step and a render of the grid.
#include "counting_handler.h"
#include "gl_recorder.h"
#include "model_fixture.h"
#include "view_frame_fixture.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"
#include "tile_shapes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/gllod.h>
#include <orva/scene/glshape.h>
#include <orva/scene/landmarks.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scene_pass_tests
{
using namespace ORVA;

namespace
{
constexpr double kR = 6370000.0;

// A primitive that records its draws with the draw context's pass.
struct trace_primitive : detail::primitive_impl
{
    explicit trace_primitive(std::string n) : name(std::move(n)) {}
    void draw(detail::draw_context &c) override
    {
        detail::standin_record(name + " pass " + std::to_string(c.pass));
    }
    void intersect(detail::intersection_context &) override {}
    void intersect_vertices(detail::vertex_pick_record &) override {}
    std::string name;
};

// A shape of one list that records its draws (with pass and pane) and builds; a build keeps one
// entry of every phase and one late entry.
class trace_shape_impl : public glshape_impl
{
public:
    explicit trace_shape_impl(uint8_t list)
        : glshape_impl(list), name("list" + std::to_string(list)),
          entry(new trace_primitive(name + " entry")), late(new trace_primitive(name + " late"))
    {
        bounds = latlon_range(-latlon_pi_2, -latlon_pi, latlon_pi_2, latlon_pi);
    }
    void draw(detail::tile_overlay_context &c) override
    {
        const int pane = c.context->pane != nullptr ? c.context->pane->index : -1;
        detail::standin_record(name + " draw pass " + std::to_string(c.context->pass) + " pane " +
                               std::to_string(pane));
    }
    void build_tile_overlay(detail::tile_overlay_context &c) override
    {
        detail::standin_record(name + " build");
        c.entries->push_back({0, entry});
        c.late_entries->push_back(late);
    }
    std::string name;
    intrusive_ptr<detail::primitive_impl> entry, late;
};

class trace_shape : public glshape
{
public:
    trace_shape(uint8_t list, const intrusive_ptr<view3d> &view, uint32_t panes = 0xFFFFFFFFu)
    {
        detail::create_shape<trace_shape_impl>(m_impl, list);
        m_impl->pane_mask = panes;
        m_impl->set_view(view);
    }
};

// The landmarks' models: a cube per list whose emission tells which list drew it. The recorder's
// material call records "landmarks.draw <list>" in the trace when it applies one of them.
constexpr float kListEmission[2][4] = {{0.25f, 0.5f, 0.75f, 1}, {0.75f, 0.5f, 0.25f, 1}};
void APIENTRY tracing_material(GLenum face, GLenum pname, const GLfloat *values)
{
    if (pname == GL_EMISSION)
        for (int list = 0; list < 2; ++list)
            if (std::equal(values, values + 4, kListEmission[list]))
                detail::standin_record("landmarks.draw " + std::to_string(list));
    detail::real_gl().glMaterialfv(face, pname, values);
}

xbuffer list_cube(int list)
{
    scene_test::mw::model m;
    m.blocks.push_back(scene_test::cube(20, 0, 0));
    scene_test::mw::part part = scene_test::red_part();
    std::copy(kListEmission[list], kListEmission[list] + 4, part.emission);
    m.parts.push_back(part);
    return scene_test::mw::write(m);
}

// Consecutive repeats (one per tile) folded into one.
std::vector<std::string> folded(const std::vector<std::string> &calls, bool (*keep)(const std::string &))
{
    std::vector<std::string> out;
    for (const std::string &c : calls)
        if (keep(c) && (out.empty() || out.back() != c))
            out.push_back(c);
    return out;
}

bool scene_call(const std::string &c)
{
    return c.rfind("list", 0) == 0 || c.rfind("sky.", 0) == 0 || c.rfind("landmarks.draw", 0) == 0 ||
           c.rfind("clouds.draw", 0) == 0 || c.rfind("transport.draw", 0) == 0 ||
           c.rfind("water.draw", 0) == 0;
}

class ScenePass : public scene_test::frame_fixture
{
protected:
    void SetUp() override { start(); }
    // A landmark of each list at pane 0's target, its model loaded into the model cache, and the
    // material call traced.
    void trace_landmarks()
    {
        view->resources.landmarks.model_folder = pathname(L"/nonexistent/");
        const point_3<double> target = pane().cam().target;
        latlonalt place;
        g2bl(target, place);
        for (int list = 0; list < 2; ++list)
        {
            landmark l;
            l.name = list == 0 ? L"early.gmo" : L"late.gmo";
            l.latitude = place.latitude * 180 / latlon_pi;
            l.longitude = place.longitude * 180 / latlon_pi;
            l.radius = 1e9;
            l.date4 = systime(std::numeric_limits<int64_t>::max());
            view->landmarks[list].entries.push_back(l);
            ASSERT_TRUE(view->resources.models[l.name].model.load(list_cube(list)));
        }
        recorder = std::make_unique<scene_test::gl_recorder>();
        recorder->table.glMaterialfv = &tracing_material;
    }
    std::unique_ptr<scene_test::gl_recorder> recorder;
    view_pane &pane(int i = 0) { return view->panes[i]; }
    size_t drawn_tiles(int i = 0)
    {
        size_t n = 0;
        detail::for_each_drawn(*pane(i).active_level_maps, pane(i).frame_time,
                               [&](uint32_t, const auto &, terrain_tile &) { ++n; });
        return n;
    }
    // The grid drawn alone by pane 0's grid step with its camera over a cleared frame: where no
    // terrain can cover it, every pixel it sets, lines and label glyphs alike.
    scene_test::image grid_alone()
    {
        view_pane &p = pane(0);
        detail::camera_state &cs = p.cam();
        // The frame may end with depth writes off, which would keep its depths through a clear.
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        detail::camera_setup(cs);
        detail::draw_context c(&view->resources, cs.target, false);
        c.camera = &cs;
        c.pane = &p;
        c.scale_factor = c.dpi * cs.pixel_factor;
        p.draw_graticule(c);
        return scene_test::read_framebuffer(view->client_rect.right, view->client_rect.bottom);
    }
    // Every pixel the grid sets firmly when drawn alone also changes the frame over the terrain:
    // no glyph and no line is covered. Returns the number of such pixels.
    int expect_grid_whole(const scene_test::image &with, const scene_test::image &without, const std::string &suffix)
    {
        const scene_test::image alone = grid_alone();
        scene_test::save_png(alone, scene_test::output_dir() + "/ScenePass.GridAsTheViewDrawsIt" + suffix + ".alone.png");
        int firm = 0, covered = 0;
        for (int y = 0; y < alone.height; ++y)
            for (int x = 0; x < alone.width; ++x)
            {
                const scene_test::rgba a = alone.at(x, y);
                if (std::max({a.r, a.g, a.b}) < 60)
                    continue;
                ++firm;
                covered += with.near(x, y, without.at(x, y), 8) ? 1 : 0;
            }
        EXPECT_EQ(covered, 0) << suffix << ": grid pixels the terrain covers, of " << firm;
        return firm;
    }
    // Turns the view's water effect on, as the view does when the context allows it.
    bool start_water()
    {
        // The view reads the driver's extensions with its own disable mask; the water needs them all.
        detail::load_gl_extensions(0);
        if (!water_effect::extensions_available() || !view->water)
            return false;
        view->water_active = view->water->initialize(*view, view->resources);
        return view->water_active;
    }
};

TEST_F(ScenePass, StepsRunInTheirOrder)
{
    view->resources.options.flags |= 0x1 | 0x40; // landmarks, grid
    trace_landmarks();
    std::vector<std::unique_ptr<trace_shape>> shapes;
    for (uint8_t list : {0, 1, 2, 4, 6, 8, 9, 10, 12})
        shapes.push_back(std::make_unique<trace_shape>(list, view));
    // The real water effect, when the context offers what it needs.
    const bool water = start_water();
    detail::standin_clear();
    paint();
    ASSERT_GT(drawn_tiles(), 0u);
    const std::vector<std::string> expected = {
        "landmarks.draw 0",
        "list9 build",
        "list12 build",
        "list8 build",
        "list10 build",
        "list1 draw pass 1 pane 0",
        "list9 entry pass 1",
        "list12 entry pass 1",
        "list4 draw pass 1 pane 0",
        "list8 entry pass 1",
        "list0 draw pass 1 pane 0",
        "list1 draw pass 2 pane 0",
        "list9 entry pass 2",
        "list9 late pass 0",
        "list12 entry pass 2",
        "list4 draw pass 2 pane 0",
        "list8 entry pass 2",
        "list0 draw pass 2 pane 0",
        "list8 late pass 0",
        "list6 draw pass 0 pane 0",
        "list2 draw pass 0 pane 0",
        "list10 entry pass 0",
        "list10 late pass 0",
        "landmarks.draw 1",
    };
    EXPECT_EQ(folded(detail::standin_calls(), scene_call), expected);
    // The water's frame copy: its texture made on first use, the phase advanced once.
    if (water)
    {
        EXPECT_GE(view->water->data->frame_texture.slot, 0);
        EXPECT_DOUBLE_EQ(view->water->data->phase, 0.001);
    }

    // A second frame rebuilds nothing: every list kept its revision.
    detail::standin_clear();
    paint();
    const std::vector<std::string> again = folded(detail::standin_calls(), scene_call);
    auto builds = [](const std::vector<std::string> &calls)
    {
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string &c) { return c.find("build") != c.npos; });
    };
    EXPECT_EQ(builds(again), 0);
    // Slot 66 over the whole globe: the draped lists rebuild on every tile, list 12 (per pane) does not.
    view->invalidate_draped_range(latlon_range(-latlon_pi_2, -latlon_pi, latlon_pi_2, latlon_pi));
    detail::standin_clear();
    paint();
    const std::vector<std::string> rebuilt = folded(detail::standin_calls(), scene_call);
    const std::vector<std::string> want = {"list9 build", "list8 build", "list10 build"};
    std::vector<std::string> seen;
    for (const std::string &c : rebuilt)
        if (c.find("build") != c.npos)
            seen.push_back(c);
    EXPECT_EQ(seen, want);
}

TEST_F(ScenePass, InsetPaneDrawsTerrainAndShapesButNoEnvironment)
{
    view->resources.options.flags |= 0x1;
    pane(0).flags &= ~1u;
    view_pane &inset = pane(4);
    inset.flags |= 1;
    inset.set_viewport_rect(platform::RECT{0, 0, 160, 120}, view->client_rect);
    inset.camera_state.pose = pane(0).camera_state.pose;
    trace_landmarks();
    trace_shape whole(4, view), tiled(0, view);
    detail::standin_clear();
    paint();
    ASSERT_GT(drawn_tiles(4), 0u);
    const std::vector<std::string> calls = folded(detail::standin_calls(), scene_call);
    const std::vector<std::string> expected = {"list4 draw pass 1 pane 4", "list0 draw pass 1 pane 4",
                                               "list4 draw pass 2 pane 4", "list0 draw pass 2 pane 4"};
    EXPECT_EQ(calls, expected);
}

TEST_F(ScenePass, ShapesOutsideThePaneMaskNeverDraw)
{
    view->set_layout(1);
    std::vector<std::unique_ptr<trace_shape>> shapes;
    for (uint8_t list : {0, 1, 2, 4, 6, 8, 9, 10, 12})
        shapes.push_back(std::make_unique<trace_shape>(list, view, 0x2u)); // pane 1 only
    detail::standin_clear();
    paint();
    ASSERT_GT(drawn_tiles(0), 0u);
    ASSERT_GT(drawn_tiles(1), 0u);
    size_t in_pane1 = 0;
    for (const std::string &c : detail::standin_calls())
    {
        EXPECT_EQ(c.find("pane 0"), c.npos) << c;
        in_pane1 += c.find("pane 1") != c.npos;
    }
    EXPECT_GT(in_pane1, 0u);
}

TEST_F(ScenePass, EmptyViewportDrawsNothing)
{
    paint();
    view_pane &p = pane(0);
    const systime before = p.frame_time;
    detail::draw_context context(&view->resources, point_3<double>{0, 0, 0}, false);
    uint32_t masks[2] = {0, 0};
    const systime later(int64_t(before) + 100);
    detail::pane_frame frame{&context,      &later,           &view->view_time_value, &masks,      &view->sky,
                             &view->clouds, &view->transport, &view->weather_effect,  &view->water};
    detail::time_budget budget{0, 0, 0};
    scene_test::gl_recorder gl;
    const platform::RECT flat{0, 10, 160, 10};
    EXPECT_FALSE(p.draw_scene(frame, flat, budget));
    EXPECT_TRUE(gl.calls.empty());
    EXPECT_EQ(int64_t(p.frame_time), int64_t(before));
    EXPECT_EQ(context.pass, 0);
    EXPECT_TRUE(p.draw_scene(frame, p.viewport, budget));
    EXPECT_EQ(int64_t(p.frame_time), int64_t(later));
    EXPECT_EQ(context.pass, 0);
}

int g_weather_throws = 0;
bool throwing_hook(detail::group_hook_record &)
{
    ++g_weather_throws;
    throw std::runtime_error("weather");
}

TEST_F(ScenePass, AThrowingWeatherDrawLeavesTheCachedIdsAtZero)
{
    camera_pose pose = pane(0).cam().pose;
    pose.radius = kR + 100;
    ASSERT_TRUE(view->set_camera_location(pose, false, true, 0, 0, true));
    paint();
    glweather_effect_impl &weather = *view->weather_effect;
    weather.current[19] = 1;
    weather.flags = weather_flag_rain;
    view_pane &p = pane(0);
    detail::draw_context context(&view->resources, point_3<double>{0, 0, 0}, false);
    uint32_t masks[2] = {0, 0};
    const systime later(int64_t(p.frame_time) + 1);
    detail::pane_frame frame{&context,      &later,           &view->view_time_value, &masks,      &view->sky,
                             &view->clouds, &view->transport, &view->weather_effect,  &view->water};
    detail::time_budget budget{0, 0, 0};
    weather.rain_buffer.hook = &throwing_hook;
    context.applied_material = context.applied_state = 7;
    EXPECT_TRUE(p.draw_scene(frame, p.viewport, budget));
    EXPECT_GT(g_weather_throws, 0);
    EXPECT_EQ(context.applied_material, 0u);
    EXPECT_EQ(context.applied_state, 0u);
    weather.rain_buffer.hook = nullptr;
}

// The handler's own sheet form: the water draws with the frame's light (head light, w = 1).
struct sheet_handler : scene_test::counting_handler
{
    bool pane_flag(int pane) override
    {
        asked.push_back(pane);
        return own_form;
    }
    std::vector<int> asked;
    bool own_form = true;
};

TEST_F(ScenePass, MeshSheetFlagDrawsTheWater)
{
    if (!start_water())
        GTEST_SKIP() << "the context lacks the water effect's extensions";
    intrusive_ptr<sheet_handler> handler(new sheet_handler, true);
    pane(0).binding = handler;
    pane(0).flags |= 4;
    // The water program is bound only by the water draw.
    auto water_draws = [&]
    {
        scene_test::gl_recorder gl;
        paint();
        const uint32_t program = view->water->data->water_program->handle;
        size_t n = 0;
        for (const auto &c : gl.calls_of("glUseProgramObjectARB"))
            n += c.args[0] == double(program);
        return n;
    };
    EXPECT_EQ(water_draws(), 1u);
    ASSERT_FALSE(handler->asked.empty());
    EXPECT_EQ(handler->asked.back(), 0);
    handler->own_form = false;
    EXPECT_EQ(water_draws(), 0u);
    EXPECT_DOUBLE_EQ(view->water->data->phase, 0.002);
    pane(0).binding = nullptr;
}

// --- light ---

TEST_F(ScenePass, LightModes)
{
    paint();
    view_pane &p = pane(0);
    detail::draw_context context(&view->resources, point_3<double>{0, 0, 0}, false);
    uint32_t masks[2] = {0, 0};
    detail::pane_frame frame{&context,    &view->frame_time, &view->view_time_value, &masks,
                             &view->sky,  &view->clouds,     &view->transport,       &view->weather_effect,
                             &view->water};
    const detail::camera_state &s = p.cam();
    context.camera = p.camera;

    view->resources.options.light_mode = 0;
    p.setup_light(frame);
    EXPECT_FLOAT_EQ(context.light_position[0], float(s.eye.x - s.target.x));
    EXPECT_FLOAT_EQ(context.light_position[2], float(s.eye.z - s.target.z));
    EXPECT_EQ(context.light_position[3], 1.0f);
    EXPECT_EQ(context.light_ambient[0], 0.6f);

    view->resources.options.light_mode = 2;
    view->sky->sun_position = {1.496e10, 2e9, -3e9};
    view->sky->ambient[0] = 0.25f;
    view->sky->sunlight[1] = 0.75f;
    p.setup_light(frame);
    EXPECT_FLOAT_EQ(context.light_position[0], float(1.496e10 - s.target.x));
    EXPECT_FLOAT_EQ(context.light_position[2], float(-3e9 - s.target.z));
    EXPECT_EQ(context.light_position[3], 0.0f);
    EXPECT_EQ(context.light_ambient[0], 0.25f);
    EXPECT_EQ(context.light_diffuse[1], 0.75f);

    // Mode 3 against Rodrigues' formula: v turned by pi - a1 about v x (v x u), then by a2 about
    // the side vector v x u turned the same way.
    view->resources.options.light_mode = 3;
    const double a1 = 0.4, a2 = -0.3;
    view->resources.options.light_angle_1 = a1;
    view->resources.options.light_angle_2 = a2;
    p.setup_light(frame);
    using v3 = vector_3<double>;
    auto cross = [](const v3 &a, const v3 &b) {
        return v3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](const v3 &a, const v3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto turn = [&](const v3 &v, v3 k, double angle)
    {
        k = k.normalized();
        const v3 kv = cross(k, v);
        const double c = std::cos(angle), sn = std::sin(angle), kd = dot(k, v) * (1 - c);
        return v3{v.x * c + kv.x * sn + k.x * kd, v.y * c + kv.y * sn + k.y * kd,
                  v.z * c + kv.z * sn + k.z * kd};
    };
    const v3 v{s.target.x - s.eye.x, s.target.y - s.eye.y, s.target.z - s.eye.z};
    const v3 side = cross(v, s.up), axis = cross(v, side);
    const v3 want = turn(turn(v, axis, latlon_pi - a1), turn(side, axis, latlon_pi - a1), a2);
    const double scale = std::sqrt(dot(v, v));
    EXPECT_NEAR(context.light_position[0], want.x, 1e-6 * scale);
    EXPECT_NEAR(context.light_position[1], want.y, 1e-6 * scale);
    EXPECT_NEAR(context.light_position[2], want.z, 1e-6 * scale);
    EXPECT_EQ(context.light_position[3], 0.0f);
    EXPECT_EQ(context.light_ambient[0], 0.1f);
    EXPECT_EQ(context.light_diffuse[0], 1.0f);
    float gl_position[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, gl_position);
    EXPECT_FLOAT_EQ(gl_position[0], 0.1f);
}

// --- regions ---

TEST_F(ScenePass, RegionsThroughTheScenePass)
{
    paint();
    view_pane &p = pane(0);
    const double scale = 96 * p.cam().pixel_factor;
    const point_3<double> eye = p.cam().eye;
    const double eye_r = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    // A location on the line from the eye to the centre, at map scale d from the eye.
    auto location_at = [&](double d)
    {
        const double f = 1 - d / scale / eye_r;
        return point_3<double>{eye.x * f, eye.y * f, eye.z * f};
    };
    glLOD region;
    ASSERT_TRUE(region.create());
    ASSERT_TRUE(region.set_view(view));
    region.set_min_view_scale(50000);
    region.set_max_view_scale(0);
    const struct
    {
        int32_t min, max;
        double d;
        bool shown;
    } cases[] = {
        {50000, 0, 50000 * (1 - 1e-9), true},
        {50000, 0, 50000 * (1 + 1e-9), false},
        {0, 0, 1e9, true},
        {0, 0, 1, true},
        {5000, 0, 4999.999, true},
        {5000, 0, 5001, false},
        {0, 5000, 5001, true},
        {0, 5000, 4999, false},
    };
    for (const auto &c : cases)
    {
        region.set_min_view_scale(c.min);
        region.set_max_view_scale(c.max);
        region.impl()->location = location_at(c.d);
        paint();
        ASSERT_EQ(p.cam().eye.x, eye.x); // the camera stayed
        EXPECT_EQ(region.impl()->shown_in(0), c.shown) << c.min << " " << c.max << " " << c.d;
    }
}

// --- the grid ---

TEST_F(ScenePass, GridStepFromTheEyeRadius)
{
    detail::camera_state s;
    s.frame_pose.position = latlon(0.5, 1.0);
    s.view_direction = {0, 0, -1};
    s.frustum.count = 0;
    s.view_extent_angle = 0.2;
    auto at = [&](double r, int pane = 0)
    {
        s.eye = {r, 0, 0};
        return detail::choose_graticule(s, pane);
    };
    // No clip planes: every pole is inside, so the meridians step 10 degrees.
    EXPECT_EQ(at(6869999).step, 1);
    EXPECT_EQ(at(6870000).step, 2);
    EXPECT_EQ(at(7869999).step, 2);
    EXPECT_EQ(at(12369999).step, 5);
    EXPECT_EQ(at(12370000).step, 10);
    EXPECT_EQ(at(6869999).lon_step, 10);
    EXPECT_TRUE(at(16369999).labels);
    EXPECT_FALSE(at(16370000).labels);
    EXPECT_FALSE(at(6869999, 4).labels);
    const detail::graticule_choice g = at(6869999);
    EXPECT_DOUBLE_EQ(g.anchor.latitude, 0.5 + 0.15 * 0.2);
    EXPECT_DOUBLE_EQ(g.anchor.longitude, 1.0 - 0.25 * 0.2);
    s.frame_pose.position = latlon(1.2, -3.1);
    EXPECT_DOUBLE_EQ(at(7e6).anchor.latitude, 1.2217304763960306);
    EXPECT_DOUBLE_EQ(at(7e6).anchor.longitude, -3.1 - 0.05 + 2 * latlon_pi);

    // One plane that keeps only x > 0: the north pole (looked at, z < 0) is outside, so the
    // meridians take the grid step; looking up, the south pole is tested, outside too.
    s.frustum.count = 1;
    s.frustum.planes[0] = detail::plane(1, 0, 0, -1);
    EXPECT_EQ(at(6869999).lon_step, 1);
    s.frustum.planes[0] = detail::plane(0, 0, 1, 0); // z >= 0
    EXPECT_EQ(at(6869999).lon_step, 10);             // north pole inside
    s.view_direction = {0, 0, 1};
    EXPECT_EQ(at(6869999).lon_step, 1); // the south pole is tested and is outside
}

TEST_F(ScenePass, GridAsTheViewDrawsIt)
{
    // No centre mark over the grid.
    view->resources.options.flags &= ~0x4000000u;
    auto frames = [&](const char *suffix)
    {
        view->resources.options.flags &= ~0x40u;
        paint();
        const scene_test::image without = paint();
        view->resources.options.flags |= 0x40;
        const scene_test::image with = paint();
        const std::string base = scene_test::output_dir() + "/ScenePass.GridAsTheViewDrawsIt" + suffix;
        scene_test::save_png(with, base + ".png");
        scene_test::save_png(without, base + ".without.png");
        return std::pair{with, without};
    };
    const auto [with, without] = frames("");
    size_t changed = 0;
    for (size_t i = 0; i + 3 < with.pixels.size(); i += 4)
        changed += with.pixels[i] != without.pixels[i] || with.pixels[i + 2] != without.pixels[i + 2];
    EXPECT_GT(changed, 100u);
    // Every drawn tile built its grid for the pane's step.
    const detail::graticule_choice g = detail::choose_graticule(pane(0).cam(), 0);
    size_t tiles = 0;
    detail::for_each_drawn(*pane(0).active_level_maps, pane(0).frame_time,
                           [&](uint32_t, const auto &, terrain_tile &t)
                           {
                               ASSERT_TRUE(t.shapes);
                               EXPECT_EQ(t.shapes->grid.lat_spacing, g.step);
                               EXPECT_EQ(t.shapes->grid.lon_spacing, g.lon_step);
                               ++tiles;
                           });
    EXPECT_GT(tiles, 0u);

    // Nearer, at 2000 km: 5-degree lines and the degree labels, whole over the terrain.
    camera_pose pose = pane(0).cam().pose;
    pose.position = latlon(0.3, 0.4);
    pose.radius = kR + 2000000;
    pose.tilt = latlon_pi_2;
    ASSERT_TRUE(view->set_camera_location(pose, false, true, 0, 0, true));
    const auto [near_with, near_without] = frames(".near");
    const detail::graticule_choice n = detail::choose_graticule(pane(0).cam(), 0);
    EXPECT_EQ(n.step, 5);
    EXPECT_TRUE(n.labels);
    EXPECT_GT(expect_grid_whole(near_with, near_without, ".near"), 300);

    // Near the ground, 20 km over the crossing of 10 N and 20 E: the labels of the meridian and
    // the parallel. (The parallel's line is one chord of a 36-degree tile of this unloaded world,
    // kilometres under the ground and out of the view.)
    pose.position = latlon(10 * latlon_pi / 180, 20 * latlon_pi / 180);
    pose.radius = kR + 20000;
    ASSERT_TRUE(view->set_camera_location(pose, false, true, 0, 0, true));
    const auto [low_with, low_without] = frames(".ground");
    EXPECT_EQ(detail::choose_graticule(pane(0).cam(), 0).step, 1);
    EXPECT_GT(expect_grid_whole(low_with, low_without, ".ground"), 100);
}
} // namespace

} // namespace scene_pass_tests
