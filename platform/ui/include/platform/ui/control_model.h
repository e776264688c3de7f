// The base of the standard controls' models: the state a control keeps and the handling of its
// class's messages, with the notifications it sends its parent as the platform's controls do.
// A model is made for each window of a standard class when it is created and goes with it.
#pragma once

#include <platform/ui/window_table.h>

namespace platform::ui
{
class control_model
{
public:
    virtual ~control_model() = default;
    // The class procedure of the control: its own messages, the rest to the default window
    // procedure.
    virtual LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) = 0;
    HWND window() const noexcept { return m_window; }
    // True for a model that moves its window's change count itself where its state changes;
    // for the others the table counts every message that may change them.
    virtual bool reports_changes() const noexcept { return false; }
    // True for a control whose native form shows afresh what its parent gives when it is asked to
    // repaint (a list's owner data, text callbacks and the cells its parent draws).
    virtual bool repaint_changes_it() const noexcept { return false; }

protected:
    explicit control_model(HWND window) noexcept : m_window(window) {}
    HWND m_window;
};
} // namespace platform::ui
