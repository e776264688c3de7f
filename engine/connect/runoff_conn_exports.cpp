// The flat interface of the drain-river, catchment-river, drain-plane and paddy-river connectors.
#include "SkEngine.h"

#include "ca_conn.h"
#include "chnet/channel_net_sim.h"
#include "conn_create.h"
#include "dp_conn.h"
#include "dr_conn.h"
#include "handles.h"
#include "pdr_conn.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"

using ChannelNet::CChannelNetSim;

namespace
{
// The unit volume read by the caller's output: the double sum narrowed.
template <class Unit> float SumQa(const Unit *unit)
{
    // The sum is kept in double so that small steps still add up when it is large; only the value
    // handed out loses digits. A sum of 16777217 reads as 16777216, because a float carries 24
    // significant bits.
    return static_cast<float>(unit->sumQa);
}
} // namespace

SK_API SkDRConnHandle SkDRConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkDRConnHandle>(CreateConn<CDRConn>(*FromHandle<CSimCtrl>(ctrl)));
}

// The river is the first side and the network the second; the catchment connector below takes them
// in the same order.
SK_API bool SkDRConn_SetSims(SkDRConnHandle conn, SkRiverHandle river, SkChannelNetSimHandle network)
{
    return ConnSetSims(*FromHandle<CDRConn>(conn), FromHandle<RiverOne::CRiverOneSim>(river),
                       FromHandle<CChannelNetSim>(network));
}

SK_API SkDRConnUnitHandle SkDRConn_Connect(SkDRConnHandle conn, int drain_id, int river_cell)
{
    return ToHandle<SkDRConnUnitHandle>(FromHandle<CDRConn>(conn)->Connect(drain_id, river_cell));
}

SK_API bool SkDRConn_Configurate(SkDRConnHandle conn)
{
    return ConnConfigurateAccepted(*FromHandle<CDRConn>(conn));
}

SK_API int SkDRConn_GetUnitNum(SkDRConnHandle conn)
{
    return FromHandle<CDRConn>(conn)->GetUnitNum();
}

SK_API SkDRConnUnitHandle SkDRConn_GetFirstConnUnit(SkDRConnHandle conn)
{
    return ToHandle<SkDRConnUnitHandle>(FromHandle<CDRConn>(conn)->FirstUnit());
}

// The call takes no position, so the walk depends on the place the connector itself keeps. Start
// with the first-unit call, and do not interleave two walks over one connector.
SK_API SkDRConnUnitHandle SkDRConn_GetNextConnUnit(SkDRConnHandle conn)
{
    return ToHandle<SkDRConnUnitHandle>(FromHandle<CDRConn>(conn)->NextUnit());
}

SK_API float SkDRConnUnit_GetSumQa(SkDRConnUnitHandle unit)
{
    return SumQa(FromHandle<CDRConnUnit>(unit));
}

// Resets the double total itself, so the next read counts from here. To get volumes per output
// period, read and then clear: after a read of 12.5 and a clear, a further 4 reads as 4, not 16.5.
SK_API void SkDRConnUnit_ClearSumQa(SkDRConnUnitHandle unit)
{
    FromHandle<CDRConnUnit>(unit)->sumQa = 0.0;
}

SK_API SkCaRConnHandle SkCaRConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkCaRConnHandle>(CreateConn<CCaRConn>(*FromHandle<CSimCtrl>(ctrl)));
}

SK_API bool SkCaRConn_SetSims(SkCaRConnHandle conn, SkRiverHandle river, SkChannelNetSimHandle network)
{
    return ConnSetSims(*FromHandle<CCaRConn>(conn), FromHandle<RiverOne::CRiverOneSim>(river),
                       FromHandle<CChannelNetSim>(network));
}

// Returns an int where the drain connectors return a unit handle; the unit itself is fetched by
// key with SkCaRConn_GetUnit.
SK_API int SkCaRConn_Connect(SkCaRConnHandle conn, double x, double y, int river_cell, float loss_rate,
                             float factor, uint8_t catchment_flag, uint8_t channel_flag)
{
    return FromHandle<CCaRConn>(conn)->Connect(x, y, river_cell, loss_rate, factor, catchment_flag, channel_flag);
}

