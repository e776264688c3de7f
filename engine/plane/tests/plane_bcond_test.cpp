// The plane's boundary conditions through the flat interface: tunnels, pumps, walls and fixed
// levels on cells that the ground data isolates, so that only the condition moves water. The
// angled borders, which only the plane-river connector makes, against the engine's classes.
#include "SkEngine.h"

#include "handles.h"
#include "mesh/coord_mesh2.h"
#include "plane/plane_bcond.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr double kDx = 10.0;
constexpr double kDy = 10.0;
constexpr double kArea = kDx * kDy;
constexpr float kDepthMin = 0.001f;

int Element(int32_t i, int32_t j)
{
    auto local = [](int32_t c) { return c - 30 * static_cast<int32_t>(std::floor(c / 30.0)); };
    return (local(j) + 1) * 32 + local(i) + 1;
}

// Only the listed cells are valid, each with its ground level; every other cell is outside the
// computation area, so the faces around a listed cell are closed unless its neighbour is listed.
// Without a list every cell is valid at ground level 0.
struct Ground
{
    std::map<std::pair<int32_t, int32_t>, float> cells;
};

struct CellSpec
{
    int32_t i, j;
    float glev;
    float depth = 0.0f;
};

bool WriteGround(void *user, double x0, double y0, SkPlaneGroundDataTable *t)
{
    const auto *g = static_cast<const Ground *>(user);
    const auto i0 = static_cast<int32_t>(std::lround(x0 / kDx));
    const auto j0 = static_cast<int32_t>(std::lround(y0 / kDy));
    for (int k = 0; k < 1024; ++k)
    {
        const auto it = g->cells.find({i0 + k % 32, j0 + k / 32});
        t->validS[k] = g->cells.empty() || it != g->cells.end() ? 1 : 0;
        t->glev[k] = it != g->cells.end() ? it->second : 0.0f;
    }
    return true;
}

// One controller with one plane of 10 m cells, unmasked outputs and a fixed step.
class Model
{
public:
    explicit Model(float dt = 1.0f, int mode = 2)
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, kDx, kDy);
        SkPlane_SetDepthValidMin(plane, kDepthMin, 0);
        SkPlane_SetCallbackUserData(plane, &ground);
        SkPlane_SetCallbackGetGroundData(plane, WriteGround);
        SkPlane_SetDtRange(plane, dt, dt);
        SkPlane_SetEquationMode(plane, mode);
        SkPlane_Configurate(plane);
    }
    ~Model() { SkCtrl_Destroy(ctrl); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // The valid cells with their ground levels and depths; before anything touches their blocks.
    void Cells(std::initializer_list<CellSpec> cells)
    {
        for (const CellSpec &c : cells)
            ground.cells[{c.i, c.j}] = c.glev;
        for (const CellSpec &c : cells)
        {
            SkPlane_SetGroundLevel(plane, c.i, c.j, c.glev);
            SkPlane_SetDepth(plane, c.i, c.j, c.depth);
        }
    }

    void Advance(double t) { ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, t), t); }
    // One step from the current time.
    void StepOnce(double dt) { Advance(SkCtrl_GetCurrentTime(ctrl) + dt); }

    template <class T> T At(const T *(*getter)(SkPlaneHandle), int32_t i, int32_t j) const
    {
        const int32_t bi = static_cast<int32_t>(std::floor(i / 30.0)) * 30 - 1;
        const int32_t bj = static_cast<int32_t>(std::floor(j / 30.0)) * 30 - 1;
        return AtElement(getter, bi, bj, Element(i, j));
    }
    // Element k of the block whose element 0 is cell (i0, j0).
    template <class T> T AtElement(const T *(*getter)(SkPlaneHandle), int32_t i0, int32_t j0, int k) const
    {
        for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
        {
            int32_t bi = 0;
            int32_t bj = 0;
            SkPlane_GetIj0(plane, &bi, &bj);
            if (bi == i0 && bj == j0)
                return getter(plane)[k];
        }
        ADD_FAILURE() << "no block at (" << i0 << ", " << j0 << ")";
        return T{};
    }
    float Dep(int32_t i, int32_t j) const { return At(SkPlane_GetDep, i, j); }
    float Wlev(int32_t i, int32_t j) const { return At(SkPlane_GetWlev, i, j); }
    int ValidU(int32_t i, int32_t j) const { return At(SkPlane_GetValidU, i, j); }
    int ValidV(int32_t i, int32_t j) const { return At(SkPlane_GetValidV, i, j); }

    PlaneTwo::CPlaneTwoSim &Sim() const { return *FromHandle<PlaneTwo::CPlaneTwoSim>(plane); }

    Ground ground;
    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
};

// A tunnel from cell (0, 0) to cell (3, 0).
int32_t AddTunnel(Model &m, float width, float height)
{
    return SkPlane_AddBCondTunnel(m.plane, 0.5 * kDx, 0.5 * kDy, 3.5 * kDx, 0.5 * kDy, width, height);
}

// ---- Tunnels --------------------------------------------------------------------------------

