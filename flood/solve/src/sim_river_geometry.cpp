// The engine river of a river drawn as bank lines and transverse lines: bank points, the cross
// sections (the user's lines and the ones interpolated between them), the inflow and the
// downstream boundary; its static records and its part of the river-state key.
//
// The geometry is worked in a local projection of the river (the run's latitude/longitude plane,
// or the UTM zone of the river's centre), while every coordinate handed to the engine is a plane
// coordinate of the run.
#include "river_log_bytes.h"

#include <pvx/pvxsolve_messages.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace msg = pvxsolve_msg;

namespace
{
// Index of the first profile point of the type; -1 for none.
int32_t FirstOfType(const CPvxProfile &profile, int32_t type)
{
    // Where several points carry the type, the one earliest in the profile counts.
    for (size_t k = 0; k < profile.size(); ++k)
        if (profile[k].type == type)
            return int32_t(k);
    return -1;
}

// The bank indexes handed to the engine: the first and the last point stand in for missing ones.
void BankIndexes(const CPvxProfile &profile, int32_t &left, int32_t &right)
{
    // A profile of five points without bank types gives 0 and 4, an empty one gives 0 and -1. The
    // order of the two is not checked, so left may come out greater than right.
    left = FirstOfType(profile, 1);
    right = FirstOfType(profile, 2);
    if (left < 0)
        left = 0;
    if (right < 0)
        right = int32_t(profile.size()) - 1;
}

float AsFloat(double value, float unset)
{
    // NaN and infinity both count as unset.
    return std::isfinite(value) ? float(value) : unset;
}

std::unique_ptr<Projection::IProjection> LocalProjection(const CPvxSimulation &context, const CPvxRiver &river)
{
    // A run on the latitude/longitude plane keeps its own origin, so local and run coordinates
    // agree there.
    if (context.projection->Kind() == 1)
        return std::make_unique<Projection::CLatLon>(context.projection->Origin());
    return std::make_unique<Projection::CUtm>(river.GetRange().center());
}

// "<river>: <line>: <message>", starred for a line made by interpolation.
void LogSectionMiss(const CPvxRiver &river, const wchar_t *lineId, bool left, bool interpolated)
{
    const ORVA::CStringW text = PvxFormatMessage(left ? msg::notIntersectWithLeftLine : msg::notIntersectWithRightLine);
    PvxSysLog(ORVA::syslog_error, interpolated ? L"*%s: %s: %s\n" : L"%s: %s: %s\n",
              static_cast<const wchar_t *>(river.m_name.value), lineId, static_cast<const wchar_t *>(text));
}
} // namespace

CPvxSimRiver::CPvxSimRiver(CPvxRiver *river) : CPvxBaseSimRiver(river)
{
}

CPvxSimRiver::~CPvxSimRiver() = default;

// The cast holds because the constructor takes nothing but a CPvxRiver. That pointer must not be
// null, as the result is dereferenced without a test.
CPvxRiver &CPvxSimRiver::River() const
{
    return *static_cast<CPvxRiver *>(condition);
}

