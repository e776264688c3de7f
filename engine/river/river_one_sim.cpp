/*
 * Keeps one river as a chain of fixed-size units and translates between river cells and unit
 * slots. Sections are collected first, FinishLgTr turns them into cells, conditions can then be
 * attached, and Configurate derives lengths, refreshes the conditions and sizes the output
 * buffers. The readers at the end copy the unit slots into flat arrays and return null before
 * Configurate. Exchange with connectors is booked per controller interval, with differences
 * carried over as pending volumes.
 */
#include "river_one_sim.h"
#include "river_point_locator.h"
#include "river_structure.h"

#include "river_traverse.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace RiverOne
{

namespace
{
// Shared by all rivers of the process. Both start at the lowest float, so the second is twice the
// first only once SetCflMinSteps has been called.
float g_cflMinSteps = -FLT_MAX;
float g_cflMinSteps2 = -FLT_MAX;
} // namespace

void SetCflMinSteps(float v)
{
    g_cflMinSteps = v;
    g_cflMinSteps2 = v + v;
}

float GetCflMinSteps()
{
    return g_cflMinSteps;
}

float GetCflMinSteps2()
{
    return g_cflMinSteps2;
}

CRiverOneSim::CRiverOneSim() : m_layout(m_lg, m_sideLg1, m_sideLg2) {}

CRiverOneSim::~CRiverOneSim() = default;

void CRiverOneSim::AddOverflowSection(double sFrom, double sTo, std::uint8_t side, std::uint8_t enable)
{
    m_overflowSections.push_back(OverflowSection{enable, side, sFrom, sTo});
}

// Can switch the setting on but not off: values other than 1 are ignored.
void CRiverOneSim::SetEnableReverseOverflow(int flag)
{
    if (flag == 1)
        m_enableReverseOverflow = 1;
}

CRiverTraverse *CRiverOneSim::AddTr(std::unique_ptr<CRiverTraverse> section)
{
    return &m_layout.Add(std::move(section));
}

// Cells are shifted by one so that ghost cell -1 gets slot 1 of unit 0. Own slots run from 1 to
// kUnitCells: cell kUnitCells - 2 takes the last slot of unit 0 and cell kUnitCells - 1 the first
// of unit 1. The cell must be -1 or higher.
void CRiverOneSim::FindOrCreateUnit(int cell, CRiverOneSimUnit *&unit, int &slot)
{
    const int u = (cell + 1) / kUnitCells;
    slot = (cell + 1) - kUnitCells * u + 1;
    // Creates the missing units one after another, each linked to its predecessor, so the chain
    // has no gaps. A unit gets the depth and area limits in force at this moment.
    while (static_cast<int>(m_units.size()) <= u)
    {
        auto created = std::make_unique<CRiverOneSimUnit>(m_depthValidMin, m_areaValidMin);
        created->Link(m_units.empty() ? nullptr : m_units.back().get());
        m_units.push_back(std::move(created));
    }
    unit = m_units[static_cast<std::size_t>(u)].get();
}

// Same mapping as FindOrCreateUnit, but it never creates a unit. A slot behind the last cell is
// still returned when its unit exists, so a non-null unit does not prove that there is a cell;
// HasCell tells.
CellRef CRiverOneSim::Locate(int cell) const
{
    CellRef ref;
    // Integer division rounds toward zero, so without this test cell -2 would land in slot 0 of
    // unit 0, which is not an own slot.
    if (cell < -1)
        return ref;
    const int u = (cell + 1) / kUnitCells;
    if (u >= static_cast<int>(m_units.size()))
        return ref;
    ref.unit = m_units[static_cast<std::size_t>(u)].get();
    ref.slot = (cell + 1) - kUnitCells * u + 1;
    return ref;
}

bool CRiverOneSim::FinishLgTr()
{
    // Building would index past the list, and a second call would lay the cells out twice.
    if (m_layout.Count() < 2 || m_n > 0)
        return false;
    m_layout.ArrangeSections();
    // The largest spacing is read here once, so it must be set before this call. The cells are
    // counted afterwards because subdividing can add sections.
    m_layout.SubdivideSections(m_dxMax);
    const int m = static_cast<int>(m_layout.Count());
    m_og.reserve(static_cast<std::size_t>(m));
    m_ogs.reserve(static_cast<std::size_t>(m));
    for (int b = 1; b <= m; ++b)
    {
        const int c = b - 1;
        CRiverOneSimUnit *unit;
        int slot;
        FindOrCreateUnit(c, unit, slot);
        // Link flags go to the slot of the cell and to the one below it, so N cells end up with N
        // + 1 flagged links, the last one at ghost cell N.
        unit->SetByte(&CRiverOneSimUnit::HasLink, slot, 1);
        unit->SetByte(&CRiverOneSimUnit::HasCell, slot, 1);
        CRiverOneSimUnit *below;
        int belowSlot;
        // This may add a unit and make the list reallocate; the unit pointer above stays good
        // because the list holds pointers to the units, not the units themselves.
        FindOrCreateUnit(b, below, belowSlot);
        below->SetByte(&CRiverOneSimUnit::HasLink, belowSlot, 1);
        CRiverTraverse &section = m_layout.At(static_cast<std::size_t>(c));
        unit->SetCellTr(slot, &section);
        m_og.push_back(section.GetCentrePoint());
        m_ogs.push_back(section.GetPosition());
        ++m_n;
        unit->SetCellDepth(slot, 0.0f, true);
    }
    // Ghost cells: -1 upstream shares section 0, N and N + 1 share the last section.
    const int ghosts[3] = {-1, m_n, m_n + 1};
    for (int g : ghosts)
    {
        CRiverOneSimUnit *unit;
        int slot;
        FindOrCreateUnit(g, unit, slot);
        // Ghosts get a section but no HasCell flag, so loops that test the flag pass over them.
        unit->SetCellTr(slot, &m_layout.At(g < 0 ? 0 : static_cast<std::size_t>(m - 1)));
    }
    return true;
}

// Needs the cells from FinishLgTr; without them the lengths and ranges stay empty. It also
// restarts the river's clock and exchange bookkeeping.
void CRiverOneSim::Configurate()
{
    m_currentTime = 0.0;
    m_exchangeStart = 0.0;
    m_steppedSince = 0.0;
    const int n = m_n;
    if (n >= 2)
    {
        const std::vector<double> &s = m_ogs;
        for (int i = 0; i < n; ++i)
        {
            // A cell reaches from midpoint to midpoint and the end cells stop at their own
            // section. Sections at 0, 100 and 250 give cell lengths 50, 125 and 75, which add up
            // to 250, and link lengths 100, 100 and 150. Cell 0 has no upstream neighbour, so it
            // borrows the first spacing.
            double dxCell;
            double dxLink;
            if (i == 0)
            {
                dxCell = (s[1] + s[0]) / 2.0 - s[0];
                dxLink = s[1] - s[0];
            }
            else
            {
                const double left = (s[i - 1] + s[i]) / 2.0;
                const double right = i < n - 1 ? (s[i] + s[i + 1]) / 2.0 : s[n - 1];
                dxCell = right - left;
                dxLink = s[i] - s[i - 1];
            }
            const CellRef c = Locate(i);
            c.unit->SetFloat(&CRiverOneSimUnit::DxCell, c.slot, static_cast<float>(dxCell));
            c.unit->SetFloat(&CRiverOneSimUnit::DxLink, c.slot, static_cast<float>(dxLink));
        }
        // The link below the last cell repeats the last spacing, 150 in the same example, and the
        // ghost itself has no length.
        const CellRef ghost = Locate(n);
        ghost.unit->SetFloat(&CRiverOneSimUnit::DxLink, ghost.slot, static_cast<float>(s[n - 1] - s[n - 2]));
        ghost.unit->SetFloat(&CRiverOneSimUnit::DxCell, ghost.slot, 0.0f);
    }
    SetDt(m_dtMax);
    for (auto &unit : m_units)
        unit->Prepare();
    // A separate loop, so that all units are prepared before halo values pass between neighbours.
    for (auto &unit : m_units)
        unit->ExchangeGeometryHalo();
    // AddBCond has already configured each condition once, possibly before the lengths existed, so
    // it is repeated on the finished geometry.
    for (std::size_t k = 0; k < m_bconds.size(); ++k)
        m_bconds[k]->Configurate(0);

    // One slot range per unit, covering real cells only. The first range starts behind ghost cell
    // -1, and walking the ranges in order visits cells 0 to n - 1, which the readers rely on.
    m_ranges.clear();
    for (int c = 0; c < n; ++c)
    {
        const CellRef ref = Locate(c);
        const int u = (c + 1) / kUnitCells;
        if (m_ranges.empty() || m_ranges.back().unit != u)
            m_ranges.push_back(UnitRange{u, ref.slot, ref.slot});
        else
            m_ranges.back().last = ref.slot;
    }
    m_floatOut.assign(static_cast<std::size_t>(n), 0.0f);
    m_isOverOut.assign(static_cast<std::size_t>(n), 0);
    m_depthCodeOut.assign(static_cast<std::size_t>(n), 0);
    m_votes.assign(m_units.size(), 4);
    m_configured = 1;
}

CRiverTraverse *CRiverOneSim::GetTr(int cell) const
{
    assert(cell >= 0 && cell < m_n);
    return &const_cast<CRiverSectionLayout &>(m_layout).At(static_cast<std::size_t>(cell));
}

double CRiverOneSim::IToS(int cell) const
{
    assert(cell >= 0 && cell < m_n);
    return m_ogs[static_cast<std::size_t>(cell)];
}

// Nearest cell to a distance. Positions before the first section, a NaN or a river without cells
// give 0; positions at or past the last section give the last cell. With sections at 0, 100 and
// 250, 174 gives cell 1, while 175 is equally far from both and goes downstream to cell 2.
int CRiverOneSim::SToI(double s) const
{
    const int n = m_n;
    if (n == 0 || !(s >= m_ogs[0]))
        return 0;
    if (s >= m_ogs[static_cast<std::size_t>(n - 1)])
        return n - 1;
    // The first i with s(i) <= s < s(i + 1).
    const auto above = std::upper_bound(m_ogs.begin(), m_ogs.end(), s);
    // The two early returns leave s inside the list, so both i and i + 1 are valid indices.
    const int i = static_cast<int>(above - m_ogs.begin()) - 1;
    const double lo = m_ogs[static_cast<std::size_t>(i)];
    const double hi = m_ogs[static_cast<std::size_t>(i + 1)];
    return s - lo >= hi - s ? i + 1 : i;
}

// Face f lies between cells f - 1 and f, and the outer faces sit on the end sections: 0, 50, 175
// and 250 for sections at 0, 100 and 250. Neighbouring faces are thus one cell length apart.
double CRiverOneSim::FaceDistance(int face) const
{
    const int n = m_n;
    if (n < 1)
        return 0.0;
    if (face < 1)
        return m_ogs[0];
    if (face < n)
        return (m_ogs[static_cast<std::size_t>(face - 1)] + m_ogs[static_cast<std::size_t>(face)]) / 2.0;
    return m_ogs[static_cast<std::size_t>(n - 1)];
}

// Kind 1 is the right bank, 2 the left, and other values give the centre line. A bank line is
// collected on first use and kept; a request before the cells exist leaves it empty, so a later
// one still builds it.
const std::vector<MapPoint> &CRiverOneSim::GetBankLine(int kind)
{
    if (kind != 1 && kind != 2)
        return m_og;
    std::vector<MapPoint> &line = kind == 1 ? m_rightBank : m_leftBank;
    if (line.empty() && m_n > 0)
    {
        line.reserve(static_cast<std::size_t>(m_n));
        for (int c = 0; c < m_n; ++c)
        {
            const CRiverTraverse &section = m_layout.At(static_cast<std::size_t>(c));
            line.push_back(kind == 1 ? section.GetRightBankPoint() : section.GetLeftBankPoint());
        }
    }
    return line;
}

void CRiverOneSim::AddCellQa(int cell, float q)
{
    assert(cell >= 0 && cell < m_n);
    const CellRef ref = Locate(cell);
    ref.unit->AddCellQa(ref.slot, q);
}

// Touches only the discharges of the boundary conditions; those of the connectors are cleared in
// ClearConnQa.
void CRiverOneSim::ClearBCondQa()
{
    for (auto &unit : m_units)
        std::fill(std::begin(unit->QaBc), std::end(unit->QaBc), 0.0f);
}

void CRiverOneSim::ClearConnQa()
{
    // The connectors count their rates over the controller's interval, which ends at this
    // target; the accepted steps of this interval used them for m_steppedSince seconds. The
    // difference is owed to (or by) the cells and settles in the next accepted step, so that a
    // river running ahead of the global step neither loses nor creates exchanged water.
    const double unapplied = m_targetTime - m_exchangeStart - m_steppedSince;
    for (auto &unit : m_units)
    {
        if (unapplied != 0.0)
        {
            // Own slots only, since halo slots mirror cells of the neighbouring units. The volumes
            // must be booked before the rates are zeroed below.
            for (int i = 1; i <= kUnitCells; ++i)
            {
                if (unit->QaConn[i] == 0.0f || !unit->HasCell[i])
                    continue;
                unit->AddPendingVolume(i, static_cast<float>(unit->QaConn[i] * unapplied));
                unit->MarkPendingVolume();
            }
        }
        std::fill(std::begin(unit->QaConn), std::end(unit->QaConn), 0.0f);
    }
    m_exchangeStart = m_targetTime;
    m_steppedSince = 0.0;
}

// Returns the index of the condition, or -1 for an unknown type. The cells must be laid out,
// because the own cell is resolved and flagged here. The steady alpha is passed on as it stands at
// this call.
int CRiverOneSim::AddBCond(int cell, int type, const float *pairs, int count)
{
    assert(cell >= 0 && cell < m_n);
    std::unique_ptr<CBCond> bc;
    switch (type)
    {
    case kBCondInletQTs:
        bc = std::make_unique<CInletQTs>();
        break;
    case kBCondSemiperU:
        bc = std::make_unique<CSemiperU>();
        break;
    case kBCondClosed:
        bc = std::make_unique<CClosed>();
        break;
    case kBCondConfluence:
        bc = std::make_unique<CConfluence>();
        break;
    case kBCondEstuary:
        bc = std::make_unique<CEstuary>();
        break;
    case kBCondInletQaTs:
        bc = std::make_unique<CInletQaTs>();
        break;
    default:
        bc = MakeRiverStructure(type);
        if (!bc)
            return -1;
        break;
    }
    const int index = static_cast<int>(m_bconds.size());
    bc->Init(index, cell, m_steadyAlpha, this);
    if (bc->HasTimeSeries() && pairs && count > 0)
    {
        bc->Series().AppendPairs(pairs, count);
        if (type == kBCondInletQaTs)
        {
            for (int k = 0; k < count; ++k)
            {
                // The second number of a pair is the discharge; one negative value is enough to
                // mark the river as having withdrawals.
                if (pairs[2 * k + 1] < 0.0f)
                    m_hasWithdrawal = 1;
            }
        }
    }
    // Has to come before Own() is used, since it fills in the cell references.
    bc->Configurate(0);
    const CellRef own = bc->Own();
    own.unit->SetByte(&CRiverOneSimUnit::HasBCond, own.slot, 1);

    // A cell holds at most one condition that is not a lateral series. A new one replaces the old
    // in place and takes its index: with an inflow at index 0 and a closed end at index 1, an
    // estuary on the closed cell returns 1. The old object is destroyed, so pointers to it must
    // not be kept.
    if (type != kBCondInletQaTs)
    {
        for (std::size_t k = 0; k < m_bconds.size(); ++k)
        {
            if (m_bconds[k]->GetCell() == cell && m_bconds[k]->GetType() != kBCondInletQaTs)
            {
                bc->SetIndex(static_cast<int>(k));
                m_bconds[k] = std::move(bc);
                return static_cast<int>(k);
            }
        }
    }
    m_bconds.push_back(std::move(bc));
    return index;
}

CBCond *CRiverOneSim::GetBCond(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_bconds.size())
        return nullptr;
    return m_bconds[static_cast<std::size_t>(index)].get();
}

