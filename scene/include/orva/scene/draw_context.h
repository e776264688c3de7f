// The records a frame passes to every draw: the draw context with the drawing defaults, origin,
// camera, pane, light and the caches of what GL holds; the pane frame; and the time budget of the
// per-tile shape passes.
//
// The draw context's caches send GL only what changed: set_render_state and set_material compare
// the merged record with the cache field by field, and callers skip a record whose serial id is
// the one applied last. While a context lives, GL state changes only through it (a caller that
// touches GL directly restores what it changed). One thread: the one whose context is current.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/render_state.h>
#include <orva/systime.h>

#include <platform/gdi_records.h>

#include <cstdint>

namespace ORVA
{
class glcamera_impl;
class view_pane;
class night_sky;
class cloud_effect;
class transport_effect;
class glweather_effect_impl;
class water_effect;
} // namespace ORVA

namespace ORVA::detail
{
struct view_resources;
class camera_state;

class draw_context
{
public:
    // Reads the current colour and both faces' material and captures the render state of the GL
    // context current on this thread.
    draw_context(view_resources *resources, const point_3<double> &origin, bool offscreen);
    draw_context(const draw_context &) = delete;
    draw_context &operator=(const draw_context &) = delete;

    // Merges requested with the view's defaults into effective, sends GL what differs from the
    // cache, and returns requested's serial id, which becomes applied_state.
    uint32_t set_render_state(const render_state &requested, render_state &effective);
    // The same for a material; its id becomes applied_material.
    uint32_t set_material(const material_state &requested, material_state &effective);

    // The bits of the material cache that no longer match GL, and the caches' serial ids.
    uint32_t &cache_invalid() noexcept { return current_material.mask; }
    uint32_t material_serial() const noexcept { return current_material.serial; }
    uint32_t state_serial() const noexcept { return current_state.serial; }

    // Counts one picture or text drawn from client memory (glDrawPixels, glBitmap) and flushes GL
    // after every few of them. Mesa's software rasterizer, drawing to a window, searches a list
    // of what the unflushed frame has used each time such a draw maps another texture, and the
    // list grows with every draw: a frame of tens of thousands of marks with labels spent most
    // of its time in that search. Other drivers only hand their work on a little earlier.
    void count_pixel_draw();

    view_resources *resources;
    point_3<double> origin;
    material_state current_material{uncounted};
    uint32_t applied_material = 0;
    render_state current_state{uncounted};
    uint32_t applied_state = 0;
    // The pane's camera: its eye, frame pose, frustum and window matrices.
    camera_state *camera = nullptr;
    const platform::RECT *client_rect = nullptr;
    int32_t dpi = 96;
    double scale_factor = 1.0;
    view_pane *pane = nullptr;
    float light_position[4];
    float light_ambient[4];
    float light_diffuse[4];
    float sky_vector_a[3];
    float sky_vector_b[3];
    int32_t pass = 0;
    uint8_t offscreen;
    // Pictures and texts drawn since the last flush of count_pixel_draw.
    uint32_t pixel_draws = 0;

    // Sends the front and back values of one material parameter as they differ from the cache.
    void update_material_pair(uint32_t pname, const float *front, const float *back, float *cached_front,
                              float *cached_back, int count);

    // Writes the saved values of a depth-override guard back into its render state; touches
    // neither GL nor the cache.
    struct depth_override_guard
    {
        render_state *state;
        uint32_t mask;
        uint32_t enable_bits;
        uint32_t disable_bits;
        uint8_t depth_func;
    };
    static void restore_color(const depth_override_guard &guard) noexcept;

private:
    void send_capabilities(uint32_t enable_bits);
};

// The per-frame record the frame loop passes to every pane pass.
struct pane_frame
{
    draw_context *context;
    const systime *frame_time;
    const systime *view_time;
    // Bit n of the first: a terrain tile of texture category n was drawn; of the second: a vector
    // tile of data category n.
    uint32_t (*overlay_masks)[2];
    intrusive_ptr<night_sky> *sky;
    intrusive_ptr<cloud_effect> *clouds;
    intrusive_ptr<transport_effect> *transport;
    intrusive_ptr<glweather_effect_impl> *weather;
    intrusive_ptr<water_effect> *water;
};

// A budget of milliseconds on the tick clock; limit 0 never expires.
struct time_budget
{
    uint32_t start;
    uint32_t limit;
    uint8_t expired;

    // True when the budget is spent, marking it so: once more than limit ms passed since start.
    bool check() noexcept;
};
} // namespace ORVA::detail
