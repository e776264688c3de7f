// A water gauge of a diffusional river: a point given by its distance along the river where water
// levels are observed, with its observations, rating table, alert levels and station codes. The
// gauges are the "waterGauges" sub-items of the river.
//
// Loaded with the river on the main thread; read on the calculation thread.
#pragma once

#include <pvx/condition.h>
#include <pvx/xml_io.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPvxRiver;
class CPvxSimDiffusionalRiver;

// One sample of a gauge's rainfall record: run-clock milliseconds, the rain source's value.
struct CPvxGaugeRainSample
{
    int64_t time;
    float value;
    uint32_t zero;
};
static_assert(sizeof(CPvxGaugeRainSample) == 16, "a rainfall sample is 16 bytes");

class CPvxWaterGauge : public CPvxCondition
{
public:
    static constexpr double kNoAlertLevel = -9999;

    CPvxWaterGauge(CPvxProject *project, CPvxRiver *river);

    // A point on the river has no box of its own: the invalid box.
    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // The observation cursor back to the first entry.
    void Activate(CPvxSimulation &simulation) override;
    // Feeds the observed level at the elapsed time to the river's assimilation.
    void Update(CPvxSimulation &simulation, double elapsed) override;

    CPvxRiver *River() const noexcept { return m_river; }
    // The observed value the cursor gives at t (s), moving it forward; false before the first
    // observation time.
    bool ObservedAt(float t, float &value);

    // --- run state -----------------------------------------------------------------------------
    // The river simulation that registered the gauge for its assimilation; null when none did.
    CPvxSimDiffusionalRiver *assimRiver = nullptr;
    int32_t observationIndex = -1;
    float bedElevation = 0;
    size_t cursor = 0;
    std::vector<CPvxGaugeRainSample> rainfall;

    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<double> m_baseElevation{L"baseElevation", 0};
    // True: the river bed at the gauge is subtracted from the base elevation.
    CPvxAttr<bool> m_waterGaugeType{L"waterGaugeType", false};
    // (seconds from the run's start, observed value).
    CPvxAttr<CPvxPairTable> m_observedValue{L"observedValue", {}};
    CPvxAttr<CPvxPairTable> m_HQTable{L"HQTable", {}};
    CPvxAttr<std::array<double, 5>> m_alertLevel{
        L"alertLevel", {kNoAlertLevel, kNoAlertLevel, kNoAlertLevel, kNoAlertLevel, kNoAlertLevel}};
    CPvxAttr<ORVA::CStringW> m_stationCode{L"stationCode", {}};
    CPvxAttr<ORVA::CStringW> m_pointCode{L"pointCode", {}};
    CPvxAttr<ORVA::CStringW> m_color{L"color", {}};
    CPvxAttr<ORVA::CStringW> m_textColor{L"textColor", {}};
    CPvxAttr<ORVA::CStringW> m_textFrameColor{L"textFrameColor", {}};

private:
    CPvxRiver *m_river;
};

// The "waterGauges" list of a diffusional river.
class CPvxWaterGaugeList : public CPvxSubItemList
{
public:
    explicit CPvxWaterGaugeList(CPvxRiver *river);

    // Registers the valid gauges (the registration of the list's items).
    bool RegisterValid(CPvxSimulation &simulation) override;
    // Registers each valid gauge, then binds every gauge to the rain sources at its position.
    bool RegisterGauges(CPvxSimulation &simulation);
};
