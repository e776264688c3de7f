// The main frame: creation with the module passes, command routing, the idle pass, the title, the
// status bar with its progress, closing, the pane registry and the docking geometry.
#include <orva/syslog.h>
#include <orva/ui/app.h>
#include <orva/ui/app_hooks.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>
#include <orva/ui/window_utils.h>

#include <orva/ui/shell_draw.h>

#include <platform/ui/menus.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace ORVA
{
using platform::ui::RGB;
using shell_draw::system_color;

namespace
{
// A bit of m_idle_flags: the setters of the title's parts raise it, and the next idle pass writes
// the title once for all of them.
constexpr unsigned kIdleTitle = 2;
// RT_MENU and RT_GROUP_ICON.
constexpr uint16_t kMenuResourceType = 4;
constexpr uint16_t kGroupIconResourceType = 14;
constexpr uint32_t kViewHostStyle = 0x56800000;
constexpr uint32_t kStatusBarStyle = 0x50008200;
// The place in this list is the pane's index in the status bar and also its bit in
// IndicatorStates(). Place 0 is the message pane.
const unsigned kIndicators[] = {0 /* ID_SEPARATOR */, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The result may be null, and the callers below test it before use.
platform::ui::window_table *table()
{
    return platform::ui::window_table::current();
}

// Looks at the window's own style bit, so a child counts as shown even while its parent is still
// hidden.
bool window_shown(const CWnd *window)
{
    return window != nullptr && window->m_hWnd != nullptr && (window->GetStyle() & platform::WS_VISIBLE) != 0;
}

// The block a chain of blocks docked next to each other starts from (null for a floating or
// empty one).
const CORVAPaneContainer *root_of(const CORVAPaneContainer *container)
{
    // The limit of 64 steps ends a chain that leads back to itself. The result is then null, and
    // RecalcLayout() places no block for it.
    for (int guard = 0; container != nullptr && guard < 64; ++guard)
    {
        if (container->floating() || container->shown_panes().empty())
            return nullptr;
        // A neighbour that floats or shows no pane has no place at an edge, so the block behind it
        // becomes a root and uses its own m_edge.
        if (container->m_next_to == nullptr || container->m_next_to->floating() ||
            container->m_next_to->shown_panes().empty())
            return container;
        container = container->m_next_to;
    }
    return nullptr;
}

// The view host of the main frame holds the view and hands the switch to it.
void main_view_live_rendering(bool on)
{
    // The frame is looked up at each call, because the hook is installed before any frame exists
    // and stays after it is gone.
    CWinApp *app = AfxGetApp();
    auto *frame = app != nullptr ? dynamic_cast<CORVAFrameWnd *>(app->m_pMainWnd) : nullptr;
    if (frame == nullptr || frame->active_view3d() == nullptr)
        return;
    if (CORVAViewHost *host = frame->view_host())
        host->set_live_rendering(on);
}

// Installed for the framework's controls, which stop the view while a menu over them is up.
struct live_rendering_installer
{
    // Runs when the global object below is constructed, during static initialisation, so no
    // start-up code has to call it.
    live_rendering_installer() noexcept
    {
        installed_app_hooks().main_view_live_rendering = &main_view_live_rendering;
    }
} g_live_rendering_installer;
} // namespace

// --- Status bar and menu bar -----------------------------------------------------------------

bool CORVAStatusBar::Create(CWnd *parent, uint32_t style, unsigned id)
{
    // Keeps the upper 16 bits, which hold the general window styles, and drops the lower ones:
    // 0x50008200 becomes 0x50000000. The size is empty here because RecalcLayout() places the bar.
    return CWnd::CreateEx(0, nullptr, L"", (style & 0xFFFF0000u) | platform::WS_CHILD, CRect(0, 0, 0, 0), parent,
                          id);
}

bool CORVAStatusBar::SetIndicators(const unsigned *ids, int count)
{
    if (ids == nullptr || count <= 0)
        return false;
    m_indicators.assign(ids, ids + count);
    Invalidate();
    return true;
}

void CORVAStatusBar::SetMessageText(const wchar_t *text)
{
    const CStringW value(text != nullptr ? text : L"");
    // Prompts and the idle text arrive again and again; an unchanged text causes no repaint.
    if (value == m_message)
        return;
    m_message = value;
    if (m_hWnd != nullptr)
    {
        const CRect pane = GetItemRect(0);
        InvalidateRect(&pane, true);
    }
}

// Returns one bit for each lock key that is on, at the index of its pane. With the four panes of
// the frame, Num Lock alone gives 1 << 2, which is 4.
unsigned CORVAStatusBar::IndicatorStates() const
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    unsigned states = 0;
    for (size_t i = 1; table != nullptr && i < m_indicators.size(); ++i)
    {
        const int key = m_indicators[i] == ID_INDICATOR_CAPS   ? platform::VK_CAPITAL
                        : m_indicators[i] == ID_INDICATOR_NUM  ? platform::VK_NUMLOCK
                        : m_indicators[i] == ID_INDICATOR_SCRL ? platform::VK_SCROLL
                                                               : 0;
        // The lowest bit of the key state tells whether the key is toggled on, not whether it is
        // held down.
        if (key != 0 && (table->get_key_state(key) & 1) != 0)
            states |= 1u << i;
    }
    return states;
}

// Called in every idle pass, so the bar is repainted just when a lock key has changed. Painting
// reads m_toggled and not the keyboard.
void CORVAStatusBar::UpdateIndicators()
{
    const unsigned states = IndicatorStates();
    if (states == m_toggled)
        return;
    m_toggled = states;
    if (m_hWnd != nullptr)
        Invalidate();
}

// The indicators take 40 pixels each from the right edge, and pane 0 gets the rest. With three
// indicators in a width of 400, the message ends at 280 and the panes begin at 280, 320 and 360.
// An index out of range gives an empty rectangle.
CRect CORVAStatusBar::GetItemRect(int index) const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    constexpr int kIndicatorWidth = 40;
    const int indicators = std::max(0, GetCount() - 1);
    // In a bar narrower than its indicators the message pane shrinks to nothing instead of getting
    // a negative width.
    const int message_right = std::max<int>(0, client.right - indicators * kIndicatorWidth);
    if (index == 0)
        return {0, 2, message_right, client.bottom};
    if (index < 0 || index >= GetCount())
        return {};
    const int left = message_right + (index - 1) * kIndicatorWidth;
    return {left, 2, left + kIndicatorWidth, client.bottom};
}

LRESULT CORVAStatusBar::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == platform::WM_PAINT)
    {
        shell_draw::paint_window(*this, [this](platform::ui::CDC &dc) {
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(&client, system_color(platform::COLOR_BTNFACE));
            dc.FillSolidRect(0, 0, client.Width(), 1, system_color(platform::COLOR_BTNSHADOW));
            dc.SetBkMode(platform::ui::TRANSPARENT);
            dc.SetTextColor(RGB(0, 0, 0));
            CRect text = GetItemRect(0);
            text.left += 4;
            dc.DrawText(std::wstring_view(m_message.GetString()), &text,
                        platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                            platform::ui::DT_END_ELLIPSIS);
            for (int i = 1; i < GetCount(); ++i)
            {
                const CRect pane = GetItemRect(i);
                dc.FillSolidRect(pane.left, pane.top + 2, 1, pane.Height() - 4, system_color(platform::COLOR_BTNSHADOW));
                // A lock key's pane names it while the key is on: the program's text, else the
                // standard one (as the idle text falls back to "Ready").
                CStringW name;
                const unsigned id = m_indicators[static_cast<size_t>(i)];
                if ((m_toggled & (1u << i)) != 0 && !AfxLoadString(id, name))
                    name = id == ID_INDICATOR_CAPS ? L"CAP" : id == ID_INDICATOR_NUM ? L"NUM" : L"SCRL";
                if ((m_toggled & (1u << i)) != 0)
                {
                    CRect label = pane;
                    label.left += 1;
                    dc.DrawText(std::wstring_view(name.GetString()), &label,
                                platform::ui::DT_CENTER | platform::ui::DT_VCENTER |
                                    platform::ui::DT_SINGLELINE);
                }
            }
        });
        return 0;
    }
    // Painting fills the whole client area, so erasing it first would just add flicker.
    if (message == platform::WM_ERASEBKGND)
        return 1;
    return CWnd::WindowProc(message, wparam, lparam);
}

