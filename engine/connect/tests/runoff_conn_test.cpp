// The drain-river, catchment-river, drain-plane and paddy-river connectors, stepped by the
// controller. The channel network is built with the engine's record builder (no export builds
// one without a terrain analysis); its catchments deliver a fixed inflow, set on the records.
#include "conn_fixtures.h"

#include "chnet/channel_net_records.h"
#include "chnet/channel_net_sim.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"
#include "plane/plane_unit.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using ChannelNet::CCatchment;
using ChannelNet::CChannelNetSim;
using ChannelNet::CDrain;
using ChannelNet::CellSource;
using ChannelNet::CNetworkBuilder;
using ChannelNet::NetworkLists;
using ConnTest::Model;

// The expected values below build on this size: a point maps to cell floor(x / 10), floor(y / 10),
// and a two-cell catchment covers 200 m2.
constexpr double kCell = 10.0; // network and plane cells, 100 m2

CellSource Cell(int i, int j, int upstream)
{
    // Fields not set here keep the record's defaults, so a test cell differs from the others only
    // in position and upstream count.
    CellSource c;
    c.i = i;
    c.j = j;
    c.roughness = 0.03f;
    c.upstreamCount = upstream;
    return c;
}

// Drains 0 and 1 share cell (0, 0): drain 1 is merged into drain 0. Catchment 0 (cells (1, 0)
// and (2, 0), 1 and 3 upstream cells) drains into drain 0, catchment 1 (cell (0, 1), 2 upstream
// cells) into drain 1. Both deliver the inflows given, which stay fixed.
struct Network
{
    // Builds the lists first, then the simulator that takes them over, then registers it. The
    // inflows go onto the records last, and with no precipitation callback set nothing replaces
    // them during a run.
    Network(Model &m, float inflow0, float inflow1)
    {
        NetworkLists lists;
        CNetworkBuilder b(lists, kCell, kCell, 0.001f);
        // Both points fall in cell (0, 0), since 5 / 10 rounds down to 0. The merge is then
        // written by hand: both drains name drain 0 as representative, and its mergedCount of 1
        // counts drain 1, so a shared outlet is split in two.
        b.SetDrain(5.0, 5.0, 0);
        b.SetDrain(5.0, 5.0, 0);
        lists.drains[0]->representative = 0;
        lists.drains[0]->mergedCount = 1;
        lists.drains[1]->representative = 0;
        const int first = b.ReserveCatchments(2);
        b.CreateCatchment(first, 2);
        b.AddCatchmentCell(first, Cell(1, 0, 1));
        b.AddCatchmentCell(first, Cell(2, 0, 3));
        // A sequence of -1 means the id before it names a drain, not a channel cell.
        b.LinkCatchmentDown(first, 0, -1, 4);
        b.CreateCatchment(first + 1, 1);
        b.AddCatchmentCell(first + 1, Cell(0, 1, 2));
        b.LinkCatchmentDown(first + 1, 1, -1, 3);
        auto sim = std::make_unique<CChannelNetSim>(kCell, kCell, std::move(lists));
        net = sim.get();
        // From release until Register below nothing owns the simulator. Afterwards the controller
        // does, so net and handle are borrowed and must not be used once the Model is gone.
        handle = ToHandle<SkChannelNetSimHandle>(sim.release());
        SkChannelNetSim_SetDtRange(handle, 1.0f, 0.1f);
        SkChannelNetSim_Configurate(handle);
        SkChannelNetSim_Register(m.ctrl, handle);
        Catchment(0).precipInflow = inflow0;
        Catchment(1).precipInflow = inflow1;
    }
    // Hands out a writable record from a const method, so tests can set its inflow and read its
    // exchange. The index is not checked.
    CCatchment &Catchment(int k) const { return *net->Lists().catchments[static_cast<std::size_t>(k)]; }
    const CDrain &Drain(int k) const { return *net->Lists().drains[static_cast<std::size_t>(k)]; }

    CChannelNetSim *net = nullptr;
    SkChannelNetSimHandle handle = nullptr;
};

// Fills only validity and ground level, for all 32 x 32 elements including the halo ring. The
// other arrays keep their values on entry, such as a roughness of 0.03.
bool FlatGround(void *, double, double, SkPlaneGroundDataTable *t)
{
    for (int k = 0; k < 1024; ++k)
    {
        t->validS[k] = 1;
        t->glev[k] = 0.0f;
    }
    return true;
}

