// The flat interface of the river simulator and its boundary conditions.
#include "SkEngine.h"

#include "draw_log.h"
#include "handles.h"
#include "river_bcond.h"
#include "river_handles.h"
#include "river_one_sim.h"
#include "river_traverse.h"
#include "river_traverse_create.h"
#include "sim_ctrl.h"

#include <new>

using RiverOne::CreateCircleSection;
using RiverOne::CreateDistributedRoughnessSection;
using RiverOne::CreatePolylineSection;
using RiverOne::CRiverOneSim;
using RiverOne::CSemiperU;
using RiverOne::kBCondClosed;
using RiverOne::kBCondEstuary;
using RiverOne::kBCondInletQaTs;
using RiverOne::kBCondInletQTs;
using RiverOne::kBCondSemiperU;
using RiverOne::SectionHandle;
using RiverOne::SetCflMinSteps;

// The controller takes over the river, and the handle is a plain pointer to it, usable only as
// long as the controller keeps the river. Null is returned when the allocation fails, and then
// nothing is registered.
SK_API SkRiverHandle SkRiver_Create(SkCtrlHandle ctrl)
{
    auto river = std::unique_ptr<CRiverOneSim>(new (std::nothrow) CRiverOneSim);
    if (!river)
        return nullptr;
    // Taken before the move, which leaves the smart pointer empty. The index exists only after
    // registration, so it is written back through this pointer.
    CRiverOneSim *raw = river.get();
    const int index = FromHandle<CSimCtrl>(ctrl)->RegisterSim(std::move(river));
    raw->SetIndex(index);
    return ToHandle<SkRiverHandle>(raw);
}

SK_API void SkRiver_SetRiverId(SkRiverHandle river, int id)
{
    River(river)->SetRiverId(id);
}

SK_API void SkRiver_SetDtRange(SkRiverHandle river, float dt_max, float dt_min)
{
    River(river)->SetDtRange(dt_max, dt_min);
}

SK_API void SkRiver_SetDxMax(SkRiverHandle river, float dx_max)
{
    River(river)->SetDxMax(dx_max);
}

SK_API void SkRiver_SetDepthValidMin(SkRiverHandle river, float depth)
{
    River(river)->SetDepthValidMin(depth);
}

SK_API void SkRiver_SetAreaValidMin(SkRiverHandle river, float area)
{
    River(river)->SetAreaValidMin(area);
}

SK_API void SkRiver_EnableBackwardCompatiblemUseHq(SkRiverHandle river, int enable)
{
    River(river)->SetUseHqAtFace(enable != 0);
}

SK_API void SkRiver_AddLg(SkRiverHandle river, double s, double x, double y)
{
    River(river)->Lg().Append(s, x, y);
}

SK_API void SkRiver_AddSideLg(SkRiverHandle river, int first, double s, double x, double y)
{
    River(river)->SideLg(first != 0).Append(s, x, y);
}

// The new section moves into the river's layout and the handle refers to that stored section.
// Sections become cells in SkRiver_FinishLgTr, so they have to be added before it.
SK_API SkRiverTraverseHandle SkRiver_AddTr(SkRiverHandle river, double s, float roughness, const float *xz,
                                           int count, float step)
{
    return SectionHandle(River(river)->AddTr(CreatePolylineSection(s, roughness, xz, count, step)));
}

SK_API SkRiverTraverseHandle SkRiver_AddTrDistributedRoughness(SkRiverHandle river, double s, const float *xz,
                                                               const float *roughness, int count,
                                                               int left_levee, int right_levee, float step)
{
    return SectionHandle(River(river)->AddTr(
        CreateDistributedRoughnessSection(s, xz, roughness, count, left_levee, right_levee, step)));
}

SK_API SkRiverTraverseHandle SkRiver_AddTrCircle(SkRiverHandle river, double s, float roughness,
                                                 float invert_level, float diameter)
{
    return SectionHandle(River(river)->AddTr(CreateCircleSection(s, roughness, invert_level, diameter)));
}

// False means fewer than two sections, or cells that are already laid out; both are tested before
// anything is changed.
SK_API bool SkRiver_FinishLgTr(SkRiverHandle river)
{
    return River(river)->FinishLgTr();
}

// Same number as SkRiver_GetCellNum, because each cell has one section. Cells are counted after
// the subdivision, so there can be more of them than sections passed in.
SK_API int SkRiver_GetTrN(SkRiverHandle river)
{
    return River(river)->GetCellNum();
}

SK_API int SkRiver_GetCellNum(SkRiverHandle river)
{
    return River(river)->GetCellNum();
}

SK_API SkRiverTraverseHandle SkRiver_GetTr(SkRiverHandle river, int cell)
{
    return SectionHandle(River(river)->GetTr(cell));
}

SK_API double SkRiver_IToS(SkRiverHandle river, int cell)
{
    return River(river)->IToS(cell);
}