CORVAMenuBar::~CORVAMenuBar()
{
    // The window lets go of the menu before it is destroyed, or the frame would be left with a
    // dead handle.
    if (m_frame != nullptr && m_frame->m_hWnd != nullptr && table() != nullptr)
        table()->set_menu(m_frame->m_hWnd, nullptr);
    m_menu.DestroyMenu();
}

bool CORVAMenuBar::Create(CWnd *frame)
{
    if (frame == nullptr || frame->m_hWnd == nullptr)
        return false;
    // CreateFromMenu() needs both the frame and m_created, so it refuses a menu until this method
    // has succeeded.
    m_frame = frame;
    m_created = true;
    // The bar takes the place of the window's own menu, also while it has no menu of its own.
    if (table() != nullptr)
        table()->set_menu(frame->m_hWnd, nullptr);
    return true;
}

bool CORVAMenuBar::CreateFromMenu(platform::HMENU menu)
{
    if (!m_created || menu == nullptr)
        return false;
    // The bar keeps the menu and shows it as the frame's menu; the native backend builds its
    // menu bar from it.
    if (m_menu.GetSafeHmenu() != nullptr)
        m_menu.DestroyMenu();
    // From here on the bar owns the handle and destroys it, even if set_menu() fails. After the
    // early return above, the handle still belongs to the caller.
    m_menu.Attach(menu);
    return table() != nullptr && table()->set_menu(m_frame->m_hWnd, menu);
}

// --- Construction ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CORVAFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_WM_SYSCOMMAND()
ON_WM_QUERYENDSESSION()
ON_WM_ENDSESSION()
ON_WM_DROPFILES()
ON_WM_SYSCOLORCHANGE()
ON_WM_TIMER()
ON_MESSAGE(platform::WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_ORVA_MODULE_MESSAGE, OnModuleMessage)
ON_WM_GETMINMAXINFO()
ON_WM_ENABLE()
ON_WM_ENTERMENULOOP()
ON_WM_EXITMENULOOP()
ON_WM_WINDOWPOSCHANGED()
ON_WM_POWERBROADCAST()
ON_WM_NCACTIVATE()
ON_WM_ACTIVATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CORVAFrameWnd::CORVAFrameWnd(CORVAModuleMgr &mgr) : m_mgr(mgr)
{
    // The desktop's application provides what the frame reads; tests and other hosts set it.
    if (auto *app = dynamic_cast<CORVAApp *>(AfxGetApp()))
    {
        // These are pointers into the application's own objects, so the application must outlive
        // the frame.
        m_env.menu_config = &app->menuConfig();
        m_env.global_resources = &app->globalRes();
        m_env.default_config = &app->DefaultConfig();
        m_env.show_command = app->show_command();
        m_env.ignore_command_line = app->IsCommandLineIgnored();
        m_env.arguments = AfxGetArguments();
        // The layer manager is looked up when the function runs, as there may be none at that
        // moment.
        m_env.save_layers = [app] {
            if (app->layer_mgr())
                app->layer_mgr()->save();
        };
    }
    // There is no view host yet, so the manager starts without a handler manager. OnCreate() calls
    // initialize() again with the host's one.
    m_mgr.initialize(this, nullptr);
    m_mgr.set_frame_object(this);
    // The idle text is the program's string 0xE001 when it has one.
    scoped_resource_module program(AfxGetInstanceHandle());
    if (!AfxLoadString(AFX_IDS_IDLEMESSAGE, m_idle_text))
        m_idle_text = L"Ready";
}

CORVAFrameWnd::~CORVAFrameWnd()
{
    // The window goes first, while this is still a CORVAFrameWnd: from the base destructor,
    // WM_DESTROY would no longer reach OnDestroy() and the modules would not hear of it.
    if (m_hWnd != nullptr)
        DestroyWindow();
    if (m_resource_menu != nullptr)
        platform::ui::DestroyMenu(m_resource_menu);
    for (platform::HICON &icon : m_resource_icons)
        if (icon != nullptr)
            platform::ui::DestroyIcon(std::exchange(icon, nullptr));
    m_mgr.cleanup();
    m_mgr.set_frame_object(nullptr);
    if (m_accel != nullptr && table() != nullptr)
        table()->destroy_accelerator_table(m_accel);
    m_containers.clear();
}

// Gives null without a main window and also when the main window is of another type. The progress
// classes below rely on this and then do nothing.
CORVAFrameWnd *CORVAFrameWnd::main_frame()
{
    return dynamic_cast<CORVAFrameWnd *>(AfxGetMainWnd());
}

bool CORVAFrameWnd::PreCreateWindow(CREATESTRUCTW &cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return false;
    // The view and the panes fill the client area, so the frame itself goes without a sunken edge.
    cs.dwExStyle &= ~platform::WS_EX_CLIENTEDGE;
    cs.style |= static_cast<int32_t>(platform::WS_CLIPSIBLINGS);
    bool found = false;
    const bool no_close =
        m_env.default_config != nullptr && m_env.default_config->getBool(L"settings", L"noClose", &found, false);
    const unsigned class_style = platform::CS_DBLCLKS | platform::CS_HREDRAW | platform::CS_VREDRAW |
                                 (no_close ? platform::CS_NOCLOSE : 0);
    // Class styles are shared by all windows of a class, so the variant without a close button
    // needs a class name of its own.
    const wchar_t *name = no_close ? L"ORVAFrameWndNoClose" : L"ORVAFrameWnd";
    if (!shell_draw::ensure_window_class(name, class_style, nullptr))
        return false;
    cs.lpszClass = name;
    return true;
}

void CORVAFrameWnd::load_frame_resources(unsigned id)
{
    // Looked up from the program on, as the framework's search goes.
    scoped_resource_module program(platform::main_module());
    // The title is the first part of the string of that id (parts are separated by line feeds).
    CStringW full;
    if (AfxLoadString(id, full))
    {
        // "Desk\nFile" gives the title "Desk", and a string without a line feed is taken whole.
        const int line_feed = full.Find(L'\n');
        m_title = line_feed >= 0 ? full.Left(line_feed) : full;
    }
    const platform::resource_key name{nullptr, static_cast<uint16_t>(id)};
    binary_resource found;
    if (m_resource_menu == nullptr &&
        AfxFindResourceHandle(name, platform::resource_key{nullptr, kMenuResourceType}, &found) != nullptr)
        m_resource_menu = platform::ui::LoadMenuIndirectW(found.data(), static_cast<size_t>(found.size()));
    // This lookup reuses the variable that held the menu resource, so it has to follow the
    // building of the menu.
    const platform::HMODULE icons =
        AfxFindResourceHandle(name, platform::resource_key{nullptr, kGroupIconResourceType}, &found);
    // The index is passed on by LoadFrame() as the kind of WM_SETICON, where 0 is the small icon
    // and 1 the big one.
    const int sizes[2] = {16, 32};
    for (int kind = 0; kind < 2 && icons != nullptr; ++kind)
        if (m_resource_icons[kind] == nullptr)
            m_resource_icons[kind] =
                platform::ui::load_group_icon(icons, static_cast<const unsigned char *>(found.data()),
                                              static_cast<size_t>(found.size()), sizes[kind], sizes[kind]);
}

