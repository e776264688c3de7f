// Where the members' stretches of the pass order begin, by measurement. Equal numbers of
// computing blocks do not make equal work: a block whose neighbours another member keeps reads
// their halos from another core's cache, a member that starts later (it must see the call
// first) ends later, and the processors of a virtual machine differ in speed from minute to
// minute. A pass lasts as long as its last member, so the balance moves blocks from a member to
// its neighbour on the curve when, over a window of passes, the one ran out of its stretch
// clearly later than the other (more than a block's time): as many as make up a quarter of the
// difference. Every placement gives the same results; only the time differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace PlaneTwo
{

class CPassBalance
{
public:
    // Passes that close a window.
    static constexpr std::uint32_t kWindowPasses = 128;
    // A member gives blocks to its neighbour when it ran out of its stretch later than the
    // neighbour by more than this many of their blocks' mean time: each block moved changes the
    // difference by about two blocks' time, so the difference a move leaves never moves a block
    // back.
    static constexpr double kMoveBlocks = 1.25;

    // The first computing block of every member's stretch for `members` members over `computing`
    // computing blocks (members >= 1, computing >= members), the computing count last: nearly
    // equal numbers moved by what the windows measured, each stretch at least one block.
    void Cuts(std::size_t members, std::size_t computing, std::vector<std::size_t> &cuts);
    // A pass with the last cuts: each member's time from the pass's start to the end of its
    // stretch, ns (negative: not measured).
    void Record(std::span<const std::int64_t> finishNs);

private:
    void StartWindow();
    void CloseWindow();

    std::vector<std::int64_t> m_shift; // by cut between member m - 1 and m (index m), in blocks
    std::vector<std::size_t> m_cuts;   // the last cuts given
    std::vector<std::int64_t> m_windowShift; // the shifts the window measures
    std::vector<std::int64_t> m_sumNs; // by member, over the window
    std::vector<std::uint32_t> m_count;
    std::uint32_t m_passes = 0;
};

} // namespace PlaneTwo
