/*
 * Provides a 3D view for tests that draws nothing. Calls made through the view interface are
 * turned into text by the show overloads and appended to one list through note, before any check
 * can reject them. The answer then comes from fields the test fills in, such as pane rectangles,
 * cameras, a flat ground plane and pickable rectangles, or from default_answer where nothing is
 * modelled. Some setters, among them those for options, colours, guide texts and capture, also
 * update that state for later getters; many others are only recorded.
 */
#include "recording_view3d.h"

#include <platform/utf.h>

#include <cstdio>

namespace ui_test
{
namespace
{
std::string show(bool v)
{
    return v ? "true" : "false";
}
std::string show(int v)
{
    return std::to_string(v);
}
std::string show(unsigned v)
{
    return std::to_string(v);
}
// Serves int64_t arguments on platforms where that type is long, such as 64-bit Linux.
std::string show(long v)
{
    return std::to_string(v);
}
// Serves size_t arguments on platforms where that type is unsigned long.
std::string show(unsigned long v)
{
    return std::to_string(v);
}
std::string show(double v)
{
    char text[40];
    // Nine significant digits without trailing zeros: 2.0 gives 2, 0.5 gives 0.5, and 1234567890.0
    // gives 1.23456789e+09. The longest such text is far below 40 characters, so nothing is cut
    // off.
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}
// Needed as its own overload: without it a float would match the catch-all template exactly, and
// that beats the promotion to double.
std::string show(float v)
{
    return show(static_cast<double>(v));
}
// As a non-template it wins over the pointer template, so wide strings show their content.
std::string show(const wchar_t *text)
{
    // Tested first because a string view cannot be built from a null pointer. The missing quotes
    // keep a null apart from an empty text, which shows as two quotes.
    if (text == nullptr)
        return "null";
    return "\"" + platform::to_utf8(std::wstring_view(text)) + "\"";
}
std::string show(const platform::POINT &p)
{
    // Parts inside a value are joined by a comma without a space, while note puts a comma and a
    // space between arguments, so the two levels can be told apart.
    return "(" + show(p.x) + "," + show(p.y) + ")";
}
std::string show(const platform::RECT &r)
{
    // The order is left, top, right, bottom, not left, top, width, height.
    return "[" + show(r.left) + "," + show(r.top) + "," + show(r.right) + "," + show(r.bottom) + "]";
}
std::string show(const latlon &p)
{
    // Printed in the unit the record holds, without conversion, so expected texts must use that
    // same unit.
    return "(" + show(p.latitude) + "," + show(p.longitude) + ")";
}
std::string show(const latlonalt &p)
{
    return "(" + show(p.latitude) + "," + show(p.longitude) + "," + show(p.altitude) + ")";
}
std::string show(const size2i &s)
{
    return show(s.width) + "x" + show(s.height);
}
template <class T> std::string show(const point_3<T> &p)
{
    return "(" + show(p.x) + "," + show(p.y) + "," + show(p.z) + ")";
}
template <class T> std::string show(T *p)
{
    // The address is left out because it changes from run to run and would make recorded texts
    // impossible to compare. Two different objects therefore look the same in the record.
    return p != nullptr ? "ptr" : "null";
}
template <class T> std::string show(const intrusive_ptr<T> &p)
{
    return p ? "ptr" : "null";
}
// Records that the test reads through the view's own state.
template <class T> std::string show(const T &)
{
    // A type without an overload of its own lands here, and so does a small integer such as short,
    // because the exact template match beats a promotion to int. Add an overload above when a test
    // needs to see such a value.
    return "{}";
}

// A holder that is never destroyed, so the held type may stay incomplete here.
template <class T> const intrusive_ptr<T> &empty_holder()
{
    // One holder for each T, made on the first call. The view's getters return it by reference, so
    // it has to outlive every call.
    static const intrusive_ptr<T> *const none = new intrusive_ptr<T>();
    return *none;
}

// Copies the time out of the pointer, so the stored request stays usable after the caller's object
// is gone, and keeps a time that was not given apart from one that was.
std::optional<systime> given(const systime *time)
{
    return time != nullptr ? std::optional<systime>(*time) : std::nullopt;
}

// A flat ground with pixel (0,0) of the window at its origin. Window y grows downwards, so
// latitude falls as y rises. With origin latitude 0.6, longitude 2.4 and 0.001 radians per pixel,
// the point (10,20) gives latitude 0.58 and longitude 2.41. The altitude is the same everywhere.
latlonalt ground_at(const recording_view3d::ground_plane &g, const platform::POINT &p)
{
    return latlonalt(g.origin.latitude - p.y * g.radians_per_pixel, g.origin.longitude + p.x * g.radians_per_pixel,
                     g.origin.altitude);
}
} // namespace

recording_view3d::recording_view3d() = default;

recording_view3d::~recording_view3d() = default;

// Takes arguments already turned into text, so later changes to the caller's objects cannot alter
// the record.
void recording_view3d::note(const char *name, std::initializer_list<std::string> args)
{
    std::string joined;
    for (const std::string &a : args)
    {
        // The separator is added only once something precedes it: three arguments 1, 2 and 3 give
        // "1, 2, 3", and an empty list gives an empty text.
        if (!joined.empty())
            joined += ", ";
        joined += a;
    }
    calls.push_back({name, joined});
}

// Repeated calls appear once for each time they were made, so tests can compare whole sequences.
std::vector<std::string> recording_view3d::names() const
{
    std::vector<std::string> out;
    for (const call &c : calls)
        out.push_back(c.name);
    return out;
}

// Filters the record by method name. The result keeps the order of the calls, not the order of the
// names in the filter.
std::vector<std::string> recording_view3d::texts(std::initializer_list<std::string_view> only) const
{
    std::vector<std::string> out;
    for (const call &c : calls)
    {
        // An empty filter starts out as wanted, so texts({}) returns the whole record.
        bool wanted = only.size() == 0;
        for (std::string_view name : only)
            wanted = wanted || c.name == name;
        if (wanted)
            out.push_back(c.text());
    }
    return out;
}

// Needs the exact method name; a misspelt one simply counts zero.
std::size_t recording_view3d::count(std::string_view name) const
{
    std::size_t n = 0;
    for (const call &c : calls)
        n += c.name == name ? 1 : 0;
    return n;
}

// Turns a pane selector into an index that is fit for use, or -1. The selector -2 stands for the
// active pane, and a pane exists only if the test gave it a rectangle. With active_pane 1 and a
// rectangle set for it, -2 gives 1, while 5 gives -1.
int recording_view3d::resolve_pane(int selector) const
{
    const int index = selector == -2 ? active_pane : selector;
    // The range is tested before the array is indexed, and this covers active_pane as well, which
    // the test may set to anything.
    return index >= 0 && index < 5 && pane_rects[index] ? index : -1;
}

int recording_view3d::pane_at(const platform::POINT &p) const
{
    // Left and top edges belong to a pane, right and bottom edges do not, so neighbours never both
    // claim a point. With panes spanning 0 to 400 and 400 to 800, x = 400 lies in the second.
    // Where rectangles overlap, the lowest index wins.
    for (int i = 0; i < 5; ++i)
        if (const auto &r = pane_rects[i]; r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom)
            return i;
    return -1;
}

// No value means the line was never set or has been hidden; a line set to an empty text still
// returns that empty text.
std::optional<std::wstring> recording_view3d::guide_text(int line) const
{
    const auto it = guide.find(line);
    return it != guide.end() ? it->second : std::nullopt;
}

// Common end of render_to and render_offscreen. It writes no note itself, since both callers have
// done so.
bool recording_view3d::render(const render_request &request)
{
    // Stored before the painter runs, so a request that fails is on record too. Without a painter
    // every render answers false.
    renders.push_back(request);
    return painter ? painter(request) : false;
}

bool recording_view3d::initialize(platform::HWND window, const intrusive_ptr<dataset_manager_interface> &datasets, const intrusive_ptr<layer_manager_impl> &layers, const view3d_colors &colors, view3d_progress *progress, bool *preload_failed)
{
    note("initialize", {show(window), show(datasets), show(layers), show(colors), show(progress), show(preload_failed)});
    // Kept apart from colors, so get_colors does not return what was passed here.
    initialized_colors = colors;
    // Taken before the hook runs, so it shows the options in force on entry, whatever the hook
    // changes later.
    options_at_initialize = options;
    // The hook's answer replaces default_answer. It gets preload_failed exactly as the caller
    // passed it, so it must cope with null.
    if (on_initialize)
        return on_initialize(preload_failed);
    return default_answer;
}

bool recording_view3d::shutdown()
{
    note("shutdown", {});
    return default_answer;
}

bool recording_view3d::is_ready()
{
    // Each poll adds an entry, so a caller that waits in a loop lengthens the record.
    note("is_ready", {});
    return ready;
}

bool recording_view3d::redraw()
{
    note("redraw", {});
    return default_answer;
}

handler_manager * recording_view3d::get_handler_manager()
{
    note("get_handler_manager", {});
    return handlers;
}

bool recording_view3d::set_focus()
{
    note("set_focus", {});
    return default_answer;
}

bool recording_view3d::begin_capture()
{
    note("begin_capture", {});
    // A refusal leaves captured as it was; it does not release a capture already held.
    if (!capture_allowed)
        return false;
    captured = true;
    return true;
}

bool recording_view3d::end_capture()
{
    note("end_capture", {});
    // Captures do not nest: after two begins, the first end succeeds and the second answers false.
    if (!captured)
        return false;
    captured = false;
    return true;
}

bool recording_view3d::has_capture()
{
    note("has_capture", {});
    return captured;
}

bool recording_view3d::get_pane_rect(platform::RECT *out, int pane)
{
    note("get_pane_rect", {show(out), show(pane)});
    const int index = resolve_pane(pane);
    // On failure out is left untouched. Passing this test also guarantees that the pane has a
    // rectangle, which the copy below relies on.
    if (index < 0 || out == nullptr)
        return false;
    *out = *pane_rects[index];
    return true;
}

// Gives the same rectangle as get_pane_rect. The even_hidden flag is recorded but has no effect,
// so a pane without a rectangle fails either way.
bool recording_view3d::get_pane_viewport(platform::RECT *out, bool even_hidden, int pane)
{
    note("get_pane_viewport", {show(out), show(even_hidden), show(pane)});
    const int index = resolve_pane(pane);
    if (index < 0 || out == nullptr)
        return false;
    *out = *pane_rects[index];
    return true;
}

double recording_view3d::get_pane_scale(const latlonalt &point, int pane)
{
    note("get_pane_scale", {show(point), show(pane)});
    return 0;
}

double recording_view3d::get_distance_to(const latlonalt &point, int pane)
{
    note("get_distance_to", {show(point), show(pane)});
    return 0;
}

int recording_view3d::get_active_pane()
{
    note("get_active_pane", {});
    // Returned as the test set it, without checking that this pane has a rectangle.
    return active_pane;
}

int recording_view3d::pane_from_point(const platform::POINT &point)
{
    note("pane_from_point", {show(point)});
    return pane_at(point);
}

bool recording_view3d::is_pane_visible(int pane)
{
    note("is_pane_visible", {show(pane)});
    // A pane counts as visible when it has a rectangle, and the selector -2 is accepted here too.
    return resolve_pane(pane) >= 0;
}

int recording_view3d::get_layout()
{
    note("get_layout", {});
    return layout;
}

bool recording_view3d::set_layout(int layout)
{
    // The parameter hides the member of the same name, which stays unchanged, so get_layout keeps
    // giving the value chosen by the test.
    note("set_layout", {show(layout)});
    return default_answer;
}

int recording_view3d::get_layout_panes(int out[4])
{
    note("get_layout_panes", {show(out)});
    // Reports zero panes and writes nothing to out.
    return 0;
}

int recording_view3d::get_pane_texture_category(int pane)
{
    note("get_pane_texture_category", {show(pane)});
    return 0;
}

// Recorded only. After setting category 3, the getter above still answers 0; tests check the note
// instead.
bool recording_view3d::set_pane_texture_category(int category, int pane)
{
    note("set_pane_texture_category", {show(category), show(pane)});
    return default_answer;
}

bool recording_view3d::set_pane_vector_layer(int bit, bool on, int pane)
{
    note("set_pane_vector_layer", {show(bit), show(on), show(pane)});
    return default_answer;
}

// The answer does not depend on earlier set_pane_vector_layer calls.
bool recording_view3d::get_pane_vector_layer(int bit, int pane)
{
    note("get_pane_vector_layer", {show(bit), show(pane)});
    return default_answer;
}

uint16_t recording_view3d::get_pane_vector_layers(int pane)
{
    note("get_pane_vector_layers", {show(pane)});
    return 0;
}

bool recording_view3d::set_pane_vector_variant(int bit, bool on, int pane)
{
    note("set_pane_vector_variant", {show(bit), show(on), show(pane)});
    return default_answer;
}

bool recording_view3d::get_pane_vector_variant(int bit, int pane)
{
    note("get_pane_vector_variant", {show(bit), show(pane)});
    return default_answer;
}

int recording_view3d::get_pane_elevation_category(int pane)
{
    note("get_pane_elevation_category", {show(pane)});
    return 0;
}

bool recording_view3d::set_pane_elevation_category(int category, int pane)
{
    note("set_pane_elevation_category", {show(category), show(pane)});
    return default_answer;
}

int recording_view3d::get_pane_landuse_level(int pane)
{
    note("get_pane_landuse_level", {show(pane)});
    return 0;
}

bool recording_view3d::set_pane_landuse_level(int level, int pane)
{
    note("set_pane_landuse_level", {show(level), show(pane)});
    return default_answer;
}

bool recording_view3d::set_elevation_legend(const CLegendValue &legend)
{
    note("set_elevation_legend", {show(legend)});
    return default_answer;
}

bool recording_view3d::get_camera_location(camera_location *out, int pane)
{
    note("get_camera_location", {show(out), show(pane)});
    const int index = resolve_pane(pane);
    // A rectangle is not enough: the pane also needs a camera from the test, otherwise the call
    // fails and out stays as it was.
    if (index < 0 || out == nullptr || !camera[index])
        return false;
    *out = *camera[index];
    return true;
}

bool recording_view3d::get_camera_location_ex(camera_location_ex *out, int pane)
{
    note("get_camera_location_ex", {show(out), show(pane)});
    const int index = resolve_pane(pane);
    if (index < 0 || out == nullptr || !camera[index])
        return false;
    // Only the location part is filled in; the other members keep the values the caller put there.
    out->location = *camera[index];
    return true;
}

// The camera is not moved. get_camera_location goes on returning the test's camera, so the
// requested pose has to be read from the record.
bool recording_view3d::set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane, bool reset_kind)
{
    note("set_camera_location", {show(pose), show(animate), show(direct), show(duration_ms), show(pane), show(reset_kind)});
    return default_answer;
}

