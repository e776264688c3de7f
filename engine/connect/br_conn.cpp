/*
 * Moves water between a storage basin and a river through a list of units, each pairing a river
 * locator with a basin gauge. Configurate fills the side records and hands them to the structures,
 * Exchange gives each unit the time and the step length, and PostStep then computes the rates. A
 * rate is positive into the basin and is applied with opposite signs to gauge and river, so what
 * one side loses the other gains. In direct mode the basin follows the river level instead and its
 * inflow is passed on.
 */
#include "br_conn.h"
#include "prconn.h"

#include "basin/bldg_zero_sim.h"
#include "river/river_one_sim.h"
#include "river/river_point_locator.h"

#include <algorithm>

using BldgZero::CBldgZeroSim;
using RiverOne::CRiverOneSim;

namespace
{
// River side: level, bed level, river discharge, available volume and wet flag; basin side:
// level, bed level, available volume and wet flag.
constexpr std::uint16_t kRiverSideBits = 0x1C5;
// Differs from the river mask only by 0x40, the river discharge, which a basin does not have.
constexpr std::uint16_t kBasinSideBits = 0x185;
// Half the width of a direct connection's stretch, as the single-precision constant it is.
constexpr double kDirectHalfWidth = static_cast<double>(0.05f);

// With lo equal to hi the result is that one value whatever x is; DirectConnect counts on this
// when there is no river.
double Clamp(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}
} // namespace

// ---- Unit ----------------------------------------------------------------------------------------

CBRConnUnit::CBRConnUnit(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, CBldgZeroSim *basin,
                         CRiverOneSim *river)
    : m_structure(std::move(structure)), m_basin(basin), m_river(river)
{
}

CBRConnUnit::~CBRConnUnit() = default;

bool CBRConnUnit::IsPlaced() const
{
    // A locator alone is not enough: CreateUnit attaches one before it knows whether the point and
    // the stretch can be set.
    return m_locator && m_locator->IsPlaced() && m_locator->HasStretch();
}

bool CBRConnUnit::GetStretchCells(int &first, int &last) const
{
    // The placement test has to come first, because front() and back() are undefined on an empty
    // list.
    if (!IsPlaced())
        return false;
    first = m_locator->GetStretchCells().front();
    last = m_locator->GetStretchCells().back();
    return true;
}

void CBRConnUnit::SetPriorityThan(CPRConn *pr)
{
    if (!pr)
        return;
    // Recorded even when the unit is unplaced, though nothing is disabled then. Disabling happens
    // once, over the stretch as it stands at this call.
    m_priorityOver.push_back(pr);
    int first = 0;
    int last = 0;
    if (GetStretchCells(first, last))
        pr->DisableUnitsInRiverCells(m_river, first, last);
}

// Hands the structure the addresses of the two member records. Step later rewrites those records
// and calls Calculate without passing them again, so this must run before the first Step. The
// river is set as the upstream side whatever m_riverIsLower says; Step swaps the contents instead.
void CBRConnUnit::Configurate()
{
    m_rate = 0.0f;
    if (!m_structure)
        return;
    m_riverRecord = StructureSideRecord{};
    m_riverRecord.available = kRiverSideBits;
    if (IsPlaced())
    {
        m_riverRecord.bedLevel = m_locator->GetPointBedLevel();
        // The level starts at the bed, a depth of zero, until Step writes the real one.
        m_riverRecord.waterLevel = m_riverRecord.bedLevel;
        m_riverRecord.availableVolume = m_locator->GetStretchVolume();
    }
    m_structure->SetUpstreamSide(&m_riverRecord);

    m_basinRecord = StructureSideRecord{};
    m_basinRecord.available = kBasinSideBits;
    if (m_gauge)
    {
        m_basinRecord.bedLevel = m_gauge->GetGroundLevel();
        m_basinRecord.waterLevel = m_basinRecord.bedLevel;
        m_basinRecord.availableVolume = m_gauge->GetWaterVolume();
        m_basinRecord.wet = m_gauge->IsWet() ? 1 : 0;
    }
    m_structure->SetDownstreamSide(&m_basinRecord);
}

void CBRConnUnit::ExchangeNothing()
{
    m_rate = 0.0f;
    if (m_gauge)
        m_gauge->SetQa(0.0f);
}

