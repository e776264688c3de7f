// The rain hand-over of plane_rain.h.
#include <pvx/plane_rain.h>
#include <pvx/simulation.h>

#include <SkEngineInternal.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <unordered_set>

namespace
{
constexpr int32_t kPlaneRainBlockCells = 30;
constexpr int32_t kPlaneRainBlockSide = 32;

bool SameRainBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The block of a cell coordinate, rounded towards minus infinity.
int64_t PlaneRainBlockOf(int32_t c)
{
    const int64_t q = c / kPlaneRainBlockCells;
    return c % kPlaneRainBlockCells < 0 ? q - 1 : q;
}

uint64_t PlaneRainBlockKey(int64_t bi, int64_t bj)
{
    return uint64_t(uint32_t(bi)) << 32 | uint32_t(bj);
}

// The blocks with a valid cell of their own, by key. Only a block's own cells count: its halo
// mirrors its neighbours' cells, which may have been opened since the block was made without one.
std::unordered_set<uint64_t> PlaneRainFilledBlocks(SkPlaneHandle plane)
{
    std::unordered_set<uint64_t> filled;
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        const uint8_t *valid = SkPlane_GetValidS(plane);
        bool any = false;
        for (int32_t row = 1; row <= kPlaneRainBlockCells && !any; ++row)
            for (int32_t column = 1; column <= kPlaneRainBlockCells && !any; ++column)
                any = valid[row * kPlaneRainBlockSide + column] != 0;
        if (!any)
            continue;
        int32_t i0 = 0;
        int32_t j0 = 0;
        SkPlane_GetIj0(plane, &i0, &j0);
        filled.insert(PlaneRainBlockKey((int64_t(i0) + 1) / kPlaneRainBlockCells,
                                        (int64_t(j0) + 1) / kPlaneRainBlockCells));
    }
    return filled;
}

// Adds list cell k to the rows: it lengthens the last row when it follows that row's last cell
// both in the list and along i.
void AddToRuns(std::vector<SkPlaneCellRun> &runs, size_t &lastInRuns, size_t k, const CPvxCell &cell)
{
    if (!runs.empty() && lastInRuns + 1 == k && cell.j == runs.back().j &&
        int64_t(cell.i) == int64_t(runs.back().i) + runs.back().count)
        ++runs.back().count;
    else
        runs.push_back({cell.i, cell.j, 1});
    lastInRuns = k;
}

// The engine's SkPlane_SetPrecip for every cell of the rows, in their order, in as few calls as
// the counts allow; rates as SkPlaneInternal_SetPrecipRuns takes them.
void HandRuns(CPvxSimulation &simulation, const std::vector<SkPlaneCellRun> &runs, const float *rates,
              float uniformRate)
{
    if (runs.empty())
        return;
    for (size_t from = 0; from < runs.size();)
    {
        const size_t part = std::min<size_t>(runs.size() - from, size_t(INT32_MAX));
        SkPlaneInternal_SetPrecipRuns(simulation.plane, runs.data() + from, int32_t(part), rates,
                                      uniformRate);
        if (rates != nullptr)
        {
            for (size_t r = from; r < from + part; ++r)
                rates += runs[r].count;
        }
        from += part;
    }
    ++simulation.planeRainWrites;
}
} // namespace

void CPvxPlaneRain::Forget()
{
    m_handed.clear();
    m_handedTailStale = false;
    m_kept.clear();
    m_unsettled = 0;
    m_handedKnown = false;
    m_uniform = false;
    m_blocksLooked = -1;
    m_allRuns.clear();
}

void CPvxPlaneRain::Release(CPvxSimulation &simulation, const CPvxCellList &cells)
{
    for (const CPvxCell &cell : cells)
        SkPlane_SetPrecip(simulation.plane, cell.i, cell.j, 0.0f);
    if (!cells.empty())
        ++simulation.planeRainWrites;
    Forget();
}

