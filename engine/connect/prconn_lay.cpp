// Laying the river onto the plane grid: bank lines, lateral units along them or on a path of
// closed faces, terminal cells and closed ends, and the removal of the cells the river covers.
#include "connect/prconn.h"

#include "connect/prconn_cells.h"
#include "draw_log.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"
#include "river/river_traverse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>

using StationCross = CCoordMesh2::tagStationCross;

namespace
{

// Points of a bank line closer than this along the river (m) are one point.
constexpr double kStationGap = 0.01;
// Runs and segments shorter than this (m) make no unit.
constexpr float kShortestPiece = 0.01f;
constexpr double kEndLineMerge = 1e-6;

constexpr int kColourSegment = 0xFFFF00;
constexpr int kColourDirection = 0x00FF00;
constexpr int kColourTerminal = 0x00FFFF;
constexpr int kColourRightActive = 0xC08000;
constexpr int kColourLeftActive = 0xC04000;
constexpr int kColourRightIdle = 0xC08080;
constexpr int kColourLeftIdle = 0xC04080;
// Insets are fractions of a cell. They differ so that a right and a left unit in the same plane
// cell draw as nested rectangles instead of covering each other.
constexpr double kRightInset = 0.05;
constexpr double kLeftInset = 0.1;

constexpr std::uint8_t kMaskRight = 4;
constexpr std::uint8_t kMaskLeft = 8;
constexpr std::uint8_t kMaskFront = 0x10;
constexpr std::uint8_t kMaskBack = 0x20;

// Side codes sit two bits apart in one byte, so a turn by 2 moves one side clockwise and wraps
// round: south 0x40 becomes west 0x10, and east 0x01 becomes south 0x40. The cast drops what the
// shift pushed above the byte.
std::uint8_t RotateRight(std::uint8_t v, int n)
{
    return static_cast<std::uint8_t>((v >> n) | (v << (8 - n)));
}

std::uint8_t RotateLeft(std::uint8_t v, int n)
{
    return static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}

// The sides of a passed cell on which the river lies, from its entry side g and its pass code:
// the river is on the left of the direction of travel.
std::uint8_t SideCode(std::uint8_t g, int a)
{
    // Entered from the south (0x40), a straight pass gives west (0x10), a right turn west and
    // north (0x14), and a turn back to the right west, north and east (0x15).
    switch (a)
    {
    case CCoordMesh2::kPassStraight:
        return RotateRight(g, 2);
    case CCoordMesh2::kPassRight:
        return static_cast<std::uint8_t>(RotateRight(g, 2) | RotateRight(g, 4));
    case CCoordMesh2::kPassBackRight:
        return static_cast<std::uint8_t>(RotateRight(g, 2) | RotateRight(g, 4) | RotateLeft(g, 2));
    // Passes turning left leave no whole side of the cell to the river, so they add no side bit,
    // and CloseRiverCells cannot start or end a row or column on them alone.
    default:
        return 0;
    }
}

// The step from the crossed cell to the cell that receives the unit; place is false where the
// segment gets no unit, and di and dj then mean nothing.
struct Offset
{
    bool place;
    std::int32_t di;
    std::int32_t dj;
};

// The cell outside the bank that gets the unit of a segment whose middle lies at fraction n of
// the run: for a straight pass the cell on the right of the direction of travel.
Offset OuterNeighbour(std::uint8_t g, int a, float n)
{
    // Rows are ordered by entry side: south, east, north, west. Entered from the south, the outer
    // cells are east for kStraight, south-east for kCorner, north for kAcross and west for kBack.
    static constexpr std::int32_t kStraight[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    static constexpr std::int32_t kCorner[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    static constexpr std::int32_t kAcross[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    static constexpr std::int32_t kBack[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    // An entry code that is not south, east or north is taken as west, so g must be one of the
    // four side codes.
    const int c = g == CCoordMesh2::kSouth ? 0 : g == CCoordMesh2::kEast ? 1 : g == CCoordMesh2::kNorth ? 2 : 3;
    const std::int32_t(*row)[2];
    switch (a)
    {
    case CCoordMesh2::kPassStraight:
        row = kStraight;
        break;
    case CCoordMesh2::kPassRight:
        row = kCorner;
        break;
    case CCoordMesh2::kPassLeft:
        // A left turn has two outer sides, and the segment's place in the run picks one. Entered
        // from the south, a segment centred at 0.3 gets the eastern cell and one at 0.6 the
        // northern.
        row = n <= 0.5f ? kStraight : kAcross;
        break;
    case CCoordMesh2::kPassBackLeft:
        // Turning back to the left leaves three outer sides, one for each third of the run: 0.2
        // gives the side on the right of the entry, 0.5 the one opposite it, 0.8 the last.
        row = n < 1.0f / 3.0f ? kStraight : n >= 2.0f / 3.0f ? kBack : kAcross;
        break;
    default:
        return {false, 0, 0};
    }
    return {true, row[c][0], row[c][1]};
}

bool IsVertex(const StationCross &r)
{
    return r.cross.kind == CCoordMesh2::kVertex;
}

void DrawCell(double dx, double dy, std::int32_t i, std::int32_t j)
{
    const double x0 = i * dx;
    const double y0 = j * dy;
    const double x1 = (i + 1.0) * dx;
    const double y1 = (j + 1.0) * dy;
    SkEngine::DrawRect(x0, y0, x1, y1, 0);
    SkEngine::DrawCross(x0, y0, x1, y1);
}

// The left bank is reversed so that the river lies on the left of travel on both banks, which lets
// SideCode and OuterNeighbour serve either one. Distances then fall along the line, so later code
// takes absolute differences.
std::vector<CCoordMesh2::tagStationPoint> StationPoints(const std::vector<CPRConn::BankPoint> &line, bool reversed)
{
    std::vector<CCoordMesh2::tagStationPoint> points;
    points.reserve(line.size());
    for (const CPRConn::BankPoint &p : line)
        points.push_back({p.tag, p.s, p.x, p.y});
    if (reversed)
        std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

// ---- Bank lines ----------------------------------------------------------------------------

std::vector<CPRConn::BankPoint> CPRConn::BuildBankLine(const std::vector<MapPoint> &cellPoints,
                                                       const std::vector<ChainagePoint> &extraVertices,
                                                       bool midpoints) const
{
    const std::vector<double> &cellS = m_river->GetOgs();
    // Points and distances are paired by index, so the shorter list sets the count. Fewer than two
    // pairs span no line, and the empty result makes LayLaterals lay nothing.
    const std::size_t n = std::min(cellPoints.size(), cellS.size());
    std::vector<BankPoint> points;
    if (n < 2)
        return points;

    // Vertices with a non-finite key or coordinate are left out before the sort, because a NaN key
    // would break the ordering that the sort requires.
    std::vector<ChainagePoint> extra;
    extra.reserve(extraVertices.size());
    for (const ChainagePoint &v : extraVertices)
    {
        if (std::isfinite(v.key) && std::isfinite(v.x) && std::isfinite(v.y))
            extra.push_back(v);
    }
    std::stable_sort(extra.begin(), extra.end(),
                     [](const ChainagePoint &a, const ChainagePoint &b) { return a.key < b.key; });

    points.reserve(2 * n + extra.size() + 2);
    std::size_t e = 0;
    const double s0 = cellS[0];
    for (; e < extra.size() && extra[e].key < s0; ++e)
    {
        if (std::abs(s0 - extra[e].key) >= kStationGap)
            points.push_back({-1, extra[e].key, extra[e].x, extra[e].y});
    }
    for (std::size_t k = 0; k + 1 < n; ++k)
    {
        const auto tag = static_cast<std::int32_t>(k);
        const double sk = cellS[k];
        const double sNext = cellS[k + 1];
        const double middle = (sk + sNext) / 2.0;
        points.push_back({tag, sk, cellPoints[k].x, cellPoints[k].y});
        // The midpoint is where the river cell changes. With cells 0 and 1 at 0 and 100 m it lies
        // at 50 with tag 0, so a crossing at 30 falls in a segment whose larger-distance vertex
        // has tag 0, and one at 70 in a segment whose vertex has tag 1.
        if (midpoints)
            points.push_back({tag, middle, (cellPoints[k].x + cellPoints[k + 1].x) / 2.0,
                              (cellPoints[k].y + cellPoints[k + 1].y) / 2.0});
        // A vertex goes to the nearer cell along the river: between cells at 0 and 100 m, one at
        // 40 gets tag k and one at 60 gets k + 1. A vertex exactly at sk is consumed but not
        // added, as the cell's own point stands there.
        for (; e < extra.size() && extra[e].key < sNext; ++e)
        {
            if (extra[e].key > sk)
                points.push_back({extra[e].key <= middle ? tag : tag + 1, extra[e].key, extra[e].x, extra[e].y});
        }
    }
    points.push_back({static_cast<std::int32_t>(n - 1), cellS[n - 1], cellPoints[n - 1].x, cellPoints[n - 1].y});
    // Here each vertex is compared with the last point added, so vertices crowded together behind
    // the last cell collapse into the first of them.
    for (; e < extra.size(); ++e)
    {
        if (std::abs(extra[e].key - points.back().s) >= kStationGap)
            points.push_back({static_cast<std::int32_t>(n), extra[e].key, extra[e].x, extra[e].y});
    }
    // Non-finite points would defeat the ordering below.
    std::erase_if(points, [](const BankPoint &p)
                  { return !std::isfinite(p.s) || !std::isfinite(p.x) || !std::isfinite(p.y); });
    if (points.size() < 2)
        return {};
    std::stable_sort(points.begin(), points.end(), [](const BankPoint &a, const BankPoint &b) { return a.s < b.s; });

    // Both ends reach two cells further, so that the first and the last cell are entered through
    // a grid line.
    const double reach = 2.0 * m_plane->Mesh().GetDx();
    // Extends the line through b and a past a by reach, measured along the river. With a at s = 0,
    // x = 0, b at s = 50, x = 50 and a reach of 20, f is 1.4 and the new point has s = -20, x =
    // -20. Equal distances would divide by zero, so a itself is returned.
    auto beyond = [reach](const BankPoint &a, const BankPoint &b)
    {
        if (a.s == b.s)
            return a;
        const double s = a.s > b.s ? a.s + reach : a.s - reach;
        const double f = std::abs(reach / (a.s - b.s)) + 1.0;
        return BankPoint{a.tag, s, b.x + (a.x - b.x) * f, b.y + (a.y - b.y) * f};
    };
    // Both end points are computed before either is inserted, since the insertion shifts the
    // indexes.
    const BankPoint front = beyond(points[0], points[1]);
    const BankPoint back = beyond(points[points.size() - 1], points[points.size() - 2]);
    points.insert(points.begin(), front);
    points.push_back(back);

    // Station filter: points at a station stay; others too close to the previous point, to the
    // previous station or to the current station go.
    const int stations = m_river->GetCellNum();
    // c is the station ahead, g the one behind it and f the distance of the last point that was
    // not at a station. At most one station is passed per point, which relies on the line having a
    // point at each station.
    int station = 0;
    double c = m_river->GetTr(0)->GetPosition();
    double g = c;
    double f = points[0].s;
    std::vector<BankPoint> kept;
    kept.reserve(points.size());
    kept.push_back(points[0]);
    for (std::size_t k = 1; k < points.size(); ++k)
    {
        const double s = points[k].s;
        if (s > c && station < stations - 1)
        {
            ++station;
            g = c;
            c = m_river->GetTr(station)->GetPosition();
        }
        // The comparison is exact on purpose: LayBankUnits later looks up the first and last
        // station among the traced records with the same kind of equality, so a station's distance
        // must come through unrounded.
        if (s == c)
        {
            kept.push_back(points[k]);
            continue;
        }
        if (!(s - f < kStationGap || s - g < kStationGap || std::abs(c - s) < kStationGap))
            kept.push_back(points[k]);
        // f moves on even when the point was dropped, so each point is measured against its direct
        // predecessor. Station points skip this line; g covers them once the next station is
        // current.
        f = s;
    }
    return kept;
}

// ---- Units along a bank line ---------------------------------------------------------------

void CPRConn::LayBankUnits(const std::vector<BankPoint> &line, bool right)
{
    const auto stationPoints = StationPoints(line, !right);
    // The right bank line is travelled downstream, its crossings taking the cell of their
    // segment's end; the left one upstream, taking the segment's start: either way the cell of
    // the vertex with the larger distance.
    const auto traced = m_plane->Mesh().TraceStationLine(stationPoints, right ? 2 : 1);
    if (!traced)
        return;
    const std::vector<StationCross> &records = *traced;
    for (const StationCross &r : records)
        SkEngine::DrawPoint(r.x, r.y, 0);

    const int n = m_river->GetCellNum();
    const double firstStation = m_river->GetTr(0)->GetPosition();
    const double lastStation = m_river->GetTr(n - 1)->GetPosition();
    // Returns the first record with exactly this distance, or records.size() when there is none,
    // in which case the bank gets no units.
    auto findValue = [&records](double s)
    {
        std::size_t k = 0;
        while (k < records.size() && records[k].value != s)
            ++k;
        return k;
    };
    // q is the first and p the last station in the direction of travel, so the two river ends
    // change places for the left bank.
    const std::size_t q = findValue(right ? firstStation : lastStation);
    const std::size_t p = findValue(right ? lastStation : firstStation);
    if (q >= records.size() || p >= records.size())
        return;
    // The first station usually lies inside a plane cell. Stepping back to the grid-line crossing
    // before it finds the side through which that cell was entered; the loop below steps forward
    // from the last station to the crossing that leaves its cell.
    std::size_t r = q;
    while (r > 0 && IsVertex(records[r]))
        --r;
    std::size_t stop = p;
    while (stop + 1 < records.size() && IsVertex(records[stop]))
        ++stop;

    std::uint8_t g = CCoordMesh2::EntryCode(records[r].cross);
    // Each grid-line crossing ends the pass through one cell, which began at crossing r. Vertices
    // in between do not end it; LayRunUnits uses them to split the run.
    for (std::size_t p2 = q; p2 <= stop; ++p2)
    {
        if (IsVertex(records[p2]))
            continue;
        // l is the side by which the next cell is entered, so its opposite is the side by which
        // this cell is left: entering the next from the south means leaving this one by the north.
        const std::uint8_t l = CCoordMesh2::EntryCode(records[p2].cross);
        const int a = CCoordMesh2::ClassifyPass({records[r].x, records[r].y}, g, {records[p2].x, records[p2].y},
                                                CCoordMesh2::OppositeSide(l));
        // The pass is classified by its full extent, but units are laid only between the two
        // stations. If the first station lies on a crossing, the first turn of the loop has r
        // equal to p2 and the run is empty.
        LayRunUnits(g, a, records, std::max(q, r), std::min(p2, p), right);
        r = p2;
        g = l;
    }
}

void CPRConn::LayRunUnits(std::uint8_t g, int a, const std::vector<StationCross> &records, std::size_t first,
                          std::size_t last, bool right)
{
    // An empty run comes up regularly, when a station coincides with a grid-line crossing, and
    // must leave no record behind.
    if (first >= last)
        return;
    const StationCross &r0 = records[first];
    const StationCross &rm = records[last];
    const auto runLength = static_cast<float>(std::abs(rm.value - r0.value));
    if (runLength < kShortestPiece)
        return;
    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    // The run's ends lie on the cell's faces, where rounding could pick either neighbour. The
    // point halfway between them lies within the cell.
    const PlaneCell crossed = PlaneCellAt(*m_plane, (r0.x + rm.x) / 2.0, (r0.y + rm.y) / 2.0);
    // The cell is recorded and removed before any unit is considered, so it closes the river's
    // outline even if none of its pieces yields a unit.
    m_crossings.push_back({crossed.i, crossed.j, SideCode(g, a), right ? kMaskRight : kMaskLeft});
    RemovePlaneCell(*m_plane, crossed.i, crossed.j);

    const int cells = m_river->GetCellNum();
    for (std::size_t k = first; k < last; ++k)
    {
        const StationCross &rk = records[k];
        const StationCross &rn = records[k + 1];
        const auto pieceLength = static_cast<float>(std::abs(rn.value - rk.value));
        if (pieceLength < kShortestPiece)
            continue;
        // Position of the piece's middle as a fraction of the run. For a run of 10 m and a piece
        // from 4 to 8 m it is (2 + 4) / 10 = 0.6. The clamp absorbs rounding in the float sums.
        const float middle =
            std::clamp((pieceLength / 2.0f + static_cast<float>(std::abs(rk.value - r0.value))) / runLength, 0.0f, 1.0f);
        const Offset offset = OuterNeighbour(g, a, middle);
        // Tags -1 and N mark the stretches beyond the river's ends; they have no river cell to
        // exchange with and get no unit.
        const std::int32_t cell = rk.station;
        if (!offset.place || cell < 0 || cell >= cells)
            continue;
        const std::int32_t pi = crossed.i + offset.di;
        const std::int32_t pj = crossed.j + offset.dj;

        // Beyond the ground data one unit of a cell and bank spills the river over the whole
        // stretch.
        if (!m_units.empty())
        {
            // Only the latest unit is compared, so a stretch interrupted by another cell, bank or
            // plane cell with ground starts a new unit. The enlarged unit keeps the plane cell and
            // distance of its first piece.
            CPRConnUnit &previous = *m_units.back();
            if (previous.river == m_river && previous.riverCell == cell && (previous.isRight != 0) == right &&
                !previous.planeTakesWater && m_plane->GetCellGroundFlag(pi, pj))
            {
                previous.length += pieceLength;
                previous.width += pieceLength;
                continue;
            }
        }

        const RiverOne::CRiverTraverse &section = *m_river->GetTr(cell);
        const MapPoint bank = !m_riverWidth ? section.GetCentrePoint()
                              : right       ? section.GetRightBankPoint()
                                            : section.GetLeftBankPoint();
        // The unit's distance is the smaller end of its piece on either bank. A left piece
        // travelled from 120 to 110 m is stored at 110, as the intervals of the bank unit lists,
        // which run upwards from s, require.
        auto unit = std::make_unique<CPRConnUnit>(m_unitCounter++, m_river, cell, right, right ? rk.value : rn.value,
                                                  m_plane, pi, pj, pieceLength, offset.di, offset.dj, bank,
                                                  MapPoint{pi * dx, pj * dy});
        if ((offset.di != 0 || offset.dj != 0) && section.HasSideOverflowAngle() != 0.0f)
        {
            // The angle follows the direction of travel: 0 for a piece heading along +x and pi/2
            // along +y. On the left bank travel is upstream. The share is the unit's part of the
            // run, 0.4 for 4 m out of 10.
            unit->angle = static_cast<float>(std::atan2(rn.y - rk.y, rn.x - rk.x));
            unit->share = unit->length / runLength;
            unit->SetDirection(section.GetSideOverflowAngle());
            SkEngine::DrawLine(rk.x, rk.y, rn.x, rn.y, kColourSegment);
            const double mx = (rk.x + rn.x) / 2.0;
            const double my = (rk.y + rn.y) / 2.0;
            SkEngine::DrawLine(mx, my, mx + pieceLength * unit->cosine, my + pieceLength * unit->sine, kColourDirection);
        }
        m_units.push_back(std::move(unit));
    }
}

// ---- Units on a path of closed faces -------------------------------------------------------

void CPRConn::LayFaceUnits(const std::vector<BankPoint> &line, bool right)
{
    (void)right; // every face gets a unit on each side
    const auto stationPoints = StationPoints(line, false);
    // The connector's own mesh: the faces it closes are no walls of the plane's.
    CCoordMesh2 mesh(m_plane->Mesh().GetDx(), m_plane->Mesh().GetDy());
    const auto traced = mesh.TraceStationLine(stationPoints, 2);
    if (!traced)
        return;
    const std::vector<StationCross> &records = *traced;
    mesh.ClearCrossingMaps();
    std::vector<CCoordMesh2::tagCellPass> passes;
    mesh.MarkCellPasses([&records](std::uint64_t k) { return CPoint2<double>{records[k].x, records[k].y}; },
                        [&records](std::uint64_t k) -> const CCoordMesh2::tagCrossFlg & { return records[k].cross; },
                        records.size(), passes);

    // A distance on the river together with the cell and face that hold from there on. The face
    // belongs to the local mesh, so pieces must not outlive it.
    struct Piece
    {
        std::int32_t tag;
        double s;
        CCoordMesh2::tagEdgeCover *face;
    };
    const std::vector<double> &cellS = m_river->GetOgs();
    const int n = m_river->GetCellNum();
    std::size_t begin = 0;
    std::size_t end = passes.size();
    auto entryS = [&](std::size_t k) { return records[static_cast<std::size_t>(passes[k].entry)].value; };
    // Passes entered before the first river cell or after the last are cut off at both ends; they
    // come from the extension that BuildBankLine adds.
    while (begin < end && cellS[0] > entryS(begin))
        ++begin;
    while (end > begin && entryS(end - 1) > cellS[static_cast<std::size_t>(n - 1)])
        --end;

    std::vector<Piece> pieces;
    std::vector<std::size_t> crossings;
    for (std::size_t k = begin; k < end; ++k)
    {
        const CCoordMesh2::tagCellPass &pass = passes[k];
        crossings.clear();
        for (auto c = static_cast<std::size_t>(pass.entry); c <= static_cast<std::size_t>(pass.exit); ++c)
        {
            if (!IsVertex(records[c]))
                crossings.push_back(c);
        }
        // a becomes the first crossing not before the river's start and b the last not beyond its
        // end; records.size() stands for none found. A pass without two distinct crossings, or
        // without any weight, is skipped, which also keeps the divisions below defined.
        std::size_t a = records.size();
        std::size_t b = records.size();
        for (std::size_t c : crossings)
        {
            if (records[c].station != -1)
            {
                a = c;
                break;
            }
        }
        for (auto it = crossings.rbegin(); it != crossings.rend(); ++it)
        {
            if (records[*it].station != n)
            {
                b = *it;
                break;
            }
        }
        const double w1 = pass.weights[0];
        const double w2 = pass.weights[1];
        const double w3 = pass.weights[2];
        const double total = w1 + w2 + w3;
        if (a == records.size() || b == records.size() || a == b || !(total > 0.0))
            continue;
        const double sa = records[a].value;
        const double sb = records[b].value;
        for (std::size_t m = 1; m < crossings.size(); ++m)
        {
            const StationCross &rc = records[crossings[m]];
            // The crossing's fraction of the pass selects the face by cumulated weight. With
            // weights 2, 1 and 1 the limits are 0.5 and 0.75, so a fraction of 0.6 takes the
            // second face. A null face leaves the earlier choice standing.
            const double f = sb != sa ? (rc.value - sa) / (sb - sa) : 0.0;
            CCoordMesh2::tagEdgeCover *face = pass.edges[0];
            if (f > w1 / total && pass.edges[1] != nullptr)
                face = pass.edges[1];
            if (f > (w1 + w2) / total && pass.edges[2] != nullptr)
                face = pass.edges[2];
            pieces.push_back({rc.station, rc.value, face});
        }
        // Each face also gets a piece at the end of its share, so that one without a crossing of
        // its own still appears. With the same weights and a pass from 100 to 120 m, these lie at
        // 110, 115 and 120.
        const double shares[3] = {w1 / total, (w1 + w2) / total, 1.0};
        for (int e = 0; e < 3; ++e)
        {
            if (pass.edges[e] != nullptr)
                pieces.push_back({-1, sa + shares[e] * (sb - sa), pass.edges[e]});
        }
    }

    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &x, const Piece &y) { return x.s < y.s; });
    // Pieces made from shares carry tag -1, and crossings may lie outside the river; both take
    // their cell from the distance instead. The tag indexes the river's sections below, so it has
    // to be valid from here on.
    for (Piece &piece : pieces)
    {
        if (piece.tag < 0 || piece.tag >= n)
            piece.tag = m_river->SToI(piece.s);
    }
    std::vector<Piece> distinct;
    distinct.reserve(pieces.size());
    for (const Piece &piece : pieces)
    {
        // Only neighbours in the sorted order are compared, and the first is kept, so a face gets
        // a further entry wherever the river cell changes along it.
        if (!distinct.empty() && distinct.back().face == piece.face && distinct.back().tag == piece.tag)
            continue;
        distinct.push_back(piece);
    }
    if (distinct.empty())
        return;

    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    // Right ids count up from the bottom and left ids down from the top, so the sort at the end
    // puts the right units first in downstream order and the left ones after them in upstream
    // order. Three faces give R1 R2 R3 L3 L2 L1, renumbered 0 to 5.
    std::int32_t rightId = INT_MIN;
    std::int32_t leftId = INT_MAX;
    double m = distinct.front().s;
    // An entry lasts until the next one begins, so the last entry only closes the one before it. A
    // skipped face leaves m where it was, and the next unit takes over that stretch as well.
    for (std::size_t k = 0; k + 1 < distinct.size(); ++k)
    {
        CCoordMesh2::tagEdgeCover *face = distinct[k].face;
        if (face == nullptr || !face->onPath)
            continue;
        // An x face (i, j) lies on x = i * dx between cells i - 1 and i; the other kind lies on y
        // = j * dy between cells j - 1 and j.
        const bool xFace = face->orientation == 1;
        if (xFace)
        {
            m_plane->ActivateCellU(face->i, face->j, false);
            SkEngine::DrawLine(face->i * dx, face->j * dy, face->i * dx, (face->j + 1.0) * dy, 0);
        }
        else
        {
            m_plane->ActivateCellV(face->i, face->j, false);
            SkEngine::DrawLine(face->i * dx, face->j * dy, (face->i + 1.0) * dx, face->j * dy, 0);
        }
        const double next = distinct[k + 1].s;
        const auto length = static_cast<float>(next - m);
        const std::int32_t cell = distinct[k].tag;
        const MapPoint centre = m_river->GetTr(cell)->GetCentrePoint();
        for (int ch = 1; ch >= 0; --ch)
        {
            // Which side of the face the unit lies on follows from the side of the line, the face's
            // orientation and the direction the path runs along it.
            const int code = ch + 2 * (xFace ? 1 : 0) + 4 * (face->direction != 0 ? 1 : 0);
            std::int32_t pi = face->i;
            std::int32_t pj = face->j;
            // A unit lies either in the face's own cell or in the one before it. For a path
            // running towards +x along a y face, the right unit has code 1 + 4 = 5 and takes the
            // cell below, while the left one has code 4 and keeps (i, j).
            if (code == 0 || code == 5)
                --pj;
            else if (code == 3 || code == 6)
                --pi;
            const std::int32_t id = ch == 1 ? rightId++ : leftId--;
            m_units.push_back(std::make_unique<CPRConnUnit>(id, m_river, cell, ch == 1, m, m_plane, pi, pj, length, 0,
                                                            0, centre, MapPoint{pi * dx, pj * dy}));
        }
        m = next;
    }

    std::stable_sort(m_units.begin(), m_units.end(), [](const auto &x, const auto &y) { return x->id < y->id; });
    std::int32_t id = 0;
    for (const auto &unit : m_units)
        unit->id = id++;
}

// ---- Ends ----------------------------------------------------------------------------------

void CPRConn::AddTerminalCell(bool front, const TerminalSetting &setting)
{
    // Two slots: a second Configurate makes no further terminal cells.
    if (m_terminalCount >= 2)
        return;
    const std::int32_t cell = front ? 0 : m_river->GetCellNum() - 1;
    auto terminal = std::make_unique<CPRConnUnitTerminalCell>(m_river, cell, !front, m_plane, setting.i, setting.j,
                                                              setting.sideFlag != 0);
    // The slot index is the running count and not the end, so the front cell comes first only
    // because Configurate handles the front first.
    m_terminals[m_terminalCount++] = std::move(terminal);
    const MapPoint from = m_river->Lg().Interpolate(m_river->GetOgs()[static_cast<std::size_t>(cell)]);
    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    SkEngine::DrawLine(from.x, from.y, (setting.i + 0.5) * dx, (setting.j + 0.5) * dy, kColourTerminal);
}

// Takes the plane cells under the end section, from right bank to left bank, out of the plane.
// This closes the river's outline between the two bank lines where no terminal cell joins the
// river to the plane.
void CPRConn::CloseRiverEnd(bool front)
{
    const std::int32_t cell = front ? 0 : m_river->GetCellNum() - 1;
    const RiverOne::CRiverTraverse &section = *m_river->GetTr(cell);
    const MapPoint rightPoint = section.GetRightBankPoint();
    const MapPoint leftPoint = section.GetLeftBankPoint();
    const CPoint2<double> line[2] = {{rightPoint.x, rightPoint.y}, {leftPoint.x, leftPoint.y}};
    std::vector<CPoint2<double>> points;
    std::vector<CCoordMesh2::tagCrossFlg> records;
    m_plane->Mesh().TracePolyline(line, points, records, kEndLineMerge);
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
    {
        // The midpoint of each traced piece identifies its cell, since the piece's ends may lie on
        // a face shared by two cells.
        const PlaneCell c =
            PlaneCellAt(*m_plane, (points[k].x + points[k + 1].x) / 2.0, (points[k].y + points[k + 1].y) / 2.0);
        RemovePlaneCell(*m_plane, c.i, c.j);
        // Side 0 keeps an end cell from opening or closing a row or column in CloseRiverCells, yet
        // it still widens the box there and acts as a wall against the fill.
        m_crossings.push_back({c.i, c.j, 0, front ? kMaskFront : kMaskBack});
    }
}

// ---- Configurate ---------------------------------------------------------------------------

void CPRConn::LayLaterals(bool right)
{
    // Without river width the right line follows the cells' centre points, while the left line
    // uses the left bank in either case.
    const std::vector<MapPoint> &cellPoints =
        right ? (m_riverWidth ? m_river->GetBankLine(1) : m_river->GetOg()) : m_river->GetBankLine(2);
    static const std::vector<ChainagePoint> kNone;
    const std::vector<ChainagePoint> *extra = &kNone;
    // Mode 0 changes the river cell halfway between sections, and mode 1 uses the surveyed
    // vertices in place of midpoints. Any other mode leaves the cell points alone.
    if (m_connectionMode == 1)
    {
        if (!right)
            extra = &m_river->SideLg(false).Points();
        else
            extra = m_riverWidth ? &m_river->SideLg(true).Points() : &m_river->Lg().Points();
    }
    const std::vector<BankPoint> line = BuildBankLine(cellPoints, *extra, m_connectionMode == 0);
    if (line.size() < 2)
        return;
    if (m_expression == 0)
        LayBankUnits(line, right);
    else
        LayFaceUnits(line, right);
}

void CPRConn::DrawUnit(const CPRConnUnit &unit) const
{
    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    const bool right = unit.isRight != 0;
    const double inset = right ? kRightInset : kLeftInset;
    // Only units that are enabled, have widthSelect 0 and lie where the plane takes water get the
    // active colour; the rest appear in the idle one.
    const bool active = unit.enabled && unit.widthSelect == 0 && unit.planeTakesWater;
    const int colour = active ? (right ? kColourRightActive : kColourLeftActive)
                              : (right ? kColourRightIdle : kColourLeftIdle);
    SkEngine::DrawRect((unit.planeI + inset) * dx, (unit.planeJ + inset) * dy, (unit.planeI + 1 - inset) * dx,
                       (unit.planeJ + 1 - inset) * dy, colour);
    SkEngine::DrawLine(unit.bankPoint.x, unit.bankPoint.y, (unit.planeI + 0.5) * dx, (unit.planeJ + 0.5) * dy, colour);
}

// The order matters: one-way flags and overflow sections work on units that the laterals have
// made, and CloseRiverCells needs the crossings of both ends and both banks. Without both
// simulators, or with fewer than two river cells, nothing is laid.
void CPRConn::Configurate()
{
    if (m_river == nullptr || m_plane == nullptr || m_river->GetCellNum() < 2)
        return;
    if (m_front.enabled)
        AddTerminalCell(true, m_front);
    else if (m_riverWidth)
        CloseRiverEnd(true);
    if (m_back.enabled)
        AddTerminalCell(false, m_back);
    else if (m_riverWidth)
        CloseRiverEnd(false);
    if (m_rightLaterals)
        LayLaterals(true);
    if (m_leftLaterals)
        LayLaterals(false);
    CopyOneWay();

    const std::vector<RiverOne::OverflowSection> &sections = m_river->GetOverflowSections();
    const std::uint8_t code = m_river->GetEnableReverseOverflow() ? 2 : 3;
    // Side 1 is the right bank and 0 the left. The unit list is built only for a bank that has a
    // section, and once for all of that bank's sections.
    for (const std::uint8_t side : {std::uint8_t{1}, std::uint8_t{0}})
    {
        if (std::none_of(sections.begin(), sections.end(),
                         [side](const RiverOne::OverflowSection &o) { return o.Side == side; }))
            continue;
        const std::vector<BankEntry> list = MakeBankUnitList(side == 1);
        for (const RiverOne::OverflowSection &o : sections)
        {
            if (o.Side == side)
                ApplyOverflowSection(list, o.SFrom, o.STo, code);
        }
    }

    CloseRiverCells();
    m_active.reserve(m_units.size());
    for (const auto &unit : m_units)
        DrawUnit(*unit);
    SkEngine::DrawFlush(false);
}

// ---- Closing the cells between the banks ---------------------------------------------------

void CPRConn::CloseRiverCells()
{
    if (m_crossings.empty())
        return;
    const double dx = m_plane->Mesh().GetDx();
    const double dy = m_plane->Mesh().GetDy();
    // The indexes are compared as unsigned numbers, so negative ones sort behind all others. The
    // same ordering serves the columns later, after i and j are swapped.
    auto byRowThenColumn = [](const CrossingRecord &a, const CrossingRecord &b)
    {
        const auto aj = static_cast<std::uint32_t>(a.j);
        const auto bj = static_cast<std::uint32_t>(b.j);
        return aj != bj ? aj < bj : static_cast<std::uint32_t>(a.i) < static_cast<std::uint32_t>(b.i);
    };
    std::stable_sort(m_crossings.begin(), m_crossings.end(), byRowThenColumn);
    std::vector<CrossingRecord> records;
    records.reserve(m_crossings.size());
    for (const CrossingRecord &r : m_crossings)
    {
        // A cell crossed several times becomes one record with all its sides and masks. In a
        // narrow river a cell crossed by both banks ends up with mask 4 | 8 = 12 and can pair with
        // either bank.
        if (!records.empty() && records.back().i == r.i && records.back().j == r.j)
        {
            records.back().side |= r.side;
            records.back().mask |= r.mask;
            continue;
        }
        records.push_back(r);
    }
    // The crossings are used up here, so a further call without new ones returns at once.
    m_crossings.clear();
    m_crossings.shrink_to_fit();

    // The outline of the river lies within the box of its crossing records, and so does whatever
    // it encloses: nothing outside it is removed, even where the outline is open.
    std::int32_t iMin = records.front().i;
    std::int32_t iMax = iMin;
    std::int32_t jMin = records.front().j;
    std::int32_t jMax = jMin;
    for (const CrossingRecord &r : records)
    {
        iMin = std::min(iMin, r.i);
        iMax = std::max(iMax, r.i);
        jMin = std::min(jMin, r.j);
        jMax = std::max(jMax, r.j);
        DrawCell(dx, dy, r.i, r.j);
    }

    std::vector<PlaneCell> collected;
    // Testing validity first puts a cell on the list only when it is actually taken out. The list
    // also serves as the queue of the fill below, which ends because removed cells are not added
    // again.
    auto removeIfValid = [&](std::int32_t i, std::int32_t j)
    {
        if (m_plane->GetCellValid(i, j) != 1)
            return;
        RemovePlaneCell(*m_plane, i, j);
        collected.push_back({i, j});
    };
    // Requiring opposite banks stops a row from being cleared between two stretches of the same
    // bank, for instance across the land inside a bend.
    auto pairsBanks = [](const CrossingRecord &a, const CrossingRecord &b)
    {
        return ((a.mask & kMaskLeft) != 0 && (b.mask & kMaskRight) != 0) ||
               ((a.mask & kMaskRight) != 0 && (b.mask & kMaskLeft) != 0);
    };
    // Rows: from a cell with the river to its east to the next with the river to its west.
    for (std::size_t k = 0; k + 1 < records.size(); ++k)
    {
        const CrossingRecord &a = records[k];
        const CrossingRecord &b = records[k + 1];
        if (a.j != b.j || (a.side & CCoordMesh2::kEast) == 0 || (b.side & CCoordMesh2::kWest) == 0 || !pairsBanks(a, b))
            continue;
        // The counter is 64 bits wide so that it can step past b.i even at the largest 32-bit
        // index. With a.i = 5 and b.i = 9 the ends are already removed, and 6, 7 and 8 can be
        // collected.
        for (std::int64_t i = a.i; i <= b.i; ++i)
            removeIfValid(static_cast<std::int32_t>(i), a.j);
    }
    // Columns: from a cell with the river to its north to the next with the river to its south.
    for (CrossingRecord &r : records)
        std::swap(r.i, r.j);
    std::stable_sort(records.begin(), records.end(), byRowThenColumn);
    for (std::size_t k = 0; k + 1 < records.size(); ++k)
    {
        const CrossingRecord &a = records[k];
        const CrossingRecord &b = records[k + 1];
        if (a.j != b.j || (a.side & CCoordMesh2::kNorth) == 0 || (b.side & CCoordMesh2::kSouth) == 0 ||
            !pairsBanks(a, b))
            continue;
        for (std::int64_t j = a.i; j <= b.i; ++j)
            removeIfValid(a.j, static_cast<std::int32_t>(j));
    }

    bool leaking = false;
    // Spreads from the cells found above to their valid neighbours, reaching bays that no single
    // row or column spans. Cells already removed along the banks and ends stop it, and the bound
    // is reread as the list grows.
    for (std::size_t c = 0; c < collected.size(); ++c)
    {
        // Copied and not referenced, because removeIfValid may append to the list and move its
        // storage.
        const PlaneCell cell = collected[c];
        const PlaneCell neighbours[4] = {
            {cell.i + 1, cell.j}, {cell.i, cell.j + 1}, {cell.i - 1, cell.j}, {cell.i, cell.j - 1}};
        for (const PlaneCell &nb : neighbours)
        {
            if (nb.i >= iMin && nb.i <= iMax && nb.j >= jMin && nb.j <= jMax)
            {
                removeIfValid(nb.i, nb.j);
                continue;
            }
            // One open place is enough for the message, so after the first the remaining outside
            // neighbours are not looked up.
            if (leaking)
                continue;
            // Outside the box: read without creating the block; a missing block counts as open.
            const PlaneTwo::CellRef ref = m_plane->FindCell(nb.i, nb.j);
            if (ref.unit == nullptr || ref.unit->validS[ref.k] == 1)
            {
                leaking = true;
                SK_LOG("Plane-river connector, riverId=%d: the river's outline is not closed; cells are removed "
                       "only within i=%d..%d, j=%d..%d\n",
                       m_river->GetRiverId(), iMin, iMax, jMin, jMax);
            }
        }
    }
    for (const PlaneCell &cell : collected)
        DrawCell(dx, dy, cell.i, cell.j);
}
