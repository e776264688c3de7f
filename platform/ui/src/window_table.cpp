// The window table: windows, the queues of the user-interface threads, timers, idle processing
// and modal loops.
#include <platform/ui/clipboard_model.h>
#include <platform/ui/control_model.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>
#include <platform/ui/menus.h>

#include <platform/binary_resources.h>

#include "control_factory.h"
#include "control_helpers.h"
#include "procedure_stack.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::ui
{
// The class brush fills the client area: a system colour index + 1 (below 0x100) or a brush.
void erase_with_class_brush(HWND window, void *dc, void *brush);
// The erase of a paint that the window left to the default handling: WM_ERASEBKGND with a
// context on its picture.
void erase_on_default_paint(window_table &table, HWND window);
// The drawing layer's picture of a window (dc.h, whose handle types differ from the table's).
void release_window_picture(HWND window);

namespace
{
// The table that current() and the free function table() hand out. A constructor stores itself
// here, so the table made last is the current one, and a destructor clears the slot only while it
// still holds that same table.
std::atomic<window_table *> g_current_table{nullptr};

// Whether a message to a standard control may change what it shows: the questions that the idle
// updates and the dialogs ask again and again leave it as it was.
bool changes_control(unsigned message)
{
    // The list errs towards true. An unlisted message merely costs a native backend one needless
    // refresh, while a message listed here that does alter the control would leave the stamp
    // unmoved and the old picture on screen.
    switch (message)
    {
    case WM_IDLEUPDATECMDUI:
    case WM_KICKIDLE:
    // A move or size that happens sends WM_MOVE or WM_SIZE as well, and the rectangle counts.
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_GETICON:
    case WM_GETDLGCODE:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case BM_GETCHECK:
    case BM_GETSTATE:
    case BM_GETIMAGE:
    case EM_GETSEL:
    case EM_GETRECT:
    case EM_GETMODIFY:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LINEFROMCHAR:
    case EM_GETLIMITTEXT:
    case LB_GETSEL:
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETCOUNT:
    case LB_GETTOPINDEX:
    case LB_FINDSTRING:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_GETITEMRECT:
    case LB_GETITEMDATA:
    case LB_GETCARETINDEX:
    case LB_GETITEMHEIGHT:
    case LB_FINDSTRINGEXACT:
    case CB_GETEDITSEL:
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_FINDSTRING:
    case CB_GETITEMDATA:
    case CB_GETITEMHEIGHT:
    case CB_GETDROPPEDSTATE:
    case CB_FINDSTRINGEXACT:
    case CB_GETDROPPEDWIDTH:
    case SBM_GETPOS:
    case SBM_GETRANGE:
    case SBM_GETSCROLLINFO:
    case TCM_GETITEMCOUNT:
    case TCM_GETITEMRECT:
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
    case TCM_GETITEMW:
    case PBM_GETRANGE:
    case PBM_GETPOS:
    case UDM_GETRANGE:
    case UDM_GETPOS:
    case UDM_GETBUDDY:
    case UDM_GETACCEL:
    case UDM_GETBASE:
    case UDM_GETRANGE32:
    case UDM_GETPOS32:
    case DTM_GETSYSTEMTIME:
    case DTM_GETRANGE:
    case LVM_GETBKCOLOR:
    case LVM_GETIMAGELIST:
    case LVM_GETITEMCOUNT:
    case LVM_GETNEXTITEM:
    case LVM_GETITEMRECT:
    case LVM_HITTEST:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETHEADER:
    case LVM_GETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_GETITEMSTATE:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETSUBITEMRECT:
    case LVM_SUBITEMHITTEST:
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_GETSELECTIONMARK:
    case LVM_GETITEMW:
    case LVM_FINDITEMW:
    case LVM_GETCOLUMNW:
    case LVM_GETITEMTEXTW:
        return false;
    default:
        return true;
    }
}

// The default colours of the platform's standard scheme, by COLOR_ index (red low).
constexpr COLORREF table_rgb(unsigned r, unsigned g, unsigned b)
{
    // Red sits in the low byte and blue in the third, so table_rgb(0, 120, 215) becomes
    // 0x00D77800.
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
// Indexed directly by the COLOR_ constant: entry 5, COLOR_WINDOW, is white. sys_color()
// bounds-checks the index against this array and looks at the table's own overrides before it
// reads here.
constexpr COLORREF k_default_sys_colors[31] = {
    table_rgb(200, 200, 200), table_rgb(0, 0, 0),       table_rgb(153, 180, 209), table_rgb(191, 205, 219),
    table_rgb(240, 240, 240), table_rgb(255, 255, 255), table_rgb(100, 100, 100), table_rgb(0, 0, 0),
    table_rgb(0, 0, 0),       table_rgb(0, 0, 0),       table_rgb(180, 180, 180), table_rgb(244, 247, 252),
    table_rgb(171, 171, 171), table_rgb(0, 120, 215),   table_rgb(255, 255, 255), table_rgb(240, 240, 240),
    table_rgb(160, 160, 160), table_rgb(109, 109, 109), table_rgb(0, 0, 0),       table_rgb(0, 0, 0),
    table_rgb(255, 255, 255), table_rgb(105, 105, 105), table_rgb(227, 227, 227), table_rgb(0, 0, 0),
    table_rgb(255, 255, 225), table_rgb(0, 0, 0),       table_rgb(0, 102, 204),   table_rgb(185, 209, 234),
    table_rgb(215, 228, 242), table_rgb(51, 153, 255),  table_rgb(240, 240, 240)};

// The address of this record serves as the HACCEL handle. It must therefore stay put while the
// list of tables grows, which is why the list holds unique pointers and not the records
// themselves.
struct accelerator_table_record
{
    std::vector<ACCEL> entries;
};

// Compares without regard to case, but folds only the letters A to Z: "BUTTON" equals "Button",
// while accented letters must match exactly. Registration and lookup both use it, so two class
// names that differ only in ASCII case cannot coexist.
bool table_names_equal(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

// Everything the table keeps, together with the steps the public methods share. A message enters a
// window through deliver(), which picks the topmost installed procedure; from there
// default_handling() steps down to the class and finally to def_window_proc(). A message for
// another thread's window goes through send_across() and is answered by that thread in
// process_sent(). Handlers can destroy windows, so a record pointer obtained before a message has
// to be looked up again after it.
struct window_table::state
{
    // One window. The map of windows owns it through a unique pointer, so its address is stable
    // and references to it survive changes to the map; copying is disabled because the record owns
    // its model and its system menu.
    struct record
    {
        HWND handle = nullptr;
        // The class values are copied in at creation, so unregistering the class later does not
        // affect windows already made from it.
        std::wstring class_name;
        uint32_t class_style = 0;
        window_procedure class_procedure;
        int class_cursor = 0;
        HBRUSH class_background = nullptr;
        int id = 0;
        // Visibility, disabling, minimising and maximising are kept as bits of this style and have
        // no separate flags, so replacing the style as a whole replaces these states too.
        uint32_t style = 0;
        uint32_t ex_style = 0;
        std::wstring text;
        // For a child this is relative to the top left of its parent; for a top-level window it is
        // in screen coordinates. screen_rect() adds up the chain of parents.
        RECT rect{0, 0, 0, 0};
        // Where a maximised top-level window goes back to when it is shown normal again.
        RECT normal_rect{0, 0, 0, 0};
        bool has_normal_rect = false;
        // A window starts with at most one of these two: children get a parent and no owner,
        // top-level windows may get an owner and have no parent.
        HWND parent = nullptr;
        HWND owner = nullptr;
        // Topmost first. The same order serves hit testing, GW_HWNDNEXT and the lookup by id.
        std::vector<HWND> children;
        HFONT font = nullptr;
        HMENU menu = nullptr;
        HMENU system_menu = nullptr;
        // ICON_SMALL and ICON_BIG.
        void *icons[2] = {nullptr, nullptr};
        HINSTANCE module = nullptr;
        intptr_t user_data = 0;
        HACCEL accelerators = nullptr;
        // The window's own context is its handle's value, so no two windows share one.
        HIMC input_context = nullptr;
        // Needed beside the handle because a null context is a legal association: without the flag
        // it could not be told from a window that still uses its default context.
        bool input_context_set = false;
        bool paints_itself = false;
        bool has_region = false;
        std::vector<RECT> region;
        uint8_t alpha = 255;
        // Indexed by the bar constant itself, SB_HORZ 0 and SB_VERT 1, so callers must reject
        // other values before they index.
        SCROLLINFO scroll[2];
        platform::detail::procedure_stack procedures;
        std::unique_ptr<control_model> model;
        // The thread that created the window. Sent and posted messages are handled there, and
        // destroy_window() refuses to work from another one.
        std::thread::id thread;
        // A repaint is pending. This is a flag and not a queued message, so many invalidations
        // collapse into one WM_PAINT, and the message keeps coming until the flag is cleared.
        bool paint = false;
        bool redraw = true;
        bool dead = false;
        // Set before WM_DESTROY goes out, so a handler that destroys its own window again is
        // turned away instead of recursing.
        bool destroying = false;
        // How many calls into this window are on the stack right now; the record may be freed only
        // when this is back at zero.
        int calls = 0;
        // The stamp of the last change a native backend shows (style, text, rectangle, font,
        // icons, region, scroll bars, a repaint, the control's model): what it pushed is current
        // while this has not moved.
        uint64_t changes = 1;

        record() = default;
        record(const record &) = delete;
        record &operator=(const record &) = delete;
        ~record()
        {
            if (system_menu != nullptr)
                DestroyMenu(system_menu);
        }
    };
    // The field order breaks ties between timers due at the same moment: the one set earlier fires
    // first.
    struct timer
    {
        HWND window;
        intptr_t id;
        uint32_t period;
        uint64_t due;
        uint64_t order;
    };
    // A message on its way to another thread. Sender and receiver share it by shared pointer; the
    // receiver writes the result or the error first and then sets done under the lock, so a sender
    // that sees done can read both.
    struct sent_call
    {
        MSG message;
        LRESULT result = 0;
        std::exception_ptr error;
        bool done = false;
    };
    // One running modal loop. The result stays -1 unless end_modal_loop() sets another, so a loop
    // whose window is destroyed reports -1.
    struct modal_entry
    {
        HWND window;
        bool running = true;
        int result = -1;
    };
    // What one thread has waiting. WM_QUIT is kept as a flag with its code, and paints and timers
    // are not stored here at all: peek() derives them from the windows and the timer list.
    struct thread_queue
    {
        std::deque<MSG> posted;
        std::deque<std::shared_ptr<sent_call>> sent;
        bool quit = false;
        int quit_code = 0;
        // The messages being handled, innermost last, since a handler may send further messages.
        // current_message() reads the last one.
        std::vector<MSG> current;
        std::vector<std::shared_ptr<modal_entry>> modal;
        // Steps for the next modal loop this thread starts. That loop takes them over, so a loop
        // nested inside it does not run them again.
        std::vector<modal_script_step> next_script;
        // The message get_message() returned last. The loops read it after pumping, for the exit
        // code and to decide whether idle work is due again.
        MSG last{};
    };

    window_table &self;
    clock_kind clock;
    // Recursive because helpers such as find() and queue_of() lock again while their caller
    // already holds it. A wait gives up one level only, so a send to another thread must not start
    // with this lock held, or the other thread could never answer.
    mutable std::recursive_mutex lock;
    std::condition_variable_any wake;
    std::map<HWND, std::unique_ptr<record>> windows;
    // Records of destroyed windows that still have a call on the stack. The last call_scope to
    // leave removes them.
    std::map<HWND, std::unique_ptr<record>> dead;
    // Topmost first, with the windows of all threads together; top_level_windows() narrows it to
    // the calling thread.
    std::vector<HWND> top_level;
    std::map<std::wstring, window_class, std::less<>> classes;
    std::map<std::thread::id, std::unique_ptr<thread_queue>> queues;
    std::vector<timer> timers;
    std::vector<std::unique_ptr<accelerator_table_record>> accelerators;
    std::map<int, bool> keys;
    std::map<int, bool> toggled;
    uint64_t virtual_now = 0;
    // One counter for all windows. Each change takes the next value, so a window's stamp only ever
    // grows, and comparing it with a remembered value tells whether anything happened in between.
    uint64_t change_stamp = 1;
    void changed(record &r) { r.changes = ++change_stamp; }
    uint64_t timer_order = 0;
    // Creation hands out this value and adds 0x10, so the first three windows get 0x10000, 0x10010
    // and 0x10020. Handles are not reused within a table.
    uintptr_t next_handle = 0x10000;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    // The window that asked for WM_MOUSELEAVE (TrackMouseEvent), until the pointer leaves it.
    HWND mouse_leave_tracked = nullptr;
    HWND foreground = nullptr;
    size_t forced_foreground = 0;
    std::vector<uint32_t> beeps;
    int cursor = 0;
    HMODULE module_cursor_module = nullptr;
    int module_cursor_id = 0;
    POINT cursor_pos{0, 0};
    int dpi = 96;
    RECT work_area{0, 0, 1920, 1080};
    // Only values set explicitly live in these two maps; the defaults stay in sys_color() and
    // sys_metric().
    std::map<int, COLORREF> colours;
    std::map<int, int> metrics;
    // Atomic because the getter and setter use it without taking the lock.
    std::atomic<int> wheel_lines{3};
    dispatch_guard guard;
    pre_translate_hook pre_translate;
    idle_hook idle;
    wait_hook wait;
    ui_backend *backend = nullptr;
    std::thread::id backend_thread;
    clipboard_model clipboard;
    // What was installed before this table. The destructor puts these back, so nested tables must
    // be destroyed in the reverse order of their creation.
    window_host *previous_host = nullptr;
    tick_clock *previous_clock = nullptr;
    clipboard_provider *previous_clipboard = nullptr;

    state(window_table &owner_table, clock_kind kind) : self(owner_table), clock(kind) {}

    // The backend serves the thread that installed it.
    ui_backend *backend_here() const
    {
        // Null on every thread but the one that called set_backend(), so native calls made through
        // this stay on that one thread.
        return backend != nullptr && backend_thread == std::this_thread::get_id() ? backend : nullptr;
    }
    // A message for the backend's thread came from another thread: its wait ends.
    void wake_backend_for(std::thread::id thread)
    {
        // The pointer is read under the lock but wake() is called after releasing it, so the
        // backend's own code does not run inside the table's lock.
        ui_backend *b = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            if (backend != nullptr && thread == backend_thread && thread != std::this_thread::get_id())
                b = backend;
        }
        if (b != nullptr)
            b->wake();
    }

    // The lock covers the lookup only, not the use of the returned pointer. A window that is gone
    // or already dead gives null, which is how callers notice after a message that the handler
    // destroyed the window.
    record *find(HWND window) const
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        auto it = windows.find(window);
        return it == windows.end() ? nullptr : it->second.get();
    }
    record *find_any(HWND window) const
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        auto it = windows.find(window);
        if (it != windows.end())
            return it->second.get();
        auto gone = dead.find(window);
        return gone == dead.end() ? nullptr : gone->second.get();
    }
    thread_queue &queue_of(std::thread::id thread)
    {
        // The queue is made on first use, so any thread may post to or wait on its queue without
        // registering first. It is held by pointer, and the reference stays good when other
        // threads add theirs.
        std::lock_guard<std::recursive_mutex> hold(lock);
        auto &slot = queues[thread];
        if (!slot)
            slot = std::make_unique<thread_queue>();
        return *slot;
    }
    thread_queue &own_queue() { return queue_of(std::this_thread::get_id()); }

    // Milliseconds. The system counter is divided by 1,000,000 to get them, and
    // performance_counter() multiplies by the same factor for the virtual clock; virtual time
    // moves only in advance() and in wait_for_message().
    uint64_t now() const
    {
        if (clock == clock_kind::virtual_clock)
            return virtual_now;
        return static_cast<uint64_t>(system_tick_clock().performance_counter() / 1000000);
    }

    // A call of a window's procedures keeps its record: destruction inside marks it dead, and
    // the last call to return frees it.
    struct call_scope
    {
        // Counting in the constructor and erasing in the destructor keeps the record alive across
        // a handler that destroys its own window. With nested calls only the outermost one sees
        // the count reach zero, so it is the one that frees the record.
        state &s;
        record &r;
        call_scope(state &owner, record &target) : s(owner), r(target) { ++r.calls; }
        ~call_scope()
        {
            if (--r.calls == 0 && r.dead)
            {
                std::lock_guard<std::recursive_mutex> hold(s.lock);
                s.dead.erase(r.handle);
            }
        }
        call_scope(const call_scope &) = delete;
        call_scope &operator=(const call_scope &) = delete;
    };

    // Runs a level of the window's procedures: 1.. the installed ones, 0 the class's handling.
    LRESULT call_level(record &r, size_t level, unsigned message, WPARAM wparam, LPARAM lparam)
    {
        call_scope keep(*this, r);
        if (level == 0)
            return class_handling(r, message, wparam, lparam);
        // Copied before the call: the procedure may restore or replace itself while it runs, and
        // the callable on the stack must outlive its own removal.
        window_procedure procedure = r.procedures.procedures[level - 1];
        // Records which level is running so that default_handling(), called from inside the
        // procedure, knows where to continue. The guard object below removes the entry on
        // exceptions as well.
        r.procedures.running.push_back(level);
        struct pop_level
        {
            record &r;
            ~pop_level() { r.procedures.running.pop_back(); }
        } pop{r};
        return procedure(r.handle, message, wparam, lparam);
    }

    // The end of the chain of installed procedures. A control model answers if there is one,
    // otherwise the procedure the class was registered with, otherwise the default window
    // procedure; the first that exists takes the message alone.
    LRESULT class_handling(record &r, unsigned message, WPARAM wparam, LPARAM lparam)
    {
        // The class level runs as level 0 so that default handling asked from inside it goes to
        // the default window procedure instead of coming back here.
        r.procedures.running.push_back(0);
        struct pop_level
        {
            record &r;
            ~pop_level() { r.procedures.running.pop_back(); }
        } pop{r};
        if (r.model)
        {
            // A model that tells its own changes counts them where it makes them; for the others
            // every message but the questions that leave a control as it was may change it.
            // The same text again changes nothing (an idle update sets a label's text on every
            // pass).
            const bool same_text = message == WM_SETTEXT &&
                                   r.text == (lparam != 0 ? reinterpret_cast<const wchar_t *>(lparam) : L"");
            if (!r.model->reports_changes() && !same_text && changes_control(message))
                changed(r);
            return r.model->handle(self, r.handle, message, wparam, lparam);
        }
        if (r.class_procedure)
            return r.class_procedure(r.handle, message, wparam, lparam);
        return self.def_window_proc(r.handle, message, wparam, lparam);
    }

    // The one entry of a message into a window: the current message is recorded for the thread
    // and the call runs inside the guard.
    LRESULT deliver(record &r, unsigned message, WPARAM wparam, LPARAM lparam)
    {
        // Held for the whole delivery and not just for the procedure call, because the lines after
        // the guard still touch the record of a window that may have been destroyed meanwhile.
        call_scope keep(*this, r);
        thread_queue &q = own_queue();
        MSG m;
        // Sent messages get the same time and pointer position stamp as posted ones, so
        // message_pos() works for a handler whichever way it was reached.
        m.hwnd = r.handle;
        m.message = message;
        m.wParam = wparam;
        m.lParam = lparam;
        m.time = static_cast<uint32_t>(now());
        m.pt = cursor_pos;
        q.current.push_back(m);
        struct pop_current
        {
            thread_queue &q;
            ~pop_current() { q.current.pop_back(); }
        } pop{q};
        LRESULT result = 0;
        if (!guard)
            return call_level(r, r.procedures.top(), message, wparam, lparam);
        // A copy, since a handler may install another guard while this one is still running.
        dispatch_guard run_guard = guard;
        // The guard decides how the call runs and reports whether it completed. Only then is the
        // result taken; otherwise the fallback below answers in the handler's place.
        bool completed = run_guard(m, [&] { result = call_level(r, r.procedures.top(), message, wparam, lparam); });
        if (completed)
            return result;
        // A paint that failed would leave the window marked, and peek() would return the same
        // WM_PAINT again at once, without end. The -1 for WM_CREATE makes create_window() give up
        // the window.
        if (message == WM_PAINT)
            r.paint = false;
        return message == WM_CREATE ? -1 : 0;
    }

    // Answers calls from other threads one by one until none is left. The lock is released around
    // the delivery because the procedure may send, post or wait itself.
    void process_sent(thread_queue &q)
    {
        for (;;)
        {
            std::shared_ptr<sent_call> call;
            {
                std::lock_guard<std::recursive_mutex> hold(lock);
                if (q.sent.empty())
                    return;
                call = q.sent.front();
                q.sent.pop_front();
            }
            try
            {
                call->result = 0;
                // The window may have gone between the sending and this moment; the sender then
                // gets 0, just as send() answers for an unknown window.
                if (record *r = find(call->message.hwnd))
                    call->result = deliver(*r, call->message.message, call->message.wParam, call->message.lParam);
            }
            catch (...)
            {
                // The exception travels back to the sender, which rethrows it in send_across(), so
                // the receiving thread's loop does not see it.
                call->error = std::current_exception();
            }
            {
                std::lock_guard<std::recursive_mutex> hold(lock);
                call->done = true;
            }
            wake.notify_all();
        }
    }

    // Queues the call for the window's thread and waits until that thread has processed it. The
    // waiting thread goes on serving calls sent to itself, but not its posted messages.
    LRESULT send_across(record &r, unsigned message, WPARAM wparam, LPARAM lparam)
    {
        auto call = std::make_shared<sent_call>();
        call->message.hwnd = r.handle;
        call->message.message = message;
        call->message.wParam = wparam;
        call->message.lParam = lparam;
        thread_queue &target = queue_of(r.thread);
        thread_queue &mine = own_queue();
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            target.sent.push_back(call);
        }
        wake.notify_all();
        wake_backend_for(r.thread);
        std::unique_lock<std::recursive_mutex> hold(lock);
        while (!call->done)
        {
            // Calls sent to this thread meanwhile are answered, as the platform does, so two
            // threads sending to each other do not wait for ever.
            if (!mine.sent.empty())
            {
                // The lock must be dropped before running handlers, and done is tested again
                // afterwards, since the answer may have arrived while they ran.
                hold.unlock();
                process_sent(mine);
                hold.lock();
                continue;
            }
            // The timeout only bounds a single sleep. The loop tests its conditions again after
            // each one, so an early or a late wake-up does no harm.
            wake.wait_for(hold, std::chrono::milliseconds(50));
        }
        if (call->error)
            std::rethrow_exception(call->error);
        return call->result;
    }

    // A filter window accepts its own messages and those of its descendants. The range 0 to 0
    // stands for all messages, otherwise both ends are included: 0x100 to 0x108 accepts 0x108.
    bool matches(HWND filter, unsigned first, unsigned last, const MSG &m) const
    {
        if (filter != nullptr && m.hwnd != filter && !self.is_child(filter, m.hwnd))
            return false;
        if (first == 0 && last == 0)
            return true;
        return m.message >= first && m.message <= last;
    }

    // Appends depth first, each child directly followed by its own descendants, and leaves out the
    // starting window; callers that want it put it in the list themselves.
    void collect_descendants(HWND window, std::vector<HWND> &out) const
    {
        record *r = find(window);
        if (r == nullptr)
            return;
        for (HWND child : r->children)
        {
            out.push_back(child);
            collect_descendants(child, out);
        }
    }

    // Relies on r.parent still naming the old parent, so it has to run before that field changes.
    void unlink(record &r)
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (r.parent != nullptr)
        {
            if (record *p = find(r.parent))
                std::erase(p->children, r.handle);
        }
        else
            std::erase(top_level, r.handle);
    }

    // The visible top-level window under the point, then down its visible children (topmost
    // first) for as long as one holds the point and, when asked, takes it.
    HWND point_walk(const window_table &table, POINT screen, const std::function<bool(HWND)> *takes) const
    {
        // The right and bottom edges do not belong to the window, so adjacent windows never both
        // claim a point. Region rectangles are relative to the window's own corner: for a window
        // at (100, 50), the screen point (110, 70) is tested as (10, 20).
        auto inside = [&](HWND w)
        {
            RECT r = table.screen_rect(w);
            if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom)
                return false;
            // Outside its region a window is not there for the mouse.
            const record *shaped = find(w);
            if (shaped == nullptr || !shaped->has_region)
                return true;
            const int x = screen.x - r.left, y = screen.y - r.top;
            return std::any_of(shaped->region.begin(), shaped->region.end(), [&](const RECT &part)
                               { return x >= part.left && x < part.right && y >= part.top && y < part.bottom; });
        };
        HWND found = nullptr;
        // A top-level window must be visible; below it each child needs only its own WS_VISIBLE,
        // because the walk gets there through parents already accepted. A part of a child that
        // sticks out of its parent is not found.
        for (HWND top : table.top_level_windows())
            if (table.is_visible(top) && inside(top))
            {
                found = top;
                break;
            }
        while (found != nullptr)
        {
            HWND deeper = nullptr;
            // Children come topmost first and the first match wins. The callback is asked last,
            // only for children that are visible and hold the point, because it may send a
            // message.
            for (HWND child : table.children(found))
                if ((table.style(child) & WS_VISIBLE) != 0 && inside(child) && (takes == nullptr || (*takes)(child)))
                {
                    deeper = child;
                    break;
                }
            if (deeper == nullptr)
                break;
            found = deeper;
        }
        return found;
    }

    // Removes every trace of the handle: timers, posted messages in all queues, and the focus,
    // capture, activation and tracking slots. The record goes last, and it is set aside in the
    // dead map while one of its procedures is still running.
    void forget(HWND window)
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        std::erase_if(timers, [window](const timer &t) { return t.window == window; });
        for (auto &entry : queues)
            std::erase_if(entry.second->posted, [window](const MSG &m) { return m.hwnd == window; });
        if (focus == window)
            focus = nullptr;
        if (capture == window)
            capture = nullptr;
        if (active == window)
            active = nullptr;
        if (mouse_leave_tracked == window)
            mouse_leave_tracked = nullptr;
        if (foreground == window)
            foreground = nullptr;
        auto it = windows.find(window);
        if (it == windows.end())
            return;
        it->second->dead = true;
        if (it->second->calls > 0)
            dead.emplace(window, std::move(it->second));
        windows.erase(it);
    }

    // First half of a destruction, from the top down: for a parent P with children A and B,
    // WM_DESTROY reaches P, then A, then B, while all three handles are still valid.
    void send_destroy(HWND window)
    {
        record *r = find(window);
        if (r == nullptr || r->destroying)
            return;
        r->destroying = true;
        deliver(*r, WM_DESTROY, 0, 0);
        // Read after the handler has returned, so children it destroyed itself are no longer
        // listed; copied, because the children's handlers may change the list again.
        std::vector<HWND> kids = r->children;
        for (HWND child : kids)
            send_destroy(child);
    }

    // Second half, from the bottom up: with the same P, A and B, WM_NCDESTROY reaches A, then B,
    // then P. Each window is unlinked and forgotten right after its own message, so a parent is
    // freed only once its children are gone.
    void free_window(HWND window)
    {
        record *r = find(window);
        if (r == nullptr)
            return;
        std::vector<HWND> kids = r->children;
        for (HWND child : kids)
            free_window(child);
        r = find(window);
        if (r == nullptr)
            return;
        deliver(*r, WM_NCDESTROY, 0, 0);
        if (record *still = find(window))
        {
            unlink(*still);
            forget(window);
        }
        // Nothing draws into a freed window again: its picture, as large as its client area,
        // goes with it.
        release_window_picture(window);
    }

    // Top-level windows owned by the given one. The result is a copy of the handles, so the caller
    // may destroy them while it walks the list.
    std::vector<HWND> owned_by(HWND window) const
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        std::vector<HWND> out;
        for (const auto &entry : windows)
            if (entry.second->owner == window && entry.second->parent == nullptr)
                out.push_back(entry.first);
        return out;
    }

    // Key entries want all three modifiers exactly as stated: an entry for Ctrl+S does not fire on
    // Ctrl+Shift+S. Character entries compare only Alt, since Shift and Ctrl have already shaped
    // the character itself.
    bool accelerator_matches(const ACCEL &a, const MSG &m)
    {
        const bool shift = self.get_key_state(VK_SHIFT) < 0;
        const bool control = self.get_key_state(VK_CONTROL) < 0;
        // Bit 29 of a key message's parameter says that Alt was down when the key was pressed,
        // which counts even when the key state kept here says otherwise.
        const bool alt = self.get_key_state(VK_MENU) < 0 || (m.lParam & (1 << 29)) != 0;
        if ((a.fVirt & FVIRTKEY) != 0)
        {
            if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
                return false;
            if (a.key != static_cast<uint16_t>(m.wParam))
                return false;
            return shift == ((a.fVirt & FSHIFT) != 0) && control == ((a.fVirt & FCONTROL) != 0) &&
                   alt == ((a.fVirt & FALT) != 0);
        }
        if (m.message != WM_CHAR && m.message != WM_SYSCHAR)
            return false;
        if (a.key != static_cast<uint16_t>(m.wParam))
            return false;
        return alt == ((a.fVirt & FALT) != 0);
    }

    // Looks the handle up instead of casting it back to a pointer, so a handle that has been
    // destroyed or was never made here gives null.
    accelerator_table_record *accelerator_of(HACCEL handle)
    {
        for (auto &t : accelerators)
            if (reinterpret_cast<HACCEL>(t.get()) == handle)
                return t.get();
        return nullptr;
    }

    // The key message's character, as the loop's translation makes it.
    bool key_character(const MSG &m, wchar_t &out)
    {
        if (m.message != WM_KEYDOWN)
            return false;
        // Letters arrive as their upper-case code. With 'A' the result is 'a', with Shift 'A', and
        // with Ctrl 1, the control character; Ctrl together with any other key yields no
        // character.
        const int key = static_cast<int>(m.wParam);
        const bool shift = self.get_key_state(VK_SHIFT) < 0;
        const bool control = self.get_key_state(VK_CONTROL) < 0;
        if (key >= 'A' && key <= 'Z')
        {
            if (control)
                out = static_cast<wchar_t>(key - 'A' + 1);
            else
                out = static_cast<wchar_t>(shift ? key : key - 'A' + 'a');
            return true;
        }
        if (control)
            return false;
        if ((key >= '0' && key <= '9') || key == VK_SPACE)
        {
            out = static_cast<wchar_t>(key);
            return true;
        }
        if (key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
        {
            out = static_cast<wchar_t>(key);
            return true;
        }
        return false;
    }

    void translate(const MSG &m) { self.translate_message(m); }

    // Returns whenever it is worth peeking again, not necessarily with a message at hand;
    // get_message() calls it in a loop. The wait hook goes first and can end the wait by returning
    // true.
    bool wait_for_message(thread_queue &q)
    {
        if (wait)
        {
            wait_hook hook = wait;
            if (hook())
                return true;
        }
        std::unique_lock<std::recursive_mutex> hold(lock);
        ui_backend *native = backend_here();
        uint64_t next_due = UINT64_MAX;
        // Only timers of this thread's windows count, since the others are delivered by their own
        // threads.
        for (const timer &t : timers)
        {
            record *r = find(t.window);
            if (r != nullptr && r->thread == std::this_thread::get_id())
                next_due = std::min(next_due, t.due);
        }
        if (clock == clock_kind::virtual_clock && next_due != UINT64_MAX)
        {
            // Nothing else can happen before the next timer: the time passes.
            virtual_now = std::max(virtual_now, next_due);
            return true;
        }
        // Checked under the lock that posting also takes, so a message that arrived after the
        // caller's last peek is seen here and does not get slept through.
        if (!q.posted.empty() || !q.sent.empty() || q.quit)
            return true;
        if (native != nullptr)
        {
            // The native loop waits in its place; a post from another thread wakes it.
            int timeout = -1;
            // -1 waits without limit. A timer already due gives 0, and a distant one is capped at
            // 1 << 30 milliseconds so that it fits the int; the loop simply waits again after
            // that.
            if (next_due != UINT64_MAX)
            {
                const uint64_t current = now();
                timeout = next_due <= current ? 0 : static_cast<int>(std::min<uint64_t>(next_due - current, 1u << 30));
            }
            // Released before the native wait, because another thread needs the lock to post the
            // message that is to end that wait.
            hold.unlock();
            native->wait(timeout);
            return true;
        }
        if (next_due != UINT64_MAX)
        {
            const uint64_t current = now();
            if (next_due <= current)
                return true;
            wake.wait_for(hold, std::chrono::milliseconds(next_due - current));
        }
        else
            wake.wait(hold);
        return true;
    }
};


