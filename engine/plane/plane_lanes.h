// Lane types of the plane kernels. A kernel is written once as a template over its lane type F:
// float for the scalar form, F4 (SSE2, plane_lanes_sse.h) for the 4-lane form and F8 (AVX2,
// plane_lanes_avx.h) for the 8-lane form. Each type offers only what the kernels use, with the
// same rounding in every width, so that the three forms agree bit for bit:
//
// - arithmetic + - * / and an exact square root;
// - ordered compares (a NaN compares false) giving a mask M; Not, And, Or, Any, All on masks;
// - Select(m, a, b) = m ? a : b; Max(a, b) = a > b ? a : b; Min(a, b) = a < b ? a : b, which is
//   the rule of the vector instructions (std::max and fmaxf differ for signed zeros and NaN);
// - 32-bit integer lanes I: bit casts, subtraction and arithmetic shift modulo 2^32, conversion
//   to float rounded to nearest, and truncating conversion that gives INT_MIN out of range;
// - byte flags (0 or 1) widened to integer lanes, combined bitwise and stored back as bytes.
//
// Everything here lives in an unnamed namespace: the 8-lane file is compiled with -mavx2, and
// an inline function shared by name with the baseline files could let the linker keep its AVX
// copy for all of them.
#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstdint>

namespace PlaneTwo
{
namespace
{

template <class F> struct Lanes;

template <> struct Lanes<float>
{
    using I = std::int32_t;
    using M = bool;
    static constexpr int kWidth = 1;

    static float Load(const float *p) { return *p; }
    static void Store(float *p, float x) { *p = x; }
    static float Splat(float x) { return x; }
    static I LoadBytes(const std::uint8_t *p) { return *p; }
    static void StoreBytes(std::uint8_t *p, I x) { *p = static_cast<std::uint8_t>(x); }
};

inline float Sqrt(float x)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}
inline float Max(float a, float b)
{
    return a > b ? a : b;
}
inline float Min(float a, float b)
{
    return a < b ? a : b;
}
inline float Select(bool m, float a, float b)
{
    return m ? a : b;
}
inline bool Not(bool m)
{
    return !m;
}
inline bool And(bool a, bool b)
{
    return a && b;
}
inline bool Or(bool a, bool b)
{
    return a || b;
}
inline bool Any(bool m)
{
    return m;
}
inline bool All(bool m)
{
    return m;
}

inline std::int32_t Bits(float x)
{
    return std::bit_cast<std::int32_t>(x);
}
inline float FloatOfBits(std::int32_t i)
{
    return std::bit_cast<float>(i);
}
// Integer lane arithmetic wraps modulo 2^32, as the vector instructions do.
inline std::int32_t SubI(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t ShiftRight1(std::int32_t a)
{
    return a >> 1;
}
inline float ToFloat(std::int32_t i)
{
    return static_cast<float>(i);
}
// The truncating conversion of the vector forms: out of range (and NaN) gives INT_MIN. A plain
// cast would be undefined there.
inline std::int32_t TruncToInt(float x)
{
    return _mm_cvtt_ss2si(_mm_set_ss(x));
}
inline std::int32_t AndI(std::int32_t a, std::int32_t b)
{
    return a & b;
}
inline std::int32_t OrI(std::int32_t a, std::int32_t b)
{
    return a | b;
}
inline bool MaskOf(std::int32_t flags)
{
    return flags != 0;
}
inline std::int32_t FlagsOf(bool m)
{
    return m ? 1 : 0;
}

} // namespace
} // namespace PlaneTwo