bool CORVAFrameWnd::LoadFrame(unsigned id, uint32_t style, CWnd *parent, void * /*context*/)
{
    // Must come before CreateEx(), which uses the title and, through OnCreate(), sets the resource
    // menu.
    load_frame_resources(id);
    // The platform's default place and size: the normal size the frame has when it is not shown
    // maximised, smaller than the screen.
    const CRect rect = table() != nullptr ? CRect(table()->default_window_rect()) : CRect(0, 0, 1024, 768);
    if (!CreateEx(0, nullptr, m_title.GetString(), style & ~FWS_ADDTOTITLE, rect, parent, 0))
        return false;
    for (int kind = 0; kind < 2; ++kind)
        if (m_resource_icons[kind] != nullptr)
            SendMessage(platform::WM_SETICON, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(m_resource_icons[kind]));
    // The table is bound to the window's handle, so it is made once the window exists. The
    // destructor destroys it.
    if (!m_mgr.Accels().empty() && table() != nullptr)
    {
        m_accel = table()->create_accelerator_table(m_mgr.Accels().data(), m_mgr.Accels().size());
        table()->set_window_accelerators(m_hWnd, m_accel);
    }
    if (!m_env.ignore_command_line)
    {
        // Works on a copy, so m_env.arguments stays whole whatever the modules do with the list.
        std::vector<CStringW> args = m_env.arguments;
        if (!m_mgr.ProcessCommandLine(args))
            return false;
    }
    // Dropped files are accepted from here on, after the command line has been processed.
    ModifyStyleEx(0, platform::WS_EX_ACCEPTFILES);
    return true;
}

// Builds the parts in the order of their needs: the view host, the manager that uses its handler
// manager, the status bar, and the progress bar inside it. Then the modules run, and the layout
// follows with what they have added. A result of -1 makes the creation of the window fail.
int CORVAFrameWnd::OnCreate(CREATESTRUCTW *cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The window has its resource menu until the menu configuration's menu bar replaces it.
    if (m_resource_menu != nullptr && table() != nullptr)
        table()->set_menu(m_hWnd, m_resource_menu);
    // A factory set beforehand can supply another kind of view host. If it returns null, the
    // creation fails in the next test.
    m_view_host = m_view_factory ? m_view_factory() : std::make_unique<CORVAViewHost>();
    if (!m_view_host || !m_view_host->CreateEx(0, nullptr, L"", kViewHostStyle, CRect(0, 0, 0, 0), this,
                                               AFX_IDW_PANE_FIRST))
        return -1;
    // The manager gets the view host's handler manager once the host exists.
    m_mgr.initialize(this, m_view_host->handler_mgr());
    if (!m_status_bar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_status_bar.SetIndicators(kIndicators, 4))
        return -1;
    // Created without WS_VISIBLE and with an empty size: ProgressBegin() places and shows it.
    m_progress.Create(platform::WS_CHILD, CRect(0, 0, 0, 0), &m_status_bar, 0);
    m_progress.SetRange32(0, 100);
    CORVAVisualManager::SetDefaultManager(RUNTIME_CLASS(CORVAVisualManager));
    set_active_view();
    if (!m_mgr.OnCreate())
        return -1;
    // A frame that starts maximised is laid out at the size of the work area, so that toolbars and
    // panes are arranged for the width they will have. The rectangle kept here is then put back as
    // the normal size, to which the user returns from the maximised state.
    CRect remembered;
    GetWindowRect(&remembered);
    int width = 0;
    const bool maximized = m_env.show_command == platform::SW_SHOWMAXIMIZED;
    if (maximized && table() != nullptr)
    {
        const CRect area(table()->work_area());
        SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
        width = area.Width();
    }
    else
    {
        CRect client;
        GetClientRect(&client);
        width = client.Width();
    }
    m_toolbars.LayoutBars(*this, width);
    LayoutPanes();
    if (maximized)
        MoveWindow(remembered, true);
    // The window may have its old size again, so the finished arrangement is fitted to the client
    // area once more.
    RecalcLayout();
    UpdateIdleMessage();
    if (m_view_host->m_hWnd != nullptr)
        m_view_host->SetFocus();
    return 0;
}

void CORVAFrameWnd::set_active_view()
{
    // Both views come from the same host, and without a host both are cleared.
    m_mgr.set_active_view(m_view_host ? m_view_host->as_view() : nullptr, m_view_host ? m_view_host->view() : nullptr);
}

CORVAHandlerMgr *CORVAFrameWnd::handler_mgr() noexcept
{
    return m_view_host ? m_view_host->handler_mgr() : nullptr;
}

CORVAView *CORVAFrameWnd::active_view() const noexcept
{
    return m_view_host ? m_view_host->as_view() : nullptr;
}

view3d *CORVAFrameWnd::active_view3d() const noexcept
{
    return m_view_host ? m_view_host->view() : nullptr;
}

int CORVAFrameWnd::dpi() const
{
    return shell_draw::screen_dpi();
}

bool CORVAFrameWnd::register_message_notify(CORVAModule *module, unsigned message)
{
    return m_mgr.register_message_notify(module, message);
}

// --- Routing -----------------------------------------------------------------------------------

bool CORVAFrameWnd::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    // A command goes to the view host first, then to the modules, then to the frame's own message
    // map. The first that handles it ends the search.
    bool handled = m_view_host && m_view_host->OnCmdMsg(id, code, extra, info);
    if (!handled)
        handled = m_mgr.OnCmdMsg(id, code, extra, info);
    if (!handled)
        handled = CWnd::OnCmdMsg(id, code, extra, info);
    // Comes after the routing, so that an inhibited command is greyed even if its handler has just
    // enabled it. A non-null info is a mere search for the handler and changes nothing.
    if (code == CN_UPDATE_COMMAND_UI && info == nullptr && extra != nullptr && m_mgr.IsCommandInhibited(id))
    {
        auto *ui = static_cast<CCmdUI *>(extra);
        // An update for some other kind of control keeps the state that its handler gave it.
        if (ui->m_pOther == nullptr || dynamic_cast<CORVAToolBar *>(ui->m_pOther) != nullptr)
        {
            ui->Enable(false);
            return true;
        }
    }
    return handled;
}

// The sources are tried in order: the guidance stored with the command, the text of its module,
// then the program's string table. An empty text from a module does not end the search.
void CORVAFrameWnd::GetMessageString(unsigned id, CStringW &text) const
{
    text.Empty();
    if (const ORVACommandInfo *info = id >= kFirstCommandId ? m_mgr.FindCommandInfo(id) : nullptr)
    {
        if (!info->guidance.IsEmpty())
        {
            text = info->guidance;
            return;
        }
        CStringW module_text;
        if (info->module != nullptr && info->module->GetMessageString(id, module_text) && !module_text.IsEmpty())
        {
            // The part before the line feed is the prompt: "Opens a file\nOpen" gives "Opens a
            // file".
            const int line_feed = module_text.Find(L'\n');
            text = line_feed >= 0 ? module_text.Left(line_feed) : module_text;
            return;
        }
    }
    if (id == AFX_IDS_IDLEMESSAGE)
    {
        text = m_idle_text;
        return;
    }
    AfxLoadString(id, text);
}

