// Road-network tiles: a table of road nodes with their links to neighbouring nodes, a table of link
// geometries (polylines), and references that tie a node to its counterpart in a neighbouring tile
// or in a coarser level. The file begins with the signature 22 44 52 4D (a double quote, then
// "DRM"); every field is read and written at its offset (little-endian, as the host), never
// through a cast of the bytes.
//
// Header: node_count at 56, link_count at 60, node_offset at 64 and link_offset at 72 (unsigned
// 32 bits each). Node record (48 + 16 n bytes, packed from node_offset): key (two words) at 0,
// latitude and longitude at 8 and 16, flags at 24 (bits 3 to 6 the link count n, bits 7 to 11 and
// 14 the counterpart kind), neighbour_key at 32, upper_key at 40, then the n links of four words.
// Link geometry record (56 + 16 m bytes, packed from link_offset): bounds (south, west, north,
// east) at 8, node A at 40 and node B at 44 (bits 0 to 23), m at 52, then m points.
//
// A tile is checked whole before it is initialized, so that nothing reading or writing it later
// (the index, the route search, the handles) can leave its bytes.
#pragma once

#include <orva/geodata/astar.h>
#include <orva/geodata/dataset.h>
#include <orva/geodata/dataset_impl.h>
#include <orva/geodata/metadata.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/lock.h>
#include <orva/xbuffer.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ORVA
{
class drm_data;
class drm_pathfinder;
} // namespace ORVA

namespace ORVADRM
{
class mesh;

inline constexpr uint32_t signature = 0x4D524422;
inline constexpr size_t header_size = 76;
inline constexpr size_t node_record_size = 48;
inline constexpr size_t link_entry_size = 16;
inline constexpr size_t link_data_record_size = 56;
inline constexpr size_t point_size = 16;

// Attribute bits of a link (word 0, bits 24 to 31).
inline constexpr uint32_t attribute_restricted = 1;
inline constexpr uint32_t attribute_blocked = 2;
inline constexpr uint32_t attribute_closed = 4;
inline constexpr uint32_t attribute_colour_1 = 8;
inline constexpr uint32_t attribute_colour_2 = 16;

namespace detail
{
template <class T> T get(const char *bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}
template <class T> void put(char *bytes, size_t offset, T v)
{
    std::memcpy(bytes + offset, &v, sizeof v);
}
} // namespace detail

// A node's identifier in the network; keys order by the first word, then the second.
struct key
{
    uint32_t first = 0;
    uint32_t second = 0;

    friend bool operator==(const key &a, const key &b) noexcept
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator<(const key &a, const key &b) noexcept
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

// Where a node's counterpart lies: a neighbouring tile of the same level, a coarser level, or the
// same tile.
enum class counterpart : uint8_t
{
    none,
    west,
    south,
    east,
    north,
    upper,
    same,
};

// One link entry of a node record, in place in the tile. An empty view stands for no link.
class link
{
public:
    link() = default;
    explicit link(char *bytes) noexcept : m_p(bytes) {}

    explicit operator bool() const noexcept { return m_p != nullptr; }
    char *data() const noexcept { return m_p; }
    uint32_t word(int i) const noexcept { return detail::get<uint32_t>(m_p, 4 * size_t(i)); }

    // The index of the node the link leads to, in the same tile.
    uint32_t target() const noexcept { return word(0) & 0xFFFFFF; }
    uint32_t attributes() const noexcept { return word(0) >> 24; }
    bool blocked() const noexcept { return (attributes() & attribute_blocked) != 0; }
    // Only the blocked bit is ever written: the search clears it and its callback may set it.
    void set_blocked(bool on) const noexcept
    {
        const uint32_t bit = attribute_blocked << 24;
        const uint32_t w = word(0);
        detail::put<uint32_t>(m_p, 0, on ? (w | bit) : (w & ~bit));
    }
    // In units of 0.25 m.
    uint32_t length() const noexcept { return word(1) >> 14; }
    uint32_t speed_class() const noexcept { return (word(2) >> 8) & 7; }
    uint32_t slowdown() const noexcept { return (word(2) >> 20) & 7; }
    // Whole degrees at this node.
    uint32_t bearing() const noexcept { return word(2) >> 23; }
    // Closed in the opposite direction; stands for attribute bit 2 when searching backward.
    bool reverse_closed() const noexcept { return (word(3) & 1) != 0; }
    // The offset of the link's geometry record from the start of the tile file.
    uint32_t geometry_offset() const noexcept { return word(3) >> 1; }

private:
    char *m_p = nullptr;
};

// One node record, in place in the tile.
class node
{
public:
    using mesh_type = ORVADRM::mesh;

