// Adding boundary conditions to the plane: the plane's own operations and the adders behind the
// flat interface, which lay tunnels, pumps and walls onto cells.
#include "plane/plane_bcond_kinds.h"

#include "draw_log.h"
#include "plane/plane_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace PlaneTwo
{

std::int32_t CPlaneTwoSim::AddBCond(std::unique_ptr<PlaneTwoBCond::CBCond> bcond)
{
    m_bconds.reserve(m_bconds.size() + 1);
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(bcond->i, bcond->j, k);
    // Also in an Empty block, which cell edits leave Removable: the condition keeps pointing at
    // the block, so it must never be freed.
    unit->flags = static_cast<std::uint8_t>(unit->flags & ~kRemovable);
    bcond->unit = unit;
    bcond->k = k;
    bcond->dx = m_dxF;
    bcond->dy = m_dyF;
    bcond->index = static_cast<std::int32_t>(m_bconds.size());
    bcond->Configurate();
    m_bconds.push_back(std::move(bcond));
    return static_cast<std::int32_t>(m_bconds.size());
}

std::int32_t CPlaneTwoSim::AddAngledBorder(std::int32_t i, std::int32_t j, std::uint8_t flags)
{
    // The key packs the cell as the block key does, so that a negative j stays in the low half.
    const std::uint64_t key = MakeUnitUid(i, j);
    if (const auto it = m_angledBorders.find(key); it != m_angledBorders.end())
    {
        PlaneTwoBCond::CAngledBorder *border = it->second;
        const auto merged = static_cast<std::uint8_t>(border->faceFlags | flags);
        if (merged != border->faceFlags)
        {
            border->faceFlags = merged;
            border->Configurate();
        }
        return border->index;
    }
    auto border = std::make_unique<PlaneTwoBCond::CAngledBorder>();
    border->i = i;
    border->j = j;
    border->faceFlags = flags;
    border->eightNeighbour = IsEightNeighbourMode() ? 1 : 0;
    PlaneTwoBCond::CAngledBorder *added = border.get();
    m_angledBorders.reserve(m_angledBorders.size() + 1);
    AddBCond(std::move(border));
    m_angledBorders.emplace(key, added);
    return added->index;
}

PlaneTwoBCond::CAngledBorder *CPlaneTwoSim::FindAngledBorder(std::int32_t i, std::int32_t j,
                                                             std::uint8_t mask) const
{
    const auto it = m_angledBorders.find(MakeUnitUid(i, j));
    if (it == m_angledBorders.end() || (it->second->faceFlags & mask) == 0)
        return nullptr;
    return it->second;
}

} // namespace PlaneTwo