TEST(PlaneTunnel, ALineInsideOneCellAddsNothingOtherwiseTwoEndsEntryFirst)
{
    Model m;
    EXPECT_EQ(SkPlane_AddBCondTunnel(m.plane, 1.2 * kDx, 0.5 * kDy, 1.7 * kDx, 0.5 * kDy, 1.0f, 1.0f), -1);
    EXPECT_EQ(SkPlane_AddBCondWall(m.plane, nullptr, 0), 0);
    EXPECT_EQ(SkPlane_AddBCondFixedWaterLevel(m.plane, 9, 9, 0.0f, 1, 1), 0);
    EXPECT_EQ(AddTunnel(m, 1.0f, 1.0f), 1);
    EXPECT_EQ(SkPlane_AddBCondWall(m.plane, nullptr, 0), 3);
    // Non-finite points trace nothing either.
    EXPECT_EQ(SkPlane_AddBCondTunnel(m.plane, NAN, 0.0, 3.5 * kDx, 0.5 * kDy, 1.0f, 1.0f), -1);
}

TEST(PlaneTunnel, ModeAndSiphonSettersRefuseWhatIsNoTunnel)
{
    Model m;
    const float pairs[] = {0.0f, 1.0f};
    const int32_t pump = SkPlane_AddBCondPumpTs(m.plane, 5 * kDx, 5 * kDy, 7 * kDx, 5 * kDy, pairs, 1);
    const int32_t tunnel = AddTunnel(m, 1.0f, 1.0f);
    ASSERT_EQ(pump, 0);
    ASSERT_EQ(tunnel, 2);
    struct Case
    {
        int32_t index;
        int32_t mode;
        bool ok;
    };
    const Case cases[] = {{tunnel, 1, true}, {tunnel + 1, 5, true}, {tunnel, 0, false}, {tunnel, 6, false},
                          {-1, 1, false},    {4, 1, false},         {pump, 1, false},   {pump + 1, 3, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " mode " << c.mode);
        EXPECT_EQ(SkPlane_SetBCondTunnelEquationMode(m.plane, c.index, c.mode), c.ok);
    }
    EXPECT_TRUE(SkPlane_SetBCondTunnelParameterForSiphon(m.plane, tunnel, 10.0f, 1, 1.0f, 0.02f, 0.5f));
    EXPECT_FALSE(SkPlane_SetBCondTunnelParameterForSiphon(m.plane, pump, 10.0f, 1, 1.0f, 0.02f, 0.5f));
    EXPECT_FALSE(SkPlane_SetBCondTunnelParameterForSiphon(m.plane, 4, 10.0f, 1, 1.0f, 0.02f, 0.5f));
    EXPECT_FALSE(SkPlane_SetBCondTunnelParameterForSiphon(m.plane, -1, 10.0f, 1, 1.0f, 0.02f, 0.5f));
}

// lossFactor = 2g / (1 + friction + minor losses), friction = 8 g n^2 / R^(1/3) * L / (4R)
// written as R^(-1/3) (n^2 * 8 g) L (0.25 / R).
double LossFactor(double r, double length, double n, double loss)
{
    return 2.0 * 9.80665 /
           (std::pow(r, -1.0 / 3.0) * (n * n * 8.0 * 9.80665) * length * (0.25 / r) + 1.0 + loss);
}

