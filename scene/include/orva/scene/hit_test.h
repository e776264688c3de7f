// The records of a pick and the ray/triangle test every primitive's hit test uses.
//
// A pick casts one ray; every primitive intersects its faces with it and keeps the nearest hit in
// the intersection context, so each hit shortens the ray. The vertex pick finds the nearest
// vertex by depth inside a set of pick planes. Picking runs on the view's thread.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/render_state.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
class intersection_context
{
public:
    // Captures face culling from the GL context current on this thread into current_state: the
    // culling enable bit, the cull face (GL_BACK when GL reports another value) and the front face
    // (GL_CCW likewise); nearest starts at the largest double and there is no pick box.
    intersection_context(const point_3<double> &ray_origin, const vector_3<double> &ray_direction,
                         const render_state *default_state, const point_3<double> &origin, double tolerance);
    intersection_context(const intersection_context &) = delete;
    intersection_context &operator=(const intersection_context &) = delete;
    virtual ~intersection_context();

    // Whether the pick box is in use: its low x lies below its high x.
    bool has_pick_box() const noexcept { return pick_box_low.x < pick_box_high.x; }
    // The culling sign of a buffer with this render state (null: the defaults alone), merging it
    // into current_state when it is not the state merged last.
    int culling_sign(const render_state *state);

    point_3<double> origin;
    const render_state *default_state;
    render_state current_state{uncounted};
    uint32_t state_serial;
    const render_state *last_state = nullptr;
    point_3<double> ray_origin;
    vector_3<double> ray_direction;
    double nearest;
    double tolerance;
    int32_t kind = 0;
    int32_t hit_kind = 0;
    void *hit_object = nullptr;
    uint64_t hit_index = 0;
    point_3<double> pick_box_low{0, 0, 0};
    point_3<double> pick_box_high{-1.0, 0, 0};
    double saved_nearest = 0;
    int32_t saved_hit_kind = 0;
    void *saved_hit_object = nullptr;
    uint64_t saved_hit_index = 0;
    int32_t saved_kind = 0;
};

// One origin and many rays: each ray keeps its own nearest hit; the base context holds the ray
// under test.
class multiple_intersection_context : public intersection_context
{
public:
    struct ray
    {
        point_3<double> origin;
        vector_3<double> direction;
    };
    // The directions are normalised; every ray's nearest starts at the largest double.
    multiple_intersection_context(const point_3<double> &ray_origin, const vector_3<double> *directions,
                                  size_t count, const render_state *default_state, const point_3<double> &origin,
                                  double tolerance);
    ~multiple_intersection_context() override;

    std::vector<ray> rays;
    std::vector<double> ray_nearest;
};

// The guard of a bounding-box pre-test: the context's nearest hit and kind as they were before the
// box was tested come back in one step.
class saved_draw_fields
{
public:
    // Copies nearest, hit kind, hit object, hit index and kind into the context's saved fields.
    explicit saved_draw_fields(intersection_context *context) noexcept;
    saved_draw_fields(const saved_draw_fields &) = delete;
    saved_draw_fields &operator=(const saved_draw_fields &) = delete;
    // Restores when an exception leaves the guarded tests.
    ~saved_draw_fields();

    void restore() noexcept;
    // The tests ended normally: nothing more to restore.
    void dismiss() noexcept { m_context = nullptr; }

private:
    intersection_context *m_context;
};

// Whether the ray meets the box of eight corners (0 to 3 one face, 4 to 7 the opposite one, corner
// i + 4 across from corner i) nearer than the nearest hit; a hit is recorded as a primitive would
// record it, with the context's kind.
bool intersect_box(intersection_context &context, const point_3<double> (&corners)[8]);

// The pre-test of a placed model: its box is tested with kind 1 and every field restored, so a
// box hit never counts; only when the box was hit do the parts run, with the restored kind.
template <class Parts>
void bounding_box_pretest(intersection_context &context, const point_3<double> (&corners)[8], Parts &&parts)
{
    saved_draw_fields guard(&context);
    context.kind = 1;
    intersect_box(context, corners);
    const bool box_hit = context.hit_kind == 1;
    guard.restore();
    if (box_hit)
        parts();
    guard.dismiss();
}

// What the vertex pick hands each primitive.
struct vertex_pick_record
{
    // Depth of a point p: a p.x + b p.y + c p.z + d.
    const double *depth_plane;
    // Up to six planes of four values; a point is inside when each gives at least minimum_depth.
    const double (*pick_planes)[4];
    uint32_t plane_count;
    vector_3<double> offset;
    uint32_t vertex_limit;
    double best_depth;
    double minimum_depth;
};

// One point (offset already added): a depth between the minimum and the best, inside every pick
// plane, lowers the best depth; true then.
bool pick_point(vertex_pick_record &record, const point_3<double> &p);

// The ray against the triangle (v0, v1, v2) with the culling sign (0 two-sided, -1 or +1 the sign
// det must have) and the barycentric tolerance; true with the distance along the ray in units of
// the direction's length when it is hit at t >= 0.
bool intersect_ray_triangle(const point_3<double> &v0, const point_3<double> &v1, const point_3<double> &v2,
                            const point_3<double> &ray_origin, const vector_3<double> &ray_direction, int sign,
                            double tolerance, double &distance);
// Whether the box of the three vertices overlaps the box from low to high.
bool triangle_box_overlap(const point_3<double> &low, const point_3<double> &high, const point_3<double> &v0,
                          const point_3<double> &v1, const point_3<double> &v2);
} // namespace ORVA::detail
