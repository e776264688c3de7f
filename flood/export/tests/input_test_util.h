// Helpers of the input framework's tests: log sets written through the log writer with hand-made
// record bodies and extension records, a reader's log binding, and a dataset manager that holds
// only an elevation dataset and counts its purges.
#pragma once

#include "input_fixtures.h"
#include "pvx_test_util.h"

#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>
#include <pvx/qrvs_log.h>


#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace input_test
{
using Bytes = std::vector<uint8_t>;

inline constexpr double kDegree = std::numbers::pi / 180;

struct TileCell
{
    uint8_t flags = 0x10;
    float depth = 0;
    float level = 0;
    float u = 0;
    float v = 0;
};

// A cell without water or flags, for MakeTile.
inline TileCell DryCell(int)
{
    return {0, 0, 0, 0, 0};
}

// A plane block record with its first own cell at (column, row); cell(k) gives cell k's values.
inline Bytes MakeTile(int32_t column, int32_t row, const std::function<TileCell(int k)> &cell)
{
    Bytes tile(kTileRecordBytes, 0);
    pvx_bytes::PutI32(tile.data(), column);
    pvx_bytes::PutI32(tile.data() + 4, row);
    pvx_bytes::PutI32(tile.data() + 8, column + 30);
    pvx_bytes::PutI32(tile.data() + 12, row + 30);
    for (int k = 0; k < 900; ++k)
    {
        const TileCell c = cell(k);
        tile[kTileFlagsOffset + k] = c.flags;
        pvx_bytes::PutF32(tile.data() + kTileDepthOffset + 4 * k, c.depth);
        pvx_bytes::PutF32(tile.data() + kTileLevelOffset + 4 * k, c.level);
        pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k, c.u);
        pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k + 4, c.v);
    }
    return tile;
}

// An extension record: kind, length, then the key and the body.
inline Bytes Section(int32_t kind, const Bytes &body)
{
    Bytes out(8);
    pvx_bytes::PutI32(out.data(), kind);
    pvx_bytes::PutU32(out.data() + 4, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A ground-level (kind 10) record of the tile at (column, row): value(k) metres per cell.
inline Bytes GroundSection(int32_t column, int32_t row, const std::function<float(int k)> &value)
{
    Bytes body(8 + 3600);
    pvx_bytes::PutI32(body.data(), column);
    pvx_bytes::PutI32(body.data() + 4, row);
    for (int k = 0; k < 900; ++k)
        pvx_bytes::PutF32(body.data() + 8 + 4 * k, value(k));
    return Section(10, body);
}

// A validity (kind 14) record: flag(k) per cell.
inline Bytes ValiditySection(int32_t column, int32_t row, const std::function<uint8_t(int k)> &flag)
{
    Bytes body(8 + 900);
    pvx_bytes::PutI32(body.data(), column);
    pvx_bytes::PutI32(body.data() + 4, row);
    for (int k = 0; k < 900; ++k)
        body[8 + k] = flag(k);
    return Section(14, body);
}

struct LogRecord
{
    LogRecord(int64_t t, std::vector<Bytes> tileList, uint32_t declared = UINT32_MAX)
        : time(t), tiles(std::move(tileList)), declaredTiles(declared)
    {
    }

    int64_t time = 0; // ms after the start time
    std::vector<Bytes> tiles;
    uint32_t declaredTiles = UINT32_MAX; // the header's count; the number of tiles when left
    Bytes tail;                          // bytes after the tiles
};

struct LogContents
{
    float meshSize = 10;
    double latitude = 0.6;
    double longitude = 2.4;
    uint16_t flags = 0;
    int64_t startTime = 212586629415000;
    std::vector<LogRecord> records;
    Bytes extension; // records after the header
};

// Writes the set through the log writer.
inline void WriteLog(const std::string &base, const LogContents &contents)
{
    QrvsRunDescription run;
    run.meshSize = run.terrainResolX = run.terrainResolY = contents.meshSize;
    run.logInterval = 60;
    run.calcTime = 3600;
    run.startTime = contents.startTime;
    run.originLatitude = contents.latitude;
    run.originLongitude = contents.longitude;
    run.flags = contents.flags;
    uint8_t description[kQrvsRunDescriptionSize];
    run.Encode(description);
    CQrvsLogWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.Create(ORVA::pathname(pvx_test::wide(base).c_str()), description, false, error)) << error;
    if (!contents.extension.empty())
    {
        ASSERT_TRUE(writer.WriteExtension(contents.extension.data(), contents.extension.size()));
    }
    for (const LogRecord &record : contents.records)
    {
        QrvsRecordHeader header;
        header.time = contents.startTime + record.time;
        header.blocks = record.declaredTiles != UINT32_MAX ? record.declaredTiles : uint32_t(record.tiles.size());
        ASSERT_TRUE(writer.BeginRecord());
        ASSERT_TRUE(writer.WriteRecordHeader(header));
        for (const Bytes &tile : record.tiles)
            ASSERT_TRUE(writer.WriteData(tile.data(), tile.size()));
        if (!record.tail.empty())
        {
            ASSERT_TRUE(writer.WriteData(record.tail.data(), record.tail.size()));
        }
        ASSERT_TRUE(writer.EndRecord());
    }
    ASSERT_TRUE(writer.Close());
}

// Points the program's log at "<root><name>.log" (root ends with '/'), everything written, the
// English texts loaded.
inline void OpenTestLog(const std::string &root, const wchar_t *name)
{
    static_cast<void>(PvxexportMessages());
    pvx_test::load_language("ENG");
    ORVA::syslog &log = PvxOwnSysLog();
    log.set_quiet_mode(true);
    log.set_priority(ORVA::syslog_debug);
    ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, name, L".log"));
}

// The messages of the program's table as the log shows them.
inline std::string Logged(const char *priority, uint32_t id, const std::wstring &a = L"", const std::wstring &b = L"")
{
    // Lines show their paths as the system writes them.
    return pvx_test::shown(std::string(priority) + ": " +
                           pvx_test::utf8(PvxFormatMessage(id, a.c_str(), b.c_str()).GetString()));
}
} // namespace input_test
