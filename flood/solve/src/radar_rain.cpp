// The radar rain of a real-time run: the national grid's 8-bit tiles (observed ones as PNG files,
// forecast ones inside zip archives), cut to the observation area into one rain grid file that a
// rainfall of the project then reads, and the frames at the reference time exported as binary
// rain block files.
#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/rain_conditions.h>
#include <pvx/realtime_inputs.h>

#include <orva/image_buffer.h>
#include <orva/stdio_file_ex.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include <uuid/uuid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace msg = pvxsolve_msg;
using namespace pvx_radar;

namespace
{
using pvx_realtime::kMillisecondsPerHour;
using pvx_realtime::kStepMilliseconds;
// Turns radar tiles into rain frames and hands them on in three ways: as one grid file, as
// optional block files, and as the rainfall of the project. PrepareRadarPrecip drives it by
// calling LoadFrame once per time step. LoadFrame gathers tiles through ReadTile into a whole-grid
// buffer, cuts out the area and appends to the shared frames list. SaveGridFile and
// ExportReferenceFrames read that list, so they must come after loading. Grid rows count from the
// south, while tile numbers count from the north. Positions are whole arc seconds until this
// factor turns the bounds into radians.
constexpr double kRadiansPerArcSecond = std::numbers::pi / (180.0 * 3600.0);
// A block of the binary export: 300 x 450 arc seconds, 10 x 10 cells.
constexpr int32_t kBlockHeight = 300;
constexpr int32_t kBlockWidth = 450;
constexpr int32_t kBlockCells = 10;
// Longest run that Save puts under one run head. The count is stored in a single byte, so the
// limit must not go above 255.
constexpr size_t kMaxRunBlocks = 160;
// BlockCode uses 0 to 250 for real values, so 251 cannot be mistaken for rain.
constexpr uint8_t kOutside = 251;

// Limits a cell index to 0..high. The upper limit itself is allowed because the results also serve
// as exclusive end indexes. An area wholly off the grid therefore yields an empty range, which
// LoadFrame refuses.
int32_t Clamp(int32_t value, int32_t high)
{
    return value < 1 ? 0 : std::min(value, high);
}

// Builds the tile part of a file name from zero-based indexes, column first: i = 0 and j = 3 give
// "0104". A negative index gives an empty text.
ORVA::CStringW TileCode(int32_t i, int32_t j)
{
    ORVA::CStringW code;
    if (i >= 0 && j >= 0)
        code.Format(L"%02d%02d", i + 1, j + 1);
    return code;
}

// The GUID text of a new libuuid identifier, its fields read big-endian.
ORVA::CStringW NewGuidText()
{
    uuid_t u;
    uuid_generate(u);
    // The casts to unsigned come before the shifts because a byte is promoted to int, and shifting
    // 0x80 or more left by 24 would run into the sign bit.
    const unsigned data1 = unsigned(u[0]) << 24 | unsigned(u[1]) << 16 | unsigned(u[2]) << 8 | u[3];
    ORVA::CStringW text;
    text.Format(L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", data1, unsigned(u[4]) << 8 | u[5],
                unsigned(u[6]) << 8 | u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    return text;
}

// Checks the decoded picture against what the copy loop in ReadTile relies on: one byte per pixel,
// full tile size, and a positive height, which in a bitmap header means bottom-up rows.
bool IsTile(const ORVA::image_buffer &image)
{
    return !image.empty() && image.bi()->biWidth == kTileCells && image.bi()->biHeight == kTileCells &&
           image.bi()->biBitCount == 8;
}

// Whether a PNG's leading bytes declare a tile: the signature, then an IHDR chunk of 480 x 480
// palette pixels of at most 8 bits, not interlaced - what IsTile accepts once decoded. Read before
// decoding, so that a picture that only claims to be huge is refused before its pixels are.
bool PngHeaderIsTile(const uint8_t *bytes, size_t size)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t kChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The 29 bytes are the 8 of the signature, the 8 of chunk length and type, and the 13 of the
    // IHDR data. The size test stands first so that neither comparison reads past a short buffer.
    if (size < 29 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 8, kChunk, 8) != 0)
        return false;
    const auto bigEndian = [](const uint8_t *p)
    { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
    // PNG stores its numbers big-endian, so the bytes 00 00 01 E0 give 480. The comparison below
    // is unsigned, so a huge width cannot pass as a negative one.
    const uint32_t width = bigEndian(bytes + 16);
    const uint32_t height = bigEndian(bytes + 20);
    const uint8_t depth = bytes[24], colourType = bytes[25], interlace = bytes[28];
    return width == uint32_t(kTileCells) && height == uint32_t(kTileCells) && colourType == 3 &&
           (depth == 1 || depth == 2 || depth == 4 || depth == 8) && interlace == 0;
}

// Runs the header test on a file without decoding it. The order of the conditions matters: the
// array has no content until the read succeeds.
bool PngFileHeaderIsTile(const ORVA::CStringW &path)
{
    ORVA::stdio_file_ex file;
    uint8_t header[29];
    return file.open(ORVA::pathname(path), L"rb", false) && file.read(header, sizeof header, 1) &&
           PngHeaderIsTile(header, sizeof header);
}

// Writes the low bytes of a value, most significant first, by filling from the end: 0x0123 in 2
// bytes becomes 01 23. Higher bytes that do not fit are dropped.
void PutBigEndian(uint8_t *p, uint32_t value, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k, value >>= 8)
        p[k] = uint8_t(value);
}
} // namespace