TEST(PlaneTunnel, RateFollowsTheLawOfItsModeAndKeepsTheVolume)
{
    struct Case
    {
        const char *name;
        int mode; // 0: siphon parameters instead
        float width, height;
        float entryGlev, entryDep, exitGlev, exitDep;
        double q; // m3/s from entry to exit, worked from the law
        bool circular = false;
        float length = 0.0f, diameter = 0.0f, n = 0.0f, loss = 0.0f;
    };
    const double g2 = 2.0 * 9.8;
    const Case cases[] = {
        // Weir: 1.55 sqrt(min(h, dz)) w min(h, dz), with the level difference dz = 0.3 below h = 0.8.
        {"weir, difference below the depth", 1, 1.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.5f,
         1.55 * std::sqrt(0.3) * 0.3},
        // Entry at 2.0 m with 0.5 m of water, the exit dry at 1.0 m: the depth bounds the head.
        {"weir, depth below the difference", 1, 1.0f, 1.0f, 1.5f, 0.5f, 1.0f, 0.0f,
         1.55 * std::sqrt(0.5) * 0.5},
        {"weir, both ends dry", 1, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0},
        // Gate formula over the crest 1.5 (the higher ground) with the lower edge 0.2 above it:
        // head 0.5 >= 1.5 * 0.2, a free orifice, 0.51 sqrt(2 g h1) * opening per metre of width.
        {"gate, free orifice", 2, 2.0f, 0.2f, 1.5f, 0.5f, 1.0f, 0.0f, 0.51 * std::sqrt(g2 * 0.5) * 0.2 * 2.0},
        // Orifice: 3.54 sqrt(h) w height with the upstream depth h.
        {"orifice", 3, 1.0f, 0.5f, 0.0f, 0.8f, 0.0f, 0.5f, 3.54 * std::sqrt(0.8) * 0.5},
        {"orifice, exit higher", 3, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.8f, -3.54 * std::sqrt(0.8) * 0.5},
        // Siphons: sqrt(min(dz, h) * lossFactor) w height.
        {"circular siphon", 0, 1.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.5f,
         std::sqrt(0.3 * LossFactor(0.25, 10.0, 0.02, 0.5)), true, 10.0f, 1.0f, 0.02f, 0.5f},
        {"circular siphon without losses", 0, 1.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.5f, std::sqrt(0.3 * 19.6133),
         true, 0.0f, 1.0f, 0.02f, 0.0f},
        {"rectangular siphon", 0, 2.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.5f,
         std::sqrt(0.3 * LossFactor(2.0 * 0.5 * 1.0 / 3.0, 10.0, 0.02, 0.5)) * 2.0, false, 10.0f, 0.0f, 0.02f,
         0.5f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        m.Cells({{0, 0, c.entryGlev, c.entryDep}, {3, 0, c.exitGlev, c.exitDep}});
        const int32_t t = AddTunnel(m, c.width, c.height);
        for (int32_t end : {t, t + 1})
        {
            if (c.mode > 0)
                ASSERT_TRUE(SkPlane_SetBCondTunnelEquationMode(m.plane, end, c.mode));
            else
                ASSERT_TRUE(SkPlane_SetBCondTunnelParameterForSiphon(m.plane, end, c.length, c.circular,
                                                                     c.diameter, c.n, c.loss));
        }
        // The first step finds both cells dry: the levels follow the depths at its continuity.
        m.StepOnce(1.0);
        EXPECT_EQ(m.Dep(0, 0), c.entryDep);
        EXPECT_EQ(m.Dep(3, 0), c.exitDep);

        m.StepOnce(1.0);
        const double moved = c.q * 1.0 / kArea;
        EXPECT_NEAR(m.Dep(3, 0), c.exitDep + moved, 1e-6 + 1e-5 * std::fabs(moved));
        EXPECT_NEAR(m.Dep(0, 0), c.entryDep - moved, 1e-6 + 1e-5 * std::fabs(moved));
        EXPECT_NEAR(m.Dep(0, 0) + m.Dep(3, 0), c.entryDep + c.exitDep, 1e-6);
    }
}

TEST(PlaneTunnel, NeverTakesMoreThanTheUpstreamCellHoldsAboveTheWetMinimum)
{
    for (const float dt : {0.25f, 1.0f})
    {
        SCOPED_TRACE(::testing::Message() << "dt " << dt);
        Model m(dt);
        m.Cells({{0, 0, 0.0f, 0.5f}, {3, 0, -5.0f}});
        const int32_t t = AddTunnel(m, 50.0f, 5.0f); // an orifice of 3.54 sqrt(0.5) 250 m3/s
        ASSERT_TRUE(SkPlane_SetBCondTunnelEquationMode(m.plane, t, 3));
        m.StepOnce(dt);
        m.StepOnce(dt);
        EXPECT_NEAR(m.Dep(0, 0), kDepthMin, 1e-6);
        EXPECT_NEAR(m.Dep(3, 0), 0.5f - kDepthMin, 1e-6);
        // What is left does not count as wet: nothing more leaves.
        m.StepOnce(dt);
        EXPECT_NEAR(m.Dep(0, 0), kDepthMin, 1e-6);
    }
}

// Rejects the first attempt of a step, then keeps the step as it is.
std::atomic<int> g_rejections{0};
int RejectOnceThenKeep(PlaneTwo::CPlaneTwoSimUnit &)
{
    return g_rejections.fetch_sub(1) > 0 ? 3 : 0;
}

TEST(PlaneTunnel, OverSubStepsAndARedoTunnelAndPumpMoveTheirRateTimesTheTime)
{
    Model m;
    SkPlane_SetDtRange(m.plane, 1.0f, 0.125f);
    SkPlane_Configurate(m.plane);
    const float h0 = 0.9f;
    m.Cells({{0, 0, 0.0f, h0}, {3, 0, -10.0f}, {10, 0, 0.0f, 0.9f}, {12, 0, 0.0f}});
    const int32_t t = AddTunnel(m, 1.0f, 0.2f);
    ASSERT_TRUE(SkPlane_SetBCondTunnelEquationMode(m.plane, t, 3));
    ASSERT_TRUE(SkPlane_SetBCondTunnelEquationMode(m.plane, t + 1, 3));
    const float pairs[] = {0.0f, 0.1f, 100.0f, 0.1f};
    SkPlane_AddBCondPumpTs(m.plane, 10.5 * kDx, 0.5 * kDy, 12.5 * kDx, 0.5 * kDy, pairs, 2);

    m.StepOnce(1.0); // the tunnel's cells get their levels; the pump moves 0.1 m3
    EXPECT_NEAR(m.Dep(12, 0), 0.1 / kArea, 1e-7);

    // One advance of the plane alone, with no exchange cleared in between: the first attempt is
    // redone at 0.5 s, then eight sub-steps of 0.5 s reach 5 s.
    PlaneTwo::CPlaneTwoSim &sim = m.Sim();
    PlaneTwo::PlaneKernelTable table = sim.GetKernelTable();
    table.checkKernel.check = RejectOnceThenKeep;
    sim.SetKernelTable(table);
    g_rejections = 1;
    sim.SetTargetTime(5.0);
    sim.Step();
    EXPECT_EQ(sim.GetCurrentTime(), 5.0);

    // The orifice drains the entry by 3.54 sqrt(h) w height in every sub-step.
    double h = h0;
    double out = 0.0;
    for (int n = 0; n < 8; ++n)
    {
        const double q = 3.54 * std::sqrt(h) * 1.0 * 0.2;
        h -= q * 0.5 / kArea;
        out += q * 0.5 / kArea;
    }
    EXPECT_NEAR(m.Dep(0, 0), h, 1e-6);
    EXPECT_NEAR(m.Dep(3, 0), out, 1e-6);
    EXPECT_NEAR(m.Dep(12, 0), 0.1 * 5.0 / kArea, 1e-7);
    EXPECT_NEAR(m.Dep(10, 0), 0.9 - 0.1 * 5.0 / kArea, 1e-6);
}

// ---- Pumps ------------------------------------------------------------------------------------

TEST(PlanePump, PumpsItsSeriesHeldAtTheEndsAndNoMoreThanTheIntakeHolds)
{
    struct Case
    {
        const char *name;
        std::vector<float> pairs;
        int32_t count;
        float intake;   // depth in the intake (m)
        double perStep; // m3 moved in each of the two steps
        double second;
    };
    const Case cases[] = {
        {"series starting later pumps its first value", {100.0f, 0.2f, 200.0f, 0.4f}, 2, 1.0f, 0.2, 0.2},
        {"empty series", {}, 0, 1.0f, 0.0, 0.0},
        {"negative count", {0.0f, 0.2f}, -3, 1.0f, 0.0, 0.0},
        // 1000 m3/s wanted, 0.3 m * 100 m2 held: all of it in the first step, then nothing.
        {"more than the intake holds", {0.0f, 1000.0f}, 1, 0.3f, 30.0, 0.0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        m.Cells({{0, 0, 0.0f, c.intake}, {2, 0, 0.0f}});
        EXPECT_EQ(SkPlane_AddBCondPumpTs(m.plane, 0.5 * kDx, 0.5 * kDy, 2.5 * kDx, 0.5 * kDy, c.pairs.data(),
                                         c.count),
                  0);
        m.StepOnce(1.0);
        EXPECT_NEAR(m.Dep(2, 0), c.perStep / kArea, 1e-6);
        EXPECT_NEAR(m.Dep(0, 0), c.intake - c.perStep / kArea, 1e-6);
        EXPECT_GE(m.Dep(0, 0), -1e-7f);
        m.StepOnce(1.0);
        EXPECT_NEAR(m.Dep(2, 0), (c.perStep + c.second) / kArea, 1e-6);
    }
}

// ---- Walls ------------------------------------------------------------------------------------

TEST(PlaneWall, PointsOnGridCornersCloseEveryFaceBetweenThem)
{
    struct Face
    {
        int32_t i, j;
        bool x;
    };
    struct Case
    {
        const char *name;
        std::vector<double> points; // x, y, height in cell units (height in m)
        std::vector<Face> closed;
        Face open;
    };
    const Case cases[] = {
        {"neighbouring corners", {0, 0, 1, 1, 0, 1}, {{0, 0, false}}, {1, 0, false}},
        {"five cells apart",
         {0, 0, 1, 5, 0, 1},
         {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, false}},
         {5, 0, false}},
        {"walked backwards",
         {3, 0, 1, 0, 0, 1},
         {{0, 0, false}, {1, 0, false}, {2, 0, false}},
         {3, 0, false}},
        {"vertical", {2, 1, 1, 2, 3, 1}, {{2, 1, true}, {2, 2, true}}, {2, 3, true}},
        {"within the corner tolerance",
         {2e-6, -4e-6, 1, 2 - 4e-6, 3e-6, 1},
         {{0, 0, false}, {1, 0, false}},
         {2, 0, false}},
        {"an L",
         {0, 0, 1, 2, 0, 1, 2, -2, 1},
         {{0, 0, false}, {1, 0, false}, {2, -2, true}, {2, -1, true}},
         {2, 0, true}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        std::vector<double> xyh = c.points;
        for (std::size_t p = 0; p < xyh.size(); p += 3)
        {
            xyh[p] *= kDx;
            xyh[p + 1] *= kDy;
        }
        const auto count = static_cast<int32_t>(xyh.size() / 3);
        const auto faces = static_cast<int32_t>(c.closed.size());
        EXPECT_EQ(SkPlane_AddBCondWall(m.plane, xyh.data(), count), faces);
        for (const Face &f : c.closed)
        {
            SCOPED_TRACE(::testing::Message() << "face (" << f.i << ", " << f.j << ")");
            EXPECT_EQ(f.x ? m.ValidU(f.i, f.j) : m.ValidV(f.i, f.j), 0);
        }
        EXPECT_EQ(c.open.x ? m.ValidU(c.open.i, c.open.j) : m.ValidV(c.open.i, c.open.j), 1);
        // The same wall again finds its faces closed and adds nothing.
        EXPECT_EQ(SkPlane_AddBCondWall(m.plane, xyh.data(), count), faces);
    }
}

TEST(PlaneWall, PointsOffTheCornersOrADiagonalPairCloseTheCrossedFaces)
{
    {
        // A line at 0.3 of the first row through cells 1 and 2: their south faces lie on its path.
        Model m;
        const double xyh[] = {0.5 * kDx, 0.3 * kDy, 1.0, 3.5 * kDx, 0.3 * kDy, 4.0};
        EXPECT_EQ(SkPlane_AddBCondWall(m.plane, xyh, 2), 2);
        EXPECT_EQ(m.ValidV(1, 0), 0);
        EXPECT_EQ(m.ValidV(2, 0), 0);
        EXPECT_EQ(m.ValidV(0, 0), 1);
        EXPECT_EQ(m.ValidV(3, 0), 1);
        EXPECT_EQ(m.ValidV(1, 1), 1);
    }
    {
        // Corner points whose pair runs diagonally are laid as any line off the corners: exactly
        // the faces its crossing map puts on the path, not the x face at its first corner.
        Model m;
        const double xyh[] = {0.0, 0.0, 1.0, 2 * kDx, 2 * kDy, 1.0};
        CCoordMesh2 mesh(kDx, kDy);
        const CPoint2<double> line[] = {{xyh[0], xyh[1]}, {xyh[3], xyh[4]}};
        mesh.BuildCrossingMap(line);
        std::set<std::tuple<int32_t, int32_t, bool>> onPath;
        for (const CCoordMesh2::EdgeMap *map : {&mesh.VerticalEdges(), &mesh.HorizontalEdges()})
        {
            for (const auto &[key, rec] : *map)
            {
                if (rec.onPath)
                    onPath.insert({rec.i, rec.j, rec.orientation == 1});
            }
        }
        ASSERT_FALSE(onPath.empty());
        EXPECT_EQ(SkPlane_AddBCondWall(m.plane, xyh, 2), static_cast<int32_t>(onPath.size()));
        std::set<std::tuple<int32_t, int32_t, bool>> closed;
        for (int32_t i = 0; i <= 3; ++i)
        {
            for (int32_t j = 0; j <= 3; ++j)
            {
                if (m.ValidU(i, j) == 0)
                    closed.insert({i, j, true});
                if (m.ValidV(i, j) == 0)
                    closed.insert({i, j, false});
            }
        }
        EXPECT_EQ(closed, onPath);
        EXPECT_EQ(m.ValidU(0, 0), 1);
    }
}

TEST(PlaneWall, OverflowFollowsTheFreeAndSubmergedWeirLaws)
{
    // Cells (0, 0) and (0, 1) with a wall on the face between them, 10 m long.
    struct Case
    {
        const char *name;
        float height;
        float glev0, dep0; // cell (0, 0)
        float glev1, dep1; // cell (0, 1)
        double q;          // m3/s per metre of face, from (0, 1) into (0, 0)
    };
    const Case cases[] = {
        {"crest above the higher level", 1.2f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0},
        // Free overflow 1.55 h1^1.5 with h1 = 1.0 - 0.5 over a dry lower side.
        {"free overflow", 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.55 * std::pow(0.5, 1.5)},
        {"free overflow the other way", 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, -1.55 * std::pow(0.5, 1.5)},
        // h1 = 0.5, h2 = 0.3: 1.5 h2 < h1 is still free.
        {"free over a wet lower side", 0.5f, 0.0f, 0.8f, 0.0f, 1.0f, 1.55 * std::pow(0.5, 1.5)},
        // h1 = 0.5, h2 = 0.4: submerged, h2 * 4.03 sqrt(h1 - h2).
        {"submerged", 0.5f, 0.0f, 0.9f, 0.0f, 1.0f, 0.4 * 4.03 * std::sqrt(0.1)},
        // The crest is never below the ground on either side.
        {"crest at the higher ground", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.55 * std::pow(0.5, 1.5)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        m.Cells({{0, 0, c.glev0, c.dep0}, {0, 1, c.glev1, c.dep1}});
        const double xyh[] = {0.0, kDy, c.height, kDx, kDy, c.height};
        ASSERT_EQ(SkPlane_AddBCondWall(m.plane, xyh, 2), 1);
        m.StepOnce(1.0);
        EXPECT_EQ(m.Dep(0, 0), c.dep0);
        EXPECT_EQ(m.Dep(0, 1), c.dep1);
        m.StepOnce(1.0);
        const double moved = c.q * kDx * 1.0 / kArea;
        EXPECT_NEAR(m.Dep(0, 0), c.dep0 + moved, 1e-6 + 1e-5 * std::fabs(moved));
        EXPECT_NEAR(m.Dep(0, 1), c.dep1 - moved, 1e-6 + 1e-5 * std::fabs(moved));
    }
}

// The wall stands on the west face of block (1, 0), between cell (29, 0) of block (0, 0) and
// cell (30, 0); one of them holds 1 m of water above a 0.5 m crest, and the block of the other
// one is not made yet (or rests) when the first water goes over. What leaves one cell over the
// wall must reach the other: the two depths always sum to 1 m.
class PlaneWallIntoNewBlock : public testing::TestWithParam<bool>
{
};

TEST_P(PlaneWallIntoNewBlock, LosesNoWater)
{
    const bool fromEast = GetParam();
    Model m;
    const int32_t wet = fromEast ? 30 : 29;
    const int32_t dry = fromEast ? 29 : 30;
    m.ground.cells[{dry, 0}] = 0.0f;
    m.Cells({{wet, 0, 0.0f, 1.0f}});
    const double xyh[] = {30 * kDx, 0.0, 0.5, 30 * kDx, kDy, 0.5};
    ASSERT_EQ(SkPlane_AddBCondWall(m.plane, xyh, 2), 1);
    for (int n = 1; n <= 5; ++n)
    {
        m.StepOnce(1.0);
        SCOPED_TRACE(n);
        EXPECT_NEAR(m.Dep(29, 0) + m.Dep(30, 0), 1.0f, 4e-7f);
    }
    EXPECT_GT(m.Dep(dry, 0), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Sides, PlaneWallIntoNewBlock, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "FromEast" : "FromWest"; });

// ---- Fixed water levels -----------------------------------------------------------------------

TEST(PlaneFixedLevel, FollowsTheWindowOfItsLastTwoPoints)
{
    Model m;
    m.Cells({{5, 5, 0.3f}});
    const int32_t fixed = SkPlane_AddBCondFixedWaterLevel(m.plane, 5, 5, 0.0f, 1, 1);
    const int32_t tunnel = AddTunnel(m, 1.0f, 1.0f);
    SkPlane_UpdateBCondFixedWaterLevel(m.plane, fixed, 0.0, 1.0f, 0.25f, 0.0f, 0.0f);
    // Indices that name no fixed level change nothing.
    for (int32_t other : {-1, tunnel, tunnel + 1, 99})
        SkPlane_UpdateBCondFixedWaterLevel(m.plane, other, 0.0, 9.0f, 9.0f, 0.0f, 0.0f);

    // One point gives no window: the level stays where it started.
    m.Advance(10.0);
    EXPECT_EQ(m.Wlev(5, 5), 0.0f);
    EXPECT_EQ(m.Dep(5, 5), 0.0f);

    // A step starting at 50 s takes the middle of (0 s, 1.0 m) and (100 s, 2.0 m).
    SkPlane_UpdateBCondFixedWaterLevel(m.plane, fixed, 100.0, 2.0f, 0.5f, 0.0f, 0.0f);
    m.Advance(51.0);
    EXPECT_FLOAT_EQ(m.Wlev(5, 5), 1.5f);
    EXPECT_FLOAT_EQ(m.Dep(5, 5), 0.375f);
    m.Advance(150.0);
    EXPECT_EQ(m.Wlev(5, 5), 2.0f);
    EXPECT_EQ(m.Dep(5, 5), 0.5f);

    // A third point slides the window on: (100 s, 2.0 m) to (200 s, 4.0 m).
    SkPlane_UpdateBCondFixedWaterLevel(m.plane, fixed, 200.0, 4.0f, 0.75f, 0.0f, 0.0f);
    m.Advance(151.0);
    EXPECT_FLOAT_EQ(m.Wlev(5, 5), 3.0f);
}

TEST(PlaneFixedLevel, PastItsLastPointItHoldsThatPointWhereNoStepLandsOnIt)
{
    Model m;
    m.Cells({{5, 5, 0.3f}});
    const int32_t fixed = SkPlane_AddBCondFixedWaterLevel(m.plane, 5, 5, 0.0f, 1, 1);
    SkPlane_UpdateBCondFixedWaterLevel(m.plane, fixed, 0.0, 1.0f, 0.25f, 0.0f, 0.0f);
    SkPlane_UpdateBCondFixedWaterLevel(m.plane, fixed, 100.5, 2.0f, 0.5f, 0.0f, 0.0f);
    // Steps start at whole seconds: the last one inside the window starts at 100 s.
    m.Advance(101.0);
    EXPECT_LT(m.Wlev(5, 5), 2.0f);
    m.Advance(102.0);
    EXPECT_EQ(m.Wlev(5, 5), 2.0f);
    EXPECT_EQ(m.Dep(5, 5), 0.5f);
}

TEST(PlaneFixedLevel, WithoutTimeSeriesTheCellShowsItsLevelAndHoldsNoWater)
{
    Model m;
    m.Cells({{5, 5, 0.0f}, {6, 5, 0.0f, 0.5f}});
    SkPlane_AddBCondFixedWaterLevel(m.plane, 5, 5, 0.2f, 1, 0);
    m.Advance(20.0);
    EXPECT_EQ(m.Wlev(5, 5), 0.2f);
    EXPECT_EQ(m.Dep(5, 5), 0.0f);
    // What flows in leaves the plane.
    EXPECT_LT(m.Dep(6, 5), 0.45f);
}

TEST(PlaneFixedLevel, EdgeAndCornerWritesReachTheNeighboursHalos)
{
    {
        Model m;
        m.Cells({{29, 5, 0.0f}});
        SkPlane_AddBCondFixedWaterLevel(m.plane, 29, 5, 2.5f, 1, 0);
        m.StepOnce(1.0);
        EXPECT_EQ(m.Wlev(29, 5), 2.5f);
        EXPECT_EQ(m.AtElement(SkPlane_GetWlev, 29, -1, 6 * 32), 2.5f); // east block, column 0
    }
    {
        Model m(1.0f, 6);
        m.Cells({{29, 29, 0.0f}});
        SkPlane_AddBCondFixedWaterLevel(m.plane, 29, 29, 2.5f, 1, 0);
        m.StepOnce(1.0);
        EXPECT_EQ(m.AtElement(SkPlane_GetWlev, 29, -1, 30 * 32), 2.5f); // east, column 0
        EXPECT_EQ(m.AtElement(SkPlane_GetWlev, -1, 29, 30), 2.5f);      // north, row 0
        EXPECT_EQ(m.AtElement(SkPlane_GetWlev, 29, 29, 0), 2.5f);       // north-east, element 0
    }
}

// ---- Start ------------------------------------------------------------------------------------

TEST(PlaneBCondStart, ConditionsOnInvalidCellsStayOff)
{
    {
        Model m;
        // the exit (3, 0) lies outside the area
        m.Cells({{0, 0, 0.0f, 1.0f}});
        const int32_t t = AddTunnel(m, 1.0f, 1.0f);
        SkPlane_SetBCondTunnelEquationMode(m.plane, t, 1);
        m.Advance(5.0);
        EXPECT_EQ(m.Dep(0, 0), 1.0f);
    }
    {
        Model m;
        m.Cells({{0, 0, 0.0f, 1.0f}});
        const float pairs[] = {0.0f, 0.5f};
        SkPlane_AddBCondPumpTs(m.plane, 0.5 * kDx, 0.5 * kDy, 2.5 * kDx, 0.5 * kDy, pairs, 1);
        m.Advance(5.0);
        EXPECT_EQ(m.Dep(0, 0), 1.0f);
    }
    {
        Model m;
        m.Cells({{0, 0, 0.0f}, {0, 1, 0.0f, 1.0f}});
        const double xyh[] = {0.0, kDy, 0.5, kDx, kDy, 0.5};
        ASSERT_EQ(SkPlane_AddBCondWall(m.plane, xyh, 2), 1);
        SkPlane_ActivateCell(m.plane, 0, 0, 0);
        m.Advance(5.0);
        EXPECT_EQ(m.Dep(0, 1), 1.0f);
    }
}

TEST(PlaneBCondStart, EveryTargetAtTimeZeroChecksTheCellsAgain)
{
    Model m;
    m.Cells({{0, 0, 0.0f, 1.0f}, {2, 0, 0.0f}});
    const float pairs[] = {0.0f, 0.5f};
    SkPlane_AddBCondPumpTs(m.plane, 0.5 * kDx, 0.5 * kDy, 2.5 * kDx, 0.5 * kDy, pairs, 1);
    PlaneTwo::CPlaneTwoSim &sim = m.Sim();
    sim.SetTargetTime(1.0);
    EXPECT_EQ(sim.BConds()[0]->active, 1);
    SkPlane_ActivateCell(m.plane, 2, 0, 0);
    sim.SetTargetTime(1.0);
    EXPECT_EQ(sim.BConds()[0]->active, 0);
    EXPECT_EQ(sim.BConds()[1]->active, 0);
    sim.Step();
    EXPECT_EQ(m.Dep(0, 0), 1.0f);
}

// ---- Drawing ----------------------------------------------------------------------------------

struct Line
{
    double x0, y0, x1, y1;
    int colour;
};

void CollectLine(void *user, double x0, double y0, double x1, double y1, int colour)
{
    static_cast<std::vector<Line> *>(user)->push_back({x0, y0, x1, y1, colour});
}

TEST(PlaneBCondDrawing, StructuresAreInsetRectanglesAndWallsTheirFaces)
{
    std::vector<Line> lines;
    SkDrawHandlerTable table{};
    table.user = &lines;
    table.line = CollectLine;
    SkCtrl_SetDrawHandlers(&table);
    {
        Model m;
        AddTunnel(m, 1.0f, 1.0f);
        const double xyh[] = {0.0, kDy, 1.0, kDx, kDy, 1.0};
        SkPlane_AddBCondWall(m.plane, xyh, 2);
    }
    SkCtrl_SetDrawHandlers(nullptr);
    const int c = 0x800080;
    const std::vector<Line> expected = {
        {0.5, 0.5, 9.5, 0.5, c},   {9.5, 0.5, 9.5, 9.5, c},   {9.5, 9.5, 0.5, 9.5, c},
        {0.5, 9.5, 0.5, 0.5, c},   {30.5, 0.5, 39.5, 0.5, c}, {39.5, 0.5, 39.5, 9.5, c},
        {39.5, 9.5, 30.5, 9.5, c}, {30.5, 9.5, 30.5, 0.5, c}, {0.0, 10.0, 10.0, 10.0, 0x505050},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t n = 0; n < lines.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NEAR(lines[n].x0, expected[n].x0, 1e-9);
        EXPECT_NEAR(lines[n].y0, expected[n].y0, 1e-9);
        EXPECT_NEAR(lines[n].x1, expected[n].x1, 1e-9);
        EXPECT_NEAR(lines[n].y1, expected[n].y1, 1e-9);
        EXPECT_EQ(lines[n].colour, expected[n].colour);
    }
}

// ---- Angled borders (made only by the plane-river connector) ------------------------------------

TEST(PlaneAngledBorder, OneConditionPerCellThatTakesNewFacesAndIsClearedWithTheExchange)
{
    Model m;
    PlaneTwo::CPlaneTwoSim &sim = m.Sim();
    // Cells of one row below zero are two borders, not one.
    EXPECT_EQ(sim.AddAngledBorder(3, -1, 2), 0);
    EXPECT_EQ(sim.AddAngledBorder(4, -1, 2), 1);
    ASSERT_EQ(sim.BConds().size(), 2u);
    PlaneTwoBCond::CAngledBorder *a = sim.FindAngledBorder(3, -1, 2);
    PlaneTwoBCond::CAngledBorder *b = sim.FindAngledBorder(4, -1, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetType(), 15);
    EXPECT_EQ(a->i, 3);
    EXPECT_EQ(b->j, -1);
    EXPECT_EQ(sim.FindAngledBorder(3, -1, 4), nullptr);
    EXPECT_EQ(sim.FindAngledBorder(3, 1, 2), nullptr);

    EXPECT_EQ(sim.AddAngledBorder(3, -1, 4), 0);
    EXPECT_EQ(sim.BConds().size(), 2u);
    EXPECT_EQ(sim.FindAngledBorder(3, -1, 4), a);
    EXPECT_EQ(a->faceFlags, 6);

    a->fluxMValue = 1.0f;
    a->uValue = 2.0f;
    a->fluxNValue = 3.0f;
    a->vValue = 4.0f;
    sim.ClearConnQa();
    EXPECT_EQ(a->fluxMValue, 0.0f);
    EXPECT_EQ(a->uValue, 0.0f);
    EXPECT_EQ(a->fluxNValue, 0.0f);
    EXPECT_EQ(a->vValue, 0.0f);
}

TEST(PlaneAngledBorder, ExchangedFacesTakeTheExchangeAfterContinuity)
{
    Model m;
    PlaneTwo::CPlaneTwoSim &sim = m.Sim();
    // Cell (0, 0) sits on the south-west corner of its block: the x face reaches the west halo,
    // the y face the south halo and the south-west corner in every mode.
    for (auto [bi, bj] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{-1, -1}})
        sim.FindOrCreateUnit(PlaneTwo::MakeUnitUid(bi, bj));
    sim.AddAngledBorder(0, 0, 6);
    PlaneTwoBCond::CAngledBorder *border = sim.FindAngledBorder(0, 0, 2);
    ASSERT_NE(border, nullptr);
    border->uValue = 0.5f;
    border->fluxMValue = 0.25f;
    border->vValue = -0.5f;
    border->fluxNValue = -0.125f;
    PlaneTwo::CPlaneTwoSimUnit &own = *border->unit;
    own.u[33] = own.fluxM[33] = 7.0f;
    border->ApplyBeforeContinuity();
    EXPECT_EQ(own.u[33], 0.0f);
    EXPECT_EQ(own.fluxM[33], 0.0f);

    border->ApplyAfterContinuity();
    EXPECT_EQ(own.u[33], 0.5f);
    EXPECT_EQ(own.fluxM[33], 0.25f);
    EXPECT_EQ(own.v[33], -0.5f);
    EXPECT_EQ(own.fluxN[33], -0.125f);
    EXPECT_EQ(sim.FindUnit(PlaneTwo::MakeUnitUid(-1, 0))->fluxM[63], 0.25f);
    EXPECT_EQ(sim.FindUnit(PlaneTwo::MakeUnitUid(0, -1))->fluxN[993], -0.125f);
    EXPECT_EQ(sim.FindUnit(PlaneTwo::MakeUnitUid(-1, -1))->fluxN[1023], -0.125f);
    EXPECT_EQ(sim.FindUnit(PlaneTwo::MakeUnitUid(-1, -1))->fluxM[1023], 0.0f);
}

} // namespace
