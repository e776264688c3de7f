// The diffusional river on the engine: after the river's own connections it gets its bank walls,
// its plane-river connector, and then its structures in a fixed order (lateral inflows, levee
// breaches, drainage pump stations, movable weirs); its water gauges become observation points of
// the run's data assimilation; and it writes the structures' parts of the simulation log.
#include "river_log_bytes.h"

#include <pvx/diffusional_river.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/rasterise.h>
#include <pvx/river.h>
#include <pvx/river_structures.h>
#include <pvx/sim_diffusional_river.h>
#include <pvx/simulation.h>
#include <pvx/transverse_line.h>
#include <pvx/water_gauge.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace msg = pvxsolve_msg;

namespace
{
// The plane the gauges and the breach positions are worked in: the run's latitude/longitude plane
// at its origin, otherwise a transverse Mercator plane at the centre of the river's range.
std::unique_ptr<Projection::IProjection> RiverPlane(const CPvxSimulation &context, const CPvxBaseRiver &river)
{
    if (context.projection->Kind() == 1)
        return std::make_unique<Projection::CLatLon>(context.projection->Origin());
    return std::make_unique<Projection::CUtm>(river.GetRange().center());
}

// Calls f on the valid items in list order. The cast is unchecked, so T has to be the type the
// list really holds, and the list must contain no null pointers.
template <class T, class F> void ForEachValid(const CPvxSubItemList &list, F f)
{
    for (CPvxCondition *item : list)
        if (item->IsValid())
            f(*static_cast<T *>(item));
}

// Flattens the rows to x, y, x, y and so on. The vector holds two floats for each row, so callers
// give the engine the row count and not the vector's size: three rows make six floats and a count
// of 3.
std::vector<float> Pairs(const CPvxPairTable &table)
{
    std::vector<float> pairs;
    pairs.reserve(table.size() * 2);
    for (const auto &row : table)
        pairs.insert(pairs.end(), {row.x, row.y});
    return pairs;
}

// An attribute left unset becomes FLT_MAX, a threshold that no finite water level can exceed, so
// the engine setters can be called without a separate branch for "no limit".
float OrMax(const CPvxOptAttr<float> &attr)
{
    return attr.set ? attr.value : FLT_MAX;
}
} // namespace

// --- Interval sets --------------------------------------------------------------------------------

void CPvxIntervalSet::Add(double low, double high)
{
    // Written as a negated comparison so that a NaN bound is dropped too, along with empty and
    // reversed ranges. The list therefore holds only intervals of positive length.
    if (!(low < high))
        return;
    // Every interval that overlaps or touches [low, high] joins it.
    auto first = std::lower_bound(m_intervals.begin(), m_intervals.end(), low,
                                  [](const std::pair<double, double> &v, double x) { return v.second < x; });
    // Widens the new range over its neighbours while they still touch it. With [0, 2] and [5, 7]
    // stored, adding [2, 5] starts at the first, takes in both and ends as the single interval [0,
    // 7].
    auto last = first;
    while (last != m_intervals.end() && last->first <= high)
    {
        low = std::min(low, last->first);
        high = std::max(high, last->second);
        ++last;
    }
    // When nothing was merged, first equals last and the erase removes nothing but still gives the
    // insertion point. Inserting there keeps the list sorted and free of overlaps, which the
    // binary searches here and in Covers depend on.
    first = m_intervals.erase(first, last);
    m_intervals.insert(first, {low, high});
}

// Tells whether one stored interval contains the whole span from h to l. With [0, 10] stored, the
// span 2 to 6 is covered and 8 to 12 is not. Because Add joins touching intervals, a span that
// crosses a former joint is still found in one piece.
bool CPvxIntervalSet::Covers(double h, double l) const
{
    // Finds the first interval that ends strictly after h, so a span that starts exactly at an
    // interval's end does not count as covered by it.
    const auto it = std::upper_bound(m_intervals.begin(), m_intervals.end(), h,
                                     [](double x, const std::pair<double, double> &v) { return x < v.second; });
    return it != m_intervals.end() && it->first <= h && l <= it->second && l > it->first;
}

// --- The plane connector (every river kind) ---------------------------------------------------------

bool CPvxBaseSimRiver::CreatePlaneConnector(CPvxSimulation &context, bool allowOnewayDisabling)
{
    // A run without plane-river connections is not a failure. The handle is simply not created
    // here, so later steps that need it have to test for null, as CreateBreaches does.
    if (!context.enablePRConn)
        return true;
    planeConnector = SkPRConn_Create(context.ctrl);
    SkPRConn_SetSims(planeConnector, engineRiver, context.plane);
    const bool oneway = condition->m_onewayRtoP.value;
    SkPRConn_SetOnewayRToP(planeConnector, oneway ? 1 : 0);
    SkPRConn_SetEnableRiverWidth(planeConnector, 1);
    // The run never sets an interval of its own.
    SkPRConn_SetLinkUpdateInterval(planeConnector, double(0.0f));
    SkPRConn_SetRiverConnectionMode(planeConnector, context.riverConnectionMode);
    SkPRConn_SetSideOverFlowCoefThetaMode(planeConnector, context.sideOverFlowCoefThetaMode);
    SkPRConn_SetExpressionOfRiverLine(planeConnector, condition->m_prConnExpressionOfRiverLine.value);
    // This hook has to run after the general settings and before the configuration below: a river
    // kind can then override what was just set, as the ditch does with the river width.
    ConfigurePlaneConnector(context);
    SkPRConn_Configurate(planeConnector);
    // The connector is fully built even when it stays disabled, as in an initial state run. A
    // one-way river loses its connection only if the caller passes false for allowOnewayDisabling.
    const bool enabled = !context.initialStateRun && (allowOnewayDisabling || !oneway);
    SkPRConn_SetEnable(planeConnector, enabled ? 1 : 0);
    return true;
}

