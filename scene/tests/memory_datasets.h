// In-memory datasets for the tile loader's tests and benchmark: the kernel's DEM, image, vector,
// road-network and land-use datasets over tile sets added by test code, read by a loader that
// writes the tiles itself. Per tile it can leave a request on its way until released, or fail a
// load; it counts requests and loads.
#pragma once

#include "drm_tile_writer.h"
#include "terrain_fixture.h"
#include "tile_writers.h"

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/texture_data.h>
#include <orva/geodata/vector_data.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <vector>

namespace terrain_test
{
using namespace ORVA;

// Tiles written on request: a synchronous load fills the tile at once; an accepted request
// waits until the test releases it. Tiles of refused ids fail to load.
class recording_loader : public data_loader
{
public:
    bool request(datum *tile) override
    {
        std::lock_guard l(m);
        ++requests;
        requested.push_back(tile->id());
        pending.push_back(intrusive_ptr<datum>(tile));
        return true;
    }
    int cancel(datum *, bool) override { return 1; }
    bool load_now(datum *tile) override
    {
        ++loads;
        const datum_id id = tile->id();
        if (dynamic_cast<dem_data *>(tile) == nullptr)
        {
            {
                std::lock_guard l(m);
                other_loads.push_back(id);
            }
            // Other kinds load only through their writer.
            if (refused.count(id.level() * 1000 + id.x()) || !other)
                return false;
            return other(*tile);
        }
        if (refused.count(id.level() * 1000 + id.x()))
            return false;
        const latlon_range r = tile_rectangle(id.level(), id.x(), id.y());
        intrusive_ptr<dem_data> made = make_dem(r, samples, samples, [](int, int) { return 100.0; }, id);
        if (made && height)
        {
            // The grid of the flat tile places the samples; the heights follow.
            const intrusive_ptr<dem_data> grid = made;
            made = make_dem(
                r, samples, samples,
                [&](int row, int column) { return height(grid_position(*grid, row, column)); }, id);
            return made && tile->load(made->buffer());
        }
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
    std::vector<datum_id> requested;
    std::vector<datum_id> other_loads;
    // Samples per side of every DEM tile.
    int samples = 5;
    // Metres above the sphere at a position of a DEM tile; none: 100 m everywhere.
    std::function<double(const latlon &)> height;
    // Fills a tile of another kind; without it those tiles never load.
    std::function<bool(datum &)> other;
};

// The grey value of cell (column, row) of the 4 x 4 cells of every image tile.
inline uint8_t cell_grey(int column, int row)
{
    return uint8_t(10 + 16 * (4 * row + column));
}

// The land-use dataset's type in the manager.
inline constexpr data_type data_type_landuse = 5;

class memory_datasets : public dataset_manager_interface
{
public:
    // Whole DEM tile sets of category 0 at the levels.
    explicit memory_datasets(std::initializer_list<uint32_t> levels = {0u, 2u})
        : m_dem(create_dem_dataset(loader)), m_texture(create_texture_dataset(loader)),
          m_vector(create_vector_dataset(loader)), m_attributes(*this)
    {
        for (uint32_t level : levels)
            add_set(*m_dem, L"dem", data_type_dem, 0, level);
        loader.other = [this](datum &tile) { return write(tile); };
    }
    // A tile set of (x0, y0) to (x1, y1), exclusive; a negative x1 covers the whole level.
    static void add_set(dataset_interface &set, const wchar_t *name, data_type type, category_id category,
                        uint32_t level, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1)
    {
        const int32_t n = 10 << level, m = 5 << level;
        const METADATA_DATA values{
            name,   type,     category,      L"memory", 1, level, {x0, y0, x1 < 0 ? n : x1, y1 < 0 ? m : y1},
            {n, m}, {16, 16}, compress_none, L".bin"};
        set.add_metadata(metadata_impl::create(values));
    }
    dataset_interface &dem() { return *m_dem; }
    dataset_interface &textures() { return *m_texture; }
    dataset_interface &vectors() { return *m_vector; }
    // Adds a road-network dataset with tile sets at road levels 4 to 8 on the quadtree grid.
    void add_roads()
    {
        m_drm = create_drm_dataset(loader);
        for (uint32_t level = 4; level <= 8; ++level)
            add_set(*m_drm, L"drm", data_type_drm, 0, level);
    }
    // Adds the "landuse" dataset with a whole tile set at the level.
    void add_landuse(uint32_t level)
    {
        intrusive_ptr<dataset_interface> made;
        landuse_dataset_factory().create(made, data_type_landuse, loader);
        m_landuse = made;
        add_set(*m_landuse, L"landuse", data_type_landuse, 0, level);
    }
    ~memory_datasets() override
    {
        for (dataset_interface *set : {static_cast<dataset_interface *>(m_dem.get()),
                                       static_cast<dataset_interface *>(m_texture.get()),
                                       static_cast<dataset_interface *>(m_vector.get()),
                                       static_cast<dataset_interface *>(m_drm.get()), m_landuse.get()})
            if (set)
                set->clear();
    }

