// The flat interface of the plane-river connector, its lateral units and its terminal cells.
#include "SkEngine.h"

#include "connect/levee_one.h"
#include "connect/prconn.h"
#include "handles.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"
#include "sim_ctrl.h"

#include <memory>

namespace
{

// The handle must denote a live connector: the pointer behind it is dereferenced without a null
// test, and the same holds for Unit and Terminal below.
CPRConn &Conn(SkPRConnHandle conn)
{
    return *FromHandle<CPRConn>(conn);
}

CPRConnUnit &Unit(SkPRConnUnitHandle unit)
{
    return *FromHandle<CPRConnUnit>(unit);
}

CPRConnUnitTerminalCell &Terminal(SkPRConnUnitTerminalCellHandle terminal)
{
    return *FromHandle<CPRConnUnitTerminalCell>(terminal);
}

} // namespace

// The controller takes ownership of the connector, and the handle only points at it. The raw
// pointer is fetched first because the move empties conn; the index that AppendConn returns
// becomes the connector's own.
SK_API SkPRConnHandle SkPRConn_Create(SkCtrlHandle ctrl)
{
    auto conn = std::make_unique<CPRConn>();
    CPRConn *raw = conn.get();
    raw->SetIndex(FromHandle<CSimCtrl>(ctrl)->AppendConn(std::move(conn)));
    return ToHandle<SkPRConnHandle>(raw);
}

SK_API bool SkPRConn_SetSims(SkPRConnHandle conn, SkRiverHandle river, SkPlaneHandle plane)
{
    return ConnSetSims(Conn(conn), FromHandle<RiverOne::CRiverOneSim>(river),
                       FromHandle<PlaneTwo::CPlaneTwoSim>(plane));
}

// A new connector starts out one-way, so a caller that wants the plane to act back on the river
// has to pass 0 here.
SK_API void SkPRConn_SetOnewayRToP(SkPRConnHandle conn, int oneway)
{
    Conn(conn).SetOneWay(oneway != 0);
}

SK_API void SkPRConn_SetEnableRiverWidth(SkPRConnHandle conn, int enable)
{
    Conn(conn).SetRiverWidth(enable != 0);
}

SK_API void SkPRConn_SetLinkUpdateInterval(SkPRConnHandle conn, double seconds)
{
    Conn(conn).SetLinkUpdateInterval(seconds);
}

SK_API void SkPRConn_SetRiverConnectionMode(SkPRConnHandle conn, int mode)
{
    Conn(conn).SetRiverConnectionMode(mode);
}

SK_API void SkPRConn_SetSideOverFlowCoefThetaMode(SkPRConnHandle conn, int mode)
{
    Conn(conn).SetSideOverflowThetaMode(mode);
}

// The expression also overwrites the river-width and lateral settings, so call this before
// SkPRConn_SetEnableRiverWidth and SkPRConn_SetEnableLateralUnits if those are to differ from its
// presets.
SK_API void SkPRConn_SetExpressionOfRiverLine(SkPRConnHandle conn, int expression)
{
    Conn(conn).SetExpressionOfRiverLine(expression);
}

SK_API void SkPRConn_SetEnableLateralUnits(SkPRConnHandle conn, uint8_t bank, uint8_t enable)
{
    Conn(conn).SetLateralUnits(bank, enable != 0);
}

// Only the value 1 selects the front end. Unlike the other flags here, any other non-zero value
// means the back end.
SK_API void SkPRConn_SetEnableTerminalUnit(SkPRConnHandle conn, uint8_t front, int i, int j, uint8_t side_flag)
{
    Conn(conn).SetTerminalUnit(front == 1, i, j, side_flag);
}

SK_API bool SkPRConn_Configurate(SkPRConnHandle conn)
{
    return ConnConfigurateAccepted(Conn(conn));
}

SK_API void SkPRConn_SetEnable(SkPRConnHandle conn, int enable)
{
    Conn(conn).SetEnabled(enable != 0);
}

SK_API int SkPRConn_GetUnitNum(SkPRConnHandle conn)
{
    return Conn(conn).GetUnitNum();
}

// The walk uses one cursor stored in the connector, so two interleaved walks over the same
// connector disturb each other. Use SkPRConn_GetState with an index where that matters.
SK_API SkPRConnUnitHandle SkPRConn_GetFirstConnUnit(SkPRConnHandle conn)
{
    return ToHandle<SkPRConnUnitHandle>(Conn(conn).FirstUnit());
}

SK_API SkPRConnUnitHandle SkPRConn_GetNextConnUnit(SkPRConnHandle conn)
{
    return ToHandle<SkPRConnUnitHandle>(Conn(conn).NextUnit());
}

