// The river structures and water gauges: their file forms, the structure lists, and the distance
// values of a side weir on its river.
#include <pvx/plane_geometry.h>
#include <pvx/river.h>
#include <pvx/river_structures.h>
#include <pvx/simulation.h>
#include <pvx/water_gauge.h>

#include <cmath>
#include <memory>

namespace
{
// A list whose factory makes Item for the river.
template <class Item> CPvxSubItemList::Factory river_item_factory(CPvxRiver *river)
{
    // The lambda keeps the bare river pointer and asks it for its project each time an item is
    // made, so the river must still exist whenever the list creates an item.
    return [river]() -> std::unique_ptr<CPvxCondition> { return std::make_unique<Item>(river->Project(), river); };
}

// Whether the position lies on a line of that many points: a real segment index with a fraction in
// [0, 1], or the last point itself.
bool on_line(const ORVA::latlon_position &position, size_t points)
{
    // With 5 points the indexes 0 to 4 pass; 5 is already past the end.
    if (position.index == ORVA::latlon_position::npos || position.index >= points)
        return false;
    // NaN fails both comparisons, so without the finite test it would pass as a valid fraction.
    if (!std::isfinite(position.fraction) || position.fraction < 0 || position.fraction > 1)
        return false;
    // The last point starts no segment, so nothing can lie beyond it. With 5 points (3, 1) and (4,
    // 0) both pass, while (4, 0.2) does not.
    return position.index + 1 < points || position.fraction == 0;
}

// Strict order along the line: the index decides, and the fraction counts only within one segment,
// so (2, 0.9) comes before (3, 0.1). Of two equal positions neither is before the other.
bool before(const ORVA::latlon_position &a, const ORVA::latlon_position &b)
{
    return a.index != b.index ? a.index < b.index : a.fraction < b.fraction;
}
} // namespace

// --- CPvxDeversoir ------------------------------------------------------------------------------

CPvxDeversoir::CPvxDeversoir(CPvxProject *project, CPvxRiver *river)
    : CPvxPolyLine(L"deversoir", project), m_river(river)
{
}

// The same calls serve loading and saving, with io holding the direction. The two line positions
// are not checked against the river here; GetDistances does that before it uses them.
void CPvxDeversoir::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_id);
    io.IoDouble(map, m_glev);
    io.IoDouble(map, m_coefSideFlowRate);
    io.IoBool(map, m_priorityThanPrConn);
    io.IoInt(map, m_operationMode);
    io.IoDouble(map, m_sluiceHeight);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoBool(map, m_isLeft);
    io.IoLinePosition(map, m_pos0);
    io.IoLinePosition(map, m_pos1);
}

// Measures both ends of the weir along the bank line it sits on. On false, lower and upper are
// left untouched. On true, lower belongs to the position that comes first on the line; the two
// distances themselves are not compared.
bool CPvxDeversoir::GetDistances(const CPvxSimulation &simulation, double &lower, double &upper) const
{
    if (m_river == nullptr || simulation.projection == nullptr)
        return false;
    // The side picks the line that both positions index, so changing m_isLeft alone makes the same
    // positions mean other places.
    const int side = m_isLeft.value ? pvx_side::left : pvx_side::right;
    const ORVA::latlon_line_t &line = m_river->Line(side);
    // The positions come from the file and index the line; a line without a segment has no length
    // to measure along.
    if (line.size() < 2 || !on_line(m_pos0.value, line.size()) || !on_line(m_pos1.value, line.size()))
        return false;

    // A projection made for this call alone; the simulation's own one supplies just its kind and
    // origin.
    std::unique_ptr<Projection::IProjection> projection;
    if (simulation.projection->Kind() == 1)
        projection = std::make_unique<Projection::CLatLon>(simulation.projection->Origin());
    else
    {
        // For kinds other than 1 the projection is set up at the centre of the river's range, so
        // the result depends on the river and not on the simulation's origin.
        const ORVA::latlon_range range = m_river->GetRange();
        projection = std::make_unique<Projection::CUtm>(range.center());
    }
    // Tested before a point is projected, while the outputs are still unchanged.
    if (!projection->IsValid())
        return false;

    // The file may hold the ends in either order. With m_pos0 at (5, 0.2) and m_pos1 at (2, 0.7),
    // ordered is false and m_pos1 becomes low. Equal positions count as ordered.
    const bool ordered = !before(m_pos1.value, m_pos0.value);
    // References, not a swap: the stored positions keep the order they had in the file.
    const ORVA::latlon_position &low = ordered ? m_pos0.value : m_pos1.value;
    const ORVA::latlon_position &high = ordered ? m_pos1.value : m_pos0.value;
    PvxPlaneLine plane;
    ProjectLineToPlane(*projection, line, plane);
    const CPvxTransverseLineList &lines = m_river->m_transverseLines.value;
    // Both calls get the same projection, plane line and side, so the two distances can be
    // compared with each other.
    upper = DistanceAtPosition(lines, projection.get(), plane, line, side, high);
    lower = DistanceAtPosition(lines, projection.get(), plane, line, side, low);
    return true;
}

