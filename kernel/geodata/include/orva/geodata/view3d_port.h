// The kernel's way to the 3-D view. The view belongs to the renderer, which the kernel does not
// link, so the few view operations the kernel needs (the per-pane show flag of a vector category
// and the update of all panes) go through a port that the renderer installs when it loads.
#pragma once

#include <cstdint>

namespace ORVA
{
class view3d;

// The five panes of the 3-D view.
enum view3d_pane_id : int32_t
{
    view3d_pane_0 = 0,
    view3d_pane_1 = 1,
    view3d_pane_2 = 2,
    view3d_pane_3 = 3,
    view3d_pane_4 = 4,
};

struct view3d_vector_port
{
    // Sets or clears the show flag of the vector category (bit) in the pane.
    bool (*set_pane_vector_layer)(view3d *view, int bit, bool on, view3d_pane_id pane) = nullptr;
    // Whether the vector category (bit) is shown in the pane.
    bool (*get_pane_vector_layer)(view3d *view, int bit, view3d_pane_id pane) = nullptr;
    bool (*update_all_panes)(view3d *view) = nullptr;
};

// Installs the port (all three operations null removes it) and returns the one it replaces.
// Installed once while the renderer loads, before any view is shown.
view3d_vector_port set_view3d_vector_port(const view3d_vector_port &port) noexcept;
const view3d_vector_port &get_view3d_vector_port() noexcept;
} // namespace ORVA
