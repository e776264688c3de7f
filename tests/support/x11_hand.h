// Input as a user's hand gives it, through the XTest extension: the pointer comes to rest before a
// button goes down, a button is held about 150 ms, keys go down and up with their modifiers
// around them, the wheel turns a notch at a time. After each action the hand waits `rest`, the
// time the caller gives the program to answer.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <initializer_list>
#include <string>

namespace orva_test
{
class x11_hand
{
public:
    explicit x11_hand(Display *display = nullptr, std::chrono::milliseconds rest = std::chrono::milliseconds(0))
        : display(display), rest(rest)
    {
    }

    // The pointer moved to the screen position and left there a moment.
    void move(int x, int y) const;
    // A click at the screen position: the button held as a hand holds it.
    void click(int x, int y, unsigned button = 1) const;
    // The button pressed where the pointer is, held, then released.
    void press_button(unsigned button = 1) const;
    void button_down(unsigned button = 1) const;
    void button_up(unsigned button = 1) const;
    // The key, with the modifiers (Control_L, Shift_L, Alt_L ...) held around it.
    void key(unsigned long symbol, std::initializer_list<unsigned long> modifiers = {}) const;
    // The wheel turned at the screen position: down (towards the user) for positive notches.
    void wheel(int x, int y, int notches) const;
    // The text typed as keys (xdotool's type, which maps any character onto a key).
    void type(const std::string &text) const;
    // Whether the display has the XTest extension.
    bool has_xtest() const;

    Display *display;
    std::chrono::milliseconds rest;
    // How long a button is held, and how long the pointer rests before it goes down.
    std::chrono::milliseconds hold{150}, settle{150};

private:
    void flush_and_rest() const;
};

// The program xdotool is on the PATH.
bool has_xdotool();
} // namespace orva_test
