// Road networks for the route-search tests and benchmarks: nodes placed in level-5 tiles, roads
// between nodes of one tile (one geometry record each, a link in both nodes' records) and
// counterpart joins between tiles, written out as road tiles.
#pragma once

#include "drm_tile_writer.h"

#include <cmath>
#include <map>
#include <vector>

namespace drm_test
{
struct net_node
{
    ORVA::datum_id tile;
    latlon position{0, 0};
    uint32_t flags = 0;
    ORVADRM::key neighbour;
    ORVADRM::key upper;
    uint32_t local = 0; // index in its tile
};

// Has to stay an aggregate with a, b and length in this order, because network::road() fills it
// with designated initialisers.
struct net_road
{
    // Both ends are indexes into network::nodes, not indexes within a tile.
    int a = 0;
    int b = 0;
    // Quarter metres in the tests' cost formula, so 400 counts as 100 m. It is independent of the
    // distance between the two positions.
    uint32_t length = 400;
    uint32_t attributes = 0;
    uint32_t speed = 0;
    uint32_t slowdown = 0;
    bool closed_ab = false; // no travel from a to b
    bool closed_ba = false;
    // Bearings at a toward b and at b toward a; negative: from the positions.
    int bearing_ab = -1;
    int bearing_ba = -1;
    std::vector<latlon> middle{}; // points between the two nodes
};

// Positions are in radians. The longitude difference is scaled by the cosine of the latitude so
// that both legs are in the same measure; the result is in whole degrees clockwise from north.
inline int bearing_between(const latlon &from, const latlon &to)
{
    const double d =
        std::atan2((to.longitude - from.longitude) * std::cos(from.latitude), to.latitude - from.latitude);
    const int b = int(std::lround(d * 180 / 3.141592653589793));
    // Brings the range -180 to 180 into 0 to 359: due west gives -90, then 270.
    return (b % 360 + 360) % 360;
}

class network
{
public:
    int add(const ORVA::datum_id &tile, const latlon &position)
    {
        net_node n;
        n.tile = tile;
        n.position = position;
        // A tile seen for the first time starts counting at 0, so local indexes run without gaps
        // in the order of the add() calls.
        n.local = m_count[key_of(tile)]++;
        nodes.push_back(n);
        return int(nodes.size()) - 1;
    }
    // The reference lets the caller set the remaining fields, but holds only until the next road()
    // call, which may reallocate the vector.
    net_road &road(int a, int b, uint32_t length = 400)
    {
        roads.push_back({.a = a, .b = b, .length = length});
        return roads.back();
    }
    // a's counterpart of the kind bit is b.
    void join(int a, uint32_t kind_bit, int b)
    {
        // Only a's record changes; a join known on both sides takes a second call with the nodes
        // swapped. Bit 11 fills upper and every other bit shares neighbour, so a node holds one of
        // each.
        nodes[a].flags |= kind_bit;
        if (kind_bit == (1u << 11))
            nodes[a].upper = key(b);
        else
            nodes[a].neighbour = key(b);
    }
    // Derived from the index over the whole network, so keys differ between tiles and levels too;
    // node 0 gets {1, 7}.
    ORVADRM::key key(int n) const { return {uint32_t(n) + 1, 7}; }
    ORVA::drm_node_id id(int n) const
    {
        return {nodes[n].tile.level(), nodes[n].tile.x(), nodes[n].tile.y(), nodes[n].local};
    }
    // Inverse of id() by linear scan; -1 when no node matches.
    int global(const ORVA::drm_node_id &id) const
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].tile == id.tile() && nodes[i].local == id.index)
                return int(i);
        return -1;
    }

    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, written_tile> tiles() const
    {
        std::map<std::tuple<uint32_t, uint32_t, uint32_t>, tile_layout> layouts;
        // Nodes go in before roads, because each road appends links to node entries that must
        // already exist.
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const net_node &n = nodes[i];
            tile_layout &s = layouts[key_of(n.tile)];
            s.nodes.resize(std::max<size_t>(s.nodes.size(), n.local + 1));
            s.nodes[n.local] = {.key = key(int(i)),
                                .position = n.position,
                                .flags = n.flags,
                                .neighbour = n.neighbour,
                                .upper = n.upper};
        }
        for (const net_road &r : roads)
        {
            const net_node &a = nodes[r.a];
            const net_node &b = nodes[r.b];
            // b.local is used as an index into a's tile as well, so both ends must lie in one
            // tile; a crossing between tiles needs join().
            tile_layout &s = layouts[key_of(a.tile)];
            geometry_spec g{.a = a.local, .b = b.local};
            g.points.push_back(a.position);
            g.points.insert(g.points.end(), r.middle.begin(), r.middle.end());
            g.points.push_back(b.position);
            // Taken before the push, so it is the index of the record about to be added, which
            // both links share.
            const uint32_t record = uint32_t(s.geometries.size());
            s.geometries.push_back(g);
            // The link at `from` toward `to`, closed when travel from `from` is, with the other
            // direction's closure in word 3.
            auto entry =
                [&](const net_node &from, const net_node &to, bool closed_out, bool closed_in, int bearing)
            {
                const uint32_t at =
                    bearing >= 0 ? uint32_t(bearing) : uint32_t(bearing_between(from.position, to.position));
                s.nodes[from.local].links.push_back({.target = to.local,
                                                     .attributes = r.attributes | (closed_out ? 4u : 0u),
                                                     .length = r.length,
                                                     .speed = r.speed,
                                                     .slowdown = r.slowdown,
                                                     .bearing = at,
                                                     .reverse_closed = closed_in,
                                                     .geometry = record});
            };
            // With closed_ba alone, a's link gets reverse_closed and b's link gets attribute bit
            // 2.
            entry(a, b, r.closed_ab, r.closed_ba, r.bearing_ab);
            entry(b, a, r.closed_ba, r.closed_ab, r.bearing_ba);
        }
        std::map<std::tuple<uint32_t, uint32_t, uint32_t>, written_tile> out;
        for (const auto &[k, s] : layouts)
            out[k] = write_drm(s);
        return out;
    }

    // Writes a snapshot: nodes, roads or joins changed later reach the world only through another
    // call.
    void publish(road_world &world) const
    {
        for (const auto &[k, w] : tiles())
            world.put(ORVA::datum_id(std::get<0>(k), std::get<1>(k), std::get<2>(k)), w);
    }

    // The position in this vector is the node's identity for roads, keys and global(), so entries
    // must not be reordered or removed.
    std::vector<net_node> nodes;
    std::vector<net_road> roads;

private:
    // The level is part of the key, so tiles with equal x and y on different levels stay apart.
    static std::tuple<uint32_t, uint32_t, uint32_t> key_of(const ORVA::datum_id &k)
    {
        return {k.level(), k.x(), k.y()};
    }
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> m_count;
};
} // namespace drm_test
