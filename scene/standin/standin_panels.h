// Stand-ins of the panels whose classes do not exist yet (compass, navigation, wheel slider and
// clock): one stand-in panel per such row of the view's panel table (its id, class name and shown
// state, and the clock's operations). Calls are recorded in the stand-in trace.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/glpanel.h>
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
    // The navigation panel and the wheel slider take input and ticks.
    bool wants_input() override { return id == 4 || id == 17; }
    bool wants_ticks() override { return id == 4 || id == 17; }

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
};
} // namespace detail

} // namespace ORVA
