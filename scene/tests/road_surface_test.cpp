// The road-network surface: construction, the build from road tiles written by the road tests'
// writer (strips tagged with their link records, draped over the ground), the style hook's rules,
// and the strips drawn in red without a road layer.
#include "drm_tile_writer.h"
#include "terrain_view.h"

#include <orva/geodata/drm_data.h>
#include <orva/geodata/layer.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <cmath>
#include <thread>

namespace road_surface_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
const latlon_range kTile(0.5, 2.0, 0.5 + 0x1p-14, 2.0 + 0x1p-14);
constexpr double kGround = 40.0;

// Link 0 crosses the tile west to east at mid latitude (style word 0x405), link 1 lies north of
// it, link 2 runs inside it with the every-scale bit, link 3 lies south of it.
intrusive_ptr<drm_data> road_tile(bool only_outside)
{
    const double mid = (kTile.south + kTile.north) / 2, span = kTile.east - kTile.west;
    drm_test::tile_layout s;
    s.nodes.resize(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        s.nodes[i].key = {10 + i, 0};
        s.nodes[i].position = latlon(mid, kTile.west + i * span / 3);
    }
    const drm_test::geometry_spec crossing{.a = 0,
                                           .b = 1,
                                           .points = {{mid, kTile.west - span},
                                                      {mid + span / 8, kTile.west + span / 2},
                                                      {mid, kTile.east + span}},
                                           .class_word = 0x405};
    const drm_test::geometry_spec outside{
        .a = 1,
        .b = 2,
        .points = {{kTile.north + span, kTile.west}, {kTile.north + span, kTile.east}},
        .class_word = 5};
    const drm_test::geometry_spec inside{
        .a = 2,
        .b = 3,
        .points = {{mid - span / 4, kTile.west + span / 4}, {mid - span / 4, kTile.east - span / 4}},
        .attribute_high = 0x08000000,
        .class_word = 5};
    // South of the tile, styled by entry 6, whose plain bit is clear.
    const drm_test::geometry_spec unstyled{
        .a = 3,
        .b = 0,
        .points = {{kTile.south - span, kTile.west}, {kTile.south - span, kTile.east}},
        .attribute_high = 0x08000000,
        .class_word = 6};
    if (only_outside)
        s.geometries = {outside};
    else
        s.geometries = {crossing, outside, inside, unstyled};
    intrusive_ptr<drm_data> tile(new drm_data(datum_id(kLevel, kX, kY), nullptr, nullptr));
    return tile->load(drm_test::write_drm(s).buffer()) ? tile : nullptr;
}

intrusive_ptr<layer_impl> road_layer()
{
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(layer_impl::row_count);
    auto entry = [](uint32_t no, uint32_t flags, int32_t min, int32_t max)
    {
        layer_entry e;
        e.no = no;
        e.line_style = {0, 1, {255, 255, 0, 255}};
        e.scale_min = min;
        e.scale_max = max;
        e.flags = flags;
        return e;
    };
    EXPECT_TRUE(layer->set_layer_data({entry(5, layer_entry::visible, 1000, 2000), entry(6, 0, 0, 0)}));
    return layer;
}

class RoadSurface : public terrain_view
{
protected:
    intrusive_ptr<surface_drm> build(const std::vector<intrusive_ptr<drm_data>> &tiles)
    {
        intrusive_ptr<surface_drm> s(new surface_drm(tiles, kTile));
        s->ground = make_surface(make_dem(kTile, 9, 9, [](int, int) { return kGround; }), 0);
        bool result = false;
        std::thread([&] { result = s->build(view->resources); }).join();
        EXPECT_TRUE(result);
        EXPECT_TRUE(s->built);
        return s;
    }
    // The hook's answer for a tag on the surface.
    static bool hook(surface_drm &s, uint64_t tag, detail::group_hook_record &record)
    {
        record = {reinterpret_cast<uint64_t>(&s), tag, nullptr, nullptr, nullptr};
        return surface_drm::style_hook(record);
    }
};

TEST_F(RoadSurface, ConstructionIsFlatAtAltitudeZero)
{
    auto tile = road_tile(false);
    ASSERT_TRUE(tile);
    surface_drm s({tile}, kTile);
    EXPECT_EQ(s.tiles.size(), 1u);
    EXPECT_EQ(tile->get_ref_count(), 2);
    EXPECT_EQ(s.east, kTile.east);
    EXPECT_EQ(s.south, kTile.south);
    EXPECT_FALSE(s.built);
    EXPECT_FALSE(s.mesh);
    EXPECT_EQ(s.surface_index_length, -1);
    EXPECT_GE(s.outer_radius, uint32_t(kR + 100) - 1);
    EXPECT_LE(s.inner_radius, uint32_t(kR));
    EXPECT_EQ(s.max_elevation, 0);
    EXPECT_EQ(s.min_elevation, 0);
    for (const latlon &p : {latlon(0.5, 2.0), latlon(-1, 3), latlon(NAN, 0)})
        EXPECT_EQ(s.ground_height(p, 7), 0.0);
    for (int r : {-1, 0, 5, 100000})
        EXPECT_EQ(s.grid_height(r, r), 0.0);
}

