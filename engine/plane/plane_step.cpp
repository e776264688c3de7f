// The plane's step: the step cap of a coupled river, the halo refresh after cell edits, the
// internal steps over the kernel table, and the gauges.
//
// Each internal step runs its phases in a fixed order, in as few parallel passes over the block
// vector as the data allow. Every per-block piece writes only its own block: a kernel its own
// arrays, a halo exchange its own halo (it pulls the neighbours' edge cells, which nothing writes
// during the exchange). So an exchange and the kernel that reads it share one pass, each block
// pulling its halo right before its kernel, and a join separates only a kernel from the exchange
// that reads its results in the neighbours. Whatever depends on order (boundary conditions, the
// paddy volumes that each block's rain collects, the block review's creations and drops) runs on
// the calling thread in block-vector order between passes, and per-block results (the check,
// the review's scan) are kept per block and folded by a rule that does not depend on their
// order, so the results do not depend on the number of threads.
//
// The passes, a few tens of microseconds each, run on the plane's own worker team: every member
// keeps the same stretch of the blocks along a curve from pass to pass, and while the members
// are awake a pass starts and joins with a few atomic operations, not with the task runtime's
// wake-ups.
// A kernel pass ends with each block copying the edge columns that the next exchange pulls, so
// the neighbours read two short runs and not one element of every row of its arrays.
#include "plane/plane_bcond.h"
#include "plane/plane_paddy.h"
#include "plane/plane_lanes_sse.h"
#include "plane/plane_sim.h"

#include "water_level_gauge.h"

