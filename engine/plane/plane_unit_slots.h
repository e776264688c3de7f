// The blocks of a plane by their block indices, in a dense grid over the box the blocks take:
// every per-cell entry point (setters, getters, rain, gauges) finds its cell's block with two
// subtractions, one bounds check and one load, where a hash lookup cost a third of a whole run's
// time on a rainy project. The box grows with the blocks, by half its size at a time, so a plane
// that water spreads over is re-laid only a logarithmic number of times. A plane whose blocks
// spread over more than kMaxSlots slots gives the grid up and is served by the hash map alone.
#pragma once

#include "plane/plane_unit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace PlaneTwo
{
class CUnitSlots
{
public:
    // 4 Mi slots: 32 MB of pointers, a box of 61,000 km x 61,000 km at 5 m cells.
    static constexpr std::int64_t kMaxSlots = std::int64_t(1) << 22;

    // False once the blocks spread too far: the hash map answers then.
    bool Covers() const noexcept { return m_covers; }

    // The block at (ui, uj), or null; only while Covers.
    CPlaneTwoSimUnit *Find(std::int32_t ui, std::int32_t uj) const noexcept
    {
        const std::uint64_t c = static_cast<std::uint64_t>(std::int64_t(ui) - m_ui0);
        const std::uint64_t r = static_cast<std::uint64_t>(std::int64_t(uj) - m_uj0);
        if (c >= static_cast<std::uint64_t>(m_cols) || r >= static_cast<std::uint64_t>(m_rows))
            return nullptr;
        return m_slots[static_cast<std::size_t>(r * static_cast<std::uint64_t>(m_cols) + c)];
    }

    // Puts a new block in its slot; the box grows first when the block lies outside it. all holds
    // every block of the plane, the new one included, to fill a grown grid from.
    void Insert(CPlaneTwoSimUnit *unit, const std::vector<CPlaneTwoSimUnit *> &all) noexcept
    {
        if (!m_covers)
            return;
        const std::int32_t ui = unit->UnitI(), uj = unit->UnitJ();
        if (!Inside(ui, uj) && !Grow(ui, uj, all))
            return;
        m_slots[Slot(ui, uj)] = unit;
    }

    void Erase(const CPlaneTwoSimUnit *unit) noexcept
    {
        if (m_covers && Inside(unit->UnitI(), unit->UnitJ()))
            m_slots[Slot(unit->UnitI(), unit->UnitJ())] = nullptr;
    }

private:
    bool Inside(std::int32_t ui, std::int32_t uj) const noexcept
    {
        return std::int64_t(ui) - m_ui0 >= 0 && std::int64_t(ui) - m_ui0 < m_cols && std::int64_t(uj) - m_uj0 >= 0 &&
               std::int64_t(uj) - m_uj0 < m_rows;
    }
    std::size_t Slot(std::int32_t ui, std::int32_t uj) const noexcept
    {
        return static_cast<std::size_t>((std::int64_t(uj) - m_uj0) * m_cols + (std::int64_t(ui) - m_ui0));
    }

    // One axis of the grown box: the old range [lo, lo + size) widened to take c, with half the
    // new width again on the side it grew (at least four blocks).
    static void GrowAxis(std::int64_t &lo, std::int64_t &size, std::int64_t c) noexcept
    {
        if (size == 0)
        {
            lo = c - 4;
            size = 9;
            return;
        }
        std::int64_t hi = lo + size - 1;
        if (c >= lo && c <= hi)
            return;
        const std::int64_t pad = std::max<std::int64_t>(4, (std::max(hi, c) - std::min(lo, c) + 1) / 2);
        if (c < lo)
            lo = c - pad;
        else
            hi = c + pad;
        size = hi - lo + 1;
    }

    bool Grow(std::int32_t ui, std::int32_t uj, const std::vector<CPlaneTwoSimUnit *> &all) noexcept
    {
        std::int64_t ui0 = m_ui0, uj0 = m_uj0, cols = m_cols, rows = m_rows;
        GrowAxis(ui0, cols, ui);
        GrowAxis(uj0, rows, uj);
        if (cols > kMaxSlots || rows > kMaxSlots || cols * rows > kMaxSlots)
            return GiveUp();
        try
        {
            m_slots.assign(static_cast<std::size_t>(cols * rows), nullptr);
        }
        catch (const std::bad_alloc &)
        {
            return GiveUp();
        }
        m_ui0 = ui0;
        m_uj0 = uj0;
        m_cols = cols;
        m_rows = rows;
        for (CPlaneTwoSimUnit *u : all)
            m_slots[Slot(u->UnitI(), u->UnitJ())] = u;
        return true;
    }

    bool GiveUp() noexcept
    {
        m_covers = false;
        std::vector<CPlaneTwoSimUnit *>().swap(m_slots);
        m_cols = m_rows = 0;
        return false;
    }

    bool m_covers = true;
    std::int64_t m_ui0 = 0, m_uj0 = 0, m_cols = 0, m_rows = 0;
    std::vector<CPlaneTwoSimUnit *> m_slots;
};
} // namespace PlaneTwo
