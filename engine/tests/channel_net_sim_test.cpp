// The channel-network simulator through SkEngine.h, driven by a controller, on networks written
// as streams by the test.
#include "channel_net_fixture.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace chnet_test;

namespace
{

// What the callbacks see: a uniform intensity, and a record of every pass.
struct Weather
{
    SkCtrlHandle ctrl = nullptr;
    double intensity = 0.0; // m/s
    bool updated = true;
    int passes = 0;
    std::vector<double> dts;
    // Called at the start of every pass, rejected ones included.
    void (*onPass)(Weather &) = nullptr;
    void *probe = nullptr;
};

double Precip(void *user, int32_t)
{
    return static_cast<Weather *>(user)->intensity;
}

bool IsUpdated(void *user)
{
    auto *w = static_cast<Weather *>(user);
    ++w->passes;
    w->dts.push_back(SkCtrl_GetDt(w->ctrl));
    if (w->onPass)
        w->onPass(*w);
    return w->updated;
}

int32_t ZeroId(void *, int32_t, int32_t)
{
    return 0;
}

class ChannelNetSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ctrl = SkCtrl_Create();
        m_weather.ctrl = m_ctrl;
    }
    void TearDown() override { SkCtrl_Destroy(m_ctrl); }

    // Loads, configures and registers the network.
    SkChannelNetSimHandle Start(const NetRec &net, float largest = 1.0f, float smallest = 0.1f)
    {
        SkChannelNetSimHandle sim = Load(Encode(net).bytes);
        EXPECT_NE(sim, nullptr);
        if (!sim)
            return nullptr;
        SkChannelNetSim_SetCallbackUserData(sim, &m_weather);
        SkChannelNetSim_SetCallbackGetPrecip(sim, &Precip);
        SkChannelNetSim_SetCallbackIsUpdatedPrecip(sim, &IsUpdated);
        SkChannelNetSim_SetDtRange(sim, largest, smallest);
        SkChannelNetSim_SetEquationMode(sim, net.mode);
        SkChannelNetSim_Reconfigurate(sim, nullptr, &ZeroId);
        SkChannelNetSim_Register(m_ctrl, sim);
        return sim;
    }

    SkCtrlHandle m_ctrl = nullptr;
    Weather m_weather;
};

// One straight channel of n cells along j into drain 0, with a one-cell catchment into each of
// its cells; every cell dx = dy = 10 m.
NetRec StraightNetwork(int32_t n, float alpha, int32_t mode = 1)
{
    NetRec net;
    net.mode = mode;
    net.drains.resize(1);
    net.drains[0].i = 0;
    net.drains[0].j = n;
    net.drains[0].channels = {0};
    ChannelRec ch = StraightChannel(0, n, 0, 0, alpha, 0.01f);
    ch.mode = mode;
    ch.downI = 0;
    ch.downJ = n;
    if (mode == 2)
    {
        ch.vm.assign(n, 0.0f);
        ch.vmdm.assign(n, 0.0f);
        ch.va.assign(n, 0.0f);
        ch.alphaT.assign(n, 0.0f);
    }
    net.channels = {ch};
    net.slots = n;
    for (int32_t k = 0; k < n; ++k)
        net.catchments.push_back(CellCatchment(k, 1, k, 0, k));
    return net;
}

TEST_F(ChannelNetSim, UnstableEverywhereHalvesToTheSmallestThenFails)
{
    // alpha 100 and q0 = 1e7 m3/s/km2 (Q = 100 m2/s) give a depth of 1 m and a celerity of
    // about 167 m/s, far above the CFL limit 0.25 * 10 m / dt for every dt down to 0.125 s.
    NetRec net = StraightNetwork(1, 100.0f);
    net.catchments.clear();
    net.slots = 0;
    SkChannelNetSimHandle sim = Start(net);
    ASSERT_NE(sim, nullptr);
    SkChannelNetSim_Initialize(sim, 1e7f);
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    const float *dep = SkChannelNetChannel_GetDep(ch);
    const float depth = dep[0];
    ASSERT_FLOAT_EQ(depth, 1.0f);

    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 1.0), -1.0);
    EXPECT_EQ(m_weather.dts, (std::vector<double>{1.0, 0.5, 0.25, 0.125}));
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), 0.125);
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), 0.0);
    EXPECT_EQ(SkChannelNetChannel_GetDep(ch), dep);
    EXPECT_EQ(dep[0], depth);
}

TEST_F(ChannelNetSim, NetworkWithoutRecordsAdvancesByTheLargestStep)
{
    SkChannelNetSimHandle sim = Start(NetRec{}, 2.0f, 0.5f);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), 2.0);
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 5.0), 6.0);
    EXPECT_EQ(m_weather.passes, 3);
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 6.0), 6.0);
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 1.0), 6.0);
    EXPECT_EQ(m_weather.passes, 3);
}

