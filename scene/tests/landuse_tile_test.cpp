// The land-use overlay: cell colours by code scheme, the lift per tile span, the strips built over
// a flat and a sloping terrain tile from a land-use tile that covers more than the terrain tile, and
// the four cell colours drawn with the tile's own blending on a 160 x 120 view.
#include "terrain_view.h"
#include "tile_writers.h"

#include <orva/geodata/landuse_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/landuse_tile.h>
#include <orva/scene/view_resources.h>

#include <GL/glu.h>

#include <cstring>
#include <thread>

namespace landuse_tile_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
// A land-use tile of rows x columns cells over the range, class of cell (row, column) = code(r, c).
intrusive_ptr<landuse_data> make_landuse(const latlon_range &r, int rows, int columns, int32_t scheme,
                                         const std::function<unsigned char(int, int)> &code)
{
    const xbuffer bytes = tile_writers::landuse_bytes(r, rows, columns, scheme, code);
    intrusive_ptr<landuse_data> d(new landuse_data(datum_id(kLevel - 1, kX / 2, kY / 2), nullptr, nullptr));
    return d->load(bytes) ? d : nullptr;
}

// The land-use range: the terrain tile grown by half its size on every side, so that of a 4 x 4
// grid the middle 2 x 2 cells lie over the terrain tile.
latlon_range grown(const latlon_range &t)
{
    const double dh = (t.north - t.south) / 2, dw = (t.east - t.west) / 2;
    return latlon_range(t.south - dh, t.west - dw, t.north + dh, t.east + dw);
}

// A terrain tile with bounds exact in binary, so that the cell boundaries of the grown range fall
// exactly on its edges.
const latlon_range kTile(0.5, 2.0, 0.5 + 0x1p-14, 2.0 + 0x1p-14);

constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

class LanduseTile : public terrain_view
{
protected:
    void SetUp() override
    {
        terrain_view::SetUp();
        landuse_palette &p = view->resources.landuse_colors;
        for (uint32_t i = 0; i < 17; ++i)
            p.table17[i] = rgba(uint8_t(i), 0, 0, 255);
        for (uint32_t i = 0; i < 25; ++i)
            p.table25[i] = rgba(0, uint8_t(i), 0, 255);
    }
    // Built on a worker thread of its own, as the tile loader does.
    intrusive_ptr<landuse_tile> build(const intrusive_ptr<landuse_data> &data,
                                      const intrusive_ptr<surface_elevation> &ground)
    {
        intrusive_ptr<landuse_tile> t(new landuse_tile);
        t->landuse = data;
        t->ground = ground;
        bool result = false;
        std::thread([&] { result = t->build(view->resources); }).join();
        EXPECT_TRUE(result);
        EXPECT_TRUE(t->built);
        return t;
    }
};

TEST_F(LanduseTile, ClassColoursByScheme)
{
    const landuse_palette &p = view->resources.landuse_colors;
    const unsigned char *translate = landuse_data::get_translate_table();
    const int translated = landuse_data::get_translate_table_size();
    struct colour_case
    {
        int32_t scheme;
        unsigned char k;
        uint32_t expected;
    };
    const colour_case table[] = {
        {1000, 24, p.table25[24]},
        {1000, 25, p.table25[0]},
        {1000, 30, p.table25[0]},
        {7, 16, p.table17[16]},
        {7, 20, p.table17[0]},
        {0, 17, p.table17[0]},
        {100, 5, p.table17[translate[5]]},
        {100, 2, p.table17[translate[2]]},
        {100, static_cast<unsigned char>(translated), p.table17[0]},
        {100, 200, p.table17[0]},
    };
    for (const colour_case &c : table)
        EXPECT_EQ(landuse_tile::class_color(p, c.scheme, c.k), c.expected) << c.scheme << " " << int(c.k);
    EXPECT_NE(p.table17[translate[5]], p.table17[5]) << "the translation must matter for the case to show it";
}

