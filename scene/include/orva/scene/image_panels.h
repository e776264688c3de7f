// The picture panels of the 3-D view: the clock (an analogue face with three hands over date and
// caption rows), the compass (a flat rose in two styles or a lit 3-D needle), the navigation
// control with fifteen buttons found through an 8-bit hit mask and drawn per button through the
// stencil buffer, and the wheel slider that moves the camera while its knob is dragged.
#pragma once

#include <orva/scene/glpanel.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/scene/texture.h>
#include <orva/string_type.h>
#include <orva/systime.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class glview_impl;

// The navigation control's hit mask: an 8-bit picture whose pixel values are button ids, kept as
// an id map (rows bottom first, as in the file) besides the alpha texture of 4 x the id.
class mask_texture : public glEffect::mask_texture
{
public:
    void build_mask(const unsigned char *rows, ORVA::xbuffer &out,
                    const ORVA::BITMAPINFOHEADER &info) override;

    std::vector<uint8_t> ids;
    uint32_t width = 0;
    uint32_t height = 0;
};

class clock_panel final : public glpanel
{
public:
    clock_panel();
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;

    // The view's clock operations. Flags are only added; an index outside the rows does nothing.
    void set_clock_flags(int bits);
    void clear_clock();
    void set_clock_value(int index, const systime &time);
    void clear_clock_value(int index);
    void set_clock_caption(int index, const wchar_t *caption);

    // The hand angles in degrees, counter-clockwise from three o'clock, of a local time of day s
    // in seconds: second, minute, hour.
    static void hand_angles(int64_t s, double &second, double &minute, double &hour);

    static_primitive_buffer_vtd face_quad;
    static_primitive_buffer_vtd seconds_quad;
    // Face 112, hour 107, minute 109, second 111 and the shadows 108, 110, 106.
    glEffect::texture textures[7];
    intrusive_ptr<glfont_impl> font;
    uint32_t row_flags = 3;
    CStringW captions[3];
    systime times[2];
    int32_t rows_height = 0;
    systime displayed_time;
    bool follow_current_time = true;
};

class compass_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override { return {96, 96}; }
    void draw(detail::panel_draw_info &info) override;

    glEffect::texture rose_texture_0;
    glEffect::texture rose_texture_1;
    static_primitive_buffer_vtc4ubd rose_quad;
    static_primitive_buffer_vnd needle_mesh;
    detail::material_state north_material{detail::uncounted};
    detail::material_state south_material{detail::uncounted};
    glview_impl *view = nullptr;
};

class operation_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override { return {160, 160}; }
    void draw(detail::panel_draw_info &info) override;
    bool wants_input() override { return true; }
    bool wants_ticks() override { return true; }
    platform::LRESULT on_message(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam,
                                 bool &handled) override;
    void on_tick(uint32_t animation_mask) override;

    // The button under a point of the client area (0 none).
    int hit(int x, int y) const;
    void update_look(int x, int y);
    // What button id asks of the view.
    void perform(int id);
    // Whether a button repeats while held.
    static bool repeats(int id) noexcept;

    static_primitive_buffer_vtd quad;
    glEffect::texture normal_image;
    mask_texture mask;
    glEffect::texture pressed_image;
    glEffect::texture hover_image;
    glEffect::texture extra_image;
    glEffect::texture extra_pressed_image;
    glEffect::texture extra_hover_image;
    float alpha = 0.1f;
    int32_t look = 0;
    int32_t hot_button = 0;
    detail::panel_box hit_rect{0, 0, 0, 0};
    glview_impl *view = nullptr;
    int32_t pressed_button = 0;
    bool pressing = false;
    bool alternate_mode = false;
    glpanel_set *set = nullptr;

private:
    bool extra_button_enabled() const;
    void orient(int id);
    void free_rotation();
};

class wheel_slider_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override { return {32, 160}; }
    void draw(detail::panel_draw_info &info) override;
    bool wants_input() override { return true; }
    bool wants_ticks() override { return true; }
    platform::LRESULT on_message(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam,
                                 bool &handled) override;
    void on_tick(uint32_t animation_mask) override;

    // 3 on the knob's rest place, else 0.
    int part_at(int x, int y) const;
    void update_look(int x, int y);

    glview_impl *view = nullptr;
    glEffect::texture texture;
    float alpha = 0.1f;
    bool dragging = false;
    detail::panel_box hit_rect{0, 0, 0, 0};
    int32_t hot_part = 0;
    int32_t pressed_part = 0;
    float knob = 0;
    glpanel_set *set = nullptr;
};

namespace detail
{
// The panels' opacity at a distance d from their centre: 0.9 within 160 pixels, then fading by
// 0.5 every 80 pixels down to 0.1 (0.6 while a button is held).
float panel_fade(double d, bool pressing) noexcept;
// Rotates p about the axis through the origin along axis (any length) by angle radians.
point_3<double> rotate_about(const point_3<double> &p, const vector_3<double> &axis, double angle);
} // namespace detail
} // namespace ORVA
