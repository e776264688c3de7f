// The flat interface of the river-river connector.
#include "SkEngine.h"

#include "basin/drainage_pump.h"
#include "conn_create.h"
#include "handles.h"
#include "river/river_one_sim.h"
#include "rr_conn.h"

using RiverOne::CRiverOneSim;

namespace
{
CRRConn *Conn(SkRRConnHandle conn)
{
    return FromHandle<CRRConn>(conn);
}

// Makes the structure, hands it out, and gives it to the diversion set-up.
template <class Structure, class Handle>
bool ConnectAsDiversion(SkRRConnHandle conn, double s, double start, double end, Handle *out)
{
    auto structure = std::make_unique<Structure>();
    // The handle goes out before the set-up runs, so the caller holds it even when the result is
    // false. With start 30 and end 20 the set-up is refused, yet the connector keeps the structure
    // alive behind the handle.
    if (out)
        *out = ToHandle<Handle>(structure.get());
    // Ownership passes to the connector, but the object itself stays where it is, so the handle
    // given out above remains valid. It ends with the unit that owns it, for instance when a later
    // connect call replaces that unit.
    return Conn(conn)->ConnectAsDiversion(std::move(structure), s, start, end);
}

// Null until a connect call has made a unit. A later one may replace it, so the pointer is fetched
// anew for each read and not kept.
const CRRConnUnit *Unit(SkRRConnHandle conn)
{
    return Conn(conn)->GetUnit();
}
} // namespace

SK_API SkRRConnHandle SkRRConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkRRConnHandle>(CreateConn<CRRConn>(*FromHandle<CSimCtrl>(ctrl)));
}

SK_API bool SkRRConn_SetSims(SkRRConnHandle conn, SkRiverHandle river0, SkRiverHandle river1)
{
    return ConnSetSims(*Conn(conn), FromHandle<CRiverOneSim>(river0), FromHandle<CRiverOneSim>(river1));
}

SK_API bool SkRRConn_Connect(SkRRConnHandle conn, int cell)
{
    return Conn(conn)->Connect(cell);
}

// The unnamed int is ignored, here and in the sluice and intake variants.
SK_API bool SkRRConn_ConnectAsDiversionWithWeir(SkRRConnHandle conn, double s, double s_start, double s_end, int,
                                                SkBldgZeroWeirHandle *weir)
{
    return ConnectAsDiversion<BldgZero::CWeir>(conn, s, s_start, s_end, weir);
}

SK_API bool SkRRConn_ConnectAsDiversionWithSluice(SkRRConnHandle conn, double s, double s_start, double s_end, int,
                                                  SkBldgZeroSluiceHandle *sluice)
{
    return ConnectAsDiversion<BldgZero::CSluice>(conn, s, s_start, s_end, sluice);
}

SK_API bool SkRRConn_ConnectAsDiversionWithIntake(SkRRConnHandle conn, double s, double s_start, double s_end, int,
                                                  SkBldgZeroIntakeHandle *intake)
{
    return ConnectAsDiversion<BldgZero::CIntake>(conn, s, s_start, s_end, intake);
}

SK_API bool SkRRConn_ConnectAsConfluenceWithDrainagePump(SkRRConnHandle conn, int cell,
                                                         SkBldgZeroDrainagePumpHandle *station)
{
    auto pump = std::make_unique<BldgZero::CDrainagePump>();
    // Read before the move below, which leaves pump empty.
    if (station)
        *station = ToHandle<SkBldgZeroDrainagePumpHandle>(pump.get());
    return Conn(conn)->ConnectAsConfluenceWithDrainagePump(cell, std::move(pump));
}

// Call this after the connect call: the flag goes to the current unit, and a unit made later does
// not take it over.
SK_API void SkRRConn_SetUseMainRiverWaterLevelWithHq(SkRRConnHandle conn, int flag)
{
    Conn(conn)->SetUseMainRiverWaterLevelWithHq(flag);
}

SK_API bool SkRRConn_Configurate(SkRRConnHandle conn)
{
    return ConnConfigurateAccepted(*Conn(conn));
}

SK_API float SkRRConn_GetCurrentConnQa(SkRRConnHandle conn)
{
    return Unit(conn) ? Unit(conn)->GetCurrentConnQa() : 0.0f;
}

// For a diversion or pump unit this is the level stored in its upstream side record, zero until
// that is filled, not a fresh reading of the river.
SK_API float SkRRConn_GetRiver0CurrentWaterLevel(SkRRConnHandle conn)
{
    return Unit(conn) ? Unit(conn)->GetRiver0CurrentWaterLevel() : 0.0f;
}

SK_API float SkRRConn_GetRiver0CurrentDepth(SkRRConnHandle conn)
{
    return Unit(conn) ? Unit(conn)->GetRiver0CurrentDepth() : 0.0f;
}

SK_API float SkRRConn_GetRiver1CurrentWaterLevel(SkRRConnHandle conn)
{
    return Unit(conn) ? Unit(conn)->GetRiver1CurrentWaterLevel() : 0.0f;
}

SK_API float SkRRConn_GetRiver1CurrentDepth(SkRRConnHandle conn)
{
    return Unit(conn) ? Unit(conn)->GetRiver1CurrentDepth() : 0.0f;
}
