// The imagery tile and the creation of the imagery dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/tile_standin.h>

namespace ORVA
{
// Its file format is not read yet: every load fails.
class texture_data : public tile_standin<texture_dataset_interface>
{
public:
    using tile_standin::tile_standin;
};

intrusive_ptr<texture_dataset_interface> create_texture_dataset(data_loader &loader);
} // namespace ORVA
