// Encodings and checksums: UTF-8 conversions, the query encoding of web addresses, the locale
// mapping of search text, the web-scheme and trail-byte tests and CRC-32. Malformed input is never
// an error (it becomes U+FFFD) and no function reads past the length it is given. All functions
// are reentrant; they raise the string manager's out-of-memory exception when allocation fails.
#pragma once

#include <orva/string_type.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ORVA
{
// length counts input units (wide characters or bytes); a negative length means up to the
// terminator.
CStringA UnicodeToUTF8(const wchar_t *text, int length);
CStringW UTF8ToUnicode(const char *text, int length);

// Letters, digits and "!()*-._" are kept, a space becomes "+", every other byte "%xx" with
// lower-case hexadecimal digits.
CStringA UrlEncode(const CStringA &text);
// "+" becomes a space and "%" with two hexadecimal digits that byte; any other "%" stays. The
// bytes are then read as UTF-8. The wide form encodes its text as UTF-8 first, so non-ASCII
// characters pass unchanged.
CStringW UrlDecode(const CStringA &text);
CStringW UrlDecode(const CStringW &text);

// Maps text (length characters, negative: up to the terminator) by LCMAP_UPPERCASE,
// LCMAP_KATAKANA and LCMAP_HALFWIDTH; empty for any other flag.
CStringW LCMapStringW(uint32_t flags, const wchar_t *text, int length);

// 7 for a text beginning with "http://", 8 for "https://" (case-sensitive), 0 otherwise and for
// null.
size_t IsHttpScheme(const wchar_t *text);
size_t IsHttpScheme(const char *text);

// Whether the byte at position is the second byte of a double-byte character of the code page
// (0: the ANSI code page), judged by the lead bytes just before it; never at start.
bool IsDBCSTrailPtr(unsigned int code_page, const char *start, const char *position);

// CRC-32 as in zlib and ISO-HDLC: reflected, polynomial 0xEDB88320, initial value 0xFFFFFFFF,
// final complement.
unsigned int calc_crc32(const void *data, size_t size);
// The checksum and count of the bytes from the stream's current position to its end (or a read
// error); the stream is not rewound.
void calc_crc32(std::FILE *stream, unsigned int &crc, size_t &count);
} // namespace ORVA
