// The record builders the terrain analysis calls, fed by a fake cell source.
#include "chnet/channel_net_records.h"
#include "chnet/channel_net_sim.h"

#include "channel_net_fixture.h"
#include "engine_stream.h"
#include "handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ChannelNet;

namespace
{

// Cells of a terrain that is flat apart from its slope, numbered by position.
CellSource FakeCell(int32_t i, int32_t j, uint8_t flags = 0)
{
    CellSource cell;
    cell.i = i;
    cell.j = j;
    cell.roughness = 0.05f;
    cell.slope = 0.0004f;
    cell.upstreamCount = 3;
    cell.flowFlags = flags;
    cell.precipId = 9;
    cell.effPrecipRate = 0.8f;
    return cell;
}

// Above the 0.0004 slope that FakeCell gives, so each channel cell built from it goes through the
// raising of the slope.
constexpr float kSmallestSlope = 0.001f;

TEST(ChannelNetRecords, ChannelFillsFromTheEndAndGettersStartAtItsHead)
{
    // Capacity 10 with four cells added leaves indices 0 to 5 unused: j = 3 lands at 9, then 2, 1
    // and 0 at 8, 7 and 6. Cells are therefore added outlet first, and the active range ends at
    // the last index whatever the count.
    NetworkLists lists;
    CNetworkBuilder b(lists, 10.0, 10.0, kSmallestSlope);
    const int32_t drain = b.SetDrain(45.0, 5.0, 1);
    const int32_t id = b.CreateChannel(10, drain);
    for (int32_t k = 0; k < 4; ++k)
        b.AddChannelCell(id, FakeCell(4, 3 - k));
    EXPECT_EQ(b.FinishChannel(id), 9);
    const CChannel &ch = *lists.channels[id];
    EXPECT_EQ(ch.first, 6);
    EXPECT_EQ(ch.last, 9);
    EXPECT_EQ(ch.activeCount, 4);
    EXPECT_EQ(lists.drains[drain]->channelIds, std::vector<int32_t>{id});
    // The slope is raised to the smallest slope, and alpha follows from it.
    EXPECT_EQ(ch.slope[6], kSmallestSlope);
    // The comparison is exact, so the expected value multiplies by the reciprocal of the
    // roughness; dividing by 0.05f could round to a different last bit.
    EXPECT_EQ(ch.alpha[6], sqrtf(kSmallestSlope) * (1.0f / 0.05f));
    EXPECT_EQ(ch.cj[9], 3); // the first added cell is the outlet

    // The handle is made from a borrowed pointer; the lists still own the channel. Getters return
    // pointers into its arrays shifted by first, so index 0 is the head cell, here j = 0.
    auto handle = ToHandle<SkChannelNetChannelHandle>(lists.channels[id].get());
    EXPECT_EQ(SkChannelNetChannel_GetChannelCellNum(handle), 4);
    EXPECT_EQ(SkChannelNetChannel_GetI(handle), ch.ci.data() + 6);
    EXPECT_EQ(SkChannelNetChannel_GetDep(handle), ch.h.data() + 6);
    EXPECT_EQ(SkChannelNetChannel_GetJ(handle)[0], 0);
}

TEST(ChannelNetRecords, DownSeqIsSavedRelativeToTheDownChannelsHead)
{
    // Five cells in a capacity of 15 occupy indices 10 to 14, with j = 4 at 14 and j = 2 at 12.
    // Linking the tributary to index 12 thus gives the down cell (0, 2), and the saved position is
    // 12 - 10 = 2.
    NetworkLists lists;
    CNetworkBuilder b(lists, 10.0, 10.0, kSmallestSlope);
    const int32_t drain = b.SetDrain(5.0, 5.0, 1);
    const int32_t main = b.CreateChannel(15, drain);
    for (int32_t k = 0; k < 5; ++k)
        b.AddChannelCell(main, FakeCell(0, 4 - k));
    b.FinishChannel(main);
    b.LinkChannelDown(main, drain, -1, 5);
    const int32_t trib = b.CreateChannel(1, drain);
    b.AddChannelCell(trib, FakeCell(1, 2));
    b.FinishChannel(trib);
    b.LinkChannelDown(trib, main, 12, 1);
    EXPECT_EQ(lists.channels[trib]->downI, 0);
    EXPECT_EQ(lists.channels[trib]->downJ, 2);
    EXPECT_EQ(lists.drains[drain]->linkedUpstreamCount, 5);

    CChannelNetSim sim(10.0, 10.0, std::move(lists));
    // The simulator has taken the records, so from here on they are reached through its own lists.
    EXPECT_TRUE(lists.channels.empty());
    sim.Configurate();
    chnet_test::MemStream mem;
    SkEngineStream out(&mem, &chnet_test::MemStream::Write, nullptr);
    sim.SaveEnv(out);
    // The tributary is the last record; its relative down seq follows id, N and down id.
    const std::size_t tail = 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4;
    ASSERT_GT(mem.data.size(), tail);
    int32_t rel = 0;
    // The offset 13 skips one byte and three 4-byte fields. The value is copied out bytewise
    // because it need not be aligned in the buffer.
    std::memcpy(&rel, &mem.data[mem.data.size() - tail + 13], 4);
    EXPECT_EQ(rel, 2);

    chnet_test::MemStream in;
    in.data = mem.data;
    SkEngineStream reader(&in, &chnet_test::MemStream::Read, nullptr);
    std::unique_ptr<CChannelNetSim> loaded = CChannelNetSim::LoadEnv(reader);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Lists().channels[trib]->downSeq, 2);
    // A loaded channel starts at index 0 instead of 10, which is why the relative position 2 still
    // points at the same cell.
    EXPECT_EQ(loaded->Lists().channels[main]->first, 0);
}

