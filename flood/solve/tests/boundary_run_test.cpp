// The open boundaries in a run: an engine built from the project's terrain, the conditions
// prepared and registered on it, then stepped second by second as the time loop does, with the
// plane's own arrays read back. A tide floods the coastal land below its level and leaves land
// above it dry; an ordinary water depth holds its cells at the depth above their own ground, and
// keeps the last level it was given once it disappears; a nested run takes its ring from the log
// set a real source run wrote on the same mesh.
#include "engine_build_test_util.h"
#include "solve_test_util.h"

#include <pvx/boundary.h>
#include <pvx/project.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace
{
using namespace pvx_test;

constexpr double kRadianInDegrees = 57.29577951308232;

// An array's value at cell (i, j) from the plane unit whose own cells hold it; def without one.
template <class T>
T CellValue(SkPlaneHandle plane, const T *(*getter)(SkPlaneHandle), int32_t i, int32_t j, T def = T())
{
    UnitView view;
    if (!FindUnit(plane, i, j, view))
        return def;
    return getter(plane)[view.element];
}

// Steps the conditions from 0 to `to` seconds as the time loop does: deactivation once the
// disappear time is reached, activation at the appear time, BeforeStep and Update of the active
// ones, then the engine one second on. `each` runs after every step with the time reached.
void RunConditions(CPvxSimulation &context, const std::vector<CPvxCondition *> &conditions, int to,
                   const std::function<void(int)> &each = {})
{
    std::set<const CPvxCondition *> done;
    for (int t = 0; t < to; ++t)
    {
        const int64_t now = int64_t(t) * 1000;
        for (CPvxCondition *c : conditions)
            if (c->IsActive() && c->m_disappearTime.value <= now)
            {
                c->Deactivate(context);
                c->SetActive(false);
                done.insert(c);
            }
        for (CPvxCondition *c : conditions)
            if (!c->IsActive() && done.count(c) == 0 && c->m_appearTime.value <= now)
            {
                c->SetActive(true);
                c->Activate(context);
            }
        for (CPvxCondition *c : conditions)
            if (c->IsActive())
                c->BeforeStep(context);
        for (CPvxCondition *c : conditions)
            if (c->IsActive())
                c->Update(context, double(t));
        ASSERT_EQ(SkCtrl_AdvanceTime(context.ctrl, t + 1), t + 1);
        if (each)
            each(t + 1);
    }
}

class BoundaryRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ClearEngineCalls();
    }

    std::string Path(const std::string &name) const { return scratch.path() + "/" + name; }

    // A context of 50 m cells with the terrain, its engine made from it.
    std::unique_ptr<CPvxSimulation> MakeRun(const CPvxCalcSettings &settings,
                                            const std::function<double(int32_t, int32_t)> &ground,
                                            CQrvsLogWriter *logWriter = nullptr)
    {
        auto context = MakeBareContext(settings, logWriter);
        context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(-60, -60, 120, 120, ground));
        EXPECT_TRUE(context->CreateEngine());
        return context;
    }

    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
};

// --- Tide over a flat coastal strip -------------------------------------------------------------------

// The sea (no ground data) is the cells (0..2, 0..4); the strip of flat land at 1 m beside it is
// (3..12, 0..4); high ground at 20 m all around holds the water on the strip.
double CoastGround(int32_t i, int32_t j)
{
    if (j >= 0 && j <= 4 && i >= 0 && i <= 2)
        return kPvxDemNoData;
    if (j >= 0 && j <= 4 && i >= 3 && i <= 12)
        return 1.0;
    return 20.0;
}

