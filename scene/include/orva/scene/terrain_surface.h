// The terrain of the globe: meshed surfaces that cover one tile rectangle each, own one retained
// buffer with the tile's mesh and carry a bounding hexahedron; the bowl mesh under the underground
// view; the elevation surface that meshes a DEM tile with a skirt, draws itself with the
// underground cut-away, and answers the terrain height services that everything on the ground
// reads.
//
// Geometry is in the globe-centred frame: a position becomes bl2g(position) x (6370000 + altitude).
// Mesh positions are floats relative to the buffer origin bl2g(tile centre) x 6370000, computed in
// double first. The mesh builders never call OpenGL, so they run on a tile-loader worker; drawing
// and picking run on the view's thread. A surface is read-only once built, but for last_use.
#pragma once

#include <orva/geodata/dem_data.h>
#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/scene/texture.h>
#include <orva/systime.h>

#include <oneapi/tbb/spin_rw_mutex.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
class camera_state;
class draw_context;
class intersection_context;
struct view_resources;
} // namespace ORVA::detail

namespace ORVA
{
// The polymorphic root of the terrain surfaces. It has exactly the two virtual operations and no
// virtual destructor: a surface is deleted through its count, whose template knows the class.
class meshed_surface_impl
{
public:
    // Height in metres of sample (row, column) of the surface's grid; row 0 lies one sample south
    // of the tile, column 0 one sample west of it.
    virtual double grid_height(int32_t row, int32_t column) const = 0;
    // Height in metres of the ground at a position; the flags belong to the concrete class.
    virtual double ground_height(const latlon &position, int32_t flags) const = 0;

