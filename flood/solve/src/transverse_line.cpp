// Transverse lines: their XML form, the interpolated profile between two sections, and the
// conversions between distance values and positions on a river line.
#include <pvx/pvx_app.h>
#include <pvx/simulation.h>
#include <pvx/transverse_line.h>

#include <orva/geometry/ellipsoid.h>
#include <orva/number_list.h>
#include <orva/xml_value.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace xml = ORVA::xml;
using ORVA::CStringW;

// --- XML form -----------------------------------------------------------------------------------

namespace
{
// The stage-discharge coefficients and limits, written in this order when finite.
constexpr std::pair<const wchar_t *, double CPvxTransverseLineInfo::*> kHqValues[] = {
    {L"hqCoefA", &CPvxTransverseLineInfo::hqCoefA},
    {L"hqCoefB", &CPvxTransverseLineInfo::hqCoefB},
    {L"hqLimitQ", &CPvxTransverseLineInfo::hqLimitQ},
    {L"hqUpperLimitQ", &CPvxTransverseLineInfo::hqUpperLimitQ},
};

void write_if_finite(const ORVA::CXmlAttributeWriter &writer, const wchar_t *name, double value)
{
    if (std::isfinite(value))
        writer.putDouble(name, value);
}
} // namespace

bool CPvxTransverseLine::ReadAttributes(const ORVA::CXmlAttributeReader &reader)
{
    CPvxTransverseLineInfo &info = m_info;
    xml::textNodeValue id;
    reader._Init(id, L"id");
    if (static_cast<const wchar_t *>(id) == nullptr)
        return false;
    info.id = id.trimmedString();
    if (!reader.getDouble(L"distance", info.distance) || !reader.getLatLon(L"left", info.left) ||
        !reader.getLatLon(L"right", info.right))
        return false;
    info.interpolated = false;
    reader.getBool(L"interpolated", info.interpolated);
    // The optional values are taken only when they read; a missing one stays unset.
    for (const auto &[name, member] : kHqValues)
        reader.getDouble(name, info.*member);
    reader.getBool(L"useHQTable", info.useHQTable);
    reader.getDouble(L"dischargeCoefTheta", info.dischargeCoefTheta);
    reader.getDouble(L"dischargeCoefAlpha", info.dischargeCoefAlpha);
    reader.getDouble(L"invDesignedGradient", info.invDesignedGradient);

    // A table that does not read whole is no table; one pair is no relation either.
    xml::textNodeValue table;
    reader._Init(table, L"HQTable");
    const CStringW text = table.trimmedString();
    info.HQTable.clear();
    if (ORVA::parse_points(text.GetString(), static_cast<std::vector<ORVA::point_2<float>> &>(info.HQTable),
                           SIZE_MAX) == 0)
        info.HQTable.clear();
    if (info.HQTable.size() < 2)
        info.useHQTable = false;
    return true;
}

void CPvxTransverseLine::WriteAttributes(const ORVA::CXmlAttributeWriter &writer) const
{
    const CPvxTransverseLineInfo &info = m_info;
    writer.putString(L"id", info.id.GetString());
    writer.putDouble(L"distance", info.distance);
    writer.putLatLon(L"left", info.left);
    writer.putLatLon(L"right", info.right);
    writer.putBool(L"interpolated", info.interpolated);
    for (const auto &[name, member] : kHqValues)
        write_if_finite(writer, name, info.*member);
    writer.putBool(L"useHQTable", info.useHQTable);
    CStringW table;
    for (const ORVA::point_2<float> &pair : info.HQTable)
        table += L" " + CPvxXmlIo::FloatText(pair.x) + L" " + CPvxXmlIo::FloatText(pair.y);
    writer.putString(L"HQTable", table.GetString());
    write_if_finite(writer, L"dischargeCoefTheta", info.dischargeCoefTheta);
    writer.putDouble(L"dischargeCoefAlpha", info.dischargeCoefAlpha);
    write_if_finite(writer, L"invDesignedGradient", info.invDesignedGradient);
}