LRESULT CORVAFrameWnd::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    // Messages registered by name get their numbers in this range. The modules see them first, and
    // one that nobody claims goes on to the normal handling.
    if (message >= 0xC000 && message <= 0xFFFF)
    {
        bool handled = false;
        m_mgr.WindowProc(message, wparam, lparam, handled);
        if (handled)
            return 0;
    }
    if (message == platform::WM_PAINT)
    {
        // What the parts leave of the client area (the dock rows beside short toolbars) is bar face.
        shell_draw::paint_window(*this, [this](platform::ui::CDC &dc) {
            CRect client;
            GetClientRect(&client);
            CORVAVisualManager::GetInstance()->OnFillBarBackground(&dc, this, client, CRect());
        });
        return 0;
    }
    // Reported as done, because WM_PAINT fills the whole client area with the bar face.
    if (message == platform::WM_ERASEBKGND)
        return 1;
    if (message == platform::WM_MENUSELECT)
    {
        // The menu item under the cursor: its prompt; a closed menu (0xFFFF, no menu) or a
        // sub-menu or separator shows the idle text.
        const unsigned flags = platform::HIWORD(wparam);
        const bool item = flags != 0xFFFF && (flags & (platform::MF_POPUP | platform::MF_SEPARATOR)) == 0;
        ShowPrompt(item ? platform::LOWORD(wparam) : AFX_IDS_IDLEMESSAGE);
        return 0;
    }
    if (message == platform::WM_SETMESSAGESTRING)
    {
        // A text of its own, or the prompt of a command (the toolbar button under the pointer).
        if (lparam != 0)
        {
            if (!m_idle_text_protected)
                m_status_bar.SetMessageText(reinterpret_cast<const wchar_t *>(lparam));
        }
        else
            ShowPrompt(static_cast<unsigned>(wparam));
        return 0;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

void CORVAFrameWnd::ShowPrompt(unsigned id)
{
    // A running progress keeps its text.
    if (m_idle_text_protected)
        return;
    CStringW text;
    GetMessageString(id, text);
    // A command without a prompt leaves the idle text, never a blank bar.
    if (text.IsEmpty() && id != AFX_IDS_IDLEMESSAGE)
        GetMessageString(AFX_IDS_IDLEMESSAGE, text);
    m_status_bar.SetMessageText(text);
}

// The frame does not keep the keyboard focus for itself but passes it on to the view.
void CORVAFrameWnd::OnSetFocus(CWnd * /*old*/)
{
    if (m_view_host && m_view_host->m_hWnd != nullptr)
        m_view_host->SetFocus();
}

void CORVAFrameWnd::OnInitMenuPopup(CMenu *menu, unsigned index, bool system)
{
    // The modules come before the update of the items, so that entries they insert into the menu
    // get their state and check marks too.
    for (CORVAModule *module : m_mgr.modules())
        module->OnInitMenuPopup(menu, index, system);
    if (menu != nullptr && !system)
        menu->UpdateMenuItems(this, true);
}

void CORVAFrameWnd::OnDropFiles(platform::ui::HDROP drop)
{
    if (table() != nullptr)
        table()->set_foreground_window(m_hWnd);
    // The paths are copied into a list of their own before the modules get them, so the modules do
    // not touch the drop data.
    if (drop != nullptr)
    {
        std::vector<CStringW> paths;
        for (const std::wstring &path : drop->paths)
            paths.emplace_back(path.c_str());
        m_mgr.OnDropFiles(paths);
    }
}

void CORVAFrameWnd::OnSysColorChange()
{
    // The stored system settings are renewed first, ahead of the base class and the modules that
    // are told of the change next.
    ORVAGetSysConf().init();
    CWnd::OnSysColorChange();
    m_mgr.OnSysColorChange();
}

void CORVAFrameWnd::OnTimer(UINT_PTR id)
{
    // Ids that are not the modules' are ignored.
    m_mgr.OnTimer(static_cast<unsigned>(id));
}

void CORVAFrameWnd::OnEnable(bool enable)
{
    m_mgr.OnEnable(enable);
}

LRESULT CORVAFrameWnd::OnModuleMessage(WPARAM, LPARAM)
{
    m_mgr.OnModuleMessage();
    return 0;
}

void CORVAFrameWnd::OnGetMinMaxInfo(platform::ui::MINMAXINFO *info)
{
    // Moves the maximised window up and left by the thickness of its frame, so that its border
    // lies outside the screen: a thickness of 4 gives the position -4, -4. A position of 0, 0 is
    // left alone.
    if (info != nullptr && (info->ptMaxPosition.x > 0 || info->ptMaxPosition.y > 0))
    {
        info->ptMaxPosition.x = -shell_draw::system_metric(platform::SM_CXFRAME);
        info->ptMaxPosition.y = -shell_draw::system_metric(platform::SM_CYFRAME);
    }
    m_mgr.OnGetMinMaxInfo(info);
    CWnd::OnGetMinMaxInfo(info);
}

void CORVAFrameWnd::OnWindowPosChanged(platform::ui::WINDOWPOS *pos)
{
    // The base class goes first, so the modules hear of the new position after the frame itself
    // has dealt with it.
    CWnd::OnWindowPosChanged(pos);
    m_mgr.OnFrameWindowPosChanged(pos);
}

void CORVAFrameWnd::OnEnterMenuLoop(bool /*popup*/)
{
    // The view stops rendering while a menu is open. OnExitMenuLoop() switches it on again, so the
    // two handlers must stay a pair.
    if (m_view_host)
        m_view_host->set_live_rendering(false);
    Default();
}

void CORVAFrameWnd::OnExitMenuLoop(bool /*popup*/)
{
    Default();
    // The prompt of the last item under the cursor gives way to the idle text.
    UpdateIdleMessage();
    if (m_view_host)
        m_view_host->set_live_rendering(true);
}

unsigned CORVAFrameWnd::OnPowerBroadcast(unsigned event, LPARAM data)
{
    // Docking has no modes to set again after a resume.
    return CWnd::OnPowerBroadcast(event, data);
}

void CORVAFrameWnd::OnActivate(unsigned state, CWnd *other, bool minimized)
{
    // Notes whether the frame is losing its activation to the property panel. The value is set
    // anew at each activation change, and OnNcActivate() reads it.
    m_property_panel_activation = state == 0 /* WA_INACTIVE */ && other != nullptr &&
                                  other->GetClassName() == L"ORVAPropertyPanel";
    CWnd::OnActivate(state, other, minimized);
}

// While the property panel takes the activation from a disabled frame, the caption is handled as
// if the frame were enabled. In every other case the base class alone decides.
bool CORVAFrameWnd::OnNcActivate(bool active)
{
    if (!m_property_panel_activation || (GetStyle() & platform::WS_DISABLED) == 0)
        return CWnd::OnNcActivate(active);
    ModifyStyle(platform::WS_DISABLED, 0);
    // The destructor sets the disabled style again after the base call has produced its result,
    // also when that call throws.
    struct restore
    {
        CORVAFrameWnd &frame;
        ~restore() { frame.ModifyStyle(0, platform::WS_DISABLED); }
    } put_back{*this};
    return CWnd::OnNcActivate(active);
}

void CORVAFrameWnd::OnSize(unsigned type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Every change of size ends here, so parts of the frame are not placed anywhere else on
    // resizing.
    RecalcLayout();
}

LRESULT CORVAFrameWnd::OnPressClosedButton(WPARAM, LPARAM lparam)
{
    // The sense is turned round for the message: 0 when OnCloseDockingPane() lets the pane close,
    // 1 when it does not.
    return OnCloseDockingPane(reinterpret_cast<CDockablePane *>(lparam)) ? 0 : 1;
}

// --- Closing -------------------------------------------------------------------------------------

void CORVAFrameWnd::OnSysCommand(unsigned command, LPARAM lparam)
{
    // The system uses the low four bits of the command for itself, so they are masked out: 0xF063
    // counts as 0xF060, which is SC_CLOSE.
    if ((command & 0xFFF0) == SC_CLOSE)
    {
        // The modules are asked here because the message map has no entry for WM_CLOSE. One
        // refusal leaves the window open, and no WM_CLOSE is sent.
        m_mgr.OnPreCommand();
        if (!m_mgr.OnQueryTerminate())
            return;
        SendMessage(platform::WM_CLOSE);
        return;
    }
    CWnd::OnSysCommand(command, lparam);
}

bool CORVAFrameWnd::OnQueryEndSession()
{
    // The end of the session puts the same question to the modules as closing the window does. A
    // result of false objects to the end of the session.
    m_mgr.OnPreCommand();
    if (!m_mgr.OnQueryTerminate())
        return false;
    return true;
}

void CORVAFrameWnd::OnEndSession(bool ending)
{
    CWnd::OnEndSession(ending);
    // The process may be ended right after this message without the window being destroyed, so the
    // layers are saved here and not just in OnDestroy().
    if (ending && m_env.save_layers)
        m_env.save_layers();
}

void CORVAFrameWnd::OnDestroy()
{
    // The modules hear of the end first, while the window and its children still exist. The layers
    // are saved after that, with whatever the modules changed last.
    m_mgr.OnDestroy();
    if (m_env.save_layers)
        m_env.save_layers();
    CWnd::OnDestroy();
}

// --- Title and idle ------------------------------------------------------------------------------

void CORVAFrameWnd::SetWindowTitle(const CStringW &title)
{
    m_title = title;
    // Takes effect at once, unlike the document name and the modified mark, which wait for the
    // idle pass.
    OnUpdateFrameTitle(true);
}

void CORVAFrameWnd::SetDocumentName(const CStringW &name)
{
    if (name == m_document_name)
        return;
    m_document_name = name;
    // The title is left to the next idle pass, so a new name and a new mark set together cause one
    // update.
    m_idle_flags |= kIdleTitle;
}

void CORVAFrameWnd::UpdateModifiedMark(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    m_idle_flags |= kIdleTitle;
}

void CORVAFrameWnd::ShowDocumentTitle(bool show)
{
    if (show == m_show_document_title)
        return;
    m_show_document_title = show;
    m_idle_flags |= kIdleTitle;
}

// With the title "Desk" and the document "a.x" the result is "Desk - a.x", or "Desk - * - a.x"
// when modified. If add is false, the title stands alone.
void CORVAFrameWnd::OnUpdateFrameTitle(bool add)
{
    CStringW text = m_title;
    if (add && !m_document_name.IsEmpty() && m_show_document_title)
    {
        text += m_modified ? L" - * " : L" - ";
        text += m_document_name;
    }
    if (m_hWnd == nullptr)
        return;
    // The text is compared first, so that an unchanged title does not make the caption repaint.
    CStringW current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

LRESULT CORVAFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    m_status_bar.UpdateIndicators();
    if ((m_idle_flags & kIdleTitle) != 0)
        OnUpdateFrameTitle(true);
    // Cleared before the modules run: a module that changes the document name in its idle call
    // raises the flag again, and the next pass picks it up.
    m_idle_flags = 0;
    for (CORVAModule *module : m_mgr.modules())
        module->OnIdleUpdateCmdUI();
    if (m_view_host)
        m_view_host->update_fps_panel();
    // The focus moves to the view just when it is still in the remembered window. If the user has
    // gone elsewhere meanwhile, the request lapses. Either way it is used up by this pass.
    if (m_delayed_focus != nullptr)
    {
        CWnd *focus = CWnd::GetFocus();
        if (focus != nullptr && focus->m_hWnd == m_delayed_focus && m_view_host)
            m_view_host->SetFocus();
        m_delayed_focus = nullptr;
    }
    return 0;
}

void CORVAFrameWnd::DelayFocusView(CWnd *window)
{
    // The handle is kept and not the object, so a window that is deleted before the idle pass is
    // merely compared and not touched.
    m_delayed_focus = window != nullptr ? window->m_hWnd : nullptr;
}

void CORVAFrameWnd::DelayFocusView()
{
    DelayFocusView(CWnd::GetFocus());
}

// --- Idle text and progress ----------------------------------------------------------------------

void CORVAFrameWnd::UpdateIdleMessage()
{
    // While a progress or a protecting object holds the bar, the idle text is left for that object
    // to show when it ends.
    if (!m_idle_text_protected)
        m_status_bar.SetMessageText(m_idle_text);
}

void CORVAFrameWnd::LayoutProgressCtrl(const CStringW &text)
{
    // The bar stands 16 pixels to the right of the text and is centred in the pane: with the pane
    // from 2 to 22, the centre is 12 and the 10 pixels high bar starts at 7.
    const CRect pane = m_status_bar.GetItemRect(0);
    const int width = shell_draw::ui_text_width(text);
    m_progress.SetWindowPos(nullptr, width + 16, (pane.top + pane.bottom) / 2 - 5, 200, 10,
                            platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

bool CORVAFrameWnd::ProgressBegin(const CStringW &text, int range)
{
    if (m_progress.m_hWnd == nullptr)
        return false;
    LayoutProgressCtrl(text);
    m_progress.SetRange32(0, range);
    m_progress.SetPos(0);
    m_progress.ShowWindow(platform::SW_SHOW);
    // Painted at once, since the work that follows may keep the thread from its message loop for a
    // while.
    m_progress.UpdateWindow();
    m_status_bar.SetMessageText(text);
    return true;
}

bool CORVAFrameWnd::ProgressEnd()
{
    if (m_progress.m_hWnd == nullptr)
        return false;
    m_progress.ShowWindow(platform::SW_HIDE);
    // Has no effect while the text is protected. The object that set the protection then brings
    // the old text back.
    UpdateIdleMessage();
    return true;
}

bool CORVAFrameWnd::ProgressSetPos(int pos)
{
    if (m_progress.m_hWnd == nullptr)
        return false;
    m_progress.SetPos(pos);
    return true;
}

bool CORVAFrameWnd::ProgressSetRange(int range)
{
    if (m_progress.m_hWnd == nullptr)
        return false;
    m_progress.SetRange32(0, range);
    // A new range starts from the beginning, so the old position does not remain as a false share
    // of it.
    m_progress.SetPos(0);
    m_progress.UpdateWindow();
    return true;
}

CORVAProtectIdleMessage::CORVAProtectIdleMessage(const CStringW & /*text*/)
{
    if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
    {
        // The old text and the old flag are both kept, so that such objects can be nested: an
        // inner one saves "protected" and leaves the bar protected when it ends.
        m_saved_text = frame->m_idle_text;
        m_saved_protected = frame->m_idle_text_protected;
        frame->m_idle_text_protected = true;
    }
}

CORVAProtectIdleMessage::~CORVAProtectIdleMessage()
{
    if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
    {
        frame->m_idle_text = m_saved_text;
        frame->m_idle_text_protected = m_saved_protected;
        // The outermost object is the one that found the bar unprotected, and it alone writes the
        // restored text to the bar.
        if (!m_saved_protected)
            frame->UpdateIdleMessage();
    }
}

// Changes the stored text and not the status bar. The destructor replaces it with the text saved
// at construction.
void CORVAProtectIdleMessage::SetIdleText(const CStringW &text)
{
    if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
        frame->m_idle_text = text;
}

CORVAFrameProgress::CORVAFrameProgress(bool pump_messages) : m_pump(pump_messages)
{
    if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
    {
        m_saved_text = frame->m_idle_text;
        m_saved_protected = frame->m_idle_text_protected;
        frame->m_idle_text_protected = true;
    }
}

CORVAFrameProgress::CORVAFrameProgress(const CStringW &text, int64_t range, int max_steps, bool pump_messages)
    : CORVAFrameProgress(pump_messages)
{
    Start(text, range, max_steps);
}

CORVAFrameProgress::~CORVAFrameProgress()
{
    // The bar is hidden while the text is still protected, and restore() then shows the old text
    // in one step.
    End();
    restore();
}

void CORVAFrameProgress::restore() const
{
    if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
    {
        frame->m_idle_text = m_saved_text;
        frame->m_idle_text_protected = m_saved_protected;
        if (!m_saved_protected)
            frame->UpdateIdleMessage();
    }
}

// Finds the shift that brings a 64-bit range down to at most max_steps, which also makes it fit
// the control's int. A range of 1000 with a limit of 100 gives 500, 250, 125 and then 62, so the
// shift is 4. Negative arguments count as 0.
void CORVAFrameProgress::scale(int64_t range, int max_steps)
{
    m_range = std::max<int64_t>(range, 0);
    const int64_t limit = std::max(max_steps, 0);
    m_shift = 0;
    if (limit < m_range)
    {
        m_shift = 1;
        while ((m_range >> m_shift) > limit)
            ++m_shift;
    }
}

bool CORVAFrameProgress::Start(const CStringW &text, int64_t range, int max_steps)
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    if (frame == nullptr)
        return false;
    // The progress text becomes the idle text for its duration, so whatever refreshes the idle
    // text brings back this one. restore() puts the old text back.
    frame->m_idle_text = text;
    scale(range, max_steps);
    // m_active records whether the bar really appeared. Start() returns true even without it, and
    // SetPos() then returns false.
    m_active = frame->ProgressBegin(text, static_cast<int>(m_range >> m_shift));
    m_pos = 0;
    m_last_step = 0;
    return true;
}

bool CORVAFrameProgress::SetRange(int64_t range, int max_steps)
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    // Needs a running progress, because the new scale would otherwise be set for a bar that is not
    // shown.
    if (!m_active || frame == nullptr)
        return false;
    scale(range, max_steps);
    frame->ProgressSetRange(static_cast<int>(m_range >> m_shift));
    m_pos = 0;
    m_last_step = 0;
    return true;
}

bool CORVAFrameProgress::SetPos(int64_t pos)
{
    if (!m_active)
        return false;
    // A position outside the range is moved to its nearest end, so callers may overshoot.
    m_pos = std::clamp<int64_t>(pos, 0, m_range);
    const int step = static_cast<int>(m_pos >> m_shift);
    // With a shift of 4 the positions 0 to 15 are all step 0, and 16 is the first to move the bar.
    // The many calls in between cost neither a repaint nor a message pass.
    if (step == m_last_step)
        return true;
    m_last_step = step;
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    if (frame == nullptr)
        return false;
    frame->ProgressSetPos(step);
    if (m_pump)
    {
        // Handlers that run during the message pass may change the idle text or the flag, so both
        // are saved here and put back afterwards.
        const CStringW text = frame->m_idle_text;
        const bool was_protected = frame->m_idle_text_protected;
        frame->m_idle_text_protected = true;
        DoEventsWithDisableWindow(frame->m_hWnd);
        // The frame is looked up again, as a message handled in between may have closed it.
        if (CORVAFrameWnd *still = CORVAFrameWnd::main_frame())
        {
            still->m_idle_text = text;
            still->m_idle_text_protected = was_protected;
            if (!was_protected)
                still->UpdateIdleMessage();
        }
    }
    return true;
}

bool CORVAFrameProgress::End()
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    // A second call finds m_active cleared and returns false, which lets the destructor call End()
    // after the caller already has.
    if (!m_active || frame == nullptr)
        return false;
    frame->ProgressEnd();
    m_active = false;
    return true;
}

