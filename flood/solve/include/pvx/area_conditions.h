// Area conditions that shape how the plane and the catchment model share the ground: flood areas,
// where a run with watershed delineation computes the inundation on the plane; paddy-field dams,
// grids of plane cells the engine treats as paddy storage; and the drainage canals that take the
// paddies' water into a river.
//
// Loaded on the main thread; prepared and registered on the calculation thread.
#pragma once

#include <pvx/condition.h>
#include <pvx/xml_io.h>

#include <orva/geometry/values.h>

#include <cstdint>

class CPvxFloodArea : public CPvxPolyLine
{
public:
    explicit CPvxFloodArea(CPvxProject *project);

    // With watershed delineation, a copy of the polygon goes to the context's flood areas; true.
    bool Register(CPvxSimulation &simulation) override;
    bool NeedsPlanePrecip() const override { return true; }
    void IoAttributes(const CPvxXmlIo &io) override;
};

class CPvxPaddyFieldDam : public CPvxPolygon
{
public:
    explicit CPvxPaddyFieldDam(CPvxProject *project);

    // Loads the grid and adds the dam to the plane and the paddy registry. A dam whose cell size
    // is not the run's, and one beyond the registry's eight, are left out (true); a grid that
    // cannot be read fails with exit code 51.
    bool Prepare(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<int32_t> m_id{L"id", -1};
    // (water depth, outflow in mm/h).
    CPvxAttr<CPvxPairTable> m_HHTable{L"HHTable", {}};
    CPvxAttr<float> m_initialWaterDepth{L"initialWaterDepth", 0};
    CPvxAttr<float> m_maxWaterDepth{L"maxWaterDepth", 0.3f};
    // Evaporation, mm/h.
    CPvxAttr<float> m_waterReductionRate{L"waterReductionRate", 0};
    CPvxAttr<bool> m_useDrainageRiverWaterLevel{L"useDrainageRiverWaterLevel", true};
    CPvxAttr<ORVA::CStringW> m_gridLineStyle{L"gridLineStyle", {}};
    // 1: origin and cell size in degrees of longitude and latitude; otherwise plane metres.
    CPvxAttr<int32_t> m_coordMode{L"coordMode", 0};
    CPvxAttr<uint32_t> m_utmZone{L"utmZone", 0};
    CPvxAttr<double> m_centerLatitude{L"centerLatitude", 0};
    // x then y.
    CPvxAttr<ORVA::point_2<double>> m_meshOrigin{L"meshOrigin", {0, 0}};
    CPvxAttr<ORVA::point_2<double>> m_meshSize{L"meshSize", {0, 0}};
    // Rows (along y), then columns (along x).
    CPvxAttr<ORVA::point_2<uint32_t>> m_dims{L"dims", {0, 0}};
    CPvxAttr<ORVA::CStringW> m_data{L"data", {}};
};

class CPvxPaddyFieldDrainageCanal : public CPvxPolyLine
{
public:
    explicit CPvxPaddyFieldDrainageCanal(CPvxProject *project);

    // Adds a drainage to the plane and the paddy registry; true.
    bool Prepare(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<int32_t> m_id{L"id", 0};
    // The diffusional river that receives the drainage, and where.
    CPvxAttr<int32_t> m_riverId{L"riverId", -1};
    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<bool> m_isLeft{L"isLeft", true};
    CPvxAttr<ORVA::CStringW> m_linkLineStyle{L"linkLineStyle", {}};
};
