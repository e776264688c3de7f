// Terrain colour meshes and arrow meshes: their setters and change protocol, what they build for a
// tile, and the meshes drawn on a flat tile looking straight down (100 m a pixel).
#include "shapes/strip_builder.h"
#include "objects/terrain_meshes_impl.h"
#include "shape_render_fixture.h"

#include <orva/geometry/earth_frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace terrain_meshes_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
using colour = color_4<unsigned char>;
// Indexed row by row from the north-west: cell (r, c) is kCells[2 * r + c], so (0, 1) is green at
// the north-east and (1, 0) is blue at the south-west.
const colour kCells[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
// A 2 x 2 mesh over the middle of the tile, 0.0005 rad (about 30 pixels) a cell.
const latlon_range kMesh{0.3005, 0.5005, 0.3015, 0.5015};

// Sets alpha to 255 whatever the cell holds, so this suits opaque cells; a cell of alpha 0 leaves
// the background and has to be compared with kClear instead.
rgba rgba_of(const colour &c) { return {c.r, c.g, c.b, 255}; }

class TerrainMeshes : public scene_test::shape_render_fixture
{
protected:
    // The tile's kept buffers name the view's preset records: they go before the view does.
    void TearDown() override
    {
        for (auto &slot : tile.slots)
            slot.clear();
        shape_render_fixture::TearDown();
    }
    // Builds into a local slot, so the entries that draw() keeps in tile.slots stay untouched and
    // a test can build and draw the same mesh in either order. The entries are copied out before
    // the slot goes, and an empty result means the shape adds nothing to the tile.
    std::vector<detail::overlay_entry> build(glshape_impl &shape, detail::draped_tile &t)
    {
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context c;
        detail::fill_tile_context(c, t, *dc, &slot);
        shape.build_tile_overlay(c);
        return slot.entries;
    }
    // The cast is unchecked: the entry must hold a primitive buffer. Callers assert the number of
    // entries first, and keep the entries alive while they use the reference.
    static detail::base_primitive_buffer_impl &buffer_of(const detail::overlay_entry &e)
    {
        return static_cast<detail::base_primitive_buffer_impl &>(*e.primitive);
    }
    // The pixel at the centre of cell (row, column) of a 2 x 2 grid over the box.
    std::pair<int, int> cell_pixel(const latlon_range &box, int row, int column) const
    {
        // Rows count down from the north edge and columns from the west. For cell (0, 0) of kMesh
        // the centre is 0.3015 - 0.25 * 0.001 = 0.30125 north and 0.5005 + 0.25 * 0.001 = 0.50075
        // east.
        return pixel({box.north - (row + 0.5) * box.height() / 2, box.west + (column + 0.5) * box.width() / 2});
    }
    // Whether each cell of the 2 x 2 mesh over kMesh shows its colour.
    void expect_quadrants(const image &img, const char *what)
    {
        // Samples the cell centres, about 15 pixels from the nearest cell edge, so blending or
        // rounding at the edges does not matter. The save() in the message runs only when the
        // check fails, since gtest evaluates the streamed part only then.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                const auto [x, y] = cell_pixel(kMesh, r, c);
                EXPECT_TRUE(img.near(x, y, rgba_of(kCells[2 * r + c]), 40))
                    << what << " cell " << r << c << " " << save(img, what);
            }
    }
    const array_2<const colour> cells{kCells, 2, 2};
};