// --- The diffusional river ----------------------------------------------------------------------------

CPvxSimDiffusionalRiver::CPvxSimDiffusionalRiver(CPvxDiffusionalRiver *river) : CPvxSimRiver(river) {}

CPvxSimDiffusionalRiver::~CPvxSimDiffusionalRiver() = default;

CPvxDiffusionalRiver &CPvxSimDiffusionalRiver::Diffusional() const
{
    return static_cast<CPvxDiffusionalRiver &>(River());
}

// Builds everything attached to the engine river, and stops with false as soon as the base
// connections or the plane connector fail. The engine's coordinate along the river is the negated
// distance, hence the minus sign wherever a condition's distance is passed on: a structure at
// distance 1200 sits at -1200.
bool CPvxSimDiffusionalRiver::ConnectRivers(CPvxAssemblyState &state)
{
    CPvxSimulation &context = state.context;
    if (!CPvxBaseSimRiver::ConnectRivers(state))
        return false;
    ApplyWalls();
    if (!CreatePlaneConnector(context, true))
        return false;
    CPvxDiffusionalRiver &river = Diffusional();
    ForEachValid<CPvxLateralInflow>(river.m_lateralInflows, [&](CPvxLateralInflow &inflow) {
        // PadToEven may return a reference to scratch, so scratch has to live until Pairs has
        // copied the rows.
        CPvxPairTable scratch;
        const std::vector<float> pairs = Pairs(CPvxPairTable::PadToEven(inflow.m_inflow.value, scratch));
        SkRiver_AddBCondQaTs(engineRiver, SkRiver_SToI(engineRiver, -inflow.m_distance.value), pairs.data(),
                             int(pairs.size() / 2));
    });
    // Breaches hang on the plane connector, so they can only be made once CreatePlaneConnector has
    // run.
    CreateBreaches(context);
    CreatePumpStations(context);
    ForEachValid<CPvxMovableWeir>(river.m_movableWeirs, [&](CPvxMovableWeir &item) {
        SkRiverStructureHandle weir = nullptr;
        SkRiver_AddBcondMovableWeir(engineRiver, SkRiver_SToI(engineRiver, -item.m_distance.value), &weir);
        SkRiverBCondMovableWeir_SetActionWaterDepth(weir, item.m_upWeirDepth.value, item.m_downWeirDepth.value);
        SkRiverBCondMovableWeir_SetSpeed(weir, item.m_upSpeed.value, item.m_downSpeed.value);
        SkRiverBCondMovableWeir_SetWidth(weir, item.m_width.value);
        SkRiverBCondMovableWeir_SetUsualHeight(weir, item.m_height.value);
        // The distance is stored with its original sign, since the static log writes it as the
        // condition gives it. The order of this list is also the order of the rows in both weir
        // logs.
        movableWeirs.push_back({item.m_id.value, weir, item.m_distance.value});
    });
    return true;
}