    intrusive_ptr<detail::base_primitive_buffer_impl> mesh;
    // Unit directions of the corners south-west, north-west, north-east, south-east.
    point_3<double> corner_directions[4];
    // The hexahedron: 0 SW low, 1 SW high, 2 NW low, 3 NW high, 4 NE low, 5 NE high, 6 SE low,
    // 7 SE high.
    point_3<double> corners[8];
    // Words of the index store that hold the surface strips (headers included), skirt excluded.
    int32_t surface_index_length = -1;
    double east = 0, west = 0, north = 0, south = 0;
    // Radial bounds from the globe centre, before the 100 m margin.
    uint32_t outer_radius = 0;
    uint32_t inner_radius = 0;
    int32_t max_elevation = 0;
    int32_t min_elevation = 0;

protected:
    meshed_surface_impl() noexcept;
    meshed_surface_impl(const meshed_surface_impl &) = delete;
    meshed_surface_impl &operator=(const meshed_surface_impl &) = delete;
    ~meshed_surface_impl();
};

class get_elevation_color_interface;

namespace detail
{
// What the operations of surface_base do, on the surface's common fields.
void set_surface_range(meshed_surface_impl &s, double east, double west, double north, double south,
                       int32_t altitude);
// The radius rule: the tangent plane at altitude t and the corner plane through the south-east
// corner at altitude k, met along the south-west corner's direction.
void set_surface_radii(meshed_surface_impl &s, double tangent_altitude, double corner_altitude);
bool build_surface_bounds(meshed_surface_impl &s);
// Whether the eye position lies in the rectangle, each angle compared on the circle.
bool eye_over_rectangle(const latlon &eye, double south, double north, double west, double east);
double surface_eye_distance(const meshed_surface_impl &s, const camera_state &camera);
// threshold: the depth behind the eye plane down to which a vertex still counts.
void cull_surface(const meshed_surface_impl &s, bool built, const camera_state &camera, double &near_depth,
                  double threshold, uint32_t vertex_limit);
bool surface_ray_hits_box(const meshed_surface_impl &s, const intersection_context &context);
bool surface_contains_point(const meshed_surface_impl &s, const intersection_context &context);

// The four builders: each gives the surface a new counted buffer with its origin, material and
// state, fills both stores and sets surface_index_length. False, with the mesh left as it was,
// when the grid is smaller than 5 x 5 or a store would pass 0xFFFFFFFF bytes.
bool build_mesh_textured(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                         int32_t columns, double skirt_altitude);
bool build_mesh_lit(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                    int32_t columns, double skirt_altitude);
bool build_mesh_coloured(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                         int32_t columns, double skirt_altitude, get_elevation_color_interface &colours);
bool build_mesh_lit_coloured(meshed_surface_impl &s, material_state *material, render_state *state,
                             int32_t rows, int32_t columns, double skirt_altitude,
                             get_elevation_color_interface &colours);
// The side walls of the edges in the mask (1 north, 2 west, 4 east, 8 south) into w.
void build_surface_walls(const meshed_surface_impl &s, get_elevation_color_interface &colours,
                         primitive_buffer2<vertex_c4ubf>::inner &w, view_resources &resources, int32_t rows,
                         int32_t columns, double alpha, uint32_t mask);

// The tile debug overlay's label of a tile, "level_x_y"; the count of characters.
int format_tile_label(const datum_id &id, wchar_t (&text)[128]);

// An empty lit textured buffer (count 0, no texture, environment 1, word limit all ones) in target,
// the previous one released.
void new_lit_textured_buffer(intrusive_ptr<primitive_buffer3<vertex_ntf>::inner> &target);
} // namespace detail

// The operations that every surface shares, applied to the whole concrete object T. The count is
// first, so the last release deletes T.
template <class T> class surface_base : public reference_counter_impl<T>
{
public:
    // For a surface at one constant altitude: the rectangle, both radii, max_elevation 0 and
    // min_elevation the altitude.
    void set_range(double east, double west, double north, double south, int32_t altitude)
    {
        detail::set_surface_range(self(), east, west, north, south, altitude);
    }
    bool build_bounds() { return detail::build_surface_bounds(self()); }
    // The distance the quadtree refinement compares with the tile size.
    double eye_distance(const detail::camera_state &camera) const
    {
        return detail::surface_eye_distance(self(), camera);
    }
    // Lowers near to the depth of the nearest mesh vertex inside the frustum.
    void cull(const detail::camera_state &camera, double &near_depth) const
    {
        double threshold = 0;
        uint32_t limit = 0xFFFFFFFFu;
        const T &t = static_cast<const T &>(*this);
        if constexpr (requires { t.dem; })
        {
            if (t.dem)
            {
                const dem_header h = t.dem->cheader();
                threshold = -(h.east - h.west) * 19110000.0 / ((h.width - 1) * 3.141592653589793);
                limit = uint32_t(h.height - 1) * uint32_t(h.width - 1);
            }
        }
        detail::cull_surface(t, built, camera, near_depth, threshold, limit);
    }
    // The picking pre-tests against the hexahedron.
    bool ray_hits_box(const detail::intersection_context &context) const
    {
        return detail::surface_ray_hits_box(self(), context);
    }
    bool contains_point(const detail::intersection_context &context) const
    {
        return detail::surface_contains_point(self(), context);
    }

    static bool build_mesh_textured(meshed_surface_impl &s, detail::material_state *material, detail::render_state *state,
                                    int32_t rows, int32_t columns, double skirt_altitude)
    {
        return detail::build_mesh_textured(s, material, state, rows, columns, skirt_altitude);
    }
    static bool build_mesh_lit(meshed_surface_impl &s, detail::material_state *material, detail::render_state *state, int32_t rows,
                               int32_t columns, double skirt_altitude)
    {
        return detail::build_mesh_lit(s, material, state, rows, columns, skirt_altitude);
    }
    static bool build_mesh_coloured(meshed_surface_impl &s, detail::material_state *material, detail::render_state *state,
                                    int32_t rows, int32_t columns, double skirt_altitude,
                                    get_elevation_color_interface &colours)
    {
        return detail::build_mesh_coloured(s, material, state, rows, columns, skirt_altitude, colours);
    }
    static bool build_mesh_lit_coloured(meshed_surface_impl &s, detail::material_state *material, detail::render_state *state,
                                        int32_t rows, int32_t columns, double skirt_altitude,
                                        get_elevation_color_interface &colours)
    {
        return detail::build_mesh_lit_coloured(s, material, state, rows, columns, skirt_altitude, colours);
    }
    static void build_walls(const meshed_surface_impl &s, get_elevation_color_interface &colours,
                            detail::primitive_buffer2<detail::vertex_c4ubf>::inner &w,
                            detail::view_resources &resources, int32_t rows, int32_t columns, double alpha,
                            uint32_t mask)
    {
        detail::build_surface_walls(s, colours, w, resources, rows, columns, alpha, mask);
    }

    // Written by the tile loader at every lookup, read by its purge.
    systime last_use{int64_t(0)};
    // Set once mesh and corners are complete.
    bool built = false;

protected:
    surface_base() noexcept = default;

private:
    meshed_surface_impl &self() noexcept { return static_cast<T &>(*this); }
    const meshed_surface_impl &self() const noexcept { return static_cast<const T &>(*this); }
};

template <class T> class meshed_surface : public surface_base<T>, public meshed_surface_impl
{
protected:
    meshed_surface() noexcept = default;
};

// A cap of one constant altitude below the terrain of a tile; both operations give the altitude.
class bowel_mesh final : public meshed_surface<bowel_mesh>
{
public:
    double grid_height(int32_t row, int32_t column) const override;
    double ground_height(const latlon &position, int32_t flags) const override;

