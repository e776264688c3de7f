// The elevation surface drawn on a 160 x 120 view: the textured tile from above, the legend
// colours of a coloured tile, the word limit that leaves out the skirt, the underground cut-away,
// the side walls towards drawn neighbours with their render state, and the debug overlay.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "terrain_fixture.h"
#include "terrain_view.h"
#include "view_test_world.h"

#include <orva/geodata/legend_value.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/texture.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace terrain_draw_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
const color_4<unsigned char> kGreen{0, 200, 0, 255}, kBlue{0, 0, 220, 255};

class TerrainDraw : public terrain_view
{
protected:
    // Pane 0's level maps hold, drawn this frame, the neighbours of the test tile whose edge bits
    // (1 north, 2 west, 4 east, 8 south) are in the mask, and nothing else.
    void set_neighbours(uint32_t mask)
    {
        view_pane &p = pane();
        p.level_maps.assign(kLevel + 1, {});
        p.frame_time = systime(int64_t(5000));
        const int32_t edges[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            if (mask & (1u << i))
            {
                const uint32_t x = kX + edges[i][0], y = kY + edges[i][1];
                intrusive_ptr<terrain_tile> t(new terrain_tile);
                t->elevation = make_surface(make_dem(tile_rectangle(kLevel, x, y), 5, 5,
                                                     [](int, int) { return 0.0; }, datum_id(kLevel, x, y)));
                t->last_drawn = p.frame_time;
                p.level_maps[kLevel][detail::tile_key{p.selection, x, y}] = t;
            }
    }
    void set_legend()
    {
        intrusive_ptr<CLegendPatternImpl> p(new CLegendPatternImpl);
        p->set_value_type(lvt_double);
        p->set_boundary(lb_less);
        p->append(L"-2000", L"", color_4<unsigned char>{0, 0, 0, 255}, lvc_value);
        p->append(L"60", L"", kGreen, lvc_value);
        p->append(L"5000", L"", kBlue, lvc_value);
        CLegendValue legend;
        legend.patterns().push_back(p);
        view->resources.elevation_legend.swap(legend);
    }
};
} // namespace

TEST_F(TerrainDraw, TexturedTileFromAboveShowsItsTexture)
{
    auto dem = make_dem(17, 17, [](int r, int c) { return 20.0 + r + c; });
    auto s = built(dem, 0);
    const unsigned char pixels[16] = {200, 40, 90, 255, 200, 40, 90, 255, 200, 40, 90, 255, 200, 40, 90, 255};
    intrusive_ptr<detail::gl_texture> texture = detail::create_gl_texture(3, 8, 1, 4, 2, 2, pixels);
    ASSERT_TRUE(texture);
    detail::camera_state &cam = look_down(centre_of(*dem), 300);
    clear();
    s->draw(*context(cam), texture);
    const scene_test::image img = read();
    save(img);
    EXPECT_TRUE(s->drawn);
    // Decal: the texture's own colour, whatever the material.
    EXPECT_TRUE(img.near(80, 60, {200, 40, 90, 255}, 2));
    // The tile does not fill the window: black beyond its edges.
    EXPECT_TRUE(img.near(2, 60, {0, 0, 0, 255}, 2));
    EXPECT_EQ(s->mesh->texture.get(), nullptr) << "the texture is taken off after the draw";
    EXPECT_EQ(s->mesh->texture_environment, 0);
}

TEST_F(TerrainDraw, ColouredTileShowsTheLegendColourOfTheHeight)
{
    set_legend();
    // Heights rise eastwards, 10 m at the west edge to 150 m at the east edge: green west of the
    // 60 m line (column 6), blue east of it.
    auto dem = make_dem(17, 17, [](int, int c) { return 10.0 + 10 * (c - 1); });
    auto s = built(dem, 3);
    const latlon c = centre_of(*dem);
    detail::camera_state &cam = look_down(c, 800);
    clear();
    s->draw(*context(cam), nullptr);
    const scene_test::image img = read();
    save(img);
    // The tile is about 200 m wide; from 800 m the window spans about 1.2 km, so the tile covers
    // the central columns: a pixel near its west edge and one near its east edge.
    int west_x = -1, east_x = -1;
    for (int x = 0; x < 160; ++x)
        if (!img.near(x, 60, {0, 0, 0, 255}, 4))
        {
            if (west_x < 0)
                west_x = x;
            east_x = x;
        }
    ASSERT_GT(east_x - west_x, 2);
    const int a = west_x + (east_x - west_x) / 8, b = east_x - (east_x - west_x) / 8;
    EXPECT_TRUE(img.near(a, 60, {kGreen.r, kGreen.g, kGreen.b, 255}, 3)) << a;
    EXPECT_TRUE(img.near(b, 60, {kBlue.r, kBlue.g, kBlue.b, 255}, 3)) << b;
}