TEST_F(ChannelNetSim, ReversedRangeLeavesTheStepAsLoaded)
{
    SkChannelNetSimHandle sim = Start(NetRec{}, 0.5f, 2.0f);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), 1.0);
}

TEST_F(ChannelNetSim, CatchmentsDeliverInTheSamePassChannelsOnePassLater)
{
    // Catchment 0 drains straight into the drain, catchment 1 into the channel's only cell.
    NetRec net = StraightNetwork(1, 1.0f);
    net.slots = 2;
    net.catchments = {CellCatchment(0, 3, 3, 0, -1), CellCatchment(1, 0, 0, 0, 0)};
    SkChannelNetSimHandle sim = Start(net);
    ASSERT_NE(sim, nullptr);
    m_weather.intensity = 1e-4;
    SkChannelNetDrainHandle drain = SkChannelNetSim_FetchDrain(sim, 0);
    ASSERT_NE(drain, nullptr);
    EXPECT_EQ(SkChannelNetSim_FetchDrain(sim, 1), nullptr);
    EXPECT_EQ(SkChannelNetDrain_GetI(drain), 0);
    EXPECT_EQ(SkChannelNetDrain_GetJ(drain), 1);

    // 1 cell of 100 m2 at 1e-4 m/s.
    const auto direct = static_cast<float>(100.0 * 1e-4);
    SkCtrl_AdvanceTime(m_ctrl, 1.0);
    EXPECT_EQ(m_weather.passes, 1);
    EXPECT_EQ(SkChannelNetDrain_GetOutletQa(drain), direct);
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    const float q = SkChannelNetChannel_GetMa(ch)[0];
    EXPECT_GT(q, 0.0f);
    SkCtrl_AdvanceTime(m_ctrl, 2.0);
    EXPECT_EQ(SkChannelNetDrain_GetOutletQa(drain), direct + q * 10.0f);
}

TEST_F(ChannelNetSim, InitializeZeroEmptiesAndFetchesStayInRange)
{
    NetRec net = StraightNetwork(3, 1.0f);
    net.slots = 4;
    net.catchments.push_back(CellCatchment(3, 5, 5, 0, -1));
    SkChannelNetSimHandle sim = Start(net);
    ASSERT_NE(sim, nullptr);
    SkChannelNetSim_Initialize(sim, 50.0f);
    m_weather.intensity = 0.0;
    SkCtrl_AdvanceTime(m_ctrl, 1.0);
    SkChannelNetDrainHandle drain = SkChannelNetSim_FetchDrain(sim, 0);
    EXPECT_GT(SkChannelNetDrain_GetOutletQa(drain), 0.0f);

    SkChannelNetSim_Initialize(sim, 0.0f);
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(SkChannelNetChannel_GetDep(ch)[k], 0.0f);
    // Without rain and base inflow the drain gets only the channel's last committed outflow.
    const float outflow = SkChannelNetChannel_GetMa(ch)[2] * 10.0f;
    SkCtrl_AdvanceTime(m_ctrl, 2.0);
    EXPECT_EQ(SkChannelNetDrain_GetOutletQa(drain), outflow);

    EXPECT_EQ(SkChannelNetSim_FetchChannel(sim, -1), nullptr);
    EXPECT_EQ(SkChannelNetSim_FetchChannel(sim, SkChannelNetSim_GetChannelNum(sim)), nullptr);
    EXPECT_NE(SkChannelNetSim_FetchChannel(sim, 0), nullptr);
}

// Channels started at steady depths under their base inflow. Initialize writes depths only, so
// the first pass starts from zero discharge and every cell gains exactly its inflow times dt,
// q0 1e-6 dt (m). From then on the upwind scheme at a Courant number below 1 mixes neighbour
// deviations with positive weights and cannot amplify them, so every depth stays within that
// first gain of its steady value, plus the rounding of the float update (a few ulp of the depth).
void ExpectSteady(ChannelNetSim *, SkCtrlHandle ctrl, SkChannelNetSimHandle sim, float q0, int passes)
{
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    const int32_t n = SkChannelNetChannel_GetChannelCellNum(ch);
    const std::vector<float> h0(SkChannelNetChannel_GetDep(ch), SkChannelNetChannel_GetDep(ch) + n);
    const double firstGain = q0 * 1e-6 * 1.0;
    for (int p = 1; p <= passes; ++p)
    {
        SkCtrl_AdvanceTime(ctrl, p);
        const float *h = SkChannelNetChannel_GetDep(ch);
        for (int32_t k = 0; k < n; ++k)
        {
            const double tol = firstGain * (1.0 + 1e-3) + 8.0 * std::ldexp(1.0, std::ilogb(h0[k]) - 23);
            ASSERT_NEAR(h[k], h0[k], tol) << "pass " << p << " cell " << k;
        }
    }
}

