/*
 * Builds the records of a drainage network and advances channels by explicit kinematic-wave
 * passes. CNetworkBuilder appends drains, channels and catchments, fills their cells and resolves
 * the down links, copying the target's coordinates, so a target's cells have to exist before
 * something is linked to them. SetDt then derives a channel's limits and coefficients. After that
 * RunKernel computes a trial state from the committed one, IsUnstable and IsCalm judge it, and
 * Commit makes it current; a trial that is not committed leaves the old state intact. Catchments
 * turn their precipitation records into one inflow.
 */
#include "channel_net_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChannelNet
{

// The float exponents of the stage-discharge laws, kept as the single-precision values the
// kernels have always used.
constexpr float kTwoThirds = 0.6666667f;
constexpr float kFiveThirds = 1.6666666f;
constexpr float kThreeFifths = 0.6f;
// Depths at or below this carry no Manning flow.
constexpr float kDryDepth = 1e-5f;

int D8DecodeDi(uint8_t code)
{
    switch (code)
    {
    case 1:
    case 2:
    case 128:
        return 1;
    case 8:
    case 16:
    case 32:
        return -1;
    default:
        return 0;
    }
}

int D8DecodeDj(uint8_t code)
{
    switch (code)
    {
    case 2:
    case 4:
    case 8:
        return 1;
    case 32:
    case 64:
    case 128:
        return -1;
    default:
        return 0;
    }
}

uint8_t D8Encode(int di, int dj)
{
    static constexpr uint8_t kCodes[3][3] = {
        // dj = -1, 0, +1
        {32, 16, 8}, // di = -1
        {64, 0, 4},  // di = 0
        {128, 1, 2}, // di = +1
    };
    if (di < -1 || di > 1 || dj < -1 || dj > 1)
        return 0;
    // Adding 1 turns steps of -1 to 1 into indices 0 to 2: (1, -1) reads kCodes[2][0], which is
    // 128, and the decoders turn that back into the same step.
    return kCodes[di + 1][dj + 1];
}

uint8_t D8FromFlowFlags(uint8_t flags)
{
    // Straight steps before diagonal ones.
    static constexpr uint8_t kOrder[8] = {4, 1, 64, 16, 8, 2, 128, 32};
    for (uint8_t code : kOrder)
        if (flags & code)
            return code;
    return 0;
}

void BuildPrecipGroups(const PrecipRecord *records, int32_t count, std::vector<PrecipRecord> &groups,
                       std::vector<int32_t> &counts)
{
    groups.clear();
    counts.clear();
    if (count <= 0)
        return;
    std::vector<uint8_t> taken(static_cast<std::size_t>(count), 0);
    for (int32_t a = 0; a < count; ++a)
    {
        if (taken[a])
            continue;
        const PrecipRecord &open = records[a];
        int32_t members = 0;
        for (int32_t b = a; b < count; ++b)
        {
            if (!taken[b] && records[b].precipId == open.precipId && records[b].rate == open.rate)
            {
                taken[b] = 1;
                ++members;
            }
        }
        // A NaN rate equals nothing, not even itself: its record still forms its own group.
        if (members == 0)
        {
            taken[a] = 1;
            members = 1;
        }
        groups.push_back(open);
        counts.push_back(members);
    }
}

// ---- Channel ---------------------------------------------------------------------------------

CChannel::CChannel(int32_t channelId, int32_t cellCapacity)
    : id(channelId), start(std::max(cellCapacity, 0)), capacity(std::max(cellCapacity, 0))
{
    const auto n = static_cast<std::size_t>(capacity);
    exchange.assign(n, 0.0f);
    lateral.assign(n, 0.0f);
    hNew.assign(n, 0.0f);
    qNew.assign(n, 0.0f);
    cNew.assign(n, 0.0f);
    h.assign(n, 0.0f);
    q.assign(n, 0.0f);
    c.assign(n, 0.0f);
    ci.assign(n, 0);
    cj.assign(n, 0);
    roughness.assign(n, 0.0f);
    soil.assign(n, 1);
    slope.assign(n, 0.0f);
    alpha.assign(n, 0.0f);
    upstream.assign(n, 0);
    inCatchmentStart.assign(n + 1, 0);
    inChannelStart.assign(n + 1, 0);
}

// With capacity 10 and start 7, first is 7, last 9 and activeCount 3. Without any cell first
// becomes the capacity, one above last, so the loops over the range run zero times.
void CChannel::FixRange()
{
    first = start;
    activeCount = capacity - start;
    last = capacity - 1;
}

void CChannel::SetEquationMode(int32_t mode)
{
    equationMode = mode;
    if (mode != kModeTachikawa2004)
        return;
    invBeta = beta > 0.0f ? 1.0f / beta : 0.0f;
    invDm = dm > 0.0f ? 1.0f / dm : 0.0f;
    // Dividing ka by beta makes the flow laws meet at depth dm: there the power law's celerity
    // beta * vm equals slope * ka, which is va, the celerity of the next range.
    km = invBeta * ka;
    if (vm.empty())
    {
        const auto cells = static_cast<std::size_t>(capacity);
        vm.assign(cells, 0.0f);
        vmdm.assign(cells, 0.0f);
        va.assign(cells, 0.0f);
        alphaT.assign(cells, 0.0f);
    }
    if (first < 0)
        return;
    for (int32_t k = first; k <= last; ++k)
    {
        vm[k] = slope[k] * km;
        vmdm[k] = vm[k] * dm;
        va[k] = slope[k] * ka;
        const float nk = n > 0.0f ? n : roughness[k];
        alphaT[k] = (1.0f / nk) * sqrtf(slope[k]);
    }
}

// Only stores the values. RunKernel reads dm, da and beta directly but takes vm, va and alphaT
// from the derived arrays, so SetEquationMode or SetDt has to follow before the next pass, or old
// and new parameters mix.
void CChannel::SetTachikawaParameters(float nValue, float dmValue, float daValue, float kaValue,
                                      float betaValue)
{
    n = nValue;
    dm = dmValue;
    da = daValue;
    ka = kaValue;
    beta = betaValue;
}

void CChannel::SetDt(float x)
{
    dt = x;
    invDt = 1.0f / x;
    // Allows a wave to cross at most a quarter of a cell per step. With length 100 and dt 10 the
    // limit is 2.5 and the relaxed one 2.125. length must be set before this call.
    cflLimit = length * 0.25f * invDt;
    relaxedLimit = cflLimit * 0.85f;
    if (last == -1)
        FixRange();
    SetEquationMode(equationMode);
}

void CChannel::InitDepth(float q0)
{
    if (first < 0)
        return;
    for (int32_t k = first; k <= last; ++k)
    {
        // q0 * 1e-6 turns m3/s per km2 into m/s, and the cell count times length makes it a
        // discharge per unit width: 500 cells of length 100 at q0 = 0.02 give 0.001.
        const float Q = (static_cast<float>(upstream[k]) * length) * (q0 * 1e-6f);
        if (!(Q > 0.0f))
        {
            h[k] = 0.0f;
        }
        else if (equationMode == kModeTachikawa2004 && soil[k] != 0)
        {
            // The three cases undo the three depth ranges of RunKernel, split at the discharges
            // for depths dm and da. With the default parameters and slope 0.1 these are about
            // 0.00004 and 0.00033, so Q = 0.0002 takes the middle case and gives a depth of about
            // 0.0616.
            const float cap = vmdm[k];
            if (Q <= cap)
            {
                h[k] = powf(Q / cap, invBeta) * dm;
            }
            else if (Q <= (da - dm) * va[k] + cap)
            {
                h[k] = (Q - cap) / va[k] + dm;
            }
            else
            {
                // This guess leaves out the (x - dm) * va part, so it starts above the root. F is
                // increasing and convex there, so Newton's steps come down to the root from above,
                // and the test x > da keeps the powers away from a negative base.
                float x = powf((Q - cap) / alphaT[k], kThreeFifths) + da;
                for (int iter = 0; iter < 8 && x > da; ++iter)
                {
                    const float F = alphaT[k] * powf(x - da, kFiveThirds) + (x - dm) * va[k] + cap - Q;
                    const float dF = kFiveThirds * alphaT[k] * powf(x - da, kTwoThirds) + va[k];
                    x = x - F / dF;
                }
                h[k] = x;
            }
        }
        else
        {
            h[k] = powf(Q / alpha[k], kThreeFifths);
        }
    }
}

void CChannel::RunKernel()
{
    if (first < 0 || activeCount <= 0)
        return;
    const int32_t f = first;
    const int32_t l = last;
    // The first cell has no channel cell upstream, so its inflow comes from lateral and exchange
    // alone. With no outflow, a lateral of 0.5 on a cell area of 10000 raises the depth by 0.0005
    // in a dt of 10.
    hNew[f] = ((lateral[f] + exchange[f]) * invCellArea - q[f] * invLength) * dt + h[f];
    for (int32_t k = f + 1; k <= l; ++k)
        hNew[k] = ((lateral[k] + exchange[k]) * invCellArea + (q[k - 1] - q[k]) * invLength) * dt + h[k];

    const bool tachikawa = equationMode != kModeManning;
    for (int32_t k = f; k <= l; ++k)
    {
        const float H = hNew[k];
        // Cells with soil 0 follow the Manning law even in mode 2. InitDepth makes the same
        // choice, and the two must agree, or an initial depth would not reproduce the discharge it
        // was computed from.
        if (!tachikawa || soil[k] == 0)
        {
            if (H > kDryDepth)
            {
                const float t = powf(H, kTwoThirds) * alpha[k];
                cNew[k] = kFiveThirds * t;
                qNew[k] = t * H;
            }
            else
            {
                qNew[k] = 0.0f;
                cNew[k] = 0.0f;
            }
        }
        else if (!(H > 0.0f))
        {
            // An exchange that took out more than the cell held: no flow rather than a NaN
            // power of a negative depth.
            qNew[k] = 0.0f;
            cNew[k] = 0.0f;
        }
        else if (H < dm)
        {
            const float r = H * invDm;
            const float s = powf(r, beta - 1.0f) * vm[k];
            cNew[k] = beta * s;
            qNew[k] = s * dm * r;
        }
        else if (H < da)
        {
            cNew[k] = va[k];
            qNew[k] = (H - dm) * va[k] + vmdm[k];
        }
        else
        {
            // Surface flow above da comes on top of the linear part. At H = da t is 0, so
            // discharge and celerity equal those of the range below and crossing da causes no
            // jump.
            const float t = powf(H - da, kTwoThirds) * alphaT[k];
            cNew[k] = kFiveThirds * t + va[k];
            qNew[k] = (H - dm) * va[k] + t * (H - da) + vmdm[k];
        }
    }
}

bool CChannel::IsUnstable() const
{
    if (first < 0)
        return false;
    for (int32_t k = first; k <= last; ++k)
        if (cNew[k] > cflLimit)
            return true;
    return false;
}

bool CChannel::IsCalm() const
{
    if (first < 0)
        return true;
    // The negated comparison counts a NaN celerity as not calm. With limits 2.5 and 2.125, a
    // celerity of 2.3 is neither unstable nor calm.
    for (int32_t k = first; k <= last; ++k)
        if (!(cNew[k] <= relaxedLimit))
            return false;
    return true;
}

void CChannel::Commit()
{
    if (first < 0 || activeCount <= 0)
        return;
    // Swapping avoids a copy and leaves the previous state in the new buffers, which the next
    // RunKernel overwrites. A second Commit without a pass in between would bring that old state
    // back.
    h.swap(hNew);
    q.swap(qNew);
    c.swap(cNew);
    // What the outlet delivers next is always the committed discharge: a rejected pass leaves
    // it alone, so repeating a pass neither creates nor loses water.
    outflow = q[last] * width;
}

// ---- Catchment -------------------------------------------------------------------------------

CCatchment::CCatchment(int32_t catchmentId, int32_t cellCapacity)
    : id(catchmentId), capacity(std::max(cellCapacity, 0)), count(std::max(cellCapacity, 0))
{
    const auto n = static_cast<std::size_t>(capacity);
    records.assign(n, PrecipRecord{0, 0, 0, 0.0f});
    ci.assign(n, 0);
    cj.assign(n, 0);
    downCi.assign(n, 0);
    downCj.assign(n, 0);
    precipId.assign(n, 0);
    upstream.assign(n, 0);
    effPrecipRate.assign(n, 0.0f);
    flowFlags.assign(n, 0);
}

void CCatchment::UpdatePrecipInflow()
{
    double sum = 0.0;
    if (precipCallback)
    {
        // The callback runs once per record, not once per group. Two cells with rate 0.5, a
        // callback value of 0.00001 and cellArea 10000 add 0.1 to the inflow; without a callback
        // only baseInflow remains.
        for (int32_t k = 0; k < count; ++k)
            sum += static_cast<double>(records[k].rate) * precipCallback(precipUser, records[k].precipId);
    }
    precipInflow = static_cast<float>(static_cast<double>(cellArea) * sum + static_cast<double>(baseInflow));
}

void CCatchment::RebuildGroups()
{
    BuildPrecipGroups(records.data(), count, groups, groupCounts);
    const float area = static_cast<float>(count) * cellArea;
    invArea = area > 0.0f ? 1.0f / area : 0.0f;
}

// ---- Lists and builders ----------------------------------------------------------------------

CCatchment *NetworkLists::FindCatchment(int64_t id) const
{
    auto it = std::lower_bound(catchments.begin(), catchments.end(), id,
                               [](const std::unique_ptr<CCatchment> &c, int64_t key) { return c->id < key; });
    return it != catchments.end() && (*it)->id == id ? it->get() : nullptr;
}

namespace
{
// x rounded toward minus infinity, held inside the int32 range.
int32_t FloorToCell(double x)
{
    const double f = std::floor(x);
    // Written negated so that NaN also ends here. The bounds are tested before the cast because
    // converting a double outside the int32 range is undefined. Floor instead of truncation puts
    // -0.3 in cell -1.
    if (!(f >= static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (f > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}
} // namespace

CNetworkBuilder::CNetworkBuilder(NetworkLists &lists, double dx, double dy, float smallestSlope)
    : m_lists(lists), m_invDx(1.0 / dx), m_invDy(1.0 / dy), m_smallestSlope(smallestSlope)
{
}

int32_t CNetworkBuilder::SetDrain(double x, double y, int markFlag)
{
    auto drain = std::make_unique<CDrain>();
    drain->id = static_cast<int32_t>(m_lists.drains.size());
    drain->x = x;
    drain->y = y;
    drain->i = FloorToCell(x * m_invDx);
    drain->j = FloorToCell(y * m_invDy);
    drain->markFlag = static_cast<uint8_t>(markFlag & 0xff);
    m_lists.drains.push_back(std::move(drain));
    return m_lists.drains.back()->id;
}

int32_t CNetworkBuilder::CreateChannel(int32_t capacity, int32_t drainIndex)
{
    const auto id = static_cast<int32_t>(m_lists.channels.size());
    m_lists.channels.push_back(std::make_unique<CChannel>(id, capacity));
    if (CDrain *drain = m_lists.DrainAt(drainIndex))
        drain->channelIds.push_back(id);
    return id;
}

void CNetworkBuilder::AddChannelCell(int32_t channelId, const CellSource &cell)
{
    CChannel *ch = m_lists.ChannelAt(channelId);
    if (!ch || ch->start <= 0)
        return;
    // The outlet cell has to be handed in first, then the cells going upstream: with capacity 4
    // they land at 3, 2, 1 and 0, and once start is 0 further cells are ignored.
    const int32_t k = --ch->start;
    ch->ci[k] = cell.i;
    ch->cj[k] = cell.j;
    ch->roughness[k] = cell.roughness;
    ch->soil[k] = cell.soil;
    ch->slope[k] = std::max(cell.slope, m_smallestSlope);
    ch->alpha[k] = sqrtf(ch->slope[k]) * (1.0f / cell.roughness);
    ch->upstream[k] = cell.upstreamCount;
}

bool CNetworkBuilder::DownCell(int32_t downId, int32_t downSeq, int32_t upstreamCount, int32_t &i, int32_t &j)
{
    if (downSeq >= 0)
    {
        const CChannel *down = m_lists.ChannelAt(downId);
        if (!down || downSeq >= down->capacity)
            return false;
        i = down->ci[downSeq];
        j = down->cj[downSeq];
        return true;
    }
    CDrain *drain = m_lists.DrainAt(downId);
    if (!drain)
        return false;
    i = drain->i;
    j = drain->j;
    drain->linkedUpstreamCount = upstreamCount;
    return true;
}

void CNetworkBuilder::LinkChannelDown(int32_t channelId, int32_t downId, int32_t downSeq,
                                      int32_t upstreamCount)
{
    CChannel *ch = m_lists.ChannelAt(channelId);
    if (!ch || !DownCell(downId, downSeq, upstreamCount, ch->downI, ch->downJ))
        return;
    ch->downId = downId;
    ch->downSeq = downSeq < 0 ? -1 : downSeq;
}

int32_t CNetworkBuilder::FinishChannel(int32_t channelId)
{
    CChannel *ch = m_lists.ChannelAt(channelId);
    if (!ch)
        return -1;
    ch->FixRange();
    return ch->last;
}

int32_t CNetworkBuilder::ReserveCatchments(int32_t count)
{
    const int64_t firstSlot = m_lists.catchmentSlots;
    if (count > 0)
        m_lists.catchmentSlots += count;
    // Returns the first id of the new run: five slots and a count of 3 give 5, and CreateCatchment
    // then accepts ids 5 to 7. A count of zero or less reserves nothing.
    return static_cast<int32_t>(firstSlot);
}

CCatchment *CNetworkBuilder::CreateCatchment(int32_t catchmentId, int32_t capacity)
{
    if (catchmentId < 0 || catchmentId >= m_lists.catchmentSlots)
        return nullptr;
    auto &list = m_lists.catchments;
    auto it = std::lower_bound(list.begin(), list.end(), catchmentId,
                               [](const std::unique_ptr<CCatchment> &c, int32_t key) { return c->id < key; });
    // An id already present returns the existing catchment unchanged, whatever capacity is asked
    // for.
    if (it != list.end() && (*it)->id == catchmentId)
        return it->get();
    // Inserting at the lower bound keeps the list sorted by id, which FindCatchment's binary
    // search needs. It moves the unique_ptrs but not the catchments, so pointers handed out
    // earlier stay valid.
    return list.insert(it, std::make_unique<CCatchment>(catchmentId, capacity))->get();
}

void CNetworkBuilder::AddCatchmentCell(int32_t catchmentId, const CellSource &cell)
{
    CCatchment *ca = m_lists.FindCatchment(catchmentId);
    if (!ca || ca->last + 1 >= ca->capacity)
        return;
    const int32_t k = ++ca->last;
    ca->records[k] = PrecipRecord{cell.i, cell.j, cell.precipId, cell.effPrecipRate};
    ca->upstream[k] = cell.upstreamCount;
    ca->ci[k] = cell.i;
    ca->cj[k] = cell.j;
    ca->flowFlags[k] = cell.flowFlags;
    ca->precipId[k] = cell.precipId;
    ca->effPrecipRate[k] = cell.effPrecipRate;
    // For cell (10, 20) with flags 6, bits 2 and 4 are set, 4 wins and the down cell is (10, 21).
    // With no flag set the down cell is the cell itself.
    const uint8_t code = D8FromFlowFlags(cell.flowFlags);
    ca->downCi[k] = cell.i + D8DecodeDi(code);
    ca->downCj[k] = cell.j + D8DecodeDj(code);
}

void CNetworkBuilder::LinkCatchmentDown(int32_t catchmentId, int32_t downId, int32_t downSeq,
                                        int32_t upstreamCount)
{
    CCatchment *ca = m_lists.FindCatchment(catchmentId);
    if (!ca || !DownCell(downId, downSeq, upstreamCount, ca->downI, ca->downJ))
        return;
    ca->downId = downId;
    ca->downSeq = downSeq < 0 ? -1 : downSeq;
}

} // namespace ChannelNet
