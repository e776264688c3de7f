// The module base: identity, command tables with empty defaults, and the forwarding members that
// reach the manager.
#include <orva/resource_mgr.h>
#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
namespace
{
// Gives modules their settings, command registration, popup menus and default tables. The
// constructor loads the two settings documents, both with the root element named here;
// OnLoadModule registers the commands, OnCreate builds the image list, OnInitToolBarImages shares
// its images with the toolbars, and OnDestroy saves the settings. The manager holds the shared
// state, such as timers and the active view, so the forwarding members pass this along where it
// has to know the owner.
constexpr wchar_t kModuleSettingsRoot[] = L"configuration";
} // namespace

CORVAModule::CORVAModule(const wchar_t *name, CORVAModuleMgr &mgr, platform::HINSTANCE resource_handle)
    : m_name(name != nullptr ? name : L""), m_mgr(mgr), m_resource_handle(resource_handle),
      m_module_id(mgr.gen_module_id())
{
    // Both documents are named after the module: the user's in the per-user folder (an empty one
    // when missing or unreadable), the defaults language-specific (empty when missing). Without
    // an application there are no folders, and the user's document is only held in memory.
    const CStringW file = m_name + L".xml";
    // A module without a name takes the in-memory path too, since its file would be just ".xml".
    if (CORVAApp *app = ORVAGetApp(); app != nullptr && !app->ApplicationPath().empty() && !m_name.IsEmpty())
    {
        m_moduleConfig.loadDocument(app->ApplicationPath() + file.GetString(), nullptr, true, true,
                                    kModuleSettingsRoot);
        m_defaultModuleConfig.loadDocument(app->LangSpecificConfigFileName(file), nullptr, false, true,
                                           kModuleSettingsRoot);
    }
    else
        m_moduleConfig.createDocument(pathname(), nullptr, kModuleSettingsRoot);
}

CORVAModule::~CORVAModule()
{
    // The manager is still whole here: it deletes its modules before its own members go.
    m_mgr.kill_all_timers(this);
    // OnInitToolBarImages gave the shared collection a pointer to m_default_image_list. It has to
    // be withdrawn before this member is destroyed.
    CORVAToolBarImages::instance().forget(&m_default_image_list);
}

// The names come first: UpdateCommandText finds commands by their registered names and skips the
// rest.
void CORVAModule::OnLoadModule()
{
    m_mgr.RegisterCommandNames(this, GetCommandNameDef());
    m_mgr.UpdateCommandText(this, get_resource_mgr());
    m_mgr.RegisterControlIds(this, GetControlIds());
}

bool CORVAModule::OnCreate()
{
    // The default image list is built by the UI manager from GetDefaultImageData; without a UI
    // manager (a tool without the desktop) the module simply has no command images.
    CORVAUIManager *ui = ui_mgr();
    return ui == nullptr || ui->build_image_list(m_default_image_list, GetDefaultImageData());
}

// Tries the module's own resources first and then the frame's menu configuration, so a module can
// bring its own version of a popup. Items without a module attribute belong to this module in
// both.
bool CORVAModule::LoadPopupMenu(CMenu &menu, const resource_mgr *resources, const wchar_t *id)
{
    const CORVAFrameWnd *main = frame();
    // Stands in when there is no frame or no global document, because the loader takes a
    // reference.
    static const xml::CConfiguration no_document;
    const xml::CConfiguration *global = main != nullptr ? main->environment().global_resources : nullptr;
    const xml::CConfiguration &globals = global != nullptr ? *global : no_document;
    if (resources != nullptr && xml::CConfigMenuLoader(m_mgr, *resources, globals, this).LoadPopupMenu(menu, L"popupMenus", id))
        return true;
    const xml::CConfiguration *menus = main != nullptr ? main->environment().menu_config : nullptr;
    return menus != nullptr && xml::CConfigMenuLoader(m_mgr, *menus, globals, this).LoadPopupMenu(menu, L"popupMenus", id);
}

bool CORVAModule::ShowPopupMenu(CMenu &menu, int x, int y, bool auto_destroy)
{
    CORVAFrameWnd *main = frame();
    // An empty menu is turned down here, before the frame is asked to show it.
    if (main == nullptr || menu.GetSafeHmenu() == nullptr || menu.GetMenuItemCount() <= 0)
        return false;
    return main->ShowPopupMenu(menu, x, y, auto_destroy ? 1 : 0, false);
}

bool CORVAModule::ShowPopupMenu(const resource_mgr *resources, const wchar_t *id, int x, int y, bool auto_destroy)
{
    CMenu menu;
    if (!LoadPopupMenu(menu, resources, id))
        return false;
    const bool shown = ShowPopupMenu(menu, x, y, auto_destroy);
    // Destroyed only if a handle is still held after the menu was shown, so a handle already given
    // up is not destroyed again.
    if (menu.GetSafeHmenu() != nullptr)
        menu.DestroyMenu();
    return shown;
}

bool CORVAModule::ShowPopupMenu(const resource_mgr *resources, const wchar_t *id, bool auto_destroy)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    // Opens at the position of the current message; without a window table it opens at 0, 0.
    const POINT at = table != nullptr ? table->message_pos() : POINT{0, 0};
    return ShowPopupMenu(resources, id, at.x, at.y, auto_destroy);
}

