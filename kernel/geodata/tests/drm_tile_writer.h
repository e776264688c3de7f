// Writers of small road-network tiles for the tests, field by field at the format's offsets
// (little-endian, as the host), and a memory dataset with a manager to search them.
#pragma once

#include "terrain_test_util.h"

#include <orva/geodata/drm_data.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace drm_test
{
using ORVA::latlon;

inline constexpr uint32_t header_bytes = 80;

template <class T> void put(std::vector<char> &b, size_t offset, T v)
{
    std::memcpy(b.data() + offset, &v, sizeof v);
}

struct link_spec
{
    uint32_t target = 0;
    uint32_t attributes = 0;
    uint32_t length = 400; // 0.25 m units
    uint32_t speed = 0;
    uint32_t slowdown = 0;
    uint32_t bearing = 0;
    bool reverse_closed = false;
    // Index of the geometry record in the tile; its offset goes into word 3.
    uint32_t geometry = 0;
};

struct node_spec
{
    ORVADRM::key key{};
    latlon position{0, 0};
    // Counterpart bits (7 to 11 and 14) and any others; the link count is added.
    uint32_t flags = 0;
    ORVADRM::key neighbour{};
    ORVADRM::key upper{};
    std::vector<link_spec> links{};
};

struct geometry_spec
{
    uint32_t a = 0;
    uint32_t b = 0;
    std::vector<latlon> points{};
    uint32_t attribute_high = 0; // ORed into the word at 44 above the node index
    uint32_t class_word = 0;
};

struct tile_layout
{
    std::vector<node_spec> nodes;
    std::vector<geometry_spec> geometries;
};

// The bytes of a tile and where each record starts.
struct written_tile
{
    std::vector<char> bytes;
    std::vector<uint32_t> node_at;
    std::vector<uint32_t> geometry_at;

    ORVA::xbuffer buffer() const
    {
        ORVA::xbuffer b(bytes.size(), 1);
        if (!bytes.empty())
            std::memcpy(b.data(), bytes.data(), bytes.size());
        return b;
    }
};

// Header, then the node records, then the geometry records.
inline written_tile write_drm(const tile_layout &s)
{
    written_tile w;
    uint32_t at = header_bytes;
    for (const node_spec &n : s.nodes)
    {
        w.node_at.push_back(at);
        at += 48 + 16 * uint32_t(n.links.size());
    }
    const uint32_t link_offset = at;
    for (const geometry_spec &g : s.geometries)
    {
        w.geometry_at.push_back(at);
        at += 56 + 16 * uint32_t(g.points.size());
    }
    w.bytes.assign(at, 0);
    put<uint32_t>(w.bytes, 0, ORVADRM::signature);
    put<uint32_t>(w.bytes, 56, uint32_t(s.nodes.size()));
    put<uint32_t>(w.bytes, 60, uint32_t(s.geometries.size()));
    put<uint32_t>(w.bytes, 64, header_bytes);
    put<uint32_t>(w.bytes, 72, link_offset);
    for (size_t i = 0; i < s.nodes.size(); ++i)
    {
        const node_spec &n = s.nodes[i];
        const size_t o = w.node_at[i];
        put<uint32_t>(w.bytes, o, n.key.first);
        put<uint32_t>(w.bytes, o + 4, n.key.second);
        put<double>(w.bytes, o + 8, n.position.latitude);
        put<double>(w.bytes, o + 16, n.position.longitude);
        put<uint32_t>(w.bytes, o + 24, (n.flags & ~0x78u) | (uint32_t(n.links.size()) << 3));
        put<uint32_t>(w.bytes, o + 32, n.neighbour.first);
        put<uint32_t>(w.bytes, o + 36, n.neighbour.second);
        put<uint32_t>(w.bytes, o + 40, n.upper.first);
        put<uint32_t>(w.bytes, o + 44, n.upper.second);
        for (size_t k = 0; k < n.links.size(); ++k)
        {
            const link_spec &l = n.links[k];
            const size_t e = o + 48 + 16 * k;
            put<uint32_t>(w.bytes, e, l.target | (l.attributes << 24));
            put<uint32_t>(w.bytes, e + 4, l.length << 14);
            put<uint32_t>(w.bytes, e + 8, (l.speed << 8) | (l.slowdown << 20) | (l.bearing << 23));
            const uint32_t geometry = l.geometry < w.geometry_at.size() ? w.geometry_at[l.geometry] : 0;
            put<uint32_t>(w.bytes, e + 12, (geometry << 1) | (l.reverse_closed ? 1 : 0));
        }
    }
    for (size_t i = 0; i < s.geometries.size(); ++i)
    {
        const geometry_spec &g = s.geometries[i];
        const size_t o = w.geometry_at[i];
        ORVA::latlon_range box(g.points.data(), g.points.size());
        put<double>(w.bytes, o + 8, box.south);
        put<double>(w.bytes, o + 16, box.west);
        put<double>(w.bytes, o + 24, box.north);
        put<double>(w.bytes, o + 32, box.east);
        put<uint32_t>(w.bytes, o + 40, g.a);
        put<uint32_t>(w.bytes, o + 44, g.b | g.attribute_high);
        put<uint32_t>(w.bytes, o + 48, g.class_word);
        put<int32_t>(w.bytes, o + 52, int32_t(g.points.size()));
        for (size_t p = 0; p < g.points.size(); ++p)
        {
            put<double>(w.bytes, o + 56 + 16 * p, g.points[p].latitude);
            put<double>(w.bytes, o + 64 + 16 * p, g.points[p].longitude);
        }
    }
    return w;
}

// The dataset manager of one road-network dataset, nothing else.
class drm_manager : public ORVA::dataset_manager_interface
{
public:
    explicit drm_manager(ORVA::data_loader &loader)
        : m_drm(ORVA::create_drm_dataset(loader)), m_attributes(*this)
    {
    }
    // Tiles hold their dataset, so the cache is emptied as the real manager does.
    ~drm_manager() override { m_drm->clear(); }

    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::texture_dataset_interface> texture_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::vector_dataset_interface> vector_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::drm_dataset_interface> drm_dataset() const override { return m_drm; }
    bool load(const ORVA::pathname &, ORVA::world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    ORVA::data_type find_dataset(const wchar_t *) const override { return ORVA::data_type_none; }
    ORVA::intrusive_ptr<ORVA::dataset_interface> get_dataset(ORVA::data_type) const override { return {}; }
    size_t dataset_count() const override { return 1; }
    bool purge_dataset(ORVA::data_type, const ORVA::systime &, bool) override { return false; }
    void purge(const ORVA::systime &, bool) override {}
    ORVA::dataset_attributes &attributes() override { return m_attributes; }
    const ORVA::dataset_attributes &attributes() const override { return m_attributes; }

private:
    ORVA::intrusive_ptr<ORVA::drm_dataset_interface> m_drm;
    ORVA::dataset_attributes m_attributes;
};

// Road tiles held in memory, in a tile set of category 0 for each level asked for.
struct road_world
{
    explicit road_world(std::initializer_list<uint32_t> levels = {5})
    {
        manager = new drm_manager(loader);
        for (const uint32_t level : levels)
            manager->drm_dataset()->add_metadata(
                terrain_test::tile_set(L"roads", ORVA::data_type_drm, 0, level));
    }
    void put(const ORVA::datum_id &key, const written_tile &tile)
    {
        loader.put(L"roads", key, tile.buffer());
    }

    terrain_test::memory_loader loader;
    ORVA::intrusive_ptr<drm_manager> manager;
};

// Positions inside a level-5 tile: fractions of its width from the west and of its height from the
// north.
inline latlon in_tile(const ORVA::datum_id &k, double east, double south)
{
    double s, n, w, e;
    terrain_test::bounds_of(k, s, n, w, e);
    return latlon(n - south * (n - s), w + east * (e - w));
}
} // namespace drm_test
