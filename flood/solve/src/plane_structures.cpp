// Embankments and breaches, fills, columns, swamps, tunnels and culverts, pumps and the sewerage,
// and the factories of their managers.
#include <pvx/condition_folder.h>
#include <pvx/plane_structures.h>
#include <pvx/simulation.h>

#include <orva/syslog.h>
#include <pvx/pvx_app.h>

#include <algorithm>
#include <cmath>

namespace
{
// The mesh cells crossed by the line, each once.
template <class Line> CPvxCellList LineCells(const CPvxSimulation &simulation, const Line &line)
{
    CPvxCellList cells;
    PolylineToCells(*simulation.projection, simulation.cellSizeX, simulation.cellSizeY, line, cells);
    return cells;
}

// The simulation's projection and cell sizes go in, so the cells are in the indices that the
// engine calls take. Nothing is kept: CPvxColumn works its cells out in Register and again in
// Activate.
CPvxCellList PolygonCells(const CPvxSimulation &simulation, const ORVA::latlon_line_t &polygon)
{
    CPvxCellList cells;
    PolygonToCells(polygon, *simulation.projection, simulation.cellSizeX, simulation.cellSizeY, cells);
    return cells;
}

// Orders two positions along a line by point index first and by the fraction only within the same
// index, so index 2 with fraction 0.9 comes before index 3 with fraction 0.1. Equal positions are
// not before each other.
bool PositionBefore(const ORVA::latlon_position &a, const ORVA::latlon_position &b)
{
    return a.index < b.index || (a.index == b.index && a.fraction < b.fraction);
}
} // namespace

// --- cells of timed conditions ------------------------------------------------------------------

void CPvxTimedCells::Clear(CPvxSimulation &simulation) const
{
    // Zeroes the engine's value but keeps the list, so that Update can add to the same cells
    // again. The kind has to match the quantity the owner's Update adds to, or that quantity would
    // carry over. The value is set, not reduced by the owner's share, so amounts others added to a
    // shared cell go too; clearing has to come before adding.
    for (const CPvxCell &cell : cells)
        if (m_kind == Kind::lateralFlow)
            SkPlane_SetQaVar(simulation.plane, cell.i, cell.j, 0);
        else
            SkPlane_SetQmEnv(simulation.plane, cell.i, cell.j, 0);
}

// The order matters: Clear walks the list, so emptying the list first would leave the last flow
// standing in the engine. Afterwards the list is empty and a further Clear does nothing.
void CPvxTimedCells::Forget(CPvxSimulation &simulation)
{
    Clear(simulation);
    cells.clear();
}

// --- embankments and breaches -------------------------------------------------------------------

CPvxEmbankBreak::CPvxEmbankBreak(CPvxProject *project, CPvxEmbank *parent)
    : CPvxPolyLine(L"embankBreak", project), m_parent(parent)
{
}

// Finds the cells the breach feeds. They come from the parent's segments, so CPvxEmbank::Register
// has to have rebuilt those first, which it does before it registers its breaks.
bool CPvxEmbankBreak::Register(CPvxSimulation &simulation)
{
    // The two ends may be stored in either order along the line; copies are swapped so that
    // BreachCells gets the earlier one first and the stored attributes stay as they were.
    ORVA::latlon_position start = m_pos0.value, end = m_pos1.value;
    if (PositionBefore(end, start))
        std::swap(start, end);
    // Emptied here so that a repeated Register keeps no cells of the last one, and a break without
    // a parent ends with none. That case still counts as registered.
    m_timed.cells.clear();
    if (m_parent != nullptr)
        BreachCells(m_parent->Segments(), start, end, m_isLeft.value, m_timed.cells);
    simulation.DrawCellOutline(m_timed.cells, CPvxSimulation::colourFixedLevel);
    return true;
}

// Sets up only the flow table; the cells were already found in Register because they depend on the
// embankment's segments.
void CPvxEmbankBreak::Activate(CPvxSimulation &)
{
    m_timed.cursor.Reset(m_flowRate.value);
}

void CPvxEmbankBreak::Deactivate(CPvxSimulation &simulation)
{
    m_timed.Forget(simulation);
}