// Registers the standard control classes, then installs itself as window host, tick clock and
// clipboard provider, keeping the previous ones for the destructor. It becomes the current table
// only as the last step, when all of that is in place.
window_table::window_table(clock_kind clock) : m(std::make_unique<state>(*this, clock))
{
    for (window_class &cls : standard_control_classes())
        m->classes.emplace(cls.name, std::move(cls));
    m->previous_host = set_window_host(this);
    m->previous_clock = set_tick_clock(this);
    m->previous_clipboard = set_clipboard_provider(&m->clipboard);
    g_current_table.store(this);
}

window_table::~window_table()
{
    // Windows still there go without their messages: the objects behind their procedures may
    // already be gone. Their pictures go too, as the next table's windows take the same handles.
    for (const auto &entry : m->windows)
        release_window_picture(entry.first);
    // The records go while this table is still installed as host: their destructors call
    // DestroyMenu for system menus and release the control models.
    m->windows.clear();
    m->dead.clear();
    window_table *me = this;
    // Leaves the slot alone if another table has become current since.
    g_current_table.compare_exchange_strong(me, nullptr);
    set_clipboard_provider(m->previous_clipboard);
    set_tick_clock(m->previous_clock);
    set_window_host(m->previous_host);
}

window_table *window_table::current() noexcept
{
    return g_current_table.load();
}

