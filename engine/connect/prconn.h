// The plane-river connector (connector type 0x13): it couples one river with the plane.
//
// Configurate lays the river onto the plane grid, either as two bank lines with the cells between
// them taken out of the plane and lateral units on the outer side of each bank (expression 0), or
// as a path of closed cell faces with a unit on each side of every face (any other expression).
// Terminal cells join the river's ends with the plane cells beyond them. In every global step
// Exchange turns the rates of the previous PostStep into volumes (each unit's SumQa, read and
// cleared by the caller) and couples the two simulators' steps; PostStep runs the units.
//
// The river, the plane and any levee-breach simulators belong to the controller; the connector
// owns its units, terminal cells, lists and indexes. Everything runs on the controller's thread.
#pragma once

#include "base_sim.h"
#include "chainage_line.h"
#include "connect/prconn_unit.h"
#include "mesh/coord_mesh2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RiverOne
{
class CRiverOneSim;
}

namespace PlaneTwo
{
class CPlaneTwoSim;
class CPlaneTwoSimUnit;
} // namespace PlaneTwo

namespace LeveeOne
{
class CLeveeOneSim;
class CLeveeOneBreach;
} // namespace LeveeOne

class CPRConn : public CBaseConn
{
public:
    // One point of a bank line: tag is the river cell it belongs to (-1 before the first cell, N
    // after the last), s its distance along the river.
    struct BankPoint
    {
        std::int32_t tag;
        double s;
        double x;
        double y;
    };

    // A plane cell that a bank line or an end line crosses. Side bits 1, 4, 16, 64: the river lies
    // east, north, west, south of the cell. Mask 4 right bank, 8 left bank, 0x10 front end,
    // 0x20 back end.
    struct CrossingRecord
    {
        std::int32_t i;
        std::int32_t j;
        std::uint8_t side;
        std::uint8_t mask;
    };

    // One entry of a bank's unit list, covering the distances [s, s of the next entry).
    struct BankEntry
    {
        double s;
        CPRConnUnit *unit;
        std::int32_t id;
    };

    // What the connector remembers of one breach of a bank: the state it last turned into unit
    // rates, the bank-unit entries it drives (none yet while covers is 0) and the unit at its
    // centre, whose river and plane cells stand for the breach.
    struct BreachRecord
    {
        LeveeOne::CLeveeOneBreach *breach;
        std::uint8_t lastActive = 0;
        double lastStart = 0.0;
        double lastEnd = 0.0;
        std::uint8_t covers = 0;
        std::int32_t first = 0;
        std::int32_t last = 0;
        CPRConnUnit *centreUnit;
        std::int32_t centreEntry;
        float lastQ = 0.0f;
    };

    // The levee coupling of one bank. Until a levee-breach simulator is added and configured a
    // slot holds nothing and its step does nothing.
    struct BankSlot
    {
        LeveeOne::CLeveeOneSim *levee = nullptr;
        std::vector<BreachRecord> records;
        std::vector<BankEntry> units;
    };

    struct TerminalSetting
    {
        std::uint8_t enabled = 0;
        std::int32_t i = 0;
        std::int32_t j = 0;
        std::uint8_t sideFlag = 0;
    };

    CPRConn() = default;
    ~CPRConn() override;
    CPRConn(const CPRConn &) = delete;
    CPRConn &operator=(const CPRConn &) = delete;

