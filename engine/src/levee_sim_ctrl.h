// The precedence order of levee breaches: breaches are filed in groups (per river, or all in one
// group) as entries with an order key, and a run of equal keys may open only once every breach of
// the run before it has breached.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

class CLeveeSimCtrl;

namespace LeveeOne
{
class CLeveeOneBreach;
// Gives every breach of the order the address of the state byte of its first entry in its
// group (null when it has none). Entries no longer move once sorted, so the addresses hold for
// the rest of the run.
void HandOutPrecedenceStates(CLeveeSimCtrl &order);
} // namespace LeveeOne

struct CLeveeBreachEntry
{
    LeveeOne::CLeveeOneBreach *breach;
    std::uint8_t state; // kBreachWaiting, kBreachDue or kBreachBreached
    float key;          // order key: the precedence given to the breach
};

inline constexpr std::uint8_t kBreachWaiting = 0;
inline constexpr std::uint8_t kBreachDue = 1;
inline constexpr std::uint8_t kBreachBreached = 2;

class CLeveeSimCtrl
{
public:
    // Appending never moves the entries already filed; sorting does, which is why the breaches
    // take the addresses of their state bytes only after SortGroups.
    using EntryList = std::deque<CLeveeBreachEntry>;
    // Ordered by key, so that every run visits the groups alike.
    using GroupMap = std::map<std::int32_t, EntryList>;

    // The group key of all breaches when they are not grouped per river.
    static constexpr std::int32_t kSingleGroupKey = -1;

    // Files a waiting entry for the breach in the group of that key, creating the group.
    void AddEntry(std::int32_t groupKey, LeveeOne::CLeveeOneBreach *breach, float orderKey);

    bool GroupsPerRiver() const { return m_groupPerRiver != 0; }
    void SetGroupPerRiver(bool perRiver) { m_groupPerRiver = perRiver ? 1 : 0; }

    // With grouping per river off, merges every group into the single group (in map order, each
    // group's entries in their order); then sorts every group by order key, keeping the filing
    // order of equal keys, and marks the run of the smallest key due.
    void SortGroups();

    // Before every global step: in every group, once every entry of the run holding the latest
    // breached entry has breached, the run of the next key becomes due.
    void ApplyBreachOrder();

    // The state byte of the first entry of that breach in the group of that key; null when the
    // breach has none.
    std::uint8_t *FindEntryState(std::int32_t groupKey, const LeveeOne::CLeveeOneBreach *breach);

    GroupMap &Groups() { return m_groups; }
    const GroupMap &Groups() const { return m_groups; }

private:
    GroupMap m_groups;
    std::uint8_t m_groupPerRiver = 1;
};
