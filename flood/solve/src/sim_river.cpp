// What every engine-side river does unless its class says otherwise: the confluence with the river
// it flows into, the intake from the river it branches off, the plane-connector unit table, the
// header counts of its connectors, the geometry digest and the default downstream boundary.
#include "river_log_bytes.h"

#include <pvx/pvxsolve_messages.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_factory.h>

#include <algorithm>
#include <cfloat>

namespace msg = pvxsolve_msg;

CPvxBaseSimRiver::~CPvxBaseSimRiver() = default;

// Binary search, so s must ascend. With s = {-100, -50, 0} a target of -70 lands on index 1, which
// is 20 away against 30 for index 0, and 1 is returned; a target of -75 is a tie and gives 0.
// Targets outside the range clamp to the end cells, and an empty array gives -1.
int32_t CPvxBaseSimRiver::NearestCellIndex(const double *s, int32_t n, double target)
{
    if (n <= 0)
        return -1;
    const int32_t k = int32_t(std::lower_bound(s, s + n, target) - s);
    if (k >= n)
        return n - 1;
    if (k == 0)
        return 0;
    // Equally far: the upstream cell.
    return s[k] - target < target - s[k - 1] ? k : k - 1;
}

// Linear walk to the first cell at or beyond the target, then one step back if the cell before is
// strictly nearer. Ties go the other way than in NearestCellIndex: with s = {-100, -50, 0} and a
// distance of 75 the result is cell 1, not 0. A pair with a null river means there is no
// confluence to make.
std::pair<CPvxBaseSimRiver *, int32_t> CPvxBaseSimRiver::FindTargetRiver(CPvxSimulation &context) const
{
    CPvxBaseSimRiver *upper = condition != nullptr ? PvxFindRiverSimulation(context, condition->UpperRiver()) : nullptr;
    if (upper == nullptr || upper->engineRiver == nullptr)
        return {nullptr, -1};
    const int32_t n = SkRiver_GetCellNum(upper->engineRiver);
    const double *s = SkRiver_GetOgs(upper->engineRiver);
    if (n <= 0 || s == nullptr)
        return {nullptr, -1};
    // River distances grow upstream while engine positions grow downstream, hence the sign change.
    const double target = -condition->m_upperRiverDistance.value;
    int32_t cell = 0;
    while (cell < n && s[cell] < target)
        ++cell;
    // Half way between two cells the walk's own (downstream) cell stays.
    if (cell > 0 && cell < n && target - s[cell - 1] < s[cell] - target)
        --cell;
    // A target beyond the last cell leaves the walk at n, which is no valid cell.
    return {upper, std::min(cell, n - 1)};
}

// The engine rivers on both sides of a link must exist before this runs, since a river without one
// is skipped silently. The drain indexes stored here are read later by ConnectDrains, so that call
// has to come after this one. Each path returns true: a link that cannot be made is not a failure.
bool CPvxBaseSimRiver::ConnectRivers(CPvxAssemblyState &state)
{
    if (condition == nullptr)
        return true;
    CPvxSimulation &context = state.context;
    if (condition->HasUpperRiver())
    {
        const auto [upper, cell] = FindTargetRiver(context);
        if (upper != nullptr)
        {
            const SkRRConnHandle connector = SkRRConn_Create(context.ctrl);
            SkRRConn_SetSims(connector, upper->engineRiver, engineRiver);
            SkRRConn_Connect(connector, cell);
            SkRRConn_SetUseMainRiverWaterLevelWithHq(connector, context.useMainRiverWaterLevelWithHq ? 1 : 0);
            SkRRConn_Configurate(connector);
        }
    }
    // Runs whether or not there is an upper river, so one river can both branch off and flow back
    // into another.
    ConnectDistributary(context);
    if (drainPoints.empty())
        return true;
    IWatershedDelineationSink *sink = DelineationSink();
    if (sink == nullptr)
        return true;
    // A river that only delineates claims its watersheds without taking their water.
    state.factory.Create();
    const int flag = sink->DelineationOnlyFlag() ? 0 : 1;
    for (CPvxRiverDrainPoint &point : drainPoints)
        point.drainIndex = SkChannelNetSim_SetDrain(state.factory.terrain, point.x, point.y, flag);
    // Done after the drains are set, with the same points in the same order.
    AddDrainsToDigest(state.factory);
    return true;
}

