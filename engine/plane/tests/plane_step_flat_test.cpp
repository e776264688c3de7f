// The plane stepped by its own kernels and seen through the flat interface: halos after real
// steps, conservation while a basin fills and grows, results that depend neither on the number of
// workers nor on where the block edges fall, the step protocol, rain timing and the block
// lifecycle. The plane's own clock after a failed advance needs the engine's classes.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_sim.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int kSide = 32;
constexpr int kBlockElements = kSide * kSide;
constexpr int kCells = 30;
constexpr double kUnitRoundoff = 1.0 / 16777216.0; // 2^-24, half an ulp of 1 in float

int FloorDiv(int c, int d)
{
    const int q = c / d;
    return (c % d < 0) ? q - 1 : q;
}

// The ground of every new block: the valid cells (every cell when `areas` is empty) and a
// ground level, both relative to (si, sj), so that a shifted case is the same case.
struct Rect
{
    int iLo, iHi, jLo, jHi; // iLo <= i < iHi, jLo <= j < jHi
};

struct Terrain
{
    double dx = 2.0;
    double dy = 2.0;
    int si = 0;
    int sj = 0;
    std::vector<Rect> areas;
    float slopeI = 0.0f; // ground level per cell along i and along j
    float slopeJ = 0.0f;
    float manningN = 0.03f;

    bool Valid(int i, int j) const
    {
        const int ri = i - si;
        const int rj = j - sj;
        if (areas.empty())
            return true;
        for (const Rect &r : areas)
        {
            if (ri >= r.iLo && ri < r.iHi && rj >= r.jLo && rj < r.jHi)
                return true;
        }
        return false;
    }
    float Ground(int i, int j) const
    {
        return slopeI * static_cast<float>(i - si) + slopeJ * static_cast<float>(j - sj);
    }
};

bool FillGround(void *user, double x0, double y0, SkPlaneGroundDataTable *table)
{
    const auto *t = static_cast<const Terrain *>(user);
    const int i0 = static_cast<int>(std::lround(x0 / t->dx));
    const int j0 = static_cast<int>(std::lround(y0 / t->dy));
    for (int k = 0; k < kBlockElements; ++k)
    {
        const int i = i0 + k % kSide;
        const int j = j0 + k / kSide;
        table->glev[k] = t->Ground(i, j);
        table->validS[k] = t->Valid(i, j) ? 1 : 0;
        table->manningN[k] = t->manningN;
    }
    return true;
}

// ---- Blocks as the output iteration shows them (masking off) -------------------------------

struct Block
{
    int i0 = 0;
    int j0 = 0;
    bool active = false;
    std::array<float, kBlockElements> dep{}, wlev{}, u{}, v{}, depthMax{};

    bool SameArrays(const Block &o) const
    {
        return std::memcmp(dep.data(), o.dep.data(), sizeof dep) == 0 &&
               std::memcmp(wlev.data(), o.wlev.data(), sizeof wlev) == 0 &&
               std::memcmp(u.data(), o.u.data(), sizeof u) == 0 && std::memcmp(v.data(), o.v.data(), sizeof v) == 0 &&
               std::memcmp(depthMax.data(), o.depthMax.data(), sizeof depthMax) == 0;
    }
};

using BlockKey = std::pair<int, int>;
using Blocks = std::map<BlockKey, Block>;

BlockKey KeyOfCell(int i, int j)
{
    return {FloorDiv(i, kCells), FloorDiv(j, kCells)};
}

int ElementOfCell(int i, int j)
{
    return (j - kCells * FloorDiv(j, kCells) + 1) * kSide + (i - kCells * FloorDiv(i, kCells) + 1);
}

bool OwnElement(int k)
{
    const int row = k / kSide;
    const int col = k % kSide;
    return row >= 1 && row <= kCells && col >= 1 && col <= kCells;
}

Blocks Snapshot(SkPlaneHandle plane)
{
    Blocks blocks;
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        Block b;
        SkPlane_GetIj0(plane, &b.i0, &b.j0);
        b.active = SkPlane_IsActive(plane);
        std::memcpy(b.dep.data(), SkPlane_GetDep(plane), sizeof b.dep);
        std::memcpy(b.wlev.data(), SkPlane_GetWlev(plane), sizeof b.wlev);
        std::memcpy(b.u.data(), SkPlane_GetU(plane), sizeof b.u);
        std::memcpy(b.v.data(), SkPlane_GetV(plane), sizeof b.v);
        std::memcpy(b.depthMax.data(), SkPlane_GetDepthMax(plane), sizeof b.depthMax);
        blocks.emplace(KeyOfCell(b.i0 + 1, b.j0 + 1), b);
    }
    return blocks;
}

