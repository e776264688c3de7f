/*
 * Links one basin gauge to a set of plane cells through a pump station. SetSims must come first,
 * then CreateDrainagePump, AddPlaneCell and Configurate, which hands the station pointers to the
 * two side records. After that, PostStep carries the work: it refreshes those records from the
 * gauges, collects what the cells lost under the previous rate, lets the station calculate, and
 * turns its status into a new cell rate. The PumpRecord holds the state these steps share.
 */
#include "bp_conn.h"

#include "basin/bldg_zero_sim.h"
#include "draw_log.h"
#include "plane/plane_gauge.h"
#include "plane/plane_sim.h"

using BldgZero::CBldgZeroSim;
using BldgZero::CDrainagePump;
using PlaneTwo::CPlaneTwoSim;

namespace
{
// Basin side: every float field and the wet flag; plane side: level, depth, bed level, available
// volume and wet flag.
constexpr std::uint16_t kPumpBasinSideBits = 0x1FF;
constexpr std::uint16_t kPumpPlaneSideBits = 0x187;
constexpr int kDrainCellColour = 0x806080;
constexpr double kDrainCellInset = 0.05; // of a cell, on every side of the drawn rectangle
} // namespace

CBPConn::~CBPConn() = default;

bool CBPConn::SetSims(CBaseSim *basin, CBaseSim *plane)
{
    // A sim of another type casts to null, which the later methods test for; the return value is
    // true either way.
    m_basin = dynamic_cast<CBldgZeroSim *>(basin);
    m_plane = dynamic_cast<CPlaneTwoSim *>(plane);
    return true;
}

int CBPConn::GetSim0Index() const
{
    return m_basin ? m_basin->GetIndex() : -1;
}

int CBPConn::GetSim1Index() const
{
    return m_plane ? m_plane->GetIndex() : -1;
}

CDrainagePump *CBPConn::CreateDrainagePump(int n, std::int32_t i, std::int32_t j)
{
    BldgZero::CBldgZeroWaterLevelGauge *basinGauge = m_basin ? m_basin->GetWaterLevelGauge(n) : nullptr;
    // Tested before any member changes, so a failed call leaves an existing station in place.
    if (!basinGauge || !m_plane)
        return nullptr;
    m_mode = 2;
    PlaneTwo::CPlaneTwoWaterLevelGauge &planeGauge = PlaneTwo::AddWaterLevelGauge(*m_plane, i, j);
    planeGauge.Configurate();
    m_planeGauge = &planeGauge;

    auto pump = std::make_unique<PumpRecord>();
    pump->basinGauge = basinGauge;
    pump->planeGauge = &planeGauge;
    pump->station = std::make_unique<CDrainagePump>();
    pump->station->SetDownstreamGroundLevel(planeGauge.GetGroundLevel());
    pump->station->Configurate();
    // Moving the pointer leaves the old record at its address, so the side pointers its station
    // holds stay good. PostStep works on m_pump alone, so a replaced station is no longer
    // calculated.
    if (m_pump)
        m_replaced.push_back(std::move(m_pump));
    m_pump = std::move(pump);
    return m_pump->station.get();
}

void CBPConn::AddPlaneCell(std::int32_t i, std::int32_t j)
{
    if (!m_planeGauge)
        return;
    m_planeGauge->AddDrainCell(i, j);
    m_planeGauge->suppressApplyQa = 1;
    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    // With a cell size of 10, i = 3 is drawn from 30.5 to 39.5, which leaves a gap between
    // neighbouring cells.
    SkEngine::DrawRect((i + kDrainCellInset) * dx, (j + kDrainCellInset) * dy, (i + 1 - kDrainCellInset) * dx,
                       (j + 1 - kDrainCellInset) * dy, kDrainCellColour);
}

void CBPConn::Configurate()
{
    if (!m_basin || !m_plane || !m_pump)
        return;
    PumpRecord &pump = *m_pump;
    CDrainagePump &station = *pump.station;

    pump.basinRecord = StructureSideRecord{};
    pump.basinRecord.bedLevel = pump.basinGauge->GetGroundLevel();
    // Level equal to bed means no standing water until PostStep writes the first gauge readings.
    pump.basinRecord.waterLevel = pump.basinRecord.bedLevel;
    pump.basinRecord.availableVolume = pump.basinGauge->GetWaterVolume();
    pump.basinRecord.available = kPumpBasinSideBits;
    station.SetUpstreamSide(&pump.basinRecord);

    pump.planeRecord = StructureSideRecord{};
    pump.planeRecord.bedLevel = station.GetDownstreamGroundLevel();
    pump.planeRecord.waterLevel = pump.planeRecord.bedLevel;
    pump.planeRecord.availableVolume = pump.planeGauge->GetWaterVolume();
    pump.planeRecord.available = kPumpPlaneSideBits;
    station.SetDownstreamSide(&pump.planeRecord);

    // The run in CreateDrainagePump came before the side records were attached; this one has both.
    station.Configurate();
}

