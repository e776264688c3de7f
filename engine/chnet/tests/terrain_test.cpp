// The terrain analysis through the flat interface, on synthetic grounds written as functions of the
// global cell: terrain exports and ground callbacks in, the simulator's getters and its saved
// stream out.
#include "SkEngine.h"
#include "chnet/terrain.h"

#include "../../tests/channel_net_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace
{

using chnet_test::Load;
using chnet_test::Save;

// Runs the terrain analysis on grounds computed from cell indices and checks the resulting network
// by decoding the simulator's saved stream. A Ground answers the callbacks and counts the blocks
// asked for; the fixture passes it to the terrain as user data, so a test must fill it in before
// calling Analyse. Network() then creates, configures, registers and saves the simulator, and
// Parser turns the bytes into plain structs. The builder, drawing and fallback tests create
// further terrains of their own.
constexpr double kDx = 10.0;

// --- The ground -----------------------------------------------------------------------------------

struct Ground
{
    // Both functions have to be assigned before a callback asks for ground, because calling an
    // empty std::function throws.
    std::function<float(int32_t, int32_t)> glev;
    std::function<bool(int32_t, int32_t)> valid;
    double dx = kDx, dy = kDx;
    // Requests per block corner cell (i0, j0), and calls of the one-array callbacks.
    std::map<std::pair<int32_t, int32_t>, int> requests;
    // GetGlev raises this and requests, while GetValid and GetPrecipId raise only this, so a block
    // loaded array by array still counts as one request.
    int singleCalls = 0;
    // The cancel byte the ground clears once this many blocks have been requested.
    uint8_t *cancel = nullptr;
    // Counts distinct blocks, as requests is keyed by block corner; asking for the same block
    // again does not bring the cancel nearer.
    int cancelAfter = 0;
    float ebot = 0.04f;
    uint8_t soil = 0;
    float rate = 0.5f;
    int32_t precipId = 3;

    // Calls f for the 32 x 32 cells of a block, row by row from its lower-left corner. A corner at
    // x0 = y0 = -20 with 10 m cells gives i0 = j0 = -2, so position 66 (row 2, column 2) is cell
    // (0, 0), the first one inside the two-cell halo.
    template <class F> void ForBlock(double x0, double y0, F f)
    {
        // Rounding instead of truncating keeps the index right when the division lands just beside
        // a whole number.
        const auto i0 = static_cast<int32_t>(std::lround(x0 / dx));
        const auto j0 = static_cast<int32_t>(std::lround(y0 / dy));
        for (int pos = 0; pos < 1024; ++pos)
        {
            const int32_t i = i0 + pos % 32, j = j0 + pos / 32;
            f(pos, i, j);
        }
    }
    // Runs before the block is filled in, so the request that clears the cancel byte still gets
    // its complete data.
    void Request(double x0, double y0)
    {
        ++requests[{static_cast<int32_t>(std::lround(x0 / dx)), static_cast<int32_t>(std::lround(y0 / dy))}];
        if (cancel != nullptr && static_cast<int>(requests.size()) >= cancelAfter)
        {
            *cancel = 0;
        }
    }
};

// Fills six arrays in one call. The order and element types in dest are fixed: ground level, ebot,
// soil, rate, validity, precipitation id; a cast to another width would write past an array or
// leave part of it unset.
bool GroundData(void *user, double x0, double y0, void **dest)
{
    auto &g = *static_cast<Ground *>(user);
    g.Request(x0, y0);
    g.ForBlock(x0, y0,
               [&](int pos, int32_t i, int32_t j)
               {
                   static_cast<float *>(dest[0])[pos] = g.glev(i, j);
                   static_cast<float *>(dest[1])[pos] = g.ebot;
                   static_cast<uint8_t *>(dest[2])[pos] = g.soil;
                   static_cast<float *>(dest[3])[pos] = g.rate;
                   static_cast<uint8_t *>(dest[4])[pos] = g.valid(i, j) ? 1 : 0;
                   static_cast<int32_t *>(dest[5])[pos] = g.precipId;
               });
    return true;
}

bool GetGlev(void *user, double x0, double y0, float *dest)
{
    auto &g = *static_cast<Ground *>(user);
    g.Request(x0, y0);
    ++g.singleCalls;
    g.ForBlock(x0, y0, [&](int pos, int32_t i, int32_t j) { dest[pos] = g.glev(i, j); });
    return true;
}

bool GetValid(void *user, double x0, double y0, uint8_t *dest)
{
    auto &g = *static_cast<Ground *>(user);
    ++g.singleCalls;
    g.ForBlock(x0, y0, [&](int pos, int32_t i, int32_t j) { dest[pos] = g.valid(i, j) ? 1 : 0; });
    return true;
}

bool GetPrecipId(void *user, double x0, double y0, int32_t *dest)
{
    auto &g = *static_cast<Ground *>(user);
    ++g.singleCalls;
    g.ForBlock(x0, y0, [&](int pos, int32_t, int32_t) { dest[pos] = g.precipId; });
    return true;
}

// Within a box of cells [i0, i1) x [j0, j1).
std::function<bool(int32_t, int32_t)> Box(int32_t i0, int32_t i1, int32_t j0, int32_t j1)
{
    // The bounds are captured by value because the returned function outlives this call. The upper
    // bounds are exclusive: Box(-10, 10, -5, 20) ends at column 9 and row 19.
    return [=](int32_t i, int32_t j) { return i >= i0 && i < i1 && j >= j0 && j < j1; };
}

// --- The saved network ------------------------------------------------------------------------

struct DrainOut
{
    // The tests read representative as the index of the drain standing for this one (its own index
    // if it was not merged), merged as the number of drains taken in, and linked as the number of
    // cells recorded for it, or -1 when there are none.
    int32_t id, i, j;
    uint8_t mark;
    int32_t representative;
    int64_t merged;
    int32_t linked;
    std::vector<int32_t> channels;
};

// The arrays have capacity entries, of which only the first count describe cells, so loops over
// them must stop at count. Entry 0 is the cell at the outlet. With downSeq at -1 the catchment
// delivers into drain downId; otherwise downId is a channel and downSeq the index of a cell in it.
struct CatchmentOut
{
    int32_t id, capacity, downId, downSeq, downI, downJ, count;
    std::vector<int32_t> i, j, downCi, downCj, upstream, precipId;
    std::vector<uint8_t> flags;
    std::vector<float> rate;
};

// Cells run from the head down to the outlet, so index n - 1 is the cell nearest the drain and
// upstream grows with the index. A downSeq of -1 again means that downId is a drain.
struct ChannelOut
{
    int32_t id, n, downId, downSeq, downI, downJ;
    std::vector<int32_t> i, j, upstream; // head first
    std::vector<float> roughness, slope;
    std::vector<uint8_t> soil;
};

struct NetOut
{
    double dx = 0, dy = 0;
    std::vector<DrainOut> drains;
    // Slots reserved for catchments, which can be more than the catchments saved: the V valley
    // reserves 68 and fills 57.
    int64_t slots = 0;
    std::vector<CatchmentOut> catchments;
    std::vector<ChannelOut> channels;

    int64_t CatchmentCells() const
    {
        int64_t n = 0;
        for (const auto &c : catchments)
        {
            n += c.count;
        }
        return n;
    }
};

// Decodes the stream strictly in the order it was written, moving m_at forward with each read.
// There is no resynchronising: a field of the wrong width shifts everything after it, and the tag,
// length and trailing-byte checks turn that into an exception that fails the test.
class Parser
{
public:
    explicit Parser(const std::vector<uint8_t> &b) : m_b(b) {}

    NetOut Parse()
    {
        NetOut net;
        m_at = 18; // the settings record
        Tag(6);
        net.dx = Get<double>();
        net.dy = Get<double>();
        // The initialiser reads the record count once, before the first record; the condition then
        // only compares.
        for (int64_t n = Get<int64_t>(), d = 0; d < n; ++d)
        {
            Tag(3);
            DrainOut r{};
            r.id = Get<int32_t>();
            // The two doubles are not kept, but they must be read to bring the position to the
            // cell indices.
            Get<double>();
            Get<double>();
            r.i = Get<int32_t>();
            r.j = Get<int32_t>();
            r.mark = Get<uint8_t>();
            r.representative = Get<int32_t>();
            r.merged = Get<int64_t>();
            r.linked = Get<int32_t>();
            r.channels = Array<int32_t>(Get<int64_t>());
            net.drains.push_back(r);
        }
        net.slots = Get<int64_t>();
        for (int64_t n = Get<int64_t>(), c = 0; c < n; ++c)
        {
            Tag(4);
            CatchmentOut r{};
            r.id = Get<int32_t>();
            r.capacity = Get<int32_t>();
            r.downId = Get<int32_t>();
            r.downSeq = Get<int32_t>();
            r.downI = Get<int32_t>();
            r.downJ = Get<int32_t>();
            Get<float>();
            r.count = Get<int32_t>();
            // All eight arrays are stored at full capacity. Reading only count entries would leave
            // the position inside the record whenever a catchment is not full.
            r.i = Array<int32_t>(r.capacity);
            r.j = Array<int32_t>(r.capacity);
            r.downCi = Array<int32_t>(r.capacity);
            r.downCj = Array<int32_t>(r.capacity);
            r.upstream = Array<int32_t>(r.capacity);
            r.flags = Array<uint8_t>(r.capacity);
            r.precipId = Array<int32_t>(r.capacity);
            r.rate = Array<float>(r.capacity);
            const auto groups = Get<int32_t>();
            // Steps over the group records, 20 bytes each, without decoding them. If the skip
            // overshoots the stream, the next Get notices.
            m_at += static_cast<size_t>(groups) * 20;
            net.catchments.push_back(r);
        }
        for (int64_t n = Get<int64_t>(), c = 0; c < n; ++c)
        {
            Tag(5);
            ChannelOut r{};
            r.id = Get<int32_t>();
            r.n = Get<int32_t>();
            r.downId = Get<int32_t>();
            r.downSeq = Get<int32_t>();
            r.downI = Get<int32_t>();
            r.downJ = Get<int32_t>();
            Get<float>();
            Get<float>();
            Get<float>();
            Get<uint8_t>();
            // Only this layout is decoded below, so any other value stops the parse instead of
            // being misread as cells.
            if (Get<int32_t>() != 1)
            {
                throw std::runtime_error("mode 1 expected");
            }
            // Only the head cell is stored as indices. Each of the n - 1 codes after it is a step
            // from the previous cell to the next one downstream, so a straight column going south
            // adds (0, -1) per code.
            r.i.push_back(Get<int32_t>());
            r.j.push_back(Get<int32_t>());
            for (uint8_t code : Array<uint8_t>(r.n > 0 ? r.n - 1 : 0))
            {
                r.i.push_back(r.i.back() + ChannelNet::D8DecodeDi(code));
                r.j.push_back(r.j.back() + ChannelNet::D8DecodeDj(code));
            }
            r.roughness = Array<float>(r.n);
            r.soil = Array<uint8_t>(r.n);
            r.slope = Array<float>(r.n);
            Array<float>(r.n);
            r.upstream = Array<int32_t>(r.n);
            net.channels.push_back(r);
        }
        // Every byte has to be accounted for; a field added to the end of the stream would
        // otherwise go unnoticed.
        if (m_at != m_b.size())
        {
            throw std::runtime_error("trailing bytes");
        }
        return net;
    }

private:
    void Tag(uint8_t tag)
    {
        if (Get<uint8_t>() != tag)
        {
            throw std::runtime_error("unexpected record tag");
        }
    }
    template <class T> T Get()
    {
        // Checked before the copy, so a truncated stream throws and is never read past its end.
        if (m_at + sizeof(T) > m_b.size())
        {
            throw std::runtime_error("short stream");
        }
        T v;
        // Fields follow one-byte tags and flags without padding, so they may be unaligned; memcpy
        // reads them where a pointer cast would not be valid. The bytes are taken in the machine's
        // own order.
        std::memcpy(&v, m_b.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return v;
    }
    // Grows the vector one element at a time, so a nonsensical length ends in the short-stream
    // exception and not in one huge allocation. A length of zero or less gives an empty vector.
    template <class T> std::vector<T> Array(int64_t n)
    {
        std::vector<T> v;
        for (int64_t k = 0; k < n; ++k)
        {
            v.push_back(Get<T>());
        }
        return v;
    }

    // A reference, not a copy: the bytes must outlive the parser. The NetOut it returns holds its
    // own data and may be kept longer.
    const std::vector<uint8_t> &m_b;
    size_t m_at = 0;
};

// --- Running an analysis ----------------------------------------------------------------------

struct Drain
{
    int32_t i, j;
    // With 0 the drain still takes its watershed away from the others but gets no channels or
    // catchments.
    int flag = 1;
};

class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ctrl = SkCtrl_Create();
        m_terrain = SkChannelNetTerrain_Create();
        SkChannelNetTerrain_SetResol(m_terrain, kDx);
        SkChannelNetTerrain_SetAnimationMode(m_terrain, 0);
        // The terrain holds the address of m_ground, so a test can go on changing the ground after
        // SetUp until the analysis asks for it.
        SkChannelNetTerrain_SetCallbackUserData(m_terrain, &m_ground);
        SkChannelNetTerrain_SetCallbackGetGroundData(m_terrain, &GroundData);
    }
    void TearDown() override
    {
        SkChannelNetTerrain_Destroy(m_terrain);
        SkCtrl_Destroy(m_ctrl);
    }

    // Drains at cell centres, the analysis, and the network of the configured simulator, which the
    // controller then owns.
    bool Analyse(const std::vector<Drain> &drains, const uint8_t *cancel = nullptr)
    {
        for (const Drain &d : drains)
        {
            // The half cell puts the point well inside its cell, for negative indices too: i = -29
            // gives x = -285, which lies between -290 and -280.
            SkChannelNetSim_SetDrain(m_terrain, (d.i + 0.5) * kDx, (d.j + 0.5) * m_ground.dy, d.flag);
        }
        return SkChannelNetTerrain_Configurate(m_terrain, cancel);
    }
    // CreateSim takes the records out of the terrain, as the full-chain test checks on the drain
    // list. A test therefore fetches the network of an analysis once and works on the NetOut it
    // gets.
    SkChannelNetSimHandle TakeSim()
    {
        SkChannelNetSimHandle sim = SkChannelNetTerrain_CreateSim(m_terrain);
        SkChannelNetSim_Configurate(sim);
        SkChannelNetSim_Register(m_ctrl, sim);
        return sim;
    }
    NetOut Network()
    {
        // The bytes stay in the fixture because the parser refers to them, and because a test may
        // check their size afterwards.
        m_bytes = Save(TakeSim());
        return Parser(m_bytes).Parse();
    }

    SkCtrlHandle m_ctrl = nullptr;
    SkChannelNetTerrainHandle m_terrain = nullptr;
    Ground m_ground;
    std::vector<uint8_t> m_bytes;
};