// --- CPvxMovableWeir ----------------------------------------------------------------------------

CPvxMovableWeir::CPvxMovableWeir(CPvxProject *project, CPvxRiver *river)
    : CPvxCondition(L"movableWeir", project), m_river(river)
{
}

// The weir's attributes hold a distance but no coordinates, so it has no range of its own; code
// that joins ranges must expect the invalid one.
ORVA::latlon_range CPvxMovableWeir::GetRange() const
{
    return PvxInvalidRange();
}

void CPvxMovableWeir::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_id);
    io.IoDouble(map, m_distance);
    io.IoFloat(map, m_height);
    io.IoFloat(map, m_upWeirDepth);
    io.IoFloat(map, m_downWeirDepth);
    io.IoFloat(map, m_upSpeed);
    io.IoFloat(map, m_downSpeed);
    io.IoFloat(map, m_width);
    io.IoBool(map, m_valid);
}

// --- CPvxDrainagePump ---------------------------------------------------------------------------

CPvxDrainagePump::CPvxDrainagePump(CPvxProject *project, CPvxRiver *river)
    : CPvxPolygon(L"drainagePump", project), m_river(river)
{
}

void CPvxDrainagePump::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_id);
    // The outline goes through io without the attribute map, unlike the other values here.
    io.IoLatLonList(m_pts);
    io.IoDoublePair(map, m_pumpPos);
    io.IoDouble(map, m_distance);
    io.IoBool(map, m_isLeft);
    io.IoInt(map, m_operationMode);
    io.IoInt(map, m_operationRule);
    // Saving takes the else branch, so files are written with the current name. When loading, the
    // older name is asked for only if the current one is missing; in a file with both, the current
    // one wins.
    if (!io.IsSaving() && !CPvxXmlIo::GetXmlAttribute(m_pumpMaxDischarge.name, map))
    {
        // The attribute's older name.
        CPvxAttr<float> older{L"maxDischarge", m_pumpMaxDischarge.value};
        io.IoFloat(map, older);
        m_pumpMaxDischarge.value = older.value;
    }
    else
        io.IoFloat(map, m_pumpMaxDischarge);
    io.IoTable(map, m_pumpDischargeTimeseries);
    io.IoOptionalFloat(map, m_highWaterLevel);
    io.IoOptionalFloat(map, m_failWaterLevel);
    io.IoFloat(map, m_sluiceWidth);
    io.IoFloat(map, m_sluiceHeight);
    io.IoFloat(map, m_sluiceGroundLevel);
    io.IoOptionalFloat(map, m_sluiceHighWaterLevel);
    io.IoOptionalFloat(map, m_sluiceClosingWaterLevel);
    io.IoOptionalFloat(map, m_sluiceOpeningWaterLevel);
    io.IoOptionalFloat(map, m_sluiceFailWaterLevel);
    io.IoFloat(map, m_sluiceDischargeLowerBound);
    io.IoBool(map, m_sluicePreventBackflow);
    io.IoTable(map, m_sluiceOpenRateTimeseries);
    io.IoFloat(map, m_weirWidth);
    io.IoFloat(map, m_weirGroundLevel);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoString(map, m_fillStyle);
    io.IoBool(map, m_isFlowEnd);
}

// --- CPvxLateralInflow --------------------------------------------------------------------------

CPvxLateralInflow::CPvxLateralInflow(CPvxProject *project) : CPvxCondition(L"lateralInflow", project) {}

ORVA::latlon_range CPvxLateralInflow::GetRange() const
{
    return PvxInvalidRange();
}

