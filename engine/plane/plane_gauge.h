// The plane water-level gauge: reads the water of one plane cell for a basin connector and hands
// back an exchange discharge into that cell, or an extraction rate over a list of drain cells.
#pragma once

#include "plane/plane_sim.h"
#include "water_level_gauge.h"

#include <cstdint>
#include <vector>

namespace PlaneTwo
{

class CPlaneTwoWaterLevelGauge : public SkEngine::CBaseWaterLevelGauge
{
public:
    CPlaneTwoWaterLevelGauge(CPlaneTwoSim &plane, std::int32_t cellI, std::int32_t cellJ);

    // Ground and water level from the gauge cell (its block is created when missing), no inflow
    // limit, the cell area, the drain cells in block and element order; draws the cell.
    void Configurate() override;
    // Level, depth, speed and wet flag of the cell, and the largest outflow the cell can give
    // over the interval since the previous update (with weirMode 1 also the weir's).
    void Update(double t) override;
    // The exchange discharge into the gauge cell, unless suppressed.
    void ApplyQa() override;

    // The extraction rate q (m3/s, <= 0) on every wet drain cell, 0 on the dry ones; switches the
    // plane's negative sources on.
    void ApplyPlaneCellRate(float q);
    // Appends cell (i, j) to the drain cells. Its block is created when missing and is never
    // dropped from then on, even while it holds no valid cell: the gauge keeps pointing at it.
    void AddDrainCell(std::int32_t cellI, std::int32_t cellJ);
    const std::vector<CellRef> &DrainCells() const { return m_drainCells; }

    CPlaneTwoSim *sim;
    std::int32_t i;
    std::int32_t j;
    float cellArea = 0.0f;     // m2
    std::uint8_t weirMode = 0; // 1: the outflow limit also follows a weir law
    float weirWidth = 0.0f;    // width factor of that weir law
    float drainRate = 0.0f;    // m3/s, the last extraction rate set
    std::uint8_t suppressApplyQa = 0;

private:
    std::vector<CellRef> m_drainCells;
};

// A new gauge on cell (i, j), owned by the plane among its gauges (updated after every step). The
// caller sets its drain cells and weir fields and then calls Configurate.
CPlaneTwoWaterLevelGauge &AddWaterLevelGauge(CPlaneTwoSim &plane, std::int32_t i, std::int32_t j);

} // namespace PlaneTwo
