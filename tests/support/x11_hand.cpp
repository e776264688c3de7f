/*
 * Turns calls into XTest events on one display connection, flushing them so the server receives
 * them before any pause begins. Clicks and wheel turns start with a pointer move and its settle
 * time; complete actions end in the shared flush and rest, while a bare move, button press or
 * release does not. Typed text goes through a separate xdotool process instead.
 */
#include "x11_hand.h"

#include "desktop_process.h"

#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <thread>

namespace orva_test
{
namespace
{
// Makes one shell word: a single quote closes the word, adds an escaped quote and reopens it, so
// it's becomes 'it'\''s'.
std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

void x11_hand::flush_and_rest() const
{
    XFlush(display);
    if (rest.count() > 0)
        std::this_thread::sleep_for(rest);
}

void x11_hand::move(int x, int y) const
{
    // Screen -1 means the screen the pointer is on now.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(settle);
}

void x11_hand::button_down(unsigned button) const
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
}

void x11_hand::button_up(unsigned button) const
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

void x11_hand::press_button(unsigned button) const
{
    button_down(button);
    // The press was already flushed, so this pause really separates the two events.
    std::this_thread::sleep_for(hold);
    button_up(button);
    flush_and_rest();
}

void x11_hand::click(int x, int y, unsigned button) const
{
    move(x, y);
    press_button(button);
}

void x11_hand::key(unsigned long symbol, std::initializer_list<unsigned long> modifiers) const
{
    for (const unsigned long modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), False, CurrentTime);
    // Released in reverse order: Control, Shift go down and Shift, Control come up. The iterator
    // starts past the end, hence the decrement before reading.
    for (auto m = modifiers.end(); m != modifiers.begin();)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *--m), False, CurrentTime);
    flush_and_rest();
}

void x11_hand::wheel(int x, int y, int notches) const
{
    move(x, y);
    // X reports wheel notches as buttons, 4 up and 5 down; -3 clicks button 4 three times, 0 only
    // moves the pointer.
    const unsigned button = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i)
    {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    flush_and_rest();
}

void x11_hand::type(const std::string &text) const
{
    command_output("xdotool type --delay 2 " + quoted(text) + " 2>/dev/null");
    flush_and_rest();
}

bool x11_hand::has_xtest() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

bool has_xdotool()
{
    return !command_output("command -v xdotool").empty();
}
} // namespace orva_test