    // ---- CBaseConn ----
    void PostStep() override;
    // River first, plane second; both are stored (null when of another kind) and false returned.
    bool SetSims(CBaseSim *a, CBaseSim *b) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypePR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // ---- Settings ----
    void SetOneWay(bool on) { m_oneWay = on ? 1 : 0; }
    void SetRiverWidth(bool on) { m_riverWidth = on ? 1 : 0; }
    void SetLinkUpdateInterval(double seconds) { m_linkUpdateInterval = seconds; }
    void SetRiverConnectionMode(std::int32_t mode) { m_connectionMode = mode; }
    // Stored only: every unit exchanges its momentum in mode 0.
    void SetSideOverflowThetaMode(std::int32_t mode) { m_thetaMode = mode; }
    std::int32_t GetSideOverflowThetaMode() const { return m_thetaMode; }
    // 0 lays bank lines and sets river width and both laterals; 1 lays a face path with river
    // width off and only the right laterals; other values change nothing else.
    void SetExpressionOfRiverLine(std::int32_t expression);
    void SetLateralUnits(std::uint8_t bank, bool on);
    void SetTerminalUnit(bool front, std::int32_t i, std::int32_t j, std::uint8_t sideFlag);
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }

    RiverOne::CRiverOneSim *GetRiver() const { return m_river; }
    PlaneTwo::CPlaneTwoSim *GetPlane() const { return m_plane; }

    // ---- Levee breaches ----
    // Takes a simulator of type 0x17 into the slot of its bank; false for any other.
    bool AddLeveeOneSim(CBaseSim *sim);
    // Couples the breaches of the simulator's bank with the bank's units; false when that slot
    // holds no simulator or the simulator has no breach.
    bool ConfigurateWithLeveeOneSim(const LeveeOne::CLeveeOneSim &sim);
    const BankSlot &GetBankSlot(bool right) const { return right ? m_rightSlot : m_leftSlot; }

    bool IsOneWay() const { return m_oneWay != 0; }
    bool UsesRiverWidth() const { return m_riverWidth != 0; }
    bool RightLaterals() const { return m_rightLaterals != 0; }
    bool LeftLaterals() const { return m_leftLaterals != 0; }

    // ---- Units ----
    std::int32_t GetUnitNum() const { return static_cast<std::int32_t>(m_units.size()); }
    CPRConnUnit *GetUnit(std::size_t k) const { return m_units[k].get(); }
    // The cursor at the first unit, or past the end; null when there is none.
    CPRConnUnit *FirstUnit();
    CPRConnUnit *NextUnit();
    // The terminal cell slots in the order made; null where none was made.
    CPRConnUnitTerminalCell *TerminalAtFront() const { return m_terminals[0].get(); }
    CPRConnUnitTerminalCell *TerminalAtBack() const;
    const std::vector<CPRConnUnit *> &ActiveUnits() const { return m_active; }

    // Disables every unit of `river` whose river cell lies in first..last, both included, so that
    // a connector with priority over this one exchanges there alone. Returns how many it disabled.
    int DisableUnitsInRiverCells(const RiverOne::CRiverOneSim *river, std::int32_t first, std::int32_t last);

    // ---- Bank unit lists ----
    // The units of one bank in increasing s, followed by a sentinel; empty without units.
    std::vector<BankEntry> MakeBankUnitList(bool right) const;
    // The entry of `list` whose interval holds x, searched from hint; -1 below the first entry or
    // for a list without a real entry. May return the sentinel's position.
    static int FindUnitInterval(const std::vector<BankEntry> &list, double x, int hint);

    // ---- Laying the river, for Configurate ----
    std::vector<BankPoint> BuildBankLine(const std::vector<MapPoint> &cellPoints,
                                         const std::vector<ChainagePoint> &extraVertices, bool midpoints) const;
    void ApplyOverflowSection(const std::vector<BankEntry> &list, double s1, double s2, std::uint8_t code);
    void CloseRiverCells();

private:
    void LayBankUnits(const std::vector<BankPoint> &line, bool right);
    void LayRunUnits(std::uint8_t g, int a, const std::vector<CCoordMesh2::tagStationCross> &records, std::size_t first,
                     std::size_t last, bool right);
    void LayFaceUnits(const std::vector<BankPoint> &line, bool right);
    void AddTerminalCell(bool front, const TerminalSetting &setting);
    void CloseRiverEnd(bool front);
    void LayLaterals(bool right);
    void CopyOneWay();
    void DrawUnit(const CPRConnUnit &unit) const;
    void BuildIndexes();
    void RebuildActiveList();
    void Join(CPRConnUnit &unit);
    bool ConfigurateLevee(BankSlot &slot, bool right);
    void StepLevee(BankSlot &slot);

    int m_index = -1;
    RiverOne::CRiverOneSim *m_river = nullptr;
    PlaneTwo::CPlaneTwoSim *m_plane = nullptr;
    std::vector<std::unique_ptr<CPRConnUnit>> m_units;
    std::uint8_t m_oneWay = 1;
    std::uint8_t m_riverWidth = 0;
    std::int32_t m_expression = 0;
    std::int32_t m_connectionMode = 0;
    std::int32_t m_thetaMode = 0;
    std::uint8_t m_enabled = 1;
    std::size_t m_cursor = 0;
    std::vector<CPRConnUnit *> m_active;

    // Index records: enabled units by river cell, enabled two-way units by plane cell; each
    // record's members are a run of m_slices.
    struct RiverCellRecord
    {
        std::int32_t cell;
        std::size_t first;
        std::int32_t count;
    };
    struct PlaneCellRecord
    {
        PlaneTwo::CPlaneTwoSimUnit *block;
        std::int32_t k;
        std::size_t first;
        std::int32_t count;
    };
    std::vector<RiverCellRecord> m_riverCells;
    std::vector<PlaneCellRecord> m_planeCells;
    std::unique_ptr<CPRConnUnit *[]> m_slices;

    double m_linkUpdateInterval = 0.0;
    double m_lastRelinkTime = 0.0;
    std::uint8_t m_started = 0;
    double m_lastExchangeTime = 0.0;
    BankSlot m_rightSlot;
    BankSlot m_leftSlot;
    std::vector<CrossingRecord> m_crossings;
    std::uint8_t m_rightLaterals = 1;
    std::uint8_t m_leftLaterals = 1;
    TerminalSetting m_front;
    TerminalSetting m_back;
    std::int32_t m_terminalCount = 0;
    std::unique_ptr<CPRConnUnitTerminalCell> m_terminals[2];
    std::int32_t m_unitCounter = 0;
};
