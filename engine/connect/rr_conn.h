// The river-river connector (type 0x10): two rivers joined at one place by one connection unit.
// River 0 is the main river, river 1 the tributary or branch. The unit decides the junction:
// - CRRConnUnit (0x23), a plain confluence: the last cell of river 1 ends in a confluence
//   condition that takes river 0's level at cell k, and its outflow enters cell k;
// - CRRConnUnitDiversion (0x24): water leaves a stretch of river 0 through a weir, sluice or intake
//   and enters cell 0 of river 1;
// - CRRConnUnitConfluenceWithBaseHydraulicStructure (0x25): the last cell of river 1 drains into
//   cell k of river 0 through a drainage pump station, by pumping or by gravity; without river 0
//   it pumps water out of river 1 against river 1's estuary level.
//
// The connector's Exchange hands the unit the time and the length of the global step just ended;
// its PostStep runs the unit's exchange, whose lateral discharges and condition values act in the
// rivers' next step. Everything runs on the controller's thread.
#pragma once

#include "base_sim.h"
#include "basin/hydraulic_structure.h"
#include "river/river_bcond.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RiverOne
{
class CConfluence;
class CRiverOneSim;
class CRiverPointLocator;
} // namespace RiverOne

namespace BldgZero
{
class CDrainagePump;
}

// Unit type codes (CRRConnUnit::GetType).
inline constexpr char kRRUnitConfluence = 0x23;
inline constexpr char kRRUnitDiversion = 0x24;
inline constexpr char kRRUnitPumpConfluence = 0x25;

class CRRConnUnit
{
public:
    // Joins cell1 of river 1 to cell0 of river 0; river 0 may be null.
    CRRConnUnit(RiverOne::CRiverOneSim *river0, RiverOne::CRiverOneSim *river1, int cell0, int cell1,
                std::uint8_t useHq);
    virtual ~CRRConnUnit() = default;
    CRRConnUnit(const CRRConnUnit &) = delete;
    CRRConnUnit &operator=(const CRRConnUnit &) = delete;

    virtual char GetType() const { return kRRUnitConfluence; }
    virtual void Exchange();
    virtual void Configurate();
    virtual void SetTime(double) {}
    virtual float GetRiver0CurrentWaterLevel() const;
    virtual float GetRiver0CurrentDepth() const;
    virtual float GetRiver1CurrentWaterLevel() const;
    virtual float GetRiver1CurrentDepth() const;

    void SetStepLength(double dt) { m_stepLength = dt; }
    double GetStepLength() const { return m_stepLength; }
    void SetUseHq(std::uint8_t flag) { m_useHq = flag; }
    bool GetUseHq() const { return m_useHq != 0; }
    float GetCurrentConnQa() const { return m_currentQa; }
    RiverOne::CRiverOneSim *GetRiver0() const { return m_river0; }
    RiverOne::CRiverOneSim *GetRiver1() const { return m_river1; }
    int GetRiver0Cell() const { return m_cell0; }
    int GetRiver1Cell() const { return m_cell1; }
    int GetBCondIndex() const { return m_bcIndex; }

protected:
    // The confluence (or estuary) condition on river 1, looked up by its index; null when there is
    // none of those kinds.
    RiverOne::CConfluence *Confluence() const;
    // Level and depth by the use-HQ flag: the stage-discharge shadow where the unit has one.
    float Level(const RiverOne::CellRef &c) const;
    float Depth(const RiverOne::CellRef &c) const;

    RiverOne::CRiverOneSim *m_river0;
    RiverOne::CRiverOneSim *m_river1;
    std::int32_t m_cell0;
    std::int32_t m_cell1;
    float m_currentQa = 0.0f;
    std::int32_t m_bcIndex = -1;
    double m_stepLength = 1.0;
    // Null units where the river or its cell is missing.
    RiverOne::CellRef m_ref0;
    RiverOne::CellRef m_ref1;
    std::uint8_t m_useHq;
};