// A plane falling by 1 m a row towards j0, valid over [i0, i1) x [j0, j1).
void TiltedPlane(Ground &g, int32_t i0, int32_t i1, int32_t j0, int32_t j1)
{
    // The drop to the south is 1, while either southern diagonal gives 1 x 0.7071, so the flow
    // goes straight down and each column drains on its own.
    g.glev = [](int32_t, int32_t j) { return static_cast<float>(j); };
    g.valid = Box(i0, i1, j0, j1);
}

// --- Settings ---------------------------------------------------------------------------------

TEST_F(TerrainTest, NoDrainsFetchesNoGroundAndSavesTheEmptyNetwork)
{
    TiltedPlane(m_ground, 0, 10, 0, 10);
    // Without the combined callback the ground would have to come through the one-array callbacks,
    // and singleCalls would reveal any fetch.
    SkChannelNetTerrain_SetCallbackGetGroundData(m_terrain, nullptr);
    SkChannelNetTerrain_SetCallbackGetGlev(m_terrain, &GetGlev);
    SkChannelNetTerrain_SetCallbackGetValid(m_terrain, &GetValid);
    EXPECT_TRUE(Analyse({}));
    EXPECT_EQ(m_ground.singleCalls, 0);
    EXPECT_TRUE(m_ground.requests.empty());
    const NetOut net = Network();
    // 18 bytes of settings, a tag, two doubles for the cell sizes and four zero 64-bit counts: 18
    // + 1 + 16 + 32 = 67.
    EXPECT_EQ(m_bytes.size(), 67u);
    EXPECT_TRUE(net.drains.empty() && net.catchments.empty() && net.channels.empty());
    EXPECT_EQ(SkChannelNetTerrain_GetIm(m_terrain), 32);
    EXPECT_EQ(SkChannelNetTerrain_GetJm(m_terrain), 32);
}