TEST(ChannelNetRecords, D8DecodingAndCatchmentDownCells)
{
    // 3 has two bits set and is no single direction, so it decodes to no movement.
    EXPECT_EQ(D8DecodeDi(3), 0);
    EXPECT_EQ(D8DecodeDj(3), 0);
    constexpr uint8_t kCodes[] = {1, 2, 4, 8, 16, 32, 64, 128};
    for (uint8_t code : kCodes)
        EXPECT_EQ(D8Encode(D8DecodeDi(code), D8DecodeDj(code)), code);

    NetworkLists lists;
    CNetworkBuilder b(lists, 10.0, 10.0, kSmallestSlope);
    // The return value is the first slot of the reserved block. A zero or negative count reserves
    // nothing and returns the current end.
    EXPECT_EQ(b.ReserveCatchments(3), 0);
    EXPECT_EQ(b.ReserveCatchments(0), 3);
    EXPECT_EQ(b.ReserveCatchments(-2), 3);
    EXPECT_EQ(lists.catchmentSlots, 3);
    CCatchment *ca = b.CreateCatchment(1, 3);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(b.CreateCatchment(3, 1), nullptr); // not reserved
    b.AddCatchmentCell(1, FakeCell(5, 5, 2 | 4));
    b.AddCatchmentCell(1, FakeCell(6, 5)); // no direction bit
    b.AddCatchmentCell(1, FakeCell(7, 5, 32 | 128));
    b.AddCatchmentCell(1, FakeCell(8, 5)); // beyond the capacity: ignored
    EXPECT_EQ(ca->last, 2);
    // Two direction bits give one step, here (0, +1), not the sum of both. A cell without a
    // direction bit is its own down cell, as the next pair shows.
    EXPECT_EQ(ca->downCi[0], 5);
    EXPECT_EQ(ca->downCj[0], 6);
    EXPECT_EQ(ca->downCi[1], 6);
    EXPECT_EQ(ca->downCj[1], 5);
    EXPECT_EQ(ca->downCi[2], 8); // 128 before 32
    EXPECT_EQ(ca->downCj[2], 4);
    EXPECT_EQ(ca->records[0].precipId, 9);
    EXPECT_EQ(ca->records[0].rate, 0.8f);
    // Slot 0 is reserved but no catchment was created in it, so the lookup gives null.
    EXPECT_EQ(lists.FindCatchment(0), nullptr);
    EXPECT_EQ(lists.FindCatchment(1), ca);
}

TEST(ChannelNetRecords, DrainCellsRoundTowardMinusInfinity)
{
    NetworkLists lists;
    CNetworkBuilder b(lists, 2.0, 4.0, kSmallestSlope);
    // -1.0 / 2.0 is -0.5 and must become cell -1, where truncation would give 0. Of the mark 0x102
    // only the low byte, 2, is kept.
    EXPECT_EQ(b.SetDrain(-1.0, 12.0, 0x102), 0);
    EXPECT_EQ(b.SetDrain(6.0, -0.1, 1), 1);
    EXPECT_EQ(lists.drains[0]->i, -1);
    EXPECT_EQ(lists.drains[0]->j, 3);
    EXPECT_EQ(lists.drains[0]->markFlag, 2);
    EXPECT_EQ(lists.drains[1]->i, 3);
    EXPECT_EQ(lists.drains[1]->j, -1);
    EXPECT_EQ(lists.drains[1]->representative, -1);
    EXPECT_EQ(lists.drains[1]->linkedUpstreamCount, -1);
}

TEST(ChannelNetRecords, PrecipGroupsKeepTheOrderOfTheirOpeningRecords)
{
    // Records share a group only when both id and rate match: the third joins the first, while the
    // fourth has the same id but rate 0.6 and opens its own.
    const PrecipRecord records[] = {{0, 0, 5, 0.5f}, {1, 0, 7, 0.5f}, {2, 0, 5, 0.5f}, {3, 0, 5, 0.6f}};
    std::vector<PrecipRecord> groups;
    std::vector<int32_t> counts;
    BuildPrecipGroups(records, 4, groups, counts);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(groups[0].precipId, 5);
    EXPECT_EQ(groups[0].i, 0);
    EXPECT_EQ(groups[1].precipId, 7);
    EXPECT_EQ(groups[2].rate, 0.6f);
}