TEST_F(ChannelNetSim, ManningChannelStaysSteadyUnderItsBaseInflow)
{
    const float q0 = 0.2f;
    SkChannelNetSimHandle sim = Start(StraightNetwork(20, 1.0f));
    ASSERT_NE(sim, nullptr);
    SkChannelNetSim_Initialize(sim, q0);
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    // Head: Q = 1 cell * 10 m * 0.2e-6 = 2e-6 m2/s, h = Q^0.6 with alpha 1.
    EXPECT_FLOAT_EQ(SkChannelNetChannel_GetDep(ch)[0], std::pow(2e-6f, 0.6f));
    ExpectSteady(this, m_ctrl, sim, q0, 400);
}

TEST_F(ChannelNetSim, TachikawaChannelStaysSteadyInAllThreeBranches)
{
    // slope 0.01 and the defaults: vm dm = 0.01 * 0.065 / 6 * 0.037 = 4.01e-6 m2/s and the soil
    // layer is full at q = 0.044 * 6.5e-4 + vm dm = 3.26e-5 m2/s. With q0 = 0.2 the cells carry
    // Q = (k + 1) 2e-6 m2/s: cells 0 and 1 lie in the capillary branch, 2 .. 15 in the saturated
    // one and 16 .. 19 in the surface branch.
    const float q0 = 0.2f;
    SkChannelNetSimHandle sim = Start(StraightNetwork(20, 1.0f, 2));
    ASSERT_NE(sim, nullptr);
    SkChannelNetSim_SetEntireChannelParametersTachikawa2004(sim, 0.1f, 0.037f, 0.081f, 0.065f, 6.0f);
    SkChannelNetSim_Initialize(sim, q0);
    SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, 0);
    const float *h = SkChannelNetChannel_GetDep(ch);
    EXPECT_LT(h[1], 0.037f);
    EXPECT_GT(h[2], 0.037f);
    EXPECT_LT(h[15], 0.081f);
    EXPECT_GT(h[16], 0.081f);
    ExpectSteady(this, m_ctrl, sim, q0, 400);
}

// Storage and outflow as seen at the start of every pass; a pass was committed when the depth
// buffer the getter returns has changed since the previous pass.
struct BalanceProbe
{
    SkChannelNetChannelHandle ch = nullptr;
    int32_t n = 0;
    double rain = 0.0; // m3/s on the whole network
    const float *lastDep = nullptr;
    double lastDt = 0.0;
    double lastOutflow = 0.0;
    double rainIn = 0.0;
    double out = 0.0;
    double storage0 = 0.0;
    double worst = 0.0;
    int rejected = 0;
};

void CheckBalance(Weather &w)
{
    auto &b = *static_cast<BalanceProbe *>(w.probe);
    const float *dep = SkChannelNetChannel_GetDep(b.ch);
    if (b.lastDep && dep != b.lastDep)
    {
        b.rainIn += b.rain * b.lastDt;
        b.out += b.lastOutflow * b.lastDt;
    }
    else if (b.lastDep)
    {
        ++b.rejected;
    }
    double storage = 0.0;
    for (int32_t k = 0; k < b.n; ++k)
        storage += static_cast<double>(dep[k]) * 100.0;
    b.worst = std::max(b.worst, std::fabs(b.rainIn - (storage - b.storage0) - b.out));
    b.lastDep = dep;
    b.lastDt = w.dts.back();
    b.lastOutflow = static_cast<double>(SkChannelNetChannel_GetMa(b.ch)[b.n - 1]) * 10.0;
}