const Block *Owner(const Blocks &blocks, int i, int j)
{
    const auto it = blocks.find(KeyOfCell(i, j));
    return it == blocks.end() ? nullptr : &it->second;
}

// Calls f(i, j, block, k) for every own cell of every block.
template <class F> void ForOwnCells(const Blocks &blocks, F f)
{
    for (const auto &[key, b] : blocks)
    {
        for (int k = 0; k < kBlockElements; ++k)
        {
            if (OwnElement(k))
                f(b.i0 + k % kSide, b.j0 + k / kSide, b, k);
        }
    }
}

double StoredVolume(const Blocks &blocks, double area)
{
    double sum = 0.0;
    ForOwnCells(blocks, [&](int, int, const Block &b, int k) { sum += static_cast<double>(b.dep[k]) * area; });
    return sum;
}

// ---- A controller with one plane on a Terrain -------------------------------------------

constexpr float kDepthValidMin = 0.01f;

// A plane of the controller whose new blocks take their ground from `terrain`, which must outlive
// it; masking off, the step range set and configured, then the equation mode.
SkPlaneHandle CreatePlane(SkCtrlHandle ctrl, Terrain &terrain, int mode, float dtMax, float dtMin)
{
    SkPlaneHandle plane = SkPlane_Create(ctrl);
    SkPlane_SetDxy(plane, terrain.dx, terrain.dy);
    SkPlane_SetDepthValidMin(plane, kDepthValidMin, 0);
    SkPlane_SetCallbackUserData(plane, &terrain);
    SkPlane_SetCallbackGetGroundData(plane, FillGround);
    SkPlane_SetDtRange(plane, dtMax, dtMin);
    SkPlane_Configurate(plane);
    SkPlane_SetEquationMode(plane, mode);
    return plane;
}

// Depth h on every valid cell of the rectangle [i0, i1) x [j0, j1) of cells relative to the
// terrain's shift.
void FillDepth(SkPlaneHandle plane, const Terrain &t, int i0, int i1, int j0, int j1, float h)
{
    for (int j = j0; j < j1; ++j)
    {
        for (int i = i0; i < i1; ++i)
        {
            if (t.Valid(i + t.si, j + t.sj))
                SkPlane_SetDepth(plane, i + t.si, j + t.sj, h);
        }
    }
}

class Plane
{
public:
    explicit Plane(const Terrain &terrain, int mode = 2, float dtMax = 1.0f, float dtMin = 1.0f / 256.0f)
        : m_terrain(terrain)
    {
        ctrl = SkCtrl_Create();
        plane = CreatePlane(ctrl, m_terrain, mode, dtMax, dtMin);
    }
    ~Plane() { SkCtrl_Destroy(ctrl); }
    Plane(const Plane &) = delete;
    Plane &operator=(const Plane &) = delete;

    // One global step of the controller; false when it failed.
    bool StepOnce() { return SkCtrl_AdvanceTime(ctrl, Time() + 1e-9) >= 0.0; }
    double Time() const { return SkCtrl_GetCurrentTime(ctrl); }
    double Dt() const { return SkCtrl_GetDt(ctrl); }
    int Units() const { return SkPlane_GetUnitNum(plane); }
    Blocks Snap() const { return Snapshot(plane); }
    const Terrain &Ground() const { return m_terrain; }

    void Fill(int i0, int i1, int j0, int j1, float h) { FillDepth(plane, m_terrain, i0, i1, j0, j1, h); }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;

private:
    Terrain m_terrain;
};

// ---- Halos after real steps ------------------------------------------------------------------

struct HaloTally
{
    long compared = 0;
    long cornersWithoutRowNeighbour = 0; // corners whose row neighbour is missing, the diagonal there
};

