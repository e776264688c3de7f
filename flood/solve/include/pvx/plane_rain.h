// The rain a condition hands to its plane cells, handed again only where the engine would see a
// change.
//
// Setting a cell's rain does more than store the rate: it touches the cell's block (computing,
// with a full keep-alive count) and, for a positive rate, keeps the block computing for good
// (unless no cell of the block is valid). A call may therefore be left out only where it would
// change nothing at all, which holds for a cell when
// - the cell's block is kept: a positive rate was handed to the cell while its block had a valid
//   cell. A kept block stays kept, is never dropped and never rests, so a later call neither
//   creates it nor wakes it; and
// - the cell already holds the rate, bit for bit: this condition handed it, and no rain condition
//   has set any cell since (the simulation counts the hand-overs in planeRainWrites).
// Every other cell gets its call, in the order of the cell list, so blocks are created, touched
// and dropped exactly as when every cell was set in every step. A steady rain then costs no call
// between its changes. The calls of one hand-over go to the engine together, as rows of cells
// along i in one call of its internal path (SkEngineInternal.h), which makes them in the same
// order: a changing rain over a million cells then costs some milliseconds, not a call a cell.
//
// Whether a block has a valid cell is read from the blocks themselves (the output iteration's
// validity bytes): a block that shows a valid cell of its own has one (a cell is opened only by
// an edit that also marks its block as having one). Only blocks that exist when a cell
// first takes a positive rate are looked at again, and only when the number of blocks changed
// since the last look; a cell left unsettled simply keeps its call in every step.
#pragma once

#include <pvx/rasterise.h>

#include <SkEngineInternal.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CPvxSimulation;

class CPvxPlaneRain
{
public:
    // The condition's cells were replaced or let go: nothing is known of them.
    void Forget();

    // Every cell at one rate (mm/h).
    void SetAll(CPvxSimulation &simulation, const CPvxCellList &cells, float mmPerHour);

    // Cell k at rates[k] (mm/h); rates has one entry per cell.
    void SetEach(CPvxSimulation &simulation, const CPvxCellList &cells, const std::vector<float> &rates);

    // Rain 0 on every cell, each with its call, as the condition lets go of its cells; then
    // nothing is known of them.
    void Release(CPvxSimulation &simulation, const CPvxCellList &cells);

    // Cells whose calls are still made whatever their rate (for tests).
    std::size_t UnsettledCells() const noexcept { return m_unsettled; }

private:
    template <class Rate> void Hand(CPvxSimulation &simulation, const CPvxCellList &cells, Rate rate);
    // Marks the cells that were just handed a positive rate and lie in a block with a valid cell.
    void Settle(CPvxSimulation &simulation, const CPvxCellList &cells);

    std::vector<float> m_handed;      // the rate each cell was last handed by this condition
    std::vector<std::uint8_t> m_kept; // 1 where the cell's block is known to be kept
    std::size_t m_unsettled = 0;      // cells whose m_kept is 0
    std::uint64_t m_writesSeen = 0;   // planeRainWrites after this condition's last hand-over
    bool m_handedKnown = false;       // m_handed is what the cells hold (given m_writesSeen)
    bool m_uniform = false;           // the last hand-over gave every cell m_handed's rate
    bool m_handedTailStale = false;   // every cell holds m_handed[0]; the others' entries are stale
    std::int64_t m_blocksLooked = -1; // the block count at the last look at the blocks
    // The hand-over's rows of cells and, for rates of their own, the rates in cell order.
    std::vector<SkPlaneCellRun> m_runs;
    std::vector<float> m_runRates;
    std::vector<SkPlaneCellRun> m_allRuns; // the rows of the whole list, once gathered
};
