// Vector tiles written in the kernel's record layout for the renderer tests, loaded as the
// kernel's vector data, and a layer of four styles.
#pragma once

#include "../terrain_fixture.h"
#include "../tile_writers.h"

#include <orva/geodata/layer.h>
#include <orva/geodata/vector_data.h>
#include <orva/scene/layer_style.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scene_test
{
using namespace ORVA;

// The record writers are the tile writers' own.
using tile_writers::append;
using tile_writers::bounds_of;
using tile_writers::footprint;
using tile_writers::object_spec;
using tile_writers::points;

inline intrusive_ptr<vector_data> write_tile(const latlon_range &tile, const std::vector<object_spec> &objects,
                                             const datum_id &id = datum_id(terrain_test::kLevel, terrain_test::kX,
                                                                           terrain_test::kY))
{
    const xbuffer buffer = tile_writers::vector_bytes(tile, objects);
    intrusive_ptr<vector_data> data(new vector_data(id, nullptr, nullptr));
    EXPECT_TRUE(data->load(buffer));
    return data;
}

// Styles: row 1 lines and areas of both variants (line type 0, filled), row 2 the same without a
// fill and with line type 5 (no line), row 3 of no variant, row 4 visible from 1000 to 2000.
inline intrusive_ptr<gllayer_impl> make_layer()
{
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(layer_impl::row_count);
    auto entry = [](uint32_t no, uint32_t flags, int32_t line_style, int32_t fill_kind, int32_t min, int32_t max)
    {
        layer_entry e;
        e.no = no;
        e.line_style = {line_style, 1, {255, 255, 0, 255}};
        e.fill_style = {fill_kind, 0, {0, 0, 255, 128}};
        e.scale_min = min;
        e.scale_max = max;
        e.flags = flags;
        return e;
    };
    constexpr uint32_t both = layer_entry::visible | layer_entry::building;
    EXPECT_TRUE(layer->set_layer_data(
        {entry(1, both, 0, 0, 0, 0), entry(2, both, 5, 1, 0, 0), entry(3, 0, 0, 0, 0, 0), entry(4, 1, 0, 0, 1000, 2000)}));
    return intrusive_ptr<gllayer_impl>(new gllayer_impl(layer), true);
}
} // namespace scene_test
