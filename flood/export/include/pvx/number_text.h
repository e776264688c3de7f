// Numbers as text for the writers of long files: the digits of printf's "%.*f", "%.*g" and "%d",
// appended to a byte string. Both printf and these round the exact binary value of the number
// (halves to even), so the text is the same; these do it without printf's arbitrary-precision
// division, which a cell list otherwise spends most of its time in.
//
// A double below 2^53 is m x 2^e with a 53-bit integer m and e <= 0, so value x 10^d is the
// integer m x 10^d shifted right by -e: with d up to 19 it fits 128 bits and rounds exactly.
// Other values (larger, not finite, or general notation outside the fixed form) go through
// std::to_chars, exact as well.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace pvx_number
{
// Room for any double in fixed notation with up to 17 decimals: 309 digits, sign and point.
inline constexpr size_t kFixedRoom = 330;
inline constexpr int kMaxExactDecimals = 19; // 10^19 x 2^53 stays below 2^128

namespace detail
{
__extension__ typedef unsigned __int128 u128; // GCC and Clang both have it

inline constexpr int kPowers = 20;

constexpr u128 PowerOf10(int n)
{
    u128 p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

struct PowerTable
{
    u128 values[kPowers];
    constexpr PowerTable() : values{}
    {
        for (int k = 0; k < kPowers; ++k)
            values[k] = PowerOf10(k);
    }
};
inline constexpr PowerTable kPowerTable;

inline u128 Power10(int n)
{
    return kPowerTable.values[n];
}

// The 53-bit integer m and the shift s of |value| = m x 2^-s; value finite and below 2^53, so
// s >= 0 (subnormals have s = 1074 and a shorter m).
inline void Decompose(double value, uint64_t &mantissa, int &shift)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0)
        shift = 1074;
    else
    {
        mantissa |= uint64_t(1) << 52;
        shift = 1075 - biased;
    }
}

// |value| x 10^decimals rounded to an integer, halves to even; value finite and below 2^53.
inline u128 Scaled(double value, int decimals)
{
    uint64_t mantissa = 0;
    int shift = 0;
    Decompose(value, mantissa, shift);
    const u128 product = u128(mantissa) * Power10(decimals);
    if (shift <= 0)
        return product << -shift;
    if (shift >= 128)
        return 0; // below half a unit of the last decimal
    const u128 quotient = product >> shift;
    const u128 rest = product - (quotient << shift);
    const u128 half = u128(1) << (shift - 1);
    return rest > half || (rest == half && (quotient & 1) != 0) ? quotient + 1 : quotient;
}

// floor(log10 |value|) or one below, from the binary exponent; value finite and not 0.
inline int DecimalExponentEstimate(double value)
{
    uint64_t mantissa = 0;
    int shift = 0;
    Decompose(value, mantissa, shift);
    const int binary = 63 - __builtin_clzll(mantissa) - shift; // floor(log2 |value|)
    return int(std::floor(binary * 0.30102999566398120));
}

// The decimal digits of the integer.
inline size_t Digits(u128 value, char (&text)[48])
{
    constexpr uint64_t kChunk = 10000000000000000000ULL; // 10^19
    if (value <= UINT64_MAX)
        return size_t(std::to_chars(text, text + sizeof text, uint64_t(value)).ptr - text);
    // Beyond 64 bits (up to 2^117): the high digits, then the low 19 with their zeros.
    const auto high = uint64_t(value / kChunk);
    const auto low = uint64_t(value % kChunk);
    char *at = std::to_chars(text, text + sizeof text, high).ptr;
    char lowText[20];
    const size_t n = size_t(std::to_chars(lowText, lowText + sizeof lowText, low).ptr - lowText);
    for (size_t k = n; k < 19; ++k)
        *at++ = '0';
    for (size_t k = 0; k < n; ++k)
        *at++ = lowText[k];
    return size_t(at - text);
}

// The digits of scaled with the point before its last decimals digits.
inline void AppendScaled(std::string &out, bool negative, u128 scaled, int decimals)
{
    char digits[48];
    const size_t n = Digits(scaled, digits);
    if (negative)
        out += '-';
    const size_t d = size_t(decimals);
    if (n <= d)
    {
        out += '0';
        out += '.';
        out.append(d - n, '0');
        out.append(digits, n);
        return;
    }
    out.append(digits, n - d);
    if (d > 0)
    {
        out += '.';
        out.append(digits + (n - d), d);
    }
}

inline bool ExactRange(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9007199254740992.0;
}
} // namespace detail

// As "%.*f" with the decimals (0 to 17).
inline void AppendFixed(std::string &out, double value, int decimals)
{
    if (detail::ExactRange(value) && decimals >= 0 && decimals <= kMaxExactDecimals)
    {
        detail::AppendScaled(out, std::signbit(value), detail::Scaled(value, decimals), decimals);
        return;
    }
    char text[kFixedRoom];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    out.append(text, end);
}

// As "%.*g" with the significant digits (1 to 17).
inline void AppendGeneral(std::string &out, double value, int digits)
{
    if (detail::ExactRange(value) && value != 0 && digits >= 1 && digits <= 17)
    {
        // The fixed form holds when the decimal exponent of the rounded value lies in [-4, digits).
        int exponent = detail::DecimalExponentEstimate(value);
        for (int attempt = 0; attempt < 3 && exponent >= -4 && exponent < digits; ++attempt)
        {
            const int decimals = digits - 1 - exponent;
            if (decimals > kMaxExactDecimals)
                break;
            const detail::u128 scaled = detail::Scaled(value, decimals);
            if (scaled >= detail::Power10(digits))
            {
                ++exponent; // rounded up to the next power of ten, or log10 one low
                continue;
            }
            if (scaled < detail::Power10(digits - 1))
            {
                --exponent; // log10 one high
                continue;
            }
            const size_t start = out.size();
            detail::AppendScaled(out, std::signbit(value), scaled, decimals);
            // Trailing zeros go, and the point with them.
            if (decimals > 0)
            {
                size_t end = out.size();
                while (out[end - 1] == '0')
                    --end;
                if (out[end - 1] == '.')
                    --end;
                out.resize(std::max(end, start + 1));
            }
            return;
        }
    }
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    out.append(text, end);
}

// As "%d".
inline void AppendInteger(std::string &out, int64_t value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}
} // namespace pvx_number
