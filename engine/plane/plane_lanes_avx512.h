// The 16-lane type of the plane kernels (AVX-512F; the file that includes it is built with
// -mavx512f and contraction off, so no fused multiply-add reaches the code). Masks are the
// processor's mask registers. See plane_lanes.h for the contract.
#pragma once

#include "plane/plane_lanes.h"

#include <immintrin.h>

namespace PlaneTwo
{
namespace
{

struct F16
{
    __m512 v;
};
struct I16
{
    __m512i v;
};
struct M16
{
    __mmask16 v;
};

template <> struct Lanes<F16>
{
    using I = I16;
    using M = M16;
    static constexpr int kWidth = 16;

    static F16 Load(const float *p) { return {_mm512_loadu_ps(p)}; }
    static void Store(float *p, F16 x) { _mm512_storeu_ps(p, x.v); }
    static F16 Splat(float x) { return {_mm512_set1_ps(x)}; }
    static I16 LoadBytes(const std::uint8_t *p)
    {
        // Reads all sixteen bytes at p, aligned or not, and zero-extends them, so a byte of 200
        // becomes 200 and not -56.
        return {_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)))};
    }
    // Lanes holding 0 or 1 narrowed back to sixteen bytes (the truncating narrowing keeps them).
    static void StoreBytes(std::uint8_t *p, I16 x)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm512_cvtepi32_epi8(x.v));
    }
};

inline F16 operator+(F16 a, F16 b)
{
    return {_mm512_add_ps(a.v, b.v)};
}
inline F16 operator-(F16 a, F16 b)
{
    return {_mm512_sub_ps(a.v, b.v)};
}
inline F16 operator*(F16 a, F16 b)
{
    return {_mm512_mul_ps(a.v, b.v)};
}
inline F16 operator/(F16 a, F16 b)
{
    return {_mm512_div_ps(a.v, b.v)};
}
inline F16 operator-(F16 a)
{
    // Flips the sign bit alone, so 0 becomes -0, which 0 - a would not give. It goes through the
    // integer xor because the float form needs AVX-512DQ, beyond AVX-512F.
    return {_mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(a.v),
                                                 _mm512_set1_epi32(static_cast<std::int32_t>(0x80000000u))))};
}
// The comparisons are ordered: a lane with a NaN gives false in each of them, so Not(a > b) is not
// the same as a <= b.
inline M16 operator>(F16 a, F16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ)};
}
inline M16 operator<(F16 a, F16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)};
}
inline M16 operator>=(F16 a, F16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GE_OQ)};
}
inline M16 operator<=(F16 a, F16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LE_OQ)};
}
inline M16 operator==(F16 a, F16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_EQ_OQ)};
}
inline F16 Sqrt(F16 x)
{
    return {_mm512_sqrt_ps(x.v)};
}
inline F16 Max(F16 a, F16 b)
{
    // With a NaN in either operand, or two zeros of opposite sign, the lane takes b, so swapping
    // the arguments can change the result. Min does the same.
    return {_mm512_max_ps(a.v, b.v)};
}
inline F16 Min(F16 a, F16 b)
{
    return {_mm512_min_ps(a.v, b.v)};
}
inline F16 Select(M16 m, F16 a, F16 b)
{
    // The blend takes its last operand where the bit is set, hence b before a.
    return {_mm512_mask_blend_ps(m.v, b.v, a.v)};
}
inline M16 Not(M16 m)
{
    // The ~ works on a promoted int; the cast drops the upper bits so that All can compare with
    // 0xFFFF.
    return {static_cast<__mmask16>(~m.v)};
}
inline M16 And(M16 a, M16 b)
{
    return {static_cast<__mmask16>(a.v & b.v)};
}
inline M16 Or(M16 a, M16 b)
{
    return {static_cast<__mmask16>(a.v | b.v)};
}
inline bool Any(M16 m)
{
    return m.v != 0;
}
inline bool All(M16 m)
{
    return m.v == 0xFFFF;
}

inline I16 Bits(F16 x)
{
    return {_mm512_castps_si512(x.v)};
}
inline F16 FloatOfBits(I16 i)
{
    return {_mm512_castsi512_ps(i.v)};
}
inline I16 SubI(I16 a, I16 b)
{
    return {_mm512_sub_epi32(a.v, b.v)};
}
inline I16 ShiftRight1(I16 a)
{
    // The sign bit is shifted in, so the halving rounds down: -3 gives -2.
    return {_mm512_srai_epi32(a.v, 1)};
}
inline F16 ToFloat(I16 i)
{
    return {_mm512_cvtepi32_ps(i.v)};
}
inline I16 TruncToInt(F16 x)
{
    return {_mm512_cvttps_epi32(x.v)};
}
inline I16 AndI(I16 a, I16 b)
{
    return {_mm512_and_si512(a.v, b.v)};
}
inline I16 OrI(I16 a, I16 b)
{
    return {_mm512_or_si512(a.v, b.v)};
}
inline M16 MaskOf(I16 flags)
{
    // Any nonzero lane sets its bit, not only a lane holding 1.
    return {_mm512_test_epi32_mask(flags.v, flags.v)};
}
inline I16 FlagsOf(M16 m)
{
    // Set lanes become 1 and the others 0, the form StoreBytes narrows.
    return {_mm512_maskz_mov_epi32(m.v, _mm512_set1_epi32(1))};
}

} // namespace
} // namespace PlaneTwo