TEST_F(ChannelNetSim, UniformRainFollowsTheKinematicWaveAndKeepsItsWater)
{
    // Kinematic wave from a dry start under uniform rain i on a channel of length X with
    // q = alpha h^(5/3): until the characteristic from the head arrives, at t_e = h_e / i with
    // h_e = (i X / alpha)^0.6, the outlet rises as h = i t; afterwards it holds q = i X. Cell k
    // (head 0) settles at h = (i (k + 1) L / alpha)^0.6.
    constexpr int32_t n = 40;
    constexpr double i = 1e-4, L = 10.0, alpha = 1.0;
    const double X = n * L;
    const double he = std::pow(i * X / alpha, 0.6);
    const double te = he / i;
    SkChannelNetSimHandle sim = Start(StraightNetwork(n, static_cast<float>(alpha)), 8.0f, 0.01f);
    ASSERT_NE(sim, nullptr);
    m_weather.intensity = i;
    SkChannelNetSim_Initialize(sim, 0.0f);

    BalanceProbe probe;
    probe.ch = SkChannelNetSim_FetchChannel(sim, 0);
    probe.n = n;
    probe.rain = n * 100.0 * i;
    m_weather.probe = &probe;
    m_weather.onPass = &CheckBalance;

    const float *h = nullptr;
    double t = 0.0;
    while (t < 0.5 * te)
    {
        t = SkCtrl_AdvanceTime(m_ctrl, t + 50.0);
        h = SkChannelNetChannel_GetDep(probe.ch);
        ASSERT_NEAR(h[n - 1], i * t, 1e-3 * i * t) << t;
    }
    while (t < 5.0 * te)
        t = SkCtrl_AdvanceTime(m_ctrl, t + 100.0);
    ASSERT_GT(t, 0.0);
    h = SkChannelNetChannel_GetDep(probe.ch);
    EXPECT_NEAR(SkChannelNetChannel_GetMa(probe.ch)[n - 1], i * X, 1e-4 * i * X);
    for (int32_t k = 0; k < n; ++k)
    {
        const double want = std::pow(i * (k + 1) * L / alpha, 0.6);
        EXPECT_NEAR(h[k], want, 1e-4 * want) << k;
    }
    // The celerity at equilibrium (about 0.46 m/s) is above the CFL limit of the largest step
    // (0.3125 m/s), so passes were dropped and repeated along the way.
    EXPECT_GT(probe.rejected, 0);
    EXPECT_LT(probe.worst, 1e-5 * probe.rainIn);
}

// Many catchments into one drain and one channel cell, many channels into one channel cell: the
// gathered sums come out the same whatever the number of threads.
std::vector<float> RunBranchedNetwork(int threads)
{
    std::unique_ptr<platform::ScopedThreadLimit> cap;
    if (threads > 0)
        cap = std::make_unique<platform::ScopedThreadLimit>(threads);
    constexpr int32_t kTribs = 64;
    NetRec net;
    net.drains.resize(1);
    net.drains[0].channels.resize(kTribs + 1);
    ChannelRec main = StraightChannel(0, 8, 0, 0, 1.0f, 0.01f);
    net.channels.push_back(main);
    for (int32_t c = 1; c <= kTribs; ++c)
    {
        ChannelRec trib = StraightChannel(c, 5 + c % 3, c, 0, 0.5f + 0.01f * static_cast<float>(c), 0.01f);
        trib.downId = 0;
        trib.downSeq = c % 2 ? 7 : 3;
        net.channels.push_back(trib);
        net.drains[0].channels[c] = c;
    }
    for (int32_t k = 0; k < 300; ++k)
    {
        const int32_t down = k % 3 == 0 ? 0 : 1 + k % kTribs;
        const int32_t seq = k % 5 == 0 ? -1 : (k % 3 == 0 ? 7 : 2);
        net.catchments.push_back(
            CellCatchment(k, k, 1, seq < 0 ? 0 : down, seq, 0, 0.3f + 0.001f * static_cast<float>(k)));
    }
    net.slots = 300;

    SkCtrlHandle ctrl = SkCtrl_Create();
    Weather w;
    w.ctrl = ctrl;
    w.intensity = 3e-5;
    SkChannelNetSimHandle sim = Load(Encode(net).bytes);
    SkChannelNetSim_SetCallbackUserData(sim, &w);
    SkChannelNetSim_SetCallbackGetPrecip(sim, &Precip);
    SkChannelNetSim_SetCallbackIsUpdatedPrecip(sim, &IsUpdated);
    SkChannelNetSim_SetDtRange(sim, 4.0f, 0.01f);
    SkChannelNetSim_Reconfigurate(sim, nullptr, &ZeroId);
    SkChannelNetSim_Register(ctrl, sim);
    std::vector<float> result;
    for (int p = 1; p <= 200; ++p)
    {
        SkCtrl_AdvanceTime(ctrl, 10.0 * p);
        result.push_back(SkChannelNetDrain_GetOutletQa(SkChannelNetSim_FetchDrain(sim, 0)));
    }
    for (int32_t c = 0; c <= kTribs; ++c)
    {
        SkChannelNetChannelHandle ch = SkChannelNetSim_FetchChannel(sim, c);
        const float *h = SkChannelNetChannel_GetDep(ch);
        result.insert(result.end(), h, h + SkChannelNetChannel_GetChannelCellNum(ch));
    }
    SkCtrl_Destroy(ctrl);
    return result;
}

TEST(ChannelNetThreads, OneWorkerAndManyGiveTheSameBits)
{
    const std::vector<float> serial = RunBranchedNetwork(1);
    const std::vector<float> parallel = RunBranchedNetwork(0);
    ASSERT_EQ(serial.size(), parallel.size());
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
    EXPECT_GT(serial[199], 0.0f);
}

} // namespace