namespace PlaneTwoBCond
{

using PlaneTwo::CPlaneTwoSim;

namespace
{

constexpr int kColourStructure = 0x800080;
constexpr int kColourWall = 0x505050;
constexpr double kCellMarkInset = 0.05;
// A wall point lies on a grid corner when both its grid coordinates are this close to a whole
// number.
constexpr double kCornerTolerance = 1e-5;
struct Cell
{
    std::int32_t i;
    std::int32_t j;
};

Cell CellAt(const CPlaneTwoSim &plane, double x, double y)
{
    return {PlaneTwo::GridCellIndex(x / plane.Mesh().GetDx()), PlaneTwo::GridCellIndex(y / plane.Mesh().GetDy())};
}

bool EightNeighbour(const CPlaneTwoSim &plane)
{
    return plane.IsEightNeighbourMode();
}

void DrawCellMark(const CPlaneTwoSim &plane, const Cell &c)
{
    const double dx = plane.Mesh().GetDx();
    const double dy = plane.Mesh().GetDy();
    SkEngine::DrawRect((c.i + kCellMarkInset) * dx, (c.j + kCellMarkInset) * dy,
                       (c.i + 1 - kCellMarkInset) * dx, (c.j + 1 - kCellMarkInset) * dy, kColourStructure);
}

template <class T> T *Condition(CPlaneTwoSim &plane, std::int32_t index)
{
    auto &bconds = plane.BConds();
    if (index < 0 || static_cast<std::size_t>(index) >= bconds.size())
        return nullptr;
    return dynamic_cast<T *>(bconds[static_cast<std::size_t>(index)].get());
}

// Adds the two ends of a pair, first then second, once both cells' blocks exist, so that a
// failed block creation leaves no end pointing at a partner that was never added.
template <class T>
std::int32_t AddPair(CPlaneTwoSim &plane, std::unique_ptr<T> first, std::unique_ptr<T> second)
{
    first->partner = second.get();
    second->partner = first.get();
    plane.FindOrCreateUnit(PlaneTwo::CalcUnitUid(first->i, first->j));
    plane.FindOrCreateUnit(PlaneTwo::CalcUnitUid(second->i, second->j));
    plane.BConds().reserve(plane.BConds().size() + 2);
    const std::int32_t index = static_cast<std::int32_t>(plane.BConds().size());
    plane.AddBCond(std::move(first));
    plane.AddBCond(std::move(second));
    return index;
}

// ---- Walls -----------------------------------------------------------------------------------

struct WallPoint
{
    double x;
    double y;
    double height;
};

bool NearWholeNumber(double c)
{
    if (!(std::fabs(c) < PlaneTwo::kGridLimit))
        return false;
    const double f = c - std::floor(c);
    return f < kCornerTolerance || f > 1.0 - kCornerTolerance;
}

// The nearest whole number, halves up.
std::int64_t RoundCorner(double c)
{
    return static_cast<std::int64_t>(std::floor(c + 0.5));
}

// Closes the face when it is still open and puts a wall with the given height on it.
void CloseWithWall(CPlaneTwoSim &plane, std::int32_t i, std::int32_t j, bool xFace, double height, bool touch)
{
    const std::uint64_t uid = PlaneTwo::CalcUnitUid(i, j);
    const std::int32_t k = PlaneTwo::CalcCellElement(i, j);
    PlaneTwo::CPlaneTwoSimUnit *unit = plane.FindOrCreateUnit(uid);
    if ((xFace ? unit->validU[k] : unit->validV[k]) == 0)
        return;
    if (xFace)
        plane.ActivateCellU(i, j, false);
    else
        plane.ActivateCellV(i, j, false);

    auto wall = std::make_unique<CWall>();
    wall->i = i;
    wall->j = j;
    wall->isXFace = xFace ? 1 : 0;
    wall->height = static_cast<float>(height);
    wall->eightNeighbour = EightNeighbour(plane) ? 1 : 0;
    plane.AddBCond(std::move(wall));

    const double dx = plane.Mesh().GetDx();
    const double dy = plane.Mesh().GetDy();
    if (xFace)
        SkEngine::DrawLine(i * dx, j * dy, i * dx, (j + 1) * dy, kColourWall);
    else
        SkEngine::DrawLine(i * dx, j * dy, (i + 1) * dx, j * dy, kColourWall);
    if (touch)
        plane.TouchEdgeNeighbours(uid, PlaneTwo::ClassifyUnitCell(k));
}

// Every pair of corners on one grid line closes each face between them; the face from the m-th
// corner of the walk to the next takes the height interpolated at the m-th, so a pair of
// neighbouring corners keeps its first point's height.
void LayCornerWall(CPlaneTwoSim &plane, const std::vector<WallPoint> &points)
{
    const double dx = plane.Mesh().GetDx();
    const double dy = plane.Mesh().GetDy();
    for (std::size_t p = 0; p + 1 < points.size(); ++p)
    {
        const WallPoint &a = points[p];
        const WallPoint &b = points[p + 1];
        const std::int64_t ai = RoundCorner(a.x / dx);
        const std::int64_t aj = RoundCorner(a.y / dy);
        const std::int64_t bi = RoundCorner(b.x / dx);
        const std::int64_t bj = RoundCorner(b.y / dy);
        const bool horizontal = aj == bj;
        const std::int64_t from = horizontal ? ai : aj;
        const std::int64_t to = horizontal ? bi : bj;
        const std::int64_t steps = std::llabs(to - from);
        const std::int64_t s = to > from ? 1 : -1;
        for (std::int64_t m = 0; m < steps; ++m)
        {
            const std::int64_t c = from + m * s;
            const auto lower = static_cast<std::int32_t>(s > 0 ? c : c - 1);
            const double height =
                a.height + (b.height - a.height) * static_cast<double>(m) / static_cast<double>(steps);
            if (horizontal)
                CloseWithWall(plane, lower, static_cast<std::int32_t>(aj), false, height, false);
            else
                CloseWithWall(plane, static_cast<std::int32_t>(ai), lower, true, height, false);
        }
    }
}

// Every face the polyline's crossing map puts on its path, and no earlier wall took, is closed;
// the height is interpolated along the segment that crossed it.
void LayCrossingWall(CPlaneTwoSim &plane, const std::vector<WallPoint> &points)
{
    std::vector<CPoint2<double>> line;
    line.reserve(points.size());
    for (const WallPoint &p : points)
        line.push_back({p.x, p.y});
    CCoordMesh2 &mesh = plane.Mesh();
    mesh.BuildCrossingMap(line);

    auto heightAt = [&points](const CCoordMesh2::tagEdgeCover &rec)
    {
        const auto last = static_cast<std::int32_t>(points.size()) - 1;
        const std::int32_t s = rec.segment < 0 ? 0 : (rec.segment >= last ? last - 1 : rec.segment);
        const WallPoint &a = points[static_cast<std::size_t>(s)];
        const WallPoint &b = points[static_cast<std::size_t>(s) + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        return length > 0.0 ? a.height + (b.height - a.height) * rec.distance / length : a.height;
    };
    for (CCoordMesh2::EdgeMap *map : {&mesh.VerticalEdges(), &mesh.HorizontalEdges()})
    {
        for (auto &[key, rec] : *map)
        {
            if (!rec.onPath || !rec.isNew)
                continue;
            rec.isNew = 0;
            // A vertical edge (i, j) is the x face of cell (i, j), a horizontal one its y face.
            CloseWithWall(plane, rec.i, rec.j, rec.orientation == 1, heightAt(rec), true);
        }
    }
}

} // namespace

std::int32_t AddTunnel(CPlaneTwoSim &plane, double x0, double y0, double x1, double y1, float width,
                       float height)
{
    const CPoint2<double> line[2] = {{x0, y0}, {x1, y1}};
    std::vector<CPoint2<double>> points;
    std::vector<CCoordMesh2::tagCrossFlg> records;
    if (plane.Mesh().TracePolyline(line, points, records, CCoordMesh2::kMergeDistance) <= 0)
        return -1;

    const Cell entry = CellAt(plane, x0, y0);
    const Cell exit = CellAt(plane, x1, y1);
    auto make = [width, height](const Cell &c)
    {
        auto t = std::make_unique<CTunnel>();
        t->i = c.i;
        t->j = c.j;
        t->width = width;
        t->height = height;
        return t;
    };
    const std::int32_t index = AddPair(plane, make(entry), make(exit));
    DrawCellMark(plane, entry);
    DrawCellMark(plane, exit);
    return index;
}

bool SetTunnelEquationMode(CPlaneTwoSim &plane, std::int32_t index, std::int32_t mode)
{
    CTunnel *tunnel = Condition<CTunnel>(plane, index);
    if (mode < 1 || mode > 5 || !tunnel)
        return false;
    tunnel->mode = mode;
    return true;
}

bool SetTunnelSiphon(CPlaneTwoSim &plane, std::int32_t index, float length, bool circular, float diameter,
                     float manningN, float lossCoefficient)
{
    CTunnel *tunnel = Condition<CTunnel>(plane, index);
    if (!tunnel)
        return false;
    // 2g over one plus the friction loss (Darcy factor 8 g n^2 / R^(1/3) over L / 4R) and the
    // minor losses, R the hydraulic radius.
    const float w = tunnel->width;
    const float h = tunnel->height;
    const float r = circular ? diameter * 0.25f : w * 0.5f * h / (h + w);
    tunnel->mode = circular ? 4 : 5;
    tunnel->lossFactor =
        19.6133f / (std::pow(r, -1.0f / 3.0f) * (manningN * manningN * 78.4532f) * length * (0.25f / r) +
                    1.0f + lossCoefficient);
    return true;
}

std::int32_t AddPumpTs(CPlaneTwoSim &plane, double x0, double y0, double x1, double y1, const float *pairs,
                       std::int32_t count)
{
    auto make = [](const Cell &c)
    {
        auto p = std::make_unique<CPump>();
        p->i = c.i;
        p->j = c.j;
        return p;
    };
    const Cell intakeCell = CellAt(plane, x0, y0);
    const Cell outletCell = CellAt(plane, x1, y1);
    auto intake = make(intakeCell);
    intake->isIntake = 1;
    intake->series.AppendPairs(pairs, count);
    const std::int32_t index = AddPair(plane, std::move(intake), make(outletCell));
    DrawCellMark(plane, intakeCell);
    DrawCellMark(plane, outletCell);
    return index;
}

std::int32_t AddFixedWaterLevel(CPlaneTwoSim &plane, std::int32_t i, std::int32_t j, float constLevel,
                                int faceFlags, bool timeDependent)
{
    auto fixed = std::make_unique<CFixedWaterLevel>();
    fixed->i = i;
    fixed->j = j;
    fixed->constLevel = constLevel;
    fixed->faceFlags = static_cast<std::uint8_t>(faceFlags);
    fixed->timeDependent = timeDependent ? 1 : 0;
    fixed->eightNeighbour = EightNeighbour(plane) ? 1 : 0;
    CFixedWaterLevel *added = fixed.get();
    const std::int32_t index = plane.AddBCond(std::move(fixed)) - 1;
    plane.TouchEdgeNeighbours(added->unit->uid, PlaneTwo::ClassifyUnitCell(added->k));
    return index;
}

void UpdateFixedWaterLevel(CPlaneTwoSim &plane, std::int32_t index, double time, float level, float depth,
                           float u, float v)
{
    if (CFixedWaterLevel *fixed = Condition<CFixedWaterLevel>(plane, index))
        fixed->AddPoint(time, level, depth, u, v);
}

std::int32_t AddWall(CPlaneTwoSim &plane, const double *xyh, std::int32_t count)
{
    const std::int32_t n = xyh && count > 0 ? count : 0;
    std::vector<WallPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p)
        points.push_back({xyh[3 * p], xyh[3 * p + 1], xyh[3 * p + 2]});
    if (points.size() >= 2)
    {
        const double dx = plane.Mesh().GetDx();
        const double dy = plane.Mesh().GetDy();
        bool onCorners = true;
        for (const WallPoint &p : points)
            onCorners = onCorners && NearWholeNumber(p.x / dx) && NearWholeNumber(p.y / dy);
        // A pair that is neither horizontal nor vertical has no faces of its own: the whole wall
        // is laid by its crossings.
        for (std::size_t p = 0; onCorners && p + 1 < points.size(); ++p)
        {
            onCorners = RoundCorner(points[p].x / dx) == RoundCorner(points[p + 1].x / dx) ||
                        RoundCorner(points[p].y / dy) == RoundCorner(points[p + 1].y / dy);
        }
        if (onCorners)
            LayCornerWall(plane, points);
        else
            LayCrossingWall(plane, points);
    }
    return static_cast<std::int32_t>(plane.BConds().size());
}

} // namespace PlaneTwoBCond