// Maps a palette index to rain in tenths; LoadFrame multiplies by 0.1. The steps widen as the
// index rises: 2 gives 2, 5 gives 8, 6 gives 10, 23 gives 95, 24 gives 100 and 254 gives 2400.
// Both 0 and 255 count as no rain.
int32_t pvx_radar::CellValue(uint8_t p)
{
    if (p == 0 || p == 255)
        return 0;
    if (p == 1)
        return 1;
    if (p <= 5)
        return 2 * p - 2;
    if (p <= 23)
        return 5 * p - 20;
    return 10 * p - 140;
}

// Packs a rain value into one byte with steps that widen from 0.1 to 2. The ranges join without a
// gap: codes 0-19 below 2, 20-31 below 5, 32-41 below 10, 42-211 below 180, 212-249 below 256,
// then 250. For example 2.5 gives 22 and 240 gives 242. The negated test also sends NaN to
// kOutside.
uint8_t pvx_radar::BlockCode(float x)
{
    // In float arithmetic, so that a value such as 0.7 (just below it as a float) codes as 7.
    if (!(x >= 0))
        return kOutside;
    if (x < 2)
        return uint8_t(std::trunc(10 * x));
    if (x < 5)
        return uint8_t(std::trunc(4 * (x - 2)) + 20);
    if (x < 10)
        return uint8_t(std::trunc(2 * (x - 5)) + 32);
    if (x < 180)
        return uint8_t(std::trunc(x - 10) + 42);
    if (x < 256)
        return uint8_t(std::trunc((x - 180) / 2) + 212);
    return 250;
}

// --- CPvxRadarRainReader ---------------------------------------------------------------------------

CPvxRadarRainReader::CPvxRadarRainReader(const CPvxCalcSettings &settings)
    : m_settings(settings),
      m_observationPattern(settings.nerimFolder.string() + L"121192-00%b-0000-%y%m%d%H%M00.png"),
      m_forecastPattern(settings.nerimFolder.string() + L"521192-00%b-0000-%y%m%d%H%M00.zip")
{
    const CPvxNerimArea &a = settings.area;
    // Integer division drops the remainder, so the south-west corner moves outward to a cell edge:
    // 100 seconds east of kWest is column 2 with cells 45 seconds wide.
    firstColumn = Clamp((int32_t(a.swLongitude) - kWest) / kCellWidth, kColumns);
    firstRow = Clamp((int32_t(a.swLatitude) - kSouth) / kCellHeight, kRows);
    // The end indexes are exclusive and are measured from literal offsets rather than from kWest
    // and kSouth, so a change of the grid origin has to be carried over here by hand.
    endColumn = Clamp((int32_t(a.neLongitude) - 431956) / kCellWidth, kColumns);
    endRow = Clamp((int32_t(a.neLatitude) - 71971) / kCellHeight, kRows);
    // The bounds come from the cell indexes, not from the requested area, so that they match the
    // edges of the stored values exactly.
    minLatitude = (firstRow * kCellHeight + kSouth) * kRadiansPerArcSecond;
    maxLatitude = (endRow * kCellHeight + kSouth) * kRadiansPerArcSecond;
    minLongitude = (double(firstColumn) * kCellWidth + kWest) * kRadiansPerArcSecond;
    maxLongitude = (double(endColumn) * kCellWidth + kWest) * kRadiansPerArcSecond;
}

