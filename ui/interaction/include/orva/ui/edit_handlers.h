// Ready-made tool procedures that edit or measure one geometry of a project item on the map with
// one of the library's tools and hand the result to a listener: the location, the measure, the
// three poly-line, the line-segment and the rectangle edits. While the tool runs, the item's own
// drawing (when one is given) is hidden and the tool's editable copy is shown; a cancelled or
// interrupted edit reports nothing. They are exported for plug-ins; the caller makes one with new
// and hands it to the handler manager's start, which owns it from then on.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/scene/gls_latlon_alt.h>
#include <orva/scene/visibility_object.h>
#include <orva/ui/edit_polyline_controller.h>
#include <orva/ui/edit_rectangle_controller.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/line_seg_controller.h>
#include <orva/ui/measure_controller.h>
#include <orva/ui/point_controllers.h>
#include <orva/ui/project.h>

#include <optional>
#include <vector>

namespace ORVA
{
// The module of the item's project; null for an item of no project.
struct CORVAProjectItemToModule
{
    // Default ModuleOf argument of CORVAEditHandlerT, called while the handler's base is being
    // built. It gets the raw item, because the handler's own m_item does not exist at that point.
    CORVAModule *operator()(const CORVAProjectItemImpl *item) const
    {
        // Both steps are tested because either link can be missing: a null item and an item
        // without a project end in the same null module, which can_edit later turns into an edit
        // that never starts.
        const CORVAProjectImpl *project = item != nullptr ? item->Project() : nullptr;
        return project != nullptr ? project->Module() : nullptr;
    }
};

class IORVAEditLocationListener
{
public:
    // The item and param come back as they were given to the handler, so one listener can serve
    // several edits and tell them apart by param. The location is passed by reference; a listener
    // that needs it after the call copies it.
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlon &location) = 0;

protected:
    // Protected and not virtual: a listener cannot be deleted through this interface, which fits
    // the plain pointer the handler keeps. The other listener interfaces here follow the same
    // pattern.
    ~IORVAEditLocationListener() = default;
};

class IORVAMeasureListener
{
public:
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlon_line_t &line) = 0;

protected:
    ~IORVAMeasureListener() = default;
};

class IORVAEditPolyLineListener
{
public:
    // Same signature as in IORVAMeasureListener and IORVAEditRectangleListener. A class that
    // derives from more than one of them overrides all with a single function, and then only item
    // and param can tell which kind of edit ended.
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlon_line_t &line) = 0;

protected:
    ~IORVAEditPolyLineListener() = default;
};

class IORVAEditPolyLine3dListener
{
public:
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlonalt_line_t &line) = 0;

protected:
    ~IORVAEditPolyLine3dListener() = default;
};

class IORVAEditGlsPolyLine3dListener
{
public:
    // The points carry two values each besides the position, so this is a separate overload from
    // the latlonalt_line_t one and a class can implement both.
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param,
                                const std::vector<gls_latlon_alt> &points) = 0;

protected:
    ~IORVAEditGlsPolyLine3dListener() = default;
};

class IORVALineSegListener
{
public:
    // The two ends arrive as separate arguments rather than as a line, so report is called with
    // two results here and with one for the other listeners.
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlon &first,
                                const latlon &second) = 0;

protected:
    ~IORVALineSegListener() = default;
};

class IORVAEditRectangleListener
{
public:
    virtual void OnEditFinished(CORVAProjectItemImpl *item, void *param, const latlon_line_t &corners) = 0;

protected:
    ~IORVAEditRectangleListener() = default;
};

// Shared part of the handlers below. Handler must be the deriving class itself, since
// ActiveHandler casts to it: with another class there, the Active functions would look for the
// wrong tool. ItemHolder must be constructible from a raw item pointer, and Base from what
// ModuleOf returns.
template <class Handler, class Listener, class Param = void *,
          class ItemHolder = intrusive_ptr<CORVAProjectItemImpl>, class ModuleOf = CORVAProjectItemToModule,
          class Base = CORVAHandler>
class CORVAEditHandlerT : public Base
{
public:
    CORVAEditHandlerT(CORVAProjectItemImpl *item, Listener *listener, Param param, const CStringW &text)
        : Base(ModuleOf()(item)), m_item(item), m_listener(listener), m_param(param), m_text(text)
    {
        // Runs in the body, after m_item is set, because refresh_property reads it.
        refresh_property();
    }
    // The members still exist in this body, so the item can be reached for the repaint. The
    // Handler part is already destroyed, though: a cast to Handler, as in ActiveHandler, yields
    // null for this object from here on.
    ~CORVAEditHandlerT() override { refresh_property(); }