#include <platform/worker_team.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace PlaneTwo
{

namespace
{

// Int failure code of a step that cannot reach its target.
constexpr int kStepTooShort = 1;

// Check results of a block and of the whole plane.
constexpr int kCheckKeep = 0;
constexpr int kCheckTooLong = 3;
constexpr int kCheckMayDouble = 4;

// The cells a computing block updates in one internal step: its 30 x 30 interior.
constexpr std::int64_t kInteriorCells = 900;

using U = CPlaneTwoSimUnit;

// The current time level, which a block created by growth takes again after the swap.
constexpr UnitArray kTimeLevel[] = {{&U::dep, nullptr}, {&U::fluxM, nullptr}, {&U::fluxN, nullptr},
                                    {&U::u, nullptr},   {&U::v, nullptr}};

int FoldCheck(int a, int b)
{
    if (a == kCheckTooLong || b == kCheckTooLong)
        return kCheckTooLong;
    if (a == kCheckMayDouble && b == kCheckMayDouble)
        return kCheckMayDouble;
    return kCheckKeep;
}

bool Computes(const CPlaneTwoSimUnit &unit)
{
    return unit.state == kComputing && !unit.IsEmpty();
}

template <class Visit> void ForBundle(CPlaneTwoSimUnit &b, CPlaneTwoSimUnit &x, std::span<const UnitArray> bundle,
                                      Visit visit)
{
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            visit(b.*a.f32, x.*a.f32);
        else
            visit(b.*a.u8, x.*a.u8);
    }
}

// The corner element of b at `own` takes the diagonal block's element `mirrored`.
void PullCorner(CPlaneTwoSimUnit &b, CPlaneTwoSimUnit *diagonal, std::span<const UnitArray> bundle,
                std::int32_t own, std::int32_t mirrored)
{
    if (!HaloPartner(b, diagonal))
        return;
    ForBundle(b, *diagonal, bundle, [own, mirrored](auto *bb, auto *dd) { bb[own] = dd[mirrored]; });
}

void SwapPointers(CPlaneTwoSimUnit &unit)
{
    std::swap(unit.dep, unit.depNext);
    std::swap(unit.fluxM, unit.fluxMNext);
    std::swap(unit.fluxN, unit.fluxNNext);
    std::swap(unit.u, unit.uNext);
    std::swap(unit.v, unit.vNext);
}

void AddDrainVolumes(CPlaneTwoSimUnit &unit)
{
    // Four elements at a time: the compiler keeps this loop scalar, as the two arrays might overlap.
    using L = Lanes<F4>;
    static_assert((kEndRowElement - kFirstRowElement) % L::kWidth == 0);
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
        L::Store(unit.drainVolSum + k, L::Load(unit.drainVolSum + k) + L::Load(unit.drainVolStep + k));
}

constexpr std::size_t kDrainRowBytes = (kEndRowElement - kFirstRowElement) * sizeof(float);

// The check pass adds the attempt's drain volumes to the accepted ones, so that an accepted step
// needs no pass of its own for them; the sums before stay aside for a rejected attempt.
void AddDrainStep(CPlaneTwoSimUnit &unit, std::uint64_t attempt)
{
    std::memcpy(unit.drainVolSumBefore + kFirstRowElement, unit.drainVolSum + kFirstRowElement, kDrainRowBytes);
    AddDrainVolumes(unit);
    unit.drainStepAttempt = attempt;
}

void TakeDrainStepBack(CPlaneTwoSimUnit &unit)
{
    std::memcpy(unit.drainVolSum + kFirstRowElement, unit.drainVolSumBefore + kFirstRowElement, kDrainRowBytes);
}

// The accepted step of a block whose computing changed after the check (the review rested it,
// growth woke or made it): the drain volumes go in exactly when it computes now.
void SettleTimeLevels(CPlaneTwoSimUnit &unit, std::uint64_t attempt)
{
    const bool added = unit.drainStepAttempt == attempt;
    if (Computes(unit))
    {
        SwapPointers(unit);
        if (!added)
            AddDrainVolumes(unit);
    }
    else if (added)
    {
        TakeDrainStepBack(unit);
    }
}

// The continuity forms that never write drainVolStep.
bool LeavesDrainStepsAlone(const PlaneKernelEntry &continuity)
{
    return continuity.kernel == PlaneKernel::CalcEqCont || continuity.kernel == PlaneKernel::CalcEqContGamma;
}

// The neighbours an exchange pulls from, each only when its pair takes part.
struct PullSources
{
    CPlaneTwoSimUnit *west = nullptr, *east = nullptr, *south = nullptr, *north = nullptr;
    // The row neighbours' own column partners, whose edge cells the column copies put into the
    // ends of the rows that the row copies carry.
    CPlaneTwoSimUnit *southWest = nullptr, *southEast = nullptr, *northWest = nullptr, *northEast = nullptr;
    // Where a row neighbour is missing, the diagonal blocks found by key.
    CPlaneTwoSimUnit *cornerSW = nullptr, *cornerSE = nullptr, *cornerNW = nullptr, *cornerNE = nullptr;
};

// With a copy slot the column halos come from the neighbours' edge-column copies, which hold the
// same values as their columns 30 and 1.
template <class T> void PullArray(T *CPlaneTwoSimUnit::*array, CPlaneTwoSimUnit &b, const PullSources &p, int slot)
{
    T *own = b.*array;
    // Column 30 of the west partner and column 1 of the east one, row by row: in a copy one
    // element a row, in the array itself one row of kUnitSide elements apart.
    const std::int32_t step = slot >= 0 ? 1 : kUnitSide;
    if (p.west)
    {
        const T *w = slot >= 0 ? EdgeEastCopy<T>(*p.west, slot) : p.west->*array + kUnitCells;
        for (std::int32_t row = 1; row <= kUnitCells; ++row)
            own[row * kUnitSide] = w[row * step];
    }
    if (p.east)
    {
        const T *e = slot >= 0 ? EdgeWestCopy<T>(*p.east, slot) : p.east->*array + 1;
        for (std::int32_t row = 1; row <= kUnitCells; ++row)
            own[row * kUnitSide + 31] = e[row * step];
    }
    if (p.south)
    {
        const T *s = p.south->*array;
        own[0] = p.southWest ? (p.southWest->*array)[990] : s[960];
        std::memcpy(own + 1, s + 961, kUnitCells * sizeof(T));
        own[31] = p.southEast ? (p.southEast->*array)[961] : s[991];
    }
    else
    {
        if (p.cornerSW)
            own[0] = (p.cornerSW->*array)[990];
        if (p.cornerSE)
            own[31] = (p.cornerSE->*array)[961];
    }
    if (p.north)
    {
        const T *n = p.north->*array;
        own[992] = p.northWest ? (p.northWest->*array)[62] : n[32];
        std::memcpy(own + 993, n + 33, kUnitCells * sizeof(T));
        own[1023] = p.northEast ? (p.northEast->*array)[33] : n[63];
    }
    else
    {
        if (p.cornerNW)
            own[992] = (p.cornerNW->*array)[62];
        if (p.cornerNE)
            own[1023] = (p.cornerNE->*array)[33];
    }
}

} // namespace