// Valid k run from 0 to the unit count less one; for any other k the result is false and *state is
// left untouched.
SK_API bool SkPRConn_GetState(SkPRConnHandle conn, int k, tagPRConnUnitState *state)
{
    const CPRConn &c = Conn(conn);
    if (k < 0 || k >= c.GetUnitNum())
        return false;
    const CPRConnUnit &unit = *c.GetUnit(static_cast<std::size_t>(k));
    state->riverCell = unit.riverCell;
    state->isRight = unit.isRight != 0 ? 1 : 0;
    state->planeI = unit.planeI;
    state->planeJ = unit.planeJ;
    return true;
}

// Slots fill in the order the cells are made. With only the back end enabled, slot 0 therefore
// holds the back's cell; SkPRConnUnitTerminalCell_GetRiverI tells which end a cell belongs to.
SK_API SkPRConnUnitTerminalCellHandle SkPRConn_GetTerminalUnitAtFront(SkPRConnHandle conn)
{
    return ToHandle<SkPRConnUnitTerminalCellHandle>(Conn(conn).TerminalAtFront());
}

SK_API SkPRConnUnitTerminalCellHandle SkPRConn_GetTerminalUnitAtBack(SkPRConnHandle conn)
{
    return ToHandle<SkPRConnUnitTerminalCellHandle>(Conn(conn).TerminalAtBack());
}

SK_API bool SkPRConn_AddLeveeOneSim(SkPRConnHandle conn, SkLeveeOneSimHandle sim)
{
    return Conn(conn).AddLeveeOneSim(FromHandle<LeveeOne::CLeveeOneSim>(sim));
}

// The simulator must already have been taken in by SkPRConn_AddLeveeOneSim, since an empty slot
// for its bank makes this return false.
SK_API bool SkPRConn_ConfigurateWithLeveeOneSim(SkPRConnHandle conn, SkLeveeOneSimHandle sim)
{
    return Conn(conn).ConfigurateWithLeveeOneSim(*FromHandle<LeveeOne::CLeveeOneSim>(sim));
}

// Writes the unit's flag and nothing else; the connector's lists and indexes are not rebuilt here.
SK_API void SkPRConnUnit_SetEnable(SkPRConnUnitHandle unit, int enable)
{
    Unit(unit).enabled = enable != 0 ? 1 : 0;
}

SK_API float SkPRConnUnit_GetLength(SkPRConnUnitHandle unit)
{
    return Unit(unit).length;
}

SK_API float SkPRConnUnit_GetRiverGlev(SkPRConnUnitHandle unit)
{
    return Unit(unit).riverBedLevel;
}

SK_API float SkPRConnUnit_GetLeveelev(SkPRConnUnitHandle unit)
{
    return Unit(unit).leveeCrest;
}

SK_API float SkPRConnUnit_GetPlaneGlev(SkPRConnUnitHandle unit)
{
    return Unit(unit).planeGroundLevel;
}

SK_API bool SkPRConnUnit_GetIsRight(SkPRConnUnitHandle unit)
{
    return Unit(unit).isRight != 0;
}

SK_API int SkPRConnUnit_GetPlaneI(SkPRConnUnitHandle unit)
{
    return Unit(unit).planeI;
}

SK_API int SkPRConnUnit_GetPlaneJ(SkPRConnUnitHandle unit)
{
    return Unit(unit).planeJ;
}

SK_API int SkPRConnUnit_GetRiverI(SkPRConnUnitHandle unit)
{
    return Unit(unit).riverCell;
}

// The unit sums in double and only the returned copy is narrowed to float. Reading does not reset
// the sum.
SK_API float SkPRConnUnit_GetSumQa(SkPRConnUnitHandle unit)
{
    return static_cast<float>(Unit(unit).sumQa);
}

// Clear after each read, or the next read contains the volume already taken.
SK_API void SkPRConnUnit_ClearSumQa(SkPRConnUnitHandle unit)
{
    Unit(unit).sumQa = 0.0;
}

SK_API float SkPRConnUnitTerminalCell_GetSumQa(SkPRConnUnitTerminalCellHandle terminal)
{
    return Terminal(terminal).sumQa;
}

SK_API void SkPRConnUnitTerminalCell_ClearSumQa(SkPRConnUnitTerminalCellHandle terminal)
{
    Terminal(terminal).sumQa = 0.0f;
}

SK_API int SkPRConnUnitTerminalCell_GetRiverI(SkPRConnUnitTerminalCellHandle terminal)
{
    return Terminal(terminal).riverCell;
}