TEST_F(TerrainDraw, WordLimitLeavesOutTheSkirt)
{
    auto dem = make_dem(9, 9, [](int r, int c) { return 10.0 * r + c; });
    auto s = built(dem, 0);
    const latlon c = centre_of(*dem);
    struct limit_case
    {
        const char *name;
        float alpha;
        uint32_t flags;
        int kind;
        bool skirt;
    } cases[] = {{"opaque", 1.0f, 0, 0, true},
                 {"half transparent", 0.5f, 0, 0, false},
                 {"wireframe option", 1.0f, 0x800, 0, false},
                 {"underground camera away from the tile", 1.0f, 0, 2, false}};
    const uint32_t flags = view->resources.options.flags;
    for (const limit_case &k : cases)
    {
        pane().alpha = k.alpha;
        view->resources.options.flags = flags | k.flags;
        // 30 km north of the tile for the underground case, so that it is not cut away.
        const latlon eye = k.kind == 2 ? latlon(c.latitude + 0.005, c.longitude) : c;
        detail::camera_state &cam = place(eye, 3000, world(c.latitude, c.longitude, 0), north_at(c), k.kind);
        s->draw(*context(cam), nullptr);
        EXPECT_TRUE(s->drawn) << k.name;
        EXPECT_FALSE(s->cut_away) << k.name;
        EXPECT_EQ(s->mesh->word_limit, k.skirt ? 0xFFFFFFFFu : uint32_t(s->surface_index_length)) << k.name;
    }
    view->resources.options.flags = flags;
    pane().alpha = 1.0f;
}

TEST_F(TerrainDraw, UndergroundCutAway)
{
    // A level-6 tile, about 600 km across: near its south-west corner the eye is far from the
    // centre of the hexahedron, so only the rectangle test can cut it away.
    const latlon_range r = tile_rectangle(6, 500, 90);
    auto dem = make_dem(r, 9, 9, [](int, int) { return 0.0; }, datum_id(6, 500, 90));
    auto s = built(dem, 0);
    const latlon eye(r.south + 0.001, r.west + 0.001);
    const point_3<double> ahead = world(eye.latitude + 0.01, eye.longitude + 0.01, 0);
    struct cut_case
    {
        const char *name;
        double height;
        double distance;
        bool cut;
    } cases[] = {{"50 m up, distance 100", 50, 100, true},
                 {"50 m up, distance 40", 50, 40, false},
                 {"below the sphere, distance 0", -10, 0, true},
                 {"below the sphere, distance 5", -10, 5, true}};
    for (const cut_case &k : cases)
    {
        view->resources.options.cutaway_distance = k.distance;
        detail::camera_state &cam = place(eye, k.height, ahead, up_at(eye), 2);
        clear();
        s->draw(*context(cam), nullptr);
        EXPECT_EQ(s->cut_away, k.cut) << k.name;
        EXPECT_EQ(s->drawn, !k.cut) << k.name;
        if (k.cut)
        {
            const scene_test::image img = read();
            EXPECT_EQ(img.count({0, 0, 0, 255}, 0), 160 * 120) << k.name << ": a cut-away tile draws nothing";
        }
    }

    // The second test: the eye within the distance of the hexahedron's extent.
    auto small = built(make_dem(9, 9, [](int, int) { return 0.0; }), 0);
    const latlon c = centre_of(*small->dem);
    view->resources.options.cutaway_distance = 40;
    detail::camera_state &cam = place(c, 50, world(c.latitude + 0.001, c.longitude, 0), up_at(c), 2);
    small->draw(*context(cam), nullptr);
    EXPECT_TRUE(small->cut_away);

    // With the depth-gauge option a cut-away tile draws the gauge's crosses under its centre.
    view->resources.options.flags |= 0x10000000;
    detail::camera_state &over = place(c, 50, world(c.latitude, c.longitude, -1000), north_at(c), 2);
    clear();
    small->draw(*context(over), nullptr);
    const scene_test::image gauge = read();
    save(gauge, "_gauge");
    EXPECT_TRUE(small->cut_away);
    EXPECT_GT(160 * 120 - gauge.count({0, 0, 0, 255}, 0), 40);
    view->resources.options.flags &= ~0x10000000u;
    view->resources.options.cutaway_distance = 10000;
}