bool recording_view3d::set_pane_anchor(const latlonalt &point, int pane)
{
    note("set_pane_anchor", {show(point), show(pane)});
    return default_answer;
}

bool recording_view3d::clear_pane_anchor(int pane)
{
    note("clear_pane_anchor", {show(pane)});
    return default_answer;
}

bool recording_view3d::set_pane_anchor_provider(view3d_anchor_provider *provider, int pane)
{
    note("set_pane_anchor_provider", {show(provider), show(pane)});
    return default_answer;
}

bool recording_view3d::set_camera_pose(const camera_place &place, bool animate, bool flag, int pane)
{
    note("set_camera_pose", {show(place), show(animate), show(flag), show(pane)});
    return default_answer;
}

bool recording_view3d::look_at_range(const latlon_range &range, double factor, bool animate, bool top_down, int pane)
{
    note("look_at_range", {show(range), show(factor), show(animate), show(top_down), show(pane)});
    return default_answer;
}

bool recording_view3d::look_at_point(const latlon &point, double height, bool animate, bool top_down, int pane)
{
    note("look_at_point", {show(point), show(height), show(animate), show(top_down), show(pane)});
    return default_answer;
}

bool recording_view3d::camera_move_by(const double step[2], int ignored, int64_t value)
{
    // The two steps form one argument text with the same separator that note uses, so steps 1 and
    // 2 with ignored 0 and value 5 read "1, 2, 0, 5". A null step leaves a single "null" in their
    // place.
    note("camera_move_by", {step != nullptr ? show(step[0]) + ", " + show(step[1]) : "null", show(ignored), show(value)});
    return default_answer;
}

