// The per-block numerical kernels of the plane: continuity, face activity, advection fluxes,
// momentum, the time-step check, rain (also with paddy fields) and the building swept-away
// evaluation.
//
// The scheme is explicit on a staggered grid: depths at cell centres, unit-width discharges and
// velocities on the faces. Continuity updates the depths from the face discharges; momentum then
// gives each face a new discharge from the new water surface, with pressure, semi-implicit
// Manning friction (h^(-4/3)), and in the eight-neighbour modes first-order upwind advection,
// face porosity and building drag.
//
// Every kernel takes one block, runs over elements 32..991 in increasing order (rows 1..30, all 32
// columns; the masks decide about the halo columns), reads the current time level and writes
// only the next one. It touches nothing but its own block, so blocks run concurrently. All
// kernels except rain return at once for a block that is not computing or is Empty.
//
// Each kernel exists as a scalar form (plain name), a 4-lane form (suffix Sse, SSE2 only), an
// 8-lane form (suffix Avx, AVX2) and a 16-lane form (suffix Avx512, AVX-512F), which give
// bit-identical results; CalcEqMot0 and CalcEqMot1 exist only as scalar forms. The 8-lane forms
// may only be called where AVX2 runs, the 16-lane ones where AVX-512F runs.
#pragma once

#include "plane/plane_kernel_table.h"

namespace PlaneTwo
{

class CPlaneTwoSimUnit;

#define SKENGINE_PLANE_FLOW_KERNELS(suffix)                                                                  \
    void CalcEqCont##suffix(CPlaneTwoSimUnit &unit);                                                         \
    void CalcEqContQaMinus##suffix(CPlaneTwoSimUnit &unit);                                                  \
    void CalcEqContGamma##suffix(CPlaneTwoSimUnit &unit);                                                    \
    void CalcEqContGammaQaMinus##suffix(CPlaneTwoSimUnit &unit);                                             \
    void CalcFaceActive##suffix(CPlaneTwoSimUnit &unit);                                                     \
    void CalcFaceActiveAdv##suffix(CPlaneTwoSimUnit &unit);                                                  \
    void CalcFaceActiveAdvGamma##suffix(CPlaneTwoSimUnit &unit);                                             \
    void CalcEqMot2##suffix(CPlaneTwoSimUnit &unit);                                                         \
    void CalcEqMot6##suffix(CPlaneTwoSimUnit &unit);                                                         \
    void CalcEqMot14##suffix(CPlaneTwoSimUnit &unit);                                                        \
    int CheckDt##suffix(CPlaneTwoSimUnit &unit);                                                             \
    void AddPrecip##suffix(CPlaneTwoSimUnit &unit);                                                          \
    void AddPrecipPaddy##suffix(CPlaneTwoSimUnit &unit);                                                     \
    void CalcSweptAway##suffix(CPlaneTwoSimUnit &unit);

SKENGINE_PLANE_FLOW_KERNELS()
SKENGINE_PLANE_FLOW_KERNELS(Sse)
SKENGINE_PLANE_FLOW_KERNELS(Avx)
SKENGINE_PLANE_FLOW_KERNELS(Avx512)
#undef SKENGINE_PLANE_FLOW_KERNELS

// Momentum of the four-neighbour scalar modes: 0 with the exact power and square root, 1 with
// building drag and the fast approximations.
void CalcEqMot0(CPlaneTwoSimUnit &unit);
void CalcEqMot1(CPlaneTwoSimUnit &unit);

// The kernel-table function of a flow kernel in a lane width (1, 4, 8 or 16); null for a kernel
// this file does not hold or a width it does not have.
UnitKernelFn FindFlowKernel(PlaneKernel kernel, int lanes);
UnitCheckFn FindCheckKernel(int lanes);

// The fast arithmetic of the kernels, applied in one lane width to n values (n a multiple of the
// width), for tests and benchmarks:
// - Length: sqrt(b) by the bit-pattern inverse square root and one Newton step;
// - Pow43: x^(4/3) by the exponent bits (used on 1/h + 1e-10, giving h^(-4/3));
// - PowM43: (h + 1e-10)^(-4/3) the same way;
// - RcpNewton: 1/x refined once by Newton's step (r + r) - x r r.
enum class FastFunction
{
    Length,
    Pow43,
    PowM43,
    RcpNewton,
};
void ApplyFastFunction(FastFunction function, int lanes, const float *in, float *out, int n);
void ApplyFastFunctionSse(FastFunction function, const float *in, float *out, int n);
void ApplyFastFunctionAvx(FastFunction function, const float *in, float *out, int n);
void ApplyFastFunctionAvx512(FastFunction function, const float *in, float *out, int n);

} // namespace PlaneTwo