// Covers both forms of set_data, one with a size in metres and one with a latlon extent, and what
// a refused call leaves behind.
TEST_F(TerrainMeshes, PlaneAndGeographicMeshBoundsAndRefusals)
{
    gls_mesh mesh;
    ASSERT_TRUE(mesh.create());
    const latlon origin{0, 0.5};
    ASSERT_TRUE(mesh.set_data(as_view(), cells, origin, 1000, 500));
    auto &m = *static_cast<gls_mesh_impl *>(mesh.impl());
    // The origin is the mesh's north-west corner: the rows run south from it and the columns east.
    EXPECT_DOUBLE_EQ(m.bounds.north, origin.latitude);
    EXPECT_DOUBLE_EQ(m.bounds.west, origin.longitude);
    // 0.5 rad is about 28.65 degrees, which is not the middle of a standard six-degree zone. An
    // easting of 500000 there therefore means that the plane's central meridian runs through the
    // origin itself.
    EXPECT_NEAR(m.plane_origin.x, 500000, 1e-6);
    EXPECT_NEAR(m.plane_origin.y, 0, 1e-6);
    // 500 m south and 1000 m east on the GRS80 ellipsoid at the equator (meridian radius a (1 - e^2)).
    EXPECT_NEAR((m.bounds.north - m.bounds.south) * 6335439.327, 500 / 0.9996, 0.5);
    // Dividing by 0.9996 turns plane metres into ground metres, so 1000 m on the plane spans about
    // 1000.4 m along the equator.
    EXPECT_NEAR((m.bounds.east - m.bounds.west) * 6378137.0, 1000 / 0.9996, 0.5);

    struct
    {
        const char *name;
        std::function<bool()> call;
    } refused[] = {
        {"rows 0", [&] { return mesh.set_data(as_view(), array_2<const colour>(kCells, 0, 2), origin, 1000, 500); }},
        {"width 0", [&] { return mesh.set_data(as_view(), cells, origin, 0, 500); }},
        {"extent 0", [&] { return mesh.set_data(as_view(), cells, origin, latlon{0.001, 0}); }},
    };
    for (const auto &k : refused)
    {
        // A good mesh goes in before each refused call. Without it the checks below would pass on
        // a mesh that was already empty, and would not show that a refusal drops the old colours
        // and bounds.
        ASSERT_TRUE(mesh.set_data(as_view(), cells, kMesh.center(), latlon{0.001, 0.001}));
        EXPECT_FALSE(k.call()) << k.name;
        EXPECT_TRUE(m.colours.empty()) << k.name;
        EXPECT_EQ(m.bounds, latlon_range(0, 0, 0, 0)) << k.name;
        EXPECT_TRUE(build(m, tile).empty()) << k.name;
    }
    // A refusal is not final: the same object takes good data again, and the corner and extent
    // give back the box they came from.
    ASSERT_TRUE(mesh.set_data(as_view(), cells, {kMesh.north, kMesh.west}, latlon{kMesh.height(), kMesh.width()}));
    EXPECT_EQ(m.bounds, kMesh);
    gls_mesh none;
    // This mesh had no create(), so its setter reports failure.
    EXPECT_FALSE(none.set_smooth_shading(true));
}

TEST_F(TerrainMeshes, MeshVertexCountsAndQuadrantsFlatAndSmooth)
{
    gls_mesh mesh;
    ASSERT_TRUE(mesh.create());
    ASSERT_TRUE(mesh.set_data(as_view(), cells, {kMesh.north, kMesh.west}, latlon{kMesh.height(), kMesh.width()}));
    auto &m = *static_cast<gls_mesh_impl *>(mesh.impl());
    // 19 x 19 samples: s = 4, 64 bands of 64 steps.
    auto entries = build(m, tile);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].phase, 2);
    // Flat shading gives each band its own two rows of 65 vertices, 8320 in all, so neighbouring
    // bands share no row. Smooth shading below shares the rows and needs 65 * 65 = 4225.
    EXPECT_EQ(buffer_of(entries[0]).vertex_count(), 64u * 2 * 65);
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[0])).size(), 64u);
    // The lift: the tile's longitude span in hundredths of a degree, plus 0.5.
    const double lift = float(scene_test::kTile.width() * 5729.5779513082325 + 0.5);
    EXPECT_NEAR(scene_test::vertex_at(buffer_of(entries[0]), 0, 16).altitude, lift, 0.05);
    expect_quadrants(draw(), "flat");

    ASSERT_TRUE(mesh.set_smooth_shading(true));
    entries = build(m, tile);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(buffer_of(entries[0]).vertex_count(), 65u * 65);
    const auto strips = scene_test::groups_of(buffer_of(entries[0]));
    ASSERT_EQ(strips.size(), 64u);
    // A strip zigzags between two rows of 65 vertices. It starts on the second row, at index 65,
    // and then goes to index 0 on the first; swapping the two would turn the triangles' winding
    // round.
    EXPECT_EQ(strips[0].indices[0], 65u);
    EXPECT_EQ(strips[0].indices[1], 0u);
    expect_quadrants(draw(), "smooth");

    // Cells of alpha 0 are not drawn; a mesh of such cells builds nothing.
    const colour clear[4] = {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Back to flat shading first, so that a cell's colour and alpha hold over the whole cell and
    // do not blend with its neighbours.
    ASSERT_TRUE(mesh.set_smooth_shading(false));
    ASSERT_TRUE(mesh.set_data(as_view(), array_2<const colour>(clear, 2, 2), {kMesh.north, kMesh.west},
                              latlon{kMesh.height(), kMesh.width()}));
    const image img = draw();
    const auto [x, y] = cell_pixel(kMesh, 0, 0);
    EXPECT_TRUE(img.near(x, y, scene_test::kClear, 10)) << save(img, "clear");
    const colour none[1] = {{9, 9, 9, 0}};
    ASSERT_TRUE(mesh.set_data(as_view(), array_2<const colour>(none, 1, 1), {kMesh.north, kMesh.west},
                              latlon{kMesh.height(), kMesh.width()}));
    // With no visible cell there is no entry at all, rather than an entry with an empty buffer.
    EXPECT_TRUE(build(m, tile).empty());
}

