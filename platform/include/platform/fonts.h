// The font families installed for the user, as fontconfig knows them.
#pragma once

#include <string_view>

namespace platform
{
// True when an installed font has a family name equal to family without regard to ASCII case.
// Asks fontconfig each time, so fonts installed while the program runs are found.
bool is_font_family_installed(std::wstring_view family);
} // namespace platform