// The order matters: a block takes its cell size, ground data and paddy types when it is created,
// so all of them are set before any test touches a cell. The controller owns the returned plane.
SkPlaneHandle FlatPlane(Model &m, bool paddy = false)
{
    SkPlaneHandle plane = SkPlane_Create(m.ctrl);
    SkPlane_SetDxy(plane, kCell, kCell);
    SkPlane_SetCallbackGetGroundData(plane, FlatGround);
    SkPlane_SetDtRange(plane, 1.0f, 0.125f);
    if (paddy)
        SkPlane_AddPaddyDam(plane);
    SkPlane_Configurate(plane);
    return plane;
}

// Reads the connector inflow stored for one cell. For cell (40, 3) the block is (1, 0), whose
// element (0, 0) is cell (29, -1), so the element is 32 x 4 + 11 = 139. Asking for a cell in a
// missing block creates that block.
float PlaneConnQa(SkPlaneHandle plane, int i, int j)
{
    auto &sim = *FromHandle<PlaneTwo::CPlaneTwoSim>(plane);
    return sim.FindOrCreateUnit(PlaneTwo::CalcUnitUid(i, j))->connQa[PlaneTwo::CalcCellElement(i, j)];
}

TEST(DrainRiverConn, MergedDrainsShareTheRepresentativesOutletAndSumTheirVolume)
{
    Model m;
    SkRiverHandle river = m.River(4, 100.0, 0.0f, 0.0f, 1.0f);
    Model::CloseAndConfigure(river);
    Network net(m, 2.0f, 0.5f);

    SkDRConnHandle conn = SkDRConn_Create(m.ctrl);
    ASSERT_TRUE(SkDRConn_SetSims(conn, river, net.handle));
    SkDRConnUnitHandle u0 = SkDRConn_Connect(conn, 0, 1);
    SkDRConnUnitHandle u1 = SkDRConn_Connect(conn, 1, 2);
    ASSERT_NE(u0, nullptr);
    ASSERT_NE(u1, nullptr);
    // The network holds drains 0 and 1 only. The refused call adds no unit, as the count of 2
    // below shows.
    EXPECT_EQ(SkDRConn_Connect(conn, 7, 2), nullptr);
    EXPECT_EQ(SkDRConn_GetUnitNum(conn), 2);
    // The iteration position is kept in the connector, so these three calls depend on their order.
    EXPECT_EQ(SkDRConn_GetFirstConnUnit(conn), u0);
    EXPECT_EQ(SkDRConn_GetNextConnUnit(conn), u1);
    EXPECT_EQ(SkDRConn_GetNextConnUnit(conn), nullptr);
    ASSERT_TRUE(SkDRConn_Configurate(conn));

    // Drain 0's outlet is catchment 0's 2 m3/s; drain 1's own 0.5 m3/s is not shared.
    m.Advance(1.0);
    // Drain 0's 2 m3/s is divided by its two merged drains, so river cells 1 and 2 get 1 m3/s
    // each.
    EXPECT_FLOAT_EQ(Model::Qa(river, 1), 1.0f);
    EXPECT_FLOAT_EQ(Model::Qa(river, 2), 1.0f);
    EXPECT_FLOAT_EQ(Model::Qa(river, 0), 0.0f);
    // The rate set after a step is summed over the next one.
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u0), 0.0f);
    // Three steps have now run, but the first one started with a rate of 0, so each sum holds 2 x
    // 1 m3/s x 1 s = 2 m3.
    m.Advance(1.0);
    m.Advance(1.0);
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u0), 2.0f);
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u1), 2.0f);
    // Clearing resets one unit's sum and leaves its rate alone: after the next step u0 holds 1 m3
    // while u1 has gone on to 3 m3.
    SkDRConnUnit_ClearSumQa(u0);
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u0), 0.0f);
    m.Advance(1.0);
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u0), 1.0f);
    EXPECT_FLOAT_EQ(SkDRConnUnit_GetSumQa(u1), 3.0f);
}

