// The context's cell helpers: the conditions hand them cells and lines, and they make the engine's
// boundary conditions, close faces and draw what they did.
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
// The edges of a cell set's outline in key order (i, then j): horizontal edge (i, j) runs from
// node (i, j) to (i + 1, j), vertical edge (i, j) from (i, j) to (i, j + 1); all horizontal ones
// come first. An edge two cells share is counted twice and so is not part of the outline; so is
// every edge of a cell listed twice. A rain area's outline covers a million cells at the start of
// a run, with nothing else going on: the counts are parities on a grid over the cells' box, or,
// where the cells lie too sparse in their box for a grid, over sorted keys.
template <class Horizontal, class Vertical>
void ForEachOutlineEdge(const CPvxCellList &cells, Horizontal horizontalEdge, Vertical verticalEdge)
{
    if (cells.empty())
        return;
    int64_t i0 = cells.front().i, i1 = i0, j0 = cells.front().j, j1 = j0;
    for (const CPvxCell &cell : cells)
    {
        i0 = std::min<int64_t>(i0, cell.i);
        i1 = std::max<int64_t>(i1, cell.i);
        j0 = std::min<int64_t>(j0, cell.j);
        j1 = std::max<int64_t>(j1, cell.j);
    }
    const int64_t columns = i1 - i0 + 1, rows = j1 - j0 + 1;
    if (columns * rows <= 16 * int64_t(cells.size()) + 65536)
    {
        // odd[(i - i0) * rows + (j - j0)]: cell (i, j) is listed an odd number of times. An edge
        // is counted once for each listing of the two cells beside it.
        std::vector<uint8_t> odd(size_t(columns * rows), 0);
        for (const CPvxCell &cell : cells)
            odd[size_t((cell.i - i0) * rows + (cell.j - j0))] ^= 1;
        const auto at = [&](int64_t i, int64_t j) -> uint8_t
        { return i < i0 || i > i1 || j < j0 || j > j1 ? 0 : odd[size_t((i - i0) * rows + (j - j0))]; };
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1 + 1; ++j)
                if (at(i, j) != at(i, j - 1))
                    horizontalEdge(int32_t(i), int32_t(j));
        for (int64_t i = i0; i <= i1 + 1; ++i)
            for (int64_t j = j0; j <= j1; ++j)
                if (at(i, j) != at(i - 1, j))
                    verticalEdge(int32_t(i), int32_t(j));
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> horizontal, vertical;
    horizontal.reserve(cells.size() * 2);
    vertical.reserve(cells.size() * 2);
    for (const CPvxCell &cell : cells)
    {
        horizontal.push_back({cell.i, cell.j});
        horizontal.push_back({cell.i, cell.j + 1});
        vertical.push_back({cell.i, cell.j});
        vertical.push_back({cell.i + 1, cell.j});
    }
    const auto oddOnes = [](std::vector<std::pair<int32_t, int32_t>> &keys, auto edge)
    {
        std::sort(keys.begin(), keys.end());
        for (size_t n = 0; n < keys.size();)
        {
            size_t end = n + 1;
            while (end < keys.size() && keys[end] == keys[n])
                ++end;
            if ((end - n) % 2 != 0)
                edge(keys[n].first, keys[n].second);
            n = end;
        }
    };
    oddOnes(horizontal, horizontalEdge);
    oddOnes(vertical, verticalEdge);
}
} // namespace

PvxPlanePoint CPvxSimulation::Node(int32_t n, int32_t m) const
{
    return {n * cellSizeX, m * cellSizeY};
}

void CPvxSimulation::AddCellsQa(const CPvxCellList &cells, float q)
{
    if (cells.empty())
        return;
    const float share = q / float(cells.size());
    for (const CPvxCell &cell : cells)
        SkPlane_AddQaVar(plane, cell.i, cell.j, share);
}

int32_t CPvxSimulation::AddTunnel(const ORVA::latlon_line_t &line, float width, float height, int mode)
{
    if (line.size() < 2 || !(width > 0) || !(height > 0) || width > meshSizeX)
        return -1;
    const PvxPlanePoint first = projection->ToPlane(line.front());
    const PvxPlanePoint last = projection->ToPlane(line.back());
    const int32_t index = SkPlane_AddBCondTunnel(plane, first.x, first.y, last.x, last.y, width, height);
    if (index >= 0)
    {
        SkPlane_SetBCondTunnelEquationMode(plane, index, mode);
        SkPlane_SetBCondTunnelEquationMode(plane, index + 1, mode);
    }
    return index;
}