bool CPvxTransverseLine::ReadProfile(const ORVA::CXmlNodeReader &reader)
{
    const xml::node_list_ptr nodes = reader.getNodes(L"point");
    const int32_t count = xml::safeGetLength(nodes);
    m_profile.assign(static_cast<size_t>(count), CPvxProfilePoint());
    for (int32_t k = 0; k < count; ++k)
    {
        const xml::node_ptr node = nodes->item(k);
        CPvxProfilePoint &point = m_profile[static_cast<size_t>(k)];
        ORVA::point_2<double> xy;
        const ORVA::CXmlAttributeReader attributes(node);
        if (!ORVA::CXmlNodeReader(node).getPoint2d(nullptr, xy) || !attributes.getInt(L"type", point.type) ||
            !attributes.getFloat(L"roughness", point.roughness))
            return false;
        point.x = xy.x;
        point.y = xy.y;
    }
    return true;
}

void CPvxTransverseLine::WriteProfile(const ORVA::CXmlNodeWriter &writer) const
{
    for (const CPvxProfilePoint &point : m_profile)
    {
        const ORVA::CXmlAttributeWriter attributes(
            writer.doc(), writer.putPoint2d(L"point", ORVA::point_2<double>{point.x, point.y}));
        attributes.putInt(L"type", point.type);
        attributes.putFloat(L"roughness", point.roughness);
    }
}

namespace
{
// The first value of the line that is not a finite number and that the section would hand to the
// engine (its distance, an end point, a profile point's coordinates or roughness), as a name for
// a message; empty when every one is finite.
CStringW non_finite_value_of(const CPvxTransverseLine &line)
{
    const CPvxTransverseLineInfo &info = line.m_info;
    CStringW what;
    if (!std::isfinite(info.distance))
        what = L"distance";
    else if (!std::isfinite(info.left.latitude) || !std::isfinite(info.left.longitude))
        what = L"left";
    else if (!std::isfinite(info.right.latitude) || !std::isfinite(info.right.longitude))
        what = L"right";
    for (size_t k = 0; what.IsEmpty() && k < line.m_profile.size(); ++k)
    {
        const CPvxProfilePoint &point = line.m_profile[k];
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.roughness))
            what.Format(L"point %u", unsigned(k + 1));
    }
    return what;
}
} // namespace

bool LoadTransverseLines(CPvxTransverseLineList &list, const xml::element_ptr &conditionElement,
                         const wchar_t *listName)
{
    list.clear();
    xml::textNodeValue riverName;
    ORVA::CXmlAttributeReader(xml::node_ptr(conditionElement))._Init(riverName, L"name");
    CStringW path;
    path.Format(L"%s/transverseLine", listName);
    const xml::node_list_ptr nodes =
        ORVA::CXmlNodeReader(xml::node_ptr(conditionElement)).getNodes(path.GetString());
    const int32_t count = xml::safeGetLength(nodes);
    for (int32_t k = 0; k < count; ++k)
    {
        const xml::node_ptr node = nodes->item(k);
        CPvxTransverseLinePtr line(new CPvxTransverseLine(CPvxTransverseLineInfo()));
        if (!line->ReadAttributes(ORVA::CXmlAttributeReader(node)) ||
            !line->ReadProfile(ORVA::CXmlNodeReader(node)))
            continue;
        // An infinity or NaN would reach the engine's sections and poison the river's depths:
        // such a line is as unusable as one that does not read, and the user learns which.
        const CStringW what = non_finite_value_of(*line);
        if (!what.IsEmpty())
        {
            PvxSysLog(ORVA::syslog_warning,
                      L"River \"%s\": transverse line \"%s\" is left out: its %s is not a finite number.\n",
                      riverName.trimmedString().GetString(), line->m_info.id.GetString(), what.GetString());
            continue;
        }
        list.push_back(std::move(line));
    }
    return true;
}

bool SaveTransverseLines(const CPvxTransverseLineList &list, const CPvxXmlIo &io,
                         const xml::element_ptr &conditionElement, const wchar_t *listName)
{
    xml::document_ptr document = io.Document();
    const ORVA::CXmlNodeWriter listWriter(document, conditionElement, listName);
    for (const CPvxTransverseLinePtr &line : list)
    {
        const ORVA::CXmlNodeWriter lineWriter(listWriter, L"transverseLine");
        line->WriteAttributes(ORVA::CXmlAttributeWriter(lineWriter));
        line->WriteProfile(lineWriter);
    }
    return true;
}

