// Storage basins: the file forms of the basins and their links, the level-volume lookups, and the
// engine basin of a detention basin with its side-weir connectors.
#include <pvx/condition_folder.h>
#include <pvx/diffusional_river.h>
#include <pvx/project.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/storage_basin.h>

#include <algorithm>
#include <cfloat>

// --- CPvxReservoirBase --------------------------------------------------------------------------

CPvxReservoirBase::CPvxReservoirBase(const wchar_t *elementName, CPvxProject *project, CPvxConditionMgr *manager)
    : CPvxSubItemListContainer<CPvxPolygon>(elementName, project), m_manager(manager)
{
}

CPvxReservoirBase::~CPvxReservoirBase() = default;

// The base accepts every basin and records nothing; the derived classes call it first and then add
// their own entry.
bool CPvxReservoirBase::Register(CPvxSimulation &)
{
    return true;
}

void CPvxReservoirBase::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_id);
    io.IoFloat(map, m_minWaterLevel);
    io.IoFloat(map, m_maxWaterLevel);
    io.IoFloat(map, m_initialWaterLevel);
    io.IoTable(map, m_HVTable);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_fillStyle);
    // The outline goes through the io object itself, not through the attribute map.
    io.IoLatLonList(m_pts);
}

float CPvxReservoirBase::InterpolateInitial() const
{
    return VolumeAt(m_initialWaterLevel.value);
}

// Interpolates linearly between the rows around the level and holds the end volumes outside the
// table. An empty table gives 0.
float CPvxReservoirBase::VolumeAt(float level) const
{
    // Of two rows of one level the smaller volume stays, whatever their order in the file.
    CPvxPairTable rows = m_HVTable.value;
    // Sorting by level, then volume, lets unique keep the smaller volume of each level: (2, 50),
    // (1, 10), (2, 40) becomes (1, 10), (2, 40). It works on a copy, so the stored table keeps its
    // file order.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.x == b.x; }),
               rows.end());
    if (rows.empty())
        return 0;
    // The comparison is strict, so a level equal to a row's own makes that row the lower neighbour
    // and returns its volume exactly.
    const auto above = std::find_if(rows.begin(), rows.end(), [level](const auto &row) { return row.x > level; });
    // No row lies above the level, so the last volume is held.
    if (above == rows.end())
        return rows.back().y;
    // The level is below the first row, so there is no lower neighbour to interpolate from.
    if (above == rows.begin())
        return rows.front().y;
    const auto below = above - 1;
    // Levels are distinct after the removal above, so the divisor is not zero. Level 1.5 between
    // (1, 10) and (2, 40) gives t = 0.5 and a volume of 25.
    const float t = (level - below->x) / (above->x - below->x);
    return below->y + t * (above->y - below->y);
}

// Fills the basin and gauge handles of the entry and returns the gauge's index, which the
// side-weir structures need to refer to it. context.ctrl must already exist.
int CPvxReservoirBase::BuildEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) const
{
    entry.basin = SkBldgZero_CreateSim(context.ctrl);
    SkBldgZeroSim_SetDt(entry.basin, 1.0f);
    // Adding a gauge yields an index; the handle for setting it up is fetched separately.
    const int gauge = SkBldgZeroSim_AddWaterLevelGauge(entry.basin);
    entry.gauge = SkBldgZeroSim_GetWaterLevelGauge(entry.basin, gauge);
    // The table holds (level, volume); the gauge takes the volumes first.
    std::vector<float> levels;
    std::vector<float> volumes;
    const int32_t rows = CPvxPairTable::Split(m_HVTable.value, levels, volumes, true);
    SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(entry.gauge, volumes.data(), levels.data(), rows);
    // The largest float in effect removes the upper limit on the volume.
    SkBldgZeroWaterLevelGauge_SetMaxWaterVolume(entry.gauge, FLT_MAX);
    // The lowest water level of the basin serves as the gauge's ground.
    SkBldgZeroWaterLevelGauge_SetGroundLevel(entry.gauge, m_minWaterLevel.value);
    SkBldgZeroSim_SetWaterVolume(entry.basin, InterpolateInitial());
    SkBldgZeroSim_Configurate(entry.basin);
    // Configuring puts the gauge's level back to its ground; the volume given again brings it to
    // the initial level, so the first record pairs the initial volume with its own level.
    SkBldgZeroSim_SetWaterVolume(entry.basin, InterpolateInitial());
    return gauge;
}

// --- links --------------------------------------------------------------------------------------

CPvxRiverDamLink::CPvxRiverDamLink(CPvxProject *project, CPvxRiverDam *dam)
    : CPvxCondition(L"riverDamLink", project), m_dam(dam)
{
}

// A link has no outline of its own, so it contributes no area.
ORVA::latlon_range CPvxRiverDamLink::GetRange() const
{
    return PvxInvalidRange();
}

