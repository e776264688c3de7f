// Weir, sluice, intake and drainage pump station: made as their owners make them and set up
// through their exports; the side records stand for the two water bodies.
#include "SkEngine.h"

#include "basin/drainage_pump.h"
#include "basin/gate_weir_formulas.h"
#include "basin/hydraulic_structure.h"
#include "engine_stream.h"
#include "handles.h"
#include "ts_record.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace BldgZero;

// The largest finite float. As a stopping, breaking or closing level it is never reached by the
// water levels used here, and its negative does the same for the opening level.
constexpr float kBig = 3.4028235e38f;
// The flags for water level, bed level and wet state, in that order. A weir whose downstream
// record lacks one of them does not calculate.
constexpr uint16_t kLevelBedWet = 0x001 | 0x004 | 0x100;

// Fields without a parameter start at zero, among them riverDischarge and availableVolume, which
// the intake tests fill in later.
StructureSideRecord Side(float level, float bed, uint8_t wet, uint16_t bits = kLevelBedWet)
{
    StructureSideRecord s{};
    s.waterLevel = level;
    s.bedLevel = bed;
    s.wet = wet;
    s.available = bits;
    return s;
}

// Marks both result records so that "left unchanged" can be seen.
void Poison(CBaseHydraulicStructure &s)
{
    // 77 is far from every discharge these tests compute, so finding it after Calculate means that
    // the record was not written.
    s.GetUpstreamResult()->discharge = 77.0f;
    s.GetDownstreamResult()->discharge = 77.0f;
}

// ---- Weir and sluice ---------------------------------------------------------------------------

TEST(Weir, CrestBelowBothBedsUsesTheHigherBed)
{
    // The sill used is the highest of crest and beds: max(-1.0, 0.2, 0.5) = 0.5. That leaves an
    // upper head of 1.0 and a lower one of 0.1, hence the free regime.
    CWeir weir;
    auto h = ToHandle<SkBldgZeroWeirHandle>(&weir);
    SkBldgZeroWeir_SetWidth(h, 3.0f);
    SkBldgZeroWeir_SetGroundLevel(h, -1.0f);
    SkBldgZeroWeir_SetCoef(h, 1.6f, 4.1f, 0.9f);
    StructureSideRecord up = Side(1.5f, 0.2f, 1);
    StructureSideRecord down = Side(0.6f, 0.5f, 1);
    // The weir keeps the address of the record and reads it in Calculate, so the record has to
    // outlive that call.
    weir.SetUpstreamSide(&up);
    weir.SetDownstreamSide(&down);
    weir.Calculate();
    float v, d;
    int regime;
    const float q = CalcWeirDischarge(0.5f, 1.5f, 0.6f, 1, 1, 1.6f, 4.1f, &v, &d, &regime);
    ASSERT_EQ(regime, 1);
    for (const StructureSideRecord *r : {weir.GetUpstreamResult(), weir.GetDownstreamResult()})
    {
        // Multiplier and width scale the discharge alone, here 1.6 x 0.9 x 3 = 4.32. Velocity and
        // depth are passed on as the formula gives them.
        EXPECT_EQ(r->discharge, q * 0.9f * 3.0f);
        EXPECT_EQ(r->velocity, v);
        EXPECT_EQ(r->depth, d);
    }
}

TEST(Weir, NeedsLevelBedAndWetFlagOnBothSides)
{
    for (uint16_t missing : {0x001, 0x004, 0x100})
    {
        CWeir weir;
        weir.SetWidth(1.0f);
        StructureSideRecord up = Side(1.0f, 0.0f, 1);
        // Only the downstream record loses a flag, for example 0x105 without 0x004 is 0x101. The
        // upstream record stays complete, so the missing flag alone explains the skipped
        // calculation.
        StructureSideRecord down = Side(0.2f, 0.0f, 1, static_cast<uint16_t>(kLevelBedWet & ~missing));
        weir.SetUpstreamSide(&up);
        weir.SetDownstreamSide(&down);
        Poison(weir);
        weir.Calculate();
        EXPECT_EQ(weir.GetUpstreamResult()->discharge, 77.0f) << missing;
        // The flags are restored in the records the weir already points to. That it now calculates
        // shows the earlier skip left nothing behind.
        up.available = down.available = kLevelBedWet;
        weir.Calculate();
        EXPECT_NE(weir.GetUpstreamResult()->discharge, 77.0f);
    }
}

