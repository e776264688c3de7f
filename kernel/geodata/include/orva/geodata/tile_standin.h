// The tile of a type whose format is not read yet: the tile base, the counted reference to its
// dataset and the byte buffer every tile type has, and a load that fails, so that such tiles end as
// failed loads and are never handed out.
#pragma once

#include <orva/geodata/dataset.h>

namespace ORVA
{
template <class I> class tile_standin : public datum
{
public:
    tile_standin(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, I *dataset)
        : datum(id, metadata), m_dataset(dataset)
    {
    }

    intrusive_ptr<dataset_interface> dataset() const override { return m_dataset; }
    bool load(const xbuffer &) override { return false; }

protected:
    intrusive_ptr<I> m_dataset;
    xbuffer m_bytes;
};
} // namespace ORVA
