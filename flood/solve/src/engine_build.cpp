// Building the engine from the project: the controller and the plane before the conditions
// register, then the whole-project steps after they have, in an order where each step finds the
// engine objects and cell marks of the steps before it. Also the storage basins' engine objects
// and static sections.
#include <pvx/area_conditions.h>
#include <pvx/pvx_bytes.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_factory.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace pvx_bytes;

bool CPvxSimulation::CreateEngine()
{
    demLevelMesh = ORVA::dem_cache::get_pitch_info(float(std::min(meshSizeX, meshSizeY)));
    demLevelTerrain = ORVA::dem_cache::get_pitch_info(float(std::min(terrainResolX, terrainResolY)));

    SkCtrl_SetPrintLogCallback(PvxEnginePrintLog);
    ctrl = SkCtrl_Create();
    if (ctrl == nullptr)
        return false;
    const SkDrawHandlerTable handlers = PvxDrawHandlers(*this);
    SkCtrl_SetDrawHandlers(&handlers);
    m_drawHandlersSet = true;

    plane = SkPlane_Create(ctrl);
    if (plane == nullptr)
        return false;
    SkPlane_SetDxy(plane, cellSizeX, cellSizeY);
    SkPlane_SetDtRange(plane, planeDtMax, planeDtMin);
    // An unset depth (-0.001) keeps the engine's smallest wet depth without masking the outputs.
    SkPlane_SetDepthValidMin(plane, std::fabs(planeDepthValidMin), planeDepthValidMin > 0);
    SkPlane_Configurate(plane);
    SkPlane_SetCallbackUserData(plane, this);
    SkPlane_SetCallbackGetGroundData(plane, PvxPlaneGroundData);
    SkPlane_SetEquationMode(plane, equationMode);
    if (stopCalcEqMotTime >= 0)
        SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(plane, double(stopCalcEqMotTime));
    SkPlane_SetCoefDragBuilding(plane, coefDragBuilding);
    SkPlane_SetSpeedMax(plane, speedMax);
    SkPlane_SetEnableIndependentGammaXY(plane, true);
    if (calcBuildingSweptAwayIndex)
        SkPlane_SetEnableBuildingSweptAwayIndex(plane, true);
    if (logBuildingSweptAwayIndex)
        SkPlane_SetLogBuildingSweptAwayIndex(plane, true);
    SkPlane_EnablePrecip(plane, precipitationPresent);
    // Negative depths allowed: no step limit from withdrawals at all.
    const float cfl = allowNegativeWaterDepth ? -FLT_MAX : 100.0f;
    SkPlane_SetCflMinStepsToZero(plane, cfl);
    SkRiver_SetCflMinStepsToZero(nullptr, cfl);
    SkPlane_SetCallbackPaddyDamExists(plane, PvxPaddyDamExists);
    SkPlane_SetCallbackGetPaddyDamData(plane, PvxPaddyDamData);
    return true;
}

