/*
 * Moves water between a main river and a second river that joins it or branches off it, once per
 * global step. The connector holds one unit at a time, and each connect call that succeeds in
 * building one replaces the last. Configurate sets up the boundary condition or the two side
 * records that the unit will use. Exchange with a time only hands over the time and the step
 * length; PostStep then does the transfer, so the limits there rest on the length passed last. A
 * plain confluence takes its discharge from the tributary's boundary condition, while the other
 * two kinds take it from a hydraulic structure calculated between the side records.
 */
#include "rr_conn.h"

#include "basin/drainage_pump.h"
#include "river/river_one_sim.h"
#include "river/river_point_locator.h"
#include "ts_record.h"

#include <algorithm>
#include <cmath>

using RiverOne::CConfluence;
using RiverOne::CellRef;
using RiverOne::CRiverOneSim;
using RiverOne::CRiverOneSimUnit;

namespace
{
// Side records: level, bed level, river discharge, available volume and wet flag of the river
// the water leaves; level, bed level and wet flag of the one it enters; level and discharge of the
// drained side of a pump station.
constexpr std::uint16_t kGivingSideBits = 0x1C5;
constexpr std::uint16_t kTakingSideBits = 0x105;
constexpr std::uint16_t kDrainedSideBits = 0x11;
// Serves as the bed level where there is no main river. Depth is level minus bed, so an ordinary
// level gives about 3.4e38, which is huge but still finite.
constexpr float kLowest = -3.4028235e38f;

// The cell's slot, or a null unit unless 0 <= cell < N.
CellRef CellOf(const CRiverOneSim *river, int cell)
{
    // A missing tributary or a river without cells reaches this test as cell -1, so the units are
    // built all the same and test the null unit before they use the slot.
    if (!river || cell < 0 || cell >= river->GetCellNum())
        return CellRef{nullptr, -1};
    return river->Locate(cell);
}

// The unit must not be null. Ask again in each exchange instead of keeping the reference, because
// a river step swaps the states.
const CRiverOneSimUnit::State &Cur(const CellRef &c)
{
    return c.unit->Cur();
}

// Water the cell holds (m3).
float CellVolume(const CellRef &c)
{
    return Cur(c).A[c.slot] * c.unit->DxCell[c.slot];
}
} // namespace

// ---- Plain confluence ----------------------------------------------------------------------------

CRRConnUnit::CRRConnUnit(CRiverOneSim *river0, CRiverOneSim *river1, int cell0, int cell1, std::uint8_t useHq)
    : m_river0(river0), m_river1(river1), m_cell0(cell0), m_cell1(cell1), m_ref0(CellOf(river0, cell0)),
      m_ref1(CellOf(river1, cell1)), m_useHq(useHq)
{
}

// Looks the boundary up by index on each use. The cast is unchecked, so the type test has to stay
// before it. The estuary type is accepted because a pump station without a main river works on the
// tributary's estuary boundary.
CConfluence *CRRConnUnit::Confluence() const
{
    if (!m_river1)
        return nullptr;
    RiverOne::CBCond *bc = m_river1->GetBCond(m_bcIndex);
    if (!bc || (bc->GetType() != RiverOne::kBCondConfluence && bc->GetType() != RiverOne::kBCondEstuary))
        return nullptr;
    return static_cast<CConfluence *>(bc);
}

// The flag picks the shown level or the one in the current state, and Depth picks in the same way,
// so the two belong together. The cell's unit must not be null.
float CRRConnUnit::Level(const CellRef &c) const
{
    return m_useHq ? c.unit->ShownWlev(c.slot) : Cur(c).Wlev[c.slot];
}

float CRRConnUnit::Depth(const CellRef &c) const
{
    return m_useHq ? c.unit->ShownDep(c.slot) : Cur(c).Dep[c.slot];
}

void CRRConnUnit::Configurate()
{
    if (!m_ref1.unit)
        return;
    m_bcIndex = m_river1->AddBCond(m_cell1, RiverOne::kBCondConfluence, nullptr, 0);
}

