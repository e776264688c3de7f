// Code pages: the process's ANSI code page setting and conversions between wide text and the
// bytes of a code page, on iconv. Code page 0 means the ANSI setting; 932 is Microsoft's CP932
// (0x5C stays a backslash), 65001 UTF-8, 1200/1201 UTF-16LE/BE, any other number "CP<n>".
// Bytes that do not decode become U+FFFD (one per ill-formed piece); characters the code page
// cannot hold become '?'. A code page iconv does not know makes the conversion fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_UTF8 = 65001;

// The ANSI code page of the process (initially 932). Setting a code page that cannot be
// converted leaves the setting unchanged and returns false. Safe to call from any thread.
bool set_ansi_code_page(uint32_t code_page);
uint32_t get_ansi_code_page();

// True when text can be converted to and from the code page (0: the ANSI setting).
bool is_code_page_known(uint32_t code_page);

// Appends the characters of bytes in the code page; false (nothing appended) when the code
// page is unknown.
bool append_decoded(uint32_t code_page, std::string_view bytes, std::wstring &out);

// Appends the bytes of text in the code page; false (nothing appended) when the code page is
// unknown.
bool append_encoded(uint32_t code_page, std::wstring_view text, std::string &out);

// Lead bytes of the double-byte code pages: 932 0x81-0x9F and 0xE0-0xFC; 936, 949 and 950
// 0x81-0xFE; no byte of any other code page.
bool is_lead_byte(uint32_t code_page, unsigned char byte);
} // namespace platform
