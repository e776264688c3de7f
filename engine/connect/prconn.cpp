// The plane-river connector's life after Configurate: settings, the bank unit lists, the indexes
// and the active list, and the per-step exchange.
#include "connect/prconn.h"

#include "cache_fetch.h"
#include "connect/prconn_cells.h"
#include "draw_log.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
// The walks over the units at every step find them out of this thread's cache, the plane's
// passes having gone through it since: the units some places ahead are asked for meanwhile.
template <class Pointer> void FetchAhead(const std::vector<Pointer> &units, std::size_t n)
{
    constexpr std::size_t kAhead = 16;
    // Keeps the index inside the list; for the last units there is nothing further ahead to ask
    // for.
    if (n + kAhead >= units.size())
        return;
    const CPRConnUnit &unit = *units[n + kAhead];
    SkEngine::FetchLine(&unit);
    SkEngine::FetchLine(&unit.rate);
}

// An inset of 0.1 of the cell on both sides marks a unit disabled on an invalid plane cell.
constexpr double kDisabledMarkInset = 0.1;
// The sentinel of a bank unit list lies this far beyond the last entry.
constexpr double kSentinelSpan = 10.0;
} // namespace

CPRConn::~CPRConn() = default;

bool CPRConn::SetSims(CBaseSim *a, CBaseSim *b)
{
    m_river = dynamic_cast<RiverOne::CRiverOneSim *>(a);
    m_plane = dynamic_cast<PlaneTwo::CPlaneTwoSim *>(b);
    return false;
}

int CPRConn::GetSim0Index() const
{
    return m_river != nullptr ? m_river->GetIndex() : -1;
}

int CPRConn::GetSim1Index() const
{
    return m_plane != nullptr ? m_plane->GetIndex() : -1;
}

void CPRConn::SetExpressionOfRiverLine(std::int32_t expression)
{
    // A value other than 0 or 1 is stored but leaves the width and lateral settings as they were.
    m_expression = expression;
    if (expression == 0)
    {
        m_riverWidth = 1;
        m_rightLaterals = 1;
        m_leftLaterals = 1;
    }
    else if (expression == 1)
    {
        m_riverWidth = 0;
        m_rightLaterals = 1;
        m_leftLaterals = 0;
    }
}

void CPRConn::SetLateralUnits(std::uint8_t bank, bool on)
{
    if (bank == 1)
        m_rightLaterals = on ? 1 : 0;
    else
        m_leftLaterals = on ? 1 : 0;
}

void CPRConn::SetTerminalUnit(bool front, std::int32_t i, std::int32_t j, std::uint8_t sideFlag)
{
    (front ? m_front : m_back) = TerminalSetting{1, i, j, sideFlag};
}

CPRConnUnit *CPRConn::FirstUnit()
{
    m_cursor = 0;
    return m_units.empty() ? nullptr : m_units.front().get();
}

CPRConnUnit *CPRConn::NextUnit()
{
    if (m_cursor < m_units.size())
        ++m_cursor;
    return m_cursor < m_units.size() ? m_units[m_cursor].get() : nullptr;
}

CPRConnUnitTerminalCell *CPRConn::TerminalAtBack() const
{
    // The terminals are stored without a gap: the back one has place 1 when a front one is enabled
    // and place 0 otherwise.
    return m_front.enabled ? m_terminals[1].get() : m_terminals[0].get();
}

int CPRConn::DisableUnitsInRiverCells(const RiverOne::CRiverOneSim *river, std::int32_t first, std::int32_t last)
{
    int disabled = 0;
    for (const auto &unit : m_units)
    {
        if (unit->river != river || unit->riverCell < first || unit->riverCell > last)
            continue;
        // Units that were already disabled are counted as well. BuildIndexes, run by the first
        // Exchange, leaves out the units disabled by then.
        unit->enabled = 0;
        ++disabled;
    }
    return disabled;
}

std::vector<CPRConn::BankEntry> CPRConn::MakeBankUnitList(bool right) const
{
    std::vector<BankEntry> list;
    if (m_units.empty())
        return list;
    // Right-bank units come first in line order, left-bank units last in reverse line order: both
    // runs give increasing s.
    if (right)
    {
        // The walk stops at the first left-bank unit, so it relies on the units of one bank lying
        // together.
        for (std::size_t k = 0; k < m_units.size() && m_units[k]->isRight; ++k)
            list.push_back({m_units[k]->s, m_units[k].get(), m_units[k]->id});
    }
    else
    {
        // The decrement happens in the test, so the body sees a valid index and the unsigned
        // counter is not used after it wraps.
        for (std::size_t k = m_units.size(); k-- > 0 && !m_units[k]->isRight;)
            list.push_back({m_units[k]->s, m_units[k].get(), m_units[k]->id});
    }
    // The sentinel gives the last real entry an end: a last unit at s 250 reaches to 260. A bank
    // without units yields the sentinel alone.
    const double end = list.empty() ? kSentinelSpan : list.back().s + kSentinelSpan;
    list.push_back({end, nullptr, -1});
    return list;
}

