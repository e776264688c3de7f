/*
 * Decides which levee breaches may open next. SortGroups orders the filed entries and marks the
 * first run of equal keys due; ApplyBreachOrder then moves each group on by one run when the
 * current one has breached. The breached state is only read here: it arrives from outside, through
 * state bytes such as FindEntryState hands out.
 */
#include "levee_sim_ctrl.h"

#include <algorithm>
#include <cstddef>

void CLeveeSimCtrl::AddEntry(std::int32_t groupKey, LeveeOne::CLeveeOneBreach *breach, float orderKey)
{
    m_groups[groupKey].push_back(CLeveeBreachEntry{breach, kBreachWaiting, orderKey});
}

void CLeveeSimCtrl::SortGroups()
{
    if (m_groupPerRiver == 0)
    {
        // Every entry, the single group's own included, in the map's order.
        EntryList merged;
        for (auto &[key, entries] : m_groups)
            merged.insert(merged.end(), entries.begin(), entries.end());
        m_groups.clear();
        m_groups.emplace(kSingleGroupKey, std::move(merged));
    }
    for (auto &[groupKey, entries] : m_groups)
    {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const CLeveeBreachEntry &a, const CLeveeBreachEntry &b)
                         { return a.key < b.key; });
        if (entries.empty())
            continue;
        const float first = entries.front().key;
        for (auto &entry : entries)
        {
            if (entry.key != first)
                break;
            entry.state = kBreachDue;
        }
    }
}

namespace
{
void ApplyToGroup(CLeveeSimCtrl::EntryList &entries)
{
    const std::size_t n = entries.size();
    std::size_t last = n;
    for (std::size_t i = n; i-- > 0;)
    {
        if (entries[i].state == kBreachBreached)
        {
            last = i;
            break;
        }
    }
    if (last == n)
        return;

    const float key = entries[last].key;
    std::size_t i = 0;
    while (i < n && entries[i].key != key)
        ++i;
    if (i == n) // a NaN key equals nothing, itself included
        return;
    // One unbreached entry in the run is enough to hold back the next run.
    bool allBreached = true;
    for (; i < n && entries[i].key == key; ++i)
        allBreached = allBreached && entries[i].state == kBreachBreached;
    if (!allBreached || i == n)
        return;

    const float next = entries[i].key;
    // Entries past the latest breached one are not breached, so this never sets a breached entry
    // back to due. With keys 1, 1, 2 the third entry becomes due once both of the first have
    // breached.
    for (; i < n && entries[i].key == next; ++i)
        entries[i].state = kBreachDue;
}
} // namespace

void CLeveeSimCtrl::ApplyBreachOrder()
{
    // Every group, whatever the groups before it hold: stopping at a group still breaching
    // would hold back the precedence of every river after it.
    for (auto &[key, entries] : m_groups)
        ApplyToGroup(entries);
}

std::uint8_t *CLeveeSimCtrl::FindEntryState(std::int32_t groupKey, const LeveeOne::CLeveeOneBreach *breach)
{
    // Unlike operator[], find does not create a group for an unknown key. After merging, only
    // kSingleGroupKey finds anything.
    const auto group = m_groups.find(groupKey);
    if (group == m_groups.end())
        return nullptr;
    for (auto &entry : group->second)
    {
        if (entry.breach == breach)
            return &entry.state;
    }
    return nullptr;
}