// --- Menus and toolbars ----------------------------------------------------------------------------

bool CORVAFrameWnd::load_menubar(const wchar_t *element)
{
    // A configuration without a menu bar is no error: the frame keeps its resource menu.
    if (m_env.menu_config == nullptr || !m_env.menu_config->selectNode(L"menuBar"))
        return true;
    if (!m_menu_bar.Create(this))
        return false;
    // The empty document serves the loader when there are no global resources. It is static, so it
    // outlives the loader that refers to it.
    static const xml::CConfiguration no_document;
    xml::CConfigMenuLoader loader(m_mgr, *m_env.menu_config,
                                  m_env.global_resources != nullptr ? *m_env.global_resources : no_document, nullptr);
    CMenu menu;
    const bool loaded = loader.LoadMenu(m_env.menu_config->selectNode(element), menu, false, 0, 5);
    // Detach() passes the handle to the menu bar. If it stayed in the local object, the menu would
    // be destroyed on return.
    if (loaded)
        m_menu_bar.CreateFromMenu(menu.Detach());
    return loaded;
}

bool CORVAFrameWnd::load_toolbars()
{
    if (m_env.menu_config == nullptr)
        return false;
    const xml::node_list_ptr bars = m_env.menu_config->selectNodes(L"toolBars", L"toolBar");
    const int32_t count = xml::safeGetLength(bars);
    if (count == 0)
        return false;
    static const xml::CConfiguration no_document;
    xml::CConfigMenuLoader loader(m_mgr, *m_env.menu_config,
                                  m_env.global_resources != nullptr ? *m_env.global_resources : no_document, nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        // The try block covers a single toolbar, so an error in its XML is logged and the
        // remaining ones are still loaded.
        try
        {
            const xml::node_ptr node = bars->item(i);
            const xml::named_node_map_ptr attributes = node->attributes();
            const CStringW caption = loader.LoadCaption(attributes, L"toolBarCaptions");
            CStringW align = xml::getAttributeText(attributes, L"align").value_or(CStringW());
            align.Trim();
            std::vector<CORVACustomToolBarItem> items;
            if (!loader.LoadToolBar(node, items))
                continue;
            // "bottom" and "bottomLeft" go to the lower edge, and any other value, or none, to the
            // upper one. The two names ending in "Left" also begin a new row.
            const bool bottom = align == L"bottom" || align == L"bottomLeft";
            const bool new_row = align == L"topLeft" || align == L"bottomLeft";
            // The controls inside the items belong to the toolbar once it is created. If the
            // creation fails, they are deleted here, as nobody else would do it.
            if (!m_toolbars.Create(*this, m_mgr, caption, items, bottom ? kToolBarAlignBottom : kToolBarAlignTop,
                                   new_row))
                for (CORVACustomToolBarItem &item : items)
                    delete item.control;
        }
        catch (const xml::dom_error &error)
        {
            ORVASysLog(syslog_error, L"load_toolbars: %s\n", error.message.c_str());
        }
    }
    return true;
}