// The coordinate pairs of the file's features, back in plane units (the identity projection) and
// grouped by line: the arrays three levels inside "coordinates" are points.
std::vector<std::vector<PvxPlanePoint>> GeoJsonLines(const std::string &text)
{
    std::vector<std::vector<PvxPlanePoint>> lines;
    const std::string key = "\"coordinates\":";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
    {
        at += key.size();
        int depth = 0;
        do
        {
            const char c = text[at];
            if (c == '[')
            {
                ++depth;
                if (depth == 2)
                    lines.emplace_back();
                if (depth == 3)
                {
                    char *end = nullptr;
                    const double x = std::strtod(text.c_str() + at + 1, &end);
                    const double y = std::strtod(end + 1, &end);
                    lines.back().push_back({x / kRadianInDegrees, y / kRadianInDegrees});
                    at = size_t(end - text.c_str()) - 1;
                }
            }
            else if (c == ']')
                --depth;
            ++at;
        } while (depth > 0 && at < text.size());
    }
    return lines;
}

TEST_F(BoundaryRun, TideAboveTheCoastalLandFloodsItAndBelowLeavesItDry)
{
    struct Case
    {
        float tide;
        float peil;
        bool floods;
    };
    const Case cases[] = {{1.5f, 0.5f, true}, {0.25f, 0.5f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.tide + c.peil);
        auto context = MakeRun(settings, CoastGround);
        CPvxBoundaryOutput output(ORVA::pathname(wide(Path("coast.geojson")).c_str()));
        context->segmentCollector = &output;
        CPvxSurge surge(&project);
        // The polygon holds the sea and the whole strip; its outline is closed.
        surge.m_pts.points = line_of({{0, 0}, {650, 0}, {650, 250}, {0, 250}});
        surge.m_tideLevel.value = {{0, c.tide}};
        surge.m_peil.value = c.peil;
        ASSERT_TRUE(surge.Prepare(*context));
        ASSERT_TRUE(surge.Register(*context));
        ASSERT_TRUE(output.Close());
        context->segmentCollector = nullptr;
        // The coastal sea cells (2, 0..4).
        ASSERT_EQ(surge.BoundaryIndexes().size(), 5u);

        // The strip fills from the coast, then swings about the sea's level (a basin 500 m long
        // and 1 m deep, open at one end: a period of about 640 s, slowly damped), so its level is
        // taken as the mean over the third and fourth swing.
        std::map<CPvxCell, double> meanLevel;
        RunConditions(*context, {&surge}, 2400, [&](int t) {
            if (t <= 1200)
                return;
            for (int32_t j = 0; j <= 4; ++j)
                for (int32_t i = 3; i <= 12; ++i)
                    meanLevel[{i, j}] += CellValue(context->plane, SkPlane_GetWlev, i, j) / 1200.0;
        });
        const float level = c.tide + c.peil;
        for (int32_t j = 0; j <= 4; ++j)
        {
            for (int32_t i = 3; i <= 12; ++i)
            {
                const float depth = CellValue(context->plane, SkPlane_GetDep, i, j, -1.0f);
                if (c.floods)
                {
                    EXPECT_NEAR(meanLevel.at({i, j}), level, 0.005) << i << "," << j;
                    EXPECT_NEAR(depth, level - 1.0f, 0.05) << i << "," << j;
                }
                else
                {
                    EXPECT_EQ(depth, 0.0f) << i << "," << j;
                }
            }
            // The sea cells behind the coastal ones are closed off from them and stay dry, and so
            // does the high ground around the strip.
            for (int32_t i = 0; i <= 1; ++i)
                EXPECT_EQ(CellValue(context->plane, SkPlane_GetDep, i, j, -1.0f), 0.0f) << i << "," << j;
            EXPECT_EQ(CellValue(context->plane, SkPlane_GetDep, 13, j, -1.0f), 0.0f) << j;
        }
        for (int32_t i = 3; i <= 12; ++i)
            EXPECT_EQ(CellValue(context->plane, SkPlane_GetDep, i, 5, -1.0f), 0.0f) << i;

        // The one line of the file runs along the faces the surge closed on the engine's plane:
        // below, left of and above the coastal column.
        const std::string text = read_file(Path("coast.geojson"));
        const auto lines = GeoJsonLines(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        const std::vector<PvxPlanePoint> &points = lines[0];
        ASSERT_EQ(points.size(), 4u) << text;
        int closed = 0;
        for (size_t n = 0; n + 1 < points.size(); ++n)
        {
            const PvxPlanePoint p = points[n], q = points[n + 1];
            const bool vertical = std::fabs(p.x - q.x) < 1e-6;
            ASSERT_TRUE(vertical || std::fabs(p.y - q.y) < 1e-6) << text;
            const double from = vertical ? std::min(p.y, q.y) : std::min(p.x, q.x);
            const double to = vertical ? std::max(p.y, q.y) : std::max(p.x, q.x);
            for (double s = from; s < to - 1e-6; s += 50)
            {
                const auto i = int32_t(std::lround((vertical ? p.x : s) / 50));
                const auto j = int32_t(std::lround((vertical ? s : p.y) / 50));
                const uint8_t valid = vertical ? CellValue(context->plane, SkPlane_GetValidU, i, j, uint8_t(1))
                                               : CellValue(context->plane, SkPlane_GetValidV, i, j, uint8_t(1));
                EXPECT_EQ(valid, 0) << (vertical ? "x face " : "y face ") << i << "," << j;
                ++closed;
            }
        }
        EXPECT_EQ(closed, 7);
        // From one end of the coastal column to the other, either way round.
        EXPECT_NEAR(points.front().x, 150, 1e-6);
        EXPECT_NEAR(points.back().x, 150, 1e-6);
        EXPECT_NEAR(std::min(points.front().y, points.back().y), 0, 1e-6);
        EXPECT_NEAR(std::max(points.front().y, points.back().y), 250, 1e-6);
    }
}

// --- Water depths ---------------------------------------------------------------------------------------

// Ground rising along both axes in quarter metres; cell (4, 1) has no usable ground, cell (6, 1)
// is on the sea (no ground data: level 0).
double SlopeGround(int32_t i, int32_t j)
{
    if (i == 4 && j == 1)
        return 100000;
    if (i == 6 && j == 1)
        return kPvxDemNoData;
    return 3.0 + 0.25 * i + 0.5 * j;
}

TEST_F(BoundaryRun, OrdinaryWaterDepthHoldsItsCellsAboveTheirGroundAndKeepsTheLastLevel)
{
    auto context = MakeRun(settings, SlopeGround);
    // Along row 1 from the start; the cell without usable ground gets no boundary.
    CPvxWaterDepth held(&project);
    held.m_pts.points = line_of({{25, 75}, {475, 75}});
    held.m_waterDepth.value = {{0, 0.5f}};
    // Along row 9, gone at 300 s: the engine then holds the row it was given last (1.5 m at
    // 600 s), not the one it would have got next.
    CPvxWaterDepth gone(&project);
    gone.m_pts.points = line_of({{25, 475}, {475, 475}});
    gone.m_waterDepth.value = {{0, 0.5f}, {600, 1.5f}, {1200, 0.25f}};
    gone.m_disappearTime.value = 300000;
    ASSERT_TRUE(held.Register(*context));
    ASSERT_TRUE(gone.Register(*context));

    std::set<CPvxCell> heldCells;
    std::map<int32_t, CPvxCell> goneCells; // by boundary number
    int lastFedTime = -1;
    RunConditions(*context, {&held, &gone}, 1500, [&](int t) {
        if (t == 1)
        {
            // Both lines made their boundaries at activation, numbered in the order they came.
            const std::vector<EngineCall> added = RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel");
            for (size_t n = 0; n < added.size(); ++n)
            {
                const CPvxCell cell{int32_t(added[n].args[0]), int32_t(added[n].args[1])};
                if (cell.j == 1)
                    heldCells.insert(cell);
                else
                    goneCells.emplace(int32_t(n), cell);
            }
        }
        for (const EngineCall &call : RecordedEngineCalls("SkPlane_UpdateBCondFixedWaterLevel"))
            if (goneCells.count(int32_t(call.args[0])) != 0)
                lastFedTime = t;
        ClearEngineCalls();
        for (const CPvxCell &cell : heldCells)
        {
            const double ground = SlopeGround(cell.i, cell.j) == kPvxDemNoData ? 0 : SlopeGround(cell.i, cell.j);
            ASSERT_FLOAT_EQ(CellValue(context->plane, SkPlane_GetDep, cell.i, cell.j), 0.5f) << cell.i << " t " << t;
            ASSERT_FLOAT_EQ(CellValue(context->plane, SkPlane_GetWlev, cell.i, cell.j), float(ground + 0.5))
                << cell.i << " t " << t;
        }
    });
    std::set<CPvxCell> expected;
    for (int32_t i = 0; i <= 9; ++i)
        if (i != 4)
            expected.insert({i, 1});
    EXPECT_EQ(heldCells, expected);
    ASSERT_EQ(goneCells.size(), 10u);
    // The last point was fed ahead at 1 s; nothing after the disappearance.
    EXPECT_EQ(lastFedTime, 2);
    for (const auto &[index, cell] : goneCells)
    {
        SCOPED_TRACE(index);
        const double ground = SlopeGround(cell.i, cell.j);
        EXPECT_FLOAT_EQ(CellValue(context->plane, SkPlane_GetDep, cell.i, cell.j), 1.5f) << cell.i;
        EXPECT_FLOAT_EQ(CellValue(context->plane, SkPlane_GetWlev, cell.i, cell.j), float(ground + 1.5)) << cell.i;
    }
}

// --- Domain boundary from a real source run --------------------------------------------------------------

constexpr int64_t kSourceStart = 1000000000;

// Ground falling toward +x and +y, so the water of the source run moves both ways.
double BasinGround(int32_t i, int32_t j)
{
    return 10.0 - 0.02 * i - 0.01 * j;
}

// What the source plane held at a frame: depth, level, u and v of each cell.
using PlaneState = std::map<CPvxCell, std::array<float, 4>>;

PlaneState Snapshot(SkPlaneHandle plane, int32_t from, int32_t to)
{
    PlaneState state;
    for (int32_t j = from; j <= to; ++j)
        for (int32_t i = from; i <= to; ++i)
            state[{i, j}] = {CellValue(plane, SkPlane_GetDep, i, j), CellValue(plane, SkPlane_GetWlev, i, j),
                             CellValue(plane, SkPlane_GetU, i, j), CellValue(plane, SkPlane_GetV, i, j)};
    return state;
}

TEST_F(BoundaryRun, NestedRunTakesTheRingFromARealSourceRunOnTheSameMesh)
{
    // The source run: latitude/longitude mesh of 50 m at origin (0, 0), as the nested run's plane;
    // water on the cells (8..22, 8..22) at the start, frames at 0, 600 and 1200 s.
    QrvsRunDescription description;
    description.meshSize = 50;
    description.flags = 8;
    description.startTime = kSourceStart;
    description.logInterval = 600;
    uint8_t encoded[kQrvsRunDescriptionSize];
    description.Encode(encoded);
    CQrvsLogWriter sourceLog;
    int error = 0;
    ASSERT_TRUE(sourceLog.Create(ORVA::pathname(wide(Path("src")).c_str()), encoded, false, error));
    std::vector<PlaneState> frames;
    {
        CPvxCalcSettings sourceSettings;
        auto source = MakeRun(sourceSettings, BasinGround, &sourceLog);
        for (int32_t j = 8; j <= 22; ++j)
            for (int32_t i = 8; i <= 22; ++i)
                SkPlane_SetDepth(source->plane, i, j, 0.5f);
        ASSERT_TRUE(source->Assemble());
        ASSERT_TRUE(PvxWriteSectionHeader(sourceLog, 0, 0));
        for (int r = 0; r < 3; ++r)
        {
            if (r > 0)
            {
                ASSERT_EQ(SkCtrl_AdvanceTime(source->ctrl, 600.0 * r), 600.0 * r);
            }
            ASSERT_TRUE(source->WriteResults(kSourceStart + 600000 * r, 0));
            frames.push_back(Snapshot(source->plane, 5, 25));
        }
        ASSERT_TRUE(sourceLog.Close());
    }
    // The source moved: every frame differs from the one before in every value somewhere.
    for (size_t r = 1; r < frames.size(); ++r)
        for (size_t n = 0; n < 4; ++n)
        {
            bool changed = false;
            for (const auto &[cell, values] : frames[r])
                changed = changed || values[n] != frames[r - 1].at(cell)[n];
            EXPECT_TRUE(changed) << r << " " << n;
        }

    // The nested run: the domain is the cells (10..19, 10..19), starting with the source.
    settings.sourceLogFolder = wide(scratch.path() + "/").c_str();
    project.m_simTime.value = kSourceStart;
    LogSetFolder nestedLog(false);
    ASSERT_TRUE(nestedLog.created);
    auto nested = MakeRun(settings, BasinGround, &nestedLog.writer);
    CPvxDomainBoundary domain(&project);
    domain.m_pts.points = line_of({{501, 501}, {999, 501}, {999, 999}, {501, 999}});
    domain.m_source.value = L"src";
    ClearEngineCalls();
    ASSERT_TRUE(domain.Prepare(*nested));
    ASSERT_EQ(domain.Records().size(), 68u);
    // The boundaries stand on their source cell's ground; only the ring cells hold a level.
    std::map<int32_t, const CPvxDomainRecord *> byIndex;
    std::map<CPvxCell, const CPvxDomainRecord *> byCell;
    for (const CPvxDomainRecord &r : domain.Records())
    {
        ASSERT_NE(r.flags, 0) << r.i << "," << r.j;
        byIndex[r.index] = &r;
        byCell[{r.i, r.j}] = &r;
    }
    const std::vector<EngineCall> added = RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel");
    ASSERT_EQ(added.size(), domain.Records().size());
    for (const EngineCall &call : added)
    {
        const CPvxDomainRecord &r = *byCell.at({int32_t(call.args[0]), int32_t(call.args[1])});
        SCOPED_TRACE(testing::Message() << r.i << "," << r.j);
        EXPECT_EQ(float(call.args[2]), r.flags & 1 ? float(BasinGround(r.i, r.j)) : -99999.0f);
        EXPECT_EQ(call.args[3], r.flags);
        EXPECT_EQ(call.args[4], 0);
    }
    ASSERT_TRUE(nested->Assemble());
    ClearEngineCalls();

    // Every feeding gives each boundary its own source cell's values of the record fed.
    std::map<int32_t, std::vector<double>> fedTimes;
    const auto collect = [&](int) {
        for (const EngineCall &call : RecordedEngineCalls("SkPlane_UpdateBCondFixedWaterLevel"))
        {
            const CPvxDomainRecord &r = *byIndex.at(int32_t(call.args[0]));
            const double x = call.args[1];
            fedTimes[r.index].push_back(x);
            const size_t record = std::min<size_t>(2, size_t(x / 600));
            const std::array<float, 4> &source = frames[record].at({r.i, r.j});
            SCOPED_TRACE(testing::Message() << r.i << "," << r.j << " flags " << int(r.flags) << " at " << x);
            EXPECT_EQ(float(call.args[3]), r.flags & 1 ? source[0] : 0.0f);
            EXPECT_EQ(float(call.args[2]), r.flags & 1 ? source[1] : 0.0f);
            EXPECT_EQ(float(call.args[4]), r.flags & 2 ? source[2] : 0.0f);
            EXPECT_EQ(float(call.args[5]), r.flags & 4 ? source[3] : 0.0f);
        }
        ClearEngineCalls();
    };
    RunConditions(*nested, {&domain}, 1300, collect);
    ASSERT_EQ(fedTimes.size(), domain.Records().size());
    for (const auto &[index, times] : fedTimes)
        EXPECT_EQ(times, (std::vector<double>{0, 600, 1200, 1201})) << index;
    // The water the ring holds enters the domain.
    EXPECT_GT(CellValue(nested->plane, SkPlane_GetDep, 10, 15), 0.0f);
}
} // namespace
