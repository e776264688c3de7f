// The road-network tile and the creation of the road-network dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/tile_standin.h>

namespace ORVA
{
// Its file format is not read yet: every load fails.
class drm_data : public tile_standin<drm_dataset_interface>
{
public:
    using tile_standin::tile_standin;
};

intrusive_ptr<drm_dataset_interface> create_drm_dataset(data_loader &loader);
} // namespace ORVA
