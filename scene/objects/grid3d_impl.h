// The state of a 3-D grid: its two vertex buffers (the mesh of the elements and the extra
// triangles) and its display switches, and the mesh builders of its six presentations.
#pragma once

#include <orva/scene/gls_grid3d.h>
#include <orva/scene/primitive_buffer.h>

#include <cstdint>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
}

class gls_grid3d_impl : public glshape_impl
{
public:
    // Group tags of the triangle buffer: the faces, and the flagged edges.
    static constexpr uint64_t kFaceTag = 6;
    static constexpr uint64_t kEdgeTag = 3;

    gls_grid3d_impl() noexcept : glshape_impl(4) {}

    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;

    // Empties both buffers (data and buffer objects).
    void empty_buffers();
    bool empty() const noexcept
    {
        return elements.vertex_store.empty() && elements.index_store.empty() && triangles.vertex_store.empty() &&
               triangles.index_store.empty();
    }

    // The mesh builders of the modes; position(element) is the element's earth-centred point.
    template <class E, class P> void build_slices(const gls_grid3d_data<E> &d, P position);
    template <class E, class P> void build_points(const gls_grid3d_data<E> &d, P position);
    template <class E, class P> void build_frame_lines(const gls_grid3d_data<E> &d, P position);
    template <class E, class P> void build_base_cells(const gls_grid3d_data<E> &d, P position);
    template <class E, class P> void build_surface(const gls_grid3d_data<E> &d, P position);
    // The vertices and indices the cube build appends.
    template <class E> void count_voxel_faces(const gls_grid3d_data<E> &d, uint64_t &vertices, uint64_t &indices) const;
    template <class E, class P> void build_voxel_faces(const gls_grid3d_data<E> &d, P position);
    template <class E, class P> void build_triangles(const gls_grid3d_data<E> &d, P position);

    // Both buffers' origin; vertices are stored relative to it.
    point_3<double> origin{0, 0, 0};
    static_primitive_buffer_vc4ubf elements;
    static_primitive_buffer_vc4ubf triangles;
    color_4<float> grid_line_color{0.5f, 0.5f, 0.5f, 0.5f};
    // 1 opaque, 2 transparent.
    int32_t transparency = 2;
    int32_t mode = 0;
    float point_size = 3.0f;
    bool grid_lines = false;
    bool grid_lines_only = false;
};

namespace detail
{
// The two instantiations of the grid build, one per element kind.
bool build_bla_grid3d(gls_grid3d_impl &grid, const intrusive_ptr<view3d> &view,
                      const gls_grid3d_data<gls_bla_grid_element> &data);
bool build_xyz_grid3d(gls_grid3d_impl &grid, const intrusive_ptr<view3d> &view,
                      const gls_grid3d_data<gls_xyz_grid_element> &data);
} // namespace detail
} // namespace ORVA
