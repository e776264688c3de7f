// A storage basin draining over its basin-river weir, free and submerged, against the closed-form
// solution of its volume balance under the weir law.
#include "analytic_solutions.h"
#include "river_model.h"
#include "suite_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace validation
{
namespace
{

// A basin of 30,000 m2 with its floor at 2 m, joined by a weir 10 m wide at 3 m to the foot of a
// 1-km river whose last cell an estuary condition holds at the tailwater level. The weir's point
// is the last cell itself, so the level it sees is the held one.
constexpr float kArea = 30000.0f;
constexpr float kFloor = 2.0f;
constexpr float kCrest = 3.0f;
constexpr float kWidth = 10.0f;
constexpr float kStartLevel = 4.0f;
// No global step is longer than the basin's own step (the river's largest step is the same).
constexpr float kStep = 1.0f;
// While the river settles the crest stands above every level, so that nothing flows.
constexpr float kClosedCrest = 100.0f;

struct DrainCase
{
    const char *name;
    float tailwater;
    double duration; // the level falls to about a quarter of its head (free) or gap (submerged)
};

class DrainingBasin
{
public:
    explicit DrainingBasin(float tailwater) : m_river(Channel(), 10.0f), m_tailwater(tailwater)
    {
        m_river.AddLevelOutlet(tailwater);
        m_basin = SkBldgZero_CreateSim(m_river.Ctrl());
        SkBldgZeroSim_SetDt(m_basin, kStep);
        m_gauge = SkBldgZeroSim_GetWaterLevelGauge(m_basin, SkBldgZeroSim_AddWaterLevelGauge(m_basin));
        SkBldgZeroWaterLevelGauge_SetGroundLevel(m_gauge, kFloor);
        SkBldgZeroWaterLevelGauge_SetBottomArea(m_gauge, kArea);
        SkBldgZeroSim_SetWaterVolume(m_basin, kArea * (kStartLevel - kFloor));
        SkBldgZeroSim_Configurate(m_basin);

        SkBRConnHandle conn = SkBRConn_Create(m_river.Ctrl());
        SkBRConn_SetSims(conn, m_basin, m_river.River());
        const double foot = Channel().length;
        m_weir = SkBRConn_CreateWeir(conn, foot, foot - 50.0, foot + 50.0, 1, 0, nullptr);
        SkBldgZeroWeir_SetWidth(m_weir, kWidth);
        SkBldgZeroWeir_SetGroundLevel(m_weir, kClosedCrest);
        m_river.Configurate();
        SkBRConn_Configurate(conn);
    }

    static RiverChannel Channel()
    {
        RiverChannel channel;
        channel.length = 1000.0;
        channel.bankHeight = 6.0;
        channel.dtMax = kStep;
        return channel;
    }

    // Lets the river settle, then lowers the crest and takes one global step; the basin's volume
    // balance starts at the end of that step (the rate of the step itself was set before the
    // crest came down). Returns that time.
    double Open()
    {
        EXPECT_GE(m_river.AdvanceTo(3000.0), 3000.0);
        SkBldgZeroWeir_SetGroundLevel(m_weir, kCrest);
        return SkCtrl_AdvanceTime(m_river.Ctrl(), SkCtrl_GetCurrentTime(m_river.Ctrl()) + 1e-3);
    }

    double AdvanceTo(double t) { return m_river.AdvanceTo(t); }
    double Level() const { return SkBldgZeroWaterLevelGauge_GetWaterLevel(m_gauge); }
    double FootLevel() const { return m_river.Level().back(); }
    float Tailwater() const { return m_tailwater; }

private:
    RiverModel m_river;
    float m_tailwater;
    SkBldgZeroSimHandle m_basin = nullptr;
    SkBldgZeroWaterLevelGaugeHandle m_gauge = nullptr;
    SkBldgZeroWeirHandle m_weir = nullptr;
};

// The connectors set every rate from the levels at the end of a global step and the basin applies
// it over the next one: the basin level is the forward Euler solution of A dy/dt = f(y), with
// steps of at most kStep. Along the exact solution f' <= 0 and y'' = f'(y) f(y) >= 0 in both
// regimes, and 1 + dt f' stays in [0, 1] (dt |f'| stays below 0.003 here), so each step's local
// error, at most dt times the growth of y' over the step and of one sign, is never amplified: the
// basin stays below the exact level by at most kStep (|y'(t0)| - |y'(t)|). Float rounding adds
// the reading of the level (the volume over the area, then the floor added: two ulps of the
// level), its effect on the rate (|f'| dt summed over the run is 1.5 ln 4 for the free case and
// 0.5 ln 4 for the submerged one: three times that reading), and the rate's own arithmetic, 8
// float eps of the fall.
TEST(BasinDrain, LevelFollowsTheVolumeBalanceOverTheWeir)
{
    const DrainCase cases[] = {
        {"free overflow, tailwater 2 m below the crest", 1.0f, 3600.0},
        {"submerged overflow, tailwater 0.8 m above the crest", 3.8f, 400.0},
    };
    for (const DrainCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        DrainingBasin model(c.tailwater);
        const double start = model.Open();
        ASSERT_GT(start, 0.0);
        ASSERT_EQ(model.Level(), kStartLevel);

        WeirDrainingBasin exact;
        exact.area = kArea;
        exact.width = kWidth;
        exact.crest = kCrest;
        exact.tailwater = c.tailwater;
        const bool submerged = c.tailwater > kCrest;
        ASSERT_EQ(exact.law.Submerged(kStartLevel - kCrest, c.tailwater - kCrest), submerged);

        double worst = 0.0;
        double worstTolerance = 0.0;
        constexpr int kSamples = 10;
        for (int k = 1; k <= kSamples; ++k)
        {
            const double t = model.AdvanceTo(start + c.duration * k / kSamples);
            ASSERT_GT(t, 0.0);
            // The closed form holds only while the tailwater is the held level.
            ASSERT_NEAR(model.FootLevel(), c.tailwater, FloatUlp(c.tailwater));
            const double expected = exact.Level(kStartLevel, t - start);
            const double euler =
                kStep * (std::fabs(exact.LevelRate(kStartLevel)) - std::fabs(exact.LevelRate(expected)));
            const double rounding = 8.0 * FloatUlp(expected) + 8.0 * kFloatEps * (kStartLevel - expected);
            const double error = model.Level() - expected;
            EXPECT_LE(error, rounding) << "t " << t;
            EXPECT_GE(error, -(euler + rounding)) << "t " << t;
            if (std::fabs(error) > worst)
            {
                worst = std::fabs(error);
                worstTolerance = euler + rounding;
            }
        }
        ReportChecked(std::string("basin drain, ") + c.name, "largest |level - closed form| (m)", worst,
                      worstTolerance);
    }
}

} // namespace
} // namespace validation
