// Icon images as icon resources hold them: the header, palette, colour rows and mask checked
// against the bytes there are, at the image's own size and scaled.
#include "support.h"

#include <platform/ui/dc.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto length = static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    for (uint32_t side : {0u, 16u})
        platform::ui::DestroyIcon(platform::ui::create_icon(data, length, side, side));
    return 0;
}
