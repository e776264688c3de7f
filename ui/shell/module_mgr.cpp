// The module manager: module list and lookups, plug-in loading, commands, timers, the
// module-message queue, registered messages and the fan-out of frame events.
#include <orva/desktop_utils.h>
#include <orva/syslog.h>
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/app.h>
#include <orva/ui/command_service.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/property_pages.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>
#include <orva/xml_document.h>

#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <dlfcn.h>

#include <algorithm>
#include <cwchar>
#include <exception>

namespace ORVA
{
namespace
{
// Owns the modules and carries events from the frame and commands from outside to them.
// load_modules puts the UI manager first and plug-ins after it, post_load_modules lets them
// register their commands, and OnCreate runs the creation passes. Events walk m_modules in load
// order; some reach all modules, others stop at the first that takes or refuses them.
// PostModuleMessage and post_command fill two queues under m_queue_lock, which OnModuleMessage
// empties. The command service starts last in OnCreate and stops first in OnDestroy.
constexpr wchar_t kModuleSuffix[] = L"64.plg";
constexpr wchar_t kHandlerSuffix[] = L".dplg";

// The null handle stands for the running program, so this is the folder the program lies in.
pathname module_mgr_default_folder()
{
    return pathname(static_cast<platform::HMODULE>(nullptr)).dirname();
}

// Opens a library of the program folder by its absolute path; never through the search path.
void *module_mgr_open_library(const pathname &folder, const CStringW &file)
{
    pathname path(folder);
    path.append(L'/').append(file.GetString());
    // A relative path is refused, since dlopen would resolve it against the current directory.
    if (!pathname::is_absolute(path.c_str()))
        return nullptr;
    const std::string bytes = platform::to_utf8(path.c_str());
    // RTLD_NOW makes a library with unresolved symbols fail here and not at a later call.
    // RTLD_LOCAL keeps its symbols from being used to resolve those of libraries loaded
    // afterwards.
    return ::dlopen(bytes.c_str(), RTLD_NOW | RTLD_LOCAL);
}
} // namespace

// Accepts a bare file name: no slash, no backslash and no ".." at any place. "view" passes, while
// "../view" and "a..b" do not.
bool IsSafeModuleName(const wchar_t *name)
{
    if (name == nullptr || *name == 0)
        return false;
    return std::wcschr(name, L'/') == nullptr && std::wcschr(name, L'\\') == nullptr &&
           std::wcsstr(name, L"..") == nullptr;
}

namespace
{
// A name from the settings, checked before it becomes part of a path.
bool module_mgr_check_name(const CStringW &name)
{
    // GetLength counts all characters, wcslen stops at the first null. If they differ, the name
    // has a null inside and its tail would be lost when the path is built, so it is refused.
    if (static_cast<size_t>(name.GetLength()) != std::wcslen(name.GetString()) || !IsSafeModuleName(name))
    {
        ORVASysLog(syslog_error, L"refused library name \"%s\"\n", name.GetString());
        return false;
    }
    return true;
}
} // namespace

CORVAModuleMgr::CORVAModuleMgr() : m_program_folder(module_mgr_default_folder()) {}

CORVAModuleMgr::~CORVAModuleMgr()
{
    // The service goes first, so that its thread no longer posts commands while the modules are
    // deleted.
    stop_command_service();
    // Last to first, so the UI manager goes last; a module's destructor still finds this manager
    // whole (its timers are released here).
    while (!m_modules.empty())
    {
        CORVAModule *module = m_modules.back();
        module->OnBeforeDelete();
        delete module;
        m_modules.pop_back();
    }
    m_modules_by_id.clear();
}

// The pointers are borrowed: cleanup sets them to null and deletes nothing.
bool CORVAModuleMgr::initialize(CWnd *frame, CORVAHandlerMgr *handler_mgr)
{
    m_frame = frame;
    m_handler_mgr = handler_mgr;
    return true;
}

void CORVAModuleMgr::cleanup()
{
    m_frame = nullptr;
    m_frame_object = nullptr;
    m_handler_mgr = nullptr;
}

// A callback in m_notify takes the place of the application's own display; with neither, the text
// is dropped.
void CORVAModuleMgr::notify(const wchar_t *first, const wchar_t *second, bool is_module) const
{
    if (m_notify)
        m_notify(first, second, is_module);
    else if (CORVAApp *app = ORVAGetApp())
        app->notify(first, second, is_module);
}

// Tests the pointer, the handle and the window itself, because the frame object can outlast its
// window. The timer functions rely on this before they touch m_frame.
bool CORVAModuleMgr::frame_alive() const
{
    return m_frame != nullptr && m_frame->GetSafeHwnd() != nullptr && m_frame->IsWindow();
}

void CORVAModuleMgr::add_module(CORVAModule *module)
{
    if (module == nullptr)
        return;
    // The map serves lookups by id; the vector keeps the load order that events follow.
    m_modules_by_id[module->module_id()] = module;
    m_modules.push_back(module);
}

// Both arguments are meant to be the same object: once as a module for the list and once through
// its own interface for ui_mgr.
void CORVAModuleMgr::add_ui_manager(CORVAModule *module, CORVAUIManager *ui_mgr)
{
    m_ui_mgr = ui_mgr;
    add_module(module);
}

CORVAModule *CORVAModuleMgr::find_module(const wchar_t *name) const
{
    if (name == nullptr || *name == 0)
        return nullptr;
    // Case is ignored, and of two modules with the same name the one loaded first is found.
    for (CORVAModule *module : m_modules)
        if (module->name().CompareNoCase(name) == 0)
            return module;
    return nullptr;
}

CORVAModule *CORVAModuleMgr::find_module(unsigned id) const
{
    const auto found = m_modules_by_id.find(id);
    return found != m_modules_by_id.end() ? found->second : nullptr;
}

// --- Loading ---------------------------------------------------------------------------------

CORVAModule *CORVAModuleMgr::load_module(const wchar_t *name)
{
    const CStringW text(name != nullptr ? name : L"");
    if (!module_mgr_check_name(text))
        return nullptr;
    // The suffix is joined to the name from the settings, so "grid" is looked for as "grid64.plg".
    void *library = module_mgr_open_library(m_program_folder, text + kModuleSuffix);
    if (library == nullptr)
        return nullptr;
    // Libraries stay loaded: their code may still be referenced by objects they made.
    auto *entry = reinterpret_cast<ORVAInitModuleProc *>(::dlsym(library, "ORVAInitModule"));
    if (entry == nullptr)
        return nullptr;
    CORVAModule *module = entry(this);
    if (module == nullptr)
        return nullptr;
    // From here on the manager owns the module and deletes it in its destructor.
    add_module(module);
    notify(nullptr, module->name(), true);
    return module;
}

namespace
{
// The values of section/key in the application's default settings, in document order.
std::vector<CStringW> module_mgr_setting_list(const wchar_t *section, const wchar_t *key)
{
    std::vector<CStringW> names;
    if (CORVAApp *app = ORVAGetApp())
        app->DefaultConfig().getStrings(section, key, names, true);
    return names;
}
} // namespace

bool CORVAModuleMgr::load_modules(const wchar_t *section, const wchar_t *key)
{
    // Only the first call finds the list empty. A later call with another section adds its
    // plug-ins behind the existing modules and makes no second UI manager.
    if (m_modules.empty())
    {
        // The built-in first module: the first to see every event and the last to go.
        auto *ui_mgr = new CORVAUIManagerImpl(*this);
        add_ui_manager(ui_mgr, ui_mgr);
    }
    return load_modules(module_mgr_setting_list(section, key));
}

bool CORVAModuleMgr::load_dataset_handlers(const wchar_t *section, const wchar_t *key)
{
    return load_dataset_handlers(module_mgr_setting_list(section, key));
}

// A refused name or a library that does not load is passed over, and the result is still true, so
// one missing plug-in does not keep the others out.
bool CORVAModuleMgr::load_modules(const std::vector<CStringW> &names)
{
    for (const CStringW &name : names)
        if (module_mgr_check_name(name))
            load_module(name);
    return true;
}

// A separate pass over the finished list, so that a module can already find those loaded after it.
void CORVAModuleMgr::post_load_modules()
{
    for (CORVAModule *module : m_modules)
        module->OnLoadModule();
}

bool CORVAModuleMgr::load_dataset_handlers(const std::vector<CStringW> &names)
{
    for (const CStringW &name : names)
    {
        if (!module_mgr_check_name(name))
            continue;
        // The name is tried as written and then with the suffix: "las" is looked for as "las" and
        // then as "las.dplg". No entry point is called, so a handler library has to make itself
        // known while it is being loaded.
        void *library = module_mgr_open_library(m_program_folder, name);
        if (library == nullptr)
            library = module_mgr_open_library(m_program_folder, name + kHandlerSuffix);
        if (library != nullptr)
            notify(nullptr, name, false);
    }
    return true;
}

// --- Commands --------------------------------------------------------------------------------

void CORVAModuleMgr::RegisterCommandNames(CORVAModule *module, const ORVACommandNameDef *table)
{
    if (module == nullptr || table == nullptr)
        return;
    // Ids run without gaps, and an id minus kFirstCommandId is the index in m_commands. With three
    // commands registered, the next one gets kFirstCommandId + 3. Lookups depend on this.
    unsigned next = kFirstCommandId + static_cast<unsigned>(m_commands.size());
    for (const ORVACommandNameDef *entry = table; entry->id != nullptr; ++entry)
    {
        // The table points at the module's own id variables. A command that is filtered out gets
        // -1 there, uses up no number and is not found by later lookups.
        if (!module->FilterRegisteringCommand(*entry))
        {
            *entry->id = static_cast<unsigned>(-1);
            continue;
        }
        *entry->id = next;
        ORVACommandInfo info;
        info.module = module;
        info.id = next;
        info.name = entry->name != nullptr ? entry->name : L"";
        info.text = entry->text != nullptr ? entry->text : L"";
        // If a module registers a name twice, lookup by name gives the later id; both entries stay
        // reachable by id.
        m_command_names[{module, info.name}] = next;
        m_commands.push_back(std::move(info));
        // Moves on only together with push_back, which keeps ids and indexes in step.
        ++next;
    }
}

// Fills in the texts of commands that are already registered. False means no resources, no command
// elements or a document error; texts set before an error are kept.
bool CORVAModuleMgr::UpdateCommandText(CORVAModule *module, const xml::CConfiguration *resources)
{
    if (resources == nullptr)
        return false;
    try
    {
        const xml::node_list_ptr nodes = resources->selectNodes(L"commands", L"command");
        const int32_t count = xml::safeGetLength(nodes);
        if (count == 0)
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            const xml::named_node_map_ptr attributes = nodes->item(i)->attributes();
            const auto trimmed = [&attributes](const wchar_t *attribute) {
                std::optional<CStringW> value = xml::getAttributeText(attributes, attribute);
                if (value)
                    value->Trim();
                return value;
            };
            const std::optional<CStringW> id = trimmed(L"id");
            if (!id)
                continue;
            // The key includes the module, so equal names in two modules do not mix. Elements for
            // unknown or filtered commands are skipped.
            const auto found = m_command_names.find({module, *id});
            if (found == m_command_names.end())
                continue;
            ORVACommandInfo &info = m_commands[found->second - kFirstCommandId];
            // A missing attribute leaves the field as it was, while an empty one clears it. The
            // same goes for the fields below.
            if (auto value = trimmed(L"caption"))
                info.caption = *value;
            if (auto value = trimmed(L"guidanceText"))
                info.guidance = *value;
            if (auto value = trimmed(L"extraGuidanceText"))
                info.extra_guidance = *value;
            if (auto value = trimmed(L"tooltipText"))
                info.tooltip = *value;
            const std::optional<CStringW> shortcut = trimmed(L"shortcutKey");
            unsigned char flags = 0;
            unsigned short key = 0;
            // flags and key count only if ParseKeyName succeeds; a shortcut it cannot read is left
            // out and the command keeps its texts.
            if (shortcut && !shortcut->IsEmpty() && ParseKeyName(*shortcut, flags, key))
                AddShortcutKey(flags, key, static_cast<uint16_t>(info.id));
        }
        return true;
    }
    catch (const xml::dom_error &error)
    {
        ORVASysLog(syslog_error, L"UpdateCommandText: %s\n", error.message.c_str());
        return false;
    }
}

