// The 16-lane forms of the plane kernels. This file alone is built with -mavx512f (and, like every
// kernel file, without contraction, so a * b + c is never fused); it may only run where the
// processor check has found AVX-512F.
// GCC 12's 512-bit intrinsics start some results from a self-initialised "undefined" vector,
// which its own uninitialised-use warnings then report wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "plane/plane_lanes_avx512.h"

#include "plane/plane_flow_kernels_body.h"

namespace PlaneTwo
{

SKENGINE_DEFINE_PLANE_FLOW_KERNELS(Avx512, F16)

void ApplyFastFunctionAvx512(FastFunction function, const float *in, float *out, int n)
{
    ApplyFast<F16>(function, in, out, n);
}

} // namespace PlaneTwo

#pragma GCC diagnostic pop