SK_API bool SkCaRConn_Configurate(SkCaRConnHandle conn)
{
    return ConnConfigurateAccepted(*FromHandle<CCaRConn>(conn));
}

SK_API int SkCaRConn_GetUnitNum(SkCaRConnHandle conn)
{
    return FromHandle<CCaRConn>(conn)->GetUnitNum();
}

// Units are looked up directly by key here, with no first and next walk, so reading one does not
// disturb another loop.
SK_API SkCaRConnUnitHandle SkCaRConn_GetUnit(SkCaRConnHandle conn, int key)
{
    return ToHandle<SkCaRConnUnitHandle>(FromHandle<CCaRConn>(conn)->GetUnit(key));
}

SK_API float SkCaRConnUnit_GetSumQa(SkCaRConnUnitHandle unit)
{
    return SumQa(FromHandle<CCaRConnUnit>(unit));
}

SK_API void SkCaRConnUnit_ClearSumQa(SkCaRConnUnitHandle unit)
{
    FromHandle<CCaRConnUnit>(unit)->sumQa = 0.0;
}

SK_API SkDPConnHandle SkDPConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkDPConnHandle>(CreateConn<CDPConn>(*FromHandle<CSimCtrl>(ctrl)));
}

// The plane takes the first side, where the two connectors above have the river; the network stays
// second.
SK_API bool SkDPConn_SetSims(SkDPConnHandle conn, SkPlaneHandle plane, SkChannelNetSimHandle network)
{
    return ConnSetSims(*FromHandle<CDPConn>(conn), FromHandle<PlaneTwo::CPlaneTwoSim>(plane),
                       FromHandle<CChannelNetSim>(network));
}

// The surface end of the link is a plane cell named by the pair i and j, not by a single cell
// number as on a river.
SK_API SkDPConnUnitHandle SkDPConn_Connect(SkDPConnHandle conn, int drain_id, int i, int j)
{
    return ToHandle<SkDPConnUnitHandle>(FromHandle<CDPConn>(conn)->Connect(drain_id, i, j));
}

SK_API bool SkDPConn_Configurate(SkDPConnHandle conn)
{
    return ConnConfigurateAccepted(*FromHandle<CDPConn>(conn));
}

SK_API int SkDPConn_GetUnitNum(SkDPConnHandle conn)
{
    return FromHandle<CDPConn>(conn)->GetUnitNum();
}

SK_API SkDPConnUnitHandle SkDPConn_GetFirstConnUnit(SkDPConnHandle conn)
{
    return ToHandle<SkDPConnUnitHandle>(FromHandle<CDPConn>(conn)->FirstUnit());
}

SK_API SkDPConnUnitHandle SkDPConn_GetNextConnUnit(SkDPConnHandle conn)
{
    return ToHandle<SkDPConnUnitHandle>(FromHandle<CDPConn>(conn)->NextUnit());
}

SK_API float SkDPConnUnit_GetSumQa(SkDPConnUnitHandle unit)
{
    return SumQa(FromHandle<CDPConnUnit>(unit));
}

// Clears this unit only; the totals of the connector's other units run on.
SK_API void SkDPConnUnit_ClearSumQa(SkDPConnUnitHandle unit)
{
    FromHandle<CDPConnUnit>(unit)->sumQa = 0.0;
}

SK_API SkPdRConnHandle SkPdRConn_Create(SkCtrlHandle ctrl)
{
    CSimCtrl &c = *FromHandle<CSimCtrl>(ctrl);
    // This connector takes the controller in its constructor, so it is built and appended by hand
    // here instead of through CreateConn. The controller must already exist, as it is bound to a
    // reference first.
    auto conn = std::make_unique<CPdRConn>(c);
    // Taken before ownership goes to the controller, since conn cannot be relied on after the
    // move. The handle returned below is this plain pointer and owns nothing; the caller must not
    // delete it.
    CPdRConn *raw = conn.get();
    c.AppendConn(std::move(conn));
    return ToHandle<SkPdRConnHandle>(raw);
}