bool recording_view3d::set_pane_binding(const intrusive_ptr<mesh_sheet_handler> &handler, int pane)
{
    note("set_pane_binding", {show(handler), show(pane)});
    return default_answer;
}

bool recording_view3d::set_pane_flag2(bool on, int pane)
{
    note("set_pane_flag2", {show(on), show(pane)});
    return default_answer;
}

bool recording_view3d::get_pane_flag2(int pane)
{
    note("get_pane_flag2", {show(pane)});
    return default_answer;
}

bool recording_view3d::bump_pane_revision(int pane)
{
    note("bump_pane_revision", {show(pane)});
    return default_answer;
}

bool recording_view3d::update_all_panes()
{
    note("update_all_panes", {});
    return default_answer;
}

bool recording_view3d::window_to_latlonalt_any(const platform::POINT &point, latlonalt *out, int *pane_out, bool terrain_only)
{
    note("window_to_latlonalt_any", {show(point), show(out), show(pane_out), show(terrain_only)});
    // The pane is found from the position, so a point outside all rectangles fails even while the
    // ground is enabled.
    const int pane = pane_at(point);
    if (pane < 0 || !ground.enabled || out == nullptr)
        return false;
    *out = ground_at(ground, point);
    // The pane number is optional for the caller and is written only on success.
    if (pane_out != nullptr)
        *pane_out = pane;
    return true;
}