// Update adds its flow to the cells, so the amount of the step before has to be zeroed first, or
// the inflow would grow from step to step.
void CPvxEmbankBreak::BeforeStep(CPvxSimulation &simulation)
{
    m_timed.Clear(simulation);
}

void CPvxEmbankBreak::Update(CPvxSimulation &simulation, double elapsed)
{
    // A negative table value counts as zero, so a breach never draws water out through this path.
    // When the lookup gives no value, nothing is added and the cells stay at the zero set in
    // BeforeStep.
    float q = 0;
    if (m_timed.cursor.Lookup(elapsed, q))
        simulation.AddCellsQa(m_timed.cells, std::max(q, 0.0f));
}

void CPvxEmbankBreak::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoTable(map, m_flowRate);
    io.IoOptionalDouble(map, m_length);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoBool(map, m_isLeft);
    io.IoLinePosition(map, m_pos0);
    io.IoLinePosition(map, m_pos1);
}

void CPvxEmbank::Load(const CPvxXmlIo &io)
{
    IoAttributes(io);
    PvxLoadChildren(io, *this, m_breaks);
}

// The base class makes the element; the breaks are then saved through an io bound to that element
// instead of the parent's, which makes them its children in the document.
ORVA::xml::element_ptr CPvxEmbank::Save(const CPvxXmlIo &parent)
{
    ORVA::xml::element_ptr element = CPvxPolyLine::Save(parent);
    const CPvxXmlIo io = parent.For(element);
    for (CPvxCondition *breach : m_breaks)
        breach->Save(io);
    return element;
}

// The base call comes first, so whatever it puts in the list stands before the breaks. Each break
// then goes through its own CollectValid.
void CPvxEmbank::CollectValid(CPvxConditionList &list)
{
    CPvxPolyLine::CollectValid(list);
    for (CPvxCondition *breach : m_breaks)
        breach->CollectValid(list);
}

// Turns the line into closed cell faces, which act as a barrier between cells instead of raising
// any ground. The segments are rebuilt from nothing each time and kept in m_segments, since the
// breaks read them through Segments().
bool CPvxEmbank::Register(CPvxSimulation &simulation)
{
    m_segments.clear();
    LineToSegmentFaces(*simulation.projection, simulation.cellSizeX, simulation.cellSizeY, m_pts.points, m_segments);
    for (const CPvxSegmentFaces &segment : m_segments)
    {
        // Faces across x are closed in the U direction and faces across y in the V direction. A
        // node's n is passed before its m; exchanging them would close a face elsewhere in the
        // mesh.
        for (const CPvxNode &face : segment.xFaces)
            simulation.CloseFaceU({face.n, face.m}, nullptr);
        for (const CPvxNode &face : segment.yFaces)
            simulation.CloseFaceV({face.n, face.m}, nullptr);
    }
    // This has to stay last: the breaks look up their cells in the segments filled above. Their
    // result is the result of the whole embankment.
    return m_breaks.RegisterValid(simulation);
}

void CPvxEmbank::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// The new break gets this embankment as its parent, which is where its Register takes the segments
// from.
std::unique_ptr<CPvxCondition> CPvxEmbank::CreateChild()
{
    return std::make_unique<CPvxEmbankBreak>(Project(), this);
}

// --- fills --------------------------------------------------------------------------------------

ORVA::latlon_range CPvxFill::GetRange() const
{
    // The heights are dropped, as the range covers latitude and longitude alone. It spans the
    // points of the line and takes no account of the fill's width.
    ORVA::latlon_line_t points;
    for (const CPvxLatLonPair &point : m_line.points)
        points.push_back(ORVA::latlon(point.latitude, point.longitude));
    return points.get_bounds();
}