// For code that cannot work without a table; callers that can should ask window_table::current()
// and test for null.
window_table &table()
{
    window_table *t = window_table::current();
    if (t == nullptr)
        throw std::logic_error("no window table is installed");
    return *t;
}

// Refuses an empty name and one already taken, standard controls included. The scan is linear
// because the map orders names by exact spelling while classes are compared without case.
bool window_table::register_class(window_class cls)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    if (cls.name.empty())
        return false;
    for (const auto &entry : m->classes)
        if (table_names_equal(entry.first, cls.name))
            return false;
    // The key is copied out first, since the class that holds the name is moved into the map by
    // the next line.
    std::wstring name = cls.name;
    m->classes.emplace(std::move(name), std::move(cls));
    return true;
}

bool window_table::unregister_class(std::wstring_view name)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    for (auto it = m->classes.begin(); it != m->classes.end(); ++it)
        if (table_names_equal(it->first, name))
        {
            m->classes.erase(it);
            return true;
        }
    return false;
}

// The pointer refers into the map and stays valid while other classes come and go, until this
// class itself is unregistered.
const window_class *window_table::find_class(std::wstring_view name) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    for (const auto &entry : m->classes)
        if (table_names_equal(entry.first, name))
            return &entry.second;
    return nullptr;
}

// Builds the record, links it into the window order and then runs the creation messages: size
// limits for top-level windows, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, then showing and the
// notice to the parent. Any of these handlers may destroy the window, so its existence is tested
// after them and null returned if it is gone.
HWND window_table::create_window(const window_params &params, window_procedure procedure)
{
    const window_class *cls = find_class(params.class_name != nullptr ? params.class_name : L"");
    if (cls == nullptr)
        return nullptr;
    const bool child = (params.style & WS_CHILD) != 0;
    if (child && m->find(params.parent) == nullptr)
        return nullptr;
    auto owned = std::make_unique<state::record>();
    // Refers to the object on the heap, so it stays valid when the owning pointer moves into the
    // map further down.
    state::record &r = *owned;
    {
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        r.handle = reinterpret_cast<HWND>(m->next_handle);
        m->next_handle += 0x10;
    }
    r.class_name = cls->name;
    r.class_style = cls->style;
    r.class_procedure = cls->procedure;
    r.class_cursor = cls->cursor;
    r.class_background = cls->background;
    r.id = child ? params.id : 0;
    r.menu = child ? nullptr : params.menu;
    r.style = params.style;
    r.ex_style = params.ex_style;
    r.rect = params.rect;
    // A rectangle turned inside out is flattened to width or height 0, keeping its left top
    // corner: left 50 and right 20 become 50 and 50.
    if (r.rect.right < r.rect.left)
        r.rect.right = r.rect.left;
    if (r.rect.bottom < r.rect.top)
        r.rect.bottom = r.rect.top;
    r.parent = child ? params.parent : nullptr;
    // An owner is always a top-level window: when a child is named, the window at the top of its
    // parent chain is taken. Children get no owner.
    r.owner = child ? nullptr : (params.owner != nullptr ? root(params.owner) : nullptr);
    r.module = params.module != nullptr ? params.module : cls->module;
    r.thread = std::this_thread::get_id();
    r.model = make_control_model(r.class_name, r.handle);
    // Installed before the first message, so the window's own procedure already sees
    // WM_GETMINMAXINFO and WM_NCCREATE.
    if (procedure)
        r.procedures.push(std::move(procedure));
    HWND handle = r.handle;
    {
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        m->windows.emplace(handle, std::move(owned));
        if (r.parent != nullptr)
        {
            // A new child goes below its siblings, so the order of creation is the tab order;
            // a new top-level window goes on top.
            if (state::record *p = m->find(r.parent))
                p->children.push_back(handle);
        }
        else
            m->top_level.insert(m->top_level.begin(), handle);
    }

    // Lives on this stack frame and is passed by address, so handlers may read it only during
    // WM_NCCREATE and WM_CREATE.
    CREATESTRUCTW cs;
    cs.lpCreateParams = params.create_param;
    cs.hInstance = r.module;
    // For a child the menu field carries the id, as the platform's creation record defines it.
    cs.hMenu = child ? reinterpret_cast<HMENU>(static_cast<intptr_t>(params.id)) : params.menu;
    cs.hwndParent = child ? params.parent : r.owner;
    cs.x = r.rect.left;
    cs.y = r.rect.top;
    cs.cx = r.rect.right - r.rect.left;
    cs.cy = r.rect.bottom - r.rect.top;
    cs.style = static_cast<int32_t>(params.style);
    cs.lpszName = params.text != nullptr ? params.text : L"";
    cs.lpszClass = params.class_name;
    cs.dwExStyle = params.ex_style;
    const LPARAM create_record = reinterpret_cast<LPARAM>(&cs);

    if (!child)
    {
        // A top-level window is asked for its size limits first, as the platform does.
        MINMAXINFO limits;
        limits.ptMaxSize = POINT{m->work_area.right - m->work_area.left, m->work_area.bottom - m->work_area.top};
        limits.ptMaxPosition = POINT{m->work_area.left, m->work_area.top};
        limits.ptMinTrackSize = POINT{sys_metric(SM_CXMIN), sys_metric(SM_CYMIN)};
        limits.ptMaxTrackSize = POINT{sys_metric(SM_CXVIRTUALSCREEN) + 2 * sys_metric(SM_CXFRAME),
                                      sys_metric(SM_CYVIRTUALSCREEN) + 2 * sys_metric(SM_CYFRAME)};
        send(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        if (m->find(handle) == nullptr)
            return nullptr;
    }
    LRESULT answer = send(handle, WM_NCCREATE, 0, create_record);
    if (m->find(handle) == nullptr)
        return nullptr;
    // A refusal this early takes the short way out: the window gets WM_NCDESTROY but no
    // WM_DESTROY, because WM_CREATE never reached it.
    if (answer == 0 || answer == -1)
    {
        m->free_window(handle);
        return nullptr;
    }
    answer = send(handle, WM_CREATE, 0, create_record);
    if (m->find(handle) == nullptr)
        return nullptr;
    // Only -1 refuses here, 0 is the normal answer. The window has seen WM_CREATE by now, so it is
    // taken down the full way, with WM_DESTROY as well.
    if (answer == -1)
    {
        destroy_window(handle);
        return nullptr;
    }
    state::record *made = m->find(handle);
    const int width = made->rect.right - made->rect.left;
    const int height = made->rect.bottom - made->rect.top;
    send(handle, WM_SIZE, 0, MAKELPARAM(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    if (m->find(handle) == nullptr)
        return nullptr;
    made = m->find(handle);
    send(handle, WM_MOVE, 0,
         MAKELPARAM(static_cast<uint16_t>(made->rect.left), static_cast<uint16_t>(made->rect.top)));
    if (m->find(handle) == nullptr)
        return nullptr;
    made = m->find(handle);
    // Read from the record and not from the parameters, since a handler may have changed the style
    // during creation.
    if ((made->style & WS_VISIBLE) != 0)
    {
        send(handle, WM_SHOWWINDOW, 1, 0);
        invalidate(handle);
    }
    made = m->find(handle);
    if (made != nullptr && made->parent != nullptr && (made->ex_style & WS_EX_NOPARENTNOTIFY) == 0)
        send(made->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<uint16_t>(WM_CREATE), static_cast<uint16_t>(made->id)),
             reinterpret_cast<LPARAM>(handle));
    return m->find(handle) != nullptr ? handle : nullptr;
}

// Order matters here: owned windows go first, then the parent is told, the focus moves away,
// WM_DESTROY runs down the tree and WM_NCDESTROY up it, and the backend hears of it last. False
// means an unknown window, one already being destroyed, or one that belongs to another thread.
bool window_table::destroy_window(HWND window)
{
    state::record *r = m->find(window);
    if (r == nullptr || r->destroying)
        return false;
    if (r->thread != std::this_thread::get_id())
        return false;
    for (HWND owned : m->owned_by(window))
        destroy_window(owned);
    // Destroying the owned windows ran their handlers, and one of them may have taken this window
    // along; the goal is reached then, hence true.
    r = m->find(window);
    if (r == nullptr)
        return true;
    // Noted now because the record is gone by the time the backend is told, and only top-level
    // windows are reported to it.
    const bool top_level = r->parent == nullptr;
    if (r->parent != nullptr && (r->ex_style & WS_EX_NOPARENTNOTIFY) == 0)
        send(r->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<uint16_t>(WM_DESTROY), static_cast<uint16_t>(r->id)),
             reinterpret_cast<LPARAM>(window));
    // The window leaves the focus before it goes, as the platform moves it to the parent.
    std::vector<HWND> subtree{window};
    m->collect_descendants(window, subtree);
    if (std::find(subtree.begin(), subtree.end(), m->focus) != subtree.end())
    {
        state::record *still = m->find(window);
        set_focus(still != nullptr ? still->parent : nullptr);
    }
    m->send_destroy(window);
    m->free_window(window);
    if (ui_backend *native = top_level ? m->backend_here() : nullptr)
        native->window_destroyed(window);
    return true;
}

// True only in the interval where the window is destroyed but one of its procedures has not
// returned yet; afterwards the handle is simply unknown.
bool window_table::is_dead(HWND window) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return m->dead.count(window) != 0;
}