// The list holds pointers to the module's id variables and ends with a null; each variable gets a
// fresh number.
void CORVAModuleMgr::RegisterControlIds(CORVAModule * /*module*/, unsigned *const *ids)
{
    for (; ids != nullptr && *ids != nullptr; ++ids)
        **ids = new_control_id();
}

const ORVACommandInfo *CORVAModuleMgr::FindCommandInfo(unsigned id) const
{
    // The lower bound is tested first, because the unsigned subtraction would wrap for smaller
    // ids.
    if (id < kFirstCommandId || id - kFirstCommandId >= m_commands.size())
        return nullptr;
    return &m_commands[id - kFirstCommandId];
}

const ORVACommandInfo *CORVAModuleMgr::FindCommandInfo(const CORVAModule *module, const wchar_t *name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_command_names.find({module, CStringW(name)});
    return found != m_command_names.end() ? FindCommandInfo(found->second) : nullptr;
}

const ORVACommandInfo *CORVAModuleMgr::FindCommandInfo(const wchar_t *module_name, const wchar_t *name) const
{
    const CORVAModule *module = find_module(module_name);
    return module != nullptr ? FindCommandInfo(module, name) : nullptr;
}

// Keeps the caption as it appears in the menu, apart from the one read from the resources. Null
// clears it and an unknown id is ignored.
void CORVAModuleMgr::update_caption_text(unsigned id, const wchar_t *text)
{
    if (id >= kFirstCommandId && id - kFirstCommandId < m_commands.size())
        m_commands[id - kFirstCommandId].dynamic_caption = text != nullptr ? text : L"";
}