// Works in a fixed order: settings, bank points, sections, end of geometry, then the end
// conditions. A false return can come from bad input or from a stopped run, and engineRiver may be
// set by then, so a non-null handle is no sign of success. The falling river sizes its snapshots
// from traverses after this succeeds.
bool CPvxSimRiver::CreateEngineRiver(CPvxSimulation &context)
{
    CPvxRiver &river = River();
    // A river needs at least two sections to have a stretch between them.
    if (river.m_transverseLines.value.size() < 2)
        return false;
    PvxLogMessage(ORVA::syslog_info, msg::initializing, static_cast<const wchar_t *>(river.m_name.value));

    engineRiver = SkRiver_Create(context.ctrl);
    if (engineRiver == nullptr)
        return false;
    SkRiver_SetRiverId(engineRiver, river.m_riverId.value);
    SkRiver_SetDtRange(engineRiver, context.riverDtMax, context.riverDtMin);
    // FLT_MAX removes the upper bound on the spacing; the count check further down accepts no
    // cells beyond the sections given.
    SkRiver_SetDxMax(engineRiver, FLT_MAX);
    SkRiver_SetDepthValidMin(engineRiver, river.m_depthValidMin.value);
    SkRiver_SetAreaValidMin(engineRiver, river.m_areaValidMin.value);
    SkRiver_EnableBackwardCompatiblemUseHq(engineRiver, context.enableBackwardCompatibleUseHq ? 1 : 0);

    const std::unique_ptr<Projection::IProjection> local = LocalProjection(context, river);

    // Bank points at the distance values of their positions, in each line's own point order.
    const CPvxTransverseLineList &lines = river.m_transverseLines.value;
    for (const int side : {pvx_side::left, pvx_side::right})
    {
        const ORVA::latlon_line_t &line = river.Line(side);
        const bool right = side == pvx_side::right;
        std::vector<CPvxBankPoint> &points = right ? rightBankPoints : leftBankPoints;
        PvxPlaneLine localLine;
        ProjectLineToPlane(*local, line, localLine);
        const CPvxRiverLineDistances distances(lines, local.get(), localLine, line, side);
        for (size_t i = 0; i < line.size(); ++i)
        {
            if (!context.IsRunning())
                return false;
            // The fraction 0.0 asks for the distance at the vertex itself, not at a place along
            // the segment after it.
            const double v = distances.At(ORVA::latlon_position(i, 0.0));
            const PvxPlanePoint p = context.projection->ToPlane(line[i]);
            // The distance is negated for the engine: a point 1200 upstream gets -1200, so rising
            // s means going downstream.
            SkRiver_AddSideLg(engineRiver, right ? 1 : 0, -v, p.x, p.y);
            points.push_back({-v, line[i].latitude, line[i].longitude});
        }
        // Ascending s puts the upstream end first, which is the order WriteBankLines writes.
        // Points with equal s keep their order along the line.
        std::stable_sort(points.begin(), points.end(),
                         [](const CPvxBankPoint &a, const CPvxBankPoint &b) { return a.s < b.s; });
    }

    if (!BuildTraverses(*local))
        return false;
    // BuildTraverses appends each drawn line before the sections interpolated ahead of it, so the
    // list is out of order until here: A, B, then those between A and B. WriteSectionTable,
    // CollectBankDrains and the falling river's mapping all rely on ascending distance.
    std::stable_sort(traverses.begin(), traverses.end(), [](const CPvxRiverTraverse &a, const CPvxRiverTraverse &b) {
        return a.line->m_info.distance < b.line->m_info.distance;
    });
    // Upstream (greatest distance) first, so that traverse count - 1 - k becomes engine cell k.
    for (auto it = traverses.rbegin(); it != traverses.rend(); ++it)
        if (!context.IsRunning() || !AddCrossSection(context, *it))
            return false;

    // Comes after the last bank point and section and before the cell count is read.
    SkRiver_FinishLgTr(engineRiver);
    SkRiver_SetSteadyFlowAlpha(engineRiver, river.m_steadyFlowAlpha.value);
    SkRiver_SetSteadyFlowBeta(engineRiver, river.m_steadyFlowBeta.value);

    const int32_t cells = SkRiver_GetCellNum(engineRiver);
    // Traverses and engine cells are matched by index alone, so a differing count would attach
    // sections to the wrong cells.
    if (!PvxCellCountMatches(traverses.size(), cells))
        return false;

    return AddEndsAndConfigure(river.m_inflow.value, cells);
}

// Finds where each drawn line crosses both banks and fills the gap to the line before it. One miss
// on either bank fails the whole river. Gaps are filled only where the list runs towards greater
// distance, because InterpolateTraverses leaves a negative gap as it is.
bool CPvxSimRiver::BuildTraverses(const Projection::IProjection &local)
{
    CPvxRiver &river = River();
    const ORVA::latlon_line_t &leftLine = river.Line(pvx_side::left);
    const ORVA::latlon_line_t &rightLine = river.Line(pvx_side::right);
    PvxPlaneLine left;
    PvxPlaneLine right;
    ProjectLineToPlane(local, leftLine, left);
    ProjectLineToPlane(local, rightLine, right);

    const CPvxTransverseLineList &lines = river.m_transverseLines.value;
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const CPvxTransverseLine &line = *lines[k];
        CPvxRiverTraverse traverse{lines[k], {0, 0}, {0, 0}};
        ORVA::latlon_position position;
        const bool leftHit = IntersectLineWithPolyline(local, left, leftLine, line.m_info.left, line.m_info.right,
                                                       traverse.leftCrossing, position, -1, nullptr);
        // The right bank is tried only after the left was hit, so a line that misses both is
        // reported for the left one.
        const bool rightHit = leftHit && IntersectLineWithPolyline(local, right, rightLine, line.m_info.left,
                                                                   line.m_info.right, traverse.rightCrossing,
                                                                   position, 1, nullptr);
        if (!rightHit)
        {
            LogSectionMiss(river, line.m_info.id, !leftHit, false);
            return false;
        }
        traverses.push_back(traverse);
        if (k > 0 && !InterpolateTraverses(local, *lines[k - 1], line))
            return false;
    }
    return true;
}

