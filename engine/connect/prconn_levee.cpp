// The plane-river connector's levee coupling: each bank's breaches are fed the river and plane
// state at their centre unit, and their discharge per metre drives the bank's units under the
// breach stretch at a fixed rate.
#include "connect/levee_one.h"
#include "connect/prconn.h"

#include "draw_log.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"

#include <algorithm>

namespace
{
// The mark of a breach's centre cell, inset by 0.1 of the cell.
constexpr int kBreachColour = 0x008080;
constexpr double kBreachMarkInset = 0.1;
// A unit steers its overflow along the breach's angle only within a quarter turn.
constexpr double kBreachQuarterTurn = 1.5707963267948966;
} // namespace

// The levee is filed under the bank it reports, left or right. A second levee for the same bank
// replaces the first in its slot.
bool CPRConn::AddLeveeOneSim(CBaseSim *sim)
{
    if (sim == nullptr || sim->GetType() != kSimTypeLeveeOne)
        return false;
    // The type check above is what makes this static_cast valid, since the cast itself checks
    // nothing at run time.
    auto *levee = static_cast<LeveeOne::CLeveeOneSim *>(sim);
    (levee->IsRightBank() ? m_rightSlot : m_leftSlot).levee = levee;
    return true;
}

// The argument only selects the bank. The levee configured is the one already held in that bank's
// slot, so AddLeveeOneSim has to come first or the call returns false.
bool CPRConn::ConfigurateWithLeveeOneSim(const LeveeOne::CLeveeOneSim &sim)
{
    const bool right = sim.IsRightBank();
    return ConfigurateLevee(right ? m_rightSlot : m_leftSlot, right);
}

// Rebuilds the bank's unit list and makes one record per breach, tying it to the unit at its
// centre. With no levee or no breaches it returns false before touching the slot's units or
// records.
bool CPRConn::ConfigurateLevee(BankSlot &slot, bool right)
{
    if (slot.levee == nullptr || slot.levee->Breaches().empty())
        return false;
    slot.units = MakeBankUnitList(right);
    slot.records.clear();
    // The last entry only closes the interval before it: 5 entries give 4 units, 0 to 3, and entry
    // 4 supplies just the end position of unit 3.
    const int real = static_cast<int>(slot.units.size()) - 1;
    const double dx = m_plane != nullptr ? m_plane->Mesh().GetDx() : 0.0;
    const double dy = m_plane != nullptr ? m_plane->Mesh().GetDy() : 0.0;
    int hint = 0;
    for (const auto &owned : slot.levee->Breaches())
    {
        LeveeOne::CLeveeOneBreach &breach = *owned;
        BreachRecord record{};
        record.breach = &breach;
        record.centreUnit = nullptr;
        record.centreEntry = -1;
        if (real >= 1)
        {
            // The clamp puts a breach beyond either end of the list on the nearest end unit. It
            // needs real >= 1, because std::clamp is undefined when the upper bound is below the
            // lower.
            const int e = std::clamp(FindUnitInterval(slot.units, breach.position, hint), 0, real - 1);
            hint = e;
            record.centreEntry = e;
            record.centreUnit = slot.units[static_cast<std::size_t>(e)].unit;
        }
        slot.records.push_back(record);
        CPRConnUnit *centre = record.centreUnit;
        if (centre == nullptr)
            continue;
        // A ground level that was given is kept; otherwise the breach takes that of its centre
        // cell.
        if (!breach.planeGroundLevelGiven)
            breach.SetPlaneGroundLevel(centre->planeBlock->glev[centre->blockIndex]);
        // With planeI = 3 and dx = 10 the mark runs from x = 31 to x = 39.
        const double x0 = (centre->planeI + kBreachMarkInset) * dx;
        const double y0 = (centre->planeJ + kBreachMarkInset) * dy;
        const double x1 = (centre->planeI + 1 - kBreachMarkInset) * dx;
        const double y1 = (centre->planeJ + 1 - kBreachMarkInset) * dy;
        SkEngine::DrawRect(x0, y0, x1, y1, kBreachColour);
        SK_LOG("Set breach point, riverId=%d, riverSCenter=%lf, isRight=%d, riverSeq=%d, planeX=%lf, planeY=%lf, "
               "planeI=%d, planeJ=%d, planeGlev=%f, breachGlev=%f\n",
               m_river->GetRiverId(), breach.position, static_cast<int>(centre->isRight), centre->riverCell,
               centre->planeI * dx, centre->planeJ * dy, centre->planeI, centre->planeJ,
               static_cast<double>(centre->planeGroundLevel), static_cast<double>(breach.planeGroundLevel));
    }
    return true;
}

