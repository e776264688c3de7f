// The port to the renderer's 3-D view and the showing of vector categories in its panes.
#include <orva/geodata/dataset.h>
#include <orva/geodata/view3d_port.h>

namespace ORVA
{
namespace
{
view3d_vector_port g_vector_port;
} // namespace

view3d_vector_port set_view3d_vector_port(const view3d_vector_port &port) noexcept
{
    const view3d_vector_port old = g_vector_port;
    g_vector_port = port;
    return old;
}

const view3d_vector_port &get_view3d_vector_port() noexcept
{
    return g_vector_port;
}

bool dataset_attributes::show_vector(const intrusive_ptr<view3d> &view, category_id category, svflags flags,
                                     view3d_pane_id pane, bool redraw)
{
    const view3d_vector_port &port = g_vector_port;
    view3d *v = view.get();
    if (v == nullptr || port.set_pane_vector_layer == nullptr || port.get_pane_vector_layer == nullptr ||
        port.update_all_panes == nullptr)
        return true;
    const intrusive_ptr<vector_dataset_interface> vectors = m_manager.vector_dataset();
    const int count = vectors ? int(vectors->category_count()) : 0;
    auto set = [&](int bit, bool on) { port.set_pane_vector_layer(v, bit, on, pane); };
    auto is_overlay = [&](int c) { return (get_attributes(data_type_vector, c) & overlay) != 0; };

    svflags flag = flags;
    if (flag == svflags_toggle)
        flag = port.get_pane_vector_layer(v, category, pane) ? svflags_hide : svflags_show;

    if (category == category_none)
    {
        for (int c = 0; c < count; ++c)
            set(c, false);
        if (flag == svflags_show)
            set(0, true);
    }
    else if (is_overlay(category))
    {
        set(category, flag == svflags_show);
    }
    else
    {
        // Categories other than overlays are shown one at a time; category 0 takes a hidden one's place.
        for (int c = 0; c < count; ++c)
            if (!is_overlay(c))
                set(c, false);
        set(flag == svflags_hide ? 0 : category, true);
    }
    if (redraw)
        port.update_all_panes(v);
    return true;
}
} // namespace ORVA
