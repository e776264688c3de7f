// Drawing a view into a caller's bitmap instead of its window: the handle a caller keeps across
// frames (a movie export keeps one for all of its frames), and what one off-screen render reports.
// The store behind the handle owns a rendering context of its own on the bitmap, which shares
// nothing with the window's, with its own tile maps, texture tiles, fonts and marker bitmaps.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/export.h>

#include <platform/gdi_records.h>

#include <cstdint>

namespace ORVA
{
class view3d;
class render_bitmap_data_store;

// One pane's share of an off-screen render: the pane (-1 for none), its rectangle in bitmap pixels
// (y downwards), and when it drew: the distance from the eye to the ground at the viewport centre,
// half the vertical field of view in radians and the heading in radians.
struct offscreen_entry
{
    int32_t pane = -1;
    platform::RECT rect{0, 0, 0, 0};
    double distance = 0;
    double half_fov = 0;
    double heading = 0;
};

struct offscreen_result
{
    int32_t count = 0;
    offscreen_entry entries[4];
    // The entry that shows the active pane.
    int32_t active = 0;
    uint32_t overlay_masks[2] = {0, 0};
};

ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(render_bitmap_data_store *store) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(render_bitmap_data_store *store) noexcept;

class ORVA_SCENE_EXPORT render_bitmap_context
{
public:
    render_bitmap_context() noexcept;
    // A store for the bitmap, the dpi and the view, activated; empty when activation fails.
    render_bitmap_context(platform::bitmap_context *bitmap, int dpi, const intrusive_ptr<view3d> &view);
    render_bitmap_context(const render_bitmap_context &other) noexcept;
    render_bitmap_context(render_bitmap_context &&other) noexcept;
    render_bitmap_context &operator=(const render_bitmap_context &other) noexcept;
    render_bitmap_context &operator=(render_bitmap_context &&other) noexcept;
    ~render_bitmap_context();

    // As the constructor; false at once when the handle already holds a store.
    bool init(platform::bitmap_context *bitmap, int dpi, const intrusive_ptr<view3d> &view);
    const intrusive_ptr<render_bitmap_data_store> &store() const noexcept { return m_store; }

private:
    intrusive_ptr<render_bitmap_data_store> m_store;
};
} // namespace ORVA
