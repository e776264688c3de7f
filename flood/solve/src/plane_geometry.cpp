// The planar routines of the conditions' geometry.
#include <pvx/plane_geometry.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Serves as a length, as a distance from a line and, in line_crossing, as the sine of the angle
// between two lines. The last two meanings hold because Through scales its lines to a unit normal.
constexpr double kTolerance = 1e-10;
// A bank line's end that comes this close to a cross section counts as crossing it.
constexpr double kEndReach = 0.1;

double distance(const PvxPlanePoint &p, const PvxPlanePoint &q)
{
    return std::hypot(q.x - p.x, q.y - p.y);
}

// For comparing distances only, where the root would change nothing.
double distance_sqr(const PvxPlanePoint &p, const PvxPlanePoint &q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    return dx * dx + dy * dy;
}

// The crossing of two lines; false when they are parallel.
bool line_crossing(const CPvxLineEquation &ls, const CPvxLineEquation &lt, PvxPlanePoint &out)
{
    // Cramer's rule on the two equations. The x axis from (0, 0) to (10, 0) is (0, -1, 0) and the
    // vertical through x = 5, drawn upwards, is (1, 0, -5): det is 1 and the crossing (5, 0).
    const double det = lt.b * ls.a - lt.a * ls.b;
    if (std::fabs(det) <= kTolerance)
        return false;
    out = {(lt.c * ls.b - lt.b * ls.c) / det, (ls.c * lt.a - lt.c * ls.a) / det};
    return true;
}
} // namespace

// Gives a, b, c such that a * x + b * y + c is the signed distance from the line, negative to the
// left of the direction from start to end. For (0, 0) to (10, 0), the point (3, 2) gives -2.
CPvxLineEquation CPvxLineEquation::Through(const PvxPlanePoint &start, const PvxPlanePoint &end)
{
    CPvxLineEquation line{end.y - start.y, start.x - end.x, 0};
    line.c = -line.a * start.x - line.b * start.y;
    const double length = std::sqrt(line.a * line.a + line.b * line.b);
    // Points this close together are not scaled, which avoids dividing by almost nothing. Equal
    // points give an all-zero line, on which SideOf finds every finite point.
    if (length >= kTolerance)
    {
        line.a /= length;
        line.b /= length;
        line.c /= length;
    }
    return line;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
double RoundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // Exactly halfway. For -2.5 `below` is -3 and fmod gives -1, not 0, so the odd value moves up
    // to -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

CPvxPlaneBounds PlaneBoundsOf(const PvxPlaneLine &points)
{
    // The box of no points is the origin itself, which still meets other boxes there, so callers
    // have to check for an empty line themselves.
    if (points.empty())
        return {0, 0, 0, 0};
    CPvxPlaneBounds bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const PvxPlanePoint &point : points)
    {
        bounds.minX = std::min(bounds.minX, point.x);
        bounds.minY = std::min(bounds.minY, point.y);
        bounds.maxX = std::max(bounds.maxX, point.x);
        bounds.maxY = std::max(bounds.maxY, point.y);
    }
    return bounds;
}

// Replaces the contents of `out` and keeps the indices equal to those of `line`.
// IntersectLineWithPolyline depends on that pairing.
void ProjectLineToPlane(const Projection::IProjection &projection, const ORVA::latlon_line_t &line, PvxPlaneLine &out)
{
    out.resize(line.size());
    for (size_t k = 0; k < line.size(); ++k)
        out[k] = projection.ToPlane(line[k]);
}

int SideOf(const CPvxLineEquation &line, const PvxPlanePoint &point)
{
    const double v = line.a * point.x + line.b * point.y + line.c;
    if (std::fabs(v) < kTolerance || v == 0)
        return 0;
    return v > 0 ? 1 : -1;
}

// A segment counts with its start but without its end. A crossing at the joint of two polyline
// segments is therefore found once, with the segment that begins there. Segments on the same line
// have all sides 0 and do not intersect.
bool SegmentsIntersect(const CPvxPlaneSegment &s, const CPvxPlaneSegment &t, PvxPlanePoint &crossing)
{
    const CPvxLineEquation ls = CPvxLineEquation::Through(s.start, s.end);
    const CPvxLineEquation lt = CPvxLineEquation::Through(t.start, t.end);
    const int s_start = SideOf(lt, s.start);
    const int s_end = SideOf(lt, s.end);
    if (s_end == 0 || s_start == s_end)
        return false;
    const int t_start = SideOf(ls, t.start);
    const int t_end = SideOf(ls, t.end);
    if (t_end == 0 || t_start == t_end)
        return false;
    return line_crossing(ls, lt, crossing);
}