void CPvxSimulation::AddWalls(const std::vector<std::pair<ORVA::latlon, double>> &points)
{
    if (points.size() < 2)
        return;
    std::vector<double> triples;
    triples.reserve(points.size() * 3);
    for (const auto &[position, height] : points)
    {
        const PvxPlanePoint p = projection->ToPlane(position);
        triples.insert(triples.end(), {p.x, p.y, height});
    }
    SkPlane_AddBCondWall(plane, triples.data(), int32_t(points.size()));
}

void CPvxSimulation::SetGroundLevels(const std::vector<CellLevel> &levels)
{
    CPvxCellList cells;
    cells.reserve(levels.size());
    for (const CellLevel &entry : levels)
    {
        SkPlane_SetGroundLevel(plane, entry.i, entry.j, float(entry.level));
        cells.push_back({entry.i, entry.j});
    }
    DrawCellOutline(cells, colourClosedFace);
}

void CPvxSimulation::DrawCellOutline(const CPvxCellList &cells, int32_t colour)
{
    ForEachOutlineEdge(
        cells, [&](int32_t i, int32_t j) { drawList->AddLine(Node(i, j), Node(i + 1, j), colour); },
        [&](int32_t i, int32_t j) { drawList->AddLine(Node(i, j), Node(i, j + 1), colour); });
}

void CPvxSimulation::DrawFace(const PvxPlanePoint &p, const PvxPlanePoint &q, CPvxSegmentCollector *collector)
{
    drawList->AddLine(p, q, colourClosedFace);
    if (collector != nullptr)
    {
        collector->Add(p, q);
        collector->Add(q, p);
    }
}

void CPvxSimulation::CloseFaceU(const CPvxCell &cell, CPvxSegmentCollector *collector)
{
    SkPlane_ActivateCellU(plane, cell.i, cell.j, false);
    DrawFace(Node(cell.i, cell.j), Node(cell.i, cell.j + 1), collector);
}

void CPvxSimulation::CloseFaceV(const CPvxCell &cell, CPvxSegmentCollector *collector)
{
    SkPlane_ActivateCellV(plane, cell.i, cell.j, false);
    DrawFace(Node(cell.i, cell.j), Node(cell.i + 1, cell.j), collector);
}

void CPvxSimulation::LineCellElevations(const ORVA::latlon_line_t &line, std::vector<CellLevel> &out)
{
    CPvxCellList cells;
    PolylineToCells(*projection, cellSizeX, cellSizeY, line, cells);
    for (const CPvxCell &cell : cells)
    {
        double elevation = PlaneCellSample(cell.i, cell.j, PlaneCellCentre(cell.i, cell.j));
        if (elevation == kPvxDemNoData && !excludeWaters)
            elevation = 0;
        else if (elevation <= kPvxDemNoData || elevation >= 100000)
            continue;
        out.push_back({cell.i, cell.j, elevation});
    }
}

// --- Storm-surge boundary ----------------------------------------------------------------------------

namespace
{
// The classification grid of a surge polygon: 0 outside, 1 sea (no ground data), 2 land, 3 not
// known yet; a sea cell on the coast adds 0x10 (land to its left), 0x40 (right), 0x80 (below) and
// 0x20 (above).
class SurgeGrid
{
public:
    SurgeGrid(int32_t i0, int32_t j0, int32_t i1, int32_t j1)
        : m_i0(i0), m_j0(j0), m_width(int64_t(i1) - i0 + 1), m_height(int64_t(j1) - j0 + 1),
          m_values(size_t(m_width * m_height), 0)
    {
    }
    uint8_t &at(int32_t i, int32_t j) { return m_values[size_t((int64_t(j) - m_j0) * m_width + (int64_t(i) - m_i0))]; }
    bool IsInner(int32_t i, int32_t j) const
    {
        return i > m_i0 && j > m_j0 && int64_t(i) < m_i0 + m_width - 1 && int64_t(j) < m_j0 + m_height - 1;
    }
    int32_t i0() const { return m_i0; }
    int32_t j0() const { return m_j0; }
    int32_t i1() const { return int32_t(m_i0 + m_width - 1); }
    int32_t j1() const { return int32_t(m_j0 + m_height - 1); }

private:
    int32_t m_i0;
    int32_t m_j0;
    int64_t m_width;
    int64_t m_height;
    std::vector<uint8_t> m_values;
};

constexpr uint8_t kLandLeft = 0x10;
constexpr uint8_t kLandAbove = 0x20;
constexpr uint8_t kLandRight = 0x40;
constexpr uint8_t kLandBelow = 0x80;

bool IsLand(uint8_t value)
{
    return (value & 3) == 2;
}
} // namespace

