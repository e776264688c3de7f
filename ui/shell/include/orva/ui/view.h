// The map view host: the window that carries the desktop's one 3-D map view. It makes the
// renderer's view when it is constructed, binds it to its window when the window is created, owns
// the view's handler manager (through which the map tools run and which sees commands first), and
// hands size changes and keys to the modules. The renderer takes over the window's procedure
// after initialising, so the host paints nothing and has no mouse or timer handlers of its own.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/view3d.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/handler_mgr.h>

namespace ORVA
{
struct view_options;

// How the host makes its view: the renderer's create_glview unless another was set (tests set a
// recording view). Returns the previous factory; null restores the renderer's.
using glview_factory = intrusive_ptr<view3d> (*)(handler_manager &handlers);
glview_factory set_glview_factory(glview_factory factory) noexcept;

class CORVAView : public CORVAViewHost
{
public:
    // Makes the view (not yet bound to a window).
    CORVAView();
    // Releases the view, then the handler manager releases its own reference.
    ~CORVAView() override;
    CORVAView(const CORVAView &) = delete;
    CORVAView &operator=(const CORVAView &) = delete;

    view3d *view() const noexcept override { return m_view.get(); }
    const intrusive_ptr<view3d> &view_ptr() const noexcept { return m_view; }
    CORVAHandlerMgr *handler_mgr() noexcept override { return &m_handler_mgr; }
    CORVAView *as_view() noexcept override { return this; }
    void set_live_rendering(bool on) override;

    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    // The running tool's handler first, then the window's own routing.
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;

    // A non-modal popup at a point of the view's client area; it takes the menu's handle over and
    // destroys it when it closes. False for an empty menu or when no popup came up.
    bool ShowPopupMenu(CMenu &menu, const CPoint &point, int right_align);
    // A modal popup at a point of the view's client area; the chosen command id, 0 for none. The
    // caller keeps the menu.
    unsigned TrackPopupMenu(CMenu &menu, const CPoint &point, int right_align);

    // The option record that the host writes after a successful initialisation: the standard panel
    // set, with the last four fields of the given record kept.
    static view_options standard_options(const view_options &current) noexcept;

protected:
    int OnCreate(CREATESTRUCTW *cs);
    void OnSize(unsigned type, int cx, int cy);
    void OnEnterMenuLoop(bool popup);
    void OnExitMenuLoop(bool popup);
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    void OnSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnSysKeyUp(unsigned key, unsigned repeat, unsigned flags);
    DECLARE_MESSAGE_MAP()

private:
    void init();

    CORVAHandlerMgr m_handler_mgr;
    intrusive_ptr<view3d> m_view;
};
} // namespace ORVA