// Turns the bank walls into a mode for each cell's section and into overflow sections. The walls
// of each bank are first merged into an interval set, so a cell that spans two adjoining walls
// still counts as walled.
void CPvxSimDiffusionalRiver::ApplyWalls()
{
    const CPvxDiffusionalRiver &river = Diffusional();
    const std::vector<CPvxRiverWall> &walls = river.m_wallData.value;
    // Without transverse lines or walls the engine's settings are left as they are, and the
    // reverse overflow option is not applied either.
    if (river.m_transverseLines.value.empty() || walls.empty())
        return;
    CPvxIntervalSet a;
    CPvxIntervalSet b;
    for (const CPvxRiverWall &wall : walls)
    {
        // The type is a bit mask, and type 3 puts the wall in both sets. Negating swaps the two
        // ends: a wall from 100 to 300 becomes [-300, -100], which keeps low below high as Add
        // requires.
        if ((wall.type & 2) != 0)
            a.Add(-wall.kpEnd, -wall.kpStart);
        if ((wall.type & 1) != 0)
            b.Add(-wall.kpEnd, -wall.kpStart);
    }
    const int32_t n = SkRiver_GetCellNum(engineRiver);
    // The count is clamped before the conversion to size_t, because a negative value would turn
    // into a huge allocation. The loops below then simply do not run.
    std::vector<double> s(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        s[size_t(i)] = SkRiver_IToS(engineRiver, i);
    for (int32_t i = 0; i < n; ++i)
    {
        // A cell reaches from the midpoint with its predecessor to the midpoint with its
        // successor, and the outer cells stop at their own position. For positions -300, -200 and
        // -100 the spans are -300 to -250, -250 to -150 and -150 to -100.
        double h = i == 0 ? s[0] : (s[size_t(i - 1)] + s[size_t(i)]) / 2;
        double l = i == n - 1 ? s[size_t(i)] : (s[size_t(i)] + s[size_t(i + 1)]) / 2;
        if (i == 0 && (!a.empty() || !b.empty()))
        {
            // An empty set must not take part in the minimum, so it is replaced by DBL_MAX. The
            // enclosing test ensures that at least one set supplies a real bound.
            const double start = std::min(a.empty() ? DBL_MAX : a.Lowest(), b.empty() ? DBL_MAX : b.Lowest());
            // Covers compares exactly, so a wall meant to start at the river's end could miss the
            // first cell by a rounding error. Within 0.1 the cell's edge is moved onto the wall:
            // with the wall starting at -300, an edge at -300.05 becomes -300 and the cell is
            // covered.
            if (std::fabs(h - start) <= 0.1)
                h = start;
        }
        if (i == n - 1 && (!a.empty() || !b.empty()))
        {
            const double end = std::max(a.empty() ? -DBL_MAX : a.Highest(), b.empty() ? -DBL_MAX : b.Highest());
            // The same tolerance at the other end of the river, measured against the highest wall
            // bound of the two sets.
            if (std::fabs(l - end) <= 0.1)
                l = end;
        }
        // A cell gets a wall only if its entire span is covered; a wall that ends halfway through
        // leaves the cell unchanged. The first set contributes 1 and the second 2, so walls on
        // both banks give mode 3.
        const int mode = (a.Covers(h, l) ? 1 : 0) + (b.Covers(h, l) ? 2 : 0);
        if (mode != 0)
            SkRiverTraverse_SetMode(SkRiver_GetTr(engineRiver, i), mode);
    }
    if (river.m_riverWallAllowReverseOverFlow.value)
        SkRiver_SetEnableReverseOverflow(engineRiver, 1);
    // Overflow sections use each wall's own stretch, without the merging and the end tolerance
    // used for the cell modes. A wall of type 3 makes two calls, one for each bank.
    for (const CPvxRiverWall &wall : walls)
    {
        if (wall.type == 2 || wall.type == 3)
            SkRiver_SetEnableOverflowSection(engineRiver, -wall.kpEnd, -wall.kpStart, 1, 0);
        if (wall.type == 1 || wall.type == 3)
            SkRiver_SetEnableOverflowSection(engineRiver, -wall.kpEnd, -wall.kpStart, 0, 0);
    }
}

// Adds the valid breaches to one levee simulator per bank, then configures the simulators and
// attaches them to the plane connector. Without a connector nothing is created, the breach list
// stays empty, and the breach logs therefore write nothing.
void CPvxSimDiffusionalRiver::CreateBreaches(CPvxSimulation &context)
{
    if (planeConnector == nullptr)
        return;
    // One levee simulator per bank, false first.
    SkLeveeOneSimHandle levees[2] = {nullptr, nullptr};
    ForEachValid<CPvxRiverBreach>(Diffusional().m_riverBreaches, [&](CPvxRiverBreach &item) {
        const bool direction = item.m_direction.value;
        // The reference into the array makes the simulator created for the first breach of a bank
        // available to the later ones. A bank without breaches keeps its null entry and is passed
        // over at the end.
        SkLeveeOneSimHandle &levee = levees[direction ? 1 : 0];
        if (levee == nullptr)
            levee = SkRiver_CreateLeveeOneSim(context.ctrl, planeConnector, direction ? 1 : 0);
        const SkLeveeOneBreachHandle breach = SkLeveeOneSim_AddBreach(levee, -item.m_distance.value);
        // The engine works out the confluence zone flag from the breach itself, so the breach has
        // to be added at its position before this call.
        SkLeveeOneBreach_SetPwriEqIsConfluenceZone(breach, SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(breach));
        const std::vector<float> length = Pairs(item.m_length.value);
        SkLeveeOneBreach_SetBreachLengthTs(breach, length.data(), int(item.m_length.value.size()));
        SkLeveeOneBreach_SetBreachingRiverWlev(breach, float(item.m_wlev.value));
        // The condition stores the permission for two-way flow while the engine wants the one-way
        // flag, so both settings are inverted: true is passed as 0.
        SkLeveeOneBreach_SetOnewayRToP(breach, item.m_notOneway.value ? 0 : 1);
        SkLeveeOneBreach_SetBreachingOnewayRToP(breach, item.m_reverseBreach.value ? 0 : 1);
        const std::vector<float> levee_glev = Pairs(item.m_leveeGlev.value);
        SkLeveeOneBreach_SetBreachedLeveeGlevTs(breach, levee_glev.data(), int(item.m_leveeGlev.value.size()));
        // The setter takes both coefficients at once, so it cannot be skipped when theta is unset;
        // -1 is passed in its place. The optional values further down have setters of their own,
        // which are not called when the value is unset.
        SkLeveeOneBreach_SetSideOverFlowCoef(
            breach, float(item.m_dischargeCoefAlpha.value),
            item.m_dischargeCoefTheta.set ? float(item.m_dischargeCoefTheta.value) : -1.0f);
        if (item.m_planeGlev.set)
            SkLeveeOneBreach_SetPlaneGlev(breach, float(item.m_planeGlev.value));
        if (item.m_startTime.set)
            SkLeveeOneBreach_SetProtectionTimeUntil(breach, double(item.m_startTime.value));
        if (item.m_priority.set)
            SkLeveeOneBreach_SetPrecedence(breach, item.m_priority.value);
        breaches.push_back({breach, item.m_distance.value, direction});
    });
    // Configuration waits until the loop above has added the breaches of both banks, and each
    // simulator is configured before it is handed to the connector.
    for (SkLeveeOneSimHandle levee : levees)
        if (levee != nullptr)
        {
            SkLeveeOneSim_Configurate(levee);
            SkPRConn_AddLeveeOneSim(planeConnector, levee);
            SkPRConn_ConfigurateWithLeveeOneSim(planeConnector, levee);
        }
}

// Builds each valid station in one of two ways. At the flow end the pump belongs to a
// river-to-river connector; elsewhere a small basin stands between the plane and this river, with
// one connector to each. Which handles an entry holds tells WritePumpLog later which way was used.
void CPvxSimDiffusionalRiver::CreatePumpStations(CPvxSimulation &context)
{
    ForEachValid<CPvxDrainagePump>(Diffusional().m_drainagePumps, [&](CPvxDrainagePump &item) {
        CPvxPumpStationEntry entry;
        entry.id = item.m_id.value;
        if (item.m_isFlowEnd.value)
        {
            // The search can come back without a river, in which case a null handle goes to the
            // connector.
            const auto [upper, cell] = FindTargetRiver(context);
            entry.connector = SkRRConn_Create(context.ctrl);
            // This order fixes the numbering used by the log: the river that was found is river 0
            // and this river is river 1.
            SkRRConn_SetSims(entry.connector, upper != nullptr ? upper->engineRiver : nullptr, engineRiver);
            SkRRConn_ConnectAsConfluenceWithDrainagePump(entry.connector, cell, &entry.pump);
            ConfigurePumpStation(context, entry.pump, item);
            SkRRConn_SetUseMainRiverWaterLevelWithHq(entry.connector, context.useDrainageWaterLevelWithHq ? 1 : 0);
            SkRRConn_Configurate(entry.connector);
            pumpStations.push_back(entry);
            // This leaves the lambda only, so the loop goes on with the next station. The basin
            // handle stays null, which is the mark of a flow-end station.
            return;
        }
        entry.basin = SkBldgZero_CreateSim(context.ctrl);
        SkBldgZeroSim_SetDt(entry.basin, 1.0f);
        // The same gauge index ties the basin's two connectors together: the river connection and
        // the pump both refer to it.
        const int gauge = SkBldgZeroSim_AddWaterLevelGauge(entry.basin);
        SkBldgZeroWaterLevelGauge_Invalidate(SkBldgZeroSim_GetWaterLevelGauge(entry.basin, gauge));
        SkBldgZeroSim_Configurate(entry.basin);

        const SkBRConnHandle toRiver = SkBRConn_Create(context.ctrl);
        SkBRConn_SetSims(toRiver, entry.basin, engineRiver);
        SkBRConn_DirectConnect(toRiver, -item.m_distance.value, item.m_isLeft.value ? 0 : 1, gauge);
        SkBRConn_SetUseMainRiverWaterLevelWithHq(toRiver, context.useDrainageWaterLevelWithHq ? 1 : 0);
        SkBRConn_Configurate(toRiver);

        const SkBPConnHandle toPlane = SkBPConn_Create(context.ctrl);
        SkBPConn_SetSims(toPlane, entry.basin, context.plane);
        const ORVA::point_2<double> &pos = item.m_pumpPos.value;
        const Projection::PlanePoint p = context.projection->ToPlane(ORVA::latlon(pos.x, pos.y));
        // Floor and not a plain cast, because a cast rounds towards zero: at -0.5 cells the floor
        // gives -1, where a cast would give cell 0.
        entry.pump = SkBPConn_CreateDrainagePump(toPlane, gauge, int(std::floor(p.x / context.cellSizeX)),
                                                 int(std::floor(p.y / context.cellSizeY)));
        // The cast to unsigned checks both limits in one comparison, since a negative mode wraps
        // to a very large number. Modes 0 to 3 are the ones that ConfigurePumpStation handles.
        if (uint32_t(item.m_operationMode.value) <= 3)
        {
            CPvxCellList cells;
            PolygonToCells(item.m_pts.points, *context.projection, context.cellSizeX, context.cellSizeY, cells);
            // Cells outside the active mask are left out, so the station is linked only to the
            // active plane cells of its polygon.
            for (const CPvxCell &cell : cells)
                if (context.activeMask.IsActive(cell.i, cell.j))
                    SkBPConn_AddPlaneCell(toPlane, cell.i, cell.j);
        }
        ConfigurePumpStation(context, entry.pump, item);
        SkBPConn_Configurate(toPlane);
        // The gauges are fetched after the connector is configured. WritePumpLog accepts a null
        // for either of them and writes zeros instead.
        entry.planeGauge = SkBPConn_GetPlaneTwoWaterLevelGauge(toPlane);
        entry.basinGauge = SkBPConn_GetBldgZeroWaterLevelGauge(toPlane);
        pumpStations.push_back(entry);
    });
}

// Passes on only the settings that the mode uses: 0 is pump alone, 1 sluice alone, 2 both, and 3 a
// weir. Both kinds of station come through here, and each caller does so before it configures the
// connector that owns the pump.
void CPvxSimDiffusionalRiver::ConfigurePumpStation(CPvxSimulation &context, SkBldgZeroDrainagePumpHandle pump,
                                                   const CPvxDrainagePump &item)
{
    const int32_t mode = item.m_operationMode.value;
    SkBldgZeroDrainagePump_SetMode(pump, uint8_t(mode));
    SkBldgZeroDrainagePump_SetWeirGlevMode(pump, context.weirGlevMode);
    // The operation rule and its two sluice levels apply only at the flow end with pump and sluice
    // together. Unset levels go to opposite ends of the float range, FLT_MAX for closing and
    // -FLT_MAX for opening.
    if (item.m_isFlowEnd.value && mode == 2)
    {
        SkBldgZeroDrainagePump_SetOperationRule(pump, uint8_t(item.m_operationRule.value));
        SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel(pump, OrMax(item.m_sluiceClosingWaterLevel));
        SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel(
            pump, item.m_sluiceOpeningWaterLevel.set ? item.m_sluiceOpeningWaterLevel.value : -FLT_MAX);
    }
    if (mode == 0 || mode == 2)
    {
        const CPvxPairTable &series = item.m_pumpDischargeTimeseries.value;
        // A discharge series takes the place of the constant maximum; only one of the two is ever
        // given to the engine.
        if (series.empty())
            SkBldgZeroDrainagePump_SetPumpDischargeMax(pump, item.m_pumpMaxDischarge.value);
        else
        {
            const std::vector<float> pairs = Pairs(series);
            SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(pump, pairs.data(), int(series.size()));
        }
        SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(pump, OrMax(item.m_failWaterLevel));
        SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(pump, OrMax(item.m_highWaterLevel));
    }
    if (mode == 1 || mode == 2)
    {
        SkBldgZeroDrainagePump_SetSluiceWidth(pump, item.m_sluiceWidth.value);
        SkBldgZeroDrainagePump_SetSluiceHeight(pump, item.m_sluiceHeight.value);
        SkBldgZeroDrainagePump_SetSluiceGroundLevel(pump, item.m_sluiceGroundLevel.value);
        SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(pump, OrMax(item.m_sluiceFailWaterLevel));
        SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(pump, OrMax(item.m_sluiceHighWaterLevel));
        SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound(pump, item.m_sluiceDischargeLowerBound.value);
        SkBldgZeroDrainagePump_SetSluiceEnableOneway(pump, item.m_sluicePreventBackflow.value ? 1 : 0);
        const CPvxPairTable &rates = item.m_sluiceOpenRateTimeseries.value;
        // An empty series is not passed on, so the engine keeps its own opening rate.
        if (!rates.empty())
        {
            const std::vector<float> pairs = Pairs(rates);
            SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries(pump, pairs.data(), int(rates.size()));
        }
    }
    if (mode == 3)
    {
        SkBldgZeroDrainagePump_SetWeirWidth(pump, item.m_weirWidth.value);
        SkBldgZeroDrainagePump_SetWeirGroundLevel(pump, item.m_weirGroundLevel.value);
    }
}

// A valid pump station at the flow end changes the boundary of the last cell to an estuary with
// the given toe levels. All other rivers get the boundary of the base class. The test has to agree
// with the one in CreatePumpStations, which attaches the pump there.
bool CPvxSimDiffusionalRiver::AddDownstreamBoundary(int32_t cellCount)
{
    bool flowEnd = false;
    ForEachValid<CPvxDrainagePump>(Diffusional().m_drainagePumps,
                                   [&](CPvxDrainagePump &item) { flowEnd = flowEnd || item.m_isFlowEnd.value; });
    if (!flowEnd)
        return CPvxBaseSimRiver::AddDownstreamBoundary(cellCount);
    const CPvxPairTable &levels = River().m_downstreamToeWaterLevel.value;
    if (levels.empty())
    {
        // With no levels given, the boundary gets a single row: time 0 and the lowest float as its
        // level. The last argument counts rows, so it is 1 although the array has two elements.
        const float pairs[2] = {0.0f, -FLT_MAX};
        SkRiver_AddBCondEstuary(engineRiver, cellCount - 1, pairs, 1);
        return true;
    }
    const std::vector<float> pairs = Pairs(levels);
    SkRiver_AddBCondEstuary(engineRiver, cellCount - 1, pairs.data(), int(levels.size()));
    return true;
}

// --- Conditional inflows -------------------------------------------------------------------------------

void CPvxSimDiffusionalRiver::ConnectCatchments(CPvxSimulation &context)
{
    const CPvxDiffusionalRiver &river = Diffusional();
    const std::vector<CPvxConditionalInflow> &records = river.m_conditionalInflowData.value;
    // Conditional inflow needs drain points, the option switched on, at least one record, and a
    // river that is not there for watershed delineation only. Otherwise no connector is created.
    if (drainPoints.empty() || river.m_watershedDelineationOnly.value || !river.m_conditionalInflow.value ||
        records.empty())
        return;
    const int32_t n = SkRiver_GetCellNum(engineRiver);
    if (n < 1)
        return;
    catchmentConnector = SkCaRConn_Create(context.ctrl);
    SkCaRConn_SetSims(catchmentConnector, engineRiver, context.channelNet);
    const double *s = SkRiver_GetOgs(engineRiver);
    // The records' losses are mm/h; the engine takes m/s.
    constexpr float kMillimetresPerHour = float(1.0 / 3600000.0);
    for (CPvxRiverDrainPoint &point : drainPoints)
    {
        // The first record whose range holds the point wins, and both ends are inclusive. With
        // records for 0 to 500 and 500 to 900, a point at 500 takes the first. A point outside all
        // the ranges gets no connection.
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const CPvxConditionalInflow &r) {
                                             return r.kpStart <= point.distance && point.distance <= r.kpEnd;
                                         });
        if (record == records.end())
            continue;
        // The loss is converted on the way, so 36 mm/h arrives as 0.00001 m/s. The unit number is
        // kept because the configuration may still drop the unit, which the loop after it checks.
        point.catchmentUnit =
            SkCaRConn_Connect(catchmentConnector, point.x, point.y, NearestCellIndex(s, n, -point.distance),
                              record->precip * kMillimetresPerHour, record->rate, record->catchment ? 1 : 0,
                              record->channel ? 1 : 0);
    }
    SkCaRConn_Configurate(catchmentConnector);
    // The points whose inflow survived the configuration, in opaque green.
    for (const CPvxRiverDrainPoint &point : drainPoints)
        if (point.catchmentUnit >= 0 && SkCaRConn_GetUnit(catchmentConnector, point.catchmentUnit) != nullptr)
            context.drawList->AddPlanePoint(point.x, point.y, int32_t(0xFF008000u));
}

