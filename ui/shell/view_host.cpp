// The map view host: makes the view, binds it to the window, writes the panel colours and the
// standard options, and passes keys and sizes to the modules.
#include <orva/ui/view.h>

#include <orva/frame.h>
#include <orva/nv_profile.h>
#include <orva/pathname.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/app.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/menus.h>

#include <orva/ui/shell_draw.h>

namespace ORVA
{
namespace
{
constexpr unsigned kInitViewFailed = 12;
constexpr unsigned kPreloadSurfacesFailed = 13;
// The option bit the renderer decides on frame-buffer objects from.
constexpr uint32_t kFrameBufferBit = 0x8;
constexpr wchar_t kViewHostClass[] = L"ORVAViewHost";

glview_factory &view_host_factory_slot() noexcept
{
    static glview_factory factory = nullptr;
    return factory;
}

// The renderer's stage texts go to the application's notify handler.
class view_host_progress : public view3d_progress
{
public:
    explicit view_host_progress(world_notify_handler *handler) : m_handler(handler) {}
    void progress(const wchar_t *title, const wchar_t *detail, int /*value*/) override
    {
        if (m_handler != nullptr)
            m_handler->notify(title, detail, false);
    }

private:
    world_notify_handler *m_handler;
};

// The modules' manager and the settings are the application's; a frame hosted without the
// desktop's application (tests, other hosts) has its own manager and environment.
CORVAModuleMgr *view_host_module_mgr(const CWnd &host) noexcept
{
    if (CORVAApp *app = ORVAGetApp())
        return &app->module_mgr();
    if (auto *frame = dynamic_cast<CORVAFrameWnd *>(host.GetParent()))
        return &frame->module_mgr();
    return nullptr;
}

const xml::CConfiguration *view_host_settings(const CWnd &host) noexcept
{
    if (CORVAApp *app = ORVAGetApp())
        return &app->DefaultConfig();
    if (auto *frame = dynamic_cast<CORVAFrameWnd *>(host.GetParent()))
        return frame->environment().default_config;
    return nullptr;
}

float view_host_unit(unsigned char value) noexcept
{
    return static_cast<float>(value / 255.0);
}
} // namespace

glview_factory set_glview_factory(glview_factory factory) noexcept
{
    glview_factory previous = view_host_factory_slot();
    view_host_factory_slot() = factory;
    return previous;
}

BEGIN_MESSAGE_MAP(CORVAView, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ENTERMENULOOP()
ON_WM_EXITMENULOOP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

CORVAView::CORVAView()
{
    // The driver profile only matters where a driver reads one; the kernel answers and logs.
    const pathname program(static_cast<platform::HMODULE>(nullptr));
    NvCreateProfile(L"Rivora", program.filename().c_str(), nullptr);
    glview_factory factory = view_host_factory_slot();
    m_view = factory != nullptr ? factory(m_handler_mgr) : create_glview(m_handler_mgr);
}

CORVAView::~CORVAView()
{
    // The renderer owns the window's end; the host only gives up its references, its own first.
    m_view = nullptr;
}

bool CORVAView::PreCreateWindow(CREATESTRUCTW &cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return false;
    cs.dwExStyle |= platform::WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<int32_t>(platform::WS_BORDER);
    const unsigned class_style = platform::CS_DBLCLKS | platform::CS_HREDRAW | platform::CS_VREDRAW;
    const auto background = reinterpret_cast<platform::ui::HBRUSH>(static_cast<intptr_t>(platform::COLOR_WINDOW + 1));
    if (!shell_draw::ensure_window_class(kViewHostClass, class_style, background))
        return false;
    cs.lpszClass = kViewHostClass;
    return true;
}

int CORVAView::OnCreate(CREATESTRUCTW *cs)
{
    if (CWnd::OnCreate(cs) == -1 || !m_view)
        return -1;
    m_handler_mgr.initialize(m_hWnd, m_view);

    view3d_colors colors;
    const CORVAConfig &config = uiConfig();
    const color_4<unsigned char> &panel = config.panel_color();
    const color_4<unsigned char> &text = config.panel_text_color();
    const float panel_rgba[4] = {view_host_unit(panel.r), view_host_unit(panel.g), view_host_unit(panel.b),
                                 view_host_unit(panel.a)};
    const float text_rgba[4] = {view_host_unit(text.r), view_host_unit(text.g), view_host_unit(text.b),
                                view_host_unit(text.a)};
    for (int i = 0; i < 4; ++i)
    {
        colors.colors[1][i] = panel_rgba[i];
        colors.colors[2][i] = text_rgba[i];
    }

    // The frame-buffer choice: a missing entry means none. The second flag word carries the
    // choice as its bit 3; the renderer decides from bit 3 of the first word, so it is set there
    // too (and the standard options set it again after a successful start).
    view_options options;
    if (const view_options *current = m_view->get_view_options())
        options = *current;
    CORVAApp *app = ORVAGetApp();
    const xml::CConfiguration *settings = view_host_settings(*this);
    const bool no_frame_buffer =
        settings == nullptr || settings->getBool(L"settings", L"noGLFrameBuffer", true);
    options.flags2 = 0;
    if (!no_frame_buffer)
    {
        options.flags2 |= kFrameBufferBit;
        options.flags |= kFrameBufferBit;
    }
    else
        options.flags &= ~kFrameBufferBit;
    m_view->set_view_options(options);

    intrusive_ptr<dataset_manager_interface> datasets = app != nullptr ? app->dataset_mgr() : nullptr;
    intrusive_ptr<layer_manager_impl> layers = app != nullptr ? app->layer_mgr() : nullptr;
    world_notify_handler *notify = app != nullptr ? app->notify_handler() : nullptr;
    view_host_progress progress(notify);
    bool preload_failed = false;
    if (m_view->initialize(m_hWnd, datasets, layers, colors, notify != nullptr ? &progress : nullptr,
                           &preload_failed))
    {
        init();
        return 0;
    }
    const unsigned message = preload_failed ? kPreloadSurfacesFailed : kInitViewFailed;
    ORVAMessageBox(view_resource_mgr().getString(message).GetString(), platform::MB_ICONERROR);
    return -1;
}

view_options CORVAView::standard_options(const view_options &current) noexcept
{
    view_options options; // the renderer's defaults
    options.flags = 0x0030C37A;
    options.light_mode = 0;
    options.compass_style = 0;
    options.building_level_a = 12;
    options.building_level_b = 13;
    options.min_building_height = 15; // with the two layer bytes: 0x0101000F
    options.cloud_layer_1 = 1;
    options.cloud_layer_2 = 1;
    options.cloud_parameter = 500;
    options.wall_color[0] = 23;
    options.wall_color[1] = 10;
    options.wall_color[2] = 0;
    options.flags2 = 0x00000040;
    options.cutaway_distance = 10000.0;
    options.second_distance = 500.0;
    options.wall_alpha_factor = 0.8f;
    options.wall_alpha_enabled = 1;
    // The last four fields stay as the view has them.
    for (int i = 0; i < 4; ++i)
        options.center_mark_color[i] = current.center_mark_color[i];
    options.light_angle_1 = current.light_angle_1;
    options.light_angle_2 = current.light_angle_2;
    options.link_mode = current.link_mode;
    options.drag_switches = current.drag_switches;
    return options;
}

void CORVAView::init()
{
    view_options current;
    if (const view_options *read = m_view->get_view_options())
        current = *read;
    m_view->set_view_options(standard_options(current));
}

bool CORVAView::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    if (m_handler_mgr.OnCmdMsg(id, code, extra, info))
        return true;
    return CWnd::OnCmdMsg(id, code, extra, info);
}

void CORVAView::set_live_rendering(bool on)
{
    if (m_view)
        m_view->set_live_rendering(on);
}

void CORVAView::OnSize(unsigned type, int cx, int cy)
{
    Default();
    if (CORVAModuleMgr *mgr = view_host_module_mgr(*this))
        mgr->OnViewSize(type, cx, cy);
}

void CORVAView::OnEnterMenuLoop(bool /*popup*/)
{
    set_live_rendering(false);
    Default();
}

void CORVAView::OnExitMenuLoop(bool /*popup*/)
{
    Default();
    set_live_rendering(true);
}

void CORVAView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    Default();
    if (CORVAModuleMgr *mgr = view_host_module_mgr(*this))
        mgr->OnKeyDown(key, repeat, flags);
}

