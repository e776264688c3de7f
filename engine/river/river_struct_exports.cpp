// The flat interface of the river structures, the river state files and river assimilation.
#include "SkEngine.h"

#include "draw_log.h"
#include "engine_stream.h"
#include "handles.h"
#include "river_assim.h"
#include "river_handles.h"
#include "river_one_sim.h"
#include "river_structure.h"
#include "sim_ctrl.h"

#include <new>

using RiverOne::CAssim;
using RiverOne::CBaseHydraulicStructure;
using RiverOne::CMovableWeir;
using RiverOne::CRiverOneSim;
using RiverOne::kBCondIntake;
using RiverOne::kBCondMovableWeir;
using RiverOne::kBCondSluice;
using RiverOne::kBCondWeir;

namespace
{
// The handle is the common base of every river structure.
int AddStructure(SkRiverHandle river, int cell, int type, SkRiverStructureHandle *out)
{
    CRiverOneSim *sim = River(river);
    // A negative index means no condition was added; the handle written out is then null.
    const int index = sim->AddBCond(cell, type, nullptr, 0);
    if (out)
    {
        // The downcast holds because the callers below pass only types 17 to 20, whose classes all
        // derive from this base. The handle is made from the base pointer, since MovableWeir reads
        // it back as that type.
        CBaseHydraulicStructure *structure =
            index >= 0 ? static_cast<CBaseHydraulicStructure *>(sim->GetBCond(index)) : nullptr;
        *out = ToHandle<SkRiverStructureHandle>(structure);
    }
    return index;
}

// Null for a structure of another kind, whose fields the setters must not touch.
CMovableWeir *MovableWeir(SkRiverStructureHandle handle)
{
    // One handle type serves all four kinds, so the type number is checked before the cast: a
    // plain weir answers 17, not 20, and the setters then do nothing.
    auto *structure = FromHandle<CBaseHydraulicStructure>(handle);
    if (!structure || structure->GetType() != kBCondMovableWeir)
        return nullptr;
    return static_cast<CMovableWeir *>(structure);
}

CAssim *Assim(SkRiverAssimHandle assim)
{
    return FromHandle<CAssim>(assim);
}
} // namespace

SK_API int SkRiver_AddBcondWeir(SkRiverHandle river, int cell, SkRiverStructureHandle *structure)
{
    return AddStructure(river, cell, kBCondWeir, structure);
}

SK_API int SkRiver_AddBcondSluice(SkRiverHandle river, int cell, SkRiverStructureHandle *structure)
{
    return AddStructure(river, cell, kBCondSluice, structure);
}

SK_API int SkRiver_AddBcondIntake(SkRiverHandle river, int cell, SkRiverStructureHandle *structure)
{
    return AddStructure(river, cell, kBCondIntake, structure);
}

SK_API int SkRiver_AddBcondMovableWeir(SkRiverHandle river, int cell, SkRiverStructureHandle *structure)
{
    return AddStructure(river, cell, kBCondMovableWeir, structure);
}

// Both values are depths above the bed: with the bed at 12 m, 0.5 and 1.5 give action levels of
// 12.5 and 13.5 m. Configurate puts both levels back to the bed, so values set before it are lost.
SK_API void SkRiverBCondMovableWeir_SetActionWaterDepth(SkRiverStructureHandle weir, float a, float b)
{
    if (CMovableWeir *w = MovableWeir(weir))
        w->SetActionWaterDepth(a, b);
}

// Both speeds are positive numbers in metres per second; the crest control applies the minus sign
// for lowering itself.
SK_API void SkRiverBCondMovableWeir_SetSpeed(SkRiverStructureHandle weir, float rising, float lowering)
{
    if (CMovableWeir *w = MovableWeir(weir))
        w->SetSpeed(rising, lowering);
}

SK_API void SkRiverBCondMovableWeir_SetUsualHeight(SkRiverStructureHandle weir, float height)
{
    if (CMovableWeir *w = MovableWeir(weir))
        w->SetUsualHeight(height);
}

SK_API void SkRiverBCondMovableWeir_SetWidth(SkRiverStructureHandle weir, float width)
{
    if (CMovableWeir *w = MovableWeir(weir))
        w->SetWidth(width);
}

// Gives the crest's level, not its height above the bed. A 0 can also mean a null handle or
// another kind of structure.
SK_API float SkRiverBCondMovableWeir_GetElevation(SkRiverStructureHandle weir)
{
    const CMovableWeir *w = MovableWeir(weir);
    return w ? w->GetCrestLevel() : 0.0f;
}

SK_API void SkRiver_SaveVar(SkRiverHandle river, SkEngineStreamHandle stream)
{
    River(river)->SaveVar(FromHandle<SkEngineStream>(stream));
}

SK_API void SkRiver_LoadVar(SkRiverHandle river, SkEngineStreamHandle stream)
{
    River(river)->LoadVar(FromHandle<SkEngineStream>(stream));
}

SK_API SkRiverAssimHandle SkRiver_CreateAssim(SkAssimCtrlHandle list, SkRiverHandle river)
{
    // The non-throwing new turns a failed allocation into a null handle for the caller.
    auto object = std::unique_ptr<CAssim>(new (std::nothrow) CAssim(River(river)));
    if (!object)
        return nullptr;
    // The pointer is taken before the move empties the owner, and the index is known only after
    // Append. The handle does not own the object.
    CAssim *raw = object.get();
    const int index = FromHandle<CAssimCtrl>(list)->Append(std::move(object));
    raw->SetIndex(index);
    return ToHandle<SkRiverAssimHandle>(raw);
}

SK_API int SkRiverAssim_Register(SkRiverAssimHandle assim, int cell, int kind)
{
    return Assim(assim)->Register(cell, kind);
}

SK_API void SkRiverAssim_RegisterHQTable(SkRiverAssimHandle assim, int point, const float *levels,
                                         const float *discharges, int count)
{
    // Both arrays have to pass before anything is registered, so one column is never stored
    // without the other.
    if (!SkEngine::ArrayGiven(levels, count, __func__) || !SkEngine::ArrayGiven(discharges, count, __func__))
        return;
    Assim(assim)->RegisterHqTable(point, levels, discharges, count);
}

SK_API void SkRiverAssim_UpdateObservation(SkRiverAssimHandle assim, int point, float depth)
{
    Assim(assim)->UpdateObservation(point, depth);
}