int CORVAModuleMgr::OnQueryItemImageIndex(unsigned id)
{
    const ORVACommandInfo *info = FindCommandInfo(id);
    // info->module needs no test: RegisterCommandNames takes no command without a module.
    return info != nullptr ? info->module->OnQueryItemImageIndex(id) : -1;
}

// --- Timers ----------------------------------------------------------------------------------

unsigned CORVAModuleMgr::allocate_timer(CORVAModule *module)
{
    unsigned id = kFirstTimerId;
    // Finds the lowest free id, relying on m_timers being walked in rising order. With the first,
    // second and fourth id taken, the loop counts up to the third and stops at the fourth.
    for (const auto &entry : m_timers)
    {
        if (entry.first > id)
            break;
        if (entry.first == id)
            ++id;
    }
    // Only the owner is recorded; no window timer runs yet.
    m_timers[id] = module;
    return id;
}

unsigned CORVAModuleMgr::set_timer(CORVAModule *module, unsigned interval)
{
    const unsigned id = allocate_timer(module);
    if (frame_alive() && m_frame->SetTimer(id, interval) != 0)
        return id;
    // Gives the reserved id back, so a failed start leaves no entry behind. 0 tells the caller
    // that no timer runs.
    m_timers.erase(id);
    return 0;
}

