// Fixtures of the calculation-run tests: a dataset folder of elevation tiles over a surface of the
// test's own around one point in UTM zone 54, a flood project with rain on it, and the water of a
// log set's records.
#pragma once

#include "dem_tile_writer.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"
#include "terrain_test_util.h"

#include <pvx/projection.h>
#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/qrvs_log.h>
#include <pvx/river_blocks.h>

#include <orva/systime.h>
#include <orva/xbuffer.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace run_test
{
constexpr double kDegree = std::numbers::pi / 180.0;
// Near 36° N 140° E, in UTM zone 54.
const ORVA::latlon kCentre(36.0 * kDegree, 140.0 * kDegree);
constexpr double kEarthRadius = 6378137.0;

// The local offset (m) of a position from the centre: east, north.
inline std::pair<double, double> offset_of(const ORVA::latlon &p)
{
    return {(p.longitude - kCentre.longitude) * kEarthRadius * std::cos(kCentre.latitude),
            (p.latitude - kCentre.latitude) * kEarthRadius};
}

inline ORVA::latlon position_at(double east, double north)
{
    return ORVA::latlon(kCentre.latitude + north / kEarthRadius,
                        kCentre.longitude + east / (kEarthRadius * std::cos(kCentre.latitude)));
}

// Writes "dataset.def" and the level-12 elevation tiles (about 20 m between samples) that cover
// the square of the half side (m) around the centre, each sample the surface's elevation (m) at
// its offset from the centre.
inline void write_dataset(const std::string &folder, double halfSide,
                          const std::function<double(double east, double north)> &elevation)
{
    constexpr int kSide = 41; // odd, as the tile format wants
    std::set<std::pair<uint32_t, uint32_t>> keys;
    for (double north = -halfSide; north <= halfSide; north += 100)
        for (double east = -halfSide; east <= halfSide; east += 100)
        {
            const ORVA::datum_id key = terrain_test::key_at(12, position_at(east, north));
            keys.insert({key.x(), key.y()});
        }
    ASSERT_EQ(std::system(("mkdir -p " + folder + "/dem12").c_str()), 0);
    for (const auto &[x, y] : keys)
    {
        const ORVA::datum_id key(12, x, y);
        dem_test::dem_layout tile;
        tile.width = tile.height = kSide;
        terrain_test::bounds_of(key, tile.south, tile.north, tile.west, tile.east);
        const double stepX = (tile.east - tile.west) / (kSide - 3);
        const double stepY = (tile.north - tile.south) / (kSide - 3);
        tile.raw = [&](int i, int j)
        {
            const auto [east, north] =
                offset_of(ORVA::latlon(tile.south + (j - 1) * stepY, tile.west + (i - 1) * stepX));
            return uint32_t(tile.base + std::llround(100 * elevation(east, north)));
        };
        ORVA::xbuffer packed;
        ASSERT_TRUE(dem_test::write_dem(tile).deflate(packed, 6));
        const std::string path = folder + "/dem12/" + std::to_string(x) + "_" + std::to_string(y) + ".dem.gz";
        ASSERT_TRUE(packed.save(ORVA::pathname(pvx_test::wide(path).c_str())));
    }
    pvx_test::write_file(folder + "/dataset.def", "[metadataList]\r\ndem12\r\n"
                                                  "[dem12]\r\nname = elevation\r\ndataType = DEM\r\n"
                                                  "location = dem12/\r\nlevel = 12\r\nbounds = whole\r\n"
                                                  "compress = gzip\r\nextension = dem.gz\r\n");
}

// A closed bowl: 5 m at the centre, rising with the square of the distance (55 m at 1 km), so
// every drop runs to the middle.
inline double bowl(double east, double north)
{
    return 5 + (east * east + north * north) / 20000.0;
}

// The program tests' shared part: the bowl's dataset over 1.5 km around the centre, written once
// per test program; its folder.
inline const std::string &bowl_dataset()
{
    static platform_test::scratch_folder folder;
    static const bool written = []
    {
        write_dataset(folder.path(), 1500, bowl);
        return true;
    }();
    static_cast<void>(written);
    return folder.path();
}

// The project's start time: 2024-07-01 00:00 UTC on the kernel's clock.
inline int64_t start_time()
{
    return ORVA::systime(2024, 7, 1).value();
}

// The ring of a square of the half side (m) around the centre, as the project's "pts".
inline std::vector<ORVA::latlon> square(double half)
{
    return {position_at(-half, -half), position_at(half, -half), position_at(half, half),
            position_at(-half, half)};
}

inline std::string coords(const std::vector<ORVA::latlon> &ring)
{
    std::string text;
    char line[96];
    for (const ORVA::latlon &p : ring)
    {
        std::snprintf(line, sizeof line, "<coord>%.15g %.15g</coord>", p.latitude, p.longitude);
        text += line;
    }
    return text;
}

// A project of one rain area over the ring with a constant intensity (mm/h); the depths of the
// log are not masked. Extra attributes go onto the root.
inline std::string rain_project(const std::vector<ORVA::latlon> &ring, double intensity,
                                const std::string &attributes = "")
{
    char rain[64];
    std::snprintf(rain, sizeof rain, "1 0 %.15g", intensity);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pluvix name=\"bowl\" simTime=\"" +
           std::to_string(start_time()) +
           "\" planeDepthValidMin=\"\" speedMax=\"\" coordMode=\"0\" utmZone=\"54\" " + attributes +
           ">\n<conditions>\n<precips>\n<precip name=\"Rain\" valid=\"True\" watershedDelineation=\"False\" "
           "precip=\"" +
           rain + "\"><pts>" + coords(ring) + "</pts></precip>\n</precips>\n</conditions>\n</pluvix>\n";
}

// Whether the output holds the message's text around its arguments, whatever they are.
inline bool shows_message(const std::string &out, uint32_t id)
{
    const std::string text = pvx_test::utf8(PvxFormatMessage(id, L"\x01", L"\x01"));
    if (text.empty() || text == "\x01")
        return false; // no table, or no text of its own
    size_t at = 0;
    for (size_t begin = 0; begin <= text.size();)
    {
        const size_t end = std::min(text.find('\x01', begin), text.size());
        const std::string part = text.substr(begin, end - begin);
        if (!part.empty() && (at = out.find(part, at)) == std::string::npos)
            return false;
        begin = end + 1;
    }
    return true;
}

inline bool present(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// The water of a record: depth times cell area over the record's block records.
inline double record_volume(CQrvsLogReader &reader, int64_t record, double cellArea,
                            QrvsRecordHeader *out = nullptr)
{
    QrvsRecordHeader header;
    if (!reader.SeekRecord(record) || !reader.ReadRecordHeader(header))
        return -1;
    if (out != nullptr)
        *out = header;
    double volume = 0;
    std::string block(kPvxBlockRecordSize, '\0');
    for (uint32_t b = 0; b < header.blocks; ++b)
    {
        if (!reader.ReadData(block.data(), block.size()))
            return -1;
        for (size_t t = 0; t < 900; ++t)
        {
            float depth;
            std::memcpy(&depth, block.data() + 916 + 4 * t, sizeof depth);
            if (depth > 0)
                volume += double(depth) * cellArea;
        }
    }
    return volume;
}
} // namespace run_test