// Checks when the mesh draws exact cell polygons, and how it treats boxes that cross longitude pi
// or have no area.
TEST_F(TerrainMeshes, ColorMeshExactnessRangeAndDims)
{
    gls_color_mesh mesh;
    ASSERT_TRUE(mesh.create());
    auto &m = *static_cast<gls_color_mesh_impl *>(mesh.impl());
    std::vector<colour> fifteen(15, kCells[0]);
    const array_2<const colour> three_by_five(fifteen.data(), 3, 5);
    struct
    {
        double cell_lat, cell_lon;
        bool exact_argument, exact;
    } cases[] = {{1.0e-4, 6.0e-5, false, true}, {1.0e-4, 1.0e-4, false, false}, {1.0e-4, 1.0e-4, true, true}};
    // The first two cases differ only in cell width: 6.0e-5 rad turns exact cells on without being
    // asked, 1.0e-4 does not. The third shows that the argument alone is enough for the larger
    // cell.
    for (const auto &k : cases)
    {
        ASSERT_TRUE(mesh.set_data(as_view(), three_by_five, {0.3, 0.5, 0.3 + 3 * k.cell_lat, 0.5 + 5 * k.cell_lon},
                                  k.exact_argument));
        EXPECT_EQ(m.exact_cells, k.exact) << k.cell_lat << " " << k.cell_lon;
    }
    size2i dims{0, 0};
    ASSERT_TRUE(mesh.get_dims(dims));
    EXPECT_EQ(dims.width, 5);
    EXPECT_EQ(dims.height, 3);
    // East 3.5 lies past pi and is stored as 3.5 - 2 pi, about -2.783. That is still east of -3.0,
    // so the width stays positive, about 0.217, and the box is accepted.
    ASSERT_TRUE(mesh.set_data(as_view(), three_by_five, {0.3, -3.0, 0.31, 3.5}, false));
    latlon_range r{0, 0, 0, 0};
    ASSERT_TRUE(mesh.get_range(r));
    EXPECT_DOUBLE_EQ(r.east, 3.5 - 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(r.west, -3.0);
    // West 3.0 with east 3.5 - 2 pi has a negative width: refused, and the mesh is left empty.
    EXPECT_FALSE(mesh.set_data(as_view(), three_by_five, {0.3, 3.0, 0.31, 3.5}, false));
    EXPECT_TRUE(m.colours->empty());
    // South equals north here, so the box has no height and is refused like one of negative width.
    EXPECT_FALSE(mesh.set_data(as_view(), three_by_five, {0.3, 0.5, 0.3, 0.6}, false));
    // get_dims still succeeds on an emptied mesh and reports 0, so a caller has to look at the
    // size and not just at the result.
    ASSERT_TRUE(mesh.get_dims(dims));
    EXPECT_EQ(dims.width, 0);
    color_4<unsigned char> got{};
    // With no cells even (0, 0) is out of range, and a negative row is refused before it can be
    // used as an index.
    EXPECT_FALSE(mesh.get_cell_color(0, 0, got));
    EXPECT_FALSE(mesh.set_cell_color(-1, 0, got));
}

TEST_F(TerrainMeshes, ColorMeshCellPolygonsAndGridLinesOnlyAboveLevel8)
{
    gls_color_mesh mesh;
    ASSERT_TRUE(mesh.create());
    auto &m = *static_cast<gls_color_mesh_impl *>(mesh.impl());
    ASSERT_TRUE(mesh.set_data(as_view(), cells, kMesh, true));
    // The default styles: no lines, only the cells.
    auto entries = build(m, tile);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[0])).at(0).mode, detail::mode_triangles);
    EXPECT_EQ(buffer_of(entries[0]).layout().record_size, 16u);

    ASSERT_TRUE(mesh.set_grid_linestyle({0, 2, {255, 255, 255, 255}}));
    ASSERT_TRUE(mesh.set_outline_linestyle({0, 1, {0, 0, 0, 255}}));
    // Level 12: cell polygons, grid lines, outline.
    entries = build(m, tile);
    // The order of entries is fixed: cells, grid lines, outline. The checks below index them by
    // that order.
    ASSERT_EQ(entries.size(), 3u);
    // Line vertices take 12 bytes a record and cell vertices 16, so the record size tells the two
    // kinds of buffer apart.
    EXPECT_EQ(buffer_of(entries[1]).layout().record_size, 12u);
    // The grid line is the one interior cross: two strips of the first column and row, and the
    // corner of cell (1, 1).
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[1])).size(), 3u);
    // The outline: two segments on each side.
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[2])).size(), 8u);
    // Level 8: the terrain grid and the outline, no grid lines.
    auto coarse = scene_test::make_tile(8, scene_test::kTile);
    coarse.surface->mode = 2;
    entries = build(m, coarse);
    ASSERT_EQ(entries.size(), 2u);
    // The mesh still asks for exact cells, but at level 8 the cells are drawn as strips over the
    // terrain grid. The level decides this together with the flag, so both code paths need care
    // when either changes.
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[0])).at(0).mode, detail::mode_triangle_strip);
    EXPECT_EQ(scene_test::groups_of(buffer_of(entries[1])).size(), 8u);
}