bool recording_view3d::window_to_latlonalt(const platform::POINT &point, latlonalt *out, int pane)
{
    note("window_to_latlonalt", {show(point), show(out), show(pane)});
    // Here the caller names the pane, and the point need not lie inside its rectangle; only the
    // pane's existence is checked.
    if (resolve_pane(pane) < 0 || !ground.enabled || out == nullptr)
        return false;
    *out = ground_at(ground, point);
    return true;
}

double recording_view3d::terrain_height(const latlon &point, int pane)
{
    note("terrain_height", {show(point), show(pane)});
    // The ground is level, so each point has the origin's altitude. A disabled ground or a missing
    // pane gives 0, which looks the same as ground at height zero.
    return ground.enabled && resolve_pane(pane) >= 0 ? ground.origin.altitude : 0.0;
}

bool recording_view3d::pick(pick_request &request)
{
    note("pick", {show(request.x) + ", " + show(request.y)});
    // The first rectangle that contains the point wins, so a test with overlapping items must list
    // the one it wants hit first.
    for (const pickable &p : pickables)
    {
        // The edges follow the rule of pane_at: left and top are inside, right and bottom are
        // outside. An empty rectangle can never be hit.
        if (request.x < p.rect.left || request.x >= p.rect.right || request.y < p.rect.top ||
            request.y >= p.rect.bottom)
            continue;
        // The position is always written on a hit, distance and record only where the caller
        // supplied a place for them. On a miss the request stays unchanged.
        request.hit = p.position;
        if (request.distance != nullptr)
            *request.distance = p.distance;
        if (request.record != nullptr)
            *request.record = p.record;
        return true;
    }
    return false;
}

