// The terrain grids of a project, the ground and validity tiles of a log's extension file, and the
// ground elevation of an output cell.
#include <pvx/ground_sampler.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>

#include <orva/number_list.h>
#include <orva/stdio_file_ex.h>
#include <orva/xml_node_io.h>
#include <orva/xml_value.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
constexpr int32_t kGroundRecordKind = 10;
constexpr int32_t kValidityRecordKind = 14;

bool TrimmedText(const ORVA::CXmlAttributeReader &reader, const wchar_t *name, ORVA::CStringW &text)
{
    ORVA::xml::textNodeValue value;
    if (static_cast<const wchar_t *>(reader._Init(value, name)) == nullptr)
        return false;
    text = value.trimmedString();
    return true;
}

// Moves past count bytes of the extension file; false when they are not all there.
bool Skip(CQrvsLogFile &file, uint32_t count)
{
    if (count == 0)
        return true;
    const int64_t length = file.file_length();
    const int64_t position = file.Position();
    if (length < 0 || position < 0 || position > length || int64_t(count) > length - position)
        return false;
    return file.SetPos(position + int64_t(count));
}

// Walks the records of the log's extension file from its first, handing each of the kind to take
// (whose length must be exactly size) to store and skipping the others. A record of kind 0 ends
// the walk when stopAtEnd. 0, or 32 on a broken file.
template <size_t Size, class Store>
int32_t ReadExtensionRecords(CQrvsLogReader &log, int32_t kind, bool stopAtEnd, Store store)
{
    CQrvsLogFile &file = log.File(CQrvsLogFileSet::kExtensionFile);
    if (!file.IsOpen() || !file.SetPos(kQrvsExtensionHeaderSize))
        return ReadLogFailed();
    std::array<uint8_t, Size> record;
    for (;;)
    {
        uint8_t head[8];
        if (!log.ReadExtension(head, sizeof head))
            return result::success;
        const int32_t type = pvx_bytes::GetI32(head);
        const uint32_t length = pvx_bytes::GetU32(head + 4);
        if (type == 0 && stopAtEnd)
            return result::success;
        if (type != kind)
        {
            if (!Skip(file, length))
                return ReadLogFailed();
            continue;
        }
        // The length is checked before anything is read.
        if (length != Size || !log.ReadExtension(record.data(), record.size()))
            return ReadLogFailed();
        store(TileOrigin(pvx_bytes::GetI32(record.data()), pvx_bytes::GetI32(record.data() + 4)), record);
    }
}
} // namespace

// --- ProjectTerrain ---------------------------------------------------------------------------

bool ProjectTerrain::Read(const ORVA::xml::node_ptr &resolution, const ORVA::xml::node_ptr &mesh)
{
    if (!resolution || !mesh)
        return false;
    const ORVA::CXmlAttributeReader attributes(resolution);
    int32_t coordMode = 0;
    double centerLatitude = 0;
    int32_t utmZone = 0;
    float size = 0;
    if (!attributes.getInt(L"coordMode", coordMode) || !attributes.getDouble(L"centerLatitude", centerLatitude) ||
        !attributes.getInt(L"utmZone", utmZone) || !attributes.getFloat(L"meshSize", size) || !(size > 0) ||
        !std::isfinite(size))
        return false;
    ORVA::CStringW text;
    double origin[2];
    uint32_t counts[2];
    if (!TrimmedText(attributes, L"meshOrigin", text) || ORVA::parse_numbers(text.GetString(), origin, 2) != 2)
        return false;
    if (!TrimmedText(attributes, L"dims", text) || ORVA::parse_numbers(text.GetString(), counts, 2) != 2)
        return false;
    ORVA::CStringW data;
    if (!TrimmedText(ORVA::CXmlAttributeReader(mesh), L"data", data))
        return false;

    ORVA::latlon planeOrigin(0, 0);
    if (coordMode == 0)
    {
        if (utmZone < 1 || !ORVA::CTmUTM::GetOrigin(unsigned(utmZone), planeOrigin))
            return false;
    }
    else if (coordMode == 1)
    {
        // A latitude plane needs a latitude off the poles to have a scale.
        if (!std::isfinite(centerLatitude) || std::fabs(centerLatitude) >= 90)
            return false;
        planeOrigin = ORVA::latlon(centerLatitude * std::numbers::pi / 180, 0);
        utmZone = -1;
    }
    else
        return false;

    CPlaneProjection plane;
    plane.Set(coordMode == 1, planeOrigin);
    const Projection::PlanePoint cell = plane->CellSize(size, size);
    int32_t firstCell[2], endCell[2];
    // The origin and the counts come from the project: a rectangle beyond int32 is refused.
    if (!CPvxFloatGrid::CellSpan(origin[1], cell.y, counts[0], firstCell[0], endCell[0]) ||
        !CPvxFloatGrid::CellSpan(origin[0], cell.x, counts[1], firstCell[1], endCell[1]))
        return false;

    zone = utmZone;
    meshSize = size;
    meshOrigin = {origin[0], origin[1]};
    dims[0] = counts[0];
    dims[1] = counts[1];
    dataName = data;
    first[0] = firstCell[0];
    first[1] = firstCell[1];
    end[0] = endCell[0];
    end[1] = endCell[1];
    projection = plane;
    cellSize = cell;
    return true;
}

