// The module manager: owns the desktop's modules in load order and is the one channel between the
// main frame and them. It loads plug-ins, hands out command, pane, control and timer ids, reads
// command texts and shortcut keys from each module's resource file, queues messages between
// modules (the one entry from other threads), routes registered window messages, and fans every
// frame event out to the modules.
#pragma once

#include <orva/lock.h>
#include <orva/pathname.h>
#include <orva/scene/view3d.h>
#include <orva/ui/module.h>
#include <orva/ui/wnd.h>

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ORVA
{
class command_request;
class command_service;

// One registered command.
struct ORVACommandInfo
{
    CORVAModule *module = nullptr;
    unsigned id = 0;
    CStringW name;
    CStringW text;
    CStringW caption;
    CStringW guidance;
    CStringW extra_guidance;
    CStringW tooltip;
    CStringW dynamic_caption;
};

// The message posted to the frame when the module-message queue gets its first entry.
inline constexpr unsigned WM_ORVA_MODULE_MESSAGE = 0x8000 + 10;
inline constexpr unsigned kFirstCommandId = 40000;
inline constexpr unsigned kFirstTimerId = 100;

class CORVAModuleMgr
{
public:
    CORVAModuleMgr();
    virtual ~CORVAModuleMgr();
    CORVAModuleMgr(const CORVAModuleMgr &) = delete;
    CORVAModuleMgr &operator=(const CORVAModuleMgr &) = delete;

    // The frame's window object: timers and the posted wake-up message go to it.
    bool initialize(CWnd *frame, CORVAHandlerMgr *handler_mgr);
    void cleanup();
    CWnd *frame_window() const noexcept { return m_frame; }
    CORVAFrameWnd *frame() const noexcept { return m_frame_object; }
    void set_frame_object(CORVAFrameWnd *frame) noexcept { m_frame_object = frame; }
    CORVAHandlerMgr *handler_mgr() const noexcept { return m_handler_mgr; }
    CORVAUIManager *ui_mgr() const noexcept { return m_ui_mgr; }

    unsigned new_pane_id() noexcept { return ++m_pane_id; }
    unsigned new_control_id() noexcept { return ++m_control_id; }
    unsigned gen_module_id() noexcept { return ++m_module_id; }

    void add_module(CORVAModule *module);
    // The UI manager stand-in: recorded and added as the first module.
    void add_ui_manager(CORVAModule *module, CORVAUIManager *ui_mgr);
    CORVAModule *find_module(const wchar_t *name) const;
    CORVAModule *find_module(unsigned id) const;
    const std::list<CORVAModule *> &modules() const noexcept { return m_modules; }

    // The view host and its 3-D view, which the manager holds a reference of while it is active.
    void set_active_view(CORVAView *view, const intrusive_ptr<view3d> &view3d) noexcept
    {
        m_active_view = view;
        m_active_view3d = view3d;
    }
    CORVAView *active_view() const noexcept { return m_active_view; }
    const intrusive_ptr<view3d> &active_view3d() const noexcept { return m_active_view3d; }

    // Loading. Plug-ins are loaded only from the program folder, by absolute path.
    CORVAModule *load_module(const wchar_t *name);
    // The built-in UI manager first (when none is there yet), then every plug-in named by the
    // values of section/key in the application's default settings, in document order.
    bool load_modules(const wchar_t *section, const wchar_t *key);
    // The plug-ins of the names only (no UI manager).
    bool load_modules(const std::vector<CStringW> &names);
    void post_load_modules();
    // The dataset handler libraries named by section/key of the default settings.
    bool load_dataset_handlers(const wchar_t *section, const wchar_t *key);
    bool load_dataset_handlers(const std::vector<CStringW> &names);
    // The folder of plug-ins and dataset handlers (the program's folder unless set for a test).
    const pathname &program_folder() const noexcept { return m_program_folder; }
    void set_program_folder(const pathname &folder) { m_program_folder = folder; }
    // Receives the loading progress (first text, second text, whether it is a module).
    using notify_callback = std::function<void(const wchar_t *, const wchar_t *, bool)>;
    void set_notify(notify_callback notify) { m_notify = std::move(notify); }

    // Commands.
    void RegisterCommandNames(CORVAModule *module, const ORVACommandNameDef *table);
    bool UpdateCommandText(CORVAModule *module, const xml::CConfiguration *resources);
    void RegisterControlIds(CORVAModule *module, unsigned *const *ids);
    const ORVACommandInfo *FindCommandInfo(unsigned id) const;
    const ORVACommandInfo *FindCommandInfo(const CORVAModule *module, const wchar_t *name) const;
    const ORVACommandInfo *FindCommandInfo(const wchar_t *module_name, const wchar_t *name) const;
    void update_caption_text(unsigned id, const wchar_t *text);
    virtual int OnQueryItemImageIndex(unsigned id);
    void AddShortcutKey(uint8_t flags, uint16_t key, uint16_t command) { m_accels.push_back({flags, key, command}); }
    const std::vector<ACCEL> &Accels() const noexcept { return m_accels; }

    // Timers, bound to the frame's window.
    unsigned allocate_timer(CORVAModule *module);
    unsigned set_timer(CORVAModule *module, unsigned interval);
    bool kill_timer(CORVAModule *module, unsigned id);
    bool pause_timer(CORVAModule *module, unsigned id);
    bool restart_timer(CORVAModule *module, unsigned id, unsigned interval);
    bool find_timer(const CORVAModule *module, unsigned id) const;
    void kill_all_timers(CORVAModule *module);
    bool OnTimer(unsigned id);

    // Module messages: any thread may post; the frame delivers on its thread.
    bool PostModuleMessage(CORVAModule *module, unsigned message, WPARAM wparam, LPARAM lparam);
    void OnModuleMessage();

    // Registered window messages.
    bool register_message_notify(CORVAModule *module, unsigned message);
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled);

    // Frame events.
    bool OnCreate();
    bool ProcessCommandLine(std::vector<CStringW> &args);
    void OnDestroy();
    void OnExitInstance();
    void OnDropFiles(const std::vector<CStringW> &paths);
    bool OnViewContextMenu(unsigned pane, CPoint point);
    void OnPreCommand();
    bool OnQueryTerminate();
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info);
    void OnIdleUpdateCmdUI();
    bool IsCommandInhibited(unsigned id);
    void OnInitMenuPopup(CMenu *menu, unsigned index, bool system);
    void OnSysColorChange();
    void OnEnable(bool enable);
    void OnZScaleChanged(unsigned pane, double value);
    int AddConfigPages(CORVAPropertySheet *sheet, const CTreeItem &parent);
    // The settings dialog of all modules, run modally once the active map tool has ended; nothing
    // happens while the tool refuses to end. While it is open, asking again brings it to the
    // front: its pages are the modules' own objects, which one sheet at a time shows.
    void open_config_dialog();
    void OnViewSize(unsigned type, int cx, int cy);
    void OnGetMinMaxInfo(platform::ui::MINMAXINFO *info);
    bool allow_toolbar(CControlBar *bar, const wchar_t *name);
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    bool OnSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
    bool OnSysKeyUp(unsigned key, unsigned repeat, unsigned flags);
    int DoMessageBox(const wchar_t *text, unsigned type, unsigned help, bool &handled);
    void OnFrameWindowPosChanged(platform::ui::WINDOWPOS *pos);

    // A command "[name(\"a\",\"b\")]" offered to the modules; true when one took it.
    bool DdeExecute(const wchar_t *text, size_t length);
    // The command socket (started by OnCreate, closed by OnDestroy); null when not running.
    const command_service *service() const noexcept { return m_service.get(); }