// Loads one tile and copies it to its place in the whole grid. An offset of 0 reads an observed
// PNG, anything else a forecast entry in a zip archive. The grid is written only after every check
// has passed, so a failed tile leaves its cells at 0 and returns false after logging.
bool CPvxRadarRainReader::ReadTile(int32_t i, int32_t j, const ORVA::dt &fields, int32_t offset,
                                   std::vector<int32_t> &grid)
{
    const ORVA::CStringW code = TileCode(i, j);
    ORVA::image_buffer image;
    if (offset == 0)
    {
        const ORVA::CStringW path = PvxExpandRealtimePattern(m_observationPattern, fields, L"", code, L"");
        // Recorded before the attempt, so the list also holds names that could not be read.
        requested.push_back(path);
        if (!PngFileHeaderIsTile(path) || !image.load(ORVA::pathname(path), ORVA::load_palette_indices) ||
            !IsTile(image))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readFileFailed, path.GetString());
            return false;
        }
        PvxSysLog(ORVA::syslog_info, L"load %s.\n", path.GetString());
    }
    else
    {
        const ORVA::CStringW archive = PvxExpandRealtimePattern(m_forecastPattern, fields, L"", code, L"");
        ORVA::CStringW digits;
        // The forecast offset in minutes, padded to four digits for the entry name: 90 gives
        // "0090".
        digits.Format(L"%04d", offset);
        const ORVA::CStringW entryName =
            PvxExpandRealtimePattern(L"121192-00%b-%e-%y%m%d%H%M00.png", fields, L"", code, digits);
        requested.push_back(archive + L"(" + entryName + L")");
        // The entry's size is checked against a tile's before anything is extracted.
        ORVA::CUnzip zip;
        ORVA::UnzipEntry entry{};
        ORVA::xbuffer bytes;
        // Each step needs the one before it: the entry must be found before its size is known, and
        // extracted before its header can be tested. IsTile still checks the decoded result.
        if (!zip.open(ORVA::pathname(archive)) ||
            !zip.find_item(ORVA::CStringA(entryName).GetString(), entry, false) ||
            entry.uncompressed_size > kMaxTileEntrySize || !zip.extract(entry, bytes) ||
            !PngHeaderIsTile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()) ||
            !image.load(bytes, ORVA::load_palette_indices) || !IsTile(image))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readZipFileFailed, archive.GetString(), entryName.GetString());
            return false;
        }
        PvxSysLog(ORVA::syslog_info, L"load %s(%s).\n", archive.GetString(), entryName.GetString());
    }
    // Stored rows are bottom-up: stored row r is the r-th row from the tile's south edge.
    const uint32_t stride = image.scanline_bytes();
    // The pixels are palette indexes rather than colours, because the image was loaded with
    // load_palette_indices; CellValue depends on that.
    const unsigned char *pixels = image.pixels();
    for (int32_t r = 0; r < kTileCells; ++r)
    {
        // Flips the tile number, which counts from the north, into grid rows counted from the
        // south. The southernmost tile, j = kTileRows - 1, fills rows 0 to 479 and the next one
        // north starts at row 480. Column tile i = 2 starts at column 960.
        int32_t *row = grid.data() + size_t((kTileRows - 1 - j) * kTileCells + r) * kColumns + size_t(i) * kTileCells;
        const unsigned char *source = pixels + size_t(r) * stride;
        for (int32_t c = 0; c < kTileCells; ++c)
            row[c] = CellValue(source[c]);
    }
    return true;
}

