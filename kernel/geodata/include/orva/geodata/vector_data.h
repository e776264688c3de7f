// The vector tile and the creation of the vector dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/tile_standin.h>

namespace ORVA
{
// Its file format is not read yet: every load fails.
class vector_data : public tile_standin<vector_dataset_interface>
{
public:
    using tile_standin::tile_standin;
};

intrusive_ptr<vector_dataset_interface> create_vector_dataset(data_loader &loader);
} // namespace ORVA
