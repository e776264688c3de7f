// The diffusional river (element "diffusionalRiver"), a river with centre and bank lines that owns
// its structures and water gauges as sub-items, bank walls, three-layer runoff parameters and
// conditional inflows; and the ditch (element "ditch"), a small channel along one line with bed
// altitudes and a rectangular or circular section. Both take the catchment model's water in a run
// with watershed delineation.
//
// Loaded on the main thread; during a run read on the calculation thread only.
#pragma once

#include <pvx/condition_interfaces.h>
#include <pvx/river.h>
#include <pvx/river_structures.h>
#include <pvx/water_gauge.h>

#include <cstdint>
#include <vector>

// A bank wall over a range of distance values; type bits 1 and 2 select the banks.
struct CPvxRiverWall
{
    int32_t type;
    double kpStart;
    double kpEnd;
};

// A conditional inflow rule over a range of distance values.
struct CPvxConditionalInflow
{
    // mm/h.
    float precip;
    float rate;
    double kpStart;
    double kpEnd;
    bool catchment;
    bool channel;
};

class CPvxDiffusionalRiver : public CPvxSubItemListContainer<CPvxRiver>, public IWatershedDelineationSink
{
public:
    explicit CPvxDiffusionalRiver(CPvxProject *project);
    ~CPvxDiffusionalRiver() override;

    // The sub-items first, then the engine-side river with its assimilation; false when the
    // engine river cannot be built.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;
    // Another diffusional river, or a ditch flowing into this one.
    bool AcceptsConnectionFrom(const CPvxBaseRiver &river) const override;
    // A valid drainage pump at the river's end takes the place of the confluence.
    bool HasUpperRiver() const override;

    bool &DelineationOnlyFlag() override { return m_watershedDelineationOnly.value; }
    double InitialPrecip() const override;
    double PrecipCorrectionFactor() const override;
    const std::vector<CPvxThreeLayerParams> *ThreeLayerParams() const override;
    bool UsesDelineationDrains() const override;

    // --- attributes (member order) -------------------------------------------------------------
    CPvxOptAttr<double> m_initialPrecip{L"initialPrecip", 0, false};
    CPvxOptAttr<double> m_precipCorrectionFactor{L"precipCorrectionFactor", 1.0, false};
    CPvxAttr<bool> m_watershedDelineationOnly{L"watershedDelineationOnly", false};
    CPvxAttr<std::vector<CPvxThreeLayerParams>> m_threeLayerParams{L"threeLayerParams", {}};
    CPvxAttr<std::vector<CPvxRiverWall>> m_wallData{L"wallData", {}};
    CPvxAttr<bool> m_riverWallAllowReverseOverFlow{L"riverWallAllowReverseOverFlow", false};
    CPvxAttr<ORVA::CStringW> m_riverWallLineStyle{L"riverWallLineStyle", {}};
    CPvxAttr<bool> m_conditionalInflow{L"conditionalInflow", false};
    CPvxAttr<std::vector<CPvxConditionalInflow>> m_conditionalInflowData{L"conditionalInflowData", {}};

    // The sub-item lists, in the order they load, save and run.
    CPvxWaterGaugeList m_waterGauges{this};
    CPvxRiverBreachList m_riverBreaches{this};
    CPvxDeversoirList m_deversoirs{this};
    CPvxDrainagePumpList m_drainagePumps{this};
    CPvxLateralInflowList m_lateralInflows{this};
    CPvxMovableWeirList m_movableWeirs{this};
};

class CPvxDitch : public CPvxBaseRiver, public IWatershedDelineationSink
{
public:
    explicit CPvxDitch(CPvxProject *project);
    ~CPvxDitch() override;

    // The bounds of "line".
    ORVA::latlon_range GetRange() const override;
    // The engine-side ditch; false when its engine river cannot be built.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;
    // The diameter of a circular section, else the width.
    double GetWidth() const override;

    bool &DelineationOnlyFlag() override { return m_delineationOnly; }
    double InitialPrecip() const override;
    double PrecipCorrectionFactor() const override;
    // A ditch has none.
    const std::vector<CPvxThreeLayerParams> *ThreeLayerParams() const override { return nullptr; }
    bool UsesDelineationDrains() const override { return true; }

    // --- attributes (member order) -------------------------------------------------------------
    // With bed altitudes.
    CPvxCoordList<ORVA::latlonalt_line_t> m_line{L"line", {}};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
    // (s, discharge) entering at the upstream end.
    CPvxAttr<CPvxPairTable> m_inflow{L"inflow", {}};
    CPvxAttr<double> m_roughness{L"roughness", 0};
    // 0 rectangular ("width", "height"), any other value circular ("diameter").
    CPvxAttr<int32_t> m_shapeType{L"shapeType", 0};
    CPvxAttr<double> m_diameter{L"diameter", 0};
    CPvxAttr<double> m_width{L"width", 0};
    CPvxAttr<double> m_height{L"height", 0};
    CPvxOptAttr<double> m_initialPrecip{L"initialPrecip", 0, false};
    CPvxOptAttr<double> m_precipCorrectionFactor{L"precipCorrectionFactor", 1.0, false};

private:
    // Never read from the file: a ditch always takes the catchment's water.
    bool m_delineationOnly = false;
};
