// The 4-lane type of the plane kernels, on the x86-64 baseline only (SSE2, no SSE4.1): this form
// is the fallback on processors without AVX2. See plane_lanes.h for the contract.
#pragma once

#include "plane/plane_lanes.h"

#include <emmintrin.h>

#include <cstring>

namespace PlaneTwo
{
namespace
{

struct F4
{
    __m128 v;
};
struct I4
{
    __m128i v;
};
// Each lane is all ones or all zeros. The bitwise Select depends on it: a partly set lane would
// mix the bits of both choices.
struct M4
{
    __m128 v;
};

template <> struct Lanes<F4>
{
    using I = I4;
    using M = M4;
    static constexpr int kWidth = 4;

    static F4 Load(const float *p) { return {_mm_loadu_ps(p)}; }
    static void Store(float *p, F4 x) { _mm_storeu_ps(p, x.v); }
    static F4 Splat(float x) { return {_mm_set1_ps(x)}; }
    // Four bytes widened to 32-bit lanes by the SSE2 unpack instructions.
    static I4 LoadBytes(const std::uint8_t *p)
    {
        std::int32_t word;
        // Copies exactly four bytes, so nothing beyond p[3] is read and p needs no alignment.
        std::memcpy(&word, p, sizeof word);
        const __m128i zero = _mm_setzero_si128();
        const __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
        return {_mm_unpacklo_epi16(b16, zero)};
    }
    // Lanes holding 0 or 1 narrowed back to four bytes.
    static void StoreBytes(std::uint8_t *p, I4 x)
    {
        // Both packs saturate rather than truncate, which leaves 0 and 1 as they are; a lane of
        // 300 would end as 255. The four results sit in the low 32 bits.
        const __m128i w16 = _mm_packs_epi32(x.v, x.v);
        const std::int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(w16, w16));
        std::memcpy(p, &word, sizeof word);
    }
};

inline F4 operator+(F4 a, F4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b)
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b)
{
    return {_mm_div_ps(a.v, b.v)};
}
inline F4 operator-(F4 a)
{
    // -0.0f has just the sign bit set, so the xor changes nothing else, also in zeros and NaNs.
    return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
}
inline M4 operator>(F4 a, F4 b)
{
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline M4 operator<(F4 a, F4 b)
{
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline M4 operator>=(F4 a, F4 b)
{
    return {_mm_cmpge_ps(a.v, b.v)};
}
inline M4 operator<=(F4 a, F4 b)
{
    return {_mm_cmple_ps(a.v, b.v)};
}
inline M4 operator==(F4 a, F4 b)
{
    return {_mm_cmpeq_ps(a.v, b.v)};
}
inline F4 Sqrt(F4 x)
{
    return {_mm_sqrt_ps(x.v)};
}
inline F4 Max(F4 a, F4 b)
{
    return {_mm_max_ps(a.v, b.v)};
}
inline F4 Min(F4 a, F4 b)
{
    return {_mm_min_ps(a.v, b.v)};
}
inline F4 Select(M4 m, F4 a, F4 b)
{
    // SSE2 has no blend: a's bits pass where the mask is ones and b's where it is zeros, andnot
    // inverting the mask itself.
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
inline M4 Not(M4 m)
{
    return {_mm_xor_ps(m.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))};
}
inline M4 And(M4 a, M4 b)
{
    return {_mm_and_ps(a.v, b.v)};
}
inline M4 Or(M4 a, M4 b)
{
    return {_mm_or_ps(a.v, b.v)};
}
inline bool Any(M4 m)
{
    return _mm_movemask_ps(m.v) != 0;
}
inline bool All(M4 m)
{
    // movemask gathers the four sign bits, so lanes 0 and 2 alone give 0x5, which Any accepts and
    // All refuses.
    return _mm_movemask_ps(m.v) == 0xF;
}

inline I4 Bits(F4 x)
{
    return {_mm_castps_si128(x.v)};
}
inline F4 FloatOfBits(I4 i)
{
    return {_mm_castsi128_ps(i.v)};
}
inline I4 SubI(I4 a, I4 b)
{
    return {_mm_sub_epi32(a.v, b.v)};
}
inline I4 ShiftRight1(I4 a)
{
    return {_mm_srai_epi32(a.v, 1)};
}
inline F4 ToFloat(I4 i)
{
    return {_mm_cvtepi32_ps(i.v)};
}
inline I4 TruncToInt(F4 x)
{
    // Rounds towards zero, -2.7 to -2; a NaN or a value outside the int32 range gives 0x80000000.
    return {_mm_cvttps_epi32(x.v)};
}
inline I4 AndI(I4 a, I4 b)
{
    return {_mm_and_si128(a.v, b.v)};
}
inline I4 OrI(I4 a, I4 b)
{
    return {_mm_or_si128(a.v, b.v)};
}
inline M4 MaskOf(I4 flags)
{
    // SSE2 has no not-equal compare for integers, so the lanes equal to zero are found and then
    // inverted.
    const __m128i zero = _mm_cmpeq_epi32(flags.v, _mm_setzero_si128());
    return {_mm_castsi128_ps(_mm_xor_si128(zero, _mm_set1_epi32(-1)))};
}
inline I4 FlagsOf(M4 m)
{
    // A true lane is -1 as an integer; keeping its lowest bit makes it 1.
    return {_mm_and_si128(_mm_castps_si128(m.v), _mm_set1_epi32(1))};
}

} // namespace
} // namespace PlaneTwo
