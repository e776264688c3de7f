// The engine-side ditch: the densified line and its sections, the terminal units of its plane
// connector, the drain points along its line, its cell table and its digest.
#include "river_log_bytes.h"

#include <pvx/diffusional_river.h>
#include <pvx/rasterise.h>
#include <pvx/sim_ditch.h>
#include <pvx/simulation.h>

#include <orva/geometry/ellipsoid.h>

#include <cfloat>
#include <cmath>


CPvxSimDitch::CPvxSimDitch(CPvxDitch *ditch) : CPvxBaseSimRiver(ditch) {}

CPvxSimDitch::~CPvxSimDitch() = default;

CPvxDitch &CPvxSimDitch::Ditch() const
{
    return *static_cast<CPvxDitch *>(condition);
}

// Builds the engine river from the ditch's line: time step and validity limits, line points,
// sections from upstream to downstream, and then the ends. It also fills points, which the static
// log, the drain search and the digest read later, so it has to run before them.
bool CPvxSimDitch::CreateEngineRiver(CPvxSimulation &context)
{
    CPvxDitch &ditch = Ditch();
    const ORVA::latlonalt_line_t &line = ditch.m_line.points;
    if (line.size() < 2)
        return false;
    engineRiver = SkRiver_Create(context.ctrl);
    if (engineRiver == nullptr)
        return false;
    // A ditch has no river id on the engine; the log carries the condition's.
    SkRiver_SetRiverId(engineRiver, -1);
    SkRiver_SetDtRange(engineRiver, context.riverDtMax, context.riverDtMin);
    // Leaves the engine no reason to add sections of its own. The spacing is settled by the
    // densified points, and the cell count is checked against them below.
    SkRiver_SetDxMax(engineRiver, FLT_MAX);
    SkRiver_SetDepthValidMin(engineRiver, ditch.m_depthValidMin.value);
    SkRiver_SetAreaValidMin(engineRiver, ditch.m_areaValidMin.value);

    // The line densified to the interval; only the line's own points become engine line points.
    const ORVA::CSpheroid &grs80 = ORVA::CSpheroid::GRS80();
    const Projection::IProjection &projection = *context.projection;
    const double interval = ditch.m_maxTransverseInterval.value;
    // Distances are measured from point 0, the downstream end, and are passed to the engine
    // negated.
    points.clear();
    double sum = 0;
    for (size_t k = 0; k < line.size(); ++k)
    {
        const PvxPlanePoint q = projection.ToPlane(line[k]);
        if (k > 0)
        {
            const double d = grs80.GeodeticDistance(line[k - 1], line[k]);
            sum += d;
            // The number of equal pieces, rounded up so that none is longer than the interval. A
            // segment of 25 with an interval of 10 gives 3 pieces and two added points, at about
            // 8.33 and 16.67. An interval of zero or less adds none.
            const double count = interval > 0 ? std::ceil(d / interval) : 1;
            if (count > 1)
            {
                const PvxPlanePoint p = projection.ToPlane(line[k - 1]);
                double u[3] = {q.x - p.x, q.y - p.y, line[k].altitude - line[k - 1].altitude};
                const double t = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
                // Coinciding plane points have no direction, so the division is skipped and the
                // vector stays zero.
                if (t != 0)
                    for (double &v : u)
                        v /= t;
                for (int64_t j = 1; j < int64_t(count); ++j)
                {
                    const double a = d / count * double(j);
                    const ORVA::latlon position = projection.ToLatLon({p.x + a * u[0], p.y + a * u[1]});
                    points.push_back(ORVA::latlonalt(position, line[k - 1].altitude + a * u[2]));
                }
            }
        }
        points.push_back(line[k]);
        SkRiver_AddLg(engineRiver, -sum, q.x, q.y);
    }

    // The distance is summed again over the densified points, because each section needs its own
    // value and sum only covers the line's original points.
    std::vector<double> c(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        c[i] = c[i - 1] + grs80.GeodeticDistance(points[i - 1], points[i]);

    // Sections from the upstream end (the last point) down to point 0.
    const float roughness = float(ditch.m_roughness.value);
    // Counting down makes -c[i] rise from its lowest value to 0, so engine cell 0 is the last
    // point. The decrement inside the condition lets the unsigned index stop cleanly after 0.
    for (size_t i = points.size(); i-- > 0;)
    {
        const float z = float(points[i].altitude);
        if (ditch.m_shapeType.value != 0)
            SkRiver_AddTrCircle(engineRiver, -c[i], roughness, z, float(ditch.m_diameter.value));
        else
        {
            const float w = float(ditch.m_width.value);
            const float h = float(ditch.m_height.value);
            // Four corners of an open rectangle, with the point's altitude as the top edge. For
            // width 2, height 1.5 and altitude 10 they are (-1, 10), (-1, 8.5), (1, 8.5) and (1,
            // 10).
            const float shape[8] = {-w / 2, z, -w / 2, z - h, w / 2, z - h, w / 2, z};
            SkRiver_AddTr(engineRiver, -c[i], roughness, shape, 8, context.riverCrossSectionParam);
        }
    }
    SkRiver_FinishLgTr(engineRiver);

    const int32_t cells = SkRiver_GetCellNum(engineRiver);
    if (!PvxCellCountMatches(points.size(), cells))
        return false;

    if (!AddEndsAndConfigure(ditch.m_inflow.value, cells))
        return false;
    // Drain points are collected only for rectangular ditches, and only when the run delineates
    // watersheds.
    if (ditch.m_enableConnectionToDrain.value && context.watershedDelineation && ditch.m_shapeType.value == 0)
        CollectDitchDrains(context, c);
    return true;
}

// Walks each densified segment over the terrain grid, which has its own cell size, and stores the
// centre of every cell reported. The distance is interpolated within the segment: between 100 and
// 120, a position of 0.25 gives 105.
void CPvxSimDitch::CollectDitchDrains(CPvxSimulation &context, const std::vector<double> &c)
{
    PvxPlaneLine line;
    for (const ORVA::latlonalt &point : points)
        line.push_back(context.projection->ToPlane(point));
    for (size_t i = 1; i < line.size(); ++i)
    {
        CPvxCellEntryList cells;
        SegmentToCells(line[i - 1], line[i], context.terrainCellX, context.terrainCellY, cells);
        for (const CPvxCellEntry &entry : cells)
            drainPoints.push_back({-1, c[i - 1] + entry.position * (c[i] - c[i - 1]),
                                   (entry.cell.i + 0.5) * context.terrainCellX,
                                   (entry.cell.j + 0.5) * context.terrainCellY, -1});
    }
}

bool CPvxSimDitch::ConnectRivers(CPvxAssemblyState &state)
{
    // The connector is made only if the base connections succeed. CreatePlaneConnector then calls
    // back into ConfigurePlaneConnector below.
    return CPvxBaseSimRiver::ConnectRivers(state) && CreatePlaneConnector(state.context, true);
}

void CPvxSimDitch::ConfigurePlaneConnector(CPvxSimulation &context)
{
    const CPvxDitch &ditch = Ditch();
    const bool fed = std::any_of(ditch.m_inflow.value.begin(), ditch.m_inflow.value.end(),
                                 [](const auto &row) { return row.y > 0; });
    const size_t n = ditch.m_line.points.size();
    // Without a positive inflow the upstream end, the last point, is joined to the plane by a
    // terminal unit. Reading the neighbour at n - 2 relies on the two-point minimum checked in
    // CreateEngineRiver.
    if (!fed)
        AddTerminalUnit(context, ditch.m_line.points[n - 1], ditch.m_line.points[n - 2], true);
    if (ditch.m_closeDownstreamToe.value)
        AddTerminalUnit(context, ditch.m_line.points[0], ditch.m_line.points[1], false);
    if (ditch.m_shapeType.value == 1)
    {
        // A ditch of shape 1 exchanges no water along its sides, so the lateral units of both
        // banks are switched off.
        SkPRConn_SetEnableLateralUnits(planeConnector, 0, 0);
        SkPRConn_SetEnableLateralUnits(planeConnector, 1, 0);
    }
    // Overrides the river width that CreatePlaneConnector enabled just before calling this method.
    SkPRConn_SetEnableRiverWidth(planeConnector, 0);
}

// Picks the plane cell next to the ditch's end, links it to the connector and draws both. With 10
// m cells, an end at (25, 12) and a neighbour at (5, 14), the end lies in cell (2, 1); the line
// arrives along x, so the terminal cell is (3, 1).
void CPvxSimDitch::AddTerminalUnit(CPvxSimulation &context, const ORVA::latlonalt &end,
                                   const ORVA::latlonalt &neighbour, bool front)
{
    const double dx = context.cellSizeX;
    const double dy = context.cellSizeY;
    const PvxPlanePoint e = context.projection->ToPlane(end);
    const PvxPlanePoint m = context.projection->ToPlane(neighbour);
    const int32_t b = PvxCellIndex(e.x, dx);
    const int32_t c = PvxCellIndex(e.y, dy);
    int32_t h = b;
    int32_t l = c;
    // The terminal cell lies beyond the end, along the axis on which the line arrives.
    if (std::fabs(e.x - m.x) >= std::fabs(e.y - m.y))
        h = e.x > m.x ? b + 1 : b - 1;
    else
        l = e.y > m.y ? c + 1 : c - 1;
    // Compares the end's offsets from its cell's centre, and a tie counts as true. In the same
    // example the offsets are 3 in y and 0 in x. The flag also decides which edge of the terminal
    // cell is drawn.
    const bool face = std::fabs(e.y - (c + 0.5) * dy) >= std::fabs(e.x - (b + 0.5) * dx);
    SkPRConn_SetEnableTerminalUnit(planeConnector, front ? 1 : 0, h, l, face ? 1 : 0);
    // Drawn a tenth of a cell off, so the outline stays visible beside the cell grid.
    context.drawList->AddRect({b * dx + 0.1 * dx, c * dy + 0.1 * dy},
                              {(b + 1) * dx + 0.1 * dx, (c + 1) * dy + 0.1 * dy}, int32_t(0xFF000000u),
                              false);
    const PvxPlanePoint from{h * dx + 0.1 * dx, l * dy + 0.1 * dy};
    const PvxPlanePoint to = face ? PvxPlanePoint{(h + 1) * dx + 0.1 * dx, l * dy + 0.1 * dy}
                                  : PvxPlanePoint{h * dx + 0.1 * dx, (l + 1) * dy + 0.1 * dy};
    context.drawList->AddLine(from, to, int32_t(0xFF0000FFu));
}

bool CPvxSimDitch::WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer)
{
    const CPvxDitch &ditch = Ditch();
    const int32_t cells = std::max(SkRiver_GetCellNum(engineRiver), 0);
    const double *s = SkRiver_GetOgs(engineRiver);
    const bool circular = ditch.m_shapeType.value != 0;
    CPvxRiverLogBytes record;
    // Three integers at the head, then 52 bytes for each cell: six doubles and one integer.
    record.bytes.reserve(12 + 52 * size_t(cells));
    record.I32(ditch.m_riverId.value);
    record.I32(cells);
    record.I32(0);
    for (int32_t k = 0; k < cells && size_t(k) < points.size(); ++k)
    {
        // Engine cells run from upstream while points starts downstream, so cell 0 is paired with
        // the last point.
        const ORVA::latlonalt &point = points[points.size() - 1 - size_t(k)];
        record.F64(s != nullptr ? s[k] : 0.0);
        record.F64(point.latitude);
        record.F64(point.longitude);
        record.F64(point.altitude);
        record.I32(ditch.m_shapeType.value);
        // The row layout is the same for both shapes: a circular ditch writes its diameter in the
        // width's place and 0 for the height.
        record.F64(circular ? ditch.m_diameter.value : ditch.m_width.value);
        record.F64(circular ? 0.0 : ditch.m_height.value);
    }
    return record.WriteSection(writer, 4) && CPvxBaseSimRiver::WriteStaticLog(context, writer);
}

