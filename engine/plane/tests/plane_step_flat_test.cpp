// The plane stepped by its own kernels and seen through the flat interface: halos after real
// steps, conservation while a basin fills and grows, results that depend neither on the number of
// workers nor on where the block edges fall, the step protocol, rain timing and the block
// lifecycle. Two checks need the engine's classes: the plane's own clock after a failed advance,
// and a block made by the review after the faces (stand-in kernels put water on its edge).
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_kernel_table.h"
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
constexpr int kElements = kSide * kSide;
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
    for (int k = 0; k < kElements; ++k)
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
    std::array<float, kElements> dep{}, wlev{}, u{}, v{}, depthMax{};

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
        for (int k = 0; k < kElements; ++k)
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

class Plane
{
public:
    explicit Plane(const Terrain &terrain, int mode = 2, float dtMax = 1.0f, float dtMin = 1.0f / 256.0f)
        : m_terrain(terrain)
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, m_terrain.dx, m_terrain.dy);
        SkPlane_SetDepthValidMin(plane, kDepthValidMin, 0);
        SkPlane_SetCallbackUserData(plane, &m_terrain);
        SkPlane_SetCallbackGetGroundData(plane, FillGround);
        SkPlane_SetDtRange(plane, dtMax, dtMin);
        SkPlane_Configurate(plane);
        SkPlane_SetEquationMode(plane, mode);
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

    // Depth h on every valid cell of the relative rectangle [i0, i1) x [j0, j1).
    void Fill(int i0, int i1, int j0, int j1, float h)
    {
        for (int j = j0; j < j1; ++j)
        {
            for (int i = i0; i < i1; ++i)
            {
                if (m_terrain.Valid(i + m_terrain.si, j + m_terrain.sj))
                    SkPlane_SetDepth(plane, i + m_terrain.si, j + m_terrain.sj, h);
            }
        }
    }

    static constexpr float kDepthValidMin = 0.01f;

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
        for (int k = 0; k < kElements; ++k)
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

// Every own cell of every block by relative cell.
struct Field
{
    float dep = 0.0f, wlev = 0.0f, u = 0.0f, v = 0.0f, depthMax = 0.0f;
    bool operator==(const Field &) const = default;
};
using Fields = std::map<std::pair<int, int>, Field>;

Fields RelativeFields(const Blocks &blocks, int si, int sj)
{
    Fields f;
    ForOwnCells(blocks,
                [&](int i, int j, const Block &b, int k)
                { f[{i - si, j - sj}] = Field{b.dep[k], b.wlev[k], b.u[k], b.v[k], b.depthMax[k]}; });
    return f;
}

// A cell of a block that one case has and the other has not must hold nothing in the first.
void ExpectSameFields(const Fields &a, const Fields &b, const char *what)
{
    auto same = [&](const Fields &x, const Fields &y)
    {
        for (const auto &[cell, value] : x)
        {
            const auto it = y.find(cell);
            const Field other = it == y.end() ? Field{} : it->second;
            if (!(other == value))
            {
                ADD_FAILURE() << what << ": cell " << cell.first << "," << cell.second << " dep " << value.dep
                              << " vs " << other.dep << ", u " << value.u << " vs " << other.u << ", v " << value.v
                              << " vs " << other.v;
                return false;
            }
        }
        return true;
    };
    if (same(a, b))
        same(b, a);
}

