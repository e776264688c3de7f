/*
 * Decodes the bytes of a texture tile into an image and provides the dataset, named texture, that
 * holds such tiles.
 */
#include <orva/geodata/texture_data.h>

#include <orva/geodata/dataset_impl.h>

namespace ORVA
{
texture_data::texture_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata,
                           texture_dataset_interface *dataset)
    : datum(id, metadata), m_dataset(dataset)
{
}

texture_data::~texture_data() = default;

intrusive_ptr<dataset_interface> texture_data::dataset() const { return m_dataset; }

bool texture_data::load(const xbuffer &bytes)
{
    if (!m_image.load(bytes, load_gray8 | load_texture_size | load_rgb_order))
        return false;
    // Set once the image has decoded, so a failed load does not mark the tile as ready.
    initialized(true);
    return true;
}

intrusive_ptr<texture_dataset_interface> create_texture_dataset(data_loader &loader)
{
    return new dataset_impl<texture_data, texture_dataset_interface>(L"texture", data_type_texture, loader);
}
} // namespace ORVA
