// The interactive tool bases. Code that starts, ends or switches to a handler compares the current
// fiber with the manager's main fiber, since only the user-interface fiber may do so.
//
// A controller that ends resumes its handler from inside its own message routing; the handler may
// then finish and be deleted, and with it the fiber stack that held the controller. So nothing
// below touches a controller or a handler after the switch that resumes it.
#include <orva/geodata/handler.h>

#include <platform/fiber.h>

namespace ORVA
{
namespace
{
constexpr std::size_t kHandlerStackSize = 0x40000;

point2i client_cursor(HWND window)
{
    point2i p{0, 0};
    if (!GetCursorPos(p))
        return point2i{0, 0};
    ScreenToClient(window, p);
    return p;
}

point2i lparam_point(LPARAM lparam)
{
    return point2i{static_cast<int16_t>(platform::LOWORD(static_cast<uintptr_t>(lparam))),
                   static_cast<int16_t>(platform::HIWORD(static_cast<uintptr_t>(lparam)))};
}
} // namespace

// ---- winmsg_handler ----

LRESULT winmsg_handler::wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled)
{
    using namespace platform;
    const auto lp = static_cast<uintptr_t>(lparam);
    const unsigned low = LOWORD(lp);
    const unsigned high = HIWORD(lp);
    bool done = false;
    switch (message)
    {
    case WM_CANCELMODE:
        done = OnCancelMode();
        break;
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wparam), low, high))
        {
            handled = true;
            return 1;
        }
        return 0;
    case WM_KEYDOWN:
        done = OnKeyDown(static_cast<unsigned>(wparam), low, high);
        break;
    case WM_KEYUP:
        done = OnKeyUp(static_cast<unsigned>(wparam), low, high);
        break;
    case WM_CHAR:
        done = OnChar(static_cast<unsigned>(wparam), low, high);
        break;
    case WM_TIMER:
        done = OnTimer(wparam);
        break;
    case WM_MOUSEMOVE:
        done = OnMouseMove(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_LBUTTONDOWN:
        done = OnLButtonDown(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_LBUTTONUP:
        done = OnLButtonUp(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_LBUTTONDBLCLK:
        done = OnLButtonDblClk(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_RBUTTONDOWN:
        done = OnRButtonDown(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_RBUTTONUP:
        done = OnRButtonUp(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_RBUTTONDBLCLK:
        done = OnRButtonDblClk(static_cast<unsigned>(wparam), lparam_point(lparam));
        break;
    case WM_MOUSEWHEEL:
        done = OnMouseWheel(LOWORD(wparam), static_cast<short>(HIWORD(wparam)), lparam_point(lparam));
        break;
    default:
        return 0;
    }
    if (done)
        handled = true;
    return 0;
}

winmsg_handler::~winmsg_handler() = default;
bool winmsg_handler::OnTimer(UINT_PTR)
{
    return false;
}
bool winmsg_handler::OnKeyDown(unsigned, unsigned, unsigned)
{
    return false;
}
bool winmsg_handler::OnKeyUp(unsigned, unsigned, unsigned)
{
    return false;
}
bool winmsg_handler::OnChar(unsigned, unsigned, unsigned)
{
    return false;
}
bool winmsg_handler::OnLButtonDown(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnLButtonUp(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnLButtonDblClk(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnRButtonDown(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnRButtonUp(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnRButtonDblClk(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnMouseMove(unsigned, point2i)
{
    return false;
}
bool winmsg_handler::OnMouseWheel(unsigned, short, point2i)
{
    return false;
}
bool winmsg_handler::OnCancelMode()
{
    return false;
}
bool winmsg_handler::OnSetCursor(HWND, unsigned, unsigned)
{
    return false;
}
void winmsg_handler::OnUpdateEffect(point2i) {}

// ---- controller_hook ----

controller_hook::controller_hook(controller *owner, bool enabled)
    : m_controller(owner), m_next(nullptr), m_enabled(enabled)
{
    if (owner)
        owner->add_hook(this);
}

controller_hook::controller_hook(const controller_hook &other)
    : winmsg_handler(other), m_controller(other.m_controller), m_next(other.m_next), m_enabled(other.m_enabled)
{
}

controller_hook &controller_hook::operator=(const controller_hook &other)
{
    m_controller = other.m_controller;
    m_next = other.m_next;
    m_enabled = other.m_enabled;
    return *this;
}

void controller_hook::enable(bool enabled)
{
    m_enabled = enabled;
}

handler_manager *controller_hook::handler_mgr() const noexcept
{
    return m_controller ? m_controller->handler_mgr() : nullptr;
}

HWND controller_hook::hwnd() const noexcept
{
    return m_controller ? m_controller->hwnd() : nullptr;
}

point2i controller_hook::get_cursor_pos() const
{
    return m_controller ? m_controller->get_cursor_pos() : point2i{0, 0};
}

bool controller_hook::set_timer(UINT_PTR id, unsigned milliseconds)
{
    return m_controller ? m_controller->set_timer(id, milliseconds) : false;
}

bool controller_hook::kill_timer(UINT_PTR id)
{
    return m_controller ? m_controller->kill_timer(id) : false;
}

// ---- controller ----

controller::controller()
    : m_manager(nullptr), m_hooks(nullptr), m_canceled(false), m_interrupted(false), m_terminated(false)
{
}

controller::controller(const controller &other)
    : winmsg_handler(other), m_manager(other.m_manager), m_hooks(other.m_hooks), m_guidance(other.m_guidance),
      m_information(other.m_information), m_canceled(other.m_canceled), m_interrupted(other.m_interrupted),
      m_terminated(other.m_terminated)
{
}

controller &controller::operator=(const controller &other)
{
    m_manager = other.m_manager;
    m_hooks = other.m_hooks;
    m_guidance = other.m_guidance;
    m_information = other.m_information;
    m_canceled = other.m_canceled;
    m_interrupted = other.m_interrupted;
    m_terminated = other.m_terminated;
    return *this;
}

LRESULT controller::wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled)
{
    if (message == g_msgTerminateController)
    {
        handled = true;
        m_interrupted = true;
        terminate(true, true);
        return 1;
    }
    if (message == g_msgPostStartController)
    {
        handled = true;
        SetFocus(hwnd());
        OnPostStart();
        return 1;
    }
    for (controller_hook *hook = m_hooks; hook; hook = hook->next())
    {
        if (!hook->is_enable())
            continue;
        bool hook_handled = false;
        const LRESULT result = hook->wndproc(message, wparam, lparam, hook_handled);
        if (hook_handled)
        {
            handled = true;
            return result;
        }
    }
    return winmsg_handler::wndproc(message, wparam, lparam, handled);
}

bool controller::OnKeyDown(unsigned key, unsigned, unsigned)
{
    if (key != 'Y' && key != 'Z')
        return false;
    if (GetKeyState(platform::VK_CONTROL) >= 0)
        return false;
    if (key == 'Y')
        return OnRedo();
    return GetKeyState(platform::VK_SHIFT) < 0 ? OnRedo() : OnUndo();
}

bool controller::terminate(bool cancel, bool force)
{
    if (m_terminated)
        return true;
    if (cancel && !force && !query_cancel_controller())
        return false;
    m_terminated = true;
    m_canceled = cancel;
    OnTerminate();
    handler_manager *manager = m_manager;
    if (manager && manager->active_controller() && manager->on_main_fiber())
        manager->switch_to_handler();
    return true;
}

void controller::update_effect()
{
    const point2i cursor = get_cursor_pos();
    for (controller_hook *hook = m_hooks; hook; hook = hook->next())
        if (hook->is_enable())
            hook->OnUpdateEffect(cursor);
    OnUpdateEffect(cursor);
}

bool controller::OnUndo()
{
    return false;
}
bool controller::OnRedo()
{
    return false;
}
bool controller::CanUndo() const
{
    return false;
}
bool controller::CanRedo() const
{
    return false;
}

bool controller::query_cancel_controller() const
{
    if (!m_manager || !m_manager->active_handler())
        return true;
    return m_manager->active_handler()->query_cancel_controller();
}

void controller::OnStart() {}
void controller::OnPostStart() {}
void controller::OnTerminate() {}

void controller::start(handler_manager *manager)
{
    m_manager = manager;
    m_canceled = false;
    m_interrupted = false;
    OnStart();
    PostMessageW(manager->hwnd(), g_msgPostStartController, 0, 0);
}

void controller::add_hook(controller_hook *hook) noexcept
{
    if (!hook)
        return;
    hook->chain(m_hooks);
    m_hooks = hook;
}

HWND controller::hwnd() const noexcept
{
    return m_manager ? m_manager->hwnd() : nullptr;
}

void controller::set_guidance(const CStringW &text)
{
    m_guidance = text;
    if (m_manager)
        m_manager->update_guidance();
}

void controller::clear_guidance()
{
    m_guidance.Empty();
    if (m_manager)
        m_manager->update_guidance();
}

void controller::show_information(const CStringW &text)
{
    m_information = text;
    if (m_manager)
        m_manager->show_information(this, text);
}

void controller::hide_information()
{
    m_information.Empty();
    if (m_manager)
        m_manager->hide_information();
}

void controller::set_information_timeout(unsigned milliseconds)
{
    if (m_manager)
        m_manager->set_information_timeout(milliseconds);
}

bool controller::set_timer(UINT_PTR id, unsigned milliseconds)
{
    const HWND window = hwnd();
    return window && SetTimer(window, id, milliseconds) != 0;
}

bool controller::kill_timer(UINT_PTR id)
{
    const HWND window = hwnd();
    return window && KillTimer(window, id);
}

point2i controller::get_cursor_pos() const
{
    return client_cursor(hwnd());
}

// ---- handler ----

handler::handler()
    : m_fiber(nullptr), m_return_fiber(nullptr), m_manager(nullptr), m_terminated(true)
{
}

handler::handler(const handler &other)
    : m_fiber(other.m_fiber), m_return_fiber(other.m_return_fiber), m_manager(other.m_manager),
      m_guidance(other.m_guidance), m_information(other.m_information), m_terminated(other.m_terminated)
{
}

handler &handler::operator=(const handler &other)
{
    m_fiber = other.m_fiber;
    m_return_fiber = other.m_return_fiber;
    m_manager = other.m_manager;
    m_guidance = other.m_guidance;
    m_information = other.m_information;
    m_terminated = other.m_terminated;
    return *this;
}

bool handler::terminate()
{
    return false;
}

bool handler::can_terminate(bool) const
{
    return true;
}

bool handler::query_cancel_controller() const
{
    return true;
}

handler::~handler()
{
    if (m_fiber)
        platform::delete_fiber(m_fiber);
}

bool handler::start(controller &step)
{
    if (!m_manager)
        return false;
    return m_manager->start(step);
}

void handler::handler_entry(void *parameter)
{
    auto *self = static_cast<handler *>(parameter);
    try
    {
        self->handler_main();
    }
    catch (...)
    {
        // A tool that fails or is interrupted simply ends.
    }
    self->m_terminated = true;
    platform::switch_to_fiber(self->m_return_fiber);
}

bool handler::initialize(handler_manager *manager, platform::fiber *return_fiber)
{
    m_manager = manager;
    m_return_fiber = return_fiber;
    m_terminated = false;
    m_fiber = platform::create_fiber(kHandlerStackSize, &handler::handler_entry, this);
    return m_fiber != nullptr;
}

HWND handler::hwnd() const noexcept
{
    return m_manager ? m_manager->hwnd() : nullptr;
}

void handler::set_guidance(const CStringW &text)
{
    m_guidance = text;
    if (m_manager)
        m_manager->update_guidance();
}

void handler::clear_guidance()
{
    m_guidance.Empty();
    if (m_manager)
        m_manager->update_guidance();
}

void handler::show_information(const CStringW &text)
{
    m_information = text;
    if (m_manager)
        m_manager->show_information(this, text);
}

void handler::hide_information()
{
    m_information.Empty();
    if (m_manager)
        m_manager->hide_information();
}

void handler::set_information_timeout(unsigned milliseconds)
{
    if (m_manager)
        m_manager->set_information_timeout(milliseconds);
}

// ---- handler_manager ----

handler_manager::handler_manager()
    : m_window(nullptr), m_main_fiber(platform::convert_thread_to_fiber(nullptr)), m_active_handler(nullptr),
      m_active_controller(nullptr), m_terminating(false), m_information_by_handler(false),
      m_information_timer(false)
{
}

handler_manager::handler_manager(const handler_manager &other) = default;
handler_manager &handler_manager::operator=(const handler_manager &other) = default;
handler_manager::~handler_manager() = default;

LRESULT handler_manager::wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled)
{
    if (message == platform::WM_TIMER && wparam == kInformationTimerId)
    {
        handled = true;
        if (m_information_timer)
            hide_information();
        return 0;
    }
    if (m_active_controller)
        return m_active_controller->wndproc(message, wparam, lparam, handled);
    return 0;
}

void handler_manager::update_effect()
{
    if (m_active_controller)
        m_active_controller->update_effect();
}

void handler_manager::update_guidance() {}

void handler_manager::show_information(const controller *, const CStringW &)
{
    m_information_by_handler = false;
    stop_info_timer();
}

void handler_manager::show_information(const handler *, const CStringW &)
{
    m_information_by_handler = true;
    stop_info_timer();
}

void handler_manager::hide_information()
{
    stop_info_timer();
}

bool handler_manager::on_main_fiber() const noexcept
{
    return m_main_fiber && platform::current_fiber() == m_main_fiber;
}

bool handler_manager::start(handler *tool)
{
    if (!tool)
        return false;
    if (!on_main_fiber() || !terminate_handler() || !tool->initialize(this, m_main_fiber))
    {
        delete tool;
        return false;
    }
    m_active_handler = tool;
    update_guidance();
    switch_to_handler();
    return true;
}

void handler_manager::switch_to_handler()
{
    handler *tool = m_active_handler;
    if (!tool)
        return;
    platform::switch_to_fiber(tool->fiber());
    if (!tool->is_terminated())
        return;
    delete tool;
    m_active_handler = nullptr;
    update_guidance();
    if (m_information_by_handler && !m_information_timer)
        hide_information();
    update_cursor();
}

bool handler_manager::start(controller &step)
{
    if (m_terminating)
        throw handler_exception();
    if (on_main_fiber())
        return false;
    m_active_controller = &step;
    update_guidance();
    step.start(this);
    platform::switch_to_fiber(m_main_fiber);
    m_active_controller = nullptr;
    update_guidance();
    if (!m_information_by_handler && !m_information_timer)
        hide_information();
    if (step.is_interrupted())
        throw handler_exception();
    return !step.is_canceled();
}

void handler_manager::terminate()
{
    m_terminating = true;
    if (m_active_handler && on_main_fiber() && m_active_controller)
        SendMessageW(m_window, g_msgTerminateController, 0, 0);
}

bool handler_manager::terminate_handler()
{
    if (!m_active_handler)
        return true;
    if (!m_active_handler->can_terminate(true))
        return false;
    return kill_active_handler();
}

bool handler_manager::kill_active_handler()
{
    if (!m_active_handler || m_active_handler->is_terminated())
        return true;
    if (!on_main_fiber() || !m_active_controller)
        return false;
    SendMessageW(m_window, g_msgTerminateController, 0, 0);
    return m_active_handler == nullptr;
}

bool handler_manager::is_handler_terminatable() const
{
    return !m_active_handler || m_active_handler->can_terminate(false);
}

void handler_manager::terminate_controller()
{
    if (m_active_controller && on_main_fiber())
        switch_to_handler();
}

void handler_manager::set_information_timeout(unsigned milliseconds)
{
    start_info_timer(milliseconds);
}

void handler_manager::start_info_timer(unsigned milliseconds)
{
    SetTimer(m_window, kInformationTimerId, milliseconds);
    m_information_timer = true;
}

void handler_manager::stop_info_timer()
{
    if (!m_information_timer)
        return;
    KillTimer(m_window, kInformationTimerId);
    m_information_timer = false;
}

void handler_manager::update_cursor() const
{
    point2i screen{0, 0};
    if (!GetCursorPos(screen) || !m_window || WindowFromPoint(screen) != m_window)
        return;
    const LPARAM position =
        platform::MAKELPARAM(static_cast<uint16_t>(screen.x), static_cast<uint16_t>(screen.y));
    const LRESULT hit = SendMessageW(m_window, platform::WM_NCHITTEST, 0, position);
    SendMessageW(m_window, platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window),
                 platform::MAKELPARAM(static_cast<uint16_t>(hit), static_cast<uint16_t>(platform::WM_MOUSEMOVE)));
}
} // namespace ORVA