// The main river's state goes into the tributary's boundary, and the discharge found there goes
// into the main cell; a negative one takes water out of it.
void CRRConnUnit::Exchange()
{
    CConfluence *bc = Confluence();
    if (!bc || !m_ref0.unit)
        return;
    bc->mainWaterLevel = Level(m_ref0);
    bc->mainDepth = Depth(m_ref0);
    bc->mainIsWet = Cur(m_ref0).IsWet[m_ref0.slot];
    // Reverse flow into the tributary takes at most the main cell's water in one main-river step.
    const auto dt0 = static_cast<float>(m_river0->GetDt());
    // With 500 m3 in the main cell and a step of 10 s the bound is -50 m3/s. The outer minimum
    // keeps it from turning positive, and a step of zero allows no reverse flow.
    bc->lowerBound = dt0 > 0.0f ? std::min(-CellVolume(m_ref0) / dt0, 0.0f) : 0.0f;
    m_river0->AddCellQa(m_cell0, bc->GetResultDischarge());
}

float CRRConnUnit::GetRiver0CurrentWaterLevel() const
{
    // Zero also stands for a missing cell, so the caller cannot tell that from a true level of 0.
    return m_ref0.unit ? Level(m_ref0) : 0.0f;
}

float CRRConnUnit::GetRiver0CurrentDepth() const
{
    return m_ref0.unit ? Depth(m_ref0) : 0.0f;
}

float CRRConnUnit::GetRiver1CurrentWaterLevel() const
{
    return m_ref1.unit ? Level(m_ref1) : 0.0f;
}

float CRRConnUnit::GetRiver1CurrentDepth() const
{
    return m_ref1.unit ? Depth(m_ref1) : 0.0f;
}

// ---- Diversion -----------------------------------------------------------------------------------

CRRConnUnitDiversion::CRRConnUnitDiversion(CRiverOneSim *river0, CRiverOneSim *river1, int cell0, int cell1,
                                           RiverOne::CRiverPointLocator *locator,
                                           std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure)
    : CRRConnUnit(river0, river1, cell0, cell1, 0), m_locator(locator), m_structure(std::move(structure))
{
}

// Replaces the plain confluence's version, so the branch gets no boundary condition here. The
// structure is given the addresses of the two records, and Exchange later rewrites them in place
// without passing them again; they must stay members of the unit.
void CRRConnUnitDiversion::Configurate()
{
    m_upSide = StructureSideRecord{};
    m_upSide.available = kGivingSideBits;
    if (m_locator && m_locator->IsPlaced())
    {
        m_upSide.bedLevel = m_locator->GetPointBedLevel();
        // Level equal to bed means both sides start with no depth until the first exchange fills
        // in real levels.
        m_upSide.waterLevel = m_upSide.bedLevel;
    }
    m_structure->SetUpstreamSide(&m_upSide);

    m_downSide = StructureSideRecord{};
    m_downSide.available = kTakingSideBits;
    if (m_ref1.unit)
    {
        m_downSide.bedLevel = m_ref1.unit->Bedz[m_ref1.slot];
        m_downSide.waterLevel = m_downSide.bedLevel;
    }
    m_structure->SetDownstreamSide(&m_downSide);

    // The locator gets the flag as it stands now, so the choice between shown and current levels
    // belongs before Configurate.
    if (m_locator)
        m_locator->SetUseHq(m_useHq != 0);
    m_structure->Configurate();
}

void CRRConnUnitDiversion::Exchange()
{
    // Without a stretch there is nothing to take the water from.
    if (!m_locator || !m_locator->IsPlaced() || !m_locator->HasStretch() || !m_ref1.unit)
        return;
    m_upSide.waterLevel = m_locator->GetPointWaterLevel();
    m_upSide.riverDischarge = m_locator->GetPointDischarge();
    m_upSide.availableVolume = m_locator->GetStretchVolume();
    m_upSide.wet = m_locator->IsPointWet() ? 1 : 0;
    m_downSide.waterLevel = Level(m_ref1);
    m_downSide.wet = Cur(m_ref1).IsWet[m_ref1.slot];

    m_structure->Calculate();
    const float q = m_structure->GetDownstreamResult()->discharge;
    // At most the water stored in the stretch leaves it within one step.
    const float r = m_stepLength > 0.0 ? static_cast<float>(1.0 / m_stepLength) : 0.0f;
    // With 300 m3 in the stretch and a step of 60 s at most 5 m3/s can leave, so a calculated 8
    // becomes 5. The same h is then taken from the stretch and given to the branch, which keeps
    // the volumes equal.
    const float h = std::min(m_upSide.availableVolume * r, q);
    m_locator->SpreadQa(-h);
    m_river1->AddCellQa(m_cell1, h);
}

