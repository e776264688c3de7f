// Simulation log sets for the tests of the log input and the CSV writer, written through
// CQrvsLogWriter with hand-made record bodies: plane tiles, river blocks, channel lists, connector
// values and breach status tables, and extension files with breach sections.
#pragma once

#include "terrain_test_util.h"

#include <pvx/pvx_bytes.h>
#include <pvx/qrvs_log.h>

#include <orva/xbuffer.h>

#include <sys/stat.h>

#include <platform/utf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace log_input_test
{
using Bytes = std::vector<uint8_t>;

constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr double kArcSecond = kDegree / 3600;
// 2024-07-01 00:00:00 UTC on the kernel's clock.
constexpr int64_t kStart = 212586595200000;
constexpr size_t kTileBytes = 15316;

// One cell of a tile in tile order (k = row * 30 + column).
struct TileCell
{
    float depth = 0;
    float level = 0;
    float u = 0;
    float v = 0;
    uint8_t flags = 0;
};

// The argument vector of "pvxexport csv" followed by the arguments, as the frame hands it on.
struct CsvArguments
{
    explicit CsvArguments(const std::vector<std::string> &arguments)
    {
        texts = {L"pvxexport", L"csv"};
        for (const std::string &a : arguments)
            texts.push_back(platform::from_utf8(a));
        for (const std::wstring &t : texts)
            pointers.push_back(t.c_str());
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(texts.size()); }
    const wchar_t *const *argv() const { return pointers.data(); }

    std::vector<std::wstring> texts;
    std::vector<const wchar_t *> pointers;
};

// A plane tile whose first own cell is (column, row), counted from 0; the header stores them as
// written, the end 30 beyond. cell(k) gives each cell's values.
inline Bytes make_tile(int32_t column, int32_t row, const std::function<TileCell(int k)> &cell)
{
    Bytes tile(kTileBytes, 0);
    pvx_bytes::PutI32(tile.data(), column);
    pvx_bytes::PutI32(tile.data() + 4, row);
    pvx_bytes::PutI32(tile.data() + 8, column + 30);
    pvx_bytes::PutI32(tile.data() + 12, row + 30);
    for (int k = 0; k < 900; ++k)
    {
        const TileCell c = cell ? cell(k) : TileCell{};
        tile[16 + k] = c.flags;
        pvx_bytes::PutF32(tile.data() + 916 + 4 * k, c.depth);
        pvx_bytes::PutF32(tile.data() + 4516 + 4 * k, c.level);
        pvx_bytes::PutF32(tile.data() + 8116 + 8 * k, c.u);
        pvx_bytes::PutF32(tile.data() + 8116 + 8 * k + 4, c.v);
    }
    return tile;
}

// The river parts between the tiles and the breach table: river blocks of given cell counts,
// channels of given value counts, and the connector values.
struct RiverParts
{
    std::vector<uint32_t> blockCells;
    std::vector<uint32_t> channelValues;
    uint32_t planeRiverUnits = 0;
    uint32_t drainRiverUnits = 0;
    uint32_t extraValues = 0;
};

struct Record
{
    int64_t minutes = 0; // after kStart
    std::vector<Bytes> tiles;
    RiverParts river;
    std::vector<double> breachLengths; // one status entry each; >= 0 active
};

struct BreachDef
{
    double latitude = 0; // degrees
    double longitude = 0;
    double distance = 0; // metres
    uint8_t bank = 0;
};

struct ExtensionSection
{
    int32_t type = 0;
    Bytes body;
};

// A breach section (11 or 15) of the given definitions, after a river id.
inline ExtensionSection breach_section(int32_t type, const std::vector<BreachDef> &defs)
{
    ExtensionSection s{type, Bytes(4, 0)};
    for (const BreachDef &d : defs)
    {
        Bytes b(type == 15 ? 33 : 25, 0);
        pvx_bytes::PutF64(b.data(), d.latitude * kDegree);
        pvx_bytes::PutF64(b.data() + 8, d.longitude * kDegree);
        pvx_bytes::PutF64(b.data() + 16, d.distance);
        b.back() = d.bank;
        s.body.insert(s.body.end(), b.begin(), b.end());
    }
    return s;
}

struct LogSet
{
    float meshSize = 10;
    double latitude = 35.68 * kDegree; // origin
    double longitude = 139.76 * kDegree;
    uint16_t flags = 0;
    uint32_t version = kQrvsLogVersion; // patched into the data header when older
    std::vector<Record> records;
    std::vector<ExtensionSection> sections;
};

inline void put_record(CQrvsLogWriter &w, const Record &r, uint32_t entry_size)
{
    QrvsRecordHeader h;
    h.time = kStart + r.minutes * 60000;
    h.blocks = static_cast<uint32_t>(r.tiles.size());
    h.riverBlocks = static_cast<uint32_t>(r.river.blockCells.size());
    h.channels = static_cast<uint32_t>(r.river.channelValues.size());
    h.planeRiverUnits = r.river.planeRiverUnits;
    h.drainRiverUnits = r.river.drainRiverUnits;
    h.extraValues = r.river.extraValues;
    h.breaches = static_cast<uint32_t>(r.breachLengths.size());
    ASSERT_TRUE(w.BeginRecord() && w.WriteRecordHeader(h));
    Bytes body;
    for (const Bytes &t : r.tiles)
        body.insert(body.end(), t.begin(), t.end());
    for (uint32_t cells : r.river.blockCells)
    {
        Bytes head(12 + size_t{cells} * 17, 0x5A);
        pvx_bytes::PutU32(head.data() + 4, cells);
        body.insert(body.end(), head.begin(), head.end());
    }
    for (uint32_t n : r.river.channelValues)
    {
        Bytes c(4 + size_t{n} * 4, 0x33);
        pvx_bytes::PutU32(c.data(), n);
        body.insert(body.end(), c.begin(), c.end());
    }
    body.resize(body.size() + 4 * size_t{r.river.planeRiverUnits + r.river.drainRiverUnits + r.river.extraValues}, 0x77);
    for (double length : r.breachLengths)
    {
        Bytes e(entry_size, 0x11);
        pvx_bytes::PutF64(e.data(), length);
        body.insert(body.end(), e.begin(), e.end());
    }
    ASSERT_TRUE(body.empty() || w.WriteData(body.data(), body.size()));
    ASSERT_TRUE(w.EndRecord());
}

// Writes the set at base (".zvqidx", ".zvqdat", ".zvqext"); the extension ends with a section of
// type 0.
inline void write_log(const std::string &base, const LogSet &s)
{
    QrvsRunDescription run;
    run.meshSize = s.meshSize;
    run.terrainResolX = s.meshSize;
    run.terrainResolY = s.meshSize;
    run.logInterval = 60;
    run.calcTime = 36000;
    run.startTime = kStart;
    run.originLatitude = s.latitude;
    run.originLongitude = s.longitude;
    run.flags = s.flags;
    uint8_t description[kQrvsRunDescriptionSize];
    run.Encode(description);
    {
        CQrvsLogWriter w;
        int error = 0;
        ASSERT_TRUE(w.Create(ORVA::pathname(base.c_str()), description, false, error)) << error;
        const uint32_t entry = s.version >= 0x01000002 ? 28 : 16;
        for (const Record &r : s.records)
            put_record(w, r, entry);
        for (const ExtensionSection &sec : s.sections)
        {
            uint8_t head[8];
            pvx_bytes::PutI32(head, sec.type);
            pvx_bytes::PutU32(head + 4, static_cast<uint32_t>(sec.body.size()));
            ASSERT_TRUE(w.WriteExtension(head, 8));
            ASSERT_TRUE(sec.body.empty() || w.WriteExtension(sec.body.data(), sec.body.size()));
        }
        uint8_t end[8] = {};
        ASSERT_TRUE(w.WriteExtension(end, 8));
        ASSERT_TRUE(w.Close());
    }
    if (s.version != kQrvsLogVersion)
    {
        std::FILE *f = std::fopen((base + ".zvqdat").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        uint8_t v[4];
        pvx_bytes::PutU32(v, s.version);
        std::fseek(f, 4, SEEK_SET);
        std::fwrite(v, 1, 4, f);
        std::fclose(f);
    }
}
// A data set definition "<folder>/dataset.def" with one elevation set of level 12 (the level the
// ground sampling reads for cells of 50 m), flat at the elevation (metres, whole centimetres),
// over the level-12 tiles from south-west to north-east (degrees).
inline void write_flat_dataset(const std::string &folder, double south, double west, double north, double east,
                               double elevation)
{
    ASSERT_EQ(::mkdir((folder + "/dem12").c_str(), 0777), 0);
    const ORVA::datum_id sw = terrain_test::key_at(12, ORVA::latlon(south * kDegree, west * kDegree));
    const ORVA::datum_id ne = terrain_test::key_at(12, ORVA::latlon(north * kDegree, east * kDegree));
    for (uint32_t x = sw.x(); x <= ne.x(); ++x)
        for (uint32_t y = ne.y(); y <= sw.y(); ++y)
        {
            const ORVA::datum_id k(12, x, y);
            dem_test::dem_layout d;
            d.width = d.height = 9;
            terrain_test::bounds_of(k, d.south, d.north, d.west, d.east);
            const int32_t cm = static_cast<int32_t>(elevation * 100);
            d.raw = [&](int, int) { return static_cast<uint32_t>(d.base + cm); };
            ORVA::xbuffer packed;
            ASSERT_TRUE(dem_test::write_dem(d).deflate(packed, 6));
            const std::string path = folder + "/dem12/" + std::to_string(x) + "_" + std::to_string(y) + ".dem.gz";
            ASSERT_TRUE(packed.save(ORVA::pathname(platform::from_utf8(path).c_str())));
        }
    const std::string definition = "[metadataList]\r\ndem12\r\n[dem12]\r\nname = dem\r\ndataType = DEM\r\n"
                                   "location = dem12/\r\nlevel = 12\r\nbounds = whole\r\ncompress = gzip\r\n"
                                   "extension = dem.gz\r\n";
    std::FILE *f = std::fopen((folder + "/dataset.def").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(definition.data(), 1, definition.size(), f);
    std::fclose(f);
}
} // namespace log_input_test