void CPvxSimDitch::CountLogItems(QrvsRecordHeader &header)
{
    CPvxBaseSimRiver::CountLogItems(header);
    // Counted without a condition, as WriteCellLog below always writes its block.
    header.riverBlocks += 1;
}

bool CPvxSimDitch::WriteCellLog(CQrvsLogWriter &writer)
{
    return WriteRiverBlock(writer, Ditch().m_riverId.value);
}

// Feeds the raw bytes of the section size, the roughness and the densified altitudes into the
// digest, and returns the byte count with the base class's share. The result depends on the order
// of these calls, so reordering them changes the digest of an unchanged ditch.
size_t CPvxSimDitch::AddToDigest(ORVA::MD5_CTX &digest)
{
    const CPvxDitch &ditch = Ditch();
    size_t bytes = CPvxBaseSimRiver::AddToDigest(digest);
    const auto add = [&](double value)
    {
        ORVA::MD5Update(&digest, &value, sizeof value);
        bytes += sizeof value;
    };
    if (ditch.m_shapeType.value != 0)
        add(ditch.m_diameter.value);
    else
    {
        add(ditch.m_width.value);
        add(ditch.m_height.value);
    }
    add(ditch.m_roughness.value);
    for (const ORVA::latlonalt &point : points)
        add(point.altitude);
    return bytes;
}