// For each breach, first passes its discharge to the units, then refreshes the states it reads.
// The q used here therefore predates the levels written in the same call.
void CPRConn::StepLevee(BankSlot &slot)
{
    const int real = static_cast<int>(slot.units.size()) - 1;
    if (slot.levee == nullptr || slot.records.empty() || real < 1)
        return;
    auto entryStart = [&slot](int e) { return slot.units[static_cast<std::size_t>(e)].s; };
    auto drive = [this, &slot](int e, float q, double width, bool direction, float angle)
    {
        CPRConnUnit &unit = *slot.units[static_cast<std::size_t>(e)].unit;
        unit.fixedRate = q;
        unit.fixedRateMode = 1;
        unit.width = static_cast<float>(width);
        if (direction)
            unit.SetDirection(angle);
        // A unit the breach reaches exchanges from this step on, not from the next relinking;
        // which units may take part is the relinking's rule, so a disabled unit stays out here too.
        if (!unit.listed && (unit.enabled || unit.widthSelect != 0))
            Join(unit);
    };
    for (BreachRecord &record : slot.records)
    {
        LeveeOne::CLeveeOneBreach &breach = *record.breach;
        const std::uint8_t active = breach.IsBreachedAndActive() ? 1 : 0;
        const double a = breach.stretchStart;
        const double b = breach.stretchEnd;
        const auto q = static_cast<float>(breach.q);
        // Units are rewritten only when the activity, the stretch or the discharge has changed.
        if (active != record.lastActive || a != record.lastStart || b != record.lastEnd || q != record.lastQ)
        {
            // The old stretch is zeroed before the new one is driven. In the reverse order, units
            // common to both would lose their new rate, and without this step units that dropped
            // out would keep discharging.
            if (record.covers)
            {
                for (int e = record.first; e <= record.last; ++e)
                {
                    CPRConnUnit &unit = *slot.units[static_cast<std::size_t>(e)].unit;
                    unit.fixedRateMode = 1;
                    unit.width = 0.0f;
                    unit.fixedRate = 0.0f;
                }
            }
            const double angle = breach.sideOverflowAngle;
            // An angle outside this range, such as -1, leaves the unit's direction as it was.
            const bool direction = 0.0 <= angle && angle <= kBreachQuarterTurn;
            if (active)
            {
                const int first = std::clamp(FindUnitInterval(slot.units, a, record.first), 0, real - 1);
                const int last = std::clamp(FindUnitInterval(slot.units, b, record.last), 0, real - 1);
                record.covers = 1;
                record.first = first;
                record.last = last;
                // End units get only the part of their length inside the stretch. With entries at
                // 0, 10, 20 and 30 and a stretch from 5 to 25, the widths are 5, 10 and 5, which
                // add up to 20. A stretch from 12 to 17 lies in one unit, where the min gives 17 -
                // 12 = 5.
                drive(first, q, std::min(entryStart(first + 1), b) - a, direction, breach.sideOverflowAngle);
                if (last != first)
                    drive(last, q, b - std::max(entryStart(last), a), direction, breach.sideOverflowAngle);
                for (int e = first + 1; e < last; ++e)
                    drive(e, q, entryStart(e + 1) - entryStart(e), direction, breach.sideOverflowAngle);
            }
            record.lastActive = active;
            record.lastStart = a;
            record.lastEnd = b;
            record.lastQ = q;
        }

        // This part runs on every step, even for an inactive or unchanged breach, so its river and
        // plane states stay current.
        const CPRConnUnit *centre = record.centreUnit;
        if (centre == nullptr)
            continue;
        const RiverOne::CRiverOneSimUnit &river = *centre->riverUnit;
        const int slotIndex = centre->riverSlot;
        breach.riverBedLevel = river.Bedz[slotIndex];
        breach.riverDischarge = river.Cur().Q[slotIndex];
        breach.riverLevel = river.ShownWlev(slotIndex);
        breach.riverWet = river.Cur().IsWet[slotIndex];
        const PlaneTwo::CPlaneTwoSimUnit &block = *centre->planeBlock;
        breach.planeLevel = block.wlev[centre->blockIndex];
        // A wet cell counts only if its water stands above the breach's ground level: with that
        // level at 2.0 and water at 1.5, planeWet is 0.
        breach.planeWet = block.wet[centre->blockIndex] != 0 && block.wlev[centre->blockIndex] > breach.planeGroundLevel
                              ? 1
                              : 0;
    }
}
