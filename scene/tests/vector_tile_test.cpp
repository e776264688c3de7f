// The vector tile: builds from tiles written here in the kernel's record layout (and loaded, so
// checked, by the kernel), over flat and sloping DEM tiles: line strips and their visibility runs,
// area fills and outlines, extruded buildings, name and symbol records with their data checks,
// rebuild_object, the style callbacks and the name layout.
#include "counting_handler.h"
#include "terrain_view.h"
#include "tile_writers.h"
#include "vector_objects.h"

#include "shapes/draping_passes.h"

#include <orva/geodata/layer.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/vector_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/texture.h>
#include <orva/scene/tile_loader.h>
#include <orva/scene/vector_tile.h>
#include <orva/scene/view_resources.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace vector_tile_tests
{
using namespace ORVA;
using namespace terrain_test;
using namespace scene_test;
using namespace tile_writers;

namespace
{
constexpr double kGround = 40.0;

struct group
{
    uint32_t mode;
    uint64_t tag;
    std::vector<uint32_t> indices;
};

std::vector<group> groups_of(const detail::base_primitive_buffer_impl &b)
{
    std::vector<group> out;
    const uint32_t *w = reinterpret_cast<const uint32_t *>(b.index_store.data());
    for (uint32_t at = 0; at < b.word_count();)
    {
        group g{w[at], 0, {}};
        std::memcpy(&g.tag, w + at + 2, 8);
        g.indices.assign(w + at + 4, w + at + 4 + w[at + 1]);
        out.push_back(std::move(g));
        at += 4 + w[at + 1];
    }
    return out;
}

point_3<double> absolute(const detail::base_primitive_buffer_impl &b, const float *position)
{
    return {b.origin.x + position[0], b.origin.y + position[1], b.origin.z + position[2]};
}

class VectorTile : public terrain_view
{
protected:
    // The tile's rectangle at a level, and a DEM over it: flat at kGround, or rising eastwards.
    static latlon_range rect(uint32_t level = kLevel)
    {
        const uint32_t shift = level >= kLevel ? level - kLevel : 0;
        return tile_rectangle(level, kX << shift, kY << shift);
    }
    intrusive_ptr<surface_elevation> ground(bool sloping, uint32_t level = kLevel)
    {
        const uint32_t shift = level - kLevel;
        return make_surface(make_dem(rect(level), 9, 9,
                                     [sloping](int, int c) { return sloping ? kGround + 10.0 * c : kGround; },
                                     datum_id(level, kX << shift, kY << shift)),
                            0);
    }
    intrusive_ptr<vector_tile> build(const std::vector<object_spec> &objects, bool sloping = false,
                                     uint8_t variant = 1, uint32_t level = kLevel, bool with_layer = true)
    {
        intrusive_ptr<vector_tile> t(new vector_tile(write_tile(rect(), objects), ground(sloping, level), variant),
                                     true);
        const intrusive_ptr<gllayer_impl> layer = with_layer ? make_layer() : nullptr;
        std::thread([&] { t->build_with_layer(view->resources, layer); }).join();
        EXPECT_TRUE(t->built);
        return t;
    }
    // A point at fractions of the tile.
    static latlon at(double north, double east, const latlon_range &r = rect())
    {
        return latlon(r.south + north * (r.north - r.south), r.west + east * (r.east - r.west));
    }
    static double offset() { return (rect().east - rect().west) * 30000.0 / kPi; }
    // Every vertex of the line buffer lies at the terrain height under it plus the offset.
    static void expect_draped(const vector_tile &t, double extra)
    {
        const auto &b = *t.lines;
        const auto *v = reinterpret_cast<const detail::vertex_f *>(b.vertex_store.data());
        ASSERT_GT(b.vertex_count(), 0u);
        for (uint32_t i = 0; i < b.vertex_count(); ++i)
        {
            const point_3<double> p = absolute(b, v[i].position);
            latlonalt g;
            g2bl(p, g);
            const latlon q(g.latitude, g.longitude);
            EXPECT_NEAR(std::hypot(p.x, p.y, p.z), kR + interpolate_dem_height(&t.surface->dem, &q, extra), 0.05)
                << i;
        }
    }
};

TEST_F(VectorTile, WithoutALayerTheTileIsBuiltEmpty)
{
    object_spec line;
    line.data = points({at(0.5, 0.1), at(0.5, 0.9)});
    line.bounds = bounds_of({at(0.5, 0.1), at(0.5, 0.9)});
    auto t = build({line}, false, 1, kLevel, false);
    EXPECT_FALSE(t->lines);
    EXPECT_FALSE(t->buildings);
    EXPECT_FALSE(t->layer);
    // No layer table in the resources: the same through the lookup.
    intrusive_ptr<vector_tile> u(new vector_tile(write_tile(rect(), {line}), ground(false), 1), true);
    u->build(view->resources);
    EXPECT_TRUE(u->built);
    EXPECT_FALSE(u->lines);
}

TEST_F(VectorTile, LinesAreDrapedAndSplitIntoVisibleRuns)
{
    const std::vector<latlon> crossing = {at(0.5, -0.5), at(0.6, 0.5), at(0.5, 1.5)};
    const std::vector<latlon> square = {at(0.2, 0.2), at(0.2, 0.4), at(0.4, 0.4), at(0.4, 0.2)};
    object_spec open;
    open.data = points(crossing);
    open.bounds = bounds_of(crossing);
    // A closed line with segments 0, 2 and the closing one visible: runs p0-p1, p2-p3, p3-p0.
    object_spec closed = open;
    closed.type = 2;
    closed.kind = vobj_header::kind_point_flags;
    closed.data = points(square, {1, 0, 1, 1});
    closed.bounds = bounds_of(square);
    // The same ring without flags: one closed strip.
    object_spec ring = closed;
    ring.kind = 0;
    ring.data = points(square);
    // Styled "no line", and of no variant: nothing.
    object_spec none = open;
    none.id.layer = 2;
    object_spec other = open;
    other.id.layer = 3;
    object_spec beyond = open;
    beyond.id.layer = 100000;

    for (bool sloping : {false, true})
    {
        auto t = build({open, closed, ring, none, other, beyond}, sloping);
        ASSERT_TRUE(t->lines);
        EXPECT_EQ(t->lines->hook, &vector_tile::line_style);
        EXPECT_EQ(t->lines->callback_value, reinterpret_cast<uint64_t>(t.get()));
        EXPECT_EQ(t->lines->state.get(), &view->resources.state_16);
        const vobj_header *h = t->data->begin();
        const uint64_t first = t->offset_of(*h), second = t->offset_of(*h->next()),
                       third = t->offset_of(*h->next()->next());
        EXPECT_EQ(t->object_at(first), h);
        EXPECT_EQ(first, vector_file_header::size - kObjectOffsetBias);
        std::map<uint64_t, std::vector<size_t>> strips; // tag -> vertex counts
        for (const group &g : groups_of(*t->lines))
        {
            EXPECT_EQ(g.mode, uint32_t(detail::mode_line_strip));
            strips[g.tag].push_back(g.indices.size());
        }
        EXPECT_EQ(strips.size(), 3u) << "the unstyled objects add nothing";
        EXPECT_EQ(strips[first].size(), 1u) << "one piece inside the tile";
        EXPECT_EQ(strips[second].size(), 3u) << "two runs and the closing segment";
        EXPECT_EQ(strips[third].size(), 2u) << "a closed ring: the strip and its closing segment";
        expect_draped(*t, offset());
    }
}

TEST_F(VectorTile, AreasFillTheOuterRingTaggedWithBit31)
{
    const std::vector<latlon> square = {at(0.2, 0.2), at(0.2, 0.6), at(0.6, 0.6), at(0.6, 0.2)};
    object_spec area;
    area.type = 3;
    area.data = points(square);
    area.bounds = bounds_of(square);
    // A building footprint drawn flat in the plain variant: height and floors, then the ring.
    object_spec footprint = area;
    footprint.type = 4;
    footprint.data = std::string(4, '\0') + points(square);
    // Five after a 16-byte prefix, without fill and outline.
    object_spec coded = area;
    coded.type = 5;
    coded.id.layer = 2;
    coded.data = std::string(16, '\0') + points(square);
    // A bow-tie that ear clipping cannot cut.
    const std::vector<latlon> bowtie = {at(0.2, 0.2), at(0.6, 0.6), at(0.6, 0.2), at(0.2, 0.6)};
    object_spec crossed = area;
    crossed.data = points(bowtie);

    auto t = build({area, footprint, coded, crossed}, true);
    const vobj_header *h = t->data->begin();
    const uint64_t tags[4] = {t->offset_of(*h), t->offset_of(*h->next()), t->offset_of(*h->next()->next()),
                              t->offset_of(*h->next()->next()->next())};
    std::map<uint64_t, int> fills, outlines;
    const auto *v = reinterpret_cast<const detail::vertex_f *>(t->lines->vertex_store.data());
    for (const group &g : groups_of(*t->lines))
    {
        if (g.mode == detail::mode_triangles)
        {
            ASSERT_TRUE(g.tag & vector_tile::kFillTag);
            ++fills[g.tag & ~vector_tile::kFillTag];
            // The fill lies at 0.9 of the offset over the terrain.
            for (uint32_t i : g.indices)
            {
                const point_3<double> p = absolute(*t->lines, v[i].position);
                latlonalt q;
                g2bl(p, q);
                const latlon ll(q.latitude, q.longitude);
                EXPECT_NEAR(std::hypot(p.x, p.y, p.z), kR + interpolate_dem_height(&t->surface->dem, &ll, 0.9 * offset()),
                            0.05);
            }
        }
        else
            ++outlines[g.tag];
    }
    EXPECT_EQ(fills[tags[0]], 1);
    EXPECT_EQ(fills[tags[1]], 1);
    EXPECT_EQ(fills.count(tags[2]), 0u);
    EXPECT_EQ(fills.count(tags[3]), 0u) << "a ring that cannot be triangulated adds no fill";
    // Outlines are closed rings: a strip and its closing segment.
    EXPECT_EQ(outlines[tags[0]], 2);
    EXPECT_EQ(outlines[tags[1]], 2);
    EXPECT_EQ(outlines.count(tags[2]), 0u);
    EXPECT_EQ(outlines[tags[3]], 2);
}

TEST_F(VectorTile, BuildingsByLevelAndHeight)
{
    view->resources.options.building_level_a = 14;
    view->resources.options.building_level_b = 16;
    view->resources.options.min_building_height = 20;
    // Footprints of 25 m, of 0 m with 4 floors (12 m), of 0 m and 0 floors (3 m), in the
    // north-west corner, which the DEM tiles of levels 15 and 17 cover.
    const std::vector<latlon> square = {at(0.9, 0.02), at(0.9, 0.08), at(0.95, 0.08), at(0.95, 0.02)};
    const std::vector<object_spec> objects = {footprint(25, 0, square), footprint(0, 4, square),
                                              footprint(0, 0, square)};
    struct row
    {
        uint32_t level;
        size_t buildings;
    };
    for (const row &r : {row{14, 0}, row{15, 1}, row{17, 3}})
    {
        auto t = build(objects, false, 2, r.level);
        ASSERT_TRUE(t->buildings);
        std::set<uint64_t> tags;
        for (const group &g : groups_of(*t->buildings))
            tags.insert(g.tag);
        EXPECT_EQ(tags.size(), r.buildings) << "level " << r.level;
        EXPECT_EQ(t->lines->word_count(), 0u) << "buildings are not drawn flat in the extruded variant";
    }

    // Heights: the roof of each lies at the ground plus its height.
    auto t = build(objects, false, 2, 17);
    const auto *v = reinterpret_cast<const detail::vertex_ntf *>(t->buildings->vertex_store.data());
    const double heights[3] = {25, 12, 3};
    int object = 0;
    for (const group &g : groups_of(*t->buildings))
    {
        if (g.mode != detail::mode_triangles)
            continue;
        for (uint32_t i : g.indices)
        {
            const point_3<double> p = absolute(*t->buildings, v[i].position);
            const double r = std::hypot(p.x, p.y, p.z);
            EXPECT_NEAR(r, kR + kGround + heights[object], 0.05);
            // The roof's normal is the local vertical.
            EXPECT_NEAR(v[i].normal[0] * p.x / r + v[i].normal[1] * p.y / r + v[i].normal[2] * p.z / r, 1.0, 1e-5);
        }
        ++object;
    }
    EXPECT_EQ(object, 3);
}

TEST_F(VectorTile, WallsOnlyAlongTheFootprintsOwnEdges)
{
    view->resources.options.building_level_a = 0;
    view->resources.options.building_level_b = 0;
    // A footprint over the tile's east edge: of its four edges two are cut, one lies outside; the
    // cut adds an edge along the border, which gets no wall.
    const std::vector<latlon> square = {at(0.2, 0.8), at(0.2, 1.2), at(0.4, 1.2), at(0.4, 0.8)};
    auto t = build({footprint(10, 0, square)}, false, 2);
    const auto *v = reinterpret_cast<const detail::vertex_ntf *>(t->buildings->vertex_store.data());
    size_t quads = 0;
    for (const group &g : groups_of(*t->buildings))
    {
        if (g.mode != detail::mode_quads)
            continue;
        ASSERT_EQ(g.indices.size() % 4, 0u);
        quads += g.indices.size() / 4;
        for (size_t q = 0; q < g.indices.size(); q += 4)
        {
            const detail::vertex_ntf &a = v[g.indices[q]], &b = v[g.indices[q + 2]];
            // Not a wall along the border: the edge's ends differ in longitude or not both at east.
            EXPECT_FALSE(std::abs(a.texcoord[0] - 1) < 1e-6 && std::abs(b.texcoord[0] - 1) < 1e-6);
            // Top, bottom, bottom, top: 10 m apart.
            const point_3<double> top = absolute(*t->buildings, v[g.indices[q]].position),
                                  bottom = absolute(*t->buildings, v[g.indices[q + 1]].position);
            EXPECT_NEAR(std::hypot(top.x, top.y, top.z) - std::hypot(bottom.x, bottom.y, bottom.z), 10, 0.05);
            // The normal is horizontal (perpendicular to the local vertical).
            const double rr = std::hypot(top.x, top.y, top.z);
            EXPECT_NEAR(a.normal[0] * top.x / rr + a.normal[1] * top.y / rr + a.normal[2] * top.z / rr, 0, 1e-3);
        }
    }
    EXPECT_EQ(quads, 3u) << "west edge and the two cut edges along south and north";
}

TEST_F(VectorTile, NameAndSymbolRecordsWithCheckedData)
{
    const latlon p = at(0.3, 0.3);
    auto name = [&](uint16_t type, uint16_t length, uint8_t size, uint16_t mark, size_t text_bytes)
    {
        object_spec o;
        o.type = type;
        o.bounds = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
        o.data.assign(type == 8 ? 10 : 8, '\0');
        std::memcpy(o.data.data(), &length, 2);
        o.data[3] = char(size);
        o.data[7] = 0x0A;
        if (type == 8)
            std::memcpy(o.data.data() + 8, &mark, 2);
        o.data += std::string(text_bytes, 'a');
        return o;
    };
    auto symbol = [&](size_t bytes)
    {
        object_spec o;
        o.type = 7;
        o.bounds = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
        o.data.assign(bytes, '\3');
        return o;
    };
    const std::vector<object_spec> objects = {
        name(6, 3, 0, 0, 6),   // a name
        name(8, 3, 9, 10, 6),  // a name with the last mark kind and size index
        name(8, 3, 0, 11, 6),  // mark kind 11: skipped
        name(8, 3, 10, 0, 6),  // size index 10: skipped
        name(8, 4, 0, 0, 6),   // text beyond the record: skipped
        symbol(4), symbol(3)}; // a symbol number, and one beyond the record
    for (bool sloping : {false, true})
    {
        auto t = build(objects, sloping);
        ASSERT_EQ(t->names.size(), 2u);
        ASSERT_EQ(t->symbols.size(), 1u);
        const vobj_header *h = t->data->begin();
        EXPECT_EQ(t->names[0].object_offset, t->offset_of(*h));
        EXPECT_EQ(t->names[1].object_offset, t->offset_of(*h->next()));
        const double height = interpolate_dem_height(&t->surface->dem, &p, offset());
        for (const point_3<double> &q : {t->names[0].position, t->symbols[0].position})
        {
            EXPECT_NEAR(std::hypot(q.x, q.y, q.z), kR + height, 1e-6);
            latlonalt g;
            g2bl(q, g);
            EXPECT_NEAR(g.latitude, p.latitude, 1e-12);
            EXPECT_NEAR(g.longitude, p.longitude, 1e-12);
        }
        EXPECT_EQ(t->names[0].height, height);
        EXPECT_FALSE(t->names[0].font);
    }
    // The readers by themselves.
    auto t = build(objects);
    const vobj_header *h = t->data->begin();
    const auto first = detail::read_name_data(*h);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length, 3u);
    EXPECT_EQ(first->alignment, 0x0A);
    EXPECT_EQ(first->text, h->data() + 8);
    const auto second = detail::read_name_data(*h->next());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mark_kind, 10u);
    EXPECT_EQ(second->size_index, 9u);
    EXPECT_EQ(second->text, h->next()->data() + 10);
    const vobj_header *s = h;
    for (int i = 0; i < 5; ++i)
        s = s->next();
    EXPECT_EQ(detail::read_symbol_number(*s), std::optional<uint16_t>(0x0303));
    EXPECT_FALSE(detail::read_symbol_number(*s->next()));
    EXPECT_FALSE(detail::read_symbol_number(*h));
}

