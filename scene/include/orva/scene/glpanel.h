// The on-screen panels of the 3-D view: the reference-counted panel base with its four display
// states, the view's panel set (eight anchors per level, 200 ms slides, stacking, input and tick
// lists, the panel pass over the scene), the painting record handed to a panel's draw, the value
// source interface the location panels read, and the text panels of the view.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/export.h>
#include <orva/scene/glfont.h>
#include <orva/string_type.h>

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace ORVA
{
class glview_impl;
class glpanel_set;
class glfont_impl;
class view_pane;
struct view3d_colors;

namespace detail
{
struct view_resources;
struct panel_draw_info;
class draw_context;
struct attribution;
} // namespace detail

// A source of rows for the location panels; the user interface derives its value classes. Copies
// carry nothing but the table pointer.
class ORVA_SCENE_EXPORT glpanel_value
{
public:
    glpanel_value() noexcept = default;
    glpanel_value(const glpanel_value &) noexcept {}
    glpanel_value &operator=(const glpanel_value &) noexcept { return *this; }

    virtual ~glpanel_value();                                                               // 0
    virtual int32_t value_count() const = 0;                                                // 1
    virtual bool caption(unsigned row, CStringW &text) const = 0;                           // 2
    virtual bool value(unsigned row, CStringW &text) const = 0;                             // 3
    virtual bool extra_value(unsigned row, CStringW &text) const;                           // 4
    virtual size2i caption_extent(const intrusive_ptr<glfont_impl> &font) const = 0;        // 5
    virtual size2i value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const = 0; // 6
    virtual size2i extra_value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const; // 7
    virtual bool is_caption(unsigned row) const;                                            // 8

    // printf-style formatting into out.
    static void format(CStringW &out, const wchar_t *pattern, ...);
    // The absolute angle as degrees, minutes, seconds and milliseconds of arc; no sign.
    static void angle2str(CStringW &out, const angle_2<double> &angle);
    // The widest text angle2str writes.
    static const wchar_t *max_angle_str();
};

class glpanel : public reference_counter_impl<glpanel>
{
public:
    virtual ~glpanel();                                                         // 0
    virtual void attach(glview_impl &view, detail::view_resources &resources) = 0; // 1
    virtual size2i get_size() = 0;                                              // 2
    virtual void draw(detail::panel_draw_info &info) = 0;                       // 3
    virtual bool wants_input();                                                 // 4
    virtual bool wants_ticks();                                                 // 5
    virtual platform::LRESULT on_message(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam,
                                         bool &handled);                        // 6
    virtual void on_tick(uint32_t animation_mask);                              // 7
    virtual void on_state_change(int old_state, int new_state);                 // 8

    glpanel_set *owner = nullptr;
    // 0 shown, 1 hidden, 2 showing, 3 hiding.
    int32_t state = 1;

protected:
    glpanel() = default;
};

namespace detail
{
// A rectangle of the panel pass: x1, y1, x2, y2.
struct panel_box
{
    int32_t x1, y1, x2, y2;
};

struct glpanel_entry
{
    intrusive_ptr<glpanel> panel;
    int32_t window_level = 0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    int32_t stack = 0;
    int32_t slide_x = 0;
    int32_t slide_y = 0;
    uint32_t fade_start = 0;
    int32_t width = 0, height = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What a panel's draw gets, with the painting most panels use.
struct panel_draw_info
{
    draw_context *context = nullptr;
    glview_impl *view = nullptr;
    const view3d_colors *colors = nullptr;
    panel_box window_rect{0, 0, 0, 0};
    panel_box panel_rect{0, 0, 0, 0};
    // The panel in client coordinates (y downwards), x1 <= x2 and y1 <= y2.
    panel_box panel_window_rect{0, 0, 0, 0};
    view_resources *resources = nullptr;

    // A quad filled with fill and outlined with outline, both drawn as they are.
    void draw_box(float x, float y, float w, float h, const float fill[4], const float outline[4]);
    // The box of a colour pair of the view colours: fill alpha x 0.75, outline alpha x 0.45.
    void draw_box_pair(float x, float y, float w, float h, int fill_index, int outline_index);
    void draw_text_centered(glfont_impl *font, const wchar_t *text, size_t length, int y, int w, int h,
                            const float color[4]);
    void draw_background();
    // Text at (x, y) of the panel in a colour, with one of the resources' render states.
    void draw_text(glfont_impl *font, const wchar_t *text, size_t length, int x, int y, const float color[4],
                   bool overlay_state);
};

// The anchor index of anchor flags (1 left, 2 right, 4 top, 8 bottom).
int anchor_index(int anchor_flags) noexcept;
} // namespace detail

class glpanel_set
{
public:
    glpanel_set();
    glpanel_set(const glpanel_set &) = delete;
    glpanel_set &operator=(const glpanel_set &) = delete;
    ~glpanel_set();

    // False for a duplicate id or for flags with both bits of a pair; owner is set either way.
    bool add(int id, const intrusive_ptr<glpanel> &panel, int window_level, int anchor_flags, int slide_flags,
             int stack);
    glpanel *find(int id) const;
    const detail::glpanel_entry *entry(int id) const;
    // Shows a panel (sliding when animate); false for an id not in the set or a panel shown already.
    bool show(int id, bool animate);
    bool hide(int id);
    void set_view(glview_impl *view, detail::view_resources *resources);
    // Attaches every panel in ascending id order.
    void attach_all();
    size_t size() const noexcept { return m_entries.size(); }
    // Draws the panels over the window (client is the window's client rectangle); true while one
    // of them slides.
    bool draw(glview_impl &view, detail::draw_context &context, const view3d_colors &colors,
              const platform::RECT &client);

    // Places one entry in the free rectangle r; false when it is not drawn (nothing visible yet).
    bool layout_entry(detail::glpanel_entry &e, detail::panel_box &r);
    bool draw_entry(detail::glpanel_entry &e, detail::panel_draw_info &info, detail::panel_box &r);

    std::vector<detail::glpanel_entry *> pane_lists[8];
    std::vector<detail::glpanel_entry *> window_lists[8];
    uint64_t pane_panel_count = 0;
    // The panels that asked for input, in the order they are offered it, and those that receive
    // the animation tick.
    std::vector<glpanel *> input_panels;
    std::vector<glpanel *> tick_panels;
    // What draw answered last: whether a panel slides.
    bool animating = false;

    detail::view_resources *resources = nullptr;
    bool redraw_requested = false;
    glview_impl *view = nullptr;

private:
    std::map<int, detail::glpanel_entry> m_entries;
};

// --- the text panels ---

namespace detail
{
// Lays out text for a wrap width: line feeds inserted where lines break, with the line-start and
// line-end rules of Japanese text. width and height come out with the 16-pixel margin.
struct guide_layout
{
    CStringW wrapped;
    int32_t width = 0;
    int32_t height = 0;
};
guide_layout layout_guide_text(const wchar_t *text, size_t n, int max_width, int min_width, int line_height,
                               const std::function<int(wchar_t)> &char_width);
bool guide_line_start_forbidden(wchar_t c) noexcept;
bool guide_line_end_forbidden(wchar_t c) noexcept;
} // namespace detail

class guide_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override { return {width, height}; }
    void draw(detail::panel_draw_info &info) override;
    // True when a text was laid out (the view then shows the panel, else hides it).
    bool layout_text(const wchar_t *text, uint32_t length);
    // The widths of a window resize; the panel is laid out again when they changed.
    void set_widths(int32_t minimum, int32_t maximum);

    CStringW source_text;
    CStringW wrapped_text;
    int32_t width = 0, height = 0;
    intrusive_ptr<glfont_impl> font;
    int32_t min_width = 0;
    int32_t max_width = 0;
    detail::view_resources *resources = nullptr;
};

class location_panel final : public glpanel
{
public:
    explicit location_panel(std::vector<glpanel_value *> *sources) : sources(sources) {}
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;
    void set_font(const intrusive_ptr<glfont_impl> &f, detail::view_resources *r);

    std::vector<glpanel_value *> *sources;
    intrusive_ptr<glfont_impl> font;
    detail::view_resources *resources = nullptr;
    int32_t cached_rows = -1;
    int32_t width = 0, height = 0;
    int32_t value_column = 0;
};

class scale_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;
    // The unit, step and tick spacing of a scale denominator; false when nothing is drawn.
    bool update_scale(double s);
    // The number of ticks and labels that fit the bar at the current tick spacing (at most 8).
    int label_count() const;
    // The scale of the active pane; a test may set it.
    std::function<double()> scale_source;

    intrusive_ptr<glfont_impl> font;
    detail::view_resources *resources = nullptr;
    double last_scale = -1;
    const wchar_t *unit = nullptr;
    int32_t step = 0;
    double tick_mm = 0;
};