class CRRConnUnitDiversion : public CRRConnUnit
{
public:
    // Takes the stretch of the locator on river 0 through the structure into cell1 of river 1.
    CRRConnUnitDiversion(RiverOne::CRiverOneSim *river0, RiverOne::CRiverOneSim *river1, int cell0, int cell1,
                         RiverOne::CRiverPointLocator *locator,
                         std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure);

    char GetType() const override { return kRRUnitDiversion; }
    void Exchange() override;
    void Configurate() override;
    float GetRiver0CurrentWaterLevel() const override { return m_upSide.waterLevel; }
    float GetRiver0CurrentDepth() const override { return m_upSide.depth; }
    float GetRiver1CurrentWaterLevel() const override { return m_downSide.waterLevel; }
    float GetRiver1CurrentDepth() const override { return m_downSide.depth; }

    BldgZero::CBaseHydraulicStructure *GetStructure() const { return m_structure.get(); }
    RiverOne::CRiverPointLocator *GetLocator() const { return m_locator; }
    const StructureSideRecord &GetUpstreamSide() const { return m_upSide; }
    const StructureSideRecord &GetDownstreamSide() const { return m_downSide; }

protected:
    RiverOne::CRiverPointLocator *m_locator;
    std::unique_ptr<BldgZero::CBaseHydraulicStructure> m_structure;
    StructureSideRecord m_upSide{};
    StructureSideRecord m_downSide{};
};

class CRRConnUnitConfluenceWithBaseHydraulicStructure : public CRRConnUnitDiversion
{
public:
    CRRConnUnitConfluenceWithBaseHydraulicStructure(RiverOne::CRiverOneSim *river0, RiverOne::CRiverOneSim *river1,
                                                    int cell0, int cell1,
                                                    std::unique_ptr<BldgZero::CDrainagePump> station);

    char GetType() const override { return kRRUnitPumpConfluence; }
    void Exchange() override;
    void Configurate() override;
    void SetTime(double t) override;

private:
    BldgZero::CDrainagePump *Station() const;
    // Flow through the station's sluice or over its weir, bounded by the water of the giving cell.
    void GravityTransfer(RiverOne::CConfluence *bc);
    // Main-river level, depth and wet flag of cell k as computed (no stage-discharge shadow).
    void PassMainRiver(RiverOne::CConfluence *bc) const;
    // What a cell holding `volume` can give over the step just ended.
    float PerStep(float volume) const;

    double m_time = 0.0;
};

class CRRConn : public CBaseConn
{
public:
    CRRConn() = default;
    ~CRRConn() override;

    void PostStep() override;
    // River 0 (may be null) and river 1; anything but a river counts as missing.
    bool SetSims(CBaseSim *river0, CBaseSim *river1) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeRR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // Each replaces the unit. Connect joins river 1's last cell to cell k of river 0.
    bool Connect(int k);
    // The structure goes into a new diversion unit over the stretch [start, end] of river 0 around
    // the point s, fitted into the river without changing its length. False when start >= end
    // (or river 0 is missing): the old unit stays and the structure is kept, attached to nothing.
    // Otherwise the new unit stays even when the point or the stretch could not be set, and the
    // result says whether both were.
    bool ConnectAsDiversion(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure, double s, double start,
                            double end);
    bool ConnectAsConfluenceWithDrainagePump(int k, std::unique_ptr<BldgZero::CDrainagePump> station);
    // Acts on the current unit only.
    void SetUseMainRiverWaterLevelWithHq(int flag);

    CRRConnUnit *GetUnit() const { return m_unit.get(); }
    RiverOne::CRiverOneSim *GetRiver0() const { return m_river0; }
    RiverOne::CRiverOneSim *GetRiver1() const { return m_river1; }

private:
    int m_index = -1;
    std::unique_ptr<CRRConnUnit> m_unit;
    RiverOne::CRiverOneSim *m_river0 = nullptr;
    RiverOne::CRiverOneSim *m_river1 = nullptr;
    double m_previousExchange = 0.0;
    // Structures handed out by refused diversion set-ups: the caller may still set them up.
    std::vector<std::unique_ptr<BldgZero::CBaseHydraulicStructure>> m_detached;
};
