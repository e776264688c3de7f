// The "conditions" element of a project: one manager per kind of condition, always all of them,
// in the fixed order that is also the order of the file, of preparing and registering and of the
// run's list of valid conditions. Also the analysis domain, the polygon that limits where the
// results are analysed.
//
// A manager whose kind of condition the program does not build yet creates no child, so such
// elements are skipped when a project is loaded.
#pragma once

#include <pvx/condition.h>
#include <pvx/condition_interfaces.h>

#include <vector>

class CPvxBaseRiverMgr;
using CPvxRiverMgrList = std::vector<CPvxBaseRiverMgr *>;

// The managers of river-like conditions; each appends itself to its project's river-manager list
// when it is constructed.
class CPvxBaseRiverMgr : public CPvxConditionMgr
{
public:
    CPvxBaseRiverMgr(const wchar_t *elementName, CPvxProject *project);

    // Resolves the upper and mainstream rivers of every river of the manager, in order, against
    // the managers of the list (river.h).
    virtual void ResolveConnections(const CPvxRiverMgrList &managers);
};

class CPvxRiverMgr : public CPvxBaseRiverMgr
{
public:
    using CPvxBaseRiverMgr::CPvxBaseRiverMgr;

    CPvxAttr<ORVA::CStringW> m_centerLineStyle{L"centerLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_leftLineStyle{L"leftLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_rightLineStyle{L"rightLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_transverseLineStyle{L"transverseLineStyle", {}};

protected:
    void IoLineStyles(const CPvxXmlIo &io, const CPvxXmlIo::map_t &map);
};

class CPvxFallingRiverMgr : public CPvxRiverMgr
{
public:
    explicit CPvxFallingRiverMgr(CPvxProject *project) : CPvxRiverMgr(L"rivers", project) {}
    void IoAttributes(const CPvxXmlIo &io) override;
    // A "river" (river.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxDiffusionalRiverMgr : public CPvxRiverMgr
{
public:
    explicit CPvxDiffusionalRiverMgr(CPvxProject *project) : CPvxRiverMgr(L"diffusionalRivers", project) {}
    // A "diffusionalRiver" (diffusional_river.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_riverWallLineStyle{L"riverWallLineStyle", {}};
};

class CPvxDitchMgr : public CPvxBaseRiverMgr
{
public:
    explicit CPvxDitchMgr(CPvxProject *project) : CPvxBaseRiverMgr(L"ditches", project) {}
    // A "ditch" (diffusional_river.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultLineStyle{L"defaultLineStyle", {}};
};

// Managers with only the default styles of their base.
class CPvxColumnMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxColumnMgr(CPvxProject *project) : CPvxPolyLineMgr(L"columns", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxSwampMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxSwampMgr(CPvxProject *project) : CPvxPolyLineMgr(L"swamps", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxWaterDepthMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxWaterDepthMgr(CPvxProject *project) : CPvxPolyLineMgr(L"waterDepths", project) {}
    // A "waterDepth" (boundary.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxSurgeMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxSurgeMgr(CPvxProject *project) : CPvxPolyLineMgr(L"surges", project) {}
    // A "surge" (boundary.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxEmbankMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxEmbankMgr(CPvxProject *project) : CPvxPolyLineMgr(L"embanks", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxDomainBoundaryMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxDomainBoundaryMgr(CPvxProject *project) : CPvxPolyLineMgr(L"domainBoundaries", project) {}
    // A "domainBoundary" (boundary.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxDetentionBasinMgr : public CPvxPolygonMgr
{
public:
    explicit CPvxDetentionBasinMgr(CPvxProject *project) : CPvxPolygonMgr(L"detentionBasins", project) {}
    // A "detentionBasin" (storage_basin.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxRiverDamMgr : public CPvxPolygonMgr
{
public:
    explicit CPvxRiverDamMgr(CPvxProject *project) : CPvxPolygonMgr(L"riverDams", project) {}
    // A "riverDam" (storage_basin.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

// The common base of the tunnel and culvert managers.
class CPvxTunnelMgrBase : public CPvxPolyLineMgr
{
public:
    using CPvxPolyLineMgr::CPvxPolyLineMgr;
};

class CPvxTunnelMgr : public CPvxTunnelMgrBase
{
public:
    explicit CPvxTunnelMgr(CPvxProject *project) : CPvxTunnelMgrBase(L"tunnels", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxCulvertMgr : public CPvxTunnelMgrBase
{
public:
    explicit CPvxCulvertMgr(CPvxProject *project) : CPvxTunnelMgrBase(L"culverts", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

// Precipitation areas and rainfalls may ask for watershed delineation.
class CPvxPrecipMgr : public CPvxPolyLineMgr, public IWatershedDelineationSource
{
public:
    explicit CPvxPrecipMgr(CPvxProject *project) : CPvxPolyLineMgr(L"precips", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
    bool WantsWatershedDelineation() const override;
};

class CPvxRainfallMgr : public CPvxPolyLineMgr, public IWatershedDelineationSource
{
public:
    explicit CPvxRainfallMgr(CPvxProject *project) : CPvxPolyLineMgr(L"rainfalls", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
    bool WantsWatershedDelineation() const override;
    // Switches the first rainfall to the extra rainfall period after the reference time (ms):
    // a constant rain of precip mm/h.
    void StartExtraPeriod(float precip, int64_t referenceTime);
};

class CPvxFloodAreaMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxFloodAreaMgr(CPvxProject *project) : CPvxPolyLineMgr(L"floodAreas", project) {}
    // A "floodArea" (area_conditions.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
    // A flood area rains on the plane only where the catchment model hands over its rain, so the
    // plane needs rain only when some precipitation manager asks for watershed delineation.
    bool NeedsPlanePrecip() const override;
};

class CPvxPumpMgr : public CPvxConditionMgr
{
public:
    explicit CPvxPumpMgr(CPvxProject *project) : CPvxConditionMgr(L"pumps", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_overflowGateDefaultColor{L"overflowGateDefaultColor", {}};
    CPvxAttr<ORVA::CStringW> m_sluiceGateDefaultColor{L"sluiceGateDefaultColor", {}};
};

class CPvxSewerageMgr : public CPvxConditionMgr
{
public:
    explicit CPvxSewerageMgr(CPvxProject *project) : CPvxConditionMgr(L"sewerages", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultLineStyle{L"defaultLineStyle", {}};
};

class CPvxFillMgr : public CPvxConditionMgr
{
public:
    explicit CPvxFillMgr(CPvxProject *project) : CPvxConditionMgr(L"fills", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<double> m_defaultHeight{L"defaultHeight", 5.0};
    CPvxAttr<ORVA::CStringW> m_defaultLineStyle{L"defaultLineStyle", {}};
};

// Calculation domains, their mesh resolutions and meshes never enter the run's list of timed
// conditions.
class CPvxCalcDomainMgr : public CPvxConditionMgr
{
public:
    explicit CPvxCalcDomainMgr(CPvxProject *project) : CPvxConditionMgr(L"calcDomains", project) {}
    void CollectValid(CPvxConditionList &list) override;
    void IoAttributes(const CPvxXmlIo &io) override;
    // A "calcDomain" (calc_domain.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;

    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_gridLineStyle{L"gridLineStyle", {}};
};

class CPvxPaddyFieldDamMgr : public CPvxPolygonMgr
{
public:
    explicit CPvxPaddyFieldDamMgr(CPvxProject *project) : CPvxPolygonMgr(L"paddyFieldDams", project) {}
    // A "paddyFieldDam" (area_conditions.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultGridLineStyle{L"defaultGridLineStyle", {}};
};

class CPvxPaddyFieldDrainageCanalMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxPaddyFieldDrainageCanalMgr(CPvxProject *project)
        : CPvxPolyLineMgr(L"paddyFieldDrainageCanals", project)
    {
    }
    // A "paddyFieldDrainageCanal" (area_conditions.h).
    std::unique_ptr<CPvxCondition> CreateChild() override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultLinkLineStyle{L"defaultLinkLineStyle", {}};
};

// A polygon of the analysis area ("analysisDomain"): name, valid, line style and points.
class CPvxAnalysisDomain : public CPvxPolyLine
{
public:
    explicit CPvxAnalysisDomain(CPvxProject *project) : CPvxPolyLine(L"analysisDomain", project) {}
    void IoAttributes(const CPvxXmlIo &io) override;
    // Appends the polygon's plane form to the context's analysis polygons; false for fewer than
    // three points.
    bool Register(CPvxSimulation &simulation) override;
};

class CPvxAnalysisDomainMgr : public CPvxPolyLineMgr
{
public:
    explicit CPvxAnalysisDomainMgr(CPvxProject *project) : CPvxPolyLineMgr(L"analysisDomains", project) {}
    std::unique_ptr<CPvxCondition> CreateChild() override;
};

class CPvxConditionFolder : public CPvxConditionMgr
{
public:
    // Creates the 23 managers in their fixed order.
    explicit CPvxConditionFolder(CPvxProject *project);

    // Loads the managers by element name.
    void Load(const CPvxXmlIo &io) override;
    // True when some manager offering IWatershedDelineationSource asks for delineation.
    bool WantsWatershedDelineation() const;

    // The first manager of the kind; null when there is none.
    template <class M> M *FindManager() const
    {
        for (CPvxCondition *child : Children())
            if (M *manager = dynamic_cast<M *>(child))
                return manager;
        return nullptr;
    }
};
