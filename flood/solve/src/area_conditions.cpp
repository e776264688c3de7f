// Flood areas, paddy-field dams and their drainage canals: their file forms, what they put into
// the simulation context, and the paddy dam's configuration on the engine.
#include <pvx/area_conditions.h>

#include <pvx/condition_folder.h>
#include <pvx/grid_file.h>
#include <pvx/plane_geometry.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace msg = pvxsolve_msg;

namespace
{
// Sets the exit code for both refusals in CPvxPaddyFieldDam::Prepare; logging the reason is left
// to the caller.
void set_data_file_exit_code()
{
    PvxSetExitCode(pvxsolve_exit::dataFile);
}
} // namespace

// --- CPvxFloodArea ------------------------------------------------------------------------------

CPvxFloodArea::CPvxFloodArea(CPvxProject *project) : CPvxPolyLine(L"floodArea", project) {}

// The polygon matters only to a run with watershed delineation. Any other run ignores the area and
// still gets true, so registration never fails here.
bool CPvxFloodArea::Register(CPvxSimulation &simulation)
{
    if (simulation.watershedDelineation)
        simulation.floodAreaDrains.floodAreaPolygons.push_back(m_pts.points);
    return true;
}

void CPvxFloodArea::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    // The points go to a child element, not an attribute, so they take no part in the attribute
    // order.
    io.IoLatLonList(m_pts);
}

// --- CPvxPaddyFieldDam --------------------------------------------------------------------------

CPvxPaddyFieldDam::CPvxPaddyFieldDam(CPvxProject *project) : CPvxPolygon(L"paddyFieldDam", project) {}

// False is kept for a rectangle out of range or a grid that does not load. A dam that does not fit
// the run's mesh, or comes after the registry is full, is left out with true.
bool CPvxPaddyFieldDam::Prepare(CPvxSimulation &simulation)
{
    // The grid's cells must be the run's cells: 1/80000 of a degree is taken as one metre.
    double size = m_meshSize.value.x;
    // Mode 1 gives the mesh in degrees: 0.000125 becomes 10 and so fits a run with 10 m cells.
    if (m_coordMode.value == 1)
        size *= 80000;
    // The comparison is exact and needs only one of the two axes to match; only the x size of the
    // dam's mesh is looked at.
    if (size != simulation.meshSizeX && size != simulation.meshSizeY)
        return true;

    PvxPlanePoint origin{m_meshOrigin.value.x, m_meshOrigin.value.y};
    if (m_coordMode.value == 1)
    {
        constexpr double kRadiansPerDegree = std::numbers::pi / 180;
        // The origin holds longitude in x and latitude in y, while latlon takes the latitude
        // first, hence the swap.
        const ORVA::latlon position(m_meshOrigin.value.y * kRadiansPerDegree, m_meshOrigin.value.x * kRadiansPerDegree);
        origin = simulation.projection != nullptr ? simulation.projection->ToPlane(position)
                                                  : PvxPlanePoint{NAN, NAN};
    }
    // The origin and the counts come from the project: a rectangle beyond int32 is refused before
    // anything is allocated.
    int32_t first[2];
    int32_t end[2];
    // Index 0 runs along y and index 1 along x, and the counts follow that order: dims of (200,
    // 300) span 200 cells in y and 300 in x.
    if (!CPvxFloatGrid::CellSpan(origin.y, simulation.cellSizeY, m_dims.value.x, first[0], end[0]) ||
        !CPvxFloatGrid::CellSpan(origin.x, simulation.cellSizeX, m_dims.value.y, first[1], end[1]))
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidDataFileFormat, static_cast<const wchar_t *>(m_data.value));
        set_data_file_exit_code();
        return false;
    }
    CPvxFloatGridPtr grid(new CPvxFloatGrid(first, end, simulation.cellSizeX, simulation.cellSizeY));
    if (Project() == nullptr || !grid->Load(*Project(), m_data.value, CPvxFloatGrid::kPaddyDamIdentifier))
    {
        set_data_file_exit_code();
        return false;
    }
    PvxLogMessage(ORVA::syslog_info, msg::loaded, static_cast<const wchar_t *>(m_name.value));

    CPvxPaddyRegistry &registry = simulation.paddy;
    // Tested before the engine is asked for a dam, so a dam over the limit leaves no engine object
    // without a registry entry.
    if (registry.dams.size() >= CPvxPaddyRegistry::kMaxDams)
        return true;
    // The entry keeps a bare pointer to this condition, which Configure reads through, so the
    // condition must outlive the entry.
    registry.dams.push_back({this, grid, SkPlane_AddPaddyDam(simulation.plane)});
    registry.dams.back().Configure();
    return true;
}