TEST_F(VectorTile, RebuildAddsTheMatchingObject)
{
    object_spec line;
    line.data = points({at(0.5, 0.1), at(0.5, 0.9)});
    line.bounds = bounds_of({at(0.5, 0.1), at(0.5, 0.9)});
    line.id = {7, 8, 1, 9};
    auto t = build({line});
    const size_t words = t->lines->word_count(), vertices = t->lines->vertex_count();
    ASSERT_GT(words, 0u);
    t->rebuild_object({7, 8, 1, 10}, view->resources);
    EXPECT_EQ(t->lines->word_count(), words) << "no match: nothing";
    t->rebuild_object({7, 8, 1, 9}, view->resources);
    EXPECT_EQ(t->lines->word_count(), 2 * words);
    EXPECT_EQ(t->lines->vertex_count(), 2 * vertices);
}

TEST_F(VectorTile, LineStyleOwnLineAndStyleMaterials)
{
    const std::vector<latlon> square = {at(0.2, 0.2), at(0.2, 0.6), at(0.6, 0.6), at(0.6, 0.2)};
    object_spec own;
    own.type = 3;
    own.flags = vobj_header::flag_line_style | vobj_header::flag_fill_style;
    own.line = {3, 2, {10, 20, 30, 200}};
    own.fill = {0, 0, {40, 50, 60, 255}};
    own.data = points(square);
    own.bounds = bounds_of(square);
    object_spec plain = own;
    plain.flags = 0;
    object_spec ranged = plain;
    ranged.id.layer = 4;
    auto t = build({own, plain, ranged});
    const vobj_header *h = t->data->begin();
    auto c = std::make_unique<detail::draw_context>(&view->resources, t->lines->origin, false);
    auto hook = [&](uint64_t tag, detail::group_hook_record &r)
    {
        r = {reinterpret_cast<uint64_t>(t.get()), tag, nullptr, nullptr, c.get()};
        c->applied_material = 77;
        c->applied_state = 78;
        return vector_tile::line_style(r);
    };
    detail::group_hook_record r{};
    // The object's own line: record 49 with stipple 0xEB5A, factor and width 2; record 47 colour.
    ASSERT_TRUE(hook(t->offset_of(*h), r));
    EXPECT_EQ(r.state, &view->resources.state_49);
    EXPECT_EQ(r.material, &view->resources.material_47);
    EXPECT_EQ(view->resources.state_49.line_stipple_pattern, 0xEB5A);
    EXPECT_EQ(view->resources.state_49.line_stipple_factor, 2);
    EXPECT_EQ(view->resources.state_49.line_width, 2.0f);
    EXPECT_EQ(view->resources.state_49.mask & 0x30u, 0x30u);
    EXPECT_NEAR(view->resources.material_47.color[3], 200 / 255.0, 1e-6);
    EXPECT_EQ(c->applied_material, 0u);
    EXPECT_EQ(c->applied_state, 0u);
    // The own fill goes through the surface colour records.
    ASSERT_TRUE(hook(t->offset_of(*h) | vector_tile::kFillTag, r));
    EXPECT_EQ(r.material, &view->resources.material_47);
    EXPECT_EQ(r.state, &view->resources.state_50);
    EXPECT_EQ(c->applied_material, 0u);

    // The style's records, the faded material taking the style colour.
    const detail::style_record &style = t->layer->styles()[1];
    ASSERT_TRUE(hook(t->offset_of(*h->next()), r));
    EXPECT_EQ(r.material, style.faded_line_material.get());
    EXPECT_EQ(r.state, style.line_state.get());
    EXPECT_EQ(c->applied_material, 77u);
    ASSERT_TRUE(hook(t->offset_of(*h->next()) | vector_tile::kFillTag, r));
    EXPECT_EQ(r.material, style.faded_fill_material.get());
    EXPECT_EQ(r.state, style.fill_state.get());

    // Display range [1000, 2000], both ends inclusive; the fade there follows the style table.
    const uint64_t ranged_tag = t->offset_of(*h->next()->next());
    for (double d : {999.0, 2001.0})
    {
        t->detail = d;
        EXPECT_FALSE(hook(ranged_tag, r)) << d;
    }
    t->detail = 1500;
    ASSERT_TRUE(hook(ranged_tag, r));
    const detail::style_record &ranged_style = t->layer->styles()[4];
    EXPECT_NEAR(ranged_style.faded_line_material->color[3],
                ranged_style.line_material->color[3] * ranged_style.scale.fade(1500, 1), 1e-6);

    // A hidden object is not drawn.
    t->detail = 0;
    t->data->begin()->set_flags(vector_tile::kHidden);
    EXPECT_FALSE(hook(t->offset_of(*h), r));
}

