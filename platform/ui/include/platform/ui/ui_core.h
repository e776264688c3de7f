// The user-interface core of the platform layer (orvaplatform_ui).
#pragma once

namespace platform::ui
{
const char *core_version() noexcept;
} // namespace platform::ui
