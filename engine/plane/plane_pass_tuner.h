// How many members the plane's passes take, by measurement. The worker rule (one member for so
// many computing blocks, within the free processors and the caps) gives the most members worth
// a try; what they cost is another matter: on a machine whose processors other work holds back
// (or the host of a virtual machine takes away), a member that is held while it has a block or
// must be woken delays the whole pass, and a run can end slower on four members than on one.
//
// The tuner times the sub-step attempts of the count in use over windows of attempt time and
// keeps the count whose attempts cost least per computing block: after a window it tries a
// neighbouring count (half, or twice within the rule) when that count was never measured or was
// measured long ago. It leans towards the rule: a smaller count is kept only when two windows in
// a row were clearly cheaper, a larger one unless its window was clearly dearer (the host's
// noise alone makes single windows differ by a third, and a tuner that asked as much in both
// directions would wander off the rule and stay away). Every count gives the same results; only
// the time differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PlaneTwo
{

class CPassTuner
{
public:
    // Attempt time that closes a window, ns.
    static constexpr std::int64_t kWindowNs = 20'000'000;
    // Windows after which a neighbouring count is measured again.
    static constexpr std::uint64_t kRetryWindows = 32;
    // A smaller tried count is kept when its cost per block is below this share of the count it
    // left in each of its first two windows; a larger one unless its first window cost more than
    // the count it left over this share.
    static constexpr double kKeepShare = 0.8;
    static constexpr int kKeepWindows = 2;

    // The members for the next attempt: the count in use, at most `ruleMembers` (at least 1).
    std::size_t Members(std::size_t ruleMembers);
    // One attempt took `ns` over `blocks` computing blocks with `members` members (the count
    // Members gave); attempts of another count are left out.
    void Record(std::size_t members, std::int64_t ns, std::size_t blocks);

    // The count in use (0 before the first call of Members).
    std::size_t Current() const { return m_current; }

private:
    struct Estimate
    {
        double nsPerBlock = 0.0;
        std::uint64_t window = 0; // the window that measured it; 0: never
    };
    Estimate &EstimateOf(std::size_t members);
    bool WantsMeasuring(std::size_t members);
    void CloseWindow();

    std::vector<Estimate> m_estimates; // by member count
    std::size_t m_rule = 0;
    std::size_t m_current = 0;
    std::size_t m_left = 0; // while a count is tried: the count it left, else 0
    int m_trialWins = 0;    // the tried count's windows so far, each of them cheaper
    std::uint64_t m_windows = 0;
    std::int64_t m_windowNs = 0;
    std::size_t m_windowBlocks = 0;
};

} // namespace PlaneTwo