    node() = default;
    explicit node(char *bytes) noexcept : m_p(bytes) {}

    explicit operator bool() const noexcept { return m_p != nullptr; }
    char *data() const noexcept { return m_p; }

    ORVADRM::key key() const noexcept
    {
        return {detail::get<uint32_t>(m_p, 0), detail::get<uint32_t>(m_p, 4)};
    }
    ORVA::latlon position() const noexcept
    {
        return ORVA::latlon(detail::get<double>(m_p, 8), detail::get<double>(m_p, 16));
    }
    uint32_t flags() const noexcept { return detail::get<uint32_t>(m_p, 24); }
    uint32_t link_count() const noexcept { return (flags() >> 3) & 15; }
    ORVADRM::counterpart counterpart() const noexcept;
    ORVADRM::key neighbour_key() const noexcept
    {
        return {detail::get<uint32_t>(m_p, 32), detail::get<uint32_t>(m_p, 36)};
    }
    ORVADRM::key upper_key() const noexcept
    {
        return {detail::get<uint32_t>(m_p, 40), detail::get<uint32_t>(m_p, 44)};
    }
    // Link i, below link_count.
    ORVADRM::link link(uint32_t i) const noexcept
    {
        return ORVADRM::link(m_p + node_record_size + link_entry_size * i);
    }
    // The first link that leads to the node of that index; none when no link does.
    ORVADRM::link find_link(uint32_t target) const noexcept;
    size_t size() const noexcept { return node_record_size + link_entry_size * link_count(); }

private:
    char *m_p = nullptr;
};

// One link geometry record, in place in the tile.
class link_data
{
public:
    link_data() = default;
    explicit link_data(const char *bytes) noexcept : m_p(bytes) {}

    explicit operator bool() const noexcept { return m_p != nullptr; }
    const char *data() const noexcept { return m_p; }

    ORVA::latlon_range range() const noexcept
    {
        return ORVA::latlon_range(detail::get<double>(m_p, 8), detail::get<double>(m_p, 16),
                                  detail::get<double>(m_p, 24), detail::get<double>(m_p, 32));
    }
    uint32_t node_a() const noexcept { return detail::get<uint32_t>(m_p, 40) & 0xFFFFFF; }
    uint32_t node_b() const noexcept { return detail::get<uint32_t>(m_p, 44) & 0xFFFFFF; }
    // The whole words at 44 and 48, which the renderer reads: bits 0x38000000 of the first mark a
    // link shown at every display scale, the low 10 bits of the second its road style.
    uint32_t attribute_word() const noexcept { return detail::get<uint32_t>(m_p, 44); }
    uint32_t class_word() const noexcept { return detail::get<uint32_t>(m_p, 48); }
    // Never negative in a loaded tile.
    int32_t point_count() const noexcept { return detail::get<int32_t>(m_p, 52); }
    ORVA::latlon point(size_t i) const noexcept
    {
        return ORVA::latlon(detail::get<double>(m_p, link_data_record_size + point_size * i),
                            detail::get<double>(m_p, link_data_record_size + point_size * i + 8));
    }
    // The points from node A to node B.
    void points(ORVA::latlon_line_t &line) const;
    size_t size() const noexcept { return link_data_record_size + point_size * size_t(point_count()); }

private:
    const char *m_p = nullptr;
};

// The search node of one road node; its position in its mesh's array is the node index.
using search_node = ORVAASTAR::node<ORVADRM::node>;

struct key_entry
{
    ORVADRM::key key;
    uint32_t index = 0;
};

// The index of one tile: a search node per node record and the key table.
class mesh
{
public:
    static constexpr uint32_t unprepared = 0xFFFFFFFF;

