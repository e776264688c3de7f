// The structures of a diffusional river, kept as sub-items inside the river's element: side weirs
// through which detention basins exchange water with the river, movable weirs, drainage pump
// stations, lateral inflows and levee breaches. They only carry data; the engine objects that act
// on them are made by the river's engine-side simulation or, for side weirs, by the detention
// basins that connect through them.
//
// Loaded with their river on the main thread, read on the calculation thread; nothing changes
// them after loading.
#pragma once

#include <pvx/condition.h>
#include <pvx/xml_io.h>

#include <orva/geometry/values.h>

#include <memory>

class CPvxRiver;

// A side weir, placed by two positions on one bank line of its river.
class CPvxDeversoir : public CPvxPolyLine
{
public:
    CPvxDeversoir(CPvxProject *project, CPvxRiver *river);

    void IoAttributes(const CPvxXmlIo &io) override;

    // The weir's distance values on its river, the lower first: the two positions on the chosen
    // bank line ordered along it, measured in a plane of the run (the run's latitude/longitude
    // plane, else the UTM zone of the river's centre). False, touching neither value, for a
    // position that does not lie on the line (unset, an index past the last point, a fraction
    // above 0 on the last point, or a fraction outside [0, 1]) and for a line of fewer than two
    // points.
    bool GetDistances(const CPvxSimulation &simulation, double &lower, double &upper) const;

    CPvxRiver *River() const noexcept { return m_river; }

    CPvxAttr<int32_t> m_id{L"id", -1};
    CPvxAttr<double> m_glev{L"glev", 0};
    CPvxAttr<double> m_coefSideFlowRate{L"coefSideFlowRate", 1.0};
    CPvxAttr<bool> m_priorityThanPrConn{L"priorityThanPrConn", true};
    // 3 a weir, any other value a sluice.
    CPvxAttr<int32_t> m_operationMode{L"operationMode", 3};
    CPvxAttr<double> m_sluiceHeight{L"sluiceHeight", 3.0};
    CPvxAttr<bool> m_isLeft{L"isLeft", true};
    CPvxAttr<ORVA::latlon_position> m_pos0{L"pos0", {}};
    CPvxAttr<ORVA::latlon_position> m_pos1{L"pos1", {}};

private:
    CPvxRiver *m_river;
};

class CPvxMovableWeir : public CPvxCondition
{
public:
    CPvxMovableWeir(CPvxProject *project, CPvxRiver *river);

    // No geometry: the invalid box.
    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxRiver *River() const noexcept { return m_river; }

    CPvxAttr<int32_t> m_id{L"id", -1};
    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<float> m_height{L"height", 0};
    CPvxAttr<float> m_upWeirDepth{L"upWeirDepth", 0};
    CPvxAttr<float> m_downWeirDepth{L"downWeirDepth", 0};
    CPvxAttr<float> m_upSpeed{L"upSpeed", 0.01f};
    CPvxAttr<float> m_downSpeed{L"downSpeed", 0.01f};
    CPvxAttr<float> m_width{L"width", 0};

private:
    CPvxRiver *m_river;
};

// A pump station between the river and the area of its outline, or, at the river's end, between
// the river and its upper river.
class CPvxDrainagePump : public CPvxPolygon
{
public:
    CPvxDrainagePump(CPvxProject *project, CPvxRiver *river);

    // A file without "pumpMaxDischarge" may give the value as "maxDischarge".
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxRiver *River() const noexcept { return m_river; }

