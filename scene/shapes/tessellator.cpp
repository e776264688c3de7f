// The GLU polygon tessellator and its output.
#include "shapes/tessellator.h"

#include <orva/geometry/earth_frame.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <new>

namespace ORVA::detail
{
namespace
{
// Turns polygon contours into indexed primitives with GLU and hands them out as coloured vertices,
// as a fill or as a triangle list. The order is begin or begin_3d, the contours, end, and then the
// writers, which read what the callbacks collected. The callbacks reach the object through GLU's
// data pointer and fill m_primitives, where an entry is the GL type followed by vertex indices. An
// error in any step is kept in m_error: later contours are refused and the writers give nothing
// until the next begin.
constexpr double kScale = 67108864.0; // 2^26
constexpr size_t kBlock = 1024;

polygon_tessellator *self(void *data)
{
    return static_cast<polygon_tessellator *>(data);
}
void GLAPIENTRY begin_cb(GLenum type, void *data)
{
    self(data)->on_begin(type);
}
void GLAPIENTRY vertex_cb(void *vertex, void *data)
{
    self(data)->on_vertex(vertex);
}
void GLAPIENTRY end_cb(void *data)
{
    self(data)->on_end();
}
void GLAPIENTRY combine_cb(GLdouble coordinates[3], void *[4], GLfloat[4], void **out, void *data)
{
    // The neighbouring vertices and their weights are ignored: a crossing point is made from the
    // coordinates GLU computed, altitude included.
    const double c[3] = {coordinates[0], coordinates[1], coordinates[2]};
    *out = self(data)->on_combine(c);
}
void GLAPIENTRY error_cb(GLenum code, void *data)
{
    self(data)->on_error(code);
}

// The group kind of a GL primitive type.
uint32_t group_kind(uint32_t type)
{
    switch (type)
    {
    case GL_POINTS:
        return mode_points;
    case GL_LINES:
        return mode_lines;
    case GL_LINE_LOOP:
        return mode_line_loop;
    case GL_LINE_STRIP:
        return mode_line_strip;
    case GL_TRIANGLES:
        return mode_triangles;
    case GL_TRIANGLE_STRIP:
        return mode_triangle_strip;
    case GL_TRIANGLE_FAN:
        return mode_triangle_fan;
    case GL_QUADS:
        return mode_quads;
    case GL_QUAD_STRIP:
        return mode_quad_strip;
    default:
        return mode_polygon;
    }
}
} // namespace

polygon_tessellator::~polygon_tessellator()
{
    if (m_tess != nullptr)
        gluDeleteTess(m_tess);
}

bool polygon_tessellator::begin(bool boundary_only)
{
    // After an error the GLU object may still be inside an unfinished polygon, so it is replaced
    // instead of reused.
    if (m_error != 0 && m_tess != nullptr)
    {
        gluDeleteTess(m_tess);
        m_tess = nullptr;
    }
    if (m_tess == nullptr)
    {
        m_tess = gluNewTess();
        if (m_tess == nullptr)
        {
            m_error = kOutOfMemory;
            return false;
        }
        // With the odd rule a ring inside another one is a hole whichever way it runs: between the
        // two the winding number is odd and filled, inside the inner one it is 0 or 2 and empty.
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&begin_cb));
        gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&vertex_cb));
        gluTessCallback(m_tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&end_cb));
        gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&combine_cb));
        gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&error_cb));
    }
    // The old result is dropped here and not in end, so it can be read by several writers until
    // the next polygon begins.
    m_blocks.clear();
    m_vertices.clear();
    m_primitives.clear();
    m_in_primitive = false;
    m_error = 0;
    m_boundary_only = boundary_only;
    m_cartesian = false;
    // Set for each polygon, because the GLU object and its properties live on from one polygon to
    // the next.
    gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, boundary_only ? GL_TRUE : GL_FALSE);
    gluTessBeginPolygon(m_tess, this);
    return true;
}