// Every halo element of every active block against the own cell of the active block it
// mirrors; false after the first difference, which it reports.
bool ExpectHalosMirrorTheirCells(const Blocks &blocks, HaloTally &tally)
{
    for (const auto &[key, b] : blocks)
    {
        if (!b.active)
            continue;
        for (int k = 0; k < kBlockElements; ++k)
        {
            if (OwnElement(k))
                continue;
            const int i = b.i0 + k % kSide;
            const int j = b.j0 + k / kSide;
            const Block *o = Owner(blocks, i, j);
            if (!o || !o->active)
                continue;
            const int m = ElementOfCell(i, j);
            ++tally.compared;
            const bool corner = k == 0 || k == 31 || k == 992 || k == 1023;
            const BlockKey rowNeighbour{key.first, key.second + (k < kSide ? -1 : 1)};
            if (corner && !blocks.count(rowNeighbour))
                ++tally.cornersWithoutRowNeighbour;
            if (o->dep[m] != b.dep[k] || o->wlev[m] != b.wlev[k] || o->u[m] != b.u[k] || o->v[m] != b.v[k])
            {
                ADD_FAILURE() << "block " << key.first << "," << key.second << " element " << k << " mirrors cell "
                              << i << "," << j << ": dep " << b.dep[k] << " vs " << o->dep[m] << ", wlev "
                              << b.wlev[k] << " vs " << o->wlev[m] << ", u " << b.u[k] << " vs " << o->u[m]
                              << ", v " << b.v[k] << " vs " << o->v[m];
                return false;
            }
        }
    }
    return true;
}

TEST(PlaneStepFlatTest, HaloRingsMirrorTheirCellsAfterEveryStepInEveryMode)
{
    // Two dam breaks in the diagonal blocks (0, 0) and (1, 1), whose edge blocks do not exist
    // yet; water too shallow to flow in the two corner cells where they meet; a sloping ground,
    // so that every level differs; and an edited block (-1, 0) that rests until the water wakes
    // it.
    for (int mode : {0, 2, 6, 14})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Terrain t;
        t.dx = 1.0;
        t.dy = 1.0;
        t.slopeI = 0.002f;
        t.slopeJ = 0.001f;
        t.manningN = 0.012f;
        Plane p(t, mode, 0.25f);
        p.Fill(12, 24, 14, 22, 0.4f);
        p.Fill(36, 44, 35, 41, 0.3f);
        SkPlane_SetDepth(p.plane, 29, 29, 0.004f);
        SkPlane_SetDepth(p.plane, 30, 30, 0.006f);
        SkPlane_SetGroundLevel(p.plane, -10, 10, t.Ground(-10, 10));

        HaloTally tally;
        bool sawResting = false;
        bool mirrored = true;
        for (int n = 0; n < 200 && mirrored; ++n)
        {
            ASSERT_TRUE(p.StepOnce());
            const Blocks blocks = p.Snap();
            for (const auto &[key, b] : blocks)
                sawResting = sawResting || !b.active;
            mirrored = ExpectHalosMirrorTheirCells(blocks, tally);
        }
        EXPECT_GE(p.Units(), 5);
        EXPECT_TRUE(sawResting);
        EXPECT_GT(tally.cornersWithoutRowNeighbour, 10);
        EXPECT_GT(tally.compared, 10000);
    }
}

// ---- Filling a closed flat basin from a point source -------------------------------------

constexpr float kSourceQ = 0.5f; // m3/s

// Two crossing channels two cells wide and 76 cells long on cells of 1 m, crossing at the source
// (29, 29), the north-east corner cell of block (0, 0) in the unshifted case, along the block
// edges: the water runs into twelve blocks. The channels end inside their last blocks, so no
// block beyond them is ever made.
Terrain Basin(int si, int sj)
{
    Terrain t;
    t.dx = 1.0;
    t.dy = 1.0;
    t.si = si;
    t.sj = sj;
    t.manningN = 0.012f;
    t.areas = {{-8, 68, 29, 31}, {29, 31, -8, 68}};
    return t;
}

void StartFilling(Plane &p)
{
    SkPlane_SetQaVar(p.plane, 29 + p.Ground().si, 29 + p.Ground().sj, kSourceQ);
}

