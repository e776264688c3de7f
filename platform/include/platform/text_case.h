// Character classes, case folding and the locale string mapping, independent of the host's
// locale: characters from 128 up are classified and folded through one "C.UTF-8" locale object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
wchar_t to_upper(wchar_t c);
wchar_t to_lower(wchar_t c);

// The C library's space class: for narrow bytes the six ASCII white-space characters, for wide
// characters also the Unicode spaces.
bool is_space(char c);
bool is_space(wchar_t c);

// Maps text by LCMAP_ flags, applied as kana (hiragana to katakana), then width (full width to
// half width), then case (upper). Appends the result to out; false, with nothing appended, for a
// flag other than LCMAP_UPPERCASE, LCMAP_KATAKANA and LCMAP_HALFWIDTH.
bool map_string(uint32_t flags, std::wstring_view text, std::wstring &out);
} // namespace platform
