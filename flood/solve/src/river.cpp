// The river condition bases, the falling river and the resolution of river connections.
#include <pvx/diffusional_river.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <memory>

namespace xml = ORVA::xml;

// --- CPvxBaseRiver ------------------------------------------------------------------------------

CPvxBaseRiver *PvxFindRiverById(const CPvxRiverMgrList &managers, int32_t riverId)
{
    // Searches managers and their children in list order, so with duplicate ids the first river
    // wins. Children that are not rivers are passed over by the cast.
    for (const CPvxBaseRiverMgr *manager : managers)
        for (CPvxCondition *child : manager->Children())
        {
            auto *river = dynamic_cast<CPvxBaseRiver *>(child);
            if (river != nullptr && river->m_riverId.value == riverId)
                return river;
        }
    return nullptr;
}

// Matches by the address of the condition, not by id. Only rivers whose registration succeeded are
// in the list, so a river that could not be built yields null just as a null argument does.
CPvxBaseSimRiver *PvxFindRiverSimulation(const CPvxSimulation &simulation, const CPvxBaseRiver *river)
{
    if (river == nullptr)
        return nullptr;
    for (const std::unique_ptr<CPvxBaseSimRiver> &sim : simulation.rivers)
        if (sim->condition == river)
            return sim.get();
    return nullptr;
}

// An id of -1 means no connection and leaves the reference untouched. Any other id overwrites it,
// with null when the river is unknown, invalid or refuses this one, so an earlier connection does
// not survive a failed lookup.
void CPvxBaseRiver::Resolve(const CPvxRiverMgrList &managers, int32_t id, CPvxBaseRiver *&reference) const
{
    if (id == -1)
        return;
    // The first river of the id decides, whether or not it can take the connection.
    CPvxBaseRiver *river = PvxFindRiverById(managers, id);
    reference = river != nullptr && river->IsValid() && river->AcceptsConnectionFrom(*this) ? river : nullptr;
}

// Needs the rivers of all managers to be present already, since a river may name one that stands
// later in the list.
void CPvxBaseRiver::ResolveConnections(const CPvxRiverMgrList &managers)
{
    Resolve(managers, m_upperRiverId.value, m_upperRiver);
    Resolve(managers, m_mainstreamRiverId.value, m_mainstreamRiver);
}

// Refusal is the default; a river type that can take connections has to override this.
bool CPvxBaseRiver::AcceptsConnectionFrom(const CPvxBaseRiver &) const
{
    return false;
}

// Tells of the resolved pointer, not the stored id: it stays false when an id is set but did not
// resolve.
bool CPvxBaseRiver::HasUpperRiver() const
{
    return m_upperRiver != nullptr;
}

bool CPvxBaseRiver::GetPointAtDistance(const CPvxSimulation &simulation, double distance,
                                       ORVA::latlon &position) const
{
    return GetPointAtDistance(simulation.projection.get(), distance, position);
}

// Only a river with centre and bank lines has points at distance values; a ditch has none.
bool CPvxBaseRiver::GetPointAtDistance(const Projection::IProjection *projection, double distance,
                                       ORVA::latlon &position) const
{
    const auto *river = dynamic_cast<const CPvxRiver *>(this);
    if (river == nullptr || projection == nullptr || !projection->IsValid())
        return false;
    const CPvxTransverseLineList &lines = river->m_transverseLines.value;
    const auto line = [river](int side) -> const ORVA::latlon_line_t & { return river->Line(side); };
    ORVA::latlon_position at;
    // The centre line has priority. The banks are consulted only if the distance cannot be placed
    // on it.
    if (PositionAtDistance(lines, projection, line(pvx_side::center), distance, pvx_side::center, at))
    {
        position = line(pvx_side::center)[at];
        return true;
    }
    ORVA::latlon_position atLeft;
    ORVA::latlon_position atRight;
    const bool onLeft =
        PositionAtDistance(lines, projection, line(pvx_side::left), distance, pvx_side::left, atLeft);
    const bool onRight =
        PositionAtDistance(lines, projection, line(pvx_side::right), distance, pvx_side::right, atRight);
    if (!onLeft && !onRight)
        return false;
    // With one bank found, its point is used as it is, not moved towards the middle of the river.
    if (!onRight)
        position = line(pvx_side::left)[atLeft];
    else if (!onLeft)
        position = line(pvx_side::right)[atRight];
    else
    {
        // The midpoint is taken in plane coordinates and projected back: (10, 20) and (30, 60)
        // give (20, 40). Halving each term before adding leaves the result the same.
        const PvxPlanePoint a = projection->ToPlane(line(pvx_side::left)[atLeft]);
        const PvxPlanePoint b = projection->ToPlane(line(pvx_side::right)[atRight]);
        position = projection->ToLatLon(PvxPlanePoint{a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5});
    }
    return true;
}

// --- CPvxRiver ----------------------------------------------------------------------------------

CPvxRiver::CPvxRiver(const wchar_t *elementName, CPvxProject *project)
    : CPvxBaseRiver(elementName, project), m_lines{&m_centerLine.points, &m_leftLine.points,
                                                   &m_rightLine.points}
{
    // The range is empty until the lines are loaded. m_lines points at this object's own lists, so
    // a memberwise copy would refer to the lines of the source object.
    m_range.invalidate();
}

