// The wrappers of the channel-network calls of the assembly, for the values and the order that no
// getter shows: the terrain settings, the drains, the network's configuration and parameters, the
// connectors' units and the river states. Each logs its call and calls the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

using pvx_test::Record;

extern "C" {
PVX_WRAP_RESULT(SkChannelNetTerrainHandle, SkChannelNetTerrain_Create, (void), (), )
PVX_WRAP_VOID(SkChannelNetTerrain_SetResol, (SkChannelNetTerrainHandle t, double size), (t, size), size)
PVX_WRAP_RESULT(bool, SkChannelNetTerrain_EnableAnisotropicCell, (SkChannelNetTerrainHandle t, int flag, double ratio),
                (t, flag, ratio), double(flag), ratio)
PVX_WRAP_VOID(SkChannelNetTerrain_SetAnimationMode, (SkChannelNetTerrainHandle t, int mode), (t, mode), double(mode))
PVX_WRAP_VOID(SkChannelNetTerrain_SetMaxCatchmentCellNum, (SkChannelNetTerrainHandle t, int count), (t, count),
              double(count))
PVX_WRAP_VOID(SkChannelNetTerrain_SetWatershedGlevError, (SkChannelNetTerrainHandle t, float error), (t, error), error)
PVX_WRAP_VOID(SkChannelNetTerrain_SetDefaultEbot, (SkChannelNetTerrainHandle t, float value), (t, value), value)
PVX_WRAP_VOID(SkChannelNetTerrain_SetDefaultEffPrecipRate, (SkChannelNetTerrainHandle t, float rate), (t, rate), rate)
PVX_WRAP_VOID(SkChannelNetTerrain_SetTruncateByDrainGlev, (SkChannelNetTerrainHandle t, int flag), (t, flag),
              double(flag))
PVX_WRAP_RESULT(int32_t, SkChannelNetSim_SetDrain, (SkChannelNetTerrainHandle t, double x, double y, int flag),
                (t, x, y, flag), x, y, double(flag))
PVX_WRAP_RESULT(bool, SkChannelNetTerrain_Configurate, (SkChannelNetTerrainHandle t, const uint8_t *cancel),
                (t, cancel), )

PVX_WRAP_VOID(SkChannelNetSim_SetDtRange, (SkChannelNetSimHandle s, float largest, float smallest),
              (s, largest, smallest), largest, smallest)
PVX_WRAP_VOID(SkChannelNetSim_SetEquationMode, (SkChannelNetSimHandle s, int32_t mode), (s, mode), double(mode))
PVX_WRAP_VOID(SkChannelNetSim_SetEntireChannelParametersTachikawa2004,
              (SkChannelNetSimHandle s, float n, float dm, float da, float ka, float beta), (s, n, dm, da, ka, beta), n,
              dm, da, ka, beta)
PVX_WRAP_VOID(SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain,
              (SkChannelNetSimHandle s, int32_t first, int32_t last, float n, float dm, float da, float ka, float beta),
              (s, first, last, n, dm, da, ka, beta), double(first), double(last), n, dm, da, ka, beta)
PVX_WRAP_VOID(SkChannelNetSim_Configurate, (SkChannelNetSimHandle s), (s), )
PVX_WRAP_VOID(SkChannelNetSim_Reconfigurate,
              (SkChannelNetSimHandle s, void *user, SkChannelNetPrecipIdCallback callback), (s, user, callback), )
PVX_WRAP_RESULT(int32_t, SkChannelNetSim_Register, (SkCtrlHandle c, SkChannelNetSimHandle s), (c, s), )
PVX_WRAP_VOID(SkChannelNetSim_Initialize, (SkChannelNetSimHandle s, float q0), (s, q0), q0)
PVX_WRAP_VOID(SkChannelNetSim_SetSumpWater, (SkChannelNetSimHandle s, int32_t first, int32_t last, float q0),
              (s, first, last, q0), double(first), double(last), q0)
PVX_WRAP_VOID(SkChannelNetSim_SetEffPrecipRate, (SkChannelNetSimHandle s, int32_t first, int32_t last, float rate),
              (s, first, last, rate), double(first), double(last), rate)

PVX_WRAP_RESULT(SkDRConnUnitHandle, SkDRConn_Connect, (SkDRConnHandle c, int drain, int cell), (c, drain, cell),
                double(drain), double(cell))
PVX_WRAP_RESULT(int, SkCaRConn_Connect,
                (SkCaRConnHandle c, double x, double y, int cell, float loss, float factor, uint8_t catchment,
                 uint8_t channel),
                (c, x, y, cell, loss, factor, catchment, channel), x, y, double(cell), loss, factor, double(catchment),
                double(channel))
PVX_WRAP_RESULT(SkDPConnHandle, SkDPConn_Create, (SkCtrlHandle c), (c), )
PVX_WRAP_RESULT(SkDPConnUnitHandle, SkDPConn_Connect, (SkDPConnHandle c, int drain, int i, int j), (c, drain, i, j),
                double(drain), double(i), double(j))
PVX_WRAP_VOID(SkRiver_LoadVar, (SkRiverHandle r, SkEngineStreamHandle s), (r, s), )
}
