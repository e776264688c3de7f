#include <orva/geodata/drm_data.h>

#include <orva/geodata/dataset_impl.h>

namespace ORVA
{
intrusive_ptr<drm_dataset_interface> create_drm_dataset(data_loader &loader)
{
    return new dataset_impl<drm_data, drm_dataset_interface>(L"drm", data_type_drm, loader);
}
} // namespace ORVA