// For the segment (0, 0) to (10, 0), the point (3, 4) has its foot at (3, 0) and distance 4; the
// point (13, 4) lies beyond the end and gets the foot (10, 0) and distance 5.
double DistanceToSegment(const CPvxPlaneSegment &segment, const PvxPlanePoint &point, PvxPlanePoint &foot)
{
    const CPvxLineEquation ls = CPvxLineEquation::Through(segment.start, segment.end);
    // The line through the point at right angles to the segment: its normal is the segment's
    // direction, and c makes the point itself give 0.
    const CPvxLineEquation perpendicular{-ls.b, ls.a, ls.b * point.x - ls.a * point.y};
    const int start_side = SideOf(perpendicular, segment.start);
    const int end_side = SideOf(perpendicular, segment.end);
    // The foot lies on the segment when its ends are on opposite sides of the perpendicular, or
    // when it is the start. A foot at the end, or a segment without length, goes to the end
    // comparison below, which gives the right distance as well.
    const bool within = start_side * end_side < 0 || (start_side == 0 && end_side != 0);
    if (within && line_crossing(ls, perpendicular, foot))
        return distance(point, foot);
    const double to_start = distance(point, segment.start);
    const double to_end = distance(point, segment.end);
    foot = to_start < to_end ? segment.start : segment.end;
    return to_start < to_end ? to_start : to_end;
}

double DistanceToSegment(const CPvxPlaneSegment &segment, const PvxPlanePoint &point)
{
    PvxPlanePoint foot;
    return DistanceToSegment(segment, point, foot);
}

// `along` is a length, not a fraction, and is not limited: values below 0 or beyond the end
// continue the line.
PvxPlanePoint PointAlongSegment(const CPvxPlaneSegment &segment, double along)
{
    const double length = distance(segment.start, segment.end);
    if (length == 0)
        return segment.start;
    return {segment.start.x + along * (segment.end.x - segment.start.x) / length,
            segment.start.y + along * (segment.end.y - segment.start.y) / length};
}

// Stays within the polyline. On (0, 0), (3, 0), (3, 4), a distance of 5 uses up 3 on the first
// segment and ends at (3, 2); a distance of 9 gives the last point. An empty polyline leaves `out`
// as it was, so callers set it beforehand.
void PointAtDistanceAlong(const PvxPlaneLine &polyline, double along, PvxPlanePoint &out)
{
    if (along <= 0 || polyline.size() < 2)
    {
        if (!polyline.empty())
            out = polyline.front();
        return;
    }
    for (size_t k = 0; k + 1 < polyline.size(); ++k)
    {
        const CPvxPlaneSegment segment{polyline[k], polyline[k + 1]};
        const double length = distance(segment.start, segment.end);
        if (length > along)
        {
            out = PointAlongSegment(segment, along);
            return;
        }
        out = segment.end;
        along -= length;
        if (along == 0)
            return;
    }
}

// Finds where the section a-b crosses the polyline. With `which` 0 the first crossing along the
// polyline counts, below 0 the one nearest a, above 0 the one nearest b. On failure `crossing` and
// `linePosition` stay unchanged, while `distanceAlong` may already be 0.
bool IntersectLineWithPolyline(const Projection::IProjection &projection, const PvxPlaneLine &points,
                               const ORVA::latlon_line_t &positions, const ORVA::latlon &a, const ORVA::latlon &b,
                               ORVA::latlon &crossing, ORVA::latlon_position &linePosition, int which,
                               double *distanceAlong)
{
    if (points.size() < 2)
        return false;
    if (distanceAlong != nullptr)
        *distanceAlong = 0;
    const CPvxPlaneSegment s{projection.ToPlane(a), projection.ToPlane(b)};
    // The size check above keeps this subtraction from wrapping.
    const size_t last = points.size() - 2;
    bool found = false;
    size_t hit_segment = 0;
    PvxPlanePoint hit{0, 0};
    double hit_along = 0;
    double hit_distance = 0;
    double passed = 0;
    for (size_t k = 0; k <= last; ++k)
    {
        const CPvxPlaneSegment segment{points[k], points[k + 1]};
        PvxPlanePoint point;
        bool hits = SegmentsIntersect(s, segment, point);
        // A bank line that stops just short of the section still counts. The point is then the
        // foot on the section, not the bank's own end. With only two points, both end tests apply
        // to the same segment.
        if (!hits && k == 0)
            hits = DistanceToSegment(s, segment.start, point) < kEndReach;
        if (!hits && k == last)
            hits = DistanceToSegment(s, segment.end, point) < kEndReach;
        if (hits)
        {
            // For a bank from (0, 0) to (10, 0) and a section at x = 10.05, the end test hits at a
            // distance of 0.05 and `along` becomes 10.05, slightly more than the bank's length.
            const double along = passed + distance(segment.start, point);
            if (which == 0)
            {
                found = true;
                hit_segment = k;
                hit = point;
                hit_along = along;
                break;
            }
            const double to_end = distance_sqr(which < 0 ? s.start : s.end, point);
            if (!found || to_end < hit_distance)
            {
                found = true;
                hit_segment = k;
                hit = point;
                hit_along = along;
                hit_distance = to_end;
            }
        }
        passed += distance(segment.start, segment.end);
    }
    if (!found)
        return false;
    crossing = projection.ToLatLon(hit);
    // The fallback covers a `positions` list shorter than `points`, where the segment's second
    // position cannot be read.
    if (hit_segment + 1 < positions.size())
        linePosition = ORVA::latlon_position(hit_segment, positions[hit_segment], positions[hit_segment + 1], crossing);
    else
        linePosition = ORVA::latlon_position(hit_segment, 0);
    if (distanceAlong != nullptr)
        *distanceAlong = hit_along;
    return true;
}