// Adds one frame for the given time in milliseconds and forecast offset in minutes. It returns
// false and adds nothing when the area is empty or no tile could be read. If only some tiles fail,
// the frame is kept and their cells stay 0.
bool CPvxRadarRainReader::LoadFrame(int64_t time, int32_t offset)
{
    if (Rows() <= 0 || Columns() <= 0)
        return false;
    std::vector<int32_t> grid(size_t(kRows) * kColumns, 0);
    const ORVA::dt fields = ORVA::systime(time).universal_time();
    // The tiles of the cells the area covers, from the north.
    const int32_t northTile = kTileRows - 1 - (endRow - 1) / kTileCells;
    // Row 500 lies in the second tile from the south, as 500 / 480 is 1. The end indexes are
    // exclusive, hence the - 1 on them: an end of 960 must give tile 1, not tile 2.
    const int32_t southTile = kTileRows - 1 - firstRow / kTileCells;
    const int32_t westTile = firstColumn / kTileCells;
    const int32_t eastTile = (endColumn - 1) / kTileCells;
    bool any = false;
    // ReadTile stands to the left of || on purpose. The other way round, the first success would
    // stop all later tiles from being read.
    for (int32_t j = northTile; j <= southTile; ++j)
        for (int32_t i = westTile; i <= eastTile; ++i)
            any = ReadTile(i, j, fields, offset, grid) || any;
    if (!any)
        return false;
    CPvxRadarFrame frame;
    frame.time = time;
    frame.offset = offset;
    frame.values.reserve(size_t(Rows()) * size_t(Columns()));
    // Values are stored row by row from the south, west to east, the order that ValueAt and the
    // grid file rely on.
    for (int32_t r = firstRow; r < endRow; ++r)
        for (int32_t c = firstColumn; c < endColumn; ++c)
            frame.values.push_back(float(grid[size_t(r) * kColumns + size_t(c)] * 0.1));
    frames.push_back(std::move(frame));
    return true;
}

// Writes a header, one 8-byte time per frame, then the values of each frame as 4-byte floats in
// the same order. The header vector starts zeroed, so the bytes that get no field are 0.
bool CPvxRadarRainReader::SaveGridFile(const ORVA::pathname &path) const
{
    using namespace pvx_bytes;
    std::vector<uint8_t> header(size_t(CPvxRainGridHeader::kHeaderSize) + frames.size() * 8, 0);
    PutU32(header.data(), CPvxRainGridHeader::kMagic);
    PutF64(header.data() + 8, minLatitude);
    PutF64(header.data() + 16, minLongitude);
    PutF64(header.data() + 24, maxLatitude);
    PutF64(header.data() + 32, maxLongitude);
    PutI32(header.data() + 40, Rows());
    PutI32(header.data() + 44, Columns());
    PutI32(header.data() + 48, int32_t(frames.size()));
    // Stores the time a frame is valid for, not the time it was issued: an offset of 90 minutes
    // adds 5,400,000 milliseconds.
    for (size_t k = 0; k < frames.size(); ++k)
        PutU64(header.data() + CPvxRainGridHeader::kHeaderSize + 8 * k,
               uint64_t(frames[k].time + int64_t(frames[k].offset) * 60000));
    ORVA::stdio_file_ex file;
    bool ok = file.open(path, L"wb") && file.write(header.data(), 1, header.size());
    std::vector<uint8_t> values;
    for (size_t k = 0; ok && k < frames.size(); ++k)
    {
        values.resize(frames[k].values.size() * 4);
        for (size_t v = 0; v < frames[k].values.size(); ++v)
            PutF32(values.data() + 4 * v, frames[k].values[v]);
        ok = file.write(values.data(), 1, values.size());
    }
    // close() is called first so that it runs even after a failed write, and its own failure also
    // counts, since buffered data may reach the disk only then.
    ok = file.close() && ok;
    if (!ok)
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveFileFailed, path.c_str());
        return false;
    }
    PvxSysLog(ORVA::syslog_info, L"Save %s.\n", path.c_str());
    return true;
}