polygon_tessellator::vertex *polygon_tessellator::append_vertex(double latitude, double longitude, double altitude)
{
    if (m_vertices.size() >= 0xFFFFFFFFu)
        return nullptr;
    try
    {
        // A vertex is stored twice: m_vertices is the list for the writers, and the block copy is
        // what GLU holds a pointer to until the polygon ends. m_vertices may move when it grows; a
        // block does not, as it reserves 1024 entries and is left for a new one when full.
        if (m_blocks.empty() || m_blocks.back().size() == kBlock)
        {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        const vertex v{uint32_t(m_vertices.size()), latitude, longitude, altitude};
        m_vertices.push_back(v);
        m_blocks.back().push_back(v);
        return &m_blocks.back().back();
    }
    catch (const std::bad_alloc &)
    {
        return nullptr;
    }
}

template <class F> bool polygon_tessellator::contour(size_t count, F &&point_at)
{
    if (m_error != 0 || m_tess == nullptr)
        return false;
    // A point that is not finite never reaches GLU: the polygon is left without fill.
    for (size_t i = 0; i < count; ++i)
    {
        // The whole contour is checked before GLU sees its first point. point_at thus runs twice
        // for each point and must give the same answer both times, so the surface has to stay
        // unchanged meanwhile.
        const latlonalt p = point_at(i);
        if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || !std::isfinite(p.altitude))
        {
            m_error = GLU_TESS_COORD_TOO_LARGE;
            return false;
        }
    }
    gluTessBeginContour(m_tess);
    for (size_t i = 0; i < count; ++i)
    {
        const latlonalt p = point_at(i);
        vertex *v = append_vertex(p.latitude, p.longitude, p.altitude);
        if (v == nullptr)
        {
            m_error = kOutOfMemory;
            // The contour is closed on failure too, keeping GLU's begin and end calls paired.
            gluTessEndContour(m_tess);
            return false;
        }
        // Longitude is x and latitude is y. Scaled by 2^26, a difference of 0.001 becomes about
        // 67109, which outweighs usual altitude differences, so the plane GLU derives from the
        // contour stays close to the map plane. The stored vertex keeps the unscaled values.
        double c[3] = {p.longitude * kScale, p.latitude * kScale, p.altitude};
        gluTessVertex(m_tess, c, v);
    }
    gluTessEndContour(m_tess);
    return m_error == 0;
}

bool polygon_tessellator::add_contour_on_terrain(const latlon *points, size_t count)
{
    return contour(count, [&](size_t i) {
        // Without a surface, or with one that has no heights, the contour lies at altitude 0.
        const double h = surface && has_heights(*surface) ? surface_height(*surface, points[i], 0) : 0;
        return latlonalt(points[i], h);
    });
}

bool polygon_tessellator::add_contour_above_terrain(const latlonalt *points, size_t count)
{
    return contour(count, [&](size_t i) {
        // The point's altitude is an offset above the terrain here; without a surface it is taken
        // as the altitude itself.
        const double h = surface ? drape_height(*surface, points[i], points[i].altitude) : points[i].altitude;
        return latlonalt(points[i], h);
    });
}

bool polygon_tessellator::add_contour(const latlonalt *points, size_t count)
{
    return contour(count, [&](size_t i) { return points[i]; });
}

bool polygon_tessellator::end()
{
    if (m_tess == nullptr)
        return false;
    // GLU does the tessellation inside this call, so most callbacks run here and can still set
    // m_error. It is made after a refused contour as well, which closes the polygon.
    gluTessEndPolygon(m_tess);
    return m_error == 0;
}

bool polygon_tessellator::begin_3d()
{
    if (!begin(false))
        return false;
    // Has to follow begin, which resets the flag.
    m_cartesian = true;
    return true;
}

bool polygon_tessellator::add_contour_3d(const point_3<double> *points, size_t count)
{
    if (m_error != 0 || m_tess == nullptr)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
        {
            m_error = GLU_TESS_COORD_TOO_LARGE;
            return false;
        }
    gluTessBeginContour(m_tess);
    for (size_t i = 0; i < count; ++i)
    {
        const point_3<double> &p = points[i];
        // In this mode the latitude, longitude and altitude fields hold x, y and z.
        vertex *v = append_vertex(p.x, p.y, p.z);
        if (v == nullptr)
        {
            m_error = kOutOfMemory;
            gluTessEndContour(m_tess);
            return false;
        }
        // GLU works relative to the origin, which on_combine adds back and write_vertices
        // subtracts again. It must therefore stay the same from the first contour to the writing.
        double c[3] = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
        gluTessVertex(m_tess, c, v);
    }
    gluTessEndContour(m_tess);
    return m_error == 0;
}