void CORVAView::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    Default();
    if (CORVAModuleMgr *mgr = view_host_module_mgr(*this))
        mgr->OnKeyUp(key, repeat, flags);
}

void CORVAView::OnSysKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    // A module that claims an Alt combination keeps it from opening the menu bar.
    CORVAModuleMgr *mgr = view_host_module_mgr(*this);
    if (mgr == nullptr || !mgr->OnSysKeyDown(key, repeat, flags))
        Default();
}

void CORVAView::OnSysKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    CORVAModuleMgr *mgr = view_host_module_mgr(*this);
    if (mgr == nullptr || !mgr->OnSysKeyUp(key, repeat, flags))
        Default();
}

bool CORVAView::ShowPopupMenu(CMenu &menu, const CPoint &point, int right_align)
{
    if (menu.GetSafeHmenu() == nullptr)
        return false;
    CPoint screen = point;
    ClientToScreen(&screen);
    // The popup owns the handle from here and destroys it when it closes; its choice comes back
    // to the view as WM_COMMAND, so it reaches the running tool first.
    const platform::HMENU handle = menu.Detach();
    const unsigned flags = right_align != 0 ? platform::TPM_RIGHTALIGN : platform::TPM_LEFTALIGN;
    platform::ui::TrackPopupMenu(handle, flags, screen.x, screen.y, m_hWnd);
    platform::ui::DestroyMenu(handle);
    return true;
}

unsigned CORVAView::TrackPopupMenu(CMenu &menu, const CPoint &point, int right_align)
{
    if (menu.GetSafeHmenu() == nullptr)
        return 0;
    CPoint screen = point;
    ClientToScreen(&screen);
    const unsigned flags =
        platform::TPM_RETURNCMD | (right_align != 0 ? platform::TPM_RIGHTALIGN : platform::TPM_LEFTALIGN);
    const int chosen = platform::ui::TrackPopupMenu(menu.GetSafeHmenu(), flags, screen.x, screen.y, m_hWnd);
    return chosen > 0 ? static_cast<unsigned>(chosen) : 0u;
}
} // namespace ORVA