size_t window_table::window_count() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return m->windows.size();
}

bool window_table::exists(HWND window) const
{
    return m->find(window) != nullptr;
}

std::wstring window_table::class_name(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->class_name : std::wstring();
}

uint32_t window_table::class_style(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->class_style : 0;
}

int window_table::id(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->id : 0;
}

bool window_table::set_id(HWND window, int id)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    r->id = id;
    return true;
}

uint32_t window_table::style(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->style : 0;
}

uint32_t window_table::ex_style(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->ex_style : 0;
}

// Stores the bits without sending any message, unlike set_window_long() with GWL_STYLE. The stamp
// moves only on a real difference.
bool window_table::set_style(HWND window, uint32_t style)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    if (r->style != style)
        m->changed(*r);
    r->style = style;
    return true;
}

bool window_table::set_ex_style(HWND window, uint32_t ex_style)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    if (r->ex_style != ex_style)
        m->changed(*r);
    r->ex_style = ex_style;
    return true;
}

// Returns the previous value, and 0 for an unknown window or index, so 0 alone does not tell
// failure from a value that was 0.
intptr_t window_table::set_window_long(HWND window, int index, intptr_t value)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return 0;
    intptr_t previous = 0;
    switch (index)
    {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        previous = index == GWL_STYLE ? r->style : r->ex_style;
        const WPARAM which = static_cast<WPARAM>(static_cast<intptr_t>(index));
        // The window may change the new style while it is asked.
        STYLESTRUCT change{static_cast<uint32_t>(previous), static_cast<uint32_t>(value)};
        send(window, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
        // Looked up again because the WM_STYLECHANGING handler may have destroyed the window. What
        // gets stored is the style as that handler left it, not the value passed in.
        if (state::record *still = m->find(window))
        {
            (index == GWL_STYLE ? still->style : still->ex_style) = change.styleNew;
            m->changed(*still);
        }
        send(window, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
        return previous;
    }
    case GWL_ID:
        previous = r->id;
        r->id = static_cast<int>(value);
        return previous;
    case GWL_USERDATA:
        previous = r->user_data;
        r->user_data = value;
        return previous;
    default:
        return 0;
    }
}

intptr_t window_table::get_window_long(HWND window, int index) const
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return 0;
    switch (index)
    {
    case GWL_STYLE:
        return static_cast<intptr_t>(r->style);
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(r->ex_style);
    case GWL_ID:
        return r->id;
    case GWL_USERDATA:
        return r->user_data;
    case GWL_HWNDPARENT:
        return reinterpret_cast<intptr_t>(get_parent(window));
    case GWL_HINSTANCE:
        return reinterpret_cast<intptr_t>(r->module);
    default:
        return 0;
    }
}

// Hands out a reference into the record: it is good only until the text changes or the window
// goes, so copy it before sending messages. An unknown window gives a static empty string.
const std::wstring &window_table::stored_text(HWND window) const
{
    static const std::wstring none;
    state::record *r = m->find(window);
    return r != nullptr ? r->text : none;
}

// Writes the text directly with no WM_SETTEXT, so it can be called from within the handling of
// that very message without recursing.
void window_table::store_text(HWND window, std::wstring text)
{
    if (state::record *r = m->find(window); r != nullptr && r->text != text)
    {
        r->text = std::move(text);
        m->changed(*r);
    }
}

bool window_table::set_window_text(HWND window, std::wstring_view text)
{
    if (m->find(window) == nullptr)
        return false;
    // The view need not end in a zero, while WM_SETTEXT takes a terminated string, hence the copy.
    // Going through the message lets procedures and control models see or refuse the change.
    std::wstring copy(text);
    return send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

std::wstring window_table::get_window_text(HWND window)
{
    if (m->find(window) == nullptr)
        return {};
    const LRESULT length = send(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // Room for the terminator is added for the call and cut off again afterwards. For "Hello" the
    // length is 5, the buffer 6, and the result is resized to the 5 characters copied; the clamp
    // keeps an odd answer from a handler within the buffer.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

HFONT window_table::stored_font(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->font : nullptr;
}

void *window_table::window_icon(HWND window, bool big) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const state::record *r = m->find(window);
    return r != nullptr ? r->icons[big ? 1 : 0] : nullptr;
}

HMENU window_table::menu(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->menu : nullptr;
}

// Built on the first request and kept with the window, which destroys it in the end. A revert
// throws it away and returns null; the next request then builds a new one from the style the
// window has at that time.
HMENU window_table::system_menu(HWND window, bool revert)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return nullptr;
    if (revert)
    {
        if (r->system_menu != nullptr)
            DestroyMenu(r->system_menu);
        r->system_menu = nullptr;
        return nullptr;
    }
    if (r->system_menu == nullptr && (r->style & WS_SYSMENU) != 0)
    {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
        // Commands appear only if the style allows them, so a plain dialog with WS_SYSMENU alone
        // gets Move, a separator and Close.
        if ((r->style & WS_THICKFRAME) != 0)
            AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
        if ((r->style & WS_MINIMIZEBOX) != 0)
            AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
        if ((r->style & WS_MAXIMIZEBOX) != 0)
            AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
        r->system_menu = menu;
    }
    return r->system_menu;
}

bool window_table::set_menu(HWND window, HMENU menu)
{
    state::record *r = m->find(window);
    if (r == nullptr || (r->style & WS_CHILD) != 0)
        return false;
    r->menu = menu;
    m->changed(*r);
    return true;
}

HINSTANCE window_table::module(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->module : nullptr;
}

RECT window_table::window_rect(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->rect : RECT{0, 0, 0, 0};
}

// Adds the corner of each ancestor: a child at (10, 20, 60, 40) in a parent at (100, 50) is at
// (110, 70, 160, 90) on the screen. Client and window origin coincide here, so client_to_screen()
// uses the same corner.
RECT window_table::screen_rect(HWND window) const
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return RECT{0, 0, 0, 0};
    RECT rect = r->rect;
    for (HWND up = r->parent; up != nullptr;)
    {
        state::record *p = m->find(up);
        if (p == nullptr)
            break;
        rect.left += p->rect.left;
        rect.right += p->rect.left;
        rect.top += p->rect.top;
        rect.bottom += p->rect.top;
        up = p->parent;
    }
    return rect;
}

// Asks the window with WM_WINDOWPOSCHANGING, applies what it left in the record, reorders the
// siblings, stores the rectangle, and then reports with WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE
// as far as each applies. Showing, hiding and repainting follow at the end.
bool window_table::set_window_pos(HWND window, HWND insert_after, int x, int y, int cx, int cy, unsigned flags)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    RECT before = r->rect;
    // The window may change the placement while it is asked (WM_WINDOWPOSCHANGING).
    WINDOWPOS pos;
    pos.hwnd = window;
    pos.hwndInsertAfter = insert_after;
    // Parts that the flags exclude are filled with the present values, so the handler sees a
    // complete placement whichever flags were given.
    pos.x = (flags & SWP_NOMOVE) == 0 ? x : before.left;
    pos.y = (flags & SWP_NOMOVE) == 0 ? y : before.top;
    pos.cx = (flags & SWP_NOSIZE) == 0 ? std::max(cx, 0) : before.right - before.left;
    pos.cy = (flags & SWP_NOSIZE) == 0 ? std::max(cy, 0) : before.bottom - before.top;
    pos.flags = flags;
    send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    r = m->find(window);
    if (r == nullptr)
        return false;
    // Flags and order are taken back from the record as well: a handler can veto a move by adding
    // SWP_NOMOVE.
    flags = pos.flags;
    insert_after = pos.hwndInsertAfter;
    RECT after = before;
    if ((flags & SWP_NOMOVE) == 0)
    {
        // The move shifts the rectangle with its old size, then the size step measures from the
        // new corner. From (10, 10, 110, 60), a call with 20, 30, 200, 40 gives (20, 30, 120, 80)
        // and then (20, 30, 220, 70).
        after.right = pos.x + (before.right - before.left);
        after.bottom = pos.y + (before.bottom - before.top);
        after.left = pos.x;
        after.top = pos.y;
    }
    if ((flags & SWP_NOSIZE) == 0)
    {
        after.right = after.left + std::max(pos.cx, 0);
        after.bottom = after.top + std::max(pos.cy, 0);
    }
    if ((flags & SWP_NOZORDER) == 0)
    {
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        std::vector<HWND> *siblings = &m->top_level;
        if (r->parent != nullptr)
        {
            state::record *p = m->find(r->parent);
            if (p == nullptr)
                return false;
            siblings = &p->children;
        }
        m->changed(*r);
        if (insert_after == HWND_TOPMOST)
            r->ex_style |= WS_EX_TOPMOST;
        else if (insert_after == HWND_NOTOPMOST)
            r->ex_style &= ~WS_EX_TOPMOST;
        // HWND_NOTOPMOST only takes the topmost bit away and leaves the position in the list as it
        // is; all other values place the window anew.
        if (insert_after != HWND_NOTOPMOST)
        {
            std::erase(*siblings, window);
            if (insert_after == HWND_BOTTOM)
                siblings->push_back(window);
            else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST)
                siblings->insert(siblings->begin(), window);
            else
            {
                // Goes directly below the named sibling, since the list runs from top to bottom. A
                // handle that is not among the siblings puts the window at the bottom.
                auto at = std::find(siblings->begin(), siblings->end(), insert_after);
                siblings->insert(at == siblings->end() ? siblings->end() : at + 1, window);
            }
        }
    }
    if (std::memcmp(&r->rect, &after, sizeof after) != 0)
        m->changed(*r);
    r->rect = after;
    const bool moved = after.left != before.left || after.top != before.top;
    const bool sized = (after.right - after.left) != (before.right - before.left) ||
                       (after.bottom - after.top) != (before.bottom - before.top);
    // The record now describes what really happened: a call that asks for the place and size the
    // window already has reports SWP_NOMOVE and SWP_NOSIZE, so a handler can skip its layout.
    pos.x = after.left;
    pos.y = after.top;
    pos.cx = after.right - after.left;
    pos.cy = after.bottom - after.top;
    pos.flags = flags | (moved ? 0u : SWP_NOMOVE) | (sized ? 0u : SWP_NOSIZE);
    send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (moved && m->find(window) != nullptr)
        send(window, WM_MOVE, 0, MAKELPARAM(static_cast<uint16_t>(after.left), static_cast<uint16_t>(after.top)));
    if (sized && m->find(window) != nullptr)
        send(window, WM_SIZE, 0,
             MAKELPARAM(static_cast<uint16_t>(after.right - after.left), static_cast<uint16_t>(after.bottom - after.top)));
    if ((flags & SWP_SHOWWINDOW) != 0)
    {
        // Shown without SWP_NOACTIVATE, a top-level window becomes the active one.
        show_window(window, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    }
    if ((flags & SWP_HIDEWINDOW) != 0)
        show_window(window, SW_HIDE);
    if ((moved || sized) && (flags & SWP_NOREDRAW) == 0)
        invalidate(window);
    return m->find(window) != nullptr;
}

bool window_table::move_window(HWND window, RECT rect, bool repaint)
{
    // Only place and size are touched: the null sibling is ignored because of SWP_NOZORDER, and
    // the active window stays.
    return set_window_pos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

HWND window_table::parent(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->parent : nullptr;
}

HWND window_table::owner(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->owner : nullptr;
}

// Follows the style and not the link: with WS_CHILD it gives the parent, otherwise the owner.
// parent() and owner() return the stored links whatever the style says.
HWND window_table::get_parent(HWND window) const
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return nullptr;
    if ((r->style & WS_CHILD) != 0)
        return r->parent;
    return r->owner;
}

// Refuses the window itself and any of its descendants as the new parent, since a cycle would make
// the walks up the chain endless. Null is returned both for a refusal and for a window that had no
// parent before; the style bits are left for the caller to adjust.
HWND window_table::set_parent(HWND window, HWND parent)
{
    state::record *r = m->find(window);
    if (r == nullptr || (parent != nullptr && m->find(parent) == nullptr) || parent == window ||
        (parent != nullptr && is_child(window, parent)))
        return nullptr;
    HWND previous = r->parent;
    m->unlink(*r);
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    r->parent = parent;
    m->changed(*r);
    // A moved window goes on top of its new siblings, unlike a newly created child, which goes to
    // the bottom.
    if (parent != nullptr)
        m->find(parent)->children.insert(m->find(parent)->children.begin(), window);
    else
        m->top_level.insert(m->top_level.begin(), window);
    return previous;
}