// Null covers three cases alike: no condition, a condition that is no delineation sink, and a sink
// that does not use delineation drains. Callers only have to test for null.
IWatershedDelineationSink *CPvxBaseSimRiver::DelineationSink() const
{
    auto *sink = dynamic_cast<IWatershedDelineationSink *>(condition);
    return sink != nullptr && sink->UsesDelineationDrains() ? sink : nullptr;
}

// Ties each drain to the river cell nearest its distance, then sets sump water and precipitation
// rate for the drains. It relies on the drainIndex values from ConnectRivers.
void CPvxBaseSimRiver::ConnectDrains(CPvxSimulation &context)
{
    IWatershedDelineationSink *sink = drainPoints.empty() ? nullptr : DelineationSink();
    if (sink == nullptr)
        return;
    // Without cells only the connector is left out; the sump and rate settings below still apply
    // to the drains.
    const int32_t n = engineRiver != nullptr ? SkRiver_GetCellNum(engineRiver) : 0;
    if (n >= 1)
    {
        drainConnector = SkDRConn_Create(context.ctrl);
        SkDRConn_SetSims(drainConnector, engineRiver, context.channelNet);
        const double *s = SkRiver_GetOgs(engineRiver);
        for (const CPvxRiverDrainPoint &point : drainPoints)
            SkDRConn_Connect(drainConnector, point.drainIndex, NearestCellIndex(s, n, -point.distance));
        SkDRConn_Configurate(drainConnector);
    }
    // The two setters take an index range, not a list, so the points must still stand in the order
    // in which ConnectRivers numbered them.
    const int32_t first = drainPoints.front().drainIndex;
    const int32_t last = drainPoints.back().drainIndex;
    // An unset river value reads 0 (no sump water); only a negative one takes the project's.
    const double sump = sink->InitialPrecip() >= 0 ? sink->InitialPrecip() : context.initialPrecip;
    SkChannelNetSim_SetSumpWater(context.channelNet, first, last, float(sump / 3.6));
    const double rate =
        sink->PrecipCorrectionFactor() >= 0 ? sink->PrecipCorrectionFactor() : context.precipCorrectionFactor;
    SkChannelNetSim_SetEffPrecipRate(context.channelNet, first, last, float(rate));
}

// Takes water from the mainstream through an intake that starts at the branching distance and
// reaches one river width downstream. The condition must not be null; ConnectRivers has checked
// that before calling.
void CPvxBaseSimRiver::ConnectDistributary(CPvxSimulation &context)
{
    CPvxBaseSimRiver *mainstream = PvxFindRiverSimulation(context, condition->MainstreamRiver());
    if (mainstream == nullptr || mainstream->engineRiver == nullptr)
        return;
    const SkRiverHandle main = mainstream->engineRiver;
    const double s0 = -condition->m_mainstreamRiverDistance.value;
    const int32_t c = SkRiver_SToI(main, s0);
    // The position one cell upstream of the branch. A branch in cell 0 has no cell above it, so
    // cell 0 itself is used.
    const double sUp = SkRiver_IToS(main, std::max(c - 1, 0));

    const SkRRConnHandle connector = SkRRConn_Create(context.ctrl);
    SkRRConn_SetSims(connector, main, engineRiver);
    // Stays null if the engine hands back no intake; the ratio table and limit are then skipped,
    // but the connector is still configured.
    SkBldgZeroIntakeHandle intake = nullptr;
    SkRRConn_ConnectAsDiversionWithIntake(connector, sUp, s0, s0 + condition->GetWidth(),
                                          condition->m_mainstreamRiverIsLeft.value ? 0 : 1, &intake);
    if (intake != nullptr)
    {
        std::vector<float> discharges;
        std::vector<float> ratios;
        const int32_t rows = CPvxPairTable::Split(condition->m_distributaryRatio.value, discharges, ratios, true);
        // The table holds percent.
        for (float &ratio : ratios)
            ratio *= 0.01f;
        SkBldgZeroIntake_SetRateFunctionOfUpperDischarge(intake, discharges.data(), ratios.data(), rows);
        // An unset limit becomes -1 and sets nothing, whereas a limit of 0 is passed on as a real
        // one.
        const double limit = condition->m_distributaryLimit.set ? condition->m_distributaryLimit.value : -1.0;
        if (limit >= 0)
            SkBldgZeroIntake_SetUpperLimitDischarge(intake, float(limit));
    }
    SkRRConn_SetUseMainRiverWaterLevelWithHq(connector, context.useDrainageWaterLevelWithHq ? 1 : 0);
    SkRRConn_Configurate(connector);
}

