// Road-network tiles: the checks of a tile file, the records in place, the per-tile index and the
// handles of one node or one position on a link.
#include <orva/geodata/drm_data.h>

#include <algorithm>

namespace ORVADRM
{
using detail::get;

namespace
{
// The checks every tile passes before anything reads its records, all sizes in 64 bits against
// the bytes present: the header; each node record and each geometry record (m not negative)
// within the bytes; the node section and the geometry section after the header and apart from
// each other, so that writing a blocked bit never changes a count or an index that was checked;
// node indices A and B and every link target below node_count; every link's geometry offset at
// the start of a geometry record. Fills the record offsets in file order.
bool lay_out(const char *b, uint64_t size, std::vector<uint32_t> &nodes, std::vector<uint32_t> &links)
{
    // load passes null for an empty buffer, so null is tested first. The UINT32_MAX limit lets
    // every position below fit the 32-bit offsets that are stored.
    if (b == nullptr || size < header_size || size > UINT32_MAX || get<uint32_t>(b, 0) != signature)
        return false;
    const uint64_t node_count = get<uint32_t>(b, 56);
    const uint64_t link_count = get<uint32_t>(b, 60);
    const uint64_t node_offset = get<uint32_t>(b, 64);
    const uint64_t link_offset = get<uint32_t>(b, 72);
    // Both offsets must lie within the bytes before the subtractions below, since size -
    // node_offset is unsigned and would wrap to a huge value.
    if (node_offset < header_size || link_offset < header_size || node_offset > size || link_offset > size)
        return false;
    // A lower bound only, as link entries and points come on top. It ties the counts to the file's
    // size, so a short file that claims billions of records fails here and not in reserve.
    if (node_count * node_record_size > size - node_offset ||
        link_count * link_data_record_size > size - link_offset)
        return false;

    nodes.reserve(size_t(node_count));
    uint64_t at = node_offset;
    for (uint64_t i = 0; i < node_count; ++i)
    {
        // at never passes size, because each record was checked before at moved, so the
        // subtraction cannot wrap. The fixed part must be present before the link count inside it
        // is read.
        if (size - at < node_record_size)
            return false;
        // Bits 3 to 6 of the word at 24 count the link entries after the fixed part, 0 to 15. A
        // word of 0x28 gives 5, so the next record starts five entries beyond the fixed part.
        const uint64_t record = node_record_size + link_entry_size * ((get<uint32_t>(b, at + 24) >> 3) & 15);
        if (size - at < record)
            return false;
        nodes.push_back(uint32_t(at));
        at += record;
    }
    const uint64_t node_end = at;

    links.reserve(size_t(link_count));
    at = link_offset;
    for (uint64_t i = 0; i < link_count; ++i)
    {
        if (size - at < link_data_record_size)
            return false;
        const int32_t m = get<int32_t>(b, at + 52);
        // Cast to 64 bits unsigned, -1 would become 2^64 - 1 and the product below could wrap to a
        // size that passes.
        if (m < 0)
            return false;
        const uint64_t record = link_data_record_size + point_size * uint64_t(m);
        if (size - at < record)
            return false;
        if ((get<uint32_t>(b, at + 40) & 0xFFFFFF) >= node_count ||
            (get<uint32_t>(b, at + 44) & 0xFFFFFF) >= node_count)
            return false;
        // Offsets are appended in ascending order, which the binary searches here and in
        // link_data_at depend on.
        links.push_back(uint32_t(at));
        at += record;
    }
    const uint64_t link_end = at;

    // Half-open ranges overlap when each starts before the other ends; an empty section overlaps
    // nothing. Nodes at 1000 to 2000 and links at 2000 to 3000 pass, because 2000 < 2000 is false.
    if (node_end > node_offset && link_end > link_offset && node_offset < link_end && link_offset < node_end)
        return false;

    // Link entries get their own pass, since their geometry offsets can only be checked once the
    // geometry section has been walked.
    for (const uint32_t record : nodes)
    {
        const uint32_t n = (get<uint32_t>(b, record + 24) >> 3) & 15;
        for (uint32_t k = 0; k < n; ++k)
        {
            const size_t entry = record + node_record_size + link_entry_size * k;
            if ((get<uint32_t>(b, entry) & 0xFFFFFF) >= node_count)
                return false;
            // The offset sits above the lowest bit of the word: 2001 means offset 1000 with that
            // bit set.
            const uint32_t geometry = get<uint32_t>(b, entry + 12) >> 1;
            if (!std::binary_search(links.begin(), links.end(), geometry))
                return false;
        }
    }
    return true;
}
} // namespace

counterpart node::counterpart() const noexcept
{
    // The mask keeps bits 7 to 11 and 14 and ignores the other flags. Two of these bits together,
    // such as 0x180, match no case and give none.
    switch (flags() & 0x4F80)
    {
    case 1u << 7:
        return counterpart::west;
    case 1u << 8:
        return counterpart::south;
    case 1u << 9:
        return counterpart::east;
    case 1u << 10:
        return counterpart::north;
    case 1u << 11:
        return counterpart::upper;
    case 1u << 14:
        return counterpart::same;
    default:
        return counterpart::none;
    }
}

ORVADRM::link node::find_link(uint32_t target) const noexcept
{
    const uint32_t n = link_count();
    // The first entry wins when several lead to the same target.
    for (uint32_t k = 0; k < n; ++k)
        if (link(k).target() == target)
            return link(k);
    return {};
}

void link_data::points(ORVA::latlon_line_t &line) const
{
    const size_t m = size_t(point_count());
    line.clear();
    line.reserve(m);
    for (size_t i = 0; i < m; ++i)
        line.push_back(point(i));
}

void mesh::attach(char *start, char *nodes, const char *links) noexcept
{
    m_start = start;
    m_nodes_start = nodes;
    m_links_start = links;
    // Search nodes and keys refer to the previous bytes, so they are dropped whenever the start
    // changes and build_index has to run again.
    m_indexed = false;
    m_nodes.clear();
    m_keys.clear();
}

void mesh::build_index()
{
    // Later calls must not rebuild: a running search holds pointers into m_nodes and keeps its
    // costs and parents there.
    if (m_indexed || !m_tile->is_initialized())
        return;
    const std::vector<uint32_t> &offsets = m_tile->node_offsets();
    // Sized once and not grown afterwards, so the addresses handed out stay valid until attach.
    // Nodes keep file order, because link targets are indices in that order.
    m_nodes.assign(offsets.size(), search_node());
    m_keys.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        m_nodes[i].record = ORVADRM::node(m_start + offsets[i]);
        m_nodes[i].mesh = this;
        m_keys[i] = {m_nodes[i].record.key(), uint32_t(i)};
    }
    // Entries start in index order and the sort is stable, so among equal keys find returns the
    // node with the lowest index.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const key_entry &a, const key_entry &b) { return a.key < b.key; });
    m_indexed = true;
}

