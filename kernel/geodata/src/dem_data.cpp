#include <orva/geodata/dem_data.h>

#include <orva/geodata/dataset_impl.h>

namespace ORVA
{
intrusive_ptr<dem_dataset_interface> create_dem_dataset(data_loader &loader)
{
    return new dataset_impl<dem_data, dem_dataset_interface>(L"DEM", data_type_dem, loader);
}
} // namespace ORVA