// Writes the river id and four integers for each plane-connector unit as section 9. No unit count
// is stored, and a river without units writes no section at all and still succeeds.
bool CPvxBaseSimRiver::WriteStaticLog(CPvxSimulation &, CQrvsLogWriter &writer)
{
    const int units = planeConnector != nullptr ? SkPRConn_GetUnitNum(planeConnector) : 0;
    if (units <= 0)
        return true;
    CPvxRiverLogBytes record;
    record.I32(condition != nullptr ? condition->m_riverId.value : -1);
    for (int k = 0; k < units; ++k)
    {
        tagPRConnUnitState unit{};
        SkPRConn_GetState(planeConnector, k, &unit);
        record.I32(unit.riverCell);
        record.I32(unit.isRight);
        record.I32(unit.planeI);
        record.I32(unit.planeJ);
    }
    return record.WriteSection(writer, 9);
}

// Adds to the header instead of assigning, so the totals can build up over several rivers. The
// clamp to 0 matters because a count of -1 would turn into 4294967295 in the unsigned fields.
void CPvxBaseSimRiver::CountLogItems(QrvsRecordHeader &header)
{
    if (planeConnector != nullptr)
        header.planeRiverUnits += uint32_t(std::max(SkPRConn_GetUnitNum(planeConnector), 0));
    if (drainConnector != nullptr)
        header.drainRiverUnits += uint32_t(std::max(SkDRConn_GetUnitNum(drainConnector), 0));
}

// The inflow goes to cell 0 and the boundary to the last cell, and both must be in place before
// the engine river is configured. A refused boundary returns false with the river left
// unconfigured.
bool CPvxBaseSimRiver::AddEndsAndConfigure(const CPvxPairTable &inflow, int32_t cells)
{
    // Declared outside the call because the padded table may live in it, so it has to last as long
    // as the reference below.
    CPvxPairTable scratch;
    const CPvxPairTable &even = CPvxPairTable::PadToEven(inflow, scratch);
    std::vector<float> pairs;
    for (const auto &row : even)
        pairs.insert(pairs.end(), {row.x, row.y});
    // The count is in rows, not floats: rows (0, 5) and (60, 8) become 0, 5, 60, 8 with a count of
    // 2.
    SkRiver_AddBCondInletQTs(engineRiver, 0, pairs.data(), int(even.size()));
    // A river with an upper river ends in the confluence that ConnectRivers makes.
    if (!condition->HasUpperRiver() && !AddDownstreamBoundary(cells))
        return false;
    SkRiver_Configurate(engineRiver);
    return true;
}

bool PvxCellCountMatches(size_t sections, int32_t cells)
{
    // The sign is tested first, as a negative count would become a huge number when cast to
    // size_t.
    if (cells >= 0 && size_t(cells) == sections)
        return true;
    ORVA::CStringW sectionText;
    ORVA::CStringW cellText;
    sectionText.Format(L"%Iu", sections);
    cellText.Format(L"%d", cells);
    PvxLogMessage(ORVA::syslog_error, msg::riverCellCountMismatch, static_cast<const wchar_t *>(sectionText),
                  static_cast<const wchar_t *>(cellText));
    return false;
}

// Writes a 12-byte header, four float arrays and one byte per cell, 17 bytes a cell: 10 cells make
// 182 bytes. The falling river's WriteCellLog keeps the same layout, so a change here has to be
// made there too.
bool CPvxBaseSimRiver::WriteRiverBlock(CQrvsLogWriter &writer, int32_t riverId) const
{
    const int32_t cells = std::max(SkRiver_GetCellNum(engineRiver), 0);
    const size_t n = size_t(cells);
    CPvxRiverLogBytes block;
    block.bytes.reserve(12 + 17 * n);
    block.I32(riverId);
    block.I32(cells);
    block.I32(0);
    // The engine's getters share one buffer: each array is written before the next call.
    for (const float *(*get)(SkRiverHandle) : {SkRiver_GetDep, SkRiver_GetWlev, SkRiver_GetU, SkRiver_GetQ})
    {
        // A missing array is written as zeros, so the block keeps the length its cell count
        // promises.
        const float *values = get(engineRiver);
        for (size_t k = 0; k < n; ++k)
            block.F32(values != nullptr ? values[k] : 0.0f);
    }
    const uint8_t *codes = SkRiver_GetDepthCode(engineRiver);
    // Keeps bits 2 and 3 of the code as a value from 0 to 3: a code of 6 gives 1, a code of 13
    // gives 3.
    for (size_t k = 0; k < n; ++k)
        block.Byte(codes != nullptr ? uint8_t((codes[k] >> 2) & 3) : 0);
    return block.WriteData(writer);
}