// ---- Confluence through a drainage pump station --------------------------------------------------

CRRConnUnitConfluenceWithBaseHydraulicStructure::CRRConnUnitConfluenceWithBaseHydraulicStructure(
    CRiverOneSim *river0, CRiverOneSim *river1, int cell0, int cell1, std::unique_ptr<BldgZero::CDrainagePump> station)
    : CRRConnUnitDiversion(river0, river1, cell0, cell1, nullptr, std::move(station))
{
}

BldgZero::CDrainagePump *CRRConnUnitConfluenceWithBaseHydraulicStructure::Station() const
{
    // The cast holds because the constructor accepts nothing but a drainage pump as the structure.
    return static_cast<BldgZero::CDrainagePump *>(m_structure.get());
}

float CRRConnUnitConfluenceWithBaseHydraulicStructure::PerStep(float volume) const
{
    // The discharge that would empty the volume in one step: 120 m3 over 60 s is 2 m3/s. A step of
    // zero or less gives 0, which closes every transfer limited by it.
    return m_stepLength > 0.0 ? volume / static_cast<float>(m_stepLength) : 0.0f;
}

void CRRConnUnitConfluenceWithBaseHydraulicStructure::SetTime(double t)
{
    m_time = t;
    if (m_structure->GetType() == BldgZero::kStructureDrainagePump)
        m_structure->SetTime(t);
}

void CRRConnUnitConfluenceWithBaseHydraulicStructure::Configurate()
{
    if (!m_ref1.unit)
        return;
    // Without a main river the station pumps against the tributary's own outlet level.
    m_bcIndex = m_ref0.unit ? m_river1->AddBCond(m_cell1, RiverOne::kBCondConfluence, nullptr, 0)
                            : m_river1->FindEstuaryBCond(m_cell1);
    CConfluence *bc = Confluence();
    if (bc)
        bc->mode = 3;

    m_upSide = StructureSideRecord{};
    m_upSide.available = kGivingSideBits;
    if (m_ref0.unit)
    {
        m_upSide.bedLevel = m_ref0.unit->Bedz[m_ref0.slot];
        m_upSide.waterLevel = m_upSide.bedLevel;
    }
    else
    {
        // The boundary's outlet level takes the place of the main river's, and the side counts as
        // wet for good.
        m_upSide.waterLevel = bc ? bc->mainWaterLevel : 0.0f;
        m_upSide.bedLevel = kLowest;
        m_upSide.wet = 1;
    }
    m_structure->SetUpstreamSide(&m_upSide);

    m_downSide = StructureSideRecord{};
    m_downSide.available = kDrainedSideBits;
    m_downSide.bedLevel = m_ref1.unit->Bedz[m_ref1.slot];
    m_downSide.waterLevel = m_downSide.bedLevel;
    m_structure->SetDownstreamSide(&m_downSide);

    m_structure->Configurate();
}

// Reads the current state directly, so the level flag that steers Level and Depth for the station
// has no effect on what the boundary receives.
void CRRConnUnitConfluenceWithBaseHydraulicStructure::PassMainRiver(CConfluence *bc) const
{
    if (!bc || !m_ref0.unit)
        return;
    const CRiverOneSimUnit::State &s = Cur(m_ref0);
    bc->mainWaterLevel = s.Wlev[m_ref0.slot];
    bc->mainDepth = s.Dep[m_ref0.slot];
    bc->mainIsWet = s.IsWet[m_ref0.slot];
}