TEST(Sluice, HeightRules)
{
    struct Row
    {
        const char *name;
        // Applied in order to one sluice. The row 0 then 1 shows that a later positive height does
        // not undo a height of 0.
        std::vector<float> heights;
        bool calculates;
    };
    const Row rows[] = {
        {"never given a height", {}, false},
        {"height 0 shuts it for good", {0.0f, 1.0f}, false},
        {"negative height shuts it", {-2.0f}, false},
        {"positive height", {0.5f}, true},
    };
    for (const Row &r : rows)
    {
        CSluice sluice;
        auto h = ToHandle<SkBldgZeroSluiceHandle>(&sluice);
        SkBldgZeroSluice_SetWidth(h, 2.0f);
        SkBldgZeroSluice_SetGroundLevel(h, 0.0f);
        for (float height : r.heights)
        {
            SkBldgZeroSluice_SetHeight(h, height);
        }
        StructureSideRecord up = Side(2.0f, 0.0f, 1);
        // The lower side is dry but has its flags set, so the sluice has all it needs and only the
        // height decides whether it calculates.
        StructureSideRecord down = Side(0.0f, 0.0f, 0);
        sluice.SetUpstreamSide(&up);
        sluice.SetDownstreamSide(&down);
        Poison(sluice);
        sluice.Calculate();
        EXPECT_EQ(sluice.GetUpstreamResult()->discharge != 77.0f, r.calculates) << r.name;
    }
}

TEST(Sluice, GateOverTheSillWithTheMultiplierOnly)
{
    CSluice sluice;
    auto h = ToHandle<SkBldgZeroSluiceHandle>(&sluice);
    // Height comes before ground level on purpose: the gate level is the sum of both and must be
    // right in either order of calls.
    SkBldgZeroSluice_SetHeight(h, 0.5f);
    SkBldgZeroSluice_SetGroundLevel(h, 1.0f); // gate level follows: 1.5
    EXPECT_EQ(sluice.GetGateLevel(), 1.5f);
    SkBldgZeroSluice_SetWidth(h, 2.0f);
    // The first four coefficients are stored and can be read back but do not enter the discharge.
    // If one did, 9.0 would throw the result far off.
    SkBldgZeroSluice_SetCoef(h, 9.0f, 9.0f, 9.0f, 9.0f, 0.8f);
    EXPECT_EQ(sluice.GetFreeCoef(), 9.0f);
    EXPECT_EQ(sluice.GetOrificeCoef(1), 9.0f);
    StructureSideRecord up = Side(3.0f, 0.5f, 1);
    StructureSideRecord down = Side(0.8f, 0.5f, 1);
    sluice.SetUpstreamSide(&up);
    sluice.SetDownstreamSide(&down);
    sluice.Calculate();
    float v, d;
    int regime;
    // The lower level of 0.8 lies below the sill of 1.0, the upper head is 2.0 and the opening
    // 0.5. The free orifice gives about 1.597 per unit of width, and with 0.8 and the width of 2
    // about 2.55.
    const float q = CalcSluiceDischarge(1.0f, 1.5f, 3.0f, 0.8f, 1, 1, &v, &d, &regime);
    ASSERT_EQ(regime, 3);
    EXPECT_EQ(sluice.GetDownstreamResult()->discharge, q * 0.8f * 2.0f);
    EXPECT_EQ(sluice.GetDownstreamResult()->velocity, v);
    EXPECT_EQ(sluice.GetUpstreamResult()->depth, d);
}

// ---- Intake ------------------------------------------------------------------------------------

struct IntakeSetup
{
    // The intake holds pointers to the two side records next to it, so a copy of this struct would
    // still read the records of the original.
    CIntake intake;
    SkBldgZeroIntakeHandle h = ToHandle<SkBldgZeroIntakeHandle>(&intake);
    // The level, bed and wet flags plus 0x040 for the river discharge and 0x080 for the volume.
    // The modes that read one of these two need its flag.
    StructureSideRecord up = Side(1.0f, 0.0f, 1, 0x1C5);
    StructureSideRecord down = Side(0.0f, 0.0f, 0, 0x185);
    IntakeSetup()
    {
        intake.SetUpstreamSide(&up);
        intake.SetDownstreamSide(&down);
    }
    // Configuration and side values must be in place before this, since the discharge returned is
    // the one this Calculate leaves in the upstream record.
    float Run()
    {
        intake.Calculate();
        return intake.GetUpstreamResult()->discharge;
    }
};

TEST(Intake, FixedQuantityClippedAndExceptionalOperation)
{
    IntakeSetup s;
    SkBldgZeroIntake_SetFixedQuantity(s.h, 5.0f);
    SkBldgZeroIntake_SetUpperLimitDischarge(s.h, 3.0f);
    EXPECT_EQ(s.intake.GetMode(), 2);
    EXPECT_EQ(s.Run(), 3.0f);
    // Being equal to the upstream level is enough to start exceptional operation. The intake then
    // follows the river: 2 is taken as it is, 10 is cut to the upper limit of 3, and 1 is raised
    // to the lower limit of 2.5.
    SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation(s.h, 1.0f); // the upstream level
    s.up.riverDischarge = 2.0f;
    EXPECT_EQ(s.Run(), 2.0f);
    s.up.riverDischarge = 10.0f;
    EXPECT_EQ(s.Run(), 3.0f);
    SkBldgZeroIntake_SetLowerLimitDischarge(s.h, 2.5f);
    s.up.riverDischarge = 1.0f;
    EXPECT_EQ(s.Run(), 2.5f);
    EXPECT_EQ(s.intake.GetDownstreamResult()->discharge, 2.5f);
}

