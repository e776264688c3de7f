// The rectangle edit tool: the user resizes a rectangle on the map by dragging its edges and
// corners. The rectangle lives in a geographic frame (edges along meridians and parallels), in the
// plane of a UTM zone, or in an azimuthal equidistant plane centred on it; the tool draws its
// outline and eight handles, shows a sizing cursor that turns with the camera, and writes the four
// corners back into its settings record.
//
// The standard plug-in derives its own rectangle tools from this class, so the order of its
// virtual operations (those of CORVAController, then UpdateGuidance, NormalizePoint and
// FixupRect) is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

namespace ORVA
{
class proj_azeq;

class CORVAEditRectangleController : public CORVAController
{
public:
    // The settings record: the caller owns it, the tool keeps a pointer to it and writes the
    // result into it. The shapes belong to the record and vanish with it.
    struct Info
    {
        Info(CORVAModule &module, int mode, const latlon_line_t &line, const shape_line_style &style, int pane_mask,
             unsigned int zone);
        Info(const Info &other) = default;
        Info(Info &&other) = default;
        ~Info();

        CORVAModule *module;
        // Bit 0 (1): geographic; bit 1 (2): a UTM zone; neither: azimuthal. Bit 0 wins.
        int mode;
        // On input the points to fit; on output the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1).
        latlon_line_t line;
        // 1 to 60 in the zone frame; any other value makes the tool choose one and store it here.
        unsigned int zone;
        // x0, y0, x1, y1: radians (geographic), metres in the zone plane, or units of the
        // azimuthal plane.
        rect_2<double> rect;
        gls_polyline outline;
        gls_points handles;
        // The centre of the azimuthal plane.
        latlon centre;
    };

    // The grabbed sides as bits: 1 west (x0), 2 south (y0), 4 east (x1), 8 north (y1).
    struct HitTestInfo
    {
        enum : unsigned
        {
            west = 1,
            south = 2,
            east = 4,
            north = 8
        };
        unsigned sides = 0;
    };

    explicit CORVAEditRectangleController(Info &info);
    // The auto-scroll hook is linked into this controller's own chain and cannot follow a copy.
    CORVAEditRectangleController(const CORVAEditRectangleController &) = delete;
    CORVAEditRectangleController &operator=(const CORVAEditRectangleController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAEditRectangleController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnCancelMode() override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;
    void OnStart() override;

    // Guidance 292, "enterToConfirm".
    virtual void UpdateGuidance();
    // In the zone frame the latitude is clamped to +/-84 degrees; false would stop the move.
    virtual bool NormalizePoint(latlon &position);
    // A derived tool may correct or refuse a new rectangle; true accepts it.
    virtual bool FixupRect(rect_2<double> &rect);

    const HitTestInfo &hit() const noexcept { return m_hit; }
    Info &info() const noexcept { return *m_info; }
    const CORVAAutoScrollHook &scroll_hook() const noexcept { return m_hook; }

    // The frame of the mode's bits.
    enum frame_kind
    {
        frame_azimuthal = 0,
        frame_geographic = 1,
        frame_zone = 2
    };
    static frame_kind frame_of(int mode) noexcept;

protected:
    void InitRect();
    bool HitTest(const point2i &window_point, HitTestInfo &hit);
    bool UpdateRectangle(latlon position);
    void UpdateShape();
    void BeginDrag();
    void EndDrag();

private:
    // The mouse-move step, shared with the effect update while the view scrolls.
    bool drag_to(point2i point);
    proj_azeq azimuthal_plane() const;

    Info *m_info;
    CORVAAutoScrollHook m_hook;
    HitTestInfo m_hit;
};
} // namespace ORVA