TEST_F(TerrainMeshes, ColorMeshShowsItsCellsInEveryVariant)
{
    struct
    {
        const char *name;
        bool exact;
        bool editable;
        uint32_t level;
    } cases[] = {{"exact", true, false, 12},  {"grid", false, false, 12},
                 {"exact editable", true, true, 12}, {"grid editable", false, true, 12}};
    for (const auto &k : cases)
    {
        // A new tile starts with empty slots, so overlays kept from the previous variant cannot
        // show in this image and make it pass.
        tile = scene_test::make_tile(k.level, scene_test::kTile);
        tile.surface->mode = 2;
        gls_color_mesh mesh;
        ASSERT_TRUE(mesh.create());
        ASSERT_TRUE(mesh.set_editable(k.editable));
        ASSERT_TRUE(mesh.set_grid_linestyle({0, 1, {255, 255, 255, 255}}));
        ASSERT_TRUE(mesh.set_data(as_view(), cells, kMesh, k.exact));
        const image img = draw();
        save(img, k.name);
        expect_quadrants(img, k.name);
    }
}

// An editable mesh sorts the terrain quads by the cell they fall in, which gives each cell its own
// index group to be coloured by.
TEST_F(TerrainMeshes, EditableTerrainGridGroupsQuadsByCellWithTheRestLast)
{
    gls_color_mesh mesh;
    ASSERT_TRUE(mesh.create());
    ASSERT_TRUE(mesh.set_editable(true));
    ASSERT_TRUE(mesh.set_data(as_view(), cells, kMesh, false));
    const auto entries = build(*mesh.impl(), tile);
    ASSERT_EQ(entries.size(), 1u);
    const auto groups = scene_test::groups_of(buffer_of(entries[0]));
    // One group for each of the four cells, and a fifth for the quads that belong to no cell. That
    // last one carries the tag 0xFFFFFFFF, which cannot be mistaken for a cell index.
    ASSERT_EQ(groups.size(), 5u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(groups[i].tag, i);
        EXPECT_EQ(groups[i].mode, detail::mode_triangles);
    }
    EXPECT_EQ(groups[4].tag, 0xFFFFFFFFu);
    size_t quads = 0;
    for (const auto &g : groups)
        quads += g.indices.size() / 6;
    // Six indices make a quad. The groups together must hold the whole 64 x 64 grid, 4096 quads,
    // so sorting them has neither lost nor repeated one.
    EXPECT_EQ(quads, 64u * 64);
    const std::vector<uint32_t> first(groups[0].indices.begin(), groups[0].indices.begin() + 6);
    const uint32_t u = first[0];
    // A quad has four consecutive vertices and is cut along the diagonal from u + 1 to u + 2. Both
    // triangles run the same way round.
    EXPECT_EQ(first, (std::vector<uint32_t>{u, u + 1, u + 2, u + 1, u + 3, u + 2}));
}