    // The tiles every kind is written with: images of 4 x 4 grey cells (cell_grey), a vector tile
    // with one line across its middle, a road tile with one link across its middle, and land use
    // of 4 x 4 cells of code 1.
    bool write(datum &tile)
    {
        const datum_id id = tile.id();
        const latlon_range r = tile_rectangle(id.level(), id.x(), id.y());
        const double mid = (r.south + r.north) / 2;
        if (dynamic_cast<texture_data *>(&tile))
            return tile.load(tile_writers::cell_image_bytes(16, 4, cell_grey));
        if (dynamic_cast<vector_data *>(&tile))
            return tile.load(
                tile_writers::vector_bytes(r, {tile_writers::polyline({{mid, r.west}, {mid, r.east}})}));
        if (dynamic_cast<landuse_data *>(&tile))
            return tile.load(tile_writers::landuse_bytes(r, 4, 4, 0, [](int, int) { return 1; }));
        if (dynamic_cast<drm_data *>(&tile) && roads_load)
        {
            drm_test::tile_layout s;
            s.nodes.resize(2);
            s.nodes[0] = {.key = {1, 0}, .position = latlon(mid, r.west)};
            s.nodes[1] = {.key = {2, 0}, .position = latlon(mid, r.east)};
            s.geometries = {{.a = 0, .b = 1, .points = {{mid, r.west}, {mid, r.east}}, .class_word = 5}};
            return tile.load(drm_test::write_drm(s).buffer());
        }
        return false;
    }
    // Whether road tiles load (else they are only recorded).
    bool roads_load = false;

    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    intrusive_ptr<dem_dataset_interface> dem_dataset() const override { return m_dem; }
    intrusive_ptr<texture_dataset_interface> texture_dataset() const override { return m_texture; }
    intrusive_ptr<vector_dataset_interface> vector_dataset() const override { return m_vector; }
    intrusive_ptr<drm_dataset_interface> drm_dataset() const override { return m_drm; }
    bool load(const pathname &, world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    data_type find_dataset(const wchar_t *name) const override
    {
        return m_landuse && std::wcscmp(name, L"landuse") == 0 ? data_type_landuse : data_type_none;
    }
    intrusive_ptr<dataset_interface> get_dataset(data_type type) const override
    {
        switch (type)
        {
        case data_type_dem:
            return m_dem;
        case data_type_texture:
            return m_texture;
        case data_type_vector:
            return m_vector;
        case data_type_drm:
            return m_drm;
        case data_type_landuse:
            return m_landuse;
        default:
            return nullptr;
        }
    }
    size_t dataset_count() const override { return m_landuse ? 5 : 4; }
    bool purge_dataset(data_type, const systime &, bool) override { return true; }
    void purge(const systime &, bool) override {}
    dataset_attributes &attributes() override { return m_attributes; }
    const dataset_attributes &attributes() const override { return m_attributes; }

    recording_loader loader;

private:
    intrusive_ptr<dem_dataset_interface> m_dem;
    intrusive_ptr<texture_dataset_interface> m_texture;
    intrusive_ptr<vector_dataset_interface> m_vector;
    intrusive_ptr<drm_dataset_interface> m_drm;
    intrusive_ptr<dataset_interface> m_landuse;
    dataset_attributes m_attributes;
};
} // namespace terrain_test
