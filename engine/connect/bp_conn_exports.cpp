// The flat interface of the basin-plane connector.
#include "SkEngine.h"

#include "basin/bldg_zero_sim.h"
#include "bp_conn.h"
#include "conn_create.h"
#include "handles.h"
#include "plane/plane_gauge.h"
#include "plane/plane_sim.h"

namespace
{
// Each function below uses the result without a null test, so the caller must pass the handle of a
// connector that still exists.
CBPConn *Conn(SkBPConnHandle conn)
{
    return FromHandle<CBPConn>(conn);
}
} // namespace

SK_API SkBPConnHandle SkBPConn_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkBPConnHandle>(CreateConn<CBPConn>(*FromHandle<CSimCtrl>(ctrl)));
}

SK_API bool SkBPConn_SetSims(SkBPConnHandle conn, SkBldgZeroSimHandle basin, SkPlaneHandle plane)
{
    // The basin goes in first and the plane second; this order is part of the call, since both
    // travel on as simulators of the same connector.
    return ConnSetSims(*Conn(conn), FromHandle<BldgZero::CBldgZeroSim>(basin),
                       FromHandle<PlaneTwo::CPlaneTwoSim>(plane));
}

SK_API SkBldgZeroDrainagePumpHandle SkBPConn_CreateDrainagePump(SkBPConnHandle conn, int gauge, int i, int j)
{
    // The connector builds the pump itself from the gauge number and the cell, and the caller
    // receives just a handle to it.
    return ToHandle<SkBldgZeroDrainagePumpHandle>(Conn(conn)->CreateDrainagePump(gauge, i, j));
}

SK_API bool SkBPConn_AddPlaneCell(SkBPConnHandle conn, int i, int j)
{
    Conn(conn)->AddPlaneCell(i, j);
    // A constant: the caller learns from it that the call was made, not what became of the cell.
    return true;
}

SK_API bool SkBPConn_Configurate(SkBPConnHandle conn)
{
    return ConnConfigurateAccepted(*Conn(conn));
}

SK_API SkPlaneTwoWaterLevelGaugeHandle SkBPConn_GetPlaneTwoWaterLevelGauge(SkBPConnHandle conn)
{
    return ToHandle<SkPlaneTwoWaterLevelGaugeHandle>(Conn(conn)->GetPlaneGauge());
}

SK_API SkBldgZeroWaterLevelGaugeHandle SkBPConn_GetBldgZeroWaterLevelGauge(SkBPConnHandle conn)
{
    return ToHandle<SkBldgZeroWaterLevelGaugeHandle>(Conn(conn)->GetBasinGauge());
}