void CPvxRadarRainReader::ExportReferenceFrames(const ORVA::pathname &radarFolder, int64_t referenceTime) const
{
    // Output folders are named in local time, whereas LoadFrame expands the input names in
    // universal time.
    const ORVA::dt local = ORVA::systime(referenceTime).localtime();
    const int32_t south = firstRow * kCellHeight + kSouth;
    const int32_t west = firstColumn * kCellWidth + kWest;
    for (const CPvxRadarFrame &frame : frames)
    {
        // Forecast frames carry the reference time itself, so this keeps all of them plus the one
        // observation made at that moment. Earlier observations are passed over.
        if (frame.time != referenceTime)
            continue;
        ORVA::pathname path = radarFolder;
        if (frame.offset == 0)
        {
            PvxLogMessage(ORVA::syslog_info, msg::savingRadarPrecipData, radarFolder.c_str());
            path.append_format(L"jma\\ObsrvtnTime\\%04d%02d%02d\\%02d%02d.bin", local.year, local.month, local.day,
                               local.hour, local.minute);
        }
        else
            path.append_format(L"kasen\\Analysis\\%04d%02d%02d\\%02d%02d\\ma%03d.bin", local.year, local.month,
                               local.day, local.hour, local.minute, frame.offset);
        // Save logs its own failures, and the loop goes on with the next frame.
        CPvxRainBlockWriter(frame, south, west, Rows(), Columns()).Save(path, referenceTime, frame.offset);
    }
}

// --- CPvxRainBlockWriter ---------------------------------------------------------------------------

float CPvxRainBlockWriter::ValueAt(int32_t latitude, int32_t longitude) const
{
    // This test has to precede the division, which truncates towards zero: 10 seconds south of the
    // edge would otherwise give row 0. The result -1 means outside, as distinct from 0 for no
    // rain.
    if (latitude < m_south || longitude < m_west)
        return -1;
    const int32_t row = (latitude - m_south) / kCellHeight;
    const int32_t column = (longitude - m_west) / kCellWidth;
    if (row >= m_rows || column >= m_columns)
        return -1;
    return m_frame.values[size_t(row) * size_t(m_columns) + size_t(column)];
}