TEST(Intake, TablesByMode)
{
    // Given in falling order although the lookup needs rising x, so the setter has to sort the
    // pairs. Sorted, the table is a line from (0, 0) to (10, 5) with slope 0.5.
    const float x[] = {10.0f, 0.0f};
    const float y[] = {5.0f, 0.0f};
    using Setter = void (*)(SkBldgZeroIntakeHandle, const float *, const float *, int);
    const struct
    {
        const char *name;
        Setter set;
        int mode;
        float riverQ, volume, level;
        double time;
        // At x = 20 the discharge table runs on to 10 while the volume table stays at its last
        // value, 5. The rate table gives 2 at a river discharge of 4, and the rate times that
        // discharge is 8.
        float expected;
    } rows[] = {
        // Discharge and level tables extrapolate; volume, time and rate tables hold their ends.
        {"upper discharge", SkBldgZeroIntake_SetFunctionOfUpperDischarge, 3, 20.0f, 0.0f, 1.0f, 0.0, 10.0f},
        {"upper volume", SkBldgZeroIntake_SetFunctionOfUpperWaterVolume, 4, 0.0f, 20.0f, 1.0f, 0.0, 5.0f},
        {"upper level", SkBldgZeroIntake_SetFunctionOfUpperWaterLevel, 5, 0.0f, 0.0f, 14.0f, 0.0, 7.0f},
        {"time", SkBldgZeroIntake_SetFunctionOfTime, 6, 0.0f, 0.0f, 1.0f, 4.0, 2.0f},
        {"rate of upper discharge", SkBldgZeroIntake_SetRateFunctionOfUpperDischarge, 7, 4.0f, 0.0f, 1.0f,
         0.0, 8.0f},
    };
    for (const auto &r : rows)
    {
        // A new intake for each row, so that neither mode nor table is left over from the row
        // before.
        IntakeSetup s;
        r.set(s.h, x, y, 2);
        EXPECT_EQ(s.intake.GetMode(), r.mode) << r.name;
        s.up.riverDischarge = r.riverQ;
        s.up.availableVolume = r.volume;
        s.up.waterLevel = r.level;
        s.intake.SetTime(r.time);
        EXPECT_FLOAT_EQ(s.Run(), r.expected) << r.name;
    }
    IntakeSetup s;
    SkBldgZeroIntake_SetFixedRate(s.h, 0.25f);
    // A fixed rate is a share of the river discharge: 0.25 x 8 = 2.
    s.up.riverDischarge = 8.0f;
    EXPECT_EQ(s.intake.GetMode(), 1);
    EXPECT_EQ(s.Run(), 2.0f);
}

TEST(Intake, MissingUpstreamValueKeepsTheResults)
{
    const float x[] = {0.0f, 10.0f};
    const float y[] = {0.0f, 5.0f};
    const struct
    {
        int mode;
        // The flag of the one value the mode reads: volume for 4, river discharge for 3 and 1,
        // water level for 5.
        uint16_t missing;
    } rows[] = {{4, 0x080}, {3, 0x040}, {1, 0x040}, {5, 0x001}};
    for (const auto &r : rows)
    {
        IntakeSetup s;
        switch (r.mode)
        {
        case 1:
            SkBldgZeroIntake_SetFixedRate(s.h, 0.5f);
            break;
        case 3:
            SkBldgZeroIntake_SetFunctionOfUpperDischarge(s.h, x, y, 2);
            break;
        case 4:
            SkBldgZeroIntake_SetFunctionOfUpperWaterVolume(s.h, x, y, 2);
            break;
        default:
            SkBldgZeroIntake_SetFunctionOfUpperWaterLevel(s.h, x, y, 2);
            break;
        }
        // All the other flags are set, so nothing but the removed one can stop the calculation.
        // For mode 4 this gives 0x1FF without 0x080, which is 0x17F.
        s.up.available = static_cast<uint16_t>(0x1FF & ~r.missing);
        Poison(s.intake);
        EXPECT_EQ(s.Run(), 77.0f) << "mode " << r.mode;
    }
}

