// The parts-edit tool: the user moves, turns and raises a placed 3-D model with handles drawn on
// the map (the footprint to move it, a green handle to turn it, a yellow one to raise it). Every
// drag places the model at once, so a cancelled tool leaves it where it was dragged.
//
// The standard plug-in derives its own tools from this class, so the order of its virtual
// operations is part of the plug-in interface.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_parts.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

namespace ORVA
{
class CORVAPartsEditController : public CORVAController
{
public:
    struct Info
    {
        Info(CORVAModule &module, gls_parts &model, const color_4<float> &first, const color_4<float> &second,
             const color_4<float> &third);
        Info(const Info &other) = default;
        void clear();

        CORVAModule *module;
        gls_points corner_markers;
        gls_point turn_handle;
        gls_point height_handle;
        // Kept for an outline that this tool does not draw.
        gls_polyline line;
        color_4<float> colours[3];
        // The model's place less the height offset.
        latlonalt place;
        gls_parts *model;
        point_3<double> box[8];
        latlonalt corners[8];
        latlon_line_t footprint;
        latlon turn_position{0, 0};
        latlon height_position{0, 0};
        double height_offset = 0;
        // Radians: the larger of the latitude and longitude spans between box corners 0 and 2.
        double handle_distance = 0;
        // Degrees.
        double heading = 0;
    };

    struct hittest_info
    {
        // 0 none, 1 move, 2 turn, 3 height.
        int kind = 0;
        latlonalt grab;
        // The place less the grab position.
        latlonalt offset;
    };

    explicit CORVAPartsEditController(Info &info);
    CORVAPartsEditController(const CORVAPartsEditController &) = delete;
    CORVAPartsEditController &operator=(const CORVAPartsEditController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAPartsEditController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;

    void term();
    Info &info() const noexcept { return *m_info; }
    const hittest_info &hover() const noexcept { return m_hover; }
    const hittest_info &drag() const noexcept { return m_drag; }

protected:
    void update_shape();
    int hittest(const latlonalt &position, hittest_info &hit);
    // One step of a drag to the ground position.
    void drag_to(const latlonalt &position);

private:
    void read_box();

    Info *m_info;
    CORVAAutoScrollHook m_hook;
    hittest_info m_hover;
    hittest_info m_drag;
};
} // namespace ORVA