TEST_F(VectorTile, AreaStyleUsesTheColourMap)
{
    view->resources.options.building_level_a = 0;
    const std::vector<latlon> square = {at(0.2, 0.2), at(0.2, 0.4), at(0.4, 0.4), at(0.4, 0.2)};
    auto t = build({footprint(30, 0, square)}, false, 2);
    const vobj_header *h = t->data->begin();
    auto c = std::make_unique<detail::draw_context>(&view->resources, t->buildings->origin, false);
    detail::group_hook_record r{reinterpret_cast<uint64_t>(t.get()), t->offset_of(*h), nullptr, nullptr, c.get()};
    c->applied_material = 5;
    ASSERT_TRUE(vector_tile::area_style(r));
    EXPECT_EQ(r.material, nullptr) << "no colour: the buffer's own material";
    EXPECT_EQ(c->applied_material, 5u);
    t->object_colors[h] = {255, 0, 51, 255};
    ASSERT_TRUE(vector_tile::area_style(r));
    EXPECT_EQ(r.material, &view->resources.material_48);
    EXPECT_EQ(view->resources.material_48.diffuse_front[2], 0.2f);
    EXPECT_EQ(view->resources.material_48.ambient_back[0], 1.0f);
    EXPECT_EQ(view->resources.material_48.mask & 0x1Eu, 0x1Eu);
    EXPECT_EQ(c->applied_material, 0u);
    t->variant = 1;
    EXPECT_TRUE(vector_tile::area_style(r)) << "style 1 has the plain variant too";
    t->data->begin()->set_flags(vector_tile::kHidden);
    EXPECT_FALSE(vector_tile::area_style(r));
}