bool CORVAFrameWnd::update_toolbar_image(CCmdUI *ui, int image_command_id)
{
    return m_toolbars.UpdateToolBarImage(ui, image_command_id);
}

CORVACustomCmdItem *CORVAFrameWnd::GetCustomCmdItem(CCmdUI *ui)
{
    return m_toolbars.GetCustomCmdItem(ui);
}

bool CORVAFrameWnd::ShowPopupMenu(CMenu &menu, int x, int y, int auto_destroy, bool /*topmost*/)
{
    if (menu.GetSafeHmenu() == nullptr)
        return false;
    // The popup takes the handle over while it runs (the native one runs a loop of its own); its
    // choice comes to the frame as WM_COMMAND. A menu not destroyed with it goes back to its owner.
    const platform::HMENU handle = menu.Detach();
    platform::ui::TrackPopupMenu(handle, 0, x, y, m_hWnd);
    if (auto_destroy != 0)
        platform::ui::DestroyMenu(handle);
    else
        menu.Attach(handle);
    return true;
}

// --- Panes -----------------------------------------------------------------------------------------

IORVAPane *CORVAFrameWnd::find_pane(const CWnd *window) const
{
    for (IORVAPane *pane : m_panes)
        if (pane->GetPane() == window)
            return pane;
    return nullptr;
}

IORVAOutputPane *CORVAFrameWnd::find_output_pane(const CWnd *window) const
{
    for (IORVAOutputPane *pane : m_output_panes)
        if (pane->GetPane() == window)
            return pane;
    return nullptr;
}

void CORVAFrameWnd::RegisterPane(IORVAPane *pane)
{
    if (pane != nullptr)
        m_panes.push_back(pane);
}

void CORVAFrameWnd::UnregisterPane(IORVAPane *pane)
{
    // A pane that is also an output pane stands in both lists and must leave both. The cast looks
    // into the object, so it must still be alive when it is unregistered.
    m_panes.remove(pane);
    if (auto *output = dynamic_cast<IORVAOutputPane *>(pane))
        UnregisterOutputPane(output);
}

int CORVAFrameWnd::GetInitialPaneSize(PaneLayoutInfo group) const
{
    // Just the groups 0 to 2 have a size. For any other value the result is 0, which
    // CalcInitialPaneRect() reads as "no size given".
    return group >= 0 && group <= 2 ? m_initial_pane_size[group] : 0;
}

void CORVAFrameWnd::SetInitialPaneSize(PaneLayoutInfo group, int size)
{
    if (group >= 0 && group <= 2)
        m_initial_pane_size[group] = size;
}

namespace
{
// Both the pane's own setting and its window must allow tabs. GetPane() must not be null here.
bool attachable(IORVAPane *pane)
{
    return pane->IsEnabledAttachToTabWnd() && pane->GetPane()->CanBeAttached();
}
uint32_t secondary_alignment(PaneLayoutInfo group)
{
    // In group 2 the secondary panes stand to the right of the primary ones, in the other groups
    // below them.
    return group == 2 ? CBRS_ALIGN_RIGHT : CBRS_ALIGN_BOTTOM;
}
} // namespace

void CORVAFrameWnd::GetFirstPane(PaneLayoutInfo group, IORVAPane *&first_primary, IORVAPane *&first_secondary,
                                 IORVAPane *excluded, bool undock) const
{
    // Both results are set first, so a group without suitable panes leaves null in them. The order
    // of registration decides which pane is the first.
    first_primary = nullptr;
    first_secondary = nullptr;
    for (IORVAPane *pane : m_panes)
    {
        // The low two bits of the layout value are the group, while kPaneSecondary marks the kind.
        // The excluded pane is one that is about to be placed and must not find itself.
        if (pane == excluded || (pane->LayoutInfo() & 3) != group)
            continue;
        CDockablePane *window = pane->GetPane();
        if (window == nullptr || !window->IsVisible() || !pane->IsEnabledLayout() || window->IsFloating())
            continue;
        // Every matching pane is undocked, not just the two that are returned, because
        // LayoutPanes() docks them all again from the start.
        if (undock)
            window->UndockPane(true);
        if ((pane->LayoutInfo() & kPaneSecondary) == 0)
        {
            if (first_primary == nullptr)
                first_primary = pane;
        }
        else if (first_secondary == nullptr)
            first_secondary = pane;
    }
}

