// Elevation tiles meshed and sampled: a tile that passes the kernel's checks is meshed in the mode
// of the first byte, and the height services are asked at the two positions of the next 32 bytes
// (four raw doubles, so NaN and far-off positions too) and along the segment between them.
#include <orva/geodata/dem_data.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 33)
        return 0;
    double v[4];
    std::memcpy(v, data + 1, sizeof v);
    ORVA::xbuffer bytes;
    bytes.append(data + 33, size - 33);
    if (!ORVA::dem_data::verify(bytes))
        return 0;
    ORVA::intrusive_ptr<ORVA::dem_data> dem(new ORVA::dem_data(ORVA::datum_id(3, 1, 2), nullptr, nullptr));
    if (!dem->load(bytes))
        return 0;
    static ORVA::detail::view_resources resources;
    ORVA::intrusive_ptr<ORVA::surface_elevation> s(new ORVA::surface_elevation);
    s->dem = dem;
    s->dem_unscaled = dem;
    s->mode = data[0] % 7;
    s->set_rectangle();
    s->build(resources);

    const ORVA::latlon a(v[0], v[1]), b(v[2], v[3]);
    (void)ORVA::interpolate_dem_height(&s->dem, &a, 1);
    for (int flags = 0; flags < 8; ++flags)
        (void)s->ground_height(b, flags);
    (void)s->height_at(a, 2);
    ORVA::latlonalt_line_t line;
    s->sample_line(&a, &b, line, 0);
    s->sample_line_fast(&a, &b, line, 0);
    return 0;
}
