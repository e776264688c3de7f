// The calculation domain: where the terrain-derived data of a run come from. A domain is a polygon;
// each of its mesh resolutions describes one gridded data set of one cell size, and each mesh of a
// resolution names one grid data file of one kind of data. Before the run every valid mesh whose
// resolution matches the run's mesh size loads its grid into the context's layer lists.
#pragma once

#include <pvx/condition.h>
#include <pvx/condition_folder.h>
#include <pvx/grid_file.h>

#include <orva/geometry/values.h>

#include <cstdint>

class CPvxMeshResolution;

class CPvxCalcDomain : public CPvxConditionMgr
{
public:
    // The manager is not owned.
    CPvxCalcDomain(CPvxProject *project, CPvxCalcDomainMgr *manager)
        : CPvxConditionMgr(L"calcDomain", project), m_manager(manager)
    {
    }

    // The bounds of "pts".
    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;
    std::unique_ptr<CPvxCondition> CreateChild() override;

    CPvxCalcDomainMgr *Manager() const noexcept { return m_manager; }

    CPvxAttr<bool> m_inlandWatersAsSea{L"inlandWatersAsSea", false};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_gridLineStyle{L"gridLineStyle", {}};
    CPvxCoordList<ORVA::latlon_line_t> m_pts{L"pts", {}};

private:
    CPvxCalcDomainMgr *m_manager;
};

class CPvxMeshResolution : public CPvxConditionMgr
{
public:
    CPvxMeshResolution(CPvxProject *project, CPvxCalcDomain *domain)
        : CPvxConditionMgr(L"meshResolution", project), m_domain(domain)
    {
    }

    // The calculation domain's range.
    ORVA::latlon_range GetRange() const override;
    // Valid when its calculation domain is; then the meshes.
    void AfterLoad() override;
    void IoAttributes(const CPvxXmlIo &io) override;
    std::unique_ptr<CPvxCondition> CreateChild() override;

    CPvxCalcDomain *Domain() const noexcept { return m_domain; }

    CPvxAttr<bool> m_activeFlag{L"active", false};
    // 1 latitude/longitude, otherwise UTM.
    CPvxAttr<int32_t> m_coordMode{L"coordMode", 0};
    // 0: not stated.
    CPvxAttr<uint32_t> m_utmZone{L"utmZone", 0};
    // Degrees.
    CPvxAttr<double> m_centerLatitude{L"centerLatitude", 0};
    // Plane coordinates (x, y) of the data's origin.
    CPvxAttr<ORVA::point_2<double>> m_meshOrigin{L"meshOrigin", {0, 0}};
    CPvxAttr<float> m_meshSize{L"meshSize", 0};
    // Rows, then columns.
    CPvxAttr<ORVA::point_2<uint32_t>> m_dims{L"dims", {0, 0}};

private:
    CPvxCalcDomain *m_domain;
};

class CPvxMesh : public CPvxCondition
{
public:
    CPvxMesh(CPvxProject *project, CPvxMeshResolution *resolution)
        : CPvxCondition(L"mesh", project), m_resolution(resolution)
    {
    }

    // The mesh resolution's range.
    ORVA::latlon_range GetRange() const override;
    // Loads the grid for the plane and, with watershed delineation, for the terrain resolution.
    bool Prepare(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // The layer kind of "type" (case counts), 0 when unknown.
    int MeshType() const;
    // The grid of this mesh for the cell size, loaded; none on failure (the exit code of the type
    // is set).
    CPvxFloatGridPtr LoadGrid(int meshType, double cellSizeX, double cellSizeY);
    // The exit code of a grid of the type that cannot be loaded.
    static int32_t ExitCodeOf(int meshType);

    CPvxMeshResolution *Resolution() const noexcept { return m_resolution; }

    CPvxAttr<ORVA::CStringW> m_type{L"type", {}};
    CPvxAttr<bool> m_inlandWatersAsSea{L"inlandWatersAsSea", false};
    CPvxAttr<bool> m_isGLCC{L"isGLCC", false};
    CPvxAttr<ORVA::CStringW> m_data{L"data", {}};

private:
    // False when the resolution states a coordinate system that is certainly not the run's.
    bool MatchesRunCoordinates(const CPvxSimulation &simulation) const;

    CPvxMeshResolution *m_resolution;
};
