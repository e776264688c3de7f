/*
 * Reads one plane cell into the gauge's level, depth, speed and outflow limit, and writes
 * discharges back to the plane as cell sources. Configurate has to run before Update, which relies
 * on the ground level and cell area set there. Drain cells belong before Configurate too, since it
 * sorts them and later ones stay at the end of the list.
 */
#include "plane/plane_gauge.h"

#include "draw_log.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace PlaneTwo
{

namespace
{

constexpr int kGaugeColour = 0x800080;
constexpr double kGaugeInset = 0.05; // of a cell, on every side of the drawn rectangle
constexpr float kWeirFactor = -1.55f;

} // namespace

CPlaneTwoWaterLevelGauge::CPlaneTwoWaterLevelGauge(CPlaneTwoSim &plane, std::int32_t cellI,
                                                   std::int32_t cellJ)
    : sim(&plane), i(cellI), j(cellJ)
{
}

void CPlaneTwoWaterLevelGauge::Configurate()
{
    CPlaneTwoSimUnit *unit = sim->FindOrCreateUnit(CalcUnitUid(i, j));
    m_groundLevel = unit->glev[CalcCellElement(i, j)];
    m_waterLevel = m_groundLevel;
    m_inflowLimit = kLargestFloat;
    const double dx = sim->Mesh().GetDx();
    const double dy = sim->Mesh().GetDy();
    cellArea = static_cast<float>(dx * dy);
    std::sort(m_drainCells.begin(), m_drainCells.end(),
              [](const CellRef &a, const CellRef &b)
              { return a.unit->uid != b.unit->uid ? a.unit->uid < b.unit->uid : a.k < b.k; });
    SkEngine::DrawRect((i + kGaugeInset) * dx, (j + kGaugeInset) * dy, (i + 1 - kGaugeInset) * dx,
                       (j + 1 - kGaugeInset) * dy, kGaugeColour);
}

void CPlaneTwoWaterLevelGauge::Update(double t)
{
    if (!AdvanceTo(t))
        return;
    const float depth = sim->GetCellDepth(i, j);
    // A negative depth counts as zero here, so the level never drops below the ground;
    // m_waterDepth keeps the raw value.
    const float held = std::max(depth, 0.0f);
    m_waterDepth = depth;
    m_waterLevel = held + m_groundLevel;
    // The mean of each pair of opposite faces gives the velocity of the cell.
    const float v = sim->GetCellV(i, j + 1) + sim->GetCellV(i, j);
    const float u = sim->GetCellU(i + 1, j) + sim->GetCellU(i, j);
    // u and v are sums of two faces, so 0.25 is the square of the missing halves: sums 3 and 4
    // give 2.5.
    m_speed = std::sqrt((v * v + u * u) * 0.25f);
    m_wet = sim->GetCellStateFlag(i, j);
    // Taking more would empty the cell within the interval.
    m_outflowLimit = -(held * cellArea * m_reciprocalInterval);
    if (weirMode == 1 && m_wet)
    {
        const float w = std::sqrt(held) * kWeirFactor * (depth * weirWidth);
        // Both limits are negative, so max picks the weaker outflow: with depth 1 and width 2 the
        // weir gives -3.1, which replaces a cell limit of -10.
        m_outflowLimit = std::max(m_outflowLimit, w);
    }
}

void CPlaneTwoWaterLevelGauge::ApplyQa()
{
    if (!suppressApplyQa)
        sim->AddCellQa(i, j, m_qa);
}

void CPlaneTwoWaterLevelGauge::ApplyPlaneCellRate(float q)
{
    drainRate = q;
    if (!sim->NegativeSourcesEnabled())
        sim->EnableNegativeSources(true);
    // Each wet cell gets the whole q, not a share: four wet cells at -0.5 are set to -2 in total.
    // A cell listed twice is assigned the same value again, not a doubled one.
    for (const CellRef &cell : m_drainCells)
        cell.unit->drainQ[cell.k] = cell.unit->wet[cell.k] ? q : 0.0f;
}

void CPlaneTwoWaterLevelGauge::AddDrainCell(std::int32_t cellI, std::int32_t cellJ)
{
    CPlaneTwoSimUnit *unit = sim->FindOrCreateUnit(CalcUnitUid(cellI, cellJ));
    // Directly, not through ClearRemovable: an Empty block must stay as well.
    unit->flags = static_cast<std::uint8_t>(unit->flags & ~kRemovable);
    m_drainCells.push_back({unit, CalcCellElement(cellI, cellJ)});
}

CPlaneTwoWaterLevelGauge &AddWaterLevelGauge(CPlaneTwoSim &plane, std::int32_t i, std::int32_t j)
{
    auto gauge = std::make_unique<CPlaneTwoWaterLevelGauge>(plane, i, j);
    // Taken before the move, which leaves the pointer null; the gauge itself stays at its heap
    // address.
    CPlaneTwoWaterLevelGauge &ref = *gauge;
    plane.Gauges().push_back(std::move(gauge));
    return ref;
}

} // namespace PlaneTwo