// A fill reaches the simulation in one of two forms: as walls along its line when it is narrow
// against the mesh, or as raised ground levels of the cells it covers. A width beyond the bound is
// refused before any cell is gathered.
bool CPvxFill::Register(CPvxSimulation &simulation)
{
    // With a mesh size of 10 the limit is 15: a lower width of 12 becomes walls, while one of
    // exactly 15 goes on to the cells because the comparison is strict. The upper width plays no
    // part in the choice.
    if (1.5 * simulation.meshSizeX > m_lowerWidth.value)
    {
        std::vector<std::pair<ORVA::latlon, double>> points;
        for (const CPvxLatLonPair &point : m_line.points)
            points.emplace_back(ORVA::latlon(point.latitude, point.longitude), point.z);
        simulation.AddWalls(points);
        return true;
    }
    // Has to come before FillToCells, whose list grows with the width. The narrow case above has
    // already returned, so only fills meant for cells are tested.
    if (!FillWidthIsBounded(simulation.cellSizeX, simulation.cellSizeY, m_lowerWidth.value))
    {
        PvxSysLog(ORVA::syslog_error,
                  L"Fill \"%s\": a lowerWidth of %.15g m reaches more than %.0f cells across its line.\n",
                  static_cast<const wchar_t *>(m_name.value), m_lowerWidth.value, kPvxMaxFillCellsAcross);
        return false;
    }
    ORVA::latlonalt_line_t points;
    for (const CPvxLatLonPair &point : m_line.points)
        points.push_back(ORVA::latlonalt(ORVA::latlon(point.latitude, point.longitude), point.z));
    std::vector<CPvxFillEntry> cells;
    FillToCells(*simulation.projection, simulation.cellSizeX, simulation.cellSizeY, points, m_lowerWidth.value, cells);
    // The entries are copied into the simulation's own form so that all levels go over in a single
    // call.
    std::vector<CPvxSimulation::CellLevel> levels;
    levels.reserve(cells.size());
    for (const CPvxFillEntry &entry : cells)
        levels.push_back({entry.cell.i, entry.cell.j, entry.level});
    simulation.SetGroundLevels(levels);
    return true;
}

void CPvxFill::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoLatLonPairList(m_line);
    io.IoDouble(map, m_upperWidth);
    io.IoDouble(map, m_lowerWidth);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoBool(map, m_display3d);
}

// --- columns and swamps -------------------------------------------------------------------------

bool CPvxColumn::Register(CPvxSimulation &simulation)
{
    // Only draws the outline. The water itself is placed in Activate, so a column registered at
    // the start stays dry until its time comes.
    simulation.DrawCellOutline(PolygonCells(simulation, m_pts.points), CPvxSimulation::colourFixedLevel);
    return true;
}

// Sets the depth of the polygon's cells once. This replaces the depth a cell already has; it does
// not add the column on top of it.
void CPvxColumn::Activate(CPvxSimulation &simulation)
{
    for (const CPvxCell &cell : PolygonCells(simulation, m_pts.points))
        SkPlane_SetDepth(simulation.plane, cell.i, cell.j, m_height.value);
}

void CPvxColumn::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoFloat(map, m_height);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// Draws the outline from a list of its own; the cells that receive the flow are gathered in
// Activate.
bool CPvxSwamp::Register(CPvxSimulation &simulation)
{
    simulation.DrawCellOutline(LineCells(simulation, m_pts.points), CPvxSimulation::colourFixedLevel);
    return true;
}

// The cells are gathered here and not in Register because Deactivate empties the list; a swamp can
// thus be activated again with its full set of cells.
void CPvxSwamp::Activate(CPvxSimulation &simulation)
{
    m_timed.cells = LineCells(simulation, m_pts.points);
    m_timed.cursor.Reset(m_flowRate.value);
}

void CPvxSwamp::Deactivate(CPvxSimulation &simulation)
{
    m_timed.Forget(simulation);
}

void CPvxSwamp::BeforeStep(CPvxSimulation &simulation)
{
    m_timed.Clear(simulation);
}

void CPvxSwamp::Update(CPvxSimulation &simulation, double elapsed)
{
    // The table value keeps its sign on the way to the cells, unlike in a break, where values
    // below zero are cut off.
    float q = 0;
    if (m_timed.cursor.Lookup(elapsed, q))
        simulation.AddCellsQa(m_timed.cells, q);
}

void CPvxSwamp::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoTable(map, m_flowRate);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// --- tunnels and culverts -----------------------------------------------------------------------