std::vector<HWND> window_table::children(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->children : std::vector<HWND>{};
}

std::vector<HWND> window_table::top_level_windows() const
{
    // Limited to the calling thread, so idle updates and hit testing built on it do not reach into
    // windows that another thread is handling.
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    std::vector<HWND> out;
    for (HWND w : m->top_level)
        if (state::record *r = m->find(w); r != nullptr && r->thread == std::this_thread::get_id())
            out.push_back(w);
    return out;
}

// Direct children only; with duplicate ids the topmost one is returned.
HWND window_table::child_by_id(HWND parent, int id) const
{
    state::record *r = m->find(parent);
    if (r == nullptr)
        return nullptr;
    for (HWND child : r->children)
        if (state::record *c = m->find(child); c != nullptr && c->id == id)
            return child;
    return nullptr;
}

HWND window_table::get_window(HWND window, unsigned relation) const
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return nullptr;
    if (relation == GW_OWNER)
        return r->owner;
    if (relation == GW_CHILD)
        return r->children.empty() ? nullptr : r->children.front();
    // A copy, so the iterators below stay consistent. Next means lower in the order and previous
    // means higher; both ends give null.
    std::vector<HWND> siblings;
    if (r->parent != nullptr)
        siblings = children(r->parent);
    else
        siblings = m->top_level;
    if (siblings.empty())
        return nullptr;
    auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (relation)
    {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.end() || at == siblings.begin() ? nullptr : *(at - 1);
    default:
        return nullptr;
    }
}

// Climbs parents only, not owners, so an owned popup is its own root. An unknown window gives
// null.
HWND window_table::root(HWND window) const
{
    state::record *r = m->find(window);
    while (r != nullptr && r->parent != nullptr)
    {
        state::record *p = m->find(r->parent);
        if (p == nullptr)
            break;
        r = p;
    }
    return r != nullptr ? r->handle : nullptr;
}