// Finds the last entry whose s is not beyond x, walking from the hint, so nearby lookups are
// short. With entries at 0, 100, 200 and the sentinel at 210, x 150 gives 1 and x -5 gives -1. An
// x of 500 gives 3, the sentinel itself, so callers have to clamp before using the unit.
int CPRConn::FindUnitInterval(const std::vector<BankEntry> &list, double x, int hint)
{
    const int entries = static_cast<int>(list.size());
    if (entries < 2)
        return -1;
    int e = std::clamp(hint, 0, entries - 2);
    if (x >= list[static_cast<std::size_t>(e)].s)
    {
        while (e + 1 < entries && list[static_cast<std::size_t>(e) + 1].s <= x)
            ++e;
        return e;
    }
    while (e > 0)
    {
        --e;
        if (list[static_cast<std::size_t>(e)].s <= x)
            return e;
    }
    return -1;
}

// Takes the section from s1 to s2 out of the unit widths: the two end entries lose their overlap
// and the units between them lose everything. With entries at 0, 100, 200 and 300, a section from
// 50 to 250 takes 50 from the first and third and sets the second to 0.
void CPRConn::ApplyOverflowSection(const std::vector<BankEntry> &list, double s1, double s2, std::uint8_t code)
{
    // Leaves out the sentinel, whose unit is null.
    const int real = static_cast<int>(list.size()) - 1;
    if (real < 1 || !std::isfinite(s1) || !std::isfinite(s2))
        return;
    // The clamps bring a position before the first entry to that entry and one beyond the last to
    // the last real entry, so narrow never meets the sentinel.
    const int e1 = std::clamp(FindUnitInterval(list, s1, 0), 0, real - 1);
    const int e2 = std::clamp(FindUnitInterval(list, s2, e1), 0, real - 1);
    // Along the left bank the ids fall with s.
    const bool firstIsLower = list[static_cast<std::size_t>(e1)].id <= list[static_cast<std::size_t>(e2)].id;
    const int lo = firstIsLower ? e1 : e2;
    const int hi = firstIsLower ? e2 : e1;
    auto narrow = [&](int e)
    {
        const BankEntry &entry = list[static_cast<std::size_t>(e)];
        CPRConnUnit &unit = *entry.unit;
        // A section that misses the entry narrows nothing.
        const double overlap = std::min(list[static_cast<std::size_t>(e) + 1].s, s2) - std::max(entry.s, s1);
        unit.width -= static_cast<float>(std::max(overlap, 0.0));
        // A remainder under 0.1 counts as nothing left. Code 3 also disables the unit, while other
        // codes leave it enabled with width 0.
        if (unit.width < 0.1f)
        {
            unit.width = 0.0f;
            if (code == 3)
                unit.enabled = 0;
        }
        unit.widthSelect = code;
    };
    narrow(lo);
    // A section inside a single entry must be subtracted once only.
    if (hi != lo)
        narrow(hi);
    const std::int64_t firstId = m_units.front()->id;
    const std::int64_t loId = list[static_cast<std::size_t>(lo)].id;
    const std::int64_t hiId = list[static_cast<std::size_t>(hi)].id;
    // Strictly between the two ends, which narrow has already handled. The id offset from the
    // first unit serves as the index, so ids have to run on in unit order; an offset outside the
    // list is skipped.
    for (std::int64_t id = loId + 1; id < hiId; ++id)
    {
        const std::int64_t k = id - firstId;
        if (k < 0 || k >= static_cast<std::int64_t>(m_units.size()))
            continue;
        CPRConnUnit &unit = *m_units[static_cast<std::size_t>(k)];
        unit.width = 0.0f;
        unit.widthSelect = code;
        if (code == 3)
            unit.enabled = 0;
    }
}

void CPRConn::CopyOneWay()
{
    for (const auto &unit : m_units)
    {
        // Other units keep the one-way setting they have.
        if (unit->planeTakesWater)
            unit->oneWay = m_oneWay;
    }
}