bool CORVAModule::OnInitToolBarImages()
{
    // Having no images is not a failure. Returning false would make the manager's OnCreate give
    // up.
    if (m_default_image_list.IsEmpty())
        return true;
    // The table ends at the first entry with a negative image, so entries behind such a one are
    // not seen.
    for (CommandImageDef *entry = GetCommandImageDef(); entry != nullptr && entry->image >= 0; ++entry)
    {
        if (entry->command == 0)
            continue;
        // The image joins the toolbars' shared collection under the command id.
        CORVAToolBarImages::instance().set_image(entry->command, &m_default_image_list, image_of(entry->image));
        // The index in the shared collection is written back into the module's table, which is why
        // the table is not const.
        entry->toolbar_image = CORVAToolBarImages::instance().GetCmdImage(entry->command);
    }
    return true;
}

bool CORVAModule::OnDestroy()
{
    if (m_moduleConfig)
    {
        // Written beside the target first and then moved over it, so an interrupted save leaves
        // the previous settings.
        if (m_moduleConfig.is_modified() && !m_moduleConfig.fileName().IsEmpty())
            m_moduleConfig.saveDocument();
        m_moduleConfig.closeDocument(true);
    }
    m_defaultModuleConfig.closeDocument(true);
    return true;
}

// Closes without saving; the settings are written in OnDestroy, which has to run earlier.
void CORVAModule::OnExitInstance()
{
    m_moduleConfig.closeDocument(true);
    m_defaultModuleConfig.closeDocument(true);
}

// Returns -1 for a command without an image; the toolbar loader leaves such a command out unless
// it has a control class.
int CORVAModule::OnQueryItemImageIndex(unsigned command)
{
    if (command == 0 || m_default_image_list.IsEmpty())
        return -1;
    for (const CommandImageDef *entry = GetCommandImageDef(); entry != nullptr && entry->image >= 0; ++entry)
        if (entry->command == command)
            return entry->image;
    return -1;
}

LRESULT CORVAModule::OnRegisteredMessage(unsigned /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/, bool &handled)
{
    // Leaving handled false lets the manager offer the message to the next module.
    handled = false;
    return 0;
}

resource_mgr *CORVAModule::get_resource_mgr()
{
    return &view_resource_mgr();
}

namespace
{
// The defaults hold nothing but their end marks: a null id, a null pointer and a negative image.
// Loops over them stop at once and need no test for a missing table.
const ORVACommandNameDef module_empty_command_table[] = {{nullptr, nullptr, nullptr}};
unsigned *const module_empty_control_ids[] = {nullptr};
CORVAModule::CommandImageDef module_empty_image_table[] = {{0, -1, -1}};
} // namespace

const ORVACommandNameDef *CORVAModule::GetCommandNameDef()
{
    return module_empty_command_table;
}

unsigned *const *CORVAModule::GetControlIds()
{
    return module_empty_control_ids;
}

CORVAModule::CommandImageDef *CORVAModule::GetCommandImageDef()
{
    return module_empty_image_table;
}

CORVAModule::CommandImageDef *CORVAModule::GetPopupImageDef()
{
    return module_empty_image_table;
}

// May be null; LoadPopupMenu and ShowPopupMenu test for that.
CORVAFrameWnd *CORVAModule::frame() const noexcept
{
    return m_mgr.frame();
}
CORVAHandlerMgr *CORVAModule::handler_mgr() const noexcept
{
    return m_mgr.handler_mgr();
}
CORVAUIManager *CORVAModule::ui_mgr() const noexcept
{
    return m_mgr.ui_mgr();
}
unsigned CORVAModule::new_pane_id() const noexcept
{
    return m_mgr.new_pane_id();
}
unsigned CORVAModule::new_control_id() const noexcept
{
    return m_mgr.new_control_id();
}
// Reserves an id under this module without starting a timer; restart_timer can start it later.
unsigned CORVAModule::allocate_timer()
{
    return m_mgr.allocate_timer(this);
}
// Returns 0 when the timer could not be started.
unsigned CORVAModule::set_timer(unsigned interval)
{
    return m_mgr.set_timer(this, interval);
}
// False for an id that belongs to another module, whose timer keeps running.
bool CORVAModule::kill_timer(unsigned id)
{
    return m_mgr.kill_timer(this, id);
}
bool CORVAModule::pause_timer(unsigned id)
{
    return m_mgr.pause_timer(this, id);
}
bool CORVAModule::restart_timer(unsigned id, unsigned interval)
{
    return m_mgr.restart_timer(this, id, interval);
}
CORVAView *CORVAModule::active_view() const noexcept
{
    return m_mgr.active_view();
}
const intrusive_ptr<view3d> &CORVAModule::active_view3d() const noexcept
{
    return m_mgr.active_view3d();
}
void CORVAModule::set_active_view(CORVAView *view, const intrusive_ptr<view3d> &view3d)
{
    m_mgr.set_active_view(view, view3d);
}
// The module is its own receiver: the message comes back later through its OnModuleMessage.
bool CORVAModule::PostModuleMessage(unsigned message, WPARAM wparam, LPARAM lparam)
{
    return m_mgr.PostModuleMessage(this, message, wparam, lparam);
}
void CORVAModule::AddShortcutKey(uint8_t flags, uint16_t key, uint16_t command)
{
    m_mgr.AddShortcutKey(flags, key, command);
}
} // namespace ORVA