// --- Data assimilation ----------------------------------------------------------------------------------

void CPvxSimDiffusionalRiver::CreateAssimilation(CPvxSimulation &context)
{
    CPvxDiffusionalRiver &river = Diffusional();
    if (river.m_watershedDelineationOnly.value)
        return;
    // The valid gauges are looked for first, so a river without them does not create an
    // assimilation object or the run's shared controller.
    bool any = false;
    ForEachValid<CPvxWaterGauge>(river.m_waterGauges, [&](CPvxWaterGauge &) { any = true; });
    if (!any)
        return;
    const int32_t n = SkRiver_GetTrN(engineRiver);
    if (n < 1)
        return;
    const float *bed = SkRiver_GetBedz(engineRiver);
    // One controller serves the whole run: the first river that needs it creates it and later ones
    // reuse it.
    if (context.assimCtrl == nullptr)
        context.assimCtrl = SkAssimCtrl_Create(context.ctrl);
    assimilation = SkRiver_CreateAssim(context.assimCtrl, engineRiver);
    ForEachValid<CPvxWaterGauge>(river.m_waterGauges, [&](CPvxWaterGauge &gauge) {
        // A gauge beyond the downstream end is held to the last section. The lower end is not
        // clamped, so the bed lookup below tests for a negative cell and then uses 0.
        const int32_t cell = std::min(SkRiver_SToI(engineRiver, -gauge.m_distance.value), n - 1);
        // Kind 2: the observations are water levels.
        const int index = SkRiverAssim_Register(assimilation, cell, 2);
        // These three fields are what CPvxWaterGauge::Update works from. The gauge keeps a plain
        // pointer to this river, so the river has to outlive the gauge's updates.
        gauge.assimRiver = this;
        gauge.observationIndex = index;
        gauge.bedElevation = bed != nullptr && cell >= 0 ? bed[cell] : 0.0f;
        if (!gauge.m_HQTable.value.empty())
        {
            std::vector<float> levels;
            std::vector<float> discharges;
            const int32_t rows = CPvxPairTable::Split(gauge.m_HQTable.value, levels, discharges, true);
            SkRiverAssim_RegisterHQTable(assimilation, index, levels.data(), discharges.data(), rows);
        }
        SkRiverAssim_FinishRegister(assimilation);
    });
}

