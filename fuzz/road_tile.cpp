// Road-network tiles: the load and its checks, then every node, link and geometry record of a
// tile that passed, as the route search walks them.
#include "support.h"

#include <orva/geodata/drm_data.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer bytes;
    bytes.append(data, size);
    ORVA::intrusive_ptr<ORVA::drm_data> tile(new ORVA::drm_data(ORVA::datum_id(5, 280, 40), nullptr, nullptr));
    if (!tile->load(bytes))
        return 0;
    for (uint32_t i = 0; i < tile->node_count(); ++i)
    {
        const ORVADRM::node node = tile->node(i);
        for (uint32_t k = 0; k < node.link_count(); ++k)
        {
            const ORVADRM::link link = node.link(k);
            const ORVADRM::link_data geometry = tile->link_data_at(link.geometry_offset());
            if (geometry)
                (void)geometry.point_count();
        }
    }
    for (uint32_t i = 0; i < tile->link_data_count(); ++i)
    {
        const ORVADRM::link_data geometry = tile->link_data(i);
        for (int32_t p = 0; p < geometry.point_count(); ++p)
            (void)geometry.point(p);
    }
    return 0;
}
