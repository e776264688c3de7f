// The polygon tessellator over libGLU.
#include <orva/scene/tesselator.h>

#include <GL/glu.h>

#include <new>

namespace ORVA
{
// Explicit instantiation emits the members of both templates for CTesselatorImpl in this
// translation unit.
template class reference_counter_impl<CTesselatorImpl>;
template class intrusive_ptr<CTesselatorImpl>;

namespace
{
constexpr uint32_t kLineLoop = 2;      // GL_LINE_LOOP
constexpr uint64_t kTriangles = 4;     // GL_TRIANGLES
constexpr uint64_t kTriangleStrip = 5; // GL_TRIANGLE_STRIP
constexpr uint64_t kTriangleFan = 6;   // GL_TRIANGLE_FAN

// The data-kind callbacks: GLU hands the polygon data (the implementation) last. GLU is C code, so
// nothing may leave them by an exception.
CTesselatorImpl &tesselator_of(void *data)
{
    return *static_cast<CTesselatorImpl *>(data);
}

void GLAPIENTRY begin_callback(GLenum type, void *data)
{
    tesselator_of(data).onBegin(type);
}

void GLAPIENTRY vertex_callback(void *vertex, void *data)
{
    tesselator_of(data).onVertex(static_cast<CTesselatorImpl::vertex *>(vertex));
}

void GLAPIENTRY end_callback(void *data)
{
    tesselator_of(data).onEnd();
}

// GLU asks for a vertex here where edges cross or vertices merge. The source vertices and their
// weights stay unnamed because the new vertex carries only a position.
void GLAPIENTRY combine_callback(GLdouble coordinates[3], void *[4], GLfloat[4], void **out, void *data)
{
    const double c[3] = {coordinates[0], coordinates[1], coordinates[2]};
    *out = tesselator_of(data).onCombine(c);
}

void GLAPIENTRY error_callback(GLenum code, void *data)
{
    tesselator_of(data).onError(code);
}

// GLU takes every callback as one function type and calls it with the signature its GLU_TESS_*
// kind prescribes. The cast hides a mismatch from the compiler, so a callback's parameters must
// fit the kind it is registered for.
template <class F> _GLUfuncptr callback(F *f)
{
    return reinterpret_cast<_GLUfuncptr>(f);
}

// Planar points get z = 0 because GLU takes three doubles for each vertex.
point_3<double> widened(const point_2<float> &p)
{
    return {p.x, p.y, 0.0};
}
point_3<double> widened(const point_2<double> &p)
{
    return {p.x, p.y, 0.0};
}
point_3<double> widened(const point_3<float> &p)
{
    return {p.x, p.y, p.z};
}
point_3<double> widened(const point_3<double> &p)
{
    return p;
}
} // namespace

CTesselatorImpl::~CTesselatorImpl()
{
    if (tessellator != nullptr)
        gluDeleteTess(tessellator);
}

// Numbers vertices in the order they are stored, so an index is also the vertex's position in
// vertices. The returned address goes to GLU and comes back in onVertex, so it must stay valid
// until finish() has run, even while later calls add more vertices.
CTesselatorImpl::vertex *CTesselatorImpl::addVertex(const point_3<double> &p)
{
    try
    {
        vertices.push_back(vertex{vertex_count, {p.x, p.y, p.z}});
    }
    catch (const std::bad_alloc &)
    {
        error = kOutOfMemory;
        return nullptr;
    }
    // Counted only after the push succeeded, which keeps the indices free of gaps.
    ++vertex_count;
    return &vertices.back();
}

void CTesselatorImpl::onBegin(uint32_t type)
{
    if (type == kLineLoop)
        return;
    try
    {
        // Element 0 of a primitive holds its GL type and the vertex indices follow it. A triangle
        // over vertices 0, 1, 2 is stored as {4, 0, 1, 2}.
        primitives.emplace_back(1, static_cast<uint64_t>(type));
        ++primitive_count;
        current = &primitives.back();
    }
    catch (const std::bad_alloc &)
    {
        current = nullptr;
        error = kOutOfMemory;
    }
}

void CTesselatorImpl::onVertex(vertex *v)
{
    // current is null outside a begin/end pair, for a skipped line loop and after a failed
    // allocation in onBegin; the vertices of such a primitive are dropped.
    if (current == nullptr || v == nullptr)
        return;
    try
    {
        current->push_back(v->index);
    }
    catch (const std::bad_alloc &)
    {
        error = kOutOfMemory;
    }
}

void CTesselatorImpl::onEnd()
{
    current = nullptr;
}

CTesselatorImpl::vertex *CTesselatorImpl::onCombine(const double (&coordinates)[3])
{
    return addVertex({coordinates[0], coordinates[1], coordinates[2]});
}

void CTesselatorImpl::onError(uint32_t code)
{
    error = static_cast<int32_t>(code);
}

// Turns one primitive into separate index triplets and appends them to out. A primitive with a
// type but no indices adds nothing, and neither does an unknown type.
void CTesselatorImpl::appendTriangles(const std::vector<uint64_t> &primitive,
                                      std::vector<triplet<size_t>> &out)
{
    if (primitive.size() < 2)
        return;
    const uint64_t *s = primitive.data() + 1;
    const size_t n = primitive.size() - 1;
    auto add = [&out](uint64_t a, uint64_t b, uint64_t c) {
        out.push_back({static_cast<size_t>(a), static_cast<size_t>(b), static_cast<size_t>(c)});
    };
    switch (primitive[0])
    {
    case kTriangles:
        // Takes whole triples only: with n = 7 it adds two triangles and ignores the seventh
        // index.
        for (size_t j = 0; 3 * j + 2 < n; ++j)
            add(s[3 * j], s[3 * j + 1], s[3 * j + 2]);
        break;
    case kTriangleStrip:
        for (size_t k = 0; k + 2 < n; ++k)
        {
            // Each strip triangle reverses the winding of the one before, so odd ones swap their
            // last two indices. The strip 0, 1, 2, 3 gives (0, 1, 2) and (1, 3, 2), both turning
            // the same way.
            if (k % 2 == 0)
                add(s[k], s[k + 1], s[k + 2]);
            else
                add(s[k], s[k + 2], s[k + 1]);
        }
        break;
    case kTriangleFan:
        // The triangles share the first index: the fan 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        for (size_t k = 1; k + 1 < n; ++k)
            add(s[0], s[k], s[k + 1]);
        break;
    default:
        break;
    }
}

bool CTesselatorImpl::collectTriangles(std::vector<triplet<size_t>> &triangles) const
{
    triangles.clear();
    for (const std::vector<uint64_t> &p : primitives)
        appendTriangles(p, triangles);
    return true;
}

CTesselator::CTesselator() = default;
CTesselator::CTesselator(const CTesselator &other) = default;
CTesselator::CTesselator(CTesselator &&other) noexcept = default;
CTesselator::~CTesselator() = default;
CTesselator &CTesselator::operator=(const CTesselator &other) = default;
CTesselator &CTesselator::operator=(CTesselator &&other) noexcept = default;

// Opens a polygon; the order of calls is begin(), addRing() for each ring, finish(), then
// getTriangles(). The GLU object is made on first use and kept for later polygons, while the
// results of the previous polygon are discarded.
bool CTesselator::begin()
{
    try
    {
        if (!m_impl)
            m_impl = intrusive_ptr<CTesselatorImpl>(new CTesselatorImpl);
        CTesselatorImpl &t = *m_impl;
        // A tessellator that reported an error may be left inside a polygon: start afresh.
        if (t.error != 0 && t.tessellator != nullptr)
        {
            gluDeleteTess(t.tessellator);
            t.tessellator = nullptr;
        }
        if (t.tessellator == nullptr)
        {
            t.tessellator = gluNewTess();
            if (t.tessellator == nullptr)
            {
                t.error = CTesselatorImpl::kOutOfMemory;
                return false;
            }
            // The odd rule makes a ring inside another one a hole whichever way it runs. With
            // boundary-only off, GLU delivers filled triangles, strips and fans instead of
            // outlines.
            gluTessProperty(t.tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
            gluTessProperty(t.tessellator, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
            gluTessCallback(t.tessellator, GLU_TESS_BEGIN_DATA, callback(begin_callback));
            gluTessCallback(t.tessellator, GLU_TESS_END_DATA, callback(end_callback));
            gluTessCallback(t.tessellator, GLU_TESS_VERTEX_DATA, callback(vertex_callback));
            gluTessCallback(t.tessellator, GLU_TESS_COMBINE_DATA, callback(combine_callback));
            gluTessCallback(t.tessellator, GLU_TESS_ERROR_DATA, callback(error_callback));
        }
        t.vertices.clear();
        t.primitives.clear();
        t.vertex_count = 0;
        t.primitive_count = 0;
        t.current = nullptr;
        t.error = 0;
        // The implementation's address is the polygon data that each *_DATA callback receives as
        // its last argument.
        gluTessBeginPolygon(t.tessellator, &t);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Feeds one ring to GLU as a closed contour, so the first point need not be repeated at the end.
// It needs a successful begin() before it.
template <class P> bool CTesselator::add_ring(const std::vector<P> &ring)
{
    if (!m_impl || m_impl->tessellator == nullptr)
        return false;
    CTesselatorImpl &t = *m_impl;
    gluTessBeginContour(t.tessellator);
    for (const P &p : ring)
    {
        CTesselatorImpl::vertex *v = t.addVertex(widened(p));
        if (v == nullptr)
            return false;
        // The first pointer gives GLU the position; the second is the vertex record that it passes
        // back to vertex_callback.
        gluTessVertex(t.tessellator, v->xyz, v);
    }
    gluTessEndContour(t.tessellator);
    return true;
}

bool CTesselator::addRing(const std::vector<point_2<float>> &ring)
{
    return add_ring(ring);
}

bool CTesselator::addRing(const std::vector<point_2<double>> &ring)
{
    return add_ring(ring);
}

bool CTesselator::addRing(const std::vector<point_3<float>> &ring)
{
    return add_ring(ring);
}

bool CTesselator::addRing(const std::vector<point_3<double>> &ring)
{
    return add_ring(ring);
}

bool CTesselator::finish()
{
    if (!m_impl)
        return false;
    // GLU works out the primitives by the time this call returns, calling back into the
    // implementation, so error is only meaningful afterwards.
    if (m_impl->tessellator != nullptr)
        gluTessEndPolygon(m_impl->tessellator);
    return m_impl->error == 0;
}

// Shared by both overloads; copy decides how many coordinates survive. Points include those made
// by onCombine, so there can be more than were added: a four-point ring that crosses itself gains
// a fifth with index 4. After an error the outputs are left untouched.
template <class P, class Copy>
bool CTesselator::get_triangles(std::vector<P> &points, std::vector<triplet<size_t>> &triangles,
                                Copy copy) const
{
    if (!m_impl || m_impl->error != 0)
        return false;
    try
    {
        points.clear();
        points.reserve(m_impl->vertex_count);
        for (const CTesselatorImpl::vertex &v : m_impl->vertices)
            points.push_back(copy(v));
        return m_impl->collectTriangles(triangles);
    }
    catch (...)
    {
        return false;
    }
}

bool CTesselator::getTriangles(std::vector<point_2<double>> &points,
                               std::vector<triplet<size_t>> &triangles) const
{
    return get_triangles(points, triangles,
                         [](const CTesselatorImpl::vertex &v) {
                             return point_2<double>{v.xyz[0], v.xyz[1]};
                         });
}

bool CTesselator::getTriangles(std::vector<point_3<double>> &points,
                               std::vector<triplet<size_t>> &triangles) const
{
    return get_triangles(points, triangles,
                         [](const CTesselatorImpl::vertex &v) {
                             return point_3<double>{v.xyz[0], v.xyz[1], v.xyz[2]};
                         });
}
} // namespace ORVA
