// The land-use, road and vector overlays of a terrain tile built from tiles that pass the kernel's
// checks: the first byte chooses the overlay (bit 2: vector tile, of the extruded variant with bit
// 3; else bit 0: road network, else land use) and whether the terrain is flat (bit 1); the vector
// tile is also hit-tested at the terrain tile's centre and its names laid out. The next 32 bytes are the terrain tile's bounds (south, north, west, east as raw
// doubles, so a tile that misses the overlay, or one the kernel refuses, is tried too); the rest is
// the land-use or road tile.
#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geodata/layer.h>
#include <orva/geodata/vector_data.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/landuse_tile.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/vector_tile.h>
#include <orva/scene/view_resources.h>

#include <cstring>
#include <vector>

namespace
{
// A 5 x 5 terrain tile over the bounds with a slope, or null when the kernel refuses the bounds.
ORVA::intrusive_ptr<ORVA::dem_data> terrain(const double (&b)[4])
{
    ORVA::dem_header h;
    h.signature = ORVA::dem_header::signature_value;
    h.height = 5;
    h.width = 5;
    h.steps_per_metre = 100;
    h.bits = 32;
    h.base_value = 1000000;
    h.south = b[0];
    h.north = b[1];
    h.west = b[2];
    h.east = b[3];
    ORVA::xbuffer bytes(ORVA::dem_header::size + 4 * 25, 1);
    std::memset(bytes.data(), 0, bytes.size());
    h.write(bytes.data());
    ORVA::intrusive_ptr<ORVA::dem_data> dem(new ORVA::dem_data(ORVA::datum_id(14, 1, 2), nullptr, nullptr));
    if (!dem->load(bytes))
        return nullptr;
    std::vector<double> values(25);
    for (int i = 0; i < 25; ++i)
        values[size_t(i)] = 10.0 * i;
    if (!dem->set_elevation(ORVA::array_2<double>(values.data(), 5, 5)))
        return nullptr;
    return dem;
}

// Styles 0 to 3 of both variants: filled with a line, unfilled without, dashed, and one with a
// display range.
ORVA::intrusive_ptr<ORVA::gllayer_impl> vector_layer()
{
    ORVA::intrusive_ptr<ORVA::layer_impl> layer(new ORVA::layer_impl, true);
    layer->resize(4);
    std::vector<ORVA::layer_entry> rows(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        rows[i].no = i;
        rows[i].flags = ORVA::layer_entry::visible | ORVA::layer_entry::building;
        rows[i].line_style = {int32_t(i == 1 ? 5 : i), 1, {255, 255, 0, 255}};
        rows[i].fill_style = {i == 1 ? 1 : 0, 0, {0, 0, 255, 128}};
    }
    rows[3].scale_min = 10;
    rows[3].scale_max = 100000;
    layer->set_layer_data(rows);
    return ORVA::intrusive_ptr<ORVA::gllayer_impl>(new ORVA::gllayer_impl(layer), true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 33)
        return 0;
    double bounds[4];
    std::memcpy(bounds, data + 1, sizeof bounds);
    const ORVA::intrusive_ptr<ORVA::dem_data> dem = terrain(bounds);
    if (!dem)
        return 0;
    ORVA::intrusive_ptr<ORVA::surface_elevation> ground(new ORVA::surface_elevation);
    ground->dem = dem;
    ground->dem_unscaled = dem;
    ground->mode = (data[0] & 2) != 0 ? 2 : 0;
    ground->set_rectangle();

    ORVA::xbuffer bytes;
    bytes.append(data + 33, size - 33);
    static ORVA::detail::view_resources resources;
    if ((data[0] & 4) != 0)
    {
        ORVA::intrusive_ptr<ORVA::vector_data> vector(
            new ORVA::vector_data(ORVA::datum_id(14, 1, 2), nullptr, nullptr));
        if (!vector->load(bytes))
            return 0;
        resources.options.building_level_a = 0;
        resources.options.building_level_b = 0;
        static const ORVA::intrusive_ptr<ORVA::gllayer_impl> layer = vector_layer();
        ORVA::intrusive_ptr<ORVA::vector_tile> tile(
            new ORVA::vector_tile(vector, ground, (data[0] & 8) != 0 ? 2 : 1));
        tile->build_with_layer(resources, layer);
        std::vector<ORVA::detail::vector_feature_entry> entries;
        ORVA::detail::vector_feature_query query;
        query.position = ORVA::latlon((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2);
        query.radius = (bounds[1] - bounds[0]) / 4;
        query.entries = &entries;
        tile->hittest(query);
        for (ORVA::vector_name_record &name : tile->names)
            if (const ORVA::vobj_header *h = tile->object_at(name.object_offset))
                if (const auto text = ORVA::detail::read_name_data(*h))
                    ORVA::vector_tile::layout_name(name, text->alignment);
        tile->rebuild_object(ORVA::vobj_id{0, 0, 0, 1}, resources);
    }
    else if ((data[0] & 1) != 0)
    {
        ORVA::intrusive_ptr<ORVA::drm_data> tile(
            new ORVA::drm_data(ORVA::datum_id(9, 1, 2), nullptr, nullptr));
        if (!tile->load(bytes))
            return 0;
        ORVA::intrusive_ptr<ORVA::surface_drm> roads(
            new ORVA::surface_drm({tile}, ORVA::latlon_range(bounds[0], bounds[2], bounds[1], bounds[3])));
        roads->ground = ground;
        roads->build(resources);
    }
    else
    {
        if (!ORVA::landuse_data::verify(bytes))
            return 0;
        ORVA::intrusive_ptr<ORVA::landuse_data> landuse(
            new ORVA::landuse_data(ORVA::datum_id(9, 1, 2), nullptr, nullptr));
        if (!landuse->load(bytes))
            return 0;
        ORVA::intrusive_ptr<ORVA::landuse_tile> tile(new ORVA::landuse_tile);
        tile->landuse = landuse;
        tile->ground = ground;
        tile->build(resources);
    }
    return 0;
}