void CRRConnUnitConfluenceWithBaseHydraulicStructure::Exchange()
{
    if (!m_ref1.unit)
        return;
    CConfluence *bc = Confluence();
    if (m_ref0.unit)
    {
        m_upSide.waterLevel = Level(m_ref0);
        m_upSide.depth = Depth(m_ref0);
        m_upSide.wet = Cur(m_ref0).IsWet[m_ref0.slot];
    }
    else
    {
        m_upSide.waterLevel = bc ? bc->mainWaterLevel : m_upSide.waterLevel;
        m_upSide.depth = m_upSide.waterLevel - m_upSide.bedLevel;
        m_upSide.wet = 1;
    }
    m_downSide.waterLevel = Level(m_ref1);
    m_downSide.depth = Depth(m_ref1);
    m_downSide.wet = Cur(m_ref1).IsWet[m_ref1.slot];

    BldgZero::CDrainagePump &station = *Station();
    // The records must be complete before this call, since the status it leaves decides which way
    // the water goes below.
    station.Calculate();
    const std::uint8_t status = station.GetStatus();
    if (status == BldgZero::kPumping)
    {
        const float qp = station.GetCurrentPumpDischarge();
        // With 90 m3 in the tributary's cell, a step of 60 s and a pump discharge of 4 m3/s, only
        // 1.5 is pumped. The inner maximum keeps a negative volume from reversing the pump.
        const float q = std::min(PerStep(std::max(CellVolume(m_ref1), 0.0f)), qp);
        if (q == 0.0f)
            station.SetStatus(BldgZero::kPumpingNothing);
        m_river1->AddCellQa(m_cell1, -q);
        if (m_ref0.unit)
        {
            m_river0->AddCellQa(m_cell0, q);
            PassMainRiver(bc);
        }
        if (bc)
        {
            // The pumped water has already left the cell through AddCellQa, so the boundary itself
            // passes nothing; otherwise it would be counted twice.
            bc->cellDischarge = 0.0f;
            bc->imposedVelocity = 0.0f;
        }
        m_currentQa = q;
    }
    else if (status == BldgZero::kSluiceOpen)
    {
        GravityTransfer(bc);
    }
    else if (status == BldgZero::kWeirOverflowing)
    {
        GravityTransfer(bc);
        // GravityTransfer serves sluice and weir alike and reports a dry transfer with the
        // sluice's status, which is turned into the weir's here.
        if (station.GetStatus() == BldgZero::kSluiceOpenNoFlow)
            station.SetStatus(BldgZero::kWeirNoFlow);
    }
    else if (status < 11)
    {
        m_currentQa = 0.0f;
        PassMainRiver(bc);
        if (bc)
        {
            bc->cellDischarge = 0.0f;
            bc->imposedVelocity = 0.0f;
        }
    }
}

// Limits the station's gravity flow to what the giving cell holds. The main river's part goes
// through AddCellQa and the tributary's through the boundary, so the tributary's cell must not get
// it a second time.
void CRRConnUnitConfluenceWithBaseHydraulicStructure::GravityTransfer(CConfluence *bc)
{
    BldgZero::CDrainagePump &station = *Station();
    const StructureSideRecord &result = *station.GetUpstreamResult();
    // A positive q flows from the main river into the tributary.
    const float q = result.discharge;
    float flow;
    float v;
    if (q <= 0.0f)
    {
        const float a = Cur(m_ref1).A[m_ref1.slot];
        // Both numbers are negative here, so the maximum is the smaller flow. With q = -6, 240 m3
        // in the cell and a step of 60 s, flow is -4; the main cell then gains 4, and
        // cellDischarge and m_currentQa become 4.
        flow = std::max(-PerStep(CellVolume(m_ref1)), q);
        // Worked out from the limited flow, so that velocity and discharge agree; an empty section
        // gives 0 instead of a division by zero.
        v = a > 0.0f ? flow / a : 0.0f;
        if (flow == 0.0f)
            station.SetStatus(BldgZero::kSluiceOpenNoFlow);
    }
    else if (m_ref0.unit)
    {
        const float a = Cur(m_ref0).A[m_ref0.slot];
        flow = std::min(PerStep(CellVolume(m_ref0)), q);
        v = a > 0.0f ? flow / a : 0.0f;
        if (flow == 0.0f)
            station.SetStatus(BldgZero::kSluiceOpenNoFlow);
    }
    else
    {
        // No main cell exists to limit the flow or give an area, so the station's own discharge
        // and velocity are used.
        flow = q;
        v = result.velocity;
    }
    if (m_ref0.unit)
    {
        m_river0->AddCellQa(m_cell0, -flow);
        PassMainRiver(bc);
    }
    if (bc)
    {
        bc->cellDischarge = -flow;
        bc->imposedVelocity = -v;
    }
    // Positive means from the tributary to the main river, as with pumping and opposite to q.
    m_currentQa = -flow;
}