void CBPConn::Exchange(double t)
{
    m_lastExchange = t;
    if (m_pump)
        m_pump->station->SetTime(t);
}

void CBPConn::Collect()
{
    // Relies on PostStep having checked the pump, basin and plane for null.
    PumpRecord &pump = *m_pump;
    pump.planeGauge->Update(m_plane->GetCurrentTime());
    float sum = 0.0f;
    std::int32_t count = 0;
    for (const PlaneTwo::CellRef &cell : pump.planeGauge->DrainCells())
    {
        sum += cell.unit->drainVolSum[cell.k];
        // Zeroed once read, so the same water is not handed over again at the next step. Cells
        // holding -0.4 and -0.1 give a sum of -0.5, and the basin receives +0.5.
        cell.unit->drainVolSum[cell.k] = 0.0f;
        if (cell.unit->wet[cell.k])
            ++count;
    }
    pump.collectedVolume = sum;
    pump.wetCellCount = count;
    // Whatever the station does next, what left the cells goes to the basin: a station that has
    // just stopped, or drained its cells dry, still owes the basin the last step's water.
    m_basin->AddPendingVolume(-sum);
}

void CBPConn::StopDraining()
{
    m_pump->planeGauge->ClearQa();
    m_pump->planeGauge->ApplyPlaneCellRate(0.0f);
}

void CBPConn::Drain(float q, std::uint8_t noFlowStatus)
{
    PumpRecord &pump = *m_pump;
    pump.planeGauge->ClearQa();
    pump.planeGauge->suppressApplyQa = 1;
    // Also keeps the division below from dividing by zero. The status replaces the one Calculate
    // has just set.
    if (pump.wetCellCount == 0)
    {
        pump.station->SetStatus(noFlowStatus);
        StopDraining();
        return;
    }
    // The discharge is shared equally among the wet cells: -0.6 over 3 cells gives -0.2 each.
    pump.planeGauge->ApplyPlaneCellRate(q / static_cast<float>(pump.wetCellCount));
}

void CBPConn::PostStep()
{
    if (m_mode != 2 || !m_pump || !m_basin || !m_plane)
        return;
    PumpRecord &pump = *m_pump;
    const BldgZero::CBldgZeroWaterLevelGauge &basinGauge = *pump.basinGauge;
    // The station reads these records through the pointers set in Configurate, so they must be
    // current before Calculate runs.
    pump.basinRecord.waterLevel = basinGauge.GetWaterLevel();
    pump.basinRecord.depth = basinGauge.GetWaterDepth();
    pump.basinRecord.wet = basinGauge.IsWet() ? 1 : 0;
    pump.basinRecord.bedLevel = basinGauge.GetGroundLevel();

    // No drain cell was wet at the last collection, so no rate was set and nothing has drained
    // since; once the water no longer moves the cells are not read again.
    if (!(m_plane->IsEqMotStopped() && pump.wetCellCount == 0))
        Collect();

    // Read after Collect, because that is where the plane gauge is updated.
    const PlaneTwo::CPlaneTwoWaterLevelGauge &planeGauge = *pump.planeGauge;
    pump.planeRecord.waterLevel = planeGauge.GetWaterLevel();
    pump.planeRecord.depth = planeGauge.GetWaterDepth();
    pump.planeRecord.wet = planeGauge.IsWet() ? 1 : 0;

    CDrainagePump &station = *pump.station;
    station.Calculate();
    const std::uint8_t status = station.GetStatus();
    // A positive gravity discharge flows from the basin into the plane.
    switch (status)
    {
    case BldgZero::kPumping:
        // Negated because pumping takes water out of the plane, while a positive rate means flow
        // into it.
        Drain(-station.GetCurrentPumpDischarge(), BldgZero::kPumpingNothing);
        break;
    case BldgZero::kSluiceOpen:
        Drain(station.GetUpstreamResult()->discharge, BldgZero::kSluiceOpenNoFlow);
        break;
    case BldgZero::kWeirOverflowing:
        Drain(station.GetUpstreamResult()->discharge, BldgZero::kWeirNoFlow);
        break;
    default:
        // A status of 11 or above that has no case here leaves the cell rate as it was.
        if (status < 11)
            StopDraining();
        break;
    }
}