TEST_F(TerrainMeshes, CellColourChangesOnEditableAndFixedMeshes)
{
    for (bool editable : {true, false})
    {
        SCOPED_TRACE(editable ? "editable" : "fixed");
        gls_color_mesh mesh;
        ASSERT_TRUE(mesh.create());
        ASSERT_TRUE(mesh.set_editable(editable));
        ASSERT_TRUE(mesh.set_data(as_view(), cells, kMesh, false));
        draw();
        // draw() has filled the slot. This copy keeps the old primitive alive, so a rebuilt buffer
        // cannot get the same address and pass for the old one in the comparison below.
        const auto before = tile.slots[0].entries;
        view->calls.clear();
        const colour white{255, 255, 255, 255};
        ASSERT_TRUE(mesh.set_cell_color(1, 1, white));
        // An editable mesh needs just a redraw, as its colours are not baked into the kept
        // buffers. A fixed mesh must first report shape_changed, or the tile would go on showing
        // the old colour.
        EXPECT_EQ(view->names(), editable ? "redraw" : "shape_changed redraw");
        const image img = draw();
        // Editable: the tile kept the very buffers it had; the new colour shows all the same.
        EXPECT_EQ(tile.slots[0].entries.size() == before.size() &&
                      tile.slots[0].entries[0].primitive.get() == before[0].primitive.get(),
                  editable);
        const auto [x, y] = cell_pixel(kMesh, 1, 1);
        EXPECT_TRUE(img.near(x, y, {255, 255, 255, 255}, 40)) << save(img, editable ? "editable" : "fixed");
        view->calls.clear();
        // Setting the colour a cell already has succeeds but tells the view nothing, so repeated
        // calls cost no redraw.
        ASSERT_TRUE(mesh.set_cell_color(1, 1, white));
        EXPECT_TRUE(view->calls.empty());
        colour got{};
        ASSERT_TRUE(mesh.get_cell_color(1, 1, got));
        EXPECT_EQ(got.g, 255);
        EXPECT_FALSE(mesh.set_cell_color(2, 0, white));
    }
}

TEST_F(TerrainMeshes, ArrowShaftsAndHeadsFollowTheCellFormulas)
{
    const latlon_range box{0.3005, 0.5005, 0.3015, 0.5010}; // 1 x 1 cell, narrower than high
    // The arrow is scaled by the smaller side of its cell, here the width of 0.0005 rad, so that
    // it fits whichever way it points.
    const double ch = box.height(), cw = box.width(), B = std::min(ch, cw);
    const latlon c{box.north - 0.5 * ch, box.west + 0.5 * cw};
    // (e, n) is a unit vector to the east and north. With B = 0.0005 the half size is 0.00025, the
    // head goes back H = 0.000075 along the shaft and S = 0.0000375 to each side.
    const double e = 0.6, n = 0.8, S = B / 2 * 0.15, H = B / 2 * 0.3;
    struct
    {
        float length;
        // The three segments' ends.
        std::vector<std::pair<latlon, latlon>> segments;
    } cases[] = {
        {1.0f,
         [&] {
             const double R = B / 2, r = R - H;
             const latlon t{c.latitude + n * R, c.longitude + e * R};
             return std::vector<std::pair<latlon, latlon>>{
                 {c, t},
                 {t, {c.latitude + e * S + n * r, c.longitude + e * r - n * S}},
                 {t, {c.latitude - e * S + n * r, c.longitude + e * r + n * S}}};
         }()},
        {-1.0f,
         [&] {
             const double R = B / 2;
             const latlon t{c.latitude + n * R, c.longitude + e * R};
             return std::vector<std::pair<latlon, latlon>>{
                 {c, t},
                 {{c.latitude + e * S + n * H, c.longitude + e * H - n * S}, c},
                 {{c.latitude - e * S + n * H, c.longitude + e * H + n * S}, c}};
         }()},
    };
    // For length 1 the tip is at 0.3010 + 0.8 * 0.00025 = 0.3012 north and 0.50075 + 0.6 * 0.00025
    // = 0.5009 east. For length -1 the shaft is the same, but the head sits at the cell's centre
    // and its two segments end there.
    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.length);
        gls_arrow_mesh mesh;
        ASSERT_TRUE(mesh.create());
        const gls_arrow_mesh_data a{float(e), float(n), k.length, {0, 1, {255, 0, 0, 255}}};
        ASSERT_TRUE(mesh.set_data(as_view(), array_2<const gls_arrow_mesh_data>(&a, 1, 1), box));
        const auto entries = build(*mesh.impl(), tile);
        ASSERT_EQ(entries.size(), 1u);
        const auto &b = buffer_of(entries[0]);
        const auto groups = scene_test::groups_of(b);
        ASSERT_EQ(groups.size(), 3u);
        for (size_t s = 0; s < 3; ++s)
        {
            EXPECT_EQ(groups[s].mode, detail::mode_line_strip);
            // Only the ends of a strip are compared, so the check holds even if a segment is split
            // on its way over the terrain. The tolerance of 1e-9 rad is about 6 mm on the ground.
            const latlonalt p0 = scene_test::vertex_at(b, groups[s].indices.front(), 12);
            const latlonalt p1 = scene_test::vertex_at(b, groups[s].indices.back(), 12);
            EXPECT_NEAR(p0.latitude, k.segments[s].first.latitude, 1e-9) << s;
            EXPECT_NEAR(p0.longitude, k.segments[s].first.longitude, 1e-9) << s;
            EXPECT_NEAR(p1.latitude, k.segments[s].second.latitude, 1e-9) << s;
            EXPECT_NEAR(p1.longitude, k.segments[s].second.longitude, 1e-9) << s;
        }
    }
    // Nothing for length 0, a transparent colour, style 5 or a zero vector.
    const float ef = static_cast<float>(e), nf = static_cast<float>(n);
    const gls_arrow_mesh_data nothing[4] = {{ef, nf, 0, {0, 1, {255, 0, 0, 255}}},
                                            {ef, nf, 1, {0, 1, {255, 0, 0, 0}}},
                                            {ef, nf, 1, {5, 1, {255, 0, 0, 255}}},
                                            {0, 0, 1, {0, 1, {255, 0, 0, 255}}}};
    gls_arrow_mesh mesh;
    ASSERT_TRUE(mesh.create());
    ASSERT_TRUE(mesh.set_data(as_view(), array_2<const gls_arrow_mesh_data>(nothing, 2, 2), box));
    EXPECT_TRUE(build(*mesh.impl(), tile).empty());
}