TEST_F(TerrainDraw, WallsTowardsDrawnNeighbours)
{
    set_legend();
    view_options &o = view->resources.options;
    o.wall_color[0] = 255, o.wall_color[1] = 0, o.wall_color[2] = 255;
    o.wall_alpha_enabled = 0;
    auto dem = make_dem(17, 17, [](int, int) { return 0.0; });
    auto s = built(dem, 0);
    const latlon c = centre_of(*dem);
    // From the centre of the cut-away tile, 900 m under the sphere, looking west: the west wall
    // 100 m away fills the view, the wall colour at the bottom and the legend colour at the top.
    const latlon west_of(c.latitude, dem->cheader().west - 0.01);
    struct wall_case
    {
        const char *name;
        uint32_t mask;
        bool wall;
    } cases[] = {{"west neighbour drawn", 2, true},
                 {"east neighbour only: behind the eye", 4, false},
                 {"no neighbour", 0, false},
                 {"all four", 15, false}};
    for (const wall_case &k : cases)
    {
        set_neighbours(k.mask);
        detail::camera_state &cam =
            place(c, -900, world(west_of.latitude, west_of.longitude, -900), up_at(c), 2);
        clear();
        auto ctx = context(cam);
        s->draw(*ctx, nullptr);
        ASSERT_TRUE(s->cut_away) << k.name;
        s->draw_colored(*ctx);
        const scene_test::image img = read();
        save(img, k.mask == 2 ? "" : ("_" + std::to_string(k.mask)).c_str());
        const scene_test::rgba p = img.at(80, 60);
        if (k.wall)
        {
            // 100 m below the legend's top at 0 m, 900 m above the wall's foot: mostly wall colour.
            EXPECT_GT(p.r, 180) << k.name;
            EXPECT_GT(p.b, 180) << k.name;
            EXPECT_LT(p.g, 60) << k.name;
        }
        else
            EXPECT_TRUE(img.near(80, 60, {0, 0, 0, 255}, 0)) << k.name;
    }

    // The wall state: opaque walls write depth without blending; a wall alpha of 0.999 blends and
    // leaves the depth buffer alone.
    struct state_case
    {
        uint8_t enabled;
        float factor;
        bool blend;
    } states[] = {{0, 0.5f, false}, {1, 0.999f, true}, {1, 1.0f, false}};
    set_neighbours(2);
    for (const state_case &k : states)
    {
        o.wall_alpha_enabled = k.enabled;
        o.wall_alpha_factor = k.factor;
        detail::camera_state &cam =
            place(c, -900, world(west_of.latitude, west_of.longitude, -900), up_at(c), 2);
        auto ctx = context(cam);
        s->draw(*ctx, nullptr);
        s->draw_colored(*ctx);
        GLboolean depth_writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, k.blend) << k.factor;
        EXPECT_EQ(depth_writes == GL_TRUE, !k.blend) << k.factor;
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, GL_CW);
    }
}

