// The channel-network stream through SkEngine.h: layout, round trips and the checks of the
// reader against truncated and altered streams.
#include "channel_net_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace chnet_test;

namespace
{

// Precipitation id from the cell alone, 0 to 2 for the cells used here. RichNetwork fills in the
// same ids that Reconfigurate gets through this callback, e.g. (8, 1) gives 10 % 3 = 1.
int32_t SameCellId(void *, int32_t i, int32_t j)
{
    return (i + 2 * j) % 3;
}

class ChannelNetFormat : public ::testing::Test
{
protected:
    void SetUp() override { m_ctrl = SkCtrl_Create(); }
    void TearDown() override { SkCtrl_Destroy(m_ctrl); }
    // Loaded simulators are freed by the controller they are registered with.
    SkChannelNetSimHandle Own(SkChannelNetSimHandle sim)
    {
        // A refused load arrives here as null and is passed on, so tests can check LoadOwned's
        // result directly.
        if (sim)
            SkChannelNetSim_Register(m_ctrl, sim);
        return sim;
    }
    SkChannelNetSimHandle LoadOwned(const std::vector<uint8_t> &bytes) { return Own(Load(bytes)); }
    SkCtrlHandle m_ctrl = nullptr;
};

// A network with every kind of record: two drains, a mode-2 main channel with a mode-1
// tributary joining its fourth cell, catchments into both channels and one into a drain, and
// an empty catchment slot between them.
NetRec RichNetwork()
{
    NetRec net;
    net.mode = 2;
    net.modeFlag = 1; // nothing reads it, but it must come back as read
    net.drains.resize(2);
    net.drains[0].id = 0;
    net.drains[0].x = 25.0;
    net.drains[0].y = 95.0;
    net.drains[0].i = 2;
    net.drains[0].j = 9;
    net.drains[0].channels = {0, 1};
    net.drains[0].representative = 0;
    net.drains[0].linked = 6;
    net.drains[1].id = 1;
    net.drains[1].i = 7;
    net.drains[1].j = 0;
    net.drains[1].representative = 1;
    net.drains[1].merged = 3;

    ChannelRec main = StraightChannel(0, 6, 2, 3, 1.0f, 0.01f);
    main.mode = 2;
    main.downId = 0;
    main.downSeq = -1;
    main.downI = 2;
    main.downJ = 9;
    // Mode 2 needs these four arrays at the channel's six cells; left empty, they would make the
    // record too short.
    main.vm.assign(6, 0.0f);
    main.vmdm.assign(6, 0.0f);
    main.va.assign(6, 0.0f);
    main.alphaT.assign(6, 0.0f);
    // One cell that differs from its neighbours, so that a shifted soil array would show.
    main.soil[2] = 0;
    // The main channel covers (2, 3) to (2, 8) and leaves for drain 0 at (2, 9). The tributary
    // runs (5, 6), (4, 6), (3, 6) and enters (2, 6), which is cell 3 of the main channel counted
    // from 0.
    ChannelRec trib = StraightChannel(1, 3, 5, 6, 0.5f, 0.02f);
    trib.path = {16, 16}; // toward -i
    trib.downId = 0;
    trib.downSeq = 3;
    trib.downI = 2;
    trib.downJ = 6;
    // Neither 0 nor 1, so turning the byte into a bool on the way would be noticed.
    trib.modeFlag = 7;
    net.channels = {main, trib};

    // Ids 0, 2 and 3 are used below, which leaves slot 1 empty.
    net.slots = 4;
    CatchmentRec a = CellCatchment(0, 1, 3, 0, 0, 1, 0.5f);
    CatchmentRec b = CellCatchment(2, 6, 6, 1, 0, 2, 0.75f);
    // Three cells, two of one precipitation group, one reserved cell unused.
    CatchmentRec c;
    c.id = 3;
    c.downId = 1;
    c.downSeq = -1;
    c.downI = 7;
    c.downJ = 0;
    // One less than the four entries of the arrays, so capacity and count differ in this record.
    c.count = 3;
    c.i = {7, 8, 8, 0};
    c.j = {1, 1, 2, 0};
    c.downCi = {7, 7, 8, 0};
    c.downCj = {0, 1, 1, 0};
    c.upstream = {3, 1, 1, 0};
    // 64 goes with a step toward -j and 16 with one toward -i: (7, 1) to (7, 0), (8, 1) to (7, 1),
    // (8, 2) to (8, 1).
    c.flags = {64, 16, 64, 0};
    c.precipId = {SameCellId(nullptr, 7, 1), SameCellId(nullptr, 8, 1), SameCellId(nullptr, 8, 2), 0};
    c.rate = {0.5f, 0.5f, 0.25f, 0.0f};
    // The ids come out as 0, 1, 0 and the rates are 0.5, 0.5, 0.25. No two cells agree in both,
    // hence three groups of one cell.
    c.groups = {GroupRec{7, 1, c.precipId[0], 0.5f}, GroupRec{8, 1, c.precipId[1], 0.5f},
                GroupRec{8, 2, c.precipId[2], 0.25f}};
    c.groupCounts = {1, 1, 1};
    // Replaces the ids passed to CellCatchment, in the cell and in its group alike, by what
    // SameCellId gives: 1 for (1, 3) and 0 for (6, 6).
    a.precipId = {SameCellId(nullptr, 1, 3)};
    a.groups[0].precipId = a.precipId[0];
    b.precipId = {SameCellId(nullptr, 6, 6)};
    b.groups[0].precipId = b.precipId[0];
    net.catchments = {a, b, c};
    return net;
}

TEST_F(ChannelNetFormat, NetworkWithoutRecordsIsSixtySevenBytesAndRoundTrips)
{
    NetRec net;
    net.index = 7;
    net.largest = 4.0f;
    net.smallest = 0.5f;
    net.dx = 12.5;
    net.dy = 25.0;
    const Encoded e = Encode(net);
    // Settings take 1 + 4 + 4 + 4 + 4 + 1 = 18 bytes, the grid 1 + 8 + 8 = 17 and the four counts
    // 32.
    ASSERT_EQ(e.bytes.size(), 67u);
    // 02, index, largest, smallest, mode, flag; 06, dx, dy; four zero counts.
    EXPECT_EQ(e.bytes[0], 2);
    EXPECT_EQ(e.bytes[18], 6);
    for (std::size_t k = 35; k < 67; ++k)
        EXPECT_EQ(e.bytes[k], 0) << k;

    SkChannelNetSimHandle sim = LoadOwned(e.bytes);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(SkChannelNetSim_GetChannelNum(sim), 0);
    EXPECT_EQ(SkCatchmentNetSim_GetCatchmentNum(sim), 0);
    EXPECT_EQ(SkChannelNetSim_GetDrainNum(sim), 0);
    // Registering gave it index 0; an unregistered copy saves the index it was read with.
    SkChannelNetSimHandle copy = Load(e.bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Save(copy), e.bytes);
    // Registered only after the save, because registration would replace the index 7 that the
    // stream carries.
    Own(copy);
}

TEST_F(ChannelNetFormat, ChannelCellsTravelAsHeadAndPath)
{
    NetRec net;
    // Both channels keep the default link, downId 0 with downSeq -1, so drain 0 has to exist for
    // the stream to load.
    net.drains.resize(1);
    net.drains[0].channels = {0, 1};
    ChannelRec bent = StraightChannel(0, 4, 4, 7, 1.0f, 0.01f);
    bent.path = {1, 4, 8}; // (4,7) (5,7) (5,8) (4,9)
    ChannelRec single = StraightChannel(1, 1, 9, 9, 1.0f, 0.01f);
    net.channels = {bent, single};
    const Encoded e = Encode(net);
    SkChannelNetSimHandle sim = LoadOwned(e.bytes);
    ASSERT_NE(sim, nullptr);

    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    ASSERT_EQ(SkChannelNetChannel_GetChannelCellNum(ch), 4);
    const int32_t wantI[] = {4, 5, 5, 4};
    const int32_t wantJ[] = {7, 7, 8, 9};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(SkChannelNetChannel_GetI(ch)[k], wantI[k]);
        EXPECT_EQ(SkChannelNetChannel_GetJ(ch)[k], wantJ[k]);
    }
    const std::vector<uint8_t> saved = Save(sim);
    // Fatal, because the offsets noted while encoding apply to the saved bytes only if the two are
    // equal. They can be equal for a registered simulator since the encoded index is 0, the one
    // registration gives here.
    ASSERT_EQ(saved, e.bytes);
    const std::size_t head = e.at.at("channel0.head");
    int32_t hi = 0, hj = 0;
    std::memcpy(&hi, &saved[head], 4);
    std::memcpy(&hj, &saved[head + 4], 4);
    EXPECT_EQ(hi, 4);
    EXPECT_EQ(hj, 7);
    EXPECT_EQ(saved[head + 8], 1);
    EXPECT_EQ(saved[head + 9], 4);
    EXPECT_EQ(saved[head + 10], 8);
    // The one-cell channel: roughness follows the head directly.
    const std::size_t head1 = e.at.at("channel1.head");
    float roughness = 0.0f;
    std::memcpy(&roughness, &saved[head1 + 8], 4);
    EXPECT_EQ(roughness, 0.1f);
    // Head 8, roughness 4, soil 1, slope 4, alpha 4, upstream 4: no byte stands for the missing
    // path, and nothing follows the last channel.
    EXPECT_EQ(saved.size() - head1, 8u + 4 + 1 + 4 + 4 + 4);
}