// A cell's stored width is clamped to 1..100 as a signed number: -2 draws a 1-pixel shaft.
TEST_F(TerrainMeshes, ArrowShaftWidthIsTheSignedWidthClamped)
{
    const latlon_range box{0.3005, 0.5005, 0.3015, 0.5015};
    struct row
    {
        int32_t width;
        int thickness;
    };
    for (const row &r : {row{-2, 1}, row{3, 3}})
    {
        // The arrow points due east, so its shaft lies along a pixel row and a column of pixels
        // measures its width.
        const gls_arrow_mesh_data east{1, 0, 1, {0, r.width, {255, 0, 0, 255}}};
        gls_arrow_mesh mesh;
        ASSERT_TRUE(mesh.create());
        ASSERT_TRUE(mesh.set_data(as_view(), array_2<const gls_arrow_mesh_data>(&east, 1, 1), box));
        const image img = draw();
        save(img, r.width < 0 ? ".negative" : ".three");
        const scene_test::pixel_box b = scene_test::box_of(img, {255, 0, 0, 255}, 60);
        // Without a red pixel the box has no meaning, and the column chosen from it would be
        // arbitrary.
        ASSERT_GT(b.count, 0) << r.width;
        // A column through the shaft, a quarter along from its tail.
        const int x = b.x0 + (b.x1 - b.x0) / 4;
        // The head takes the last 30 percent of the shaft, so a quarter of the way along the
        // column crosses the shaft alone.
        int red = 0;
        for (int y = 0; y < img.height; ++y)
            red += img.near(x, y, {255, 0, 0, 255}, 60);
        EXPECT_EQ(red, r.thickness) << r.width;
    }
}

