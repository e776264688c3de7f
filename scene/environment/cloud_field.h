// The cloud field of the 3-D view: clouds over the whole globe in a fixed quadtree of latitude and
// longitude cells built once when the view is initialised (level 3 the globe, level 2 cells of
// 45 degrees, level 1 of 5 degrees, level 0 of 2.5 degrees).
//
// Seen from 10 km up (fading in until 20 km) the cells of one level are drawn as squares of a
// global cloud picture at 10000 m; near the ground (up to 23 km, fading out from 10 to 20 km) the
// visible level-1 cells carry individual clouds of four kinds (cloud_layers.h), generated as cells
// come into view. How many follows the view's cloud count option and the weather effect's current
// state. The view owns the field and draws it once per pane after the terrain and the shapes; all
// of it runs on the view's window thread.
#pragma once

#include "cloud_layers.h"

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/texture.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ORVA
{
class night_sky;
class glweather_effect_impl;

namespace detail
{
class draw_context;
}

struct cloud_node
{
    cloud_node() = default;
    // Copies every field; each child of the copy is a blank node initialised again by
    // create_clouds from the source child's level, range and v coordinates, and the copy's layers
    // are new empty layers of the same kinds (a layer belongs to one node only).
    cloud_node(const cloud_node &other);
    cloud_node(cloud_node &&) noexcept = default;
    cloud_node &operator=(const cloud_node &) = delete;
    cloud_node &operator=(cloud_node &&) noexcept = default;
    ~cloud_node();

    // Only level-1 nodes fill the first four (Cirrus, Cirrocumulus, Cirrostatus, Altocumulus).
    std::unique_ptr<cloud_base> layers[10];
    // 1 for the root only, which is never culled.
    uint8_t root = 0;
    latlon_range range{0, 0, 0, 0};
    // (S,W), (S,E), (N,E), (N,W) at altitude 0, then the same at the bulge altitude of the cell.
    point_3<double> box[8];
    // (S,W), (S,E), (N,E), (N,W) at 10000 m.
    point_3<double> cover[4];
    std::vector<cloud_node> children;
    // Cover texture coordinates: u from the longitudes over pi (less 1 in the east half), v handed
    // down by the parent.
    double u_west = 0;
    double u_east = 0;
    double v_south = 0;
    double v_north = 0;
    // 3 at the root, 0 at the leaves.
    int level = 0;
};

class cloud_effect : public reference_counter_impl<cloud_effect>
{
public:
    using draw_batch = detail::cloud_draw_batch;

    static constexpr double kCoverAltitude = 10000;
    // The eye height at and below which the cover squares are those of level 0.
    static constexpr double kFineCoverHeight = 600000;

    // An empty root; the textures are the sprite atlas ("TEXTURE" 100) and the west and east
    // cover (106, 107), made with linear filters clamped to the edge.
    cloud_effect();
    virtual ~cloud_effect();

    // Initialises the node and creates its subtree. The view calls it once on the root with level
    // 3, the whole globe (south -pi/2, west 0, north pi/2, east 2 pi), v from 0 to 1, root flag 1.
    static void create_clouds(cloud_node &node, int level, const latlon_range &range, double v_south,
                              double v_north, bool root);
    // One pane's clouds: the cover from above with view option "cloud cover", the individual
    // clouds near the ground with "individual clouds"; nothing while the clouds-on flag is clear.
    // The caller sets GL light 0's position again afterwards.
    void draw(detail::draw_context &context, night_sky *sky, glweather_effect_impl *weather);
    // The two recursive passes: the cells' clouds brought up to date and appended to the cloud
    // buffer, and the cover squares of the level the eye height asks for.
    static void update_clouds(cloud_node &node, draw_batch &batch);
    static void collect_cover(cloud_node &node, draw_batch &batch);
    // Deletes the node's layers and, recursively, its children.
    static void release_layers(cloud_node &node);
    // Frees the textures' records and the tree (the view's destruction).
    void destroy();

    cloud_node root;
    glEffect::texture textures[3];
    // Copied from view option bit 0x10000 every frame.
    bool enabled = false;
};
} // namespace ORVA