void CORVAFrameWnd::LayoutPanes()
{
    for (PaneLayoutInfo group = 0; group <= 2; ++group)
        LayoutPanes(group);
}

void CORVAFrameWnd::LayoutPanes(PaneLayoutInfo group)
{
    IORVAPane *primary = nullptr;
    IORVAPane *secondary = nullptr;
    // Takes the whole group out of its docking places and finds its first panes. The primary one
    // is docked next, and the other primary panes become its tabs.
    GetFirstPane(group, primary, secondary, nullptr, true);
    if (primary != nullptr)
    {
        primary->GetPane()->DockPane();
        for (IORVAPane *pane : m_panes)
            if (pane != primary && (pane->LayoutInfo() & 7) == group && pane->GetPane()->IsVisible() &&
                pane->IsEnabledLayout() && attachable(pane))
                pane->GetPane()->AttachToTabWnd(primary->GetPane(), false);
    }
    // The secondary panes follow, as they are docked against the primary one and need it in place.
    LayoutPanes(secondary, primary, group | kPaneSecondary);
}

void CORVAFrameWnd::LayoutPanes(IORVAPane *first_secondary, IORVAPane *first_primary, PaneLayoutInfo group_and_kind)
{
    if (first_secondary == nullptr)
        return;
    const PaneLayoutInfo group = group_and_kind & 3;
    // Without a primary pane the first secondary one takes the edge itself, so the group still
    // appears.
    if (first_primary != nullptr)
        first_secondary->GetPane()->DockToWindow(first_primary->GetPane(), secondary_alignment(group));
    else
        first_secondary->GetPane()->DockPane();
    for (IORVAPane *pane : m_panes)
        if (pane != first_secondary && (pane->LayoutInfo() & 7) == group_and_kind && pane->GetPane()->IsVisible() &&
            pane->IsEnabledLayout() && attachable(pane))
            pane->GetPane()->AttachToTabWnd(first_secondary->GetPane(), false);
}

void CORVAFrameWnd::LayoutPane(IORVAPane *pane)
{
    if (pane == nullptr || pane->GetPane() == nullptr)
        return;
    const PaneLayoutInfo group = pane->LayoutInfo() & 3;
    const bool secondary = (pane->LayoutInfo() & kPaneSecondary) != 0;
    IORVAPane *first_primary = nullptr;
    IORVAPane *first_secondary = nullptr;
    // Searches without undocking: the panes already on screen stay where they are, and just the
    // given one is placed.
    GetFirstPane(group, first_primary, first_secondary, pane, false);
    IORVAPane *same = secondary ? first_secondary : first_primary;
    // The places are tried in order: as a tab on a pane of the same kind, beside the first primary
    // pane for a secondary one, and last at an edge of its own with the initial size.
    if (same != nullptr && attachable(pane))
        pane->GetPane()->AttachToTabWnd(same->GetPane(), false);
    else if (secondary && first_primary != nullptr)
        pane->GetPane()->DockToWindow(first_primary->GetPane(), secondary_alignment(group));
    else
    {
        CRect rect;
        pane->GetPane()->DockPane(CalcInitialPaneRect(pane, rect));
    }
}

const RECT *CORVAFrameWnd::CalcInitialPaneRect(IORVAPane *pane, CRect &rect) const
{
    const PaneLayoutInfo group = pane->LayoutInfo() & 3;
    const int size = GetInitialPaneSize(group);
    // Null means that there is no initial size to apply. Otherwise the result points to the
    // caller's rectangle and is valid as long as that is.
    if (group == 3 || size <= 0)
        return nullptr;
    CRect window;
    pane->GetPane()->GetWindowRect(&window);
    // In group 2 the size is a height, in the groups 0 and 1 a width. A size of 200 in group 0 for
    // a window 500 high gives 200 by 500.
    rect = group == 2 ? CRect(0, 0, window.Width(), size) : CRect(0, 0, size, window.Height());
    return &rect;
}

bool CORVAFrameWnd::RegisterOutputPane(IORVAOutputPane *pane)
{
    if (pane == nullptr || pane->GetPane() == nullptr)
        return false;
    m_output_panes.push_back(pane);
    CDockablePane *window = pane->GetPane();
    window->EnableDocking(CBRS_ALIGN_ANY);
    for (IORVAOutputPane *other : m_output_panes)
    {
        // The new pane is already in the list at this point and must not be attached to itself.
        if (other == pane || other->GetPane() == nullptr)
            continue;
        const CORVAPaneContainer *host = other->GetPane()->container();
        // Tabs are added to a visible block docked at the bottom. Output panes that float or stand
        // at another edge are passed over, and without a match the new pane is docked by itself.
        if (host != nullptr && window_shown(host) && !host->floating() && host->edge() == CBRS_ALIGN_BOTTOM)
        {
            window->AttachToTabWnd(other->GetPane(), true);
            return true;
        }
    }
    window->DockPane();
    return true;
}

void CORVAFrameWnd::UnregisterOutputPane(IORVAOutputPane *pane)
{
    m_output_panes.remove(pane);
}

void CORVAFrameWnd::close_output_pane(IORVAOutputPane *pane)
{
    // Removed from the list first, so that no enumeration meets a pane that is on its way out.
    m_output_panes.remove(pane);
    if (CDockablePane *window = pane->GetPane(); window != nullptr && window->m_hWnd != nullptr)
    {
        window->ShowPane(false, false, false);
        // Posted and not sent, because the call may come from a handler of the pane's own window,
        // which has to finish before the window goes.
        window->PostMessage(platform::WM_CLOSE);
    }
}

bool CORVAFrameWnd::CloseOutputPane(IORVAOutputPane *pane)
{
    if (pane == nullptr)
        return false;
    // Closes without asking QueryClosePane(), unlike OnCloseDockingPane().
    close_output_pane(pane);
    return true;
}

// True lets the caller go on with its own closing, which is the case for panes that are not output
// panes. False has two meanings: the pane refused, or it is already being closed from here.
bool CORVAFrameWnd::OnCloseDockingPane(CDockablePane *pane)
{
    if (pane == nullptr)
        return true;
    IORVAOutputPane *output = find_output_pane(pane);
    if (output == nullptr)
        return true;
    if (!output->QueryClosePane())
        return false;
    close_output_pane(output);
    return false;
}

bool CORVAFrameWnd::OnCloseMiniFrame(CORVAPaneContainer *frame)
{
    if (frame == nullptr)
        return true;
    // The output panes are gathered first, so the later steps do not depend on the block's list
    // while its windows close.
    std::vector<IORVAOutputPane *> inside;
    for (CDockablePane *pane : frame->panes())
        if (IORVAOutputPane *output = find_output_pane(pane))
            inside.push_back(output);
    // All are asked before the first is closed. A refusal from one leaves the whole floating block
    // as it was.
    for (IORVAOutputPane *output : inside)
        if (!output->QueryClosePane())
            return false;
    for (IORVAOutputPane *output : inside)
    {
        m_output_panes.remove(output);
        if (CDockablePane *window = output->GetPane(); window != nullptr && window->m_hWnd != nullptr)
            window->PostMessage(platform::WM_CLOSE);
    }
    return true;
}

void CORVAFrameWnd::EnumOutputPane(IORVAEnumOutputPaneListener &listener)
{
    for (auto it = m_output_panes.begin(); it != m_output_panes.end();)
    {
        // The iterator moves on before the call, so the listener may unregister the pane it is
        // given. It must not remove the one that follows.
        IORVAOutputPane *pane = *it++;
        if (!listener.OnEnumOutputPane(pane))
            return;
    }
}

