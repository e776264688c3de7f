// The store behind a render_bitmap_context: a rendering context of its own on the caller's bitmap,
// and everything that holds GL objects of that context while it is active (the panes' tile maps,
// the texture tiles, font and marker set 1). Activation swaps these into the view; deactivation
// releases them in the store's context and gives the window its context back.
#pragma once

#include "glview_impl.h"

#include <atomic>

namespace ORVA
{
class render_bitmap_data_store
{
public:
    // view is null when it is not the renderer's view.
    render_bitmap_data_store(platform::bitmap_context *bitmap, int dpi, glview_impl *view) noexcept;
    ~render_bitmap_data_store();
    render_bitmap_data_store(const render_bitmap_data_store &) = delete;
    render_bitmap_data_store &operator=(const render_bitmap_data_store &) = delete;

    bool activate();
    void deactivate();
    bool active() const noexcept { return saved_resources != nullptr; }
    // Copies the drawn width x height pixels into the bitmap in its row order.
    void read_back(int width, int height);

    glview_impl *view;
    platform::bitmap_context *device;
    detail::gl_device surface;
    detail::gl_context rendering_context;
    int32_t dpi;
    int32_t pane_height_scales[5] = {0, 0, 0, 0, 0};
    tile_loader *saved_loader = nullptr;
    detail::view_resources *saved_resources = nullptr;
    detail::tile_level_maps pane_tiles[5];
    tile_loader::texture_cache textures;
    std::atomic<int32_t> reference_count{0};

private:
    void release_tiles();
};
} // namespace ORVA
