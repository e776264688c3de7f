// Stand-ins of the panel framework as far as the view uses it: the reference-counted panel base
// with its nine operations, one stand-in panel per row of the view's panel table (its id, class
// name, shown state and, for the guides, the text), and the panel set that keeps them by id with
// show, hide and attach. Calls are recorded in the stand-in trace.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/systime.h>

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ORVA
{
class glview_impl;
class glpanel_set;
class glfont_impl;
struct view3d_colors;

namespace detail
{
struct view_resources;
struct panel_draw_info;
class draw_context;
} // namespace detail

// A source of rows for the location panels; the user interface derives its value classes.
class glpanel_value
{
public:
    virtual ~glpanel_value();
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
// One panel of the view's table, standing in for its class.
class standin_panel final : public glpanel
{
public:
    standin_panel(int id, const char *class_name) : id(id), class_name(class_name) {}

    void attach(glview_impl &view, view_resources &resources) override;
    size2i get_size() override { return size; }
    void draw(panel_draw_info &) override {}

    // The guides' text; true when one is set.
    void set_text(const wchar_t *text, unsigned length);
    bool has_text() const { return !text.IsEmpty(); }
    // The wide-map panel's size from the layout.
    void set_size(int width, int height);

    int id;
    std::string class_name;
    CStringW text;
    size2i size{0, 0};
    bool attached = false;

    // --- what the view's text, status, value and clock operations give a panel ---
    // The font the panel draws its text with, and the resources it belongs to.
    void set_font(glfont_impl *font, view_resources *resources, int font_index);
    glfont_impl *font = nullptr;
    view_resources *font_resources = nullptr;
    int32_t font_index = 0;
    // The status panels' own colours; the view's colours while own_colors is 0.
    color_4<float> colors[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    uint8_t own_colors = 0;
    // The clock panel's operations.
    void set_clock_flags(int bits);
    void clear_clock();
    void set_clock_value(int index, const systime &time);
    void clear_clock_value(int index);
    void set_clock_caption(int index, const wchar_t *caption);
    int32_t clock_flags = 0;

    // The guides' minimum and wrap widths, and the layout of their text at those widths.
    int32_t min_width = 0;
    int32_t max_width = 0;
    void layout_text();
};
} // namespace detail

class glpanel_set
{
public:
    glpanel_set() = default;
    glpanel_set(const glpanel_set &) = delete;
    glpanel_set &operator=(const glpanel_set &) = delete;

    // False for a duplicate id.
    bool add(int id, const intrusive_ptr<glpanel> &panel, int window_level, int anchor_flags, int slide_flags,
             int stack);
    glpanel *find(int id) const;
    // Shows a panel (sliding when animate); false for an id not in the set or a panel shown already.
    bool show(int id, bool animate);
    bool hide(int id);
    void set_view(glview_impl *view, detail::view_resources *resources);
    // Attaches every panel in ascending id order.
    void attach_all();
    size_t size() const noexcept { return m_entries.size(); }
    // Draws the shown panels over the client rectangle; true while one of them animates.
    bool draw(glview_impl &view, detail::draw_context &context, const view3d_colors &colors,
              const platform::RECT &client);

    // The panels that asked for input, in the order they are offered it, and those that receive
    // the animation tick.
    std::vector<glpanel *> input_panels;
    std::vector<glpanel *> tick_panels;
    // What draw answers: whether a panel animates.
    bool animating = false;

    detail::view_resources *resources = nullptr;
    bool redraw_requested = false;
    glview_impl *view = nullptr;

private:
    struct entry
    {
        intrusive_ptr<glpanel> panel;
        int window_level;
        int anchor_flags;
        int slide_flags;
        int stack;
    };
    std::map<int, entry> m_entries;
};
} // namespace ORVA