TEST_F(LanduseTile, LiftPerTileSpan)
{
    const latlon_range level0 = tile_rectangle(0, 3, 1), level10 = tile_rectangle(10, 100, 100);
    EXPECT_NEAR(landuse_tile::lift_of(level0.west, level0.east), 60000.0, 1e-8);
    EXPECT_NEAR(landuse_tile::lift_of(level10.west, level10.east), 60000.0 / 1024, 1e-9);
    EXPECT_NEAR(landuse_tile::lift_of(level10.west, level10.east), 58.6, 0.05);
}

TEST_F(LanduseTile, StripsCoverTheCellsOverTheTerrainTile)
{
    const latlon_range t = kTile;
    const latlon_range L = grown(t);
    auto data =
        make_landuse(L, 4, 4, 0, [](int r, int c) { return static_cast<unsigned char>(1 + 4 * r + c); });
    ASSERT_TRUE(data);
    const double lift = landuse_tile::lift_of(t.west, t.east);

    // Without a surface or data the tile is built with nothing.
    EXPECT_FALSE(build(data, nullptr)->buffer);
    auto sloped = make_surface(make_dem(t, 9, 9, [](int r, int c) { return 100.0 + 7 * r + 3 * c; }), 0);
    EXPECT_FALSE(build(nullptr, sloped)->buffer);

    for (int mode : {2, 0})
    {
        auto ground = mode == 2 ? make_surface(make_dem(t, 9, 9, [](int, int) { return 500.0; }), 2) : sloped;
        auto tile = build(data, ground);
        ASSERT_TRUE(tile->buffer);
        const auto &b = *tile->buffer;
        const point_3<double> centre = world((t.south + t.north) / 2, (t.west + t.east) / 2, 0);
        EXPECT_NEAR(b.origin.x, centre.x, 1e-6);
        // Rows 1 and 2 (of 0 to 3), boundaries 1 to 3: two strips of six vertices.
        ASSERT_EQ(b.vertex_count(), 12u);
        const uint32_t *words = reinterpret_cast<const uint32_t *>(b.index_store.data());
        const auto *vertices = reinterpret_cast<const detail::vertex_c4ubf *>(b.vertex_store.data());
        ASSERT_EQ(b.word_count(), 2u * (4 + 6));
        const double dh = (L.north - L.south) / 4, dw = (L.east - L.west) / 4;
        uint32_t vertex = 0;
        for (int strip = 0; strip < 2; ++strip)
        {
            const uint32_t *g = words + strip * 10;
            EXPECT_EQ(g[0], 4u) << "triangle strip";
            EXPECT_EQ(g[1], 6u);
            const int r = 1 + strip;
            for (int i = 1; i <= 3; ++i)
                for (int side = 0; side < 2; ++side, ++vertex)
                {
                    EXPECT_EQ(g[4 + 2 * (i - 1) + side], vertex);
                    // North vertex first, then south; colour of the cell west of the boundary,
                    // the first boundary's own cell.
                    const latlon p(L.south + (r + 1 - side) * dh, L.west + i * dw);
                    const double height = mode == 2 ? lift : interpolate_dem_height(&ground->dem, &p, lift);
                    const point_3<double> w = world(p.latitude, p.longitude, height);
                    const detail::vertex_c4ubf &v = vertices[vertex];
                    EXPECT_NEAR(v.position[0] + b.origin.x, w.x, 0.05);
                    EXPECT_NEAR(v.position[1] + b.origin.y, w.y, 0.05);
                    EXPECT_NEAR(v.position[2] + b.origin.z, w.z, 0.05);
                    const int cell = i == 1 ? 1 : i - 1;
                    EXPECT_EQ(v.color[0], 1 + 4 * r + cell) << "row " << r << " boundary " << i;
                    EXPECT_EQ(v.color[3], 255);
                }
        }
    }
    // The render state: blending, culling and polygon modes and the front face set, lighting off.
    auto tile = build(data, sloped);
    EXPECT_EQ(tile->state.mask & 0x2C6u, 0x2C6u);
    EXPECT_EQ(tile->state.blend_src, 4);
    EXPECT_EQ(tile->state.blend_dst, 5);
    EXPECT_EQ(tile->state.cull_face, 1);
    EXPECT_EQ(tile->state.front_face, 0);
    EXPECT_EQ(tile->state.enable_bits & 0x1Eu, 0xEu);
    EXPECT_EQ(tile->state.disable_bits & 0x1Eu, 0x10u);
    EXPECT_EQ(tile->material.get_ref_count(), -1);
}