bool CORVAModuleMgr::kill_timer(CORVAModule *module, unsigned id)
{
    if (!find_timer(module, id))
        return false;
    const bool stopped = frame_alive() && m_frame->KillTimer(id);
    // The id is freed even when the frame is gone and nothing could be stopped; the result tells
    // only whether the window timer was stopped.
    m_timers.erase(id);
    return stopped;
}

// Stops the window timer but keeps the entry, so the id stays with the module and restart_timer
// can use it again.
bool CORVAModuleMgr::pause_timer(CORVAModule *module, unsigned id)
{
    return find_timer(module, id) && frame_alive() && m_frame->KillTimer(id);
}

// Also works on a running timer: SetTimer with an id in use replaces the interval.
bool CORVAModuleMgr::restart_timer(CORVAModule *module, unsigned id, unsigned interval)
{
    return find_timer(module, id) && frame_alive() && m_frame->SetTimer(id, interval) != 0;
}

// Serves as the ownership test too: a module cannot stop, pause or restart the timer of another.
bool CORVAModuleMgr::find_timer(const CORVAModule *module, unsigned id) const
{
    const auto found = m_timers.find(id);
    return found != m_timers.end() && found->second == module;
}

void CORVAModuleMgr::kill_all_timers(CORVAModule *module)
{
    // Window timers end with their window, so without a live frame the whole map is stale and the
    // entries of all modules go.
    if (!frame_alive())
    {
        m_timers.clear();
        return;
    }
    for (auto it = m_timers.begin(); it != m_timers.end();)
    {
        if (it->second == module)
        {
            m_frame->KillTimer(it->first);
            // erase returns the next position; the erased iterator must not be advanced.
            it = m_timers.erase(it);
        }
        else
            ++it;
    }
}

// A timer message may still be waiting when its timer is killed. Its id is then no longer in the
// map, and the message is ignored.
bool CORVAModuleMgr::OnTimer(unsigned id)
{
    const auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->OnTimer(id);
}

// --- Module messages -------------------------------------------------------------------------