// Splits the gap into equal pieces no longer than the maximum interval. With a at 0, b at 250 and
// a maximum of 100 there are 3 pieces of 83.33, and sections are made at 83.33 and 166.67. The new
// lines go into traverses only; the river's own list stays as drawn.
bool CPvxSimRiver::InterpolateTraverses(const Projection::IProjection &local, const CPvxTransverseLine &a,
                                        const CPvxTransverseLine &b)
{
    CPvxRiver &river = River();
    const double m = river.m_maxTransverseInterval.value;
    // Written as a negation so that NaN switches interpolation off just as 0 or a negative
    // interval does.
    if (!(m > 0))
        return true;
    const double gap = b.m_info.distance - a.m_info.distance;
    if (m >= gap)
        return true;
    // Sections are densified up to a bound that no river reaches: a distance typed wrong would
    // otherwise make sections without end and hold the set-up for minutes or exhaust the memory.
    const double pieces = std::ceil(gap / m);
    // The drawn lines so far, b included, are already in traverses, and the gap adds one section
    // fewer than it has pieces. The negated test also catches an infinite or NaN piece count,
    // which a plain greater-than would let through for NaN.
    if (!(double(traverses.size()) + pieces - 1 <= double(kMaxSections)))
    {
        PvxSysLog(ORVA::syslog_error,
                  L"River \"%s\": transverse lines \"%s\" and \"%s\" are %.15g m apart; the sections interpolated "
                  L"at a maxTransverseInterval of %.15g m would give the river more than %d sections.\n",
                  static_cast<const wchar_t *>(river.m_name.value), a.m_info.id.GetString(), b.m_info.id.GetString(),
                  gap, m, kMaxSections);
        return false;
    }
    const double step = gap / pieces;
    // The range stops half a step short of b, 208.33 in the example of 250, so that rounding in
    // the repeated steps cannot produce another section on top of b.
    const double last = b.m_info.distance - step / 2;
    // With no room for a section there is nothing to do; a single piece, for one, would put the
    // first section on b itself.
    if (a.m_info.distance + step >= last)
        return true;

    CPvxTransverseLineEnds ends[2];
    for (int k = 0; k < 2; ++k)
    {
        const CPvxTransverseLineInfo &info = (k == 0 ? a : b).m_info;
        ends[k].distance = info.distance;
        ends[k].leftEnd = info.left;
        ends[k].rightEnd = info.right;
    }
    std::vector<CPvxTransverseLineEnds> made;
    const int code = InterpolateTransverseLines(local, river.Line(pvx_side::left), river.Line(pvx_side::right),
                                                ends[0], ends[1], a.m_info.distance + step, last, step, made);
    // A code of 6 names line a and the left bank. A code with neither bit set falls to line b and
    // the right bank.
    if (code != 0)
    {
        // Bit 1 names a, bit 2 the left line.
        LogSectionMiss(river, (code & 2) != 0 ? a.m_info.id : b.m_info.id, (code & 4) != 0, true);
        return false;
    }
    for (const CPvxTransverseLineEnds &section : made)
    {
        CPvxTransverseLineInfo info;
        info.distance = section.distance;
        info.left = section.leftEnd;
        info.right = section.rightEnd;
        info.interpolated = true;
        CPvxTransverseLinePtr line(new CPvxTransverseLine(info));
        // The profile is made from both neighbours, but the three values after it are taken
        // unchanged from b, the line with the greater distance.
        line->InterpolateProfile(a, b);
        line->m_info.dischargeCoefTheta = b.m_info.dischargeCoefTheta;
        line->m_info.dischargeCoefAlpha = b.m_info.dischargeCoefAlpha;
        line->m_info.invDesignedGradient = b.m_info.invDesignedGradient;
        traverses.push_back({line, section.leftCross, section.rightCross});
    }
    return true;
}

