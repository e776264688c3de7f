// The encoding codes of the text reader and writer: which UTF family a code names, and whether
// a code can be read and written at all.
#pragma once

#include <orva/text_file.h>

#include <platform/codepage.h>

#include <cstdint>

namespace ORVA::detail
{
enum class utf_kind
{
    none,
    utf8,
    utf16le,
    utf16be
};

inline utf_kind utf_family(int32_t encoding) noexcept
{
    switch (encoding)
    {
    case text_encoding::utf8:
    case text_encoding::utf8_no_mark:
        return utf_kind::utf8;
    case text_encoding::utf16le:
    case text_encoding::utf16le_no_mark:
        return utf_kind::utf16le;
    case text_encoding::utf16be:
    case text_encoding::utf16be_no_mark:
        return utf_kind::utf16be;
    default:
        return utf_kind::none;
    }
}

// The UTF codes, and code pages the platform converts (0: the ANSI code page).
inline bool is_known_encoding(int32_t encoding)
{
    return utf_family(encoding) != utf_kind::none ||
           (encoding >= 0 && platform::is_code_page_known(static_cast<uint32_t>(encoding)));
}
} // namespace ORVA::detail
