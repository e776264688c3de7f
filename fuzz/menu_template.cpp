// Menu resources of modules (plug-ins bring their own): the header, then items whose flags, ids,
// UTF-16 texts and nesting are checked against the bytes there are.
#include "support.h"

#include <platform/ui/menus.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (platform::HMENU menu = platform::ui::LoadMenuIndirectW(data, size))
    {
        // A menu read has items, and destroying it takes its sub-menus with it.
        if (platform::ui::GetMenuItemCount(menu) <= 0 || !platform::ui::DestroyMenu(menu))
            __builtin_trap();
    }
    return 0;
}