TEST_F(VectorTile, HitTestByLineDistanceAndAreaInside)
{
    const std::vector<latlon> line = {at(0.5, 0.1), at(0.5, 0.9)};
    object_spec road;
    road.data = points(line);
    road.bounds = bounds_of(line);
    road.id = {1, 1, 1, 1};
    const std::vector<latlon> square = {at(0.1, 0.1), at(0.1, 0.3), at(0.3, 0.3), at(0.3, 0.1)};
    object_spec filled;
    filled.type = 3;
    filled.data = points(square);
    filled.bounds = bounds_of(square);
    filled.id = {1, 1, 1, 2};
    // The same ring unfilled (row 2: no fill, no line) at the east: hit by its outline only.
    const std::vector<latlon> east = {at(0.1, 0.6), at(0.1, 0.8), at(0.3, 0.8), at(0.3, 0.6)};
    object_spec hollow = filled;
    hollow.data = points(east);
    hollow.bounds = bounds_of(east);
    hollow.id = {1, 1, 2, 3};
    auto t = build({road, filled, hollow});
    const double span = rect().north - rect().south, tolerance = span / 50;
    std::vector<detail::vector_feature_entry> entries;
    auto hits = [&](const latlon &p)
    {
        entries.clear();
        detail::vector_feature_query q;
        q.position = p;
        q.radius = tolerance;
        q.entries = &entries;
        t->hittest(q);
        std::vector<uint32_t> serials;
        for (const auto &e : entries)
            serials.push_back(e.id.serial);
        return serials;
    };
    EXPECT_EQ(hits(at(0.5 + 0.01, 0.5)), std::vector<uint32_t>{1}) << "within the tolerance of the line";
    EXPECT_NEAR(entries[0].distance, 0.01 * span, 1e-12);
    EXPECT_EQ(entries[0].type, 1u);
    EXPECT_TRUE(hits(at(0.5 + 0.03, 0.5)).empty()) << "beyond the tolerance";
    EXPECT_EQ(hits(at(0.2, 0.2)), std::vector<uint32_t>{2}) << "inside the filled area";
    EXPECT_EQ(entries[0].distance, -1);
    EXPECT_TRUE(hits(at(0.2, 0.7)).empty()) << "inside an unfilled area, far from its outline";
    EXPECT_EQ(hits(at(0.2, 0.6 + 0.01)), std::vector<uint32_t>{3}) << "near the unfilled area's outline";
    // Another filter, and a second test of the same object adds nothing.
    hits(at(0.2, 0.2));
    detail::vector_feature_query again;
    again.position = at(0.2, 0.2);
    again.radius = tolerance;
    again.entries = &entries;
    t->hittest(again);
    EXPECT_EQ(entries.size(), 1u);
    again.layer_filter = 5;
    entries.clear();
    t->hittest(again);
    EXPECT_TRUE(entries.empty());
}

