// Rasterising condition geometry onto the calculation mesh.
#include <pvx/rasterise.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
int32_t direction(double from, double to)
{
    // Equal coordinates give -1, so the result is never 0 and can serve directly as a step.
    return to > from ? 1 : -1;
}

int32_t sign_toward(int32_t from, int32_t to, int32_t otherwise)
{
    return to > from ? 1 : to < from ? -1 : otherwise;
}

int32_t round_node(double v, bool tie_down)
{
    // 2.5 becomes 3, or 2 with tie_down; -1.5 becomes -1, or -2 with tie_down. Working from floor
    // keeps "down" meaning toward negative infinity on both sides of zero. PvxCellIndex then
    // limits the result to the int32 range.
    const double below = std::floor(v);
    const double fraction = v - below;
    double r = below;
    if (fraction > 0.5 || (fraction == 0.5 && !tie_down))
        r = below + 1;
    return PvxCellIndex(r, 1.0);
}

bool usable_cell_size(double dx, double dy)
{
    return std::isfinite(dx) && std::isfinite(dy) && dx > 0 && dy > 0;
}

// A segment to rasterise: finite ends on a usable cell size.
bool usable_segment(const PvxPlanePoint &p, const PvxPlanePoint &q, double dx, double dy)
{
    return usable_cell_size(dx, dy) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) &&
           std::isfinite(q.y);
}

// Along x when the segment runs further in x than in y (|b| > |a| of its line).
bool runs_along_x(const PvxPlanePoint &p, const PvxPlanePoint &q)
{
    // In a line a x + b y + c = 0, |b| is the extent in x and |a| the extent in y. A segment at
    // exactly 45 degrees counts as running along y, in agreement with the other tests of this kind
    // below.
    const CPvxLineEquation line = CPvxLineEquation::Through(p, q);
    return std::fabs(line.b) > std::fabs(line.a);
}

// Calls f(k, index) for the cells of one axis from the cell of `from` to the cell of `to`, k
// counting the steps; the samples lie at from + k x size in the direction of `to`.
template <class F> void for_each_step(double from, double to, double size, F f)
{
    // An end that is not finite would walk the whole int32 range.
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    // The indexes are held in 64 bits because the difference of two int32 limits does not fit in
    // 32.
    const int64_t first = PvxCellIndex(from, size);
    const int64_t last = PvxCellIndex(to, size);
    const int64_t step = last >= first ? 1 : -1;
    // From 25 to -5 with size 10 the cells run from 2 to -1: step -1, count 4, samples at 25, 15,
    // 5 and -5. The samples keep the offset of the start, so the last one can lie beyond the end:
    // from 25 to 31 it is at 35. Callers that interpolate have to allow for this.
    const int64_t count = (last - first) * step + 1;
    for (int64_t k = 0; k < count; ++k)
        f(k, count, int32_t(first + k * step), from + double(k * step) * size);
}

// The cells the segment crosses, sampled once per column (or row) of its longer axis.
void segment_cells(const PvxPlanePoint &p, const PvxPlanePoint &q, double dx, double dy, CPvxCellSet &cells)
{
    const CPvxLineEquation line = CPvxLineEquation::Through(p, q);
    // Both coefficients are zero when the two points coincide, and such a segment adds no cells.
    // Past this test, the larger coefficient picked below is not zero and can be divided by.
    if ((line.a == 0 && line.b == 0) || !usable_segment(p, q, dx, dy))
        return;
    if (std::fabs(line.b) > std::fabs(line.a))
        for_each_step(p.x, q.x, dx, [&](int64_t, int64_t, int32_t column, double x) {
            cells.insert({column, PvxCellIndex(-(line.a * x + line.c) / line.b, dy)});
        });
    else
        for_each_step(p.y, q.y, dy, [&](int64_t, int64_t, int32_t row, double y) {
            cells.insert({PvxCellIndex(-(line.b * y + line.c) / line.a, dx), row});
        });
}