// Does not look at pickables, so it can answer differently from pick for the same spot.
bool recording_view3d::pick_all(feature_query &query)
{
    note("pick_all", {show(query)});
    return default_answer;
}

bool recording_view3d::hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, double factor, const platform::RECT &rect, const platform::POINT &offset, int pane)
{
    note("hit_anchor_rect", {show(p), show(anchor), show(factor), show(rect), show(offset), show(pane)});
    return default_answer;
}

bool recording_view3d::hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height_offset, double factor, const platform::RECT &rect, const platform::POINT &offset, int pane)
{
    note("hit_anchor_rect_on_terrain", {show(p), show(anchor), show(height_offset), show(factor), show(rect), show(offset), show(pane)});
    return default_answer;
}

bool recording_view3d::hit_anchor_rect_at_terrain(const platform::POINT &p, const latlon &anchor, const platform::RECT &rect, const platform::POINT &offset, int pane)
{
    note("hit_anchor_rect_at_terrain", {show(p), show(anchor), show(rect), show(offset), show(pane)});
    return default_answer;
}

double recording_view3d::ground_angle(double pixels, double height, int pane)
{
    note("ground_angle", {show(pixels), show(height), show(pane)});
    // The height is recorded but not used, so this equals ground_angle_zero_height: 100 pixels at
    // 0.001 radians per pixel give 0.1.
    return ground.enabled && resolve_pane(pane) >= 0 ? pixels * ground.radians_per_pixel : 0.0;
}

double recording_view3d::ground_angle_zero_height(double pixels, int pane)
{
    note("ground_angle_zero_height", {show(pixels), show(pane)});
    return ground.enabled && resolve_pane(pane) >= 0 ? pixels * ground.radians_per_pixel : 0.0;
}

bool recording_view3d::camera_step(unsigned command, int ignored, int64_t value)
{
    note("camera_step", {show(command), show(ignored), show(value)});
    return default_answer;
}

int recording_view3d::get_camera_flags(int pane)
{
    note("get_camera_flags", {show(pane)});
    return 0;
}

bool recording_view3d::set_camera_flags(int flags, int pane)
{
    note("set_camera_flags", {show(flags), show(pane)});
    return default_answer;
}

bool recording_view3d::is_animating()
{
    note("is_animating", {});
    return default_answer;
}

int recording_view3d::get_camera_kind(int pane)
{
    note("get_camera_kind", {show(pane)});
    return 0;
}

bool recording_view3d::set_camera_kind(int kind, int pane)
{
    note("set_camera_kind", {show(kind), show(pane)});
    return default_answer;
}

// No list of shapes is kept, and the note says only that a pointer came in. A test can count
// attachments but cannot tell from the record which shape was meant.
void recording_view3d::attach_shape(glshape_impl *shape)
{
    note("attach_shape", {show(shape)});
}

void recording_view3d::detach_shape(glshape_impl *shape)
{
    note("detach_shape", {show(shape)});
}

bool recording_view3d::shape_changed(glshape_impl *shape)
{
    note("shape_changed", {show(shape)});
    return default_answer;
}

void recording_view3d::invalidate_draped_range(const latlon_range &range)
{
    note("invalidate_draped_range", {show(range)});
}

bool recording_view3d::move_shape_before(glshape_impl *shape, glshape_impl *other)
{
    note("move_shape_before", {show(shape), show(other)});
    return default_answer;
}

bool recording_view3d::move_shape_to_bottom(glshape_impl *shape)
{
    note("move_shape_to_bottom", {show(shape)});
    return default_answer;
}

bool recording_view3d::set_guide_text(int line, const wchar_t *text)
{
    note("set_guide_text", {show(line), show(text)});
    // A null text is stored as an empty one, so guide_text returns an empty string, while the note
    // still says null.
    guide[line] = std::wstring(text != nullptr ? text : L"");
    return true;
}

bool recording_view3d::set_guide_text_n(int line, const wchar_t *text, unsigned length)
{
    // Reads exactly length characters, so the source needs no terminator: "abcdef" with length 3
    // is kept as "abc". A null text gives an empty string whatever the length.
    const std::wstring shown = text != nullptr ? std::wstring(text, length) : std::wstring();
    // Passed on as a C string, so the note ends at the first embedded null character while the
    // stored guide text keeps its full length.
    note("set_guide_text_n", {show(line), show(shown.c_str()), show(length)});
    guide[line] = shown;
    return true;
}

