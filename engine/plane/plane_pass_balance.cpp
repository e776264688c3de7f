#include "plane/plane_pass_balance.h"

#include <algorithm>
#include <cmath>

namespace PlaneTwo
{

namespace
{
// Member m's first computing block of the equal split.
std::int64_t EvenCut(std::size_t m, std::size_t members, std::size_t computing)
{
    return static_cast<std::int64_t>(m * computing / members);
}
} // namespace

void CPassBalance::Cuts(std::size_t members, std::size_t computing, std::vector<std::size_t> &cuts)
{
    // Another count splits the order elsewhere: what the last one measured says nothing.
    if (m_shift.size() != members + 1)
        m_shift.assign(members + 1, 0);
    cuts.assign(members + 1, computing);
    cuts[0] = 0;
    for (std::size_t m = 1; m < members; ++m)
    {
        const auto lowest = static_cast<std::int64_t>(cuts[m - 1] + 1);
        const auto highest = static_cast<std::int64_t>(computing - (members - m));
        cuts[m] = static_cast<std::size_t>(
            std::clamp(EvenCut(m, members, computing) + m_shift[m], lowest, std::max(lowest, highest)));
    }
    m_cuts = cuts;
    if (m_shift != m_windowShift)
    {
        // A window measures one placement; a block more or less that computes (growth, a block
        // at rest) moves the cuts by little and keeps the window.
        m_windowShift = m_shift;
        StartWindow();
    }
}

void CPassBalance::StartWindow()
{
    m_sumNs.assign(m_cuts.size() - 1, 0);
    m_count.assign(m_cuts.size() - 1, 0);
    m_passes = 0;
}

void CPassBalance::Record(std::span<const std::int64_t> finishNs)
{
    if (m_cuts.size() != finishNs.size() + 1 || m_sumNs.size() != finishNs.size())
        return;
    for (std::size_t m = 0; m < finishNs.size(); ++m)
    {
        if (finishNs[m] < 0)
            continue;
        m_sumNs[m] += finishNs[m];
        ++m_count[m];
    }
    if (++m_passes >= kWindowPasses)
        CloseWindow();
}

void CPassBalance::CloseWindow()
{
    const std::size_t members = m_sumNs.size();
    const std::size_t computing = m_cuts.back();
    std::vector<double> mean(members, -1.0);
    for (std::size_t m = 0; m < members; ++m)
    {
        if (m_count[m] > 0)
            mean[m] = static_cast<double>(m_sumNs[m]) / m_count[m];
    }
    for (std::size_t m = 1; m < members; ++m)
    {
        if (mean[m - 1] < 0.0 || mean[m] < 0.0)
            continue;
        const double before = static_cast<double>(m_cuts[m] - m_cuts[m - 1]);
        const double after = static_cast<double>(m_cuts[m + 1] - m_cuts[m]);
        const double blockNs = 0.5 * (mean[m - 1] / before + mean[m] / after);
        const double later = mean[m - 1] - mean[m];
        if (std::abs(later) <= kMoveBlocks * blockNs)
            continue;
        // Blocks worth a quarter of the difference: half would even the pair out, but a member
        // may give blocks on both sides in one window.
        const double moved = std::max(1.0, std::round(std::abs(later) / (4.0 * blockNs)));
        if (later > 0.0)
            m_shift[m] -= static_cast<std::int64_t>(std::min(moved, before - 1.0));
        else
            m_shift[m] += static_cast<std::int64_t>(std::min(moved, after - 1.0));
        // A shift the computing blocks now cannot take stays within them.
        const std::int64_t even = EvenCut(m, members, computing);
        m_shift[m] = std::clamp(m_shift[m], static_cast<std::int64_t>(m) - even,
                                static_cast<std::int64_t>(computing - (members - m)) - even);
    }
    StartWindow();
}

} // namespace PlaneTwo