TEST_F(TerrainDraw, WallHeightsByMode)
{
    // Mode 5 walls run from the sphere down to -1000 m; other modes from the sample heights.
    auto dem = make_dem(9, 9, [](int r, int c) { return 300.0 + r + c; });
    for (int mode : {3, 5})
    {
        auto s = built(dem, mode);
        static_primitive_buffer_vc4ubf walls;
        {
            get_elevation_color colours(view->resources, s->dem_unscaled, !s->flat());
            surface_elevation::build_walls(*s, colours, walls, view->resources, 9, 9, 1.0, 1 | 2 | 4 | 8);
        }
        ASSERT_EQ(walls.vertex_count(), 4u * 2 * 7) << mode;
        for (uint32_t i = 0; i < walls.vertex_count(); ++i)
        {
            const detail::vertex_c4ubf &v = walls.vertices()[i];
            const double alt = std::hypot(walls.origin.x + v.position[0], walls.origin.y + v.position[1],
                                          walls.origin.z + v.position[2]) -
                               kR;
            const bool bottom = v.color[0] == view->resources.options.wall_color[0] &&
                                v.color[1] == view->resources.options.wall_color[1] &&
                                v.color[2] == view->resources.options.wall_color[2];
            if (bottom)
                EXPECT_NEAR(alt, -1000, 0.01) << mode << " " << i;
            else
                EXPECT_NEAR(alt, mode == 5 ? 0.0 : 302.0, 14) << mode << " " << i;
            EXPECT_EQ(v.color[3], 255);
        }
    }
}

TEST_F(TerrainDraw, DebugOverlayLabelAndPanes)
{
    wchar_t text[128];
    EXPECT_EQ(detail::format_tile_label(datum_id(7, 123, 45), text), 8);
    EXPECT_EQ(std::wstring(text), L"7_123_45");

    const latlon_range r = tile_rectangle(7, 123, 45);
    auto dem = make_dem(r, 9, 9, [](int, int) { return 0.0; }, datum_id(7, 123, 45));
    auto s = built(dem, 0);
    view->resources.options.flags |= 0x1000000;
    const latlon c = centre_of(*dem);
    for (int index : {0, 4})
    {
        pane().index = index;
        detail::camera_state &cam = look_down(c, 60000);
        clear();
        s->draw(*context(cam), nullptr);
        const scene_test::image img = read();
        save(img, index == 4 ? "_pane4" : "");
        // The label and the outline in (192, 64, 0).
        const int orange = img.count({192, 64, 0, 255}, 24);
        if (index == 4)
            EXPECT_EQ(orange, 0);
        else
            EXPECT_GT(orange, 10);
    }
    pane().index = 0;
}

// The level-of-detail pass draws a tile's side walls only where the camera has cut its surface
// away; over a surface drawn whole it leaves every pixel as it was.
TEST_F(TerrainDraw, LevelOfDetailPassDrawsTheWallsOfACutAwayTileOnly)
{
    set_legend();
    view_options &o = view->resources.options;
    o.wall_color[0] = 255, o.wall_color[1] = 0, o.wall_color[2] = 255;
    o.wall_alpha_enabled = 0;
    auto dem = make_dem(17, 17, [](int, int) { return 0.0; });
    intrusive_ptr<terrain_tile> tile(new terrain_tile);
    tile->elevation = built(dem, 0);
    surface_elevation &s = *tile->elevation;
    const latlon c = centre_of(*dem);
    const latlon west_of(c.latitude, dem->cheader().west - 0.01);
    set_neighbours(2);

    detail::camera_state &under =
        place(c, -900, world(west_of.latitude, west_of.longitude, -900), up_at(c), 2);
    clear();
    auto ctx = context(under);
    s.draw(*ctx, nullptr);
    ASSERT_TRUE(s.cut_away);
    detail::terrain_lod::draw_elevation(*tile, *ctx);
    scene_test::image img = read();
    save(img);
    const scene_test::rgba p = img.at(80, 60);
    EXPECT_GT(p.r, 180);
    EXPECT_GT(p.b, 180);
    EXPECT_LT(p.g, 60);

    detail::camera_state &above = look_down(c, 800);
    clear();
    auto whole = context(above);
    s.draw(*whole, nullptr);
    ASSERT_FALSE(s.cut_away);
    const scene_test::image before = read();
    detail::terrain_lod::draw_elevation(*tile, *whole);
    img = read();
    save(img, "_whole");
    EXPECT_EQ(img.pixels, before.pixels);
}

} // namespace terrain_draw_tests