namespace
{
// A sheet of one value everywhere.
struct constant_sheet : mesh_sheet_data
{
    explicit constant_sheet(float v) : level(v) {}
    float value(uint32_t, uint32_t, const latlon *) override { return level; }
    void reserved_2() override {}
    void reserved_3() override {}
    void reserved_4() override {}
    void reserved_5() override {}
    bool is_empty() override { return false; }
    uint32_t columns() override { return 4; }
    uint32_t rows() override { return 4; }
    float level;
};
} // namespace

TEST_F(VectorTile, UpdateTileColoursBuildingsByMeanDepth)
{
    view->resources.options.building_level_a = 0;
    view->resources.options.flags |= 0x2000u;
    const uint32_t colours[5] = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555};
    std::copy(colours, colours + 5, view->resources.depth_class_colors);
    const std::vector<latlon> square = {at(0.2, 0.2), at(0.2, 0.4), at(0.4, 0.4), at(0.4, 0.2)};
    auto t = build({footprint(30, 0, square)}, false, 2);
    const vobj_header *h = t->data->begin();
    view_pane &p = pane();
    p.binding = intrusive_ptr<mesh_sheet_handler>(new scene_test::counting_handler, true);

    struct row
    {
        float value;
        int colour; // class, 0 none
    };
    for (const row &r : {row{0.5f, 1}, row{0.500001f, 2}, row{1.0f, 2}, row{2.0f, 3}, row{5.0f, 4}, row{5.5f, 5},
                         row{0.0f, 0}, row{-1.0f, 0}})
    {
        ++p.binding_revision;
        constant_sheet sheet(r.value);
        detail::draped_shape_tiles::update_tile(*t, p, view->resources, &sheet);
        if (r.colour == 0)
            EXPECT_TRUE(t->object_colors.empty()) << r.value;
        else
        {
            ASSERT_EQ(t->object_colors.count(h), 1u) << r.value;
            EXPECT_EQ(t->object_colors[h].r, uint8_t(0x11 * r.colour)) << r.value;
        }
    }
    for (double mean : {0.5, 1.0, 2.0, 5.0})
        EXPECT_EQ(detail::depth_class(std::nextafter(mean, 10.0)), detail::depth_class(mean) + 1) << mean;

    // Colours stay while the revision stays; switching the option off clears them; on again they
    // come back only with a new revision.
    constant_sheet sheet(1.5f);
    ++p.binding_revision;
    detail::draped_shape_tiles::update_tile(*t, p, view->resources, &sheet);
    ASSERT_EQ(t->object_colors.size(), 1u);
    view->resources.options.flags &= ~0x2000u;
    detail::draped_shape_tiles::update_tile(*t, p, view->resources, &sheet);
    EXPECT_TRUE(t->object_colors.empty());
    view->resources.options.flags |= 0x2000u;
    detail::draped_shape_tiles::update_tile(*t, p, view->resources, &sheet);
    EXPECT_TRUE(t->object_colors.empty()) << "same revision";
    ++p.binding_revision;
    detail::draped_shape_tiles::update_tile(*t, p, view->resources, &sheet);
    EXPECT_EQ(t->object_colors.size(), 1u);
    // No sheet: cleared, nothing coloured.
    ++p.binding_revision;
    detail::draped_shape_tiles::update_tile(*t, p, view->resources, nullptr);
    EXPECT_TRUE(t->object_colors.empty());
    p.binding = nullptr;
}

