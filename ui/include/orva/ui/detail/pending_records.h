// Records the framework needs that the platform's user-interface core does not define (yet);
// each goes when the core has it.
#pragma once

#include <platform/ui/records.h>

namespace platform::ui
{
// WM_MEASUREITEM: the owner of an owner-drawn control answers the item's size.
struct MEASUREITEMSTRUCT
{
    unsigned CtlType = 0;
    unsigned CtlID = 0;
    unsigned itemID = 0;
    unsigned itemWidth = 0;
    unsigned itemHeight = 0;
    UINT_PTR itemData = 0;
};
} // namespace platform::ui