TEST_F(LanduseTile, DrawsTheFourCellColoursBlended)
{
    const latlon_range t = kTile;
    // Four cells of full colour but one at half alpha, over a black background.
    landuse_palette &p = view->resources.landuse_colors;
    p.table17[1] = rgba(220, 0, 0, 255);
    p.table17[2] = rgba(0, 220, 0, 255);
    p.table17[3] = rgba(0, 0, 220, 255);
    p.table17[4] = rgba(200, 200, 200, 128);
    auto data = make_landuse(grown(t), 4, 4, 0,
                             [](int r, int c) {
                                 return static_cast<unsigned char>(
                                     r >= 1 && r <= 2 && c >= 1 && c <= 2 ? 1 + 2 * (r - 1) + (c - 1) : 9);
                             });
    ASSERT_TRUE(data);
    auto tile = build(data, make_surface(make_dem(t, 9, 9, [](int, int) { return 0.0; }), 2));
    const latlon c((t.south + t.north) / 2, (t.west + t.east) / 2);
    detail::camera_state &cam = look_down(c, 600);
    clear();
    auto ctx = context(cam);
    detail::draped_shape_tiles::draw_with_state(*tile, nullptr, *ctx);
    EXPECT_FALSE(tile->buffer->material) << "the tile's records are attached for the draw only";
    EXPECT_FALSE(tile->buffer->state);
    const scene_test::image img = read();
    save(img);

    // Probe each cell's centre at the height the tile drew it.
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double lift = landuse_tile::lift_of(t.west, t.east);
    const double dh = (t.north - t.south) / 4, dw = (t.east - t.west) / 4;
    struct probe
    {
        int row, column;
        scene_test::rgba colour;
    };
    const probe probes[] = {
        {0, 0, {220, 0, 0, 255}},
        {0, 1, {0, 220, 0, 255}},
        {1, 0, {0, 0, 220, 255}},
        {1, 1, {100, 100, 100, 255}}, // 200 x 128/255 over black
    };
    for (const probe &q : probes)
    {
        const point_3<double> w =
            world(t.south + (1 + 2 * q.row) * dh, t.west + (1 + 2 * q.column) * dw, lift);
        GLdouble x, y, z;
        ASSERT_TRUE(gluProject(w.x - ctx->origin.x, w.y - ctx->origin.y, w.z - ctx->origin.z, model,
                               projection, viewport, &x, &y, &z));
        EXPECT_TRUE(img.near(int(x), int(y), q.colour, 3))
            << q.row << "," << q.column << " at " << x << "," << y;
    }
    // Outside the terrain tile nothing is drawn (the land-use cells there are not built).
    EXPECT_TRUE(img.near(2, 2, {0, 0, 0, 255}, 2));
}
} // namespace

namespace
{
TEST_F(LanduseTile, TerrainTileOnTheEastEdgeReadsTheLastColumn)
{
    // The land-use tile ends where the terrain tile begins: the one boundary on the shared edge
    // has no cell east of it and takes the colour of the last column, never a byte past the row.
    const latlon_range t = kTile;
    const double w = t.east - t.west;
    const latlon_range L(t.south, t.west - 4 * w, t.north, t.west);
    auto data =
        make_landuse(L, 4, 4, 0, [](int r, int c) { return static_cast<unsigned char>(1 + 4 * r + c); });
    ASSERT_TRUE(data);
    auto tile = build(data, make_surface(make_dem(t, 9, 9, [](int, int) { return 0.0; }), 2));
    ASSERT_TRUE(tile->buffer);
    ASSERT_EQ(tile->buffer->vertex_count(), 8u); // four rows of one boundary
    const auto *v = reinterpret_cast<const detail::vertex_c4ubf *>(tile->buffer->vertex_store.data());
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(v[2 * r].color[0], 1 + 4 * r + 3) << r;
}
} // namespace

} // namespace landuse_tile_tests
