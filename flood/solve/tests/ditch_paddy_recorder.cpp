// The wrappers of the ditch's and the paddy fields' engine calls, for the values that no getter
// shows: the line points and sections of the ditch, its plane connector's terminal and lateral
// units, and the paddy drainages' rivers. Each logs its call (a section's values after its
// scalars) and calls the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

using pvx_test::Record;
using pvx_test::WithValues;

extern "C" {
PVX_WRAP_VOID(SkRiver_SetRiverId, (SkRiverHandle r, int id), (r, id), double(id))
PVX_WRAP_VOID(SkRiver_AddLg, (SkRiverHandle r, double s, double x, double y), (r, s, x, y), s, x, y)

SkRiverTraverseHandle __real_SkRiver_AddTr(SkRiverHandle r, double s, float roughness, const float *xz, int count,
                                           float parameter);
SkRiverTraverseHandle __wrap_SkRiver_AddTr(SkRiverHandle r, double s, float roughness, const float *xz, int count,
                                           float parameter)
{
    Record("SkRiver_AddTr", WithValues({s, roughness, double(count), parameter}, xz, count));
    return __real_SkRiver_AddTr(r, s, roughness, xz, count, parameter);
}

PVX_WRAP_RESULT(SkRiverTraverseHandle, SkRiver_AddTrCircle,
                (SkRiverHandle r, double s, float roughness, float invert, float diameter),
                (r, s, roughness, invert, diameter), s, roughness, invert, diameter)
PVX_WRAP_VOID(SkPRConn_SetEnableTerminalUnit, (SkPRConnHandle c, uint8_t front, int i, int j, uint8_t face),
              (c, front, i, j, face), double(front), double(i), double(j), double(face))
PVX_WRAP_VOID(SkPRConn_SetEnableLateralUnits, (SkPRConnHandle c, uint8_t bank, uint8_t enable), (c, bank, enable),
              double(bank), double(enable))
PVX_WRAP_VOID(SkPRConn_SetEnableRiverWidth, (SkPRConnHandle c, int enable), (c, enable), double(enable))
PVX_WRAP_VOID(SkPlaneTwoPaddyDamDrainage_SetRiver, (SkPlaneTwoPaddyDamDrainageHandle d, int32_t id, int32_t cell),
              (d, id, cell), double(id), double(cell))
PVX_WRAP_RESULT(SkPdRConnHandle, SkPdRConn_Create, (SkCtrlHandle c), (c), )
}