TEST(ChannelNetRecords, UnitPositionsMapToGlobalCells)
{
    EXPECT_EQ(UnitCellI(0, 0), -2);
    EXPECT_EQ(UnitCellJ(0, 0), -2);
    // The values fit units of 32 by 32 positions laid 28 cells apart with a margin of two: 162 is
    // column 2, row 5, so i = 28 + 2 - 2 = 28 and, for unit 2, j = 56 + 5 - 2 = 59.
    EXPECT_EQ(UnitCellI(1, 2 + 32 * 5), 28);
    EXPECT_EQ(UnitCellJ(2, 2 + 32 * 5), 59);
}

} // namespace

namespace
{

struct DrawnPoint
{
    double x, y;
    int colour;
};
// Global because RecordPoint ignores its context argument; the test clears it before drawing.
std::vector<DrawnPoint> g_points;

void RecordPoint(void *, double x, double y, int colour)
{
    g_points.push_back({x, y, colour});
}

TEST(ChannelNetRecords, ConfigurationDrawsEveryDrainAtItsCellCentre)
{
    NetworkLists lists;
    CNetworkBuilder b(lists, 10.0, 20.0, kSmallestSlope);
    b.SetDrain(15.0, 45.0, 1);
    b.SetDrain(-3.0, 5.0, 1);
    b.SetDrain(0.0, 0.0, 1);
    CChannelNetSim sim(10.0, 20.0, std::move(lists));
    SkDrawHandlerTable table{};
    table.point = &RecordPoint;
    SkCtrl_SetDrawHandlers(&table);
    g_points.clear();
    sim.Configurate();
    sim.Reconfigurate(nullptr, nullptr);
    SkCtrl_SetDrawHandlers(nullptr);
    // Three points after both calls mean that each drain was drawn once in total. For the first, y
    // = 45 lies in cell 2 of height 20, whose centre is 2.5 * 20 = 50. The colour grows by 0x0F
    // per drain.
    ASSERT_EQ(g_points.size(), 3u);
    EXPECT_EQ(g_points[0].x, 15.0);
    EXPECT_EQ(g_points[0].y, 50.0);
    EXPECT_EQ(g_points[1].x, -5.0);
    EXPECT_EQ(g_points[0].colour, 0x0F0F0F);
    EXPECT_EQ(g_points[1].colour, 0x0F0F1E);
    EXPECT_EQ(g_points[2].colour, 0x0F0F2D);
}

// A soil cell from which an exchange took more than it held: no flow, not a NaN power.
TEST(ChannelNetRecords, TachikawaKernelGivesNoFlowForAnEmptiedSoilCell)
{
    CChannel ch(0, 2);
    for (int32_t k = 0; k < 2; ++k)
    {
        ch.slope[k] = 0.01f;
        ch.roughness[k] = 0.1f;
        ch.alpha[k] = 1.0f;
    }
    ch.start = 0;
    ch.FixRange();
    ch.cellArea = 100.0f;
    ch.invCellArea = 0.01f;
    ch.length = ch.width = 10.0f;
    ch.invLength = 0.1f;
    ch.SetTachikawaParameters(0.1f, 0.037f, 0.081f, 0.065f, 2.5f);
    ch.SetEquationMode(kModeTachikawa2004);
    ch.SetDt(1.0f);
    ch.h = {0.01f, 0.01f};
    // With a time step of 1 and an inverse area of 0.01, -5 takes 0.05 of depth from a cell
    // holding 0.01. The depth may go negative, but a negative base raised to 2.5 would be NaN, so
    // discharge and celerity must be zero instead.
    ch.exchange = {-5.0f, 0.0f};
    ch.RunKernel();
    EXPECT_LT(ch.hNew[0], 0.0f);
    EXPECT_EQ(ch.qNew[0], 0.0f);
    EXPECT_EQ(ch.cNew[0], 0.0f);
    // The capillary branch: q = vm dm (h/dm)^beta, celerity beta vm (h/dm)^(beta-1).
    const float r = ch.hNew[1] / 0.037f;
    // Cell 1 starts at 0.01, below the 0.037 limit of the capillary layer, so r stays under 1.
    // Tolerances scale with vmdm and vm because the values themselves are tiny.
    EXPECT_NEAR(ch.qNew[1], ch.vmdm[1] * std::pow(r, 2.5f), 1e-6f * ch.vmdm[1]);
    EXPECT_NEAR(ch.cNew[1], 2.5f * ch.vm[1] * std::pow(r, 1.5f), 1e-5f * ch.vm[1]);
    EXPECT_FALSE(ch.IsUnstable());
}

} // namespace
