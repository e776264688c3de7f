// An in-memory elevation dataset for the tile loader's tests and benchmark: tile sets at levels
// 0 and 2 of the kernel's DEM dataset, read by a loader that writes the tiles itself.
#pragma once

#include "terrain_fixture.h"

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/metadata.h>

#include <cstring>
#include <initializer_list>
#include <mutex>
#include <set>
#include <vector>

namespace terrain_test
{
using namespace ORVA;

// DEM tiles written on request: a synchronous load fills the tile at once; an accepted request
// waits until the test releases it. Tiles of refused ids fail to load.
class memory_loader : public data_loader
{
public:
    bool request(datum *tile) override
    {
        std::lock_guard l(m);
        ++requests;
        pending.push_back(intrusive_ptr<datum>(tile));
        return true;
    }
    int cancel(datum *, bool) override { return 1; }
    bool load_now(datum *tile) override
    {
        ++loads;
        if (dynamic_cast<dem_data *>(tile) == nullptr)
        {
            // Other kinds of tile are only recorded; they never load.
            std::lock_guard l(m);
            other_loads.push_back(tile->id());
            return false;
        }
        if (refused.count(tile->id().level() * 1000 + tile->id().x()))
            return false;
        const datum_id id = tile->id();
        const latlon_range r = tile_rectangle(id.level(), id.x(), id.y());
        intrusive_ptr<dem_data> made = make_dem(r, samples, samples, [](int, int) { return 100.0; }, id);
        return made && tile->load(bytes_of(*made));
    }
    bool is_busy() override { return false; }
    size_t pending_count() override { return pending.size(); }

    // Loads every accepted request.
    void release()
    {
        std::vector<intrusive_ptr<datum>> now;
        {
            std::lock_guard l(m);
            now.swap(pending);
        }
        for (auto &t : now)
            load_now(t.get());
    }

    static xbuffer bytes_of(const dem_data &dem)
    {
        const dem_header h = dem.cheader();
        xbuffer bytes(dem_header::size + 4 * size_t(h.height) * h.width, 1);
        std::memset(bytes.data(), 0, bytes.size());
        dem_header w = h;
        w.bits = 32;
        w.write(bytes.data());
        return bytes;
    }

    std::mutex m;
    std::vector<intrusive_ptr<datum>> pending;
    std::set<uint32_t> refused; // level * 1000 + x
    int requests = 0, loads = 0;
    std::vector<datum_id> other_loads;
    // Samples per side of every DEM tile.
    int samples = 5;
};

class memory_datasets : public dataset_manager_interface
{
public:
    explicit memory_datasets(std::initializer_list<uint32_t> levels = {0u, 2u})
        : m_dem(create_dem_dataset(loader)), m_attributes(*this)
    {
        for (uint32_t level : levels)
        {
            const int32_t n = 10 << level, m = 5 << level;
            const METADATA_DATA values{L"dem", data_type_dem, 0, L"memory", 1, level, {0, 0, n, m}, {n, m},
                                       {5, 5}, compress_none, L".dem"};
            m_dem->add_metadata(metadata_impl::create(values));
        }
    }
    // Adds a road-network dataset with tile sets at road levels 4 to 8 on the quadtree grid.
    void add_roads()
    {
        m_drm = create_drm_dataset(loader);
        for (uint32_t level = 4; level <= 8; ++level)
        {
            const int32_t n = 10 << level, m = 5 << level;
            const METADATA_DATA values{L"drm", data_type_drm, 0, L"memory", 1, level, {0, 0, n, m}, {n, m},
                                       {1, 1}, compress_none, L".drm"};
            m_drm->add_metadata(metadata_impl::create(values));
        }
    }
    ~memory_datasets() override
    {
        m_dem->clear();
        if (m_drm)
            m_drm->clear();
    }
    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    intrusive_ptr<dem_dataset_interface> dem_dataset() const override { return m_dem; }
    intrusive_ptr<texture_dataset_interface> texture_dataset() const override { return {}; }
    intrusive_ptr<vector_dataset_interface> vector_dataset() const override { return {}; }
    intrusive_ptr<drm_dataset_interface> drm_dataset() const override { return m_drm; }
    bool load(const pathname &, world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    data_type find_dataset(const wchar_t *) const override { return data_type_none; }
    intrusive_ptr<dataset_interface> get_dataset(data_type type) const override
    {
        return type == data_type_dem ? intrusive_ptr<dataset_interface>(m_dem) : nullptr;
    }
    size_t dataset_count() const override { return 1; }
    bool purge_dataset(data_type, const systime &, bool) override { return true; }
    void purge(const systime &, bool) override {}
    dataset_attributes &attributes() override { return m_attributes; }
    const dataset_attributes &attributes() const override { return m_attributes; }

    memory_loader loader;

private:
    intrusive_ptr<dem_dataset_interface> m_dem;
    intrusive_ptr<drm_dataset_interface> m_drm;
    dataset_attributes m_attributes;
};
} // namespace terrain_test