bool window_table::is_child(HWND parent, HWND window) const
{
    if (parent == nullptr)
        return false;
    state::record *r = m->find(window);
    while (r != nullptr && r->parent != nullptr)
    {
        if (r->parent == parent)
            return true;
        r = m->find(r->parent);
    }
    return false;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE shows the window, the minimising ones included.
bool window_table::show_window(HWND window, int command)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    const bool was_visible = (r->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    const bool top_level = (r->style & WS_CHILD) == 0;
    const bool was_maximized = (r->style & WS_MAXIMIZE) != 0;
    // The state bits change before any placement below, so a handler of the resulting WM_SIZE
    // already finds the window marked as maximised or restored.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
        r->style = (r->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    else if (command == SW_SHOWMAXIMIZED)
        r->style = (r->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        r->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    m->changed(*r);
    // A top-level window shown maximised fills the work area of its monitor; shown normal again,
    // it goes back to the place it had.
    if (top_level && command == SW_SHOWMAXIMIZED && !was_maximized)
    {
        // Saved only on the way from not maximised to maximised. A second SW_SHOWMAXIMIZED must
        // not get here, or the full work area would overwrite the place to return to.
        r->normal_rect = r->rect;
        r->has_normal_rect = true;
        const RECT area = monitor_work_area(r->rect);
        set_window_pos(window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    else if (top_level && was_maximized && (command == SW_RESTORE || command == SW_SHOWNORMAL) && r->has_normal_rect)
    {
        const RECT normal = r->normal_rect;
        r->has_normal_rect = false;
        set_window_pos(window, nullptr, normal.left, normal.top, normal.right - normal.left,
                       normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    r = m->find(window);
    if (r == nullptr)
        return was_visible;
    if (show != was_visible)
    {
        // Sent before the bit changes, so is_visible() still gives the old state inside the
        // handler.
        send(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
        r = m->find(window);
        if (r == nullptr)
            return was_visible;
        if (show)
            r->style |= WS_VISIBLE;
        else
            r->style &= ~WS_VISIBLE;
        m->changed(*r);
        if (show)
            invalidate(window);
        else if (r->parent != nullptr)
            invalidate(r->parent);
    }
    // SW_MINIMIZE shows without activating, whereas SW_SHOWMINIMIZED does activate. Child windows
    // are not activated on their own.
    const bool activates = command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                           command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    if (activates && (r->style & WS_CHILD) == 0)
        set_active_window(window);
    return was_visible;
}

// Every window up to the top must have WS_VISIBLE; a shown child in a hidden dialog is therefore
// not visible, though its own style says so.
bool window_table::is_visible(HWND window) const
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    for (;;)
    {
        if ((r->style & WS_VISIBLE) == 0)
            return false;
        if (r->parent == nullptr)
            return true;
        r = m->find(r->parent);
        if (r == nullptr)
            return false;
    }
}

bool window_table::enable_window(HWND window, bool enable)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    const bool was_disabled = (r->style & WS_DISABLED) != 0;
    // True exactly when the state really changes: enabling a disabled window or disabling an
    // enabled one. Otherwise no message is sent. The return value says whether the window was
    // disabled before.
    if (enable == was_disabled)
    {
        m->changed(*r);
        if (enable)
            r->style &= ~WS_DISABLED;
        else
        {
            r->style |= WS_DISABLED;
            // Keys must not go on reaching a disabled window, so the focus is dropped also when a
            // descendant holds it.
            if (m->focus == window || is_child(window, m->focus))
                set_focus(nullptr);
            if (m->capture == window)
                m->capture = nullptr;
        }
        send(window, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return was_disabled;
}

bool window_table::is_enabled(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr && (r->style & WS_DISABLED) == 0;
}

// Runs the window's procedure and returns its answer: directly on the window's own thread, through
// the other thread's queue otherwise. An unknown window answers 0, so callers need not check
// first.
LRESULT window_table::send(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return 0;
    if (r->thread != std::this_thread::get_id())
        return m->send_across(*r, message, wparam, lparam);
    return m->deliver(*r, message, wparam, lparam);
}

// Queues the message for the window's thread and returns at once; without a window it goes to the
// calling thread's own queue. The parameters are kept as plain values, so anything they point to
// must live until the message is handled.
bool window_table::post(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    std::thread::id thread = std::this_thread::get_id();
    {
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        msg.time = static_cast<uint32_t>(m->now());
        msg.pt = m->cursor_pos;
        // Lookup and queuing share one lock, so the window cannot be forgotten between them and
        // leave a message behind for a handle that no longer exists.
        if (window != nullptr)
        {
            state::record *r = m->find(window);
            if (r == nullptr)
                return false;
            thread = r->thread;
        }
        m->queue_of(thread).posted.push_back(msg);
    }
    m->wake.notify_all();
    m->wake_backend_for(thread);
    return true;
}

void window_table::post_quit(int exit_code)
{
    {
        // Raises a flag on the calling thread's queue instead of queuing a message, so everything
        // already posted is still handled first.
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        state::thread_queue &q = m->own_queue();
        q.quit = true;
        q.quit_code = exit_code;
    }
    m->wake.notify_all();
}

// Looks for the next message in a fixed order: calls from other threads are answered first, then
// posted messages, WM_QUIT, paints, and timers last. Without PM_REMOVE nothing is taken, but the
// sent calls run all the same, so even a mere look can execute handlers.
bool window_table::peek(MSG &message, HWND filter, unsigned first, unsigned last, unsigned remove)
{
    state::thread_queue &q = m->own_queue();
    // Must come before the lock is taken, since it runs window procedures.
    m->process_sent(q);
    const bool take = (remove & PM_REMOVE) != 0;
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it)
        if (m->matches(filter, first, last, *it))
        {
            message = *it;
            if (take)
            {
                q.posted.erase(it);
                // As on the platform, a key's state is that of the last key message taken: a Ctrl
                // let go before its Z was handled still holds while the Z is.
                if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
                    m->keys[static_cast<int>(message.wParam)] = true;
                else if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP)
                    m->keys[static_cast<int>(message.wParam)] = false;
            }
            return true;
        }
    // Reported only to a caller that filters nothing, so a search for certain messages cannot
    // swallow the end of the loop.
    if (q.quit && filter == nullptr && (first == 0 && last == 0))
    {
        message = MSG{};
        message.message = WM_QUIT;
        message.wParam = static_cast<WPARAM>(static_cast<intptr_t>(q.quit_code));
        message.time = static_cast<uint32_t>(m->now());
        if (take)
            q.quit = false;
        return true;
    }
    const std::thread::id me = std::this_thread::get_id();
    MSG candidate;
    candidate.time = static_cast<uint32_t>(m->now());
    candidate.pt = m->cursor_pos;
    for (const auto &entry : m->windows)
    {
        const state::record &r = *entry.second;
        // Taking a paint does not clear the mark; validate() does that while the window paints. A
        // WM_PAINT handler that neither validates nor passes the message on is called again and
        // again.
        if (!r.paint || r.thread != me)
            continue;
        candidate.hwnd = r.handle;
        candidate.message = WM_PAINT;
        if (m->matches(filter, first, last, candidate))
        {
            message = candidate;
            return true;
        }
    }
    const uint64_t current = m->now();
    state::timer *due = nullptr;
    for (state::timer &t : m->timers)
    {
        if (t.due > current)
            continue;
        state::record *r = m->find(t.window);
        if (r == nullptr || r->thread != me)
            continue;
        candidate.hwnd = t.window;
        candidate.message = WM_TIMER;
        if (!m->matches(filter, first, last, candidate))
            continue;
        // The longest overdue timer wins, and among equals the one set first, so several timers
        // due at once take fixed turns.
        if (due == nullptr || t.due < due->due || (t.due == due->due && t.order < due->order))
            due = &t;
    }
    if (due == nullptr)
        return false;
    message = candidate;
    message.hwnd = due->window;
    message.message = WM_TIMER;
    message.wParam = static_cast<WPARAM>(due->id);
    message.lParam = 0;
    // Counted from now and not from the missed moment, so lost ticks are not made up for: a 100 ms
    // timer due at 100 and taken at 350 fires once and is due again at 450.
    if (take)
        due->due = current + due->period;
    return true;
}

// Blocks until there is a message, takes it and returns false only for WM_QUIT. It loops because a
// wait may end with nothing to fetch.
bool window_table::get_message(MSG &message)
{
    state::thread_queue &q = m->own_queue();
    // Timers come last, after the user's input: a timer that is always due (slow handlers) must
    // not keep the display's input and windows waiting.
    if (ui_backend *native = m->backend_here(); native != nullptr && peek(message, nullptr, 0, 0, PM_NOREMOVE) &&
                                                 message.message == WM_TIMER)
        native->wait(0);
    while (!peek(message))
        m->wait_for_message(q);
    // Written before the handler runs. A nested loop inside that handler overwrites it, so the
    // loops see the message pumped last on this thread.
    q.last = message;
    return message.message != WM_QUIT;
}

LRESULT window_table::dispatch(const MSG &message)
{
    if (message.hwnd == nullptr)
        return 0;
    state::record *r = m->find(message.hwnd);
    if (r == nullptr)
        return 0;
    // The pointer is known to be over this window now, so a different window that asked for
    // WM_MOUSELEAVE gets it.
    if (message.message == WM_MOUSEMOVE)
        mouse_moved_over(message.hwnd);
    if (message.message == WM_TIMER && message.lParam != 0)
    {
        // A timer with a callback runs the callback in place of the window procedure.
        return 0;
    }
    return m->deliver(*r, message.message, message.wParam, message.lParam);
}

// Offers the message to the hook for the window and then each parent in turn, innermost first; the
// first that accepts it ends its journey. Key messages then go to the accelerators.
bool window_table::pre_translate(MSG &message)
{
    if (message.hwnd == nullptr)
        return false;
    if (m->pre_translate)
    {
        pre_translate_hook hook = m->pre_translate;
        for (HWND w = message.hwnd; w != nullptr; w = parent(w))
            if (hook(w, message))
                return true;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN || message.message == WM_CHAR ||
        message.message == WM_SYSCHAR)
        for (HWND w = message.hwnd; w != nullptr; w = parent(w))
        {
            state::record *r = m->find(w);
            // The nearest window with a table decides alone, also when none of its entries match;
            // tables further up are not tried.
            if (r != nullptr && r->accelerators != nullptr)
                return translate_accelerator(w, r->accelerators, message);
        }
    return false;
}

// Posted and not sent, so the character arrives after the key message has been dispatched and
// behind whatever was already queued. False means that the key yields no character.
bool window_table::translate_message(const MSG &message)
{
    wchar_t character = 0;
    if (!m->key_character(message, character))
        return false;
    return post(message.hwnd, WM_CHAR, static_cast<WPARAM>(character), message.lParam);
}

namespace
{
// A window's bar shows while its range is more than a page.
bool scroll_bar_needed(const SCROLLINFO &kept)
{
    // With a range of 0 to 99 a page of 100 shows everything and needs no bar, while a page of 99
    // does. A page of 0 stands for no page, so any non-empty range shows the bar; the 64-bit sum
    // keeps extreme ranges from overflowing.
    return kept.nMax > kept.nMin &&
           (kept.nPage == 0 || static_cast<int64_t>(kept.nMax) - kept.nMin + 1 > kept.nPage);
}
} // namespace

// With SB_CTL the window is itself the scroll bar and gets a message; otherwise the bar belongs to
// the window and is kept in its record. The result is the position that apply_scroll_info()
// returns.
int window_table::set_scroll_info(HWND window, int bar, const SCROLLINFO &info, bool redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(send(window, SBM_SETSCROLLINFO, redraw ? 1 : 0, reinterpret_cast<LPARAM>(&info)));
    state::record *r = m->find(window);
    if (r == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    const int position = detail::apply_scroll_info(r->scroll[bar], info);
    // The window's bar follows its information, as SetScrollInfo shows it: a range of more than
    // a page gives the window its bar also when it was made without one. A range that fits hides
    // the bar (`scroll_bar_shown`); the style stays, so that the bar comes back with the range.
    if ((info.fMask & (SIF_RANGE | SIF_PAGE)) != 0 && scroll_bar_needed(r->scroll[bar]))
        r->style |= bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    m->changed(*r);
    if (redraw)
        invalidate(window);
    return position;
}

bool window_table::get_scroll_info(HWND window, int bar, SCROLLINFO &info)
{
    if (bar == SB_CTL)
        return send(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    state::record *r = m->find(window);
    if (r == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return false;
    detail::read_scroll_info(r->scroll[bar], info);
    return true;
}

// Both must hold: the style has the bar and the range needs it. The first alone is not enough,
// because set_scroll_info() leaves the style bit in place when the content comes to fit.
bool window_table::scroll_bar_shown(HWND window, int bar)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return false;
    if ((style(window) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) == 0)
        return false;
    state::record *r = m->find(window);
    return r != nullptr && scroll_bar_needed(r->scroll[bar]);
}

// One full round of the loop: fetch, offer to the pre-translation, then translate and dispatch. A
// message taken by the pre-translation yields no character and reaches no procedure.
bool window_table::pump_message()
{
    MSG message;
    if (!get_message(message))
        return false;
    if (!pre_translate(message))
    {
        m->translate(message);
        dispatch(message);
    }
    return true;
}

void window_table::update_native(int timeout_ms)
{
    if (ui_backend *native = m->backend_here())
        native->wait(timeout_ms);
}

// Handles everything at hand and returns without waiting for more; false means that the program is
// to quit.
bool window_table::pump_waiting()
{
    // What the user did meanwhile comes in first, without waiting.
    if (ui_backend *native = m->backend_here())
        native->wait(0);
    MSG message;
    while (peek(message, nullptr, 0, 0, PM_NOREMOVE))
        if (!pump_message())
        {
            // Fetching WM_QUIT cleared the flag, so it is raised again and the loop that encloses
            // this call ends too.
            post_quit(0);
            return false;
        }
    return true;
}

// Like pump_waiting(), but it does not fetch native input, leaves WM_QUIT in the queue for the
// real loop, and returns how many messages it took.
size_t window_table::run_waiting()
{
    size_t count = 0;
    MSG message;
    while (peek(message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT)
    {
        peek(message);
        if (!pre_translate(message))
        {
            m->translate(message);
            dispatch(message);
        }
        ++count;
    }
    return count;
}

namespace
{
// Messages after which idle processing runs again: the caret's blinking and painting do not
// count, nor a mouse move that repeats the last one (the same message at the same place), as in the
// class library; a move to a new place does, so that what follows the pointer is brought up to date.
struct idle_message_filter
{
    unsigned last_move = 0;
    LPARAM last_point = -1;
    // Changes the filter's memory, so call it once for each message. Two moves at the same point
    // count once, even with a key press between them, because only moves are remembered.
    bool counts(const MSG &message)
    {
        if (message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE)
        {
            if (message.message == last_move && message.lParam == last_point)
                return false;
            last_move = message.message;
            last_point = message.lParam;
            return true;
        }
        return message.message != WM_PAINT && message.message != 0x0118;
    }
};
} // namespace

// Alternates between two phases: idle passes while the queue is empty, until one reports nothing
// left to do, and then pumping until the queue is empty again. The return value is the code given
// to post_quit().
int window_table::run_message_loop()
{
    state::thread_queue &q = m->own_queue();
    bool idle = true;
    long count = 0;
    idle_message_filter filter;
    MSG message;
    for (;;)
    {
        while (idle && !peek(message, nullptr, 0, 0, PM_NOREMOVE))
            if (!on_idle(count++))
                idle = false;
        do
        {
            if (!pump_message())
                return static_cast<int>(static_cast<intptr_t>(q.last.wParam));
            // Looks at the message just handled. One that counts restarts idle work from pass 0,
            // which is the pass that updates the controls.
            if (filter.counts(q.last))
            {
                idle = true;
                count = 0;
            }
        } while (peek(message, nullptr, 0, 0, PM_NOREMOVE));
    }
}

bool window_table::on_idle(long count)
{
    // The updates go out on the first pass only. Handles are collected before anything is sent,
    // and a window destroyed along the way does no harm, since a send to it merely returns 0.
    if (count <= 0)
        for (HWND top : top_level_windows())
        {
            if (!is_visible(top))
                continue;
            std::vector<HWND> targets{top};
            m->collect_descendants(top, targets);
            for (HWND w : targets)
                send(w, WM_IDLEUPDATECMDUI, 1, 0);
        }
    if (m->idle)
    {
        idle_hook hook = m->idle;
        // True asks for another pass with the next higher count, so long work can be cut into
        // slices between messages.
        return hook(count);
    }
    return false;
}

int window_table::run_modal_loop(HWND window)
{
    return run_modal_loop(window, modal_loop_hooks{});
}

// Runs until end_modal_loop() is called for this window, the window is destroyed, a hook says
// stop, a script runs out or the program quits. The entry on the thread's list is how
// end_modal_loop() and in_modal_loop() find this loop; it is removed on every way out.
int window_table::run_modal_loop(HWND window, const modal_loop_hooks &hooks)
{
    if (m->find(window) == nullptr)
        return -1;
    state::thread_queue &q = m->own_queue();
    auto entry = std::make_shared<state::modal_entry>();
    entry->window = window;
    q.modal.push_back(entry);
    struct pop_entry
    {
        state::thread_queue &q;
        std::shared_ptr<state::modal_entry> entry;
        ~pop_entry() { std::erase(q.modal, entry); }
    } pop{q, entry};
    // Taken over and cleared at once, so a dialog opened by one of the steps does not start the
    // same script.
    std::vector<modal_script_step> script = std::move(q.next_script);
    q.next_script.clear();
    const bool scripted = !script.empty();
    size_t next_step = 0;
    bool cancel_sent = false;
    bool show = hooks.show_on_idle;
    // Asked again after each handler, since any of them can end the loop or destroy the window.
    auto ended = [&] { return !entry->running || m->find(window) == nullptr; };
    auto continues = [&] { return !hooks.continue_modal || hooks.continue_modal(); };
    bool idle = true;
    long count = 0;
    idle_message_filter filter;
    MSG message;
    for (;;)
    {
        while (idle && !peek(message, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (ended())
                return entry->result;
            // Showing is put off until the queue is empty for the first time, so the window
            // appears with its pending set-up messages already handled.
            if (show)
            {
                show = false;
                show_window(window, SW_SHOWNORMAL);
                update_window(window);
            }
            if (HWND up = get_parent(window))
                send(up, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(window));
            // A non-zero answer to WM_KICKIDLE asks for another pass; 0 ends idling until a
            // message that counts arrives.
            if (send(window, WM_KICKIDLE, 0, static_cast<LPARAM>(count++)) == 0)
                idle = false;
            if (!continues() || ended())
                return entry->result;
        }
        // With a script the loop does not block: whenever the queue is empty the next step runs.
        // After the last step the dialog gets one IDCANCEL, and if it is still open when the queue
        // empties again, the loop ends by itself.
        if (scripted && !peek(message, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (next_step < script.size())
            {
                const modal_script_step step = script[next_step++];
                if (step)
                    step(window);
            }
            else if (!cancel_sent)
            {
                cancel_sent = true;
                post(window, WM_COMMAND, IDCANCEL, 0);
            }
            else
                return entry->result;
            if (ended())
                return entry->result;
            idle = true;
            count = 0;
            continue;
        }
        do
        {
            if (ended())
                return entry->result;
            if (!pump_message())
            {
                // The quit was consumed here, so it is raised again for the loop outside; the
                // modal result is -1.
                post_quit(0);
                return -1;
            }
            if (!continues() || ended())
                return entry->result;
            if (filter.counts(q.last))
            {
                idle = true;
                count = 0;
            }
        } while (peek(message, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void window_table::set_modal_script(std::vector<modal_script_step> steps)
{
    m->own_queue().next_script = std::move(steps);
}

// Tells whether steps are still waiting for a loop that has not started, for example because the
// expected dialog never opened.
bool window_table::modal_script_pending() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->queues.find(std::this_thread::get_id());
    return it != m->queues.end() && !it->second->next_script.empty();
}

// Only marks the loop as ended; run_modal_loop() returns once the handlers on the stack have come
// back. The search starts with the innermost loop and skips those already ended, and false means
// that no loop runs for this window.
bool window_table::end_modal_loop(HWND window, int result)
{
    state::thread_queue &q = m->own_queue();
    for (auto it = q.modal.rbegin(); it != q.modal.rend(); ++it)
        if ((*it)->window == window && (*it)->running)
        {
            (*it)->running = false;
            (*it)->result = result;
            // Wakes the loop if it waits.
            post(window, WM_NULL, 0, 0);
            return true;
        }
    return false;
}

bool window_table::in_modal_loop(HWND window) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->queues.find(std::this_thread::get_id());
    if (it == m->queues.end())
        return false;
    for (const auto &entry : it->second->modal)
        if (entry->window == window && entry->running)
            return true;
    return false;
}

// The message whose handler is running on this thread, or an empty one outside any handler. During
// a nested send it is the inner message.
MSG window_table::current_message() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->queues.find(std::this_thread::get_id());
    if (it == m->queues.end() || it->second->current.empty())
        return MSG{};
    return it->second->current.back();
}

// Counts posted messages and a raised quit. Paints and timers are not included, so peek() may
// still find something when this is 0.
size_t window_table::pending_messages() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->queues.find(std::this_thread::get_id());
    if (it == m->queues.end())
        return 0;
    return it->second->posted.size() + (it->second->quit ? 1 : 0);
}

void window_table::set_key_state(int virtual_key, bool down)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->keys[virtual_key] = down;
}

void window_table::set_key_toggled(int virtual_key, bool on)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->toggled[virtual_key] = on;
}

// Goes to the focus window, or to the active one without a focus, and returns false if there is
// neither; the key state is recorded even then. Alt, F10, and any key while Alt is held make it a
// system key message.
bool window_table::post_key_down(int virtual_key)
{
    set_key_state(virtual_key, true);
    HWND target = m->focus != nullptr ? m->focus : m->active;
    if (target == nullptr)
        return false;
    const bool alt = get_key_state(VK_MENU) < 0;
    const unsigned message = (alt || virtual_key == VK_F10 || virtual_key == VK_MENU) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    return post(target, message, static_cast<WPARAM>(virtual_key), 1 | (alt ? (1 << 29) : 0));
}

bool window_table::post_key_up(int virtual_key)
{
    set_key_state(virtual_key, false);
    HWND target = m->focus != nullptr ? m->focus : m->active;
    if (target == nullptr)
        return false;
    // The state was cleared just above, so releasing Alt itself no longer reads as Alt held; the
    // test for VK_MENU still makes that release a system key message.
    const bool alt = get_key_state(VK_MENU) < 0;
    const unsigned message = (alt || virtual_key == VK_F10 || virtual_key == VK_MENU) ? WM_SYSKEYUP : WM_KEYUP;
    // Bits 30 and 31 mark a key that was down and is being released, and bit 29 says that Alt was
    // held, as the platform's key messages have them.
    return post(target, message, static_cast<WPARAM>(virtual_key),
                static_cast<LPARAM>(1 | (alt ? (1u << 29) : 0u) | (3u << 30)));
}

bool window_table::post_char(wchar_t character)
{
    HWND target = m->focus != nullptr ? m->focus : m->active;
    return target != nullptr && post(target, WM_CHAR, static_cast<WPARAM>(character), 1);
}

// Copies the entries, so the caller's array may go afterwards. An empty table is refused with
// null.
HACCEL window_table::create_accelerator_table(const ACCEL *entries, size_t count)
{
    if (entries == nullptr || count == 0)
        return nullptr;
    auto t = std::make_unique<accelerator_table_record>();
    t->entries.assign(entries, entries + count);
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    HACCEL handle = reinterpret_cast<HACCEL>(t.get());
    m->accelerators.push_back(std::move(t));
    return handle;
}

bool window_table::destroy_accelerator_table(HACCEL table)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    // Windows that use the table are cleared first. A handle is an address, and a table made later
    // could land on the same one and would then be picked up by them.
    for (auto &entry : m->windows)
        if (entry.second->accelerators == table)
            entry.second->accelerators = nullptr;
    return std::erase_if(m->accelerators, [table](const auto &t) { return reinterpret_cast<HACCEL>(t.get()) == table; }) != 0;
}

bool window_table::set_window_accelerators(HWND window, HACCEL table)
{
    state::record *r = m->find(window);
    if (r == nullptr || (table != nullptr && m->accelerator_of(table) == nullptr))
        return false;
    r->accelerators = table;
    return true;
}

// Tries the entries in order and stops at the first match, so with duplicates the earlier one
// wins.
bool window_table::translate_accelerator(HWND target, HACCEL table, const MSG &message)
{
    accelerator_table_record *t = m->accelerator_of(table);
    if (t == nullptr || m->find(target) == nullptr)
        return false;
    for (const ACCEL &a : t->entries)
        if (m->accelerator_matches(a, message))
        {
            // The 1 in the high word marks a command that came from an accelerator. Nothing reads
            // the table after this send, because the handler may destroy it.
            send(target, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return true;
        }
    return false;
}

// Moves virtual time on in jumps from timer to timer, so handlers see the moment at which their
// timer was due. With a timer of 100 ms set at 0, advance(250) fires it at 100 and at 200 and ends
// at 250. On the real clock it only handles what is waiting.
void window_table::advance(uint32_t milliseconds)
{
    if (m->clock != clock_kind::virtual_clock)
    {
        run_waiting();
        return;
    }
    const uint64_t target = m->virtual_now + milliseconds;
    for (;;)
    {
        run_waiting();
        uint64_t next = UINT64_MAX;
        {
            std::lock_guard<std::recursive_mutex> hold(m->lock);
            for (const state::timer &t : m->timers)
            {
                state::record *r = m->find(t.window);
                if (r != nullptr && r->thread == std::this_thread::get_id())
                    next = std::min(next, t.due);
            }
        }
        if (next > target)
            break;
        m->virtual_now = std::max(m->virtual_now, next);
        // A handler that waits in a nested loop can move the clock on; it never goes back.
    }
    m->virtual_now = std::max(m->virtual_now, target);
    run_waiting();
}

uint64_t window_table::now_ms() const
{
    return m->now();
}

bool window_table::has_timer(HWND window, intptr_t id) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return std::any_of(m->timers.begin(), m->timers.end(),
                       [&](const state::timer &t) { return t.window == window && t.id == id; });
}

bool window_table::paint_pending(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr && r->paint;
}

// Sends the pending paint at once instead of leaving it to the loop, where it would come after all
// posted messages. True only means that the window exists.
bool window_table::update_window(HWND window)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    if (r->paint)
        send(window, WM_PAINT, 0, 0);
    return true;
}

// Returns the guard that was installed, so a caller can put it back later; the setters of the
// hooks below work the same way.
dispatch_guard window_table::set_dispatch_guard(dispatch_guard guard)
{
    std::swap(m->guard, guard);
    return guard;
}

pre_translate_hook window_table::set_pre_translate_hook(pre_translate_hook hook)
{
    std::swap(m->pre_translate, hook);
    return hook;
}

idle_hook window_table::set_idle_hook(idle_hook hook)
{
    std::swap(m->idle, hook);
    return hook;
}

wait_hook window_table::set_wait_hook(wait_hook hook)
{
    std::swap(m->wait, hook);
    return hook;
}

// Ties the backend to the calling thread, so it must be called on the thread that runs the native
// loop. Null takes the backend out, and the previous one is returned; the table does not own
// either.
ui_backend *window_table::set_backend(ui_backend *backend)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    ui_backend *previous = m->backend;
    m->backend = backend;
    m->backend_thread = std::this_thread::get_id();
    return previous;
}

ui_backend *window_table::backend() const noexcept
{
    return m->backend;
}

// Zero by zero means that there is no backend to ask, or no class name. With a window its own font
// is used for the measure.
SIZE window_table::native_least_size(HWND window, const wchar_t *class_name) const
{
    ui_backend *native = m->backend;
    if (native == nullptr || class_name == nullptr)
        return SIZE{0, 0};
    return native->least_size(class_name, window != nullptr ? stored_font(window) : nullptr);
}

// Compare it with the value remembered at the last update to learn whether the window must be
// shown anew. A live window has at least 1, so 0 means an unknown window.
uint64_t window_table::change_count(HWND window) const
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    const state::record *r = m->find(window);
    return r != nullptr ? r->changes : 0;
}

// For changes the table cannot see itself, such as those a control model makes in its own data.
void window_table::note_change(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    if (state::record *r = m->find(window))
        m->changed(*r);
}

control_model *window_table::model(HWND window) const
{
    state::record *r = m->find(window);
    return r != nullptr ? r->model.get() : nullptr;
}

// The last stop of a message that no procedure, model or class has consumed. Text, icons, font,
// redraw flag and paint flag are kept up here, so a window that does not pass these messages on
// does not get that bookkeeping.
LRESULT window_table::def_window_proc(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return 0;
    switch (message)
    {
    // This is where the title given at creation reaches the record; the 1 lets the creation go on.
    case WM_NCCREATE: {
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        if (cs != nullptr && cs->lpszName != nullptr)
            r->text = cs->lpszName;
        return 1;
    }
    case WM_SETTEXT: {
        const wchar_t *text = lparam != 0 ? reinterpret_cast<const wchar_t *>(lparam) : L"";
        if (r->text != text)
        {
            r->text = text;
            m->changed(*r);
        }
        return 1;
    }
    case WM_SETICON: {
        // ICON_SMALL 0, ICON_BIG 1.
        if (wparam > 1)
            return 0;
        void *previous = r->icons[wparam];
        r->icons[wparam] = reinterpret_cast<void *>(lparam);
        m->changed(*r);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        // ICON_SMALL2 (2) is the small icon, or the big one when there is none.
        if (wparam == 2)
            return reinterpret_cast<LRESULT>(r->icons[0] != nullptr ? r->icons[0] : r->icons[1]);
        return wparam <= 1 ? reinterpret_cast<LRESULT>(r->icons[wparam]) : 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(r->text.size());
    case WM_GETTEXT: {
        if (wparam == 0 || lparam == 0)
            return 0;
        auto *buffer = reinterpret_cast<wchar_t *>(lparam);
        // The size given includes the terminator: "Hello" into a buffer of 4 gives "Hel" and the
        // answer 3. A size of 0 returned before this point, so the subtraction cannot wrap.
        const size_t n = std::min(r->text.size(), static_cast<size_t>(wparam) - 1);
        std::copy_n(r->text.begin(), n, buffer);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    // Only the handle is stored; the font stays the caller's and must outlive its use by the
    // window.
    case WM_SETFONT:
        r->font = reinterpret_cast<HFONT>(wparam);
        m->changed(*r);
        if (LOWORD(static_cast<uintptr_t>(lparam)) != 0)
            invalidate(window);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(r->font);
    case WM_SETREDRAW:
        // While redrawing is off, repaint requests are dropped; the caller invalidates after.
        r->redraw = wparam != 0;
        return 0;
    case WM_CLOSE:
        destroy_window(window);
        return 0;
    // The low four bits of the command are masked off, since the platform uses them for its own
    // purposes.
    case WM_SYSCOMMAND:
        // The system menu's Close (and the title bar's) asks the window to close.
        if ((wparam & 0xFFF0) == SC_CLOSE)
            send(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT:
        // Clears the pending paint before anything else; without this the loop would fetch the
        // same WM_PAINT for ever.
        validate(window);
        // As beginning a paint does, the class brush shows where the window draws nothing.
        if (r->class_background != nullptr)
            erase_on_default_paint(*this, window);
        return 0;
    case WM_ERASEBKGND: {
        // The 1 says that the background is taken care of, the 0 that the painter still has to do
        // it. A class without a brush leaves it to the painter.
        if (r->class_background == nullptr)
            return 0;
        if (wparam != 0)
            erase_with_class_brush(window, reinterpret_cast<void *>(wparam), r->class_background);
        return 1;
    }
    case WM_NCHITTEST:
        return 1;
    case WM_SETCURSOR: {
        // Parents are asked first, from here up to the top, so an outer window can override the
        // cursor of everything inside it; the class cursor applies only when none of them did.
        if (r->parent != nullptr && send(r->parent, WM_SETCURSOR, wparam, lparam) != 0)
            return 1;
        if (r->class_cursor != 0)
        {
            set_cursor(r->class_cursor);
            return 1;
        }
        return 0;
    }
    // A child asks its parent, and any answer but 0 is passed on. The 1 at the end lets the window
    // be activated by the click.
    case WM_MOUSEACTIVATE:
        if (r->parent != nullptr && (r->style & WS_CHILD) != 0)
        {
            LRESULT answer = send(r->parent, WM_MOUSEACTIVATE, wparam, lparam);
            if (answer != 0)
                return answer;
        }
        return 1;
    case WM_RBUTTONUP: {
        // A right click the window leaves to the default handling asks for its context menu, at
        // the pointer in screen coordinates.
        POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        client_to_screen(window, at);
        send(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
             MAKELPARAM(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Left to the parent, as the platform does.
        if (r->parent != nullptr && (r->style & WS_CHILD) != 0)
            return send(r->parent, message, wparam, lparam);
        return 0;
    default:
        return 0;
    }
}

void window_table::set_paints_itself(HWND window, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    if (state::record *r = m->find(window))
    {
        r->paints_itself = on;
        m->changed(*r);
    }
}

bool window_table::paints_itself(HWND window) const
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    const state::record *r = m->find(window);
    return r != nullptr && r->paints_itself;
}

// The default context is the window's own handle value; once associate_input_context() has been
// called, its value counts, even when it is null.
HIMC window_table::input_context(HWND window) const
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    const state::record *r = m->find(window);
    if (r == nullptr)
        return nullptr;
    return r->input_context_set ? r->input_context : reinterpret_cast<HIMC>(r->handle);
}

HIMC window_table::associate_input_context(HWND window, HIMC context)
{
    std::lock_guard<std::recursive_mutex> guard(m->lock);
    state::record *r = m->find(window);
    if (r == nullptr)
        return nullptr;
    const HIMC previous = r->input_context_set ? r->input_context : reinterpret_cast<HIMC>(r->handle);
    r->input_context = context;
    r->input_context_set = true;
    m->changed(*r);
    return previous;
}

void window_table::message_beep(uint32_t type)
{
    m->beeps.push_back(type);
}

const std::vector<uint32_t> &window_table::beeps() const noexcept
{
    return m->beeps;
}

int window_table::cursor() const noexcept
{
    return m->cursor;
}

// Fails without changing anything when the module lacks the resource. The cursor is meant for the
// capturing window, else the window whose message is being handled, else the one under the
// pointer.
bool window_table::set_module_cursor(HMODULE module, int resource_id)
{
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    if (!find_binary_resource(module, resource_key{nullptr, 12}, resource_key{nullptr, static_cast<uint16_t>(resource_id)},
                              &bytes, &size))
        return false;
    m->module_cursor_module = module;
    m->module_cursor_id = resource_id;
    if (ui_backend *native = m->backend_here())
    {
        HWND window = m->capture != nullptr ? m->capture : current_message().hwnd;
        if (window == nullptr)
            window = window_from_point(m->cursor_pos);
        return native->set_module_cursor(window, module, resource_id);
    }
    return true;
}

std::pair<HMODULE, int> window_table::module_cursor() const noexcept
{
    return {m->module_cursor_module, m->module_cursor_id};
}

HWND window_table::foreground_window() const noexcept
{
    return m->foreground;
}

// Any window may be named; its root becomes foreground and active. Activation sends messages, so
// the window may be gone when this returns.
bool window_table::set_foreground_window(HWND window)
{
    if (m->find(window) == nullptr)
        return false;
    HWND top = root(window);
    m->foreground = top;
    set_active_window(top);
    return true;
}

// Lifts the window by setting it topmost, moving it to the top and taking the topmost bit away
// again. It ends as an ordinary window at the front of the list, because HWND_NOTOPMOST does not
// move it. The backend then raises the native one.
bool window_table::force_foreground_window(HWND window)
{
    if (m->find(window) == nullptr)
        return false;
    set_foreground_window(window);
    HWND top = root(window);
    set_window_pos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    set_window_pos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    set_window_pos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (ui_backend *native = m->backend_here())
        native->raise(top);
    ++m->forced_foreground;
    return true;
}

size_t window_table::forced_foreground_count() const noexcept
{
    return m->forced_foreground;
}

HWND window_table::active_window() const noexcept
{
    return m->active;
}

// Activation belongs to top-level windows, so a child stands for its root, and moving within one
// root sends nothing. The slot is set before the messages, so handlers that ask already get the
// new window; the old one is told first.
HWND window_table::set_active_window(HWND window)
{
    HWND previous = m->active;
    if (window != nullptr && m->find(window) == nullptr)
        return previous;
    HWND top = window != nullptr ? root(window) : nullptr;
    if (top == previous)
        return previous;
    m->active = top;
    if (previous != nullptr && m->find(previous) != nullptr)
        send(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(top));
    if (top != nullptr)
        send(top, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
    return previous;
}

// An override wins, also for an index beyond the default scheme; other indexes out of range give
// 0, which is black.
COLORREF window_table::sys_color(int index) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->colours.find(index);
    if (it != m->colours.end())
        return it->second;
    if (index < 0 || index >= static_cast<int>(std::size(k_default_sys_colors)))
        return 0;
    return k_default_sys_colors[index];
}

void window_table::set_sys_color(int index, COLORREF colour)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->colours[index] = colour;
}

int window_table::wheel_scroll_lines() const noexcept
{
    return m->wheel_lines.load();
}

void window_table::set_wheel_scroll_lines(int lines) noexcept
{
    m->wheel_lines.store(lines);
}

int window_table::sys_metric(int index) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->metrics.find(index);
    if (it != m->metrics.end())
        return it->second;
    // Without an override the screen measures are those of the work area: 1920 by 1080 by default,
    // with 1080 - 23 = 1057 for the height of a full-screen client area, as the caption takes 23.
    const int width = m->work_area.right - m->work_area.left;
    const int height = m->work_area.bottom - m->work_area.top;
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
        return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
        return height;
    case SM_CYFULLSCREEN:
        return height - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
    case SM_CMONITORS:
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 36;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
    case SM_CXPADDEDBORDER:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 23;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 15;
    default:
        return 0;
    }
}

void window_table::set_sys_metric(int index, int value)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->metrics[index] = value;
}

void window_table::set_screen_dpi(int dpi) noexcept
{
    m->dpi = dpi;
}

void window_table::set_work_area(RECT area) noexcept
{
    m->work_area = area;
}

void window_table::set_cursor_pos(POINT screen) noexcept
{
    {
        // Posts from other threads stamp their messages with it.
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        m->cursor_pos = screen;
    }
    // Skips the search for the window under the pointer unless some window is waiting for
    // WM_MOUSELEAVE.
    if (m->mouse_leave_tracked != nullptr)
        mouse_moved_over(window_from_point(screen));
}

bool window_table::track_mouse_event(const TRACKMOUSEEVENT &request)
{
    if ((request.dwFlags & TME_LEAVE) == 0)
        return true;
    // Cancelling affects only the window that asked: a request tracked for another window stays.
    if ((request.dwFlags & TME_CANCEL) != 0)
    {
        if (m->mouse_leave_tracked == request.hwndTrack)
            m->mouse_leave_tracked = nullptr;
        return true;
    }
    if (m->find(request.hwndTrack) == nullptr)
        return false;
    // One window is tracked at a time: the pointer can be over one window only.
    if (m->mouse_leave_tracked != nullptr && m->mouse_leave_tracked != request.hwndTrack)
        post(m->mouse_leave_tracked, WM_MOUSELEAVE, 0, 0);
    m->mouse_leave_tracked = request.hwndTrack;
    return true;
}

HWND window_table::mouse_leave_tracked() const noexcept
{
    return m->mouse_leave_tracked;
}

// Tracking is for one occasion: the slot is emptied before the message is posted, and the window
// has to ask again for the next time. Null, for a pointer over no window, counts as having left.
void window_table::mouse_moved_over(HWND window)
{
    HWND tracked = m->mouse_leave_tracked;
    if (tracked == nullptr || tracked == window)
        return;
    m->mouse_leave_tracked = nullptr;
    if (m->find(tracked) != nullptr)
        post(tracked, WM_MOUSELEAVE, 0, 0);
}

POINT window_table::cursor_pos() const noexcept
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return m->cursor_pos;
}

HWND window_table::window_from_point(POINT screen) const
{
    return m->point_walk(*this, screen, nullptr);
}

// Rectangles relative to the window's corner. An empty list takes the region away, so the whole
// window counts again; it does not make the window unreachable.
bool window_table::set_window_region(HWND window, std::vector<RECT> region, bool redraw)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m->lock);
        state::record *r = m->find(window);
        if (r == nullptr)
            return false;
        r->has_region = !region.empty();
        r->region = std::move(region);
        m->changed(*r);
    }
    if (redraw)
        invalidate(window);
    return true;
}

// Always empties the output first, so false comes with an empty list and means that the window is
// unshaped or unknown.
bool window_table::window_region(HWND window, std::vector<RECT> &region) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    region.clear();
    const state::record *r = m->find(window);
    if (r == nullptr || !r->has_region)
        return false;
    region = r->region;
    return true;
}

