// The overview (index) map: a small world map beside the 3-D view. The control re-projects the
// library's world picture into one of fifteen map projections, with an optional 15-degree
// graticule, a cross at the ground point under the centre of the 3-D view and one line that a tool
// may set; it pans by dragging and zooms with the wheel. Reference mode sets the projection's
// reference point with a click, location mode sends the 3-D view to the clicked place. The pane
// holds the control and turns its notifications and the projection commands into actions.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/world_projections.h>
#include <orva/image_buffer.h>
#include <orva/ui/dib_section.h>
#include <orva/ui/panes.h>
#include <orva/ui/wnd.h>

#include <memory>
#include <variant>
#include <vector>

namespace ORVA
{
// The map projections the control offers, in the order of their commands.
enum ProjectionType : int
{
    PROJ_LATLON = 0,
    PROJ_MERCATOR,
    PROJ_MILLER,
    PROJ_AZEQ,
    PROJ_AITOFF,
    PROJ_WAGNER_IX,
    PROJ_LAMBERT_AZEA,
    PROJ_LAMBERT_CONIC,
    PROJ_HAMMER,
    PROJ_MOLLWEIDE,
    PROJ_SINUSOIDAL,
    PROJ_ECKERT_IV,
    PROJ_ECKERT_VI,
    PROJ_BONNE,
    PROJ_GOODE,
    PROJ_COUNT
};

// The projection of a type for a map of half width hw and half height hh about the reference
// point; any other type value gives the plate carree with half height hw / 2.
class index_map_projection
{
public:
    index_map_projection(int type, int hw, int hh, const latlon &reference);
    const proj_map &get() const noexcept;

private:
    std::variant<proj_latlon, proj_mercator, proj_miller, proj_azeq, proj_aitoff, proj_wagner_ix, proj_lambert_azea,
                 proj_lambert_conic, proj_hammer, proj_mollweide, proj_sinusoidal, proj_eckert_iv, proj_eckert_vi,
                 proj_bonne, proj_goode>
        m_proj;
};

class CORVAIndexMapCtrl : public CWnd
{
public:
    // Flags.
    static constexpr int kLocationShown = 1;
    static constexpr int kGraticule = 2;
    static constexpr int kRenderAll = 4;
    static constexpr int kReferenceMode = 8;
    static constexpr int kDrawOverlay = 0x10;
    static constexpr int kLineClosed = 0x20;
    static constexpr int kLocationMode = 0x40;
    static constexpr int kPanning = 0x80;
    static constexpr int kMaxWidth = 8192;

    CORVAIndexMapCtrl();
    ~CORVAIndexMapCtrl() override;
    CORVAIndexMapCtrl(const CORVAIndexMapCtrl &) = delete;
    CORVAIndexMapCtrl &operator=(const CORVAIndexMapCtrl &) = delete;

    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id);

    int get_projection_type() const noexcept { return m_type; }
    bool set_projection_type(int type);
    bool is_reference_enabled() const noexcept { return m_type != PROJ_GOODE; }
    bool set_reference_mode(bool on);
    bool is_reference_mode() const noexcept { return (m_flags & kReferenceMode) != 0; }
    bool set_location_mode(bool on);
    bool is_location_mode() const noexcept { return (m_flags & kLocationMode) != 0; }
    void reset_mode() noexcept { m_flags &= ~(kReferenceMode | kLocationMode); }
    bool set_location(const latlon &location);
    const latlon &location() const noexcept { return m_location; }
    bool enable_location(bool on);
    bool is_location_enabled() const noexcept { return (m_flags & kLocationShown) != 0; }
    // The position under a window point by the current projection; false without a map image or
    // off the map.
    bool get_location_from_point(const CPoint &point, latlon &out) const;
    bool is_latlon_line_visible() const noexcept { return (m_flags & kGraticule) != 0; }
    bool show_latlon_line(bool on);
    bool set_line(const latlon_line_t &line);
    bool clear_line();
    bool set_line_close(bool on);
    bool set_line_style(const shape_line_style &style);
    const latlon_line_t &line() const noexcept { return m_line; }
    const latlon_line_t &line_points() const noexcept { return m_line_points; }