// Returns the stored range; a change to the lines shows only after UpdateRange.
ORVA::latlon_range CPvxRiver::GetRange() const
{
    return m_range;
}

void CPvxRiver::AfterLoad()
{
    UpdateRange();
}

void CPvxRiver::UpdateRange()
{
    // Starting from an invalid range lets the result shrink when lines were shortened, since the
    // loop merges in the bounds of the three lines.
    m_range.invalidate();
    for (const ORVA::latlon_line_t *line : m_lines)
        m_range.update_range(line->get_bounds(), false);
}

// Measures the last transverse line only, from its first type 1 point to its first type 2 point: x
// = 3 and x = 45 give 42. Without lines, or with either point missing, the width is 0. The
// difference is signed, so it is negative if the type 2 point has the smaller x.
double CPvxRiver::GetWidth() const
{
    const CPvxTransverseLineList &lines = m_transverseLines.value;
    if (lines.empty())
        return 0;
    const CPvxProfilePoint *left = nullptr;
    const CPvxProfilePoint *right = nullptr;
    for (const CPvxProfilePoint &point : lines.back()->m_profile)
    {
        if (point.type == 1 && left == nullptr)
            left = &point;
        if (point.type == 2 && right == nullptr)
            right = &point;
    }
    return left != nullptr && right != nullptr ? right->x - left->x : 0;
}

// Takes the element rather than the attribute map, because the transverse lines are handled by
// their own load and save functions.
void CPvxRiver::IoTransverseLines(const CPvxXmlIo &io)
{
    if (io.IsSaving())
        SaveTransverseLines(m_transverseLines.value, io, io.Element(), m_transverseLines.name);
    else
        LoadTransverseLines(m_transverseLines.value, io.Element(), m_transverseLines.name);
}

// --- CPvxFallingRiver ---------------------------------------------------------------------------

// The context owns the simulation once its engine river is built; one that cannot be built is
// destroyed at once and the registration fails.
bool CPvxFallingRiver::Register(CPvxSimulation &simulation)
{
    // The simulation is given this condition, which is how PvxFindRiverSimulation later finds it,
    // so the condition must outlive it.
    auto river = std::make_unique<CPvxSimFallingRiver>(this);
    if (!river->CreateEngineRiver(simulation))
        return false;
    simulation.rivers.push_back(std::move(river));
    return true;
}

void CPvxFallingRiver::IoAttributes(const CPvxXmlIo &io)
{
    // One list serves loading and saving, so the two cannot drift apart. A new property has to be
    // added here to be kept in the project.
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoUInt(map, m_viewItems);
    io.IoTable(map, m_inflow);
    io.IoTable(map, m_downstreamToeWaterLevel);
    io.IoOptionalDouble(map, m_slope);
    io.IoBool(map, m_isCriticalFlow);
    io.IoBool(map, m_closeDownstreamToe);
    io.IoBool(map, m_enableConnectionToDrain);
    io.IoLatLonList(m_centerLine);
    io.IoLatLonList(m_leftLine);
    io.IoLatLonList(m_rightLine);
    io.IoBool(map, m_valid);
    io.IoString(map, m_centerLineStyle);
    io.IoString(map, m_leftLineStyle);
    io.IoString(map, m_rightLineStyle);
    io.IoString(map, m_transverseLineStyle);
    IoTransverseLines(io);
    io.IoDouble(map, m_maxTransverseInterval);
    io.IoFloat(map, m_depthValidMin);
    io.IoFloat(map, m_areaValidMin);
    io.IoOptionalDouble(map, m_flowGraphMin);
    io.IoOptionalDouble(map, m_flowGraphMax);
    io.IoInt(map, m_upperRiverId);
    io.IoDouble(map, m_upperRiverDistance);
    io.IoBool(map, m_confluenceIsLeft);
    io.IoBool(map, m_upperRiverIsLeft);
    io.IoInt(map, m_mainstreamRiverId);
    io.IoDouble(map, m_mainstreamRiverDistance);
    io.IoBool(map, m_distributaryIsLeft);
    io.IoBool(map, m_mainstreamRiverIsLeft);
    io.IoTable(map, m_distributaryRatio);
    io.IoOptionalDouble(map, m_distributaryLimit);
    io.IoFloat(map, m_steadyFlowAlpha);
    io.IoFloat(map, m_steadyFlowBeta);
}

// Another falling river, or a ditch flowing into this one.
bool CPvxFallingRiver::AcceptsConnectionFrom(const CPvxBaseRiver &river) const
{
    // The identity test comes first because a river may carry its own id as a reference, and it
    // would otherwise be connected to itself.
    return &river != this && (dynamic_cast<const CPvxFallingRiver *>(&river) != nullptr ||
                              dynamic_cast<const CPvxDitch *>(&river) != nullptr);
}

// --- the managers -------------------------------------------------------------------------------

void CPvxBaseRiverMgr::ResolveConnections(const CPvxRiverMgrList &managers)
{
    // Children of other kinds are skipped; the full manager list is passed on because a reference
    // may lead to a river of another manager.
    for (CPvxCondition *child : Children())
        if (auto *river = dynamic_cast<CPvxBaseRiver *>(child))
            river->ResolveConnections(managers);
}

std::unique_ptr<CPvxCondition> CPvxFallingRiverMgr::CreateChild()
{
    return std::make_unique<CPvxFallingRiver>(Project());
}