SK_API int SkRiver_SToI(SkRiverHandle river, double s)
{
    return River(river)->SToI(s);
}

// Points into the river's own list of cell centre points, so the caller must not free it. Null
// stands for a river whose cells are not laid out yet.
SK_API const double *SkRiver_GetOg(SkRiverHandle river)
{
    const auto &og = River(river)->GetOg();
    return og.empty() ? nullptr : &og.front().x;
}

SK_API const double *SkRiver_GetOgs(SkRiverHandle river)
{
    const auto &ogs = River(river)->GetOgs();
    return ogs.empty() ? nullptr : ogs.data();
}

SK_API void SkRiver_SetSteadyFlowAlpha(SkRiverHandle river, float alpha)
{
    River(river)->SetSteadyFlowAlpha(alpha);
}

SK_API void SkRiver_SetSteadyFlowBeta(SkRiverHandle river, float beta)
{
    River(river)->SetSteadyFlowBeta(beta);
}

SK_API void SkRiver_SetEnableOverflowSection(SkRiverHandle river, double s_from, double s_to, uint8_t side,
                                             uint8_t enable)
{
    River(river)->AddOverflowSection(s_from, s_to, side, enable);
}

// Only the value 1 has an effect; 0 or another value leaves the setting as it was.
SK_API void SkRiver_SetEnableReverseOverflow(SkRiverHandle river, int enable)
{
    River(river)->SetEnableReverseOverflow(enable);
}

SK_API void SkRiver_Configurate(SkRiverHandle river)
{
    River(river)->Configurate();
}

// The value is stored as given and holds for the whole process, whichever river is passed.
SK_API void SkRiver_SetCflMinStepsToZero(SkRiverHandle, float v)
{
    SetCflMinSteps(v);
}

// The six float readers of a river share one buffer: calling SkRiver_GetQ after SkRiver_GetA
// overwrites the areas behind the first pointer. Copy the values before the next such call. The
// result is null until SkRiver_Configurate has run.
SK_API const float *SkRiver_GetA(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::A);
}

SK_API const float *SkRiver_GetQ(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::Q);
}

SK_API const float *SkRiver_GetWlev(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::Wlev);
}

SK_API const float *SkRiver_GetDep(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::Dep);
}

SK_API const float *SkRiver_GetU(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::U);
}

SK_API const float *SkRiver_GetBedz(SkRiverHandle river)
{
    return River(river)->GatherFloats(CRiverOneSim::Field::Bedz);
}

// The bytes are gathered into a buffer at this call, so writing through the pointer does not reach
// the simulation.
SK_API uint8_t *SkRiver_GetIsOver(SkRiverHandle river)
{
    return const_cast<uint8_t *>(River(river)->GetIsOvers());
}

SK_API uint8_t *SkRiver_GetDepthCode(SkRiverHandle river)
{
    return const_cast<uint8_t *>(River(river)->GetDepthCodes());
}

// ---- Boundary conditions -------------------------------------------------------------------------

SK_API int SkRiver_AddBCondInletQTs(SkRiverHandle river, int cell, const float *pairs, int count)
{
    // Each pair is a time and a value, so two pairs mean four floats. The factor is a long long so
    // that a large count cannot overflow int. On failure no condition is added.
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return -1;
    return River(river)->AddBCond(cell, kBCondInletQTs, pairs, count);
}

// Lateral series are appended even when the cell already has a condition, so several can act on
// one cell, next to one condition of another kind.
SK_API int SkRiver_AddBCondQaTs(SkRiverHandle river, int cell, const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return -1;
    return River(river)->AddBCond(cell, kBCondInletQaTs, pairs, count);
}

SK_API int SkRiver_AddBCondClose(SkRiverHandle river, int cell)
{
    return River(river)->AddBCond(cell, kBCondClosed, nullptr, 0);
}

// Returns the index of the outlet even when the set-up reports it as not usable; the condition
// stays in the list, so callers have to look at valid. Both output pointers may be null.
SK_API int SkRiver_AddBCondSemiperU(SkRiverHandle river, int cell, int mode, float slope, bool *valid,
                                    float *slope_used)
{
    CRiverOneSim *sim = River(river);
    const int index = sim->AddBCond(cell, kBCondSemiperU, nullptr, 0);
    auto *outlet = static_cast<CSemiperU *>(sim->GetBCond(index));
    // Has to follow AddBCond, which resolves the own and upstream cells whose beds can supply the
    // slope.
    const bool ok = outlet->SetUp(mode, slope);
    // Read after the set-up, so it shows the slope in effect, which can differ from the argument.
    if (slope_used)
        *slope_used = outlet->GetSlope();
    if (valid)
        *valid = ok;
    return index;
}

// Takes the place and index of another non-lateral condition on the same cell, such as a closed
// end.
SK_API int SkRiver_AddBCondEstuary(SkRiverHandle river, int cell, const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return -1;
    return River(river)->AddBCond(cell, kBCondEstuary, pairs, count);
}
