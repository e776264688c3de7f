// The flat interface of the channel-network terrain analysis.
#include "SkEngine.h"

#include "channel_net_sim.h"
#include "handles.h"
#include "terrain.h"

using ChannelNet::CChannelNetSim;
using ChannelNet::CTerrain;

namespace
{
CTerrain *Terrain(SkChannelNetTerrainHandle h)
{
    return FromHandle<CTerrain>(h);
}
} // namespace

SK_API SkChannelNetTerrainHandle SkChannelNetTerrain_Create(void)
{
    // The object is allocated here and freed by SkChannelNetTerrain_Destroy, so each handle needs
    // one such call.
    return ToHandle<SkChannelNetTerrainHandle>(new CTerrain());
}

SK_API void SkChannelNetTerrain_Destroy(SkChannelNetTerrainHandle terrain)
{
    // Simulators made from this terrain took the records over by a move, so they do not read them
    // from here.
    delete Terrain(terrain);
}

SK_API void SkChannelNetTerrain_SetResol(SkChannelNetTerrainHandle terrain, double size)
{
    // This may come before or after the anisotropy call, as either one works out dy from the
    // values then in force.
    Terrain(terrain)->SetResol(size);
}

SK_API bool SkChannelNetTerrain_EnableAnisotropicCell(SkChannelNetTerrainHandle terrain, int flag,
                                                      double ratio)
{
    // After false the earlier flag and ratio stay in force.
    return Terrain(terrain)->EnableAnisotropicCell(flag, ratio);
}

SK_API void SkChannelNetTerrain_SetAnimationMode(SkChannelNetTerrainHandle terrain, int mode)
{
    // With mode 2, watershed growth draws a point for each cell it drains.
    Terrain(terrain)->m_animationMode = mode;
}

SK_API void SkChannelNetTerrain_SetMaxCatchmentCellNum(SkChannelNetTerrainHandle terrain, int count)
{
    // Units take a copy when they are set up, so set this before Configurate.
    Terrain(terrain)->m_maxCatchmentCellNum = count;
}

SK_API void SkChannelNetTerrain_SetMinSlopeGrad(SkChannelNetTerrainHandle terrain, float gradient)
{
    Terrain(terrain)->m_minSlopeGrad = gradient;
}

SK_API void SkChannelNetTerrain_SetTruncateByDrainGlev(SkChannelNetTerrainHandle terrain, int flag)
{
    // A nonzero flag makes the lowest ground level among the drain cells the truncation level.
    Terrain(terrain)->m_truncateByDrainGlev = static_cast<uint8_t>(flag);
}

SK_API void SkChannelNetTerrain_SetWatershedGlevError(SkChannelNetTerrainHandle terrain, float error)
{
    Terrain(terrain)->m_watershedGlevError = error;
}

SK_API void SkChannelNetTerrain_SetDefaultEbot(SkChannelNetTerrainHandle terrain, float value)
{
    // Used for units loaded with neither an ebot callback nor the combined ground data callback.
    Terrain(terrain)->m_defaultEbot = value;
}

SK_API void SkChannelNetTerrain_SetDefaultEffPrecipRate(SkChannelNetTerrainHandle terrain, float rate)
{
    Terrain(terrain)->m_defaultEffPrecipRate = rate;
}

SK_API void SkChannelNetTerrain_SetCallbackUserData(SkChannelNetTerrainHandle terrain, void *user)
{
    // The pointer is handed unchanged to each callback, so it must stay valid while Configurate
    // runs.
    Terrain(terrain)->m_user = user;
}

SK_API void SkChannelNetTerrain_SetCallbackGetValid(SkChannelNetTerrainHandle terrain,
                                                    SkChannelNetTerrainByteCallback callback)
{
    Terrain(terrain)->m_getValid = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetPrecipId(SkChannelNetTerrainHandle terrain,
                                                       SkChannelNetTerrainIntCallback callback)
{
    Terrain(terrain)->m_getPrecipId = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetGlev(SkChannelNetTerrainHandle terrain,
                                                   SkChannelNetTerrainFloatCallback callback)
{
    Terrain(terrain)->m_getGlev = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetEbot(SkChannelNetTerrainHandle terrain,
                                                   SkChannelNetTerrainFloatCallback callback)
{
    Terrain(terrain)->m_getEbot = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetIsSoil(SkChannelNetTerrainHandle terrain,
                                                     SkChannelNetTerrainByteCallback callback)
{
    // Without this callback and the combined one, cells take m_defaultIsSoil, which starts as 1.
    Terrain(terrain)->m_getIsSoil = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetEffPrecipRate(SkChannelNetTerrainHandle terrain,
                                                            SkChannelNetTerrainFloatCallback callback)
{
    Terrain(terrain)->m_getEffPrecipRate = callback;
}

SK_API void SkChannelNetTerrain_SetCallbackGetGroundData(SkChannelNetTerrainHandle terrain,
                                                         SkChannelNetTerrainGroundDataCallback callback)
{
    // Once set, this one replaces the six single callbacks and the defaults.
    Terrain(terrain)->m_getGroundData = callback;
}

SK_API int32_t SkChannelNetSim_SetDrain(SkChannelNetTerrainHandle terrain, double x, double y, int flag)
{
    // Takes a terrain handle in spite of its prefix. Drains are read at the start of Configurate,
    // so set them first.
    return Terrain(terrain)->SetDrain(x, y, flag);
}

SK_API bool SkChannelNetTerrain_Configurate(SkChannelNetTerrainHandle terrain, const uint8_t *cancel)
{
    // The byte must be nonzero before the call, since 0 already means stop.
    return Terrain(terrain)->Configurate(cancel);
}

SK_API SkChannelNetSimHandle SkChannelNetTerrain_CreateSim(SkChannelNetTerrainHandle terrain)
{
    // The records move to the simulator, so a second call without new drains gives one with empty
    // lists.
    return ToHandle<SkChannelNetSimHandle>(Terrain(terrain)->CreateSim());
}

SK_API int32_t SkChannelNetTerrain_GetIm(SkChannelNetTerrainHandle)
{
    // The side of a whole block with its halo, not of the 28-cell interior; callbacks fill 32 x 32
    // values.
    return 32;
}

SK_API int32_t SkChannelNetTerrain_GetJm(SkChannelNetTerrainHandle)
{
    return 32;
}
