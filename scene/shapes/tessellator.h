// The polygon tessellator of the filled shapes: contours of latitude/longitude points given to
// libGLU's tessellator (odd winding), its triangles, fans and strips kept as index lists, and
// written into a primitive buffer or handed back as triangles.
#pragma once

#include "shapes/draping_passes.h"

#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>

#include <cstdint>
#include <vector>

struct GLUtesselator;

namespace ORVA::detail
{
class polygon_tessellator
{
public:
    static constexpr int32_t kOutOfMemory = 1285; // GL_OUT_OF_MEMORY

    struct vertex
    {
        uint32_t index;
        double latitude;
        double longitude;
        double altitude;
    };

    // The open triangles group of write_fill, carried from one call to the next.
    struct open_group
    {
        bool open = false;
        group_builder group{nullptr, 0};
    };

    polygon_tessellator() = default;
    polygon_tessellator(const polygon_tessellator &) = delete;
    polygon_tessellator &operator=(const polygon_tessellator &) = delete;
    ~polygon_tessellator();

    // Starts a polygon (a GLU object that reported an error is made anew); boundary only gives the
    // outlines (line loops) instead of the fill.
    bool begin(bool boundary_only);
    // One contour: altitudes from the terrain (0 in the flat modes), the terrain plus the points' own,
    // or the points' own.
    bool add_contour_on_terrain(const latlon *points, size_t count);
    bool add_contour_above_terrain(const latlonalt *points, size_t count);
    bool add_contour(const latlonalt *points, size_t count);
    // Ends the polygon: GLU makes its primitives now.
    bool end();

    // The earth-centred form: begin_3d starts a fill whose vertices hold x, y and z (in the
    // latitude, longitude and altitude fields); GLU sees them relative to the origin, and
    // crossings are new vertices at the crossing point.
    bool begin_3d();
    bool add_contour_3d(const point_3<double> *points, size_t count);
    // Appends every vertex (minus the origin) with the colour and every primitive as a group of its
    // own, tagged with data.
    void write_vertices(static_primitive_buffer_vc4ubf &buffer, const uint8_t (&colour)[4], uint64_t data) const;

    // Writes the vertices (lifted, relative to the origin) and the primitives into the buffer;
    // triangles join the open triangles group.
    open_group write_fill(primitive_buffer1<vertex_f>::inner &buffer, uint64_t data, open_group group) const;
    // The result as positions and triangles; false after an error.
    bool get_triangles(std::vector<latlonalt> &vertices, std::vector<triplet<uint64_t>> &triangles) const;

    int32_t error() const noexcept { return m_error; }
    const std::vector<std::vector<uint32_t>> &primitives() const noexcept { return m_primitives; }
    const std::vector<vertex> &vertices() const noexcept { return m_vertices; }
    // Turns a primitive list (its first element the GL type) into triangles.
    static void triangles_of(const std::vector<uint32_t> &primitive, std::vector<triplet<uint64_t>> &out);

    // What write_fill and the terrain contours use.
    double lift = 0;
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<surface_elevation> surface;

    // The GLU callbacks' way in.
    void on_begin(uint32_t type);
    void on_vertex(void *data);
    void on_end();
    void *on_combine(const double (&coordinates)[3]);
    void on_error(uint32_t code);

private:
    template <class F> bool contour(size_t count, F &&point_at);
    vertex *append_vertex(double latitude, double longitude, double altitude);

    GLUtesselator *m_tess = nullptr;
    // Vertices keep their addresses (GLU holds them): a list of fixed blocks.
    std::vector<std::vector<vertex>> m_blocks;
    std::vector<vertex> m_vertices;
    std::vector<std::vector<uint32_t>> m_primitives;
    bool m_in_primitive = false;
    int32_t m_error = 0;
    bool m_boundary_only = false;
    bool m_cartesian = false;
};
} // namespace ORVA::detail
