// Icons made from the bytes of an icon resource. Below the user interface there is no icon
// object, so the user-interface layer installs a factory that turns the bytes into its own icon
// and hands out an opaque handle, which that layer also defines and frees.
//
// The bytes are those of one icon image as an icon resource holds it: an info header whose
// height counts the colour rows and the mask rows together, the palette, the colour rows and
// the AND mask (none for 32-bit images, which carry their transparency in the alpha bytes).
#pragma once

#include <cstdint>

namespace platform
{
using HICON = void *;

// Makes an icon of the desired size from length bytes of a resource; null when it cannot.
using icon_factory = HICON (*)(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy);

// Installs the factory (null removes it) and returns the one it replaces.
icon_factory set_icon_factory(icon_factory factory) noexcept;

// The installed factory's icon; null without a factory. Exceptions of the factory pass through.
HICON create_icon_from_resource(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy);
} // namespace platform