// Writes nothing and reports success, as do the pump and weir versions below.
bool CPvxBaseSimRiver::WriteBreachLog(CQrvsLogWriter &)
{
    return true;
}

bool CPvxBaseSimRiver::WritePumpLog(CQrvsLogWriter &)
{
    return true;
}

bool CPvxBaseSimRiver::WriteWeirLog(CQrvsLogWriter &)
{
    return true;
}

void CPvxBaseSimRiver::ConnectCatchments(CPvxSimulation &)
{
}

// Feeds one flag byte and then x and y of each drain, so three drains give 49 bytes. The order of
// the points counts, while their distances along the river do not enter.
bool CPvxBaseSimRiver::AddDrainsToDigest(CCacheUpdater &sink)
{
    IWatershedDelineationSink *delineation = drainPoints.empty() ? nullptr : DelineationSink();
    if (delineation == nullptr)
        return true;
    const uint8_t only = delineation->DelineationOnlyFlag() ? 1 : 0;
    sink.Update(&only, 1);
    for (const CPvxRiverDrainPoint &point : drainPoints)
    {
        const double xy[2] = {point.x, point.y};
        sink.Update(xy, sizeof xy);
    }
    return true;
}

void CPvxBaseSimRiver::ConfigurePlaneConnector(CPvxSimulation &)
{
}

// Returns the number of bytes fed: 4 for the count and 24 a cell, two doubles from the first array
// and one from the second, so 10 cells give 244. The count is hashed even when it is 0.
size_t CPvxBaseSimRiver::AddToDigest(ORVA::MD5_CTX &digest)
{
    const int32_t n = engineRiver != nullptr ? SkRiver_GetCellNum(engineRiver) : 0;
    ORVA::MD5Update(&digest, &n, sizeof n);
    if (n <= 0)
        return sizeof n;
    ORVA::MD5Update(&digest, SkRiver_GetOg(engineRiver), size_t(n) * 2 * sizeof(double));
    ORVA::MD5Update(&digest, SkRiver_GetOgs(engineRiver), size_t(n) * sizeof(double));
    return sizeof n + 24 * size_t(n);
}

// The first setting that applies wins: closed end, water level table, critical flow, then slope. A
// river with both a closed end and a level table is therefore closed. Only the slope case can
// fail.
bool CPvxBaseSimRiver::AddDownstreamBoundary(int32_t cellCount)
{
    const int32_t cell = cellCount - 1;
    if (condition->m_closeDownstreamToe.value)
    {
        SkRiver_AddBCondClose(engineRiver, cell);
        return true;
    }
    const CPvxPairTable &levels = condition->m_downstreamToeWaterLevel.value;
    if (!levels.empty())
    {
        std::vector<float> pairs;
        for (const auto &row : levels)
            pairs.insert(pairs.end(), {row.x, row.y});
        SkRiver_AddBCondEstuary(engineRiver, cell, pairs.data(), int(levels.size()));
        return true;
    }
    if (condition->m_isCriticalFlow.value)
    {
        SkRiver_AddBCondSemiperU(engineRiver, cell, 1, 0.0f, nullptr, nullptr);
        return true;
    }
    // A slope of 0 lets the engine take it from the end sections.
    const float slope = condition->m_slope.set ? float(condition->m_slope.value) : 0.0f;
    bool valid = false;
    // Receives the slope the engine worked with, which can differ from the one passed in; the
    // error message shows this one.
    float used = slope;
    SkRiver_AddBCondSemiperU(engineRiver, cell, 0, slope, &valid, &used);
    if (!valid)
    {
        ORVA::CStringW text;
        text.Format(L"%.6f", double(used));
        PvxLogMessage(ORVA::syslog_error, msg::invalidDownstreamEndSlope,
                      static_cast<const wchar_t *>(condition->m_name.value), static_cast<const wchar_t *>(text));
        return false;
    }
    return true;
}