template <class Rate>
void CPvxPlaneRain::Hand(CPvxSimulation &simulation, const CPvxCellList &cells, Rate rate)
{
    if (m_kept.size() != cells.size())
    {
        Forget();
        m_handed.assign(cells.size(), 0.0f);
        m_kept.assign(cells.size(), 0);
        m_unsettled = cells.size();
    }
    const bool known = m_handedKnown && m_writesSeen == simulation.planeRainWrites;
    // A new rate for a whole list of kept cells that all hold the last one: every cell gets its
    // call, in the rows of the whole list (gathered once for the list).
    if (Rate::kUniform && known && m_uniform && m_unsettled == 0 && !cells.empty() &&
        !SameRainBits(rate(0), m_handed[0]))
    {
        if (m_allRuns.empty())
        {
            size_t last = SIZE_MAX;
            for (size_t k = 0; k < cells.size(); ++k)
                AddToRuns(m_allRuns, last, k, cells[k]);
        }
        HandRuns(simulation, m_allRuns, nullptr, rate(0));
        // Every cell now holds the first cell's rate; the others' entries are written out only
        // when a hand-over looks at them one by one (4 bytes a cell at every change of the rain).
        m_handed[0] = rate(0);
        m_handedTailStale = true;
        m_writesSeen = simulation.planeRainWrites;
        return;
    }
    if (m_handedTailStale)
    {
        std::fill(m_handed.begin() + 1, m_handed.end(), m_handed[0]);
        m_handedTailStale = false;
    }
    bool positiveUnsettled = false;
    // The calls are gathered into rows of cells that follow each other in the list and along i,
    // and handed over in one engine call, which makes them in the list's order.
    m_runs.clear();
    m_runRates.clear();
    size_t last = SIZE_MAX;
    for (size_t k = 0; k < cells.size(); ++k)
    {
        const float v = rate(k);
        if (known && m_kept[k] && SameRainBits(v, m_handed[k]))
            continue;
        AddToRuns(m_runs, last, k, cells[k]);
        if constexpr (!Rate::kUniform)
            m_runRates.push_back(v);
        m_handed[k] = v;
        positiveUnsettled = positiveUnsettled || (!m_kept[k] && v > 0.0f);
    }
    HandRuns(simulation, m_runs, Rate::kUniform ? nullptr : m_runRates.data(),
             Rate::kUniform ? rate(0) : 0.0f);
    m_writesSeen = simulation.planeRainWrites;
    m_handedKnown = true;
    if (positiveUnsettled)
        Settle(simulation, cells);
}

void CPvxPlaneRain::Settle(CPvxSimulation &simulation, const CPvxCellList &cells)
{
    const int64_t blocks = SkPlane_GetUnitNum(simulation.plane);
    if (blocks == m_blocksLooked)
        return;
    m_blocksLooked = blocks;
    const std::unordered_set<uint64_t> filled = PlaneRainFilledBlocks(simulation.plane);
    for (size_t k = 0; k < cells.size(); ++k)
    {
        // Every unsettled cell was handed its rate just now.
        if (m_kept[k] || !(m_handed[k] > 0.0f))
            continue;
        if (filled.count(PlaneRainBlockKey(PlaneRainBlockOf(cells[k].i), PlaneRainBlockOf(cells[k].j))) != 0)
        {
            m_kept[k] = 1;
            --m_unsettled;
        }
    }
}

namespace
{
// One rate for every cell, handed to the engine once for all of them.
struct UniformRate
{
    static constexpr bool kUniform = true;
    float mmPerHour;
    float operator()(size_t) const { return mmPerHour; }
};

// A rate of its own for each cell.
struct EachRate
{
    static constexpr bool kUniform = false;
    const std::vector<float> &rates;
    float operator()(size_t k) const { return rates[k]; }
};
} // namespace

void CPvxPlaneRain::SetAll(CPvxSimulation &simulation, const CPvxCellList &cells, float mmPerHour)
{
    if (m_uniform && m_unsettled == 0 && m_handedKnown && m_writesSeen == simulation.planeRainWrites &&
        m_kept.size() == cells.size() && (cells.empty() || SameRainBits(mmPerHour, m_handed[0])))
        return;
    Hand(simulation, cells, UniformRate{mmPerHour});
    m_uniform = true;
}

void CPvxPlaneRain::SetEach(CPvxSimulation &simulation, const CPvxCellList &cells,
                            const std::vector<float> &rates)
{
    Hand(simulation, cells, EachRate{rates});
    m_uniform = false;
}