void CPvxRiverDamLink::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoBool(map, m_isUpper);
    io.IoInt(map, m_dischargeMode);
    io.IoTable(map, m_HQTable);
    io.IoTable(map, m_QinQoutTable);
    io.IoTable(map, m_timeQoutTable);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
}

CPvxDetentionBasinLink::CPvxDetentionBasinLink(CPvxProject *project, CPvxDetentionBasin *basin)
    : CPvxCondition(L"detentionBasinLink", project), m_basin(basin)
{
}

ORVA::latlon_range CPvxDetentionBasinLink::GetRange() const
{
    return PvxInvalidRange();
}

void CPvxDetentionBasinLink::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoInt(map, m_deversoirId);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
}

// The factory holds the dam pointer and reads its project only when a link is created, so the dam
// must live as long as the list can create children.
CPvxRiverDamLinkList::CPvxRiverDamLinkList(CPvxRiverDam *dam)
    : CPvxSubItemList(L"riverDamLinks", dam,
                      [dam]() -> std::unique_ptr<CPvxCondition> {
                          return std::make_unique<CPvxRiverDamLink>(dam->Project(), dam);
                      })
{
}

// The same holds here for the basin pointer.
CPvxDetentionBasinLinkList::CPvxDetentionBasinLinkList(CPvxDetentionBasin *basin)
    : CPvxSubItemList(L"detentionBasinLinks", basin,
                      [basin]() -> std::unique_ptr<CPvxCondition> {
                          return std::make_unique<CPvxDetentionBasinLink>(basin->Project(), basin);
                      })
{
}

// --- CPvxRiverDam -------------------------------------------------------------------------------

CPvxRiverDam::CPvxRiverDam(CPvxProject *project, CPvxConditionMgr *manager)
    : CPvxReservoirBase(L"riverDam", project, manager)
{
    // This is done in the body because the member list does not exist yet while the base class is
    // being constructed.
    AddSubItemList(m_riverDamLinks);
}

CPvxRiverDam::~CPvxRiverDam() = default;

bool CPvxRiverDam::Register(CPvxSimulation &simulation)
{
    if (!CPvxReservoirBase::Register(simulation))
        return false;
    // The entry starts with both handles null.
    simulation.riverDams.push_back({this, nullptr, nullptr});
    return true;
}

// --- CPvxDetentionBasin -------------------------------------------------------------------------

CPvxDetentionBasin::CPvxDetentionBasin(CPvxProject *project, CPvxConditionMgr *manager)
    : CPvxReservoirBase(L"detentionBasin", project, manager)
{
    AddSubItemList(m_detentionBasinLinks);
}

CPvxDetentionBasin::~CPvxDetentionBasin() = default;

bool CPvxDetentionBasin::Register(CPvxSimulation &simulation)
{
    if (!CPvxReservoirBase::Register(simulation))
        return false;
    // Registration only notes the basin, with null handles. CreateEngineBasin fills them, and it
    // depends on the river simulators being there.
    simulation.detentionBasins.push_back({this, nullptr, nullptr});
    return true;
}

// Follows each link to its river, that river's simulator and the weir, and groups the results by
// simulator. A link that fails at one of these steps is left out without a message, so an empty
// result means that no usable connection was found.
std::vector<CPvxSideWeirGroup> CPvxDetentionBasin::CollectSideWeirs(const CPvxSimulation &context) const
{
    std::vector<CPvxSideWeirGroup> groups;
    // Without a project there are no river managers to search for the linked ids.
    if (Project() == nullptr)
        return groups;
    for (const CPvxCondition *item : m_detentionBasinLinks)
    {
        if (!item->IsValid())
            continue;
        // The cast relies on the list's factory, which creates only this link type.
        const auto &link = static_cast<const CPvxDetentionBasinLink &>(*item);
        // Null both for an unknown id and for a river of another kind, since side weirs are read
        // from diffusional rivers only.
        const auto *river =
            dynamic_cast<const CPvxDiffusionalRiver *>(PvxFindRiverById(Project()->RiverManagers(), link.m_riverId.value));
        if (river == nullptr)
            continue;
        CPvxBaseSimRiver *sim = PvxFindRiverSimulation(context, river);
        // The river's engine object must exist before this runs; otherwise the link is dropped.
        if (sim == nullptr || sim->engineRiver == nullptr)
            continue;
        const CPvxDeversoir *weir = nullptr;
        // The first weir with the id decides. If it turns out to be invalid, a later one with the
        // same id is not tried.
        for (const CPvxCondition *candidate : river->m_deversoirs)
            if (static_cast<const CPvxDeversoir *>(candidate)->m_id.value == link.m_deversoirId.value)
            {
                weir = static_cast<const CPvxDeversoir *>(candidate);
                break;
            }
        double lower = 0;
        double upper = 0;
        // The order of the tests matters: the null check guards the calls after it, and lower and
        // upper count only when GetDistances succeeds.
        if (weir == nullptr || !weir->IsValid() || !weir->GetDistances(context, lower, upper))
            continue;

        // Links to rivers A, B and A give two groups, the first with two weirs.
        auto group = std::find_if(groups.begin(), groups.end(), [sim](const auto &g) { return g.river == sim; });
        // Inserting may move the vector's storage, so the iterator is taken from insert instead of
        // reusing the old one.
        if (group == groups.end())
            group = groups.insert(groups.end(), CPvxSideWeirGroup{sim, {}});
        // The values are matched to the fields by position, so this order has to follow the
        // declaration of CPvxSideWeirConnection.
        CPvxSideWeirConnection record{lower,
                                      upper,
                                      weir->m_isLeft.value,
                                      weir->m_glev.value,
                                      weir->m_sluiceHeight.value,
                                      {},
                                      weir->m_coefSideFlowRate.value,
                                      weir->m_priorityThanPrConn.value,
                                      weir->m_operationMode.value};
        // An array member cannot be initialized from another array, so the coefficients were left
        // empty above and are copied here.
        std::copy(std::begin(CPvxSideWeirConnection::kCoefficients), std::end(CPvxSideWeirConnection::kCoefficients),
                  record.coefficients);
        group->weirs.push_back(record);
    }
    return groups;
}

