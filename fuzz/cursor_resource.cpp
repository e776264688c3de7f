// Cursor resources of modules (plug-ins bring their own): the hot spot, then one icon image whose
// header, palette, colour rows and mask are checked against the bytes there are.
#include "support.h"

#include <platform/ui/dc.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    platform::ui::cursor_picture picture;
    if (platform::ui::decode_cursor(data, size, picture))
    {
        // The hot spot lies inside the picture, and the picture is as large as it says.
        if (picture.hot_x < 0 || picture.hot_y < 0 || picture.hot_x >= picture.width || picture.hot_y >= picture.height ||
            picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
            __builtin_trap();
    }
    return 0;
}