bool ProjectTerrain::Load(const ORVA::pathname &folder, bool verbose)
{
    if (loaded)
        return true;
    // A name from the project only ever reaches below its data folder.
    if (!PvxIsSafeDataName(dataName))
    {
        PvxLogMessage(ORVA::syslog_error, msg::openFileFailed, dataName.GetString());
        return false;
    }
    const ORVA::pathname path = folder + ORVA::pathname(dataName);
    ORVA::stdio_file_ex file;
    if (!file.open(path, L"rb", false))
    {
        PvxSysLog(ORVA::syslog_error, L"%s\n", file.get_error_message().GetString());
        return false;
    }
    // The grid reader checks the identifier and the dimensions, and that the file holds every
    // value before any is allocated; it logs the file's error text itself.
    CPvxFloatGrid grid(first, end, cellSize.x, cellSize.y);
    if (!grid.Load(file, CPvxFloatGrid::kMeshIdentifier))
        return false;
    values = std::move(grid.Values());
    loaded = true;
    if (verbose)
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    return true;
}

bool ProjectTerrain::ValueAtCell(int32_t i, int32_t j, float &metres) const
{
    if (!loaded || i < first[1] || i >= end[1] || j < first[0] || j >= end[0])
        return false;
    const int32_t stored = values.At(j - first[0], i - first[1]);
    metres = std::max(kNoGround, float(stored / scale));
    return true;
}

bool ProjectTerrain::ValueAtPosition(const ORVA::latlon &position, float &metres) const
{
    const Projection::PlanePoint p = projection->ToPlane(position);
    const double row = std::floor(p.y / cellSize.y), column = std::floor(p.x / cellSize.x);
    // In doubles first: a position far outside gives cells beyond int32 (or NaN).
    if (!(row >= first[0] && row < end[0] && column >= first[1] && column < end[1]))
        return false;
    return ValueAtCell(int32_t(column), int32_t(row), metres);
}

void ReadProjectTerrains(const ORVA::xml::node_ptr &root, ProjectTerrainMap &terrains)
{
    if (!root)
        return;
    const ORVA::xml::node_list_ptr resolutions =
        root->selectNodes(L"conditions/calcDomains/calcDomain[@valid='True']/meshResolution");
    for (int32_t k = 0; resolutions && k < resolutions->length(); ++k)
    {
        const ORVA::xml::node_ptr resolution = resolutions->item(k);
        ProjectTerrain terrain;
        if (terrain.Read(resolution, resolution->selectSingleNode(L"mesh[@type='terrain'][@valid='True']")))
            terrains[ProjectTerrainKey(terrain.zone, terrain.meshSize)] = terrain;
    }
}

// --- BoundaryMask -----------------------------------------------------------------------------

const uint8_t *BoundaryMask::Flag(int32_t column, int32_t row) const
{
    const TileOrigin origin(TileFloor(column), TileFloor(row));
    const auto found = tiles.find(origin);
    if (found == tiles.end())
        return nullptr;
    return found->second.data() + 8 + size_t(row - origin.second) * kQrvsTileSize + size_t(column - origin.first);
}

int32_t LoadBoundaryMask(BoundaryMask &mask, CQrvsLogReader &log)
{
    return ReadExtensionRecords<BoundaryMask::kRecordBytes>(
        log, kValidityRecordKind, true,
        [&mask](const TileOrigin &origin, const BoundaryMask::Record &record)
        {
            // A tile whose cells are all valid has no boundary to fill.
            if (std::any_of(record.begin() + 8, record.end(), [](uint8_t flag) { return (flag & 1) == 0; }))
                mask.tiles[origin] = record;
        });
}

// --- GroundSampler ----------------------------------------------------------------------------

int32_t GroundSampler::LoadGroundTiles(CQrvsLogReader &log)
{
    // The tiles hold the calculation's cells; another cell size has no use for them.
    if (log.DataHeader().run.meshSize != m_meshSize)
        return result::success;
    // The calculation writes the ground of units made later after the ending record.
    return ReadExtensionRecords<kRecordBytes>(log, kGroundRecordKind, false,
                                              [this](const TileOrigin &origin, const std::array<uint8_t, kRecordBytes> &record)
                                              { m_tiles[origin] = record; });
}

float GroundSampler::Elevation(const ORVA::latlon &position, int32_t column, int32_t row, bool byCell) const
{
    if (!m_tiles.empty())
    {
        const TileOrigin origin(TileFloor(column), TileFloor(row));
        const auto found = m_tiles.find(origin);
        if (found != m_tiles.end())
        {
            const size_t k = size_t(row - origin.second) * kQrvsTileSize + size_t(column - origin.first);
            const float v = pvx_bytes::GetF32(found->second.data() + 8 + 4 * k);
            return v == kNoTileGround ? kNoGround : v;
        }
    }
    if (m_terrain != nullptr)
    {
        float metres = 0;
        if (byCell ? m_terrain->ValueAtCell(column, row, metres) : m_terrain->ValueAtPosition(position, metres))
            return metres;
    }
    return float(m_dem.get_elevation_nearest(position, m_pitch));
}