// Returns false if there is nothing to connect. That is tested before anything is created, so the
// entry then keeps its handles as they were and the engine gets no basin.
bool CPvxDetentionBasin::CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry)
{
    const std::vector<CPvxSideWeirGroup> groups = CollectSideWeirs(context);
    if (groups.empty())
        return false;
    const int gauge = BuildEngineBasin(context, entry);
    for (const CPvxSideWeirGroup &group : groups)
    {
        // Each river gets one connector, which carries all the weirs between it and this basin.
        SkBRConnHandle connector = SkBRConn_Create(context.ctrl);
        SkBRConn_SetSims(connector, entry.basin, group.river->engineRiver);
        for (const CPvxSideWeirConnection &weir : group.weirs)
        {
            // The engine measures along the river the other way round.
            const double a = weir.lowerDistance;
            const double b = weir.upperDistance;
            // Negating swaps the ends: distances 100 to 120 become a range from -120 to -100 with
            // its centre at -110. This is why -b is passed as the start and -a as the end.
            const double centre = -(a + b) / 2;
            const uint8_t side = weir.isLeft ? 0 : 1;
            // The opening spans the whole stretch, 20 in that example, and is positive only while
            // the lower distance is below the upper one.
            const float width = float(b - a);
            // The engine takes single precision. The array has five places, so kCoefficients must
            // not hold more.
            float c[5];
            std::transform(std::begin(weir.coefficients), std::end(weir.coefficients), c,
                           [](double v) { return float(v); });
            // Both create calls write the number of the new unit here; the priority setting below
            // needs it to find the unit again.
            int unit = -1;
            // Mode 3 builds a weir; every other mode builds a sluice, which also needs an opening
            // height.
            if (weir.operationMode == 3)
            {
                SkBldgZeroWeirHandle structure = SkBRConn_CreateWeir(connector, centre, -b, -a, side, gauge, &unit);
                SkBldgZeroWeir_SetWidth(structure, width);
                SkBldgZeroWeir_SetGroundLevel(structure, float(weir.glev));
                // The weir uses coefficients 0 and 1.
                SkBldgZeroWeir_SetCoef(structure, c[0], c[1], float(weir.coefSideFlowRate));
            }
            else
            {
                SkBldgZeroSluiceHandle structure =
                    SkBRConn_CreateSluice(connector, centre, -b, -a, side, gauge, &unit);
                SkBldgZeroSluice_SetWidth(structure, width);
                SkBldgZeroSluice_SetHeight(structure, float(weir.sluiceHeight));
                SkBldgZeroSluice_SetGroundLevel(structure, float(weir.glev));
                // The sluice shares coefficient 0 with the weir but takes 2, 3 and 4 for the rest,
                // so changing the first one affects both kinds.
                SkBldgZeroSluice_SetCoef(structure, c[0], c[2], c[3], c[4], float(weir.coefSideFlowRate));
            }
            // Priority is relative to the river's plane connector, so that connector has to exist
            // by now; without it the weir's setting has no effect.
            if (group.river->planeConnector != nullptr && weir.priorityThanPrConn)
                SkBRConnUnit_SetPriorityThanPRConn(SkBRConn_GetUnit(connector, unit), group.river->planeConnector);
        }
        SkBRConn_SetUseMainRiverWaterLevelWithHq(connector, context.useMainRiverWaterLevelWithHq ? 1 : 0);
        // Configured last, after all structures and options of this connector have been set.
        SkBRConn_Configurate(connector);
    }
    return true;
}

// --- the managers' factories --------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxRiverDamMgr::CreateChild()
{
    // The child receives both the project and this manager as its owner context.
    return std::make_unique<CPvxRiverDam>(Project(), this);
}

std::unique_ptr<CPvxCondition> CPvxDetentionBasinMgr::CreateChild()
{
    return std::make_unique<CPvxDetentionBasin>(Project(), this);
}