TEST(DrainPlaneConn, MergedDrainPassesItsOwnOutlet)
{
    Model m;
    SkPlaneHandle plane = FlatPlane(m);
    Network net(m, 2.0f, 0.5f);

    SkDPConnHandle conn = SkDPConn_Create(m.ctrl);
    ASSERT_TRUE(SkDPConn_SetSims(conn, plane, net.handle));
    // Ids count from 0, so 2 is the first one past the network's two drains.
    EXPECT_EQ(SkDPConn_Connect(conn, 2, 3, 3), nullptr);
    SkDPConnUnitHandle u = SkDPConn_Connect(conn, 1, 40, 3);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(SkDPConn_GetUnitNum(conn), 1);
    EXPECT_EQ(SkDPConn_GetFirstConnUnit(conn), u);
    EXPECT_EQ(SkDPConn_GetNextConnUnit(conn), nullptr);
    auto &sim = *FromHandle<PlaneTwo::CPlaneTwoSim>(plane);
    // Connect must have pinned the block; a removable block could be dropped when it dries, and
    // the unit's target cell with it.
    EXPECT_FALSE(sim.FindOrCreateUnit(PlaneTwo::CalcUnitUid(40, 3))->Has(PlaneTwo::kRemovable));
    ASSERT_TRUE(SkDPConn_Configurate(conn));

    m.Advance(1.0);
    // Unlike the river connector, this one does not use the representative: drain 1 passes
    // catchment 1's 0.5 m3/s, where an equal share would have been 1 m3/s.
    EXPECT_FLOAT_EQ(PlaneConnQa(plane, 40, 3), 0.5f);
    m.Advance(1.0);
    m.Advance(1.0);
    // Two of the three steps ran with the rate set: 2 x 0.5 m3/s x 1 s = 1 m3.
    EXPECT_FLOAT_EQ(SkDPConnUnit_GetSumQa(u), 1.0f);
    SkDPConnUnit_ClearSumQa(u);
    EXPECT_FLOAT_EQ(SkDPConnUnit_GetSumQa(u), 0.0f);
}

TEST(CatchmentRiverConn, KeepsTheUnitWithMostUpstreamCellsAndPassesExcessRunoff)
{
    Model m;
    SkRiverHandle river = m.River(4, 100.0, 0.0f, 0.0f, 1.0f);
    Model::CloseAndConfigure(river);
    // Catchment 0: 2 m3/s over 200 m2, a mean rate of 0.01 m/s.
    Network net(m, 2.0f, 0.5f);

    SkCaRConnHandle conn = SkCaRConn_Create(m.ctrl);
    ASSERT_TRUE(SkCaRConn_SetSims(conn, river, net.handle));
    const float loss = 0.004f;
    const float factor = 0.5f;
    // Cell (1, 0) with 1 upstream cell, then cell (2, 0) with 3, both of catchment 0.
    EXPECT_EQ(SkCaRConn_Connect(conn, 15.0, 5.0, 1, loss, factor, 1, 0), 0);
    // The channel flag is set too, but this network has no channels, so the search falls through
    // to the catchment.
    EXPECT_EQ(SkCaRConn_Connect(conn, 25.0, 5.0, 1, loss, factor, 1, 1), 1);
    // No channel holds the point, and catchments are not allowed; no cell at all.
    EXPECT_EQ(SkCaRConn_Connect(conn, 25.0, 5.0, 1, loss, factor, 0, 1), -1);
    EXPECT_EQ(SkCaRConn_Connect(conn, 95.0, 95.0, 1, loss, factor, 1, 1), -1);
    // Catchment 1: 0.5 m3/s over 100 m2 = 0.005 m/s, below a 0.006 m/s loss.
    EXPECT_EQ(SkCaRConn_Connect(conn, 5.0, 15.0, 2, 0.006f, factor, 1, 0), 2);
    // The two refused calls used up no key, which is why the unit after them got key 2.
    EXPECT_EQ(SkCaRConn_GetUnitNum(conn), 3);
    ASSERT_TRUE(SkCaRConn_Configurate(conn));
    // Units 0 and 1 compete for catchment 0, and unit 1 wins with 3 upstream cells against 1. Keys
    // are not renumbered, so 1 and 2 stay valid and key 0 finds nothing.
    EXPECT_EQ(SkCaRConn_GetUnitNum(conn), 2);
    EXPECT_EQ(SkCaRConn_GetUnit(conn, 0), nullptr);
    SkCaRConnUnitHandle kept = SkCaRConn_GetUnit(conn, 1);
    SkCaRConnUnitHandle dry = SkCaRConn_GetUnit(conn, 2);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dry, nullptr);

    m.Advance(1.0);
    // (0.01 - 0.004) m/s x 100 m2 x (3 x 0.5)
    const float rate = (2.0f / 200.0f - loss) * 100.0f * (3.0f * factor);
    // The numbers give 0.006 x 100 x 1.5 = 0.9 m3/s.
    EXPECT_NEAR(Model::Qa(river, 1), rate, 1e-6f);
    // The catchment records the same amount with the opposite sign, so what the river gains leaves
    // the network.
    EXPECT_NEAR(net.Catchment(0).exchange, -rate, 1e-6f);
    // 0.005 - 0.006 is negative, and the excess is held at 0; otherwise the unit would draw water
    // out of the river.
    EXPECT_FLOAT_EQ(Model::Qa(river, 2), 0.0f);
    EXPECT_FLOAT_EQ(net.Catchment(1).exchange, 0.0f);
    m.Advance(1.0);
    m.Advance(1.0);
    EXPECT_NEAR(SkCaRConnUnit_GetSumQa(kept), 2.0f * rate, 1e-5f);
    EXPECT_FLOAT_EQ(SkCaRConnUnit_GetSumQa(dry), 0.0f);
    SkCaRConnUnit_ClearSumQa(kept);
    EXPECT_FLOAT_EQ(SkCaRConnUnit_GetSumQa(kept), 0.0f);
}

