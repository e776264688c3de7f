// Polygons given as rings of points, turned into triangles by the platform's GLU tessellator with
// the odd winding rule, so that rings inside rings become holes. Where edges cross, the tessellator
// makes new vertices; they follow the ring points in the vertex list.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/export.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

struct GLUtesselator;

namespace ORVA
{
class CTesselatorImpl;
extern template class ORVA_SCENE_EXPORT reference_counter_impl<CTesselatorImpl>;

// The state of one tessellation; GLU holds pointers to the vertex records until the polygon ends,
// so they live in a list, whose elements never move.
class ORVA_SCENE_EXPORT CTesselatorImpl : public reference_counter_impl<CTesselatorImpl>
{
public:
    static constexpr int32_t kOutOfMemory = 1285; // GL_OUT_OF_MEMORY

    struct vertex
    {
        uint64_t index;
        double xyz[3];
    };

    CTesselatorImpl() = default;
    CTesselatorImpl(const CTesselatorImpl &) = delete;
    CTesselatorImpl &operator=(const CTesselatorImpl &) = delete;
    virtual ~CTesselatorImpl();

    // A new vertex record at the point, or null (error 1285) when it cannot be made.
    vertex *addVertex(const point_3<double> &p);

    // The GLU callbacks.
    void onBegin(uint32_t type);
    void onVertex(vertex *v);
    void onEnd();
    vertex *onCombine(const double (&coordinates)[3]);
    void onError(uint32_t code);

    // Every primitive's triangles, in primitive order.
    bool collectTriangles(std::vector<triplet<size_t>> &triangles) const;
    // One primitive's triangles (element 0 its GL type, then its vertex indices) appended to out:
    // separate triangles, strips (every odd triangle turned so that all keep one orientation) and
    // fans; other primitive types give none.
    static void appendTriangles(const std::vector<uint64_t> &primitive, std::vector<triplet<size_t>> &out);

    GLUtesselator *tessellator = nullptr;
    std::list<vertex> vertices;
    uint64_t vertex_count = 0;
    std::list<std::vector<uint64_t>> primitives;
    uint64_t primitive_count = 0;
    std::vector<uint64_t> *current = nullptr;
    int32_t error = 0;
};

extern template class ORVA_SCENE_EXPORT intrusive_ptr<CTesselatorImpl>;

// Calling order: begin, addRing for each ring (outer and inner in any order), finish, then
// getTriangles as often as wanted; begin starts the next polygon on the same object. Copies share
// the state.
class ORVA_SCENE_EXPORT CTesselator
{
public:
    CTesselator();
    CTesselator(const CTesselator &other);
    CTesselator(CTesselator &&other) noexcept;
    ~CTesselator();
    CTesselator &operator=(const CTesselator &other);
    CTesselator &operator=(CTesselator &&other) noexcept;

    bool begin();
    // One ring; 2-D points get z = 0.
    bool addRing(const std::vector<point_2<float>> &ring);
    bool addRing(const std::vector<point_2<double>> &ring);
    bool addRing(const std::vector<point_3<float>> &ring);
    bool addRing(const std::vector<point_3<double>> &ring);
    // Ends the polygon; false when the tessellator reported an error.
    bool finish();
    // The vertices (the 2-D form drops z) and the triangles as indices into them; false, with both
    // vectors untouched, before begin or after an error.
    bool getTriangles(std::vector<point_2<double>> &points, std::vector<triplet<size_t>> &triangles) const;
    bool getTriangles(std::vector<point_3<double>> &points, std::vector<triplet<size_t>> &triangles) const;

private:
    template <class P> bool add_ring(const std::vector<P> &ring);
    template <class P, class Copy>
    bool get_triangles(std::vector<P> &points, std::vector<triplet<size_t>> &triangles, Copy copy) const;

    intrusive_ptr<CTesselatorImpl> m_impl;
};
} // namespace ORVA