namespace
{
// A name object "Abc" at a point: type 6 (text) or 8 (text and mark), a font size index and an
// alignment byte.
object_spec name_object(const latlon &p, uint16_t type, uint8_t size, uint8_t alignment)
{
    object_spec o;
    o.type = type;
    o.bounds = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
    o.data.assign(type == 8 ? 10 : 8, '\0');
    const uint16_t length = 3;
    std::memcpy(o.data.data(), &length, 2);
    o.data[3] = char(size);
    o.data[7] = char(alignment);
    for (char16_t ch : std::u16string(u"Abc"))
        append(o.data, ch);
    return o;
}
} // namespace

TEST_F(VectorTile, NamesDrawInTheirLaidOutBox)
{
    const latlon p = at(0.5, 0.5);
    auto name = [&](uint16_t type, uint8_t size, uint8_t alignment) { return name_object(p, type, size, alignment); };
    object_spec symbol;
    symbol.type = 7;
    symbol.bounds = latlon_range(p.latitude, p.longitude, p.latitude, p.longitude);
    symbol.data.assign(4, '\0');
    auto t = build({name(6, 2, 0x0A), name(8, 3, 0x0A), name(8, 4, 0), symbol});
    ASSERT_EQ(t->names.size(), 3u);
    ASSERT_EQ(t->symbols.size(), 1u);
    ASSERT_TRUE(view->resources.fonts[2].horizontal.sets[0]) << "the view's fonts are loaded";
    detail::camera_state &s = look_down(p, 3000);
    const int dpi = view->resources.current_dpi;

    struct row
    {
        size_t record;
        int32_t mark_size;
    };
    for (const row &r : {row{0, 0}, row{1, 16 * dpi / 96}, row{2, 20 * dpi / 96}})
    {
        clear();
        auto c = context(s);
        vector_name_record &n = t->names[r.record];
        t->draw_objects(n, *c);
        ASSERT_TRUE(n.font) << r.record;
        EXPECT_EQ(n.mark_size, r.mark_size) << r.record;
        const scene_test::image img = read();
        save(img, ("_" + std::to_string(r.record)).c_str());
        // Every lit pixel lies in the text box around the projected anchor, or in the mark's.
        const point_3<double> w = s.world_to_window.transform(n.position);
        const double tx = n.text_offset[0] - 1 + w.x, ty = w.y - n.text_offset[1] - 1;
        const double mx = w.x + n.mark_offset[0], my = w.y - n.mark_offset[1];
        int lit = 0, outside = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
            {
                const uint8_t *px = &img.pixels[(size_t(119 - y) * 160 + x) * 4];
                if (px[0] + px[1] + px[2] == 0)
                    continue;
                ++lit;
                const bool in_text = n.text_bounds[0] + tx - 2 <= x && x <= n.text_bounds[2] + tx + 2 &&
                                     ty - n.text_bounds[3] - 2 <= y && y <= ty - n.text_bounds[1] + 2;
                const bool in_mark = std::abs(x - mx) <= n.mark_size && std::abs(y - my) <= n.mark_size;
                outside += !(in_text || in_mark);
            }
        EXPECT_GT(lit, 10) << r.record;
        EXPECT_EQ(outside, 0) << r.record;
        // The hit test finds the name on its text and not beside it.
        detail::vector_feature_query q;
        q.camera = &s;
        q.pixel_size = 1;
        q.x = int32_t((n.text_bounds[0] + n.text_bounds[2]) / 2 + tx);
        q.y = int32_t(ty - (n.text_bounds[1] + n.text_bounds[3]) / 2);
        EXPECT_EQ(t->hit_name(n, q), t->object_at(n.object_offset)) << r.record;
        q.x = int32_t(n.text_bounds[2] + tx + 3);
        EXPECT_EQ(t->hit_name(n, q), nullptr) << r.record;
    }

    // A symbol number without an image and a hidden name draw nothing.
    clear();
    auto c = context(s);
    t->draw_symbols(t->symbols[0], *c);
    const vobj_header *first = t->data->begin();
    t->data->begin()->set_flags(vector_tile::kHidden);
    t->draw_objects(t->names[0], *c);
    const scene_test::image img = read();
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        ASSERT_EQ(img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2], 0) << i / 4;
    EXPECT_EQ(first->flags(), vector_tile::kHidden);
}

