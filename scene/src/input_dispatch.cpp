// Who sees the view's keyboard and mouse input: the panels that asked for it, then the pane under
// the pointer (the cursor and the wheel only), then the active pane, and in a pane its current
// camera. A right-button release that nobody wants opens the host's context menu. Messages that
// are not input go to the cameras of all panes in turn.
#include "glview_impl.h"

#include <orva/geodata/handler.h>

namespace ORVA
{
namespace
{
using detail::kArrowCursor;
// Bits 2 to 9. While one of them is set in animation_mask, a panel's redraw request is dropped
// without a call to invalidate().
constexpr uint32_t kMaskMoving = 0x3FC;

// Takes in the cursor query, the key messages 0x100 to 0x109 and the mouse messages 0x200 to
// 0x20E. A message left out here would skip the panels and be offered to all five panes.
bool is_input_message(unsigned m) noexcept
{
    return m == platform::WM_SETCURSOR || (m >= 0x100 && m <= 0x109) || (m >= 0x200 && m <= 0x20E);
}

platform::POINT point_of(platform::LPARAM l) noexcept
{
    // The casts through int16_t keep the sign: a low word of 0xFFFF is x = -1, not 65535. Such
    // values are normal when the mouse is captured or a screen lies left of the primary one.
    return {int16_t(uint16_t(uintptr_t(l) & 0xFFFF)), int16_t(uint16_t((uintptr_t(l) >> 16) & 0xFFFF))};
}
} // namespace

bool glview_impl::show_context_menu(int pane, const point2i &screen_point)
{
    if (context_menu_handler == nullptr)
        return false;
    try
    {
        return context_menu_handler->on_context_menu(pane, screen_point);
    }
    catch (...)
    {
        // An exception from the handler counts as no menu shown, so the release still goes on to
        // the camera.
        return false;
    }
}

// hit_only marks a pane that is under the pointer but not active. handled is only ever raised
// here, so the caller has to clear it first.
platform::LRESULT glview_impl::dispatch_to_pane(int index, unsigned m, platform::WPARAM w, platform::LPARAM l,
                                                bool hit_only, bool &handled)
{
    view_pane &s = panes[index];
    platform::window_host *h = host();
    platform::LRESULT result = 0;
    enum
    {
        nothing,
        camera,
        context_test
    } route = camera;

    // Pane 4 never looks at hit_only: its camera gets moves and releases even when the pane is not
    // active.
    if (index == 4)
    {
        switch (m)
        {
        case platform::WM_SETCURSOR:
            if (h != nullptr)
                h->set_cursor(kArrowCursor);
            handled = true;
            result = 1;
            route = nothing;
            break;
        case platform::WM_KEYDOWN:
            route = nothing;
            break;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_MBUTTONDOWN:
        case platform::WM_XBUTTONDOWN:
            // The inset swallows presses; their releases reach its camera.
            handled = true;
            route = nothing;
            break;
        case platform::WM_MOUSEWHEEL:
            handled = true;
            break;
        case platform::WM_RBUTTONUP:
            route = context_test;
            break;
        default:
            break;
        }
    }
    else if (m == platform::WM_MOUSEWHEEL)
        handled = true;
    else if (m != platform::WM_SETCURSOR && hit_only)
        route = nothing; // a pane under the pointer that is not active takes only the cursor and the wheel
    else if (m == platform::WM_RBUTTONUP)
        route = context_test;

    if (route == context_test)
    {
        // A release that ends a drag or belongs to an active tool must not open a menu. The
        // capture counts only if the host confirms that this window still holds it.
        const bool tool_or_capture = (capture_pane >= 0 && h != nullptr && h->get_capture() == window) ||
                                     handlers.active_handler() != nullptr;
        route = camera;
        if (!tool_or_capture)
        {
            platform::POINT p = point_of(l);
            if (h != nullptr)
                h->client_to_screen(window, p);
            if (show_context_menu(s.index, point2i{p.x, p.y}))
            {
                handled = true;
                result = 0;
                route = nothing;
            }
        }
    }
    if (route == camera && s.has_cameras())
        result = s.cam().camera().on_message(s.cam(), m, w, l, handled);
    // The flag is cleared as it is passed on, so one camera movement asks for one redraw.
    if (s.camera_moved != 0)
    {
        s.camera_moved = 0;
        input_redraw = true;
    }
    return result;
}

platform::LRESULT glview_impl::dispatch_input(unsigned m, platform::WPARAM w, platform::LPARAM l, bool &handled)
{
    if (!is_input_message(m))
    {
        for (int i = 0; i < 5; ++i)
        {
            handled = false;
            const platform::LRESULT r = dispatch_to_pane(i, m, w, l, false, handled);
            if (handled)
                return r;
        }
        return 0;
    }

    handled = false;
    platform::LRESULT panel_result = 0;
    for (glpanel *p : panels.input_panels)
    {
        if (p == nullptr || p->state != 0)
            continue;
        panel_result = p->on_message(m, w, l, handled);
        if (handled)
            break;
    }
    // Done before the return below, so that a panel which consumed the message still gets its
    // redraw.
    if (panels.redraw_requested)
    {
        if ((animation_mask & kMaskMoving) == 0)
            invalidate();
        panels.redraw_requested = false;
    }
    if (handled)
        return panel_result;

    // During a capture the hit test is skipped, and a drag that leaves its pane keeps going to the
    // active one.
    if (capture_pane < 0)
    {
        platform::window_host *h = host();
        platform::POINT p{0, 0};
        if (m >= 0x200 && m <= 0x20D && m != platform::WM_MOUSEWHEEL)
            p = point_of(l);
        else
        {
            // The wheel carries screen coordinates, while keys and the cursor query carry none and
            // use the host's message position. Both need converting to client coordinates.
            p = m == platform::WM_MOUSEWHEEL ? point_of(l) : h != nullptr ? h->message_pos() : platform::POINT{0, 0};
            if (h != nullptr)
                h->screen_to_client(window, p);
        }
        int found = -1;
        // Counts down so that pane 4 wins over a pane it overlaps.
        for (int i = 4; i >= 0; --i)
            if (panes[i].visible() && panes[i].contains(p.x, p.y))
            {
                found = i;
                break;
            }
        // With linked panes the wheel over panes 0 to 3 goes straight to the active pane.
        const bool linked_wheel = m == platform::WM_MOUSEWHEEL && found >= 0 && found <= 3 &&
                                  (options().flags & 0x20000) != 0 && options().link_mode != 0;
        if (found >= 0 && found != active_pane && !linked_wheel)
        {
            const platform::LRESULT r = dispatch_to_pane(found, m, w, l, true, handled);
            if (handled)
                return r;
        }
    }
    return dispatch_to_pane(active_pane, m, w, l, false, handled);
}
} // namespace ORVA