TEST_F(TerrainTest, AnisotropicCellsScaleTheYSizeWithinTheirRange)
{
    EXPECT_FALSE(SkChannelNetTerrain_EnableAnisotropicCell(m_terrain, 1, 12.0));
    EXPECT_FALSE(SkChannelNetTerrain_EnableAnisotropicCell(m_terrain, 1, 0.05));
    EXPECT_FALSE(SkChannelNetTerrain_EnableAnisotropicCell(m_terrain, 1, std::nan("")));
    // The three refused calls, NaN among them, must have left the cells square.
    NetOut net = Network();
    EXPECT_EQ(net.dx, 10.0);
    EXPECT_EQ(net.dy, 10.0);

    EXPECT_TRUE(SkChannelNetTerrain_EnableAnisotropicCell(m_terrain, 1, 2.0));
    // Setting the resolution again must keep the factor: dy becomes 2 x 10 = 20, not 10.
    SkChannelNetTerrain_SetResol(m_terrain, 10.0);
    net = Network();
    EXPECT_EQ(net.dx, 10.0);
    EXPECT_EQ(net.dy, 20.0);

    auto *t = reinterpret_cast<ChannelNet::CTerrain *>(m_terrain);
    EXPECT_EQ(t->m_yFactor, 0.5f);
    // With dx = 10 and dy = 20 the diagonal is 10 x sqrt(5) long, so dx over the diagonal is 1 /
    // sqrt(5), about 0.447.
    EXPECT_EQ(t->m_diagonalFactor, static_cast<float>(1.0 / std::sqrt(5.0)));
    // A first argument of 0 turns the option off, and the 2.0 beside it has no effect: both dy and
    // the diagonal factor return to their square values.
    EXPECT_TRUE(SkChannelNetTerrain_EnableAnisotropicCell(m_terrain, 0, 2.0));
    EXPECT_EQ(t->Dy(), 10.0);
    EXPECT_EQ(t->m_diagonalFactor, 0.70710677f);
}

TEST_F(TerrainTest, DefaultsAndNullDestroy)
{
    const auto *t = reinterpret_cast<const ChannelNet::CTerrain *>(m_terrain);
    EXPECT_EQ(t->m_minSlopeGrad, 0.005f);
    EXPECT_EQ(t->m_maxCatchmentCellNum, 400);
    EXPECT_EQ(t->m_watershedGlevError, 300.0f);
    EXPECT_EQ(t->m_defaultEbot, 0.7f);
    EXPECT_EQ(t->m_defaultIsSoil, 1);
    EXPECT_EQ(t->m_defaultEffPrecipRate, 1.0f);
    EXPECT_EQ(t->m_truncationLevel, -3.4028235e38f);
    EXPECT_EQ(t->m_yFactor, 1.0f);
    EXPECT_EQ(t->m_diagonalFactor, 0.70710677f);
    // SetUp has already switched m_terrain to mode 0, so the default mode can only be seen on a
    // new terrain.
    ChannelNet::CTerrain fresh;
    EXPECT_EQ(fresh.m_animationMode, 1);
    SkChannelNetTerrain_Destroy(nullptr);
}