    // The running handler when it is a Handler, and its parts; null otherwise.
    static Handler *ActiveHandler(CORVAHandlerMgr &mgr) { return dynamic_cast<Handler *>(mgr.active_handler()); }
    static CORVAProjectItemImpl *ActiveItemPtr(CORVAHandlerMgr &mgr)
    {
        Handler *h = ActiveHandler(mgr);
        return h != nullptr ? h->item() : nullptr;
    }
    static Listener *ActiveListener(CORVAHandlerMgr &mgr)
    {
        Handler *h = ActiveHandler(mgr);
        return h != nullptr ? h->m_listener : nullptr;
    }
    // Without a running Handler the result is a value-initialised Param, null for the default void
    // *. A handler started with a null param gives the same answer, so use ActiveHandler to learn
    // whether one is running.
    static Param ActiveListenerParam(CORVAHandlerMgr &mgr)
    {
        Handler *h = ActiveHandler(mgr);
        return h != nullptr ? h->m_param : Param();
    }

    // A plain pointer out of the holder; keep an own reference to use the item beyond the
    // handler's life.
    CORVAProjectItemImpl *item() const noexcept { return &*m_item; }

protected:
    // Without a module there is no view to edit on: the handler ends at once and reports nothing.
    bool can_edit() const { return this->has_module() && this->active_view3d(); }
    // The pack becomes the trailing arguments of the listener's OnEditFinished, so a wrong number
    // or type of results fails to compile where a handler calls it. The listener is called without
    // a null test and must still exist when the edit ends.
    void report(const auto &...result) { m_listener->OnEditFinished(item(), m_param, result...); }

    ItemHolder m_item;
    // Not owned: the destructor leaves it alone.
    Listener *m_listener;
    Param m_param;
    CStringW m_text;

private:
    // The project's property grid is repainted when it shows the item.
    void refresh_property() const
    {
        // An empty holder and an item without a project both give null here, and nothing is
        // repainted.
        if (const CORVAProjectImpl *project = m_item ? m_item->Project() : nullptr)
            project->RefreshProperty(&*m_item);
    }
};

class CORVAEditLocationHandler : public CORVAEditHandlerT<CORVAEditLocationHandler, IORVAEditLocationListener>
{
public:
    // The initial position comes by pointer but is held by value in m_initial, so the handler does
    // not depend on the caller's variable while the tool runs.
    CORVAEditLocationHandler(CORVAProjectItemImpl *item, IORVAEditLocationListener *listener, void *param,
                             const CStringW &text, const shape_marker_style &marker, bool finish_on_click,
                             bool track_drag, const latlon *initial);

protected:
    void handler_main() override;

private:
    shape_marker_style m_marker;
    bool m_finish_on_click;
    bool m_track_drag;
    latlon m_initial;
};

class CORVAMeasureHandler : public CORVAEditHandlerT<CORVAMeasureHandler, IORVAMeasureListener>
{
public:
    CORVAMeasureHandler(CORVAProjectItemImpl *item, IORVAMeasureListener *listener, void *param,
                        const CStringW &text, int mode, const shape_line_style &style,
                        const color_4<float> &text_colour, const color_4<float> &back_colour, bool closed,
                        size_t minimum, size_t maximum, bool extrude, double height, int pane_mask,
                        unsigned zone);
    // Adds a starting line and the object of the item's drawing to the parameters of the other
    // constructor. The trailing bool, size_t, double and int arguments convert into one another
    // silently, so a swapped pair still compiles; check their order at each call.
    CORVAMeasureHandler(CORVAProjectItemImpl *item, IORVAMeasureListener *listener, void *param,
                        const CStringW &text, int mode, const latlon_line_t &initial,
                        const glsVisibilityObject &object, const shape_line_style &style,
                        const color_4<float> &text_colour, const color_4<float> &back_colour, bool closed,
                        size_t minimum, size_t maximum, bool extrude, double height, int pane_mask,
                        unsigned zone);

protected:
    void handler_main() override;

private:
    int m_mode;
    // Optional so that no starting line stays distinct from a starting line without points.
    std::optional<latlon_line_t> m_initial;
    glsVisibilityObject m_object;
    shape_line_style m_style;
    color_4<float> m_text_colour, m_back_colour;
    bool m_closed;
    size_t m_minimum, m_maximum;
    bool m_extrude;
    double m_height;
    int m_pane_mask;
    unsigned m_zone;
};

// The settings the three poly-line handlers share.
struct CORVAPolyLineEditSettings
{
    // The members have no initialisers, so a constructor has to fill each one. The order matters
    // for aggregate initialisation, and the two colours share a type, so exchanging them goes
    // unnoticed.
    glsVisibilityObject object;
    CORVAEditPolyLineController::EditMode mode;
    // Same type as the options parameter of the tool's point stores, where the value 1 is
    // PolygonCheck and matters for closed shapes.
    unsigned long options;
    shape_line_style style;
    color_4<float> first_colour, second_colour;
    bool closed;
    int undo_limit;
};