TEST_F(ChannelNetFormat, ModeTwoRecordCarriesParametersAndFourArraysMore)
{
    auto channelBytes = [this](int32_t mode)
    {
        NetRec net;
        net.drains.resize(1);
        ChannelRec ch = StraightChannel(0, 5, 0, 0, 1.0f, 0.01f);
        ch.mode = mode;
        // Filled for both modes, so that the two networks differ in the mode alone; the encoder
        // leaves the arrays out in mode 1.
        ch.vm.assign(5, 0.0f);
        ch.vmdm.assign(5, 0.0f);
        ch.va.assign(5, 0.0f);
        ch.alphaT.assign(5, 0.0f);
        net.channels = {ch};
        SkChannelNetSimHandle sim = LoadOwned(Encode(net).bytes);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the null case is caught
        // again in the return below.
        EXPECT_NE(sim, nullptr);
        return sim ? Save(sim).size() : 0;
    };
    // Seven float parameters make 28 bytes, and four arrays of five floats make 80.
    EXPECT_EQ(channelBytes(2) - channelBytes(1), 28u + 4u * 5u * 4u);
}

TEST_F(ChannelNetFormat, CatchmentListKeepsItsEmptySlots)
{
    NetRec net;
    net.drains.resize(1);
    net.slots = 5;
    net.catchments = {CellCatchment(1, 0, 0, 0, -1), CellCatchment(3, 1, 0, 0, -1)};
    const Encoded e = Encode(net);
    SkChannelNetSimHandle sim = LoadOwned(e.bytes);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(SkCatchmentNetSim_GetCatchmentNum(sim), 5);
    // Empty slots and indexes outside the list, -1 and 5, get the same answer.
    for (int32_t k : {0, 2, 4, -1, 5})
        EXPECT_EQ(SkChannelNetSim_FetchCatchment(sim, k), nullptr) << k;
    EXPECT_NE(SkChannelNetSim_FetchCatchment(sim, 1), nullptr);
    EXPECT_NE(SkChannelNetSim_FetchCatchment(sim, 3), nullptr);

    const std::vector<uint8_t> saved = Save(sim);
    int64_t slots = 0, count = 0;
    // The offsets come from the encoded stream. They fit the saved one because what precedes the
    // catchments has the same length in both.
    std::memcpy(&slots, &saved[e.at.at("catchments.slots")], 8);
    std::memcpy(&count, &saved[e.at.at("catchments.count")], 8);
    EXPECT_EQ(slots, 5);
    EXPECT_EQ(count, 2);
}