// Hands one section to the engine: its two bank crossings, its profile with a roughness for each
// point, and its stage-discharge relation if it has one. A profile of fewer than three points or a
// section the engine refuses ends the set-up of the river.
bool CPvxSimRiver::AddCrossSection(CPvxSimulation &context, const CPvxRiverTraverse &traverse)
{
    const CPvxTransverseLine &line = *traverse.line;
    const CPvxProfile &profile = line.m_profile;
    const size_t n = profile.size();
    if (n < 3)
        return false;
    std::vector<float> shape;
    std::vector<float> roughness;
    shape.reserve(2 * n);
    roughness.reserve(n);
    for (const CPvxProfilePoint &point : profile)
    {
        // x and y alternate, and the count passed on is that of the floats: five points give 10,
        // with five roughness values beside them.
        shape.insert(shape.end(), {float(point.x), float(point.y)});
        roughness.push_back(point.roughness);
    }
    int32_t leftBank = 0;
    int32_t rightBank = 0;
    BankIndexes(profile, leftBank, rightBank);

    const CPvxTransverseLineInfo &info = line.m_info;
    const double s = -info.distance;
    const PvxPlanePoint right = context.projection->ToPlane(traverse.rightCrossing);
    const PvxPlanePoint left = context.projection->ToPlane(traverse.leftCrossing);
    // Both banks get a point at exactly the section's own s, before the section itself is added.
    // These crossings go to the engine only and are not among the bank points that are logged.
    SkRiver_AddSideLg(engineRiver, 1, s, right.x, right.y);
    SkRiver_AddSideLg(engineRiver, 0, s, left.x, left.y);
    const SkRiverTraverseHandle section =
        SkRiver_AddTrDistributedRoughness(engineRiver, s, shape.data(), roughness.data(), int(shape.size()), leftBank,
                                          rightBank, context.riverCrossSectionParam);
    if (section == nullptr)
        return false;
    SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(section, context.enableBackwardCompatibleLeveeIndexes ? 1 : 0);

    // A table needs two rows to be used. With fewer, the section falls back to the coefficients,
    // and if those are unset as well it gets no relation.
    if (info.useHQTable && info.HQTable.size() >= 2)
    {
        std::vector<float> levels;
        std::vector<float> discharges;
        const int32_t rows = CPvxPairTable::Split(info.HQTable, levels, discharges, false);
        // The first and last discharges serve as the limits, so the table's rows have to run from
        // the lowest to the highest discharge.
        SkRiverTraverse_SetHqTableCoef(section, 1.0f, 0.0f, discharges.front(), discharges.back());
        SkRiverTraverse_RegisterHqTable(section, levels.data(), discharges.data(), rows);
    }
    else if (std::isfinite(info.hqCoefA) && std::isfinite(info.hqCoefB))
    {
        // An unset lower limit means 0 in the backward-compatible mode and no limit otherwise; an
        // unset upper limit means none in both.
        const float lower = AsFloat(info.hqLimitQ, context.enableBackwardCompatibleUseHq ? 0.0f : -FLT_MAX);
        SkRiverTraverse_SetHqTableCoef(section, float(info.hqCoefA), float(info.hqCoefB), lower,
                                       AsFloat(info.hqUpperLimitQ, FLT_MAX));
    }
    SkRiverTraverse_SetSideOverFlowCoef(section, float(info.dischargeCoefAlpha), AsFloat(info.dischargeCoefTheta, -1.0f));
    return true;
}

// --- Static records and digest ----------------------------------------------------------------------

bool CPvxSimRiver::WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer)
{
    // Sections come out in the order 1, 12, 9, and the first failed write stops the rest.
    return WriteSectionTable(writer) && WriteBankLines(writer) && CPvxBaseSimRiver::WriteStaticLog(context, writer);
}

// One row of nine doubles for each engine cell, after a header of three integers. DBL_MAX marks a
// height that does not exist. The engine river must have been created.
bool CPvxSimRiver::WriteSectionTable(CQrvsLogWriter &writer) const
{
    const int32_t cells = SkRiver_GetCellNum(engineRiver);
    const double *s = SkRiver_GetOgs(engineRiver);
    CPvxRiverLogBytes record;
    record.I32(River().m_riverId.value);
    record.I32(cells);
    record.I32(0);
    for (int32_t k = 0; k < cells && size_t(k) < traverses.size(); ++k)
    {
        // Engine cells run downstream while traverses run upstream: with three sections cell 0
        // takes traverses[2] and cell 2 takes traverses[0].
        const CPvxRiverTraverse &traverse = traverses[traverses.size() - 1 - size_t(k)];
        const CPvxProfile &profile = traverse.line->m_profile;
        const int32_t leftType = FirstOfType(profile, 1);
        const int32_t rightType = FirstOfType(profile, 2);
        int32_t from = 0;
        int32_t to = 0;
        BankIndexes(profile, from, to);
        // Banks in the wrong order leave no range between them: the whole profile then.
        if (to < from)
        {
            from = 0;
            to = int32_t(profile.size()) - 1;
        }
        const int lowest = profile.empty() ? -1 : IndexOfMinimum(profile, 0);
        // The lowest height between the banks, both included. Heights 5, 3, 1, 4, 0 with banks at
        // points 0 and 3 give 1, although point 4 lies lower. An empty profile runs no pass of the
        // loop and leaves DBL_MAX.
        double bed = DBL_MAX;
        for (int32_t p = from; p <= to && p < int32_t(profile.size()); ++p)
            if (profile[size_t(p)].y < bed)
                bed = profile[size_t(p)].y;
        record.F64(s[k]);
        record.F64(leftType >= 0 ? profile[size_t(leftType)].y : DBL_MAX);
        record.F64(rightType >= 0 ? profile[size_t(rightType)].y : DBL_MAX);
        record.F64(bed);
        record.F64(lowest >= 0 ? profile[size_t(lowest)].y : DBL_MAX);
        record.F64(traverse.leftCrossing.latitude);
        record.F64(traverse.leftCrossing.longitude);
        record.F64(traverse.rightCrossing.latitude);
        record.F64(traverse.rightCrossing.longitude);
    }
    return record.WriteSection(writer, 1);
}