TEST(PlaneStepFlatTest, TheFillingCaseShiftedAcrossBlockEdgesGivesTheSameBits)
{
    // The block edges fall 15 and 7 cells, then 15 and 29 cells away from where they fall in the
    // first case; the steps grow and shrink on their own.
    for (int mode : {2, 14})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const std::pair<int, int> shifts[] = {{0, 0}, {15, 7}, {-45, -61}};
        std::vector<Fields> fields;
        std::vector<double> times;
        for (const auto &[si, sj] : shifts)
        {
            Plane p(Basin(si, sj), mode, 1.0f);
            StartFilling(p);
            for (int n = 0; n < 300; ++n)
                ASSERT_TRUE(p.StepOnce());
            EXPECT_GE(p.Units(), 4);
            fields.push_back(RelativeFields(p.Snap(), si, sj));
            times.push_back(p.Time());
        }
        for (std::size_t c = 1; c < fields.size(); ++c)
        {
            EXPECT_EQ(times[c], times[0]);
            ExpectSameFields(fields[0], fields[c], c == 1 ? "shifted by (15, 7)" : "shifted by (-45, -61)");
        }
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


// ---- A block made by the review after the faces -----------------------------------------

// Stand-in kernels: the level is kept, the faces give every own face a velocity coded by its
// cell, and block (0, 0) finds water on its east edge only after the faces, as a level imposed
// there would bring it, so that the review makes the block beyond.
float CellCode(const PlaneTwo::CPlaneTwoSimUnit &unit, int k)
{
    return static_cast<float>((unit.FirstCellI() + k % kSide + 100) * 1000 + unit.FirstCellJ() + k / kSide + 100);
}

bool StandInComputes(const PlaneTwo::CPlaneTwoSimUnit &unit)
{
    return unit.state == PlaneTwo::kComputing && !unit.IsEmpty();
}

void KeepLevel(PlaneTwo::CPlaneTwoSimUnit &unit)
{
    if (StandInComputes(unit))
        std::memcpy(unit.depNext, unit.dep, kElements * sizeof(float));
}

void NoFaces(PlaneTwo::CPlaneTwoSimUnit &) {}

void CodedVelocities(PlaneTwo::CPlaneTwoSimUnit &unit)
{
    if (!StandInComputes(unit))
        return;
    for (int k = 0; k < kElements; ++k)
    {
        if (!OwnElement(k))
            continue;
        unit.uNext[k] = CellCode(unit, k);
        unit.vNext[k] = -CellCode(unit, k);
    }
    if (unit.UnitI() == 0 && unit.UnitJ() == 0)
        unit.depNext[15 * kSide + kCells] = 1.0f;
}

int MayDouble(PlaneTwo::CPlaneTwoSimUnit &)
{
    return 4;
}

PlaneTwo::PlaneKernelEntry StandIn(PlaneTwo::PlaneKernel kernel, PlaneTwo::UnitKernelFn run)
{
    PlaneTwo::PlaneKernelEntry e;
    e.kernel = kernel;
    e.lanes = 1;
    e.run = run;
    return e;
}

TEST(PlaneStepFlatTest, ABlockMadeAfterTheFacesTakesItsCornersFromTheDiagonalBlock)
{
    using PlaneTwo::MakeUnitUid;
    using PlaneTwo::PlaneKernel;
    // Four neighbours: block (1, 0) is made east of (0, 0); its north neighbour (1, 1) is missing,
    // so its north-west corner mirrors cell 62 of the diagonal block (0, 1).
    PlaneTwo::CPlaneTwoSim sim;
    sim.SetDxy(1.0, 1.0);
    sim.SetDtRange(1.0f, 0.125f);
    sim.SetEquationMode(0);
    sim.Configurate();
    sim.FindOrCreateUnit(MakeUnitUid(0, 0));
    PlaneTwo::CPlaneTwoSimUnit *diagonal = sim.FindOrCreateUnit(MakeUnitUid(0, 1));
    diagonal->dep[15 * kSide + 15] = 0.5f; // keeps it computing
    PlaneTwo::PlaneKernelTable table;
    table.continuityKernel = StandIn(PlaneKernel::CalcEqCont, KeepLevel);
    table.haloAfterContinuity = StandIn(PlaneKernel::HaloAfterContinuity, NoFaces);
    table.faceKernel = StandIn(PlaneKernel::CalcFaceActive, NoFaces);
    table.haloAfterFaces = StandIn(PlaneKernel::HaloAfterFaces, NoFaces);
    table.momentumKernel = StandIn(PlaneKernel::CalcEqMot0, CodedVelocities);
    table.haloAfterMomentum = StandIn(PlaneKernel::HaloAfterMomentum, NoFaces);
    table.checkKernel.kernel = PlaneKernel::CheckDt;
    table.checkKernel.lanes = 1;
    table.checkKernel.check = MayDouble;
    sim.SetKernelTable(table);

    sim.SetTargetTime(1.0);
    sim.Step();
    const PlaneTwo::CPlaneTwoSimUnit *made = sim.FindUnit(MakeUnitUid(1, 0));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(sim.FindUnit(MakeUnitUid(1, 1)), nullptr);
    EXPECT_EQ(made->u[992], diagonal->u[62]);
    EXPECT_EQ(made->v[992], diagonal->v[62]);
    EXPECT_EQ(made->u[992], CellCode(*diagonal, 62));
}

} // namespace