// The first match is enough because a cell cannot hold two estuaries.
int CRiverOneSim::FindEstuaryBCond(int cell) const
{
    for (const auto &bc : m_bconds)
    {
        if (bc->GetCell() == cell && bc->GetType() == kBCondEstuary)
            return bc->GetIndex();
    }
    return -1;
}

// Matches the index stored in the condition. Those behind it move up in the list but keep their
// stored index.
bool CRiverOneSim::RemoveBCond(int index)
{
    for (auto it = m_bconds.begin(); it != m_bconds.end(); ++it)
    {
        if ((*it)->GetIndex() == index)
        {
            m_bconds.erase(it);
            return true;
        }
    }
    return false;
}

int CRiverOneSim::AddPointLocator()
{
    m_locators.push_back(std::make_unique<CRiverPointLocator>(this));
    return static_cast<int>(m_locators.size()) - 1;
}

CRiverPointLocator *CRiverOneSim::GetPointLocator(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_locators.size())
        return nullptr;
    return m_locators[static_cast<std::size_t>(index)].get();
}

// Values come out in cell order without ghosts. All fields share one buffer, so a result lasts
// only until the next call. Level and depth go through the unit's Shown functions, while area,
// discharge and velocity are read straight from the current state.
const float *CRiverOneSim::GatherFloats(Field field)
{
    if (!m_configured)
        return nullptr;
    float *out = m_floatOut.data();
    for (const UnitRange &r : m_ranges)
    {
        const CRiverOneSimUnit &unit = *m_units[static_cast<std::size_t>(r.unit)];
        const CRiverOneSimUnit::State &cur = unit.Cur();
        for (int k = r.first; k <= r.last; ++k)
        {
            switch (field)
            {
            case Field::A:
                *out++ = cur.A[k];
                break;
            case Field::Q:
                *out++ = cur.Q[k];
                break;
            case Field::Wlev:
                *out++ = unit.ShownWlev(k);
                break;
            case Field::Dep:
                *out++ = unit.ShownDep(k);
                break;
            case Field::U:
                *out++ = cur.U[k];
                break;
            case Field::Bedz:
                *out++ = unit.Bedz[k];
                break;
            }
        }
    }
    return m_floatOut.data();
}

// Has a buffer of its own, so the result survives calls of GatherFloats and GetDepthCodes.
const std::uint8_t *CRiverOneSim::GetIsOvers()
{
    if (!m_configured)
        return nullptr;
    std::uint8_t *out = m_isOverOut.data();
    for (const UnitRange &r : m_ranges)
    {
        const CRiverOneSimUnit &unit = *m_units[static_cast<std::size_t>(r.unit)];
        for (int k = r.first; k <= r.last; ++k)
            *out++ = unit.ShownIsOver(k);
    }
    return m_isOverOut.data();
}

const std::uint8_t *CRiverOneSim::GetDepthCodes()
{
    if (!m_configured)
        return nullptr;
    std::uint8_t *out = m_depthCodeOut.data();
    for (const UnitRange &r : m_ranges)
    {
        const CRiverOneSimUnit &unit = *m_units[static_cast<std::size_t>(r.unit)];
        for (int k = r.first; k <= r.last; ++k)
            *out++ = unit.ShownDepthCode(k);
    }
    return m_depthCodeOut.data();
}

} // namespace RiverOne
