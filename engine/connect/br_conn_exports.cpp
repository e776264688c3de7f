// The flat interface of the basin-river connector and its units.
#include "SkEngine.h"

#include "basin/bldg_zero_sim.h"
#include "br_conn.h"
#include "conn_create.h"
#include "handles.h"
#include "river/river_one_sim.h"

namespace
{
CBRConn *Conn(SkBRConnHandle conn)
{
    return FromHandle<CBRConn>(conn);
}

// Makes the structure in a new unit and hands it out.
template <class Structure, class Handle>
Handle CreateUnit(SkBRConnHandle conn, double s, double start, double end, uint8_t flag, int gauge, int *unit)
{
    auto structure = std::make_unique<Structure>();
    // The address is taken before the move, which empties the local pointer. The object itself
    // stays where it is, so the handle remains good for as long as the connector keeps the unit.
    const auto handle = ToHandle<Handle>(structure.get());
    // The index is written through `unit`, which may be null if the caller does not want it.
    Conn(conn)->CreateUnit(std::move(structure), s, start, end, flag, gauge, unit);
    return handle;
}
} // namespace

SK_API SkBRConnHandle SkBRConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkBRConnHandle>(CreateConn<CBRConn>(*FromHandle<CSimCtrl>(ctrl)));
}

SK_API bool SkBRConn_SetSims(SkBRConnHandle conn, SkBldgZeroSimHandle basin, SkRiverHandle river)
{
    // The connector casts by position, basin first and river second. Call this before creating
    // units, because a unit keeps the simulators known at its creation.
    return ConnSetSims(*Conn(conn), FromHandle<BldgZero::CBldgZeroSim>(basin),
                       FromHandle<RiverOne::CRiverOneSim>(river));
}

SK_API SkBldgZeroWeirHandle SkBRConn_CreateWeir(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                uint8_t flag, int gauge, int *unit)
{
    // A handle comes back even if the stretch could not be placed, so it does not show that the
    // weir exchanges water.
    return CreateUnit<BldgZero::CWeir, SkBldgZeroWeirHandle>(conn, s, s_start, s_end, flag, gauge, unit);
}

SK_API SkBldgZeroSluiceHandle SkBRConn_CreateSluice(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                    uint8_t flag, int gauge, int *unit)
{
    // Weirs, sluices and intakes share one list of units: a sluice made after two weirs gets index
    // 2.
    return CreateUnit<BldgZero::CSluice, SkBldgZeroSluiceHandle>(conn, s, s_start, s_end, flag, gauge, unit);
}

SK_API SkBldgZeroIntakeHandle SkBRConn_CreateIntake(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                    uint8_t flag, int gauge, int *unit)
{
    return CreateUnit<BldgZero::CIntake, SkBldgZeroIntakeHandle>(conn, s, s_start, s_end, flag, gauge, unit);
}

SK_API void SkBRConn_DirectConnect(SkBRConnHandle conn, double s, uint8_t flag, int gauge)
{
    // Returns neither handle nor index; the unit it adds is the last in the list, at the unit
    // count minus one.
    Conn(conn)->DirectConnect(s, flag, gauge);
}

SK_API void SkBRConn_SetPriorityThanPRConn(SkBRConnHandle conn, SkPRConnHandle pr)
{
    // Covers the units present at this call; one created later needs its own call.
    Conn(conn)->SetPriorityThan(FromHandle<CPRConn>(pr));
}

SK_API void SkBRConnUnit_SetPriorityThanPRConn(SkBRConnUnitHandle unit, SkPRConnHandle pr)
{
    FromHandle<CBRConnUnit>(unit)->SetPriorityThan(FromHandle<CPRConn>(pr));
}

SK_API void SkBRConn_SetUseMainRiverWaterLevelWithHq(SkBRConnHandle conn, uint8_t flag)
{
    // Just stores the flag; the locators receive it at the next Configurate.
    Conn(conn)->SetUseMainRiverWaterLevelWithHq(flag);
}

SK_API bool SkBRConn_Configurate(SkBRConnHandle conn)
{
    return ConnConfigurateAccepted(*Conn(conn));
}

SK_API SkBRConnUnitHandle SkBRConn_GetUnit(SkBRConnHandle conn, int k)
{
    // GetUnit yields null for an index below 0 or not below the unit count.
    return ToHandle<SkBRConnUnitHandle>(Conn(conn)->GetUnit(k));
}

SK_API int SkBRConn_GetUnitNum(SkBRConnHandle conn)
{
    return Conn(conn)->GetUnitNum();
}

SK_API void SkBRConnUnit_SetRiverIsLower(SkBRConnUnitHandle unit, uint8_t flag)
{
    // Step reads the flag each time, so a change holds from the next PostStep on.
    FromHandle<CBRConnUnit>(unit)->SetRiverIsLower(flag);
}