// Encodes the frame as runs of neighbouring rainy blocks and writes them between a 64-byte header
// and an end byte. The body is built first because the header holds the run count and total size.
// A frame without rain writes no file and still returns true.
bool CPvxRainBlockWriter::Save(const ORVA::pathname &path, int64_t referenceTime, int32_t offset) const
{
    // The box of whole blocks around the frame.
    const int32_t south = m_south / kBlockHeight * kBlockHeight;
    const int32_t west = m_west / kBlockWidth * kBlockWidth;
    // Rounds up to a whole block: a top edge of 72030 becomes 72300, while 72000 stays as it is.
    const int32_t north = (m_south + m_rows * kCellHeight + kBlockHeight - 1) / kBlockHeight * kBlockHeight;
    const int32_t east = (m_west + m_columns * kCellWidth + kBlockWidth - 1) / kBlockWidth * kBlockWidth;

    // A block's 100 codes, rows from the north, and whether any of its cells has rain.
    const auto block = [&](int32_t bandSouth, int32_t blockWest, uint8_t *codes) {
        bool rain = false;
        for (int32_t r = 0; r < kBlockCells; ++r)
            for (int32_t c = 0; c < kBlockCells; ++c)
            {
                const float value =
                    ValueAt(bandSouth + (kBlockCells - 1 - r) * kCellHeight, blockWest + c * kCellWidth);
                // There is no early exit on the first rainy cell, since the same loop also has to
                // fill all the codes. Cells outside give -1 and do not count as rain.
                rain = rain || value > 0;
                if (codes != nullptr)
                    codes[r * kBlockCells + c] = value < 0 ? kOutside : pvx_radar::BlockCode(value);
            }
        return rain;
    };

    std::vector<uint8_t> body;
    uint32_t runs = 0;
    uint32_t blocks = 0;
    // Bands go from north to south, and each is named by its southern edge, so the first starts
    // one block height below the top.
    for (int32_t band = north - kBlockHeight; band >= south; band -= kBlockHeight)
    {
        for (int32_t x = west; x < east;)
        {
            if (!block(band, x, nullptr))
            {
                x += kBlockWidth;
                continue;
            }
            // Kept as an index, not a pointer, because the resizes below may move the buffer. The
            // four bytes are filled in once the run length is known.
            const size_t head = body.size();
            body.resize(head + 4);
            const int32_t runWest = x;
            size_t count = 0;
            // A run ends at the east edge, at a dry block or at the limit. With 161 rainy blocks
            // in a row, the outer loop starts a second run for the last one. The count is at least
            // 1, as the first block was just found rainy.
            while (x < east && count < kMaxRunBlocks && block(band, x, nullptr))
            {
                body.resize(body.size() + 100);
                block(band, x, body.data() + body.size() - 100);
                ++count;
                x += kBlockWidth;
            }
            // The head splits the position into coarse and fine parts. For band 128700 and runWest
            // 503550 the bytes are 53, 39 and 0x57: the remainders 1500 and 3150 give 5 and 7,
            // each at most 7, so they share a byte.
            body[head] = uint8_t(band / 2400);
            body[head + 1] = uint8_t(runWest / 3600 - 100);
            body[head + 2] = uint8_t((band % 2400) / 300 * 16 + (runWest % 3600) / 450);
            body[head + 3] = uint8_t(count);
            ++runs;
            blocks += uint32_t(count);
        }
    }
    // Leaves before the folder is created, so a dry frame creates no folder either.
    if (blocks == 0)
        return true;

    ORVA::pathname folder = path.dirname();
    if (!folder.mkdirheir())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, folder.c_str());
        return false;
    }
    uint8_t header[64] = {0xFD, 0x63};
    if (offset == 0)
    {
        header[2] = 0x91;
        header[3] = 0x01;
    }
    else
    {
        header[2] = 0xDD;
        header[3] = 0x01;
        // The offset goes in as four decimal digits, one per half byte: 360 minutes becomes 03 60.
        header[4] = uint8_t((offset / 1000 % 10) << 4 | (offset / 100 % 10));
        header[5] = uint8_t((offset / 10 % 10) << 4 | (offset % 10));
    }
    header[6] = 0x01;
    header[7] = 0x04;
    const ORVA::dt local = ORVA::systime(referenceTime).localtime();
    // Bytes 8 to 24: the sixteen characters and their 0.
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d.%02d.%02d", int(local.year), int(local.month), int(local.day),
                  int(local.hour), int(local.minute));
    std::memcpy(header + 8, text, 17);
    PutBigEndian(header + 34, runs, 2);
    // The total file size: 64 header bytes, the end byte, 4 per run head and 100 per block. Two
    // runs with five blocks together give 573.
    PutBigEndian(header + 36, 65 + 4 * runs + 100 * blocks, 4);

    ORVA::stdio_file_ex file;
    if (!file.open(path, L"wb"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createRadarPrecipFileFailed, path.c_str());
        return false;
    }
    const uint8_t end = 254;
    bool ok = file.write(header, 1, sizeof header) && file.write(body.data(), 1, body.size()) &&
              file.write(&end, 1, 1);
    ok = file.close() && ok;
    if (!ok)
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveRadarPrecipFileFailed, path.c_str());
        // Removes the incomplete file, after it has been closed, so that no reader finds a file
        // shorter than its header says.
        path.delete_file();
        return false;
    }
    return true;
}

// --- The project's part ----------------------------------------------------------------------------

