// Rivers for the structure, steady-flow, state and assimilation tests: the river tests' model
// with its rectangular channel (10 m wide, n = 0.03) laid on a bed of a chosen level and slope.
#pragma once

#include "river_fixtures.h"

#include <cstdint>
#include <vector>

namespace RiverOne::test
{

constexpr float kRoughness = 0.03f;

// n cells dx apart, the bed at bed0 at the top falling by slope per metre, walls wall m high.
inline void BuildChannel(RiverModel &m, int n, double dx, float slope, float bed0, float dtMax, float dtMin,
                         float wall = 10.0f)
{
    SkRiver_SetDtRange(m.river, dtMax, dtMin);
    for (int k = 0; k < n; ++k)
    {
        const double s = k * dx;
        const float bed = bed0 - static_cast<float>(slope * s);
        const float xz[8] = {-kWidth / 2, bed + wall, -kWidth / 2, bed, kWidth / 2, bed, kWidth / 2, bed + wall};
        SkRiver_AddTr(m.river, s, kRoughness, xz, 8, 0.01f);
    }
    SkRiver_AddLg(m.river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(m.river, n * dx, n * dx, 0.0);
    SkRiver_FinishLgTr(m.river);
}

// Constant series of value v.
inline int Inflow(RiverModel &m, int cell, float v)
{
    const float pairs[2] = {0.0f, v};
    return SkRiver_AddBCondInletQTs(m.river, cell, pairs, 1);
}

// Byte sink and source of an engine stream.
struct ByteStream
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> tags;
    std::size_t readPos = 0;

    static std::int64_t Write(void *user, void *buffer, std::int64_t count)
    {
        auto *self = static_cast<ByteStream *>(user);
        const auto *b = static_cast<const std::uint8_t *>(buffer);
        self->data.insert(self->data.end(), b, b + count);
        return count;
    }
    static std::int64_t WriteTag(void *user, void *buffer, std::int64_t count)
    {
        auto *self = static_cast<ByteStream *>(user);
        const auto *b = static_cast<const std::uint8_t *>(buffer);
        self->tags.insert(self->tags.end(), b, b + count);
        return count;
    }
    static std::int64_t Read(void *user, void *buffer, std::int64_t count)
    {
        auto *self = static_cast<ByteStream *>(user);
        std::int64_t k = 0;
        auto *b = static_cast<std::uint8_t *>(buffer);
        for (; k < count && self->readPos < self->data.size(); ++k)
            b[k] = self->data[self->readPos++];
        return k;
    }
};

inline std::vector<std::uint8_t> SaveRiver(SkRiverHandle river)
{
    ByteStream bytes;
    SkEngineStreamHandle s = SkEngineStream_Connect(&bytes, &ByteStream::Write, nullptr);
    SkRiver_SaveVar(river, s);
    SkEngineStream_Disconnect(s);
    return bytes.data;
}

inline void LoadRiver(SkRiverHandle river, const std::vector<std::uint8_t> &data)
{
    ByteStream bytes;
    bytes.data = data;
    SkEngineStreamHandle s = SkEngineStream_Connect(&bytes, &ByteStream::Read, nullptr);
    SkRiver_LoadVar(river, s);
    SkEngineStream_Disconnect(s);
}

} // namespace RiverOne::test