    // The altitude of the bowl of a quadtree level: 2000 m per level from -18000 m at level 0,
    // -1000 m beyond level 8.
    static int32_t altitude_of(uint32_t level) noexcept;
    // The bowl of tile (level, x, y): x eastward from longitude -pi, y southward from the north
    // pole; built with the view's bowl material and state.
    void build(uint32_t level, uint32_t x, uint32_t y, detail::view_resources &resources);
};

class drm_data;
class gllayer_impl;
class surface_elevation;

// The road network of a tile: the links of its road tiles as line strips draped over an elevation
// surface, each strip tagged with its link record and styled when drawn by the road layer. The
// surface itself is flat at altitude 0. Built on the tile loader's road worker; the style hook and
// draw_scale belong to the view's thread.
class surface_drm final : public meshed_surface<surface_drm>
{
public:
    // Copies the road tiles; the rectangle of the range with the radius rule at tangent altitude
    // 100 and corner altitude 0.
    surface_drm(const std::vector<intrusive_ptr<drm_data>> &road_tiles, const latlon_range &range);
    ~surface_drm();

    // Both 0: the surface is flat at altitude 0.
    double grid_height(int32_t row, int32_t column) const override;
    double ground_height(const latlon &position, int32_t flags) const override;

    // Takes the road layer of the view's layer table and drapes every link that meets the
    // rectangle over ground; sets the built flag.
    bool build(detail::view_resources &resources);
    // The group hook of the road strips: a tag 1..15 is a style code (5 to 8 draw with that style's
    // line records), any other tag a link record, drawn by its style's plain bit and scale range.
    static bool style_hook(detail::group_hook_record &record);
    // The colour-only material of roads drawn without a road layer: opaque red.
    static detail::material_state &default_material();

    std::vector<intrusive_ptr<drm_data>> tiles;
    intrusive_ptr<surface_elevation> ground;
    intrusive_ptr<gllayer_impl> layer;
    // The display scale of the current draw, set before the mesh is drawn.
    double draw_scale = 0;
};

// The per-sample colour of the elevation legend.
class get_elevation_color_interface
{
public:
    // The height for the mesh and the colour of sample (row, column).
    virtual double query(int32_t row, int32_t column, color_4<unsigned char> &colour) = 0;

protected:
    ~get_elevation_color_interface() = default;
};

// Reads the unscaled tile and the view's elevation legend, which it keeps read-locked from its
// construction to its destruction.
class get_elevation_color final : public get_elevation_color_interface
{
public:
    // heights: the query gives the elevation (true) or 0 (a flat mesh).
    get_elevation_color(detail::view_resources &resources, const intrusive_ptr<dem_data> &dem, bool heights);
    get_elevation_color(const get_elevation_color &) = delete;
    get_elevation_color &operator=(const get_elevation_color &) = delete;
    ~get_elevation_color() = default;

