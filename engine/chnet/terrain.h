// The terrain analysis that turns the caller's ground into a channel network: starting at the
// drains it grows their watersheds upstream (filling the depressions that would trap water),
// accumulates the flow, and builds the drain, channel and catchment records downstream first.
//
// The ground is never held as a whole: 32 x 32 blocks are requested through the callbacks only
// where the watersheds reach, and every stage runs unit passes over the sparse unit raster, with
// halo exchanges between the passes. Everything runs on the calling thread.
#pragma once

#include "channel_net_records.h"
#include "pit_flood.h"
#include "terrain_unit.h"

#include <cfloat>
#include <cstdint>
#include <span>

namespace ChannelNet
{

class CChannelNetSim;

// Callbacks that fill one array of a new unit: (user data, x0, y0, 1,024 destinations in the
// unit's position order), (x0, y0) being the lower-left corner of the unit's whole block. Their
// results are ignored.
using TerrainByteCallback = bool (*)(void *user, double x0, double y0, uint8_t *dest);
using TerrainFloatCallback = bool (*)(void *user, double x0, double y0, float *dest);
using TerrainIntCallback = bool (*)(void *user, double x0, double y0, int32_t *dest);
// The same with six destinations: ground level (float), ebot (float), soil flag (byte), effective
// precipitation rate (float), validity (byte), precipitation area id (int32).
using TerrainGroundDataCallback = bool (*)(void *user, double x0, double y0, void **dest);

class CTerrain final : public TerrainPlane
{
public:
    CTerrain();
    ~CTerrain() override;

    void SetUnitParameters(int64_t id, CTerrainUnit *unit) override;
    void LoadUnitData(int64_t id, CTerrainUnit *unit) override;

    // dx := size; dy := size r with anisotropic cells, else size.
    void SetResol(double size);
    // False and no change unless 0.1 <= ratio <= 10.
    bool EnableAnisotropicCell(int flag, double ratio);
    // A drain at plane point (x, y); its id.
    int32_t SetDrain(double x, double y, int flag);

    // Runs the four stages; false when cancelled through the byte behind cancel (0 stops) or
    // when the network could not be built consistently. Null: nothing is checked.
    bool Configurate(const uint8_t *cancel);
    // Floods the pits that the depression search has reached; false when cancelled.
    bool FloodPits();

    // A new simulator that takes over the records; the terrain keeps empty lists.
    CChannelNetSim *CreateSim();

    double Dx() const { return m_grid[0]; }
    double Dy() const { return m_grid[2]; }
    const NetworkLists &Lists() const { return m_lists; }

    void *m_user = nullptr;
    TerrainByteCallback m_getValid = nullptr;
    TerrainIntCallback m_getPrecipId = nullptr;
    TerrainFloatCallback m_getGlev = nullptr;
    TerrainFloatCallback m_getEbot = nullptr;
    TerrainByteCallback m_getIsSoil = nullptr;
    TerrainFloatCallback m_getEffPrecipRate = nullptr;
    TerrainGroundDataCallback m_getGroundData = nullptr;
    // dx, 1/dx, dy, 1/dy and two spare values.
    double m_grid[6] = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    uint8_t m_anisotropic = 0;
    double m_ratio = 1.0;
    float m_yFactor = 1.0f;
    float m_diagonalFactor = 0.70710677f;
    NetworkLists m_lists;
    int32_t m_floodCounter = 0;
    PitFlood m_pitFlood;
    float m_minSlopeGrad = 0.005f;
    uint8_t m_truncateByDrainGlev = 0;
    int32_t m_maxCatchmentCellNum = 400;
    float m_watershedGlevError = 300.0f;
    float m_truncationLevel = -FLT_MAX;
    float m_defaultEbot = 0.7f;
    uint8_t m_defaultIsSoil = 1;
    float m_defaultEffPrecipRate = 1.0f;
    int32_t m_animationMode = 1;

    // Set by a record builder asked for something impossible; ends the analysis with false.
    bool m_buildFailed = false;

private:
    // The caller's thread clears the byte while the analysis runs: an atomic load sees it.
    bool Cancelled() const { return m_cancel != nullptr && __atomic_load_n(m_cancel, __ATOMIC_RELAXED) == 0; }
    bool RunStages();
    bool MarkDrains();
    bool GrowWatersheds();
    bool AccumulateFlow();
    bool BuildNetwork();

    // The bookkeeping that ends every pass: exchange of the given arrays, swap of work lists and
    // marks (unless swap is false), activity, domain growth and a flush. False when cancelled.
    bool EndPass(std::span<const CTerrainUnit::Field> changed, bool swap = true);
    void ExchangeAll(std::span<const CTerrainUnit::Field> changed);
    // Passes until nothing is queued: every active unit takes its halo work, runs work(unit, cell)
    // on each current cell (false stops the analysis) and then then(unit).
    template <class Work, class Then>
    bool RunPasses(std::span<const CTerrainUnit::Field> changed, Work work, Then then);
    // True when some unit queued a cell for the next pass.
    bool AnyQueued() const;
    // Queues an interior cell of a unit for the next pass, once, and activates the unit.
    static void Queue(CTerrainUnit &u, int32_t pos);

    // Records of a drain cell, and of the cell g that drains into c.
    bool SeedDrain(CTerrainUnit &u, int32_t pos);
    bool TraceCell(CTerrainUnit &u, int32_t c, int32_t g);
};

} // namespace ChannelNet