    explicit mesh(ORVA::drm_data *tile) noexcept : m_tile(tile) {}
    mesh(const mesh &) = delete;
    mesh &operator=(const mesh &) = delete;

    ORVA::drm_data *tile() const noexcept { return m_tile; }
    const char *start() const noexcept { return m_start; }
    char *node_start() const noexcept { return m_nodes_start; }
    const char *link_start() const noexcept { return m_links_start; }

    bool indexed() const noexcept { return m_indexed; }
    // Makes the search nodes and the sorted key table of a loaded tile; a later call does nothing.
    void build_index();

    // Valid once indexed.
    uint32_t node_count() const noexcept { return uint32_t(m_nodes.size()); }
    search_node *nodes() noexcept { return m_nodes.data(); }
    // Null at or beyond node_count.
    search_node *node(uint32_t index) noexcept { return index < m_nodes.size() ? &m_nodes[index] : nullptr; }
    uint32_t index_of(const search_node *n) const noexcept { return uint32_t(n - m_nodes.data()); }
    const std::vector<key_entry> &keys() const noexcept { return m_keys; }
    // The node of that key (binary search in the key table); null when none has it.
    search_node *find(const ORVADRM::key &k) noexcept;
    // The first of a's links that leads to b; none when b is not a's neighbour in this tile.
    ORVADRM::link find_link(const search_node *a, const search_node *b) const noexcept;

    // The search generation that last prepared the tile.
    uint32_t stamp() const noexcept { return m_stamp; }
    void set_stamp(uint32_t stamp) noexcept { m_stamp = stamp; }

private:
    friend class ORVA::drm_data;
    // Points at a new tile file; the index is dropped.
    void attach(char *start, char *nodes, const char *links) noexcept;

    ORVA::drm_data *m_tile;
    char *m_start = nullptr;
    char *m_nodes_start = nullptr;
    const char *m_links_start = nullptr;
    bool m_indexed = false;
    std::vector<search_node> m_nodes;
    std::vector<key_entry> m_keys;
    uint32_t m_stamp = unprepared;
};
} // namespace ORVADRM

namespace ORVA
{
// One road-network tile. The bytes are private to the tile, since the route search writes the
// blocked bits into them.
class drm_data : public datum
{
public:
    drm_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata,
             drm_dataset_interface *dataset);
    ~drm_data() override;

    intrusive_ptr<dataset_interface> dataset() const override;
    // Shares the bytes, then makes them private; the tile is initialized only when the signature
    // and every count, offset and node index pass their checks. A failing tile keeps its bytes.
    bool load(const xbuffer &bytes) override;

    ORVADRM::mesh &mesh() noexcept { return *m_mesh; }
    const ORVADRM::mesh &mesh() const noexcept { return *m_mesh; }
    const xbuffer &buffer() const noexcept { return m_buffer; }
    const ex_lock::object &lock_object() const noexcept { return m_lock; }

    // The records of a loaded tile, in file order.
    uint32_t node_count() const noexcept { return uint32_t(m_node_offsets.size()); }
    ORVADRM::node node(uint32_t index) const noexcept;
    uint32_t link_data_count() const noexcept { return uint32_t(m_link_offsets.size()); }
    ORVADRM::link_data link_data(uint32_t index) const noexcept;
    // The geometry record that starts at that offset from the tile start; none when no record does.
    ORVADRM::link_data link_data_at(uint32_t offset) const noexcept;
    const std::vector<uint32_t> &node_offsets() const noexcept { return m_node_offsets; }

private:
    intrusive_ptr<drm_dataset_interface> m_dataset;
    xbuffer m_buffer;
    ex_lock::object m_lock;
    std::unique_ptr<ORVADRM::mesh> m_mesh;
    // The start of every record, checked at load; both ascending.
    std::vector<uint32_t> m_node_offsets;
    std::vector<uint32_t> m_link_offsets;
};

enum drm_direction_code : int32_t
{
    drm_direction_forward = 0,
    drm_direction_reverse = 1,
};

struct drm_node_id
{
    uint32_t level = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t index = 0;

