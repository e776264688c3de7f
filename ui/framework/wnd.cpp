// Window objects: the handle maps, creation, the message-map dispatch of window messages and the
// routing of commands and notifications, including their reflection to the control that sent
// them.
#include <orva/ui/controls.h>
#include <orva/ui/menu.h>
#include <orva/ui/winapp.h>
#include <orva/ui/wnd.h>

#include <memory>
#include <unordered_map>

namespace ORVA
{
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace
{
using platform::ui::window_table;

// Windows belong to the thread that made them, and so do their objects.
thread_local std::unordered_map<HWND, CWnd *> t_permanent_windows;
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> t_temporary_windows;

window_table *wnd_table() noexcept
{
    return window_table::current();
}

int16_t wnd_low_short(uintptr_t v)
{
    return static_cast<int16_t>(platform::LOWORD(v));
}
int16_t wnd_high_short(uintptr_t v)
{
    return static_cast<int16_t>(platform::HIWORD(v));
}

// The control a WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM or WM_CTLCOLOR... message is about.
HWND owner_drawn_control(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_DRAWITEM:
        return lparam != 0 ? reinterpret_cast<const platform::ui::DRAWITEMSTRUCT *>(lparam)->hwndItem : nullptr;
    case platform::WM_MEASUREITEM:
    case platform::WM_COMPAREITEM: {
        // Both records begin with the control's type and id.
        window_table *table = window_table::current();
        const MSG current = table != nullptr ? table->current_message() : MSG{};
        if (table == nullptr || current.hwnd == nullptr || lparam == 0)
            return nullptr;
        return table->child_by_id(current.hwnd, static_cast<int>(reinterpret_cast<const unsigned *>(lparam)[1]));
    }
    case platform::WM_CTLCOLORMSGBOX:
    case platform::WM_CTLCOLOREDIT:
    case platform::WM_CTLCOLORLISTBOX:
    case platform::WM_CTLCOLORBTN:
    case platform::WM_CTLCOLORSCROLLBAR:
    case platform::WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(lparam);
    default:
        (void)wparam;
        return nullptr;
    }
}

CPoint wnd_point_of(LPARAM l)
{
    return CPoint(platform::GET_X_LPARAM(l), platform::GET_Y_LPARAM(l));
}
} // namespace

CWnd::~CWnd()
{
    if (m_hWnd == nullptr)
        return;
    window_table *table = wnd_table();
    if (table != nullptr && table->exists(m_hWnd) && !table->is_dead(m_hWnd) && m_subclassed)
        DestroyWindow();
    if (m_hWnd != nullptr)
        detach_permanent();
}

CWnd *CWnd::FromHandlePermanent(HWND window)
{
    auto it = t_permanent_windows.find(window);
    return it != t_permanent_windows.end() ? it->second : nullptr;
}

CWnd *CWnd::FromHandle(HWND window)
{
    if (window == nullptr)
        return nullptr;
    if (CWnd *permanent = FromHandlePermanent(window))
        return permanent;
    auto &slot = t_temporary_windows[window];
    if (!slot)
        slot = std::make_unique<CWnd>(window);
    return slot.get();
}

void CWnd::DeleteTempMap()
{
    // The objects only borrow their handles.
    for (auto &entry : t_temporary_windows)
        entry.second->m_hWnd = nullptr;
    t_temporary_windows.clear();
}

void CWnd::attach_permanent(HWND window)
{
    m_hWnd = window;
    t_permanent_windows[window] = this;
    auto temporary = t_temporary_windows.find(window);
    if (temporary != t_temporary_windows.end())
    {
        temporary->second->m_hWnd = nullptr;
        t_temporary_windows.erase(temporary);
    }
}

void CWnd::detach_permanent()
{
    auto it = t_permanent_windows.find(m_hWnd);
    if (it != t_permanent_windows.end() && it->second == this)
        t_permanent_windows.erase(it);
}

