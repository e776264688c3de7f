// The imagery tile and the creation of the imagery dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/image_buffer.h>

namespace ORVA
{
// One image tile (aerial photograph or map picture) that the renderer drapes over the terrain.
class texture_data : public datum
{
public:
    // An unloaded tile; takes a reference to the tile set and one to the dataset (may be null).
    texture_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, texture_dataset_interface *dataset);
    ~texture_data() override;

    intrusive_ptr<dataset_interface> dataset() const override;
    // Decodes the image file bytes: grey images as 8 bits, texture sizes only, red-green-blue
    // order where the decoder keeps it. False, with the thread's last error, when decoding fails.
    bool load(const xbuffer &bytes) override;
    const image_buffer &image() const noexcept { return m_image; }

private:
    intrusive_ptr<texture_dataset_interface> m_dataset;
    image_buffer m_image;
};

intrusive_ptr<texture_dataset_interface> create_texture_dataset(data_loader &loader);
} // namespace ORVA
