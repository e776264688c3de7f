// The bases of interactive map tools. A tool procedure (a handler) is written as straight-line
// code that waits for user input in the middle: its handler_main runs on a fiber of its own and
// starts a controller, one modal step such as picking a point, which switches back to the
// user-interface fiber so that the message loop goes on; the handler resumes when the controller
// ends. The handler manager of a map window owns the thread's main fiber, runs one handler at a
// time and routes the window's messages to the active controller. Hooks see a controller's
// messages before it does. Everything runs on the user-interface thread.
//
// The user interface and the plug-in derive from these classes, so the order of the virtual
// operations below is part of the interface between the libraries.
#pragma once

#include <orva/geodata/window_port.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>

namespace platform
{
class fiber;
}

namespace ORVA
{
class controller;
class handler;
class handler_manager;

// The registered window messages of the tools, numbered when the kernel loads: the first ends the
// active controller at once, as interrupted; the second is posted when a controller starts.
extern const unsigned g_msgTerminateController;
extern const unsigned g_msgPostStartController;

// The timer of information texts on the manager's window: -2147483648 widened to a pointer.
inline constexpr UINT_PTR kInformationTimerId =
    static_cast<UINT_PTR>(static_cast<intptr_t>(-2147483647 - 1));

// Thrown by handler_manager::start (controller&) to unwind a handler whose controller was
// interrupted or whose manager is shutting down; caught where the handler's fiber begins.
class handler_exception
{
};

// Decodes window messages into virtual operations; a true result of an operation means that the
// message was handled.
class winmsg_handler
{
public:
    virtual LRESULT wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled);
    virtual ~winmsg_handler();
    virtual bool OnTimer(UINT_PTR id);
    virtual bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    virtual bool OnChar(unsigned key, unsigned repeat, unsigned flags);
    virtual bool OnLButtonDown(unsigned key_flags, point2i point);
    virtual bool OnLButtonUp(unsigned key_flags, point2i point);
    virtual bool OnLButtonDblClk(unsigned key_flags, point2i point);
    virtual bool OnRButtonDown(unsigned key_flags, point2i point);
    virtual bool OnRButtonUp(unsigned key_flags, point2i point);
    virtual bool OnRButtonDblClk(unsigned key_flags, point2i point);
    virtual bool OnMouseMove(unsigned key_flags, point2i point);
    virtual bool OnMouseWheel(unsigned key_flags, short delta, point2i point);
    virtual bool OnCancelMode();
    virtual bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message);
    virtual void OnUpdateEffect(point2i cursor);
};

// An add-on of a controller that sees its messages first. Constructing one links it at the head
// of the controller's chain; it is never unlinked, so it must outlive every use of the controller.
class controller_hook : public winmsg_handler
{
public:
    controller_hook(controller *owner, bool enabled);
    // Copies the three fields without linking the copy into any chain.
    controller_hook(const controller_hook &other);
    controller_hook &operator=(const controller_hook &other);

    virtual void enable(bool enabled);

    controller *ctrlr() const noexcept { return m_controller; }
    handler_manager *handler_mgr() const noexcept;
    HWND hwnd() const noexcept;
    bool is_enable() const noexcept { return m_enabled; }
    point2i get_cursor_pos() const;
    bool set_timer(UINT_PTR id, unsigned milliseconds);
    bool kill_timer(UINT_PTR id);

private:
    friend class controller;
    controller_hook *next() const noexcept { return m_next; }
    void chain(controller_hook *next) noexcept { m_next = next; }

    controller *m_controller;
    controller_hook *m_next;
    bool m_enabled;
};

// One modal step of a tool. It belongs to the handler that starts it (usually a local object of
// handler_main); the manager only points to it while it is active.
class controller : public winmsg_handler
{
public:
    controller();
    controller(const controller &other);
    controller &operator=(const controller &other);

    LRESULT wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled) override;
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

    // Ends the step. With cancel and without force the active handler is asked first and may
    // refuse (false, nothing changes). An ended step stays ended: a second call is true at once.
    virtual bool terminate(bool cancel, bool force);
    virtual void update_effect();
    virtual bool OnUndo();
    virtual bool OnRedo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    virtual bool query_cancel_controller() const;
    virtual void OnStart();
    virtual void OnPostStart();
    virtual void OnTerminate();

    void add_hook(controller_hook *hook) noexcept;
    handler_manager *handler_mgr() const noexcept { return m_manager; }
    HWND hwnd() const noexcept;
    bool is_canceled() const noexcept { return m_canceled; }
    bool is_interrupted() const noexcept { return m_interrupted; }
    bool is_terminated() const noexcept { return m_terminated; }
    const CStringW &guidance_text() const noexcept { return m_guidance; }
    const CStringW &information_text() const noexcept { return m_information; }
    void set_guidance(const CStringW &text);
    void clear_guidance();
    void show_information(const CStringW &text);
    void hide_information();
    void set_information_timeout(unsigned milliseconds);
    bool set_timer(UINT_PTR id, unsigned milliseconds);
    bool kill_timer(UINT_PTR id);
    // The cursor in client coordinates of the manager's window.
    point2i get_cursor_pos() const;