bool CWnd::Attach(HWND window)
{
    if (window == nullptr || m_hWnd != nullptr || FromHandlePermanent(window) != nullptr)
        return false;
    attach_permanent(window);
    return true;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window != nullptr)
        detach_permanent();
    m_hWnd = nullptr;
    m_subclassed = false;
    return window;
}

// The procedure runs inside the table's guard; after WM_NCDESTROY the object is let go before
// PostNcDestroy, which may delete it, so nothing touches it afterwards.
struct wnd_procedure_access
{
    static LRESULT call(CWnd *wnd, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
    {
        if (wnd->m_hWnd == nullptr && message != platform::WM_NCDESTROY)
            wnd->attach_permanent(window);
        const LRESULT result = wnd->WindowProc(message, wparam, lparam);
        if (message == platform::WM_NCDESTROY && wnd->m_hWnd == window)
        {
            // The end of the main window ends the message loop.
            CWinApp *app = AfxGetApp();
            if (app != nullptr && app->m_pMainWnd == wnd)
            {
                app->m_pMainWnd = nullptr;
                if (platform::ui::window_table *table = wnd_table())
                    table->post_quit(0);
            }
            wnd->detach_permanent();
            wnd->m_hWnd = nullptr;
            wnd->m_subclassed = false;
            wnd->PostNcDestroy();
        }
        return result;
    }
};

platform::window_procedure CWnd::make_procedure()
{
    return [this](HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
    { return wnd_procedure_access::call(this, window, message, wparam, lparam); };
}

bool CWnd::SubclassWindow(HWND window)
{
    window_table *table = wnd_table();
    if (table == nullptr || !table->exists(window) || !Attach(window))
        return false;
    install_framework_hooks(*table);
    PreSubclassWindow();
    // The answer is the procedure replaced, none for a window that had only its class's handling.
    table->set_procedure(window, make_procedure());
    m_subclassed = true;
    return true;
}

bool CWnd::SubclassDlgItem(unsigned id, CWnd *parent)
{
    HWND control = parent != nullptr ? parent->GetDlgItemHandle(static_cast<int>(id)) : nullptr;
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    window_table *table = wnd_table();
    if (table != nullptr && m_subclassed && m_hWnd != nullptr)
        table->restore_procedure(m_hWnd);
    return Detach();
}

bool CWnd::PreCreateWindow(CREATESTRUCTW &)
{
    return true;
}

bool CWnd::Create(const wchar_t *class_name, const wchar_t *window_name, uint32_t style, const RECT &rect,
                  CWnd *parent, unsigned id, void *)
{
    return CreateEx(0, class_name, window_name, style | platform::WS_CHILD, rect, parent, id, nullptr);
}

bool CWnd::CreateEx(uint32_t ex_style, const wchar_t *class_name, const wchar_t *window_name, uint32_t style,
                    const RECT &rect, CWnd *parent, unsigned id, void *param)
{
    window_table *table = wnd_table();
    if (table == nullptr || m_hWnd != nullptr)
        return false;
    install_framework_hooks(*table);

    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
    cs.hMenu = reinterpret_cast<platform::HMENU>(static_cast<uintptr_t>(id));
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = static_cast<int32_t>(style);
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return false;
    }

    platform::ui::window_params params;
    params.class_name = cs.lpszClass != nullptr ? cs.lpszClass : kORVADefaultWndClass;
    params.text = cs.lpszName != nullptr ? cs.lpszName : L"";
    params.style = static_cast<uint32_t>(cs.style);
    params.ex_style = cs.dwExStyle;
    params.rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    const bool child = (params.style & platform::WS_CHILD) != 0;
    params.parent = child ? cs.hwndParent : nullptr;
    params.owner = child ? nullptr : cs.hwndParent;
    params.id = child ? static_cast<int>(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
    params.module = cs.hInstance;
    params.create_param = cs.lpCreateParams;
    // The procedure is in place from the first message, so the creation messages reach the
    // class's handling (a control's model) through it as well.
    m_subclassed = true;
    HWND window = table->create_window(params, make_procedure());
    if (window == nullptr)
    {
        m_subclassed = false;
        return false;
    }
    return true;
}

bool CWnd::DestroyWindow()
{
    window_table *table = wnd_table();
    if (table == nullptr || m_hWnd == nullptr)
        return false;
    HWND window = m_hWnd;
    const bool own_procedure = m_subclassed;
    const bool destroyed = table->destroy_window(window);
    // A window whose messages this object did not take was only attached: let it go here.
    if (!own_procedure && m_hWnd == window)
        Detach();
    return destroyed;
}

bool CWnd::PreTranslateMessage(MSG *)
{
    return false;
}

LRESULT CWnd::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wparam, lparam, &result))
        result = DefWindowProc(message, wparam, lparam);
    return result;
}