// The own cells of every block on one rectangle; 0 where no block holds a cell.
class Grid
{
public:
    explicit Grid(const Blocks &blocks)
    {
        int iMax = 0;
        int jMax = 0;
        bool first = true;
        for (const auto &[key, b] : blocks)
        {
            m_i0 = first ? b.i0 + 1 : std::min(m_i0, b.i0 + 1);
            m_j0 = first ? b.j0 + 1 : std::min(m_j0, b.j0 + 1);
            iMax = first ? b.i0 + kCells : std::max(iMax, b.i0 + kCells);
            jMax = first ? b.j0 + kCells : std::max(jMax, b.j0 + kCells);
            first = false;
        }
        m_ni = first ? 0 : iMax - m_i0 + 1;
        m_nj = first ? 0 : jMax - m_j0 + 1;
        m_dep.assign(static_cast<std::size_t>(m_ni) * m_nj, 0.0f);
        m_u = m_dep;
        m_v = m_dep;
        ForOwnCells(blocks,
                    [&](int i, int j, const Block &b, int k)
                    {
                        const std::size_t n = Index(i, j);
                        m_dep[n] = b.dep[k];
                        m_u[n] = b.u[k];
                        m_v[n] = b.v[k];
                    });
    }
    int I0() const { return m_i0; }
    int J0() const { return m_j0; }
    int Ni() const { return m_ni; }
    int Nj() const { return m_nj; }
    float Dep(int i, int j) const { return Inside(i, j) ? m_dep[Index(i, j)] : 0.0f; }
    float U(int i, int j) const { return Inside(i, j) ? m_u[Index(i, j)] : 0.0f; }
    float V(int i, int j) const { return Inside(i, j) ? m_v[Index(i, j)] : 0.0f; }

private:
    bool Inside(int i, int j) const { return i >= m_i0 && i < m_i0 + m_ni && j >= m_j0 && j < m_j0 + m_nj; }
    std::size_t Index(int i, int j) const
    {
        return static_cast<std::size_t>(j - m_j0) * static_cast<std::size_t>(m_ni) + static_cast<std::size_t>(i - m_i0);
    }
    int m_i0 = 0, m_j0 = 0, m_ni = 0, m_nj = 0;
    std::vector<float> m_dep, m_u, m_v;
};

// What the continuity update of one internal step of dt can gain or lose by rounding, from the
// state before it (its discharges) and after it (its depths), in m3, on flat ground with the
// source Q in one cell.
//
// Per cell the update is w = ((m0 - m1) / dx + (n0 - n1) / dy) dt + Q dt / (dx dy) + h, with m0,
// m1 the unit discharges through its two x faces and n0, n1 through its y faces. With dx, dy and
// dt powers of two the divisions, the products and the source term are exact; the two
// differences and the three sums each round by at most 2^-24 of their result. So a cell's error
// is at most 2^-24 (3 F + S + |w|), with F = (|m0| + |m1|) dt/dx + (|n0| + |n1|) dt/dy and S the
// source depth. Every exact transfer leaves one cell and enters its neighbour, so the stored
// volume changes by Q dt plus the sum of those errors times the cell area. A face's discharge is
// its velocity times the larger depth of its two cells (the depth above the higher ground); 1 %
// covers the rounding of that product and the terms of second order.
double ContinuityRoundingBound(const Blocks &before, const Blocks &after, double dt, double dx, double dy)
{
    const Grid g(before);
    auto depth = [&](int i, int j) { return static_cast<double>(std::max(g.Dep(i, j), 0.0f)); };
    auto faceU = [&](int i, int j) { return std::fabs(g.U(i, j)) * std::max(depth(i, j), depth(i - 1, j)); };
    auto faceV = [&](int i, int j) { return std::fabs(g.V(i, j)) * std::max(depth(i, j), depth(i, j - 1)); };
    double transfers = 0.0;
    for (int j = g.J0(); j < g.J0() + g.Nj(); ++j)
    {
        for (int i = g.I0(); i < g.I0() + g.Ni(); ++i)
            transfers += (faceU(i, j) + faceU(i + 1, j)) * dt / dx + (faceV(i, j) + faceV(i, j + 1)) * dt / dy;
    }
    double depths = 0.0;
    ForOwnCells(after, [&](int, int, const Block &b, int k) { depths += std::fabs(static_cast<double>(b.dep[k])); });
    const double source = kSourceQ * dt / (dx * dy);
    return 1.01 * kUnitRoundoff * (3.0 * transfers + source + depths) * dx * dy;
}