template <class Line>
void polyline_cells(const Projection::IProjection &projection, double dx, double dy, const Line &line,
                    CPvxCellList &out)
{
    out.clear();
    if (line.size() < 2)
        return;
    // The set merges cells shared by neighbouring segments. The output therefore follows the order
    // of the set, not the order along the line; SegmentToCells is the one that keeps the latter.
    CPvxCellSet cells;
    PvxPlanePoint previous = projection.ToPlane(ORVA::latlon(line[0].latitude, line[0].longitude));
    for (size_t k = 1; k < line.size(); ++k)
    {
        const PvxPlanePoint point = projection.ToPlane(ORVA::latlon(line[k].latitude, line[k].longitude));
        segment_cells(previous, point, dx, dy, cells);
        previous = point;
    }
    out.assign(cells.begin(), cells.end());
}

// The projected ring and the box of cells its bounds cover.
CPvxCellBox project_polygon(const ORVA::latlon_line_t &polygon, const Projection::IProjection &projection, double dx,
                            double dy, PvxPlaneLine &ring)
{
    // The box is inclusive at both ends. Its indexes pass through PvxCellIndex, so they are
    // limited to the int32 range even for a ring with bad points, and PolygonToCells checks for
    // those separately.
    ProjectLineToPlane(projection, polygon, ring);
    const CPvxPlaneBounds bounds = PlaneBoundsOf(ring);
    return {PvxCellIndex(bounds.minX, dx), PvxCellIndex(bounds.minY, dy), PvxCellIndex(bounds.maxX, dx),
            PvxCellIndex(bounds.maxY, dy)};
}

bool centre_inside(const PvxPlaneLine &ring, const CPvxCell &cell, double dx, double dy)
{
    return PointInPolygon(ring, {(cell.i + 0.5) * dx, (cell.j + 0.5) * dy});
}
} // namespace