    double query(int32_t row, int32_t column, color_4<unsigned char> &colour) override;

    detail::view_resources *resources;
    oneapi::tbb::spin_rw_mutex::scoped_lock lock;
    const dem_data *dem;
    bool heights;
};

// A DEM tile meshed from its elevation grid.
class surface_elevation final : public meshed_surface<surface_elevation>
{
public:
    // ground_height flags.
    static constexpr int32_t kFlatIsZero = 1;
    static constexpr int32_t kInterpolate = 2;
    static constexpr int32_t kUnscaled = 4;

    surface_elevation() noexcept = default;

    // 0 in modes 2 and 5; else the sample of dem with no data read as 0.
    double grid_height(int32_t row, int32_t column) const override;
    double ground_height(const latlon &position, int32_t flags) const override;

    // The rectangle as the tile loader sets it: flat through set_range in modes 2 and 5, else the
    // bounds, radii and elevations of dem's header.
    void set_rectangle();
    // Meshes the tile for its mode and builds the bounds; built then. A tile whose stores would
    // pass 0xFFFFFFFF bytes is not built (one line in the renderer's log).
    bool build(detail::view_resources &resources);

    // The surface for the pane of the context, with the tile texture (or none).
    void draw(detail::draw_context &context, const intrusive_ptr<detail::gl_texture> &texture);
    // The side walls of a cut-away tile where it borders drawn tiles.
    void draw_colored(detail::draw_context &context);
    void draw_depth_gauge(detail::draw_context &context);
    // The distance from the eye to the tile of dem's header: the eye's altitude over it, else the
    // distance to the nearest edge at the sphere.
    double eye_distance(const detail::camera_state &camera) const;

    // The highest of the nine samples around (column, row); 0 when none has data.
    double max_height_around(int32_t column, int32_t row) const;
    // The conservative height plus the offset; the offset alone in modes 2 and 5.
    double height_at(const latlon &position, double offset) const;
    // The points of start-end where the drawn surface bends, with their heights plus the offset,
    // from start to end; the end point last.
    void sample_line(const latlon *start, const latlon *end, latlonalt_line_t &out, double offset) const;
    // The same row and column crossings with conservative heights, no diagonals.
    void sample_line_fast(const latlon *start, const latlon *end, latlonalt_line_t &out, double offset) const;

    intrusive_ptr<dem_data> dem;
    intrusive_ptr<dem_data> dem_unscaled;
    int32_t lit = 0;
    int32_t mode = 0;
    int32_t scale = 1;
    bool cut_away = false;
    bool drawn = false;

    // Whether the mode draws a flat tile.
    bool flat() const noexcept { return mode == 2 || mode == 5; }
};

// The height of the drawn triangle under the position plus the offset; a sample without data, or
// a NaN one, reads as 0.
double interpolate_dem_height(const intrusive_ptr<dem_data> *dem, const latlon *position, double offset);

namespace detail
{
// interpolate_dem_height on a DEM known to be there: the drawn triangle's height under the
// position plus the offset.
double dem_surface_height(const dem_data &dem, const latlon &position, double offset);

// Whether the segment s-e crosses the line a lat + b lon + c = 0 (or touches it at s, not at e).
bool segment_crosses_line(const latlon &s, const latlon &e, const double line[3]);

// Fills a float-position buffer with draped line strips over an elevation surface.
struct draped_line_builder
{
    primitive_buffer1<vertex_f>::inner *buffer;
    point_3<double> origin;
    const surface_elevation *surface;
    double offset;

    // One line strip through the points, sampled where the surface bends.
    void append_strip(const latlon *points, size_t count, uint64_t tag);
    void append_strip(const latlonedge *points, size_t count, uint64_t tag);
    // One strip per run of flagged edges of a trimmed polyline.
    void append_polyline(const latlonedge *edges, size_t count, uint64_t tag, bool closed);
};
} // namespace detail
} // namespace ORVA