TEST(PlaneStepFlatTest, AFillingBasinHoldsWhatItsSourceBroughtAcrossBlockCreations)
{
    // A step short enough that no internal step is rejected: every global step is one internal
    // step of 0.125 s, whose start and end the exports show.
    constexpr double kDt = 0.125;
    Plane p(Basin(0, 0), 6, static_cast<float>(kDt));
    StartFilling(p);
    ASSERT_EQ(p.Units(), 1);
    Blocks before = p.Snap();
    double drift = 0.0;
    int stepsWithCreation = 0;
    for (int n = 0; n < 320; ++n)
    {
        const int units = p.Units();
        ASSERT_TRUE(p.StepOnce());
        ASSERT_EQ(p.Dt(), kDt);
        const Blocks after = p.Snap();
        const double t = p.Time();
        const double stepBound = ContinuityRoundingBound(before, after, kDt, 1.0, 1.0);
        const double volume = StoredVolume(after, 1.0);
        const double change = volume - StoredVolume(before, 1.0);
        ASSERT_LE(std::fabs(change - kSourceQ * kDt), stepBound) << "internal step to t = " << t;
        drift += stepBound;
        ASSERT_LE(std::fabs(volume - kSourceQ * t), drift) << "t = " << t;
        if (p.Units() > units)
            ++stepsWithCreation;
        before = after;
    }
    EXPECT_EQ(p.Units(), 12);
    EXPECT_GE(stepsWithCreation, 4);
}

TEST(PlaneStepFlatTest, WaterWaitsOneInternalStepAtTheEdgeOfAMissingBlock)
{
    // A water column on cells 27..29 of block (0, 0) spreads west into cell 26 and east into
    // cell 30 of block (1, 0), which does not exist: the block is made by the review after the
    // first internal step, so the east side lags the west side by one internal step.
    for (int mode : {2, 14})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Terrain t;
        t.areas = {{0, 60, 0, 30}};
        Plane p(t, mode, 0.125f, 0.125f);
        p.Fill(27, 30, 4, 7, 1.0f);
        ASSERT_EQ(Owner(p.Snap(), 30, 5), nullptr);
        auto depth = [](const Blocks &b, int i) { return Owner(b, i, 5)->dep[ElementOfCell(i, 5)]; };
        ASSERT_TRUE(p.StepOnce());
        ASSERT_NE(Owner(p.Snap(), 30, 5), nullptr);
        ASSERT_TRUE(p.StepOnce());
        const Blocks second = p.Snap();
        EXPECT_GT(depth(second, 26), 0.0f);
        EXPECT_EQ(depth(second, 30), 0.0f);
        ASSERT_TRUE(p.StepOnce());
        EXPECT_GT(depth(p.Snap(), 30), 0.0f);
    }
}

TEST(PlaneStepFlatTest, OneWorkerAndAllWorkersGiveTheSameBits)
{
    auto run = [](int threads)
    {
        std::unique_ptr<platform::ScopedThreadLimit> cap;
        if (threads > 0)
            cap = std::make_unique<platform::ScopedThreadLimit>(threads);
        Plane p(Basin(0, 0), 6, 1.0f);
        StartFilling(p);
        p.Fill(45, 60, 29, 31, 0.3f);
        for (int n = 0; n < 300; ++n)
            EXPECT_TRUE(p.StepOnce());
        return std::make_pair(p.Snap(), p.Time());
    };
    const auto [one, tOne] = run(1);
    const auto [all, tAll] = run(0);
    EXPECT_EQ(tOne, tAll);
    ASSERT_EQ(one.size(), all.size());
    EXPECT_GE(one.size(), 6u);
    for (const auto &[key, b] : one)
    {
        const auto it = all.find(key);
        ASSERT_NE(it, all.end());
        EXPECT_TRUE(b.SameArrays(it->second)) << "block " << key.first << "," << key.second;
    }
}


// ---- The step protocol -----------------------------------------------------------------------

// On cells of 10 m the check lets still water of depth h pass while 4 g h stays below
// (0.9 * 100 / sqrt(200) / dt)^2 (40.5 at 1 s, 2592 at 0.125 s) and lets the step double while
// it stays below a sixteenth of that (2.53 at 1 s, 10.1 at 0.5 s, 40.5 at 0.25 s).
Terrain TenMetreCells()
{
    Terrain t;
    t.dx = 10.0;
    t.dy = 10.0;
    return t;
}