// --- Log ---------------------------------------------------------------------------------------------------

bool CPvxSimDiffusionalRiver::WriteBreachTable(CPvxSimulation &context, CQrvsLogWriter &writer) const
{
    // Writes the river id and then 33 bytes for each breach: three doubles, two floats and the
    // bank byte. Two breaches make 70 bytes. The row order is that of the breach list, which
    // WriteBreachLog follows as well.
    const CPvxRiver &river = River();
    const std::unique_ptr<Projection::IProjection> local = RiverPlane(context, river);
    CPvxRiverLogBytes record;
    record.I32(river.m_riverId.value);
    for (const CPvxBreachEntry &entry : breaches)
    {
        const int side = entry.direction ? pvx_side::right : pvx_side::left;
        const ORVA::latlon_line_t &line = river.Line(side);
        ORVA::latlon_position position{};
        ORVA::latlon point(0, 0);
        // If the distance cannot be placed on the bank line, the row is still written with the
        // position 0, 0. Leaving it out would shift the rows after it.
        if (PositionAtDistance(river.m_transverseLines.value, local.get(), line, entry.distance, side, position) &&
            position.index < line.size())
            point = line[position];
        record.F64(point.latitude);
        record.F64(point.longitude);
        record.F64(entry.distance);
        record.F32(SkLeveeOneBreach_GetRiverBedGlev(entry.breach));
        record.F32(SkLeveeOneBreach_GetPlaneGlev(entry.breach));
        record.Byte(entry.direction ? 1 : 0);
    }
    return record.WriteSection(writer, 15);
}

