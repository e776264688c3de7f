// The user interface's windows and messages, without a display: one table of windows (class, id,
// styles, text, rectangle, parent, owner, children in z-order, visibility, enable state, font and
// the replaceable message procedure), one message queue per user-interface thread, timers on the
// table's clock, idle processing and modal loops. The table is the process's window host and tick
// clock, so the 3-D view's windows and the user interface share one table, one queue and one clock.
//
// The table is the one place that calls window procedures (send, dispatch), each call inside the
// exception guard that the class library installs. A window destroyed while one of its
// procedures runs is only marked dead: its record stays until that call returns, so nothing
// touches freed memory.
//
// Time is virtual unless the table is made on the system clock: tests move it with advance(),
// which fires every timer due on the way in due order, so no test sleeps.
//
// Constructing a table installs it as window host, tick clock and clipboard provider; destroying
// it puts back what was there before. Windows belong to the thread that created them; posting
// works from any thread, everything else is for the window's own thread.
#pragma once

#include <platform/ui/records.h>
#include <platform/window_host.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui
{
class control_model;
class clipboard_model;
class ui_backend;

// A window's input-method context. Each window has its own from its creation; a window whose
// context is detached (null) takes no composed input, which the native backend shows as a field
// for digits.
using HIMC = struct input_context_record *;

// A window class: its procedure handles what the procedures installed on a window leave to
// default handling (empty: the table's default window procedure).
struct window_class
{
    std::wstring name;
    uint32_t style = 0;
    window_procedure procedure;
    int cursor = 0;
    HBRUSH background = nullptr;
    HINSTANCE module = nullptr;
};

// The standard class names.
inline constexpr const wchar_t *BUTTON_CLASS = L"Button";
inline constexpr const wchar_t *EDIT_CLASS = L"Edit";
inline constexpr const wchar_t *STATIC_CLASS = L"Static";
inline constexpr const wchar_t *LISTBOX_CLASS = L"ListBox";
inline constexpr const wchar_t *COMBOBOX_CLASS = L"ComboBox";
inline constexpr const wchar_t *SCROLLBAR_CLASS = L"ScrollBar";
inline constexpr const wchar_t *LISTVIEW_CLASS = L"SysListView32";
inline constexpr const wchar_t *TREEVIEW_CLASS = L"SysTreeView32";
inline constexpr const wchar_t *TABCONTROL_CLASS = L"SysTabControl32";
inline constexpr const wchar_t *PROGRESS_CLASS = L"msctls_progress32";
inline constexpr const wchar_t *UPDOWN_CLASS = L"msctls_updown32";
inline constexpr const wchar_t *DATETIMEPICK_CLASS = L"SysDateTimePick32";
inline constexpr const wchar_t *TOOLTIPS_CLASS = L"tooltips_class32";
inline constexpr const wchar_t *DIALOG_CLASS = L"#32770";

// What the creation of a window takes; the same fields as the creation record.
struct window_params
{
    const wchar_t *class_name = L"";
    const wchar_t *text = L"";
    uint32_t style = 0;
    uint32_t ex_style = 0;
    // In the parent's client coordinates for a child, screen coordinates otherwise.
    RECT rect{0, 0, 0, 0};
    HWND parent = nullptr;
    // The owner of a top-level window.
    HWND owner = nullptr;
    int id = 0;
    HMENU menu = nullptr;
    HINSTANCE module = nullptr;
    void *create_param = nullptr;
};

// Runs one call of a window procedure and catches what it throws; answers false when it caught
// (and reported) an exception. The class library installs one; without one exceptions pass on.
using dispatch_guard = std::function<bool(const MSG &message, const std::function<void()> &call)>;
// Called for each window from the message's window up its parents before a queued message is
// dispatched; true takes the message (it is not dispatched).
using pre_translate_hook = std::function<bool(HWND window, MSG &message)>;
// The command-update pass of idle processing, after WM_IDLEUPDATECMDUI went round; the idle
// count as argument, true when it wants more idle time.
using idle_hook = std::function<bool(long count)>;
// Called when a loop would wait for a message and nothing is due; a test posts what the user
// would do. Returns false when it has nothing more to give.
using wait_hook = std::function<bool()>;
// The class library's hand in a modal loop: continue_modal is asked after every message and idle
// pass (false ends the loop with the result it has); show_on_idle shows the window
// (SW_SHOWNORMAL) the first time the queue runs dry.
struct modal_loop_hooks
{
    std::function<bool()> continue_modal;
    bool show_on_idle = false;
};
// One step of a headless run of a modal loop: what a user would do in the dialog, done through
// its controls' models and messages.
using modal_script_step = std::function<void(HWND dialog)>;

class window_table final : public window_host, public tick_clock
{
public:
    enum class clock_kind
    {
        virtual_clock,
        system_clock
    };

    explicit window_table(clock_kind clock = clock_kind::virtual_clock);
    ~window_table() override;
    window_table(const window_table &) = delete;
    window_table &operator=(const window_table &) = delete;

    // The table installed last (null when none).
    static window_table *current() noexcept;

    // Classes. The standard controls' classes are there from the start; registering a name
    // again fails.
    bool register_class(window_class cls);
    bool unregister_class(std::wstring_view name);
    const window_class *find_class(std::wstring_view name) const;

    // Makes a window: WM_NCCREATE (0 or -1 fails), WM_CREATE (-1 fails, then WM_DESTROY and
    // WM_NCDESTROY), then WM_SIZE and WM_MOVE, WM_SHOWWINDOW for a visible one and
    // WM_PARENTNOTIFY to the parent. The procedure, when given, is installed before the first
    // message, as subclassing at creation does. Null on failure.
    HWND create_window(const window_params &params, window_procedure procedure = {});
    // Destroys the window, its owned windows and its children: WM_DESTROY top down, then
    // WM_NCDESTROY bottom up; timers, queued messages, focus and capture go with it.
    bool destroy_window(HWND window);
    // The window record stays after destruction until no procedure of it runs any longer.
    bool is_dead(HWND window) const;
    size_t window_count() const;

    // Attributes.
    std::wstring class_name(HWND window) const;
    uint32_t class_style(HWND window) const;
    int id(HWND window) const;
    bool set_id(HWND window, int id);
    uint32_t style(HWND window) const;
    uint32_t ex_style(HWND window) const;
    // Sets the bits as they are, without messages.
    bool set_style(HWND window, uint32_t style);
    bool set_ex_style(HWND window, uint32_t ex_style);
    // GWL_STYLE and GWL_EXSTYLE with WM_STYLECHANGING/WM_STYLECHANGED, GWL_ID, GWL_USERDATA;
    // returns the previous value.
    intptr_t set_window_long(HWND window, int index, intptr_t value);
    intptr_t get_window_long(HWND window, int index) const;
    // The stored text (what WM_GETTEXT answers by default).
    const std::wstring &stored_text(HWND window) const;
    void store_text(HWND window, std::wstring text);
    // Through WM_SETTEXT and WM_GETTEXT, so controls answer for themselves.
    bool set_window_text(HWND window, std::wstring_view text);
    std::wstring get_window_text(HWND window);
    HFONT stored_font(HWND window) const;
    HMENU menu(HWND window) const;
    bool set_menu(HWND window, HMENU menu);
    // The icon WM_SETICON gave the window (big: ICON_BIG, else ICON_SMALL); the window does not
    // own it. Null when none was set.
    void *window_icon(HWND window, bool big) const;
    // GetSystemMenu: the window's own copy of the system menu of a WS_SYSMENU window, made at the
    // first call (Move, Size with WS_THICKFRAME, Minimize and Maximize with their boxes, a
    // separator, Close), which the caller may change; revert destroys the copy and answers null.
    // The copy goes with the window.
    HMENU system_menu(HWND window, bool revert = false);
    HINSTANCE module(HWND window) const;

    // Placement: the rectangle in the parent's client coordinates (screen for a top-level
    // window); the client area is the whole window.
    RECT window_rect(HWND window) const;
    RECT screen_rect(HWND window) const;
    // Moves and sizes with WM_WINDOWPOSCHANGING, WM_MOVE, WM_SIZE and WM_WINDOWPOSCHANGED; SWP_
    // flags, insert_after one of the HWND_ values or a sibling.
    bool set_window_pos(HWND window, HWND insert_after, int x, int y, int cx, int cy, unsigned flags);
    bool move_window(HWND window, RECT rect, bool repaint = true);

    // Relations.
    HWND parent(HWND window) const;
    HWND owner(HWND window) const;
    // GetParent: the parent of a child window, the owner of a top-level one.
    HWND get_parent(HWND window) const;
    HWND set_parent(HWND window, HWND parent);
    // Children in z-order, topmost first.
    std::vector<HWND> children(HWND window) const;
    // The top-level windows of the calling thread, in z-order.
    std::vector<HWND> top_level_windows() const;
    HWND child_by_id(HWND parent, int id) const;
    // GW_ relations.
    HWND get_window(HWND window, unsigned relation) const;
    // The top-level ancestor.
    HWND root(HWND window) const;
    bool is_child(HWND parent, HWND window) const;

    // Visibility and enable state.
    bool show_window(HWND window, int command);
    // WS_VISIBLE on the window and all its parents.
    bool is_visible(HWND window) const;
    // Sends WM_ENABLE on a change; returns whether the window was disabled before.
    bool enable_window(HWND window, bool enable);
    bool is_enabled(HWND window) const;

    // Messages. send delivers at once (also from inside a handler); post queues for the window's
    // thread (a null window: a thread message).
    LRESULT send(HWND window, unsigned message, WPARAM wparam = 0, LPARAM lparam = 0);
    bool post(HWND window, unsigned message, WPARAM wparam = 0, LPARAM lparam = 0);
    void post_quit(int exit_code);
    // The next message of the calling thread: posted messages in order, then WM_QUIT, then
    // WM_PAINT of an invalidated window, then WM_TIMER of a due timer. False when none.
    bool peek(MSG &message, HWND filter = nullptr, unsigned first = 0, unsigned last = 0,
              unsigned remove = PM_REMOVE);
    // Waits for a message (asking the wait hook, then other threads, for one); false for WM_QUIT.
    bool get_message(MSG &message);
    LRESULT dispatch(const MSG &message);
    // The pre-translate hook along the parent chain, then accelerators; true when taken.
    bool pre_translate(MSG &message);
    // Posts WM_CHAR for a key-down that makes a character (letters with Shift or Ctrl, digits,
    // space, Enter, Backspace, Tab, Escape); true when it did.
    bool translate_message(const MSG &message);
    // One message of the loop: get, pre-translate, accelerators, dispatch. False on WM_QUIT.
    bool pump_message();
    // Handles every waiting message; when WM_QUIT comes it is posted again with exit code 0 and
    // the answer is false.
    bool pump_waiting();
    // Dispatches what is waiting (WM_QUIT stays queued); the number of messages dispatched.
    size_t run_waiting();
    // Brings the native forms of the windows up to date now and takes the display's events in as
    // queued messages, waiting up to timeout_ms for some; nothing is dispatched, and without a
    // backend nothing happens. A window shown during a long step before the loop runs (the splash
    // of the start-up) reaches the screen this way.
    void update_native(int timeout_ms);
    // The application's loop: idle processing whenever the queue is empty, until WM_QUIT; its
    // exit code.
    int run_message_loop();
    // Idle processing: with count 0, WM_IDLEUPDATECMDUI to every visible top-level window of the
    // thread and its descendants; then the idle hook. True when more idle time is wanted.
    bool on_idle(long count);
    // A modal loop for the window, nested in any loop that runs: runs until end_modal_loop for
    // this window (its result) or WM_QUIT (posted again, result -1). WM_KICKIDLE goes to the
    // window while the queue is empty.
    int run_modal_loop(HWND window);
    int run_modal_loop(HWND window, const modal_loop_hooks &hooks);
    // Tests script the next modal loop of the calling thread: it takes the steps when it starts
    // and runs them one by one, each once its queue has run dry (so the dialog is shown and what
    // the previous step posted has been handled). A step may install a script for a nested loop.
    // A dialog still open after the last step gets IDCANCEL as Escape would send it, and when
    // even that leaves it open its loop ends with -1, so no test waits for a user. What a step
    // throws leaves the loop.
    void set_modal_script(std::vector<modal_script_step> steps);
    bool modal_script_pending() const;
    bool end_modal_loop(HWND window, int result);
    bool in_modal_loop(HWND window) const;
    // The message being handled on this thread (empty outside a handler).
    MSG current_message() const;
    size_t pending_messages() const;

    // Keyboard: key states, and keys as the focused window gets them.
    void set_key_state(int virtual_key, bool down);
    // A lock key's toggle state, the low bit of GetKeyState (the backend's, when it has one).
    void set_key_toggled(int virtual_key, bool on);
    bool post_key_down(int virtual_key);
    bool post_key_up(int virtual_key);
    bool post_char(wchar_t character);

    // Accelerator tables; a window's table is translated by the loop for messages to it and to
    // its descendants.
    HACCEL create_accelerator_table(const ACCEL *entries, size_t count);
    bool destroy_accelerator_table(HACCEL table);
    bool set_window_accelerators(HWND window, HACCEL table);
    // A key message matching an entry becomes WM_COMMAND (command, 1) sent to the target.
    bool translate_accelerator(HWND target, HACCEL table, const MSG &message);

    // Timers and the clock.
    void advance(uint32_t milliseconds);
    uint64_t now_ms() const;
    bool has_timer(HWND window, intptr_t id) const;

    // The scroll bars of a window with WS_HSCROLL or WS_VSCROLL (SB_HORZ, SB_VERT), or of a
    // scroll-bar control (SB_CTL); the position is kept inside the range less the page. Set
    // answers the new position.
    int set_scroll_info(HWND window, int bar, const SCROLLINFO &info, bool redraw = true);
    bool get_scroll_info(HWND window, int bar, SCROLLINFO &info);
    // Whether the window's own bar (SB_HORZ, SB_VERT) is on show: the window has its style bit
    // and the range is longer than the page, as the platform hides a bar with nothing to scroll.
    // The client area keeps the bar's strip (there is no frame around it here); a window that
    // shows its bars leaves that strip to them.
    bool scroll_bar_shown(HWND window, int bar);

    // Painting.
    bool paint_pending(HWND window) const;
    // Sends WM_PAINT at once when a paint is pending.
    bool update_window(HWND window);

    // Hooks of the class library.
    dispatch_guard set_dispatch_guard(dispatch_guard guard);
    pre_translate_hook set_pre_translate_hook(pre_translate_hook hook);
    idle_hook set_idle_hook(idle_hook hook);
    wait_hook set_wait_hook(wait_hook hook);

    // The windowing system of the calling thread's loop (null: headless again); the one it
    // replaces. The loop waits through it and other threads wake it when they post or send.
    ui_backend *set_backend(ui_backend *backend);
    ui_backend *backend() const noexcept;
    // The backend's least size of a native control of the class with the window's font (zero
    // headless, or where the class has none): controls whose core sizes are smaller grow to it.
    SIZE native_least_size(HWND window, const wchar_t *class_name) const;

    // The window's region (SetWindowRgn): the part of it that is shown and takes the mouse, as
    // rectangles in window coordinates; an empty list gives the whole window back. A native
    // backend shapes the window to it.
    bool set_window_region(HWND window, std::vector<RECT> region, bool redraw = true);
    // False, and an empty list, when the window has no region.
    bool window_region(HWND window, std::vector<RECT> &region) const;
    // Whether a window of the display can be blended (a native display needs a compositor);
    // headless the alpha is only recorded, and the answer is yes.
    bool can_set_transparent(HWND window);
    // The window's opacity, 255 opaque (what is shown is opaque where blending cannot be done).
    bool set_window_alpha(HWND window, uint8_t alpha);
    uint8_t window_alpha(HWND window) const;

    // The window's change count: it moves whenever something a native form of the window shows
    // changes (styles, text, rectangle, font, icons, region, opacity, scroll bars, its control's
    // model, a repaint asked of a list that shows its parent's rows), and stays while nothing does. A backend pushes a window
    // again only when it moved. note_change moves it for a change the table cannot see.
    uint64_t change_count(HWND window) const;
    void note_change(HWND window);

    // The model of a standard control (null for other windows or another model type).
    control_model *model(HWND window) const;
    template <class Model> Model *model_as(HWND window) const { return dynamic_cast<Model *>(model(window)); }

    // The default handling of every window: text, font, close, paint, cursor.
    LRESULT def_window_proc(HWND window, unsigned message, WPARAM wparam, LPARAM lparam);

    // A control of a standard class whose procedure paints all of it (a list the program draws
    // row by row, say): a native backend shows its picture, not the class's widget.
    void set_paints_itself(HWND window, bool on);
    bool paints_itself(HWND window) const;

    // Input-method contexts: the window's current one (null: detached), and association of
    // another (null detaches), answering the previous one.
    HIMC input_context(HWND window) const;
    HIMC associate_input_context(HWND window, HIMC context);

    // Recorded settings.
    void message_beep(uint32_t type);
    const std::vector<uint32_t> &beeps() const noexcept;
    int cursor() const noexcept;
    // The user interface's own cursors, pictures of a module (RT_GROUP_CURSOR) kept apart from the
    // renderer's numbered ones: false, nothing set, when the module has no such picture.
    bool set_module_cursor(HMODULE module, int resource_id);
    std::pair<HMODULE, int> module_cursor() const noexcept;
    HWND foreground_window() const noexcept;
    bool set_foreground_window(HWND window);
    // The foreground switch of ForceSetForegroundWindow: foreground, topmost and back, top of the
    // z-order; counted.
    bool force_foreground_window(HWND window);
    size_t forced_foreground_count() const noexcept;
    HWND active_window() const noexcept;
    HWND set_active_window(HWND window);
    COLORREF sys_color(int index) const;
    void set_sys_color(int index, COLORREF colour);
    int sys_metric(int index) const;
    void set_sys_metric(int index, int value);
    // The lines one wheel notch scrolls (SPI_GETWHEELSCROLLLINES), 3 unless set.
    int wheel_scroll_lines() const noexcept;
    void set_wheel_scroll_lines(int lines) noexcept;
    void set_screen_dpi(int dpi) noexcept;
    void set_work_area(RECT area) noexcept;
    // Moves the pointer; a window tracked for leaving that is no longer under it gets
    // WM_MOUSELEAVE (posted).
    // The work area of the monitor nearest the rectangle (screen coordinates).
    RECT monitor_work_area(const RECT &near);
    void set_cursor_pos(POINT screen) noexcept;
    // TrackMouseEvent with TME_LEAVE (TME_CANCEL ends it): WM_MOUSELEAVE is posted once the
    // pointer is over another window, by set_cursor_pos or a mouse move dispatched to another
    // window; the request then ends. False for no window.
    bool track_mouse_event(const TRACKMOUSEEVENT &request);
    HWND mouse_leave_tracked() const noexcept;
    POINT cursor_pos() const noexcept;
    HWND window_from_point(POINT screen) const;
    // The window the mouse reaches at the point: as window_from_point, but a child that answers
    // WM_NCHITTEST with HTTRANSPARENT lets the point through to the windows below it.
    HWND hit_window(POINT screen);

    clipboard_model &clipboard() noexcept;

    // tick_clock
    uint32_t tick_count() override;
    int64_t performance_counter() override;

    // window_host
    bool is_window(HWND window) override;
    bool client_rect(HWND window, RECT &rect) override;
    bool invalidate(HWND window) override;
    bool validate(HWND window) override;
    window_procedure set_procedure(HWND window, window_procedure procedure) override;
    bool restore_procedure(HWND window) override;
    LRESULT default_handling(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;
    UINT_PTR set_timer(HWND window, intptr_t id, uint32_t period_ms) override;
    bool kill_timer(HWND window, intptr_t id) override;
    HWND set_capture(HWND window) override;
    bool release_capture() override;
    HWND get_capture() override;
    HWND set_focus(HWND window) override;
    HWND get_focus() override;
    int16_t get_key_state(int virtual_key) override;
    POINT message_pos() override;
    bool client_to_screen(HWND window, POINT &point) override;
    bool screen_to_client(HWND window, POINT &point) override;
    bool set_cursor(int resource_id) override;
    bool post_command(HWND notify, unsigned command_id) override;
    int screen_dpi() override;
    void *native_display() override;
    unsigned long native_window(HWND window) override;
    unsigned long native_gl_window(HWND window, unsigned long visual_id) override;
    RECT work_area() override;
    // Where a top-level window goes that asks for the default place and size (CW_USEDEFAULT): three
    // quarters of the work area's width and height, in the middle of it, so it stays smaller than
    // a screen of any size, wholly on it, with room above for the caption and the menu bar that
    // the window manager and the toolkit put around it. The client rectangle, in screen coordinates.
    RECT default_window_rect();
    int metric(system_metric which) override;

    // A const form of is_window for the table's own readers.
    bool exists(HWND window) const;

private:
    void mouse_moved_over(HWND window);
    struct state;
    std::unique_ptr<state> m;
};

// The installed table; throws std::logic_error when there is none.
window_table &table();

// Handles of standard controls' parents get notifications through these.
LRESULT send_command_notification(HWND control, unsigned code);
LRESULT send_notify(HWND control, NMHDR &header, unsigned code);
} // namespace platform::ui