TEST(Intake, NullOrEmptyTableKeepsTheOldOne)
{
    IntakeSetup s;
    const float x[] = {0.0f, 10.0f};
    const float y[] = {0.0f, 5.0f};
    SkBldgZeroIntake_SetFunctionOfUpperDischarge(s.h, x, y, 2);
    // Comparing the address later shows whether a refused call put another table in its place.
    const CTsRecord *table = s.intake.GetTable();
    // Each of the three calls has one bad argument: no x values, no y values, or a count of 0. A
    // refused call must leave the mode alone too, or the old table would be read with the wrong
    // input.
    SkBldgZeroIntake_SetFunctionOfTime(s.h, nullptr, y, 2);
    SkBldgZeroIntake_SetFunctionOfUpperWaterVolume(s.h, x, nullptr, 2);
    SkBldgZeroIntake_SetFunctionOfUpperWaterLevel(s.h, x, y, 0);
    EXPECT_EQ(s.intake.GetTable(), table);
    EXPECT_EQ(s.intake.GetMode(), 3);
    s.up.riverDischarge = 4.0f;
    EXPECT_EQ(s.Run(), 2.0f);
}

// ---- Drainage pump station ---------------------------------------------------------------------

// A station with a sluice (sill 0, height 1, width 2) and a weir (width 2); every level it does
// not use set out of reach, as the calculation program does.
struct Station
{
    CDrainagePump pump;
    SkBldgZeroDrainagePumpHandle h = ToHandle<SkBldgZeroDrainagePumpHandle>(&pump);
    // The upstream side is the river and the downstream side the drained area. Both beds lie at
    // -10, far below the sill, so they do not raise it unless a test moves them.
    StructureSideRecord up = Side(0.0f, -10.0f, 1, 0x1FF);
    StructureSideRecord down = Side(0.0f, -10.0f, 1, 0x187);
    Station()
    {
        pump.SetUpstreamSide(&up);
        pump.SetDownstreamSide(&down);
        // A level left at 0 would act at once: with a breaking level of 0, a drained side at 0
        // already breaks the pump.
        SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(h, kBig);
        SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(h, kBig);
        SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(h, kBig);
        SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(h, kBig);
        SkBldgZeroDrainagePump_SetSluiceGroundLevel(h, 0.0f);
        SkBldgZeroDrainagePump_SetSluiceHeight(h, 1.0f);
        SkBldgZeroDrainagePump_SetSluiceWidth(h, 2.0f);
        SkBldgZeroDrainagePump_SetWeirWidth(h, 2.0f);
        // Called after the setters, since it prepares what they stored. A test that gives a series
        // later has to call it again.
        pump.Configurate();
    }
    // The status returned belongs to this calculation, but the station carries its state and its
    // breaks over to the next call.
    uint8_t Run(float lu, uint8_t wu, float ld, uint8_t wd)
    {
        up.waterLevel = lu;
        up.wet = wu;
        down.waterLevel = ld;
        down.wet = wd;
        pump.Calculate();
        return SkBldgZeroDrainagePump_GetStatus(h);
    }
};

// The defaults leave every threshold out of reach, so a row names only what differs. Designated
// initializers must follow the order of the fields, so moving a field means reordering the rows.
struct StationCase
{
    const char *name;
    uint8_t mode;
    uint8_t rule;
    float pumpStop = kBig;
    float pumpBreak = kBig;
    float sluiceStop = kBig;
    float closing = kBig;
    // The rules open the sluice when the river is at or below this level, so the lowest float
    // switches it off. The closing level works the other way: the pump takes over above it.
    float opening = -kBig;
    float sluiceBreak = kBig;
    float weirCrest = 0.0f;
    // Nonzero refuses flow from the river into the drained area. With the river at 2 and the area
    // at 1 the status is 2, and with 0 here it is 4.
    int oneway = 1;
    // The outflow a one-way sluice is held to at least. With the drained side dry, 0.5 still gives
    // a discharge and status 4, while 0 leaves none and gives status 9.
    float lowerBound = 0.0f;
    float lu = 0.0f;
    uint8_t wu = 1;
    float ld = 0.0f;
    uint8_t wd = 1;
    // Pump: 0 broken, 1 stopped, 3 running. Sluice: 2 shut, 4 flowing, 5 broken, 9 open without
    // flow. Weir: 6 overflowing, 10 no flow.
    uint8_t status = 0;
    // The part in operation: 0 pump, 1 sluice, 3 weir. In mode 2 the rule chooses between the
    // first two, and an unknown rule leaves the sluice that SetMode started with.
    uint8_t state = 0;
};

