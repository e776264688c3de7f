#include <orva/geodata/texture_data.h>

#include <orva/geodata/dataset_impl.h>

namespace ORVA
{
intrusive_ptr<texture_dataset_interface> create_texture_dataset(data_loader &loader)
{
    return new dataset_impl<texture_data, texture_dataset_interface>(L"texture", data_type_texture, loader);
}
} // namespace ORVA