bool CORVAModuleMgr::PostModuleMessage(CORVAModule *module, unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (module == nullptr)
        return false;
    bool was_empty = false;
    {
        const ex_lock guard(m_queue_lock);
        // Both queues are tested together, because one wake-up serves both. The test and the push
        // share one lock, so of several threads posting at once just one sees them empty.
        was_empty = m_queue.empty() && m_commands_in.empty();
        m_queue.push_back({module, message, wparam, lparam});
    }
    wake_frame_for(was_empty);
    return true;
}

bool CORVAModuleMgr::wake_frame_for(bool was_empty)
{
    // One wake-up for a burst: the frame empties the whole queue when it comes.
    if (!was_empty)
        return true;
    // Posted and not sent, so the calling thread does not wait for the frame to do the work.
    return m_frame != nullptr && m_frame->PostMessage(WM_ORVA_MODULE_MESSAGE, 0, 0);
}

bool CORVAModuleMgr::post_command(std::shared_ptr<command_request> request)
{
    bool was_empty = false;
    {
        const ex_lock guard(m_queue_lock);
        // stop_command_service takes m_service away and clears the queue under this same lock.
        // Testing it here keeps a late command from entering a queue that has just been cleared.
        if (m_service == nullptr)
            return false;
        was_empty = m_queue.empty() && m_commands_in.empty();
        m_commands_in.push_back(std::move(request));
    }
    if (wake_frame_for(was_empty))
        return true;
    // Without a wake-up the commands would stay unread, and a queue that is not empty keeps later
    // posts from asking for one. So they are dropped and the caller is told.
    const ex_lock guard(m_queue_lock);
    m_commands_in.clear();
    return false;
}

// Takes one entry at a time until both queues are empty, including entries that handlers add
// meanwhile. It must not stop earlier, since posts to a queue that is not empty send no new
// wake-up.
void CORVAModuleMgr::OnModuleMessage()
{
    for (;;)
    {
        module_message entry{};
        std::shared_ptr<command_request> command;
        {
            const ex_lock guard(m_queue_lock);
            // Module messages go first; a command from outside waits until none is left.
            if (!m_queue.empty())
            {
                entry = m_queue.front();
                m_queue.pop_front();
            }
            else if (!m_commands_in.empty())
            {
                command = std::move(m_commands_in.front());
                m_commands_in.pop_front();
            }
            else
                return;
        }
        // Outside the lock, so a handler may post again.
        if (command != nullptr)
            command->answer(DdeExecute(command->text(), static_cast<size_t>(command->text().GetLength())));
        else
            entry.module->OnModuleMessage(entry.message, entry.wparam, entry.lparam);
    }
}

void CORVAModuleMgr::start_command_service()
{
    // Ends a service that is still running, so two never post into the same queue.
    stop_command_service();
    // The callback only queues the request. It is carried out in OnModuleMessage, not on the
    // thread that received it.
    auto service = std::make_unique<command_service>(
        [this](std::shared_ptr<command_request> request) { return post_command(std::move(request)); });
    {
        // Set before start, because post_command refuses requests while m_service is null and the
        // first one may come as soon as the thread runs.
        const ex_lock guard(m_queue_lock);
        m_service = std::move(service);
    }
    if (!m_service->start())
    {
        // A service that did not start is removed, so post_command goes back to refusing.
        const ex_lock guard(m_queue_lock);
        m_service.reset();
    }
}

void CORVAModuleMgr::stop_command_service()
{
    std::unique_ptr<command_service> service;
    {
        const ex_lock guard(m_queue_lock);
        // Once m_service is null, new requests are refused; those still waiting are dropped. A
        // second call finds nothing to stop.
        service = std::move(m_service);
        m_commands_in.clear();
    }
    // Outside the lock: the service thread may be posting a command at this moment.
    if (service != nullptr)
        service->stop();
}

// --- Registered messages ---------------------------------------------------------------------

bool CORVAModuleMgr::register_message_notify(CORVAModule *module, unsigned message)
{
    if (module == nullptr)
        return false;
    std::list<CORVAModule *> &list = m_registered[message];
    // A second registration is refused, so a module does not get the same message twice. Modules
    // are called in the order they registered.
    if (std::find(list.begin(), list.end(), module) != list.end())
        return false;
    list.push_back(module);
    return true;
}

LRESULT CORVAModuleMgr::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled)
{
    handled = false;
    const auto found = m_registered.find(message);
    if (found == m_registered.end())
        return 0;
    for (CORVAModule *module : found->second)
    {
        // The first module that sets handled decides the result; results of modules that leave it
        // false are thrown away.
        const LRESULT result = module->OnRegisteredMessage(message, wparam, lparam, handled);
        if (handled)
            return result;
    }
    return 0;
}