// --- profiles -----------------------------------------------------------------------------------

namespace
{
double length_of(const PvxPlanePoint &p, const PvxPlanePoint &q)
{
    return std::hypot(q.x - p.x, q.y - p.y);
}

int first_of_type(const CPvxProfile &profile, int32_t type)
{
    for (size_t k = 0; k < profile.size(); ++k)
        if (profile[k].type == type)
            return static_cast<int>(k);
    return -1;
}

// The three parts of a profile cut at its first bank points, each a range of indexes [first, end);
// the bank points end one part and begin the next.
std::array<std::pair<size_t, size_t>, 3> parts_of(const CPvxProfile &profile)
{
    const int i1 = first_of_type(profile, 1);
    const int i2 = first_of_type(profile, 2);
    const size_t n = profile.size();
    std::array<std::pair<size_t, size_t>, 3> parts{};
    if (i1 >= 0)
        parts[0] = {0, static_cast<size_t>(i1) + 1};
    const size_t middle_first = i1 >= 0 ? static_cast<size_t>(i1) : 0;
    const size_t middle_end = i2 >= 0 ? static_cast<size_t>(i2) + 1 : n;
    if (middle_first < middle_end)
        parts[1] = {middle_first, middle_end};
    if (i2 >= 0)
        parts[2] = {static_cast<size_t>(i2), n};
    return parts;
}

void split_part(const CPvxProfile &profile, std::pair<size_t, size_t> part, PvxPlaneLine &points,
                std::vector<float> &values)
{
    points.clear();
    values.clear();
    for (size_t k = part.first; k < part.second; ++k)
    {
        points.push_back({profile[k].x, profile[k].y});
        values.push_back(profile[k].roughness);
    }
}

// The parameter records of stitching: a parameter along the normalised length and the vertex of
// either polyline there (-1 for none).
struct StitchRecord
{
    double t;
    ptrdiff_t a;
    ptrdiff_t b;
};

double append_records(const PvxPlaneLine &points, bool isA, std::vector<StitchRecord> &records)
{
    if (points.empty())
        return 0;
    double total = 0;
    for (size_t k = 1; k < points.size(); ++k)
        total += length_of(points[k - 1], points[k]);
    const auto record = [&](double t, size_t k)
    {
        const ptrdiff_t index = static_cast<ptrdiff_t>(k);
        records.push_back(isA ? StitchRecord{t, index, -1} : StitchRecord{t, -1, index});
    };
    record(0, 0);
    // A polyline of no length is only its first vertex.
    if (total == 0)
        return total;
    double along = 0;
    for (size_t k = 1; k < points.size(); ++k)
    {
        along += length_of(points[k - 1], points[k]);
        record(k + 1 == points.size() ? 1.0 : along / total, k);
    }
    return total;
}

// The point of one side at parameter t, from its vertex v reached at parameter tv.
PvxPlanePoint point_after(const PvxPlaneLine &points, double total, size_t v, double tv, double t)
{
    const double d = (t - tv) * total;
    if (d == 0 || v + 1 >= points.size())
        return points[v];
    const double segment = length_of(points[v], points[v + 1]);
    if (segment < 1e-10)
        return points[v];
    const double f = std::min(std::max(d / segment, 0.0), 1.0);
    return PvxPlanePoint{points[v].x + (points[v + 1].x - points[v].x) * f,
                         points[v].y + (points[v + 1].y - points[v].y) * f};
}
} // namespace