bool recording_view3d::hide_guide_text(int line)
{
    note("hide_guide_text", {show(line)});
    // Indexing creates the entry if the line was never set, and the reset leaves it without a
    // value, so guide_text reports it as absent.
    guide[line].reset();
    return true;
}

bool recording_view3d::render_to(const size2i &size, const intrusive_ptr<render_bitmap_data_store> &target, offscreen_result *out, const systime *view_time, const systime *frame_time, int pane)
{
    note("render_to", {show(size), show(target), show(out), show(view_time), show(frame_time), show(pane)});
    // Uses the request record shared with render_offscreen. A dpi of 0 and a null device context
    // mark this form, which draws into a data store. The out pointer is noted but never written.
    return render({size, 0, nullptr, target.get(), given(view_time), given(frame_time), pane});
}

bool recording_view3d::render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out, const systime *view_time, const systime *frame_time, int pane)
{
    note("render_offscreen", {show(device_context), show(size), show(dpi), show(out), show(view_time), show(frame_time), show(pane)});
    // The counterpart of render_to: dpi and device context are set and the target store is null.
    return render({size, dpi, device_context, nullptr, given(view_time), given(frame_time), pane});
}

void recording_view3d::start_fade_in(platform::HWND notify, int command, float alpha)
{
    note("start_fade_in", {show(notify), show(command), show(alpha)});
}

void recording_view3d::start_fade_out(platform::HWND notify, int command, float alpha)
{
    note("start_fade_out", {show(notify), show(command), show(alpha)});
}

const view_options * recording_view3d::get_view_options()
{
    note("get_view_options", {});
    // Null until options are set, by the test or by set_view_options. The pointer refers to the
    // view's own copy, so it shows later changes and must not outlive the view.
    return options ? &*options : nullptr;
}

bool recording_view3d::set_view_options(const view_options &options)
{
    note("set_view_options", {show(options)});
    // The this-> is needed because the parameter hides the member.
    this->options = options;
    // Keeps each written set in order. Options the test puts in directly do not appear here, so
    // this list shows what the code under test wrote.
    options_written.push_back(options);
    return true;
}

const landmark_file * recording_view3d::get_landmark_file()
{
    note("get_landmark_file", {});
    return nullptr;
}

bool recording_view3d::load_landmarks(const landmark_file &file)
{
    note("load_landmarks", {show(file)});
    return default_answer;
}

const landuse_palette * recording_view3d::get_landuse_palette()
{
    note("get_landuse_palette", {});
    return nullptr;
}

bool recording_view3d::set_landuse_palette(const landuse_palette &palette)
{
    note("set_landuse_palette", {show(palette)});
    return default_answer;
}

bool recording_view3d::get_view_time(view_time *out)
{
    note("get_view_time", {show(out)});
    // The out record is not filled in, even when default_answer is true.
    return default_answer;
}

bool recording_view3d::begin_time_override(const systime &time, void *owner)
{
    note("begin_time_override", {show(time), show(owner)});
    return default_answer;
}

// The owner is not compared with the one that began the override.
bool recording_view3d::end_time_override(void *owner)
{
    note("end_time_override", {show(owner)});
    return default_answer;
}

int * recording_view3d::get_color_slot(int index)
{
    note("get_color_slot", {show(index)});
    // Indexes 0 to 15 are valid, others give null. The pointer leads into the view's own array, so
    // a caller can change the slot through it.
    return index >= 0 && index < 16 ? &color_slots[index] : nullptr;
}

// Only recorded; a later get_color_slot still shows the slot's earlier value.
void recording_view3d::set_color_slot(int index, const int &value)
{
    note("set_color_slot", {show(index), show(value)});
}

const intrusive_ptr<transport_mgr> & recording_view3d::get_transport_mgr()
{
    note("get_transport_mgr", {});
    // The holder is empty, so callers take their path for a view without this object. The weather
    // and effect parameter getters below work the same way.
    return empty_holder<transport_mgr>();
}

const intrusive_ptr<weather> & recording_view3d::get_weather()
{
    note("get_weather", {});
    return empty_holder<weather>();
}

const intrusive_ptr<gleffect_parameter> & recording_view3d::get_effect_parameter()
{
    note("get_effect_parameter", {});
    return empty_holder<gleffect_parameter>();
}

bool recording_view3d::is_effect_enabled(const int &group, const int &item)
{
    note("is_effect_enabled", {show(group), show(item)});
    return default_answer;
}

void recording_view3d::add_location_value(glpanel_value *value)
{
    note("add_location_value", {show(value)});
    location_values.push_back(value);
}

// Leaves location_values as it is, so a test can still examine values that were added before the
// clearing.
void recording_view3d::clear_location_values()
{
    note("clear_location_values", {});
}

void recording_view3d::refresh_location_panel()
{
    note("refresh_location_panel", {});
}