// An inflow carries no id, unlike the two kinds of weir and the pump.
void CPvxLateralInflow::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoDouble(map, m_distance);
    io.IoBool(map, m_direction);
    io.IoTable(map, m_inflow);
    io.IoBool(map, m_valid);
}

// --- CPvxRiverBreach ----------------------------------------------------------------------------

CPvxRiverBreach::CPvxRiverBreach(CPvxProject *project, CPvxRiver *river)
    : CPvxCondition(L"riverBreach", project), m_river(river)
{
}

ORVA::latlon_range CPvxRiverBreach::GetRange() const
{
    return PvxInvalidRange();
}

// The length and the levee level are tables, while the water level is a single number.
void CPvxRiverBreach::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoDouble(map, m_distance);
    io.IoTable(map, m_length);
    io.IoOptionalBool(map, m_isConfluenceZone);
    io.IoDouble(map, m_wlev);
    io.IoTable(map, m_leveeGlev);
    io.IoBool(map, m_direction);
    io.IoOptionalDouble(map, m_planeGlev);
    io.IoBool(map, m_notOneway);
    io.IoBool(map, m_reverseBreach);
    io.IoDouble(map, m_dischargeCoefAlpha);
    io.IoOptionalDouble(map, m_dischargeCoefTheta);
    io.IoOptionalInt(map, m_startTime);
    io.IoOptionalFloat(map, m_priority);
    io.IoBool(map, m_valid);
}

// --- the lists ------------------------------------------------------------------------------------

CPvxDeversoirList::CPvxDeversoirList(CPvxRiver *river)
    : CPvxSubItemList(L"deversoirs", river, river_item_factory<CPvxDeversoir>(river))
{
}

CPvxMovableWeirList::CPvxMovableWeirList(CPvxRiver *river)
    : CPvxSubItemList(L"movableWeirs", river, river_item_factory<CPvxMovableWeir>(river))
{
}

// The factory hands each pump over as a CPvxCondition, so the item class must derive from it, here
// by way of CPvxPolygon.
CPvxDrainagePumpList::CPvxDrainagePumpList(CPvxRiver *river)
    : CPvxSubItemList(L"drainagePumps", river, river_item_factory<CPvxDrainagePump>(river))
{
}

// An inflow's constructor takes the project alone, so river_item_factory, which also passes the
// river, does not fit and the list brings its own lambda.
CPvxLateralInflowList::CPvxLateralInflowList(CPvxRiver *river)
    : CPvxSubItemList(L"lateralInflows", river,
                      [river]() -> std::unique_ptr<CPvxCondition> {
                          return std::make_unique<CPvxLateralInflow>(river->Project());
                      })
{
}

CPvxRiverBreachList::CPvxRiverBreachList(CPvxRiver *river)
    : CPvxSubItemList(L"riverBreaches", river, river_item_factory<CPvxRiverBreach>(river))
{
}

// --- CPvxWaterGauge -----------------------------------------------------------------------------

CPvxWaterGauge::CPvxWaterGauge(CPvxProject *project, CPvxRiver *river)
    : CPvxCondition(L"waterGauge", project), m_river(river)
{
}

ORVA::latlon_range CPvxWaterGauge::GetRange() const
{
    return PvxInvalidRange();
}

void CPvxWaterGauge::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoDouble(map, m_distance);
    io.IoDouble(map, m_baseElevation);
    // The gauge type is held as a yes or no, not as a number.
    io.IoBool(map, m_waterGaugeType);
    io.IoTable(map, m_observedValue);
    io.IoTable(map, m_HQTable);
    // The levels are handled in the member's own storage, whose size sets their count;
    // kNoAlertLevel goes along as the value for a level that is not given.
    io.IoDoubles(map, m_alertLevel.name, m_alertLevel.value.data(), m_alertLevel.value.size(), kNoAlertLevel);
    io.IoBool(map, m_valid);
    io.IoString(map, m_stationCode);
    io.IoString(map, m_pointCode);
    io.IoString(map, m_color);
    io.IoString(map, m_textColor);
    io.IoString(map, m_textFrameColor);
}

CPvxWaterGaugeList::CPvxWaterGaugeList(CPvxRiver *river)
    : CPvxSubItemList(L"waterGauges", river, river_item_factory<CPvxWaterGauge>(river))
{
}