bool StitchPolylines(const PvxPlaneLine &pointsA, const std::vector<float> &valuesA,
                     const PvxPlaneLine &pointsB, const std::vector<float> &valuesB, double ratio,
                     PvxPlaneLine &pointsOut, std::vector<float> &valuesOut)
{
    if (pointsA.size() != valuesA.size() || pointsB.size() != valuesB.size())
        return false;
    pointsOut.clear();
    valuesOut.clear();
    std::vector<StitchRecord> records;
    const double totalA = append_records(pointsA, true, records);
    const double totalB = append_records(pointsB, false, records);
    // The A records come first, so a stable sort by parameter puts an A record before a B record
    // of the same parameter.
    std::stable_sort(records.begin(), records.end(),
                     [](const StitchRecord &p, const StitchRecord &q) { return p.t < q.t; });
    std::vector<StitchRecord> merged;
    for (const StitchRecord &r : records)
    {
        if (!merged.empty() && merged.back().t == r.t)
        {
            if (merged.back().a < 0)
                merged.back().a = r.a;
            if (merged.back().b < 0)
                merged.back().b = r.b;
            continue;
        }
        merged.push_back(r);
    }

    const StitchRecord *lastA = nullptr;
    const StitchRecord *lastB = nullptr;
    for (const StitchRecord &r : merged)
    {
        const bool hasA = r.a >= 0;
        const bool hasB = r.b >= 0;
        PvxPlanePoint a{0, 0};
        PvxPlanePoint b{0, 0};
        if (hasA)
            a = pointsA[static_cast<size_t>(r.a)];
        else if (lastA != nullptr)
            a = point_after(pointsA, totalA, static_cast<size_t>(lastA->a), lastA->t, r.t);
        if (hasB)
            b = pointsB[static_cast<size_t>(r.b)];
        else if (lastB != nullptr)
            b = point_after(pointsB, totalB, static_cast<size_t>(lastB->b), lastB->t, r.t);
        // A side without a vertex so far takes the other side's point.
        if (!hasA && lastA == nullptr)
            a = b;
        if (!hasB && lastB == nullptr)
            b = a;
        pointsOut.push_back({a.x * (1 - ratio) + b.x * ratio, a.y * (1 - ratio) + b.y * ratio});
        if (hasA)
            lastA = &r;
        if (hasB)
            lastB = &r;
        valuesOut.push_back(lastB != nullptr ? valuesB[static_cast<size_t>(lastB->b)]
                                             : valuesA[static_cast<size_t>(r.a)]);
    }
    return true;
}

void CPvxTransverseLine::InterpolateProfile(const CPvxTransverseLine &a, const CPvxTransverseLine &b)
{
    // Two sections at the same distance give no share of the way; the first one's shape is taken.
    const double span = b.m_info.distance - a.m_info.distance;
    const double ratio = span != 0 ? (m_info.distance - a.m_info.distance) / span : 0;
    m_profile.clear();

    const auto partsA = parts_of(a.m_profile);
    const auto partsB = parts_of(b.m_profile);
    std::array<PvxPlaneLine, 3> points;
    std::array<std::vector<float>, 3> values;
    for (size_t k = 0; k < 3; ++k)
    {
        PvxPlaneLine pa, pb;
        std::vector<float> va, vb;
        split_part(a.m_profile, partsA[k], pa, va);
        split_part(b.m_profile, partsB[k], pb, vb);
        StitchPolylines(pa, va, pb, vb, ratio, points[k], values[k]);
    }
    for (size_t k = 0; k < 3; ++k)
    {
        // The left and middle parts end with the point the next part begins with. Without a right
        // bank point there is no right part, and the middle part keeps its last point, which would
        // otherwise be lost.
        size_t count = points[k].size();
        if (count > 0 && (k == 0 || (k == 1 && !points[2].empty())))
            --count;
        for (size_t i = 0; i < count; ++i)
        {
            CPvxProfilePoint point;
            point.x = points[k][i].x;
            point.y = points[k][i].y;
            point.type = i == 0 && k > 0 ? static_cast<int32_t>(k) : 0;
            point.roughness = values[k][i];
            m_profile.push_back(point);
        }
    }
    RemoveRedundantPoints(m_profile);
}

void RemoveRedundantPoints(CPvxProfile &profile)
{
    if (profile.size() < 3)
        return;
    CPvxProfile kept;
    kept.push_back(profile.front());
    for (size_t k = 1; k + 1 < profile.size(); ++k)
    {
        const CPvxProfilePoint &p = kept.back();
        const CPvxProfilePoint &q = profile[k];
        const CPvxProfilePoint &next = profile[k + 1];
        const bool redundant = q.type == p.type && q.roughness == p.roughness &&
                               DistanceToSegment(CPvxPlaneSegment{{p.x, p.y}, {next.x, next.y}},
                                                 PvxPlanePoint{q.x, q.y}) < 0.001;
        if (!redundant)
            kept.push_back(q);
    }
    kept.push_back(profile.back());
    profile.swap(kept);
}

