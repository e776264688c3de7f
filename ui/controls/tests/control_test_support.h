// What the control tests share: a fresh window table with a top-level host window, pixel probes
// of window pictures and their PNG files.
#pragma once

#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ORVA::control_tests
{
using platform::ui::COLORREF;
using platform::ui::window_table;

// 0x00BBGGRR of a pixel of the window's picture (CLR_INVALID outside).
COLORREF pixel(HWND window, int x, int y);
// The picture as "<suite>.<test>[.tag].png" in the test output folder (ORVA_TEST_OUTPUT_DIR or
// the temporary folder), four times enlarged when narrower than 200 pixels; the path.
std::string save_png(HWND window, const std::string &tag = "");
// Pixels of the colour in the rectangle.
int count_colour(HWND window, const RECT &rect, COLORREF colour);
// Pixels unlike the colour in the rectangle.
int count_other(HWND window, const RECT &rect, COLORREF colour);

// A table on a virtual clock and a visible 400 x 300 top-level window at (100, 100) that the
// controls go into; it records the WM_NOTIFY and WM_COMMAND messages its children send.
class ControlTest : public ::testing::Test
{
protected:
    ControlTest();
    ~ControlTest() override;

    // Moves the pointer to a client point of the window and sends it the mouse move there.
    void move_mouse(HWND window, int x, int y, unsigned keys = 0);
    void send_mouse(HWND window, unsigned message, int x, int y, unsigned keys = 0);
    // Paints every window that waits for it.
    void paint_all();

    window_table table;
    std::unique_ptr<CWnd> host;
};

// Records what the host window gets from its children.
struct host_log
{
    struct notify
    {
        int id;
        int code;
        std::vector<unsigned char> record;
    };
    struct command
    {
        WPARAM wparam;
        LPARAM lparam;
    };
    std::vector<notify> notifies;
    std::vector<command> commands;
    // The answer to WM_NOTIFY (and a hook that may change the record).
    std::function<LRESULT(NMHDR *)> on_notify;
    // Told of every WM_COMMAND as it arrives.
    std::function<void(WPARAM, LPARAM)> on_command;
    size_t record_size = sizeof(NMHDR);
    // Where a control sends records of several sizes: the size to keep of each (else record_size).
    std::function<size_t(const NMHDR *)> record_size_of;
};
host_log &log();
} // namespace ORVA::control_tests
