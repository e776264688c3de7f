// The editable XY graph: a custom-drawn window that shows an owner's polyline of points in data
// coordinates (x to the right, y upwards) with frame, grid, tick and axis labels, and lets the
// user select, drag, insert and delete points. The control never owns the points: the owner
// (IORVAEditableGraph) hands in the lists, decides insertions and deletions, draws the point
// symbols and records undo actions. One drawing routine serves the screen, the clipboard and the
// printer; all sizes derive from the resolution of the target.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/ui/control_base.h>
#include <orva/ui/undo_manager.h>

#include <platform/ui/dc.h>

#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace ORVA
{
using platform::ui::CDC;
using platform::ui::CFont;
using platform::ui::CPoint;
using platform::ui::CRect;
using platform::ui::CSize;

class CORVAEditableGraphCtrl;
class CORVAPrintDialog;

// A (min, max) pair.
template <class T> struct CValueRange
{
    T min;
    T max;
};

// One point of the graph; owners may derive to attach data of their own.
class CORVAEditableGraphPointImpl : public reference_counter_impl<CORVAEditableGraphPointImpl>
{
public:
    CORVAEditableGraphPointImpl() = default;
    explicit CORVAEditableGraphPointImpl(const point_2<double> &p) : m_point(p) {}
    // A copy starts without references of its own.
    CORVAEditableGraphPointImpl(const CORVAEditableGraphPointImpl &other)
        : reference_counter_impl(other), m_point(other.m_point), m_work_flag(other.m_work_flag)
    {
    }
    virtual ~CORVAEditableGraphPointImpl() = default;

    virtual const point_2<double> &point() const { return m_point; }
    virtual void set_point(const point_2<double> &p) { m_point = p; }
    void set_work_flag(bool on) noexcept { m_work_flag = on; }
    bool get_work_flag() const noexcept { return m_work_flag; }

private:
    point_2<double> m_point{0, 0};
    bool m_work_flag = false;
};

using editable_graph_point_ptr = intrusive_ptr<CORVAEditableGraphPointImpl>;
using editable_graph_points = std::list<editable_graph_point_ptr>;

// A selected point (point, following point or null) or segment (start, end).
struct ORVAEditableGraphSelectInfo
{
    ORVAEditableGraphSelectInfo() = default;
    ORVAEditableGraphSelectInfo(editable_graph_point_ptr a, editable_graph_point_ptr b)
        : first(std::move(a)), second(std::move(b))
    {
    }
    editable_graph_point_ptr first;
    editable_graph_point_ptr second;
};

// Orders by the address of the first point only: one entry per first point.
struct ORVALessEditableGraphSelectInfo
{
    bool operator()(const ORVAEditableGraphSelectInfo &a, const ORVAEditableGraphSelectInfo &b) const noexcept
    {
        return std::less<const CORVAEditableGraphPointImpl *>()(a.first.get(), b.first.get());
    }
};

using editable_graph_selection = std::set<ORVAEditableGraphSelectInfo, ORVALessEditableGraphSelectInfo>;

struct ORVAEditableGraphHittestInfo
{
    enum : int
    {
        hit_none = 0,
        hit_point = 1,
        hit_line_seg = 2,
        hit_selected_point = 3,
        hit_selected_line_seg = 4
    };
    void Clear()
    {
        kind = hit_none;
        first = nullptr;
        second = nullptr;
    }
    int kind = hit_none;
    editable_graph_point_ptr first;
    editable_graph_point_ptr second;
};

// An axis label: name, trimmed unit and the text shown ("name(unit)" or the name alone).
struct ORVAEditableGraphAxisLabel
{
    void Init(const CString &name, const CString &unit);
    CString name;
    CString unit;
    CString display;
};

// The target of one drawing pass.
struct ORVAEGraphDrawContext
{
    ORVAEGraphDrawContext() = default;
    explicit ORVAEGraphDrawContext(const CORVAEditableGraphCtrl &ctrl);

    // A length in 96-dpi pixels in this target.
    int p2p(double v) const noexcept { return static_cast<int>(dpi * v / 96.0); }
    // A square of 7 pixels at 96 dpi with the selected pen and brush.
    void DrawPoint(const CPoint &p) const;
    // A marker symbol of 4 pixels at 96 dpi with the selected pen and brush.
    void DrawMarker(const CPoint &p, point_marker_type type) const;

    CDC *dc = nullptr;
    int dpi = 96;
    CRect client_rect{0, 0, 0, 0};
    CSize client_size{0, 0};
    CRect graph_rect{0, 0, 0, 0};
    bool printing = false;
};

enum ExtGraphDisplayType : int
{
    ext_graph_line = 0,
    ext_graph_step = 1
};

// An extra read-only graph drawn behind the edited one.
struct CORVAEditableGraphExtGraphData
{
    // Steps for every display type but the line: (x_i, y_i), (x_i+1, y_i) for all but the last.
    void set_points(const std::vector<point_2<double>> &input);

    std::vector<point_2<double>> points;
    shape_line_style line_style{0, 1, {}};
    ExtGraphDisplayType display_type = ext_graph_line;
    bool show_values = false;
    CString display_text;
};

// A print into a given rectangle with the caller's view.
struct CORVAEditableGraphPrintInfo
{
    CDC *dc = nullptr;
    int dpi = 96;
    CRect rect{0, 0, 0, 0};
    CSize size{0, 0};
    point_2<double> origin{0, 0};
    vector_2<double> scale{1, 1};
};

// What the control tells and asks its owner.
class IORVAEditableGraph
{
public:
    virtual void OnGraph_ScaleChanged(double base_scale) = 0;
    virtual void OnGraph_SelectionChanged(bool points, editable_graph_selection &selection) = 0;
    virtual void OnGraph_BeforeMovePoints(const editable_graph_selection &selection) = 0;
    virtual void OnGraph_AfterMovePoints(const editable_graph_selection &selection) = 0;
    // Inserts a point at the position (in this system in front of the given end point) and
    // returns it; null refuses.
    virtual editable_graph_point_ptr OnGraph_InsertPoint(const editable_graph_point_ptr &point,
                                                         const point_2<double> &position) = 0;
    // Removes the selected points and answers true; false refuses.
    virtual bool OnGraph_DeletePoints(const editable_graph_selection &selection) = 0;
    virtual void OnGraph_DrawPoints(ORVAEGraphDrawContext &ctx, const editable_graph_point_ptr &point,
                                    const CPoint &pixel, bool edited) const = 0;
    virtual void OnGraph_Draw(ORVAEGraphDrawContext &ctx) const = 0;
    virtual void OnGraph_PointsChanged() = 0;
    virtual bool OnGraph_GetPointLineStyle(const editable_graph_point_ptr &point,
                                           shape_line_style &style) const = 0;
    virtual void OnGraph_GetRightDataRange(CValueRange<double> &range) = 0;
    virtual void OnGraph_DrawRightData(ORVAEGraphDrawContext &ctx) const = 0;
    virtual void OnGraph_GetExtDataBounds(rect_2<double> &bounds) const = 0;
    virtual bool OnGraph_GetXAxisText(CString &text, double value) const = 0;
    virtual bool OnGraph_GetYAxisText(CString &text, double value) const = 0;
    virtual void OnGraph_MouseMove(const CPoint &pixel, const point_2<double> &position) = 0;

protected:
    ~IORVAEditableGraph() = default;
};

// Undo actions of the graph: each performs its change and records the opposite one.
class CORVAEGraphUndoMovePointImpl : public CORVAUndoInfoBaseImpl
{
public:
    CORVAEGraphUndoMovePointImpl(CORVAEditableGraphCtrl &ctrl, const editable_graph_point_ptr &point);
    void operator()(CORVAUndoSession &session) override;

private:
    CORVAEditableGraphCtrl &m_ctrl;
    point_2<double> m_position;
    editable_graph_point_ptr m_point;
};

class CORVAEGraphUndoInsertPointImpl : public CORVAUndoInfoBaseImpl
{
public:
    CORVAEGraphUndoInsertPointImpl(CORVAEditableGraphCtrl &ctrl, editable_graph_points &list,
                                   const editable_graph_point_ptr &point);
    void operator()(CORVAUndoSession &session) override;

private:
    CORVAEditableGraphCtrl &m_ctrl;
    editable_graph_points &m_list;
    editable_graph_point_ptr m_point;
};

class CORVAEGraphUndoRemovePointImpl : public CORVAUndoInfoBaseImpl
{
public:
    CORVAEGraphUndoRemovePointImpl(CORVAEditableGraphCtrl &ctrl, editable_graph_points &list,
                                   const editable_graph_point_ptr &point,
                                   const editable_graph_point_ptr &next);
    void operator()(CORVAUndoSession &session) override;

private:
    CORVAEditableGraphCtrl &m_ctrl;
    editable_graph_points &m_list;
    editable_graph_point_ptr m_point;
    editable_graph_point_ptr m_next;
};

class CORVAEditableGraphCtrl : public CORVAControlBase
{
public:
    enum cursor_mode : int
    {
        mode_point = 0,
        mode_line = 1,
        mode_pan = 2
    };
    struct vertical_line
    {
        double x;
        shape_line_style style;
    };
    struct text_box
    {
        point_2<double> position;
        CString text;
        platform::ui::COLORREF background;
    };

    explicit CORVAEditableGraphCtrl(IORVAEditableGraph &owner);
    ~CORVAEditableGraphCtrl() override;

    const wchar_t *class_name() const override { return L"ORVAEditableGraphCtrl"; }

    // ---- data ----
    void set_edit_data(editable_graph_points *points, editable_graph_points *original, bool fit,
                       bool extend_ranges);
    void clear_edit_data();
    editable_graph_points &points() const { return m_points != nullptr ? *m_points : m_empty_points; }
    editable_graph_points &original_points() const
    {
        return m_original_points != nullptr ? *m_original_points : m_empty_points;
    }
    rect_2<double> get_bounds() const;

    void SetXRange(CValueRange<double> range) { m_x_range = range; }
    void SetYRange(CValueRange<double> range) { m_y_range = range; }
    void SetXRangeMax(CValueRange<double> range);
    void SetYRangeMax(CValueRange<double> range);
    const CValueRange<double> &XRange() const noexcept { return m_x_range; }
    const CValueRange<double> &YRange() const noexcept { return m_y_range; }
    const CValueRange<double> &XRangeMax() const noexcept { return m_x_range_max; }
    const CValueRange<double> &YRangeMax() const noexcept { return m_y_range_max; }

    // ---- view ----
    void fit();
    void aspect_fit();
    void rescale(const CPoint &pixel, double base_scale);
    void set_scale(vector_2<double> ratio);
    const vector_2<double> &scale() const noexcept { return m_scale; }
    const vector_2<double> &get_scale() const noexcept { return m_scale; }
    double base_scale() const noexcept { return m_base_scale; }
    const point_2<double> &origin() const noexcept { return m_origin; }
    const vector_2<double> &pitch() const noexcept { return m_pitch; }
    const CRect &screen_graph_area() const noexcept { return m_screen_graph_area; }
    CPoint graph_center() const;
    bool fitted() const noexcept { return m_fitted; }
    void show_right_axis(bool show);
    void set_y_axis_fixed_scale(bool fixed);
    void set_x_axis_label(const CString &name, const CString &unit);
    void set_y_axis_label(const CString &name, const CString &unit);
    void set_right_axis_label(const CString &name, const CString &unit);
    const ORVAEditableGraphAxisLabel &xAxisLabel() const noexcept { return m_x_label; }
    const ORVAEditableGraphAxisLabel &yAxisLabel() const noexcept { return m_y_label; }
    const ORVAEditableGraphAxisLabel &rightAxisLabel() const noexcept { return m_right_label; }
    void set_link_ctrl(CORVAEditableGraphCtrl *other, bool primary);
    void apply_link_ctrl();
    void SetEditFlags(int flags) noexcept { m_edit_flags = flags; }
    int GetEditFlags() const noexcept { return m_edit_flags; }
    int margin_left() const noexcept { return m_margin_left; }
    int margin_right() const noexcept { return m_margin_right; }
    int margin_top() const noexcept { return m_margin_top; }
    int margin_bottom() const noexcept { return m_margin_bottom; }

    // ---- conversions (the graph rectangle of the context applies) ----
    int g2p_x(const ORVAEGraphDrawContext &ctx, double x) const;
    int g2p_y(const ORVAEGraphDrawContext &ctx, double y) const;
    int g2p_y_right(const ORVAEGraphDrawContext &ctx, double y) const;
    CPoint g2p(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const;
    CPoint g2p_right(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const;
    double p2g_x(const ORVAEGraphDrawContext &ctx, int px) const { return dp2g_x(ctx, px); }
    double p2g_y(const ORVAEGraphDrawContext &ctx, int py) const { return dp2g_y(ctx, py); }
    double p2g_y_right(const ORVAEGraphDrawContext &ctx, int py) const;
    double dp2g_x(const ORVAEGraphDrawContext &ctx, double px) const;
    double dp2g_y(const ORVAEGraphDrawContext &ctx, double py) const;
    point_2<double> p2g(const ORVAEGraphDrawContext &ctx, const CPoint &p) const;
    point_2<double> p2g_right(const ORVAEGraphDrawContext &ctx, const CPoint &p) const;
    point_2<double> dp2g(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const;
    rect_2<double> p2g(const ORVAEGraphDrawContext &ctx, const CRect &r) const;
    rect_2<double> p2g_right(const ORVAEGraphDrawContext &ctx, const CRect &r) const;
    static point_2<double> toPoint2d(const CPoint &p) { return {double(p.x), double(p.y)}; }
    static double reduced_scale(int dpi, double scale, int pixels);
    static double calc_reduced_scale(int dpi, int pixels, int denominator);
    // Rounds away from zero with a tolerance of 1e-8.
    static int round_pixel(double v);

    // ---- layout ----
    void calc_font_size(CDC *dc, int dpi);
    CRect calc_graph_area(CDC *dc, const CRect &rect);
    void calc_pitch();

    // ---- point-list utilities ----
    static void set_work_flag(editable_graph_points &list, bool on);
    static bool check_consecutive_flags(const editable_graph_points &list);
    static rect_2<double> get_bounds(const editable_graph_points &list);
    static void normalize_position(editable_graph_points &list);
    static void normalize(editable_graph_points &list);
    static void enum_unique_x(const editable_graph_points &list, std::set<double> &xs);
    static bool get_y(const editable_graph_points &list, double x, double &y);
    static bool is_x_monotonically(const editable_graph_points &list);
    static bool merge(const editable_graph_points &a, const editable_graph_points &b, double ratio,
                      std::vector<point_2<double>> &out);
    // A segment is a rectangle whose minimum corner is the first end and the maximum the second.
    static bool clip_segment(rect_2<double> &segment, const rect_2<double> &box);
    static double segment_distance(const rect_2<double> &segment, const point_2<double> &p);
    static vector_2<double> normalize_vector(const vector_2<double> &v);
    static point_2<double> point_at_length_ratio(const std::vector<point_2<double>> &points, double ratio);

    // ---- editing ----
    bool set_cursor_mode(cursor_mode mode);
    cursor_mode get_cursor_mode() const noexcept { return m_cursor_mode; }
    bool IsPointSelectMode() const noexcept { return m_select_mode == 0; }
    void select(const ORVAEditableGraphHittestInfo &hit, bool add);
    void select(const rect_2<double> &rect, bool add);
    void select(bool points, const editable_graph_selection &selection);
    bool release_select_all();
    bool is_selected(const editable_graph_point_ptr &point) const;
    const editable_graph_selection &selected() const noexcept { return m_selected; }
    size_t GetPointIndex(const CPoint &pixel) const;
    void DeletePoints();
    void move_offset(const vector_2<double> &v);
    bool Undo(CORVAUndoManager &manager, bool modified);
    bool Redo(CORVAUndoManager &manager, bool modified);
    void AddUndoSelection(const ORVAEditableGraphSelectInfo &entry);
    bool dragging() const noexcept { return m_dragging; }
    const vector_2<double> &drag_offset() const noexcept { return m_drag_offset; }
    int drag_guide() const noexcept { return m_drag_guide; }
    const ORVAEditableGraphHittestInfo &hover() const noexcept { return m_hover; }
    bool hittest(const CPoint &pixel, ORVAEditableGraphHittestInfo &info, bool ignore_selected) const;

    // ---- extra content ----
    void append_ext_graph(const CString &name, const CString &display,
                          const std::vector<point_2<double>> &points, const shape_line_style &style,
                          ExtGraphDisplayType type, bool show_values);
    void remove_ext_graph(const CString &name);
    bool set_ext_graph_points(const CString &name, const std::vector<point_2<double>> &points);
    void remove_all_ext();
    void append_vertical_line(double x, const shape_line_style &style);
    void remove_all_vertical_line();
    void append_text_box(const point_2<double> &position, const CString &text, unsigned long background);
    void remove_all_text_box();
    const std::map<std::wstring, CORVAEditableGraphExtGraphData> &ext_graphs() const noexcept
    {
        return m_ext_graphs;
    }
    void set_edit_linestyle(const shape_line_style &style) { m_edit_linestyle = style; }
    void set_original_linestyle(const shape_line_style &style) { m_original_linestyle = style; }

    // ---- drawing and output ----
    void draw_control(CORVAMemDC &dc) const override;
    void draw_right_graph_line(ORVAEGraphDrawContext &ctx, const std::list<point_2<double>> &points) const;
    // An SVG picture and a 96-dpi PNG of the control's size on the clipboard in one pass.
    bool copy_metafile();
    bool print(CORVAPrintDialog &dialog, const CString &document, const CString &title);
    void draw_print(CDC *dc, int dpi, const CRect &rect, const CSize &size);
    void draw_print(CORVAEditableGraphPrintInfo &info);
    // The page of a print: the title strip on top, then the graph.
    void draw_print(CDC *dc, const CString &title, int dpi);
    // The text boxes' rectangles as last drawn (for checks of their placement).
    const std::vector<CRect> &drawn_text_boxes() const noexcept { return m_drawn_boxes; }

    // ---- input ----
    bool on_keydown(WPARAM key, LPARAM flags) override;
    bool on_keyup(WPARAM key, LPARAM flags) override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_up(unsigned flags, const CPoint &point) override;
    bool on_mouse_wheel(unsigned flags, short delta, CPoint point) override;
    bool on_mouse_move(unsigned flags, const CPoint &point) override;
    bool on_setcursor(CWnd *window, unsigned hit_test, unsigned message) override;

    // Size changes keep a fitted view filling the graph rectangle; painting recomposes a rubber
    // band over a copy of the last picture.
    void OnSize(unsigned type, int cx, int cy);
    void OnPaint();

protected:
    void init_control() override;

    bool hittest_selected_point(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                ORVAEditableGraphHittestInfo &info) const;
    bool hittest_selected_line_seg(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                   ORVAEditableGraphHittestInfo &info) const;
    bool hittest_point(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                       ORVAEditableGraphHittestInfo &info) const;
    bool hittest_point(const editable_graph_point_ptr &point, ORVAEditableGraphHittestInfo &info) const;
    bool hittest_line_seg(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                          ORVAEditableGraphHittestInfo &info) const;
    bool point_hit(const ORVAEGraphDrawContext &ctx, const CPoint &pixel, const point_2<double> &p) const;
    bool segment_hit(const ORVAEGraphDrawContext &ctx, const CPoint &pixel, const point_2<double> &a,
                     const point_2<double> &b) const;
    // Where a click on a segment inserts: the foot of the perpendicular in pixels, or for ends on
    // one pixel the click itself (the start when both ends are one position).
    point_2<double> insert_position(const ORVAEGraphDrawContext &ctx, const ORVAEditableGraphHittestInfo &hit,
                                    const CPoint &pixel) const;
    void BeginUndo();
    void EndUndo();
    void begin_drag(const CPoint &pixel, const ORVAEGraphDrawContext &ctx,
                    const ORVAEditableGraphHittestInfo &hit);
    void update_drag();
    void apply_drag();
    void update_cursor(const ORVAEditableGraphHittestInfo &hit);
    void update_cursor(const CPoint &pixel);
    void update_tooltip(const CPoint &pixel);
    void start_auto_scroll();
    void update_auto_scroll();
    void stop_auto_scroll();
    void end_mouse_capture();

    void draw(ORVAEGraphDrawContext &ctx) const;
    void draw_guide(ORVAEGraphDrawContext &ctx) const;
    void draw_graph_line(ORVAEGraphDrawContext &ctx, const editable_graph_points &list, bool styles) const;
    void draw_graph_point(ORVAEGraphDrawContext &ctx, const editable_graph_points &list, bool edited) const;
    void draw_graph_select_line(ORVAEGraphDrawContext &ctx) const;
    void draw_graph_select_point(ORVAEGraphDrawContext &ctx) const;
    void draw_graph_drag_line(ORVAEGraphDrawContext &ctx) const;
    void draw_graph_drag_point(ORVAEGraphDrawContext &ctx) const;
    void draw_ext_graphs(ORVAEGraphDrawContext &ctx) const;
    void draw_ext_graph(ORVAEGraphDrawContext &ctx, const std::vector<point_2<double>> &points,
                        bool values) const;
    void draw_vertical_lines(ORVAEGraphDrawContext &ctx) const;
    void draw_text_boxs(ORVAEGraphDrawContext &ctx) const;
    void draw_legend(ORVAEGraphDrawContext &ctx, const CSize &cell, int row,
                     const CORVAEditableGraphExtGraphData &graph) const;
    void draw_scale_texts(ORVAEGraphDrawContext &ctx) const;
    void calc_right_axis(const ORVAEGraphDrawContext &ctx, double min, double max) const;
    void calc_ext_graphs_axis(const ORVAEGraphDrawContext &ctx) const;
    // A segment in data units clipped to the visible data rectangle and drawn unless it is gone or
    // zero pixels long; right selects the right axis.
    bool draw_segment(ORVAEGraphDrawContext &ctx, const rect_2<double> &visible, point_2<double> a,
                      point_2<double> b, bool right, CPoint *drawn = nullptr) const;
    // Cuts a segment to the visible rectangle unless both ends lie in it; false when nothing is left.
    static bool segment_visible(const rect_2<double> &visible, point_2<double> &a, point_2<double> &b);
    void draw_selection_mark(ORVAEGraphDrawContext &ctx, const point_2<double> &p) const;
    ORVAEGraphDrawContext screen_draw_context(CDC &dc) const;
    void draw_print_fitted(ORVAEGraphDrawContext &ctx);
    void redraw_request() { refresh(); }
    ORVAEGraphDrawContext screen_context() const;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool on_timer(UINT_PTR id) override;

public:
    IORVAEditableGraph &m_graph;
    editable_graph_points *m_points = nullptr;
    editable_graph_points *m_original_points = nullptr;
    // Drawing fits the right and the fixed-y axis to the data of the moment.
    mutable point_2<double> m_origin{0, 0};
    mutable vector_2<double> m_pitch{100, 100};
    mutable vector_2<double> m_scale{1, 1};
    mutable double m_right_origin = 0;
    mutable double m_right_pitch = 0.1;
    mutable double m_right_scale = 1;
    double m_base_scale = 1.0;
    cursor_mode m_cursor_mode = mode_pan;
    bool m_dragging = false;
    CPoint m_drag_start_pixel{0, 0};
    CPoint m_drag_pixel{0, 0};
    point_2<double> m_drag_start{0, 0};
    point_2<double> m_drag_anchor{0, 0};
    int m_drag_threshold = 0;
    int m_select_mode = 0;
    editable_graph_selection m_selected;
    bool m_fitted = false;
    ORVAEditableGraphHittestInfo m_hover;
    vector_2<double> m_drag_offset{0, 0};
    bool m_auto_scrolling = false;
    // Shows the drag offset above the left end of the x axis.
    CORVAToolTipCtrl m_tooltip;
    editable_graph_selection m_undo_selected;
    bool m_rescaled = false;
    CFont m_font;
    mutable CRect m_screen_graph_area{0, 0, 0, 0};
    int m_margin_left = 0;
    int m_margin_bottom = 0;
    int m_margin_top = 0;
    int m_margin_right = 0;
    bool m_show_right_axis = false;
    shape_line_style m_edit_linestyle{0, 0, {0, 0, 0, 255}};
    shape_line_style m_original_linestyle{0, 0, {0, 0, 0, 255}};
    CORVAEditableGraphCtrl *m_link_ctrl = nullptr;
    bool m_link_primary = false;
    ORVAEditableGraphAxisLabel m_x_label;
    ORVAEditableGraphAxisLabel m_y_label;
    ORVAEditableGraphAxisLabel m_right_label;
    bool m_y_fixed_scale = false;
    std::map<std::wstring, CORVAEditableGraphExtGraphData> m_ext_graphs;
    std::list<vertical_line> m_vertical_lines;
    std::list<text_box> m_text_boxes;
    int m_drag_guide = 0;
    CValueRange<double> m_x_range_max{-10000, 10000};
    CValueRange<double> m_y_range_max{-100, 10000};
    CValueRange<double> m_x_range{-10000, 10000};
    CValueRange<double> m_y_range{-100, 10000};
    int m_edit_flags = 0;

    // The list the accessors give while no list is set (a start-up object of the view library).
    static editable_graph_points m_empty_points;

    // The graph rectangle of the last printed page.
    CRect m_last_print_graph_rect{0, 0, 0, 0};

private:
    mutable std::vector<CRect> m_drawn_boxes;
};
} // namespace ORVA