// Several rows sit exactly on a threshold, such as the river at 5 with a stopping level of 5, and
// so fix that reaching a level counts as passing it. Rules 1 and 2 differ at a closing level of
// 0.5 with the river at 1 below the area at 2: rule 1 opens the sluice, rule 2 pumps.
const StationCase kStationCases[] = {
    {.name = "pump", .mode = 0, .rule = 0, .pumpStop = 5.0f, .lu = 1.0f, .ld = 2.0f, .status = 3, .state = 0},
    {.name = "pump stopped", .mode = 0, .rule = 0, .pumpStop = 5.0f, .lu = 5.0f, .ld = 2.0f, .status = 1},
    {.name = "pump breaks at the default level 0",
     .mode = 0,
     .rule = 0,
     .pumpBreak = 0.0f,
     .lu = 1.0f,
     .ld = 0.0f,
     .status = 0},
    {.name = "dry drained side does not break the pump",
     .mode = 0,
     .rule = 0,
     .pumpBreak = 0.0f,
     .lu = 1.0f,
     .ld = 0.0f,
     .wd = 0,
     .status = 3},
    {.name = "sluice open", .mode = 1, .rule = 0, .lu = 1.0f, .ld = 2.0f, .status = 4, .state = 1},
    {.name = "one-way sluice against a higher river",
     .mode = 1,
     .rule = 0,
     .lu = 2.0f,
     .ld = 1.0f,
     .status = 2,
     .state = 1},
    {.name = "two-way sluice",
     .mode = 1,
     .rule = 0,
     .oneway = 0,
     .lu = 2.0f,
     .ld = 1.0f,
     .status = 4,
     .state = 1},
    {.name = "sluice stopping level",
     .mode = 1,
     .rule = 0,
     .sluiceStop = 1.0f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 2,
     .state = 1},
    {.name = "open sluice without a head",
     .mode = 1,
     .rule = 0,
     .oneway = 0,
     .lu = 1.0f,
     .ld = 1.0f,
     .status = 9,
     .state = 1},
    {.name = "one-way sluice, drained side dry",
     .mode = 1,
     .rule = 0,
     .lu = 1.0f,
     .ld = 2.0f,
     .wd = 0,
     .status = 9,
     .state = 1},
    {.name = "dry drained side with a lower bound",
     .mode = 1,
     .rule = 0,
     .lowerBound = 0.5f,
     .lu = 1.0f,
     .ld = 2.0f,
     .wd = 0,
     .status = 4,
     .state = 1},
    {.name = "sluice breaks at the default level 0",
     .mode = 1,
     .rule = 0,
     .sluiceBreak = 0.0f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 5,
     .state = 1},
    {.name = "weir overflowing",
     .mode = 3,
     .rule = 0,
     .weirCrest = 0.5f,
     .lu = 1.0f,
     .ld = 0.2f,
     .status = 6,
     .state = 3},
    {.name = "weir crest above both levels",
     .mode = 3,
     .rule = 0,
     .weirCrest = 3.0f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 10,
     .state = 3},
    {.name = "weir overflowing from the drained side",
     .mode = 3,
     .rule = 0,
     .weirCrest = 1.5f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 6,
     .state = 3},
    {.name = "weir over its crest without a head",
     .mode = 3,
     .rule = 0,
     .weirCrest = 1.0f,
     .lu = 2.0f,
     .ld = 2.0f,
     .status = 10,
     .state = 3},
    {.name = "rule 0, river not higher: sluice",
     .mode = 2,
     .rule = 0,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 4,
     .state = 1},
    {.name = "rule 0, river higher: pump",
     .mode = 2,
     .rule = 0,
     .lu = 3.0f,
     .ld = 2.0f,
     .status = 3,
     .state = 0},
    {.name = "rule 1, river lower: sluice",
     .mode = 2,
     .rule = 1,
     .closing = 0.5f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 4,
     .state = 1},
    {.name = "rule 1, above the closing level: pump",
     .mode = 2,
     .rule = 1,
     .closing = 2.5f,
     .lu = 3.0f,
     .ld = 2.0f,
     .status = 3,
     .state = 0},
    {.name = "rule 1, at the opening level: sluice",
     .mode = 2,
     .rule = 1,
     .closing = 5.0f,
     .opening = 3.0f,
     .lu = 3.0f,
     .ld = 2.0f,
     .status = 2,
     .state = 1},
    {.name = "rule 2, above the closing level even with the river lower",
     .mode = 2,
     .rule = 2,
     .closing = 0.5f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 3,
     .state = 0},
    {.name = "rule 2, at the opening level: sluice",
     .mode = 2,
     .rule = 2,
     .closing = 5.0f,
     .opening = 1.5f,
     .lu = 1.0f,
     .ld = 2.0f,
     .status = 4,
     .state = 1},
    {.name = "unknown rule keeps the state",
     .mode = 2,
     .rule = 3,
     .lu = 3.0f,
     .ld = 2.0f,
     .status = 2,
     .state = 1},
};

class StationDecision : public ::testing::TestWithParam<StationCase>
{
};