// Writes a section only for the structures the river has, always in the order breaches, pump
// stations, weirs, and then the base class's part. The first failed write ends the log with false.
bool CPvxSimDiffusionalRiver::WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer)
{
    const int32_t id = River().m_riverId.value;
    if (!breaches.empty() && !WriteBreachTable(context, writer))
        return false;
    if (!pumpStations.empty())
    {
        CPvxRiverLogBytes record;
        record.I32(id);
        for (const CPvxPumpStationEntry &entry : pumpStations)
            record.I32(entry.id);
        if (!record.WriteSection(writer, 13))
            return false;
    }
    if (!movableWeirs.empty())
    {
        CPvxRiverLogBytes record;
        record.I32(id);
        for (const CPvxMovableWeirEntry &entry : movableWeirs)
        {
            record.I32(entry.id);
            record.F64(entry.distance);
        }
        if (!record.WriteSection(writer, 16))
            return false;
    }
    return CPvxSimRiver::WriteStaticLog(context, writer);
}

void CPvxSimDiffusionalRiver::CountLogItems(QrvsRecordHeader &header)
{
    CPvxBaseSimRiver::CountLogItems(header);
    // This has to match WriteCellLog, which uses the same test to write no block. The counts are
    // added to the header, not assigned, because other rivers contribute to it too.
    if (!Diffusional().m_watershedDelineationOnly.value)
        header.riverBlocks += 1;
    header.movableWeirs += uint32_t(movableWeirs.size());
    header.breaches += uint32_t(breaches.size());
    header.pumpStations += uint32_t(pumpStations.size());
}