void CPvxTunnelBase::IoTunnelAttributes(const CPvxXmlIo &io, const CPvxXmlIo::map_t &map)
{
    // The map comes from the caller, so that a culvert can go on with its own attributes from the
    // same one.
    io.IoString(map, m_name);
    io.IoFloat(map, m_width);
    io.IoFloat(map, m_height);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

bool CPvxTunnel::Register(CPvxSimulation &simulation)
{
    // The last argument sets a plain tunnel apart from the culverts, which pass 2, 4 or 5. The
    // returned index is not needed, as no siphon parameters follow.
    simulation.AddTunnel(m_pts.points, m_width.value, m_height.value, 1);
    return true;
}

void CPvxTunnel::IoAttributes(const CPvxXmlIo &io)
{
    IoTunnelAttributes(io, io.Attributes());
}

// Replaces a round pipe by a rectangle of the same area, no wider than the geometric mean of the
// cell sizes. For a diameter of 2 the area is 3.1416: on 10 by 10 cells both sides become 1.772,
// on 1 by 1 cells the width is held at 1 and the height becomes 3.1416. The diameter and cell
// sizes must be positive, because the width is a divisor.
void CPvxCulvert::CircularOpening(float diameter, double dx, double dy, float &width, float &height)
{
    const float squared = diameter * diameter;
    // The factor is a quarter of pi, which turns the squared diameter into the area of the circle.
    const double area = double(squared) * 0.7853981633974483;
    const double w = std::min(std::sqrt(dx * dy), std::sqrt(area));
    width = float(w);
    height = float(area / w);
}

bool CPvxCulvert::Register(CPvxSimulation &simulation)
{
    // The mode chooses the opening: 1 is rectangular with siphon parameters, 2 is round with
    // siphon parameters, and any other value is a plain rectangular one.
    switch (m_mode.value)
    {
    case 1:
    {
        const int32_t index = simulation.AddTunnel(m_pts.points, m_width.value, m_height.value, 5);
        // The siphon parameters attach to the index AddTunnel returned, so the tunnel has to be
        // added first. A negative index has no tunnel to attach to and is passed over; Register
        // still returns true.
        if (index >= 0)
            SkPlane_SetBCondTunnelParameterForSiphon(simulation.plane, index, m_length.value, false, 0,
                                                     m_roughness.value, m_lossCoef.value);
        break;
    }
    case 2:
    {
        float width = 0, height = 0;
        // The tunnel is laid with the equal-area rectangle, while the siphon call below gets the
        // true diameter. The stored width and height are not used in this mode.
        CircularOpening(m_diameter.value, simulation.cellSizeX, simulation.cellSizeY, width, height);
        const int32_t index = simulation.AddTunnel(m_pts.points, width, height, 4);
        if (index >= 0)
            SkPlane_SetBCondTunnelParameterForSiphon(simulation.plane, index, m_length.value, true, m_diameter.value,
                                                     m_roughness.value, m_lossCoef.value);
        break;
    }
    default:
        // Length, roughness and loss coefficient have no effect here, though they are read for
        // every mode.
        simulation.AddTunnel(m_pts.points, m_width.value, m_height.value, 2);
        break;
    }
    return true;
}

void CPvxCulvert::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    IoTunnelAttributes(io, map);
    io.IoInt(map, m_mode);
    io.IoFloat(map, m_diameter);
    io.IoFloat(map, m_length);
    io.IoFloat(map, m_roughness);
    io.IoFloat(map, m_lossCoef);
}

// --- pumps --------------------------------------------------------------------------------------