// --- Frame events ----------------------------------------------------------------------------

bool CORVAModuleMgr::OnCreate()
{
    notify(L"initializing plugins...", L"", false);
    // Each phase runs over all modules before the next begins, so in OnCreate a module can count
    // on OnPreCreate of all the others. The first false ends the start.
    for (CORVAModule *module : m_modules)
        if (!module->OnPreCreate())
            return false;
    for (CORVAModule *module : m_modules)
    {
        notify(nullptr, module->name(), false);
        if (!module->OnCreate())
            return false;
    }
    for (CORVAModule *module : m_modules)
        if (!module->OnInitToolBarImages())
            return false;
    // The menu bar comes before the post-create passes; without one the frame simply has none.
    if (m_frame_object != nullptr)
        m_frame_object->load_menubar(L"menuBar");
    // Pass 0 is finished for all modules before pass 1 starts. Work that needs the results of
    // other modules' first pass belongs in the second.
    for (const int pass : {0, 1})
        for (CORVAModule *module : m_modules)
            if (!module->OnPostCreate(pass))
                return false;
    notify(L"", L"", false);
    // Last of all, so commands from outside meet only modules that are fully created.
    start_command_service();
    return true;
}

bool CORVAModuleMgr::ProcessCommandLine(std::vector<CStringW> &args)
{
    static constexpr wchar_t prefix[] = L"-ddeexec:";
    // Leaves out the closing null: the prefix has 9 characters, so -ddeexec:[quit] hands on
    // [quit].
    constexpr size_t prefix_length = sizeof prefix / sizeof prefix[0] - 1;
    for (auto it = args.begin(); it != args.end();)
    {
        if (std::wcsncmp(it->GetString(), prefix, prefix_length) == 0)
        {
            const CStringW command(it->GetString() + prefix_length);
            // The argument is removed before the modules see the list. Its outcome does not matter
            // here: a command nobody takes does not stop the start.
            it = args.erase(it);
            DdeExecute(command, static_cast<size_t>(command.GetLength()));
        }
        else
            ++it;
    }
    for (CORVAModule *module : m_modules)
        if (!module->ProcessCommandLine(args))
            return false;
    return true;
}

void CORVAModuleMgr::OnDestroy()
{
    stop_command_service();
    // A tool waiting in the view would outlive the window it draws in.
    if (m_handler_mgr != nullptr && m_handler_mgr->active_handler() != nullptr)
        m_handler_mgr->terminate();
    // All modules hear of the coming end before the first is taken down, so in OnPreDestroy they
    // can still use one another.
    for (CORVAModule *module : m_modules)
        module->OnPreDestroy();
    for (CORVAModule *module : m_modules)
        module->OnDestroy();
}

void CORVAModuleMgr::OnExitInstance()
{
    for (CORVAModule *module : m_modules)
        module->OnExitInstance();
}

void CORVAModuleMgr::OnDropFiles(const std::vector<CStringW> &paths)
{
    // One list for all: what a module takes is not offered to the modules after it.
    std::vector<CStringW> remaining(paths);
    for (CORVAModule *module : m_modules)
        module->OnDropFiles(remaining);
}

bool CORVAModuleMgr::OnViewContextMenu(unsigned pane, CPoint point)
{
    // The first module that shows a menu ends the search, so at most one menu opens.
    return std::any_of(m_modules.begin(), m_modules.end(),
                       [&](CORVAModule *module) { return module->OnViewContextMenu(pane, point); });
}

void CORVAModuleMgr::OnPreCommand()
{
    for (CORVAModule *module : m_modules)
        module->OnPreCommand();
}

bool CORVAModuleMgr::OnQueryTerminate()
{
    // One refusal is enough to keep the program open, and modules after it are not asked.
    return std::all_of(m_modules.begin(), m_modules.end(),
                       [](CORVAModule *module) { return module->OnQueryTerminate(); });
}

bool CORVAModuleMgr::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    // Stops at the first module that handles the command, so a module loaded earlier hides a
    // handler for the same id in a later one.
    return std::any_of(m_modules.begin(), m_modules.end(),
                       [&](CORVAModule *module) { return module->OnCmdMsg(id, code, extra, info); });
}

void CORVAModuleMgr::OnIdleUpdateCmdUI()
{
    for (CORVAModule *module : m_modules)
        module->OnIdleUpdateCmdUI();
}

