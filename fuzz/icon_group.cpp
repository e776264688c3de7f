// Icon groups of modules (plug-ins bring their own): the directory, checked against the bytes
// there are, and the image it picks. The first two bytes (little-endian) give the directory's
// length; the rest is one icon image, which the module holds as RT_ICON 1 and 2.
#include "support.h"

#include <platform/binary_resources.h>
#include <platform/ui/dc.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t directory = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
    const uint8_t *image = data + 2 + directory;
    const size_t image_size = size - 2 - directory;
    const auto module = reinterpret_cast<platform::HMODULE>(uintptr_t{0x7e570000});
    const platform::binary_resource_entry images[] = {{{nullptr, 3}, {nullptr, 1}, image, image_size},
                                                      {{nullptr, 3}, {nullptr, 2}, image, image_size}};
    platform::add_binary_resources(module, images, 2);
    for (int side : {0, 16, 32, 300})
        if (platform::ui::HICON icon = platform::ui::load_group_icon(module, data + 2, directory, side, side))
        {
            const int want = side > 0 ? side : 32;
            if (platform::ui::icon_size(icon) != platform::ui::CSize(want, want))
                __builtin_trap();
            platform::ui::DestroyIcon(icon);
        }
    platform::remove_binary_resources(module);
    return 0;
}