// The reference is the first save after Reconfigurate, not the encoded input. From there on,
// saving again must give the same bytes, and so must loading, reconfiguring and saving.
TEST_F(ChannelNetFormat, SaveLoadReconfigurateSaveIsByteExact)
{
    SkChannelNetSimHandle first = Load(Encode(RichNetwork()).bytes);
    ASSERT_NE(first, nullptr);
    SkChannelNetSim_Reconfigurate(first, nullptr, &SameCellId);
    const std::vector<uint8_t> saved = Save(first);
    EXPECT_EQ(Save(first), saved);
    Own(first);

    SkChannelNetSimHandle second = Load(saved);
    ASSERT_NE(second, nullptr);
    SkChannelNetSim_Reconfigurate(second, nullptr, &SameCellId);
    // Compared before Own, because registration assigns an index and the index is part of the
    // stream.
    EXPECT_EQ(Save(second), saved);
    Own(second);

    // The tributary's link into the main channel's fourth cell survives, and is a cell index.
    SkChannelNetChannelHandle trib = SkChannelNetSim_FetchChannel(second, 1);
    EXPECT_EQ(SkChannelNetChannel_GetDownChannelId(trib), 0);
    EXPECT_EQ(SkChannelNetChannel_GetDownChannelSeq(trib), 3);
    SkChannelNetCatchmentHandle c = SkChannelNetSim_FetchCatchment(second, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SkChannelNetCatchment_GetCellNum(c), 3);
    // The first cell, (7, 1), drains to (7, 0), the cell of drain 1.
    EXPECT_EQ(SkChannelNetCatchment_GetDownJ(c)[0], 0);
    EXPECT_EQ(SkChannelNetCatchment_GetDownChannelSeq(c), -1);
}

