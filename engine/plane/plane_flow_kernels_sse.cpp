// The 4-lane forms of the plane kernels: x86-64 baseline (SSE2) only, so that they run on every
// processor this build targets.
#include "plane/plane_lanes_sse.h"

#include "plane/plane_flow_kernels_body.h"

namespace PlaneTwo
{

SKENGINE_DEFINE_PLANE_FLOW_KERNELS(Sse, F4)

void ApplyFastFunctionSse(FastFunction function, const float *in, float *out, int n)
{
    ApplyFast<F4>(function, in, out, n);
}

} // namespace PlaneTwo
