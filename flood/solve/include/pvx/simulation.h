// The context of one calculation run, handed to every condition as it prepares and registers: the
// plane projection and the cell sizes, the run's nominal mesh sizes, the grids the meshes register
// per layer kind, and the analysis polygons.
//
// The context belongs to the calculation thread; nothing here takes a lock.
#pragma once

#include <pvx/grid_file.h>
#include <pvx/plane_geometry.h>
#include <pvx/projection.h>

#include <orva/geometry/lines.h>

#include <array>
#include <memory>
#include <vector>

// Counted references to grids in registration order; one grid may sit in several lists.
class CPvxLayerList : public std::vector<CPvxFloatGridPtr>
{
};

// The mesh layer kinds, which index the layer lists (0 holds none).
namespace pvx_layer
{
enum : int
{
    none = 0,
    terrain = 1,
    roughness = 2,
    porosity = 3,
    permeabilityX = 4,
    permeabilityY = 5,
    landuse = 6,
    count = 7,
};
} // namespace pvx_layer

// A polygon in plane coordinates with its bounding box.
struct CPvxPlanePolygon
{
    PvxPlaneLine points;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    // Appends the polygon's plane form to the list; false, appending nothing, for fewer than three
    // points.
    static bool Assign(std::vector<CPvxPlanePolygon> &target, const Projection::IProjection &projection,
                       const ORVA::latlon_line_t &polygon);
};

class CPvxSimulation
{
public:
    // The plane system of the run: latitude/longitude at the origin for coordMode 1, otherwise the
    // UTM zone that contains the origin.
    CPvxSimulation(int coordMode, const ORVA::latlon &origin);
    CPvxSimulation(const CPvxSimulation &) = delete;
    CPvxSimulation &operator=(const CPvxSimulation &) = delete;

    std::unique_ptr<Projection::IProjection> projection;
    // Plane cell size, in plane units.
    double cellSizeX = 50;
    double cellSizeY = 50;
    // Cell size of the channel-network terrain, in plane units.
    double terrainCellX = 50;
    double terrainCellY = 50;
    // The settings' nominal mesh size and terrain resolution.
    double meshSizeX = 50;
    double meshSizeY = 50;
    double terrainResolX = 50;
    double terrainResolY = 50;
    // Whether the project asks for watershed delineation (the channel network).
    bool watershedDelineation = false;
    std::array<CPvxLayerList, pvx_layer::count> planeLayers;
    std::array<CPvxLayerList, pvx_layer::count> terrainLayers;
    std::vector<CPvxPlanePolygon> analysisPolygons;
};
