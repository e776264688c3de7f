// The 8-lane forms of the plane kernels. This file alone is built with -mavx2 (never -mfma, which
// would let the compiler fuse a * b + c and change the bits); it may only run where the processor
// check has found AVX2.
#include "plane/plane_lanes_avx.h"

#include "plane/plane_flow_kernels_body.h"

namespace PlaneTwo
{

SKENGINE_DEFINE_PLANE_FLOW_KERNELS(Avx, F8)

void ApplyFastFunctionAvx(FastFunction function, const float *in, float *out, int n)
{
    ApplyFast<F8>(function, in, out, n);
}

} // namespace PlaneTwo