TEST_F(ChannelNetFormat, TagsGoThroughTheirOwnCallbackInRecordOrder)
{
    SkChannelNetSimHandle sim = LoadOwned(Encode(RichNetwork()).bytes);
    ASSERT_NE(sim, nullptr);
    const std::vector<uint8_t> inline_ = Save(sim);

    MemStream mem;
    SkEngineStreamHandle s = SkEngineStream_Connect(&mem, &MemStream::Write, &MemStream::WriteTag);
    // Save above goes through SkEngineFormmatter_Save, so comparing the two results also shows
    // that both exports write the same stream.
    SkChannelNetSim_SaveEnv(sim, s);
    SkEngineStream_Disconnect(s);

    std::vector<uint8_t> tags;
    std::vector<uint8_t> merged;
    for (const auto &[isTag, bytes] : mem.calls)
    {
        if (isTag)
        {
            ASSERT_EQ(bytes.size(), 1u);
            tags.push_back(bytes[0]);
        }
        // Tags and data are joined in the order of the calls, which rebuilds the stream as a
        // single callback would have received it.
        merged.insert(merged.end(), bytes.begin(), bytes.end());
    }
    // Settings, grid, two drains, three catchments, two channels. The empty catchment slot writes
    // no tag.
    EXPECT_EQ(tags, (std::vector<uint8_t>{2, 6, 3, 3, 4, 4, 4, 5, 5}));
    // The data callback saw everything but the tags, in order.
    EXPECT_EQ(mem.data.size() + tags.size(), inline_.size());
    EXPECT_EQ(merged, inline_);
}

TEST_F(ChannelNetFormat, EveryProperPrefixIsRefused)
{
    const std::vector<uint8_t> full = Encode(RichNetwork()).bytes;
    // Without this, a network that never loads would make the refusals below pass for the wrong
    // reason.
    ASSERT_NE(LoadOwned(full), nullptr);
    for (std::size_t n = 0; n < full.size(); ++n)
    {
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        MemStream mem;
        mem.data = prefix;
        SkEngineStreamHandle s = SkEngineStream_Connect(&mem, &MemStream::Read, nullptr);
        // A non-null start value that is no simulator: finding null afterwards proves that the
        // failed load has written the result.
        SkChannelNetSimHandle out = reinterpret_cast<SkChannelNetSimHandle>(&mem);
        EXPECT_EQ(SkEngineFormmatter_Load(s, &out), nullptr) << n;
        EXPECT_EQ(out, nullptr) << n;
        SkEngineStream_Disconnect(s);
    }
}

