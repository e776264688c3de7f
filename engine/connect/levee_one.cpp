/*
 * Opens levee breaches along one river bank and works out the flow per metre through each. The
 * constructor collects the river's confluences, AddBreach uses them to flag breaches near one, and
 * Step lets a triggered breach claim its stretch of levee before updating it. Breaches are visited
 * in the order they were added, so within one step the earlier one wins a contested stretch. The
 * first flow through a breach is reported in the state byte shared with the breach order.
 */
#include "connect/levee_one.h"

#include "connect/prconn.h"
#include "connect/rr_conn.h"
#include "levee_sim_ctrl.h"
#include "river/river_one_sim.h"
#include "river/river_traverse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace LeveeOne
{

namespace
{
// Honma's coefficients as the 32-bit floats 1.55 and 4.03 widened.
constexpr double kFreeCoef = static_cast<double>(1.55f);
constexpr double kSubmergedCoef = static_cast<double>(4.03f);
// Degrees to radians, as a 32-bit float.
constexpr float kDegree = 0.017453292f;
// The plane side of a one-way breach: a level below every other.
constexpr double kNoPlane = -DBL_MAX;
// A breach lies in a confluence zone within two widths of the confluence, upstream and down.
constexpr double kZoneWidths = 2.0;
// Tributaries narrower than this share of the main river make no zone on it.
constexpr double kTributaryShare = 0.3;

std::unique_ptr<CTsRecord> MakeSeries(const float *pairs, int count)
{
    auto series = std::make_unique<CTsRecord>();
    series->AssignPairs(pairs, count);
    return series;
}

bool Has(const std::unique_ptr<CTsRecord> &series)
{
    return series && !series->Empty();
}

// A cell without a section counts as width 0. A main river of that width gets no zone in
// AddBreach, because no x satisfies s <= x < s.
double Width(const RiverOne::CRiverOneSim &river, int cell)
{
    const RiverOne::CRiverTraverse *section = river.GetTr(cell);
    return section != nullptr ? static_cast<double>(section->GetLeveeSpan()) : 0.0;
}

int ClampCell(const RiverOne::CRiverOneSim &river, int cell)
{
    // The inner max keeps the upper bound at 0 for a river without cells, as std::clamp requires
    // bounds in order.
    return std::clamp(cell, 0, std::max(river.GetCellNum() - 1, 0));
}
} // namespace

// The higher side drives the flow, and the sign is put back at the end. With both sides wet, a
// crest of 10 above bed and ground, and hr 12: hp 11 gives h1 = 2 and h2 = 1, so 1.5 < 2 and the
// free formula yields 1.55 * 2 * sqrt(2) = 4.38 m2/s; hp 11.5 gives h2 = 1.5, so 2.25 >= 2 and the
// submerged one yields 4.03 * 1.5 * sqrt(0.5) = 4.27 m2/s.
double Overflow(double crest, double hr, double riverBed, bool riverWet, double hp, double planeGround, bool planeWet)
{
    const double c = std::max({crest, riverBed, planeGround});
    const bool toPlane = hr > hp;
    const double up = toPlane ? hr : hp;
    const double down = toPlane ? hp : hr;
    const bool upWet = toPlane ? riverWet : planeWet;
    const bool downWet = toPlane ? planeWet : riverWet;
    if (c >= up || !upWet || up == down)
        return 0.0;
    const double sign = toPlane ? 1.0 : -1.0;
    const double h1 = up - c;
    // A dry lower side counts as depth 0 and a wet one below the crest as negative; both end in
    // the free formula. Since down < up, h2 stays below h1 and the submerged root is taken of a
    // positive number.
    const double h2 = downWet ? down - c : 0.0;
    if (1.5 * h2 >= h1)
        return sign * kSubmergedCoef * h2 * std::sqrt(h1 - h2);
    return sign * kFreeCoef * h1 * std::sqrt(h1);
}

CLeveeOneBreach::CLeveeOneBreach(double position_, std::int32_t riverId_, float riverBed, double dt_,
                                 CLeveeSimCtrl *order_)
    : position(position_), riverBedLevel(riverBed), dt(dt_), riverId(riverId_), order(order_)
{
}

bool CLeveeOneBreach::Triggered(double t) const
{
    // The negated comparison also refuses a time that is not a number.
    if (!enabled || !(t >= protectionUntil))
        return false;
    if (precedenceState != nullptr && *precedenceState == kBreachWaiting)
        return false;
    const bool riverOver = riverWet && riverLevel > breachingRiverLevel;
    // Here the plane level cannot trigger the breach, and the river must stand above the plane
    // ground as well as the trigger level.
    if (breachingOneWayRToP)
        return riverOver && riverLevel > planeGroundLevel;
    return riverOver || (planeWet && planeLevel > breachingRiverLevel);
}

// A breach that has opened skips the trigger test, so it stays open when the levels fall again.
void CLeveeOneBreach::Update(double t)
{
    // Without its length and crest a breach has no shape to open with: it stays closed.
    if ((breached == 0 && !Triggered(t)) || !Has(lengthSeries) || !Has(crestSeries))
    {
        q = 0.0;
        return;
    }
    breached = 1;
    // Both series run on the time since opening, which stands still while q is 0, so widening
    // pauses with the flow.
    const auto since = static_cast<float>(timeSinceOpening);
    lengthSeries->Evaluate(since);
    length = lengthSeries->Value();
    stretchStart = position - length * 0.5;
    stretchEnd = stretchStart + length;
    crestSeries->Evaluate(since);
    crest = crestSeries->Value();
    // A prescribed discharge is meant for the whole breach and q is per metre: 30 m3/s over 20 m
    // gives 1.5 m2/s, which BreachQa multiplies back. A length of 0 takes the factor 1 instead of
    // a division by zero.
    const double r = length > 0.0 ? 1.0 / length : 1.0;

    if (dischargeSeries)
    {
        dischargeSeries->Evaluate(static_cast<float>(t));
        // The prescribed discharge is read at the simulation time, not at the time since opening,
        // and is capped by what the river carries.
        q = std::min(dischargeSeries->Value(), riverDischarge) * r;
    }
    else if (oneWayRToP)
    {
        // A dry plane side at the lowest level makes the river the upper side, so Overflow returns
        // no flow towards the river.
        q = Overflow(crest, riverLevel, riverBedLevel, riverWet != 0, kNoPlane, kNoPlane, false) * sideOverflowCoef;
    }
    else
    {
        // With a dry river the plane level drops to the ground, which is never above the effective
        // crest, so nothing crosses either way.
        const double p = riverWet ? planeLevel : planeGroundLevel;
        q = Overflow(crest, riverLevel, riverBedLevel, riverWet != 0, p, planeGroundLevel, planeWet != 0) *
            sideOverflowCoef;
    }
    // Flow in either direction counts. The order learns of the breach when water first crosses,
    // not when the trigger is met.
    if (q != 0.0)
    {
        timeSinceOpening += dt;
        if (precedenceState != nullptr)
            *precedenceState = kBreachBreached;
    }
}

void CLeveeOneBreach::SetLengthSeries(const float *pairs, int count)
{
    lengthSeries = MakeSeries(pairs, count);
    // Reserve claims levee by the largest length of the series, not the current one, so this has
    // to follow each new series.
    largestLength = 0.0;
    for (const TsPair &pair : lengthSeries->Pairs())
        largestLength = std::max(largestLength, static_cast<double>(pair.y));
}

void CLeveeOneBreach::SetCrestSeries(const float *pairs, int count)
{
    crestSeries = MakeSeries(pairs, count);
}

void CLeveeOneBreach::SetDischargeSeries(const float *pairs, int count)
{
    dischargeSeries = MakeSeries(pairs, count);
}

void CLeveeOneBreach::SetPrecedence(float precedence)
{
    // Without an order no entry is filed, and the breach is then not held back by precedence.
    if (order != nullptr)
        order->AddEntry(riverId, this, precedence);
}

void CLeveeOneBreach::SetSideOverflow(float coefficient, float angleDeg)
{
    sideOverflowCoef = coefficient;
    sideOverflowAngle = angleDeg * kDegree;
}

CLeveeOneSim::CLeveeOneSim(CPRConn *conn, bool right, const std::vector<CBaseConn *> &conns)
    : m_bank(std::make_unique<Bank>(Bank{conn, static_cast<std::uint8_t>(right ? 1 : 0)}))
{
    m_river = conn != nullptr ? conn->GetRiver() : nullptr;
    if (m_river == nullptr)
        return;
    for (CBaseConn *other : conns)
    {
        if (other->GetType() != kConnTypeRR)
            continue;
        const CRRConnUnit *unit = static_cast<const CRRConn *>(other)->GetUnit();
        if (unit == nullptr)
            continue;
        const RiverOne::CRiverOneSim *tributary = unit->GetRiver1();
        if (unit->GetRiver0() == m_river)
        {
            const int c = ClampCell(*m_river, unit->GetRiver0Cell());
            MainConfluence zone{m_river->IToS(c), Width(*m_river, c), 0.0, 0.0};
            // A tributary that is missing or has no cells keeps width 0, which is below the share
            // needed for a zone on a main river of positive width.
            if (tributary != nullptr && tributary->GetCellNum() > 0)
            {
                const int m = ClampCell(*tributary, unit->GetRiver1Cell());
                zone.tributaryS = tributary->IToS(m);
                zone.tributaryWidth = Width(*tributary, m);
            }
            m_mainConfluences.push_back(zone);
        }
        else if (tributary == m_river)
        {
            const int c = ClampCell(*m_river, unit->GetRiver1Cell());
            // If several connectors name this river as the tributary, the last one in the list
            // stands.
            m_ownConfluence = OwnConfluence{m_river->IToS(c), Width(*m_river, c)};
        }
    }
}

CLeveeOneSim::~CLeveeOneSim() = default;

CLeveeOneBreach *CLeveeOneSim::AddBreach(double x)
{
    // The zone includes its upstream end but not its downstream one: s 1000 and width 50 give 900
    // <= x < 1100.
    auto inZone = [x](double s, double w) { return s - kZoneWidths * w <= x && x < s + kZoneWidths * w; };
    bool zone = false;
    for (const MainConfluence &c : m_mainConfluences)
        zone = zone || (c.tributaryWidth >= kTributaryShare * c.width && inZone(c.s, c.width));
    zone = zone || (m_ownConfluence.width > 0.0 && inZone(m_ownConfluence.s, m_ownConfluence.width));

    std::int32_t riverId = -1;
    float bed = 0.0f;
    if (m_river != nullptr)
    {
        riverId = m_river->GetIndex();
        const RiverOne::CellRef cell = m_river->Locate(m_river->SToI(x));
        if (cell.unit != nullptr)
            bed = cell.unit->Bedz[cell.slot];
    }
    // The step and the breach order are handed over here, so SetLeveeSimCtrl must come before
    // AddBreach; a later order does not reach breaches already added.
    auto breach = std::make_unique<CLeveeOneBreach>(x, riverId, bed, static_cast<double>(m_dt), m_order);
    breach->confluenceZone = zone ? 1 : 0;
    breach->computedConfluenceZone = breach->confluenceZone;
    m_breaches.push_back(std::move(breach));
    return m_breaches.back().get();
}

void CLeveeOneSim::Configurate()
{
    for (const auto &breach : m_breaches)
        breach->riverLevel = breach->riverBedLevel;
    for (const auto &breach : m_breaches)
        breach->Update(0.0);
}

void CLeveeOneSim::Reserve(CLeveeOneBreach &breach)
{
    // The claim is centred on the breach: position 100 with a largest length of 20 gives 90 to
    // 110.
    const double c = breach.position - breach.largestLength * 0.5;
    const double d = c + breach.largestLength;
    if (!m_stretches.empty() && d >= m_stretches.front().first && c <= m_stretches.back().second)
    {
        // The stretches are disjoint and sorted, so the first one ending beyond c is the only one
        // that needs the overlap test. Stretches that merely touch do not collide.
        const auto hit = std::find_if(m_stretches.begin(), m_stretches.end(),
                                      [c](const std::pair<double, double> &s) { return s.second > c; });
        if (hit != m_stretches.end() && d > hit->first)
        {
            // The stretch is claimed by a breach that opened first: this one never opens.
            breach.enabled = 0;
            // Set on refusal too: it records that the decision has been made, so Step does not ask
            // again.
            breach.stretchReserved = 1;
            breach.breached = 0;
            breach.length = 0.0;
            breach.q = 0.0;
            return;
        }
    }
    if (c < d)
    {
        double start = c;
        double end = d;
        // After the test above only touching stretches can be left to merge: a claim of 90 to 110
        // beside 110 to 130 becomes 90 to 130, which keeps the list disjoint.
        std::erase_if(m_stretches,
                      [&](const std::pair<double, double> &s)
                      {
                          if (s.second < c || s.first > d)
                              return false;
                          start = std::min(start, s.first);
                          end = std::max(end, s.second);
                          return true;
                      });
        const auto at = std::find_if(m_stretches.begin(), m_stretches.end(),
                                     [start](const std::pair<double, double> &s) { return s.first > start; });
        m_stretches.insert(at, {start, end});
    }
    breach.enabled = 1;
    breach.stretchReserved = 1;
}

void CLeveeOneSim::Step()
{
    if (!(m_targetTime > m_currentTime))
        return;
    // Whole steps are taken, so the clock can pass the target: from 0 to a target of 2.5 it
    // updates at 0, 1 and 2 and ends at 3. A following target of 3 then returns at once.
    do
    {
        for (const auto &breach : m_breaches)
        {
            // Reserve has to come before Update, because it may disable the breach, which Update
            // would otherwise open on the same trigger.
            if (!breach->stretchReserved && breach->Triggered(m_currentTime))
                Reserve(*breach);
            breach->Update(m_currentTime);
        }
        m_currentTime += m_dt;
    } while (m_currentTime < m_targetTime);
}

void HandOutPrecedenceStates(CLeveeSimCtrl &order)
{
    for (auto &[key, entries] : order.Groups())
    {
        for (CLeveeBreachEntry &entry : entries)
        {
            CLeveeOneBreach &breach = *entry.breach;
            // The lookup key must match the grouping of the order: the breach's river when groups
            // are per river, one common key otherwise.
            const std::int32_t group = order.GroupsPerRiver() ? breach.riverId : CLeveeSimCtrl::kSingleGroupKey;
            // The breach keeps a pointer into the order's entries, so the states have to be handed
            // out again if those entries move.
            breach.precedenceState = order.FindEntryState(group, &breach);
        }
    }
}

} // namespace LeveeOne