// --- Drains -------------------------------------------------------------------------------------

TEST_F(TerrainTest, ALaterDrainInTheCellOfAnEarlierOneIsMergedIntoIt)
{
    TiltedPlane(m_ground, -10, 10, -5, 20);
    // Drains 0 and 2 share cell (0, -5). The earlier one represents both and counts one merged
    // drain; the later one keeps its entry in the list, so the indices of the others do not move.
    ASSERT_TRUE(Analyse({{0, -5}, {3, -5}, {0, -5}}));
    const NetOut net = Network();
    ASSERT_EQ(net.drains.size(), 3u);
    EXPECT_EQ(net.drains[0].representative, 0);
    EXPECT_EQ(net.drains[0].merged, 1);
    EXPECT_EQ(net.drains[1].representative, 1);
    EXPECT_EQ(net.drains[1].merged, 0);
    EXPECT_EQ(net.drains[2].representative, 0);
    EXPECT_EQ(net.drains[2].merged, 0);
    // The merged drain gets no records: nothing links to it.
    EXPECT_EQ(net.drains[2].linked, -1);
    EXPECT_TRUE(net.drains[2].channels.empty());
    for (const auto &c : net.catchments)
    {
        // downId is a drain index only when downSeq is -1. For a catchment that delivers into a
        // channel, 0 stands in, so that channel number 2 is not mistaken for drain 2.
        EXPECT_NE(c.downSeq == -1 ? c.downId : 0, 2);
    }
}

TEST_F(TerrainTest, DrainOnAnInvalidCellMarksNothing)
{
    TiltedPlane(m_ground, -10, 10, -5, 20);
    // Takes column 0 out of the valid box, so the drain's own cell is invalid while there is known
    // ground on both sides of it.
    m_ground.valid = [](int32_t i, int32_t j) { return i >= -10 && i < 10 && j >= -5 && j < 20 && i != 0; };
    ASSERT_TRUE(Analyse({{0, 0}}));
    const NetOut net = Network();
    ASSERT_EQ(net.drains.size(), 1u);
    EXPECT_EQ(net.drains[0].representative, 0);
    EXPECT_EQ(net.drains[0].linked, -1);
    EXPECT_EQ(net.slots, 0);
    EXPECT_TRUE(net.catchments.empty());
    EXPECT_TRUE(net.channels.empty());
}

TEST_F(TerrainTest, DrainWithFlagZeroClaimsItsWatershedWithoutRecords)
{
    // Column 5 drains south; the upper drain takes the cells above it away from the lower one.
    TiltedPlane(m_ground, -10, 10, -5, 20);
    ASSERT_TRUE(Analyse({{5, 5, 0}, {5, -5, 1}}));
    const NetOut net = Network();
    EXPECT_EQ(net.drains[0].linked, -1);
    EXPECT_TRUE(net.drains[0].channels.empty());
    // Rows -5 to 4 of column 5 make 10 cells; row 5 and those above it belong to drain 0.
    EXPECT_EQ(net.drains[1].linked, 10);
    ASSERT_EQ(net.catchments.size(), 1u);
    const CatchmentOut &c = net.catchments[0];
    EXPECT_EQ(c.count, 10);
    for (int k = 0; k < c.count; ++k)
    {
        EXPECT_EQ(c.i[k], 5);
        EXPECT_LT(c.j[k], 5);
    }
}

// A plane falling towards j = -5, with a closed two-cell pit at (5, 27) and (5, 28), below the
// drain's ground level and across the border of units (0, 0) and (0, 1).
void PitAcrossUnits(Ground &g)
{
    g.glev = [](int32_t i, int32_t j)
    { return i == 5 && (j == 27 || j == 28) ? -6.0f : static_cast<float>(j); };
    g.valid = Box(-10, 20, -5, 40);
}

TEST_F(TerrainTest, TruncationKeepsGroundBelowTheLowestDrainOut)
{
    PitAcrossUnits(m_ground);
    SkChannelNetTerrain_SetTruncateByDrainGlev(m_terrain, 1);
    ASSERT_TRUE(Analyse({{5, -5}, {5, -4}}));
    // The drains stand at levels -5 and -4 and the lower one sets the limit. The pit at -6 lies
    // beneath it and stays out of the watershed.
    EXPECT_EQ(reinterpret_cast<ChannelNet::CTerrain *>(m_terrain)->m_truncationLevel, -5.0f);
    const NetOut net = Network();
    // The lower drain keeps its own cell; the upper one column 5 up to j = 25 (the cell above
    // drains into the pit).
    EXPECT_EQ(net.CatchmentCells(), 31);
    for (const auto &c : net.catchments)
    {
        for (int k = 0; k < c.count; ++k)
        {
            EXPECT_LT(c.j[k], 27);
        }
    }
}

TEST_F(TerrainTest, PitAcrossAUnitBorderIsFilledToItsSpillLevelAndDrains)
{
    PitAcrossUnits(m_ground);
    // A low limit lets the channel begin far up the slope; it has to pass the pit and reach row 29
    // for the checks below.
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 5);
    ASSERT_TRUE(Analyse({{5, -5}}));
    const NetOut net = Network();
    // Column 5 is the main channel up through the filled pit; above it the longest paths tie and
    // the one first in code order from the pit's upper cell continues.
    ASSERT_FALSE(net.channels.empty());
    const ChannelOut &ch = net.channels[0];
    EXPECT_EQ(ch.downSeq, -1);
    EXPECT_EQ(ch.downI, 5);
    EXPECT_EQ(ch.downJ, -5);
    // The loop covers the 34 rows from -5 to 28, and the check after it reads one cell further up,
    // so shorter channels must stop here.
    ASSERT_GT(ch.n, 34);
    const int outlet = ch.n - 1;
    for (int k = 0; k < 34; ++k)
    {
        const int at = outlet - k;
        const int32_t j = -5 + k;
        EXPECT_EQ(ch.i[at], 5);
        EXPECT_EQ(ch.j[at], j);
        if (at > 0)
        {
            // A cell counts itself and all that drains through it, so the number must rise at each
            // step downstream.
            EXPECT_GT(ch.upstream[at], ch.upstream[at - 1]);
        }
        // The pit and its rim row lie flat at the spill level 26, the plane falls 1 m a cell, and
        // the drain cell's slope is never computed.
        EXPECT_EQ(ch.slope[at], j == -5 || (j >= 26 && j <= 28) ? 0.005f : 0.1f) << j;
    }
    EXPECT_EQ(ch.j[outlet - 34], 29);
    // The ground above the pit drains through it.
    int64_t above = 0;
    for (const auto &c : net.catchments)
    {
        for (int k = 0; k < c.count; ++k)
        {
            above += c.j[k] > 28 ? 1 : 0;
        }
    }
    EXPECT_GT(above, 10);
}