    CPvxAttr<int32_t> m_id{L"id", -1};
    // Latitude and longitude of the pump on the plane (radians).
    CPvxAttr<ORVA::point_2<double>> m_pumpPos{L"pumpPos", {0, 0}};
    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<bool> m_isLeft{L"isLeft", true};
    // 0 pump, 1 sluice, 2 pump and sluice, 3 weir.
    CPvxAttr<int32_t> m_operationMode{L"operationMode", 0};
    CPvxAttr<int32_t> m_operationRule{L"operationRule", 0};
    CPvxAttr<float> m_pumpMaxDischarge{L"pumpMaxDischarge", 10.0f};
    CPvxAttr<CPvxPairTable> m_pumpDischargeTimeseries{L"pumpDischargeTimeseries", {}};
    CPvxOptAttr<float> m_highWaterLevel{L"highWaterLevel", 0, false};
    CPvxOptAttr<float> m_failWaterLevel{L"failWaterLevel", 0, false};
    CPvxAttr<float> m_sluiceWidth{L"sluiceWidth", 2.0f};
    CPvxAttr<float> m_sluiceHeight{L"sluiceHeight", 3.0f};
    CPvxAttr<float> m_sluiceGroundLevel{L"sluiceGroundLevel", 0};
    CPvxOptAttr<float> m_sluiceHighWaterLevel{L"sluiceHighWaterLevel", 0, false};
    CPvxOptAttr<float> m_sluiceClosingWaterLevel{L"sluiceClosingWaterLevel", 0, false};
    CPvxOptAttr<float> m_sluiceOpeningWaterLevel{L"sluiceOpeningWaterLevel", 0, false};
    CPvxOptAttr<float> m_sluiceFailWaterLevel{L"sluiceFailWaterLevel", 0, false};
    CPvxAttr<float> m_sluiceDischargeLowerBound{L"sluiceDischargeLowerBound", 0};
    CPvxAttr<bool> m_sluicePreventBackflow{L"sluicePreventBackflow", true};
    CPvxAttr<CPvxPairTable> m_sluiceOpenRateTimeseries{L"sluiceOpenRateTimeseries", {}};
    CPvxAttr<float> m_weirWidth{L"weirWidth", 2.0f};
    CPvxAttr<float> m_weirGroundLevel{L"weirGroundLevel", 0};
    CPvxAttr<bool> m_isFlowEnd{L"isFlowEnd", false};

private:
    CPvxRiver *m_river;
};

class CPvxLateralInflow : public CPvxCondition
{
public:
    explicit CPvxLateralInflow(CPvxProject *project);

    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<CPvxPairTable> m_inflow{L"inflow", {}};
    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<bool> m_direction{L"direction", false};
};

// A breach of the levee on one bank of the river.
class CPvxRiverBreach : public CPvxCondition
{
public:
    CPvxRiverBreach(CPvxProject *project, CPvxRiver *river);

    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxRiver *River() const noexcept { return m_river; }

    CPvxAttr<double> m_distance{L"distance", 0};
    CPvxAttr<CPvxPairTable> m_length{L"length", {}};
    CPvxAttr<double> m_wlev{L"wlev", 0};
    CPvxAttr<bool> m_direction{L"direction", false};
    CPvxAttr<bool> m_notOneway{L"notOneway", false};
    CPvxAttr<CPvxPairTable> m_leveeGlev{L"leveeGlev", {}};
    CPvxOptAttr<double> m_planeGlev{L"planeGlev", 0, false};
    CPvxAttr<double> m_dischargeCoefAlpha{L"dischargeCoefAlpha", 1.0};
    CPvxOptAttr<double> m_dischargeCoefTheta{L"dischargeCoefTheta", 0, false};
    CPvxAttr<bool> m_reverseBreach{L"reverseBreach", true};
    CPvxOptAttr<bool> m_isConfluenceZone{L"isConfluenceZone", false, false};
    // Seconds since the start of the run until which the levee holds.
    CPvxOptAttr<int32_t> m_startTime{L"startTime", 0, false};
    CPvxOptAttr<float> m_priority{L"priority", 0, false};

private:
    CPvxRiver *m_river;
};

// The structure lists of a diffusional river; each creates its item kind for the river.
class CPvxDeversoirList : public CPvxSubItemList
{
public:
    explicit CPvxDeversoirList(CPvxRiver *river);
};

class CPvxMovableWeirList : public CPvxSubItemList
{
public:
    explicit CPvxMovableWeirList(CPvxRiver *river);
};

class CPvxDrainagePumpList : public CPvxSubItemList
{
public:
    explicit CPvxDrainagePumpList(CPvxRiver *river);
};

class CPvxLateralInflowList : public CPvxSubItemList
{
public:
    explicit CPvxLateralInflowList(CPvxRiver *river);
};

class CPvxRiverBreachList : public CPvxSubItemList
{
public:
    explicit CPvxRiverBreachList(CPvxRiver *river);
};
