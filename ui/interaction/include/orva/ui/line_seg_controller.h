// The line-segment tool: the user enters one straight segment by two points on the map, then
// drags either end to adjust it before confirming with Enter. A caller's validator may refuse the
// confirmed segment. The caller owns the settings record and reads the two ends from it.
//
// The standard plug-in derives its own tools from this class, so the order of its virtual
// operations is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

namespace ORVA
{
class CORVALineSegController : public CORVAController
{
public:
    // Marker type 11 draws no marker for that end.
    static constexpr int kNoMarker = 11;

    struct PointInfo
    {
        // Shown while this end is to be entered.
        CStringW text;
        color_4<float> colour{1, 1, 1, 1};
        color_4<float> second_colour{0, 0, 0, 1};
        int marker_type = 0;
        int marker_size = 8;
    };

    class IValidator
    {
    public:
        virtual bool Validate(const latlon &first, const latlon &second) = 0;

    protected:
        ~IValidator() = default;
    };

    struct Info
    {
        Info(CORVAModule &module, const shape_line_style &style, const PointInfo &first, const PointInfo &second,
             IValidator *validator, int pane_mask);
        Info(const Info &other) = default;

        // The line between the entered points and a marker on each entered end.
        virtual void UpdateLine(const intrusive_ptr<view3d> &view);
        virtual ~Info();

        CORVAModule *module;
        latlon points[2]{{0, 0}, {0, 0}};
        int count = 0;
        gls_polyline line;
        gls_point markers[2];
        CStringW texts[2];
        IValidator *validator;

    private:
        void InitPointInfo(int index, const PointInfo &point, int pane_mask);
    };

    explicit CORVALineSegController(Info &info);
    CORVALineSegController(const CORVALineSegController &other);
    CORVALineSegController &operator=(const CORVALineSegController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVALineSegController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnCancelMode() override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;

    virtual bool can_terminate();

    void UpdateGuidance();
    Info &info() const noexcept { return *m_info; }
    int drag_index() const noexcept { return m_drag; }
    int hover_index() const noexcept { return m_hover; }

protected:
    // The entered end within the 8-pixel tolerance of the position; -1 for none.
    int HitTest(const latlonalt &position);
    bool Add(point2i point);
    void Move(point2i point);
    bool Remove(point2i point);
    bool Term();

private:
    void stop_tracking();

    Info *m_info;
    CORVAAutoScrollHook m_hook;
    int m_drag = -1;
    int m_hover = -1;
};
} // namespace ORVA