void polygon_tessellator::write_vertices(static_primitive_buffer_vc4ubf &buffer, const uint8_t (&colour)[4],
                                         uint64_t data) const
{
    if (m_error != 0)
        return;
    // Read before the vertices are added: with 100 already in the buffer, the polygon's index 3
    // becomes 103.
    const uint32_t base = buffer.vertex_count();
    if (m_vertices.size() > 0xFFFFFFFFu)
        no_memory();
    vertex_c4ubf *out = m_vertices.empty() ? nullptr : add_vertices_checked(buffer, uint32_t(m_vertices.size()));
    for (size_t i = 0; i < m_vertices.size(); ++i)
    {
        const vertex &v = m_vertices[i];
        // The fields are used as plain x, y and z, which fits a polygon from begin_3d; write_fill
        // is the writer that converts latitude and longitude.
        out[i].position[0] = float(v.latitude - origin.x);
        out[i].position[1] = float(v.longitude - origin.y);
        out[i].position[2] = float(v.altitude - origin.z);
        for (int k = 0; k < 4; ++k)
            out[i].color[k] = colour[k];
    }
    std::vector<uint32_t> indices;
    for (const std::vector<uint32_t> &p : m_primitives)
    {
        // The first element is the type, so a size of 1 means a primitive without vertices.
        if (p.size() < 2)
            continue;
        indices.assign(p.begin() + 1, p.end());
        for (uint32_t &k : indices)
            k += base;
        group_builder g = buffer.begin_group(group_kind(p[0]), data);
        append_indices(g, indices.data(), uint32_t(indices.size()));
    }
}

void polygon_tessellator::on_begin(uint32_t type)
{
    // Boundary mode keeps just the line loops, the other mode everything else. For a primitive not
    // taken, m_in_primitive stays false and on_vertex drops its vertices.
    const bool take = m_boundary_only ? type == GL_LINE_LOOP : type != GL_LINE_LOOP;
    if (!take)
        return;
    try
    {
        m_primitives.push_back({type});
        // Set after the entry exists: if the allocation fails, the vertices that follow are
        // ignored instead of joining the previous primitive. The exception is caught because it
        // must not pass through GLU's C code.
        m_in_primitive = true;
    }
    catch (const std::bad_alloc &)
    {
        m_error = kOutOfMemory;
    }
}

void polygon_tessellator::on_vertex(void *data)
{
    // Null is what on_combine hands to GLU when no vertex could be stored.
    if (!m_in_primitive || data == nullptr)
        return;
    try
    {
        m_primitives.back().push_back(static_cast<vertex *>(data)->index);
    }
    catch (const std::bad_alloc &)
    {
        m_error = kOutOfMemory;
    }
}

void polygon_tessellator::on_end()
{
    m_in_primitive = false;
}

void *polygon_tessellator::on_combine(const double (&c)[3])
{
    // Undoes what the contour calls did to the coordinates: {10 * 2^26, 50 * 2^26, 7} becomes
    // latitude 50, longitude 10, altitude 7.
    vertex *v = m_cartesian ? append_vertex(c[0] + origin.x, c[1] + origin.y, c[2] + origin.z)
                            : append_vertex(c[1] / kScale, c[0] / kScale, c[2]);
    if (v == nullptr)
        m_error = kOutOfMemory;
    return v;
}

void polygon_tessellator::on_error(uint32_t code)
{
    m_error = int32_t(code);
}

