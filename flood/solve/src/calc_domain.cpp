// The calculation domain, its mesh resolutions and meshes, and the loading of a mesh's grid.
#include <pvx/calc_domain.h>

#include <pvx/plane_geometry.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/simulation.h>

#include <cmath>
#include <numbers>

namespace msg = pvxsolve_msg;

// --- calculation domains --------------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxCalcDomainMgr::CreateChild()
{
    return std::make_unique<CPvxCalcDomain>(Project(), this);
}

// The bounds of the domain outline; resolutions and meshes below it pass their own GetRange up to
// this one.
ORVA::latlon_range CPvxCalcDomain::GetRange() const
{
    return m_pts.points.get_bounds();
}

void CPvxCalcDomain::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_valid);
    io.IoBool(map, m_inlandWatersAsSea);
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_gridLineStyle);
    io.IoLatLonList(m_pts);
}

std::unique_ptr<CPvxCondition> CPvxCalcDomain::CreateChild()
{
    return std::make_unique<CPvxMeshResolution>(Project(), this);
}

// --- mesh resolutions -----------------------------------------------------------------------------

ORVA::latlon_range CPvxMeshResolution::GetRange() const
{
    return m_domain->GetRange();
}

// A resolution takes its validity from its domain. This is set before the base class continues, so
// that its work already finds the final value.
void CPvxMeshResolution::AfterLoad()
{
    m_valid.value = m_domain->IsValid();
    CPvxConditionMgr::AfterLoad();
}

void CPvxMeshResolution::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_activeFlag);
    io.IoInt(map, m_coordMode);
    io.IoUInt(map, m_utmZone);
    io.IoDouble(map, m_centerLatitude);
    io.IoDoublePair(map, m_meshOrigin);
    io.IoFloat(map, m_meshSize);
    io.IoUIntPair(map, m_dims);
}

std::unique_ptr<CPvxCondition> CPvxMeshResolution::CreateChild()
{
    return std::make_unique<CPvxMesh>(Project(), this);
}

// --- meshes ---------------------------------------------------------------------------------------

ORVA::latlon_range CPvxMesh::GetRange() const
{
    return m_resolution->GetRange();
}

void CPvxMesh::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoString(map, m_type);
    // In load mode these follow the type just read.
    if (m_type.value == L"terrain")
        io.IoBool(map, m_inlandWatersAsSea);
    if (m_type.value == L"landuse")
        io.IoBool(map, m_isGLCC);
    io.IoBool(map, m_valid);
    io.IoString(map, m_data);
}

// The position in the list plus one is the layer number, so the order must agree with the
// pvx_layer constants that Prepare and ExitCodeOf compare with. "porosity" at position 2 gives 3;
// an unknown type gives 0, which Prepare rejects as pvx_layer::none.
int CPvxMesh::MeshType() const
{
    static const wchar_t *const kTypes[] = {L"terrain", L"roughness", L"porosity", L"permeabilityX",
                                            L"permeabilityY", L"landuse"};
    for (int t = 0; t < 6; ++t)
        if (m_type.value == kTypes[t])
            return t + 1;
    return 0;
}

// Gives each layer its own exit code, so that the caller of the program can tell which grid
// failed; anything else counts as a general condition error.
int32_t CPvxMesh::ExitCodeOf(int meshType)
{
    switch (meshType)
    {
    case pvx_layer::terrain:
        return pvxsolve_exit::terrainGrid;
    case pvx_layer::roughness:
        return pvxsolve_exit::roughnessGrid;
    case pvx_layer::porosity:
        return pvxsolve_exit::porosityGrid;
    case pvx_layer::permeabilityX:
        return pvxsolve_exit::permeabilityXGrid;
    case pvx_layer::permeabilityY:
        return pvxsolve_exit::permeabilityYGrid;
    case pvx_layer::landuse:
        return pvxsolve_exit::landuseGrid;
    default:
        return pvxsolve_exit::condition;
    }
}

// Builds a grid for the given cell size and fills it from the mesh's data. It returns null on
// failure, with the exit code already set, so callers only need to pass the failure on.
CPvxFloatGridPtr CPvxMesh::LoadGrid(int meshType, double cellSizeX, double cellSizeY)
{
    const CPvxMeshResolution &resolution = *m_resolution;
    int32_t first[2];
    int32_t end[2];
    // The origin and the counts come from the project: a rectangle beyond int32 is refused before
    // anything is allocated.
    if (!CPvxFloatGrid::CellSpan(resolution.m_meshOrigin.value.y, cellSizeY, resolution.m_dims.value.x, first[0], end[0]) ||
        !CPvxFloatGrid::CellSpan(resolution.m_meshOrigin.value.x, cellSizeX, resolution.m_dims.value.y, first[1], end[1]))
    {
        // The attribute to blame: the origin when it places no cell at all, else the counts.
        int32_t cell = 0;
        int32_t next = 0;
        const ORVA::point_2<double> &origin = resolution.m_meshOrigin.value;
        // A count of zero tests the origin by itself. If that fits, the counts must have pushed
        // the end out of range, and they are named in the message instead.
        const bool originFits = CPvxFloatGrid::CellSpan(origin.y, cellSizeY, 0, cell, next) &&
                                CPvxFloatGrid::CellSpan(origin.x, cellSizeX, 0, cell, next);
        ORVA::CStringW value;
        if (originFits)
            value.Format(L"%u %u", resolution.m_dims.value.x, resolution.m_dims.value.y);
        else
            value.Format(L"%.15g %.15g", origin.x, origin.y);
        PvxLogMessage(ORVA::syslog_error, msg::invalidMeshAttribute, resolution.m_name.value.GetString(),
                      originFits ? resolution.m_dims.name : resolution.m_meshOrigin.name, value.GetString());
        PvxSetExitCode(ExitCodeOf(meshType));
        return nullptr;
    }
    CPvxFloatGridPtr grid(new CPvxFloatGrid(first, end, cellSizeX, cellSizeY, m_isGLCC.value ? 1 : 0));
    if (Project() == nullptr || !grid->Load(*Project(), m_data.value, CPvxFloatGrid::kMeshIdentifier))
    {
        PvxSetExitCode(ExitCodeOf(meshType));
        return nullptr;
    }
    return grid;
}

