// Lists read from one line of text: white-space and separated numbers, points, string tokens,
// integer sets into a bit vector, comma lists and plain splitting.
//
// Items follow the white-space rule and the single-number rules of text_scan.h; integers are
// always read in radix 10. Counts are size_t; in the vector forms a maximum of SIZE_MAX means no
// limit, and the vectors are only appended to (split alone clears its vector). Nothing keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <orva/bitvec.h>
#include <orva/string_type.h>
#include <orva/text_scan.h>

namespace ORVA
{

template <class T> struct point_2;

// Value types of the white-space lists (and, with short, of the separated lists).
template <class T>
concept listed_number = scanned_number<T> &&(sizeof(T) >= sizeof(int) || std::is_floating_point_v<T>);
template <class T>
concept separated_number = scanned_number<T> &&(sizeof(T) >= sizeof(short) || std::is_floating_point_v<T>);
template <class T>
concept listed_point = std::is_same_v<T, point_2<float>> || std::is_same_v<T, point_2<double>>;

// Up to max numbers separated by white space (none is needed before a sign: "1-2" is 1 and -2).
// Returns the count, or 0 when a value is out of range, an unsigned item is negative, more than
// max items are present or anything but white space is left. A null text gives 0.
template <listed_number T> size_t parse_numbers(const char *text, T *values, size_t max);
template <listed_number T> size_t parse_numbers(const wchar_t *text, T *values, size_t max);
// The same, appending; items read before a failure stay in the vector.
template <listed_number T> size_t parse_numbers(const char *text, std::vector<T> &values, size_t max);
template <listed_number T> size_t parse_numbers(const wchar_t *text, std::vector<T> &values, size_t max);

// Up to max points, each x, white space, y; an x without a y reads nothing.
template <listed_point P> size_t parse_points(const char *text, P *points, size_t max);
template <listed_point P> size_t parse_points(const wchar_t *text, P *points, size_t max);
template <listed_point P> size_t parse_points(const char *text, std::vector<P> &points, size_t max);
template <listed_point P> size_t parse_points(const wchar_t *text, std::vector<P> &points, size_t max);

// Up to max numbers, each optionally followed by one separator ("1 2", "1,2", "1 , 2", "1,2,").
// Two separators in a row end the reading. With allow_rest the count is returned whatever follows;
// otherwise anything but white space left gives 0. A range error gives 0 at once.
template <separated_number T>
size_t parse_separated_numbers(const char *text, T *values, size_t max, bool allow_rest, char separator);
template <separated_number T>
size_t parse_separated_numbers(const wchar_t *text, T *values, size_t max, bool allow_rest,
                               wchar_t separator);
// The same with the kernel's fast decimal reader (xstrtod).
size_t xparse_separated_numbers(const char *text, double *values, size_t max, bool allow_rest,
                                char separator);
size_t xparse_separated_numbers(const wchar_t *text, double *values, size_t max, bool allow_rest,
                                wchar_t separator);

// Appends every maximal run of non-white characters; returns their number (0 for a null text).
size_t parse_strings(const char *text, std::vector<CStringT<char>> &strings);
size_t parse_strings(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings);
// Cuts at every separator and appends each piece, empty ones and the one after a trailing
// separator included, trimmed by the string type's Trim (the C library's space class). A null,
// empty or all-white text gives 0 and appends nothing.
size_t parse_strings(const char *text, std::vector<CStringT<char>> &strings, int separator);
size_t parse_strings(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings, wchar_t separator);

// A comma list of integers and ranges "a-b" (white space allowed around each), every number in
// minimum..maximum; sets bit v + offset of bits for every listed v (a range whose end is below its
// start sets nothing). Fails on a number out of range or any character but ',' or the end after an
// item; bits set before a failure stay set and no bit is ever cleared. An empty text succeeds.
// The vector must hold bits offset + minimum .. offset + maximum; a bit beyond it throws
// std::out_of_range rather than writing outside the vector.
bool parse_int_list(const char *text, int32_t minimum, int32_t maximum, bitvec &bits, int32_t offset);
bool parse_int_list(const wchar_t *text, int32_t minimum, int32_t maximum, bitvec &bits, int32_t offset);

// Comma-separated pieces with white space trimmed at both ends; empty pieces are dropped. Always true.
bool parse_string_list(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings);

// Clears strings, then appends every piece between separators unchanged, empty ones included; the
// piece after the last separator is always appended, so "" gives one empty string.
void split(const wchar_t *text, wchar_t separator, std::vector<CStringT<wchar_t>> &strings);

} // namespace ORVA