int IndexOfMinimum(const CPvxProfile &profile, size_t from)
{
    if (from >= profile.size())
        return -1;
    size_t best = from;
    for (size_t k = from + 1; k < profile.size(); ++k)
        if (profile[k].y < profile[best].y)
            best = k;
    return static_cast<int>(best);
}

// --- distances and positions --------------------------------------------------------------------

namespace
{
// Which crossing of a section with a river line counts for the side: the first along the centre
// line, the one nearest the section's left end for the left line, nearest its right end for the
// right line.
int crossing_rule(int side)
{
    return side == 1 ? -1 : side == 2 ? 1 : 0;
}

bool crosses(const Projection::IProjection &projection, const PvxPlaneLine &planePoints,
             const ORVA::latlon_line_t &riverLine, const CPvxTransverseLine &line, int side,
             ORVA::latlon_position &position)
{
    ORVA::latlon crossing;
    return IntersectLineWithPolyline(projection, planePoints, riverLine, line.m_info.left, line.m_info.right,
                                     crossing, position, crossing_rule(side), nullptr);
}

bool is_valid(const Projection::IProjection *projection)
{
    return projection != nullptr && projection->IsValid();
}

// G(P): the geodetic length along the river line from its first point to P.
double length_to(const ORVA::latlon_line_t &riverLine, const ORVA::latlon_position &position)
{
    return ORVA::CSpheroid::GRS80().GeodeticDistance(riverLine, position, false);
}
} // namespace

bool PositionAtDistance(const CPvxTransverseLineList &lines, const CPvxSimulation &simulation,
                        const ORVA::latlon_line_t &riverLine, double distance, int side,
                        ORVA::latlon_position &position)
{
    return PositionAtDistance(lines, simulation.projection.get(), riverLine, distance, side, position);
}

bool PositionAtDistance(const CPvxTransverseLineList &lines, const Projection::IProjection *projection,
                        const ORVA::latlon_line_t &riverLine, double distance, int side,
                        ORVA::latlon_position &position)
{
    if (riverLine.empty())
        return false;
    if (riverLine.size() == 1)
    {
        position = ORVA::latlon_position(0, 0);
        return true;
    }
    const CPvxTransverseLine *lower = nullptr;
    const CPvxTransverseLine *upper = nullptr;
    ORVA::latlon_position lowerCrossing(0, 0);
    ORVA::latlon_position upperCrossing(0, 0);
    if (is_valid(projection))
    {
        // The nearest lines below and not below the distance, earlier lines winning ties.
        ptrdiff_t below = -1;
        ptrdiff_t above = -1;
        for (size_t k = 0; k < lines.size(); ++k)
        {
            const double d = lines[k]->m_info.distance;
            ptrdiff_t &nearest = d < distance ? below : above;
            if (nearest < 0 || (d < distance ? d > lines[static_cast<size_t>(nearest)]->m_info.distance
                                             : d < lines[static_cast<size_t>(nearest)]->m_info.distance))
                nearest = static_cast<ptrdiff_t>(k);
        }
        PvxPlaneLine planePoints;
        ProjectLineToPlane(*projection, riverLine, planePoints);
        if (above >= 0)
            for (size_t k = static_cast<size_t>(above); k < lines.size() && upper == nullptr; ++k)
                if (crosses(*projection, planePoints, riverLine, *lines[k], side, upperCrossing))
                    upper = lines[k].get();
        for (ptrdiff_t k = below; k >= 0 && lower == nullptr; --k)
            if (crosses(*projection, planePoints, riverLine, *lines[static_cast<size_t>(k)], side,
                        lowerCrossing))
                lower = lines[static_cast<size_t>(k)].get();
    }

    ORVA::latlon_position start(0, 0);
    double amount = distance;
    // Two lines at the same distance give no proportion; the lower one alone decides.
    if (lower != nullptr && upper != nullptr && upper->m_info.distance != lower->m_info.distance)
    {
        const double gl = length_to(riverLine, lowerCrossing);
        const double gu = length_to(riverLine, upperCrossing);
        start = lowerCrossing;
        amount = ((distance - lower->m_info.distance) * (gu - gl) /
                      (upper->m_info.distance - lower->m_info.distance) +
                  gl) -
                 gl;
    }
    else if (lower != nullptr)
    {
        start = lowerCrossing;
        amount = distance - lower->m_info.distance;
    }
    else if (upper != nullptr)
    {
        start = upperCrossing;
        amount = distance - upper->m_info.distance;
    }
    // The walk stops at either end of the line; where it stops is the answer.
    position = start;
    riverLine.advance(position, amount, ORVA::CSpheroid::GRS80());
    return true;
}