void CBRConnUnit::Step()
{
    // A unit lacking its structure, gauge or place must still write a zero rate, or the gauge
    // would keep the one from an earlier step.
    if (!m_structure || !m_gauge || !IsPlaced())
    {
        ExchangeNothing();
        return;
    }
    const float riverQ = m_locator->GetPointDischarge();
    const float riverLevel = m_locator->GetPointWaterLevel();
    const float riverVolume = m_locator->GetStretchVolume();
    const std::uint8_t riverWet = m_locator->IsPointWet() ? 1 : 0;
    const std::uint8_t basinWet = m_gauge->IsWet() ? 1 : 0;
    float q;
    if (!m_riverIsLower)
    {
        m_riverRecord.riverDischarge = riverQ;
        m_riverRecord.waterLevel = riverLevel;
        m_riverRecord.availableVolume = riverVolume;
        m_riverRecord.wet = riverWet;
        m_basinRecord.waterLevel = m_gauge->GetWaterLevel();
        m_basinRecord.availableVolume = m_gauge->GetWaterVolume();
        m_basinRecord.wet = basinWet;
        m_structure->Calculate();
        // Positive from the river to the basin, which is the sign m_rate uses.
        q = m_structure->GetUpstreamResult()->discharge;
    }
    else
    {
        // The structure sees the basin as the side the water leaves.
        m_riverRecord.riverDischarge = m_basin ? m_basin->GetDischargeIn() : 0.0f;
        m_riverRecord.waterLevel = m_gauge->GetWaterLevel();
        m_riverRecord.availableVolume = m_gauge->GetWaterVolume();
        m_riverRecord.wet = basinWet;
        m_basinRecord.waterLevel = riverLevel;
        m_basinRecord.availableVolume = riverVolume;
        m_basinRecord.wet = riverWet;
        m_structure->Calculate();
        // With the sides swapped a positive result means water leaving the basin, so 3 from the
        // structure becomes a rate of -3.
        q = -m_structure->GetUpstreamResult()->discharge;
    }
    m_rate = q;
    // Out of the basin at most what the gauge holds within one step; inflow is not bounded.
    if (m_rate < 0.0f)
    {
        // With 10 m3 in the gauge and a step of 2 s the bound is 5 m3/s, so a rate of -8 becomes
        // -5. A step length of zero gives a bound of zero and stops the outflow; a negative volume
        // counts as empty.
        const float r = m_stepLength > 0.0 ? static_cast<float>(1.0 / m_stepLength) : 0.0f;
        m_rate = std::max(m_rate, -(std::max(m_gauge->GetWaterVolume(), 0.0f) * r));
    }
    m_locator->SpreadQa(-m_rate);
    m_gauge->SetQa(m_rate);
}

void CBRConnUnit::DirectStep()
{
    if (!m_gauge || !m_basin || !IsPlaced())
    {
        ExchangeNothing();
        return;
    }
    // Negative because the water leaves the basin: an inflow of 4 gives a rate of -4 and puts +4
    // on the river stretch. No volume bound applies here, unlike in Step.
    m_rate = -m_basin->GetDischargeIn();
    m_gauge->FollowLevel(m_locator->GetPointWaterLevel(), m_locator->IsPointWet());
    m_locator->SpreadQa(-m_rate);
    m_gauge->SetQa(m_rate);
}

// ---- Connector -----------------------------------------------------------------------------------

CBRConn::~CBRConn() = default;

bool CBRConn::SetSims(CBaseSim *basin, CBaseSim *river)
{
    // A simulator of another type turns into null here and the call still returns true; later
    // methods test the pointers. Units copy both pointers when they are made, so this has to
    // precede CreateUnit.
    m_basin = dynamic_cast<CBldgZeroSim *>(basin);
    m_river = dynamic_cast<CRiverOneSim *>(river);
    return true;
}

int CBRConn::GetSim0Index() const
{
    return m_basin ? m_basin->GetIndex() : -1;
}

int CBRConn::GetSim1Index() const
{
    return m_river ? m_river->GetIndex() : -1;
}

