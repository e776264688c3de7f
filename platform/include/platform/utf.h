// Conversions between the Unicode forms: UTF-8 bytes, the wide unit wchar_t (UTF-32 here) and
// UTF-16 units, which appear only inside byte layouts that are UTF-16 by definition.
// Malformed input is never an error: every ill-formed piece becomes one U+FFFD, and no function
// reads past the length it is given.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
inline constexpr wchar_t replacement_character = 0xFFFD;

// Appends the UTF-8 form of text. A surrogate pair held in two wide units is joined; a lone
// surrogate or a value above U+10FFFF becomes U+FFFD.
void append_utf8(std::string &out, std::wstring_view text);

// Appends the characters of UTF-8 bytes. Each maximal ill-formed subsequence (an unexpected
// byte, a truncated sequence, an overlong or surrogate form) becomes one U+FFFD.
void append_from_utf8(std::wstring &out, std::string_view bytes);

std::string to_utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view bytes);

// UTF-32 <-> UTF-16: characters above U+FFFF are split into and joined from surrogate pairs;
// lone surrogates become U+FFFD.
std::u16string to_utf16(std::wstring_view text);
std::wstring from_utf16(std::u16string_view units);
} // namespace platform
