// Route search on the tiled road network: the node nearest to a position, the point of a road
// nearest to a position, and the cheapest route between two nodes.
//
// The route search is a bidirectional uniform-cost search: forward from the start node and backward
// from the goal node at once, each direction expanding while its cheapest open node costs less than
// the other direction's; it climbs from detailed tiles near the two ends (levels 6 to 8 within one
// tile of the direction's end, level 5 within one tile of the box of both ends) to coarser ones
// through the nodes' counterparts, and ends when both open sets are empty. Relaxations costlier
// than the best meeting found are dropped.
//
// Mode (given to each operation): bits 0 to 7 are the attribute bits a link may carry and still be
// used; bit 30 selects the time cost L / (c + 5 - s) instead of the distance cost. A turn of more
// than 30 degrees at a node costs 10 + |t| * 5 / 90 more, t the turn angle (0 straight on, 180 a
// U-turn); the turn at the node where the two searches meet is charged to their meeting.
//
// All search state lives in the shared tiles, so one route search at a time may run over a
// dataset; the tile callback runs on the searching thread.
#pragma once

#include <orva/geodata/drm_data.h>

#include <vector>

namespace ORVA
{
// Called once per tile and search generation, after the blocked bits were cleared; it may set them.
using drm_tile_callback = void (*)(ORVADRM::mesh *mesh, uint64_t user);
using drm_point_list = std::vector<latlon>;

inline constexpr uint32_t drm_mode_attributes = 0xFF;
inline constexpr uint32_t drm_mode_time = 1u << 30;

class drm_pathfinder;
class drm_path;

class drm_pathfinder_impl : public reference_counter_impl<drm_pathfinder_impl>
{
public:
    explicit drm_pathfinder_impl(const intrusive_ptr<drm_dataset_interface> &dataset) : dataset(dataset) {}
    virtual ~drm_pathfinder_impl() = default;

    // Emptied by every route search, otherwise the caller's.
    drm_point_list points;
    drm_point_list points_start;
    drm_point_list points_end;
    intrusive_ptr<drm_dataset_interface> dataset;
    // Of the last route search.
    latlon start{0, 0};
    latlon goal{0, 0};
    uint32_t generation = 0;
    drm_tile_callback callback = nullptr;
    uint64_t user = 0;
    // How many nodes the last route search took from its open sets, for measurements.
    uint64_t settled = 0;
};

// A pathfinder over a dataset manager's road-network dataset; an empty handle answers false or
// none to everything.
class drm_pathfinder : public intrusive_ptr<drm_pathfinder_impl>
{
public:
    drm_pathfinder() = default;
    explicit drm_pathfinder(const intrusive_ptr<dataset_manager_interface> &manager);
    drm_pathfinder(const drm_pathfinder &) = default;
    drm_pathfinder &operator=(const drm_pathfinder &) = default;
    virtual ~drm_pathfinder() = default;

    // Starts a new search generation: every tile fetched from now on is prepared again.
    bool find_init();
    bool set_callback_func(drm_tile_callback callback, uint64_t user);

    bool find_nearest_node(const latlon &position, uint32_t mode, drm_node_id &result) const;
    bool find_nearest_node(const latlon &position, uint32_t mode, drm_node &result) const;
    // The nearest point on a usable link; the double has no effect.
    bool find_nearest_link_data(const latlon &position, uint32_t mode, double unused,
                                drm_link_data_id &result) const;
    bool find_nearest_link_data(const latlon &position, uint32_t mode, double unused,
                                drm_link_data &result) const;

    // False when a tile of either node is missing or no route exists.
    bool find_path(const drm_node_id &start, const drm_node_id &goal, uint32_t mode, drm_path &path);

    // The search node of the id; null when its tile is missing or the index is not below its
    // node count.
    ORVADRM::search_node *get_node(const drm_node_id &id) const;
    // The node's counterpart, with the corridor test when a position is given; null when none.
    ORVADRM::search_node *get_ref_node(ORVADRM::search_node *node, const latlon *position) const;
    // The geometry record of the link from the first node to the second; none unless both ids name
    // the same tile and such a link exists.
    ORVADRM::link_data get_link_data(const drm_node_id &from, const drm_node_id &to) const;
    // Fetches the id's tile into tile and gives the record at the id's offset; none when the tile
    // is missing or no record starts there.
    ORVADRM::link_data get_link_data(const drm_link_data_id &id, intrusive_ptr<drm_data> &tile) const;

    // Null for an empty handle.
    drm_point_list *points() const;
    drm_point_list *points_start() const;
    drm_point_list *points_end() const;

    // Whether the segment from p to q meets the rectangle [x0, x1] x [y0, y1] (bounds included).
    static bool intersects(double x0, double y0, double x1, double y1, const point_2<double> &p,
                           const point_2<double> &q);
};

struct drm_route_step
{
    ORVADRM::search_node *from = nullptr;
    ORVADRM::search_node *to = nullptr;
    bool colour_1 = false;
    bool colour_2 = false;
};

// The drawing target of a route.
class drm_path_shape_helper
{
public:
    virtual ~drm_path_shape_helper() = default;
    virtual void begin_shape() = 0;
    virtual void end_shape() = 0;
    virtual void add_segment(const latlon &from, uint32_t from_colour, const latlon &to,
                             uint32_t to_colour) = 0;
};

class drm_path_impl : public reference_counter_impl<drm_path_impl>
{
public:
    explicit drm_path_impl(drm_pathfinder_impl *pathfinder) : pathfinder(pathfinder) {}
    virtual ~drm_path_impl() = default;

    // In route order, each step (nearer the start, nearer the goal).
    std::vector<drm_route_step> steps;
    // The path must not outlive it.
    drm_pathfinder_impl *pathfinder;
    double distance = 0;
    double time = 0;
    // The tiles of the steps' nodes, kept alive as long as the steps.
    std::vector<intrusive_ptr<drm_data>> tiles;
};

// A route: its steps, total length (metres) and travel time (seconds). Copies share the impl.
class drm_path : public intrusive_ptr<drm_path_impl>
{
public:
    static constexpr uint32_t colour_1 = 0xFFFF80FF;
    static constexpr uint32_t colour_2 = 0xFFFF40FF;
    static constexpr uint32_t colour_plain = 0xFFFF00FF;

    drm_path() = default;
    explicit drm_path(const drm_pathfinder &pathfinder);
    drm_path(const drm_path &) = default;
    drm_path &operator=(const drm_path &) = default;
    virtual ~drm_path() = default;

    void clear();
    bool empty() const;
    double distance() const;
    double time() const;
    // Every step's points in order; the point two steps share appears twice.
    void polyline(latlon_line_t &line) const;
    // The points of the link from from to to: in stored order when its record starts at from, else
    // reversed; none unless both nodes lie in one tile and the link exists.
    void polyline(const ORVADRM::search_node *from, const ORVADRM::search_node *to,
                  latlon_line_t &line) const;
    // One segment per pair of consecutive points of every step; false only without an impl.
    bool create_colored_linesegs(drm_path_shape_helper &helper) const;
};
} // namespace ORVA
