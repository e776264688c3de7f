// The 8-lane type of the plane kernels (AVX2; the file that includes it is built with -mavx2 and
// never -mfma). See plane_lanes.h for the contract.
#pragma once

#include "plane/plane_lanes.h"

#include <immintrin.h>

namespace PlaneTwo
{
namespace
{

struct F8
{
    __m256 v;
};
struct I8
{
    __m256i v;
};
// Each lane is all ones or all zeros. Select looks only at the sign bit, but FlagsOf needs the
// lowest bit, so a partly set lane would make them disagree.
struct M8
{
    __m256 v;
};

template <> struct Lanes<F8>
{
    using I = I8;
    using M = M8;
    static constexpr int kWidth = 8;

    static F8 Load(const float *p) { return {_mm256_loadu_ps(p)}; }
    static void Store(float *p, F8 x) { _mm256_storeu_ps(p, x.v); }
    static F8 Splat(float x) { return {_mm256_set1_ps(x)}; }
    static I8 LoadBytes(const std::uint8_t *p)
    {
        // Reads exactly eight bytes and zero-extends each to 32 bits.
        return {_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)))};
    }
    static void StoreBytes(std::uint8_t *p, I8 x)
    {
        // The 256-bit pack works within each 128-bit half and would interleave the lanes, so the
        // halves are split first and packed in order. Packing saturates, which leaves the flags 0
        // and 1 unchanged.
        const __m128i w16 = _mm_packs_epi32(_mm256_castsi256_si128(x.v), _mm256_extracti128_si256(x.v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(w16, w16));
    }
};

inline F8 operator+(F8 a, F8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}
inline F8 operator-(F8 a, F8 b)
{
    return {_mm256_sub_ps(a.v, b.v)};
}
inline F8 operator*(F8 a, F8 b)
{
    // Product and sum must round separately; fusing them would round once and break bit equality
    // with the other widths.
    return {_mm256_mul_ps(a.v, b.v)};
}
inline F8 operator/(F8 a, F8 b)
{
    return {_mm256_div_ps(a.v, b.v)};
}
inline F8 operator-(F8 a)
{
    // Flipping the sign bit turns +0 into -0, as scalar negation does; 0 - x would give +0.
    return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))};
}
inline M8 operator>(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)};
}
inline M8 operator<(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
inline M8 operator>=(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)};
}
inline M8 operator<=(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)};
}
inline M8 operator==(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)};
}
inline F8 Sqrt(F8 x)
{
    return {_mm256_sqrt_ps(x.v)};
}
inline F8 Max(F8 a, F8 b)
{
    // Operand order matters: the second operand is returned when either is NaN or both are zeros,
    // so Max(NaN, 1) is 1 but Max(1, NaN) is NaN.
    return {_mm256_max_ps(a.v, b.v)};
}
inline F8 Min(F8 a, F8 b)
{
    return {_mm256_min_ps(a.v, b.v)};
}
inline F8 Select(M8 m, F8 a, F8 b)
{
    // The blend takes its second operand where the mask is set, hence b before a.
    return {_mm256_blendv_ps(b.v, a.v, m.v)};
}
inline M8 Not(M8 m)
{
    // With a NaN operand, Not(a > b) is true while a <= b is false, so the two are not
    // interchangeable.
    return {_mm256_xor_ps(m.v, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))};
}
inline M8 And(M8 a, M8 b)
{
    return {_mm256_and_ps(a.v, b.v)};
}
inline M8 Or(M8 a, M8 b)
{
    return {_mm256_or_ps(a.v, b.v)};
}
inline bool Any(M8 m)
{
    return _mm256_movemask_ps(m.v) != 0;
}
inline bool All(M8 m)
{
    return _mm256_movemask_ps(m.v) == 0xFF;
}

inline I8 Bits(F8 x)
{
    return {_mm256_castps_si256(x.v)};
}
inline F8 FloatOfBits(I8 i)
{
    return {_mm256_castsi256_ps(i.v)};
}
inline I8 SubI(I8 a, I8 b)
{
    return {_mm256_sub_epi32(a.v, b.v)};
}
inline I8 ShiftRight1(I8 a)
{
    // Copies the sign bit in, rounding towards minus infinity: -3 becomes -2.
    return {_mm256_srai_epi32(a.v, 1)};
}
inline F8 ToFloat(I8 i)
{
    return {_mm256_cvtepi32_ps(i.v)};
}
inline I8 TruncToInt(F8 x)
{
    return {_mm256_cvttps_epi32(x.v)};
}
inline I8 AndI(I8 a, I8 b)
{
    return {_mm256_and_si256(a.v, b.v)};
}
inline I8 OrI(I8 a, I8 b)
{
    return {_mm256_or_si256(a.v, b.v)};
}
inline M8 MaskOf(I8 flags)
{
    // Compares with zero and inverts, so any nonzero flag, not just 1, gives a full mask.
    const __m256i zero = _mm256_cmpeq_epi32(flags.v, _mm256_setzero_si256());
    return {_mm256_castsi256_ps(_mm256_xor_si256(zero, _mm256_set1_epi32(-1)))};
}
inline I8 FlagsOf(M8 m)
{
    return {_mm256_and_si256(_mm256_castps_si256(m.v), _mm256_set1_epi32(1))};
}

} // namespace
} // namespace PlaneTwo