bool CPvxSimulation::Assemble()
{
    // 1. The key builder of the terrain cache; the context's part of the key goes first.
    CTerrainFactory factory(*this);
    CPvxAssemblyState state{*this, factory, {}};
    CacheKey(factory);

    const auto assemble = [&]() -> bool {
        // 2. River connections, each river's static records right after its own connections.
        for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
            if (!river->ConnectRivers(state) || logWriter == nullptr || !river->WriteStaticLog(*this, *logWriter))
                return false;
        // 3. The flood-area drains join the rivers' drains.
        floodAreaDrains.CreateDrains(state);
        // 4. The levee-breach precedence, once every breach exists.
        SkCtrl_InitLeveeSimCtrl(ctrl, assessingPrecedenceForEachRiver);
        // 5. The registered cells of the river blocks.
        for (auto &[key, block] : riverBlocks.blocks)
        {
            std::fill(std::begin(block->registered), std::end(block->registered), uint8_t(0));
            for (const CPvxRiverCellLink &link : block->registrations)
                block->registered[link.index] = 1;
        }
        // 6. The river states an initial-state run saved.
        LoadRiverStates();
        // 7. The channel network.
        if (!BuildChannelNetwork(factory))
            return false;
        // 8. The shapes the conditions drew while they registered.
        if (logWriter == nullptr || !drawList->WriteStaticShapes(*logWriter))
            return false;
        // 9. Storage basins.
        if (!BuildStorageBasins())
            return false;
        // 10. The paddy-field drainages join their rivers, each with its section 17.
        for (const CPvxPaddyDrainageEntry &entry : paddy.drainages)
        {
            entry.ConnectRiver(*this);
            uint8_t id[4];
            PutI32(id, entry.canal->m_id.value);
            if (!PvxWriteSectionHeader(*logWriter, 17, sizeof id) ||
                !logWriter->WriteExtension(id, sizeof id))
                return false;
        }
        if (!paddy.drainages.empty())
            SkPdRConn_Create(ctrl);
        // 11. The ground and validity of everything that exists now.
        return WriteStaticTiles();
    };
    const bool ok = assemble();
    // 12. The channel-network simulator has taken what it needs of the terrain.
    if (factory.terrain != nullptr)
        SkChannelNetTerrain_Destroy(factory.terrain);
    factory.terrain = nullptr;
    return ok;
}

namespace
{
// Builds every entry's engine basin, dropping the ones that cannot be built.
void BuildEntries(CPvxSimulation &context, std::vector<CPvxStorageEntry> &entries)
{
    std::erase_if(entries, [&](CPvxStorageEntry &entry) {
        return entry.condition == nullptr || !entry.condition->CreateEngineBasin(context, entry);
    });
}

template <class Encode>
bool WriteStorageSection(CQrvsLogWriter &writer, int32_t type, const std::vector<CPvxStorageEntry> &entries,
                         size_t entrySize, Encode encode)
{
    if (entries.empty())
        return true;
    std::vector<uint8_t> body(entries.size() * entrySize);
    for (size_t n = 0; n < entries.size(); ++n)
        encode(body.data() + n * entrySize, *entries[n].condition);
    return PvxWriteSectionHeader(writer, type, uint32_t(body.size())) && writer.WriteExtension(body.data(), body.size());
}
} // namespace

bool CPvxSimulation::BuildStorageBasins()
{
    // A basin needs a river to exchange water with.
    if (rivers.empty())
    {
        detentionBasins.clear();
        riverDams.clear();
    }
    BuildEntries(*this, detentionBasins);
    BuildEntries(*this, riverDams);
    if (detentionBasins.empty() && riverDams.empty())
        return true;
    if (logWriter == nullptr)
        return false;
    return WriteStorageSection(*logWriter, 8, detentionBasins, 20,
                               [](uint8_t *p, const IPvxStorageBasin &basin) {
                                   PutI32(p, basin.StorageId());
                                   PutF64(p + 4, 0.0);
                                   // The range as the basin's single-precision levels give it.
                                   const float range = basin.MaxWaterLevel() - basin.MinWaterLevel();
                                   PutF64(p + 12, double(range));
                               }) &&
           WriteStorageSection(*logWriter, 7, riverDams, 12, [](uint8_t *p, const IPvxStorageBasin &basin) {
               PutI32(p, basin.StorageId());
               PutF64(p + 4, basin.CapacityVolumeAt(basin.MaxWaterLevel()));
           });
}

// --- Paddy callbacks ---------------------------------------------------------------------------------

bool PvxPaddyDamExists(void *context, double x0, double y0, uint8_t flags[8])
{
    static_cast<const CPvxSimulation *>(context)->paddy.DamExists(x0, y0, flags);
    return true;
}

bool PvxPaddyDamData(void *context, double x0, double y0, SkPlanePaddyDamDataTable *table)
{
    if (table != nullptr)
        static_cast<const CPvxSimulation *>(context)->paddy.DamData(x0, y0, *table);
    return true;
}