int32_t PvxCellIndex(double coordinate, double size)
{
    // floor, not truncation, keeps cells equally wide across zero: -5 with size 10 is cell -1, not
    // 0. NaN fails the test below and becomes 0, and values out of range take the nearest limit,
    // because casting them to int32 directly would be undefined.
    const double index = std::floor(coordinate / size);
    if (!(index > std::numeric_limits<int32_t>::min()))
        return std::isnan(index) ? 0 : std::numeric_limits<int32_t>::min();
    if (index >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(index);
}

void PolylineToCells(const Projection::IProjection &projection, double dx, double dy, const ORVA::latlon_line_t &line,
                     CPvxCellList &out)
{
    polyline_cells(projection, dx, dy, line, out);
}

void PolylineToCells(const Projection::IProjection &projection, double dx, double dy,
                     const ORVA::latlonalt_line_t &line, CPvxCellList &out)
{
    polyline_cells(projection, dx, dy, line, out);
}

void PolylineToCells(const Projection::IProjection &projection, double dx, double dy, const CPvxLatLonPairLine &line,
                     CPvxCellList &out)
{
    polyline_cells(projection, dx, dy, line, out);
}

void SegmentToCells(const PvxPlanePoint &p, const PvxPlanePoint &q, double dx, double dy, CPvxCellEntryList &out)
{
    // Unlike the polyline functions this one does not clear its output. It appends, so a caller
    // can chain segments into one list.
    const CPvxLineEquation line = CPvxLineEquation::Through(p, q);
    if ((line.a == 0 && line.b == 0) || !usable_segment(p, q, dx, dy))
        return;
    const bool along_x = std::fabs(line.b) > std::fabs(line.a);
    int32_t last = 0;
    const auto append = [&](int64_t k, int64_t count, int32_t w, int32_t across) {
        // Positions are fractions of the segment, one equal share per step. With 4 columns they
        // are 0, 0.25, 0.5 and 0.75. If the row changes at the third, the corner cell goes in at
        // 0.375, halfway between its neighbours, so positions keep rising along the list.
        const double v = count < 2 ? 1.0 : 1.0 / double(count);
        const double s = double(k) * v;
        // A change of row (column) first takes the cell at the corner, so the chain stays
        // four-connected.
        if (k > 0 && across != last)
            out.push_back({along_x ? CPvxCell{w, last} : CPvxCell{last, w}, s - v / 2});
        out.push_back({along_x ? CPvxCell{w, across} : CPvxCell{across, w}, s});
        last = across;
    };
    if (along_x)
        for_each_step(p.x, q.x, dx, [&](int64_t k, int64_t count, int32_t column, double x) {
            append(k, count, column, PvxCellIndex(-(line.a * x + line.c) / line.b, dy));
        });
    else
        for_each_step(p.y, q.y, dy, [&](int64_t k, int64_t count, int32_t row, double y) {
            append(k, count, row, PvxCellIndex(-(line.b * y + line.c) / line.a, dx));
        });
}

void PolygonToCells(const ORVA::latlon_line_t &polygon, const Projection::IProjection &projection, double dx,
                    double dy, CPvxCellList &out, CPvxCellBox *box)
{
    // On an early return the output is empty and *box is not written, so a caller that reads the
    // box has to give it a value beforehand.
    out.clear();
    if (polygon.size() < 3)
        return;
    if (!usable_cell_size(dx, dy))
        return;
    PvxPlaneLine ring;
    const CPvxCellBox cells = project_polygon(polygon, projection, dx, dy, ring);
    // A point that is not finite would span the whole int32 range.
    const CPvxPlaneBounds bounds = PlaneBoundsOf(ring);
    if (!usable_segment({bounds.minX, bounds.minY}, {bounds.maxX, bounds.maxY}, dx, dy))
        return;
    // The counters are 64 bits wide because the box may end at the largest int32, which a 32-bit
    // counter could not pass to end the loop.
    for (int64_t j = cells.j0; j <= cells.j1; ++j)
        for (int64_t i = cells.i0; i <= cells.i1; ++i)
            if (centre_inside(ring, {int32_t(i), int32_t(j)}, dx, dy))
                out.push_back({int32_t(i), int32_t(j)});
    // A polygon too small to hold a centre still has its one cell, the middle of its box (the
    // division truncates toward zero).
    if (out.empty())
        out.push_back({int32_t((int64_t(cells.i0) + cells.i1) / 2), int32_t((int64_t(cells.j0) + cells.j1) / 2)});
    if (box != nullptr)
        *box = cells;
}

void PolygonCellsOfSet(const ORVA::latlon_line_t &polygon, const CPvxCellSet &cells,
                       const Projection::IProjection &projection, double dx, double dy, CPvxCellList &out)
{
    out.clear();
    if (polygon.size() < 3)
        return;
    PvxPlaneLine ring;
    const CPvxCellBox box = project_polygon(polygon, projection, dx, dy, ring);
    // The walk is over the given set, so the cost follows its size and not the size of the
    // polygon. The box test comes first because it is cheap and spares most distant cells the walk
    // round the ring. There is no one-cell fallback here: a polygon that covers no centre in the
    // set gives an empty list.
    for (const CPvxCell &cell : cells)
        if (cell.i >= box.i0 && cell.i <= box.i1 && cell.j >= box.j0 && cell.j <= box.j1 &&
            centre_inside(ring, cell, dx, dy))
            out.push_back(cell);
}

// The method counts the edges that a ray from the point toward greater x crosses; an odd number
// means inside. The ring may be open or closed, since index k + n - 1 joins the first point to the
// last and a repeated point makes an edge that is skipped. In an upright square the left and
// bottom sides count as inside, the right and top sides as outside.
bool PointInPolygon(const PvxPlaneLine &ring, const PvxPlanePoint &point)
{
    const size_t n = ring.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (size_t k = 0; k < n; ++k)
    {
        const PvxPlanePoint &previous = ring[(k + n - 1) % n];
        const PvxPlanePoint &current = ring[k];
        if (previous.y == current.y)
            continue;
        if (point.x >= previous.x && point.x >= current.x)
            continue;
        const PvxPlanePoint &lower = previous.y < current.y ? previous : current;
        const PvxPlanePoint &upper = previous.y < current.y ? current : previous;
        // The lower end belongs to the edge and the upper end does not, so a ray through a vertex
        // where two edges continue upward counts one crossing and not two.
        if (point.y < lower.y || point.y >= upper.y)
            continue;
        // An edge wholly to the right needs no further test. Otherwise the cross product tells the
        // side: for an edge from (0,0) to (4,4), the point (1,2) gives 8 - 4 > 0, a crossing,
        // while (3,2) gives 8 - 12, none.
        if ((point.x < previous.x && point.x < current.x) ||
            (upper.x - lower.x) * (point.y - lower.y) - (upper.y - lower.y) * (point.x - lower.x) > 0)
            inside = !inside;
    }
    return inside;
}

// --- the node walker ----------------------------------------------------------------------------

CPvxCellLine::CPvxCellLine(const PvxPlanePoint &p, const PvxPlanePoint &q)
{
    const CPvxLineEquation line = CPvxLineEquation::Through(p, q);
    a = line.a;
    b = line.b;
    c = line.c;
}

CPvxNode CPvxCellLine::RoundToNode(const PvxPlanePoint &point, bool tieDownX, bool tieDownY)
{
    return {round_node(point.x, tieDownX), round_node(point.y, tieDownY)};
}

void CPvxCellLine::Init(const PvxPlanePoint &p, const PvxPlanePoint &q, const CPvxNode &current)
{
    *this = CPvxCellLine(p, q);
    // steep names the long axis of the segment. It breaks ties in Next and tells
    // LineToSegmentFaces which steps carry side cells.
    steep = std::fabs(q.y - p.y) > std::fabs(q.x - p.x);
    sx = direction(p.x, q.x);
    sy = direction(p.y, q.y);
    // A tie at the end point rounds back toward the node where the walk starts, which saves a
    // step: for 4.5 the end is 4 when coming from 2 and 5 when coming from 7.
    endNode = RoundToNode(q, q.x > current.n, q.y > current.m);
}

double CPvxCellLine::DistanceTo(const CPvxNode &node) const
{
    // For two coincident points this is 0 / 0, NaN. Next still moves then, because its comparisons
    // fail and, steep being false, it takes the step in x.
    return std::fabs(a * node.n + b * node.m + c) / std::sqrt(a * a + b * b);
}

bool CPvxCellLine::Next(CPvxNode &node) const
{
    if (node == endNode)
        return false;
    // Once the long axis has arrived, the remaining steps go straight along the other axis to the
    // end node. Choosing by distance here could lead the walk away from it again.
    if (steep && node.m == endNode.m)
    {
        node.n += sign_toward(node.n, endNode.n, sx);
        return true;
    }
    if (!steep && node.n == endNode.n)
    {
        node.m += sign_toward(node.m, endNode.m, sy);
        return true;
    }
    // Steps go toward the end node on an axis that has not reached it, so every walk ends.
    const CPvxNode step_x{node.n + sign_toward(node.n, endNode.n, sx), node.m};
    const CPvxNode step_y{node.n, node.m + sign_toward(node.m, endNode.m, sy)};
    const double to_x = DistanceTo(step_x);
    const double to_y = DistanceTo(step_y);
    // Of the two possible steps the one that stays nearer the line wins, and a tie goes to the
    // long axis. A walk thus moves along one axis at a time and passes along whole cell edges, not
    // across corners.
    if (to_x < to_y || (!(to_y < to_x) && !steep))
        node = step_x;
    else
        node = step_y;
    return true;
}

// --- embankments --------------------------------------------------------------------------------

void LineToSegmentFaces(const Projection::IProjection &projection, double dx, double dy,
                        const ORVA::latlon_line_t &line, std::vector<CPvxSegmentFaces> &out)
{
    // Every record is made anew, so a list handed in again never keeps entries of an earlier line.
    out.clear();
    if (line.size() < 2 || !usable_cell_size(dx, dy))
        return;
    // There is one record per segment, even for a segment that yields no faces, because
    // BreachCells addresses the records by segment index.
    out.resize(line.size() - 1);
    PvxPlaneLine points;
    ProjectLineToPlane(projection, line, points);
    for (PvxPlanePoint &point : points)
    {
        // Dividing by the cell size puts grid lines at whole numbers: node (n, m) is the lower
        // corner of cell (n, m) on both axes.
        point = {point.x / dx, point.y / dy};
        // A walk to a point that is not finite would never end.
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
        {
            out.clear();
            return;
        }
    }

    // A tie at the first point rounds away from the second: at 2.5, heading toward greater x, the
    // walk starts at 2. The node is then carried from one segment to the next without rounding
    // anew, so the faces form an unbroken chain along the whole line.
    CPvxNode node = CPvxCellLine::RoundToNode(points[0], points[1].x > points[0].x, points[1].y > points[0].y);
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        CPvxSegmentFaces &faces = out[k];
        CPvxCellLine walker;
        walker.Init(points[k], points[k + 1], node);
        const CPvxNode start = node;
        const CPvxNode end = walker.endNode;
        const auto fraction = [](int32_t at, int32_t from, int32_t to) {
            // The differences are taken in 64 bits so that they cannot overflow, and a segment
            // that does not advance on this axis gives 0 in place of a division by zero.
            return to != from ? double(int64_t(at) - from) / double(int64_t(to) - from) : 0.0;
        };
        for (CPvxNode previous = node; walker.Next(node); previous = node)
        {
            if (node.n == previous.n)
            {
                // A step in y passes along the face between cells n - 1 and n of row e. From (3,5)
                // to (3,6), going up, e is 5, the left cell is (2,5) and the right one (3,5);
                // going down they change places.
                const int32_t e = std::min(node.m, previous.m);
                faces.xFaces.push_back({node.n, e});
                // Side cells come only from steps along the long axis. The shorter axis adds its
                // faces but no cells, since its steps have no position of their own along the
                // segment.
                if (!walker.steep)
                    continue;
                const double position = fraction(e, start.m, end.m);
                const bool up = node.m > previous.m;
                faces.leftCells.push_back({up ? CPvxCell{node.n - 1, e} : CPvxCell{node.n, e}, position});
                faces.rightCells.push_back({up ? CPvxCell{node.n, e} : CPvxCell{node.n - 1, e}, position});
            }
            else
            {
                // A step in x passes along the face between rows m - 1 and m. From (3,5) to (4,5)
                // the left cell is (3,5), above the line, and the right one is (3,4).
                const int32_t d = std::min(node.n, previous.n);
                faces.yFaces.push_back({d, node.m});
                if (walker.steep)
                    continue;
                const double position = fraction(d, start.n, end.n);
                const bool right = node.n > previous.n;
                faces.leftCells.push_back({right ? CPvxCell{d, node.m} : CPvxCell{d, node.m - 1}, position});
                faces.rightCells.push_back({right ? CPvxCell{d, node.m - 1} : CPvxCell{d, node.m}, position});
            }
        }
    }

    // A cell on both sides of the line (where it runs back over itself) belongs to neither.
    CPvxCellSet left;
    CPvxCellSet right;
    for (const CPvxSegmentFaces &faces : out)
    {
        for (const CPvxCellEntry &entry : faces.leftCells)
            left.insert(entry.cell);
        for (const CPvxCellEntry &entry : faces.rightCells)
            right.insert(entry.cell);
    }
    const auto on_both = [&](const CPvxCellEntry &entry) {
        return left.count(entry.cell) != 0 && right.count(entry.cell) != 0;
    };
    for (CPvxSegmentFaces &faces : out)
        for (CPvxCellEntryList *list : {&faces.leftCells, &faces.rightCells})
        {
            std::erase_if(*list, on_both);
            // BreachCells takes each entry to reach up to the next one's position. If entries at
            // 0, 0.25 and 0.5 lose their first, the next moves from 0.25 to 0, so that the
            // beginning of the segment is still covered.
            if (!list->empty())
                list->front().position = 0;
        }
}