    datum_id tile() const noexcept { return datum_id(level, x, y); }
};

// One road node; keeps its tile alive.
class drm_node
{
public:
    drm_node() = default;
    explicit drm_node(ORVADRM::search_node *node);
    // The pathfinder's node of the id; empty when it has none.
    drm_node(const drm_pathfinder &pathfinder, const drm_node_id &id);
    drm_node(const drm_node &) = default;
    drm_node &operator=(const drm_node &) = default;
    drm_node(drm_node &&other) noexcept;
    drm_node &operator=(drm_node &&other) noexcept;
    ~drm_node() = default;

    explicit operator bool() const noexcept { return m_node != nullptr; }
    ORVADRM::search_node *get() const noexcept { return m_node; }
    const intrusive_ptr<drm_data> &tile() const noexcept { return m_tile; }

    // (0, 0) for an empty handle.
    latlon position() const;
    // All zero for an empty handle.
    drm_node_id id() const;

private:
    ORVADRM::search_node *m_node = nullptr;
    intrusive_ptr<drm_data> m_tile;
};

class drm_link_data_impl : public reference_counter_impl<drm_link_data_impl>
{
public:
    drm_link_data_impl() = default;
    drm_link_data_impl(const intrusive_ptr<drm_data> &tile, ORVADRM::link_data record, const latlon &position,
                       int32_t index, drm_direction_code direction)
        : record(record), position(position), index(index), direction(direction), tile(tile)
    {
    }
    virtual ~drm_link_data_impl() = default;

    ORVADRM::link_data record;
    latlon position{0, 0};
    int32_t index = 0;
    drm_direction_code direction = drm_direction_forward;
    intrusive_ptr<drm_data> tile;
};

struct drm_link_data_id
{
    uint32_t level = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    // Of the geometry record from the start of the tile file.
    uint32_t offset = 0;
    latlon position{0, 0};
    int32_t index = 0;
    drm_direction_code direction = drm_direction_forward;
};

// One position on one link; copies share the impl.
class drm_link_data : public intrusive_ptr<drm_link_data_impl>
{
public:
    drm_link_data();
    drm_link_data(const intrusive_ptr<drm_data> &tile, ORVADRM::link_data record, const latlon &position,
                  int32_t index, drm_direction_code direction);
    drm_link_data(const drm_pathfinder &pathfinder, const drm_link_data_id &id);
    drm_link_data(const drm_link_data &) = default;
    drm_link_data &operator=(const drm_link_data &) = default;
    virtual ~drm_link_data() = default;

    // Keeps the impl and its tile; the record goes, the position becomes (0, 0), index and
    // direction 0.
    void clear();
    // The record's points from node A to node B; the line is left alone without a record.
    void polyline(latlon_line_t &line) const;
    drm_link_data_id id() const;
    latlon position() const;
    int32_t index() const;
    drm_direction_code direction() const;
    // The link from node A to node B in A's record, and from B to A in B's; none when missing.
    ORVADRM::link get_forward_link() const;
    ORVADRM::link get_reverse_link() const;
};

// The generic tiled dataset over road-network tiles: "drm", data type 4, category "default".
class drm_dataset_impl : public dataset_impl<drm_data, drm_dataset_interface>
{
public:
    explicit drm_dataset_impl(data_loader &loader);
};

intrusive_ptr<drm_dataset_interface> create_drm_dataset(data_loader &loader);
} // namespace ORVA