LRESULT CWnd::DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    window_table *table = wnd_table();
    if (table == nullptr || m_hWnd == nullptr)
        return 0;
    if (m_subclassed)
        return table->default_handling(m_hWnd, message, wparam, lparam);
    return table->def_window_proc(m_hWnd, message, wparam, lparam);
}

const MSG *AfxGetCurrentMessage()
{
    thread_local MSG current;
    window_table *table = wnd_table();
    if (table == nullptr)
        return nullptr;
    current = table->current_message();
    return &current;
}

LRESULT CWnd::Default()
{
    const MSG *message = AfxGetCurrentMessage();
    if (message == nullptr || message->hwnd != m_hWnd)
        return 0;
    return DefWindowProc(message->message, message->wParam, message->lParam);
}

bool CWnd::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT value = 0;
    if (message == platform::WM_COMMAND)
    {
        if (!OnCommand(wparam, lparam))
            return false;
        if (result != nullptr)
            *result = 1;
        return true;
    }
    if (message == platform::WM_NOTIFY)
    {
        const auto *header = reinterpret_cast<const NMHDR *>(lparam);
        if (header == nullptr || header->hwndFrom == nullptr || !OnNotify(wparam, lparam, &value))
            return false;
        if (result != nullptr)
            *result = value;
        return true;
    }

    // Owner drawing and colours: the control that asks has the first say (reflection).
    if (HWND control = owner_drawn_control(message, wparam, lparam))
        if (CWnd *child = FromHandlePermanent(control);
            child != nullptr && child != this && child->OnChildNotify(message, wparam, lparam, &value))
        {
            if (result != nullptr)
                *result = value;
            return true;
        }

    const AFX_MSGMAP_ENTRY *entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (entry == nullptr)
        return false;
    const AFX_PMSG &f = entry->pfn;
    switch (entry->nSig)
    {
    case AfxSig_v_v:
        (this->*f.v_v)();
        break;
    case AfxSig_l_wl:
        value = (this->*f.l_wl)(wparam, lparam);
        break;
    case AfxSig_i_create:
        value = (this->*f.i_create)(reinterpret_cast<CREATESTRUCTW *>(lparam));
        break;
    case AfxSig_v_u_ii:
        (this->*f.v_u_ii)(static_cast<unsigned>(wparam), wnd_low_short(static_cast<uintptr_t>(lparam)),
                          wnd_high_short(static_cast<uintptr_t>(lparam)));
        break;
    case AfxSig_v_ii:
        (this->*f.v_ii)(wnd_low_short(static_cast<uintptr_t>(lparam)),
                        wnd_high_short(static_cast<uintptr_t>(lparam)));
        break;
    case AfxSig_v_timer:
        (this->*f.v_timer)(static_cast<UINT_PTR>(wparam));
        break;
    case AfxSig_v_u_pt:
        (this->*f.v_u_pt)(static_cast<unsigned>(wparam), wnd_point_of(lparam));
        break;
    case AfxSig_b_u_s_pt:
        value = (this->*f.b_u_s_pt)(platform::LOWORD(wparam), wnd_high_short(wparam), wnd_point_of(lparam));
        break;
    case AfxSig_v_uuu:
        (this->*f.v_uuu)(static_cast<unsigned>(wparam), platform::LOWORD(static_cast<uintptr_t>(lparam)),
                         platform::HIWORD(static_cast<uintptr_t>(lparam)));
        break;
    case AfxSig_v_wnd:
        (this->*f.v_wnd)(FromHandle(reinterpret_cast<HWND>(wparam)));
        break;
    case AfxSig_v_b:
        (this->*f.v_b)(wparam != 0);
        break;
    case AfxSig_v_b_u:
        (this->*f.v_b_u)(wparam != 0, static_cast<unsigned>(lparam));
        break;
    case AfxSig_b_v_query:
        value = (this->*f.b_v_query)();
        break;
    case AfxSig_b_b:
        value = (this->*f.b_b)(wparam != 0);
        break;
    case AfxSig_v_u_wnd_b:
        (this->*f.v_u_wnd_b)(platform::LOWORD(wparam), FromHandle(reinterpret_cast<HWND>(lparam)),
                             platform::HIWORD(wparam) != 0);
        break;
    case AfxSig_v_u_u_sb:
        (this->*f.v_u_u_sb)(platform::LOWORD(wparam), platform::HIWORD(wparam),
                            static_cast<CScrollBar *>(FromHandle(reinterpret_cast<HWND>(lparam))));
        break;
    case AfxSig_b_wnd_uu:
        value = (this->*f.b_wnd_uu)(FromHandle(reinterpret_cast<HWND>(wparam)),
                                    platform::LOWORD(static_cast<uintptr_t>(lparam)),
                                    platform::HIWORD(static_cast<uintptr_t>(lparam)));
        break;
    case AfxSig_v_wnd_pt:
        (this->*f.v_wnd_pt)(FromHandle(reinterpret_cast<HWND>(wparam)), wnd_point_of(lparam));
        break;
    case AfxSig_u_v:
        value = (this->*f.u_v)();
        break;
    case AfxSig_v_minmax:
        (this->*f.v_minmax)(reinterpret_cast<platform::ui::MINMAXINFO *>(lparam));
        break;
    case AfxSig_v_u_l:
        (this->*f.v_u_l)(static_cast<unsigned>(wparam), lparam);
        break;
    case AfxSig_v_menu_u_b:
        (this->*f.v_menu_u_b)(CMenu::FromHandle(reinterpret_cast<platform::HMENU>(wparam)),
                              platform::LOWORD(static_cast<uintptr_t>(lparam)),
                              platform::HIWORD(static_cast<uintptr_t>(lparam)) != 0);
        break;
    case AfxSig_v_drop:
        (this->*f.v_drop)(reinterpret_cast<platform::ui::HDROP>(wparam));
        break;
    case AfxSig_v_wpos:
        (this->*f.v_wpos)(reinterpret_cast<platform::ui::WINDOWPOS *>(lparam));
        break;
    case AfxSig_u_u_l:
        value = (this->*f.u_u_l)(static_cast<unsigned>(wparam), lparam);
        break;
    case AfxSig_l_pt:
        value = (this->*f.l_pt)(wnd_point_of(lparam));
        break;
    case AfxSig_i_wnd_uu:
        value = (this->*f.i_wnd_uu)(FromHandle(reinterpret_cast<HWND>(wparam)),
                                    platform::LOWORD(static_cast<uintptr_t>(lparam)),
                                    platform::HIWORD(static_cast<uintptr_t>(lparam)));
        break;
    default:
        return false;
    }
    // The object may be gone (a handler that destroyed its own window): only the result is written.
    if (result != nullptr)
        *result = value;
    return true;
}