void BreachCells(const std::vector<CPvxSegmentFaces> &segments, const ORVA::latlon_position &start,
                 const ORVA::latlon_position &end, bool left, CPvxCellList &out)
{
    out.clear();
    const uint64_t count = segments.size();
    // A segment index out of range, or a start in a later segment than the end, gives an empty
    // result.
    if (start.index >= count || end.index >= count || start.index > end.index)
        return;
    const auto side = [&](int64_t k) -> const CPvxCellEntryList & {
        return left ? segments[size_t(k)].leftCells : segments[size_t(k)].rightCells;
    };
    // The first segment at or after k with cells on the side, else the nearest before it down to
    // the lower limit; -1 for none.
    const auto with_cells = [&](int64_t k, int64_t lower) -> int64_t {
        for (int64_t i = k; i < int64_t(count); ++i)
            if (!side(i).empty())
                return i;
        for (int64_t i = k - 1; i >= lower; --i)
            if (!side(i).empty())
                return i;
        return -1;
    };
    CPvxCellSet cells;
    // Each entry spans from its position to the next entry's (1 for the last).
    const auto take = [&](int64_t k, auto accept) {
        const CPvxCellEntryList &list = side(k);
        for (size_t e = 0; e < list.size(); ++e)
            if (accept(list[e].position, e + 1 < list.size() ? list[e + 1].position : 1.0))
                cells.insert(list[e].cell);
    };
    const int64_t s0 = int64_t(start.index);
    const int64_t s1 = int64_t(end.index);
    const double f0 = start.fraction;
    const double f1 = end.fraction;
    const int64_t a = with_cells(s0, 0);
    if (a < 0)
        return;
    if (s0 == s1)
    {
        // The comparisons are strict, so spans that merely touch the range are left out. With
        // entries at 0, 0.25, 0.5 and 0.75 and a range from 0.3 to 0.6, those at 0.25 and 0.5 are
        // taken.
        take(a, [&](double position, double span_end) { return f0 < span_end && f1 > position; });
    }
    else
    {
        // Segment a has cells, so with a as the lower limit this search finds a itself at worst,
        // and b does not come before a. When both are the same, the take for a has already dealt
        // with it.
        const int64_t b = with_cells(s1, a);
        take(a, [&](double position, double span_end) { return span_end > f0 && position < 1; });
        // Segments strictly between the two ends are covered in full, so their positions do not
        // matter.
        for (int64_t k = a + 1; k < b; ++k)
            take(k, [](double, double) { return true; });
        if (b >= 0 && b != a)
            take(b, [&](double position, double span_end) { return span_end > 0 && position < f1; });
    }
    out.assign(cells.begin(), cells.end());
}

