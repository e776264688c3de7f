// Reading text: white space, single numbers and points, bounded copies, counted fields, the fast
// decimal readers and natural order.
//
// White space is exactly space and the characters 9 to 13, in both widths; a character of 128 or
// more is never white space. Digits are the ASCII digits. Nothing here allocates except the
// operations that change a kernel string, and nothing keeps state: every function is reentrant.
// The C library's error indicator (errno) is cleared by the conversions and left as they set it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <orva/string_type.h>

namespace ORVA
{

template <class T> struct point_2;

// --- white space -----------------------------------------------------------------------------

// First character that is not white space (the terminator when the text is all white).
const char *skip_white(const char *text);
char *skip_white(char *text);
const wchar_t *skip_white(const wchar_t *text);
wchar_t *skip_white(wchar_t *text);
// The same within [first, last): stops at last even without a terminator.
const char *skip_white(const char *first, const char *last);
char *skip_white(char *first, char *last);
const wchar_t *skip_white(const wchar_t *first, const wchar_t *last);
wchar_t *skip_white(wchar_t *first, wchar_t *last);

// First white-space character, or the terminator / last.
const char *skip_non_white(const char *text);
char *skip_non_white(char *text);
const wchar_t *skip_non_white(const wchar_t *text);
wchar_t *skip_non_white(wchar_t *text);
const char *skip_non_white(const char *first, const char *last);
char *skip_non_white(char *first, char *last);
const wchar_t *skip_non_white(const wchar_t *first, const wchar_t *last);
wchar_t *skip_non_white(wchar_t *first, wchar_t *last);

// Start of the white-space run that ends the text, or the terminator when the text does not end in
// white space. The narrow form steps over the double-byte characters of the process ANSI code page,
// so a trail byte is never taken for white space.
const char *rskip_white(const char *text);
char *rskip_white(char *text);
const wchar_t *rskip_white(const wchar_t *text);
wchar_t *rskip_white(wchar_t *text);

// Cuts the trailing white-space run; returns the text.
char *erase_trailing_spaces(char *text);
wchar_t *erase_trailing_spaces(wchar_t *text);
CStringT<wchar_t> &erase_trailing_spaces(CStringT<wchar_t> &text);

// --- comparison and counting -----------------------------------------------------------------

// Compares count characters with ASCII lower-case letters folded to upper case (nothing else is
// folded); 0 when equal, else the difference at the first unequal position. Does not stop at a
// terminator.
int wmemicmp(const wchar_t *a, const wchar_t *b, size_t count);
// Number of leading ASCII digits.
size_t count_digits(const wchar_t *text);
// Natural order (-1, 0, 1): runs of digits compare by length first, then digit by digit, so
// "file9" < "file10" and "7" < "007"; other characters compare by code, case included.
int compare_as_number(const wchar_t *a, const wchar_t *b);

// --- bounded copies (BSD semantics; sizes and results in characters) --------------------------

// Copies at most size - 1 characters and terminates whenever size >= 1; returns the source length,
// so a result >= size means the copy was cut.
size_t strlcpy(char *destination, const char *source, size_t size);
size_t wcslcpy(wchar_t *destination, const wchar_t *source, size_t size);
// Appends within size; when the destination holds no terminator within size nothing is written and
// the result is size plus the source length.
size_t strlcat(char *destination, const char *source, size_t size);
size_t wcslcat(wchar_t *destination, const wchar_t *source, size_t size);
// Length, reading no more than max characters.
size_t strllen(const char *text, size_t max);
size_t wcsllen(const wchar_t *text, size_t max);

// --- single numbers ----------------------------------------------------------------------------

// The value types parse_number reads: every standard integer type and float/double.
template <class T>
concept scanned_number = (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, wchar_t> &&
                          !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                          !std::is_same_v<T, char32_t>) ||
                         std::is_same_v<T, float> || std::is_same_v<T, double>;

// True only when the text, after optional white space, is one whole number in range followed by
// nothing but white space. Integers use the radix as the C library does (0 detects "0x" and "0");
// reals ignore it and take what strtod takes (hexadecimal forms, infinity and NaN for double; a
// float must stay finite once narrowed). Unsigned types refuse a leading '-' and accept '+'. The
// value is written only on success; a null text fails.
template <scanned_number T> bool parse_number(const char *text, T &value, int radix = 10);
template <scanned_number T> bool parse_number(const wchar_t *text, T &value, int radix = 10);

// x then y separated by white space only, optional white space around; stored only on success.
bool parse_point(const char *text, point_2<float> &point);
bool parse_point(const char *text, point_2<double> &point);
bool parse_point(const wchar_t *text, point_2<float> &point);
bool parse_point(const wchar_t *text, point_2<double> &point);

// --- fast readers --------------------------------------------------------------------------------

// Decimal integer after optional white space and one sign; the 32-bit value wraps on overflow.
// *end receives the position after the last digit, or the text itself when there is no digit.
int32_t xstrtol(const char *text, const char **end = nullptr);
int32_t xstrtol(const wchar_t *text, const wchar_t **end = nullptr);
// The kernel's own decimal reader: no white space before the number, white space allowed after an
// exponent letter; exponents -20..20 scale by exact table values, others by pow() (which alone may
// set ERANGE). *end receives the position after the number, or the text when no digit was read.
// Long mantissas may differ from strtod in the last bits.
double xstrtod(const char *text, const char **end = nullptr);
double xstrtod(const wchar_t *text, const wchar_t **end = nullptr);
// xstrtod with the acceptance rules of parse_number; the text must not be null.
bool xparse_number(const char *text, double &value);
bool xparse_number(const wchar_t *text, double &value);

// --- counted fields: length bounds the reading; a terminator inside it is a non-digit ------------

// White space, one optional sign, white space again, digits; the wrapped 32-bit value.
int natoi(const char *text, unsigned length);
int natoi(const wchar_t *text, unsigned length);
// White space, then digits.
unsigned natoui(const char *text, unsigned length);
unsigned natoui(const wchar_t *text, unsigned length);
// Every one of the length characters must be a digit; value receives the digits read before the
// first non-digit in every case (0 for a length of 0, which gives true).
bool natoui(const char *text, unsigned length, unsigned &value);
bool natoui(const wchar_t *text, unsigned length, unsigned &value);
// One optional leading sign, then only digits; value as for natoui, negated after '-'. A length of
// 0 gives false with 0; a sign alone gives true with 0.
bool natoi(const wchar_t *text, unsigned length, int &value);
// A real from at most the first 4095 characters (never past a terminator); 0.0 when there is none.
double natof(const char *text, unsigned length);
double natof(const wchar_t *text, unsigned length);

// --- digits in a radix -------------------------------------------------------------------------

// 0-9 for "0"-"9", 10-35 for letters of either case, 36 for anything else.
int digit_char(int character);
// Exactly count characters as digits below radix; no sign, no white space, the value wraps.
// *value receives the digits read before the first invalid one in every case.
bool strtoulong(const wchar_t *text, int count, uint32_t *value, int radix);

} // namespace ORVA