class acknowledgement_panel final : public glpanel
{
public:
    // entries: the 2 x 32 attributions, group after group.
    acknowledgement_panel(const uint32_t *masks, const detail::attribution *entries) : masks(masks), entries(entries)
    {
    }
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;

    const uint32_t *masks;
    const detail::attribution *entries;
    intrusive_ptr<glfont_impl> font;
    detail::view_resources *resources = nullptr;
};

// The frame-rate fields the view fills after each presented frame.
struct fps_fields
{
    const double *sum;
    const int32_t *count;
};

class FPS_panel final : public glpanel
{
public:
    explicit FPS_panel(fps_fields source) : source(source) {}
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;
    CStringW text() const;

    fps_fields source;
    intrusive_ptr<glfont_impl> font;
    detail::view_resources *resources = nullptr;
};

class status_panel final : public glpanel
{
public:
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override;
    void draw(detail::panel_draw_info &info) override;
    // The horizontal font of a text font row; an index outside the table changes nothing.
    bool set_font_style(int index, detail::view_resources &r);

    int32_t font_style = 3;
    intrusive_ptr<glfont_impl> font;
    detail::view_resources *resources = nullptr;
    CStringW text;
    color_4<float> fill_color{0, 0, 0, 0};
    color_4<float> outline_color{0, 0, 0, 0};
    color_4<float> text_color{0, 0, 0, 0};
    bool own_colors = false;
};

class wide_map_panel final : public glpanel
{
public:
    explicit wide_map_panel(view_pane *pane) : pane(pane) {}
    void attach(glview_impl &view, detail::view_resources &resources) override;
    size2i get_size() override { return {width, height}; }
    void draw(detail::panel_draw_info &info) override;
    void on_state_change(int old_state, int new_state) override;

    view_pane *pane;
    glview_impl *view = nullptr;
    int32_t width = 0, height = 0;
};

namespace detail
{
// The guides' widths for a client width: minimum max(3a / 4, 200) and wrap width a, with a the
// client width - 30 clamped to 200..400.
void resize_guide_panels(glpanel_set &panels, int client_width);
} // namespace detail
} // namespace ORVA