// --- Record builders ----------------------------------------------------------------------------

TEST(TerrainBuilders, ImpossibleRequestsFailTheAnalysisInsteadOfWriting)
{
    using Step = std::function<void(ChannelNet::CTerrain &, ChannelNet::CTerrainUnit &)>;
    // Position 66 is row 2, column 2 of the block, the first interior cell. It is cell (0, 0)
    // here, where the drain at (5, 5) lies too.
    auto channelCell = [](ChannelNet::CTerrain &t, ChannelNet::CTerrainUnit &u)
    { u.m_builders.AddChannelCell(&t, 0, &u, 66); };
    auto catchmentCell = [](ChannelNet::CTerrain &t, ChannelNet::CTerrainUnit &u)
    { u.m_builders.AddCatchmentCell(&t, 0, &u, 66); };
    auto catchment = [](int32_t slot)
    {
        // Captures slot by value, since the step runs long after catchment() has returned.
        return [slot](ChannelNet::CTerrain &t, ChannelNet::CTerrainUnit &u)
        { u.m_builders.CreateCatchment(&t, slot, 1); };
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps; // all but the last succeed
    };
    const Case cases[] = {
        {"channel cell beyond the capacity", {channelCell, channelCell}},
        {"catchment cell beyond the capacity", {catchment(0), catchmentCell, catchmentCell}},
        {"catchment in a slot never reserved", {catchment(1)}},
        {"catchment slot filled twice", {catchment(0), catchment(0)}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ChannelNet::CTerrain t;
        t.SetResol(kDx);
        ChannelNet::CTerrainUnit u;
        t.SetUnitParameters(0, &u);
        const int32_t drain = t.SetDrain(5.0, 5.0, 1);
        // Room for one channel cell and one catchment slot, both with index 0. A second cell is
        // thus beyond the capacity, and slot 1 was never reserved.
        ASSERT_EQ(u.m_builders.CreateChannel(&t, 1, drain), 0);
        ASSERT_EQ(u.m_builders.ReserveCatchments(&t, 1), 0);
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            // Checked before each step, so a case fails if the analysis was already marked as
            // failed by anything but its last step.
            EXPECT_FALSE(t.m_buildFailed) << k;
            c.steps[k](t, u);
        }
        EXPECT_TRUE(t.m_buildFailed);
        const ChannelNet::CCatchment *ca = t.Lists().FindCatchment(0);
        // The refused step must not have moved the indices: a catchment with room for one cell has
        // last at 0 or below, and the channel's start must not turn negative.
        EXPECT_TRUE(ca == nullptr || ca->last <= 0);
        EXPECT_GE(t.Lists().channels[0]->start, 0);
    }
}

// --- Cancel -----------------------------------------------------------------------------------

TEST_F(TerrainTest, ClearedCancelByteStopsTheAnalysisAndRestoresThePointer)
{
    TiltedPlane(m_ground, -40, 40, -40, 40);
    uint8_t keepRunning = 1;
    m_ground.cancel = &keepRunning;
    // The byte is cleared during the second block request. Exactly two blocks in the map
    // afterwards shows that no further one was fetched once the byte was zero.
    m_ground.cancelAfter = 2;
    auto *t = reinterpret_cast<ChannelNet::CTerrain *>(m_terrain);
    const uint8_t previous = 1;
    // A pointer set beforehand, different from the one passed in, shows that Configurate uses its
    // argument only for the run and then puts the old one back.
    t->m_cancel = &previous;
    EXPECT_FALSE(Analyse({{0, -40}}, &keepRunning));
    EXPECT_EQ(t->m_cancel, &previous);
    EXPECT_EQ(m_ground.requests.size(), 2u);

    // A null cancel pointer is never read.
    ChannelNet::CTerrain fresh;
    EXPECT_TRUE(fresh.Configurate(nullptr));
}

// --- Drawing --------------------------------------------------------------------------------------

struct Drawn
{
    std::vector<std::pair<std::pair<double, double>, int>> points;
    int lines = 0, flushes = 0, forcedFlushes = 0;
};

TEST_F(TerrainTest, AnimationModesDrawTheGrowthAndFlushEveryPass)
{
    TiltedPlane(m_ground, -10, 10, -5, 20);
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        Drawn drawn;
        SkDrawHandlerTable table{};
        table.user = &drawn;
        table.point = [](void *u, double x, double y, int colour) {
            static_cast<Drawn *>(u)->points.push_back({{x, y}, colour});
        };
        table.line = [](void *u, double, double, double, double, int colour)
        {
            EXPECT_EQ(colour, 0);
            ++static_cast<Drawn *>(u)->lines;
        };
        table.flush = [](void *u, bool force)
        {
            ++static_cast<Drawn *>(u)->flushes;
            static_cast<Drawn *>(u)->forcedFlushes += force ? 1 : 0;
        };
        SkCtrl_SetDrawHandlers(&table);
        SkChannelNetTerrainHandle t = SkChannelNetTerrain_Create();
        SkChannelNetTerrain_SetResol(t, kDx);
        SkChannelNetTerrain_SetAnimationMode(t, mode);
        SkChannelNetTerrain_SetCallbackUserData(t, &m_ground);
        SkChannelNetTerrain_SetCallbackGetGroundData(t, &GroundData);
        SkChannelNetSim_SetDrain(t, 5.5 * kDx, 0.5 * kDx, 1);
        EXPECT_TRUE(SkChannelNetTerrain_Configurate(t, nullptr));
        SkChannelNetTerrain_Destroy(t);
        // The handlers must go before the end of the iteration, because they point at this mode's
        // drawn.
        SkCtrl_SetDrawHandlers(nullptr);

        // Each unit asks for its block under its own corner, so the size of the map is the number
        // of units. It is cleared for the next mode, which loads the same blocks again.
        const int units = static_cast<int>(m_ground.requests.size());
        m_ground.requests.clear();
        // Four lines and a plain flush per new unit in modes 1 and 2; a forced flush per pass always.
        EXPECT_EQ(drawn.lines, mode == 0 ? 0 : 4 * units);
        EXPECT_EQ(drawn.flushes - drawn.forcedFlushes, mode == 0 ? 0 : units);
        EXPECT_GT(drawn.forcedFlushes, 20);
        // A set, so a cell painted more than once counts once.
        std::set<std::pair<double, double>> green;
        for (const auto &[at, colour] : drawn.points)
        {
            EXPECT_TRUE(colour == 0x00FF00 || colour == 0 || colour == 0xFF0000) << colour;
            if (colour == 0x00FF00)
            {
                green.insert(at);
            }
        }
        if (mode != 2)
        {
            EXPECT_TRUE(drawn.points.empty());
            continue;
        }
        // Column 5 from the drain up to the row below the top, at the cells' lower-left corners.
        EXPECT_EQ(green.size(), 19u);
        EXPECT_TRUE(green.count({50.0, 0.0}) && green.count({50.0, 180.0}));
    }
}