private:
    struct module_message
    {
        CORVAModule *module;
        unsigned message;
        WPARAM wparam;
        LPARAM lparam;
    };
    void notify(const wchar_t *first, const wchar_t *second, bool is_module) const;
    bool wake_frame_for(bool was_empty);
    bool post_command(std::shared_ptr<command_request> request);
    void start_command_service();
    void stop_command_service();
    bool frame_alive() const;
    template <typename Call> bool key_event(Call call);

    CWnd *m_frame = nullptr;
    CORVAFrameWnd *m_frame_object = nullptr;
    CORVAHandlerMgr *m_handler_mgr = nullptr;
    // The settings sheet while it runs.
    CORVAPropertySheet *m_open_sheet = nullptr;
    CORVAUIManager *m_ui_mgr = nullptr;
    std::list<CORVAModule *> m_modules;
    std::map<unsigned, CORVAModule *> m_timers;
    std::map<unsigned, CORVAModule *> m_modules_by_id;
    std::map<unsigned, std::list<CORVAModule *>> m_registered;
    std::vector<ORVACommandInfo> m_commands;
    // By module, then by the command name's text (a string compares by its characters here, not
    // through its conversion to a pointer).
    struct command_key_less
    {
        bool operator()(const std::pair<const CORVAModule *, CStringW> &a,
                        const std::pair<const CORVAModule *, CStringW> &b) const noexcept
        {
            if (a.first != b.first)
                return std::less<const CORVAModule *>()(a.first, b.first);
            return a.second.Compare(b.second) < 0;
        }
    };
    std::map<std::pair<const CORVAModule *, CStringW>, unsigned, command_key_less> m_command_names;
    std::deque<module_message> m_queue;
    // Commands from the socket, run on the user-interface thread with the module messages.
    std::deque<std::shared_ptr<command_request>> m_commands_in;
    ex_lock::object m_queue_lock;
    CORVAView *m_active_view = nullptr;
    intrusive_ptr<view3d> m_active_view3d;
    uint32_t m_pane_id = 200;
    uint32_t m_control_id = 35000;
    uint32_t m_module_id = 0;
    std::vector<ACCEL> m_accels;
    pathname m_program_folder;
    notify_callback m_notify;
    std::unique_ptr<command_service> m_service;
};

// The parts of a command: false when the text does not follow the grammar.
bool ParseDdeCommand(const wchar_t *text, size_t length, CStringW &name, std::vector<CStringW> &args);
// Whether a plug-in or handler name from the settings may name a file of the program folder.
bool IsSafeModuleName(const wchar_t *name);
} // namespace ORVA