TEST(VectorTileLayout, MarkSizeRowOfAFontSize)
{
    // Font sizes 10, 12, 14, 14, 18, 18, 24, 24, 36, 36 against mark sizes 8, 10, 12, 16, 20, 24.
    const int32_t rows[10] = {1, 2, 3, 3, 4, 4, 5, 5, 5, 5};
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(vector_tile::mark_size_index_of(i), rows[i]) << i;
}

TEST(VectorTileLayout, TextAndMarkOffsets)
{
    // Text bounds left 2, top -12, right 42, bottom 3; mark size 16 (h 8).
    struct row
    {
        uint8_t alignment;
        int32_t mark;
        int32_t text_x, text_y, mark_x, mark_y;
    };
    const row rows[] = {
        {0x00, 0, -22, 4, 0, 0},      // centred, no mark
        {0x0A, 0, -2, -3, 0, 0},      // start, bottom
        {0x14, 0, -42, 12, 0, 0},     // end, top
        {0x0A, 16, 14, -3, -2, 5},    // beside: text right by m, mark at text x
        {0x00, 16, -14, 4, -30, 12},  // beside, centred: text right by h, mark at text x - h
        {0x04, 16, -42, 4, -58, 12},  // beside, end: mark at text x - m
        {0x06, 16, 14, 4, -2, 12},    // 6 as 2
        {0x09, 16, -22, -19, -14, 0}, // vertical, bottom: text up by m, mark y 0
        {0x11, 16, -22, 12, -14, 31}, // vertical, top: mark y = m + bottom + text y
        {0x01, 16, -22, -4, -14, 15}, // vertical, centred: text up by h, mark y = text y + h + bottom
        {0x19, 16, -22, 12, -14, 12}, // 24 as 16, mark y = text y
    };
    for (const row &r : rows)
    {
        vector_name_record n;
        n.text_bounds[0] = 2, n.text_bounds[1] = -12, n.text_bounds[2] = 42, n.text_bounds[3] = 3;
        n.mark_size = r.mark;
        vector_tile::layout_name(n, r.alignment);
        EXPECT_EQ(n.text_offset[0], r.text_x) << int(r.alignment) << " " << r.mark;
        EXPECT_EQ(n.text_offset[1], r.text_y) << int(r.alignment) << " " << r.mark;
        EXPECT_EQ(n.mark_offset[0], r.mark_x) << int(r.alignment) << " " << r.mark;
        EXPECT_EQ(n.mark_offset[1], r.mark_y) << int(r.alignment) << " " << r.mark;
    }
}

TEST(VectorTileHit, SegmentDistanceAndRings)
{
    const latlon a(0, 0), b(0, 2);
    EXPECT_DOUBLE_EQ(detail::segment_distance(latlon(1, 1), a, b), 1.0);
    EXPECT_DOUBLE_EQ(detail::segment_distance(latlon(0, 3), a, b), 1.0);
    EXPECT_DOUBLE_EQ(detail::segment_distance(latlon(-3, -4), a, b), 5.0);
    const latlon ring[] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    EXPECT_TRUE(detail::point_in_ring(latlon(1, 1), ring, 4));
    EXPECT_FALSE(detail::point_in_ring(latlon(5, 1), ring, 4));
    EXPECT_FALSE(detail::point_in_ring(latlon(1, -1), ring, 4));
}
} // namespace

TEST_F(VectorTile, TerrainCallbackDrawsTheNamesOfEveryVectorTile)
{
    // Two vector tiles with one name each, west and east of the centre, and a null entry between.
    auto west = build({name_object(at(0.5, 0.25), 6, 2, 0x0A)});
    auto east = build({name_object(at(0.5, 0.75), 8, 3, 0x0A)});
    ASSERT_EQ(west->names.size(), 1u);
    ASSERT_EQ(east->names.size(), 1u);
    detail::camera_state &s = look_down(at(0.5, 0.5), 300);
    const auto lit_of = [](const scene_test::image &img) {
        int lit = 0;
        for (size_t i = 0; i < img.pixels.size(); i += 4)
            lit += img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2] != 0;
        return lit;
    };

    // What the names draw by themselves...
    clear();
    {
        auto c = context(s);
        west->draw_objects(west->names[0], *c);
        east->draw_objects(east->names[0], *c);
    }
    const scene_test::image direct = read();
    // ... the terrain callback draws for the tile, the tile's texture held and given back.
    terrain_tile tile;
    tile.elevation = west->surface;
    tile.texture = intrusive_ptr<texture_tile>(new texture_tile, true);
    clear();
    {
        auto c = context(s);
        detail::draw_vector_overlays(tile, {west, nullptr, east}, *c);
    }
    const scene_test::image img = read();
    save(img);
    EXPECT_GT(lit_of(img), 20);
    EXPECT_EQ(img.pixels, direct.pixels);
    EXPECT_EQ(tile.texture->get_ref_count(), 1);
}

