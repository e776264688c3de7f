// The ready-made edit procedures.
#include <orva/ui/edit_handlers.h>

namespace ORVA
{
CORVAEditLocationHandler::CORVAEditLocationHandler(CORVAProjectItemImpl *item, IORVAEditLocationListener *listener,
                                                   void *param, const CStringW &text,
                                                   const shape_marker_style &marker, bool finish_on_click,
                                                   bool track_drag, const latlon *initial)
    : CORVAEditHandlerT(item, listener, param, text), m_marker(marker), m_finish_on_click(finish_on_click),
      m_track_drag(track_drag), m_initial(initial != nullptr ? *initial : latlon(0, 0))
{
}

void CORVAEditLocationHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    CORVAPointController::Info info(module(), m_marker, m_finish_on_click, m_track_drag, &m_initial, false);
    CORVAPointController tool(info);
    if (start(tool))
        report(info.location);
}

CORVAMeasureHandler::CORVAMeasureHandler(CORVAProjectItemImpl *item, IORVAMeasureListener *listener, void *param,
                                         const CStringW &text, int mode, const shape_line_style &style,
                                         const color_4<float> &text_colour, const color_4<float> &back_colour,
                                         bool closed, size_t minimum, size_t maximum, bool extrude, double height,
                                         int pane_mask, unsigned zone)
    : CORVAEditHandlerT(item, listener, param, text), m_mode(mode), m_style(style), m_text_colour(text_colour),
      m_back_colour(back_colour), m_closed(closed), m_minimum(minimum), m_maximum(maximum), m_extrude(extrude),
      m_height(height), m_pane_mask(pane_mask), m_zone(zone)
{
}

CORVAMeasureHandler::CORVAMeasureHandler(CORVAProjectItemImpl *item, IORVAMeasureListener *listener, void *param,
                                         const CStringW &text, int mode, const latlon_line_t &initial,
                                         const glsVisibilityObject &object, const shape_line_style &style,
                                         const color_4<float> &text_colour, const color_4<float> &back_colour,
                                         bool closed, size_t minimum, size_t maximum, bool extrude, double height,
                                         int pane_mask, unsigned zone)
    : CORVAEditHandlerT(item, listener, param, text), m_mode(mode), m_initial(initial), m_object(object),
      m_style(style), m_text_colour(text_colour), m_back_colour(back_colour), m_closed(closed), m_minimum(minimum),
      m_maximum(maximum), m_extrude(extrude), m_height(height), m_pane_mask(pane_mask), m_zone(zone)
{
}

void CORVAMeasureHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    std::optional<glsSaveVisible> hidden(std::in_place, m_object, false);
    std::optional<CORVAMeasureController::Info> info;
    if (m_initial)
        info.emplace(module(), m_mode, *m_initial, m_style, m_text_colour, m_back_colour, m_closed, m_minimum,
                     m_maximum, m_extrude, m_height, m_pane_mask, m_zone);
    else
        info.emplace(module(), m_mode, m_style, m_text_colour, m_back_colour, m_closed, m_minimum, m_maximum,
                     m_extrude, m_height, m_pane_mask, m_zone);
    std::optional<CORVAMeasureController> tool(std::in_place, *info, true);
    if (!start(*tool))
        return;
    // The tool's shapes and timer go, and the item shows again, before the listener sees the line.
    tool.reset();
    hidden.reset();
    report(info->points);
}

namespace
{
// Runs the poly-line tool over the store; the listener gets the store's points after the tool
// and the guard are gone.
template <class Store, class Start, class Report>
void run_polyline_edit(CORVAModule &module, const CORVAPolyLineEditSettings &s, Store &store, double floating_ratio,
                       Start start, Report report)
{
    std::optional<glsSaveVisible> hidden(std::in_place, s.object, false);
    CORVAEditPolyLineController::Info info(module, s.mode, &store, s.style, s.first_colour, s.second_colour,
                                           s.closed, floating_ratio);
    std::optional<CORVAEditPolyLineController> tool(std::in_place, info);
    if (!start(*tool))
        return;
    tool.reset();
    hidden.reset();
    report(store.GetPoints());
}
} // namespace

CORVAEditPolyLineHandler::CORVAEditPolyLineHandler(CORVAProjectItemImpl *item, IORVAEditPolyLineListener *listener,
                                                   void *param, const CStringW &text, const latlon_line_t &line,
                                                   const glsVisibilityObject &object,
                                                   CORVAEditPolyLineController::EditMode mode, unsigned long options,
                                                   const shape_line_style &style, const color_4<float> &first_colour,
                                                   const color_4<float> &second_colour, bool closed,
                                                   double floating_ratio, int undo_limit)
    : CORVAEditHandlerT(item, listener, param, text), m_line(line),
      m_settings{object, mode, options, style, first_colour, second_colour, closed, undo_limit},
      m_floating_ratio(floating_ratio)
{
}

void CORVAEditPolyLineHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    CORVAEditPolyLineController::UndoableLatLonDataInfo store(m_line, m_settings.undo_limit, m_settings.options);
    run_polyline_edit(
        module(), m_settings, store, m_floating_ratio, [this](controller &tool) { return start(tool); },
        [this](const auto &points) { report(points); });
}

CORVAEditPolyLine3dHandler::CORVAEditPolyLine3dHandler(
    CORVAProjectItemImpl *item, IORVAEditPolyLine3dListener *listener, void *param, const CStringW &text,
    const latlonalt_line_t &line, const glsVisibilityObject &object, CORVAEditPolyLineController::EditMode mode,
    unsigned long options, const shape_line_style &style, const color_4<float> &first_colour,
    const color_4<float> &second_colour, bool closed, double default_height, double floating_ratio, int undo_limit)
    : CORVAEditHandlerT(item, listener, param, text), m_line(line),
      m_settings{object, mode, options, style, first_colour, second_colour, closed, undo_limit},
      m_default_height(default_height), m_floating_ratio(floating_ratio)
{
}

void CORVAEditPolyLine3dHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    CORVAEditPolyLineController::UndoableLatLonAltDataInfo store(m_line, m_default_height, m_settings.undo_limit,
                                                                 m_settings.options);
    run_polyline_edit(
        module(), m_settings, store, m_floating_ratio, [this](controller &tool) { return start(tool); },
        [this](const auto &points) { report(points); });
}

CORVAEditGlsPolyLine3dHandler::CORVAEditGlsPolyLine3dHandler(
    CORVAProjectItemImpl *item, IORVAEditGlsPolyLine3dListener *listener, void *param, const CStringW &text,
    const std::vector<gls_latlon_alt> &points, const glsVisibilityObject &object,
    CORVAEditPolyLineController::EditMode mode, unsigned long options, const shape_line_style &style,
    const color_4<float> &first_colour, const color_4<float> &second_colour, bool closed, double first_default,
    double second_default, double floating_ratio, int undo_limit)
    : CORVAEditHandlerT(item, listener, param, text), m_points(points),
      m_settings{object, mode, options, style, first_colour, second_colour, closed, undo_limit},
      m_first_default(first_default), m_second_default(second_default), m_floating_ratio(floating_ratio)
{
}

void CORVAEditGlsPolyLine3dHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    CORVAEditPolyLineController::UndoableGlsLatLonAltDataInfo store(m_points, m_first_default, m_second_default,
                                                                    m_settings.undo_limit, m_settings.options);
    run_polyline_edit(
        module(), m_settings, store, m_floating_ratio, [this](controller &tool) { return start(tool); },
        [this](const auto &points) { report(points); });
}

CORVALineSegHandler::CORVALineSegHandler(CORVAProjectItemImpl *item, IORVALineSegListener *listener, void *param,
                                         const CStringW &text, const shape_line_style &style,
                                         const CORVALineSegController::PointInfo &first,
                                         const CORVALineSegController::PointInfo &second,
                                         CORVALineSegController::IValidator *validator)
    : CORVAEditHandlerT(item, listener, param, text), m_style(style), m_first(first), m_second(second),
      m_validator(validator)
{
}

void CORVALineSegHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    CORVALineSegController::Info info(module(), m_style, m_first, m_second, m_validator, -1);
    CORVALineSegController tool(info);
    tool.UpdateGuidance();
    if (start(tool))
        report(info.points[0], info.points[1]);
}

CORVAEditRectangleHandler::CORVAEditRectangleHandler(CORVAProjectItemImpl *item,
                                                     IORVAEditRectangleListener *listener, void *param,
                                                     const CStringW &text, const latlon_line_t &rectangle,
                                                     const glsVisibilityObject &object, int mode,
                                                     const shape_line_style &style, int pane_mask, unsigned zone)
    : CORVAEditHandlerT(item, listener, param, text), m_rectangle(rectangle), m_object(object), m_mode(mode),
      m_style(style), m_pane_mask(pane_mask), m_zone(zone)
{
}

void CORVAEditRectangleHandler::handler_main()
{
    if (!can_edit())
        return;
    set_guidance(m_text);
    std::optional<glsSaveVisible> hidden(std::in_place, m_object, false);
    CORVAEditRectangleController::Info info(module(), m_mode, m_rectangle, m_style, m_pane_mask, m_zone);
    std::optional<CORVAEditRectangleController> tool(std::in_place, info);
    if (!start(*tool))
        return;
    tool.reset();
    hidden.reset();
    report(info.line);
}
} // namespace ORVA
