// The tool for working on a set of independent straight segments given by the caller (for example
// the links of a network): the user hovers and picks segments, drags their end points with undo
// and redo, selects several segments, or picks one end point, as the mode flags say. Each segment
// carries an opaque pointer of the caller, so edits map back to the caller's objects.
//
// The standard plug-in derives its own tools and records from these classes, so the order of
// their virtual operations is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_compound.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/control_base.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/undo_manager.h>

#include <cstddef>
#include <set>
#include <vector>

namespace ORVA
{
class CORVAEditLineSegsController : public CORVAController
{
public:
    enum : unsigned
    {
        // Segments are selected and deselected; no end is edited.
        mode_multi_select = 0x1,
        // No shapes; a click on an end stores it and ends the tool.
        mode_pick_end = 0x2,
        mode_tooltips = 0x4,
    };
    static constexpr size_t npos = static_cast<size_t>(-1);

    struct LineSeg
    {
        LineSeg(const latlon &a, const latlon &b, void *user) : first(a), second(b), data(user) {}

        // The planar distance in radians from the position to the segment.
        double Distance(const latlon &position) const;
        // The planar distance to the nearer end; end 0 when the first is strictly nearer.
        double DistanceEdge(const latlon &position, int &end) const;
        latlon &end_point(int end) noexcept { return end == 0 ? first : second; }

        latlon first;
        latlon second;
        void *data;
    };

    struct Location
    {
        size_t segment = npos;
        // 0 first end, 1 second end, -1 the segment's body or none.
        int end = -1;
        void Clear() noexcept
        {
            segment = npos;
            end = -1;
        }
        explicit operator bool() const noexcept { return segment != npos; }
    };
    using HitTestInfo = Location;

    struct Info
    {
        Info(CORVAModule &module, const CStringW &idle_text, const CStringW &edit_text, unsigned options,
             std::vector<LineSeg> segments, const shape_line_style &normal, const shape_line_style &hover,
             const shape_line_style &selected, const shape_marker_style &marker, size_t max_selection,
             int undo_limit);
        Info(const Info &other) = default;

        virtual void UpdateShape();
        virtual bool IsSelectable(size_t index);
        // Enter in multi-select mode finishes only when this agrees.
        virtual bool Validate();
        virtual bool CanTerminate();
        virtual bool GetToolTipText(size_t index, CStringW &text);
        virtual shape_line_style GetNormalLineStyle(size_t index);
        virtual ~Info();

        CORVAModule *module;
        CStringW idle_text;
        CStringW edit_text;
        unsigned options;
        std::vector<LineSeg> segments;
        shape_line_style normal_style;
        shape_line_style hover_style;
        shape_line_style selected_style;
        shape_marker_style marker_style;
        size_t max_selection;
        int undo_limit;
        std::set<size_t> selected;
        // The end picked in mode 0x2.
        Location picked;
    };

    explicit CORVAEditLineSegsController(Info &info);
    CORVAEditLineSegsController(const CORVAEditLineSegsController &) = delete;
    CORVAEditLineSegsController &operator=(const CORVAEditLineSegsController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAEditLineSegsController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    bool OnTimer(UINT_PTR id) override;
    void OnStart() override;
    bool OnUndo() override;
    bool OnRedo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    void Term();
    Info &info() const noexcept { return *m_info; }
    size_t hover_index() const noexcept { return m_hover; }
    const Location &edit_location() const noexcept { return m_edit; }
    bool dragging() const noexcept { return (m_flags & flag_dragging) != 0; }
    const CORVAUndoManager &undo_manager() const noexcept { return m_undo; }
    const gls_compound &segment_shapes() const noexcept { return m_shapes; }
    const gls_polyline &hover_line() const noexcept { return m_hover_line; }
    const CORVAToolTipCtrl &tooltip() const noexcept { return m_tooltip; }

    shape_line_style GetLineStyle(size_t index);

protected:
    bool HitTest(const latlonalt &position, HitTestInfo &hit);
    void UpdateShape();
    void UpdateLineStyle(size_t index);
    void UpdateTrackerShape();
    void UpdateHoverShape();
    void UpdateMove();
    void StartEdit(size_t index);
    bool EndEdit();
    void BeginDrag(const HitTestInfo &hit);

private:
    enum : int
    {
        flag_dragging = 0x1,
        flag_pressed_outside = 0x2,
    };
    bool multi() const noexcept { return (m_info->options & mode_multi_select) != 0; }
    bool pick_end() const noexcept { return (m_info->options & mode_pick_end) != 0; }
    double tolerance(const latlonalt &position) const;

    Info *m_info;
    CORVAAutoScrollHook m_hook;
    CORVAUndoManager m_undo;
    CORVAToolTipCtrl m_tooltip;
    size_t m_hover = npos;
    Location m_edit;
    gls_compound m_shapes;
    gls_points m_tracker;
    gls_polyline m_hover_line;
    gls_polyline m_move_line;
    latlon m_drag_origin{0, 0};
    int m_flags = 0;
};
} // namespace ORVA