void CORVAFrameWnd::EnumOutputPane(const std::function<void(IORVAOutputPane *)> &f)
{
    // An empty function is reported even when there are no panes, so the mistake does not depend
    // on what is open.
    if (!f)
        throw std::bad_function_call();
    for (auto it = m_output_panes.begin(); it != m_output_panes.end();)
        f(*it++);
}

bool CORVAFrameWnd::EnumOutputPaneUntilSuccess(const std::function<bool(IORVAOutputPane *)> &f)
{
    if (!f)
        throw std::bad_function_call();
    for (auto it = m_output_panes.begin(); it != m_output_panes.end();)
        if (f(*it++))
            return true;
    return false;
}

IORVAOutputPane *CORVAFrameWnd::FindOutputPane(const std::function<IORVAOutputPane *(IORVAOutputPane *)> &f)
{
    if (!f)
        throw std::bad_function_call();
    // The function may return a pane other than the one it was given. The first result that is not
    // null ends the search.
    for (auto it = m_output_panes.begin(); it != m_output_panes.end();)
        if (IORVAOutputPane *found = f(*it++))
            return found;
    return nullptr;
}

// --- Docking geometry ------------------------------------------------------------------------------

CORVAPaneContainer *CORVAFrameWnd::new_container(CDockablePane *pane, bool floating)
{
    if (m_hWnd == nullptr)
        return nullptr;
    auto container = std::make_unique<CORVAPaneContainer>(*this, floating);
    CRect rect(0, 0, 0, 0);
    if (floating && pane != nullptr && pane->m_hWnd != nullptr)
    {
        pane->GetWindowRect(&rect);
        // A floating block opens where its pane stands, but at least 200 by 150 plus the caption:
        // a pane of 120 by 300 gives a width of 200 and keeps its height of 300 below the caption.
        rect.right = rect.left + std::max<int>(rect.Width(), 200);
        rect.bottom = rect.top + std::max<int>(rect.Height(), 150) + CORVAPaneContainer::kCaptionHeight;
    }
    if (!container->create(rect))
        return nullptr;
    // m_containers owns the block, and the caller gets a plain pointer. drop_container() does not
    // delete it, so the pointer stays good while the frame keeps its list.
    CORVAPaneContainer *made = container.get();
    m_containers.push_back(std::move(container));
    if (pane != nullptr)
        made->add(pane, true);
    return made;
}

void CORVAFrameWnd::drop_container(CORVAPaneContainer *container)
{
    // Blocks may be emptied inside their own handlers: an empty one is only hidden here and kept
    // (it holds nothing) until the frame goes.
    if (container != nullptr && container->m_hWnd != nullptr && container->panes().empty())
        container->ShowWindow(platform::SW_HIDE);
    // Closes the gap in the chain. If B stood next to A and C next to B, dropping B puts C next to
    // A. Dropping A leaves B without a neighbour, so B takes over A's edge.
    for (auto &other : m_containers)
        if (other->m_next_to == container)
        {
            other->m_next_to = container->m_next_to;
            if (other->m_next_to == nullptr)
                other->m_edge = container->m_edge;
        }
}

CRect CORVAFrameWnd::dock_site_rect(uint32_t alignment) const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // A hidden status bar takes no room, so the lower toolbars then reach down to the edge of the
    // window.
    const int status = window_shown(&m_status_bar) ? CORVAStatusBar::kHeight : 0;
    if (alignment == kToolBarAlignTop || alignment == CBRS_ALIGN_TOP)
        return {client.left, client.top, client.right, client.top + m_toolbars.rows_height(kToolBarAlignTop)};
    // With the client area ending at 600, a status bar of 20 and toolbar rows of 30, the lower
    // site reaches from 550 to 580.
    const int bottom = client.bottom - status;
    return {client.left, bottom - m_toolbars.rows_height(kToolBarAlignBottom), client.right, bottom};
}

void CORVAFrameWnd::RecalcLayout()
{
    // Moving the children can lead back to this method. The flag makes such a nested call return,
    // as the outer one is still placing the parts.
    if (m_hWnd == nullptr || m_in_layout)
        return;
    m_in_layout = true;
    // This rectangle is what is still free. The status bar, the toolbars and the docked blocks
    // each cut off their share in that order, and the view gets the rest.
    CRect client;
    GetClientRect(&client);
    if (m_status_bar.m_hWnd != nullptr)
    {
        if (window_shown(&m_status_bar))
        {
            m_status_bar.MoveWindow(client.left, client.bottom - CORVAStatusBar::kHeight, client.Width(),
                                    CORVAStatusBar::kHeight, true);
            client.bottom -= CORVAStatusBar::kHeight;
        }
    }
    for (const uint32_t alignment : {kToolBarAlignTop, kToolBarAlignBottom})
    {
        const CRect site = dock_site_rect(alignment);
        for (CORVAToolBar *bar : m_toolbars.toolbars())
        {
            if (bar->alignment() != alignment || bar->m_hWnd == nullptr)
                continue;
            if (!bar->m_docked)
            {
                bar->ShowWindow(platform::SW_HIDE);
                continue;
            }
            // The stored rectangle is relative to the docking site, so it stays valid when the
            // window changes its size and the lower site moves.
            CRect rect = bar->m_dock_rect;
            rect.OffsetRect(site.left, site.top);
            bar->MoveWindow(rect, true);
        }
        if (alignment == kToolBarAlignTop)
            client.top = site.bottom;
        else
            client.bottom = site.top;
    }
    // Blocks at the edges in docking order; the blocks docked next to one share its strip.
    for (const auto &owned : m_containers)
    {
        CORVAPaneContainer *root = owned.get();
        // A chain is placed once, when the loop meets its root. For floating and empty blocks
        // root_of() gives null, so they are passed over too.
        if (root_of(root) != root)
            continue;
        std::vector<CORVAPaneContainer *> chain{root};
        bool side_by_side = false;
        // The chain grows while it is being read, which also finds blocks next to those just
        // added. An index is used because push_back() may move the elements and would spoil an
        // iterator.
        for (size_t k = 0; k < chain.size(); ++k)
            for (const auto &other : m_containers)
                if (other.get() != chain[k] && other->m_next_to == chain[k] && root_of(other.get()) == root)
                {
                    // One direction holds for the whole chain, and the block added last decides
                    // it.
                    side_by_side = other->m_next_to_alignment == CBRS_ALIGN_RIGHT;
                    chain.push_back(other.get());
                }
        CRect strip = client;
        const int size = root->m_size;
        switch (root->m_edge)
        {
        case CBRS_ALIGN_RIGHT:
            // The strip is held within the free area: a size of 500 in a free width of 300 takes
            // the 300 and leaves the view a width of 0, not a negative one.
            strip.left = std::max<int>(client.left, client.right - size);
            client.right = strip.left;
            break;
        case CBRS_ALIGN_TOP:
            strip.bottom = std::min<int>(client.bottom, client.top + size);
            client.top = strip.bottom;
            break;
        case CBRS_ALIGN_BOTTOM:
            strip.top = std::max<int>(client.top, client.bottom - size);
            client.bottom = strip.top;
            break;
        // The left edge, and also any value that is none of the three above.
        default:
            strip.right = std::min<int>(client.right, client.left + size);
            client.left = strip.right;
            break;
        }
        const int n = static_cast<int>(chain.size());
        for (int k = 0; k < n; ++k)
        {
            CRect part = strip;
            if (side_by_side)
            {
                // Multiplying before dividing spreads the remainder: a width of 100 in three parts
                // gives the borders 0, 33, 66 and 100. Each part starts where the one before it
                // ends, so no gap is left.
                part.left = strip.left + strip.Width() * k / n;
                part.right = strip.left + strip.Width() * (k + 1) / n;
            }
            else
            {
                part.top = strip.top + strip.Height() * k / n;
                part.bottom = strip.top + strip.Height() * (k + 1) / n;
            }
            chain[static_cast<size_t>(k)]->MoveWindow(part, true);
        }
    }
    // Placed last, when the free area is final.
    if (m_view_host && m_view_host->m_hWnd != nullptr)
        m_view_host->MoveWindow(client, true);
    m_in_layout = false;
}
} // namespace ORVA
