// Free 3-D shapes in earth-centred Cartesian space (metres), drawn once per pane: independent line
// segments between coloured points, clouds of round coloured points, lit indexed triangle
// surfaces, depth-sorted translucent triangle soups, extruded prisms with caps and apexes, and
// spheres.
//
// Geometry is kept in floats relative to a double-precision origin near it. Every setter returns
// false on an empty handle; a transparent shape (the default where one is offered) draws in the
// translucent pass without depth writes, an opaque one in the opaque pass with them.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
// One segment in the segment buffer's own vertex form: two points relative to the shape's offset,
// each with its colour bytes.
struct gls_linesegs3d_lineseg
{
    struct vertex
    {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    vertex first;
    vertex second;
};

// Independent straight segments with one line style, coloured per vertex.
class ORVA_SCENE_EXPORT gls_linesegs3d : public glshape
{
public:
    bool create();
    // The point that points added later, and the buffer origin at the next finish, are relative to.
    bool set_offset(const point_3<double> &offset);
    bool reserve(unsigned segments);
    bool add(const point_3<double> &a, const color_4<unsigned char> &color_a, const point_3<double> &b,
             const color_4<unsigned char> &color_b);
    // Binds the shape and draws every vertex stored so far as segments (one more group each call).
    bool finish(const intrusive_ptr<view3d> &view);
    bool set_data(const intrusive_ptr<view3d> &view, const point_3<double> &offset,
                  const std::vector<gls_linesegs3d_lineseg> &segments);
    bool clear();
    bool set_transparent(bool transparent);
    // Widths above 0 are kept within 1..20; 0 and below become -1..-20.
    bool set_linestyle(const shape_line_style &style);
    bool enable_vbo(bool on);
    bool enable_line_smooth(bool on);
};

// A static cloud of round points of one size, coloured per point.
class ORVA_SCENE_EXPORT gls_particle3d : public glshape
{
public:
    bool create();
    bool set_offset(const point_3<double> &offset);
    bool reserve(unsigned points);
    // False, nothing stored, when the counts differ.
    bool add(const std::vector<point_3<double>> &points, const std::vector<color_4<unsigned char>> &colors);
    bool add(const std::vector<point_3<double>> &points, const color_4<unsigned char> &color);
    bool add(const point_3<double> &point, const color_4<unsigned char> &color);
    bool finish(const intrusive_ptr<view3d> &view);
    // Pixels at 96 dpi; 1 until set.
    bool set_size(float size);
    bool set_transparent(bool transparent);
    bool clear();
};

struct gls_surface3d_data
{
    struct vertex
    {
        point_3<double> position;
        color_4<unsigned char> color;
    };
    struct triangle
    {
        uint32_t index[3];
    };
    // The shape's bounds; its centre on the sphere is the vertex origin.
    latlon_range range;
    std::vector<vertex> vertices;
    std::vector<triangle> triangles2;
    std::vector<triangle> triangles1;
};

// An indexed triangle mesh with two triangle sets, vertex normals averaged from the triangles,
// lit from a light mirrored about the camera, optionally with its triangle edges as grid lines.
class ORVA_SCENE_EXPORT gls_surface3d : public glshape
{
public:
    bool create();
    // False, the shape empty, when an index of either set is not below the vertex count.
    bool set_data(const intrusive_ptr<view3d> &view, const gls_surface3d_data &data);
    bool clear();
    bool enable_lighting(bool on);
    bool set_grid_line_color(const color_4<float> &color);
    // a: the surface (and triangle set 2), b: triangle set 1.
    bool set_surface_phase_mask(bool a, bool b);
    // a: grid lines in the opaque pass, b: in the translucent pass.
    bool set_grid_line_phase_mask(bool a, bool b);
};

// Corners in the surface buffer's own vertex form: position relative to the offset, normal, colour.
struct gls_dynsurface3d_vertex
{
    float x, y, z;
    float nx, ny, nz;
    uint8_t r, g, b, a;
};
struct gls_dynsurface3d_data
{
    struct triangle
    {
        gls_dynsurface3d_vertex corner[3];
    };
    std::vector<triangle> triangles;
    // Triangle indices where a new part begins; triangles are depth-sorted only within a part.
    std::vector<uint64_t> part_starts;
};

// 0 the input order, 1 sorted again whenever the eye moved, 2 sorted once per request.
enum gls_dynsurface3d_sort_mode : int32_t
{
    gls_dynsurface3d_sort_none = 0,
    gls_dynsurface3d_sort_moving = 1,
    gls_dynsurface3d_sort_once = 2,
};

// A soup of ready triangles drawn translucent, sorted back to front part by part as asked.
class ORVA_SCENE_EXPORT gls_dynsurface3d : public glshape
{
public:
    bool create();
    bool set_data(const intrusive_ptr<view3d> &view, const point_3<double> &offset, const gls_dynsurface3d_data &data);
    bool clear();
    // Alpha 0 (the default): no grid lines.
    bool set_grid_line_color(const color_4<unsigned char> &color);
    bool set_sort_mode(gls_dynsurface3d_sort_mode mode);
    bool set_zwriting(bool on);
    // The surface keeps its colours' own alpha: this changes nothing.
    bool set_alpha(unsigned char alpha);
};

// One prism: a ring extruded from base_altitude - bottom to base_altitude + top.
struct gls_prism3d_data
{
    const latlon *points;
    uint32_t count;
    double base_altitude;
    double top;
    double bottom;
    color_4<unsigned char> color;
    // 1 smooth wall normals, 2 top cap, 4 bottom cap, 0x10 apex at the top, 0x20 apex at the
    // bottom (without 0x10), 0x40 keep the point order, 0x80 reverse it.
    int32_t flags;
    latlon apex;
};

// Polygon stipple patterns of a prism: 1 to 41 (40 solid, 41 empty); 0 means solid.
using fill_hatches = int32_t;

// Lit solids extruded from latitude/longitude rings; many prisms in one shape.
class ORVA_SCENE_EXPORT gls_prism3d : public glshape
{
public:
    bool create();
    bool set_data(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count, double base_altitude,
                  double top, double bottom, const color_4<unsigned char> &color, int flags);
    bool set_data(const intrusive_ptr<view3d> &view, const latlon_line_t &points, double base_altitude, double top,
                  double bottom, const color_4<unsigned char> &color, int flags);
    bool set_data(const intrusive_ptr<view3d> &view, const gls_prism3d_data &prism);
    bool set_data(const intrusive_ptr<view3d> &view, const std::vector<gls_prism3d_data> &prisms);
    bool clear();
    bool set_transparent(bool transparent);
    bool enable_vbo(bool on);
    bool set_hatch_pattern(fill_hatches pattern);
};

// One lit sphere in the shape's colour.
class ORVA_SCENE_EXPORT gls_sphere3d : public glshape
{
public:
    bool create();
    bool set_radius(const intrusive_ptr<view3d> &view, const point_3<double> &centre, double radius);
    bool set_center(const point_3<double> &centre);
    bool clear();
    bool enable_vbo(bool on);
};
} // namespace ORVA
