/*
 * Turns polylines in metres into grid-line crossings and then into a record of which cell edges
 * each passed cell contributes to the path. Control runs from TracePolyline, which lists vertices
 * and sorted crossings, through the header's MarkCellPasses template, which pairs consecutive
 * crossings into entry and exit, to MarkPass, which classifies the pass and covers edges. The two
 * edge maps are the shared state: neighbouring cells and successive lines reach the same record by
 * its key and add to its covered parts. TraceStationLine uses the crossing step alone and leaves
 * the maps untouched.
 */
#include "coord_mesh2.h"

#include <algorithm>
#include <cmath>

namespace
{

// Grid coordinates beyond this cannot be indexed by 32-bit edge corners (which add 1).
constexpr double kGridLimit = 2147483000.0;

bool OnGrid(double u, double v)
{
    // The finite test matters because AppendLineFamily casts the floor of these values to int32_t,
    // which is undefined for NaN, infinity or values out of range.
    return std::isfinite(u) && std::isfinite(v) && std::fabs(u) < kGridLimit && std::fabs(v) < kGridLimit;
}

// Relative-edge table: rows east, north, west, south entry; columns edges 1, 2, 4, 8 and
// corners 5, 6, 9, 10.
constexpr CCoordMesh2::RelativeOffset kRelative[4][8] = {
    {{-1, 0, 1}, {0, 0, 1}, {-1, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}},
    {{-1, -1, 0}, {-1, 0, 0}, {-1, -1, 1}, {0, -1, 1}, {-1, -1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}},
    {{1, -1, 1}, {0, -1, 1}, {0, -1, 0}, {0, 0, 0}, {1, -1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}},
    {{0, 1, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
};

// Picks the table row for the side the line came in through. East shares the default, so the code
// 0 of a vertex also reads the east row.
int RelativeRow(uint8_t c)
{
    switch (c)
    {
    case CCoordMesh2::kNorth:
        return 1;
    case CCoordMesh2::kWest:
        return 2;
    case CCoordMesh2::kSouth:
        return 3;
    default:
        return 0;
    }
}

// Maps the relative codes to table columns. A corner code is the sum of the two sides that meet
// there, for example 5 = 1 (opposite) + 4 (right) and 10 = 2 (entry) + 8 (left). Sums such as 3 or
// 12 name no corner and give -1.
int RelativeColumn(int relative)
{
    switch (relative)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    case 9:
        return 6;
    case 10:
        return 7;
    default:
        return -1;
    }
}

// Whether a new record's direction flag must be inverted to follow the path along the edge.
bool InvertsDirection(uint8_t c, int relative)
{
    // Callers state direction relative to travel, the record stores it relative to the grid axes.
    // Moving east and turning left, the path climbs the entry side towards its left end: MarkPass
    // passes flag 0, the west row inverts it to 1, and 1 means increasing v.
    switch (c)
    {
    case CCoordMesh2::kEast:
        return relative == CCoordMesh2::kRightSide || relative == CCoordMesh2::kLeftSide;
    case CCoordMesh2::kWest:
        return relative == CCoordMesh2::kOpposite || relative == CCoordMesh2::kEntrySide;
    case CCoordMesh2::kSouth:
        return false;
    default:
        return true;
    }
}

// Area, in cell units, of the part of the passed cell left of the line's pieces, as trapezoids
// against the left side; `side` is that side's grid coordinate (the reference corner's l or m).
double LeftArea(uint8_t c, std::span<const CPoint2<double>> piece, double side)
{
    // Pieces running against the direction of travel contribute with a negative sign, so a line
    // that doubles back inside the cell still sums to the right area. Moving east at v = 0.25
    // under a side at 1 gives 1 * (0.75 + 0.75) * 0.5 = 0.75.
    double area = 0.0;
    for (size_t k = 0; k + 1 < piece.size(); ++k)
    {
        const CPoint2<double> &a = piece[k];
        const CPoint2<double> &b = piece[k + 1];
        switch (c)
        {
        case CCoordMesh2::kWest: // moving east, the left side is the north side
            area += (b.x - a.x) * ((side - a.y) + (side - b.y)) * 0.5;
            break;
        case CCoordMesh2::kSouth: // moving north, the west side
            area += (b.y - a.y) * ((a.x - side) + (b.x - side)) * 0.5;
            break;
        case CCoordMesh2::kNorth: // moving south, the east side
            area += (a.y - b.y) * ((side - a.x) + (side - b.x)) * 0.5;
            break;
        default: // moving west, the south side
            area += (a.x - b.x) * ((a.y - side) + (b.y - side)) * 0.5;
            break;
        }
    }
    return area;
}

// Overwrites the crossing data, so an edge touched by several passes keeps the last one. The
// covered parts and the direction are not changed here.
void Stamp(CCoordMesh2::tagEdgeCover &rec, const CCoordMesh2::tagCrossFlg &from)
{
    rec.segment = from.segment;
    rec.u = from.u;
    rec.v = from.v;
    rec.distance = from.distance;
}

double SegmentLength(double x0, double y0, double x1, double y1)
{
    const double ex = x1 - x0;
    const double ey = y1 - y0;
    return std::sqrt(ex * ex + ey * ey);
}

// Crossings of one family of grid lines, a = k, met by a segment from a0 to a1 whose other grid
// coordinate starts at b0; the segment runs lengthA metres along a and lengthB across.
void AppendLineFamily(uint8_t kind, double a0, double a1, double b0, double cellA, double cellB,
                      double lengthA, double lengthB, int32_t segment,
                      std::vector<CCoordMesh2::tagCrossFlg> &out)
{
    const auto k0 = static_cast<int32_t>(std::floor(a0));
    const auto k1 = static_cast<int32_t>(std::floor(a1));
    if (k0 == k1)
    {
        return;
    }
    // Reached only when the floors differ, so the segment has an extent along a and the division
    // is not by zero.
    const double slope = lengthB / lengthA;
    const uint8_t dir = k0 < k1 ? CCoordMesh2::kTowardsIncreasing : CCoordMesh2::kTowardsDecreasing;
    // Lines are emitted by rising k whatever the direction of travel. For a decreasing segment
    // that is the reverse of travel order, which the sort in AppendCrossings puts right.
    for (int32_t k = std::min(k0, k1) + 1; k <= std::max(k0, k1); ++k)
    {
        const double along = (k - a0) * cellA;
        const double across = along * slope;
        const double b = b0 + across / cellB;
        const bool vertical = kind == CCoordMesh2::kVerticalLine;
        out.push_back({kind, dir, k, vertical ? static_cast<double>(k) : b,
                       vertical ? b : static_cast<double>(k), std::sqrt(across * across + along * along),
                       segment, -1});
    }
}

} // namespace

// Edge records hold grid indices of the cell size in force when they were made and are not
// rescaled here, so change the size before tracing or after ClearCrossingMaps.
void CCoordMesh2::SetCellSize(double dx, double dy)
{
    m_dx = dx;
    m_invDx = 1.0 / dx;
    m_dy = dy;
    m_invDy = 1.0 / dy;
}

uint8_t CCoordMesh2::EntryCode(const tagCrossFlg &r)
{
    // Crossing a vertical line towards increasing u leads into the next cell through its west
    // side. MarkPass also applies this to the exit crossing and takes the opposite side to get the
    // side by which the current cell is left.
    const bool increasing = r.direction == kTowardsIncreasing;
    switch (r.kind)
    {
    case kVerticalLine:
        return increasing ? kWest : kEast;
    case kHorizontalLine:
        return increasing ? kSouth : kNorth;
    default:
        return 0;
    }
}

CCoordMesh2::tagCrossFlg CCoordMesh2::VertexRecord(double x, double y, int32_t segment) const
{
    return tagCrossFlg{kVertex, 0, 0, x / m_dx, y / m_dy, 0.0, segment, -1};
}

void CCoordMesh2::AppendCrossings(const CPoint2<double> &p0, const CPoint2<double> &p1, int32_t segment,
                                  std::vector<tagCrossFlg> &out) const
{
    const double u0 = p0.x / m_dx;
    const double v0 = p0.y / m_dy;
    const double u1 = p1.x / m_dx;
    const double v1 = p1.y / m_dy;
    if (!OnGrid(u0, v0) || !OnGrid(u1, v1))
    {
        return;
    }
    const size_t first = out.size();
    AppendLineFamily(kVerticalLine, u0, u1, v0, m_dx, m_dy, p1.x - p0.x, p1.y - p0.y, segment, out);
    AppendLineFamily(kHorizontalLine, v0, v1, u0, m_dy, m_dx, p1.y - p0.y, p1.x - p0.x, segment, out);
    // Crossings at equal distances (a grid corner) keep vertical before horizontal.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const tagCrossFlg &a, const tagCrossFlg &b) { return a.distance < b.distance; });
}

int CCoordMesh2::TracePolyline(std::span<const CPoint2<double>> points,
                               std::vector<CPoint2<double>> &outPoints, std::vector<tagCrossFlg> &outRecords,
                               double mergeDistance) const
{
    const size_t n = points.size();
    if (n < 2)
    {
        return 0;
    }
    std::vector<tagCrossFlg> crossings;
    for (size_t s = 0; s + 1 < n; ++s)
    {
        const CPoint2<double> &p0 = points[s];
        const CPoint2<double> &p1 = points[s + 1];
        outPoints.push_back(p0);
        outRecords.push_back(VertexRecord(p0.x, p0.y, static_cast<int32_t>(s)));
        // Index in outRecords that this segment's first crossing will get. Links are absolute
        // record indices, so they also hold when the caller passes vectors that already have
        // content.
        const auto b = static_cast<int32_t>(outRecords.size());
        crossings.clear();
        AppendCrossings(p0, p1, static_cast<int32_t>(s), crossings);
        if (crossings.empty())
        {
            continue;
        }
        // The first crossing is the first one kept; later ones close to the last kept one, to the
        // segment's start or to its end are linked to it (the end: to the next vertex record).
        const double length = SegmentLength(p0.x, p0.y, p1.x, p1.y);
        const auto e = static_cast<int32_t>(b + static_cast<int32_t>(crossings.size()));
        size_t kept = 0;
        for (size_t q = 1; q < crossings.size(); ++q)
        {
            tagCrossFlg &r = crossings[q];
            // Distance is measured from the last kept crossing, not the last linked one, so a
            // chain of close crossings cannot drift into one. With a merge distance of 1e-6,
            // crossings at 1.0, 1.0000008 and 1.0000016 keep the first, link the second and keep
            // the third.
            if (std::fabs(r.distance - crossings[kept].distance) <= mergeDistance)
            {
                r.link = b + static_cast<int32_t>(kept);
            }
            else if (r.distance <= mergeDistance)
            {
                r.link = b;
            }
            else if (length - r.distance <= mergeDistance)
            {
                r.link = e;
            }
            else
            {
                kept = q;
            }
        }
        for (const tagCrossFlg &r : crossings)
        {
            outPoints.push_back({r.u * m_dx, r.v * m_dy});
            outRecords.push_back(r);
        }
    }
    // Each segment adds only its start vertex, so the final vertex is added once here. Points and
    // records stay parallel throughout.
    outPoints.push_back(points[n - 1]);
    outRecords.push_back(VertexRecord(points[n - 1].x, points[n - 1].y, static_cast<int32_t>(n - 1)));
    return static_cast<int>(outPoints.size()) - static_cast<int>(n);
}

std::unique_ptr<std::vector<CCoordMesh2::tagStationCross>>
CCoordMesh2::TraceStationLine(std::span<const tagStationPoint> points, int tagRule) const
{
    const size_t n = points.size();
    if (n < 2)
    {
        return nullptr;
    }
    auto out = std::make_unique<std::vector<tagStationCross>>();
    auto vertex = [this](const tagStationPoint &p)
    {
        tagCrossFlg r = VertexRecord(p.x, p.y, p.station);
        return tagStationCross{p.station, p.value, p.x, p.y, r};
    };
    std::vector<tagCrossFlg> crossings;
    for (size_t s = 0; s + 1 < n; ++s)
    {
        const tagStationPoint &p0 = points[s];
        const tagStationPoint &p1 = points[s + 1];
        out->push_back(vertex(p0));
        crossings.clear();
        AppendCrossings({p0.x, p0.y}, {p1.x, p1.y}, 0, crossings);
        const double length = SegmentLength(p0.x, p0.y, p1.x, p1.y);
        // Works on a copy of the crossing, whose segment is replaced by the station. No merging
        // happens here, so every link stays -1. The divisions by length are reached only with a
        // crossing, hence for a segment of nonzero length.
        for (tagCrossFlg r : crossings)
        {
            int32_t station;
            if (tagRule == 1)
            {
                station = p0.station;
            }
            else if (tagRule == 2)
            {
                station = p1.station;
            }
            else
            {
                // A crossing exactly halfway takes the start station, since the test is strictly
                // greater than 0.5.
                station = r.distance / length > 0.5 ? p1.station : p0.station;
            }
            r.segment = station;
            // With values 10 and 20 on a segment of 4 m, a crossing at 1 m gets 12.5.
            const double value = p0.value + (p1.value - p0.value) / length * r.distance;
            out->push_back({station, value, r.u * m_dx, r.v * m_dy, r});
        }
    }
    out->push_back(vertex(points[n - 1]));
    return out;
}

// The pass list is dropped; what remains is the marking in the edge maps. A pass needs both an
// entry and an exit crossing, so the stretches before the first and after the last crossing mark
// nothing.
void CCoordMesh2::BuildCrossingMap(std::span<const CPoint2<double>> points)
{
    std::vector<CPoint2<double>> outPoints;
    std::vector<tagCrossFlg> records;
    TracePolyline(points, outPoints, records, kMergeDistance);
    std::vector<tagCellPass> passes;
    MarkCellPasses([&outPoints](uint64_t k) { return outPoints[k]; },
                   [&records](uint64_t k) -> const tagCrossFlg & { return records[k]; }, records.size(),
                   passes);
}

// Destroys the edge records, so pointers held in a tagCellPass or returned by GetEdgeCover dangle
// afterwards. Until then they stay valid, because inserting into a std::map does not move its
// nodes.
void CCoordMesh2::ClearCrossingMaps()
{
    m_vertical.clear();
    m_horizontal.clear();
}

int CCoordMesh2::ClassifyPass(const CPoint2<double> &entry, uint8_t entryCode, const CPoint2<double> &exit,
                              uint8_t exitSide)
{
    const uint8_t c = entryCode;
    if (exitSide != c)
    {
        // The entry code names the side behind the traveller, so a quarter turn to the left from
        // it lands on the right-hand side: entering from the west (0x10) gives south (0x40), which
        // is to the right when moving east.
        if (QuarterTurnLeft(c) == exitSide)
        {
            return kPassRight;
        }
        if (OppositeSide(c) == exitSide)
        {
            return kPassStraight;
        }
        return kPassLeft;
    }
    // Left and right are those of the direction of travel: entering from the north means moving
    // south, so the left end is the eastern one. Equal coordinates count as towards the right end.
    bool towardsLeftEnd;
    switch (c)
    {
    case kNorth:
        towardsLeftEnd = exit.x > entry.x;
        break;
    case kSouth:
        towardsLeftEnd = exit.x < entry.x;
        break;
    case kEast:
        towardsLeftEnd = exit.y < entry.y;
        break;
    case kWest:
        towardsLeftEnd = exit.y > entry.y;
        break;
    default:
        towardsLeftEnd = true;
        break;
    }
    return towardsLeftEnd ? kPassBackLeft : kPassBackRight;
}

CCoordMesh2::RelativeOffset CCoordMesh2::RelativeEdge(uint8_t entryCode, int relative)
{
    const int column = RelativeColumn(relative);
    if (column < 0)
    {
        // An unknown relative code yields the reference corner itself and the horizontal map.
        return {0, 0, 0};
    }
    return kRelative[RelativeRow(entryCode)][column];
}

CCoordMesh2::tagEdgeCover *CCoordMesh2::GetEdgeCover(uint8_t entryCode, int32_t m, int32_t l, int relative,
                                                     int32_t flag)
{
    const RelativeOffset off = RelativeEdge(entryCode, relative);
    const int32_t i = m + off.di;
    const int32_t j = l + off.dj;
    EdgeMap &map = off.vertical ? m_vertical : m_horizontal;
    // The key depends only on the edge, so both cells beside it share one record. Moving east from
    // reference corner (3, 8), the opposite side is vertical edge (4, 7), which is also the entry
    // side of the next cell with corner (4, 8). Direction is set on creation only; later passes
    // leave it alone.
    auto [it, made] = map.try_emplace(EdgeKey(i, j));
    tagEdgeCover &rec = it->second;
    if (made)
    {
        rec.i = i;
        rec.j = j;
        rec.orientation = off.vertical;
        rec.isNew = 1;
        rec.onPath = 0;
        rec.direction = InvertsDirection(entryCode, relative) ? (flag ? 0 : 1) : flag;
    }
    return &rec;
}

double CCoordMesh2::CoverToCorner(tagEdgeCover &rec, uint8_t entryCode, int32_t m, int32_t l, int corner,
                                  double u, double v) const
{
    const RelativeOffset off = RelativeEdge(entryCode, corner);
    const double along = rec.orientation ? v : u;
    // The corner's coordinate along the edge. Entering eastwards at v = 7.25 with l = 8, the
    // entry-right corner has dj = -1, so end is 7, the part is [7, 7.25] and the result is 0.25.
    const double end = rec.orientation ? static_cast<double>(l + off.dj) : static_cast<double>(m + off.di);
    const double lo = std::min(along, end);
    const double hi = std::max(along, end);
    AddCoveredPart(rec, lo, hi);
    // The length is returned even when AddCoveredPart stores nothing, so a pass weight does not
    // depend on what the edge already held.
    return hi - lo;
}

double CCoordMesh2::CoverBetween(tagEdgeCover &rec, uint8_t entryCode, double u0, double v0, double u1,
                                 double v1) const
{
    // Both crossings lie on the entry side, so one coordinate is constant and the other measures
    // the part.
    const bool verticalSide = entryCode == kEast || entryCode == kWest;
    const double a = verticalSide ? v0 : u0;
    const double b = verticalSide ? v1 : u1;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    AddCoveredPart(rec, lo, hi);
    return hi - lo;
}

void CCoordMesh2::AddCoveredPart(tagEdgeCover &rec, double lo, double hi)
{
    if (hi - lo < kSmallestPart || rec.onPath)
    {
        return;
    }
    std::vector<tagCoveredPart> &parts = rec.parts;
    // The initialiser follows the field order of tagCoveredPart, upper before lower.
    parts.push_back({hi, lo});
    std::sort(parts.begin(), parts.end(),
              [](const tagCoveredPart &a, const tagCoveredPart &b) { return a.lower < b.lower; });
    // Overlapping parts and parts separated by a gap up to kJoinGap become one.
    size_t kept = 0;
    for (size_t k = 1; k < parts.size(); ++k)
    {
        if (parts[k].lower - parts[kept].upper <= kJoinGap)
        {
            // The maximum is needed because a part may lie wholly inside the one before it.
            parts[kept].upper = std::max(parts[kept].upper, parts[k].upper);
        }
        else
        {
            parts[++kept] = parts[k];
        }
    }
    parts.resize(kept + 1);
    // The bridged gap counts as covered: [0, 0.3] and [0.305, 1] join into [0, 1], whose length 1
    // exceeds 0.99, and the edge goes on path. From then on its parts are frozen.
    if (parts.size() == 1 && parts[0].upper - parts[0].lower > kOnPathCover)
    {
        rec.onPath = 1;
    }
}

// Records one cell's pass, where d and i are the record indices of the entry and exit crossings.
// The entry must be a crossing, not a vertex, because its kind and line index fix the reference
// corner.
void CCoordMesh2::MarkPass(int64_t d, const tagCrossFlg &entry, const CPoint2<double> &entryPoint, int64_t i,
                           const tagCrossFlg &exit, const CPoint2<double> &exitPoint, uint8_t c,
                           std::span<const CPoint2<double>> pieceUv, std::vector<tagCellPass> &passes)
{
    // Reference corner: the left end of the entry side.
    int32_t m;
    int32_t l;
    if (entry.kind == kVerticalLine)
    {
        m = entry.lineIndex;
        l = static_cast<int32_t>(std::floor(entry.v)) + (c == kWest ? 1 : 0);
    }
    else
    {
        m = static_cast<int32_t>(std::floor(entry.u)) + (c == kNorth ? 1 : 0);
        l = entry.lineIndex;
    }
    const int g = ClassifyPass(entryPoint, c, exitPoint, OppositeSide(EntryCode(exit)));
    // Slots that a pass does not use stay null with weight 0: turning back fills one, a turn two
    // and a straight pass three, so readers have to check the pointers.
    tagCellPass pass{d, i, {nullptr, nullptr, nullptr}, {0.0, 0.0, 0.0}};
    auto coverFrom = [&](int relative, int32_t flag, const tagCrossFlg &from, int corner, int slot)
    {
        tagEdgeCover *rec = GetEdgeCover(c, m, l, relative, flag);
        pass.edges[slot] = rec;
        pass.weights[slot] = CoverToCorner(*rec, c, m, l, corner, from.u, from.v);
        Stamp(*rec, from);
    };
    switch (g)
    {
    case kPassLeft:
        // Example: entering eastwards at (3, 7.25) and leaving through the top at (3.5, 8) covers
        // [7.25, 8] of the entry side with weight 0.75 and [3, 3.5] of the top with weight 0.5.
        coverFrom(kEntrySide, 0, entry, kEntryLeft, 0);
        coverFrom(kLeftSide, 1, exit, kEntryLeft, 1);
        break;
    case kPassRight:
        coverFrom(kEntrySide, 1, entry, kEntryRight, 0);
        coverFrom(kRightSide, 1, exit, kEntryRight, 1);
        break;
    case kPassBackLeft:
    case kPassBackRight:
    {
        tagEdgeCover *rec = GetEdgeCover(c, m, l, kEntrySide, g == kPassBackLeft ? 0 : 1);
        pass.edges[0] = rec;
        pass.weights[0] = CoverBetween(*rec, c, entry.u, entry.v, exit.u, exit.v);
        Stamp(*rec, entry);
        break;
    }
    default:
    {
        // Straight through: the smaller part of the cell carries the path.
        const bool verticalEntry = c == kEast || c == kWest;
        // The piece includes the vertices between entry and exit, so bends inside the cell count
        // towards the area. An exact half goes to the right part.
        const double area = LeftArea(c, pieceUv, verticalEntry ? l : m);
        const bool rightPart = area >= 0.5;
        coverFrom(kEntrySide, rightPart ? 1 : 0, entry, rightPart ? kEntryRight : kEntryLeft, 0);
        tagEdgeCover *side = GetEdgeCover(c, m, l, rightPart ? kRightSide : kLeftSide, 1);
        // The side between the two corners belongs to the path in full, so it is set on path
        // directly without adding parts, and its weight is 1.
        side->onPath = 1;
        Stamp(*side, entry);
        pass.edges[1] = side;
        pass.weights[1] = 1.0;
        coverFrom(kOpposite, rightPart ? 0 : 1, exit, rightPart ? kOppositeRight : kOppositeLeft, 2);
        break;
    }
    }
    passes.push_back(pass);
}
