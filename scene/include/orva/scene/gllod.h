// Region level of detail: a reference location and a range of map scales. Registered with a view,
// it records pane by pane whether the region is shown at the pane's current eye distance; the
// compound shape's items skip their drawing in the panes where it is off.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/export.h>
#include <orva/scene/view3d.h>

#include <atomic>
#include <cstdint>

namespace ORVA
{
class ORVA_SCENE_EXPORT glLOD_impl : public view3d_listener
{
public:
    glLOD_impl() noexcept = default;
    glLOD_impl(const glLOD_impl &) = delete;
    glLOD_impl &operator=(const glLOD_impl &) = delete;
    // Unregisters from its view, then releases it.
    virtual ~glLOD_impl();

    // Whether the region shows at scale denominator d: (minimum <= 0 or d <= minimum) and
    // (maximum <= 0 or d > maximum).
    bool shown_at(double d) const noexcept;
    // Sets or clears the pane's bit from the eye's distance to the location times the scale factor.
    void evaluate(int pane, const point_3<double> &eye, double scale_factor) noexcept;
    bool shown_in(int pane) const noexcept { return pane >= 0 && pane < 32 && (pane_bits >> pane & 1u) != 0; }

    std::atomic<int32_t> reference_count{0};
    intrusive_ptr<view3d> view;
    int32_t min_view_scale = -1;
    int32_t max_view_scale = -1;
    point_3<double> location{0, 0, 0};
    uint32_t pane_bits = 0xFFFFFFFFu;
};

ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(glLOD_impl *p) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(glLOD_impl *p) noexcept;

class ORVA_SCENE_EXPORT glLOD
{
public:
    bool create();
    // Registers with the view (an empty one: only unregisters); the same view changes nothing.
    bool set_view(const intrusive_ptr<view3d> &view);
    // On the sphere at altitude 0.
    bool set_location(const latlon &position);
    // Scale denominators; 0 or less: no limit. No redraw.
    bool set_min_view_scale(int scale);
    bool set_max_view_scale(int scale);
    glLOD_impl *impl() const noexcept { return m_impl.get(); }

private:
    intrusive_ptr<glLOD_impl> m_impl;
};

namespace detail
{
// The start of a pane's frame: every region registered with the view (its listener list), in list
// order, under the list's lock.
ORVA_SCENE_EXPORT void evaluate_regions(view3d &view, int pane, const point_3<double> &eye, double scale_factor);
} // namespace detail
} // namespace ORVA