// Without a backend on this thread there is nothing to object, and the answer is yes for any
// existing window.
bool window_table::can_set_transparent(HWND window)
{
    if (m->find(window) == nullptr)
        return false;
    ui_backend *native = m->backend_here();
    return native == nullptr || native->can_set_transparent(window);
}

bool window_table::set_window_alpha(HWND window, uint8_t alpha)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    if (r->alpha != alpha)
        m->changed(*r);
    r->alpha = alpha;
    return true;
}

uint8_t window_table::window_alpha(HWND window) const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const state::record *r = m->find(window);
    return r != nullptr ? r->alpha : 255;
}

// Like window_from_point(), but it asks each child with WM_NCHITTEST, and one that answers
// HTTRANSPARENT lets the search go on to the sibling behind it. Handlers run during the walk. The
// top-level window itself is not asked.
HWND window_table::hit_window(POINT screen)
{
    const LPARAM where = MAKELPARAM(static_cast<uint16_t>(screen.x), static_cast<uint16_t>(screen.y));
    // The answer is cut to an int before comparing, so HTTRANSPARENT, which is -1, is recognised
    // also when a procedure returned it as an unsigned 32-bit value.
    const std::function<bool(HWND)> takes = [&](HWND child)
    { return static_cast<int>(send(child, WM_NCHITTEST, 0, where)) != HTTRANSPARENT; };
    return m->point_walk(*this, screen, &takes);
}

