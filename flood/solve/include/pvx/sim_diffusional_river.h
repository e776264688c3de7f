// The engine-side diffusional river: the river of cross sections with the structures the
// diffusional river condition carries (bank walls, lateral inflows, levee breaches, drainage pump
// stations, movable weirs) and its water gauges as observation points of the data assimilation.
// The engine owns every handle kept here; the entries only keep them for the log.
#pragma once

#include <pvx/sim_river.h>

#include <cstdint>
#include <utility>
#include <vector>

class CPvxDiffusionalRiver;
class CPvxDrainagePump;

struct CPvxBreachEntry
{
    SkLeveeOneBreachHandle breach = nullptr;
    double distance = 0;
    // The breach's bank: false and true name the two banks.
    bool direction = false;
};

struct CPvxPumpStationEntry
{
    int32_t id = -1;
    // Null for a flow-end pump.
    SkBldgZeroSimHandle basin = nullptr;
    SkBldgZeroDrainagePumpHandle pump = nullptr;
    SkPlaneTwoWaterLevelGaugeHandle planeGauge = nullptr;
    SkBldgZeroWaterLevelGaugeHandle basinGauge = nullptr;
    // Only for a flow-end pump.
    SkRRConnHandle connector = nullptr;
};

struct CPvxMovableWeirEntry
{
    int32_t id = -1;
    SkRiverStructureHandle weir = nullptr;
    double distance = 0;
};

// Disjoint intervals in ascending order; an added interval that overlaps or touches others is
// merged with them, an empty one is ignored.
class CPvxIntervalSet
{
public:
    void Add(double low, double high);
    // Whether the first interval whose end exceeds h holds [h, l] with l above its start.
    bool Covers(double h, double l) const;
    bool empty() const noexcept { return m_intervals.empty(); }
    double Lowest() const { return m_intervals.front().first; }
    double Highest() const { return m_intervals.back().second; }
    const std::vector<std::pair<double, double>> &Intervals() const noexcept { return m_intervals; }

private:
    std::vector<std::pair<double, double>> m_intervals;
};

class CPvxSimDiffusionalRiver : public CPvxSimRiver
{
public:
    explicit CPvxSimDiffusionalRiver(CPvxDiffusionalRiver *river);
    ~CPvxSimDiffusionalRiver() override;

    // Tags 15, 13 and 16 when there are breaches, stations and weirs, then the river's own.
    bool WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer) override;
    // The base connections, walls, the plane connector, then the structures.
    bool ConnectRivers(CPvxAssemblyState &state) override;
    void CountLogItems(QrvsRecordHeader &header) override;
    bool WriteCellLog(CQrvsLogWriter &writer) override;
    bool WriteBreachLog(CQrvsLogWriter &writer) override;
    bool WritePumpLog(CQrvsLogWriter &writer) override;
    bool WriteWeirLog(CQrvsLogWriter &writer) override;
    // The conditional inflows from the catchments at the river's drain points.
    void ConnectCatchments(CPvxSimulation &context) override;
    // A flow-end pump station takes the river's end: an estuary boundary there.
    bool AddDownstreamBoundary(int32_t cellCount) override;

    void ApplyWalls();
    void CreateBreaches(CPvxSimulation &context);
    void CreatePumpStations(CPvxSimulation &context);
    static void ConfigurePumpStation(CPvxSimulation &context, SkBldgZeroDrainagePumpHandle pump,
                                     const CPvxDrainagePump &condition);
    // Registers the river's valid gauges as observation points.
    void CreateAssimilation(CPvxSimulation &context);

    CPvxDiffusionalRiver &Diffusional() const;

    SkRiverAssimHandle assimilation = nullptr;
    std::vector<CPvxBreachEntry> breaches;
    std::vector<CPvxPumpStationEntry> pumpStations;
    std::vector<CPvxMovableWeirEntry> movableWeirs;
    SkCaRConnHandle catchmentConnector = nullptr;

private:
    bool WriteBreachTable(CPvxSimulation &context, CQrvsLogWriter &writer) const;
};