private:
    friend class handler_manager;
    void start(handler_manager *manager);

    handler_manager *m_manager;
    controller_hook *m_hooks;
    CStringW m_guidance;
    CStringW m_information;
    bool m_canceled;
    bool m_interrupted;
    bool m_terminated;
};

// One tool procedure. Allocated on the heap and handed to the manager, which owns it from then on
// and deletes it when its body has ended (or at once when it cannot be started).
class handler
{
public:
    handler();
    handler(const handler &other);
    handler &operator=(const handler &other);

    virtual bool terminate();
    virtual bool can_terminate(bool asking) const;
    virtual bool query_cancel_controller() const;
    virtual ~handler();

    handler_manager *handler_mgr() const noexcept { return m_manager; }
    HWND hwnd() const noexcept;
    platform::fiber *fiber() const noexcept { return m_fiber; }
    bool is_terminated() const noexcept { return m_terminated; }
    const CStringW &guidance_text() const noexcept { return m_guidance; }
    const CStringW &information_text() const noexcept { return m_information; }
    void set_guidance(const CStringW &text);
    void clear_guidance();
    void show_information(const CStringW &text);
    void hide_information();
    void set_information_timeout(unsigned milliseconds);

protected:
    // The tool procedure, on the handler's own fiber.
    virtual void handler_main() = 0;
    // Waits for the controller; see handler_manager::start (controller&).
    bool start(controller &step);

    // The fiber's procedure: runs handler_main, drops whatever it throws, marks the handler ended
    // and switches to the return fiber for good.
    static void handler_entry(void *parameter);

private:
    friend class handler_manager;
    bool initialize(handler_manager *manager, platform::fiber *return_fiber);

    platform::fiber *m_fiber;
    platform::fiber *m_return_fiber;
    handler_manager *m_manager;
    CStringW m_guidance;
    CStringW m_information;
    bool m_terminated;
};

// One per map window, made on the user-interface thread.
class handler_manager
{
public:
    // Adopts the calling thread as a fiber (or keeps its current fiber) as the main fiber.
    handler_manager();
    handler_manager(const handler_manager &other);
    handler_manager &operator=(const handler_manager &other);

    // Leaves the active handler and the fibers alone.
    virtual ~handler_manager();
    // The information timer, else the active controller's routing.
    virtual LRESULT wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled);
    virtual void update_effect();
    // Shows the active handler's or controller's guidance; the user interface overrides it.
    virtual void update_guidance();
    virtual void show_information(const controller *source, const CStringW &text);
    virtual void show_information(const handler *source, const CStringW &text);
    virtual void hide_information();

    void initialize(HWND window) noexcept { m_window = window; }
    HWND hwnd() const noexcept { return m_window; }
    handler *active_handler() const noexcept { return m_active_handler; }
    controller *active_controller() const noexcept { return m_active_controller; }

    // Runs a handler on the main fiber until it first waits (true). It first ends the active one;
    // on every failure the handler is deleted and the result is false.
    bool start(handler *tool);
    // Called by a handler on its fiber: makes the controller active and waits until it ends.
    // True when it completed, false when it was cancelled or when called on the main fiber;
    // throws handler_exception when it was interrupted or the manager is shutting down.
    bool start(controller &step);
    // Shuts down: every later start of a controller throws, and a waiting handler is ended.
    void terminate();
    // Ends the active handler while it waits in a controller; true when none is left.
    bool terminate_handler();
    bool is_handler_terminatable() const;
    // Resumes the waiting handler without touching its controller's flags.
    void terminate_controller();
    void set_information_timeout(unsigned milliseconds);
    // Asks the window to refresh the cursor when the cursor is over it.
    void update_cursor() const;

private:
    friend class controller;
    bool on_main_fiber() const noexcept;
    bool kill_active_handler();
    void switch_to_handler();
    void start_info_timer(unsigned milliseconds);
    void stop_info_timer();

    HWND m_window;
    platform::fiber *m_main_fiber;
    handler *m_active_handler;
    controller *m_active_controller;
    bool m_terminating;
    bool m_information_by_handler;
    bool m_information_timer;
};
} // namespace ORVA