// Adds the unit first and tries to place it afterwards, so a bad stretch still yields a unit and
// an index, but one that exchanges nothing.
CBRConnUnit *CBRConn::CreateUnit(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, double p, double a,
                                 double b, std::uint8_t flag, int n, int *index)
{
    auto unit = std::make_unique<CBRConnUnit>(std::move(structure), m_basin, m_river);
    RiverOne::CRiverPointLocator *locator = nullptr;
    if (m_river)
    {
        locator = m_river->GetPointLocator(m_river->AddPointLocator());
        unit->SetLocator(locator);
    }
    // Gauge 0 is the fallback; the end of the method replaces it if gauge n exists.
    if (m_basin)
        unit->SetGauge(m_basin->GetWaterLevelGauge(0));
    CBRConnUnit *raw = unit.get();
    m_units.push_back(std::move(unit));
    if (index)
        *index = static_cast<int>(m_units.size()) - 1;

    if (locator && m_river->GetCellNum() > 0 && a < b && a <= p && p < b)
    {
        const std::vector<double> &ogs = m_river->GetOgs();
        const double d0 = ogs.front();
        const double d1 = ogs[static_cast<std::size_t>(m_river->GetCellNum() - 1)];
        // The stretch is cut to the river's range. On a river from 0 to 1000, a = -50, b = 30 and
        // p = -10 give the stretch 0 to 30 with the point at 0.
        const double ca = std::max(a, d0);
        const double cb = std::min(b, d1);
        if (ca < cb && locator->Place(Clamp(p, d0, d1)) && locator->SetStretch(ca, cb, cb - ca))
            raw->SetStoredFlag(flag);
    }
    if (m_basin)
    {
        if (BldgZero::CBldgZeroWaterLevelGauge *gauge = m_basin->GetWaterLevelGauge(n))
            raw->SetGauge(gauge);
    }
    return raw;
}

void CBRConn::DirectConnect(double s, std::uint8_t flag, int n)
{
    m_direct = 1;
    double d0 = 0.0;
    double d1 = 0.0;
    if (m_river && m_river->GetCellNum() > 0)
    {
        d0 = m_river->GetOgs().front();
        d1 = m_river->GetOgs()[static_cast<std::size_t>(m_river->GetCellNum() - 1)];
    }
    // For s = 100 the stretch runs from about 99.95 to 100.05. Without a river all three values
    // clamp to 0, the stretch is empty and the unit stays unplaced.
    CBRConnUnit *unit = CreateUnit(nullptr, Clamp(s, d0, d1), Clamp(s - kDirectHalfWidth, d0, d1),
                                   Clamp(s + kDirectHalfWidth, d0, d1), flag, n, nullptr);
    BldgZero::CBldgZeroWaterLevelGauge *gauge = m_basin ? m_basin->GetWaterLevelGauge(n) : nullptr;
    if (gauge && unit->IsPlaced())
    {
        // The basin's floor is the river bed at the outlet; the gauge keeps its depth above it.
        gauge->SetGroundLevel(unit->GetLocator()->GetPointBedLevel());
    }
}

void CBRConn::SetPriorityThan(CPRConn *pr)
{
    for (const auto &unit : m_units)
        unit->SetPriorityThan(pr);
}

CBRConnUnit *CBRConn::GetUnit(int k) const
{
    if (k < 0 || k >= static_cast<int>(m_units.size()))
        return nullptr;
    return m_units[static_cast<std::size_t>(k)].get();
}

void CBRConn::Configurate()
{
    if (!m_basin || !m_river)
        return;
    for (const auto &unit : m_units)
    {
        unit->Configurate();
        // The flag reaches the locators only here, so it must be set before this call.
        if (RiverOne::CRiverPointLocator *locator = unit->GetLocator())
            locator->SetUseHq(m_useHq != 0);
    }
}

void CBRConn::Exchange(double t)
{
    for (const auto &unit : m_units)
    {
        if (unit->GetStructure())
            unit->GetStructure()->SetTime(t);
        // The length is the time since the previous Exchange: 12 after 10 gives 2. m_lastExchange
        // may change only after the loop, since each unit needs the old value.
        unit->SetStepLength(t - m_lastExchange);
    }
    m_lastExchange = t;
}

void CBRConn::PostStep()
{
    if (!m_direct)
    {
        for (const auto &unit : m_units)
            unit->Step();
        return;
    }
    // Direct mode serves the first unit alone, so the direct unit has to be the first one created.
    if (!m_units.empty())
        m_units.front()->DirectStep();
}
