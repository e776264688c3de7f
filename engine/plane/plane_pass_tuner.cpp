/*
 * Chooses the member count for the next attempt by trying neighbouring counts and comparing their
 * measured cost per block. Members gives the count, Record adds up the attempts made with it, and
 * a full window makes CloseWindow keep the count, go back to the former one or start a trial. A
 * nonzero m_left means a trial is running.
 */
#include "plane/plane_pass_tuner.h"

#include <algorithm>
#include <utility>

namespace PlaneTwo
{

std::size_t CPassTuner::Members(std::size_t ruleMembers)
{
    const std::size_t rule = std::max<std::size_t>(1, ruleMembers);
    if (m_current == 0)
        m_current = rule;
    if (rule != m_rule)
    {
        m_rule = rule;
        // Also ends a trial whose former count is now too high: on 2 members with m_left at 4, a
        // rule of 3 keeps the 2 and forgets the 4.
        if (m_current > rule || m_left > rule)
        {
            // A window of a count the rule no longer allows measures nothing that matters, nor
            // does a trial that would go back to one.
            m_current = std::min(m_current, rule);
            m_left = 0;
            m_trialWins = 0;
            m_windowNs = 0;
            m_windowBlocks = 0;
        }
    }
    return m_current;
}

void CPassTuner::Record(std::size_t members, std::int64_t ns, std::size_t blocks)
{
    if (members != m_current || blocks == 0 || ns <= 0)
        return;
    m_windowNs += ns;
    m_windowBlocks += blocks;
    if (m_windowNs >= kWindowNs)
        CloseWindow();
}

CPassTuner::Estimate &CPassTuner::EstimateOf(std::size_t members)
{
    // The resize may move the estimates, so a reference from an earlier call must not be used
    // after this one.
    if (m_estimates.size() <= members)
        m_estimates.resize(members + 1);
    return m_estimates[members];
}

bool CPassTuner::WantsMeasuring(std::size_t members)
{
    const Estimate &e = EstimateOf(members);
    // Windows are numbered from 1, which leaves 0 free to mean never measured.
    return e.window == 0 || m_windows - e.window > kRetryWindows;
}

void CPassTuner::CloseWindow()
{
    ++m_windows;
    Estimate &now = EstimateOf(m_current);
    const double cost = static_cast<double>(m_windowNs) / static_cast<double>(m_windowBlocks);
    // The count in use, measured in the window before as well, by the mean of the two.
    const bool again = m_left == 0 && now.window + 1 == m_windows;
    // Two windows in a row at 100 and 120 ns give 110; after a gap or during a trial the new cost
    // replaces the old.
    now.nsPerBlock = again ? 0.5 * (now.nsPerBlock + cost) : cost;
    now.window = m_windows;
    m_windowNs = 0;
    m_windowBlocks = 0;
    if (m_left != 0)
    {
        const double left = EstimateOf(m_left).nsPerBlock;
        if (m_current > m_left)
        {
            // With a former cost of 100 ns, a larger count is dropped above 125 ns, while a
            // smaller one must stay below 80 ns in two windows running.
            if (cost > left / kKeepShare)
                m_current = m_left;
            m_left = 0;
        }
        else if (!(cost < kKeepShare * left))
        {
            m_current = std::exchange(m_left, 0);
            m_trialWins = 0;
        }
        else if (++m_trialWins == kKeepWindows)
        {
            m_left = 0;
            m_trialWins = 0;
        }
        return;
    }
    // The lower count is tried first. At 4 members under a rule of 6 the candidates are 2 and 6;
    // at 1 member, down equals the current count and is skipped.
    const std::size_t down = std::max<std::size_t>(1, m_current / 2);
    const std::size_t up = std::min(m_rule, m_current * 2);
    for (const std::size_t next : {down, up})
    {
        if (next != m_current && WantsMeasuring(next))
        {
            m_left = m_current;
            m_current = next;
            m_trialWins = 0;
            return;
        }
    }
}

} // namespace PlaneTwo