bool CPvxSimulation::ActivateFacesAlongLine(const ORVA::latlon_line_t &polygon, bool finerDem, bool waterIsLand,
                                            bool closeOutline, float level, std::vector<int32_t> *indexes,
                                            CPvxCellList *cellsOut, CPvxSegmentCollector *collector)
{
    CPvxCellList cells;
    CPvxCellBox box{0, 0, -1, -1};
    PolygonToCells(polygon, *projection, cellSizeX, cellSizeY, cells, &box);
    if (cells.empty())
        return true;
    SurgeGrid grid(box.i0 - 3, box.j0 - 3, box.i1 + 2, box.j1 + 2);

    const uint8_t unknown = finerDem && demLevelMesh.category != 0 ? 3 : 1;
    const uint8_t waterValue = waterIsLand ? 2 : unknown;
    for (const CPvxCell &cell : cells)
    {
        double value;
        uint8_t &entry = grid.at(cell.i, cell.j);
        if (planeLayers[pvx_layer::terrain].Lookup(cell.j, cell.i, value))
        {
            entry = value == kPvxDemNoData ? 1 : 2;
            continue;
        }
        const ORVA::latlon centre = PlaneCellCentre(cell.i, cell.j);
        const ORVA::intrusive_ptr<ORVA::dem_data> tile = demCache.get(centre, demLevelMesh.category, demLevelMesh.level);
        if (!tile)
        {
            entry = 0;
            continue;
        }
        bool water = false;
        const double sample = tile->elevation_nearest(centre, &water);
        entry = water ? waterValue : sample == kPvxDemNoData ? unknown : 2;
    }

    // Cells the mesh's DEM category leaves without data are asked of the default category, which
    // may hold finer data there.
    if (unknown == 3)
        for (int32_t j = grid.j0(); j <= grid.j1(); ++j)
            for (int32_t i = grid.i0(); i <= grid.i1(); ++i)
            {
                uint8_t &entry = grid.at(i, j);
                if (entry != 3)
                    continue;
                const ORVA::latlon centre = PlaneCellCentre(i, j);
                const ORVA::intrusive_ptr<ORVA::dem_data> tile = demCache.get(centre, 0, demLevelMesh.level);
                entry = tile && tile->elevation(centre) != kPvxDemNoData ? 2 : 1;
            }

    for (int32_t j = grid.j0() + 1; j < grid.j1(); ++j)
        for (int32_t i = grid.i0() + 1; i < grid.i1(); ++i)
        {
            uint8_t &entry = grid.at(i, j);
            if (entry != 1)
                continue;
            if (IsLand(grid.at(i - 1, j)))
                entry |= kLandLeft;
            if (IsLand(grid.at(i + 1, j)))
                entry |= kLandRight;
            if (IsLand(grid.at(i, j - 1)))
                entry |= kLandBelow;
            if (IsLand(grid.at(i, j + 1)))
                entry |= kLandAbove;
        }

    if (closeOutline)
    {
        ForEachOutlineEdge(
            cells,
            [&](int32_t i, int32_t j) {
                SkPlane_ActivateCellV(plane, i, j, false);
                drawList->AddLine(Node(i, j), Node(i + 1, j), colourClosedFace);
            },
            [&](int32_t i, int32_t j) {
                SkPlane_ActivateCellU(plane, i, j, false);
                drawList->AddLine(Node(i, j), Node(i, j + 1), colourClosedFace);
            });
    }

    const auto add = [&](int32_t i, int32_t j, int mask) {
        const int32_t index = SkPlane_AddBCondFixedWaterLevel(plane, i, j, level, mask, 0);
        if (indexes != nullptr)
            indexes->push_back(index);
        if (cellsOut != nullptr)
            cellsOut->push_back({i, j});
    };
    for (int32_t j = grid.j0() + 1; j < grid.j1(); ++j)
        for (int32_t i = grid.i0() + 1; i < grid.i1(); ++i)
        {
            const uint8_t b = grid.at(i, j);
            if (b > 15)
            {
                int mask = 1;
                if (cellsOut != nullptr)
                    mask |= (b & kLandLeft ? 2 : 0) | (b & kLandBelow ? 4 : 0);
                add(i, j, mask);
                drawList->AddRect(Node(i, j), Node(i + 1, j + 1), colourFixedLevel, true);
                if (!(b & kLandBelow) && grid.at(i, j - 1) < 16)
                    CloseFaceV({i, j}, collector);
                if (!(b & kLandAbove) && grid.at(i, j + 1) < 16)
                    CloseFaceV({i, j + 1}, collector);
                if (!(b & kLandLeft) && grid.at(i - 1, j) < 16)
                    CloseFaceU({i, j}, collector);
                if (!(b & kLandRight) && grid.at(i + 1, j) < 16)
                    CloseFaceU({i + 1, j}, collector);
            }
            else if (cellsOut != nullptr)
            {
                // A land cell beside the coast exchanges with the sea cell through its own faces.
                const int mask = (grid.at(i, j - 1) & kLandAbove ? 4 : 0) | (grid.at(i - 1, j) & kLandRight ? 2 : 0);
                if (mask != 0)
                    add(i, j, mask);
            }
        }
    return true;
}

