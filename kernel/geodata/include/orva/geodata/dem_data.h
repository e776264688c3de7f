// The elevation tile and the creation of the elevation dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/tile_standin.h>

namespace ORVA
{
// Its file format is not read yet: every load fails.
class dem_data : public tile_standin<dem_dataset_interface>
{
public:
    using tile_standin::tile_standin;
};

intrusive_ptr<dem_dataset_interface> create_dem_dataset(data_loader &loader);
} // namespace ORVA
