// The measuring tool: the user measures a distance along a polyline or the area of a polygon on
// the map, or draws a measuring rectangle from two diagonal corners (plain latitude/longitude,
// snapped to the JIS regional mesh, in a UTM plane or in an azimuthal equidistant plane). Each
// committed segment shows its length at its middle and a running total follows the cursor. The
// caller owns the settings record and reads the points, the distances and the area from it.
//
// The standard plug-in derives its own measuring tools and records from these classes, so the
// order of their virtual operations is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_polyline.h>
#include <orva/scene/gls_text.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

#include <vector>

namespace ORVA
{
class CORVAIndexMapCtrl;

// Guidance texts of the measuring tool.
inline constexpr unsigned kGuideStartPoint = 389;
inline constexpr unsigned kGuideEndPoint = 390;
inline constexpr unsigned kGuideStartPointOrEsc = 391;
inline constexpr unsigned kGuideNextPoint = 392;
inline constexpr unsigned kGuideNextPointOrDblclk = 393;
inline constexpr unsigned kGuideNextPointOrDblclkOrEnter = 394;
inline constexpr unsigned kGuideDblclkOrEnter = 395;
inline constexpr unsigned kGuideRectStartPoint = 396;
inline constexpr unsigned kGuideRectEndPoint = 397;

// One measured distance and its label (none unless shown).
class CORVADistanceInfo
{
public:
    CORVADistanceInfo() = default;
    explicit CORVADistanceInfo(double metres) : m_distance(metres) {}
    // With show, a label "format_distance (metres, true)" at the anchor in the two colours.
    CORVADistanceInfo(const intrusive_ptr<view3d> &view, const color_4<float> &text, const color_4<float> &back,
                      double metres, const latlon &anchor, bool show);

    double distance() const noexcept { return m_distance; }
    const gls_text &label() const noexcept { return m_label; }
    void clear();

private:
    double m_distance = 0;
    gls_text m_label;
};

class CORVAMeasureController : public CORVAController
{
public:
    enum : int
    {
        mode_no_total = 0x0001,
        mode_no_rect = 0x0002,
        mode_rect_only = 0x0004,
        mode_simple_polygon = 0x0008,
        mode_no_labels = 0x0010,
        mode_initial_points = 0x0020,
        mode_index_map = 0x0040,
        mode_mesh = 0x0080,
        mode_mesh_level = 0x0300,
        mode_force_escape = 0x0400,
        mode_check_line = 0x0800,
        mode_utm = 0x1000,
    };

    struct Info
    {
        Info(CORVAModule &module, int mode, const shape_line_style &style, const color_4<float> &text_colour,
             const color_4<float> &back_colour, bool closed, size_t minimum, size_t maximum, bool extrude,
             double height, int pane_mask, unsigned zone);
        Info(CORVAModule &module, int mode, const latlon_line_t &initial, const shape_line_style &style,
             const color_4<float> &text_colour, const color_4<float> &back_colour, bool closed, size_t minimum,
             size_t maximum, bool extrude, double height, int pane_mask, unsigned zone);
        Info(const Info &other) = default;

        // The points plus one moving end.
        virtual void update_line(const intrusive_ptr<view3d> &view, const latlon &moving);
        virtual void update_line(const intrusive_ptr<view3d> &view, const latlon_line_t &line);
        virtual void clear_line();
        virtual void set_line_close(bool closed);
        // Notifications of the edit, for a derived record.
        virtual void OnAddPoint(const latlon &point);
        virtual void OnRemovePoint();
        virtual void OnSetPoints(const latlon_line_t &points);
        virtual void OnClearPoints();
        // Empties the overview map's line.
        virtual ~Info();

        void update_line(const intrusive_ptr<view3d> &view) { update_line(view, points); }
        // The sum of the segment distances, metres.
        double calc_distance() const;
        // The ellipsoidal (GRS80) area of the points, square metres.
        double calc_area(bool &imprecise) const;
        void clear();
        void init_index_map_ctrl();

        CORVAModule *module;
        latlon_line_t points;
        std::vector<CORVADistanceInfo> segments;
        gls_polyline line;
        color_4<float> text_colour;
        color_4<float> back_colour;
        bool closed;
        size_t minimum;
        size_t maximum;
        int mode;
        CORVAIndexMapCtrl *index_map = nullptr;
        int pane_mask;
        unsigned zone;

    private:
        void CommonInit(const shape_line_style &style, bool extrude, double height);
    };

    CORVAMeasureController(Info &info, bool show_guidance);
    // A copy works on the same record with a hook of its own.
    CORVAMeasureController(const CORVAMeasureController &other);
    CORVAMeasureController &operator=(const CORVAMeasureController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAMeasureController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnLButtonDblClk(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnCancelMode() override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;

    virtual void update_guidance();
    virtual bool add(point2i point);
    virtual bool add_core(point2i point, latlon position);
    virtual bool remove(point2i point);
    virtual bool term();
    virtual bool on_term_finalize();
    virtual bool check_polygon();
    virtual bool check_polygon(const latlon &position);
    virtual bool check_polygon_core(const latlon_line_t &points);
    virtual bool check_polygon_core(const latlon_line_t &points, const latlon &position);
    virtual bool fixup_rect(rect_2<double> &rect);
    virtual void after_move();
    virtual bool can_terminate();
    virtual bool normalize_point(latlon &point, bool clamp);

    // False when the mode bits forbid it or input was already entered; true when already so.
    bool set_rect_mode(bool on);
    bool rect_mode() const noexcept { return m_rect_mode; }
    int corner_count() const noexcept { return m_corner_count; }
    Info &info() const noexcept { return *m_info; }
    const CORVADistanceInfo &current_segment() const noexcept { return m_current; }
    const CORVADistanceInfo &running_total() const noexcept { return m_total; }
    const CORVAAutoScrollHook &scroll_hook() const noexcept { return m_hook; }

    // Snaps to the nearest line of the regional mesh of the level (0x0100, 0x0200, 0x0300);
    // halves round up. Other levels leave the point.
    static void normalize_mic_mesh(latlon &point, int level);

protected:
    void move(point2i point);
    void update_distance(const latlon &a, const latlon &b, const point2i *cursor, bool commit);
    bool line_from_diagonal(const latlon &first, const latlon &second);
    bool check_rect() const;
    bool check_no_self_cross_polyline(const latlon &position) { return check_polygon(position); }

private:
    void stop_tracking();
    void clear_running();

    Info *m_info;
    CORVADistanceInfo m_current;
    CORVADistanceInfo m_total;
    CORVAAutoScrollHook m_hook;
    latlon m_corners[2]{{0, 0}, {0, 0}};
    int m_corner_count = 0;
    bool m_rect_mode = false;
    bool m_pending_click = false;
};
} // namespace ORVA
