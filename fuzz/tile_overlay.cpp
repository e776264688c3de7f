// The land-use and road overlays of a terrain tile built from tiles that pass the kernel's checks:
// the first byte chooses the overlay (bit 0: road network, else land use) and whether the terrain
// is flat (bit 1); the next 32 bytes are the terrain tile's bounds (south, north, west, east as raw
// doubles, so a tile that misses the overlay, or one the kernel refuses, is tried too); the rest is
// the land-use or road tile.
#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/landuse_data.h>
#include <orva/scene/landuse_tile.h>
#include <orva/scene/terrain_surface.h>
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
    if ((data[0] & 1) != 0)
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
