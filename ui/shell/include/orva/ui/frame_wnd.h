// The main frame: the one top-level window of the desktop and the bridge between the window system
// and the modules. It owns the view host, the status bar with its progress control, the menu bar
// and the toolbars built from the menu configuration, and the registry and docking geometry of
// the panes. Its creation runs the modules' passes; commands, timers, idle updates, registered
// messages, dropped files and closing go to the modules through the module manager.
#pragma once

#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/panes.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/wnd.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace ORVA
{
class view3d;
class CORVAHandlerMgr;
class CORVAView;

// Ids and styles of the frame's parts.
inline constexpr unsigned AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr unsigned AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr unsigned AFX_IDW_MENUBAR = 0xE806;
inline constexpr unsigned AFX_IDW_TOOLBAR = 0xE800;
inline constexpr unsigned AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr unsigned AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr unsigned AFX_IDS_IDLEMESSAGE = 0xE001;
inline constexpr unsigned ID_INDICATOR_CAPS = 0xE041;
inline constexpr unsigned ID_INDICATOR_NUM = 0xE042;
inline constexpr unsigned ID_INDICATOR_SCRL = 0xE043;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned FWS_ADDTOTITLE = 0x00008000;
inline constexpr unsigned PBT_APMRESUMESUSPEND = 7;

// The window the map view lives in. The map view host derives from it; the frame makes the plain
// one unless a factory is set, and tests set a recording one.
class CORVAViewHost : public CWnd
{
public:
    ~CORVAViewHost() override = default;
    virtual view3d *view() const noexcept { return nullptr; }
    virtual CORVAHandlerMgr *handler_mgr() noexcept { return nullptr; }
    virtual CORVAView *as_view() noexcept { return nullptr; }
    virtual void set_live_rendering(bool /*on*/) {}
    virtual void update_fps_panel() {}
};

// The status bar: the message pane and three indicators, drawn by the core.
class CORVAStatusBar : public CWnd
{
public:
    bool Create(CWnd *parent, uint32_t style, unsigned id);
    bool SetIndicators(const unsigned *ids, int count);
    void SetMessageText(const wchar_t *text);
    const CStringW &GetMessageText() const noexcept { return m_message; }
    // The lock keys' panes (CAP, NUM, SCRL) follow the keys' toggle states: repainted when one
    // changed since the last call. Bit i is set while the key of pane i is on.
    void UpdateIndicators();
    unsigned IndicatorStates() const;
    // The rectangle of a pane in the bar's client coordinates.
    CRect GetItemRect(int index) const;
    int GetCount() const noexcept { return static_cast<int>(m_indicators.size()); }
    static constexpr int kHeight = 22;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    std::vector<unsigned> m_indicators;
    CStringW m_message;
    unsigned m_toggled = 0;
};

// The menu bar: the frame's menu, copied from the loaded one.
class CORVAMenuBar
{
public:
    bool Create(CWnd *frame);
    bool CreateFromMenu(platform::HMENU menu);
    platform::HMENU menu() const noexcept { return m_menu.GetSafeHmenu(); }
    bool exists() const noexcept { return m_created; }
    ~CORVAMenuBar();

private:
    CWnd *m_frame = nullptr;
    CMenu m_menu;
    bool m_created = false;
};

// What the frame needs of the application; the application object fills it before LoadFrame.
struct frame_environment
{
    const xml::CConfiguration *menu_config = nullptr;      // "Rivora-menu.xml"
    const xml::CConfiguration *global_resources = nullptr; // "global.res.xml"
    const xml::CConfiguration *default_config = nullptr;   // "settings"/"noClose"
    int show_command = platform::SW_SHOWNORMAL;
    bool ignore_command_line = false;
    std::vector<CStringW> arguments; // after the program name
    std::function<void()> save_layers; // saves the application's layer manager
};

class CORVAPaneContainer;

class CORVAFrameWnd : public CWnd
{
public:
    explicit CORVAFrameWnd(CORVAModuleMgr &mgr);
    ~CORVAFrameWnd() override;

    // The frame of the application's main window, or null.
    static CORVAFrameWnd *main_frame();

    void set_environment(frame_environment environment) { m_env = std::move(environment); }
    const frame_environment &environment() const noexcept { return m_env; }
    using view_host_factory = std::function<std::unique_ptr<CORVAViewHost>()>;
    void set_view_host_factory(view_host_factory factory) { m_view_factory = std::move(factory); }

    virtual bool LoadFrame(unsigned id, uint32_t style, CWnd *parent = nullptr, void *context = nullptr);
    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    virtual void GetMessageString(unsigned id, CStringW &text) const;
    virtual void OnUpdateFrameTitle(bool add);

    int dpi() const;
    CORVAStatusBar &StatusBar() noexcept { return m_status_bar; }
    CORVAHandlerMgr *handler_mgr() noexcept;
    CORVAViewHost *view_host() const noexcept { return m_view_host.get(); }
    CORVAView *active_view() const noexcept;
    // The view host's 3-D view (null while the frame has none).
    view3d *active_view3d() const noexcept;
    void set_active_view();
    CORVACustomToolBarMgr &toolbars() noexcept { return m_toolbars; }
    const CORVACustomToolBarMgr &toolbars() const noexcept { return m_toolbars; }
    CORVAMenuBar &menu_bar() noexcept { return m_menu_bar; }
    CORVAModuleMgr &module_mgr() const noexcept { return m_mgr; }
    bool register_message_notify(CORVAModule *module, unsigned message);

    // Menus and toolbars.
    bool load_menubar(const wchar_t *element);
    bool load_toolbars();
    bool update_toolbar_image(CCmdUI *ui, int image_command_id);
    CORVACustomCmdItem *GetCustomCmdItem(CCmdUI *ui);
    bool ShowPopupMenu(CMenu &menu, int x, int y, int auto_destroy, bool topmost);

    // Panes.
    void RegisterPane(IORVAPane *pane);
    void UnregisterPane(IORVAPane *pane);
    const std::list<IORVAPane *> &GetPanes() const noexcept { return m_panes; }
    void LayoutPane(IORVAPane *pane);
    int GetInitialPaneSize(PaneLayoutInfo group) const;
    void SetInitialPaneSize(PaneLayoutInfo group, int size);
    bool RegisterOutputPane(IORVAOutputPane *pane);
    void UnregisterOutputPane(IORVAOutputPane *pane);
    bool CloseOutputPane(IORVAOutputPane *pane);
    void EnumOutputPane(IORVAEnumOutputPaneListener &listener);
    void EnumOutputPane(const std::function<void(IORVAOutputPane *)> &f);
    bool EnumOutputPaneUntilSuccess(const std::function<bool(IORVAOutputPane *)> &f);
    IORVAOutputPane *FindOutputPane(const std::function<IORVAOutputPane *(IORVAOutputPane *)> &f);
    virtual bool OnCloseMiniFrame(CORVAPaneContainer *frame);
    virtual bool OnCloseDockingPane(CDockablePane *pane);
    // The interface of a pane window (null when it is not registered).
    IORVAPane *find_pane(const CWnd *window) const;
    IORVAOutputPane *find_output_pane(const CWnd *window) const;

    // Docking geometry: the blocks, the rows of toolbars, the status bar and the view host are
    // placed in the client area.
    void RecalcLayout();
    CORVAPaneContainer *new_container(CDockablePane *pane, bool floating);
    void drop_container(CORVAPaneContainer *container);
    const std::vector<std::unique_ptr<CORVAPaneContainer>> &containers() const noexcept { return m_containers; }
    // The dock site of an alignment in client coordinates.
    CRect dock_site_rect(uint32_t alignment) const;

    // Title.
    void SetWindowTitle(const CStringW &title);
    void SetDocumentName(const CStringW &name);
    void UpdateModifiedMark(bool modified);
    void ShowDocumentTitle(bool show);
    bool IsDocumentTitleVisible() const noexcept { return m_show_document_title; }
    const CStringW &title() const noexcept { return m_title; }

    // Focus.
    void DelayFocusView(CWnd *window);
    void DelayFocusView();

    // Status-bar progress and the idle text.
    bool ProgressBegin(const CStringW &text, int range);
    bool ProgressEnd();
    bool ProgressSetPos(int pos);
    bool ProgressSetRange(int range);
    void UpdateIdleMessage();
    // The status-bar prompt of a command (GetMessageString), unless a progress holds the bar.
    void ShowPrompt(unsigned id);
    CProgressCtrl &progress() noexcept { return m_progress; }
    CStringW m_idle_text;
    bool m_idle_text_protected = false;

protected:
    int OnCreate(CREATESTRUCTW *cs);
    void OnSetFocus(CWnd *old);
    void OnDestroy();
    void OnInitMenuPopup(CMenu *menu, unsigned index, bool system);
    void OnSysCommand(unsigned command, LPARAM lparam);
    bool OnQueryEndSession();
    void OnEndSession(bool ending);
    void OnDropFiles(platform::ui::HDROP drop);
    void OnSysColorChange();
    void OnTimer(UINT_PTR id);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnModuleMessage(WPARAM, LPARAM);
    void OnGetMinMaxInfo(platform::ui::MINMAXINFO *info);
    void OnEnable(bool enable);
    void OnEnterMenuLoop(bool popup);
    void OnExitMenuLoop(bool popup);
    void OnWindowPosChanged(platform::ui::WINDOWPOS *pos);
    unsigned OnPowerBroadcast(unsigned event, LPARAM data);
    bool OnNcActivate(bool active);
    void OnActivate(unsigned state, CWnd *other, bool minimized);
    void OnSize(unsigned type, int cx, int cy);
    LRESULT OnPressClosedButton(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutPanes();
    void LayoutPanes(PaneLayoutInfo group);
    void LayoutPanes(IORVAPane *first_secondary, IORVAPane *first_primary, PaneLayoutInfo group_and_kind);
    void GetFirstPane(PaneLayoutInfo group, IORVAPane *&first_primary, IORVAPane *&first_secondary,
                      IORVAPane *excluded, bool undock) const;
    const RECT *CalcInitialPaneRect(IORVAPane *pane, CRect &rect) const;
    void LayoutProgressCtrl(const CStringW &text);
    void close_output_pane(IORVAOutputPane *pane);
    void load_frame_resources(unsigned id);

    CORVAStatusBar m_status_bar;
    std::unique_ptr<CORVAViewHost> m_view_host;
    CORVAMenuBar m_menu_bar;
    CORVAModuleMgr &m_mgr;
    CORVACustomToolBarMgr m_toolbars;
    std::list<IORVAPane *> m_panes;
    std::list<IORVAOutputPane *> m_output_panes;
    CProgressCtrl m_progress;
    CStringW m_document_name;
    bool m_modified = false;
    HWND m_delayed_focus = nullptr;
    bool m_show_document_title = true;
    bool m_property_panel_activation = false;
    int m_initial_pane_size[3] = {0, 0, 0};

    // What stands in for the framework's frame base.
    frame_environment m_env;
    view_host_factory m_view_factory;
    CStringW m_title;
    unsigned m_idle_flags = 0;
    platform::HACCEL m_accel = nullptr;
    std::vector<std::unique_ptr<CORVAPaneContainer>> m_containers;
    bool m_in_layout = false;
    // The resources of LoadFrame's id, which the frame owns: the menu the window shows until the
    // menu configuration's menu bar replaces it, and the small and big icons.
    platform::HMENU m_resource_menu = nullptr;
    platform::HICON m_resource_icons[2] = {nullptr, nullptr};
};

// Keeps the idle text from replacing a message while an operation runs.
class CORVAProtectIdleMessage
{
public:
    explicit CORVAProtectIdleMessage(const CStringW &text = CStringW());
    ~CORVAProtectIdleMessage();
    CORVAProtectIdleMessage(const CORVAProtectIdleMessage &) = default;
    CORVAProtectIdleMessage &operator=(const CORVAProtectIdleMessage &) = default;
    void SetIdleText(const CStringW &text);

protected:
    CStringW m_saved_text;
    bool m_saved_protected = false;
};

// Status-bar progress over a 64-bit range, scaled to at most the given number of steps.
class CORVAFrameProgress
{
public:
    explicit CORVAFrameProgress(bool pump_messages = false);
    CORVAFrameProgress(const CStringW &text, int64_t range, int max_steps, bool pump_messages);
    ~CORVAFrameProgress();
    CORVAFrameProgress(const CORVAFrameProgress &) = default;
    CORVAFrameProgress &operator=(const CORVAFrameProgress &) = default;

    bool Start(const CStringW &text, int64_t range, int max_steps);
    bool SetRange(int64_t range, int max_steps);
    bool SetPos(int64_t pos);
    bool StepIt() { return SetPos(m_pos + 1); }
    bool End();
    void EnableDoEvents(bool on) noexcept { m_pump = on; }

    int shift() const noexcept { return m_shift; }
    int64_t control_range() const noexcept { return m_range >> m_shift; }
    int shown_step() const noexcept { return m_last_step; }

private:
    void scale(int64_t range, int max_steps);
    void restore() const;

    CStringW m_saved_text;
    bool m_saved_protected = false;
    int64_t m_lower = 0;
    int64_t m_range = 0;
    int m_shift = 0;
    int64_t m_pos = 0;
    int m_last_step = 0;
    bool m_active = false;
    bool m_pump = false;
};
} // namespace ORVA
