// The plane-river connector over a long river: laying it onto the plane, and the per-step
// exchange (Exchange then PostStep) with no unit taking part and with every unit overflowing.
// The exchange runs on the connector alone, without stepping the simulators.
#include "SkEngine.h"

#include "connect/prconn.h"
#include "handles.h"
#include "river/river_one_sim.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double kDx = 10.0;

bool FlatGround(void *, double, double, SkPlaneGroundDataTable *t)
{
    for (int k = 0; k < 1024; ++k)
        t->glev[k] = 1.0f;
    return true;
}

struct Model
{
    explicit Model(int cells)
    {
        ctrl = SkCtrl_Create();
        SkPlaneHandle plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, kDx, kDx);
        SkPlane_SetCallbackGetGroundData(plane, FlatGround);
        SkPlane_Configurate(plane);
        river = SkRiver_Create(ctrl);
        SkRiver_SetDtRange(river, 1.0f, 0.01f);
        // A meandering river, so that its banks cross the grid at every angle.
        for (int k = 0; k < cells; ++k)
        {
            const float xz[8] = {-15.0f, 2.0f, -15.0f, 0.0f, 15.0f, 0.0f, 15.0f, 2.0f};
            SkRiver_AddTr(river, 20.0 * k, 0.03f, xz, 8, 0.01f);
            SkRiver_AddLg(river, 20.0 * k, 20.0 * k, 200.0 * std::sin(k / 20.0));
        }
        SkRiver_FinishLgTr(river);
        SkRiver_Configurate(river);
        conn = SkPRConn_Create(ctrl);
        SkPRConn_SetSims(conn, river, plane);
        SkPRConn_SetExpressionOfRiverLine(conn, 0);
    }
    ~Model() { SkCtrl_Destroy(ctrl); }

    SkCtrlHandle ctrl;
    SkRiverHandle river;
    SkPRConnHandle conn;
};

void BM_PRConnConfigurate(benchmark::State &state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto m = std::make_unique<Model>(cells);
        state.ResumeTiming();
        SkPRConn_Configurate(m->conn);
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

void BM_PRConnExchange(benchmark::State &state)
{
    const int cells = static_cast<int>(state.range(0));
    Model m(cells);
    SkPRConn_Configurate(m.conn);
    auto &river = *FromHandle<RiverOne::CRiverOneSim>(m.river);
    const float depth = state.range(1) != 0 ? 3.0f : 1.0f;
    for (int c = 0; c < cells; ++c)
    {
        const RiverOne::CellRef ref = river.Locate(c);
        ref.unit->SetCurrentDepth(ref.slot, depth);
    }
    // One controller step sets the river's overflow flags.
    SkCtrl_AdvanceTime(m.ctrl, 1.0);
    CPRConn &conn = *FromHandle<CPRConn>(m.conn);
    double t = 1.0;
    for (auto _ : state)
    {
        t += 1.0;
        conn.Exchange(t);
        conn.PostStep();
    }
    state.SetItemsProcessed(state.iterations() * SkPRConn_GetUnitNum(m.conn));
}

} // namespace

BENCHMARK(BM_PRConnConfigurate)->Arg(1000)->Unit(benchmark::kMillisecond);
// Cells, overflowing (1) or not (0).
BENCHMARK(BM_PRConnExchange)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);
