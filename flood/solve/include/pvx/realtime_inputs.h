// The real-time inputs of a forecast run: the water-level observation files of the gauges'
// stations (one XML file per station and 10-minute step from the data feed), and the radar rain
// of the national 30 x 45 arc-second grid (8-bit palette PNG tiles, forecast tiles inside zip
// archives), turned into one rain grid file and exported as binary rain blocks.
//
// Everything here runs on the main thread during the project load; the objects live for one load.
#pragma once

#include <pvx/calc_settings.h>

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CPvxWaterGauge;

// The times of the real-time inputs: a forecast run starts nHours hours before the reference
// time, and its inputs come every 10 minutes from that start.
namespace pvx_realtime
{
inline constexpr int64_t kMillisecondsPerHour = 3600000;
inline constexpr int64_t kStepMilliseconds = 600000;
} // namespace pvx_realtime

// The file name of a real-time pattern for the calendar fields: "%C" the code, "%y" the year as
// four digits, "%m", "%d", "%H", "%M", "%S" two digits, "%b" and "%e" their texts; '%' and any
// other character gives that character.
ORVA::CStringW PvxExpandRealtimePattern(const wchar_t *pattern, const ORVA::dt &fields, const wchar_t *code,
                                        const wchar_t *b, const wchar_t *e);

class CPvxWaterLevelSource
{
public:
    using Key = std::pair<std::wstring, std::wstring>; // (station code, point code)
    using GaugeMap = std::map<Key, CPvxWaterGauge *>;

    // The pattern is the folder followed by the observation file name; the station codes are the
    // distinct first parts of the map's keys. The map is not owned and must outlive the source.
    CPvxWaterLevelSource(const ORVA::pathname &folder, const GaugeMap &gauges);

    // Reads the station's file for the time (ms, its UTC calendar fields name the file) and
    // appends (offset, level) to the observations of each mapped gauge it has a valid point of.
    // False, with the message logged, for a file that is missing, malformed, or has no product
    // or station code; a code that could step out of the folder names no file.
    bool Load(int64_t time, int32_t offset, const std::wstring &stationCode);

    const std::set<std::wstring> &StationCodes() const noexcept { return m_stationCodes; }
    const ORVA::CStringW &Pattern() const noexcept { return m_pattern; }

private:
    ORVA::CStringW m_pattern;
    const GaugeMap &m_gauges;
    std::set<std::wstring> m_stationCodes;
};

// --- Radar rain -----------------------------------------------------------------------------------

// The national grid of the radar rain, in arc seconds and cells.
namespace pvx_radar
{
inline constexpr int32_t kRows = 3360;
inline constexpr int32_t kColumns = 2400;
inline constexpr int32_t kSouth = 72000;  // 20 degrees north
inline constexpr int32_t kWest = 432000;  // 120 degrees east
inline constexpr int32_t kCellHeight = 30;
inline constexpr int32_t kCellWidth = 45;
inline constexpr int32_t kTileCells = 480;
inline constexpr int32_t kTileRows = 7;
// The largest tile entry taken from an archive: a tile as an 8-bit image is far below it.
inline constexpr uint64_t kMaxTileEntrySize = 4u << 20;

// The cell value (tenths of mm/h) of a tile's pixel code.
int32_t CellValue(uint8_t code);
// The code of a value (mm/h) in a binary block file.
uint8_t BlockCode(float value);
} // namespace pvx_radar

// One assembled frame: the area's values in mm/h, row 0 at the minimum latitude.
struct CPvxRadarFrame
{
    int64_t time = 0;    // base time, ms
    int32_t offset = 0;  // minutes after the base time; 0 for an observed frame
    std::vector<float> values;
};

class CPvxRadarRainReader
{
public:
    explicit CPvxRadarRainReader(const CPvxCalcSettings &settings);

    // Assembles one frame from the tiles covering the area; true when at least one tile was read.
    bool LoadFrame(int64_t time, int32_t offset);
    // Writes the binary block files of the frames whose base time is the reference time.
    void ExportReferenceFrames(const ORVA::pathname &radarFolder, int64_t referenceTime) const;
    // The rain grid file of every frame; false with message 77 logged.
    bool SaveGridFile(const ORVA::pathname &path) const;

    // The area in cells of the national grid: first and end column and row.
    int32_t firstColumn = 0, firstRow = 0, endColumn = 0, endRow = 0;
    // The area's rectangle in radians.
    double minLatitude = 0, minLongitude = 0, maxLatitude = 0, maxLongitude = 0;
    std::vector<CPvxRadarFrame> frames;
    // The files asked for, in order (observation paths, or "archive(entry)").
    std::vector<ORVA::CStringW> requested;

    int32_t Rows() const noexcept { return endRow - firstRow; }
    int32_t Columns() const noexcept { return endColumn - firstColumn; }

private:
    // Reads the 8-bit tile into the national grid; false when it is missing or not such a tile.
    bool ReadTile(int32_t i, int32_t j, const ORVA::dt &fields, int32_t offset, std::vector<int32_t> &grid);

    const CPvxCalcSettings &m_settings;
    ORVA::CStringW m_observationPattern;
    ORVA::CStringW m_forecastPattern;
};

// The binary rain block file of one frame.
class CPvxRainBlockWriter
{
public:
    // The frame's box in arc seconds: its south-west corner and its size in cells.
    CPvxRainBlockWriter(const CPvxRadarFrame &frame, int32_t south, int32_t west, int32_t rows, int32_t columns)
        : m_frame(frame), m_south(south), m_west(west), m_rows(rows), m_columns(columns)
    {
    }

    // Writes the file for the reference time (local time in the header) and the frame's offset;
    // no block with rain writes no file. False, logged, when the folder or file fails.
    bool Save(const ORVA::pathname &path, int64_t referenceTime, int32_t offset) const;

private:
    // The value at the grid point (arc seconds of the cell's south-west corner); -1 outside.
    float ValueAt(int32_t latitude, int32_t longitude) const;

    const CPvxRadarFrame &m_frame;
    int32_t m_south, m_west, m_rows, m_columns;
};
