// The basin-plane connector (type 0x1d): a storage basin draining a set of plane cells through
// one drainage pump station. The station stands between the basin (its receiving, upstream
// side) and a plane gauge cell (its drained, downstream side); by pumping, or by gravity through
// its sluice or weir, it sets an extraction rate on the wet drain cells of the plane gauge.
//
// The plane records what those rates actually removed from each drain cell; the next pump step
// collects it and hands it to the basin as a pending volume, so the water reaches the basin one
// step after it left the plane and none is made or lost on the way. Everything runs on the
// controller's thread.
#pragma once

#include "base_sim.h"
#include "basin/drainage_pump.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace BldgZero
{
class CBldgZeroSim;
class CBldgZeroWaterLevelGauge;
} // namespace BldgZero

namespace PlaneTwo
{
class CPlaneTwoSim;
class CPlaneTwoWaterLevelGauge;
} // namespace PlaneTwo

class CBPConn : public CBaseConn
{
public:
    // The station with its two sides and what the last collection found on the drain cells.
    struct PumpRecord
    {
        BldgZero::CBldgZeroWaterLevelGauge *basinGauge = nullptr;
        PlaneTwo::CPlaneTwoWaterLevelGauge *planeGauge = nullptr;
        StructureSideRecord basinRecord{};
        StructureSideRecord planeRecord{};
        std::unique_ptr<BldgZero::CDrainagePump> station;
        float collectedVolume = 0.0f; // m3 drained from the cells, 0 or negative
        std::int32_t wetCellCount = 0;
    };

    CBPConn() = default;
    ~CBPConn() override;

    // The pump step once a station exists.
    void PostStep() override;
    // The basin and the plane; anything else counts as missing.
    bool SetSims(CBaseSim *basin, CBaseSim *plane) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeBP; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // A station between basin gauge n and a new plane gauge on cell (i, j); null (and nothing
    // changed) when the basin has no gauge n or no plane is set. A second station takes the
    // first one's place; the first stays allocated, idle, until the connector goes, so that the
    // caller's handle of it never dangles.
    BldgZero::CDrainagePump *CreateDrainagePump(int n, std::int32_t i, std::int32_t j);
    // Cell (i, j) joins the drain cells of the plane gauge, its block kept from then on; nothing
    // without a station.
    void AddPlaneCell(std::int32_t i, std::int32_t j);

    // Null without a station.
    PlaneTwo::CPlaneTwoWaterLevelGauge *GetPlaneGauge() const { return m_planeGauge; }
    BldgZero::CBldgZeroWaterLevelGauge *GetBasinGauge() const { return m_pump ? m_pump->basinGauge : nullptr; }
    const PumpRecord *GetPumpRecord() const { return m_pump.get(); }
    BldgZero::CBldgZeroSim *GetBasin() const { return m_basin; }
    PlaneTwo::CPlaneTwoSim *GetPlane() const { return m_plane; }

private:
    // Sums and zeroes the drain cells' drained volumes and counts the wet ones.
    void Collect();
    // Sets the rate on the drain cells for a station moving water, or 0 with noFlowStatus when no
    // drain cell is wet.
    void Drain(float q, std::uint8_t noFlowStatus);
    // Nothing drains from the cells.
    void StopDraining();

    int m_index = -1;
    double m_lastExchange = 0.0;
    BldgZero::CBldgZeroSim *m_basin = nullptr;
    PlaneTwo::CPlaneTwoSim *m_plane = nullptr;
    PlaneTwo::CPlaneTwoWaterLevelGauge *m_planeGauge = nullptr;
    std::unique_ptr<PumpRecord> m_pump;
    std::vector<std::unique_ptr<PumpRecord>> m_replaced;
    std::uint8_t m_mode = 0; // 2 once a station exists
};
