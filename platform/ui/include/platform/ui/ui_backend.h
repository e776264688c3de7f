// A windowing system behind the window table: what the table asks of a display when one is there.
// Without a backend the table runs headless; with one, its loops still run as they do headless
// (the queue, timers, modal loops and WM_QUIT stay the table's), and only where a loop would wait
// does the backend bring native input in as queued messages. Everything else here has a headless
// answer in the table, used when the backend gives none.
//
// The backend serves the thread that installed it; loops of other threads wait as headless.
#pragma once

#include <platform/gdi_records.h>
#include <platform/ui/browser_view.h>
#include <platform/win32_codes.h>

#include <memory>

namespace platform::ui
{
class ui_backend
{
public:
    virtual ~ui_backend() = default;

    // The loop has nothing to do: brings the windows' native forms up to date, then native input in
    // as queued messages, waiting up to timeout_ms for some (negative: until input or wake, zero:
    // only what is already there).
    virtual void wait(int timeout_ms) = 0;
    // From any thread: a message was posted or sent to the backend's thread; a wait ends soon.
    virtual void wake() = 0;

    // A top-level window was destroyed: what the user sees of it goes now, before the loop takes
    // its next message (which may be long work, a view drawn again where the window was).
    virtual void window_destroyed(HWND /*window*/) {}
    // Capture went to the window (null: released), after the table sent WM_CAPTURECHANGED.
    virtual void capture_changed(HWND /*window*/) {}
    // The cursor of the window's module resource (the window under the pointer, or the one whose
    // message is being handled); false when there is no such cursor.
    virtual bool set_cursor(HWND /*window*/, int /*resource_id*/) { return false; }
    // A cursor picture of a module (RT_GROUP_CURSOR, a CUR file image) for the window.
    virtual bool set_module_cursor(HWND /*window*/, HMODULE /*module*/, int /*resource_id*/) { return false; }
    // The raise of a forced foreground switch: the window on top with the input focus.
    virtual void raise(HWND /*window*/) {}

    // The least size at which the native widget of a standard control class is drawn whole with
    // the font (null: the widget's default one): a tab control's tab strip (its height), an
    // up-down control with both its arrows. Zero where the table's own sizes do.
    virtual SIZE least_size(const wchar_t * /*class_name*/, platform::HFONT /*font*/) { return SIZE{0, 0}; }

    // Whether the window can be blended (false without a compositor); the table's alpha of a
    // window reaches the native one only then.
    virtual bool can_set_transparent(HWND /*window*/) { return false; }

    // The X display and the X window of a window, for GL surfaces (null and 0: none).
    virtual void *native_display() { return nullptr; }
    virtual unsigned long native_window(HWND /*window*/) { return 0; }
    // An X window over the window's client area with the visual of the GL layer's format (0: the
    // window's own).
    virtual unsigned long native_gl_window(HWND window, unsigned long /*visual_id*/) { return native_window(window); }

    // The work area of the monitor nearest the rectangle (screen coordinates); false: the table's.
    virtual bool work_area(const RECT & /*near*/, RECT & /*area*/) { return false; }
    // Pixels per inch of the screen; 0: the table's.
    virtual int screen_dpi() { return 0; }
    // Whether a lock key (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL) is on; false: the table's state.
    virtual bool key_toggled(int /*virtual_key*/) { return false; }
    // A web page view in the window's client area reporting to events (which outlives it); null
    // when the backend has none or the window no native form yet.
    virtual std::unique_ptr<browser_view> create_browser_view(HWND /*window*/, browser_view_events * /*events*/)
    {
        return nullptr;
    }
};
} // namespace platform::ui