TEST_P(StationDecision, StatusAndState)
{
    const StationCase &c = GetParam();
    Station s;
    // Sets the starting state and status as well, which the unknown rule row depends on.
    SkBldgZeroDrainagePump_SetMode(s.h, c.mode);
    SkBldgZeroDrainagePump_SetOperationRule(s.h, c.rule);
    // The constructor of Station has already put these four levels out of reach, so only a row's
    // own value is set.
    if (c.pumpStop != kBig)
        SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(s.h, c.pumpStop);
    if (c.pumpBreak != kBig)
        SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(s.h, c.pumpBreak);
    if (c.sluiceStop != kBig)
        SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(s.h, c.sluiceStop);
    if (c.sluiceBreak != kBig)
        SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(s.h, c.sluiceBreak);
    // Station leaves the following settings alone, so they are set for every row, defaults
    // included.
    SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel(s.h, c.closing);
    SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel(s.h, c.opening);
    SkBldgZeroDrainagePump_SetWeirGroundLevel(s.h, c.weirCrest);
    SkBldgZeroDrainagePump_SetSluiceEnableOneway(s.h, c.oneway);
    SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound(s.h, c.lowerBound);
    EXPECT_EQ(s.Run(c.lu, c.wu, c.ld, c.wd), c.status);
    // Read after Run, because in mode 2 the calculation may change the state.
    EXPECT_EQ(s.pump.GetOperationState(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, StationDecision, ::testing::ValuesIn(kStationCases),
                         [](const ::testing::TestParamInfo<StationCase> &info)
                         { return CaseName(info.param.name); });

TEST(DrainagePump, SetModeSetsStateAndStatus)
{
    const struct
    {
        uint8_t mode;
        uint8_t state;
        uint8_t status;
    } rows[] = {{0, 0, 3}, {1, 1, 4}, {2, 1, 4}, {3, 3, 6}, {7, 3, 6}}; // 7: only the mode changes
    // One station serves all rows in order. Mode 7 must therefore show the state 3 and status 6
    // left by the mode 3 row before it.
    Station s;
    for (const auto &r : rows)
    {
        SkBldgZeroDrainagePump_SetMode(s.h, r.mode);
        EXPECT_EQ(s.pump.GetMode(), r.mode);
        EXPECT_EQ(s.pump.GetOperationState(), r.state) << int(r.mode);
        EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(s.h), r.status) << int(r.mode);
    }
}

TEST(DrainagePump, LatchedBreaksAndTransitions)
{
    {
        SCOPED_TRACE("pump stops and restarts");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 0);
        SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(s.h, 5.0f);
        // A stop depends on the present river level alone: 5 stops the pump and 4 lets it run
        // again. The breaks below stay once they have happened.
        EXPECT_EQ(s.Run(5.0f, 1, 2.0f, 1), 1);
        EXPECT_EQ(s.Run(4.0f, 1, 2.0f, 1), 3);
    }
    {
        SCOPED_TRACE("pump break latches");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 0);
        SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(s.h, 2.0f);
        // The drained side at 2.5 is above the breaking level of 2. The next run, at 1, is below
        // it and still finds the pump broken.
        EXPECT_EQ(s.Run(1.0f, 1, 2.5f, 1), 0);
        EXPECT_EQ(s.Run(1.0f, 1, 1.0f, 1), 0);
        SkBldgZeroDrainagePump_SetMode(s.h, 0); // status 3 again, the break stays
        EXPECT_EQ(s.Run(1.0f, 1, 1.0f, 1), 0);
        EXPECT_TRUE(s.pump.IsPumpBroken());
    }
    {
        SCOPED_TRACE("a status of 0 latches the pump");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 0);
        s.pump.SetStatus(0);
        EXPECT_EQ(s.Run(1.0f, 1, 1.0f, 1), 0);
        EXPECT_TRUE(s.pump.IsPumpBroken());
    }
    {
        SCOPED_TRACE("the owner's status 8 does not latch");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 0);
        // The status set from outside is reported until the next calculation, which works out its
        // own: 3, as no level is reached.
        s.pump.SetStatus(8);
        EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(s.h), 8);
        EXPECT_EQ(s.Run(1.0f, 1, 1.0f, 1), 3);
    }
    {
        SCOPED_TRACE("sluice break latches");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 1);
        SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(s.h, 2.0f);
        // The sluice breaks on the level of the drained side as the pump does, and falling back to
        // 1.5 does not mend it.
        EXPECT_EQ(s.Run(1.0f, 1, 2.5f, 1), 5);
        EXPECT_EQ(s.Run(1.0f, 1, 1.5f, 1), 5);
        EXPECT_TRUE(s.pump.IsSluiceBroken());
    }
    {
        SCOPED_TRACE("rule 1 between its levels keeps pumping");
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 2);
        SkBldgZeroDrainagePump_SetOperationRule(s.h, 1);
        SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel(s.h, 2.5f);
        SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel(s.h, 1.0f);
        EXPECT_EQ(s.Run(3.0f, 1, 2.0f, 1), 3);
        // A river at 2.2 lies between opening level 1.0 and closing level 2.5 and above the
        // drained side, so no condition switches and the state of the run before is kept.
        EXPECT_EQ(s.Run(2.2f, 1, 2.0f, 1), 3);
        EXPECT_EQ(s.pump.GetOperationState(), 0);
        EXPECT_EQ(s.Run(1.0f, 1, 0.5f, 1), 2); // at the opening level: the sluice, shut one-way
    }
}

