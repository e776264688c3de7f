// Clipboard text another program put there, pasted into single- and multi-line edit controls:
// the first two bytes are the size the clipboard reports (little-endian), the rest the bytes it
// holds, which need neither a terminator nor an even length.
#include "support.h"

#include <platform/ui/clipboard_model.h>
#include <platform/ui/window_table.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t reported = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
    std::vector<unsigned char> bytes(data + 2, data + size);
    platform::ui::window_table table;
    platform::ui::window_params params;
    params.class_name = platform::ui::EDIT_CLASS;
    params.rect = platform::RECT{0, 0, 100, 20};
    platform::HWND single = table.create_window(params);
    params.style = platform::ES_MULTILINE;
    platform::HWND multi = table.create_window(params);
    table.send(single, platform::EM_LIMITTEXT, 64);
    table.clipboard().put_from_outside(platform::CF_UNICODETEXT, bytes, reported);
    table.send(single, platform::WM_PASTE);
    table.send(multi, platform::WM_PASTE);
    (void)table.get_window_text(single);
    (void)table.get_window_text(multi);
    (void)table.clipboard().text();
    return 0;
}
