// A river laid onto a plane for the plane-river connector's tests, built through the flat
// interface as the calculation program builds it. The river runs straight east along y = 53 m
// from x = 3 m (s = 0) in ten cells 10 m apart; its rectangular sections are 30 m wide with both
// levee crests 2 m above a bed at 0, so its right bank lies at y = 38 m (plane row 3) and its left
// bank at y = 68 m (row 6). The plane has 10 m cells, valid inside a window that the ground-data
// callback sets. Where no export reaches (the river's initial depth, the plane's wet flags and
// exchange arrays, a unit's internals), the tests read or write the engine's classes.
#pragma once

#include "SkEngine.h"

#include "connect/prconn.h"
#include "handles.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"
#include "river/river_traverse.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace prconn::test
{

constexpr double kDx = 10.0;
constexpr double kDy = 10.0;
constexpr int kCells = 10;
constexpr double kCellSpacing = 10.0;
constexpr double kRiverX0 = 3.0;
constexpr double kRiverY = 53.0;
constexpr float kHalfWidth = 15.0f;
constexpr float kCrest = 2.0f;
constexpr float kDepthMin = 0.001f;

// Ground of the plane: level `glev` inside the window, cells outside it invalid; rows listed in
// noDataRows are marked as lying outside the ground data.
struct Ground
{
    int iMin = -3;
    int iMax = 24;
    int jMin = -2;
    int jMax = 11;
    float glev = 1.0f;
    std::vector<int> noDataRows;
    // One cell with a ground level of its own (a terminal cell's), when set.
    int specialI = INT32_MIN;
    int specialJ = INT32_MIN;
    float specialGlev = 0.0f;

    bool Inside(int i, int j) const { return i >= iMin && i <= iMax && j >= jMin && j <= jMax; }
};

inline bool FillGround(void *user, double x0, double y0, SkPlaneGroundDataTable *t)
{
    const auto *g = static_cast<const Ground *>(user);
    const auto i0 = static_cast<int>(std::lround(x0 / kDx));
    const auto j0 = static_cast<int>(std::lround(y0 / kDy));
    for (int k = 0; k < 1024; ++k)
    {
        const int i = i0 + k % 32;
        const int j = j0 + k / 32;
        t->validS[k] = g->Inside(i, j) ? 1 : 0;
        t->glev[k] = i == g->specialI && j == g->specialJ ? g->specialGlev : g->glev;
        for (int row : g->noDataRows)
        {
            if (j == row)
                t->groundAttr[k] |= 0x08;
        }
    }
    return true;
}

struct RiverSetup
{
    float dtMax = 1.0f;
    // Section mode bits: 1 hides the right crest's excess from the depth code, 2 the left's.
    int sectionMode = 0;
    float coefficient = 1.0f;
    // Degrees; negative: no side-overflow angle.
    float angleDeg = -1.0f;
    bool closeEnds = true;
    // The line the river runs along, east from x = 3 m.
    double y = kRiverY;
};

class Model
{
public:
    explicit Model(float planeDtMax = 1.0f)
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, kDx, kDy);
        SkPlane_SetDepthValidMin(plane, kDepthMin, 0);
        SkPlane_SetCallbackUserData(plane, &ground);
        SkPlane_SetCallbackGetGroundData(plane, FillGround);
        SkPlane_SetDtRange(plane, planeDtMax, 0.125f);
        SkPlane_Configurate(plane);
        river = SkRiver_Create(ctrl);
    }
    ~Model() { SkCtrl_Destroy(ctrl); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    void BuildRiver(const RiverSetup &setup = {}) { BuildRiver(river, setup); }
    void BuildRiver(SkRiverHandle river, const RiverSetup &setup)
    {
        SkRiver_SetDtRange(river, setup.dtMax, 0.01f);
        for (int k = 0; k < kCells; ++k)
        {
            const float xz[8] = {-kHalfWidth, kCrest, -kHalfWidth, 0.0f, kHalfWidth, 0.0f, kHalfWidth, kCrest};
            SkRiverTraverseHandle section = SkRiver_AddTr(river, k * kCellSpacing, 0.03f, xz, 8, 0.01f);
            SkRiverTraverse_SetSideOverFlowCoef(section, setup.coefficient, setup.angleDeg);
            SkRiverTraverse_SetMode(section, setup.sectionMode);
        }
        const double last = (kCells - 1) * kCellSpacing;
        SkRiver_AddLg(river, 0.0, kRiverX0, setup.y);
        SkRiver_AddLg(river, last, kRiverX0 + last, setup.y);
        SkRiver_FinishLgTr(river);
        if (setup.closeEnds)
        {
            const float none[2] = {0.0f, 0.0f};
            SkRiver_AddBCondInletQTs(river, 0, none, 1);
            SkRiver_AddBCondClose(river, kCells - 1);
        }
    }

    // The connector in the calculation program's order; `before` adjusts settings before
    // Configurate.
    template <class Before> void Connect(int oneway, Before before) { conn = Connect(river, oneway, before); }
    template <class Before> SkPRConnHandle Connect(SkRiverHandle river, int oneway, Before before)
    {
        SkRiver_Configurate(river);
        SkPRConnHandle conn = SkPRConn_Create(ctrl);
        SkPRConn_SetSims(conn, river, plane);
        SkPRConn_SetOnewayRToP(conn, oneway);
        SkPRConn_SetEnableRiverWidth(conn, 1);
        SkPRConn_SetLinkUpdateInterval(conn, 0.0);
        SkPRConn_SetRiverConnectionMode(conn, 0);
        SkPRConn_SetSideOverFlowCoefThetaMode(conn, 0);
        SkPRConn_SetExpressionOfRiverLine(conn, 0);
        before(conn);
        SkPRConn_Configurate(conn);
        SkPRConn_SetEnable(conn, 1);
        return conn;
    }
    void Connect(int oneway = 1)
    {
        Connect(oneway, [](SkPRConnHandle) {});
    }

    RiverOne::CRiverOneSim &River() { return *FromHandle<RiverOne::CRiverOneSim>(river); }
    PlaneTwo::CPlaneTwoSim &Plane() { return *FromHandle<PlaneTwo::CPlaneTwoSim>(plane); }
    CPRConn &Conn() { return *FromHandle<CPRConn>(conn); }

    void SetRiverDepth(float depth)
    {
        for (int c = 0; c < kCells; ++c)
        {
            const RiverOne::CellRef ref = River().Locate(c);
            ref.unit->SetCurrentDepth(ref.slot, depth);
        }
    }
    // Water at `level` on every valid cell of the window.
    void SetPlaneLevel(float level)
    {
        for (int j = ground.jMin; j <= ground.jMax; ++j)
        {
            for (int i = ground.iMin; i <= ground.iMax; ++i)
            {
                if (Plane().GetCellValid(i, j) == 1)
                    SkPlane_SetDepth(plane, i, j, level - ground.glev);
            }
        }
    }

    std::vector<SkPRConnUnitHandle> Units()
    {
        std::vector<SkPRConnUnitHandle> units;
        const int n = SkPRConn_GetUnitNum(conn);
        for (SkPRConnUnitHandle u = SkPRConn_GetFirstConnUnit(conn); u != nullptr && static_cast<int>(units.size()) < n;
             u = SkPRConn_GetNextConnUnit(conn))
            units.push_back(u);
        return units;
    }
    CPRConnUnit &UnitOf(SkPRConnUnitHandle u) { return *FromHandle<CPRConnUnit>(u); }

    PlaneTwo::CellRef PlaneCell(int i, int j) { return Plane().FindCell(i, j); }
    bool PlaneValid(int i, int j)
    {
        const PlaneTwo::CellRef c = PlaneCell(i, j);
        return c.unit != nullptr && c.unit->validS[c.k] == 1;
    }
    float PlaneLevel(int i, int j)
    {
        const PlaneTwo::CellRef c = PlaneCell(i, j);
        return c.unit->wlev[c.k];
    }
    bool PlaneWet(int i, int j)
    {
        const PlaneTwo::CellRef c = PlaneCell(i, j);
        return c.unit->wet[c.k] != 0;
    }
    float PlaneConnQa(int i, int j)
    {
        const PlaneTwo::CellRef c = PlaneCell(i, j);
        return c.unit->connQa[c.k];
    }

    // Water in the river's cells and in the plane's valid cells (m3), in double.
    double RiverVolume()
    {
        const float *a = SkRiver_GetA(river);
        double v = 0.0;
        for (int c = 0; c < kCells; ++c)
        {
            const RiverOne::CellRef ref = River().Locate(c);
            v += static_cast<double>(a[c]) * ref.unit->DxCell[ref.slot];
        }
        return v;
    }
    double PlaneVolume()
    {
        double v = 0.0;
        for (PlaneTwo::CPlaneTwoSimUnit *unit : Plane().Units())
        {
            for (int row = 1; row <= 30; ++row)
            {
                for (int col = 1; col <= 30; ++col)
                {
                    const int k = row * 32 + col;
                    if (unit->validS[k] == 1)
                        v += static_cast<double>(unit->dep[k]) * kDx * kDy;
                }
            }
        }
        return v;
    }

    Ground ground;
    SkCtrlHandle ctrl;
    SkPlaneHandle plane;
    SkRiverHandle river;
    SkPRConnHandle conn = nullptr;
};

} // namespace prconn::test