TEST(PlaneStepFlatTest, AStepTooLongAtEveryLengthFailsTheAdvanceAtTheLastAcceptedState)
{
    Plane p(TenMetreCells(), 2, 1.0f, 0.125f);
    p.Fill(5, 15, 5, 15, 0.1f);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(p.StepOnce());
    ASSERT_EQ(p.Time(), 3.0);
    ASSERT_EQ(p.Dt(), 1.0);
    SkPlane_SetDepth(p.plane, 10, 10, 100.0f); // fails down to 0.125 s
    const Blocks before = p.Snap();

    EXPECT_EQ(SkCtrl_AdvanceTime(p.ctrl, 10.0), -1.0);
    // Attempts at 1, 0.5, 0.25 and 0.125 s, each halving the step: 0.0625 s is below the range.
    EXPECT_EQ(p.Dt(), 0.0625);
    EXPECT_EQ(p.Time(), 3.0);
    EXPECT_EQ(FromHandle<PlaneTwo::CPlaneTwoSim>(p.plane)->GetCurrentTime(), 3.0);
    const Blocks after = p.Snap();
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[key, b] : before)
    {
        const Block &a = after.at(key);
        for (int k = 0; k < kBlockElements; ++k)
        {
            if (!OwnElement(k))
                continue;
            ASSERT_EQ(a.dep[k], b.dep[k]) << "element " << k;
            ASSERT_EQ(a.u[k], b.u[k]) << "element " << k;
            ASSERT_EQ(a.v[k], b.v[k]) << "element " << k;
        }
    }
}

// A closed basin of cells 5..24 in block (0, 0) with 2 cm of still water (4 g h = 0.78, below a
// sixteenth of the limit at every step up to 1 s), and two edited dry blocks elsewhere that rest
// from their first internal step on.
Terrain CalmBasin()
{
    Terrain t = TenMetreCells();
    t.areas = {{5, 25, 5, 25}, {100, 101, 100, 101}, {-50, -49, 5, 6}};
    return t;
}

void MakeCalmBasin(Plane &p)
{
    p.Fill(5, 25, 5, 25, 0.02f);
    SkPlane_SetGroundLevel(p.plane, 100, 100, 0.0f);
    SkPlane_SetGroundLevel(p.plane, -50, 5, 0.0f);
}

int RestingBlocks(const Plane &p)
{
    int resting = 0;
    for (const auto &[key, b] : p.Snap())
        resting += b.active ? 0 : 1;
    return resting;
}

TEST(PlaneStepFlatTest, ACalmStepKeepsItsLengthWhileRestingBlocksExist)
{
    // A resting block reports "keep" to the step check, so the calm basin's step never doubles
    // while its two resting blocks exist; it still halves when the computing block asks for it.
    {
        SCOPED_TRACE("from 0.25 s");
        Plane p(CalmBasin(), 2, 0.25f, 0.125f);
        SkPlane_SetDtRange(p.plane, 1.0f, 0.125f);
        MakeCalmBasin(p);
        // The first internal step checks before its review rests the two blocks: it doubles.
        const double expected[] = {0.25, 0.75, 1.25, 1.75};
        for (const double time : expected)
        {
            ASSERT_TRUE(p.StepOnce());
            EXPECT_EQ(p.Time(), time);
            EXPECT_EQ(p.Dt(), 0.5);
            EXPECT_EQ(RestingBlocks(p), 2);
        }
    }
    {
        SCOPED_TRACE("halved by a rejected internal step");
        Plane p(CalmBasin(), 2, 1.0f, 0.125f);
        MakeCalmBasin(p);
        ASSERT_TRUE(p.StepOnce());
        ASSERT_EQ(p.Dt(), 1.0);
        SkPlane_SetDepth(p.plane, 15, 15, 1.1f); // 4 g h = 43.1: rejected at 1 s, not doubled at 0.5 s
        ASSERT_TRUE(p.StepOnce());
        ASSERT_EQ(p.Dt(), 0.5);
        for (int steps = 0; steps < 50; ++steps)
            ASSERT_TRUE(p.StepOnce());
        EXPECT_EQ(p.Dt(), 0.5);
        EXPECT_EQ(RestingBlocks(p), 2);
    }
}