ORVA::latlon_range CPvxPump::GetRange() const
{
    // Either gate may lie further north or east, so the corners are taken axis by axis. In these
    // pairs x is the latitude and y the longitude, as Register also reads them.
    const auto &a = m_overflowGate.value, &b = m_sluiceGate.value;
    return ORVA::latlon_range(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

bool CPvxPump::Register(CPvxSimulation &simulation)
{
    // A pump without a discharge table moves nothing, so it is left out of the engine and counts
    // as registered.
    if (m_discharge.value.empty())
        return true;
    // The rows may refer to this scratch table, so it has to live until they have been copied into
    // the pairs.
    CPvxPairTable scratch;
    const CPvxPairTable &rows = CPvxPairTable::PadToEven(m_discharge.value, scratch);
    std::vector<float> pairs;
    pairs.reserve(rows.size() * 2);
    for (const auto &row : rows)
        pairs.insert(pairs.end(), {row.x, row.y});
    const PvxPlanePoint sluice =
        simulation.projection->ToPlane(ORVA::latlon(m_sluiceGate.value.x, m_sluiceGate.value.y));
    const PvxPlanePoint overflow =
        simulation.projection->ToPlane(ORVA::latlon(m_overflowGate.value.x, m_overflowGate.value.y));
    // The sluice gate goes first and the overflow gate second. The count is in rows, not in
    // floats: 4 rows are 8 floats and are passed as 4.
    SkPlane_AddBCondPumpTs(simulation.plane, sluice.x, sluice.y, overflow.x, overflow.y, pairs.data(),
                           int32_t(rows.size()));
    return true;
}

void CPvxPump::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoDoublePair(map, m_overflowGate);
    io.IoDoublePair(map, m_sluiceGate);
    io.IoTable(map, m_discharge);
    io.IoString(map, m_overflowGateColor);
    io.IoString(map, m_sluiceGateColor);
    io.IoBool(map, m_valid);
}

// --- sewerage -----------------------------------------------------------------------------------

ORVA::latlon_range CPvxSewerage::GetRange() const
{
    return m_line.points.get_bounds();
}

bool CPvxSewerage::Register(CPvxSimulation &simulation)
{
    simulation.DrawCellOutline(LineCells(simulation, m_line.points), CPvxSimulation::colourRed);
    return true;
}

// As in the swamp, the cells are gathered at activation because Deactivate empties the list.
void CPvxSewerage::Activate(CPvxSimulation &simulation)
{
    m_timed.cells = LineCells(simulation, m_line.points);
    m_timed.cursor.Reset(m_flowRate.value);
}

void CPvxSewerage::Deactivate(CPvxSimulation &simulation)
{
    m_timed.Forget(simulation);
}

void CPvxSewerage::BeforeStep(CPvxSimulation &simulation)
{
    m_timed.Clear(simulation);
}

void CPvxSewerage::Update(CPvxSimulation &simulation, double elapsed)
{
    float rate = 0;
    // Written as a negated comparison so that a rate that is not a number is refused along with
    // zero and negative ones.
    if (!m_timed.cursor.Lookup(elapsed, rate, true) || !(rate > 0))
        return;
    // The divisor is 1000 times 3600, which takes millimetres per hour to metres per second; the
    // sign makes it a loss. A table rate of 36 gives -0.00001 for each cell.
    const float sink = -rate / 3600000.0f;
    // The sink is added, not set, so that several sources on one cell sum up. This relies on
    // BeforeStep having zeroed the cells for the step.
    for (const CPvxCell &cell : m_timed.cells)
        SkPlane_AddQmEnv(simulation.plane, cell.i, cell.j, sink);
    SkPlane_EnableQaEnvMinus(simulation.plane, true);
}

void CPvxSewerage::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoLatLonAltList(m_line);
    io.IoTable(map, m_flowRate);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoBool(map, m_display3d);
    io.IoDouble(map, m_diameter);
}

// --- the managers' factories --------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxColumnMgr::CreateChild()
{
    // Here and in the factories below, the manager alone decides the concrete type; callers get it
    // as a plain condition that belongs to the manager's project.
    return std::make_unique<CPvxColumn>(Project());
}

std::unique_ptr<CPvxCondition> CPvxSwampMgr::CreateChild()
{
    return std::make_unique<CPvxSwamp>(Project());
}

std::unique_ptr<CPvxCondition> CPvxEmbankMgr::CreateChild()
{
    return std::make_unique<CPvxEmbank>(Project());
}

std::unique_ptr<CPvxCondition> CPvxTunnelMgr::CreateChild()
{
    return std::make_unique<CPvxTunnel>(Project());
}

std::unique_ptr<CPvxCondition> CPvxCulvertMgr::CreateChild()
{
    return std::make_unique<CPvxCulvert>(Project());
}

std::unique_ptr<CPvxCondition> CPvxPumpMgr::CreateChild()
{
    return std::make_unique<CPvxPump>(Project());
}

std::unique_ptr<CPvxCondition> CPvxSewerageMgr::CreateChild()
{
    return std::make_unique<CPvxSewerage>(Project());
}

std::unique_ptr<CPvxCondition> CPvxFillMgr::CreateChild()
{
    return std::make_unique<CPvxFill>(Project());
}