// --- Water-depth boundary along a line -----------------------------------------------------------------

void CPvxSimulation::AddFixedLevelLine(const ORVA::latlon_line_t &line, double level, std::vector<int32_t> &indexes,
                                       CPvxSegmentCollector *collector)
{
    if (line.size() < 2)
        return;
    PvxPlaneLine points;
    ProjectLineToPlane(*projection, line, points);
    for (PvxPlanePoint &point : points)
    {
        point = {point.x / cellSizeX, point.y / cellSizeY};
        // A walk toward a point that is not finite would never end.
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return;
    }

    // Each step crosses one face; the cell on the left-hand side of the travel is marked with the
    // side of it that the face is.
    constexpr uint8_t kLeftFace = 1, kUpperFace = 2, kRightFace = 4, kLowerFace = 8;
    std::map<CPvxCell, uint8_t> marks;
    CPvxNode node = CPvxCellLine::RoundToNode(points[0], points[1].x > points[0].x, points[1].y > points[0].y);
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        CPvxCellLine walker;
        walker.Init(points[k], points[k + 1], node);
        for (CPvxNode previous = node; walker.Next(node); previous = node)
        {
            if (node.n == previous.n)
            {
                const int32_t m = std::min(node.m, previous.m);
                if (node.m > previous.m)
                    marks[{node.n - 1, m}] |= kRightFace;
                else
                    marks[{node.n, m}] |= kLeftFace;
            }
            else
            {
                const int32_t n = std::min(node.n, previous.n);
                if (node.n > previous.n)
                    marks[{n, node.m}] |= kLowerFace;
                else
                    marks[{n, node.m - 1}] |= kUpperFace;
            }
        }
    }

    // Where the line runs back along its own faces, the cells on both sides are marked toward the
    // same face and neither takes the level.
    const auto flags = [&](int32_t i, int32_t j) -> uint8_t {
        const auto it = marks.find({i, j});
        return it == marks.end() ? 0 : it->second;
    };
    for (const auto &[cell, f] : marks)
    {
        const int32_t i = cell.i, j = cell.j;
        bool skipped = false;
        if (f & kLowerFace)
        {
            CloseFaceV(cell, collector);
            skipped = (flags(i, j - 1) & kUpperFace) != 0;
        }
        if (f & kUpperFace)
        {
            CloseFaceV({i, j + 1}, collector);
            skipped = skipped || (flags(i, j + 1) & kLowerFace) != 0;
        }
        if (f & kLeftFace)
        {
            CloseFaceU(cell, collector);
            skipped = skipped || (flags(i - 1, j) & kRightFace) != 0;
        }
        if (f & kRightFace)
        {
            CloseFaceU({i + 1, j}, collector);
            skipped = skipped || (flags(i + 1, j) & kLeftFace) != 0;
        }
        if (skipped)
            continue;
        indexes.push_back(SkPlane_AddBCondFixedWaterLevel(plane, i, j, float(level), 1, 0));
        drawList->AddRect(Node(i, j), Node(i + 1, j + 1), colourFixedLevel, true);
    }
}