TEST(DrainagePump, OneWaySluiceBound)
{
    // The formula's discharge times the width, bounded by min(-lower bound, Q): never positive.
    const struct
    {
        float lu;
        float ld;
        // In the first row the formula gives only about -0.1, so the bound moves it to -0.5. In
        // the second the flow is already stronger than the bound and stays, and a bound of 0
        // changes nothing for outflow.
        float lowerBound;
    } rows[] = {{0.1f, 0.12f, 0.5f}, {0.0f, 2.0f, 0.5f}, {0.0f, 2.0f, 0.0f}};
    for (const auto &r : rows)
    {
        Station s;
        SkBldgZeroDrainagePump_SetMode(s.h, 1);
        SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound(s.h, r.lowerBound);
        s.up.wet = s.down.wet = 1;
        EXPECT_EQ(s.Run(r.lu, 1, r.ld, 1), 4);
        float v, d;
        int regime;
        const float q = CalcSluiceDischarge(0.0f, 1.0f, r.lu, r.ld, 1, 1, &v, &d, &regime) * 2.0f;
        // Guards the rows themselves: the area is higher than the river in each, so the formula
        // has to give outflow, which is negative.
        ASSERT_LT(q, 0.0f);
        EXPECT_EQ(s.pump.GetUpstreamResult()->discharge, std::min(-r.lowerBound, q));
        // The bound acts on the discharge only, and the velocity remains that of the formula even
        // where the two no longer match.
        EXPECT_EQ(s.pump.GetDownstreamResult()->velocity, v);
    }
}

TEST(DrainagePump, GateStandsOnTheOwnSill)
{
    Station s;
    SkBldgZeroDrainagePump_SetMode(s.h, 1);
    // The river is higher than the area in this test, so a one-way sluice would stay shut with
    // status 2.
    SkBldgZeroDrainagePump_SetSluiceEnableOneway(s.h, 0);
    SkBldgZeroDrainagePump_SetWeirGlevMode(s.h, 0);
    s.down.bedLevel = 0.5f; // raises the sill used, not the gate
    EXPECT_EQ(s.Run(3.0f, 1, 0.6f, 1), 4);
    float v, d;
    int regime;
    // The raised bed lifts the sill to 0.5 while the gate stays at 0 + 1 = 1.0, which halves the
    // opening. With a head of 2.5 this gives about 1.785 per unit of width, so 3.57 in all.
    const float q = CalcSluiceDischarge(0.5f, 1.0f, 3.0f, 0.6f, 1, 1, &v, &d, &regime);
    EXPECT_EQ(s.pump.GetUpstreamResult()->discharge, q * 2.0f);

    SkBldgZeroDrainagePump_SetWeirGlevMode(s.h, 1);
    EXPECT_EQ(s.Run(3.0f, 1, 0.6f, 1), 4);
    // Mode 1 ignores the beds: the sill is back at 0 and the opening is the full height of 1.
    const float own = CalcSluiceDischarge(0.0f, 1.0f, 3.0f, 0.6f, 1, 1, &v, &d, &regime);
    EXPECT_EQ(s.pump.GetUpstreamResult()->discharge, own * 2.0f);
}

TEST(DrainagePump, SeriesSortedAtConfigurateAndEvaluatedBySetTime)
{
    Station s;
    // Time and value alternate, and the count passed is that of the pairs, not of the floats. The
    // later time comes first, so reading the series correctly depends on the sorting in
    // Configurate.
    const float pump[] = {100.0f, 4.0f, 0.0f, 2.0f};
    const float rate[] = {10.0f, 1.0f, 0.0f, 0.0f};
    SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(s.h, pump, 2);
    SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries(s.h, rate, 2);
    SkBldgZeroDrainagePump_SetSluiceHeight(s.h, 2.0f);
    EXPECT_EQ(s.pump.GetSluiceOpening(), 2.0f);
    s.pump.Configurate();
    // The entry for time 0 is 2, and halfway to the 4 at time 100 the series gives 3.
    EXPECT_EQ(s.pump.GetPumpDischargeSeries()->Value(), 2.0f);
    s.pump.SetTime(50.0);
    EXPECT_EQ(s.pump.GetPumpDischargeSeries()->Value(), 3.0f);
    s.pump.SetTime(5.0);
    // The open rate scales the height: at time 5 the rate is 0.5, and 0.5 x 2.0 = 1.0.
    EXPECT_EQ(s.pump.GetSluiceOpening(), 1.0f);
}

