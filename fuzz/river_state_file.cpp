// River state files of the terrain cache folder as a run loads them: the head compared with the
// river's own, the state's structure compared through the river's state writer, then the state
// loaded and one minute simulated. An input whose first byte is even gets the river's valid head
// put before its other bytes, so the checks behind the head are reached too.
#include "support.h"

#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_cache.h>

#include <SkEngine.h>

#include <memory>
#include <vector>

namespace
{
// The river of the engine's own river-state target (a sloping rectangular channel of eight cells
// 100 m apart, an inflow and an estuary), so its corpus serves here as well.
SkRiverHandle build(SkCtrlHandle ctrl)
{
    const SkRiverHandle river = SkRiver_Create(ctrl);
    SkRiver_SetDtRange(river, 2.0f, 0.01f);
    for (int k = 0; k < 8; ++k)
    {
        const float bed = 10.0f - 0.001f * float(k * 100.0);
        const float xz[8] = {-5.0f, bed + 10.0f, -5.0f, bed, 5.0f, bed, 5.0f, bed + 10.0f};
        SkRiver_AddTr(river, k * 100.0, 0.03f, xz, 8, 0.01f);
    }
    SkRiver_AddLg(river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(river, 800.0, 800.0, 0.0);
    SkRiver_FinishLgTr(river);
    const float inflow[2] = {0.0f, 6.0f};
    SkRiver_AddBCondInletQTs(river, 0, inflow, 1);
    const float sea[2] = {0.0f, 10.5f - 0.001f * 100.0f * 7};
    SkRiver_AddBCondEstuary(river, 7, sea, 1);
    SkRiver_Configurate(river);
    return river;
}

class FuzzRiver : public CPvxBaseSimRiver
{
public:
    FuzzRiver() : CPvxBaseSimRiver(nullptr) {}
    bool WriteCellLog(CQrvsLogWriter &) override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CPvxSimulation context(1, ORVA::latlon(0.6, 2.4));
    // The context destroys the controller and with it the river.
    context.ctrl = SkCtrl_Create();
    auto river = std::make_unique<FuzzRiver>();
    river->engineRiver = build(context.ctrl);
    context.watershedDelineation = true;
    std::vector<uint8_t> bytes;
    if (size > 0 && data[0] % 2 == 0)
    {
        bytes.resize(kPvxRiverStateHeaderSize);
        PvxRiverStateHeader(context, *river, bytes.data());
        bytes.insert(bytes.end(), data + 1, data + size);
    }
    else
        bytes.assign(data, data + size);
    context.rivers.push_back(std::move(river));
    // A river without a condition names its file with id -1.
    context.terrainCacheFolder =
        ORVA::pathname(orva_fuzz::scratch_named("river-1.xzvenv", bytes.data(), bytes.size()).c_str());
    (void)context.LoadRiverStates();
    (void)SkCtrl_AdvanceTime(context.ctrl, 60.0);
    return 0;
}