bool PrepareRadarPrecip(const CPvxCalcSettings &settings, CPvxProject &project, const ORVA::pathname &workDataFolder)
{
    const CPvxNerimArea &a = settings.area;
    const ORVA::dt reference = settings.referenceTime.localtime();
    PvxLogMessage(ORVA::syslog_info, msg::precipParameterHeader);
    PvxSysLog(ORVA::syslog_info, L"> reference Time: %04d/%02d/%02d %02d:%02d:%02d\n", reference.year,
              reference.month, reference.day, reference.hour, reference.minute, reference.second);
    PvxSysLog(ORVA::syslog_info, L"> retrieve hours: %d\n", int(settings.nHours));
    PvxSysLog(ORVA::syslog_info, L"> forecast hours: %d\n", int(settings.forecastHours));
    // Splits arc seconds into degrees, minutes and seconds for the log: 503550 gives 139/52/30.
    const auto dms = [](uint32_t v, int part) { return int(part == 0 ? v / 3600 : part == 1 ? v / 60 % 60 : v % 60); };
    PvxSysLog(ORVA::syslog_info, L"> range: %d/%d/%d %d/%d/%d - %d/%d/%d %d/%d/%d\n", dms(a.swLatitude, 0),
              dms(a.swLatitude, 1), dms(a.swLatitude, 2), dms(a.swLongitude, 0), dms(a.swLongitude, 1),
              dms(a.swLongitude, 2), dms(a.neLatitude, 0), dms(a.neLatitude, 1), dms(a.neLatitude, 2),
              dms(a.neLongitude, 0), dms(a.neLongitude, 1), dms(a.neLongitude, 2));

    CPvxRadarRainReader reader(settings);
    const int64_t referenceTime = settings.referenceTime.value();
    const int64_t first = referenceTime - int64_t(settings.nHours) * kMillisecondsPerHour;
    // Both ends are included, so 3 hours make 19 attempts. The last step must land exactly on the
    // reference time, because ExportReferenceFrames compares for equality. Times that cannot be
    // loaded are just left out.
    for (int64_t step = 0; step <= int64_t(settings.nHours) * 6; ++step)
        reader.LoadFrame(first + step * kStepMilliseconds, 0);
    // Starts at 10 because an offset of 0 would select the observed file. Six hours make 36
    // attempts.
    for (int32_t offset = 10; offset <= int32_t(settings.forecastHours) * 60; offset += 10)
        reader.LoadFrame(referenceTime, offset);
    // Missing radar data is only a warning: the function succeeds and leaves the rainfalls of the
    // project as they were.
    if (reader.frames.empty())
    {
        PvxLogMessage(ORVA::syslog_warning, msg::precipDataDoesNotExist);
        return true;
    }

    const ORVA::CStringW name = NewGuidText();
    if (!workDataFolder.mkdirheir())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, workDataFolder.c_str());
        return false;
    }
    // The file is written before the project is touched, so a failed save leaves the project
    // unchanged.
    if (!reader.SaveGridFile(workDataFolder + name.GetString()))
        return false;
    if (!settings.radarFolder.empty())
        reader.ExportReferenceFrames(settings.radarFolder, referenceTime);

    CPvxRainfallMgr *manager = project.Folder().FindManager<CPvxRainfallMgr>();
    if (manager == nullptr)
        return true;
    // The radar rainfall replaces whatever rainfalls the project held instead of joining them.
    manager->Children().clear();
    std::unique_ptr<CPvxCondition> child = manager->CreateChild();
    // A borrowed pointer for filling in the fields; child stays the owner until it is moved into
    // the list.
    auto *rainfall = dynamic_cast<CPvxRainfall *>(child.get());
    if (rainfall == nullptr)
        return true;
    rainfall->m_name.value = PvxFormatMessage(msg::rainfallItemName);
    // The corners run south-west, south-east, north-east, north-west, in radians, and equal the
    // bounds in the grid file header.
    rainfall->m_pts.points = {ORVA::latlon(reader.minLatitude, reader.minLongitude),
                              ORVA::latlon(reader.minLatitude, reader.maxLongitude),
                              ORVA::latlon(reader.maxLatitude, reader.maxLongitude),
                              ORVA::latlon(reader.maxLatitude, reader.minLongitude)};
    // Holds just the file name without its folder, and is what links this rainfall to the grid
    // file saved above.
    rainfall->m_data.value = name;
    rainfall->m_watershedDelineation.value = settings.watershedDelineation;
    manager->Children().push_back(std::move(child));
    return true;
}
