// The handler manager, handlers, controllers and hooks of the map tools on the 3-D view. The view
// is reached only through its interface: guide texts 0 (guidance) and 1 (information), the mouse
// capture of the active pane and the active pane's rectangle.
#include <orva/ui/handler_mgr.h>

#include <orva/scene/view3d.h>
#include <orva/syslog.h>
#include <orva/ui/module.h>
#include <orva/ui/view_resources.h>

#include <platform/win32_codes.h>

#include <string>

namespace ORVA
{
namespace
{
// The pane selector the view reads as its active pane.
constexpr int kActivePane = -2;
constexpr unsigned kGuidancePanel = 0;
constexpr unsigned kInformationPanel = 1;

// Returns a reference, so a lookup changes no reference count. A null module yields a shared empty
// pointer, static so that the reference stays valid; the capture and pane functions below test for
// it.
const intrusive_ptr<view3d> &module_view(const CORVAModule *module) noexcept
{
    static const intrusive_ptr<view3d> none;
    return module != nullptr ? module->active_view3d() : none;
}

// The capture operations of a controller and its hooks, on the controller's one flag.
bool take_capture(const intrusive_ptr<view3d> &view, bool &captured)
{
    captured = view && view->begin_capture();
    return captured;
}

bool let_go_capture(const intrusive_ptr<view3d> &view, bool &captured)
{
    if (!captured)
        return false;
    // Cleared before the view is asked: whatever end_capture answers, a second call returns false
    // above and leaves the view alone.
    captured = false;
    return view && view->end_capture();
}

// Both sides must agree: the flag tells whether this controller took the capture, the view whether
// it still has it.
bool holds_capture(const intrusive_ptr<view3d> &view, bool captured)
{
    return captured && view && view->has_capture();
}

bool active_pane_rect(const intrusive_ptr<view3d> &view, rect2i &rect)
{
    platform::RECT r{0, 0, 0, 0};
    if (!view || !view->get_pane_rect(&r, kActivePane))
        return false;
    rect = rect2i{r.left, r.top, r.right, r.bottom};
    return true;
}

// The right and bottom edges are outside: in a pane from 0 to 100, x = 99 counts as inside and x =
// 100 does not. Without a view or a pane rectangle no point is inside.
bool point_in_pane(const intrusive_ptr<view3d> &view, const point2i &p)
{
    rect2i r{};
    return active_pane_rect(view, r) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void show_panel(view3d &view, unsigned panel, const CStringW &text)
{
    view.set_guide_text_n(static_cast<int>(panel), text.GetString(), static_cast<unsigned>(text.GetLength()));
}
} // namespace

namespace detail
{
// Has three outcomes: an empty string when neither lookup finds the id, the raw text when it is
// not a valid format, and otherwise the formatted text. Unmatched conversions are logged, but the
// text is still returned.
CStringW format_resource_text(unsigned id, const platform::format_arg *args, std::size_t count)
{
    // The tools' guidance and messages are the view library's texts, in the user's language; an
    // id the library's table does not hold is looked up among the program's and the kernel's.
    CStringW format = view_resource_mgr().getString(id);
    if (format.IsEmpty() && !format.LoadString(id))
        return CStringW();
    std::wstring text;
    std::size_t unmatched = 0;
    if (!platform::format_string_counted(text, format.GetString(), args, count, &unmatched))
    {
        ORVASysLog(syslog_warning, L"string resource %u: the text \"%s\" is not a valid format\n", id,
                   format.GetString());
        return format;
    }
    if (unmatched != 0)
        ORVASysLog(syslog_warning,
                   L"string resource %u: %u conversion(s) of \"%s\" had no matching argument\n", id,
                   static_cast<unsigned>(unmatched), format.GetString());
    return CStringW(text.c_str(), static_cast<int>(text.size()));
}
} // namespace detail

// ---- CORVAHandlerMgr ----

CORVAHandlerMgr::CORVAHandlerMgr() = default;

CORVAHandlerMgr::~CORVAHandlerMgr()
{
    m_view = nullptr;
}

void CORVAHandlerMgr::initialize(HWND view_window, const intrusive_ptr<view3d> &view)
{
    handler_manager::initialize(view_window);
    m_view = view;
}

// The active tool gets the command first. The cast gives null when no tool is active or the tool
// is not a CORVAHandler; the command then goes to the manager's own handling, as it does when the
// tool declines it.
bool CORVAHandlerMgr::OnCmdMsg(unsigned nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (auto *tool = dynamic_cast<CORVAHandler *>(active_handler()))
        if (tool->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return true;
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Builds one panel text from two sources, tool first. A tool text "A" and a step text "B" appear
// as two lines, A above B; one alone is shown without a line break, and with neither the panel is
// hidden so that no old guidance stays up.
void CORVAHandlerMgr::update_guidance()
{
    if (!m_view)
        return;
    const handler *tool = active_handler();
    const controller *step = active_controller();
    const CStringW first = tool != nullptr ? tool->guidance_text() : CStringW();
    const CStringW second = step != nullptr ? step->guidance_text() : CStringW();
    if (!first.IsEmpty() && !second.IsEmpty())
    {
        CStringW both = first;
        // The step's text goes in as an argument, not as the format, so a percent sign in it is
        // shown as it is.
        both.AppendFormat(L"\n%s", second.GetString());
        show_panel(*m_view, kGuidancePanel, both);
    }
    else if (!first.IsEmpty())
        show_panel(*m_view, kGuidancePanel, first);
    else if (!second.IsEmpty())
        show_panel(*m_view, kGuidancePanel, second);
    else
        m_view->hide_guide_text(kGuidancePanel);
}

// The base class is told first and in any case; a null view only leaves out the panel on screen.
void CORVAHandlerMgr::show_information(const controller *source, const CStringW &text)
{
    handler_manager::show_information(source, text);
    if (m_view)
        show_panel(*m_view, kInformationPanel, text);
}

void CORVAHandlerMgr::show_information(const handler *source, const CStringW &text)
{
    handler_manager::show_information(source, text);
    if (m_view)
        show_panel(*m_view, kInformationPanel, text);
}

void CORVAHandlerMgr::hide_information()
{
    handler_manager::hide_information();
    if (m_view)
        m_view->hide_guide_text(kInformationPanel);
}

// ---- CORVAHandler ----

CORVAHandler::CORVAHandler(CORVAModule &module) : m_module(&module) {}

CORVAHandler::CORVAHandler(CORVAModule *module) : m_module(module) {}

const intrusive_ptr<view3d> &CORVAHandler::active_view3d() const noexcept
{
    return module_view(m_module);
}

// ---- CORVAController ----

CORVAController::CORVAController(CORVAModule &module) : m_module(&module), m_captured(false) {}

CORVAController::CORVAController(const CORVAController &other)
    : controller(other), m_module(other.m_module), m_captured(other.m_captured)
{
}

CORVAController &CORVAController::operator=(const CORVAController &other)
{
    controller::operator=(other);
    m_module = other.m_module;
    m_captured = other.m_captured;
    return *this;
}

const intrusive_ptr<view3d> &CORVAController::active_view3d() const noexcept
{
    return module_view(m_module);
}

// Asks the base class whether the controller may be cancelled, with the mouse capture let go
// during the question. It is const yet changes m_captured for a while, so that member has to be
// mutable.
bool CORVAController::query_cancel_controller() const
{
    if (!m_captured)
        return controller::query_cancel_controller();
    // The handler may ask the user (a message box) while the tool holds the mouse; the capture is
    // taken again only when it was really let go.
    const intrusive_ptr<view3d> view = active_view3d();
    // The local copy of the view pointer makes release and retake go to the same view, even if the
    // module's active view changes during the question. When end_capture fails, released is false
    // and the capture is not taken again.
    const bool released = let_go_capture(view, m_captured);
    const bool answer = controller::query_cancel_controller();
    if (released)
        take_capture(view, m_captured);
    return answer;
}

void CORVAController::OnStart()
{
    m_captured = false;
}

void CORVAController::OnTerminate()
{
    if (m_captured)
        let_go_capture(active_view3d(), m_captured);
    m_captured = false;
}

bool CORVAController::set_capture()
{
    return take_capture(active_view3d(), m_captured);
}

bool CORVAController::release_capture()
{
    return let_go_capture(active_view3d(), m_captured);
}

bool CORVAController::has_capture() const
{
    return holds_capture(active_view3d(), m_captured);
}

bool CORVAController::get_view_rect(rect2i &rect) const
{
    return active_pane_rect(active_view3d(), rect);
}

bool CORVAController::pt_in_view(const point2i &point) const
{
    return point_in_pane(active_view3d(), point);
}

// Returns false and leaves the point alone when there is no pane rectangle or it has no area. The
// right and bottom edges are allowed here, unlike in pt_in_view: in a pane from 0 to 100, x = 130
// becomes 100 and x = -5 becomes 0.
bool CORVAController::clamp_to_view(point2i &point) const
{
    rect2i r{};
    if (!get_view_rect(r) || r.right <= r.left || r.bottom <= r.top)
        return false;
    point.x = point.x < r.left ? r.left : point.x > r.right ? r.right : point.x;
    point.y = point.y < r.top ? r.top : point.y > r.bottom ? r.bottom : point.y;
    return true;
}

// Sends the window the message it would get from a mouse move over its client area, so the cursor
// is chosen anew at once instead of at the next real movement. SendMessageW returns after the
// window has handled it.
void CORVAController::CallOnSetCursor()
{
    const HWND window = hwnd();
    SendMessageW(window, platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 platform::MAKELPARAM(static_cast<uint16_t>(platform::HTCLIENT),
                                      static_cast<uint16_t>(platform::WM_MOUSEMOVE)));
}

// ---- CORVAControllerHook ----

CORVAControllerHook::CORVAControllerHook(CORVAModule &module, CORVAController *controller, bool enabled)
    : controller_hook(controller, enabled), m_module(&module)
{
}

CORVAControllerHook::CORVAControllerHook(const CORVAControllerHook &other)
    : controller_hook(other), m_module(other.m_module)
{
}

CORVAControllerHook &CORVAControllerHook::operator=(const CORVAControllerHook &other)
{
    controller_hook::operator=(other);
    m_module = other.m_module;
    return *this;
}

const intrusive_ptr<view3d> &CORVAControllerHook::active_view3d() const noexcept
{
    return module_view(m_module);
}

// The hook works on its controller's flag. What the hook captures, the controller can release, in
// OnTerminate too, and the reverse.
bool CORVAControllerHook::set_capture()
{
    return take_capture(active_view3d(), ctrlr().m_captured);
}

bool CORVAControllerHook::release_capture()
{
    return let_go_capture(active_view3d(), ctrlr().m_captured);
}

bool CORVAControllerHook::has_capture() const
{
    return holds_capture(active_view3d(), ctrlr().m_captured);
}

bool CORVAControllerHook::get_view_rect(rect2i &rect) const
{
    return active_pane_rect(active_view3d(), rect);
}

bool CORVAControllerHook::pt_in_view(const point2i &point) const
{
    return point_in_pane(active_view3d(), point);
}
} // namespace ORVA