namespace
{
// The position of block (i, j) along a Hilbert curve over the block indices: the blocks of a
// stretch of the curve form a compact patch, and blocks next to each other on the curve are
// neighbours on the plane.
std::uint64_t CurveIndex(std::int32_t i, std::int32_t j)
{
    constexpr std::uint32_t kSide = 1u << 16;
    auto x = static_cast<std::uint32_t>(i + 0x8000) & (kSide - 1);
    auto y = static_cast<std::uint32_t>(j + 0x8000) & (kSide - 1);
    std::uint64_t d = 0;
    for (std::uint32_t s = kSide / 2; s > 0; s /= 2)
    {
        const std::uint32_t rx = (x & s) ? 1 : 0;
        const std::uint32_t ry = (y & s) ? 1 : 0;
        d += static_cast<std::uint64_t>(s) * s * ((3 * rx) ^ ry);
        if (ry == 0)
        {
            if (rx == 1)
            {
                x = kSide - 1 - x;
                y = kSide - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

std::int64_t AttemptNs(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
}
} // namespace

std::size_t CPlaneTwoSim::PositiveFromEnvironment(const char *name, std::size_t otherwise)
{
    const char *value = std::getenv(name);
    if (!value || *value < '1' || *value > '9')
        return otherwise;
    char *end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    return *end == '\0' && n <= SIZE_MAX ? static_cast<std::size_t>(n) : otherwise;
}

std::size_t CPlaneTwoSim::PassMembers(std::size_t computing) const
{
    const std::size_t busy = computing / m_blocksPerMember;
    return std::max<std::size_t>(1, std::min({platform::WorkerTeam::free_members(), m_workerCap, busy}));
}

std::size_t CPlaneTwoSim::PartitionBlocks()
{
    // The members take the blocks along the curve, so that most of a block's neighbours are the
    // same member's and its halo pulls read what that member's own cache holds. The order is
    // made again only when the block vector changed.
    const std::size_t count = m_units.size();
    // The split of the last pass still covers the blocks when the vector has not changed since.
    const bool splitHolds = m_passOrderVersion == m_unitsVersion && m_passOrder.size() == count &&
                            m_passBounds.size() > 2 && m_passBounds.back() == count;
    if (m_passOrderVersion != m_unitsVersion || m_passOrder.size() != count)
    {
        m_passKeys.resize(count);
        for (std::size_t n = 0; n < count; ++n)
        {
            m_passKeys[n] = CurveIndex(m_units[n]->UnitI(), m_units[n]->UnitJ()) << 32 | n;
        }
        std::sort(m_passKeys.begin(), m_passKeys.end());
        m_passOrder.resize(count);
        for (std::size_t n = 0; n < count; ++n)
            m_passOrder[n] = static_cast<std::uint32_t>(m_passKeys[n] & 0xFFFFFFFFu);
        m_passOrderVersion = m_unitsVersion;
    }
    // Which blocks compute, by pass item: on a large plane the members of the last split read
    // their own blocks' headers, which this thread would find out of its cache one after another.
    m_itemComputes.resize(count);
    const auto flag = [this](std::size_t item, std::size_t n)
    { m_itemComputes[item] = Computes(*m_units[n]) ? 1 : 0; };
    if (splitHolds && count >= m_walkTeamBlocks)
        m_team.parallel_for(m_passBounds, [this, &flag](std::size_t item) { flag(item, m_passOrder[item]); });
    else
        WalkItems(flag);
    const auto computing =
        static_cast<std::size_t>(std::count(m_itemComputes.begin(), m_itemComputes.end(), 1));
    const std::size_t rule = PassMembers(computing);
    const std::size_t members = m_tunePasses ? m_passTuner.Members(rule) : rule;
    m_passBounds.assign(members + 1, count);
    m_passBounds[0] = 0;
    if (members < 2)
        return computing;
    // Member m starts at computing block number m_passCuts[m], about m * computing / members; the
    // blocks that do not compute stay with the member before them.
    m_passBalance.Cuts(members, computing, m_passCuts);
    std::size_t next = 1;
    std::size_t seen = 0;
    for (std::size_t n = 0; n < count && next < members; ++n)
    {
        if (!m_itemComputes[n])
            continue;
        while (next < members && seen == m_passCuts[next])
            m_passBounds[next++] = n;
        ++seen;
    }
    return computing;
}

CPlaneTwoSimUnit *CPlaneTwoSim::DiagonalUnit(const CPlaneTwoSimUnit &unit, std::int32_t di, std::int32_t dj) const
{
    // By key in every mode: the four-neighbour modes do not link the diagonal blocks.
    return FindUnit(MakeUnitUid(unit.UnitI() + di, unit.UnitJ() + dj));
}

void CPlaneTwoSim::PullHalo(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle, bool fromCopies) const
{
    if (bundle.empty())
        return;
    PullSources p;
    p.west = HaloPartner(unit, unit.west);
    p.east = HaloPartner(unit, unit.east);
    p.south = HaloPartner(unit, unit.south);
    p.north = HaloPartner(unit, unit.north);
    if (p.south)
    {
        p.southWest = HaloPartner(*p.south, p.south->west);
        p.southEast = HaloPartner(*p.south, p.south->east);
    }
    else if (!unit.south)
    {
        p.cornerSW = HaloPartner(unit, DiagonalUnit(unit, -1, -1));
        p.cornerSE = HaloPartner(unit, DiagonalUnit(unit, 1, -1));
    }
    if (p.north)
    {
        p.northWest = HaloPartner(*p.north, p.north->west);
        p.northEast = HaloPartner(*p.north, p.north->east);
    }
    else if (!unit.north)
    {
        p.cornerNW = HaloPartner(unit, DiagonalUnit(unit, -1, 1));
        p.cornerNE = HaloPartner(unit, DiagonalUnit(unit, 1, 1));
    }
    int slot = fromCopies ? EdgeCopySlot(bundle) : -1;
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            PullArray(a.f32, unit, p, slot);
        else
            PullArray(a.u8, unit, p, slot);
        if (slot >= 0)
            ++slot;
    }
}

bool CPlaneTwoSim::TakeEdgeCopies(std::span<const UnitArray> bundle)
{
    const bool current = !bundle.empty() && bundle.data() == m_copiedBundle.data() &&
                         bundle.size() == m_copiedBundle.size();
    m_copiedBundle = {};
    return current;
}

void CPlaneTwoSim::ExchangeHalos(std::span<const UnitArray> bundle)
{
    const bool fromCopies = TakeEdgeCopies(bundle);
    RunPass([this, bundle, fromCopies](CPlaneTwoSimUnit &unit, std::size_t) { PullHalo(unit, bundle, fromCopies); });
}

void CPlaneTwoSim::PullUncarriedCorners(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle)
{
    if (!unit.south)
    {
        PullCorner(unit, DiagonalUnit(unit, -1, -1), bundle, 0, 990);
        PullCorner(unit, DiagonalUnit(unit, 1, -1), bundle, 31, 961);
    }
    if (!unit.north)
    {
        PullCorner(unit, DiagonalUnit(unit, -1, 1), bundle, 992, 62);
        PullCorner(unit, DiagonalUnit(unit, 1, 1), bundle, 1023, 33);
    }
}

void CPlaneTwoSim::RunKernel(UnitKernelFn kernel, std::span<const UnitArray> copy)
{
    m_copiedBundle = {};
    RunPass(
        [kernel, copy](CPlaneTwoSimUnit &unit, std::size_t)
        {
            kernel(unit);
            CopyEdgeColumns(unit, copy);
        });
    m_copiedBundle = copy;
}

std::span<const UnitArray> CPlaneTwoSim::HaloBundleOf(const PlaneKernelEntry &entry) const
{
    switch (entry.kernel)
    {
    case PlaneKernel::HaloAfterContinuity:
        return HaloBundleAfterContinuity();
    case PlaneKernel::HaloAfterFaces:
        return HaloBundleAfterFaces(entry.corners);
    case PlaneKernel::HaloAfterMomentum:
        return HaloBundleAfterMomentum();
    default:
        return {};
    }
}

void CPlaneTwoSim::RunHaloThenKernel(const PlaneKernelEntry &halo, UnitKernelFn kernel,
                                     std::span<const UnitArray> copy)
{
    const std::span<const UnitArray> bundle = HaloBundleOf(halo);
    const bool fromCopies = TakeEdgeCopies(bundle);
    RunPass(
        [this, bundle, fromCopies, kernel, copy](CPlaneTwoSimUnit &unit, std::size_t)
        {
            PullHalo(unit, bundle, fromCopies);
            kernel(unit);
            CopyEdgeColumns(unit, copy);
        });
    m_copiedBundle = copy;
}

int CPlaneTwoSim::RunHaloThenCheck(const PlaneKernelEntry &halo, UnitCheckFn check)
{
    // A block that does not compute reports "keep": while a resting or Empty block exists the
    // step may be kept or halved, never doubled. The review's scan of the next depths, final
    // here, rides along; a rejected attempt only wastes it.
    const std::span<const UnitArray> bundle = HaloBundleOf(halo);
    const bool fromCopies = TakeEdgeCopies(bundle);
    m_blockChecks.resize(m_units.size());
    m_itemScans.resize(m_units.size());
    RunPassItems([this, bundle, fromCopies, check](CPlaneTwoSimUnit &unit, std::size_t, std::size_t item)
                 { CheckBlock(unit, item, bundle, fromCopies, check); });
    return FoldChecks();
}

void CPlaneTwoSim::CheckBlock(CPlaneTwoSimUnit &unit, std::size_t item, std::span<const UnitArray> bundle,
                              bool fromCopies, UnitCheckFn check)
{
    PullHalo(unit, bundle, fromCopies);
    const bool computes = Computes(unit);
    m_blockChecks[item] = computes ? check(unit) : kCheckKeep;
    m_itemScans[item] = ScanForReview(unit);
    if (computes && m_drainStepsWritten)
        AddDrainStep(unit, AttemptStamp());
}

int CPlaneTwoSim::FoldChecks()
{
    m_reviewScans.resize(m_units.size());
    for (std::size_t item = 0; item < m_units.size(); ++item)
        m_reviewScans[m_passOrder[item]] = m_itemScans[item];
    m_reviewScanned = 1;
    // The fold takes no account of the order.
    int result = kCheckMayDouble;
    for (const int c : m_blockChecks)
        result = FoldCheck(result, c);
    return result;
}

namespace
{
constexpr std::uint32_t kNoItem = UINT32_MAX;
constexpr int kPhases = 4;
} // namespace

void CPlaneTwoSim::MakeFusedOrder()
{
    if (m_fusedOrderVersion == m_passOrderVersion && m_fusedBounds == m_passBounds)
        return;
    const std::size_t count = m_passOrder.size();
    m_itemsByKey.resize(count);
    for (std::size_t item = 0; item < count; ++item)
        m_itemsByKey[item] = {m_units[m_passOrder[item]]->uid, static_cast<std::uint32_t>(item)};
    std::sort(m_itemsByKey.begin(), m_itemsByKey.end());
    std::vector<std::uint32_t> neighbours(8 * count);
    constexpr std::int32_t kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (std::size_t item = 0; item < count; ++item)
    {
        const CPlaneTwoSimUnit &unit = *m_units[m_passOrder[item]];
        for (int d = 0; d < 8; ++d)
        {
            const std::uint64_t key = MakeUnitUid(unit.UnitI() + kAround[d][0], unit.UnitJ() + kAround[d][1]);
            const auto it = std::lower_bound(m_itemsByKey.begin(), m_itemsByKey.end(),
                                             std::pair<std::uint64_t, std::uint32_t>{key, 0});
            neighbours[8 * item + d] = it != m_itemsByKey.end() && it->first == key ? it->second : kNoItem;
        }
    }

    // Each member's blocks take their first phase along the curve, and after each one every
    // phase that has become possible follows, the latest first. A neighbour that another member
    // keeps may be anywhere in its phases meanwhile, so a block beside one goes no further than
    // its first phase, the next block in no further than its second, and so on; what is left
    // waits for the passes after the members' runs (m_fusedDone). Which phase is possible depends
    // on the blocks, their neighbours and the split alone, never on the water, so the order is
    // the same in every sub-step until the blocks or the split change.
    std::vector<std::uint8_t> &done = m_fusedDone;
    done.assign(count, 0);
    std::array<std::vector<std::uint32_t>, kPhases - 1> queues; // candidates for phases 2 to 4
    std::size_t lo = 0;
    std::size_t hi = count;
    const auto own = [&](std::uint32_t other) { return other >= lo && other < hi; };
    const auto take = [&](std::size_t item, int phase)
    {
        m_fusedOrder.push_back(static_cast<std::uint32_t>(item) << 2 | static_cast<std::uint32_t>(phase - 1));
        done[item] = static_cast<std::uint8_t>(phase);
        if (phase == kPhases)
            return;
        auto &next = queues[phase - 1];
        next.push_back(static_cast<std::uint32_t>(item));
        for (int d = 0; d < 8; ++d)
        {
            const std::uint32_t other = neighbours[8 * item + d];
            if (other != kNoItem && own(other) && done[other] == phase)
                next.push_back(other);
        }
    };
    const auto ready = [&](std::size_t item, int phase)
    {
        if (done[item] != phase - 1)
            return false;
        for (int d = 0; d < 8; ++d)
        {
            const std::uint32_t other = neighbours[8 * item + d];
            if (other != kNoItem && (!own(other) || done[other] < phase - 1))
                return false;
        }
        return true;
    };
    m_fusedOrder.clear();
    m_fusedOrder.reserve(kPhases * count);
    const std::size_t members = m_passBounds.size() - 1;
    m_fusedStarts.assign(members + 1, 0);
    for (std::size_t m = 0; m < members; ++m)
    {
        lo = m_passBounds[m];
        hi = m_passBounds[m + 1];
        for (std::size_t first = lo; first < hi; ++first)
        {
            take(first, 1);
            for (;;)
            {
                int phase = kPhases;
                while (phase > 1 && queues[phase - 2].empty())
                    --phase;
                if (phase == 1)
                    break;
                const std::size_t item = queues[phase - 2].back();
                queues[phase - 2].pop_back();
                if (ready(item, phase))
                    take(item, phase);
            }
        }
        m_fusedStarts[m + 1] = static_cast<std::uint32_t>(m_fusedOrder.size());
    }
    m_fusedOrderVersion = m_passOrderVersion;
    m_fusedBounds = m_passBounds;
}

void CPlaneTwoSim::RunFusedStep(CPlaneTwoSimUnit &unit, std::size_t item, int phase, const FusedBundles &b)
{
    switch (phase)
    {
    case 1:
        m_kernels.continuityKernel.run(unit);
        CopyEdgeColumns(unit, b.copyAfterContinuity);
        break;
    case 2:
        PullHalo(unit, b.afterContinuity, b.fromCopies);
        m_kernels.faceKernel.run(unit);
        CopyEdgeColumns(unit, b.copyAfterFaces);
        break;
    case 3:
        PullHalo(unit, b.afterFaces, b.fromCopies);
        m_kernels.momentumKernel.run(unit);
        CopyEdgeColumns(unit, b.copyAfterMomentum);
        break;
    default:
        CheckBlock(unit, item, b.afterMomentum, b.fromCopies, m_kernels.checkKernel.check);
        break;
    }
}

int CPlaneTwoSim::RunFusedPhases(const FusedBundles &phases)
{
    // A block's phase reads its neighbours' results of the phase before (their edge columns and
    // edge rows) and writes only its own block, and no phase writes what the phase before it
    // gave the neighbours: so a block may take a phase once it and its eight neighbours have
    // finished the one before, and every value is the one that the passes one phase at a time
    // give. In that order (MakeFusedOrder) a block's arrays are read again within some dozens of
    // blocks, while the processor's caches still hold them, where a pass a phase read the whole
    // plane from memory four times.
    // A neighbour is at most one phase ahead of the block that pulls from it, and that phase
    // leaves the arrays pulled alone: so on one member the pulls read the neighbours' columns
    // themselves, which this thread has just written. With several members a block beside
    // another member's is pulled from by that member, and the edge-column copies keep its
    // columns' lines in its own member's cache, as in the passes.
    const std::size_t count = m_units.size();
    MakeFusedOrder();
    m_blockChecks.resize(count);
    m_itemScans.resize(count);
    FusedBundles bundles = phases;
    if (m_fusedStarts.size() > 2)
    {
        bundles.copyAfterContinuity = bundles.afterContinuity;
        bundles.copyAfterFaces = bundles.afterFaces;
        bundles.copyAfterMomentum = bundles.afterMomentum;
        bundles.fromCopies = true;
    }
    const auto run = [this, &bundles](std::size_t from, std::size_t to)
    {
        for (std::size_t at = from; at < to; ++at)
        {
            const std::uint32_t step = m_fusedOrder[at];
            const std::size_t item = step >> 2;
            RunFusedStep(*m_units[m_passOrder[item]], item, static_cast<int>(step & 3) + 1, bundles);
        }
    };
    ++m_stepCounts.parallelPasses;
    const std::size_t members = m_fusedStarts.size() - 1;
    if (members < 2)
    {
        run(0, m_fusedOrder.size());
    }
    else
    {
        // Each member runs its own blocks' order, then the phases left take a pass each.
        m_memberItems.resize(members + 1);
        for (std::size_t m = 0; m <= members; ++m)
            m_memberItems[m] = m;
        m_team.parallel_for(m_memberItems, [this, &run](std::size_t m) { run(m_fusedStarts[m], m_fusedStarts[m + 1]); });
        m_finishNs.resize(members);
        m_team.last_finish_times(m_finishNs);
        m_passBalance.Record(m_finishNs);
        for (int phase = 2; phase <= kPhases; ++phase)
        {
            RunPassItems(
                [this, phase, &bundles](CPlaneTwoSimUnit &unit, std::size_t, std::size_t item)
                {
                    if (m_fusedDone[item] < phase)
                        RunFusedStep(unit, item, phase, bundles);
                },
                false);
        }
    }
    m_copiedBundle = {};
    return FoldChecks();
}

void CPlaneTwoSim::StopEquationsOfMotion()
{
    m_eqMotStopped = 1;
    RunPass(
        [](CPlaneTwoSimUnit &unit, std::size_t)
        {
            for (float *a : {unit.u, unit.v, unit.fluxM, unit.fluxN, unit.uNext, unit.vNext, unit.fluxMNext,
                             unit.fluxNNext})
                std::memset(a, 0, kUnitElements * sizeof(float));
        });
}

void CPlaneTwoSim::MovePaddyDrainVolumes()
{
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (!unit->paddyDrainVolume)
            continue;
        for (auto &[index, volume] : *unit->paddyDrainVolume)
        {
            if (volume != 0.0f && index >= 0 && static_cast<std::size_t>(index) < m_paddyDrainages.size())
            {
                m_paddyDrainages[index]->outVolume += volume;
                m_paddyDrainages[index]->connVolume += volume;
            }
            volume = 0.0f;
        }
    }
}

void CPlaneTwoSim::CallRain()
{
    // Each block's rain (and paddy update) writes only that block, on the member that keeps it;
    // the paddy volumes are then handed on in block order.
    RunKernel(m_kernels.precipKernel.run);
    if (!m_paddyDamTypes.empty())
        MovePaddyDrainVolumes();
}

void CPlaneTwoSim::RedoOpenCellRain()
{
    // The rain a rejected attempt put into the next depths, outside the paddy shares; the paddy
    // depths and volumes of that call stay as they are.
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (!unit->precip)
            continue;
        for (std::int32_t k = kFirstRowElement; k < kEndRowElement; ++k)
        {
            if (!(unit->validS[k] & unit->interior[k]))
                continue;
            const float rate = unit->paddyRatioSum ? unit->precip[k] * (1.0f - unit->paddyRatioSum[k])
                                                   : unit->precip[k];
            unit->depNext[k] = unit->depNext[k] + kRainCallInterval * rate;
        }
    }
}

int CPlaneTwoSim::RunPhasesToCheck(int rainCallsToRedo, int &rainCalls)
{
    m_reviewScanned = 0;
    if (!m_eqMotStopped && m_currentTime >= m_stopEqMotTime)
        StopEquationsOfMotion();

    const float now = static_cast<float>(m_currentTime);
    for (const auto &bcond : m_bconds)
    {
        if (bcond->HasTimeSeries())
            bcond->SetTime(now);
        bcond->UpdateFixedLevel(now);
        if (bcond->active)
            bcond->ApplyBeforeContinuity();
    }
    // Conditions that run between two phases keep those phases in separate passes.
    bool anyActive = false;
    bool anyFixedLevel = false;
    for (const auto &bcond : m_bconds)
    {
        anyActive = anyActive || bcond->active;
        anyFixedLevel = anyFixedLevel || (bcond->active && bcond->GetType() == PlaneTwoBCond::kTypeFixedWaterLevel);
    }

    // Each kernel pass leaves the edge columns that the next exchange pulls; the halo bundles
    // after faces and momentum are known only here.
    const std::span<const UnitArray> afterContinuity = HaloBundleOf(m_kernels.haloAfterContinuity);
    const std::span<const UnitArray> afterFaces = HaloBundleOf(m_kernels.haloAfterFaces);
    const std::span<const UnitArray> afterMomentum = HaloBundleOf(m_kernels.haloAfterMomentum);

    if (!LeavesDrainStepsAlone(m_kernels.continuityKernel))
        m_drainStepsWritten = 1;
    // A sub-step with nothing between its phases (conditions, rain, fixed levels) runs them
    // block by block on one member, and on several when each keeps a large stretch.
    const bool rainDue = m_kernels.precipKernel.run && m_currentTime - m_lastRainTime >= kRainCallInterval;
    const std::size_t members = m_passBounds.size() - 1;
    if ((members == 1 || m_units.size() / members >= m_fusedBlocksPerMember) && !m_eqMotStopped && !anyActive &&
        !anyFixedLevel && !rainDue && rainCallsToRedo == 0)
    {
        rainCalls = 0;
        return RunFusedPhases({afterContinuity, afterFaces, afterMomentum});
    }
    RunKernel(m_kernels.continuityKernel.run, afterContinuity);

    // Every 16 s of plane time bring one call of 16 s of rain.
    rainCalls = 0;
    if (m_kernels.precipKernel.run)
    {
        while (m_currentTime - m_lastRainTime >= kRainCallInterval)
        {
            CallRain();
            m_lastRainTime += kRainCallInterval;
            ++rainCalls;
        }
    }
    for (int n = 0; n < rainCallsToRedo; ++n)
        RedoOpenCellRain();
    // Rain changed next depths after the copies: the exchange reads the arrays themselves.
    if (rainCalls > 0 || rainCallsToRedo > 0)
        m_copiedBundle = {};

    if (m_eqMotStopped)
    {
        ExchangeHalos(afterContinuity);
        ImposeFixedLevels();
        return kCheckMayDouble;
    }

    if (anyActive)
    {
        ExchangeHalos(afterContinuity);
        for (const auto &bcond : m_bconds)
        {
            if (bcond->active)
                bcond->ApplyAfterContinuity();
        }
        RunKernel(m_kernels.faceKernel.run, afterFaces);
    }
    else
    {
        RunHaloThenKernel(m_kernels.haloAfterContinuity, m_kernels.faceKernel.run, afterFaces);
    }
    RunHaloThenKernel(m_kernels.haloAfterFaces, m_kernels.momentumKernel.run, afterMomentum);
    if (!anyFixedLevel)
        return RunHaloThenCheck(m_kernels.haloAfterMomentum, m_kernels.checkKernel.check);
    ExchangeHalos(afterMomentum);
    ImposeFixedLevels();
    return RunHaloThenCheck(PlaneKernelEntry{}, m_kernels.checkKernel.check);
}

void CPlaneTwoSim::ImposeFixedLevels()
{
    for (const auto &bcond : m_bconds)
    {
        if (bcond->active && bcond->GetType() == PlaneTwoBCond::kTypeFixedWaterLevel)
            bcond->ImposeFixedLevel();
    }
}

void CPlaneTwoSim::FinishInternalStep(int checkResult)
{
    if (m_kernels.sweptAwayKernel.run)
    {
        RunKernel(m_kernels.sweptAwayKernel.run);
        PrintSweptAwayLog();
    }

    m_copiedBundle = {};
    if (!m_reviewScanned)
        ScanBlocksForReview();
    RestUnits();
    const std::size_t before = m_units.size();
    const std::uint64_t blocksBefore = m_unitsVersion;
    MarkBeforeGrowth();
    GrowUnits();
    std::vector<CPlaneTwoSimUnit *> created(m_units.begin() + static_cast<std::ptrdiff_t>(before), m_units.end());
    ReviewDropUnits();

    // Until a continuity form with sinks has run, every drainVolStep is 0 and adding it changes
    // no sum; after that the check pass added the drain volumes of the blocks that computed then,
    // and only a block that computes now and was not added, or was added and computes no longer,
    // needs more.
    const std::uint64_t attempt = AttemptStamp();
    bool settled = true;
    for (std::size_t n = 0; n < m_units.size() && settled && m_drainStepsWritten; ++n)
    {
        FetchAhead(n);
        settled = Computes(*m_units[n]) == (m_units[n]->drainStepAttempt == attempt);
    }
    if (settled && m_unitsVersion == blocksBefore)
    {
        // No block was made or dropped: the split of the step's passes still holds, and each
        // member swaps the five pointer pairs of the blocks it keeps, and counts them, from the
        // headers in its own cache.
        m_itemActive.resize(m_units.size());
        RunWalk(
            [this](CPlaneTwoSimUnit &unit, std::size_t, std::size_t item)
            {
                if (Computes(unit))
                    SwapPointers(unit);
                m_itemActive[item] = unit.IsFullyActive() ? 1 : 0;
            });
        m_computingUnitCount =
            static_cast<std::int32_t>(std::count(m_itemActive.begin(), m_itemActive.end(), 1));
    }
    else
    {
        if (settled)
        {
            for (std::size_t n = 0; n < m_units.size(); ++n)
            {
                FetchAhead(n, &U::dep, &U::depNext);
                if (Computes(*m_units[n]))
                    SwapPointers(*m_units[n]);
            }
        }
        else
        {
            RunPass([attempt](CPlaneTwoSimUnit &unit, std::size_t) { SettleTimeLevels(unit, attempt); });
        }

        // A block made by growth copied its neighbours' levels before the swap turned them into
        // its next level: it takes the accepted level again, and its neighbours see its own cells.
        const bool eight = IsEightNeighbourMode();
        for (CPlaneTwoSimUnit *unit : created)
        {
            ExchangeHaloAround(*unit, kTimeLevel, eight);
            // The four-neighbour modes link no diagonal block: a corner whose row neighbour is
            // missing comes straight from the diagonal block, as in every other exchange.
            if (!eight)
                PullUncarriedCorners(*unit, kTimeLevel);
        }

        std::int32_t fullyActive = 0;
        for (std::size_t n = 0; n < m_units.size(); ++n)
        {
            FetchAhead(n);
            fullyActive += m_units[n]->IsFullyActive() ? 1 : 0;
        }
        m_computingUnitCount = fullyActive;
    }

    m_currentTime += static_cast<double>(m_dt);
    if (checkResult == kCheckMayDouble && 2.0f * m_dt <= m_dtMax)
        SetDt(2.0f * m_dt);
}

void CPlaneTwoSim::TakeDrainStepsBack()
{
    const std::uint64_t attempt = AttemptStamp();
    if (std::any_of(m_units.begin(), m_units.end(),
                    [attempt](const U *unit) { return unit->drainStepAttempt == attempt; }))
    {
        RunPass(
            [attempt](CPlaneTwoSimUnit &unit, std::size_t)
            {
                if (unit.drainStepAttempt == attempt)
                    TakeDrainStepBack(unit);
            });
    }
}

void CPlaneTwoSim::Step()
{
    if (m_dtCap < m_dt && m_dtCap >= m_dtMin)
        SetDt(m_dtCap);
    if (m_cellsChanged)
    {
        m_cellsChanged = 0;
        RefreshAllHalos();
    }
    while (m_currentTime < m_targetTime)
    {
        // A plane whose table cannot run fails, rather than leave the controller waiting for a
        // time that never comes.
        if (!m_kernels.Runnable())
            throw kStepTooShort;
        // Likewise a step too small for the time reached.
        if (!(m_currentTime + static_cast<double>(m_dt) > m_currentTime))
            throw kStepTooShort;
        int rainCallsToRedo = 0;
        for (;;)
        {
            ++m_stepCounts.attempts;
            const auto started = std::chrono::steady_clock::now();
            const std::size_t computing = PartitionBlocks();
            const std::size_t members = m_passBounds.size() - 1;
            m_stepCounts.cellUpdates += kInteriorCells * static_cast<std::int64_t>(computing);
            int rainCalls = 0;
            const int result = RunPhasesToCheck(rainCallsToRedo, rainCalls);
            rainCallsToRedo += rainCalls;
            if (result != kCheckTooLong)
            {
                m_stepCounts.acceptedTime += static_cast<double>(m_dt);
                FinishInternalStep(result);
                m_passTuner.Record(members, AttemptNs(started), computing);
                break;
            }
            m_passTuner.Record(members, AttemptNs(started), computing);
            TakeDrainStepsBack();
            ++m_stepCounts.rejected;
            SetDt(m_dt * 0.5f);
            if (m_dtMin > m_dt)
                throw kStepTooShort;
            ClearSweptAwayLog();
        }
    }
    for (const auto &gauge : m_gauges)
        gauge->Update(m_currentTime);
}

} // namespace PlaneTwo
