// The conditions folder with its 23 managers, the managers' own attributes and the analysis domain.
#include <pvx/condition_folder.h>
#include <pvx/project.h>

namespace xml = ORVA::xml;

// --- river managers -----------------------------------------------------------------------------

CPvxBaseRiverMgr::CPvxBaseRiverMgr(const wchar_t *elementName, CPvxProject *project)
    : CPvxConditionMgr(elementName, project)
{
    // Runs while the derived manager is still unconstructed, so a virtual call made on it from
    // AddRiverManager would not reach the derived class. Managers are added in the order they are
    // constructed, and a null project is accepted.
    if (project != nullptr)
        project->AddRiverManager(this);
}

// Takes the attribute map from the caller, so a manager with further attributes can fetch it once
// and use it for these four and its own.
void CPvxRiverMgr::IoLineStyles(const CPvxXmlIo &io, const CPvxXmlIo::map_t &map)
{
    io.IoString(map, m_centerLineStyle);
    io.IoString(map, m_leftLineStyle);
    io.IoString(map, m_rightLineStyle);
    io.IoString(map, m_transverseLineStyle);
}

void CPvxFallingRiverMgr::IoAttributes(const CPvxXmlIo &io)
{
    IoLineStyles(io, io.Attributes());
}

void CPvxDiffusionalRiverMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    IoLineStyles(io, map);
    io.IoString(map, m_riverWallLineStyle);
}

void CPvxDitchMgr::IoAttributes(const CPvxXmlIo &io)
{
    io.IoString(io.Attributes(), m_defaultLineStyle);
}

// --- managers with behaviour of their own -------------------------------------------------------

bool CPvxFloodAreaMgr::NeedsPlanePrecip() const
{
    // The order of the tests matters: the project must be known to be non-null before its folder
    // is reached. The answer is true when a valid flood area needs the rain and, in addition, some
    // manager in the folder wants watershed delineation.
    return CPvxConditionMgr::NeedsPlanePrecip() && Project() != nullptr &&
           Project()->Folder().WantsWatershedDelineation();
}

void CPvxPumpMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_overflowGateDefaultColor);
    io.IoString(map, m_sluiceGateDefaultColor);
}

void CPvxSewerageMgr::IoAttributes(const CPvxXmlIo &io)
{
    io.IoString(io.Attributes(), m_defaultLineStyle);
}

void CPvxFillMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoDouble(map, m_defaultHeight);
    io.IoString(map, m_defaultLineStyle);
}

// Left empty on purpose of the list's content: these children never enter the valid list through
// their manager, whatever their flag says. Register and Prepare do not use that list, so they are
// not affected by this override.
void CPvxCalcDomainMgr::CollectValid(CPvxConditionList &) {}

void CPvxCalcDomainMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_gridLineStyle);
}

void CPvxPaddyFieldDamMgr::IoAttributes(const CPvxXmlIo &io)
{
    // The base call handles the default line and fill styles; without it they would be neither
    // loaded nor saved. Its attribute map is local to it, hence the second fetch for the grid
    // style.
    CPvxPolygonMgr::IoAttributes(io);
    io.IoString(io.Attributes(), m_defaultGridLineStyle);
}

void CPvxPaddyFieldDrainageCanalMgr::IoAttributes(const CPvxXmlIo &io)
{
    CPvxPolyLineMgr::IoAttributes(io);
    io.IoString(io.Attributes(), m_defaultLinkLineStyle);
}

// --- analysis domains ---------------------------------------------------------------------------

void CPvxAnalysisDomain::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    // This flag is what the base IsValid returns, so a domain stored as false is skipped when its
    // manager registers, prepares or collects its children.
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    // The points go through the io itself and not through the attribute map, unlike the three
    // values above.
    io.IoLatLonList(m_pts);
}

std::unique_ptr<CPvxCondition> CPvxAnalysisDomainMgr::CreateChild()
{
    return std::make_unique<CPvxAnalysisDomain>(Project());
}

// --- the folder ---------------------------------------------------------------------------------

CPvxConditionFolder::CPvxConditionFolder(CPvxProject *project) : CPvxConditionMgr(L"conditions", project)
{
    // The set of managers is fixed here, and loading only fills them by element name: a manager
    // missing from this list would have its element ignored on load and absent from the next save.
    // The order counts too, as saving, registering and preparing walk the children from first to
    // last, so falling rivers come before flood areas.
    CPvxConditions &managers = Children();
    managers.push_back(std::make_unique<CPvxFallingRiverMgr>(project));
    managers.push_back(std::make_unique<CPvxDiffusionalRiverMgr>(project));
    managers.push_back(std::make_unique<CPvxColumnMgr>(project));
    managers.push_back(std::make_unique<CPvxSwampMgr>(project));
    managers.push_back(std::make_unique<CPvxWaterDepthMgr>(project));
    managers.push_back(std::make_unique<CPvxSurgeMgr>(project));
    managers.push_back(std::make_unique<CPvxPrecipMgr>(project));
    managers.push_back(std::make_unique<CPvxRainfallMgr>(project));
    managers.push_back(std::make_unique<CPvxFloodAreaMgr>(project));
    managers.push_back(std::make_unique<CPvxEmbankMgr>(project));
    managers.push_back(std::make_unique<CPvxTunnelMgr>(project));
    managers.push_back(std::make_unique<CPvxCulvertMgr>(project));
    managers.push_back(std::make_unique<CPvxPumpMgr>(project));
    managers.push_back(std::make_unique<CPvxSewerageMgr>(project));
    managers.push_back(std::make_unique<CPvxFillMgr>(project));
    managers.push_back(std::make_unique<CPvxDitchMgr>(project));
    managers.push_back(std::make_unique<CPvxCalcDomainMgr>(project));
    managers.push_back(std::make_unique<CPvxDomainBoundaryMgr>(project));
    managers.push_back(std::make_unique<CPvxDetentionBasinMgr>(project));
    managers.push_back(std::make_unique<CPvxRiverDamMgr>(project));
    managers.push_back(std::make_unique<CPvxPaddyFieldDamMgr>(project));
    managers.push_back(std::make_unique<CPvxPaddyFieldDrainageCanalMgr>(project));
    managers.push_back(std::make_unique<CPvxAnalysisDomainMgr>(project));
}

// Replaces the inherited loading, which would ask CreateChild for new children; here the managers
// already exist from construction and each receives the element that bears its name.
void CPvxConditionFolder::Load(const CPvxXmlIo &io)
{
    IoAttributes(io);
    PvxLoadChildrenByName(io, Children());
}

bool CPvxConditionFolder::WantsWatershedDelineation() const
{
    // The cast finds the managers that implement the interface and gives null for the others,
    // which are passed over. One that says yes is enough, and the flood area manager's
    // NeedsPlanePrecip depends on this answer.
    for (const CPvxCondition *child : Children())
        if (const auto *source = dynamic_cast<const IWatershedDelineationSource *>(child))
            if (source->WantsWatershedDelineation())
                return true;
    return false;
}