void recording_view3d::count_location_change()
{
    note("count_location_change", {});
}

void recording_view3d::set_clock_flags(int bits)
{
    note("set_clock_flags", {show(bits)});
}

void recording_view3d::clear_clock()
{
    note("clear_clock", {});
}

void recording_view3d::set_clock_value(int index, const systime &time)
{
    note("set_clock_value", {show(index), show(time)});
}

void recording_view3d::clear_clock_value(int index)
{
    note("clear_clock_value", {show(index)});
}

void recording_view3d::set_clock_caption(int index, const wchar_t *text)
{
    note("set_clock_caption", {show(index), show(text)});
}

// Neither out nor front is written, even if default_answer makes the call succeed; a caller then
// reads whatever it had stored there before. The three conversions that follow behave alike.
bool recording_view3d::project_point(const latlon &point, point2i *out, int pane, bool *front)
{
    note("project_point", {show(point), show(out), show(pane), show(front)});
    return default_answer;
}

bool recording_view3d::project_latlon(const latlonalt &point, point2i *out, int pane, bool *front)
{
    note("project_latlon", {show(point), show(out), show(pane), show(front)});
    return default_answer;
}

bool recording_view3d::world_to_window(const point_3<double> &p, double out[2], int pane, bool *front)
{
    note("world_to_window", {show(p), show(out), show(pane), show(front)});
    return default_answer;
}

bool recording_view3d::world_to_window_int(const point_3<double> &p, platform::POINT *out, int pane, bool *front)
{
    note("world_to_window_int", {show(p), show(out), show(pane), show(front)});
    return default_answer;
}

const view3d_colors * recording_view3d::get_colors()
{
    note("get_colors", {});
    // Points at the view's own colours, so a pointer obtained earlier sees the change after
    // set_colors.
    return &colors;
}

bool recording_view3d::set_colors(const view3d_colors &colors)
{
    note("set_colors", {show(colors)});
    this->colors = colors;
    return true;
}

void recording_view3d::set_live_rendering(bool on)
{
    note("set_live_rendering", {show(on)});
    // Kept as well as noted, so a test can read the current state without searching the record.
    live_rendering = on;
}

void recording_view3d::set_location_font(int font_index, bool vertical)
{
    note("set_location_font", {show(font_index), show(vertical)});
}

void recording_view3d::begin_camera_repeat(int command)
{
    note("begin_camera_repeat", {show(command)});
}

void recording_view3d::end_camera_repeat()
{
    note("end_camera_repeat", {});
}

void recording_view3d::set_status_font(int font_index, int position)
{
    note("set_status_font", {show(font_index), show(position)});
}

void recording_view3d::show_status_text(const wchar_t *text, int position)
{
    note("show_status_text", {show(text), show(position)});
}

void recording_view3d::hide_status_text(int position)
{
    note("hide_status_text", {show(position)});
}

void recording_view3d::set_status_colors(const color_4<float> &a, const color_4<float> &b, const color_4<float> &c, int position)
{
    note("set_status_colors", {show(a), show(b), show(c), show(position)});
}

void recording_view3d::clear_status_colors(int position)
{
    note("clear_status_colors", {show(position)});
}

bool recording_view3d::get_status_text(int position, status_text_info *out)
{
    note("get_status_text", {show(position), show(out)});
    return default_answer;
}

void recording_view3d::attach_overlay_shape(glshape2d_impl *shape)
{
    note("attach_overlay_shape", {show(shape)});
}

void recording_view3d::detach_overlay_shape(glshape2d_impl *shape)
{
    note("detach_overlay_shape", {show(shape)});
}

bool recording_view3d::overlay_shape_changed(glshape2d_impl *shape)
{
    note("overlay_shape_changed", {show(shape)});
    return default_answer;
}

bool recording_view3d::move_overlay_shape_before(glshape2d_impl *shape, glshape2d_impl *other)
{
    note("move_overlay_shape_before", {show(shape), show(other)});
    return default_answer;
}

// Arrays appear in the note only as present or null, and no hit is written for any of the count
// directions.
bool recording_view3d::terrain_points(const point_3<double> &origin, const vector_3<double> *directions, point_3<double> *out_points, char *out_hits, size_t count, int pane)
{
    note("terrain_points", {show(origin), show(directions), show(out_points), show(out_hits), show(count), show(pane)});
    return default_answer;
}

bool recording_view3d::intersect(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> *hit, int pane)
{
    note("intersect", {show(origin), show(direction), show(hit), show(pane)});
    return default_answer;
}

// The handler is not kept, so this view never calls it.
void recording_view3d::set_overlay_handler(view3d_overlay_handler *handler)
{
    note("set_overlay_handler", {show(handler)});
}

bool recording_view3d::clip_segment(point_3<double> segment[2])
{
    note("clip_segment", {show(segment)});
    return default_answer;
}

