// The paddy registry on the engine: the canal each paddy cell drains to, the plane's two paddy
// callbacks, the drainages joined to their rivers and the paddy depths of every record.
#include "river_log_bytes.h"

#include <pvx/area_conditions.h>
#include <pvx/diffusional_river.h>
#include <pvx/paddy_registry.h>
#include <pvx/plane_geometry.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/rasterise.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>

namespace msg = pvxsolve_msg;

namespace
{
using Box = CPvxPlaneBounds;

// Touching boxes meet: x ranges 0 to 10 and 10 to 20 count as overlapping.
bool Meets(const Box &a, const Box &b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool Contains(const Box &box, const PvxPlanePoint &p)
{
    return box.minX <= p.x && p.x <= box.maxX && box.minY <= p.y && p.y <= box.maxY;
}

// The block origin of a cell index: rounded down to a multiple of the block size, also below 0.
int32_t BlockOrigin(int32_t index)
{
    // Plain integer division rounds towards 0 and would put index -1 into block 0. The floor gives
    // -1 / 32 the value -1, hence origin -32, while index 33 gives 32.
    return int32_t(std::floor(double(index) / CPvxPaddyRegistry::kBlock)) * CPvxPaddyRegistry::kBlock;
}

// The first column and row of the 32 x 32 block whose element (0, 0) starts at (x0, y0).
std::pair<int32_t, int32_t> BlockCell(const CPvxSimulation &context, double x0, double y0)
{
    // The origin comes in as a length, and its quotient may land just beside the whole number.
    // Rounding turns 31.9999999 into 32, where truncation would give 31 and shift the whole block
    // by a cell.
    return {int32_t(RoundHalfEven(x0 / context.cellSizeX)), int32_t(RoundHalfEven(y0 / context.cellSizeY))};
}
} // namespace

// Creates the block on first use and otherwise returns the existing one, so earlier offers
// survive. Column -1, row 33 falls into the block at (-32, 32), at element 31 + 1 * 32 = 63.
CPvxCanalCell &CPvxPaddyRegistry::Cell(int32_t column, int32_t row)
{
    const int32_t c0 = BlockOrigin(column);
    const int32_t r0 = BlockOrigin(row);
    Block &block = m_canals.try_emplace({c0, r0}).first->second;
    return block[size_t(column - c0) + size_t(row - r0) * kBlock];
}

// Reads without creating blocks: a cell in a block that no canal reached comes back as a default
// cell, which DamData reports as drainage -1 when its entry is null.
CPvxCanalCell CPvxPaddyRegistry::CanalOf(int32_t column, int32_t row) const
{
    const int32_t c0 = BlockOrigin(column);
    const int32_t r0 = BlockOrigin(row);
    const auto found = m_canals.find({c0, r0});
    if (found == m_canals.end())
        return {};
    return found->second[size_t(column - c0) + size_t(row - r0) * kBlock];
}

// Keeps the nearest canal. The comparison is strict, so at equal distance the entry offered first
// stays, which makes the order of `drainages` count. The cell holds the entry's address, so the
// entries must not move while the cells are in use.
void CPvxPaddyRegistry::Offer(int32_t column, int32_t row, double distance,
                              const CPvxPaddyDrainageEntry &entry)
{
    CPvxCanalCell &cell = Cell(column, row);
    if (distance < cell.distance)
        cell = {distance, &entry};
}

// Offers each canal to the cells within its reach, first along the segments and then around the
// points, and leaves the choice of the nearest to Offer. Only cells whose centre lies in a dam's
// rectangle are considered, so the others get no canal here.
void CPvxPaddyRegistry::AssignCanals()
{
    // The dams' rectangles, each once, and the box around them all.
    std::vector<Box> rectangles;
    for (const CPvxPaddyDamEntry &dam : dams)
    {
        if (dam.grid == nullptr)
            continue;
        const CPvxFloatGrid &grid = *dam.grid;
        // First() and End() hold the row at 0 and the column at 1, so x takes index 1. A grid from
        // row 2, column 3 to row 5, column 7 with cells of 10 spans x 30 to 70 and y 20 to 50.
        const Box box{grid.First()[1] * grid.CellSizeX(), grid.First()[0] * grid.CellSizeY(),
                      grid.End()[1] * grid.CellSizeX(), grid.End()[0] * grid.CellSizeY()};
        const bool listed = std::any_of(rectangles.begin(), rectangles.end(),
                                        [&](const Box &r) {
                                            return r.minX == box.minX && r.minY == box.minY &&
                                                   r.maxX == box.maxX && r.maxY == box.maxY;
                                        });
        if (!listed)
            rectangles.push_back(box);
    }
    if (rectangles.empty())
        return;
    // The union box is a cheap first test only: it also covers the gaps between rectangles, so the
    // rectangles themselves are still checked after it.
    Box all = rectangles[0];
    for (const Box &r : rectangles)
        all = {std::min(all.minX, r.minX), std::min(all.minY, r.minY), std::max(all.maxX, r.maxX),
               std::max(all.maxY, r.maxY)};
    const auto inSomeRectangle = [&](const PvxPlanePoint &p) {
        return std::any_of(rectangles.begin(), rectangles.end(), [&](const Box &r) { return Contains(r, p); });
    };
    const auto meetsSomeRectangle = [&](const Box &box)
    { return std::any_of(rectangles.begin(), rectangles.end(), [&](const Box &r) { return Meets(r, box); }); };

    const double w = m_context.cellSizeX;
    const double h = m_context.cellSizeY;
    // Calls f(column, row, centre) for every cell of the box whose centre lies in the union box and
    // in some rectangle.
    const auto forCells = [&](const Box &box, const auto &f)
    {
        // Both ends are included, so cells that the box only partly covers are visited as well;
        // the callers then decide by the exact shape.
        for (int32_t row = PvxCellIndex(box.minY, h); row <= PvxCellIndex(box.maxY, h); ++row)
            for (int32_t column = PvxCellIndex(box.minX, w); column <= PvxCellIndex(box.maxX, w); ++column)
            {
                // With a width of 10, column 3 has its centre at x = 35.
                const PvxPlanePoint centre{(column + 0.5) * w, (row + 0.5) * h};
                if (Contains(all, centre) && inSomeRectangle(centre))
                    f(column, row, centre);
            }
    };

    for (const CPvxPaddyDrainageEntry &entry : drainages)
    {
        if (entry.canal == nullptr || entry.canal->m_pts.points.empty())
            continue;
        PvxPlaneLine line;
        ProjectLineToPlane(*m_context.projection, entry.canal->m_pts.points, line);
        // The band of the reach on either side of each segment.
        for (size_t k = 1; k < line.size(); ++k)
        {
            const PvxPlanePoint p = line[k - 1];
            const PvxPlanePoint q = line[k];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            // Repeated points have no direction, and the division below would fail on them. The
            // disc pass still covers such a point.
            if (!(length > 0))
                continue;
            // The segment's normal, stretched to the reach. A segment of direction (3, 4) and
            // length 5 gives (-0.8, 0.6) times kCanalReach; adding and subtracting it at both ends
            // gives the band's four corners, listed in order around it.
            const double nx = -(q.y - p.y) / length * kCanalReach;
            const double ny = (q.x - p.x) / length * kCanalReach;
            const PvxPlaneLine buffer{
                {p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}};
            const Box box = PlaneBoundsOf(buffer);
            if (!Meets(box, all) || !meetsSomeRectangle(box))
                continue;
            const CPvxPlaneSegment segment{p, q};
            forCells(box,
                     [&](int32_t column, int32_t row, const PvxPlanePoint &centre)
                     {
                         // The distance is measured to the segment itself, so a cell covered by
                         // several bands, of one canal or of different ones, ends with the
                         // smallest.
                         if (PointInPolygon(buffer, centre))
                             Offer(column, row, DistanceToSegment(segment, centre), entry);
                     });
        }
        // The disc of the reach around each point, which the bands leave out beyond the ends.
        for (const PvxPlanePoint &p : line)
        {
            // The discs also fill the wedge on the outer side of a bend, and are all that a canal
            // of a single point gets.
            const Box box{p.x - kCanalReach, p.y - kCanalReach, p.x + kCanalReach, p.y + kCanalReach};
            if (!Meets(box, all) || !meetsSomeRectangle(box))
                continue;
            forCells(box,
                     [&](int32_t column, int32_t row, const PvxPlanePoint &centre)
                     {
                         const double d = std::hypot(centre.x - p.x, centre.y - p.y);
                         // The box's corners lie farther out than the reach, so the distance is
                         // tested again here.
                         if (d <= kCanalReach)
                             Offer(column, row, d, entry);
                     });
        }
    }
}

// Answers which dams touch the block at (x0, y0). Each slot is set to 0 before any skip, so slots
// without a dam or grid never keep an old value.
void CPvxPaddyRegistry::DamExists(double x0, double y0, uint8_t flags[8]) const
{
    const auto [c0, r0] = BlockCell(m_context, x0, y0);
    for (size_t i = 0; i < kMaxDams; ++i)
    {
        flags[i] = 0;
        if (i >= dams.size() || dams[i].grid == nullptr)
            continue;
        const CPvxFloatGrid &grid = *dams[i].grid;
        // Both ranges leave out their end. For a block starting at column 32, a grid with End 32
        // gives 32 < 32 and does not touch it, while one with End 33 does.
        flags[i] = c0 < grid.End()[1] && r0 < grid.End()[0] && grid.First()[1] < c0 + kBlock &&
                           grid.First()[0] < r0 + kBlock
                       ? 1
                       : 0;
    }
}

void CPvxPaddyRegistry::DamData(double x0, double y0, SkPlanePaddyDamDataTable &table) const
{
    const auto [c0, r0] = BlockCell(m_context, x0, y0);
    for (size_t i = 0; i < std::min(dams.size(), kMaxDams); ++i)
    {
        // The engine may leave out the table or a single dam's array; that dam is then skipped.
        float *ratio = table.paddyDamRatio != nullptr ? table.paddyDamRatio[i] : nullptr;
        if (ratio == nullptr)
            continue;
        const CPvxFloatGrid *grid = dams[i].grid.get();
        for (int32_t row = 0; row < kBlock; ++row)
            for (int32_t column = 0; column < kBlock; ++column)
            {
                // Turns plane indices into indices of the grid. For a block at row 32 and a grid
                // starting at row 40, row 8 of the block becomes r = 0, and row 7 becomes -1,
                // which lies outside and gets ratio 0.
                const int32_t r = r0 + row - (grid != nullptr ? grid->First()[0] : 0);
                const int32_t c = c0 + column - (grid != nullptr ? grid->First()[1] : 0);
                const bool inside =
                    grid != nullptr && r >= 0 && r < grid->Rows() && c >= 0 && c < grid->Columns();
                // The grid stores its values row by row and multiplied by its scale, so the
                // division restores the ratio.
                ratio[row * kBlock + column] =
                    inside ? float(grid->Values().Data()[size_t(r) * size_t(grid->Columns()) + size_t(c)] /
                                   grid->Scale())
                           : 0.0f;
            }
    }
    // Filled apart from the dams' arrays, from what AssignCanals left behind, which therefore has
    // to run first.
    if (table.paddyDrainageIndex != nullptr)
        for (int32_t row = 0; row < kBlock; ++row)
            for (int32_t column = 0; column < kBlock; ++column)
            {
                const CPvxCanalCell cell = CanalOf(c0 + column, r0 + row);
                table.paddyDrainageIndex[row * kBlock + column] =
                    cell.entry != nullptr ? cell.entry->index : -1;
            }
}

// The canal must be set. A river that cannot be resolved costs a warning only: the method returns
// nothing, and Assemble goes on to write the canal's section.
void CPvxPaddyDrainageEntry::ConnectRiver(CPvxSimulation &context) const
{
    const int32_t riverId = canal->m_riverId.value;
    CPvxBaseRiver *river =
        canal->Project() != nullptr ? PvxFindRiverById(canal->Project()->RiverManagers(), riverId) : nullptr;
    // The cast of a null pointer gives null, so a missing project, an unknown id and a river of
    // another kind all end in the warning below.
    CPvxBaseSimRiver *simulation = dynamic_cast<CPvxDiffusionalRiver *>(river) != nullptr
                                       ? PvxFindRiverSimulation(context, river)
                                       : nullptr;
    if (simulation == nullptr || simulation->engineRiver == nullptr)
    {
        ORVA::CStringW text;
        text.Format(L"%d", riverId);
        PvxLogMessage(ORVA::syslog_warning, msg::riverNotFound, static_cast<const wchar_t *>(text));
        return;
    }
    // The canal's distance goes in with its sign turned: 1200 is passed as -1200.
    SkPlaneTwoPaddyDamDrainage_SetRiver(handle, riverId,
                                        SkRiver_SToI(simulation->engineRiver, -canal->m_distance.value));
}

// Writes the dam's id, the number of units and then the units, each with two indices and 900
// depths. The units are gathered first because their number, which goes before them, is known only
// after the walk.
bool CPvxPaddyDamEntry::WriteLog(const CPvxSimulation &context, CQrvsLogWriter &writer, int32_t index) const
{
    const SkPlaneHandle plane = context.plane;
    const float limit = dam->m_maxWaterDepth.value;
    const std::array<int32_t, 1024> &tile = CPvxSimulation::TileIndexTable();
    CPvxRiverLogBytes units;
    int32_t count = 0;
    // The walk moves the plane's current unit, and the depth and index calls below refer to that
    // unit, so nothing inside the loop may start another walk.
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        // A unit without depths for this dam is left out of the count too, which has to equal the
        // units written.
        const float *depth = SkPlane_GetPaddyDamDepth(plane, index);
        if (depth == nullptr)
            continue;
        ++count;
        int32_t i0 = 0;
        int32_t j0 = 0;
        SkPlane_GetIj0(plane, &i0, &j0);
        units.I32(i0 + 1);
        units.I32(j0 + 1);
        std::array<float, 900> own{};
        // Depths are held between 0 and the dam's limit: with a limit of 0.3, a depth of 0.45 is
        // written as 0.3 and -0.01 as 0.
        for (size_t k = 0; k < tile.size(); ++k)
            if (tile[k] >= 0)
                own[size_t(tile[k])] = depth[k] > 0 ? std::min(depth[k], limit) : 0.0f;
        for (const float value : own)
            units.F32(value);
    }
    CPvxRiverLogBytes head;
    head.I32(dam->m_id.value);
    head.I32(count);
    // The head is written even when no unit has depths, so the dam still appears with count 0.
    return head.WriteData(writer) && (units.bytes.empty() || units.WriteData(writer));
}