polygon_tessellator::open_group polygon_tessellator::write_fill(primitive_buffer1<vertex_f>::inner &buffer,
                                                                uint64_t data, open_group group) const
{
    if (m_error != 0)
        return group;
    const uint32_t base = buffer.vertex_count();
    vertex_f *out = add_vertices_checked(buffer, uint32_t(m_vertices.size()));
    for (size_t i = 0; i < m_vertices.size(); ++i)
    {
        const vertex &v = m_vertices[i];
        // The lift is added to the altitude before the conversion to a point, so it raises the
        // fill away from the sphere and not along one axis.
        const point_3<double> g = sphere_point({v.latitude, v.longitude}, v.altitude + lift);
        out[i].position[0] = float(g.x - origin.x);
        out[i].position[1] = float(g.y - origin.y);
        out[i].position[2] = float(g.z - origin.z);
    }
    std::vector<uint32_t> indices;
    for (const std::vector<uint32_t> &p : m_primitives)
    {
        if (p.size() < 2)
            continue;
        indices.assign(p.begin() + 1, p.end());
        for (uint32_t &k : indices)
            k += base;
        if (p[0] == GL_TRIANGLES)
        {
            // Successive triangle primitives share one group, also across polygons when the caller
            // passes the returned group on. Triangles, triangles, fan, triangles give three
            // groups. A group passed in open keeps the data it was begun with.
            if (!group.open)
            {
                group.group = buffer.begin_group(mode_triangles, data);
                group.open = true;
            }
            append_indices(group.group, indices.data(), uint32_t(indices.size()));
        }
        else
        {
            group_builder g = buffer.begin_group(group_kind(p[0]), data);
            append_indices(g, indices.data(), uint32_t(indices.size()));
            // The strip or fan has begun a group of its own, so the next triangles start a new
            // one.
            group.open = false;
        }
    }
    return group;
}

void polygon_tessellator::triangles_of(const std::vector<uint32_t> &p, std::vector<triplet<uint64_t>> &out)
{
    if (p.empty())
        return;
    const size_t m = p.size() - 1;
    const auto at = [&p](size_t k) -> uint64_t { return p[k]; }; // 1-based: p[1] is the first index
    switch (p[0])
    {
    case GL_TRIANGLES:
        // Indices left over after the last full three are dropped: seven give two triangles.
        for (size_t j = 1; j + 2 <= m; j += 3)
            out.push_back({at(j), at(j + 1), at(j + 2)});
        break;
    case GL_TRIANGLE_STRIP:
        // A strip of three indices is one triangle.
        if (m == 3)
            out.push_back({at(1), at(2), at(3)});
        // Two triangles a round, the second with its last two indices swapped so that both turn
        // the same way: 1 2 3 4 gives (1, 2, 3) and (2, 4, 3).
        for (size_t j = 1; j + 3 <= m; j += 2)
        {
            out.push_back({at(j), at(j + 1), at(j + 2)});
            out.push_back({at(j + 1), at(j + 3), at(j + 2)});
        }
        // An odd count leaves one triangle after the pairs: five indices give two from the loop
        // and (3, 4, 5) here. Three indices were handled above.
        if (m % 2 == 1 && m >= 5)
            out.push_back({at(m - 2), at(m - 1), at(m)});
        break;
    case GL_TRIANGLE_FAN:
        // All triangles share the first index: five indices give (1, 2, 3), (1, 3, 4) and (1, 4,
        // 5).
        for (size_t k = 2; k + 1 <= m; ++k)
            out.push_back({at(1), at(k), at(k + 1)});
        break;
    // Other kinds, such as the line loops of boundary mode, have no triangles to give.
    default:
        break;
    }
}

bool polygon_tessellator::get_triangles(std::vector<latlonalt> &vertices,
                                        std::vector<triplet<uint64_t>> &triangles) const
{
    if (m_error != 0)
        return false;
    // The lists are replaced, not extended, and after an error they are left untouched. The
    // vertices keep the order of m_vertices, so the triangle indices fit without rebasing; points
    // that GLU added at crossings are among them.
    vertices.clear();
    triangles.clear();
    vertices.reserve(m_vertices.size());
    for (const vertex &v : m_vertices)
        vertices.emplace_back(v.latitude, v.longitude, v.altitude);
    for (const std::vector<uint32_t> &p : m_primitives)
        triangles_of(p, triangles);
    return true;
}
} // namespace ORVA::detail