TEST(PlaneStepFlatTest, AfterTheMomentumEquationsStopOnlySourcesAndRainChangeDepths)
{
    // Cells of 8 m (so that dt / (dx dy) is exact), a closed basin of cells 5..24 half filled by
    // a dam break that keeps the step at 0.5 s (a sixteenth of the limit there is 6.48, the mean
    // depth alone gives 15.7), a source and rain on a patch.
    Terrain t;
    t.dx = 8.0;
    t.dy = 8.0;
    t.areas = {{5, 25, 5, 25}};
    Plane p(t, 2, 0.5f, 1.0f / 64.0f);
    SkPlane_SetDtRange(p.plane, 8.0f, 1.0f / 64.0f);
    SkPlane_EnablePrecip(p.plane, 1);
    p.Fill(5, 15, 5, 25, 0.8f);
    constexpr float kQ = 0.5f;
    SkPlane_SetQaVar(p.plane, 20, 20, kQ);
    for (int j = 8; j < 12; ++j)
    {
        for (int i = 18; i < 22; ++i)
            SkPlane_SetPrecip(p.plane, i, j, 36.0f);
    }
    const float rainPerCall = 16.0f * 1.0000001e-5f; // 36 mm/h
    const double stop = 20.25;
    SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(p.plane, stop);

    double start = 0.0; // of the last internal step
    while (p.Time() < stop)
    {
        start = p.Time();
        ASSERT_TRUE(p.StepOnce());
        ASSERT_EQ(p.Dt(), 0.5);
    }
    Blocks before = p.Snap();
    float speed = 0.0f;
    ForOwnCells(before, [&](int, int, const Block &b, int k) { speed = std::max(speed, std::fabs(b.u[k])); });
    ASSERT_GT(speed, 0.01f);

    double dt = 0.5;
    for (int n = 0; n < 8; ++n)
    {
        const double previousStart = start;
        start = p.Time();
        ASSERT_TRUE(p.StepOnce());
        EXPECT_EQ(p.Time(), start + dt);
        dt = std::min(2.0 * dt, 8.0);
        EXPECT_EQ(p.Dt(), dt);
        const bool rained = std::floor(start / 16.0) > std::floor(previousStart / 16.0);
        const float sourceDepth = kQ * static_cast<float>(p.Time() - start) / 64.0f;
        const Blocks after = p.Snap();
        for (const auto &[key, b] : after)
        {
            const Block &was = before.at(key);
            for (int k = 0; k < kBlockElements; ++k)
            {
                ASSERT_EQ(b.u[k], 0.0f);
                ASSERT_EQ(b.v[k], 0.0f);
                if (!OwnElement(k))
                    continue;
                const int i = b.i0 + k % kSide;
                const int j = b.j0 + k / kSide;
                float expected = was.dep[k];
                if (i == 20 && j == 20)
                    expected = sourceDepth + expected;
                if (rained && i >= 18 && i < 22 && j >= 8 && j < 12)
                    expected = expected + rainPerCall;
                ASSERT_EQ(b.dep[k], expected) << "cell " << i << "," << j << " from t = " << start;
            }
        }
        before = after;
    }
}

TEST(PlaneStepFlatTest, APlaneAlreadyAtOrPastTheTargetRunsNoInternalStep)
{
    // The controller follows the first plane, 0.25 s at a time; the second steps 1 s at once, so
    // after the first global step it stands at 1 s while the next targets are 0.5, 0.75 and 1 s.
    Terrain t = TenMetreCells();
    SkCtrlHandle ctrl = SkCtrl_Create();
    CreatePlane(ctrl, t, 2, 0.25f, 0.125f);
    SkPlaneHandle second = CreatePlane(ctrl, t, 2, 1.0f, 0.125f);
    FillDepth(second, t, 5, 10, 5, 10, 0.3f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 0.25), 0.25);
    const Blocks at1 = Snapshot(second);
    for (double target : {0.5, 0.75, 1.0})
    {
        ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, target), target);
        const Blocks now = Snapshot(second);
        ASSERT_EQ(now.size(), at1.size());
        for (const auto &[key, b] : at1)
            EXPECT_TRUE(b.SameArrays(now.at(key))) << "target " << target;
    }
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 1.25), 1.25);
    EXPECT_FALSE(at1.begin()->second.SameArrays(Snapshot(second).begin()->second));
    SkCtrl_Destroy(ctrl);
}