// --- Synthetic grounds ---------------------------------------------------------------------------

TEST_F(TerrainTest, TiltedPlaneGivesStraightColumnsCountingTheCellsAbove)
{
    // Rows -30 .. 38 drain (the top row borders unknown ground); four units high, three wide.
    TiltedPlane(m_ground, -30, 30, -30, 40);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 5);
    // The columns sit on both sides of unit borders: -29, -1 and 27 are the last interior columns
    // of units -2, -1 and 0, and 0 and 28 the first ones of units 0 and 1.
    const std::vector<Drain> drains = {{-29, -30}, {-1, -30}, {0, -30}, {27, -30}, {28, -30}};
    ASSERT_TRUE(Analyse(drains));
    const NetOut net = Network();
    ASSERT_EQ(net.channels.size(), drains.size());
    for (size_t d = 0; d < drains.size(); ++d)
    {
        const ChannelOut &ch = net.channels[d];
        EXPECT_EQ(ch.downId, static_cast<int32_t>(d));
        EXPECT_EQ(net.drains[d].linked, 69);
        // A cell in row j has the 39 - j cells from j to 38 upstream, itself included. More than 5
        // of them means j is at most 33, and rows -30 to 33 are 64 cells.
        ASSERT_EQ(ch.n, 64);
        for (int k = 0; k < ch.n; ++k)
        {
            EXPECT_EQ(ch.i[k], drains[d].i);
            EXPECT_EQ(ch.j[k], 33 - k);
            EXPECT_EQ(ch.upstream[k], 39 - ch.j[k]);
        }
    }
}

// A V valley: 1 m a column up the sides, 0.1 m a row along the floor at i = 0; cells
// [-10, 10] x [-30, 29], the outermost ones bordering unknown ground.
void VValley(Ground &g)
{
    // On the sides the straight step inwards drops 1, against 1.1 x 0.7071 = 0.78 for the diagonal
    // one down the valley. So each row runs directly to its own floor cell, and only the floor
    // carries water south.
    g.glev = [](int32_t i, int32_t j)
    { return static_cast<float>(std::abs(i)) + 0.1f * static_cast<float>(j + 30); };
    g.valid = Box(-10, 11, -30, 30);
}

TEST_F(TerrainTest, VValleyGivesOneMainChannelWithItsCatchments)
{
    VValley(m_ground);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 40);
    ASSERT_TRUE(Analyse({{0, -30}}));
    const NetOut net = Network();
    // Drained: rows -29 .. 28 of columns -9 .. 9, and the drain.
    EXPECT_EQ(net.drains[0].linked, 58 * 19 + 1);
    ASSERT_EQ(net.channels.size(), 1u);
    const ChannelOut &ch = net.channels[0];
    EXPECT_EQ(net.drains[0].channels, std::vector<int32_t>{0});
    EXPECT_EQ(ch.downId, 0);
    EXPECT_EQ(ch.downSeq, -1);
    EXPECT_EQ(ch.downI, 0);
    EXPECT_EQ(ch.downJ, -30);
    // Floor cells with more than 40 upstream cells: j <= 26 (the row above carries 2 x 19).
    ASSERT_EQ(ch.n, 57);
    for (int k = 0; k < ch.n; ++k)
    {
        EXPECT_EQ(ch.i[k], 0);
        EXPECT_EQ(ch.j[k], 26 - k);
        // The head in row 26 has rows 26 to 28 above and beside it, 3 x 19 = 57 cells. The drain
        // adds only itself, since the other cells of its row lose their water to the unknown
        // ground.
        EXPECT_EQ(ch.upstream[k], ch.j[k] == -30 ? 58 * 19 + 1 : (29 - ch.j[k]) * 19);
    }
    // One slot per cell of the longest path (67 floor and side cells above the drain, and the
    // drain), filled from the drain upwards.
    EXPECT_EQ(net.slots, 68);
    // One catchment per channel cell; the other 11 of the 68 slots stay unfilled and are not
    // saved.
    ASSERT_EQ(net.catchments.size(), 57u);
    for (size_t c = 0; c < net.catchments.size(); ++c)
    {
        const CatchmentOut &ca = net.catchments[c];
        EXPECT_EQ(ca.id, static_cast<int32_t>(c));
        EXPECT_EQ(ca.downI, 0);
        EXPECT_EQ(ca.downJ, -30 + static_cast<int32_t>(c));
        EXPECT_EQ(ca.i[0], 0);
        EXPECT_EQ(ca.j[0], ca.downJ);
        if (c == 0)
        {
            // The drain cell alone, delivering into the drain.
            EXPECT_EQ(ca.count, 1);
            EXPECT_EQ(ca.downSeq, -1);
        }
        else
        {
            // The top catchment takes in all that lies above the channel head, rows 26 to 28,
            // while the ones below it hold a single row each.
            EXPECT_EQ(ca.count, c == 56 ? 3 * 19 : 19);
            // Catchments are numbered upwards from the drain and channel cells downwards from the
            // head. Catchment 1 in row -29 thus delivers into channel cell 55, and catchment 56 in
            // row 26 into cell 0.
            EXPECT_EQ(ca.downSeq, 56 - static_cast<int32_t>(c));
        }
    }
    EXPECT_EQ(net.CatchmentCells(), 58 * 19 + 1);
}