// Groups the enabled units by river cell and by plane cell, so that a wet cell leads straight to
// its units. Both groupings share one array, river part first, and each record holds its start and
// count: units in river cells 4, 4 and 7 give the records (4, 0, 2) and (7, 2, 1), and the plane
// part begins at 3.
void CPRConn::BuildIndexes()
{
    CopyOneWay();
    std::vector<std::pair<std::int32_t, CPRConnUnit *>> byCell;
    std::vector<std::tuple<std::uint64_t, std::int32_t, CPRConnUnit *>> byPlane;
    for (const auto &unit : m_units)
    {
        if (!unit->enabled)
            continue;
        byCell.emplace_back(unit->riverCell, unit.get());
        // A one-way unit is left out here, so a wet plane cell cannot bring it onto the active
        // list.
        if (!unit->oneWay)
            byPlane.emplace_back(unit->planeBlock->uid, unit->blockIndex, unit.get());
    }
    // Stable sorts keep the units of one record in unit order; blocks sort by key, so that the
    // order of the active list, and with it every sum of rates, repeats from run to run.
    std::stable_sort(byCell.begin(), byCell.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::stable_sort(byPlane.begin(), byPlane.end(), [](const auto &a, const auto &b)
                     { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });

    m_slices = std::make_unique<CPRConnUnit *[]>(byCell.size() + byPlane.size());
    m_riverCells.clear();
    m_planeCells.clear();
    std::size_t next = 0;
    for (const auto &[cell, unit] : byCell)
    {
        if (m_riverCells.empty() || m_riverCells.back().cell != cell)
            m_riverCells.push_back({cell, next, 0});
        ++m_riverCells.back().count;
        m_slices[next++] = unit;
    }
    for (const auto &[uid, k, unit] : byPlane)
    {
        if (m_planeCells.empty() || m_planeCells.back().block != unit->planeBlock || m_planeCells.back().k != k)
            m_planeCells.push_back({unit->planeBlock, k, next, 0});
        ++m_planeCells.back().count;
        m_slices[next++] = unit;
    }
}

// Does not test the mark itself. A unit joined twice would be stepped and summed twice, so callers
// check listed wherever a unit can turn up more than once.
void CPRConn::Join(CPRConnUnit &unit)
{
    unit.listed = 1;
    m_active.push_back(&unit);
}

// Expects an empty list and cleared marks, which Exchange provides. Units join for a fixed rate,
// then for their river cell, then for a wet plane cell, and a unit that qualifies several times is
// kept once.
void CPRConn::RebuildActiveList()
{
    // One walk over the units: a unit's rate is not read by the joins of the units before it.
    for (std::size_t n = 0; n < m_units.size(); ++n)
    {
        FetchAhead(m_units, n);
        CPRConnUnit &unit = *m_units[n];
        unit.rate = 0.0f;
        // Fixed-rate units join whatever the water does, even disabled ones if an overflow section
        // has set their widthSelect.
        if (unit.fixedRateMode && (unit.enabled || unit.widthSelect != 0))
            Join(unit);
    }
    if (m_river->AnyOver())
    {
        const std::uint8_t *codes = m_river->GetDepthCodes();
        for (const RiverCellRecord &record : m_riverCells)
        {
            if (codes == nullptr)
                break;
            const std::uint8_t code = codes[record.cell];
            if ((code & 2) == 0)
                continue;
            for (std::int32_t m = 0; m < record.count; ++m)
            {
                CPRConnUnit &unit = *m_slices[record.first + static_cast<std::size_t>(m)];
                // The cell's code has to share a bit with the unit's mask, so units of the same
                // river cell can join independently.
                if (!unit.listed && (code & unit.bankMask) != 0)
                    Join(unit);
            }
        }
    }
    if (!m_oneWay && m_plane->GetComputingUnitCount() > 0)
    {
        // The blocks' headers are asked for two dozen records ahead, the cells' wet flags a
        // dozen ahead, once the header that points at them has come.
        for (std::size_t n = 0; n < m_planeCells.size(); ++n)
        {
            if (n + 24 < m_planeCells.size())
            {
                SkEngine::FetchLine(&m_planeCells[n + 24].block->state);
                SkEngine::FetchLine(&m_planeCells[n + 24].block->wet);
            }
            if (n + 12 < m_planeCells.size())
                SkEngine::FetchLine(m_planeCells[n + 12].block->wet + m_planeCells[n + 12].k);
            const PlaneCellRecord &record = m_planeCells[n];
            // Wetness is read only for fully active blocks; cells of other blocks bring in no
            // units.
            if (!record.block->IsFullyActive() || record.block->wet[record.k] != 1)
                continue;
            for (std::int32_t m = 0; m < record.count; ++m)
            {
                CPRConnUnit &unit = *m_slices[record.first + static_cast<std::size_t>(m)];
                if (!unit.listed)
                    Join(unit);
            }
        }
    }
}

void CPRConn::Exchange(double t)
{
    const double dt = t - m_lastExchangeTime;
    // Recorded before the early return, so a connector that is enabled later counts only the last
    // interval and not the whole time it was off.
    m_lastExchangeTime = t;
    if (!m_enabled || m_river == nullptr || m_plane == nullptr)
        return;

    // Runs once, at the first exchange, and checks the plane cells before BuildIndexes, so that
    // units on invalid cells never enter the indexes.
    if (!m_started)
    {
        m_started = 1;
        const double dx = m_plane->Mesh().GetDx();
        const double dy = m_plane->Mesh().GetDy();
        for (const auto &unit : m_units)
        {
            if (!unit->enabled || !unit->planeTakesWater || m_plane->GetCellValid(unit->planeI, unit->planeJ) != 0)
                continue;
            unit->enabled = 0;
            // For cell 3 with dx 10 the mark runs from 31 to 39.
            const double x0 = (unit->planeI + kDisabledMarkInset) * dx;
            const double y0 = (unit->planeJ + kDisabledMarkInset) * dy;
            const double x1 = (unit->planeI + 1 - kDisabledMarkInset) * dx;
            const double y1 = (unit->planeJ + 1 - kDisabledMarkInset) * dy;
            SkEngine::DrawRect(x0, y0, x1, y1, 0);
            SkEngine::DrawCross(x0, y0, x1, y1);
        }
        for (const auto &terminal : m_terminals)
        {
            // A terminal on an invalid cell stays enabled if the cell's ground flag is set.
            if (terminal && m_plane->GetCellValid(terminal->planeI, terminal->planeJ) == 0 &&
                !m_plane->GetCellGroundFlag(terminal->planeI, terminal->planeJ))
                terminal->enabled = 0;
        }
        BuildIndexes();
    }

    // Both simulators step no longer than the shorter of their two steps.
    m_plane->SetDtCap(PlaneTwo::kLargestFloat);
    // Both caps are lifted before the steps are read, so the limit of the last exchange does not
    // carry over into the new minimum. Steps of 0.5 s and 0.2 s then cap both simulators at 0.2 s.
    m_river->SetDtCap(FLT_MAX);
    const auto m = static_cast<float>(std::min(m_river->GetDt(), m_plane->GetDt()));
    m_river->SetDtCap(std::min(m, m_river->GetDtCap()));
    m_plane->SetDtCap(std::min(m, m_plane->GetDtCap()));

    // With an interval of 10 and the last relink at 20, the list is rebuilt from t = 30 on; an
    // interval of 0 rebuilds it at every exchange.
    const bool relink = m_linkUpdateInterval + m_lastRelinkTime <= t;
    for (std::size_t n = 0; n < m_active.size(); ++n)
    {
        FetchAhead(m_active, n);
        CPRConnUnit *unit = m_active[n];
        // The rate still holds the value of the last step and has to be summed before it is
        // cleared: a rate of 2 over 0.5 s adds 1.
        unit->sumQa += static_cast<double>(unit->rate) * dt;
        if (relink)
        {
            unit->rate = 0.0f;
            // The marks must be cleared through the old list before it is emptied, or its units
            // could not join again.
            unit->listed = 0;
        }
    }
    if (relink)
    {
        m_active.clear();
        RebuildActiveList();
        m_lastRelinkTime = t;
    }
}

void CPRConn::PostStep()
{
    if (!m_enabled)
        return;
    StepLevee(m_rightSlot);
    StepLevee(m_leftSlot);
    for (std::size_t n = 0; n < m_active.size(); ++n)
    {
        FetchAhead(m_active, n);
        // Only listed units are stepped, so one whose cell turns wet between two rebuilds has to
        // wait for the next.
        m_active[n]->Step();
    }
    for (const auto &terminal : m_terminals)
    {
        // Terminals are not on the active list and are called at each step; the test here covers
        // their existence, not their enabled flag.
        if (terminal)
            terminal->Step();
    }
}
