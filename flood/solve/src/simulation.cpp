// The run context's projection and the plane form of polygons.
#include <pvx/condition_folder.h>
#include <pvx/simulation.h>


CPvxSimulation::CPvxSimulation(int coordMode, const ORVA::latlon &origin)
{
    if (coordMode == 1)
        projection = std::make_unique<Projection::CLatLon>(origin);
    else
        projection = std::make_unique<Projection::CUtm>(origin);
}

bool CPvxPlanePolygon::Assign(std::vector<CPvxPlanePolygon> &target, const Projection::IProjection &projection,
                              const ORVA::latlon_line_t &polygon)
{
    if (polygon.size() < 3)
        return false;
    CPvxPlanePolygon plane;
    ProjectLineToPlane(projection, polygon, plane.points);
    const CPvxPlaneBounds bounds = PlaneBoundsOf(plane.points);
    plane.minX = bounds.minX;
    plane.minY = bounds.minY;
    plane.maxX = bounds.maxX;
    plane.maxY = bounds.maxY;
    target.push_back(std::move(plane));
    return true;
}

bool CPvxAnalysisDomain::Register(CPvxSimulation &simulation)
{
    return CPvxPlanePolygon::Assign(simulation.analysisPolygons, *simulation.projection, m_pts.points);
}
