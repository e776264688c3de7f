// Cursors from module pictures: a cursor resource (RT_GROUP_CURSOR, a CUR file image of one
// picture) read once into a handle that lives as long as the process, so handles are shared and
// never freed. Without a display a handle records where the picture came from and its hot spot;
// setting it goes through the window table's set_module_cursor, which a display's backend turns
// into a cursor of the screen.
#pragma once

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

namespace platform::ui
{
struct cursor_record
{
    HMODULE module = nullptr;
    int resource_id = 0;
    POINT hot_spot{0, 0};
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
};

// The module's cursor of that number; null when it has none or the picture is malformed (too
// short, not a cursor, more than 256 pixels a side). The same handle for every call.
HCURSOR load_module_cursor(HMODULE module, int resource_id);
// The record behind a handle of load_module_cursor; null for any other handle.
const cursor_record *cursor_info(HCURSOR cursor);
// SetCursor for such a handle on the installed window table; false for null or an unknown one.
bool set_module_cursor(HCURSOR cursor);

// The hourglass while a long step runs on the user-interface thread: set on the installed window
// table when made, the cursor shown before it put back when it goes. Nested ones restore in turn,
// so the outermost ends the wait. Without a table it does nothing.
class wait_cursor
{
public:
    wait_cursor();
    ~wait_cursor();
    wait_cursor(const wait_cursor &) = delete;
    wait_cursor &operator=(const wait_cursor &) = delete;

private:
    int m_previous = 0;
    bool m_set = false;
};
} // namespace platform::ui