void CPvxPaddyFieldDam::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_id);
    io.IoBool(map, m_valid);
    io.IoTable(map, m_HHTable);
    io.IoFloat(map, m_initialWaterDepth);
    io.IoFloat(map, m_maxWaterDepth);
    io.IoFloat(map, m_waterReductionRate);
    io.IoBool(map, m_useDrainageRiverWaterLevel);
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_fillStyle);
    io.IoString(map, m_gridLineStyle);
    io.IoInt(map, m_coordMode);
    io.IoUInt(map, m_utmZone);
    io.IoDouble(map, m_centerLatitude);
    io.IoDoublePair(map, m_meshOrigin);
    io.IoDoublePair(map, m_meshSize);
    io.IoUIntPair(map, m_dims);
    io.IoString(map, m_data);
}

// Passes the condition's values to the engine dam behind the handle, so the entry needs both
// before the call.
void CPvxPaddyDamEntry::Configure() const
{
    const CPvxPaddyFieldDam &condition = *dam;
    const float maxDepth = condition.m_maxWaterDepth.value;
    // An initial depth of 0.5 with a maximum of 0.3 starts at 0.3.
    SkPlaneTwoPaddyDam_SetInitialDepth(handle, std::min(condition.m_initialWaterDepth.value, maxDepth));
    SkPlaneTwoPaddyDam_SetUpperLimitDepth(handle, maxDepth);
    // mm/h: the engine turns it into m/s itself.
    SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(handle, std::max(condition.m_waterReductionRate.value, 0.0f));
    SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled(handle, condition.m_useDrainageRiverWaterLevel.value ? 1 : 0);
    std::vector<float> depths;
    std::vector<float> rates;
    // Padding gives the engine at least two rows: an empty table becomes (0, 0), (1, 0), and a
    // single row (0.1, 36) is followed by (1.1, 36).
    const int32_t rows = CPvxPairTable::Split(condition.m_HHTable.value, depths, rates, true);
    // mm/h to m/s.
    for (float &rate : rates)
        rate /= 3600000.0f;
    // Unlike the reduction rate above, these rates arrive already converted: 36 mm/h is passed as
    // 0.00001 m/s.
    SkPlaneTwoPaddyDam_SetWeirFunc(handle, depths.data(), rates.data(), rows);
}

// --- CPvxPaddyFieldDrainageCanal ----------------------------------------------------------------

CPvxPaddyFieldDrainageCanal::CPvxPaddyFieldDrainageCanal(CPvxProject *project)
    : CPvxPolyLine(L"paddyFieldDrainageCanal", project)
{
}

bool CPvxPaddyFieldDrainageCanal::Prepare(CPvxSimulation &simulation)
{
    std::vector<CPvxPaddyDrainageEntry> &drainages = simulation.paddy.drainages;
    // The index is the list's size before this entry is added, so it equals the entry's position,
    // starting at 0. Removing or reordering entries would break that match.
    drainages.push_back({this, SkPlane_AddPaddyDamDrainage(simulation.plane), int32_t(drainages.size())});
    return true;
}

void CPvxPaddyFieldDrainageCanal::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoInt(map, m_id);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_linkLineStyle);
    io.IoLatLonList(m_pts);
    io.IoDouble(map, m_distance);
    io.IoBool(map, m_isLeft);
}

// --- the managers' factories --------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxFloodAreaMgr::CreateChild()
{
    return std::make_unique<CPvxFloodArea>(Project());
}

std::unique_ptr<CPvxCondition> CPvxPaddyFieldDamMgr::CreateChild()
{
    // The project is required for a dam that fits the mesh: with a null one, Prepare fails instead
    // of loading the grid.
    return std::make_unique<CPvxPaddyFieldDam>(Project());
}

std::unique_ptr<CPvxCondition> CPvxPaddyFieldDrainageCanalMgr::CreateChild()
{
    return std::make_unique<CPvxPaddyFieldDrainageCanal>(Project());
}