TEST(PlaneStepFlatTest, RainBringsOneCallPerSixteenSecondsAlsoAcrossRejectedInternalSteps)
{
    // Cells of 10 m, a closed basin of cells 1..58 over four blocks, 36 mm/h on every cell and
    // no other water: the step stays at 4 s, nothing flows, and after an internal step that
    // started at s every cell holds floor(s / 16) calls of 16 s of rain, added one call at a time.
    Terrain t = TenMetreCells();
    t.areas = {{1, 59, 1, 59}};
    Plane p(t, 2, 4.0f, 1.0f / 64.0f);
    SkPlane_EnablePrecip(p.plane, 1);
    for (int j = 1; j < 59; ++j)
    {
        for (int i = 1; i < 59; ++i)
            SkPlane_SetPrecip(p.plane, i, j, 36.0f);
    }
    const float rainPerCall = 16.0f * 1.0000001e-5f;
    constexpr double kCellArea = 100.0;
    constexpr int kValidCells = 58 * 58;
    auto rainDepth = [&](double start)
    {
        float d = 0.0f;
        for (int n = 0; n < static_cast<int>(std::floor(start / 16.0)); ++n)
            d = d + rainPerCall;
        return d;
    };

    while (p.Time() < 32.0)
    {
        const double start = p.Time();
        ASSERT_TRUE(p.StepOnce());
        ASSERT_EQ(p.Dt(), 4.0);
        const float d = rainDepth(start);
        ForOwnCells(p.Snap(),
                    [&](int i, int j, const Block &b, int k)
                    { ASSERT_EQ(b.dep[k], t.Valid(i, j) ? d : 0.0f) << "cell " << i << "," << j; });
    }

    // One metre in one cell: the internal step from 32 s, which brings the second call, is
    // rejected at 4 s and at 2 s, and the moving water halves it further. From here on the water flows; an internal
    // step rounds each cell's update at most about ten times, each time by 2^-24 of the larger of
    // its depth and its exchanges, which the wave-speed check keeps below 0.64 of the depths of
    // the cell and its four neighbours: at most 64 * 2^-24 of the stored volume per internal
    // step, and no internal step is shorter than 1/64 s. One call is 53.8 m3.
    const float before = rainDepth(28.0);
    SkPlane_SetDepth(p.plane, 30, 30, 1.0f);
    const double added = (1.0 - static_cast<double>(before)) * kCellArea;
    ASSERT_TRUE(p.StepOnce());
    EXPECT_EQ(p.Time(), 36.0);
    EXPECT_LE(p.Dt(), 1.0);
    int checked = 0;
    while (p.Time() < 100.0)
    {
        const double from = p.Time();
        ASSERT_TRUE(p.StepOnce());
        if (std::floor(from / 16.0) != std::floor(std::nextafter(p.Time(), 0.0) / 16.0))
            continue; // the last internal step may or may not have started after a call
        const double expected = kValidCells * kCellArea * rainDepth(from) + added;
        const double bound = 64.0 * kUnitRoundoff * expected * 64.0 * (p.Time() - 32.0);
        EXPECT_NEAR(StoredVolume(p.Snap(), kCellArea), expected, bound) << "t = " << p.Time();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// ---- Lifecycle and an unusable kernel table -------------------------------------------------

TEST(PlaneStepFlatTest, BlocksRestAndGoAsTheirConfigurationSays)
{
    Plane p(TenMetreCells(), 2, 1.0f, 0.125f);
    SkPlane_SetDepth(p.plane, 160, 160, 0.0f);       // block (5, 5): nothing configured, dry
    SkPlane_SetGroundLevel(p.plane, -140, 10, 0.0f); // block (-5, 0): an edited ground level
    SkPlane_SetQaVar(p.plane, 15, 15, 0.01f);        // block (0, 0): a source
    ASSERT_EQ(p.Units(), 3);
    for (int n = 1; n <= 7; ++n)
    {
        SCOPED_TRACE(::testing::Message() << "internal step " << n);
        ASSERT_TRUE(p.StepOnce());
        const Blocks blocks = p.Snap();
        const auto dry = blocks.find({5, 5});
        EXPECT_EQ(dry != blocks.end(), n < 5);
        if (dry != blocks.end())
        {
            EXPECT_FALSE(dry->second.active);
        }
        ASSERT_TRUE(blocks.count({-5, 0}));
        EXPECT_FALSE(blocks.at({-5, 0}).active);
        ASSERT_TRUE(blocks.count({0, 0}));
        EXPECT_TRUE(blocks.at({0, 0}).active);
        EXPECT_EQ(p.Units(), n < 5 ? 3 : 2);
    }
}

TEST(PlaneStepFlatTest, APlaneWhoseKernelTableWasNeverFilledFailsTheAdvance)
{
    for (bool withBlock : {false, true})
    {
        SCOPED_TRACE(withBlock ? "with a block" : "without blocks");
        SkCtrlHandle ctrl = SkCtrl_Create();
        SkPlaneHandle plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, 10.0, 10.0);
        SkPlane_SetEquationMode(plane, 3);
        SkPlane_Configurate(plane);
        if (withBlock)
            SkPlane_SetDepth(plane, 5, 5, 0.5f);
        EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 10.0), -1.0);
        EXPECT_EQ(SkCtrl_GetCurrentTime(ctrl), 0.0);
        // A supported mode fills the table, and the plane runs.
        SkPlane_SetEquationMode(plane, 2);
        EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 10.0), 10.0);
        SkCtrl_Destroy(ctrl);
    }
}

} // namespace