// The terrain tiles' vector pass: detail and tilt factor per frame, the building roof modulated
// by the tile's texture (the plain material without one), the texture taken away after the draw,
// and the category bit of a tile that draws nothing.
TEST_F(VectorTile, LevelOfDetailPassDrawsBuildingsWithTheTileTexture)
{
    view->resources.options.building_level_a = 14;
    view->resources.options.building_level_b = 16;
    view->resources.options.min_building_height = 0;
    const std::vector<latlon> square = {at(0.9, 0.02), at(0.9, 0.08), at(0.95, 0.08), at(0.95, 0.02)};
    intrusive_ptr<terrain_tile> tile(new terrain_tile);
    tile->vectors.push_back(build({footprint(25, 0, square)}, false, 2, 17));
    vector_tile &v = *tile->vectors[0];
    ASSERT_TRUE(v.buildings);
    const latlon roof = at(0.925, 0.05);
    detail::camera_state &cam = look_down(roof, kGround + 60);
    cam.frame_pose.tilt = 3.141592653589793 / 6;
    uint32_t masks[2] = {0x10, 0};

    auto draw = [&](const char *suffix)
    {
        clear();
        auto c = context(cam);
        c->scale_factor = 2;
        detail::terrain_lod::draw_surfaces(*tile, pane(), *c, masks);
        const scene_test::image img = read();
        save(img, suffix);
        return img.at(80, 60);
    };
    const scene_test::rgba plain = draw("_plain");
    EXPECT_NEAR(v.detail, v.surface->eye_distance(cam) * 2, 1e-9);
    EXPECT_NEAR(v.tilt_factor, 0.5, 1e-12);
    EXPECT_GT(int(plain.r) + plain.g + plain.b, 60) << "the roof in its material";

    // A mid-grey texture halves every channel of the roof.
    image_buffer grey;
    ASSERT_TRUE(grey.create24(size2i{4, 4}));
    std::memset(grey.pixels(), 128, size_t(grey.scanline_bytes()) * 4);
    tile->texture = intrusive_ptr<texture_tile>(new texture_tile);
    tile->texture->texture = detail::create_texture_from_image(grey, {1, 0, 0});
    ASSERT_TRUE(tile->texture->texture);
    const scene_test::rgba textured = draw("");
    EXPECT_NEAR(textured.r, plain.r * 128 / 255.0, 3);
    EXPECT_NEAR(textured.g, plain.g * 128 / 255.0, 3);
    EXPECT_NEAR(textured.b, plain.b * 128 / 255.0, 3);
    EXPECT_FALSE(v.buildings->texture) << "taken away after the draw";
    EXPECT_EQ(masks[0], 0x10u);
    EXPECT_EQ(masks[1], 0u) << "data without metadata has no category";

    // Without a layer the tile is built empty: nothing drawn, but category 37 sets bit 5.
    const METADATA_DATA values{L"vec",       data_type_vector, 37,     L"memory",     1,      kLevel,
                               {0, 0, 1, 1}, {1, 1},           {1, 1}, compress_none, L".vec"};
    intrusive_ptr<vector_data> data(
        new vector_data(datum_id(kLevel, kX, kY), metadata_impl::create(values), nullptr));
    ASSERT_TRUE(data->load(vector_bytes(rect(), {footprint(25, 0, square)})));
    intrusive_ptr<vector_tile> empty(new vector_tile(data, ground(false, 17), 2), true);
    empty->build_with_layer(view->resources, nullptr);
    tile->vectors = {nullptr, empty};
    const scene_test::rgba nothing = draw("_empty");
    EXPECT_EQ(nothing.r + nothing.g + nothing.b, 0);
    EXPECT_EQ(masks[1], 1u << 5);
}

// A created object reaches the view's cached tiles: the vector tiles of the data tile that received
// it rebuild it once, however many panes' tiles share them, the others not at all; the view is
// redrawn.
TEST_F(VectorTile, CreatedObjectIsRebuiltOnceInTheViewsTilesOfItsData)
{
    const vobj_id id{0, 0, 1, 1};
    const auto changed = build({polyline({at(0.5, 0.1), at(0.5, 0.9)}, id)});
    const auto other = build({polyline({at(0.4, 0.1), at(0.4, 0.9)}, id)});
    ASSERT_TRUE(changed->lines && other->lines);
    const uint32_t before = changed->lines->vertex_count(), other_before = other->lines->vertex_count();
    ASSERT_GT(before, 0u);
    const systime now = systime::current_time();
    auto hold = [&](view_pane &p, uint32_t x, const intrusive_ptr<vector_tile> &v)
    {
        p.level_maps.resize(kLevel + 1);
        intrusive_ptr<terrain_tile> t(new terrain_tile);
        t->vectors.push_back(v);
        detail::put_tile(p.level_maps, p.selection, kLevel, x, kY, t, now);
    };
    hold(view->panes[0], kX, changed);
    hold(view->panes[1], kX, changed);
    hold(view->panes[0], kX + 1, other);
    host->run();
    ASSERT_FALSE(host->paint_pending(window));

    view->objects_created({changed->data}, id);
    EXPECT_EQ(changed->lines->vertex_count(), 2 * before) << "the object's lines again, once";
    EXPECT_EQ(other->lines->vertex_count(), other_before);
    EXPECT_TRUE(host->paint_pending(window));
    for (view_pane &p : view->panes)
        p.level_maps.clear();
}

} // namespace vector_tile_tests