// The header carries the count of left points only. The right points follow directly after them,
// each point on both sides taking three doubles.
bool CPvxSimRiver::WriteBankLines(CQrvsLogWriter &writer) const
{
    CPvxRiverLogBytes record;
    record.I32(River().m_riverId.value);
    record.I32(int32_t(leftBankPoints.size()));
    record.I32(0);
    for (const std::vector<CPvxBankPoint> *side : {&leftBankPoints, &rightBankPoints})
        for (const CPvxBankPoint &point : *side)
        {
            record.F64(point.s);
            record.F64(point.latitude);
            record.F64(point.longitude);
        }
    return record.WriteSection(writer, 12);
}

// Extends the base digest, which covers the engine cells, by the profiles behind them. The result
// depends on the order of traverses, so it belongs after CreateEngineRiver has sorted them.
size_t CPvxSimRiver::AddToDigest(ORVA::MD5_CTX &digest)
{
    size_t bytes = CPvxBaseSimRiver::AddToDigest(digest);
    for (const CPvxRiverTraverse &traverse : traverses)
    {
        const CPvxProfile &profile = traverse.line->m_profile;
        for (const CPvxProfilePoint &point : profile)
        {
            // Fields are hashed one by one, so padding or other members of the point cannot change
            // the digest.
            const double xy[2] = {point.x, point.y};
            ORVA::MD5Update(&digest, xy, sizeof xy);
            ORVA::MD5Update(&digest, &point.roughness, sizeof point.roughness);
        }
        // All ones for a bank point the profile does not have.
        const int32_t left = FirstOfType(profile, 1);
        const int32_t right = FirstOfType(profile, 2);
        const uint64_t banks[2] = {left < 0 ? ~uint64_t(0) : uint64_t(left), right < 0 ? ~uint64_t(0) : uint64_t(right)};
        ORVA::MD5Update(&digest, banks, sizeof banks);
        // Each point adds two doubles and a float, 20 bytes, and the bank pair 16, so a profile of
        // five points counts 116.
        bytes += 20 * profile.size() + sizeof banks;
    }
    return bytes;
}

// Walks each bank from crossing to crossing and makes a drain point of each terrain cell on the
// way. It needs the sorted traverses and has to run before ConnectRivers, which gives the points
// their drainIndex. Points are appended without a check for duplicates, so a second call would add
// them all again.
void CPvxSimRiver::CollectBankDrains(CPvxSimulation &context)
{
    for (const bool left : {true, false})
    {
        PvxPlanePoint previous{};
        for (size_t k = 0; k < traverses.size(); ++k)
        {
            const CPvxRiverTraverse &traverse = traverses[k];
            const PvxPlanePoint point =
                context.projection->ToPlane(left ? traverse.leftCrossing : traverse.rightCrossing);
            // The first crossing only sets the start of a segment, so a single traverse yields no
            // points.
            if (k > 0)
            {
                const double d0 = traverses[k - 1].line->m_info.distance;
                const double d1 = traverse.line->m_info.distance;
                CPvxCellEntryList cells;
                SegmentToCells(previous, point, context.terrainCellX, context.terrainCellY, cells);
                // The distance is interpolated between the two sections: from 100 to 200 a
                // position of 0.25 gives 125. The coordinates are those of the cell's centre, not
                // of the bank: column 3 at a cell size of 10 gives x = 35.
                for (const CPvxCellEntry &entry : cells)
                    drainPoints.push_back({-1, d0 + entry.position * (d1 - d0),
                                           (entry.cell.i + 0.5) * context.terrainCellX,
                                           (entry.cell.j + 0.5) * context.terrainCellY, -1});
            }
            previous = point;
        }
    }
}
