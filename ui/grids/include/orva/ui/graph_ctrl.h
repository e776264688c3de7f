// The chart control: a retained-mode chart window. Callers create axes, series, fills, texts,
// custom backgrounds and groups through the control and change them through counted handles; the
// control lays out its plot area from what the axes ask for and paints everything into an
// off-screen bitmap that it copies to the window. The same drawing runs into a bitmap of any size
// and onto a print surface of any dpi, since every size is derived from the dpi of the context.
//
// Geometry is given in millimetres (pixels = truncated dpi / 25.4 x mm), fonts in tenths of a
// point and line widths in pixels at 96 dpi.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/control_base.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace ORVA
{
class CORVADIBSection;
class CORVAGraphCtrl;
class graph_data_container;
struct graph_draw_context;
class gobject_axis;
class gobject_axis_impl;
class gobject_graph;

using platform::ui::CFont;
using platform::ui::CPoint;
using platform::ui::CRect;
using platform::ui::CSize;

// ---- Scale normalisation ----

struct graph_range
{
    double minimum = 0;
    double maximum = 0;
    double step = 0;
};

// Rounds [low, high] outward to about intervals steps of 1, 2, 2.5 or 5 times a power of ten (or
// 1, 2 or 5 with whole results for decimal exponents when integer is set). False, with 0, 1, 1,
// for an empty, reversed or invalid range.
bool normalize_scale(graph_range &out, double low, double high, int intervals, bool integer);
// The same rounding over any table of step candidates in ascending order.
bool normalize_scale_table(graph_range &out, double low, double high, int intervals, const double *table,
                           size_t count, bool integer);
// Rounds a range of values that stand for times (base + value x milliseconds per unit) to whole
// clock steps of local time, from one second to whole days. False, with out unchanged, when no
// step can be chosen.
bool normalize_scale_time(graph_range &out, const systime &base, double low, double high,
                          double milliseconds_per_unit, int intervals);

// ---- Fonts and text blocks ----

// A font description in points and tenths of a degree with the GDI font made from it for the dpi
// of the context at hand; made again only when the description or the dpi changed.
struct graph_font
{
    explicit graph_font(int escapement);
    graph_font(const graph_font &) = delete;
    graph_font &operator=(const graph_font &) = delete;

    int32_t size = 90; // tenths of a point
    CStringW face;
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t bold = 0;
    CFont font;
    struct made_for
    {
        int32_t size = 90;
        CStringW face;
        int32_t escapement = 0;
        int32_t bold = 0;
        int32_t dpi = 0;
    } made;

    // Makes sure the GDI font matches the description and the context's dpi; the dpi.
    int realize(const graph_draw_context *context);
    // How many GDI fonts this description has made so far.
    int fonts_made() const noexcept { return m_fonts_made; }

private:
    int m_fonts_made = 0;
};

struct text_block
{
    struct line
    {
        CStringW text;
        SIZE size{};
        POINT offset{};
    };
    POINT a{}, b{}, c{}, d{};
    SIZE size{};
    POINT origin_offset{};
    std::vector<line> lines;
};

// The lines of a text cut at every line feed; a rest after the last line feed counts only when
// it is not empty. The number of lines.
int split_text_lines(const wchar_t *text, std::vector<CStringW> &lines);
// The size of the text measured as one (rotated) block in the font; the block is filled when given.
SIZE measure_text_block(SIZE &out, const graph_draw_context *context, graph_font &font, const wchar_t *text,
                        text_block *block = nullptr);

// How graphs trace their lines; the default draws on the context's DC.
struct draw_funcs
{
    virtual ~draw_funcs() = default;
    virtual void move_to(const graph_draw_context *context, int x, int y);
    virtual void line_to(const graph_draw_context *context, int x, int y);
};

// ---- The draw context and the chart objects ----

struct graph_draw_context
{
    platform::ui::CDC *dc = nullptr;
    CSize size;
    int32_t margin_left = 0;
    int32_t margin_top = 0;
    int32_t margin_right = 0;
    int32_t margin_bottom = 0;
    int32_t dpi = 96;
    bool printing = false;
    RECT plot{};
    // Written while axes are laid out and drawn: where the next vertical axis and the next
    // horizontal axis go.
    int32_t axis_x = 0;
    int32_t axis_y = 0;
    draw_funcs *tracer = nullptr;
};

// Pixels of a length in millimetres at a dpi.
inline int graph_mm_to_pixels(int dpi, double mm) { return static_cast<int>(dpi / 25.4 * mm); }
// A geometric pen with flat ends of the style's index, width (at least 1, pixels at 96 dpi) and
// colour, for axes, guides and series.
void make_graph_style_pen(platform::ui::CPen &pen, const shape_line_style &style, int dpi);
// The brush of a fill style (hatched for brush style 2); false, with no brush, when the colour is
// fully transparent.
bool make_graph_style_brush(platform::ui::CBrush &brush, const shape_fill_style &fill);

class graph_object_impl : public reference_counter_impl<graph_object_impl>
{
public:
    explicit graph_object_impl(graph_data_container *owner) : owner(owner) {}
    virtual ~graph_object_impl() = default;
    virtual void measure(SIZE &out, graph_draw_context *context);
    virtual void draw(graph_draw_context *context);
    virtual void fit_to_plot(graph_draw_context *context);

    bool visible = true;
    bool selected = false;
    CStringW name;
    graph_data_container *owner = nullptr;

    // The owning control's redraw request.
    void request_redraw() const;
};

enum zorder_type : int32_t
{
    zorder_top = 0,    // drawn last
    zorder_bottom = 1, // drawn first
};

class graph_object
{
public:
    graph_object() = default;
    explicit graph_object(graph_object_impl *impl) : m_impl(impl) {}
    graph_object(const graph_object &) = default;
    graph_object(graph_object &&) noexcept = default;
    graph_object &operator=(const graph_object &) = default;
    graph_object &operator=(graph_object &&) noexcept = default;
    virtual ~graph_object() = default;

    // The legend swatch of the object into the rectangle; nothing for most kinds.
    virtual void draw_legend(platform::ui::CDC &dc, const CRect &rect) const;

    bool empty() const noexcept { return !m_impl; }
    graph_object_impl *impl() const noexcept { return m_impl.get(); }

    bool set_visible(bool visible);
    bool is_visible() const;
    bool set_name(const wchar_t *name);
    CStringW get_name() const;
    bool set_selected(bool selected);
    bool is_selected() const;
    bool zorder(zorder_type where);

protected:
    intrusive_ptr<graph_object_impl> m_impl;
};

// ---- Axes ----

enum axis_range_mode : int32_t
{
    axis_range_fit = 0,
    axis_range_scale = 1,
};
enum axis_align : int32_t
{
    axis_align_near = 0, // bottom or left
    axis_align_far = 1,  // top or right
};
enum axis_text_align : int32_t
{
    axis_text_center = 0,
    axis_text_corner = 1,
};
enum axis_usefulness : int32_t
{
    axis_plain = 0,
    axis_intervals = 1,
    axis_no_guides = 2,
};

struct guide_text_context
{
    int32_t index = 0;
    SIZE max_label{};
    double pitch_pixels = 0;
    int32_t dpi = 96;
};

class gobject_axis : public graph_object
{
public:
    // Writes the label of a guide (mode 0, also the emphasis query), of the widest-label probe
    // (mode 1) or of a tooltip value (mode 2); true when it wrote one.
    class guide_text_handler
    {
    public:
        virtual ~guide_text_handler() = default;
        virtual bool get_guide_text(const gobject_axis &axis, int mode, double value, double previous,
                                    const guide_text_context *context, CStringW &text) = 0;
    };

    gobject_axis() = default;
    explicit gobject_axis(gobject_axis_impl *impl);

    bool set_origin(double origin);
    double get_origin() const;
    bool set_range(double range, double pitch);
    bool get_range(double &range, double &pitch) const;
    bool set_pitch(double pitch);
    double get_pitch() const;
    bool set_scale(int pixels, double span);
    bool set_scale(double scale);
    double get_scale() const;
    bool set_reverse_mode(bool reverse);
    bool is_reverse_mode() const;
    bool set_default_origin(double origin);
    double get_default_origin() const;
    bool set_default_range(double range, double pitch);
    bool get_default_range(double &range, double &pitch) const;
    bool enable_edit_range(bool enable);
    bool is_edit_range_enabled() const;
    bool set_log_scale(bool log);
    bool is_log_scale() const;
    bool set_title(const wchar_t *title);
    CStringW get_title() const;
    bool set_unit(const wchar_t *unit);
    const wchar_t *get_unit() const;
    bool set_tooltip_unit(const wchar_t *unit);
    const wchar_t *get_tooltip_unit() const;
    bool set_display_title(bool on);
    bool get_display_title() const;
    bool set_display_guide(bool on);
    bool get_display_guide() const;
    bool set_display_guide_line(bool on);
    bool get_display_guide_line() const;
    bool set_display_emphasis_guide_line(bool on);
    bool get_display_emphasis_guide_line() const;
    bool set_display_axis(bool on);
    bool get_display_axis() const;
    bool set_title_font(const wchar_t *face, double size, int escapement);
    bool set_guide_font(const wchar_t *face, double size, int escapement);
    bool set_title_text_color(COLORREF colour);
    bool set_guide_text_color(COLORREF colour);
    bool set_guide_text_align(axis_text_align align);
    bool set_guide_precision(int precision, bool automatic = false);
    int get_guide_precision() const;
    bool set_guide_text_handler(guide_text_handler *handler);
    bool set_guide_text_scale(double scale);
    double get_guide_text_scale() const;
    bool set_align(axis_align align);
    axis_align get_align() const;
    bool set_range_mode(axis_range_mode mode);
    axis_range_mode get_range_mode() const;
    bool set_scroll_range(double min, double max);
    bool get_scroll_range(double &min, double &max) const;
    bool set_axis_usefulness(axis_usefulness usefulness);
    bool set_absolute_time(bool on, const systime &base, double milliseconds_per_unit);
    bool set_zero_line(bool shown, COLORREF colour, bool in_front);
    bool set_guide_line_style(const shape_line_style &style);
    bool set_guide_line_emphasis_style(const shape_line_style &style);
    bool set_axis_line_style(const shape_line_style &style);
    shape_line_style get_guide_line_style() const;
    shape_line_style get_guide_line_emphasis_style() const;
    shape_line_style get_axis_line_style() const;
    CStringW get_display_title_text() const;
    CStringW get_value_string(double value) const;
    int g2p(double value) const;
    int g2ps(double length) const;
    double p2g(int pixel) const;

    gobject_axis_impl *axis() const noexcept;
};
using guide_text_handler = gobject_axis::guide_text_handler;

class gobject_axis_impl : public graph_object_impl
{
public:
    gobject_axis_impl(graph_data_container *owner, int direction);

    virtual void visible_range(double &low, double &high);
    virtual bool set_reverse_mode(bool reverse);
    virtual bool is_reverse_mode() const;
    virtual bool set_log_scale(bool log);
    virtual bool is_log_scale() const;
    virtual int last_guide_pixel(graph_draw_context *context);
    virtual void draw_front(graph_draw_context *context);
    virtual int g2p(const graph_draw_context *context, double value);
    virtual double p2g(const graph_draw_context *context, int pixel);
    virtual int g2ps(const graph_draw_context *context, double length);
    virtual bool hit_test(POINT point);

    // The first guide value, and whether adding the pitch still moves a value (the guard of
    // every guide loop).
    double first_guide() const;
    // Calls f(value, previous) for every guide from the first while the value does not exceed
    // end, at most 10000 of them and never once the pitch stops moving the value; f returns false
    // to stop. The first guide is its own previous value.
    void for_each_guide(double end, const std::function<bool(double, double)> &f) const;
    double guide_end() const { return first_guide() + range + 2 * pitch; }

    CStringW format_value(int mode, double value, double previous, const guide_text_context *context) const;
    CStringW format_time(double value, double previous) const;
    CStringW display_title_text() const;
    SIZE max_label_extent(const graph_draw_context *context);
    // Fits the scale (fit mode) or the range (scale mode) to a plot side of that many pixels.
    void fit_to_side(double side);
    // The zero line from (x1, y1) to (x2, y2) with its cosmetic pen.
    void draw_zero_line(graph_draw_context *context, int x1, int y1, int x2, int y2) const;

    axis_range_mode range_mode = axis_range_fit;
    double origin = 0;
    double range = 10.0;
    double pitch = 1.0;
    double default_origin = 0;
    double default_range = 10.0;
    double default_pitch = 1.0;
    double scale = 50.0;
    int32_t direction = 0; // 0 horizontal, 1 vertical
    axis_align align = axis_align_near;
    CStringW title = L"Axis";
    CStringW unit;
    CStringW tooltip_unit;
    bool tooltip_unit_set = false;
    bool display_title = true;
    bool display_guide = true;
    bool display_guide_line = false;
    bool display_emphasis_guide_line = false;
    double tick_length = 1.5;
    axis_text_align guide_text_align = axis_text_center;
    int32_t guide_precision = 1;
    graph_font title_font;
    graph_font guide_font{0};
    COLORREF guide_text_color = 0;
    COLORREF title_text_color = 0;
    double scroll_min = 0;
    double scroll_max = 100.0;
    bool absolute_time = false;
    systime time_base;
    double milliseconds_per_unit = 1.0;
    guide_text_handler *text_handler = nullptr;
    axis_usefulness usefulness = axis_plain;
    int32_t scale_pixels = 1;
    double scale_span = 1.0;
    bool zero_line = false;
    bool zero_line_in_front = false;
    COLORREF zero_line_color = 0;
    shape_line_style guide_line_style;
    shape_line_style axis_line_style;
    shape_line_style emphasis_guide_line_style;
    bool display_axis = true;
    RECT hit_rect{};
    bool edit_range_enabled = false;
    bool log_scale = false;
    double guide_text_scale = 1.0;
};

class gobject_x_axis_impl : public gobject_axis_impl
{
public:
    explicit gobject_x_axis_impl(graph_data_container *owner) : gobject_axis_impl(owner, 0) {}
    void measure(SIZE &out, graph_draw_context *context) override;
    void draw(graph_draw_context *context) override;
    void fit_to_plot(graph_draw_context *context) override;
    void visible_range(double &low, double &high) override;
    bool set_reverse_mode(bool reverse) override;
    bool is_reverse_mode() const override { return reverse; }
    int last_guide_pixel(graph_draw_context *context) override;
    void draw_front(graph_draw_context *context) override;
    int g2p(const graph_draw_context *context, double value) override;
    double p2g(const graph_draw_context *context, int pixel) override;
    POINT place_label(POINT tick_end, const text_block &block) const;

    bool reverse = false;
};

class gobject_y_axis_impl : public gobject_axis_impl
{
public:
    explicit gobject_y_axis_impl(graph_data_container *owner) : gobject_axis_impl(owner, 1) {}
    void measure(SIZE &out, graph_draw_context *context) override;
    void draw(graph_draw_context *context) override;
    void fit_to_plot(graph_draw_context *context) override;
    bool set_reverse_mode(bool reverse) override;
    bool is_reverse_mode() const override { return reverse; }
    int last_guide_pixel(graph_draw_context *) override { return 0; }
    void draw_front(graph_draw_context *context) override;
    int g2p(const graph_draw_context *context, double value) override;
    double p2g(const graph_draw_context *context, int pixel) override;
    POINT place_label(POINT tick_end, const text_block &block) const;

    bool reverse = false;
};


// ---- Series, fills, texts, custom backgrounds and groups ----

class gobject_group_impl;
struct graph_hit_request;

class gobject_graph_impl : public graph_object_impl
{
public:
    explicit gobject_graph_impl(graph_data_container *owner);
    // A series that dies leaves its bar group first.
    ~gobject_graph_impl() override;
    void measure(SIZE &out, graph_draw_context *) override { out = SIZE{0, 0}; }

    // The visible line in pixels, segment by segment, and the pixel polygon of the area between
    // the series and its y axis' visible minimum (the fills' sides).
    virtual void collect_line_points(graph_draw_context *context, std::vector<POINT> &out);
    virtual void area_polygon(graph_draw_context *context, std::vector<POINT> &out);
    virtual void push_back(const point_2<double> &point, bool flag) = 0;
    virtual void push_back(const point_2<double> &point) = 0;
    virtual void append(const point_2<double> *points, const bool *flags, size_t n) = 0;
    virtual void append(const point_2<double> *points, size_t n) = 0;
    virtual void clear() = 0;
    virtual void reserve(size_t n, bool with_flags) = 0;
    virtual const point_2<double> *points() const = 0;
    // One flag a point, or null while the counts differ (then every point counts as flagged).
    virtual const uint8_t *edges() const = 0;
    virtual size_t count() const = 0;
    virtual void get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const = 0;
    virtual bool get_y_data_range(double x0, double x1, double &min_y, double &max_y) const = 0;
    virtual bool hit_test(graph_draw_context *context, POINT point, graph_hit_request &request) = 0;

    intrusive_ptr<graph_object_impl> x_axis, y_axis;
    CStringW x_title, y_title;
    int32_t graph_style = 2; // gobject_graph::style_line_marker
    point_marker_type marker_type = point_marker_square;
    int32_t marker_size = 5;
    shape_line_style marker_line_style{0, 1, {0, 0, 255, 255}};
    shape_line_style line_style{0, 1, {0, 0, 255, 255}};
    shape_fill_style fill_style{0, 0, {0, 255, 255, 255}};
    int32_t bar_gradation = 0; // gobject_graph::bar_flat
    int32_t draw_order = 1;    // 0 under the fills, 1 over them
    int32_t tooltip_opt = 1;   // gobject_graph::tooltip_always
    double bar_width = 0;      // x-axis units; 0 is the automatic width
    double bar_width_ratio = 0.5;
    gobject_group_impl *group = nullptr;
    bool sensitive = true;
    bool edge_mode = false;
    graph_font index_font{0};
    int32_t marker_index_origin = -1;
};

// The series the chart creates: its points in an array, the data range widened by every point
// added since the last clear.
class gobject_graph_pointarray_impl : public gobject_graph_impl
{
public:
    explicit gobject_graph_pointarray_impl(graph_data_container *owner) : gobject_graph_impl(owner) {}
    void draw(graph_draw_context *context) override;
    void collect_line_points(graph_draw_context *context, std::vector<POINT> &out) override;
    void area_polygon(graph_draw_context *context, std::vector<POINT> &out) override;
    void push_back(const point_2<double> &point, bool flag) override;
    void push_back(const point_2<double> &point) override;
    void append(const point_2<double> *points, const bool *flags, size_t n) override;
    void append(const point_2<double> *points, size_t n) override;
    void clear() override;
    void reserve(size_t n, bool with_flags) override;
    const point_2<double> *points() const override { return m_points.empty() ? nullptr : m_points.data(); }
    const uint8_t *edges() const override;
    size_t count() const override { return m_points.size(); }
    void get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const override;
    bool get_y_data_range(double x0, double x1, double &min_y, double &max_y) const override;
    bool hit_test(graph_draw_context *context, POINT point, graph_hit_request &request) override;

private:
    void widen(const point_2<double> *points, size_t n);
    bool flagged(size_t i) const;
    bool segment_drawn(size_t i) const;
    void trace_line(graph_draw_context &context) const;
    void draw_line(graph_draw_context &context) const;
    void draw_markers(graph_draw_context &context) const;
    void draw_numbers(graph_draw_context &context);
    void draw_bars(graph_draw_context &context) const;
    // The slot part of a member of a bar group.
    void split_for_group(int &left, int &right) const;
    bool hit_markers(graph_draw_context &context, POINT point, graph_hit_request &request) const;
    bool hit_line(graph_draw_context &context, POINT point, graph_hit_request &request) const;
    bool hit_bars(graph_draw_context &context, POINT point, graph_hit_request &request) const;
    void fill_tooltip(graph_hit_request &request, const point_2<double> &point, const point_2<double> &reference,
                      CPoint anchor) const;

    double m_min_x = 0, m_max_x = 0, m_min_y = 0, m_max_y = 0;
    std::vector<point_2<double>> m_points;
    std::vector<uint8_t> m_edges;
};

class gobject_graph : public graph_object
{
public:
    enum graph_style : int32_t
    {
        style_marker = 0,
        style_line = 1,
        style_line_marker = 2,
        style_bar = 3,
    };
    enum graph_bar_gradation : int32_t
    {
        bar_flat = 0,
        bar_cylinder = 1,
    };
    enum graph_draw_order : int32_t
    {
        order_under_fills = 0,
        order_over_fills = 1,
    };
    enum graph_tooltip_opt : int32_t
    {
        tooltip_none = 0,
        tooltip_always = 1,
        tooltip_selected = 2,
        tooltip_with_name = 0x100,
        tooltip_markers_only = 0x200,
    };
    gobject_graph() = default;
    explicit gobject_graph(gobject_graph_impl *impl) : graph_object(impl) {}
    // Any chart object in a graph handle: the selection hook names every kind this way.
    static gobject_graph of_object(graph_object_impl *impl);
    // The axes are set only when both handles hold one; setting them requests a redraw.
    bool set_axes(const gobject_axis &x_axis, const gobject_axis &y_axis);
    gobject_axis get_x_axis() const;
    gobject_axis get_y_axis() const;
    bool set_draw_order(graph_draw_order order);
    graph_draw_order get_draw_order() const;
    // A changed style deselects the series.
    bool set_graph_style(graph_style style);
    graph_style get_graph_style() const;
    bool set_marker_style(point_marker_type type);
    point_marker_type get_marker_style() const;
    bool set_marker_line_style(const shape_line_style &style);
    shape_line_style get_marker_line_style() const;
    bool set_line_style(const shape_line_style &style);
    shape_line_style get_line_style() const;
    bool set_fill_style(const shape_fill_style &style);
    shape_fill_style get_fill_style() const;
    bool set_bar_gradation(graph_bar_gradation gradation);
    // Limited to 3...16 pixels at 96 dpi.
    bool set_marker_size(int size);
    int get_marker_size() const;
    // x-axis units; 0 makes the bars the ratio of the axis' pitch.
    bool set_bar_width(double width);
    double get_bar_width() const;
    bool set_bar_width_ratio(double ratio);
    double get_bar_width_ratio() const;
    // -1 draws no point numbers; 0 or more numbers the flagged points from that value.
    bool set_marker_index_origin(int origin);
    int get_marker_index_origin() const;
    bool set_tooltip_opt(int32_t options);
    int32_t get_tooltip_opt() const;
    bool set_sensitive(bool sensitive);
    bool is_sensitive() const;
    bool set_edge_mode(bool on);
    bool get_edge_mode() const;
    bool set_x_title(const wchar_t *title);
    const wchar_t *get_x_title() const;
    bool set_y_title(const wchar_t *title);
    const wchar_t *get_y_title() const;

    bool push_back(const point_2<double> &point);
    bool push_back(const point_2<double> &point, bool flag);
    bool append(const point_2<double> *points, size_t n);
    bool append(const point_2<double> *points, const bool *flags, size_t n);
    bool clear();
    bool reserve(size_t n, bool with_flags);
    size_t count() const;
    const point_2<double> *points() const;
    const uint8_t *edges() const;
    // Point i without a bound check.
    const point_2<double> &operator[](size_t i) const { return graph()->points()[i]; }
    bool get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const;
    bool get_y_data_range(double x0, double x1, double &min_y, double &max_y) const;

    void draw_legend(platform::ui::CDC &dc, const CRect &rect) const override;

    gobject_graph_impl *graph() const noexcept { return static_cast<gobject_graph_impl *>(m_impl.get()); }
};

// Collects the traced pixels instead of drawing them.
struct collect_points_func : draw_funcs
{
    explicit collect_points_func(std::vector<POINT> &out) : points(out) {}
    void move_to(const graph_draw_context *, int x, int y) override { points.push_back(POINT{x, y}); }
    void line_to(const graph_draw_context *, int x, int y) override { points.push_back(POINT{x, y}); }
    std::vector<POINT> &points;
};

// The colour of a height on the geographical scale: grey under the sea floor, greens of the
// lowlands, yellows and browns of the hills and mountains.
COLORREF gradation_color(double height);

class gobject_fill_impl : public graph_object_impl
{
public:
    enum fill_mode : int32_t
    {
        fill_between = 0,
        fill_to_top = 1,
        fill_to_bottom = 2,
        fill_nothing = 3,
    };
    explicit gobject_fill_impl(graph_data_container *owner) : graph_object_impl(owner) {}
    // Binds the two sides; false (nothing bound) when both name the same object.
    bool set_graphs(const gobject_graph &upper, const gobject_graph &lower);
    void draw(graph_draw_context *context) override;
    // The outline of the fill in pixels; empty when there is nothing to fill.
    void polygon(graph_draw_context &context, std::vector<POINT> &out) const;

    intrusive_ptr<graph_object_impl> first, second;
    fill_mode mode = fill_between;
    shape_line_style line_style{0, 1, {0, 0, 0, 255}};
    shape_fill_style fill_style{0, 0, {255, 255, 255, 255}};
    bool geographical_gradation = false;
    bool polygon_mode = false;
};

class gobject_fill : public graph_object
{
public:
    gobject_fill() = default;
    explicit gobject_fill(gobject_fill_impl *impl) : graph_object(impl) {}

    bool set_line_style(const shape_line_style &style);
    shape_line_style get_line_style() const;
    bool set_fill_style(const shape_fill_style &style);
    shape_fill_style get_fill_style() const;
    // Paints a fill down to the y axis' minimum in the colours of the heights.
    bool set_geographical_gradation(bool on);
    bool set_polygon_mode(bool on);
    bool get_polygon_mode() const;
    void draw_legend(platform::ui::CDC &dc, const CRect &rect) const override;

    gobject_fill_impl *fill() const noexcept { return static_cast<gobject_fill_impl *>(m_impl.get()); }
};

class gobject_text_impl : public graph_object_impl
{
public:
    explicit gobject_text_impl(graph_data_container *owner);
    void draw(graph_draw_context *context) override;

    CStringW text;
    graph_font font{0};
    point_2<double> position{0, 0};
    int32_t valign = 1; // gobject_text::valign_center
    int32_t halign = 1; // gobject_text::halign_center
    COLORREF text_color = 0;
    intrusive_ptr<graph_object_impl> x_axis, y_axis;
};

class gobject_text : public graph_object
{
public:
    enum valign : int32_t
    {
        valign_bottom = 0,
        valign_center = 1,
        valign_top = 2,
        // The y position is millimetres from the top of the drawing surface.
        valign_millimetres = 3,
    };
    enum halign : int32_t
    {
        halign_right = 0,
        halign_center = 1,
        halign_left = 2,
    };
    gobject_text() = default;
    explicit gobject_text(gobject_text_impl *impl) : graph_object(impl) {}
    bool set_axes(const gobject_axis &x_axis, const gobject_axis &y_axis);
    // Size in points, kept in whole tenths; escapement in tenths of a degree.
    bool set_font(const wchar_t *face, double size, int escapement, bool bold);
    bool set_text_color(COLORREF colour);
    bool set_text(const wchar_t *text);
    bool set_position(const point_2<double> &position);
    bool set_valign(valign align);
    bool set_halign(halign align);

    gobject_text_impl *text() const noexcept { return static_cast<gobject_text_impl *>(m_impl.get()); }
};

// What a custom background's callback is handed: the bitmap to paint the plot area's background
// into from (0, 0), the plot's size and whether it differs from the bitmap's size before this
// drawing.
struct custom_callback_func_params
{
    platform::ui::CDC *dc = nullptr;
    CSize size;
    gobject_axis x_axis;
    gobject_axis y_axis;
    bool size_changed = false;
    uint64_t user_value = 0;
};
using custom_callback_func = void (*)(custom_callback_func_params &params);

class gobject_custom_background_impl : public graph_object_impl
{
public:
    explicit gobject_custom_background_impl(graph_data_container *owner) : graph_object_impl(owner) {}
    void draw(graph_draw_context *context) override;

    CORVAMemDC bitmap;
    gobject_axis x_axis, y_axis;
    custom_callback_func callback = nullptr;
    uint64_t user_value = 0;
};

class gobject_custom_background : public graph_object
{
public:
    gobject_custom_background() = default;
    explicit gobject_custom_background(gobject_custom_background_impl *impl) : graph_object(impl) {}
    // Stored without a redraw.
    bool set_callback_function(custom_callback_func callback, uint64_t user_value);
};

// Bar series that share each slot: every member draws in its own equal part, numbered in the
// order the members joined. The group holds no counted reference to its members.
class gobject_group_impl : public graph_object_impl
{
public:
    explicit gobject_group_impl(graph_data_container *owner) : graph_object_impl(owner) {}
    ~gobject_group_impl() override { clear(); }
    bool add(gobject_graph_impl *graph);
    bool remove(gobject_graph_impl *graph);
    void clear();

    std::map<gobject_graph_impl *, int64_t> members;
};

class gobject_group : public graph_object
{
public:
    gobject_group() = default;
    explicit gobject_group(gobject_group_impl *impl) : graph_object(impl) {}

    // False for an empty series, one already in a group or an empty group.
    bool add_graph(gobject_graph graph);
    bool remove_graph(gobject_graph graph);
    bool clear();
    size_t count() const;
    bool set_bar_width(double width);
    bool set_bar_width_ratio(double ratio);

    gobject_group_impl *group() const noexcept { return static_cast<gobject_group_impl *>(m_impl.get()); }
};

// The record handed to the chart's owner before a series shows its tooltip.
struct graph_tooltip_info
{
    gobject_graph graph;
    point_2<double> point{0, 0};
    CPoint anchor;
    CStringW x_title, x_value, x_unit;
    CStringW y_title, y_value, y_unit;
    CStringW extra_title, extra_value, extra_unit;
};

// What a hit test of a series is asked: only whether it is hit (no content), or to fill the
// tooltip content and the anchor it is shown at.
struct graph_hit_request
{
    CORVAToolTipCtrl::tooltip_info *content = nullptr;
    CPoint anchor;
};

// The two fields of the axis-range dialog; on a log axis the values must be positive and their
// decimal logarithms are compared.
class CAxisRangeInfo : public CInputInfoAdapter
{
public:
    CAxisRangeInfo() : CInputInfoAdapter(2) {}
    bool OnValidate(const CStringW *values, unsigned count, bool final) const override;
    using CInputInfoAdapter::OnValidate;

    bool log = false;
};

// ---- The model ----

class graph_data_container
{
public:
    explicit graph_data_container(CORVAGraphCtrl *owner) : owner(owner) {}
    graph_data_container(const graph_data_container &) = delete;
    graph_data_container &operator=(const graph_data_container &) = delete;
    ~graph_data_container();

    bool tooltip_enabled = true;
    std::list<gobject_axis> x_axes;
    std::list<gobject_axis> y_axes;
    std::list<gobject_graph> graphs;
    std::list<gobject_fill> fills;
    std::list<gobject_custom_background> custom_backgrounds;
    std::list<gobject_text> texts;
    std::list<gobject_group> groups;
    gobject_axis scroll_axis;
    rect_2<double> margins{3.0, 3.0, 3.0, 3.0};
    bool clipping_mode = true;
    CORVAGraphCtrl *owner = nullptr;
    bool redraw_on = true;
    bool layout_dirty = true;
    RECT plot{};
    platform::ui::CDC *current_dc = nullptr;
    CSize current_size;
    int32_t dpi = 96;

    // A context for hit tests and conversions between paints.
    graph_draw_context current_context() const;
    void make_context(graph_draw_context &context, platform::ui::CDC *dc, const CSize &size, int dpi,
                      const rect_2<double> &margins, bool printing) const;
    void layout_plot_area(graph_draw_context &context);
    void draw_axes(graph_draw_context &context);
    // Screen and bitmap painting; keep makes the DC and size the current ones.
    void render(platform::ui::CDC &dc, const CSize &size, bool keep);
    void render_print(platform::ui::CDC &dc, int dpi, const CSize &size, const wchar_t *title, int title_size,
                      bool fit_ranges, const rect_2<double> *margins);
    void request_redraw();
    bool set_zorder(const graph_object &object, zorder_type where);

    // The mouse: selection, the hit order of the graphs, tooltips and the axis-range menu.
    bool select_at(CPoint point);
    gobject_graph hit_test_graphs(graph_draw_context &context, CPoint point, graph_hit_request &query);
    gobject_graph find_graph_at(graph_draw_context &context, CPoint point, int draw_order, graph_hit_request &query);
    size_t count_selected() const;
    void show_tooltip_at(CPoint point);
    void edit_axis_range_at(CPoint point);
    // The description the last tooltip showed, and whether one is up.
    CORVAToolTipCtrl::tooltip_info last_tooltip;
    bool tooltip_shown = false;
    // Made on the first mouse move of the normal mode.
    std::unique_ptr<CORVAToolTipCtrl> tooltip;
    // How many times the chart has been painted (screen and bitmaps).
    int paint_count = 0;

private:
    void draw_clipped(platform::ui::CDC &dc, const RECT &clip, const std::function<void()> &draw);
    void layout_and_fit(graph_draw_context &context);
    void draw_graphs(graph_draw_context &context, const RECT &graph_clip, const RECT &inner);
};

// ---- The control ----

class CORVAGraphCtrl : public CWnd
{
public:
    enum cursor_mode : int32_t
    {
        cursor_normal = 0,
        cursor_zoom = 1,
    };

    CORVAGraphCtrl();
    explicit CORVAGraphCtrl(CORVAMemDC &paint_dc);
    ~CORVAGraphCtrl() override;

    bool Create(const CRect &rect, CWnd *parent, uint32_t style, uint32_t ex_style = 0);
    // Adds the border and the class bit and takes the window's dpi; for a window that was
    // subclassed rather than created.
    void PreSubclassWindow();

    bool Create(unsigned placeholder_id, CWnd *parent, uint32_t style, uint32_t ex_style = 0);
    using CWnd::Create;

    // Event hooks for derived controls; they do nothing here.
    virtual void OnChangeScrollPos(gobject_axis &axis);
    virtual void OnClick(unsigned flags, CPoint point);
    virtual void OnDisplayToolTip(graph_tooltip_info &info);
    virtual void OnSelectedChanged(gobject_graph &graph);
    virtual void OnZoom(const CRect &rect);

    // Stand for the top edge of the plot and for the y axis' minimum where a series is expected.
    static gobject_graph &top_x_axis;
    static gobject_graph &bottom_x_axis;

    void SetRedraw(bool on);
    bool GetRedraw() const;
    void Refresh();

    gobject_axis create_x_axis();
    gobject_axis create_y_axis();
    gobject_graph create_graph(gobject_axis &x_axis, gobject_axis &y_axis);
    gobject_fill create_fill(gobject_graph &upper, gobject_graph &lower);
    gobject_custom_background create_custom_background(gobject_axis &x_axis, gobject_axis &y_axis);
    gobject_text create_text(gobject_axis &x_axis, gobject_axis &y_axis);
    gobject_group create_group();
    void remove_graph(gobject_graph graph);
    void remove_text(gobject_text text);
    void remove_group(gobject_group group);
    void clear();

    const rect_2<double> &margin() const;
    void set_margin(const rect_2<double> &margin);
    bool set_clipping_mode(bool on);
    point_2<double> get_point(const CPoint &p, gobject_axis &x_axis, gobject_axis &y_axis);
    // False, with the point unchanged, when either axis handle is empty.
    bool get_point(const CPoint &p, gobject_axis &x_axis, gobject_axis &y_axis, point_2<double> &out);

    bool set_hscroll_axis(gobject_axis &axis);
    void clear_hscroll_axis();
    void ensure_visible_x(double x);

    bool DrawDC(platform::ui::CDC &dc, int dpi, const CSize &size, const wchar_t *title, int title_size,
                bool fit_ranges, const rect_2<double> *margins);
    void draw(CORVADIBSection &section);

    // Stored only: no repaint, and a drag in progress goes on.
    cursor_mode get_cursor_mode() const noexcept { return m_cursor_mode; }
    void set_cursor_mode(cursor_mode mode) noexcept { m_cursor_mode = mode; }
    void enable_tooltip(bool on) noexcept { m_container->tooltip_enabled = on; }

    // The commands of the axis-range menu.
    static constexpr unsigned kSetAxisRangeCommand = 33141;
    static constexpr unsigned kResetAxisRangeCommand = 33142;

    void enable_select_graph(bool on) noexcept { m_graph_selectable = on; }
    bool is_graph_selectable() const noexcept { return m_graph_selectable; }

    // The chart's redraw: paints the window at once.
    void redraw_now();

protected:
    graph_data_container *container() const noexcept { return m_container; }
    void recalc_scroll_info();
    void change_scroll_pos();

    int OnCreate(platform::ui::CREATESTRUCTW *cs);
    void OnPaint();
    void OnSize(unsigned type, int cx, int cy);
    void OnHScroll(unsigned code, unsigned position, CScrollBar *bar);
    void OnLButtonDblClk(unsigned flags, CPoint point);
    void OnRButtonDown(unsigned flags, CPoint point);
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnMouseMove(unsigned flags, CPoint point);
    void OnLButtonUp(unsigned flags, CPoint point);
    void OnRButtonUp(unsigned flags, CPoint point);
    bool OnSetCursor(CWnd *window, unsigned hit_test, unsigned message);

    DECLARE_MESSAGE_MAP()

private:
    // Paints through paint_dc, or through the control's own context when it is null.
    explicit CORVAGraphCtrl(CORVAMemDC *paint_dc);
    void store_dpi();
    CPoint clamp_to_plot(CPoint point) const;

    graph_data_container *m_container;
    CORVAMemDC m_own_dc;
    CORVAMemDC *m_paint_dc;
    cursor_mode m_cursor_mode = cursor_normal;
    CPoint m_zoom_anchor;
    CPoint m_zoom_current;
    bool m_dragging = false;
    bool m_graph_selectable = true;

    friend class graph_data_container;
};
} // namespace ORVA
