// The attribute search: a map tool that opens the balloon of the KML feature clicked, and shows
// the finger cursor over whatever can be clicked.
#include "std_command_ids.h"
#include "std_module.h"
#include "std_object_tree.h"

#include <orva/scene/picking.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/view.h>
#include <orva/ui/winapp.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

using namespace ORVA;

namespace
{
// Runs the attribute search as a command that can be switched on and off. The command starts a
// handler, whose loop gives control to one short-lived controller after another. The controller
// turns mouse positions into hit tests, first against the landmarks of the 3-D view, then against
// the KML documents the UI manager traverses. A hit on a KML feature opens its balloon and leaves
// the controller running, while a landmark hit or a cancel key ends the controller and hands
// control back to the loop.
constexpr int kLandmarkPick = 4;

bool std_search_landmark_at(const intrusive_ptr<view3d> &view, const point2i &point)
{
    if (view == nullptr)
        return false;
    pick_hit hit;
    pick_request request;
    request.x = point.x;
    request.y = point.y;
    // The request carries only a pointer to the local record, so hit is meaningful only after pick
    // has returned true.
    request.record = &hit;
    return view->pick(request) && hit.kind == kLandmarkPick;
}

void std_search_clear_property(CORVAModule &module)
{
    if (CORVAUIManager *ui = module.ui_mgr())
        ui->property_ctrl().SetProperty(nullptr);
}
} // namespace

class CSearchAttributeController : public CORVAController
{
public:
    explicit CSearchAttributeController(CStdModule &module) : CORVAController(module), m_module(&module) {}
    ~CSearchAttributeController() override = default;

    // Backspace (8) and Escape (27) end the controller with true as the first argument of
    // terminate, where a landmark click passes false. Other keys go on to the base class.
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        if (key == 8 || key == 27)
        {
            terminate(true, false);
            return true;
        }
        return CORVAController::OnKeyDown(key, repeat, flags);
    }

    // Landmarks are tested before KML features, so a landmark wins where both lie under the
    // pointer. False leaves the click unhandled, as happens outside the view or over empty ground.
    bool OnLButtonDown(unsigned, point2i point) override
    {
        if (!pt_in_view(point))
            return false;
        if (std_search_landmark_at(active_view3d(), point))
        {
            terminate(false, false);
            return true;
        }
        vector_shape_sink::ident_set idents;
        const intrusive_ptr<KML::Kml> kml = hittest_KmlObjs(point, idents);
        if (kml == nullptr)
            return false;
        KML::KMLFileHandler *handler = m_module->shape_manager.get();
        kml->show_balloon(m_module->active_view(), point, idents, handler);
        return true;
    }

    // Uses the same two hit tests as the click, so the finger shows where a click would act. It
    // stays out while the main window is not the active one.
    bool OnSetCursor(HWND, unsigned, unsigned) override
    {
        platform::ui::window_table *table = platform::ui::window_table::current();
        CWnd *main = AfxGetMainWnd();
        if (table == nullptr || main == nullptr || table->active_window() != main->m_hWnd)
            return false;
        const point2i cursor = get_cursor_pos();
        if (!pt_in_view(cursor))
            return false;
        vector_shape_sink::ident_set idents;
        if (std_search_landmark_at(active_view3d(), cursor) || hittest_KmlObjs(cursor, idents) != nullptr)
        {
            platform::ui::set_module_cursor(LoadFingerCursor());
            return true;
        }
        return false;
    }

    void OnUpdateEffect(point2i point) override
    {
        if (!pt_in_view(point))
            return;
        struct Handler : IORVAKmlTraverseHandler
        {
            bool visit(const intrusive_ptr<KML::Kml> &document) override
            {
                document->hide_balloon();
                // True keeps the traversal going, so the balloons of the later documents are
                // hidden too.
                return true;
            }
        } handler;
        if (CORVAUIManager *ui = m_module->ui_mgr())
            ui->traverse_kml(&handler);
        CallOnSetCursor();
    }

    // Converts the window point to a ground position and asks the documents in traversal order;
    // the first one hit is returned and idents is what its hit test filled in. Null means no view,
    // no UI manager, no ground under the point or no hit.
    intrusive_ptr<KML::Kml> hittest_KmlObjs(const point2i &point, vector_shape_sink::ident_set &idents) const
    {
        const intrusive_ptr<view3d> &view = active_view3d();
        CORVAUIManager *ui = m_module->ui_mgr();
        if (view == nullptr || ui == nullptr)
            return nullptr;
        const platform::POINT at{point.x, point.y};
        const int pane = view->pane_from_point(at);
        latlonalt ground;
        if (!view->window_to_latlonalt(at, &ground, pane))
            return nullptr;
        gls_hittest_info info;
        info.window_point = point;
        info.position = latlon(ground.latitude, ground.longitude);
        // The tolerance is worked out from the ground altitude and pane at this point, so it
        // follows the view instead of being a fixed angle.
        info.tolerance = 2 * view->ground_angle(4.0, ground.altitude, pane);
        info.pane = pane;
        struct Handler : IORVAKmlTraverseHandler
        {
            const gls_hittest_info *info;
            vector_shape_sink::ident_set *idents;
            intrusive_ptr<KML::Kml> result;
            bool visit(const intrusive_ptr<KML::Kml> &document) override
            {
                if (!document->hittest(*info, *idents))
                    return true;
                result = document;
                // False stops the traversal; going on could let a later document replace the
                // result.
                return false;
            }
        } handler;
        handler.info = &info;
        handler.idents = &idents;
        ui->traverse_kml(&handler);
        return handler.result;
    }

private:
    CStdModule *m_module;
};

class CSearchAttributeHandler : public CORVAHandler
{
public:
    explicit CSearchAttributeHandler(CStdModule &module) : CORVAHandler(module), m_std(module) {}

protected:
    void handler_main() override
    {
        handler::set_guidance(std_resource_mgr().getString(113u));
        for (;;)
        {
            CSearchAttributeController controller(m_std);
            if (!start(controller))
                break;
            // Clears the property control between two rounds; the call after the loop does the
            // same for the round that ended it.
            std_search_clear_property(m_std);
        }
        std_search_clear_property(m_std);
    }

private:
    CStdModule &m_std;
};

void CStdModule::OnSearchAttribute()
{
    CORVAHandlerMgr *handlers = handler_mgr();
    if (handlers == nullptr)
        return;
    // The handler's type tells whether the search is running, so the same command switches it off
    // again. Without an active handler the cast gives null and a new search starts.
    if (dynamic_cast<CSearchAttributeHandler *>(handlers->active_handler()) != nullptr)
        handlers->terminate_handler();
    else
        handlers->start(new CSearchAttributeHandler(*this));
}

void CStdModule::OnUpdateSearchAttribute(CCmdUI *ui)
{
    CORVAHandlerMgr *handlers = handler_mgr();
    ui->SetCheck(handlers != nullptr && dynamic_cast<CSearchAttributeHandler *>(handlers->active_handler()) != nullptr
                     ? 1
                     : 0);
    ui->Enable(handlers != nullptr && handlers->is_handler_terminatable());
}