TEST_F(TerrainMeshes, ArrowCellDataRedrawsOrInvalidatesTheWidenedCell)
{
    const latlon_range box{0.3005, 0.5005, 0.3015, 0.5015};
    std::vector<gls_arrow_mesh_data> arrows(4, {1, 0, 1, {0, 1, {255, 0, 0, 255}}});
    gls_arrow_mesh mesh;
    ASSERT_TRUE(mesh.create());
    ASSERT_TRUE(mesh.set_data(as_view(), array_2<const gls_arrow_mesh_data>(arrows.data(), 2, 2), box));
    const image img = draw();
    save(img, "arrows");
    EXPECT_GT(scene_test::box_of(img, {255, 0, 0, 255}, 60).count, 0);
    view->calls.clear();
    // Colour only: a redraw, no tile rebuilt.
    ASSERT_TRUE(mesh.set_cell_data(1, 0, {1, 0, 1, {0, 1, {0, 255, 0, 255}}}));
    EXPECT_EQ(view->names(), "redraw");
    const image green = draw();
    EXPECT_GT(scene_test::box_of(green, {0, 255, 0, 255}, 60).count, 0) << save(green, "style");
    // The same again: nothing.
    view->calls.clear();
    ASSERT_TRUE(mesh.set_cell_data(1, 0, {1, 0, 1, {0, 1, {0, 255, 0, 255}}}));
    EXPECT_TRUE(view->calls.empty());
    // A new vector: the cell's box widened by a tenth of a cell on every side.
    ASSERT_TRUE(mesh.set_cell_data(1, 0, {0, 1, 1, {0, 1, {0, 255, 0, 255}}}));
    ASSERT_EQ(view->names(), "invalidate_draped_range redraw");
    const double ch = box.height() / 2, cw = box.width() / 2;
    const latlon_range r = view->calls[0].range;
    // Row 1 is the southern one. Each cell is 0.0005 rad high, so the box runs from 0.3005 -
    // 0.00005 = 0.30045 to 0.3005 + 0.00055 = 0.30105. The margin also reaches tiles just across
    // the cell's edge, where an arrow's stroke can spill over.
    EXPECT_NEAR(r.south, box.south - 0.1 * ch, 1e-12);
    EXPECT_NEAR(r.north, box.south + ch + 0.1 * ch, 1e-12);
    EXPECT_NEAR(r.west, box.west - 0.1 * cw, 1e-12);
    EXPECT_NEAR(r.east, box.west + cw + 0.1 * cw, 1e-12);
    EXPECT_FALSE(mesh.set_cell_data(2, 0, arrows[0]));
    EXPECT_FALSE(mesh.set_cell_data(0, -1, arrows[0]));
    size2i dims{};
    ASSERT_TRUE(mesh.get_dims(dims));
    EXPECT_EQ(dims.width, 2);
}

TEST_F(TerrainMeshes, StripsShareVerticesAndNeverHoldFewerThanTwoIndices)
{
    detail::primitive_buffer_family<detail::vertex_f>::inner b;
    detail::draped_strip_builder builder;
    // The lines below all go into this one buffer, so vertices can be shared between calls and
    // group i belongs to the i-th line that produced a strip.
    builder.buffer = &b;
    builder.origin = centre;
    builder.surface = tile.surface;
    const latlon a{0.3005, 0.5005}, m{0.3010, 0.5010}, z{0.3015, 0.5005};
    // One point makes no line: nothing is written, not even an empty group.
    builder.add_polyline(&a, 1, nullptr);
    EXPECT_TRUE(b.index_store.empty());
    const latlon same[2] = {a, a};
    builder.add_polyline(same, 2, nullptr);
    auto groups = scene_test::groups_of(b);
    ASSERT_EQ(groups.size(), 1u);
    // Two equal points share one vertex, but the strip still gets two indices, because a line
    // strip of one index draws nothing.
    EXPECT_EQ(groups[0].indices, (std::vector<uint32_t>{0, 0}));
    const latlon first[2] = {a, m}, second[2] = {m, z};
    builder.add_polyline(first, 2, nullptr);
    const uint32_t before = b.vertex_count();
    builder.add_polyline(second, 2, nullptr);
    groups = scene_test::groups_of(b);
    ASSERT_EQ(groups.size(), 3u);
    // The second piece starts at the vertex the first one ended at.
    EXPECT_EQ(groups[2].indices.front(), groups[1].indices.back());
    // Fewer new vertices than indices means that at least one, the shared start, was reused.
    EXPECT_LT(b.vertex_count() - before, uint32_t(groups[2].indices.size()));
    const latlon three[3] = {a, m, z};
    builder.add_polyline(three, 3, nullptr);
    groups = scene_test::groups_of(b);
    // Every vertex of the three-point line was there already.
    EXPECT_EQ(groups[3].indices.size(), groups[1].indices.size() + groups[2].indices.size() - 1);
}
} // namespace

} // namespace terrain_meshes_tests