// Tells whether the mesh was made in the coordinates of this run. Both must be of the same kind,
// and then agree in centre latitude or in UTM zone.
bool CPvxMesh::MatchesRunCoordinates(const CPvxSimulation &simulation) const
{
    const CPvxMeshResolution &resolution = *m_resolution;
    const Projection::IProjection &projection = *simulation.projection;
    const bool latlon_data = resolution.m_coordMode.value == 1;
    if (latlon_data != (projection.Kind() == 1))
        return false;
    if (latlon_data)
    {
        constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
        // The run's latitude has been converted to radians and back, so an exact comparison could
        // fail through rounding alone; the tolerance is in degrees.
        return std::fabs(resolution.m_centerLatitude.value - projection.Origin().latitude * kDegreesPerRadian) <= 1e-9;
    }
    const uint32_t zone = resolution.m_utmZone.value;
    // A zone outside 1 to 60 names no zone and is accepted for any run. A mesh of zone 54 is
    // refused when the run's origin lies in zone 53.
    return zone < 1 || zone > 60 || zone == ORVA::CTmUTM::NearestZone(projection.Origin());
}

// Loads the mesh for each purpose its resolution serves: the plane, the terrain, both or neither.
// The grids are appended to the layer lists of the simulation in the order in which the meshes are
// prepared.
bool CPvxMesh::Prepare(CPvxSimulation &simulation)
{
    const int t = MeshType();
    if (t == pvx_layer::none)
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidMeshType, static_cast<const wchar_t *>(m_type.value));
        return false;
    }
    const CPvxMeshResolution &resolution = *m_resolution;
    const double size = resolution.m_meshSize.value;
    // Sizes are compared exactly, so a mesh takes part only if it was made for precisely this
    // resolution; matching in one direction is enough.
    const bool plane_use = size == simulation.meshSizeX || size == simulation.meshSizeY;
    // Terrain grids serve the watershed delineation alone, and only the terrain and landuse layers
    // have a part in it.
    const bool terrain_use = (t == pvx_layer::terrain || t == pvx_layer::landuse) && simulation.watershedDelineation &&
                             (size == simulation.terrainResolX || size == simulation.terrainResolY);
    // An unused mesh is no error. This return comes before the coordinate check, so a mesh of
    // another system and another resolution does not stop the run.
    if (!plane_use && !terrain_use)
        return true;
    // A grid of another coordinate system would land far from where it belongs without a word.
    if (!MatchesRunCoordinates(simulation))
    {
        PvxLogMessage(ORVA::syslog_error, msg::meshCoordinateMismatch, static_cast<const wchar_t *>(m_name.value),
                      static_cast<const wchar_t *>(resolution.m_name.value));
        PvxSetExitCode(ExitCodeOf(t));
        return false;
    }
    CPvxFloatGridPtr plane_grid;
    if (plane_use)
    {
        plane_grid = LoadGrid(t, simulation.cellSizeX, simulation.cellSizeY);
        if (!plane_grid)
            return false;
        simulation.planeLayers[t].push_back(plane_grid);
        PvxLogMessage(ORVA::syslog_info, msg::useMeshForPlane, static_cast<const wchar_t *>(m_name.value),
                      static_cast<const wchar_t *>(resolution.m_name.value));
    }
    if (terrain_use)
    {
        CPvxFloatGridPtr terrain_grid;
        // When plane and terrain cells have the same size, the grid already loaded is entered in
        // both lists, which saves a second read; both then refer to the same object.
        if (plane_grid && plane_grid->CellSizeX() == simulation.terrainCellX &&
            plane_grid->CellSizeY() == simulation.terrainCellY)
            terrain_grid = plane_grid;
        else
            terrain_grid = LoadGrid(t, simulation.terrainCellX, simulation.terrainCellY);
        if (!terrain_grid)
            return false;
        simulation.terrainLayers[t].push_back(terrain_grid);
        PvxLogMessage(ORVA::syslog_info, msg::useMeshForTerrain, static_cast<const wchar_t *>(m_name.value),
                      static_cast<const wchar_t *>(resolution.m_name.value));
    }
    return true;
}
