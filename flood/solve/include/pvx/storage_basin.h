// Storage basins: polygon conditions that hold water as one zero-dimensional storage on the engine,
// described by a water level to volume table. A river dam ("riverDam") is joined to rivers by its
// river dam links; a detention basin ("detentionBasin") exchanges water with diffusional rivers
// through their side weirs, named by its detention basin links.
//
// Registering puts a basin in the simulation context's list of its kind; the engine basins are
// built once while the engine is assembled (detention basins here, river dams with the engine-side
// rivers). Loaded on the main thread, registered and built on the calculation thread.
#pragma once

#include <pvx/condition.h>
#include <pvx/condition_interfaces.h>
#include <pvx/xml_io.h>

#include <cstdint>
#include <vector>

class CPvxBaseSimRiver;
class CPvxConditionMgr;
struct CPvxStorageEntry;

// What river dams and detention basins share: the level-volume table and the levels.
class CPvxReservoirBase : public CPvxSubItemListContainer<CPvxPolygon>, public IPvxStorageBasin
{
public:
    // The manager is not owned and may be null.
    CPvxReservoirBase(const wchar_t *elementName, CPvxProject *project, CPvxConditionMgr *manager);
    ~CPvxReservoirBase() override;

    // True: the links do nothing at registration.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // The stored volume at "initialWaterLevel".
    float InterpolateInitial() const;
    // The stored volume at a level, from "HVTable" sorted by level with one row per level: the
    // first volume below the lowest level, the last at or above the highest, linear in between;
    // 0 for an empty table.
    float VolumeAt(float level) const;

    // Makes the entry's engine basin with one water-level gauge over "HVTable", the basin holding
    // the initial volume, and configures it; the gauge's index in the basin.
    int BuildEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) const;

    int32_t StorageId() const override { return m_id.value; }
    float MaxWaterLevel() const override { return m_maxWaterLevel.value; }
    float MinWaterLevel() const override { return m_minWaterLevel.value; }
    double CapacityVolumeAt(float level) const override { return VolumeAt(level); }

    CPvxConditionMgr *Manager() const noexcept { return m_manager; }

    CPvxAttr<int32_t> m_id{L"id", 0};
    // (water level, stored volume).
    CPvxAttr<CPvxPairTable> m_HVTable{L"HVTable", {}};
    CPvxAttr<float> m_minWaterLevel{L"minWaterLevel", 0};
    // The top level; a river dam's level of exceptional operation.
    CPvxAttr<float> m_maxWaterLevel{L"maxWaterLevel", 15.0f};
    CPvxAttr<float> m_initialWaterLevel{L"initialWaterLevel", 0};

private:
    CPvxConditionMgr *m_manager;
};

class CPvxRiverDam;
class CPvxDetentionBasin;

class CPvxRiverDamLink : public CPvxCondition
{
public:
    CPvxRiverDamLink(CPvxProject *project, CPvxRiverDam *dam);

    // No geometry: the invalid box.
    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxRiverDam *Dam() const noexcept { return m_dam; }

    CPvxAttr<int32_t> m_riverId{L"riverId", -1};
    // True: the river flows into the dam; false: the dam releases into the river.
    CPvxAttr<bool> m_isUpper{L"isUpper", false};
    // Release rule: 1 by inflow ("QinQoutTable"), 2 by time ("timeQoutTable"), else by the basin's
    // level ("HQTable").
    CPvxAttr<int32_t> m_dischargeMode{L"dischargeMode", 0};
    CPvxAttr<CPvxPairTable> m_HQTable{L"HQTable", {}};
    CPvxAttr<CPvxPairTable> m_QinQoutTable{L"QinQoutTable", {}};
    CPvxAttr<CPvxPairTable> m_timeQoutTable{L"timeQoutTable", {}};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};

private:
    CPvxRiverDam *m_dam;
};

class CPvxDetentionBasinLink : public CPvxCondition
{
public:
    CPvxDetentionBasinLink(CPvxProject *project, CPvxDetentionBasin *basin);

    ORVA::latlon_range GetRange() const override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxDetentionBasin *Basin() const noexcept { return m_basin; }

    // The diffusional river and the "id" of its side weir.
    CPvxAttr<int32_t> m_riverId{L"riverId", -1};
    CPvxAttr<int32_t> m_deversoirId{L"deversoirId", -1};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};

private:
    CPvxDetentionBasin *m_basin;
};

class CPvxRiverDamLinkList : public CPvxSubItemList
{
public:
    explicit CPvxRiverDamLinkList(CPvxRiverDam *dam);
};

class CPvxDetentionBasinLinkList : public CPvxSubItemList
{
public:
    explicit CPvxDetentionBasinLinkList(CPvxDetentionBasin *basin);
};

class CPvxRiverDam : public CPvxReservoirBase
{
public:
    CPvxRiverDam(CPvxProject *project, CPvxConditionMgr *manager);
    ~CPvxRiverDam() override;

    // Appends the dam to the context's river dam list.
    bool Register(CPvxSimulation &simulation) override;
    // The dam's engine basin and its intakes on the linked rivers (river_dam_basin.cpp).
    bool CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) override;

    CPvxRiverDamLinkList m_riverDamLinks{this};
};

// One side weir through which a detention basin exchanges water with a river.
struct CPvxSideWeirConnection
{
    static constexpr double kCoefficients[5] = {1.55, 4.03, 3.320391543, 2.257866249, 3.497479092};

    double lowerDistance;
    double upperDistance;
    bool isLeft;
    double glev;
    double sluiceHeight;
    double coefficients[5];
    double coefSideFlowRate;
    bool priorityThanPrConn;
    int32_t operationMode;
};

// The side weirs of one engine-side river.
struct CPvxSideWeirGroup
{
    CPvxBaseSimRiver *river;
    std::vector<CPvxSideWeirConnection> weirs;
};

class CPvxDetentionBasin : public CPvxReservoirBase
{
public:
    CPvxDetentionBasin(CPvxProject *project, CPvxConditionMgr *manager);
    ~CPvxDetentionBasin() override;

    // Appends the basin to the context's detention basin list.
    bool Register(CPvxSimulation &simulation) override;
    // The engine basin and one basin-river connector per river met through the links' side weirs;
    // false, making nothing, when no link leads to a usable side weir.
    bool CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) override;
    // The side weirs of the valid links, grouped per engine-side river in the order the rivers are
    // first met; links to no diffusional river, to a river without engine river, or to a missing,
    // invalid or unplaceable weir are left out.
    std::vector<CPvxSideWeirGroup> CollectSideWeirs(const CPvxSimulation &context) const;

    CPvxDetentionBasinLinkList m_detentionBasinLinks{this};
};