// One field to overwrite in the encoded RichNetwork. field is a name noted by the encoder, whose
// numbers count records and not ids: catchment2 is the third record, with id 3.
struct Alteration
{
    const char *field;
    int size;      // bytes written at the field: 1, 4 or 8
    int64_t value; // as an integer of that size
    double real;   // used instead when size is -8 (a double field)
};

// 2^40, which fits the 8-byte count but is far more than the bytes that follow could hold; the
// reader has to refuse it without trying to make room for it.
constexpr int64_t kHuge = int64_t{1} << 40;
// The values are wrong for RichNetwork in particular. The main channel has cells 0 to 5, so
// downseq 6 is just past it; there are two drains and two channels, so id 2 names neither;
// catchment2 has capacity 4 and three cells, so count 5 and groups 4 are each one too many. With
// drains.count 3 the reader looks for a drain tag where the catchment slots begin.
constexpr Alteration kAlterations[] = {
    {"settings", 1, 3, 0},
    {"grid", 1, 2, 0},
    {"drain0.tag", 1, 4, 0},
    {"catchment0.tag", 1, 5, 0},
    {"channel0.tag", 1, 6, 0},
    {"settings.mode", 4, 3, 0},
    {"channel1.mode", 4, 0, 0},
    {"grid.dx", -8, 0, 0.0},
    {"grid.dx", -8, 0, std::numeric_limits<double>::quiet_NaN()},
    {"drains.count", 8, kHuge, 0},
    {"drains.count", 8, -1, 0},
    {"drains.count", 8, 3, 0},
    {"drain1.id", 4, 0, 0},
    {"drain0.idcount", 8, kHuge, 0},
    {"drain0.ids", 4, 2, 0},
    {"drain0.ids", 4, -1, 0},
    {"catchments.slots", 8, -1, 0},
    {"catchments.slots", 8, 3, 0},
    {"catchments.count", 8, 5, 0},
    {"catchments.count", 8, kHuge, 0},
    {"catchment1.id", 4, 0, 0},
    {"catchment2.id", 4, 4, 0},
    {"catchment0.capacity", 4, -1, 0},
    {"catchment0.capacity", 4, 0x7fffffff, 0},
    {"catchment2.count", 4, 5, 0},
    {"catchment2.count", 4, -1, 0},
    {"catchment2.groups", 4, 4, 0},
    {"catchment2.groups", 4, -1, 0},
    {"catchment0.downseq", 4, 6, 0},
    {"catchment0.downseq", 4, -2, 0},
    {"catchment0.downid", 4, 2, 0},
    {"catchment2.downid", 4, 2, 0},
    {"channels.count", 8, kHuge, 0},
    {"channels.count", 8, 3, 0},
    {"channel1.id", 4, 0, 0},
    {"channel0.n", 4, 0, 0},
    {"channel0.n", 4, -3, 0},
    {"channel0.n", 4, 0x7fffffff, 0},
    {"channel1.downseq", 4, 6, 0},
    {"channel1.downseq", 4, -2, 0},
    {"channel1.downid", 4, 2, 0},
    {"channel0.downid", 4, 2, 0},
};

TEST_F(ChannelNetFormat, AlteredFieldsAreRefused)
{
    const Encoded e = Encode(RichNetwork());
    for (const Alteration &a : kAlterations)
    {
        // A fresh copy for each case, so exactly one field is wrong at a time.
        std::vector<uint8_t> bytes = e.bytes;
        // at() throws for a name the encoder has not noted, so a misspelled field fails the test
        // instead of altering some other byte.
        const std::size_t at = e.at.at(a.field);
        if (a.size == -8)
            std::memcpy(&bytes[at], &a.real, 8);
        else if (a.size == 8)
            std::memcpy(&bytes[at], &a.value, 8);
        else if (a.size == 4)
        {
            // Narrowed first, so that the four bytes copied are the value itself and not a part of
            // the wider integer.
            const auto v = static_cast<int32_t>(a.value);
            std::memcpy(&bytes[at], &v, 4);
        }
        else
            bytes[at] = static_cast<uint8_t>(a.value);
        // Loaded through LoadOwned, so a stream that is accepted against expectation is still
        // freed with the controller.
        EXPECT_EQ(LoadOwned(bytes), nullptr) << a.field << " := " << a.value;
    }
}