// ---- Connector -----------------------------------------------------------------------------------

CRRConn::~CRRConn() = default;

void CRRConn::PostStep()
{
    if (m_unit)
        m_unit->Exchange();
}

bool CRRConn::SetSims(CBaseSim *river0, CBaseSim *river1)
{
    // A simulator of another kind becomes null, and the result is true even so. The units copy
    // these pointers when they are built, so this call has to come before connecting.
    m_river0 = dynamic_cast<CRiverOneSim *>(river0);
    m_river1 = dynamic_cast<CRiverOneSim *>(river1);
    return true;
}

void CRRConn::Configurate()
{
    if (m_unit)
        m_unit->Configurate();
}

void CRRConn::Exchange(double t)
{
    const double dt = t - m_previousExchange;
    // Kept up even without a unit, so that one connected later starts with the interval since the
    // last exchange.
    m_previousExchange = t;
    if (!m_unit)
        return;
    m_unit->SetTime(t);
    m_unit->SetStepLength(dt);
}

int CRRConn::GetSim0Index() const
{
    return m_river0 ? m_river0->GetIndex() : -1;
}

int CRRConn::GetSim1Index() const
{
    return m_river1 ? m_river1->GetIndex() : -1;
}

bool CRRConn::Connect(int k)
{
    const int last = m_river1 ? m_river1->GetCellNum() - 1 : -1;
    // The tributary joins with its last cell, and this kind of unit starts with shown levels
    // switched on; the other two start with them off.
    m_unit = std::make_unique<CRRConnUnit>(m_river0, m_river1, k, last, 1);
    return true;
}

bool CRRConn::ConnectAsDiversion(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, double s,
                                 double start, double end)
{
    if (!(start < end) || !m_river0)
    {
        // The refused structure stays alive with the connector instead of being destroyed by the
        // failed call.
        m_detached.push_back(std::move(structure));
        return false;
    }
    const int n = m_river0->GetCellNum();
    const std::vector<double> &ogs = m_river0->GetOgs();
    const double first = n > 0 ? ogs.front() : 0.0;
    const double last = n > 0 ? ogs[static_cast<std::size_t>(n - 1)] : 0.0;
    const double w = end - start;
    // A stretch past an end is moved inward at full width: on a river from 0 to 1000, 950 to 1050
    // becomes 900 to 1000.
    if (end > last)
    {
        end = last;
        start = last - w;
    }
    else if (start < first)
    {
        start = first;
        end = first + w;
    }
    s = std::min(std::max(s, first), last);

    RiverOne::CRiverPointLocator *locator = m_river0->GetPointLocator(m_river0->AddPointLocator());
    const bool placed = locator->Place(s);
    // A stretch longer than the river is cut to it; its weights then divide by what is left, so
    // that the river gives exactly what the branch receives.
    const bool stretched = locator->SetStretch(start, end, std::min(w, last - first));
    // Rounds to the nearest cell: cell 12 with weight 0.7 gives 13. It serves the level and depth
    // queries, while the water itself is taken through the locator.
    const int m = static_cast<int>(std::floor(locator->GetCell() + locator->GetWeight() + 0.5));
    // Built even when placing failed; Exchange tests the locator again and then moves nothing.
    m_unit = std::make_unique<CRRConnUnitDiversion>(m_river0, m_river1, m, 0, locator, std::move(structure));
    return placed && stretched;
}

bool CRRConn::ConnectAsConfluenceWithDrainagePump(int k, std::unique_ptr<BldgZero::CDrainagePump> station)
{
    const int last = m_river1 ? m_river1->GetCellNum() - 1 : -1;
    m_unit =
        std::make_unique<CRRConnUnitConfluenceWithBaseHydraulicStructure>(m_river0, m_river1, k, last, std::move(station));
    return true;
}

void CRRConn::SetUseMainRiverWaterLevelWithHq(int flag)
{
    // Applies to the present unit only, so call it after connecting: a new unit starts with its
    // own default.
    if (m_unit)
        m_unit->SetUseHq(static_cast<std::uint8_t>(flag));
}