bool CORVAModuleMgr::IsCommandInhibited(unsigned id)
{
    return std::any_of(m_modules.begin(), m_modules.end(),
                       [id](CORVAModule *module) { return module->IsCommandInhibited(id); });
}

void CORVAModuleMgr::OnInitMenuPopup(CMenu *menu, unsigned index, bool system)
{
    for (CORVAModule *module : m_modules)
        module->OnInitMenuPopup(menu, index, system);
}

void CORVAModuleMgr::OnSysColorChange()
{
    for (CORVAModule *module : m_modules)
        module->OnSysColorChange();
}

void CORVAModuleMgr::OnEnable(bool enable)
{
    for (CORVAModule *module : m_modules)
        module->OnEnable(enable);
}

void CORVAModuleMgr::OnZScaleChanged(unsigned pane, double value)
{
    for (CORVAModule *module : m_modules)
        module->OnZScaleChanged(pane, value);
}

int CORVAModuleMgr::AddConfigPages(CORVAPropertySheet *sheet, const CTreeItem &parent)
{
    int count = 0;
    // Counts the modules that really added a page; one without settings returns no tree item.
    for (CORVAModule *module : m_modules)
        if (module->OnAddConfigPages(sheet, parent).IsItem())
            ++count;
    return count;
}

void CORVAModuleMgr::open_config_dialog()
{
    // A dialog that is already open is brought to the front; there is never a second one.
    if (m_open_sheet != nullptr)
    {
        if (m_open_sheet->IsWindow())
            ForceSetForegroundWindow(m_open_sheet->m_hWnd);
        return;
    }
    // A tool waiting in the view would keep its controller's state across the settings, which may
    // change what it draws or measures with; it has to end first.
    if (m_handler_mgr && !m_handler_mgr->terminate_handler())
        return;
    CORVAPropertySheet sheet(m_frame, *this);
    // The sheet lives on the stack, so m_open_sheet must not outlast it. The guard clears the
    // pointer on every way out, an exception from DoModal included.
    struct open_guard
    {
        // A reference to the member itself, so the destructor resets m_open_sheet and not a copy.
        CORVAPropertySheet *&open;
        ~open_guard() { open = nullptr; }
    } guard{m_open_sheet};
    m_open_sheet = &sheet;
    sheet.DoModal();
}

void CORVAModuleMgr::OnViewSize(unsigned type, int cx, int cy)
{
    for (CORVAModule *module : m_modules)
        module->OnViewSize(type, cx, cy);
}

void CORVAModuleMgr::OnGetMinMaxInfo(platform::ui::MINMAXINFO *info)
{
    for (CORVAModule *module : m_modules)
        module->OnGetMinMaxInfo(info);
}

bool CORVAModuleMgr::allow_toolbar(CControlBar *bar, const wchar_t *name)
{
    // Any module can veto a toolbar; it is allowed if none objects.
    return std::all_of(m_modules.begin(), m_modules.end(),
                       [&](CORVAModule *module) { return module->allow_toolbar(bar, name); });
}

// The common walk of the four key events. The caller's lambda passes the flag on by reference, and
// the first module that sets it keeps the key from those after it.
template <typename Call> bool CORVAModuleMgr::key_event(Call call)
{
    bool handled = false;
    for (CORVAModule *module : m_modules)
    {
        call(module, handled);
        if (handled)
            return true;
    }
    return false;
}

bool CORVAModuleMgr::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    return key_event([&](CORVAModule *m, bool &handled) { m->OnKeyDown(key, repeat, flags, handled); });
}

bool CORVAModuleMgr::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    return key_event([&](CORVAModule *m, bool &handled) { m->OnKeyUp(key, repeat, flags, handled); });
}

bool CORVAModuleMgr::OnSysKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    return key_event([&](CORVAModule *m, bool &handled) { m->OnSysKeyDown(key, repeat, flags, handled); });
}

bool CORVAModuleMgr::OnSysKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    return key_event([&](CORVAModule *m, bool &handled) { m->OnSysKeyUp(key, repeat, flags, handled); });
}

// The result counts only when handled is true; otherwise 0 is returned and the caller has to show
// the message itself.
int CORVAModuleMgr::DoMessageBox(const wchar_t *text, unsigned type, unsigned help, bool &handled)
{
    handled = false;
    for (CORVAModule *module : m_modules)
    {
        const int result = module->DoMessageBox(text, type, help, handled);
        if (handled)
            return result;
    }
    return 0;
}