TEST(CatchmentRiverConn, ChannelUnitTakesExcessOfTheCellsUnitDischarge)
{
    Model m;
    SkRiverHandle river = m.River(4, 100.0, 0.0f, 0.0f, 1.0f);
    Model::CloseAndConfigure(river);
    // Channel 0: cells (3, 0) (5 upstream cells) and (4, 0) (6, the outlet) into drain 0; a
    // catchment at (3, 1) feeds its upper cell.
    NetworkLists lists;
    CNetworkBuilder b(lists, kCell, kCell, 0.001f);
    // This point lies in cell (4, 1), next to the channel's outlet cell (4, 0).
    b.SetDrain(45.0, 15.0, 0);
    const int ch = b.CreateChannel(2, 0);
    // Cells are added from the outlet upward, but the finished channel's arrays run from the head:
    // index 0 is (3, 0) and index 1 is (4, 0).
    b.AddChannelCell(ch, Cell(4, 0, 6));
    b.AddChannelCell(ch, Cell(3, 0, 5));
    b.LinkChannelDown(ch, 0, -1, 7);
    b.FinishChannel(ch);
    const int ca = b.ReserveCatchments(1);
    b.CreateCatchment(ca, 1);
    b.AddCatchmentCell(ca, Cell(3, 1, 1));
    // Sequence 0 makes this a link to a channel cell, the head cell (3, 0), instead of a drain.
    b.LinkCatchmentDown(ca, ch, 0, 5);
    auto owned = std::make_unique<CChannelNetSim>(kCell, kCell, std::move(lists));
    CChannelNetSim *net = owned.get();
    auto handle = ToHandle<SkChannelNetSimHandle>(owned.release());
    SkChannelNetSim_SetDtRange(handle, 1.0f, 0.1f);
    SkChannelNetSim_Configurate(handle);
    SkChannelNetSim_Register(m.ctrl, handle);
    net->Lists().catchments[0]->precipInflow = 3.0f;

    SkCaRConnHandle conn = SkCaRConn_Create(m.ctrl);
    ASSERT_TRUE(SkCaRConn_SetSims(conn, river, handle));
    // The channel is searched first; the same cell twice leaves the first unit.
    const float loss = 1e-4f;
    EXPECT_EQ(SkCaRConn_Connect(conn, 35.0, 5.0, 1, loss, 0.5f, 1, 1), 0);
    // This unit aims at river cell 2. Both units see 5 upstream cells, and a tie keeps the earlier
    // one, so cell 2 must stay without inflow at the end.
    EXPECT_EQ(SkCaRConn_Connect(conn, 35.0, 5.0, 2, loss, 0.5f, 0, 1), 1);
    ASSERT_TRUE(SkCaRConn_Configurate(conn));
    EXPECT_EQ(SkCaRConn_GetUnitNum(conn), 1);
    ASSERT_NE(SkCaRConn_GetUnit(conn, 0), nullptr);
    EXPECT_EQ(SkCaRConn_GetUnit(conn, 1), nullptr);

    const ChannelNet::CChannel &channel = *net->Lists().channels[0];
    // The catchment's water has to enter the channel first; five steps give the head cell a
    // discharge to take from.
    for (int step = 0; step < 5; ++step)
        m.Advance(1.0);
    ASSERT_GT(channel.q[0], 0.0f);
    // max(q / length / n - loss, 0) x area x (n x factor), n the cell's 5 upstream cells.
    const float rate = (channel.q[0] / static_cast<float>(kCell) / 5.0f - loss) * 100.0f * (5.0f * 0.5f);
    // The formula above leaves out the lower bound of 0, so it matches the connector only for a
    // positive excess, which needs q above 1e-4 x 10 x 5 = 0.005 m2/s.
    ASSERT_GT(rate, 0.0f);
    EXPECT_NEAR(Model::Qa(river, 1), rate, 1e-5f);
    EXPECT_NEAR(channel.exchange[0], -rate, 1e-5f);
    EXPECT_FLOAT_EQ(channel.exchange[1], 0.0f);
    EXPECT_FLOAT_EQ(Model::Qa(river, 2), 0.0f);
}

