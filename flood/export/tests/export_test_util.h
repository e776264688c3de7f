// Helpers of the pvxexport tests: simulation log sets written byte by byte with fixed headers, so
// that the text export has known input, and the fixture tile whose values the golden file holds.
#pragma once

#include "pvx_test_util.h"

#include <pvx/pvx_bytes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace export_test
{
using Bytes = std::vector<uint8_t>;

// 2024-07-01 09:30:15 and 09:00:00 UTC on the kernel's clock.
constexpr int64_t kStartTime = 212586629415000;
constexpr int64_t kCreationTime = 212586627600000;
constexpr double kDegree = 1 / 57.29577951308232;
constexpr size_t kTileBytes = 15316;

struct LogRecord
{
    int64_t time = kStartTime;
    std::vector<Bytes> tiles;
};

struct LogSetContents
{
    double latitude = -0.5 * kDegree;
    double longitude = 139.75 * kDegree;
    float meshSize = 10;
    int32_t logInterval = 60;
    std::vector<LogRecord> records;
};

// A plane block record whose header holds (column, row) as the first own cell, stored as given
// (the calculation itself stores multiples of 30), with
// the values of the golden file: depth ((k % 9) - 2) * 0.05 + 0.0001, u (k % 13) * 0.01 - 0.05,
// v (k % 11) * -0.02 + 0.1 for cell k in tile order.
inline Bytes fixture_tile(int32_t column, int32_t row)
{
    Bytes tile(kTileBytes, 0);
    pvx_bytes::PutI32(tile.data(), column);
    pvx_bytes::PutI32(tile.data() + 4, row);
    pvx_bytes::PutI32(tile.data() + 8, column + 30);
    pvx_bytes::PutI32(tile.data() + 12, row + 30);
    for (int k = 0; k < 900; ++k)
    {
        tile[16 + k] = 0x10;
        pvx_bytes::PutF32(tile.data() + 916 + 4 * k, static_cast<float>(((k % 9) - 2) * 0.05 + 0.0001));
        pvx_bytes::PutF32(tile.data() + 4516 + 4 * k, 12.5f);
        pvx_bytes::PutF32(tile.data() + 8116 + 8 * k, static_cast<float>((k % 13) * 0.01 - 0.05));
        pvx_bytes::PutF32(tile.data() + 8116 + 8 * k + 4, static_cast<float>((k % 11) * -0.02 + 0.1));
    }
    return tile;
}

inline void put_header(Bytes &out, const char *magic)
{
    out.resize(16);
    std::copy(magic, magic + 4, out.begin());
    pvx_bytes::PutU32(out.data() + 4, 0x01000006);
    pvx_bytes::PutI64(out.data() + 8, kCreationTime);
}

// Writes base + ".zvqidx", ".zvqdat" and ".zvqext" (an extension without sections).
inline void write_log_set(const std::string &base, const LogSetContents &contents)
{
    Bytes index, data, extension;
    put_header(index, "QrvI");
    put_header(extension, "QrvE");
    put_header(data, "QrvD");
    data.resize(76, 0);
    pvx_bytes::PutU32(data.data() + 16, 30);
    pvx_bytes::PutU32(data.data() + 20, 30);
    pvx_bytes::PutU32(data.data() + 24, 88);
    pvx_bytes::PutF32(data.data() + 28, contents.meshSize);
    pvx_bytes::PutF32(data.data() + 32, contents.meshSize);
    pvx_bytes::PutF32(data.data() + 36, contents.meshSize);
    pvx_bytes::PutI32(data.data() + 40, contents.logInterval);
    pvx_bytes::PutU32(data.data() + 44, 3600);
    pvx_bytes::PutI64(data.data() + 48, kStartTime);
    pvx_bytes::PutF64(data.data() + 56, contents.latitude);
    pvx_bytes::PutF64(data.data() + 64, contents.longitude);
    for (const LogRecord &record : contents.records)
    {
        const size_t entry = index.size();
        index.resize(entry + 8);
        pvx_bytes::PutI64(index.data() + entry, static_cast<int64_t>(data.size()));
        const size_t at = data.size();
        data.resize(at + 88, 0);
        pvx_bytes::PutI64(data.data() + at, record.time);
        pvx_bytes::PutU32(data.data() + at + 20, static_cast<uint32_t>(record.tiles.size()));
        for (const Bytes &tile : record.tiles)
            data.insert(data.end(), tile.begin(), tile.end());
    }
    pvx_test::write_file(base + ".zvqidx", std::string(index.begin(), index.end()));
    pvx_test::write_file(base + ".zvqdat", std::string(data.begin(), data.end()));
    pvx_test::write_file(base + ".zvqext", std::string(extension.begin(), extension.end()));
}
} // namespace export_test
