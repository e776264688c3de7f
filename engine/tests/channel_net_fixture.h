// Channel networks written by test code in the engine's network stream layout, and an in-memory
// stream to save and load them through SkEngine.h.
#pragma once

#include "SkEngine.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace chnet_test
{

// Written to the stream as one block by PutArray, so the order of its members is the stream order.
// Four 4-byte members leave no padding: a group takes 16 bytes.
struct GroupRec
{
    int32_t i, j, precipId;
    float rate;
};

// Encoded member by member, so padding after mark never reaches the stream. A drain takes 54 bytes
// with its tag, plus 4 for each channel id.
struct DrainRec
{
    int32_t id = 0;
    double x = 0.0, y = 0.0;
    int32_t i = 0, j = 0;
    uint8_t mark = 1;
    int32_t representative = -1;
    int64_t merged = 0;
    int32_t linked = -1;
    std::vector<int32_t> channels;
};

// The stream stores one capacity, taken from the size of i, for the eight per-cell arrays. They
// must all have that size, or the records behind them shift.
struct CatchmentRec
{
    int32_t id = 0;
    // With downSeq -1, downId names a drain; otherwise it names a channel and downSeq the cell in
    // it.
    int32_t downId = 0, downSeq = -1, downI = 0, downJ = 0;
    float cellArea = 100.0f;
    // Cells in use, from the front of the arrays; it may be less than the capacity but not more.
    int32_t count = 0;
    // One entry per reserved cell (the capacity).
    std::vector<int32_t> i, j, downCi, downCj, upstream, precipId;
    std::vector<uint8_t> flags;
    std::vector<float> rate;
    std::vector<GroupRec> groups;
    // Needs one entry per group, because only the size of groups is written.
    std::vector<int32_t> groupCounts;
};

// The size of roughness sets the cell count. soil, slope, alpha and upstream need that many
// entries and path one less; none of these lengths is stored separately.
struct ChannelRec
{
    int32_t id = 0;
    int32_t downId = 0, downSeq = -1, downI = 0, downJ = 0;
    float cellArea = 100.0f, length = 10.0f, width = 10.0f;
    uint8_t modeFlag = 0;
    int32_t mode = 1;
    int32_t headI = 0, headJ = 0;
    std::vector<uint8_t> path;
    std::vector<float> roughness, slope, alpha;
    std::vector<uint8_t> soil;
    std::vector<int32_t> upstream;
    // Only written in mode 2. The defaults agree with each other: invBeta is 1 / beta and km is ka
    // / beta.
    float dm = 0.037f, da = 0.081f, km = 0.065f / 6.0f, ka = 0.065f, invBeta = 1.0f / 6.0f, beta = 6.0f,
          n = 0.1f;
    // Mode 2 only, with one entry per cell; the encoder does not read them in mode 1.
    std::vector<float> vm, vmdm, va, alphaT;
    int32_t N() const { return static_cast<int32_t>(roughness.size()); }
};

// The defaults alone encode to a stream that loads. Tests start from them and fill in what they
// are about.
struct NetRec
{
    int32_t index = 0;
    float largest = 1.0f, smallest = 0.1f;
    int32_t mode = 1;
    uint8_t modeFlag = 0;
    double dx = 10.0, dy = 10.0;
    std::vector<DrainRec> drains;
    // Length of the catchment list including empty slots. Catchment ids are positions in it, so it
    // must exceed the largest id.
    int64_t slots = 0;
    std::vector<CatchmentRec> catchments;
    std::vector<ChannelRec> channels;
};

// The bytes of a network, and where named fields start ("drain0.id", "channel1.n", ...).
struct Encoded
{
    std::vector<uint8_t> bytes;
    std::map<std::string, std::size_t> at;
};

// Writes a NetRec in stream order: settings, grid, drains, catchments, channels. It checks
// nothing, so tests can also encode networks that the reader has to refuse.
class Encoder
{
public:
    Encoded Encode(const NetRec &net)
    {
        m_out = Encoded{};
        Tag("settings", 2);
        Put(net.index);
        Put(net.largest);
        Put(net.smallest);
        Put(net.mode, "settings.mode");
        Put(net.modeFlag);
        Tag("grid", 6);
        Put(net.dx, "grid.dx");
        Put(net.dy);
        // Counts are cast to a fixed width, because Put writes as many bytes as the type it is
        // given.
        Put(static_cast<int64_t>(net.drains.size()), "drains.count");
        for (std::size_t d = 0; d < net.drains.size(); ++d)
        {
            const DrainRec &r = net.drains[d];
            const std::string p = "drain" + std::to_string(d);
            Tag(p + ".tag", 3);
            Put(r.id, p + ".id");
            Put(r.x);
            Put(r.y);
            Put(r.i);
            Put(r.j);
            Put(r.mark);
            Put(r.representative);
            Put(r.merged);
            Put(r.linked);
            Put(static_cast<int64_t>(r.channels.size()), p + ".idcount");
            PutArray(r.channels, p + ".ids");
        }
        Put(net.slots, "catchments.slots");
        Put(static_cast<int64_t>(net.catchments.size()), "catchments.count");
        for (std::size_t c = 0; c < net.catchments.size(); ++c)
        {
            const CatchmentRec &r = net.catchments[c];
            const std::string p = "catchment" + std::to_string(c);
            Tag(p + ".tag", 4);
            Put(r.id, p + ".id");
            Put(static_cast<int32_t>(r.i.size()), p + ".capacity");
            Put(r.downId, p + ".downid");
            Put(r.downSeq, p + ".downseq");
            Put(r.downI);
            Put(r.downJ);
            Put(r.cellArea);
            Put(r.count, p + ".count");
            PutArray(r.i);
            PutArray(r.j);
            PutArray(r.downCi);
            PutArray(r.downCj);
            PutArray(r.upstream);
            PutArray(r.flags);
            PutArray(r.precipId);
            PutArray(r.rate);
            Put(static_cast<int32_t>(r.groups.size()), p + ".groups");
            PutArray(r.groups);
            PutArray(r.groupCounts);
        }
        Put(static_cast<int64_t>(net.channels.size()), "channels.count");
        for (std::size_t c = 0; c < net.channels.size(); ++c)
        {
            const ChannelRec &r = net.channels[c];
            const std::string p = "channel" + std::to_string(c);
            Tag(p + ".tag", 5);
            Put(r.id, p + ".id");
            Put(r.N(), p + ".n");
            Put(r.downId, p + ".downid");
            Put(r.downSeq, p + ".downseq");
            Put(r.downI);
            Put(r.downJ);
            Put(r.cellArea);
            Put(r.length);
            Put(r.width);
            Put(r.modeFlag);
            Put(r.mode, p + ".mode");
            Put(r.headI, p + ".head");
            Put(r.headJ);
            PutArray(r.path, p + ".path");
            PutArray(r.roughness);
            PutArray(r.soil);
            PutArray(r.slope);
            PutArray(r.alpha);
            PutArray(r.upstream);
            // A mode-1 record ends with upstream, and the next channel's tag follows at once.
            if (r.mode == 2)
            {
                for (float v : {r.dm, r.da, r.km, r.ka, r.invBeta, r.beta, r.n})
                    Put(v);
                PutArray(r.vm);
                PutArray(r.vmdm);
                PutArray(r.va);
                PutArray(r.alphaT);
            }
        }
        return m_out;
    }

private:
    // Called before the bytes are added, so the stored offset is that of the field's first byte.
    // Unnamed fields leave no entry, and a name used twice would keep the later offset.
    void Mark(const std::string &name)
    {
        if (!name.empty())
            m_out.at[name] = m_out.bytes.size();
    }
    void Tag(const std::string &name, uint8_t tag) { Put(tag, name); }
    template <class T> void Put(const T &v, const std::string &name = {})
    {
        Mark(name);
        // Copies the value as it lies in memory, in the machine's byte order. T must be a plain
        // type without padding.
        const auto *p = reinterpret_cast<const uint8_t *>(&v);
        m_out.bytes.insert(m_out.bytes.end(), p, p + sizeof(T));
    }
    // Writes no length of its own; the caller has written the count or the reader knows it from
    // another field. An empty array is still marked, at the offset of whatever comes next.
    template <class T> void PutArray(const std::vector<T> &v, const std::string &name = {})
    {
        Mark(name);
        for (const T &x : v)
            Put(x);
    }
    Encoded m_out;
};

inline Encoded Encode(const NetRec &net)
{
    return Encoder{}.Encode(net);
}

// A channel of n cells in a straight line along j from (i0, j0), with uniform properties.
inline ChannelRec StraightChannel(int32_t id, int32_t n, int32_t i0, int32_t j0, float alpha, float slope)
{
    ChannelRec ch;
    ch.id = id;
    ch.headI = i0;
    ch.headJ = j0;
    // n cells need n - 1 moves, and code 4 is a move of one cell toward +j. n must be at least 1:
    // one cell gives an empty path, while 0 would turn -1 into a huge size.
    ch.path.assign(static_cast<std::size_t>(n - 1), 4);
    ch.roughness.assign(n, 0.1f);
    ch.slope.assign(n, slope);
    ch.alpha.assign(n, alpha);
    ch.soil.assign(n, 1);
    // Counts the cell itself and those above it in the channel: 1, 2, 3 and so on down to n.
    for (int32_t k = 0; k < n; ++k)
        ch.upstream.push_back(k + 1);
    return ch;
}

// A one-cell catchment at (i, j) draining into cell seq of channel down (seq -1: drain down).
inline CatchmentRec CellCatchment(int32_t id, int32_t i, int32_t j, int32_t down, int32_t seq,
                                  int32_t precipId = 0, float rate = 1.0f)
{
    CatchmentRec ca;
    ca.id = id;
    ca.downId = down;
    ca.downSeq = seq;
    ca.downI = i;
    ca.downJ = j;
    ca.count = 1;
    ca.i = {i};
    ca.j = {j};
    // With a single cell there is no next cell, so it points at itself.
    ca.downCi = {i};
    ca.downCj = {j};
    ca.upstream = {1};
    ca.precipId = {precipId};
    ca.rate = {rate};
    ca.flags = {0};
    // Repeats the cell's precipitation id and rate; a test that changes one has to change the
    // other too.
    ca.groups = {GroupRec{i, j, precipId, rate}};
    ca.groupCounts = {1};
    return ca;
}

// ---- In-memory stream ------------------------------------------------------------------------

struct MemStream
{
    // Bytes written so far, or the bytes that Read hands out.
    std::vector<uint8_t> data;
    // Used by Read only; Write appends at the end wherever this stands.
    std::size_t pos = 0;
    // Every callback call in order: (true for the tag callback, bytes).
    std::vector<std::pair<bool, std::vector<uint8_t>>> calls;

    static int64_t Write(void *user, void *buffer, int64_t count)
    {
        auto *s = static_cast<MemStream *>(user);
        const auto *p = static_cast<const uint8_t *>(buffer);
        s->data.insert(s->data.end(), p, p + count);
        s->calls.push_back({false, std::vector<uint8_t>(p, p + count)});
        return count;
    }
    // Leaves data alone, so with this callback connected data lacks the tags and only calls holds
    // the complete stream.
    static int64_t WriteTag(void *user, void *buffer, int64_t count)
    {
        auto *s = static_cast<MemStream *>(user);
        const auto *p = static_cast<const uint8_t *>(buffer);
        s->calls.push_back({true, std::vector<uint8_t>(p, p + count)});
        return count;
    }
    // A short read fills what is left and reports how much that was.
    static int64_t Read(void *user, void *buffer, int64_t count)
    {
        auto *s = static_cast<MemStream *>(user);
        const auto left = static_cast<int64_t>(s->data.size() - s->pos);
        // With 10 bytes left, a request for 16 copies 10 and returns 10, and the next one returns
        // 0.
        const int64_t n = count < left ? count : left;
        // At the end nothing is copied; an empty vector may have no storage to point at.
        if (n > 0)
            std::memcpy(buffer, s->data.data() + s->pos, static_cast<std::size_t>(n));
        s->pos += static_cast<std::size_t>(n);
        return n;
    }
};

inline std::vector<uint8_t> Save(SkChannelNetSimHandle sim)
{
    MemStream mem;
    // Without a tag callback the tags go through Write as well, so data becomes the complete
    // stream. The simulator stays with the caller.
    SkEngineStreamHandle s = SkEngineStream_Connect(&mem, &MemStream::Write, nullptr);
    SkEngineFormmatter_Save(s, sim);
    SkEngineStream_Disconnect(s);
    return mem.data;
}

// Returns null when the reader refuses the bytes. A loaded simulator belongs to the caller until
// it is registered with a controller. The stream and its buffer end here, before the simulator is
// used.
inline SkChannelNetSimHandle Load(const std::vector<uint8_t> &bytes)
{
    MemStream mem;
    mem.data = bytes;
    SkEngineStreamHandle s = SkEngineStream_Connect(&mem, &MemStream::Read, nullptr);
    SkChannelNetSimHandle sim = SkChannelNetSim_LoadEnv(s);
    SkEngineStream_Disconnect(s);
    return sim;
}

} // namespace chnet_test
