// The user-interface core's version, so the library has a member before its services land.
#include <platform/ui/ui_core.h>

namespace platform::ui
{
const char *core_version() noexcept { return "1"; }
} // namespace platform::ui