// ---- Saving and loading results ----------------------------------------------------------------

std::unique_ptr<CBaseHydraulicStructure> Make(char type)
{
    switch (type)
    {
    case kStructureWeir:
        return std::make_unique<CWeir>();
    case kStructureSluice:
        return std::make_unique<CSluice>();
    case kStructureIntake:
        return std::make_unique<CIntake>();
    default:
        return std::make_unique<CDrainagePump>();
    }
}

// Stands in for a file. Writes append to bytes and note their size in counts, while reads move
// readAt forward, so one buffer can be written and then read from its start.
struct Buffer
{
    std::vector<unsigned char> bytes;
    size_t readAt = 0;
    std::vector<int64_t> counts;
};

int64_t WriteBytes(void *user, void *buffer, int64_t count)
{
    auto *b = static_cast<Buffer *>(user);
    auto *p = static_cast<unsigned char *>(buffer);
    b->bytes.insert(b->bytes.end(), p, p + count);
    b->counts.push_back(count);
    return count;
}

int64_t ReadBytes(void *user, void *buffer, int64_t count)
{
    auto *b = static_cast<Buffer *>(user);
    // Near the end only the remaining bytes are copied, and the count returned says how many. At
    // the end it is 0.
    const auto n = std::min<size_t>(static_cast<size_t>(count), b->bytes.size() - b->readAt);
    std::memcpy(buffer, b->bytes.data() + b->readAt, n);
    b->readAt += n;
    return static_cast<int64_t>(n);
}

int64_t NoTag(void *, void *, int64_t)
{
    // Neither pointer is touched, so the buffer holds only what went through WriteBytes.
    return -1;
}

TEST(StructureResults, InitialBitsAndSaveLoadRoundTrip)
{
    const struct
    {
        char type;
        // The flags a new object starts with, before any calculation. In the last row the two
        // sides differ, so a mix-up of the records would show.
        uint16_t upBits;
        uint16_t downBits;
    } rows[] = {{0x1a, 0x18, 0x18}, {0x1b, 0x18, 0x18}, {0x19, 0x10, 0x10}, {0x21, 0x187, 0x11}};
    for (const auto &r : rows)
    {
        std::unique_ptr<CBaseHydraulicStructure> s = Make(r.type);
        EXPECT_EQ(s->GetType(), r.type);
        EXPECT_EQ(s->GetUpstreamResult()->available, r.upBits);
        EXPECT_EQ(s->GetDownstreamResult()->available, r.downBits);
        // Fill the records with distinct bytes, flags and spare byte included.
        auto *up = reinterpret_cast<unsigned char *>(s->GetUpstreamResult());
        auto *down = reinterpret_cast<unsigned char *>(s->GetDownstreamResult());
        // Upstream gets 1 to 36 and downstream 200 down to 165. The ranges do not meet, so
        // swapped, shifted or partly copied records cannot pass.
        for (int k = 0; k < 36; ++k)
        {
            up[k] = static_cast<unsigned char>(k + 1);
            down[k] = static_cast<unsigned char>(200 - k);
        }
        Buffer buffer;
        SkEngineStreamHandle out = SkEngineStream_Connect(&buffer, WriteBytes, NoTag);
        s->SaveResults(FromHandle<SkEngineStream>(out));
        SkEngineStream_Disconnect(out);
        ASSERT_EQ(buffer.bytes.size(), 72u);
        // Fixes the layout as two writes of 36 bytes with nothing before, between or after them.
        EXPECT_EQ(buffer.counts, (std::vector<int64_t>{36, 36}));

        // Loading into a second object makes sure the bytes come from the stream. The first one
        // must stay alive, as up and down still point into it.
        std::unique_ptr<CBaseHydraulicStructure> fresh = Make(r.type);
        SkEngineStreamHandle in = SkEngineStream_Connect(&buffer, ReadBytes, nullptr);
        fresh->LoadResults(FromHandle<SkEngineStream>(in));
        SkEngineStream_Disconnect(in);
        EXPECT_EQ(std::memcmp(fresh->GetUpstreamResult(), up, 36), 0);
        EXPECT_EQ(std::memcmp(fresh->GetDownstreamResult(), down, 36), 0);
        // Loading has to use up exactly what saving wrote, or whatever follows in the same stream
        // would be read from the wrong place.
        EXPECT_EQ(buffer.readAt, 72u);
    }
}

} // namespace
