// The stream that caches a built channel network: settings, grid, drains, catchments and
// channels in fixed order, each record behind its one-byte tag. The flow state is not kept.
//
// The stream comes from a cache file whose key is all its reader compares, so the network part
// may be truncated or altered. Loading therefore checks every tag, count, id and link, grows its
// lists only as records arrive and reads arrays in bounded chunks, so that a short stream fails
// before any large allocation; any failure frees what was built and gives null.
#include "channel_net_sim.h"

#include "engine_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChannelNet
{

namespace
{

constexpr uint8_t kTagSettings = 2;
constexpr uint8_t kTagDrain = 3;
constexpr uint8_t kTagCatchment = 4;
constexpr uint8_t kTagChannel = 5;
constexpr uint8_t kTagGrid = 6;

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// ---- Writing ---------------------------------------------------------------------------------

class Writer
{
public:
    explicit Writer(SkEngineStream &stream) : m_stream(stream) {}

    void Tag(uint8_t tag) { m_last = m_stream.WriteTag(tag); }
    template <class T> void Value(const T &value) { m_last = m_stream.WriteValue(value); }
    // An empty array sends nothing.
    template <class T> void Array(const T *values, int64_t n)
    {
        if (n > 0)
            m_last = m_stream.WriteArray(values, n);
    }
    int64_t Last() const { return m_last; }

private:
    SkEngineStream &m_stream;
    int64_t m_last = 0;
};

// The first active index, also of a channel whose range is not fixed yet.
int32_t ActiveFirst(const CChannel &ch)
{
    return ch.last == -1 ? ch.start : ch.first;
}

// Down seq as saved: relative to the first active cell of the down channel, -1 for a drain.
int32_t RelativeDownSeq(const NetworkLists &lists, int32_t downId, int32_t downSeq)
{
    if (downSeq < 0)
        return -1;
    const CChannel *down = lists.ChannelAt(downId);
    return down ? downSeq - ActiveFirst(*down) : downSeq;
}

// ---- Reading ---------------------------------------------------------------------------------

class Reader
{
public:
    explicit Reader(SkEngineStream &stream) : m_stream(stream) {}

    bool Bytes(void *buffer, int64_t count)
    {
        if (m_ok && count > 0 && m_stream.Read(buffer, count) != count)
            m_ok = false;
        return m_ok;
    }
    template <class T> bool Value(T &value) { return Bytes(&value, static_cast<int64_t>(sizeof(T))); }
    bool Tag(uint8_t expected)
    {
        uint8_t tag = 0;
        return Bytes(&tag, 1) && Check(tag == expected);
    }
    // n elements, in chunks: the vector grows only as the data arrive.
    template <class T> bool Array(std::vector<T> &values, int64_t n)
    {
        constexpr int64_t kChunk = 16384;
        values.clear();
        if (!Check(n >= 0))
            return false;
        while (m_ok && static_cast<int64_t>(values.size()) < n)
        {
            const int64_t done = static_cast<int64_t>(values.size());
            const int64_t part = std::min(kChunk, n - done);
            values.resize(static_cast<std::size_t>(done + part));
            Bytes(values.data() + done, part * static_cast<int64_t>(sizeof(T)));
        }
        return m_ok;
    }
    bool Check(bool condition)
    {
        if (!condition)
            m_ok = false;
        return m_ok;
    }
    // A list length: an int64 in 0 .. INT32_MAX.
    bool Length(int64_t &n) { return Value(n) && Check(n >= 0 && n <= kInt32Max); }
    bool Ok() const { return m_ok; }

private:
    SkEngineStream &m_stream;
    bool m_ok = true;
};

bool FinitePositive(double x)
{
    return std::isfinite(x) && x > 0.0;
}

// The sub-steps a cache may ask for. A larger one makes a global step of that length, which the
// network must then cover in stable sub-steps; a smaller one creeps. The lower bound is the
// calculation program's own smallest step, the upper one a day.
constexpr float kShortestCachedStep = 1e-6f;
constexpr float kLongestCachedStep = 86400.0f;

bool ValidStepRange(float largest, float smallest)
{
    return smallest >= kShortestCachedStep && largest <= kLongestCachedStep && largest >= smallest;
}

bool ValidMode(int32_t mode)
{
    return mode == kModeManning || mode == kModeTachikawa2004;
}

// A down link as saved: a drain that exists, or a cell among the active cells of a channel that
// exists (loaded channels start at index 0, so the relative seq is the seq).
bool ValidDownLink(const NetworkLists &lists, int32_t downId, int32_t downSeq)
{
    if (downSeq == -1)
        return lists.DrainAt(downId) != nullptr;
    const CChannel *down = lists.ChannelAt(downId);
    return downSeq >= 0 && down && downSeq < down->activeCount;
}

float Inverse(float x)
{
    return 1.0f / x;
}

} // namespace

int64_t CChannelNetSim::SaveEnv(SkEngineStream &stream) const
{
    Writer w(stream);
    w.Tag(kTagSettings);
    w.Value(static_cast<int32_t>(m_index));
    w.Value(m_largestDt);
    w.Value(m_smallestDt);
    w.Value(m_mode);
    w.Value(m_modeFlag);

    w.Tag(kTagGrid);
    w.Value(m_grid.GetDx());
    w.Value(m_grid.GetDy());

    w.Value(static_cast<int64_t>(m_lists.drains.size()));
    for (const auto &drain : m_lists.drains)
    {
        w.Tag(kTagDrain);
        w.Value(drain->id);
        w.Value(drain->x);
        w.Value(drain->y);
        w.Value(drain->i);
        w.Value(drain->j);
        w.Value(drain->markFlag);
        w.Value(drain->representative);
        w.Value(drain->mergedCount);
        w.Value(drain->linkedUpstreamCount);
        w.Value(static_cast<int64_t>(drain->channelIds.size()));
        w.Array(drain->channelIds.data(), static_cast<int64_t>(drain->channelIds.size()));
    }

    w.Value(m_lists.catchmentSlots);
    w.Value(static_cast<int64_t>(m_lists.catchments.size()));
    for (const auto &ca : m_lists.catchments)
    {
        const int64_t n = ca->capacity;
        w.Tag(kTagCatchment);
        w.Value(ca->id);
        w.Value(ca->capacity);
        w.Value(ca->downId);
        w.Value(RelativeDownSeq(m_lists, ca->downId, ca->downSeq));
        w.Value(ca->downI);
        w.Value(ca->downJ);
        w.Value(ca->cellArea);
        w.Value(ca->count);
        w.Array(ca->ci.data(), n);
        w.Array(ca->cj.data(), n);
        w.Array(ca->downCi.data(), n);
        w.Array(ca->downCj.data(), n);
        w.Array(ca->upstream.data(), n);
        w.Array(ca->flowFlags.data(), n);
        w.Array(ca->precipId.data(), n);
        w.Array(ca->effPrecipRate.data(), n);
        const auto g = static_cast<int32_t>(ca->groups.size());
        w.Value(g);
        w.Array(ca->groups.data(), g);
        w.Array(ca->groupCounts.data(), g);
    }

    w.Value(static_cast<int64_t>(m_lists.channels.size()));
    std::vector<uint8_t> path;
    for (const auto &ch : m_lists.channels)
    {
        const int32_t f = ActiveFirst(*ch);
        const int32_t n = ch->capacity - f;
        w.Tag(kTagChannel);
        w.Value(ch->id);
        w.Value(n);
        w.Value(ch->downId);
        w.Value(RelativeDownSeq(m_lists, ch->downId, ch->downSeq));
        w.Value(ch->downI);
        w.Value(ch->downJ);
        w.Value(ch->cellArea);
        w.Value(ch->length);
        w.Value(ch->width);
        w.Value(ch->modeFlag);
        w.Value(ch->equationMode);
        const int32_t headI = n > 0 ? ch->ci[f] : 0;
        const int32_t headJ = n > 0 ? ch->cj[f] : 0;
        w.Value(headI);
        w.Value(headJ);
        path.clear();
        for (int32_t k = f; k + 1 < ch->capacity; ++k)
            path.push_back(D8Encode(ch->ci[k + 1] - ch->ci[k], ch->cj[k + 1] - ch->cj[k]));
        w.Array(path.data(), static_cast<int64_t>(path.size()));
        w.Array(ch->roughness.data() + f, n);
        w.Array(ch->soil.data() + f, n);
        w.Array(ch->slope.data() + f, n);
        w.Array(ch->alpha.data() + f, n);
        w.Array(ch->upstream.data() + f, n);
        if (ch->equationMode == kModeTachikawa2004)
        {
            w.Value(ch->dm);
            w.Value(ch->da);
            w.Value(ch->km);
            w.Value(ch->ka);
            w.Value(ch->invBeta);
            w.Value(ch->beta);
            w.Value(ch->n);
            // A channel switched to mode 2 always has its derived arrays.
            w.Array(ch->vm.data() + f, n);
            w.Array(ch->vmdm.data() + f, n);
            w.Array(ch->va.data() + f, n);
            w.Array(ch->alphaT.data() + f, n);
        }
    }
    return w.Last();
}

std::unique_ptr<CChannelNetSim> CChannelNetSim::LoadEnv(SkEngineStream &stream)
{
    Reader r(stream);

    int32_t index = 0;
    float largest = 0.0f;
    float smallest = 0.0f;
    int32_t mode = 0;
    uint8_t modeFlag = 0;
    r.Tag(kTagSettings);
    r.Value(index);
    r.Value(largest);
    r.Value(smallest);
    r.Value(mode);
    r.Value(modeFlag);
    if (!r.Check(ValidStepRange(largest, smallest) && ValidMode(mode)))
        return nullptr;

    double dx = 0.0;
    double dy = 0.0;
    r.Tag(kTagGrid);
    r.Value(dx);
    r.Value(dy);
    if (!r.Check(FinitePositive(dx) && FinitePositive(dy)))
        return nullptr;

    auto sim = std::make_unique<CChannelNetSim>(dx, dy);
    sim->m_index = index;
    sim->m_largestDt = largest;
    sim->m_smallestDt = smallest;
    sim->m_mode = mode;
    sim->m_modeFlag = modeFlag;
    NetworkLists &lists = sim->m_lists;

    int64_t drainCount = 0;
    r.Length(drainCount);
    for (int64_t d = 0; r.Ok() && d < drainCount; ++d)
    {
        auto drain = std::make_unique<CDrain>();
        int64_t idCount = 0;
        r.Tag(kTagDrain);
        r.Value(drain->id);
        r.Check(drain->id == d);
        r.Value(drain->x);
        r.Value(drain->y);
        r.Value(drain->i);
        r.Value(drain->j);
        r.Value(drain->markFlag);
        r.Value(drain->representative);
        r.Value(drain->mergedCount);
        r.Value(drain->linkedUpstreamCount);
        r.Length(idCount);
        r.Array(drain->channelIds, idCount);
        lists.drains.push_back(std::move(drain));
    }

    int64_t catchmentCount = 0;
    r.Length(lists.catchmentSlots);
    r.Length(catchmentCount);
    r.Check(catchmentCount <= lists.catchmentSlots);
    int64_t previousId = -1;
    for (int64_t c = 0; r.Ok() && c < catchmentCount; ++c)
    {
        int32_t id = 0;
        int32_t capacity = 0;
        r.Tag(kTagCatchment);
        r.Value(id);
        r.Value(capacity);
        if (!r.Check(id > previousId && id < lists.catchmentSlots && capacity >= 0))
            break;
        previousId = id;
        auto ca = std::make_unique<CCatchment>(id, 0);
        ca->capacity = capacity;
        int32_t groupCount = 0;
        r.Value(ca->downId);
        r.Value(ca->downSeq);
        r.Value(ca->downI);
        r.Value(ca->downJ);
        r.Value(ca->cellArea);
        r.Value(ca->count);
        r.Check(ca->count >= 0 && ca->count <= capacity);
        r.Array(ca->ci, capacity);
        r.Array(ca->cj, capacity);
        r.Array(ca->downCi, capacity);
        r.Array(ca->downCj, capacity);
        r.Array(ca->upstream, capacity);
        r.Array(ca->flowFlags, capacity);
        r.Array(ca->precipId, capacity);
        r.Array(ca->effPrecipRate, capacity);
        r.Value(groupCount);
        r.Check(groupCount >= 0 && groupCount <= ca->count);
        r.Array(ca->groups, groupCount);
        r.Array(ca->groupCounts, groupCount);
        if (!r.Ok())
            break;
        ca->records.resize(static_cast<std::size_t>(capacity));
        for (int32_t k = 0; k < capacity; ++k)
            ca->records[k] = PrecipRecord{ca->ci[k], ca->cj[k], ca->precipId[k], ca->effPrecipRate[k]};
        lists.catchments.push_back(std::move(ca));
    }

    int64_t channelCount = 0;
    r.Length(channelCount);
    std::vector<uint8_t> path;
    for (int64_t c = 0; r.Ok() && c < channelCount; ++c)
    {
        int32_t id = 0;
        int32_t n = 0;
        r.Tag(kTagChannel);
        r.Value(id);
        r.Value(n);
        if (!r.Check(id == c && n >= 1))
            break;
        // Scalars and arrays go into a zero-capacity record first; it is sized once its cells
        // have arrived.
        CChannel scratch(id, 0);
        int32_t headI = 0;
        int32_t headJ = 0;
        r.Value(scratch.downId);
        r.Value(scratch.downSeq);
        r.Value(scratch.downI);
        r.Value(scratch.downJ);
        r.Value(scratch.cellArea);
        r.Value(scratch.length);
        r.Value(scratch.width);
        r.Value(scratch.modeFlag);
        r.Value(scratch.equationMode);
        r.Check(ValidMode(scratch.equationMode));
        r.Value(headI);
        r.Value(headJ);
        r.Array(path, n - 1);
        r.Array(scratch.roughness, n);
        r.Array(scratch.soil, n);
        r.Array(scratch.slope, n);
        r.Array(scratch.alpha, n);
        r.Array(scratch.upstream, n);
        if (scratch.equationMode == kModeTachikawa2004)
        {
            r.Value(scratch.dm);
            r.Value(scratch.da);
            r.Value(scratch.km);
            r.Value(scratch.ka);
            r.Value(scratch.invBeta);
            r.Value(scratch.beta);
            r.Value(scratch.n);
            r.Array(scratch.vm, n);
            r.Array(scratch.vmdm, n);
            r.Array(scratch.va, n);
            r.Array(scratch.alphaT, n);
        }
        if (!r.Ok())
            break;

        auto ch = std::make_unique<CChannel>(id, n);
        // The cells follow from the head and the path; a path leaving the int32 grid is refused.
        int64_t i = headI;
        int64_t j = headJ;
        for (int32_t k = 0; k < n; ++k)
        {
            if (k > 0)
            {
                i += D8DecodeDi(path[k - 1]);
                j += D8DecodeDj(path[k - 1]);
            }
            if (!r.Check(i >= std::numeric_limits<int32_t>::min() && i <= kInt32Max &&
                         j >= std::numeric_limits<int32_t>::min() && j <= kInt32Max))
                break;
            ch->ci[k] = static_cast<int32_t>(i);
            ch->cj[k] = static_cast<int32_t>(j);
        }
        if (!r.Ok())
            break;
        ch->downId = scratch.downId;
        ch->downSeq = scratch.downSeq;
        ch->downI = scratch.downI;
        ch->downJ = scratch.downJ;
        ch->cellArea = scratch.cellArea;
        ch->invCellArea = Inverse(scratch.cellArea);
        ch->length = scratch.length;
        ch->invLength = Inverse(scratch.length);
        ch->width = scratch.width;
        ch->invWidth = Inverse(scratch.width);
        ch->modeFlag = scratch.modeFlag;
        ch->equationMode = scratch.equationMode;
        ch->roughness = std::move(scratch.roughness);
        ch->soil = std::move(scratch.soil);
        ch->slope = std::move(scratch.slope);
        ch->alpha = std::move(scratch.alpha);
        ch->upstream = std::move(scratch.upstream);
        if (ch->equationMode == kModeTachikawa2004)
        {
            ch->SetTachikawaParameters(scratch.n, scratch.dm, scratch.da, scratch.ka, scratch.beta);
            ch->km = scratch.km;
            ch->invBeta = scratch.invBeta;
            ch->invDm = scratch.dm > 0.0f ? 1.0f / scratch.dm : 0.0f;
            ch->vm = std::move(scratch.vm);
            ch->vmdm = std::move(scratch.vmdm);
            ch->va = std::move(scratch.va);
            ch->alphaT = std::move(scratch.alphaT);
        }
        ch->start = 0;
        ch->FixRange();
        lists.channels.push_back(std::move(ch));
    }
    if (!r.Ok())
        return nullptr;

    // Links can be checked only once every record is known.
    for (const auto &drain : lists.drains)
        for (int32_t id : drain->channelIds)
            if (!lists.ChannelAt(id))
                return nullptr;
    for (const auto &ca : lists.catchments)
        if (!ValidDownLink(lists, ca->downId, ca->downSeq))
            return nullptr;
    for (const auto &ch : lists.channels)
        if (!ValidDownLink(lists, ch->downId, ch->downSeq))
            return nullptr;
    return sim;
}

} // namespace ChannelNet
