// The per-tile shape passes with counting shapes over synthetic tiles: level and range selection,
// rebuilds only on list changes, the order of a pane's passes and the time budget.
#include "counting_shape.h"
#include "recording_view.h"

#include <orva/geometry/earth_frame.h>

#include "shape_tiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace draping_pass_tests
{
using namespace ORVA;
using scene_test::counting_shape;

namespace
{
// A flat tile of 0.1 rad side at the equator.
detail::draped_tile make_tile(uint32_t level, double west, double size = 0.1)
{
    return scene_test::make_tile(level, {0, west, size, west + size});
}

class DrapingPasses : public scene_test::shape_view_fixture
{
protected:
    detail::shape_list<glshape_impl> &list(int i) { return view->shape_lists[i]; }
    detail::time_budget unlimited() const { return {0, 0, 0}; }
};
} // namespace

TEST_F(DrapingPasses, LevelsRangesAndRebuilds)
{
    counting_shape ranged, touching, elsewhere, hidden, other_pane;
    for (counting_shape *s : {&ranged, &touching, &elsewhere, &hidden, &other_pane})
        ASSERT_TRUE(s->create(true, 0));
    ASSERT_TRUE(ranged.set_level(3, 5));
    ASSERT_TRUE(ranged.set_bounds(as_view(), {0.01, 0.01, 0.02, 0.02}));
    // Bounds that touch only the east edge of the first tile (and the west edge of the second).
    ASSERT_TRUE(touching.set_bounds(as_view(), {0.05, 0.1, 0.06, 0.1}));
    ASSERT_TRUE(elsewhere.set_bounds(as_view(), {0.5, 0.5, 0.6, 0.6}));
    ASSERT_TRUE(hidden.set_bounds(as_view(), {0.01, 0.01, 0.02, 0.02}));
    ASSERT_TRUE(hidden.set_visible(false));
    ASSERT_TRUE(other_pane.set_bounds(as_view(), {0.01, 0.01, 0.02, 0.02}));
    ASSERT_TRUE(other_pane.set_pane_mask(1 << 4));

    std::vector<detail::draped_tile> tiles;
    for (uint32_t level = 0; level < 8; ++level)
        tiles.push_back(make_tile(level, 0));
    tiles.push_back(make_tile(4, 0.1));
    tiles.push_back(make_tile(4, 0.2));
    auto budget = unlimited();
    for (auto &t : tiles)
        detail::build_tile_overlays(t, 0, list(8), 0, *dc, budget);
    EXPECT_EQ(ranged.get()->builds, (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(touching.get()->builds, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 4}));
    EXPECT_TRUE(elsewhere.get()->builds.empty());
    EXPECT_TRUE(hidden.get()->builds.empty());
    EXPECT_TRUE(other_pane.get()->builds.empty());
    EXPECT_EQ(tiles[0].slots[0].revision, list(8).revision);

    // A second frame without change builds nothing.
    for (auto &t : tiles)
        detail::build_tile_overlays(t, 0, list(8), 0, *dc, budget);
    EXPECT_EQ(touching.get()->builds.size(), 9u);

    // A colour change of an uncached shape moves no cached list: nothing is rebuilt, it draws anew.
    counting_shape loose;
    ASSERT_TRUE(loose.create(false, 0));
    ASSERT_TRUE(loose.set_bounds(as_view(), {0.01, 0.01, 0.02, 0.02}));
    ASSERT_TRUE(loose.set_color({0, 1, 0, 1}));
    for (auto &t : tiles)
    {
        detail::build_tile_overlays(t, 0, list(8), 0, *dc, budget);
        detail::draw_tile_shapes(t, 0, list(0), *dc, budget);
    }
    EXPECT_EQ(touching.get()->builds.size(), 9u);
    EXPECT_EQ(loose.get()->draws.size(), 8u);

    // A change of a cached shape rebuilds its list on every tile.
    ASSERT_TRUE(touching.set_color({0, 0, 1, 1}));
    for (auto &t : tiles)
        detail::build_tile_overlays(t, 0, list(8), 0, *dc, budget);
    EXPECT_EQ(touching.get()->builds.size(), 18u);

    // A tile whose elevation surface has no elevation tile loaded is given to no shape.
    detail::draped_tile unloaded;
    unloaded.surface = new surface_elevation;
    detail::build_tile_overlays(unloaded, 0, list(8), 0, *dc, budget);
    detail::draw_tile_shapes(unloaded, 0, list(0), *dc, budget);
    EXPECT_EQ(unloaded.slots[0].revision, 0u);
    EXPECT_EQ(touching.get()->builds.size(), 18u);
    EXPECT_EQ(loose.get()->draws.size(), 8u);
}

TEST_F(DrapingPasses, OrderOfAPanesPasses)
{
    std::vector<std::string> log;
    struct member
    {
        const char *name;
        uint8_t byte;
        int phase;
        bool late;
    };
    const member members[] = {{"c1", 9, 2, true},  {"c0", 8, 1, true},  {"c2", 10, 2, true}, {"p3", 12, 1, false},
                              {"u1", 1, -1, false}, {"u0", 0, -1, false}, {"u2", 2, -1, false}, {"s4", 4, -1, false},
                              {"s6", 6, -1, false}};
    std::vector<counting_shape> shapes(std::size(members));
    std::vector<intrusive_ptr<scene_test::counting_primitive>> primitives;
    for (size_t i = 0; i < std::size(members); ++i)
    {
        ASSERT_TRUE(shapes[i].create_with_byte(members[i].byte));
        auto *impl = shapes[i].get();
        impl->name = members[i].name;
        impl->log = &log;
        impl->entry_phase = members[i].phase;
        impl->late = members[i].late;
        primitives.push_back(new scene_test::counting_primitive);
        primitives[i]->log = &log;
        primitives[i]->name = std::string(members[i].name) + " entry";
        impl->primitive = primitives[i].get();
        ASSERT_TRUE(shapes[i].set_bounds(as_view(), {0.01, 0.01, 0.02, 0.02}));
    }

    detail::draped_tile tile = make_tile(2, 0);
    detail::tile_overlay_slot pane_slot;
    auto budget = unlimited();
    detail::shape_pass_frame frame;
    frame.lists = view->shape_lists;
    frame.tiles = {&tile};
    frame.pane = 0;
    frame.pane_slot = &pane_slot;
    frame.context = dc.get();
    frame.budget = &budget;
    frame.hook_data = &log;
    frame.hook = [](void *data, int step) {
        static_cast<std::vector<std::string> *>(data)->push_back("hook " + std::to_string(step));
    };
    detail::run_shape_passes(frame);
    const std::vector<std::string> expected = {
        "c1 build", "p3 build", "c0 build", "c2 build",
        // opaque
        "u1 draw pass 1", "p3 entry pass 1", "s4 draw pass 1", "c0 entry pass 1", "u0 draw pass 1", "hook 3",
        // translucent (c0's entry is of the opaque phase; its late entry comes after list 0)
        "u1 draw pass 2", "c1 entry pass 2", "c1 entry pass 2", "s4 draw pass 2", "u0 draw pass 2",
        "c0 entry pass 2",
        // single pass: the order-2 entry of phase 2 is drawn too
        "s6 draw pass 0", "u2 draw pass 0", "c2 entry pass 0", "c2 entry pass 0", "hook 6"};
    EXPECT_EQ(log, expected);

    // Empty lists are skipped: with only list 0 left, nothing else is called.
    log.clear();
    for (size_t i = 0; i < shapes.size(); ++i)
        if (members[i].byte != 0)
            shapes[i].detach();
    detail::run_shape_passes(frame);
    EXPECT_EQ(log, (std::vector<std::string>{"u0 draw pass 1", "hook 3", "u0 draw pass 2", "hook 6"}));
}

TEST_F(DrapingPasses, SpentBudgetStopsEveryLaterCall)
{
    counting_shape s;
    ASSERT_TRUE(s.create(false, 0));
    ASSERT_TRUE(s.set_bounds(as_view(), {0, 0, 1, 1}));
    std::vector<detail::draped_tile> tiles;
    for (int i = 0; i < 4; ++i)
        tiles.push_back(make_tile(1, 0.1 * i));
    detail::time_budget budget{platform::GetTickCount(), 5, 0};
    // The second tile's draw takes 6 ms of the host's clock.
    s.get()->on_draw = [&] {
        if (s.get()->draws.size() == 2)
            host->advance(6);
    };
    for (auto &t : tiles)
        detail::draw_tile_shapes(t, 0, list(0), *dc, budget);
    EXPECT_EQ(s.get()->draws.size(), 2u);
    EXPECT_TRUE(budget.expired);
    // Once spent, it stays spent (also for the other passes).
    host->set_time(0);
    budget.start = 0;
    detail::draw_tile_shapes(tiles[0], 0, list(0), *dc, budget);
    detail::build_tile_overlays(tiles[0], 0, list(0), 0, *dc, budget);
    EXPECT_EQ(s.get()->draws.size(), 2u);
}

TEST(DrapeSurface, WhatTheShapesReadOfTheElevationSurface)
{
    // Samples of the plane h = 100 + 2 i + 3 j (i columns, j rows) are reproduced exactly by the
    // split-triangle interpolation, also outside the tile.
    const latlon_range r{0.0, 0.0, 0.16, 0.16};
    const auto s = scene_test::make_surface(
        scene_test::make_dem(19, r, [](int i, int j) { return 100.0 + 2 * i + 3 * j; }, 5));
    EXPECT_EQ(detail::tile_level(*s), 5u);
    EXPECT_EQ(detail::tile_range(*s), r);
    const double cell = 0.01;
    for (const latlon p : {latlon(0.013, 0.071), latlon(0.15, 0.002), latlon(0.08, 0.08), latlon(0.2, -0.01)})
        EXPECT_NEAR(detail::drape_height(*s, p, 2.0),
                    100 + 2 * (p.longitude / cell + 1) + 3 * (p.latitude / cell + 1) + 2.0, 1e-6)
            << p.latitude << " " << p.longitude;
    // A missing corner reads as 0.
    const auto hole = scene_test::make_surface(
        scene_test::make_dem(19, r, [](int i, int j) { return i == 1 && j == 1 ? dem_no_data : 10.0; }));
    EXPECT_NEAR(detail::surface_height(*hole, {0, 0}, 0), 0.0, 1e-12);
    EXPECT_NEAR(detail::surface_height(*hole, {0, 0.005}, 0), 5.0, 1e-9);
    // Surface modes 2 and 5 carry no heights: the offset alone.
    for (int mode : {2, 5})
    {
        s->mode = mode;
        EXPECT_FALSE(detail::has_heights(*s));
        EXPECT_EQ(detail::drape_height(*s, {0.08, 0.08}, 7.0), 7.0);
    }
    // A surface without its DEM tile is no tile: the passes skip it.
    EXPECT_FALSE(detail::has_tile(intrusive_ptr<surface_elevation>(new surface_elevation).get()));
    EXPECT_TRUE(detail::has_tile(s.get()));
}

namespace
{
// A data sheet of value column + 2 row and colour (column, row, 7, 255), counting its calls.
struct test_sheet : detail::sheet_source
{
    bool empty() override { return false; }
    bool textured(int) override { return false; }
    bool meets(const latlon_range &) override { return true; }
    bool prepare(uint32_t c, uint32_t r) override
    {
        ++prepares;
        columns = c;
        rows = r;
        return true;
    }
    void set_point(uint32_t, uint32_t, const latlon &, double h) override
    {
        ++points;
        last_height = h;
    }
    bool finalise(uint8_t a, uint8_t) override
    {
        option = a;
        return true;
    }
    double value(uint32_t j, uint32_t i, const latlon &) override { return j + 2.0 * i; }
    uint32_t color(uint32_t j, uint32_t i, double) override { return j | i << 8 | 7u << 16 | 255u << 24; }

    int prepares = 0;
    uint32_t columns = 0, rows = 0, points = 0;
    double last_height = 0;
    uint8_t option = 0;
};
} // namespace

TEST(DataSheet, GridStripsAndRebuilds)
{
    EXPECT_EQ(detail::sheet_grid_of(23, 23).k, 3u);
    EXPECT_EQ(detail::sheet_grid_of(19, 19).k, 4u);
    EXPECT_EQ(detail::sheet_grid_of(80, 80).k, 1u);
    EXPECT_EQ(detail::sheet_grid_of(65, 65).k, 1u);
    EXPECT_EQ(detail::sheet_grid_of(60, 60).k, 1u);
    EXPECT_EQ(detail::sheet_grid_of(59, 59).k, 2u);

    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(5, r, [](int, int) { return 50.0; }, 23);
    tile.surface->scale = 2;
    test_sheet source;
    detail::sheet_pane pane;
    pane.index = 1;
    pane.flags = 4;
    pane.sheet_revision = 9;
    pane.source = &source;
    pane.options[0] = 1;
    detail::build_sheet_colored(tile, pane);
    // k = 3: 60 x 60 quads, 61 x 61 points.
    EXPECT_EQ(source.columns, 61u);
    EXPECT_EQ(source.rows, 61u);
    EXPECT_EQ(source.points, 61u * 61u);
    EXPECT_NEAR(source.last_height, 50.0, 1e-9);
    EXPECT_EQ(source.option, 1);
    detail::tile_sheet_record &sheet = *tile.sheets[1];
    EXPECT_EQ(sheet.revision, 9u);
    const auto strips = scene_test::groups_of(sheet.colored);
    ASSERT_EQ(strips.size(), 60u);
    EXPECT_EQ(sheet.colored.vertex_count(), 61u * 61u);
    for (const auto &s : strips)
    {
        EXPECT_EQ(s.mode, detail::mode_triangle_strip);
        EXPECT_EQ(s.indices.size(), 2u * 61u);
    }
    // Strip 0 alternates row 1 and row 0; a vertex stands at its value x the height factor plus the lift.
    EXPECT_EQ(strips[0].indices[0], 61u);
    EXPECT_EQ(strips[0].indices[1], 0u);
    const double lift = r.width() * detail::kFloatScalePerRadian;
    const latlonalt v = scene_test::vertex_at(sheet.colored, 61 + 5, 16); // column 5, row 1
    EXPECT_NEAR(v.altitude, (5 + 2.0) * 2 + lift, 0.05);
    EXPECT_NEAR(v.longitude, r.west + 5 * r.width() / 60, 1e-8);
    const auto *bytes = reinterpret_cast<const detail::vertex_c4ubf *>(sheet.colored.vertex_store.data());
    EXPECT_EQ(bytes[61 + 5].color[0], 5);
    EXPECT_EQ(bytes[61 + 5].color[1], 1);

    // The same revision builds nothing; a new one builds again, without the option: own vertices.
    detail::build_sheet_colored(tile, pane);
    EXPECT_EQ(source.prepares, 1);
    pane.sheet_revision = 10;
    pane.options[0] = 0;
    detail::build_sheet_colored(tile, pane);
    EXPECT_EQ(source.prepares, 2);
    EXPECT_EQ(sheet.colored.vertex_count(), 60u * 2u * 61u);
    EXPECT_EQ(scene_test::groups_of(sheet.colored).size(), 60u);
    // Flat surface modes put the values at the lift alone.
    tile.surface->mode = 5;
    pane.sheet_revision = 11;
    detail::build_sheet_colored(tile, pane);
    EXPECT_NEAR(scene_test::vertex_at(sheet.colored, 0, 16).altitude, lift, 0.05);
    // The sheet flag off empties the record with revision 0.
    pane.flags = 0;
    detail::build_sheet_colored(tile, pane);
    EXPECT_EQ(sheet.revision, 0u);
    EXPECT_EQ(sheet.colored.vertex_count(), 0u);

    // The textured form: normals of unit length, texture coordinates in 1.44e-4 rad.
    pane.flags = 4;
    pane.sheet_revision = 12;
    pane.options[0] = 1;
    detail::build_sheet_textured(tile, pane);
    ASSERT_EQ(sheet.textured.vertex_count(), 61u * 61u);
    const auto *t = reinterpret_cast<const detail::vertex_ntc4ubf *>(sheet.textured.vertex_store.data());
    EXPECT_NEAR(std::hypot(t[70].normal[0], t[70].normal[1], t[70].normal[2]), 1.0, 1e-6);
    EXPECT_NEAR(t[61 * 61 - 1].texcoord[0], r.width() / 1.44e-4, 1e-3);
    EXPECT_NEAR(t[61 * 61 - 1].texcoord[1], r.height() / 1.44e-4, 1e-3);
}

namespace
{
// A value sheet of value column / 10 at every row, noting the positions it is asked for.
struct test_values : mesh_sheet_data
{
    float value(uint32_t column, uint32_t, const latlon *position) override
    {
        last_position = *position;
        return float(column) / 10;
    }
    void reserved_2() override {}
    void reserved_3() override {}
    void reserved_4() override {}
    void reserved_5() override {}
    bool is_empty() override { return false; }
    uint32_t columns() override { return columns_; }
    uint32_t rows() override { return rows_; }

    uint32_t columns_ = 0, rows_ = 0;
    latlon last_position{0, 0};
};

// A handler that makes test_values sheets and counts what the sheet builders ask of it.
struct test_handler : mesh_sheet_handler
{
    bool is_empty() override { return empty; }
    bool has_values(const latlon_range &r) override
    {
        asked = r;
        return values;
    }
    float value_outside(const latlon *) override { return 0; }
    bool make_sheet(intrusive_ptr<mesh_sheet_data> &sheet, uint32_t c, uint32_t r) override
    {
        ++makes;
        if (!make)
            return false;
        if (!sheet)
            sheet = new test_values;
        auto &v = static_cast<test_values &>(*sheet);
        v.columns_ = c;
        v.rows_ = r;
        return true;
    }
    void store_point(intrusive_ptr<mesh_sheet_data> &, uint32_t, uint32_t, const latlon *, float h) override
    {
        ++points;
        last_height = h;
    }
    bool end_sheet(intrusive_ptr<mesh_sheet_data> &, uint8_t a, uint8_t b) override
    {
        flags[0] = a;
        flags[1] = b;
        return end;
    }
    void reserved_8() override {}
    bool pane_flag(int pane) override
    {
        flag_asked = pane;
        return pane == 1;
    }

    bool empty = false, values = true, make = true, end = true;
    int makes = 0, points = 0, flag_asked = -2;
    float last_height = 0;
    uint8_t flags[2] = {0, 0};
    latlon_range asked{0, 0, 0, 0};
};
} // namespace

TEST_F(DrapingPasses, MeshSheetHandlerFillsTheTileSheet)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(5, r, [](int, int) { return 50.0; }, 23);
    intrusive_ptr<test_handler> handler(new test_handler);
    const uint32_t colors[5] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005};
    detail::mesh_sheet_source source(handler.get(), colors);

    view_pane &p = view->panes[1];
    p.flags |= 4;
    p.binding_revision = 3;
    p.mirror_bytes[0] = 1;
    p.mirror_bytes[1] = 0;
    const detail::sheet_pane pane = detail::sheet_pane_of(p, &source, nullptr);
    EXPECT_EQ(pane.index, 1);
    EXPECT_EQ(pane.sheet_revision, 3u);
    EXPECT_TRUE(source.textured(pane.index));
    EXPECT_EQ(handler->flag_asked, 1);
    EXPECT_FALSE(source.textured(5));
    EXPECT_EQ(handler->flag_asked, -1);

    detail::update_mesh_sheet(tile, pane);
    detail::tile_sheet_record &record = *tile.sheets[1];
    EXPECT_EQ(record.revision, 3u);
    EXPECT_EQ(handler->asked, r);
    EXPECT_EQ(handler->makes, 1);
    EXPECT_EQ(handler->points, 61 * 61);
    EXPECT_NEAR(handler->last_height, 50.0f, 1e-4);
    EXPECT_EQ(handler->flags[0], 1);
    ASSERT_TRUE(record.values);
    auto &values = static_cast<test_values &>(*record.values);
    EXPECT_EQ(values.columns_, 61u);
    EXPECT_EQ(values.rows_, 61u);
    EXPECT_NEAR(values.last_position.latitude, r.north, 1e-12);
    EXPECT_NEAR(values.last_position.longitude, r.east, 1e-12);
    // Heights from the values (x the height factor, plus the lift); colours by depth class, and
    // dry points fully transparent.
    ASSERT_EQ(record.drawn, &record.textured);
    ASSERT_EQ(record.textured.vertex_count(), 61u * 61u);
    const auto *v = reinterpret_cast<const detail::vertex_ntc4ubf *>(record.textured.vertex_store.data());
    const auto word = [&](int column) {
        const uint8_t *c = v[column].color;
        return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    };
    const std::pair<int, uint32_t> classes[] = {{0, 0u},          {3, colors[0]},  {5, colors[0]},  {6, colors[1]},
                                                {10, colors[1]},  {15, colors[2]}, {20, colors[2]}, {40, colors[3]},
                                                {50, colors[3]},  {51, colors[4]}, {60, colors[4]}};
    for (const auto &[column, colour] : classes)
        EXPECT_EQ(word(column), colour) << column;
    const double lift = r.width() * detail::kFloatScalePerRadian;
    EXPECT_NEAR(scene_test::vertex_at(record.textured, 20, sizeof(detail::vertex_ntc4ubf)).altitude, 2.0 + lift, 0.05);

    // The same revision asks nothing; refusals of the handler leave the tile without geometry.
    detail::update_mesh_sheet(tile, pane);
    EXPECT_EQ(handler->makes, 1);
    struct refusal
    {
        bool test_handler::*what;
        int makes, points;
    };
    for (const refusal &c : {refusal{&test_handler::empty, 0, 0}, refusal{&test_handler::values, 0, 0},
                             refusal{&test_handler::make, 1, 0}, refusal{&test_handler::end, 1, 61 * 61}})
    {
        handler->empty = false;
        handler->values = handler->make = handler->end = true;
        (*handler).*c.what = c.what == &test_handler::empty;
        handler->makes = handler->points = 0;
        detail::sheet_pane next = pane;
        ++p.binding_revision;
        next.sheet_revision = p.binding_revision;
        detail::update_mesh_sheet_plain(tile, next);
        EXPECT_EQ(handler->makes, c.makes);
        EXPECT_EQ(handler->points, c.points);
        EXPECT_EQ(record.colored.vertex_count(), 0u);
        EXPECT_EQ(record.revision, next.sheet_revision);
    }
    // The plain form when the handler agrees.
    handler->end = true;
    detail::sheet_pane plain = pane;
    plain.sheet_revision = 99;
    detail::update_mesh_sheet_plain(tile, plain);
    EXPECT_EQ(record.drawn, &record.colored);
    EXPECT_EQ(record.colored.vertex_count(), 61u * 61u);
    detail::draw_mesh_sheet(tile, plain, *dc);
    detail::call_mesh_sheet_hook(tile, plain, *dc);
}

} // namespace draping_pass_tests