bool CWnd::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    HWND control = reinterpret_cast<HWND>(lparam);
    int code = platform::HIWORD(wparam);
    if (control == nullptr)
    {
        // Menus (0) and accelerators (1): a command whose element is disabled is not run.
        if (id == 0)
            return false;
        CCmdUI state;
        state.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (state.m_state.enable_set && !state.m_state.enabled)
            return true;
        code = CN_COMMAND;
    }
    else if (CWnd *child = FromHandlePermanent(control);
             child != nullptr && child->OnChildNotify(platform::WM_COMMAND, wparam, lparam, nullptr))
        return true;
    return OnCmdMsg(id, code, nullptr, nullptr);
}

bool CWnd::OnNotify(WPARAM, LPARAM lparam, LRESULT *result)
{
    auto *header = reinterpret_cast<NMHDR *>(lparam);
    HWND control = header->hwndFrom;
    if (CWnd *child = FromHandlePermanent(control);
        child != nullptr && child->OnChildNotify(platform::WM_NOTIFY, 0, lparam, result))
        return true;
    AFX_NOTIFY notify{result, header};
    const unsigned id = static_cast<unsigned>(header->idFrom);
    const int code = static_cast<int>((platform::WM_NOTIFY << 16) | (header->code & 0xFFFF));
    return OnCmdMsg(id, code, &notify, nullptr);
}