    // For the pane and tests.
    int map_width() const noexcept { return m_width; }
    int map_height() const noexcept { return m_height; }
    const latlon &reference() const noexcept { return m_reference; }
    int flags() const noexcept { return m_flags; }
    point2i scroll_position() const noexcept { return m_scroll; }
    // Whether the world picture loaded (1), failed (2) or was not tried (0).
    int image_state() const noexcept { return m_image_state; }
    // The world picture: the library's JPEG resource 100 unless one was given.
    void set_world_image(const image_buffer &image);
    const image_buffer &world_image() const noexcept { return m_world; }
    // The window point of a position by the current projection (false when it has none).
    bool window_point(const latlon &position, CPoint &out) const;

    // Draws the line piece a-b into the context by the projection, splitting it until the pieces
    // are short (or, interrupted, dropping them).
    void draw_line_seg(platform::ui::CDC &dc, const proj_map &proj, bool straight, const latlon &a, const latlon &b,
                       int depth) const;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    void paint();
    bool load_world_image();
    bool make_map_image(const CSize &client);
    void render_region(const proj_map &proj, int x0, int y0, int x1, int y1);
    void draw_graticule(const proj_map &proj);
    bool draw_overlay(const proj_map &proj, const CSize &client);
    bool rebuild_line_points();
    void draw_cross(platform::ui::CDC &dc, const proj_map &proj);
    void show(platform::ui::CDC &dc, const CORVADIBSection &image);
    void on_lbutton_down(CPoint point);
    void on_lbutton_up(CPoint point);
    void on_mouse_move(CPoint point);
    void on_mouse_wheel(int delta);
    void on_size(int cx, int cy);
    bool on_set_cursor(unsigned hit);
    void reference_step(const CPoint &point);
    void location_step(const CPoint &point);
    bool plane_to_window(const point_2<double> &plane, CPoint &out) const;
    point_2<double> window_to_plane(const CPoint &point) const;
    void compute_size(const CSize &client);

    int m_width = 0;
    int m_height = 0;
    point2i m_scroll{0, 0};
    point2i m_requested{0, 0};
    CSize m_client{0, 0};
    image_buffer m_world;
    CORVADIBSection m_map;
    CORVADIBSection m_overlay;
    CSize m_overlay_size{0, 0};
    latlon m_location{0, 0};
    latlon m_reference{M_PI / 4, 0};
    int m_type = PROJ_LATLON;
    int m_image_state = 0;
    latlon_line_t m_line;
    latlon_line_t m_line_points;
    shape_line_style m_line_style;
    int m_flags = kGraticule | kRenderAll;
    point2i m_pan_mouse{0, 0};
    point2i m_pan_scroll{0, 0};
};

class CORVAIndexMapPane : public CORVADockablePane
{
public:
    explicit CORVAIndexMapPane(CORVAModule &module);
    ~CORVAIndexMapPane() override;
    CORVAIndexMapCtrl &ctrl() noexcept { return m_ctrl; }
    unsigned ctrl_id() const noexcept { return m_ctrl_id; }
    void set_ctrl_id(unsigned id) noexcept { m_ctrl_id = id; }

    // The projection commands of the UI manager (their ids from the manager's registration).
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;
    // The idle refresh of the cross from the centre of the 3-D view.
    void refresh_cross();

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    void on_click(const CPoint &point);
    void on_right_click();
    // The command's index in the UI manager's table (projections first), -1 for none of ours.
    int command_index(unsigned id) const;

    CORVAIndexMapCtrl m_ctrl;
    unsigned m_ctrl_id = 0;
};
} // namespace ORVA