class CORVAEditPolyLineHandler : public CORVAEditHandlerT<CORVAEditPolyLineHandler, IORVAEditPolyLineListener>
{
public:
    CORVAEditPolyLineHandler(CORVAProjectItemImpl *item, IORVAEditPolyLineListener *listener, void *param,
                             const CStringW &text, const latlon_line_t &line, const glsVisibilityObject &object,
                             CORVAEditPolyLineController::EditMode mode, unsigned long options,
                             const shape_line_style &style, const color_4<float> &first_colour,
                             const color_4<float> &second_colour, bool closed, double floating_ratio,
                             int undo_limit);

protected:
    void handler_main() override;

private:
    // An own, modifiable copy. The tool's stores hold a reference to their target line and write
    // to it in Apply, so such a target has to outlive the store; the caller's line is const and
    // may be gone by then.
    latlon_line_t m_line;
    CORVAPolyLineEditSettings m_settings;
    double m_floating_ratio;
};

class CORVAEditPolyLine3dHandler
    : public CORVAEditHandlerT<CORVAEditPolyLine3dHandler, IORVAEditPolyLine3dListener>
{
public:
    CORVAEditPolyLine3dHandler(CORVAProjectItemImpl *item, IORVAEditPolyLine3dListener *listener, void *param,
                               const CStringW &text, const latlonalt_line_t &line, const glsVisibilityObject &object,
                               CORVAEditPolyLineController::EditMode mode, unsigned long options,
                               const shape_line_style &style, const color_4<float> &first_colour,
                               const color_4<float> &second_colour, bool closed, double default_height,
                               double floating_ratio, int undo_limit);

protected:
    void handler_main() override;

private:
    latlonalt_line_t m_line;
    CORVAPolyLineEditSettings m_settings;
    // By the rule of LatLonAltDataInfo, with heights 5 and 8 and a default of 0, a vertex inserted
    // between them gives 5, 0, 8, and moving it afterwards keeps the 0.
    double m_default_height;
    double m_floating_ratio;
};

class CORVAEditGlsPolyLine3dHandler
    : public CORVAEditHandlerT<CORVAEditGlsPolyLine3dHandler, IORVAEditGlsPolyLine3dListener>
{
public:
    // Three doubles follow one another here, the two defaults and the ratio, so the compiler does
    // not catch a wrong order.
    CORVAEditGlsPolyLine3dHandler(CORVAProjectItemImpl *item, IORVAEditGlsPolyLine3dListener *listener,
                                  void *param, const CStringW &text, const std::vector<gls_latlon_alt> &points,
                                  const glsVisibilityObject &object, CORVAEditPolyLineController::EditMode mode,
                                  unsigned long options, const shape_line_style &style,
                                  const color_4<float> &first_colour, const color_4<float> &second_colour,
                                  bool closed, double first_default, double second_default, double floating_ratio,
                                  int undo_limit);

protected:
    void handler_main() override;

private:
    std::vector<gls_latlon_alt> m_points;
    CORVAPolyLineEditSettings m_settings;
    // One default for each of the two values of a gls_latlon_alt, in the order
    // GlsLatLonAltDataInfo takes them.
    double m_first_default, m_second_default;
    double m_floating_ratio;
};

class CORVALineSegHandler : public CORVAEditHandlerT<CORVALineSegHandler, IORVALineSegListener>
{
public:
    CORVALineSegHandler(CORVAProjectItemImpl *item, IORVALineSegListener *listener, void *param,
                        const CStringW &text, const shape_line_style &style,
                        const CORVALineSegController::PointInfo &first,
                        const CORVALineSegController::PointInfo &second,
                        CORVALineSegController::IValidator *validator);

protected:
    void handler_main() override;

private:
    shape_line_style m_style;
    CORVALineSegController::PointInfo m_first, m_second;
    // A plain pointer that the implicit destructor does not release; the validator must stay valid
    // while the tool runs.
    CORVALineSegController::IValidator *m_validator;
};

class CORVAEditRectangleHandler : public CORVAEditHandlerT<CORVAEditRectangleHandler, IORVAEditRectangleListener>
{
public:
    CORVAEditRectangleHandler(CORVAProjectItemImpl *item, IORVAEditRectangleListener *listener, void *param,
                              const CStringW &text, const latlon_line_t &rectangle,
                              const glsVisibilityObject &object, int mode, const shape_line_style &style,
                              int pane_mask, unsigned zone);

protected:
    void handler_main() override;

private:
    // Held as points, the same type in which the listener receives the corners, and copied so that
    // the caller's line is not needed during the edit.
    latlon_line_t m_rectangle;
    glsVisibilityObject m_object;
    int m_mode;
    shape_line_style m_style;
    int m_pane_mask;
    unsigned m_zone;
};
} // namespace ORVA