// Fills the bank crossings of a and b, then appends sections between them to `out`, which is not
// cleared. Returns 0, or a code for the crossing that failed: 6 and 10 for the left and right bank
// of a, 5 and 9 for those of b.
int InterpolateTransverseLines(const Projection::IProjection &projection, const ORVA::latlon_line_t &leftLine,
                               const ORVA::latlon_line_t &rightLine, CPvxTransverseLineEnds &a,
                               CPvxTransverseLineEnds &b, double first, double end, double step,
                               std::vector<CPvxTransverseLineEnds> &out)
{
    PvxPlaneLine left;
    PvxPlaneLine right;
    ProjectLineToPlane(projection, leftLine, left);
    ProjectLineToPlane(projection, rightLine, right);

    ORVA::latlon_position position;
    // The left bank takes the crossing nearest the left end and the right bank the one nearest the
    // right end, so a bank that winds across the section more than once is met at its outer
    // crossing.
    const auto cross = [&](CPvxTransverseLineEnds &section, int leftCode, int rightCode) {
        if (!IntersectLineWithPolyline(projection, left, leftLine, section.leftEnd, section.rightEnd,
                                       section.leftCross, position, -1, &section.leftDistance))
            return leftCode;
        if (!IntersectLineWithPolyline(projection, right, rightLine, section.leftEnd, section.rightEnd,
                                       section.rightCross, position, 1, &section.rightDistance))
            return rightCode;
        return 0;
    };
    if (const int code = cross(a, 6, 10))
        return code;
    if (const int code = cross(b, 5, 9))
        return code;

    // Equal distances would divide by zero, and a step that is not positive never ends.
    const double span = b.distance - a.distance;
    // Returns 0 without adding sections, though a and b already have their crossings. Written as
    // !(step > 0), the test also catches NaN.
    if (span == 0 || !std::isfinite(span) || !(step > 0) || !std::isfinite(step) || !std::isfinite(first))
        return 0;

    const auto overhang = [&](const ORVA::latlon &endPoint, const ORVA::latlon &crossing) {
        return distance(projection.ToPlane(endPoint), projection.ToPlane(crossing));
    };
    const double a_left = overhang(a.leftEnd, a.leftCross);
    const double a_right = overhang(a.rightEnd, a.rightCross);
    const double b_left = overhang(b.leftEnd, b.leftCross);
    const double b_right = overhang(b.rightEnd, b.rightCross);

    for (uint64_t k = 0;; ++k)
    {
        // Multiplying instead of adding the step again and again keeps rounding errors from
        // building up. `end` is left out: first 20, step 20 and end 100 give 20, 40, 60 and 80.
        const double d = first + double(k) * step;
        if (!(d < end))
            break;
        // The share of the way from a to b. With a at 0 and b at 100, d = 20 gives 0.2, so left
        // distances of 50 and 150 give 70. It is not limited to 0 to 1, so sections outside the
        // pair are extrapolated.
        const double f = (d - a.distance) / span;
        CPvxTransverseLineEnds section;
        section.distance = d;
        section.leftDistance = a.leftDistance + f * (b.leftDistance - a.leftDistance);
        section.rightDistance = a.rightDistance + f * (b.rightDistance - a.rightDistance);
        PvxPlanePoint l{0, 0};
        PvxPlanePoint r{0, 0};
        PointAtDistanceAlong(left, section.leftDistance, l);
        PointAtDistanceAlong(right, section.rightDistance, r);
        // The direction from the left to the right crossing. If both coincide it stays zero, and
        // the ends fall on the crossings.
        PvxPlanePoint u{r.x - l.x, r.y - l.y};
        const double length = std::hypot(u.x, u.y);
        if (length != 0)
            u = {u.x / length, u.y / length};
        const double left_over = a_left + f * (b_left - a_left);
        const double right_over = a_right + f * (b_right - a_right);
        // Each end lies beyond its crossing by the interpolated overhang. Crossings at (0, 0) and
        // (10, 0) with overhangs 2 and 3 give ends at (-2, 0) and (13, 0).
        section.leftEnd = projection.ToLatLon({l.x - u.x * left_over, l.y - u.y * left_over});
        section.rightEnd = projection.ToLatLon({r.x + u.x * right_over, r.y + u.y * right_over});
        section.leftCross = projection.ToLatLon(l);
        section.rightCross = projection.ToLatLon(r);
        out.push_back(section);
    }
    return 0;
}