bool CWnd::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    return ReflectChildNotify(message, wparam, lparam, result);
}

bool CWnd::ReflectChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_COMMAND)
    {
        const int code =
            static_cast<int>(((WM_REFLECT_BASE + platform::WM_COMMAND) << 16) | platform::HIWORD(wparam));
        if (!OnCmdMsg(0, code, nullptr, nullptr))
            return false;
        if (result != nullptr)
            *result = 1;
        return true;
    }
    if (message == platform::WM_NOTIFY)
    {
        auto *header = reinterpret_cast<NMHDR *>(lparam);
        LRESULT ignored = 0;
        AFX_NOTIFY notify{result != nullptr ? result : &ignored, header};
        const int code =
            static_cast<int>(((WM_REFLECT_BASE + platform::WM_NOTIFY) << 16) | (header->code & 0xFFFF));
        return OnCmdMsg(0, code, &notify, nullptr);
    }
    return false;
}

LRESULT CWnd::SendMessage(unsigned message, WPARAM wparam, LPARAM lparam) const
{
    window_table *table = wnd_table();
    return table != nullptr && m_hWnd != nullptr ? table->send(m_hWnd, message, wparam, lparam) : 0;
}

bool CWnd::PostMessage(unsigned message, WPARAM wparam, LPARAM lparam) const
{
    window_table *table = wnd_table();
    return table != nullptr && m_hWnd != nullptr && table->post(m_hWnd, message, wparam, lparam);
}

void CWnd::SendMessageToDescendants(unsigned message, WPARAM wparam, LPARAM lparam, bool deep,
                                    bool only_permanent) const
{
    window_table *table = wnd_table();
    if (table == nullptr || m_hWnd == nullptr)
        return;
    for (HWND child : table->children(m_hWnd))
    {
        if (!table->exists(child) || table->is_dead(child))
            continue;
        if (!only_permanent || FromHandlePermanent(child) != nullptr)
            table->send(child, message, wparam, lparam);
        if (deep)
            CWnd(child).SendMessageToDescendants(message, wparam, lparam, deep, only_permanent);
    }
}

void CWnd::UpdateDialogControls(CCmdTarget *target, bool disable_if_no_handler)
{
    window_table *table = wnd_table();
    if (table == nullptr || m_hWnd == nullptr)
        return;
    for (HWND child : table->children(m_hWnd))
    {
        const int id = table->id(child);
        if (id == 0 || id == 0xFFFF)
            continue;
        CCmdUI state;
        state.m_nID = static_cast<unsigned>(id);
        state.m_pOther = FromHandle(child);
        // The control's own update handler, then this window's, then the target's.
        if (CWnd *permanent = FromHandlePermanent(child);
            permanent != nullptr && permanent->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // Only push buttons stand for commands: other controls and the buttons that keep their
        // own state are not disabled for want of a handler.
        bool disable = disable_if_no_handler;
        if (disable)
        {
            const unsigned kind = table->style(child) & platform::BS_TYPEMASK;
            disable = table->class_name(child) == platform::ui::BUTTON_CLASS &&
                      kind != platform::BS_AUTOCHECKBOX && kind != platform::BS_AUTO3STATE &&
                      kind != platform::BS_GROUPBOX && kind != platform::BS_AUTORADIOBUTTON;
        }
        state.DoUpdate(target, disable);
    }
}
} // namespace ORVA