TEST_F(RoadSurface, BuildDrapesTheLinksInsideTheTile)
{
    // No link in the range: an empty buffer, still built.
    auto empty = build({road_tile(true)});
    ASSERT_TRUE(empty->mesh);
    EXPECT_EQ(empty->mesh->vertex_count(), 0u);
    EXPECT_EQ(empty->mesh->word_count(), 0u);
    EXPECT_FALSE(empty->layer) << "no layer table: no road layer";

    auto tile = road_tile(false);
    auto s = build({tile});
    const auto &b = *s->mesh;
    EXPECT_EQ(b.hook, &surface_drm::style_hook);
    EXPECT_EQ(b.callback_value, reinterpret_cast<uint64_t>(s.get()));
    // Groups: line strips tagged with the crossing link and the inside link, none with the link
    // outside.
    const uint32_t *w = reinterpret_cast<const uint32_t *>(b.index_store.data());
    const uint64_t crossing = reinterpret_cast<uint64_t>(tile->link_data(0).data());
    const uint64_t inside = reinterpret_cast<uint64_t>(tile->link_data(2).data());
    int crossing_groups = 0, inside_groups = 0;
    for (uint32_t at = 0; at < b.word_count();)
    {
        EXPECT_EQ(w[at], 1u) << "line strip";
        uint64_t tag;
        std::memcpy(&tag, w + at + 2, 8);
        crossing_groups += tag == crossing;
        inside_groups += tag == inside;
        EXPECT_TRUE(tag == crossing || tag == inside);
        at += 4 + w[at + 1];
    }
    EXPECT_EQ(crossing_groups, 1);
    EXPECT_EQ(inside_groups, 1);
    // Every vertex inside the tile, on the ground plus (east - west) x 30000 / pi.
    const double offset = (kTile.east - kTile.west) * 30000.0 / kPi;
    const auto *v = reinterpret_cast<const detail::vertex_f *>(b.vertex_store.data());
    ASSERT_GT(b.vertex_count(), 4u);
    for (uint32_t i = 0; i < b.vertex_count(); ++i)
    {
        const point_3<double> p{b.origin.x + v[i].position[0], b.origin.y + v[i].position[1],
                                b.origin.z + v[i].position[2]};
        latlonalt g;
        g2bl(p, g);
        EXPECT_NEAR(std::hypot(p.x, p.y, p.z), kR + kGround + offset, 0.05) << i;
        EXPECT_TRUE(latlon_range(kTile.south - 1e-9, kTile.west - 1e-9, kTile.north + 1e-9, kTile.east + 1e-9)
                        .contains_close(g))
            << i;
    }
}

TEST_F(RoadSurface, StyleHookRules)
{
    auto tile = road_tile(false);
    auto s = build({tile});
    const uint64_t crossing = reinterpret_cast<uint64_t>(tile->link_data(0).data()); // style 0x405 -> 5
    const uint64_t every_scale = reinterpret_cast<uint64_t>(tile->link_data(2).data());
    detail::group_hook_record r{};

    // Without a road layer: every link opaque red with the buffer's own state; no style code.
    ASSERT_TRUE(hook(*s, crossing, r));
    EXPECT_EQ(r.material, &surface_drm::default_material());
    EXPECT_EQ(r.state, nullptr);
    EXPECT_EQ(r.material->mask, detail::kMaterialColor);
    EXPECT_EQ(r.material->color[0], 1.0f);
    EXPECT_EQ(r.material->color[1], 0.0f);
    EXPECT_EQ(r.material->color[3], 1.0f);
    EXPECT_FALSE(hook(*s, 6, r));
    // A tag whose low 32 bits are 5 is a record, not a style code.
    EXPECT_TRUE(hook(*s, 0x100000005ull, r));
    EXPECT_EQ(r.material, &surface_drm::default_material());

    s->layer = intrusive_ptr<gllayer_impl>(new gllayer_impl(road_layer()), true);
    const detail::style_record &five = s->layer->styles()[5];
    const detail::style_record &six = s->layer->styles()[6];
    struct hook_case
    {
        uint64_t tag;
        double scale;
        bool drawn;
        const detail::style_record *style;
    };
    const hook_case table[] = {
        {crossing, 1500, true, &five}, // low ten bits of 0x405
        {crossing, 1000, true, &five}, // both ends inclusive
        {crossing, 2000, true, &five},
        {crossing, 2500, false, nullptr},
        {crossing, 500, false, nullptr},
        {every_scale, 1e9, true, &five}, // bit 0x08000000: every scale
        {every_scale, 0, true, &five},
        {5, 1e9, true, &five}, // style codes 5 to 8 without further tests
        {6, 0, true, &six},
        {3, 1500, false, nullptr}, // a code outside 5 to 8
        {15, 1500, false, nullptr},
    };
    for (const hook_case &c : table)
    {
        s->draw_scale = c.scale;
        r = {};
        EXPECT_EQ(hook(*s, c.tag, r), c.drawn) << c.tag << " at " << c.scale;
        if (c.style != nullptr)
        {
            EXPECT_EQ(r.material, c.style->line_material.get());
            EXPECT_EQ(r.state, c.style->line_state.get());
        }
    }
    // A style without its plain bit draws nothing, even with the every-scale bit.
    ASSERT_EQ(six.flags & 1u, 0u);
    EXPECT_FALSE(hook(*s, reinterpret_cast<uint64_t>(tile->link_data(3).data()), r));
}

TEST_F(RoadSurface, WithoutARoadLayerTheStripsDrawRed)
{
    auto s = build({road_tile(false)});
    const latlon c((kTile.south + kTile.north) / 2, (kTile.west + kTile.east) / 2);
    detail::camera_state &cam = look_down(c, 600);
    clear();
    s->mesh->draw(*context(cam));
    const scene_test::image img = read();
    save(img);
    // The crossing link runs across the tile's width: a run of red pixels of about 60 columns.
    const int red = img.count({255, 0, 0, 255}, 2);
    EXPECT_GT(red, 60);
    EXPECT_EQ(img.count({255, 0, 0, 255}, 2) + img.count({0, 0, 0, 255}, 2), 160 * 120)
        << "only red on black";
}
} // namespace

} // namespace road_surface_tests