bool CPvxSimDiffusionalRiver::WriteCellLog(CQrvsLogWriter &writer)
{
    if (Diffusional().m_watershedDelineationOnly.value)
        return true;
    return WriteRiverBlock(writer, River().m_riverId.value);
}

bool CPvxSimDiffusionalRiver::WriteBreachLog(CQrvsLogWriter &writer)
{
    if (breaches.empty())
        return true;
    CPvxRiverLogBytes part;
    for (const CPvxBreachEntry &entry : breaches)
    {
        const double discharge = SkLeveeOneBreach_GetBreachQa(entry.breach);
        // A length of -1 marks a breach that is inactive or carries no flow, and an active one is
        // never written below 0. An active breach 12.5 long with discharge 3 logs 12.5; with
        // discharge 0 it logs -1.
        double length = -1.0;
        if (SkLeveeOneBreach_GetIsBreachedAndActive(entry.breach) && discharge != 0)
            length = std::max(SkLeveeOneBreach_GetCurrentBreachLength(entry.breach), 0.0);
        part.F64(length);
        part.F64(discharge);
        part.F32(SkLeveeOneBreach_GetCurrentRiverWlev(entry.breach));
        part.F32(SkLeveeOneBreach_GetCurrentPlaneWlev(entry.breach));
        part.F32(SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(entry.breach));
    }
    return part.WriteData(writer);
}

bool CPvxSimDiffusionalRiver::WritePumpLog(CQrvsLogWriter &writer)
{
    if (pumpStations.empty())
        return true;
    CPvxRiverLogBytes part;
    for (const CPvxPumpStationEntry &entry : pumpStations)
    {
        // Both kinds of station write 24 bytes, a status and five floats, so a reader can step
        // through the rows without knowing the kind.
        part.I32(int32_t(SkBldgZeroDrainagePump_GetStatus(entry.pump)));
        if (entry.basin != nullptr)
        {
            part.F32(SkBldgZeroSim_GetDischargeIn(entry.basin));
            part.F32(entry.planeGauge != nullptr ? SkPlaneTwoWaterLevelGauge_GetWaterLevel(entry.planeGauge) : 0.0f);
            part.F32(entry.planeGauge != nullptr ? SkPlaneTwoWaterLevelGauge_GetWaterDepth(entry.planeGauge) : 0.0f);
            part.F32(entry.basinGauge != nullptr ? SkBldgZeroWaterLevelGauge_GetWaterLevel(entry.basinGauge) : 0.0f);
            part.F32(entry.basinGauge != nullptr ? SkBldgZeroWaterLevelGauge_GetWaterDepth(entry.basinGauge) : 0.0f);
        }
        else
        {
            // For a flow-end station the connector supplies the values: first the flow, then level
            // and depth of this river (river 1), then those of the other (river 0).
            part.F32(SkRRConn_GetCurrentConnQa(entry.connector));
            part.F32(SkRRConn_GetRiver1CurrentWaterLevel(entry.connector));
            part.F32(SkRRConn_GetRiver1CurrentDepth(entry.connector));
            part.F32(SkRRConn_GetRiver0CurrentWaterLevel(entry.connector));
            part.F32(SkRRConn_GetRiver0CurrentDepth(entry.connector));
        }
    }
    return part.WriteData(writer);
}