TEST_F(ChannelNetFormat, HeadAtTheEdgeOfTheGridIsRefusedWhenThePathLeavesIt)
{
    NetRec net;
    net.drains.resize(1);
    ChannelRec ch = StraightChannel(0, 2, std::numeric_limits<int32_t>::max(), 0, 1.0f, 0.01f);
    // Code 1 steps toward +i, and from the largest int32_t there is no next value.
    ch.path = {1};
    net.channels = {ch};
    EXPECT_EQ(LoadOwned(Encode(net).bytes), nullptr);
    // Code 16 steps toward -i, so the same head is accepted: it is the path that decides, not the
    // head.
    net.channels[0].path = {16};
    EXPECT_NE(LoadOwned(Encode(net).bytes), nullptr);
}

// A cached step range outside 1e-6 s .. 86,400 s (or smallest above largest) is refused: a
// cache saying 2.6e20 s would make one global step of that length, a 6e-39 s step would creep.
// A range inside the bounds loads, and its first advance covers the interval.
struct CachedRangeCase
{
    const char *name;
    float largest;
    float smallest;
    bool loads;
    // googletest finds this function when it prints a parameter, and shows the case name in place
    // of the raw bytes of the struct.
    friend void PrintTo(const CachedRangeCase &c, std::ostream *os) { *os << c.name; }
};

// The fixture is already a googletest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChannelNetCachedRange : public ChannelNetFormat, public testing::WithParamInterface<CachedRangeCase>
{
};

TEST_P(ChannelNetCachedRange, IsCheckedAgainstTheBounds)
{
    const CachedRangeCase &c = GetParam();
    NetRec net = RichNetwork();
    net.largest = c.largest;
    net.smallest = c.smallest;
    SkChannelNetSimHandle sim = LoadOwned(Encode(net).bytes);
    if (!c.loads)
    {
        EXPECT_EQ(sim, nullptr);
        return;
    }
    ASSERT_NE(sim, nullptr);
    SkChannelNetSim_Reconfigurate(sim, nullptr, &SameCellId);
    // Follows Reconfigurate and comes before the first advance.
    SkChannelNetSim_Initialize(sim, 1.0f);
    const double reached = SkCtrl_AdvanceTime(m_ctrl, 1.0);
    EXPECT_GE(reached, 1.0);
    // A step may overshoot the target but not exceed the largest step, and the clock starts at 0:
    // with a largest step of 64, the time reached for target 1 lies between 1 and 64.
    EXPECT_LE(reached, static_cast<double>(c.largest));
}

// The accepted rows sit on the bounds, which are inclusive. Floats near 86,400 are 1/128 apart, so
// 86400.01f is stored as 86400.0078125, the next value above the limit. In SmallestAboveLargest
// both values are within the bounds and only their order is wrong. NaN compares false with either
// bound, so it is refused only if the check asks whether the value is inside.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChannelNetCachedRange,
    testing::Values(CachedRangeCase{"CalculationProgramDefault", 64.0f, 1e-6f, true},
                    CachedRangeCase{"ADay", 86400.0f, 1e-6f, true},
                    CachedRangeCase{"Huge", 2.6e20f, 0.1f, false},
                    CachedRangeCase{"JustAboveADay", 86400.01f, 1.0f, false},
                    CachedRangeCase{"Tiny", 6e-39f, 6e-39f, false},
                    CachedRangeCase{"SmallestTooSmall", 1.0f, 1e-7f, false},
                    CachedRangeCase{"SmallestAboveLargest", 1.0f, 2.0f, false},
                    CachedRangeCase{"Infinite", INFINITY, 1.0f, false},
                    CachedRangeCase{"NotANumber", std::nanf(""), 1.0f, false}),
    [](const testing::TestParamInfo<CachedRangeCase> &info) { return info.param.name; });

} // namespace