// Listeners are not stored either; a test that needs a notification has to call the listener
// itself.
void recording_view3d::attach_listener(view3d_listener *listener)
{
    note("attach_listener", {show(listener)});
}

void recording_view3d::detach_listener(view3d_listener *listener)
{
    note("detach_listener", {show(listener)});
}

void recording_view3d::set_screen_dim(double value)
{
    note("set_screen_dim", {show(value)});
}

void recording_view3d::clear_screen_dim()
{
    note("clear_screen_dim", {});
}

void recording_view3d::add_panel_value(bool first, glpanel_value *value)
{
    note("add_panel_value", {show(first), show(value)});
}

void recording_view3d::clear_panel_values(bool first)
{
    note("clear_panel_values", {show(first)});
}

void recording_view3d::set_panel_font(bool first, int font_index, bool vertical)
{
    note("set_panel_font", {show(first), show(font_index), show(vertical)});
}

void recording_view3d::show_value_panel(bool first)
{
    note("show_value_panel", {show(first)});
}

void recording_view3d::hide_value_panel(bool first)
{
    note("hide_value_panel", {show(first)});
}

void recording_view3d::prefetch_tiles(const camera_pose &target, int pane)
{
    note("prefetch_tiles", {show(target), show(pane)});
}

bool recording_view3d::set_pane_center_offset(double dx, double dy, int pane)
{
    note("set_pane_center_offset", {show(dx), show(dy), show(pane)});
    return default_answer;
}

bool recording_view3d::get_sun_position(point_3<double> *out)
{
    note("get_sun_position", {show(out)});
    return default_answer;
}

bool recording_view3d::get_resource_image(int kind, xbuffer &out)
{
    note("get_resource_image", {show(kind), show(out)});
    return default_answer;
}

bool recording_view3d::set_pane_alpha(float alpha, int pane)
{
    note("set_pane_alpha", {show(alpha), show(pane)});
    return default_answer;
}

float recording_view3d::get_pane_alpha(int pane)
{
    note("get_pane_alpha", {show(pane)});
    return 0;
}

bool recording_view3d::get_world_to_window_matrix(double out[16], int pane)
{
    note("get_world_to_window_matrix", {show(out), show(pane)});
    return default_answer;
}

bool recording_view3d::get_window_to_world_matrix(double out[16], int pane)
{
    note("get_window_to_world_matrix", {show(out), show(pane)});
    // Without a matrix from the test, or with a null out or a missing pane, the answer falls back
    // to default_answer and out is left untouched.
    if (!window_to_world || out == nullptr || resolve_pane(pane) < 0)
        return default_answer;
    // Copies the sixteen numbers in stored order, so the test must supply them in the layout that
    // callers expect.
    for (int i = 0; i < 16; ++i)
        out[i] = (*window_to_world)[static_cast<size_t>(i)];
    return true;
}

bool recording_view3d::get_frustum_planes(detail::frustum *out, int pane)
{
    note("get_frustum_planes", {show(out), show(pane)});
    return default_answer;
}

view3d_context_menu_handler * recording_view3d::set_context_menu_handler(view3d_context_menu_handler *handler)
{
    note("set_context_menu_handler", {show(handler)});
    // Saved before the overwrite and returned, so a caller can put the earlier handler back when
    // it is done.
    view3d_context_menu_handler *previous = context_menu_handler;
    context_menu_handler = handler;
    return previous;
}

void recording_view3d::purge_before(const systime &time)
{
    note("purge_before", {show(time)});
}

double recording_view3d::get_camera_min_radius(int pane)
{
    note("get_camera_min_radius", {show(pane)});
    return 0;
}

bool recording_view3d::set_camera_min_radius(double radius, int pane)
{
    note("set_camera_min_radius", {show(radius), show(pane)});
    return default_answer;
}

// The parameter hides the member array, which is not updated, and the changed handler is not
// called.
bool recording_view3d::set_zscale(unsigned zscale, int pane)
{
    note("set_zscale", {show(zscale), show(pane)});
    return default_answer;
}

int recording_view3d::get_zscale(int pane)
{
    note("get_zscale", {show(pane)});
    const int index = resolve_pane(pane);
    // The value is the one the test set for that pane; -1 reports that the selector matches no
    // pane with a rectangle.
    return index >= 0 ? zscale[index] : -1;
}

void recording_view3d::set_zscale_changed_handler(view3d_zscale_changed_handler *handler)
{
    note("set_zscale_changed_handler", {show(handler)});
    // Stored so that a test can fire the change itself.
    zscale_handler = handler;
}

void recording_view3d::purge_all()
{
    note("purge_all", {});
}

bool recording_view3d::set_logo_image(const image_buffer &image, const int &color)
{
    note("set_logo_image", {show(image), show(color)});
    return default_answer;
}
} // namespace ui_test