// --- fills --------------------------------------------------------------------------------------

bool FillWidthIsBounded(double dx, double dy, double width)
{
    // This is the band width in cells on the finer axis, where it is greatest, so one test covers
    // bands in both directions: cells of 10 and a width of 20 give 2.5. Both sizes must be
    // positive, which FillToCells checks before calling.
    return (std::min(dx, dy) / 2 + width) / std::min(dx, dy) <= kPvxMaxFillCellsAcross;
}

void FillToCells(const Projection::IProjection &projection, double dx, double dy, const ORVA::latlonalt_line_t &points,
                 double width, std::vector<CPvxFillEntry> &out)
{
    out.clear();
    struct fill_point
    {
        PvxPlanePoint xy;
        double height;
    };
    // Cell centres sit at half a cell, so the points move by half a cell first.
    std::vector<fill_point> line;
    for (const ORVA::latlonalt &point : points)
    {
        const PvxPlanePoint xy = projection.ToPlane(point);
        const fill_point moved{{xy.x + dx / 2, xy.y + dy / 2}, point.altitude};
        // Repeated points are dropped because a segment without length would divide by zero when t
        // is formed. The height of the first of them is kept.
        if (line.empty() || line.back().xy.x != moved.xy.x || line.back().xy.y != moved.xy.y)
            line.push_back(moved);
    }
    if (line.size() < 2 || !usable_cell_size(dx, dy) || !std::isfinite(width) || width < 0 ||
        !FillWidthIsBounded(dx, dy, width))
        return;

    // emplace does not overwrite, so where bands overlap the earlier segment sets the height, and
    // the corner triangles added last fill only cells that no band has taken.
    std::map<CPvxCell, double> levels;
    const auto band_height = [&](double size) {
        // With size 10, a width of 30 gives floor(3.5) = 3 cells, while 20 gives 2. Narrower fills
        // also get 2, so a band is never a single cell wide.
        const double h = std::floor((size / 2 + width) / size);
        return h >= 3 ? int64_t(h) : int64_t(2);
    };
    for (size_t k = 0; k + 1 < line.size(); ++k)
    {
        const fill_point &p = line[k];
        const fill_point &q = line[k + 1];
        if (!usable_segment(p.xy, q.xy, dx, dy))
            continue;
        const bool along_x = runs_along_x(p.xy, q.xy);
        // The band: H cells across the line at each step along it.
        const double along_from = along_x ? p.xy.x : p.xy.y;
        const double along_to = along_x ? q.xy.x : q.xy.y;
        const double across_from = along_x ? p.xy.y : p.xy.x;
        const double across_to = along_x ? q.xy.y : q.xy.x;
        const double along_size = along_x ? dx : dy;
        const double across_size = along_x ? dy : dx;
        const int64_t h = band_height(across_size);
        for_each_step(along_from, along_to, along_size, [&](int64_t, int64_t, int32_t w, double at) {
            // The last sample can lie past the end of the segment, so t may exceed 1. The centre
            // line is simply continued there, but the height is held between those of the two
            // ends: from 10 to 14, t = 0.5 gives 12 and t = 1.1 gives 14.
            const double t = (at - along_from) / (along_to - along_from);
            const double across = across_from + (across_to - across_from) * t;
            const double level = p.height + (q.height - p.height) * std::clamp(t, 0.0, 1.0);
            const int64_t centre = PvxCellIndex(across, across_size);
            // Three cells run from centre - 1 to centre + 1, and two from centre - 1 to centre.
            // The earlier half-cell shift makes the even case come out right: a line at 10.2 cells
            // moves to 10.7, and cells 9 and 10 meet at 10, the grid line nearest to it.
            for (int64_t r = centre - h / 2; r < centre - h / 2 + h; ++r)
            {
                const CPvxCell cell = along_x ? CPvxCell{w, int32_t(r)} : CPvxCell{int32_t(r), w};
                levels.emplace(cell, level);
            }
        });
    }

    // Outside each bend between a segment along x and one along y, a triangle of cells at the
    // corner's height closes the band.
    const int64_t e = int64_t(std::floor(width / std::min(dx, dy)) * 0.5);
    if (e > 1)
        for (size_t k = 1; k + 1 < line.size(); ++k)
        {
            const PvxPlanePoint &p0 = line[k - 1].xy;
            const PvxPlanePoint &p1 = line[k].xy;
            const PvxPlanePoint &p2 = line[k + 1].xy;
            if (!usable_segment(p0, p1, dx, dy) || !usable_segment(p1, p2, dx, dy))
                continue;
            const bool first_x = runs_along_x(p0, p1);
            if (first_x == runs_along_x(p1, p2))
                continue;
            const int64_t ci = PvxCellIndex(p1.x, dx);
            const int64_t cj = PvxCellIndex(p1.y, dy);
            // The signs point away from both segments: onward along the incoming one and backward
            // along the outgoing one. For a line that runs toward greater x and then turns toward
            // greater y, tx is 1 and ty is -1, the quadrant outside the bend.
            const int64_t tx = first_x ? direction(p0.x, p1.x) : (p2.x > p1.x ? -1 : 1);
            const int64_t ty = first_x ? (p2.y > p1.y ? -1 : 1) : direction(p0.y, p1.y);
            for (int64_t i = 1; i <= e - 1; ++i)
                for (int64_t r = 1; r <= e - i; ++r)
                    levels.emplace(CPvxCell{int32_t(ci + tx * i), int32_t(cj + ty * r)}, line[k].height);
        }
    // The entries come out in the order of the map's cells, not along the line, and each cell
    // appears once.
    out.reserve(levels.size());
    for (const auto &[cell, level] : levels)
        out.push_back({cell, level});
}
