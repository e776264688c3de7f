#include <orva/geodata/vector_data.h>

#include <orva/geodata/dataset_impl.h>

namespace ORVA
{
intrusive_ptr<vector_dataset_interface> create_vector_dataset(data_loader &loader)
{
    return new dataset_impl<vector_data, vector_dataset_interface>(L"vector", data_type_vector, loader);
}
} // namespace ORVA