TEST(PaddyRiverConn, DrainedVolumeEntersTheRiverAsARate)
{
    Model m;
    SkPlaneHandle plane = FlatPlane(m, true);
    SkRiverHandle early = m.River(4, 100.0, 0.0f, 0.0f, 0.5f);
    SkRiver_SetRiverId(early, 3);
    Model::CloseAndConfigure(early);
    // Both rivers carry id 3, and the one registered last takes the drainage water.
    SkRiverHandle river = m.River(4, 100.0, 0.0f, 0.0f, 0.5f);
    SkRiver_SetRiverId(river, 3);
    Model::CloseAndConfigure(river);
    Model::Fill(river, 2.0f);

    SkPlaneTwoPaddyDamDrainageHandle d0 = SkPlane_AddPaddyDamDrainage(plane);
    SkPlaneTwoPaddyDamDrainageHandle outside = SkPlane_AddPaddyDamDrainage(plane);
    SkPlaneTwoPaddyDamDrainageHandle unknown = SkPlane_AddPaddyDamDrainage(plane);
    SkPlaneTwoPaddyDamDrainage_SetRiver(d0, 3, 2);
    // Neither of the next two drainages gets a unit: cell 4 is past the river's last cell, 3, and
    // no river has id 5.
    SkPlaneTwoPaddyDamDrainage_SetRiver(outside, 3, 4);
    SkPlaneTwoPaddyDamDrainage_SetRiver(unknown, 5, 0);
    // The drained volumes are written straight onto the records, so the test needs no rain or
    // paddy data.
    auto &drainage = *FromHandle<PlaneTwo::CPaddyDamDrainage>(d0);
    auto &skipped = *FromHandle<PlaneTwo::CPaddyDamDrainage>(outside);

    // The units are made inside this call from the drainages and rivers present, so it comes after
    // all of them.
    ASSERT_NE(SkPdRConn_Create(m.ctrl), nullptr);
    // Steps of 0.5 s: 0.3 m3 drained gives 0.6 m3/s, to the later river with id 3 only.
    drainage.connVolume = 0.3f;
    skipped.connVolume = 1.0f;
    m.Advance(0.5);
    EXPECT_FLOAT_EQ(Model::Qa(river, 2), 0.6f);
    EXPECT_FLOAT_EQ(Model::Qa(early, 2), 0.0f);
    // The volume is taken once and reset, while the drainage without a unit keeps its 1 m3.
    EXPECT_FLOAT_EQ(drainage.connVolume, 0.0f);
    EXPECT_FLOAT_EQ(skipped.connVolume, 1.0f);
    // The connector also hands the river's level back to the drainage, where paddies can compare
    // it with their own.
    EXPECT_FLOAT_EQ(drainage.receivingLevel, Model::Wlev(river, 2));
    m.Advance(0.5);
    // Nothing drained in this step, so the earlier 0.6 m3/s is not held over.
    EXPECT_FLOAT_EQ(Model::Qa(river, 2), 0.0f);
}

} // namespace
