// Numbers and identifiers as the system shows and stores them: thousands separators, distances
// and areas with metric units, reals cut to significant places or rounded through their text,
// GUIDs in their 36-character form, and small digit and bit counts. All reentrant.
#pragma once

#include <cstddef>

#include <orva/string_type.h>
#include <platform/guid.h>

namespace ORVA
{

using platform::GUID;

// Writes the value right-aligned at the end of buffer (terminator at size - 1), with a ',' after
// every third digit from the right, and returns its first character; the characters before it are
// untouched. The size is not checked: 14 characters hold any unsigned value, 15 any int.
char *format_comma(unsigned int value, char *buffer, size_t size);
char *format_comma(int value, char *buffer, size_t size);
wchar_t *format_comma(unsigned int value, wchar_t *buffer, size_t size);
wchar_t *format_comma(int value, wchar_t *buffer, size_t size);

// Metres as "%.2f" with "m" below 1000, else kilometres with "km" (the unit is chosen before
// rounding, so 999.999 gives "1000.00m"); without the unit the number alone.
CStringT<wchar_t> format_distance(double metres, bool with_unit);
// Square metres with "m²" below 1,000,000, else square kilometres with "km²".
CStringT<wchar_t> format_area(double square_metres, bool with_unit);

// The value with places significant places for magnitudes below 1 and places + 1 (at least all
// integer digits) from 1 up, as "%.*f" without trailing zeros or a trailing '.'.
CStringT<wchar_t> FloatString(double value, int places);
CStringT<wchar_t> FloatString(float value, int places);

// Round through the text form and read back: "%.*g" with 6 digits (15 for the double form without
// decimals, which the geometry values use), or "%.*f" with the decimals. The value changes only when
// the text reads back, so infinities and NaN of a float stay.
void canonicalize_number(float &value);
void canonicalize_number(double &value);
void canonicalize_number(float &value, int decimals);
void canonicalize_number(double &value, int decimals);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case without braces. The buffer forms write
// at most size - 1 characters and always a terminator (nothing for size 0).
void FormatGuid(wchar_t *buffer, size_t size, const GUID &guid);
void FormatGuid(char *buffer, size_t size, const GUID &guid);
void FormatGuid(CStringT<wchar_t> &text, const GUID &guid);
void FormatGuid(CStringT<char> &text, const GUID &guid);
// Exactly the 36-character form, hexadecimal digits of either case; braces fail. A failing call
// may leave the GUID partly written.
bool ParseGuid(const wchar_t *text, GUID &guid);

// Decimal digits of the magnitude plus one for a sign position (0 gives 2, -5 gives 2).
int calc_digits10(int value);
// Decimal digits (0 gives 1).
int calc_digits10(unsigned int value);
// Set bits; zero bits above the highest / below the lowest set bit (32 for 0).
int bitcount(unsigned int value);
int count_leading_zeros(unsigned int value);
int count_trailing_zeros(unsigned int value);

} // namespace ORVA