search_node *mesh::find(const ORVADRM::key &k) noexcept
{
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), k,
                                     [](const key_entry &e, const ORVADRM::key &v) { return e.key < v; });
    // lower_bound may stop at a greater key, so equality is tested too. Before build_index the
    // list is empty and the result is null.
    if (it == m_keys.end() || !(it->key == k))
        return nullptr;
    return node(it->index);
}

ORVADRM::link mesh::find_link(const search_node *a, const search_node *b) const noexcept
{
    // Link targets are indices within one tile, so an index from another mesh would name an
    // unrelated node.
    if (a == nullptr || b == nullptr || a->mesh != this || b->mesh != this)
        return {};
    return a->record.find_link(index_of(b));
}
} // namespace ORVADRM

namespace ORVA
{
drm_data::drm_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata,
                   drm_dataset_interface *dataset)
    : datum(id, metadata), m_dataset(dataset), m_mesh(std::make_unique<ORVADRM::mesh>(this))
{
}

drm_data::~drm_data() = default;

intrusive_ptr<dataset_interface> drm_data::dataset() const
{
    return m_dataset;
}

bool drm_data::load(const xbuffer &bytes)
{
    m_buffer = bytes;
    m_node_offsets.clear();
    m_link_offsets.clear();
    char *start = m_buffer.size() != 0 ? m_buffer.data() : nullptr;
    m_mesh->attach(start, nullptr, nullptr);
    // lay_out may fail with its lists half filled. Local lists keep that out of the members, which
    // stay empty, so node and link_data then return empty handles.
    std::vector<uint32_t> nodes;
    std::vector<uint32_t> links;
    if (!ORVADRM::lay_out(start, m_buffer.size(), nodes, links))
        return false;
    m_node_offsets = std::move(nodes);
    m_link_offsets = std::move(links);
    m_mesh->attach(start, start + ORVADRM::detail::get<uint32_t>(start, 64),
                   start + ORVADRM::detail::get<uint32_t>(start, 72));
    initialized(true);
    return true;
}

ORVADRM::node drm_data::node(uint32_t index) const noexcept
{
    if (index >= m_node_offsets.size())
        return {};
    return ORVADRM::node(m_mesh->m_start + m_node_offsets[index]);
}

ORVADRM::link_data drm_data::link_data(uint32_t index) const noexcept
{
    if (index >= m_link_offsets.size())
        return {};
    return ORVADRM::link_data(m_mesh->m_start + m_link_offsets[index]);
}

