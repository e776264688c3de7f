// Two small map tools for designating locations with the mouse: one location (optionally dragged
// into place, optionally starting from an initial location that Enter accepts) and a list of
// locations between a minimum and a maximum count. The caller owns the settings record, the tool
// keeps a pointer to it and leaves the result in it; the records own the markers they draw.
//
// The standard plug-in derives its own tools from these classes, so the order of their virtual
// operations (those of CORVAController, then the ones below) is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_point.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

#include <vector>

namespace ORVA
{
// Guidance texts of the location tools.
inline constexpr unsigned kGuideFirstLocation = 23;
inline constexpr unsigned kGuideFirstLocationOrEnter = 24;
inline constexpr unsigned kGuideEnterLocation = 26;
inline constexpr unsigned kGuideNextLocation = 387;
inline constexpr unsigned kGuideNextLocationOrEnter = 388;

class CORVAPointController : public CORVAController
{
public:
    struct Info
    {
        Info(CORVAModule &module, const shape_marker_style &marker, bool finish_on_click, bool track_drag,
             const latlon *initial, bool initial_acceptable);
        void clear();

        CORVAModule *module;
        point2i screen_point{0, 0};
        // The result; the initial location when one was given, else (0, 0).
        latlon location;
        latlonalt position;
        gls_point marker;
        bool finish_on_click;
        bool track_drag;
        bool has_initial;
        // Enter accepts the initial location without a click.
        bool initial_acceptable;
    };

    explicit CORVAPointController(Info &info);
    // A copy works on the same record with a hook of its own.
    CORVAPointController(const CORVAPointController &other);
    CORVAPointController &operator=(const CORVAPointController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAPointController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnLButtonDblClk(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;
    void OnPostStart() override;

    virtual void update_guidance();
    // A derived tool may refuse locations; the click then beeps.
    virtual bool is_valid_location(const latlon &location);

    void term();
    Info &info() const noexcept { return *m_info; }
    // Backspace (8) or Escape (27) when one of them cancelled the tool, else 0.
    unsigned GetTermKey() const noexcept { return m_term_key; }
    bool point_placed() const noexcept { return m_placed; }
    const CORVAAutoScrollHook &scroll_hook() const noexcept { return m_hook; }

private:
    bool update_point(point2i point);
    void stop_tracking();

    Info *m_info;
    bool m_placed = false;
    CORVAAutoScrollHook m_hook;
    unsigned m_term_key = 0;
};

class CORVAPointsController : public CORVAController
{
public:
    struct Info
    {
        Info(CORVAModule &module, const shape_marker_style &marker, size_t minimum, size_t maximum);
        void clear();
        // Shows every location as a marker (none without locations).
        void update_shape(const intrusive_ptr<view3d> &view);

        CORVAModule *module;
        std::vector<latlon> locations;
        gls_points markers;
        size_t minimum;
        // 0: no limit.
        size_t maximum;
    };

    explicit CORVAPointsController(Info &info);
    CORVAPointsController(const CORVAPointsController &other);
    CORVAPointsController &operator=(const CORVAPointsController &) = delete;
    ~CORVAPointsController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonDblClk(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;

    virtual bool is_valid_location(const latlon &location);
    // Refuses the last location again and any location beyond a non-zero maximum.
    virtual bool add_location(const latlon &location);

    bool add(point2i point);
    bool remove_back();
    bool term();
    void update_guidance();
    Info &info() const noexcept { return *m_info; }
    const CORVAAutoScrollHook &scroll_hook() const noexcept { return m_hook; }

private:
    Info *m_info;
    CORVAAutoScrollHook m_hook;
};

namespace detail
{
// The simple beep of a refused input.
void tool_beep();
// Whether the key is held now.
bool tool_key_down(int virtual_key);
// The ground under a window point of the active pane; false off the ground or without a view.
bool tool_ground_at(const intrusive_ptr<view3d> &view, point2i point, latlonalt &ground);
} // namespace detail
} // namespace ORVA