void CORVAModuleMgr::OnFrameWindowPosChanged(platform::ui::WINDOWPOS *pos)
{
    for (CORVAModule *module : m_modules)
        module->OnFrameWindowPosChanged(pos);
}

// --- Commands from outside -------------------------------------------------------------------

bool ParseDdeCommand(const wchar_t *text, size_t length, CStringW &name, std::vector<CStringW> &args)
{
    // The outputs are emptied first and filled only on success, so after false they hold nothing
    // half parsed. Accepted are [name], [name()] and [name("a","b")], without blanks between the
    // parts.
    name.Empty();
    args.clear();
    if (text == nullptr || length == 0 || text[0] != L'[')
        return false;
    const std::wstring_view view(text, length);
    const size_t open = view.find(L'(', 1);
    if (open == std::wstring_view::npos)
    {
        if (length < 2 || view.back() != L']')
            return false;
        // For [quit] the length is 6, and the 4 characters after the bracket are the name.
        name = CStringW(text + 1, static_cast<int>(length - 2));
        return true;
    }
    // Arguments are gathered here and moved to args at the end, because an error may still follow
    // a good argument.
    std::vector<CStringW> found;
    size_t i = open + 1;
    if (i < length && view[i] == L')')
        ++i;
    else
    {
        for (;;)
        {
            if (i >= length || view[i] != L'"')
                return false;
            // An argument runs to the next quotation mark and there is no escape. It may hold
            // commas and brackets, but no quotation mark.
            const size_t close = view.find(L'"', i + 1);
            if (close == std::wstring_view::npos)
                return false;
            // In [open("a.txt")] the opening quote is at 6 and the closing one at 12, so the
            // argument starts at 7 and has 5 characters.
            found.emplace_back(text + i + 1, static_cast<int>(close - i - 1));
            i = close + 1;
            // After a comma the loop demands another quotation mark, so a comma right before the
            // closing bracket makes the command invalid.
            if (i < length && view[i] == L',')
            {
                ++i;
                continue;
            }
            if (i >= length || view[i] != L')')
                return false;
            ++i;
            break;
        }
    }
    // The square bracket has to be the very last character; text behind it makes the command
    // invalid.
    if (i + 1 != length || view[i] != L']')
        return false;
    name = CStringW(text + 1, static_cast<int>(open - 1));
    args = std::move(found);
    return true;
}

bool CORVAModuleMgr::DdeExecute(const wchar_t *text, size_t length)
{
    // A sender may count the closing null in the length. It is cut off because the parser expects
    // "]" at the end.
    while (length > 0 && text[length - 1] == 0)
        --length;
    try
    {
        CStringW name;
        std::vector<CStringW> args;
        if (!ParseDdeCommand(text, length, name, args))
            return false;
        bool taken = false;
        // Modules come first, so one of them can take "open" for itself and replace the handling
        // below.
        for (CORVAModule *module : m_modules)
            if (module->OnDdeExecute(name, args))
            {
                taken = true;
                break;
            }
        // The files of a second start (command_service::hand_over) that no module took open as
        // files dropped on the frame, which then comes to the front.
        const bool open = !taken && name == L"open";
        if (open)
        {
            // The frame comes forward even when no file is named, so a bare [open] just shows the
            // running program.
            if (frame_alive())
                ForceSetForegroundWindow(m_frame->GetSafeHwnd());
            if (!args.empty())
                OnDropFiles(args);
        }
        if (!taken && !open)
            return false;
        // Applies to commands taken by a module too: the user gets to see the window the command
        // acted on.
        if (frame_alive() && (m_frame->GetStyle() & platform::WS_MINIMIZE) != 0)
            m_frame->ShowWindow(platform::SW_RESTORE);
        return true;
    }
    catch (CException *error)
    {
        wchar_t message[1025] = {};
        error->GetErrorMessage(message, 1025);
        ORVASysLog(syslog_error, L"DdeExecute:: %s\n", message);
        // MFC exceptions are thrown as pointers, and the handler that ends one has to release it
        // with Delete.
        error->Delete();
        return false;
    }
    catch (...)
    {
        // Errors of any other kind end here as well, so OnModuleMessage goes on with its queue and
        // can answer the request with false.
        ORVASysLog(syslog_error, L"DdeExecute:: %s\n", L"unknown error");
        return false;
    }
}
} // namespace ORVA