bool CPvxSimDiffusionalRiver::WriteWeirLog(CQrvsLogWriter &writer)
{
    if (movableWeirs.empty())
        return true;
    CPvxRiverLogBytes part;
    for (const CPvxMovableWeirEntry &entry : movableWeirs)
        part.F32(SkRiverBCondMovableWeir_GetElevation(entry.weir));
    return part.WriteData(writer);
}

// --- Water gauges ------------------------------------------------------------------------------------------

void CPvxWaterGauge::Activate(CPvxSimulation &)
{
    // ObservedAt only moves the cursor forward, so it has to go back to the start before a new
    // run.
    cursor = 0;
}

bool CPvxWaterGauge::ObservedAt(float t, float &value)
{
    const CPvxPairTable &table = m_observedValue.value;
    // The cursor stops at the first row later than t. As it never goes back, the table must be
    // sorted by time and t must not decrease between calls.
    while (cursor < table.size() && table[cursor].x <= t)
        ++cursor;
    // Before the first row's time there is no observation, and value is left untouched.
    if (cursor == 0 || table.empty())
        return false;
    // The value is that of the row after t, and after the last row it stays at the last value.
    // With rows at 0, 600 and 1200, a call at t = 700 returns the row of 1200.
    value = cursor >= table.size() ? table.back().y : table[cursor].y;
    return true;
}

void CPvxWaterGauge::Update(CPvxSimulation &, double elapsed)
{
    // Gauges that CreateAssimilation did not reach, for instance on a river used for delineation
    // only, have no observation point and are skipped.
    if (assimRiver == nullptr || assimRiver->assimilation == nullptr)
        return;
    float observed = 0;
    if (!ObservedAt(float(elapsed), observed))
        return;
    const float base = float(m_baseElevation.value - (m_waterGaugeType.value ? double(bedElevation) : 0.0));
    SkRiverAssim_UpdateObservation(assimRiver->assimilation, observationIndex, base + observed);
}

bool CPvxWaterGaugeList::RegisterValid(CPvxSimulation &simulation)
{
    return RegisterGauges(simulation);
}

bool CPvxWaterGaugeList::RegisterGauges(CPvxSimulation &simulation)
{
    // Registration is finished for the valid gauges before any position is looked up, and a single
    // failure ends the whole step.
    for (CPvxCondition *item : *this)
        if (item->IsValid() && !item->Register(simulation))
            return false;
    for (CPvxCondition *item : *this)
    {
        CPvxWaterGauge &gauge = *static_cast<CPvxWaterGauge *>(item);
        const CPvxRiver *river = gauge.River();
        ORVA::latlon position(0, 0);
        bool found = false;
        if (river != nullptr && simulation.projection != nullptr)
        {
            const std::unique_ptr<Projection::IProjection> plane = RiverPlane(simulation, *river);
            found = river->GetPointAtDistance(plane.get(), gauge.m_distance.value, position);
        }
        if (found)
            simulation.AddGaugePrecipSources(&gauge, position);
        else
        {
            // A gauge that cannot be placed gets no rainfall source, but this is only a warning:
            // the run goes on and the method still returns true.
            const wchar_t *args[] = {static_cast<const wchar_t *>(gauge.m_name.value)};
            PvxLogMessage(ORVA::syslog_warning, msg::getWaterGaugeLocationFailed, args, 1);
        }
    }
    return true;
}

void CPvxSimulation::RecordGaugeRainfall(int64_t simTime)
{
    // Samples are taken only when the precipitation has been updated, so unchanged values are not
    // recorded again at each call.
    if (!precipUpdated)
        return;
    const double now = SkCtrl_GetCurrentTime(ctrl);
    for (CPvxGaugePrecip &entry : gaugePrecip)
    {
        IPvxPrecipHandler *handler = entry.selected.first;
        if (handler == nullptr || entry.gauge == nullptr)
            continue;
        // The handler's time is scaled by 1000 and truncated before it is added to simTime:
        // 12.3456 adds 12345.
        const int64_t time = simTime + int64_t(std::trunc(1000.0 * handler->ValueTime(now)));
        entry.gauge->rainfall.push_back({time, handler->ValueOf(entry.selected.second), 0u});
    }
}
