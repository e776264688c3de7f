// The track sections of a route: one per route record, with the textured meshes of its bed, its
// side walls (arched linings for the covered kinds) and its end walls, the box the view culls it
// by, and, for the covered kinds, the boxes through which a terrain tile's ground is cut away.
// The route (objects/transport/transport_effect.h) joins the sections' 2.25 m lines into the two
// track lines the trains run on.
#pragma once

#include "objects/transport/route_file.h"

#include <orva/scene/primitive_buffer.h>

#include <array>
#include <memory>
#include <vector>

namespace glEffect
{
class texture;
}

namespace ORVA
{
class dem_data;

namespace detail
{
class draw_context;

// What the transport effect hands every track pass: the draw context, its value, two render
// states (the first is attached to the section's buffers), the transport textures 103, 104 and
// 105 of the bed, side and end meshes, the squared distance from the eye to the horizon and the
// show flag.
struct transport_draw_parameters
{
    draw_context *context = nullptr;
    int32_t value = 0;
    intrusive_ptr<render_state> states[2];
    glEffect::texture *textures[3] = {nullptr, nullptr, nullptr};
    double horizon_distance_squared = 0;
    int32_t show = 0;
};

// A box of the covered track: six planes (a x + b y + c z + d, inside where it is at least 1e-4),
// its corners in the section's frame, the origin and the latitude/longitude range of its corners.
struct ground_box
{
    double planes[6][4];
    point_3<double> corners[8];
    point_3<double> origin;
    latlon_range range;
};

// A triangle being cut by the box planes, with the first plane it has still to pass.
struct box_triangle
{
    point_3<double> v[3];
    int plane = 0;
};
// Cuts the triangles to the inside of the box's planes: whole ones pass on, cut ones keep the
// inside part (two triangles when two vertices are inside, the second appended to the list and
// tested against the remaining planes from the current one).
void clip_triangles_to_box(const ground_box &box, std::vector<box_triangle> &triangles);

// A terrain tile as the ground pass reads it: its DEM, the extents its samples span and their
// counts (one sample of margin on every side).
struct ground_tile
{
    const dem_data &dem;
    double south;
    double north;
    double west;
    double east;
    uint16_t rows;
    uint16_t columns;
};

class track_section
{
public:
    // Kind 0 for id 189 (open track), 1 for 190, 2 for any other (covered track).
    explicit track_section(const route_record &record);
    track_section(const track_section &) = delete;
    track_section &operator=(const track_section &) = delete;

    // The bed-and-wall mesh (kind 0) or the arched mesh with its end walls and ground boxes.
    void build_meshes();
    // The track pass: nothing outside the frustum or more than 1000 m from the eye.
    void draw(const transport_draw_parameters &parameters);
    // The ground pass of a covered (kind 2) section: the tile's ground inside the boxes, drawn
    // 0.01 m above the terrain.
    void draw_ground(const ground_tile &tile, draw_context &context);

    // Whether the pane of the context sees the section, by its corners and the eye's distance.
    bool visible(const draw_context &context) const;

    int32_t kind;
    point_3<double> origin;
    std::vector<point_3<double>> centre_line;
    std::vector<point_3<double>> side_line_left;
    std::vector<point_3<double>> side_line_right;
    std::vector<point_3<double>> track_line_right;
    std::vector<point_3<double>> track_line_left;
    latlon_range range;
    point_3<double> corners[8];
    static_primitive_buffer_vntd bed;
    static_primitive_buffer_vntd side;
    static_primitive_buffer_vntd end;
    std::vector<ground_box> ground_boxes;
};

// The 12-point outline of the arched opening across the track from P to Q (metres), with the up
// direction at P.
std::array<point_3<double>, 12> arch_outline(const point_3<double> &p, const point_3<double> &q,
                                             const vector_3<double> &up);
} // namespace detail
} // namespace ORVA
