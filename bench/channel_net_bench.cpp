// One sub-step of the channel-network simulator on a built network: a tree of channels, each
// fed by one-cell catchments, gathered into a single drain. The precipitation is recomputed
// every pass, as under radar rainfall.
#include "chnet/channel_net_sim.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

double Rain(void *, int32_t)
{
    return 2e-5;
}

bool Always(void *)
{
    return true;
}

std::unique_ptr<ChannelNet::CChannelNetSim> BuildTree(int32_t channels, int32_t cells)
{
    using namespace ChannelNet;
    NetworkLists lists;
    CNetworkBuilder b(lists, 10.0, 10.0, 0.001f);
    const int32_t drain = b.SetDrain(5.0, 5.0, 1);
    int32_t slot = b.ReserveCatchments(channels * cells);
    for (int32_t c = 0; c < channels; ++c)
    {
        const int32_t id = b.CreateChannel(cells, drain);
        for (int32_t k = 0; k < cells; ++k)
        {
            CellSource cell;
            cell.i = c;
            cell.j = cells - k;
            cell.roughness = 0.05f;
            cell.slope = 0.01f;
            cell.upstreamCount = cells - k;
            b.AddChannelCell(id, cell);
        }
        b.FinishChannel(id);
        // Each channel joins the middle of an earlier one; the first ends in the drain.
        if (c == 0)
            b.LinkChannelDown(id, drain, -1, cells);
        else
            b.LinkChannelDown(id, (c - 1) / 2, cells / 2, cells);
        for (int32_t k = 0; k < cells; ++k, ++slot)
        {
            b.CreateCatchment(slot, 1);
            CellSource cell;
            cell.i = c;
            cell.j = k;
            cell.effPrecipRate = 0.7f;
            b.AddCatchmentCell(slot, cell);
            b.LinkCatchmentDown(slot, id, k, 1);
        }
    }
    auto sim = std::make_unique<CChannelNetSim>(10.0, 10.0, std::move(lists));
    sim->SetCallbackGetPrecip(&Rain);
    sim->SetCallbackIsUpdatedPrecip(&Always);
    sim->SetDtRange(1.0f, 1e-3f);
    sim->Configurate();
    return sim;
}

void BM_ChannelNetPass(benchmark::State &state)
{
    auto sim = BuildTree(static_cast<int32_t>(state.range(0)), 32);
    double t = 0.0;
    for (auto _ : state)
    {
        t += sim->GetDt();
        sim->SetTargetTime(t);
        sim->Step();
        sim->ClearConnQa();
        benchmark::DoNotOptimize(sim->Lists().drains[0]->outletQa);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 32);
}
BENCHMARK(BM_ChannelNetPass)->Arg(64)->Arg(4096);

} // namespace