ORVADRM::link_data drm_data::link_data_at(uint32_t offset) const noexcept
{
    // Only the exact start of a geometry record is accepted; an offset inside a record would read
    // its fields from the wrong bytes.
    if (!std::binary_search(m_link_offsets.begin(), m_link_offsets.end(), offset))
        return {};
    return ORVADRM::link_data(m_mesh->m_start + offset);
}

// --- handles ---------------------------------------------------------------------------------------

drm_node::drm_node(ORVADRM::search_node *node) : m_node(node)
{
    // The node lives inside the tile's mesh, so the handle keeps the tile beside it.
    if (node != nullptr)
        m_tile = node->mesh->tile();
}

drm_node::drm_node(drm_node &&other) noexcept : m_node(other.m_node), m_tile(std::move(other.m_tile))
{
    // Moving a raw pointer only copies it, so it is cleared by hand; otherwise the source would
    // still point to a node after giving up its tile.
    other.m_node = nullptr;
}

drm_node &drm_node::operator=(drm_node &&other) noexcept
{
    // Without this test, assigning a handle to itself would end by clearing its own node.
    if (this != &other)
    {
        m_node = other.m_node;
        m_tile = std::move(other.m_tile);
        other.m_node = nullptr;
    }
    return *this;
}

latlon drm_node::position() const
{
    return m_node != nullptr ? m_node->record.position() : latlon(0, 0);
}

drm_node_id drm_node::id() const
{
    if (m_node == nullptr)
        return {};
    const datum_id &k = m_node->mesh->tile()->id();
    return {k.level(), k.x(), k.y(), m_node->mesh->index_of(m_node)};
}

drm_link_data::drm_link_data() : intrusive_ptr(new drm_link_data_impl) {}

drm_link_data::drm_link_data(const intrusive_ptr<drm_data> &tile, ORVADRM::link_data record,
                             const latlon &position, int32_t index, drm_direction_code direction)
    : intrusive_ptr(new drm_link_data_impl(tile, record, position, index, direction))
{
}

void drm_link_data::clear()
{
    if (drm_link_data_impl *impl = get())
    {
        impl->record = {};
        impl->position = latlon(0, 0);
        impl->index = 0;
        impl->direction = drm_direction_forward;
    }
}

void drm_link_data::polyline(latlon_line_t &line) const
{
    // Without a record the line keeps its earlier contents; with one, points clears it first.
    if (get() != nullptr && get()->record)
        get()->record.points(line);
}

drm_link_data_id drm_link_data::id() const
{
    const drm_link_data_impl *impl = get();
    if (impl == nullptr)
        return {};
    drm_link_data_id id;
    id.position = impl->position;
    id.index = impl->index;
    id.direction = impl->direction;
    if (impl->record && impl->tile)
    {
        const datum_id &k = impl->tile->id();
        id.level = k.level();
        id.x = k.x();
        id.y = k.y();
        // The byte distance from the tile's start is the form link_data_at takes, so the id leads
        // back to the same record.
        id.offset = uint32_t(impl->record.data() - impl->tile->mesh().start());
    }
    return id;
}

latlon drm_link_data::position() const
{
    return get() != nullptr ? get()->position : latlon(0, 0);
}
int32_t drm_link_data::index() const
{
    return get() != nullptr ? get()->index : 0;
}
drm_direction_code drm_link_data::direction() const
{
    return get() != nullptr ? get()->direction : drm_direction_forward;
}

namespace
{
// The link in the record of node from that leads to node to.
ORVADRM::link record_link(const drm_link_data_impl *impl, bool reverse)
{
    // Links are stored per direction in the record of the node they leave. With A = 4 and B = 9,
    // forward searches node 4 for target 9 and reverse searches node 9 for target 4; either may be
    // absent, which gives an empty link.
    if (impl == nullptr || !impl->record || !impl->tile)
        return {};
    const uint32_t a = impl->record.node_a();
    const uint32_t b = impl->record.node_b();
    const ORVADRM::node from = impl->tile->node(reverse ? b : a);
    return from ? from.find_link(reverse ? a : b) : ORVADRM::link();
}
} // namespace

ORVADRM::link drm_link_data::get_forward_link() const
{
    return record_link(get(), false);
}
ORVADRM::link drm_link_data::get_reverse_link() const
{
    return record_link(get(), true);
}

drm_dataset_impl::drm_dataset_impl(data_loader &loader) : dataset_impl(L"drm", data_type_drm, loader) {}

intrusive_ptr<drm_dataset_interface> create_drm_dataset(data_loader &loader)
{
    return new drm_dataset_impl(loader);
}
} // namespace ORVA