// Steepest descents as the analysis takes them, over the whole valid raster: a drop per unit
// of factor, unknown ground the steepest of all.
std::map<std::pair<int32_t, int32_t>, int32_t>
WholeRasterAccumulation(const Ground &g, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                        const std::set<std::pair<int32_t, int32_t>> &drains)
{
    constexpr int di[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int dj[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> down;
    for (int32_t i = i0; i < i1; ++i)
    {
        for (int32_t j = j0; j < j1; ++j)
        {
            // Starting below any real drop lets the first neighbour win even when all of them are
            // higher, so bestK is a valid index after the loop.
            float best = -FLT_MAX;
            int bestK = -1;
            for (int k = 0; k < 8; ++k)
            {
                const int32_t ni = i + di[k], nj = j + dj[k];
                const float factor = di[k] != 0 && dj[k] != 0 ? 0.70710677f : 1.0f;
                const float drop = g.valid(ni, nj) ? (g.glev(i, j) - g.glev(ni, nj)) * factor : FLT_MAX;
                // The strict comparison leaves a tie with the direction that comes first in the
                // table.
                if (drop > best)
                {
                    best = drop;
                    bestK = k;
                }
            }
            down[{i, j}] = {i + di[bestK], j + dj[bestK]};
        }
    }
    // A cell drains when its path reaches a drain over known ground.
    std::map<std::pair<int32_t, int32_t>, int32_t> count;
    for (const auto &[cell, next] : down)
    {
        std::vector<std::pair<int32_t, int32_t>> path = {cell};
        // The drain test comes first: a drain on the edge of the raster would otherwise send its
        // path on into unknown ground. The walk has no cycle check, so it ends only on grounds
        // without pits or flats, such as the caller's.
        while (!drains.count(path.back()) && g.valid(path.back().first, path.back().second))
        {
            path.push_back(down.at(path.back()));
        }
        // Paths that left the valid box are dropped whole. The others add one to each cell they
        // cross, start and drain included, so a count covers the cell itself as the analysis does.
        if (drains.count(path.back()))
        {
            for (const auto &p : path)
            {
                ++count[p];
            }
        }
    }
    return count;
}

TEST_F(TerrainTest, UpstreamCountsMatchAWholeRasterAccumulation)
{
    // Always lower to the south, so without pits, flats or ties.
    m_ground.glev = [](int32_t i, int32_t j)
    { return static_cast<float>(0.8 * j + 0.25 * std::sin(0.9 * i + 0.3 * j) + 0.011 * i); };
    m_ground.valid = Box(-35, 35, -20, 40);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 15);
    std::vector<Drain> drains;
    std::set<std::pair<int32_t, int32_t>> drainCells;
    // A drain in each cell of the bottom row catches all water that does not leave over the sides
    // or the top.
    for (int32_t i = -35; i < 35; ++i)
    {
        drains.push_back({i, -20});
        drainCells.insert({i, -20});
    }
    ASSERT_TRUE(Analyse(drains));
    const NetOut net = Network();
    const auto reference = WholeRasterAccumulation(m_ground, -35, 35, -20, 40, drainCells);

    // This and the cell total below keep the comparison from passing on a network with next to
    // nothing in it.
    ASSERT_GT(net.channels.size(), 5u);
    int64_t channelCells = 0;
    for (const ChannelOut &ch : net.channels)
    {
        for (int k = 0; k < ch.n; ++k, ++channelCells)
        {
            const auto it = reference.find({ch.i[k], ch.j[k]});
            ASSERT_NE(it, reference.end()) << ch.i[k] << ", " << ch.j[k];
            EXPECT_EQ(ch.upstream[k], it->second) << ch.i[k] << ", " << ch.j[k];
            EXPECT_GT(ch.upstream[k], 15);
        }
    }
    EXPECT_GT(channelCells, 100);
    // Every drained cell sits in exactly one catchment, with the reference's count.
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const CatchmentOut &ca : net.catchments)
    {
        for (int k = 0; k < ca.count; ++k)
        {
            EXPECT_TRUE(seen.insert({ca.i[k], ca.j[k]}).second);
            EXPECT_EQ(ca.upstream[k], reference.at({ca.i[k], ca.j[k]}));
        }
    }
    // at() throws for a cell the reference lacks and the insert rejects repeats, so equal sizes
    // mean that both hold the same cells.
    EXPECT_EQ(seen.size(), reference.size());
}

// --- Ground requests ------------------------------------------------------------------------------

TEST_F(TerrainTest, EachBlockIsRequestedOnceWhereTheWatershedReaches)
{
    // Known ground far beyond the one column that drains.
    TiltedPlane(m_ground, -200, 200, -200, 200);
    // The one-array callbacks are set beside the combined one, which must take precedence:
    // singleCalls stays at 0.
    SkChannelNetTerrain_SetCallbackGetGlev(m_terrain, &GetGlev);
    SkChannelNetTerrain_SetCallbackGetValid(m_terrain, &GetValid);
    SkChannelNetTerrain_SetCallbackGetPrecipId(m_terrain, &GetPrecipId);
    ASSERT_TRUE(Analyse({{0, -200}}));
    EXPECT_EQ(m_ground.singleCalls, 0);
    std::set<int32_t> columns;
    for (const auto &[corner, n] : m_ground.requests)
    {
        EXPECT_EQ(n, 1);
        // A block starts two halo cells before its unit's interior, at 28 x ux - 2, so adding 2
        // must give a multiple of 28. The division below is then exact for negative units too.
        EXPECT_EQ((corner.first + 2) % 28, 0);
        EXPECT_EQ((corner.second + 2 + 28 * 10) % 28, 0);
        columns.insert((corner.first + 2) / 28);
    }
    // The column's units (i = 0 is the first interior column of unit 0) and their west side.
    EXPECT_EQ(columns, (std::set<int32_t>{-1, 0}));
    // Rows -200 to 199 span units -8 to 7, which is 16, in at most two unit columns.
    EXPECT_LE(m_ground.requests.size(), 2u * 16u);
    // Rows -200 to 198 of the single column; the top row drains into unknown ground.
    EXPECT_EQ(Network().drains[0].linked, 399);
}