double DistanceAtPosition(const CPvxTransverseLineList &lines, const CPvxSimulation &simulation,
                          const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine, int side,
                          const ORVA::latlon_position &position)
{
    return DistanceAtPosition(lines, simulation.projection.get(), planePoints, riverLine, side, position);
}

double DistanceAtPosition(const CPvxTransverseLineList &lines, const Projection::IProjection *projection,
                          const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine, int side,
                          const ORVA::latlon_position &position)
{
    return CPvxRiverLineDistances(lines, projection, planePoints, riverLine, side).At(position);
}

CPvxRiverLineDistances::CPvxRiverLineDistances(const CPvxTransverseLineList &lines,
                                               const Projection::IProjection *projection,
                                               const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine,
                                               int side)
    : m_line(riverLine)
{
    const ORVA::CSpheroid &spheroid = ORVA::CSpheroid::GRS80();
    m_lengths.assign(riverLine.size(), 0.0);
    for (size_t k = 1; k < riverLine.size(); ++k)
        m_lengths[k] = m_lengths[k - 1] + spheroid.GeodeticDistance(riverLine[k - 1], riverLine[k]);
    if (!is_valid(projection))
        return;
    for (const CPvxTransverseLinePtr &line : lines)
    {
        ORVA::latlon_position crossing;
        if (crosses(*projection, planePoints, riverLine, *line, side, crossing))
            m_crossings.push_back({line->m_info.distance, crossing, LengthTo(crossing)});
    }
}

double CPvxRiverLineDistances::LengthTo(const ORVA::latlon_position &position) const
{
    // As the kernel's walk from the start: the whole segments before the position's one, then the
    // piece of its own segment; nothing for a position that is not on a segment.
    const size_t n = m_line.size();
    if (n < 2 || position.index >= n - 1)
        return 0;
    const size_t i = size_t(position.index);
    const ORVA::latlon &p0 = m_line[i];
    const ORVA::latlon point = p0 + (m_line[i + 1] - p0) * position.fraction;
    return m_lengths[i] + ORVA::CSpheroid::GRS80().GeodeticDistance(p0, point);
}

double CPvxRiverLineDistances::At(const ORVA::latlon_position &position) const
{
    ORVA::latlon_position p = position;
    if (m_line.size() >= 2 && p.index == m_line.size() - 1 && p.fraction == 0)
        p = ORVA::latlon_position(p.index - 1, 1.0);

    const Crossing *before = nullptr;
    const Crossing *after = nullptr;
    for (const Crossing &crossing : m_crossings)
    {
        if (crossing.position < p)
        {
            if (before == nullptr || before->position < crossing.position)
                before = &crossing;
        }
        else if (after == nullptr || crossing.position < after->position)
            after = &crossing;
    }

    const double g = LengthTo(p);
    const double gb = before != nullptr ? before->length : 0;
    const double ga = after != nullptr ? after->length : 0;
    // Crossings at the same length give no proportion; the one before alone decides.
    if (before != nullptr && after != nullptr && ga != gb)
        return before->distance + (after->distance - before->distance) * (g - gb) / (ga - gb);
    if (before != nullptr)
        return g - gb + before->distance;
    if (after != nullptr)
        return g - ga + after->distance;
    return g;
}
