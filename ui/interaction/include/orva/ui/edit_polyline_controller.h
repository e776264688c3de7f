// The poly-line edit tool: drags, inserts and deletes the vertices of a line or polygon shown on
// the map, or designates one location on it. The tool never owns the points: it edits them
// through the abstract point store DataInfo, whose concrete stores keep a working copy that only
// their Apply writes back to the caller's line; the undoable stores record every single edit as
// one undo step (Ctrl+Z, Ctrl+Y).
//
// The standard plug-in derives tools, records and stores from these classes, so the order of
// their virtual operations is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_latlon_alt.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/undo_manager.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVAEditPolyLineController : public CORVAController
{
public:
    enum EditMode : int32_t
    {
        EditVertices = 0,
        DesignateLocation = 1,
        // Moving only; the Info turns it into EditVertices without insertion and deletion.
        MoveVertices = 2
    };

    struct HitTestInfo
    {
        enum : int32_t
        {
            HitNone = 0,
            HitVertex = 1,
            HitEdge = 2
        };
        int32_t kind = HitNone;
        // The vertex, or the first vertex of the segment; all ones for nothing.
        uint64_t index = ~uint64_t(0);
        // The vertex position; during a drag the dragged position.
        latlon position{0, 0};
    };

    // The abstract point store. Points are addressed by latitude and longitude whatever else a
    // concrete store keeps per point.
    class DataInfo
    {
    public:
        enum : uint32_t
        {
            // A closed shape must stay a simple polygon after every edit.
            PolygonCheck = 1
        };

        virtual ~DataInfo() = default;
        virtual size_t Count() const = 0;
        virtual latlon &operator[](size_t index) = 0;
        virtual const latlon &operator[](size_t index) const = 0;
        virtual latlon_line_t Points();
        virtual void Insert(size_t index, const latlon &point) = 0;
        virtual void Delete(size_t index) = 0;
        virtual void Move(size_t index, const latlon &point) = 0;
        virtual bool IsInsertable(size_t index, const latlon &point, bool closed) const;
        virtual bool IsDeletable(size_t index, bool closed) const;
        virtual bool IsMovable(size_t index, const latlon &point, bool closed) const;
        // The nearest segment's distance (planar radians), its position and nearest point; -1
        // and an invalid position without a segment.
        virtual double Distance(const latlon &point, latlon_position &position, latlon &nearest,
                                bool closed) const;
        virtual void Apply() = 0;
        virtual void Divide(const latlon &point);
        // Every position the tool is about to store passes through here first.
        virtual latlon Normalize(const latlon &point);
        // Whether the points form a simple ring of at least three points, no point within 1e-10
        // of an edge it does not belong to.
        virtual bool CheckPolygon(const latlon_line_t &points) const;
        virtual void OnPointClicked(size_t index);

        uint32_t Options() const noexcept { return m_options; }

    protected:
        DataInfo() = default;
        explicit DataInfo(uint32_t options) : m_options(options) {}
        DataInfo(const DataInfo &) = default;
        DataInfo &operator=(const DataInfo &) = default;

    private:
        // The const view of the points, for the tests that build candidate rings.
        latlon_line_t copy_points() const;
        bool test_candidate(const latlon_line_t &candidate, bool closed) const;

        uint32_t m_options = 0;
    };

    // The undo and redo of an undoable store, reached by a dynamic cast.
    class IUndoable
    {
    public:
        virtual ~IUndoable() = default;
        virtual void OnUndo() = 0;
        virtual void OnRedo() = 0;
        virtual bool CanUndo() const = 0;
        virtual bool CanRedo() const = 0;

        // The tool inserts a vertex on the press and moves it on the release of the same drag:
        // one edit for the user, so the move joins the insertion's step. Any edit clears it.
        void join_next_edit(bool join) noexcept { m_join_next_edit = join; }

    protected:
        bool m_join_next_edit = false;
    };

    // The tool's parameters and state, owned by the handler; it must outlive the tool.
    class Info
    {
    public:
        Info(CORVAModule &module, EditMode mode, DataInfo *data, const shape_line_style &style,
             const color_4<float> &first_colour, const color_4<float> &second_colour, bool closed,
             double floating_ratio);
        Info(const Info &) = default;
        Info(Info &&) = default;
        Info &operator=(const Info &) = default;
        Info &operator=(Info &&) = default;

        // Whether the user may cancel the tool.
        virtual bool CanTerminate() const;
        // Sees every key before the tool; true when it took the key, and it may ask the tool to
        // end (end) and to end as a cancel (cancel).
        virtual bool OnKeyDown(unsigned key, bool &end, bool &cancel);
        // Behind the two hooks, which come first for the records derived from this one.
        virtual ~Info() = default;

        CORVAModule *module;
        EditMode mode;
        DataInfo *data;
        bool closed;
        gls_points vertex_markers;
        gls_polyline line;
        gls_point location_marker;
        latlon location{0, 0};
        bool located = false;
        bool insertable = true;
        bool deletable = true;
    };

    class LatLonDataInfo;
    class LatLonAltDataInfo;
    class GlsLatLonAltDataInfo;
    class UndoableLatLonDataInfo;
    class UndoableLatLonAltDataInfo;
    class UndoableGlsLatLonAltDataInfo;

    explicit CORVAEditPolyLineController(Info &info);
    // The auto-scroll hook is linked into this controller's own chain and cannot follow a copy.
    CORVAEditPolyLineController(const CORVAEditPolyLineController &) = delete;
    CORVAEditPolyLineController &operator=(const CORVAEditPolyLineController &) = delete;
    // Stops the scroll timer first when it runs.
    ~CORVAEditPolyLineController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnLButtonDblClk(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;
    bool OnUndo() override;
    bool OnRedo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    // Redraws; true while a drag moves (ignored here).
    virtual void UpdateShape(bool dragging);
    virtual void UpdateGuidance();
    virtual bool CanTerminate() const;
    // Commits the drag described by the hit at button release.
    virtual void OnUpdatePoint(HitTestInfo &hit, unsigned flags, point2i &point);

    bool HitTest(const latlonalt &point, HitTestInfo &hit) const;
    // Confirms; refused (false) while a designation has no location.
    bool Term();

    const HitTestInfo &active_hit() const noexcept { return m_active; }
    const HitTestInfo &hover_hit() const noexcept { return m_hover; }
    const latlon_range &bounds() const noexcept { return m_bounds; }
    bool is_dragging() const noexcept { return m_dragging; }
    const CORVAAutoScrollHook &scroll_hook() const noexcept { return m_hook; }

private:
    bool ground_at(point2i point, latlonalt &ground) const;
    bool at_minimum() const;
    IUndoable *undoable() const;
    bool undo_blocked() const;

    CORVAModule *m_module;
    bool m_dragging = false;
    Info *m_info;
    HitTestInfo m_active;
    HitTestInfo m_hover;
    CORVAAutoScrollHook m_hook;
    latlon_range m_bounds{0, 0, 0, 0};
};

// The store over a latlon_line_t.
class CORVAEditPolyLineController::LatLonDataInfo : public DataInfo
{
public:
    LatLonDataInfo(latlon_line_t &target, unsigned long options);
    LatLonDataInfo(const LatLonDataInfo &) = default;
    LatLonDataInfo(LatLonDataInfo &&) = default;

    size_t Count() const override { return m_points.size(); }
    latlon &operator[](size_t index) override { return m_points[index]; }
    const latlon &operator[](size_t index) const override { return m_points[index]; }
    latlon_line_t Points() override { return m_points; }
    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    void Apply() override;

    const latlon_line_t &GetPoints() const noexcept { return m_points; }

protected:
    latlon_line_t &m_target;
    latlon_line_t m_points;
};

// The store over a latlonalt_line_t: a point inserted from a latlon gets the default height, a
// moved point keeps its own.
class CORVAEditPolyLineController::LatLonAltDataInfo : public DataInfo
{
public:
    LatLonAltDataInfo(latlonalt_line_t &target, double default_height, unsigned long options);
    LatLonAltDataInfo(const LatLonAltDataInfo &) = default;
    LatLonAltDataInfo(LatLonAltDataInfo &&) = default;

    size_t Count() const override { return m_points.size(); }
    latlon &operator[](size_t index) override { return m_points[index]; }
    const latlon &operator[](size_t index) const override { return m_points[index]; }
    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    void Apply() override;
    virtual void Insert(size_t index, const latlonalt &point);
    virtual void Move(size_t index, const latlonalt &point);

    const latlonalt_line_t &GetPoints() const noexcept { return m_points; }

protected:
    latlonalt_line_t &m_target;
    latlonalt_line_t m_points;
    double m_default_height;
};

// The store over the renderer's points with two values each: a point inserted from a latlon
// gets the two defaults, a moved point keeps its own values.
class CORVAEditPolyLineController::GlsLatLonAltDataInfo : public DataInfo
{
public:
    GlsLatLonAltDataInfo(std::vector<gls_latlon_alt> &target, double first_default, double second_default,
                         unsigned long options);
    GlsLatLonAltDataInfo(const GlsLatLonAltDataInfo &) = default;
    GlsLatLonAltDataInfo(GlsLatLonAltDataInfo &&) = default;

    size_t Count() const override { return m_points.size(); }
    latlon &operator[](size_t index) override;
    const latlon &operator[](size_t index) const override;
    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    void Apply() override;
    virtual void Insert(size_t index, const gls_latlon_alt &point);
    virtual void Move(size_t index, const gls_latlon_alt &point);

    const std::vector<gls_latlon_alt> &GetPoints() const noexcept { return m_points; }

protected:
    std::vector<gls_latlon_alt> &m_target;
    std::vector<gls_latlon_alt> m_points;
    double m_first_default;
    double m_second_default;
};

// The undoable stores: every plain Insert, Delete and Move is one undo step. A copy or a moved
// store starts with an empty history: the records point at the store that made them.
class CORVAEditPolyLineController::UndoableLatLonDataInfo : public LatLonDataInfo, public IUndoable
{
public:
    UndoableLatLonDataInfo(latlon_line_t &target, int limit, unsigned long options);
    UndoableLatLonDataInfo(const UndoableLatLonDataInfo &other);
    UndoableLatLonDataInfo(UndoableLatLonDataInfo &&other);

    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    virtual void Insert(CORVAUndoSession &session, size_t index, const latlon &point);
    virtual void Delete(CORVAUndoSession &session, size_t index);
    virtual void Move(CORVAUndoSession &session, size_t index, const latlon &point);
    // Overriders of the second base take slots of their own behind the session operations.
    void OnUndo() override;
    void OnRedo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    using element_type = latlon;

protected:
    CORVAUndoManager m_undo;
};

class CORVAEditPolyLineController::UndoableLatLonAltDataInfo : public LatLonAltDataInfo, public IUndoable
{
public:
    UndoableLatLonAltDataInfo(latlonalt_line_t &target, double default_height, int limit,
                              unsigned long options);
    UndoableLatLonAltDataInfo(const UndoableLatLonAltDataInfo &other);
    UndoableLatLonAltDataInfo(UndoableLatLonAltDataInfo &&other);

    using LatLonAltDataInfo::Insert;
    using LatLonAltDataInfo::Move;
    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    virtual void Insert(CORVAUndoSession &session, size_t index, const latlonalt &point);
    virtual void Insert(CORVAUndoSession &session, size_t index, const latlon &point);
    virtual void Delete(CORVAUndoSession &session, size_t index);
    virtual void Move(CORVAUndoSession &session, size_t index, const latlonalt &point);
    virtual void Move(CORVAUndoSession &session, size_t index, const latlon &point);
    // Overriders of the second base take slots of their own behind the session operations.
    void OnUndo() override;
    void OnRedo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    using element_type = latlonalt;

protected:
    CORVAUndoManager m_undo;
};

class CORVAEditPolyLineController::UndoableGlsLatLonAltDataInfo : public GlsLatLonAltDataInfo,
                                                                  public IUndoable
{
public:
    UndoableGlsLatLonAltDataInfo(std::vector<gls_latlon_alt> &target, double first_default,
                                 double second_default, int limit, unsigned long options);
    UndoableGlsLatLonAltDataInfo(const UndoableGlsLatLonAltDataInfo &other);
    UndoableGlsLatLonAltDataInfo(UndoableGlsLatLonAltDataInfo &&other);

    using GlsLatLonAltDataInfo::Insert;
    using GlsLatLonAltDataInfo::Move;
    void Insert(size_t index, const latlon &point) override;
    void Delete(size_t index) override;
    void Move(size_t index, const latlon &point) override;
    virtual void Insert(CORVAUndoSession &session, size_t index, const gls_latlon_alt &point);
    virtual void Insert(CORVAUndoSession &session, size_t index, const latlon &point);
    virtual void Delete(CORVAUndoSession &session, size_t index);
    virtual void Move(CORVAUndoSession &session, size_t index, const gls_latlon_alt &point);
    virtual void Move(CORVAUndoSession &session, size_t index, const latlon &point);
    // Overriders of the second base take slots of their own behind the session operations.
    void OnUndo() override;
    void OnRedo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    using element_type = gls_latlon_alt;

protected:
    CORVAUndoManager m_undo;
};

// The undo records of the stores, one class template each over the undoable store S. Replaying
// a record performs the reverse edit, which records its own reverse in the session.
template <class S> class CDataInfoUndoInsert : public CORVAUndoInfoBaseImpl
{
public:
    CDataInfoUndoInsert(S *store, size_t index) : m_store(store), m_index(index) {}
    void operator()(CORVAUndoSession &session) override { m_store->Delete(session, m_index); }

    S *m_store;
    size_t m_index;
};

template <class S> class CDataInfoUndoDelete : public CORVAUndoInfoBaseImpl
{
public:
    CDataInfoUndoDelete(S *store, size_t index, const typename S::element_type &point)
        : m_store(store), m_index(index), m_point(point)
    {
    }
    void operator()(CORVAUndoSession &session) override { m_store->Insert(session, m_index, m_point); }

    S *m_store;
    size_t m_index;
    typename S::element_type m_point;
};

template <class S> class CDataInfoUndoMove : public CORVAUndoInfoBaseImpl
{
public:
    CDataInfoUndoMove(S *store, size_t index, const typename S::element_type &point)
        : m_store(store), m_index(index), m_point(point)
    {
    }
    void operator()(CORVAUndoSession &session) override { m_store->Move(session, m_index, m_point); }

    S *m_store;
    size_t m_index;
    typename S::element_type m_point;
};
} // namespace ORVA
