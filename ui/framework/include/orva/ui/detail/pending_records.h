// Records the framework needs that the platform's user-interface core does not define (yet);
// each goes when the core has it.
#pragma once

#include <platform/ui/records.h>

namespace platform::ui
{
} // namespace platform::ui
