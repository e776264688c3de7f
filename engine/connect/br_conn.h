// The basin-river connector (type 0x18): a storage basin joined to one river. Each unit puts a
// weir, sluice or intake between a point of the river and one gauge of the basin; the structure
// computes the discharge from the two levels and the unit moves it between the cells of the
// unit's intake stretch and the basin. A direct connection instead lets the basin stand at the
// river's level at one point and passes on to the river everything that flowed into the basin.
//
// Rates are set in PostStep and act in both simulators' next step: the river through the
// connectors' lateral discharge of the stretch cells, the basin through its gauge. Everything runs
// on the controller's thread.
#pragma once

#include "base_sim.h"
#include "basin/hydraulic_structure.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace BldgZero
{
class CBldgZeroSim;
class CBldgZeroWaterLevelGauge;
} // namespace BldgZero

namespace RiverOne
{
class CRiverOneSim;
class CRiverPointLocator;
} // namespace RiverOne

class CPRConn;

class CBRConnUnit
{
public:
    // A unit without structure is a direct connection.
    CBRConnUnit(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, BldgZero::CBldgZeroSim *basin,
                RiverOne::CRiverOneSim *river);
    ~CBRConnUnit();
    CBRConnUnit(const CBRConnUnit &) = delete;
    CBRConnUnit &operator=(const CBRConnUnit &) = delete;

    // The structure's discharge between the river point and the gauge, bounded on the way out of
    // the basin by what the gauge holds.
    void Step();
    // The direct connection's step: the gauge takes the river's level and the basin's inflow of
    // the last step goes on to the river.
    void DirectStep();
    // Rate 0 and the two side records from the river point and the gauge.
    void Configurate();

    // Whether the unit exchanges with the river at all: its point and intake stretch are set.
    bool IsPlaced() const;
    // The first and the last cell of the intake stretch; false for an unplaced unit.
    bool GetStretchCells(int &first, int &last) const;
    // The plane-river connector gives way to this unit: its units whose river cell lies in the
    // intake stretch cells, both ends included, are disabled now; the connector is recorded.
    void SetPriorityThan(CPRConn *pr);
    const std::vector<CPRConn *> &GetPriorityOver() const { return m_priorityOver; }

    void SetLocator(RiverOne::CRiverPointLocator *locator) { m_locator = locator; }
    void SetGauge(BldgZero::CBldgZeroWaterLevelGauge *gauge) { m_gauge = gauge; }
    void SetStoredFlag(std::uint8_t flag) { m_storedFlag = flag; }
    void SetStepLength(double dt) { m_stepLength = dt; }
    void SetRiverIsLower(std::uint8_t flag) { m_riverIsLower = flag; }

    BldgZero::CBaseHydraulicStructure *GetStructure() const { return m_structure.get(); }
    BldgZero::CBldgZeroWaterLevelGauge *GetGauge() const { return m_gauge; }
    RiverOne::CRiverPointLocator *GetLocator() const { return m_locator; }
    const StructureSideRecord &GetRiverRecord() const { return m_riverRecord; }
    const StructureSideRecord &GetBasinRecord() const { return m_basinRecord; }
    float GetRate() const { return m_rate; }
    std::uint8_t GetStoredFlag() const { return m_storedFlag; }
    double GetStepLength() const { return m_stepLength; }
    bool GetRiverIsLower() const { return m_riverIsLower != 0; }

private:
    // Nothing flows: neither the river cells nor the basin are touched beyond a zero rate.
    void ExchangeNothing();

    std::unique_ptr<BldgZero::CBaseHydraulicStructure> m_structure;
    BldgZero::CBldgZeroSim *m_basin;
    RiverOne::CRiverOneSim *m_river;
    BldgZero::CBldgZeroWaterLevelGauge *m_gauge = nullptr;
    RiverOne::CRiverPointLocator *m_locator = nullptr;
    StructureSideRecord m_riverRecord{};
    StructureSideRecord m_basinRecord{};
    float m_rate = 0.0f;
    std::uint8_t m_storedFlag = 1;
    double m_stepLength = 0.0;
    std::uint8_t m_riverIsLower = 0;
    std::vector<CPRConn *> m_priorityOver;
};

class CBRConn : public CBaseConn
{
public:
    CBRConn() = default;
    ~CBRConn() override;

    void PostStep() override;
    // The basin and the river; anything else counts as missing.
    bool SetSims(CBaseSim *basin, CBaseSim *river) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeBR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // A new unit with the structure at river point p, taking and giving water over the stretch
    // [a, b] and measured by basin gauge n (the first gauge when there is no gauge n). The stretch
    // must hold the point (a <= p < b); an empty or inverted one leaves the unit unplaced.
    // Returns the unit; its index goes to *index when given.
    CBRConnUnit *CreateUnit(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, double p, double a,
                            double b, std::uint8_t flag, int n, int *index);
    // Switches the connector to a direct connection at s through a unit without structure.
    void DirectConnect(double s, std::uint8_t flag, int n);
    void SetUseMainRiverWaterLevelWithHq(std::uint8_t flag) { m_useHq = flag; }
    // Every unit gives the plane-river connector's units over its stretch cells way.
    void SetPriorityThan(CPRConn *pr);

    // Null when k is not a unit index.
    CBRConnUnit *GetUnit(int k) const;
    int GetUnitNum() const { return static_cast<int>(m_units.size()); }
    bool IsDirect() const { return m_direct != 0; }
    BldgZero::CBldgZeroSim *GetBasin() const { return m_basin; }
    RiverOne::CRiverOneSim *GetRiver() const { return m_river; }

private:
    int m_index = -1;
    BldgZero::CBldgZeroSim *m_basin = nullptr;
    RiverOne::CRiverOneSim *m_river = nullptr;
    std::vector<std::unique_ptr<CBRConnUnit>> m_units;
    double m_lastExchange = 0.0;
    std::uint8_t m_direct = 0;
    std::uint8_t m_useHq = 0;
};