TEST_F(TerrainTest, OneArrayCallbacksFallBackToTheDefaults)
{
    TiltedPlane(m_ground, -5, 5, -5, 20);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 3);
    struct Case
    {
        bool groundData;
        float roughness;
        uint8_t soil;
        float rate;
    };
    // With the combined callback the values come from the Ground. Without it nothing supplies
    // ebot, soil or rate, so the two defaults set below and the built-in soil default of 1 must
    // appear.
    for (const Case c : {Case{true, 0.04f, 0, 0.5f}, Case{false, 0.06f, 1, 0.8f}})
    {
        SkChannelNetTerrainHandle t = SkChannelNetTerrain_Create();
        SkChannelNetTerrain_SetResol(t, kDx);
        SkChannelNetTerrain_SetCallbackUserData(t, &m_ground);
        SkChannelNetTerrain_SetMaxCatchmentCellNum(t, 3);
        SkChannelNetTerrain_SetDefaultEbot(t, 0.06f);
        SkChannelNetTerrain_SetDefaultEffPrecipRate(t, 0.8f);
        SkChannelNetTerrain_SetCallbackGetGlev(t, &GetGlev);
        SkChannelNetTerrain_SetCallbackGetValid(t, &GetValid);
        SkChannelNetTerrain_SetCallbackGetPrecipId(t, &GetPrecipId);
        if (c.groundData)
        {
            SkChannelNetTerrain_SetCallbackGetGroundData(t, &GroundData);
        }
        SkChannelNetSim_SetDrain(t, 0.5 * kDx, -4.5 * kDx, 1);
        ASSERT_TRUE(SkChannelNetTerrain_Configurate(t, nullptr));
        SkChannelNetSimHandle sim = SkChannelNetTerrain_CreateSim(t);
        // The terrain goes before the simulator is configured and saved, so the simulator may not
        // depend on it any more.
        SkChannelNetTerrain_Destroy(t);
        SkChannelNetSim_Configurate(sim);
        SkChannelNetSim_Register(m_ctrl, sim);
        const std::vector<uint8_t> bytes = Save(sim);
        const NetOut net = Parser(bytes).Parse();
        ASSERT_EQ(net.channels.size(), 1u);
        for (int k = 0; k < net.channels[0].n; ++k)
        {
            EXPECT_EQ(net.channels[0].roughness[k], c.roughness);
            EXPECT_EQ(net.channels[0].soil[k], c.soil);
        }
        ASSERT_FALSE(net.catchments.empty());
        EXPECT_EQ(net.catchments.back().rate[0], c.rate);
        // The id is 3 in both cases, as GetPrecipId supplies it when the combined callback is
        // absent.
        EXPECT_EQ(net.catchments.back().precipId[0], 3);
    }
}

// --- The full chain -------------------------------------------------------------------------------

double Rain(void *, int32_t)
{
    return 2e-5; // 72 mm/h
}
bool Updated(void *)
{
    return true;
}
int32_t PrecipId(void *, int32_t, int32_t)
{
    // The same id the Ground hands out, so the loaded simulator is given the ids that the first
    // one got from the analysis.
    return 3;
}

// Registers the simulator and advances it by minutes, recording its drain's outflow.
std::vector<float> RunRain(SkCtrlHandle ctrl, SkChannelNetSimHandle sim)
{
    SkChannelNetSim_Register(ctrl, sim);
    std::vector<float> out;
    for (int minute = 1; minute <= 10; ++minute)
    {
        // The target is an absolute time, from 60 to 600 s, and the controller must arrive at
        // exactly that time before the outflow is read.
        EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 60.0 * minute), 60.0 * minute);
        out.push_back(SkChannelNetDrain_GetOutletQa(SkChannelNetSim_FetchDrain(sim, 0)));
    }
    return out;
}

TEST_F(TerrainTest, AnalysedNetworkRunsSavesAndRunsTheSameAfterLoading)
{
    VValley(m_ground);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(m_terrain, 40);
    ASSERT_TRUE(Analyse({{0, -30}}));
    SkChannelNetSimHandle sim = SkChannelNetTerrain_CreateSim(m_terrain);
    EXPECT_TRUE(reinterpret_cast<ChannelNet::CTerrain *>(m_terrain)->Lists().drains.empty());
    SkChannelNetSim_SetCallbackGetPrecip(sim, &Rain);
    SkChannelNetSim_SetCallbackIsUpdatedPrecip(sim, &Updated);
    SkChannelNetSim_Configurate(sim);
    const std::vector<float> first = RunRain(m_ctrl, sim);
    EXPECT_GT(first.back(), first.front());
    EXPECT_GT(first.back(), 0.0f);

    const std::vector<uint8_t> bytes = Save(sim);
    SkChannelNetSimHandle loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    // The callbacks are pointers into this program, so the loaded simulator is given them anew
    // before it is reconfigured.
    SkChannelNetSim_SetCallbackGetPrecip(loaded, &Rain);
    SkChannelNetSim_SetCallbackIsUpdatedPrecip(loaded, &Updated);
    SkChannelNetSim_Reconfigurate(loaded, nullptr, &PrecipId);
    // m_ctrl already stands at 600 s after the first run. The loaded simulator needs a controller
    // of its own to start from zero and pass through the same ten minutes.
    SkCtrlHandle ctrl = SkCtrl_Create();
    // An exact comparison of floats: the loaded network must repeat the run bit for bit, not just
    // closely.
    EXPECT_EQ(RunRain(ctrl, loaded), first);
    SkCtrl_Destroy(ctrl);

    // A second analysis of the same ground writes the same stream.
    SkChannelNetTerrainHandle again = SkChannelNetTerrain_Create();
    SkChannelNetTerrain_SetResol(again, kDx);
    SkChannelNetTerrain_SetAnimationMode(again, 0);
    SkChannelNetTerrain_SetCallbackUserData(again, &m_ground);
    SkChannelNetTerrain_SetCallbackGetGroundData(again, &GroundData);
    SkChannelNetTerrain_SetMaxCatchmentCellNum(again, 40);
    SkChannelNetSim_SetDrain(again, 0.5 * kDx, -29.5 * kDx, 1);
    ASSERT_TRUE(SkChannelNetTerrain_Configurate(again, nullptr));
    SkChannelNetSimHandle twin = SkChannelNetTerrain_CreateSim(again);
    SkChannelNetTerrain_Destroy(again);
    SkChannelNetSim_SetCallbackGetPrecip(twin, &Rain);
    SkChannelNetSim_SetCallbackIsUpdatedPrecip(twin, &Updated);
    SkChannelNetSim_Configurate(twin);
    // The first stream was saved after ten minutes of rain and this one before any, so equality
    // also requires that the stream carries no trace of the run.
    EXPECT_EQ(Save(twin), bytes);
    // Registering hands the twin to the fixture's controller, which TearDown destroys.
    SkChannelNetSim_Register(m_ctrl, twin);
}

} // namespace