clipboard_model &window_table::clipboard() noexcept
{
    return m->clipboard;
}

uint32_t window_table::tick_count()
{
    // Cut to 32 bits, so it wraps after about 49.7 days; take differences of two values instead of
    // comparing them.
    return static_cast<uint32_t>(m->now());
}

int64_t window_table::performance_counter()
{
    if (m->clock == clock_kind::virtual_clock)
        return static_cast<int64_t>(m->virtual_now) * 1000000;
    return system_tick_clock().performance_counter();
}

bool window_table::is_window(HWND window)
{
    return m->find(window) != nullptr;
}

bool window_table::client_rect(HWND window, RECT &rect)
{
    state::record *r = m->find(window);
    if (r == nullptr)
    {
        rect = RECT{0, 0, 0, 0};
        return false;
    }
    // The client area is the whole window, moved to the origin: no frame, caption or menu is
    // subtracted.
    rect = RECT{0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top};
    return true;
}

// Marks the window for a WM_PAINT, which peek() makes up once nothing more urgent waits. With
// redrawing off the mark is not set, though true is still returned; a model that draws natively
// may count the call as a change.
bool window_table::invalidate(HWND window)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    if (r->redraw)
        r->paint = true;
    if (r->model && r->model->repaint_changes_it())
        m->changed(*r);
    m->wake.notify_all();
    return true;
}

bool window_table::validate(HWND window)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return false;
    r->paint = false;
    return true;
}

// Puts a procedure on top of those already there; it gets messages first and reaches the ones
// below through default_handling(). An empty procedure is ignored, since calling it would fail.
window_procedure window_table::set_procedure(HWND window, window_procedure procedure)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return {};
    if (!procedure)
        return {};
    return r->procedures.push(std::move(procedure));
}

bool window_table::restore_procedure(HWND window)
{
    state::record *r = m->find(window);
    return r != nullptr && r->procedures.pop();
}

// Continues one level below the procedure that is running: from level 2 to 1, from 1 to the class
// at 0, and from there to def_window_proc(). With nothing running it starts at the class.
LRESULT window_table::default_handling(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    state::record *r = m->find(window);
    if (r == nullptr)
        return 0;
    if (r->procedures.running.empty())
        return m->call_level(*r, 0, message, wparam, lparam);
    const size_t level = r->procedures.running.back();
    if (level == 0)
        return def_window_proc(window, message, wparam, lparam);
    // The minimum matters when procedures were removed while this one ran: level - 1 could then
    // lie above what is left of the stack.
    return m->call_level(*r, std::min(level - 1, r->procedures.top()), message, wparam, lparam);
}

UINT_PTR window_table::set_timer(HWND window, intptr_t id, uint32_t period_ms)
{
    if (m->find(window) == nullptr)
        return 0;
    // The platform's floor: a timer that never waits would fire in every pass for ever.
    const uint32_t period = std::max<uint32_t>(period_ms, 10);
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const uint64_t current = m->now();
    // Setting a timer that exists restarts it with the new period instead of adding a second one;
    // its place among timers due together stays.
    for (state::timer &t : m->timers)
        if (t.window == window && t.id == id)
        {
            t.period = period;
            t.due = current + period;
            return static_cast<UINT_PTR>(id);
        }
    m->timers.push_back(state::timer{window, id, period, current + period, m->timer_order++});
    m->wake.notify_all();
    return id != 0 ? static_cast<UINT_PTR>(id) : 1;
}

bool window_table::kill_timer(HWND window, intptr_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return std::erase_if(m->timers, [&](const state::timer &t) { return t.window == window && t.id == id; }) != 0;
}

// The new owner is recorded before the old one hears WM_CAPTURECHANGED. That handler may set
// another capture, so the backend is told only if this window still holds it afterwards.
HWND window_table::set_capture(HWND window)
{
    HWND previous = m->capture;
    if (m->find(window) == nullptr)
        return previous;
    m->capture = window;
    if (previous != nullptr && previous != window)
        send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    if (ui_backend *native = m->backend_here(); native != nullptr && m->capture == window)
        native->capture_changed(window);
    return previous;
}

bool window_table::release_capture()
{
    HWND previous = m->capture;
    // Cleared before the message goes out, so a handler that calls release_capture() again finds
    // nothing to release and does not recurse.
    m->capture = nullptr;
    if (previous != nullptr)
        send(previous, WM_CAPTURECHANGED, 0, 0);
    if (ui_backend *native = m->backend_here(); native != nullptr && previous != nullptr)
        native->capture_changed(nullptr);
    return true;
}

HWND window_table::get_capture()
{
    return m->capture;
}

// Records the new focus first, then tells the loser, activates the root and tells the winner. Each
// handler thus finds the new state already in place; asking for the window that has the focus
// sends nothing.
HWND window_table::set_focus(HWND window)
{
    HWND previous = m->focus;
    if (window != nullptr && m->find(window) == nullptr)
        return previous;
    if (window == previous)
        return previous;
    m->focus = window;
    if (previous != nullptr && m->find(previous) != nullptr)
        send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the window;
    // WM_SETFOCUS would then tell it something no longer true.
    if (window != nullptr && m->focus == window)
    {
        set_active_window(window);
        send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND window_table::get_focus()
{
    return m->focus;
}

int16_t window_table::get_key_state(int virtual_key)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->keys.find(virtual_key);
    // The high bit means down and makes the value negative, which is why callers test for < 0; the
    // low bit means toggled, as for Caps Lock, from the table or from the backend.
    int16_t state = it != m->keys.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
    ui_backend *native = m->backend_here();
    const auto toggled = m->toggled.find(virtual_key);
    if ((toggled != m->toggled.end() && toggled->second) ||
        (native != nullptr && native->key_toggled(virtual_key)))
        state = static_cast<int16_t>(state | 1);
    return state;
}

// The position at the time of the message being handled, which can differ from where the pointer
// is by now; outside a handler it is the present one.
POINT window_table::message_pos()
{
    MSG current = current_message();
    return current.hwnd != nullptr ? current.pt : m->cursor_pos;
}

bool window_table::client_to_screen(HWND window, POINT &point)
{
    if (m->find(window) == nullptr)
        return false;
    RECT r = screen_rect(window);
    point.x += r.left;
    point.y += r.top;
    return true;
}

bool window_table::screen_to_client(HWND window, POINT &point)
{
    if (m->find(window) == nullptr)
        return false;
    RECT r = screen_rect(window);
    point.x -= r.left;
    point.y -= r.top;
    return true;
}

// The id is remembered also without a backend, so cursor() can report it. The backend gets the
// same window that set_module_cursor() would choose.
bool window_table::set_cursor(int resource_id)
{
    m->cursor = resource_id;
    if (ui_backend *native = m->backend_here())
    {
        HWND window = m->capture != nullptr ? m->capture : current_message().hwnd;
        if (window == nullptr)
            window = window_from_point(m->cursor_pos);
        return native->set_cursor(window, resource_id);
    }
    return true;
}

bool window_table::post_command(HWND notify, unsigned command_id)
{
    // Posted, so the command runs after the present handler has returned. The id is cut to the low
    // word, leaving the high word 0.
    return post(notify, WM_COMMAND, command_id & 0xFFFF, 0);
}

int window_table::screen_dpi()
{
    // The native value wins when it is positive; otherwise the one from set_screen_dpi() applies.
    if (ui_backend *native = m->backend_here())
        if (const int dpi = native->screen_dpi(); dpi > 0)
            return dpi;
    return m->dpi;
}

void *window_table::native_display()
{
    ui_backend *native = m->backend_here();
    return native != nullptr ? native->native_display() : nullptr;
}

unsigned long window_table::native_window(HWND window)
{
    ui_backend *native = m->backend_here();
    return native != nullptr ? native->native_window(window) : 0;
}

unsigned long window_table::native_gl_window(HWND window, unsigned long visual_id)
{
    ui_backend *native = m->backend_here();
    return native != nullptr ? native->native_gl_window(window, visual_id) : 0;
}

RECT window_table::work_area()
{
    // A rectangle of one pixel at the pointer picks the monitor on which the pointer is.
    return monitor_work_area(RECT{m->cursor_pos.x, m->cursor_pos.y, m->cursor_pos.x + 1, m->cursor_pos.y + 1});
}

// Three quarters of the work area, centred. For 1920 by 1080 at the origin that is 1440 by 810 at
// (240, 135), so the result is (240, 135, 1680, 945). The 64-bit arithmetic keeps the
// multiplication from overflowing, and an inverted area counts as empty.
RECT window_table::default_window_rect()
{
    const RECT area = work_area();
    const int64_t width = std::max<int64_t>(0, int64_t{area.right} - area.left);
    const int64_t height = std::max<int64_t>(0, int64_t{area.bottom} - area.top);
    const auto w = static_cast<int>(width * 3 / 4), h = static_cast<int>(height * 3 / 4);
    const int left = area.left + static_cast<int>((width - w) / 2), top = area.top + static_cast<int>((height - h) / 2);
    return RECT{left, top, left + w, top + h};
}

// Uses the backend's answer for the monitor near the rectangle, and the table's own single work
// area if there is no backend here or it cannot tell.
RECT window_table::monitor_work_area(const RECT &near)
{
    RECT area{};
    if (ui_backend *native = m->backend_here(); native != nullptr && native->work_area(near, area))
        return area;
    return m->work_area;
}

int window_table::metric(system_metric which)
{
    switch (which)
    {
    case system_metric::frame_width:
        return sys_metric(SM_CXFRAME);
    case system_metric::frame_height:
        return sys_metric(SM_CYFRAME);
    case system_metric::caption_height:
        return sys_metric(SM_CYCAPTION);
    case system_metric::menu_height:
        return sys_metric(SM_CYMENU);
    }
    return 0;
}

// The id goes into the low word and the code into the high word, with the control's handle beside
// them. The link to the parent is used and not the owner, so a control without a parent gets 0 and
// nobody is told.
LRESULT send_command_notification(HWND control, unsigned code)
{
    window_table &t = table();
    HWND up = t.parent(control);
    if (up == nullptr)
        return 0;
    return t.send(up, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(t.id(control)), static_cast<uint16_t>(code)),
                  reinterpret_cast<LPARAM>(control));
}

// Fills in the three header fields itself, so callers only set what follows the header in their
// larger structure. The header is passed by address and the send is synchronous, so it may live on
// the caller's stack and carry answers back.
LRESULT send_notify(HWND control, NMHDR &header, unsigned code)
{
    window_table &t = table();
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(static_cast<intptr_t>(t.id(control)));
    header.code = code;
    HWND up = t.parent(control);
    if (up == nullptr)
        return 0;
    return t.send(up, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}
} // namespace platform::ui
