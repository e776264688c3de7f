// The CF netCDF writer: options, the variable descriptions and their types, the definitions of
// the file, the coordinates, and the packed per-time and maximum values.
#include "export_nc_detail.h"

#include <pvx/export_nc.h>
#include <pvx/nc_packing.h>
#include <pvx/pvxexport_messages.h>

#include <orva/encoding.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/systime.h>
#include <orva/text_scan.h>

#include <platform/os_path.h>

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

using namespace nc_detail;

// --- Variable descriptions --------------------------------------------------------------------

void NcVarSpec::Define(netCDF::NcFile &file, const netCDF::NcDim &dimension, int32_t deflateLevel)
{
    // The vector is built explicitly so that this call reaches the overload below and not this one
    // again.
    Define(file, std::vector<netCDF::NcDim>{dimension}, deflateLevel);
}

void NcVarSpec::Define(netCDF::NcFile &file, const std::vector<netCDF::NcDim> &dimensions,
                       int32_t deflateLevel)
{
    // The handle is kept in the description, because attributes are added through it after this
    // method has returned, for example "axis" and "grid_mapping".
    variable = file.addVar(Utf8(name), netCDF::NcType(type), dimensions);
    // A leading dimension such as the time keeps chunk length 1, so one time step can be read
    // without unpacking the others. A variable of 24 times by 200 rows by 300 columns starts from
    // 1 x 200 x 300, and LimitChunk then gets the last two lengths.
    std::vector<size_t> chunks(dimensions.size(), 1);
    if (dimensions.size() == 1)
        // A "time" of no output times has length 0, which is no chunk length.
        chunks[0] = std::max<size_t>(dimensions[0].getSize(), 1);
    else if (dimensions.size() >= 2)
    {
        size_t &rows = chunks[chunks.size() - 2];
        size_t &columns = chunks[chunks.size() - 1];
        rows = dimensions[dimensions.size() - 2].getSize();
        columns = dimensions[dimensions.size() - 1].getSize();
        LimitChunk(rows, columns, TypeBytes(type));
    }
    // A variable without dimensions is a scalar, which netCDF cannot store in chunks.
    if (!chunks.empty())
        variable.setChunking(netCDF::NcVar::nc_CHUNKED, chunks);
    WriteAttributes(deflateLevel);
}

void NcVarSpec::WriteAttributes(int32_t deflateLevel)
{
    const netCDF::NcType own(type);
    // The limits are in stored units, not in metres: -100000 at a scale of 0.01 stands for -1000
    // m. A limit that is not finite means none. The fill value lies one below the minimum, so it
    // can never be a valid value: -1 for a minimum of 0, and -32768, the lowest short, for -32767.
    if (std::isfinite(validMin))
    {
        variable.putAtt("valid_min", own, validMin);
        SetFill(variable, type, validMin - 1);
    }
    if (std::isfinite(validMax))
        variable.putAtt("valid_max", own, validMax);
    // Readers compute stored value * scale_factor + add_offset and take 1 and 0 when the
    // attributes are absent, so neutral values are not written. The type of these attributes tells
    // readers which type to unpack into.
    if (scaleFactor != 1 || addOffset != 0)
    {
        const netCDF::NcType packing(attributeType);
        if (addOffset != 0)
            variable.putAtt("add_offset", packing, addOffset);
        if (scaleFactor != 1)
            variable.putAtt("scale_factor", packing, scaleFactor);
    }
    if (!units.IsEmpty())
        variable.putAtt("units", Utf8(units));
    if (!longName.IsEmpty())
        variable.putAtt("long_name", Utf8(longName));
    if (!standardName.IsEmpty())
        variable.putAtt("standard_name", Utf8(standardName));
    // The arguments turn the shuffle filter off and deflate on. Level 0 leaves the variable
    // uncompressed.
    if (deflateLevel > 0)
        variable.setCompression(false, true, deflateLevel);
}

// --- Options ------------------------------------------------------------------------------------

CExportNC::CExportNC(CInputBase &reader, CConvContext &context) : CExportBase(reader, context)
{
    struct Row
    {
        const wchar_t *name;
        int32_t type;
        const wchar_t *units;
        const wchar_t *longName;
        const wchar_t *standardName;
        double validMin;
        double validMax;
        bool packed; // scale 0.01 as a float attribute
    };
    constexpr double n = NcVarSpec::kNone;
    // The rows must stand in the order of the Variable enumerators, because the loop below pairs
    // them by index and the rest of the class picks entries such as m_vars[vDepth]. Types are the
    // widest defaults for most coordinates and times; AdjustTypes narrows them. Blank time units
    // are filled in by CreateFile, and the two duration names are replaced by AdjustTypes.
    static const Row kRows[kVariableCount] = {
        {L"lat", NC_INT, L"degrees_north", L"緯度", L"latitude", n, n, false},
        {L"lon", NC_INT, L"degrees_east", L"経度", L"longitude", n, n, false},
        {L"time", NC_INT, L"", L"時間", L"time", n, n, false},
        {L"x", NC_INT, L"m", L"x coordinate of projection", L"projection_x_coordinate", n, n, false},
        {L"y", NC_INT, L"m", L"y coordinate of projection", L"projection_y_coordinate", n, n, false},
        {L"depth", NC_SHORT, L"m", L"浸水深", L"flood_water_thickness", 0, n, true},
        {L"wlev", NC_INT, L"m", L"水位", L"", -100000, 1000000, true},
        {L"glev", NC_INT, L"m", L"標高", L"ground_level_altitude", -100000, 1000000, true},
        {L"speed", NC_SHORT, L"m/s", L"流速", L"flood_water_speed", 0, n, true},
        {L"u", NC_SHORT, L"m/s", L"流速のX成分", L"eastward_flood_water_velocity", -32767, n, true},
        {L"v", NC_SHORT, L"m/s", L"流速のY成分", L"northward_flood_water_velocity", -32767, n, true},
        {L"depthMax", NC_SHORT, L"m", L"最大浸水深", L"flood_water_thickness", 0, n, true},
        {L"wlevMax", NC_INT, L"m", L"最大水位", L"", -100000, 1000000, true},
        {L"speedMax", NC_SHORT, L"m/s", L"最大流速", L"flood_water_speed", 0, n, true},
        {L"uMax", NC_SHORT, L"m/s", L"最大流速のX成分", L"eastward_flood_water_velocity", -32767, n, true},
        {L"vMax", NC_SHORT, L"m/s", L"最大流速のY成分", L"northward_flood_water_velocity", -32767, n, true},
        {L"tArrival", NC_INT, L"", L"浸水開始時間", L"time_when_flood_water_rises_above_threshold", 0, n,
         false},
        {L"tMax", NC_INT, L"", L"最大浸水深発生時間", L"time_of_maximum_flood_depth", 0, n, false},
        {L"t50", NC_INT, L"", L"0.5m排水時間", L"time_when_flood_water_falls_below_threshold", 0, n, false},
        {L"t30", NC_INT, L"", L"0.3m排水時間", L"time_when_flood_water_falls_below_threshold", 0, n, false},
        {L"t05", NC_INT, L"", L"0.05m排水時間", L"time_when_flood_water_falls_below_threshold", 0, n, false},
        {L"t01", NC_INT, L"", L"0.01m排水時間", L"time_when_flood_water_falls_below_threshold", 0, n, false},
        {L"t50duration", NC_INT, L"", L"", L"flood_water_duration_above_threshold", 0, n, false},
        {L"t50durationLongest", NC_INT, L"", L"", L"flood_water_duration_above_threshold", 0, n, false},
        {L"dzone", NC_BYTE, L"", L"区域種別", L"", n, n, false},
        {L"meshcode", NC_INT, L"", L"メッシュコード", L"", 0, n, false},
    };
    for (int i = 0; i < kVariableCount; ++i)
    {
        const Row &row = kRows[i];
        NcVarSpec &var = m_vars[i];
        var.name = row.name;
        var.type = row.type;
        var.units = row.units;
        var.longName = row.longName;
        var.standardName = row.standardName;
        var.validMin = row.validMin;
        var.validMax = row.validMax;
        if (row.packed)
        {
            // Packed values are stored as whole hundredths: a depth of 1.23 m becomes 123. The
            // float attribute makes readers unpack to float.
            var.scaleFactor = kHundredth;
            var.attributeType = NC_FLOAT;
        }
    }
}

CExportNC::~CExportNC() = default;

ORVA::CStringW &CExportNC::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    CExportBase::GetOptions(options, longOptions);
    // 'l', 'C' and 'n' take an argument; 'S', 'R', 'M' and 'w' are switches.
    options += L"l:C:n:SRMw";
    return options;
}

int32_t CExportNC::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    switch (option)
    {
    case L'l':
    {
        int32_t level = -1;
        const wchar_t *argument = parser.GetArgument();
        // Deflate knows the levels 0 to 9. A missing argument, text that is no number or a level
        // outside that range is a usage error and leaves the earlier level as it was.
        if (argument != nullptr && ORVA::parse_number(argument, level) && level >= 0 && level <= 9)
        {
            m_deflateLevel = level;
            return result::success;
        }
        PvxLogMessage(ORVA::syslog_error, msg::invalidCompressionLevel);
        return result::usage;
    }
    case L'C':
        // A missing argument counts as empty text. After trimming, a comment of blanks is empty
        // too, and WriteGlobalAttributes then leaves the attribute out.
        m_comment = parser.GetArgument() != nullptr ? parser.GetArgument() : L"";
        m_comment.Trim();
        return result::success;
    case L'S':
        m_timesInSeconds = true;
        return result::success;
    case L'R':
        m_rawFloats = true;
        return result::success;
    case L'M':
        // The profile is only noted here. AdjustTypes applies it last, so it overrides the types
        // chosen from the size of the data.
        m_typeProfile = 2;
        return result::success;
    case L'w':
        m_waterLevels = true;
        return result::success;
    default:
        return CExportBase::OnOption(parser, option);
    }
}

int32_t CExportNC::Prepare()
{
    return CExportBase::Prepare();
}

bool CExportNC::AcceptsZeroDivision() const
{
    return true;
}

// Takes over what the options set, plus the output folder, from another exporter. The output name,
// the product kind and the variable types are not copied: the first two have to be set for this
// object, and the types are worked out in CreateFile. A new option member has to be added here as
// well, or the copy loses it.
void CExportNC::CopySettings(const CExportNC &other)
{
    m_outputFolder = other.m_outputFolder;
    SetFloodWaterThreshold(other.m_floodWaterThreshold, other.m_thresholdIndex);
    m_comment = other.m_comment;
    m_timesInSeconds = other.m_timesInSeconds;
    m_rawFloats = other.m_rawFloats;
    m_waterLevels = other.m_waterLevels;
    m_typeProfile = other.m_typeProfile;
    m_deflateLevel = other.m_deflateLevel;
}

// --- Export ---------------------------------------------------------------------------------

int32_t CExportNC::Export()
{
    // Failures arrive in two ways: as result codes, which are returned at once, and as exceptions
    // of the netCDF library or of the value checks, which are logged and end in the common
    // writeOutput at the bottom.
    try
    {
        if (const int32_t code = Context().StartWatcher())
            return code;
        if (const int32_t code = m_reader.Open(true, m_timesInSeconds))
            return code;
        const int32_t rows = m_reader.groundGrid.rows;
        const int32_t columns = m_reader.groundGrid.columns;
        // A zone of 0 or more means a projected UTM grid, whose rows and columns do not follow
        // lines of equal latitude and longitude. Each cell therefore needs its own pair, and the
        // packing must be known before CreateFile writes it into the attributes.
        if (m_reader.grid.zone >= 0)
        {
            // Every cell centre in degrees; lo packs to the bottom of the int range, hi to its top.
            const size_t cells = size_t(rows) * size_t(columns);
            m_latitudes.resize(cells);
            m_longitudes.resize(cells);
            ORVA::latlon position;
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < columns; ++c)
                {
                    m_reader.GetCellCenter(position, r, c);
                    m_latitudes[size_t(r) * size_t(columns) + size_t(c)] =
                        position.latitude * kDegreesPerRadian;
                    m_longitudes[size_t(r) * size_t(columns) + size_t(c)] =
                        position.longitude * kDegreesPerRadian;
                }
            // The arrays decay to pointers inside the pairs, so although the bindings are copies,
            // writing to packing[0] and packing[1] changes the members.
            for (auto [values, packing] :
                 {std::pair{&m_latitudes, m_latitudePacking}, std::pair{&m_longitudes, m_longitudePacking}})
            {
                // Without values there is no minimum or maximum to dereference.
                if (values->empty())
                    continue;
                const auto [lo, hi] = std::minmax_element(values->begin(), values->end());
                // The scale spreads the range over kPackedSpan steps. The offset is chosen so that
                // (lo - offset) / scale is -kPackedOffsetSteps and hi ends kPackedSpan steps above
                // that.
                packing[0] = (*hi - *lo) / kPackedSpan;
                packing[1] = *lo + packing[0] * kPackedOffsetSteps;
            }
        }
        ORVA::pathname path;
        if (const int32_t code = CreateFile(path))
            return code;
        WriteCoordinates();
        if (const int32_t code = WriteData())
            return code;
        // Closing explicitly lets a failure of the last flush throw into the handlers below. The
        // "saved" message and the stations follow only once the file is complete.
        m_file->close();
        m_file.reset();
        if (Context().Verbose())
            PvxLogMessage(ORVA::syslog_info, msg::fileSaved, path.c_str());
        m_reader.SaveStations(m_outputName.c_str());
        return result::success;
    }
    catch (const netCDF::exceptions::NcException &e)
    {
        // In a wide format "%S" takes a narrow string, which is what the exception delivers.
        PvxSysLog(ORVA::syslog_error, L"%S\n", e.what());
    }
    catch (const ValueRangeError &e)
    {
        PvxSysLog(ORVA::syslog_error, L"%S\n", e.text.c_str());
    }
    return result::writeOutput;
}

void CExportNC::AdjustTypes()
{
    const bool geographic = m_reader.grid.zone < 0;
    const int32_t rows = m_reader.groundGrid.rows;
    const int32_t columns = m_reader.groundGrid.columns;
    // The coordinates are stored as indices: 32768 rows use 0 to 32767, the full positive range of
    // a short. Latitude follows the rows only on a geographic grid; on a UTM grid it is packed per
    // cell and needs the int.
    if (rows <= 32768)
    {
        m_vars[vY].type = NC_SHORT;
        if (geographic)
            m_vars[vLat].type = NC_SHORT;
    }
    if (columns <= 32768)
    {
        m_vars[vX].type = NC_SHORT;
        if (geographic)
            m_vars[vLon].type = NC_SHORT;
    }
    // Fall times and durations reach the last time plus the last step, so only that bound lets
    // them be short; "time" itself ends at the last time.
    const std::vector<int32_t> &times = m_reader.outputTimes;
    bool derivedShort = false;
    if (!times.empty())
    {
        // The last step is the distance between the last two times, or the last time itself if it
        // is the only one. Times ending in 1380, 1440 give a bound of 1440 + 60 = 1500; a single
        // time of 60 gives 120. The 64-bit sum cannot overflow.
        const int64_t last = times.back();
        const int64_t previous = times.size() > 1 ? times[times.size() - 2] : 0;
        derivedShort = last + (last - previous) <= kShortTop;
        if (last <= kShortTop)
            m_vars[vTime].type = NC_SHORT;
        // The longest duration is not in this list: it stays an int unless the second type profile
        // narrows it below.
        if (derivedShort)
            for (Variable v : {vArrival, vTimeOfMax, vT50, vT30, vT05, vT01, vDuration})
                m_vars[v].type = NC_SHORT;
    }
    // This loop relies on the enumerators from vDepth to vVMax being consecutive. The neutral
    // scale and offset make WriteAttributes leave out the packing attributes.
    if (m_rawFloats)
        for (int v = vDepth; v <= vVMax; ++v)
        {
            m_vars[v].type = NC_FLOAT;
            m_vars[v].scaleFactor = 1;
            m_vars[v].addOffset = 0;
            m_vars[v].attributeType = NC_FLOAT;
        }
    // This block has to follow the narrowing above, since it sets some of the same types back to
    // int. The short type for the danger zones also decides which type of masks DefineData writes.
    if (m_typeProfile == 2)
    {
        m_vars[vTime].type = NC_INT;
        m_vars[vDangerZone].type = NC_SHORT;
        // Without output times there is no last time to bound the durations by.
        if (derivedShort || times.empty())
            m_vars[vDurationLongest].type = NC_SHORT;
        m_vars[vArrival].type = NC_INT;
        m_vars[vTimeOfMax].type = NC_INT;
    }
    // The names carry the threshold in centimetres, so 0.5 gives "t50duration". The added 0.5
    // rounds: 0.29 * 100 comes out just below 29 in binary, and plain truncation would give 28.
    const int number = static_cast<int>(m_floodWaterThreshold * 100 + 0.5);
    m_vars[vDuration].name.Format(L"t%dduration", number);
    m_vars[vDurationLongest].name.Format(L"t%ddurationLongest", number);
    m_vars[vDuration].longName.Format(L"%.1fm浸水継続時間%s", m_floodWaterThreshold, L"");
    m_vars[vDurationLongest].longName.Format(L"%.1fm浸水継続時間%s", m_floodWaterThreshold, L"（最大）");
}

ORVA::CStringW CExportNC::TimeUnits() const
{
    const ORVA::dt local = m_reader.timeOrigin.localtime();
    // The time zone comes in milliseconds with the opposite sign of the usual notation. A zone
    // nine hours ahead of UTC gives -32400000, which becomes 540 minutes and prints as "+09:00".
    const int64_t offsetMinutes = -static_cast<int64_t>(ORVA::systime::get_timezone()) / 60000;
    // The sign stands apart so that a zone of -3:30 reads "-03:30" and one of -0:30 "-00:30".
    const int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    ORVA::CStringW units;
    units.Format(L"%s since %04d-%02d-%02d %02d:%02d:%02d%c%02d:%02d",
                 m_timesInSeconds ? L"seconds" : L"minutes", int(local.year), int(local.month),
                 int(local.day), int(local.hour), int(local.minute), int(local.second),
                 offsetMinutes < 0 ? L'-' : L'+', int(magnitude / 60), int(magnitude % 60));
    return units;
}

int32_t CExportNC::CreateFile(ORVA::pathname &path)
{
    // Types and names must be settled first, because Define writes them into the file and they
    // cannot be changed afterwards.
    AdjustTypes();
    const ORVA::CStringW units = TimeUnits();
    // These variables are points in time and need the origin in their units. The durations below
    // are plain lengths and get only the word for the unit.
    for (Variable v : {vTime, vArrival, vTimeOfMax, vT50, vT30, vT05, vT01})
        m_vars[v].units = units;
    for (Variable v : {vDuration, vDurationLongest})
        m_vars[v].units = m_timesInSeconds ? L"seconds" : L"minutes";

    ORVA::pathname folder;
    // One product kind goes to the fixed folder "MAXALL"; every other one gets a folder named
    // after its output, so an output "A1" is written to "A1\A1.nc".
    if (m_productKind == product_kind::maxAllTime)
        folder.format(L"%sMAXALL\\", m_outputFolder.c_str());
    else
        folder.format(L"%s%s\\", m_outputFolder.c_str(), m_outputName.c_str());
    if (const int32_t code = MakeOutputFolder(folder))
        return code;
    path = folder;
    path.append_format(L"%s.nc", m_outputName.c_str());

    // A file object left by an export that stopped early is closed here, before a new file is
    // opened, possibly under the same path.
    m_file.reset();
    std::string osPath;
    // A path that cannot be converted has no result code of its own; the exception is caught in
    // Export and reported like a library failure.
    if (!platform::to_os_name(path.c_str(), osPath))
        throw netCDF::exceptions::NcException(("No file name for " + Utf8(path.c_str())).c_str(), __FILE__,
                                              __LINE__);
    // An existing file is overwritten. The nc4classic format stores netCDF-4 with the rules of the
    // classic model, so only the classic types are available and definitions have to be finished
    // before data is written.
    m_file = std::make_unique<netCDF::NcFile>(osPath, netCDF::NcFile::replace, netCDF::NcFile::nc4classic);

    WriteGlobalAttributes();

    const bool utm = m_reader.grid.zone >= 0;
    const size_t rows = size_t(m_reader.groundGrid.rows);
    const size_t columns = size_t(m_reader.groundGrid.columns);
    m_dimY = m_file->addDim(utm ? "y" : "lat", rows);
    m_dimX = m_file->addDim(utm ? "x" : "lon", columns);
    const int32_t kind = m_productKind;
    // The time dimension exists only for products with this bit, and m_dimTime must not be used
    // without it. A length of 0 is netCDF's value for an unlimited dimension, so a product without
    // output times still gets a valid one.
    if ((kind & product_kind::timeDimension) != 0)
        m_dimTime = m_file->addDim("time", m_reader.outputTimes.size());

    if (!utm)
    {
        const GridDescriptor &grid = m_reader.grid;
        NcVarSpec &lat = m_vars[vLat];
        // On a geographic grid the stored value is the row index, and the attributes turn it into
        // the centre of the cell; hence the half step in the offset. With a south edge of 35 and a
        // step of 0.01 degrees, row 0 reads as 35.005 and row 1 as 35.015.
        lat.scaleFactor = grid.deltaLatitude * kDegreesPerRadian;
        lat.addOffset = (grid.box.south + grid.deltaLatitude / 2) * kDegreesPerRadian;
        lat.Define(*m_file, m_dimY, m_deflateLevel);
        NcVarSpec &lon = m_vars[vLon];
        lon.scaleFactor = grid.deltaLongitude * kDegreesPerRadian;
        lon.addOffset = (grid.box.west + grid.deltaLongitude / 2) * kDegreesPerRadian;
        lon.Define(*m_file, m_dimX, m_deflateLevel);
    }
    else
    {
        // This call sets the scale and offset of x and y, which their Define below writes, and the
        // mapping name that DefineData refers to. It has to stay ahead of both.
        DefineGridMapping();
        // Here latitude and longitude are two-dimensional and use the packing that Export derived
        // from the cell centres. The double attributes are needed because a float would lose the
        // fine steps of an int-packed coordinate.
        for (const auto &[v, packing] :
             {std::pair{vLat, m_latitudePacking}, std::pair{vLon, m_longitudePacking}})
        {
            NcVarSpec &var = m_vars[v];
            var.type = NC_INT;
            var.scaleFactor = packing[0];
            var.addOffset = packing[1];
            var.attributeType = NC_DOUBLE;
            var.Define(*m_file, {m_dimY, m_dimX}, m_deflateLevel);
        }
        NcVarSpec &x = m_vars[vX];
        x.Define(*m_file, m_dimX, m_deflateLevel);
        x.variable.putAtt("axis", "X");
        NcVarSpec &y = m_vars[vY];
        y.Define(*m_file, m_dimY, m_deflateLevel);
        y.variable.putAtt("axis", "Y");
    }
    if ((kind & product_kind::timeDimension) != 0)
        m_vars[vTime].Define(*m_file, m_dimTime, m_deflateLevel);

    // The bits of the product kind choose the variables. Per-time variables also need the time
    // bit, since they are laid out along m_dimTime.
    const bool perTime = (kind & product_kind::timeDimension) != 0;
    if (perTime && (kind & product_kind::perTimeDepth) != 0)
    {
        DefineData(vDepth, &m_dimTime);
        if (m_waterLevels)
            DefineData(vWlev, &m_dimTime);
    }
    if ((kind & product_kind::groundElevation) != 0)
        DefineData(vGlev);
    if (perTime && (kind & product_kind::perTimeSpeed) != 0)
        for (Variable v : {vSpeed, vU, vV})
            DefineData(v, &m_dimTime);
    if ((kind & product_kind::maxDepth) != 0)
    {
        DefineData(vDepthMax);
        if (m_waterLevels)
            DefineData(vWlevMax);
    }
    if ((kind & product_kind::maxSpeed) != 0)
        for (Variable v : {vSpeedMax, vUMax, vVMax})
            DefineData(v);
    if ((kind & product_kind::timeVariables) != 0)
        for (Variable v : {vArrival, vTimeOfMax, vT50, vT30, vT05, vT01})
            DefineData(v);
    if ((kind & product_kind::duration) != 0)
        DefineData(vDuration);
    if ((kind & product_kind::longestDuration) != 0)
        DefineData(vDurationLongest);

    // The mesh code is defined for every product kind, with two layers per cell in a leading
    // dimension of its own.
    const netCDF::NcDim levels = m_file->addDim("meshcode_level", 2);
    DefineData(vMeshCode, &levels);
    if ((kind & product_kind::dangerZones) != 0)
        DefineData(vDangerZone);
    // The classic model separates definitions from data, so define mode has to end before
    // WriteCoordinates and WriteData store values.
    m_file->enddef();
    return result::success;
}

// Defines a variable over the grid, with an optional dimension in front. The order first, y, x
// matters: Define takes the last two dimensions as rows and columns when it sets the chunks.
void CExportNC::DefineData(Variable v, const netCDF::NcDim *first)
{
    NcVarSpec &var = m_vars[v];
    std::vector<netCDF::NcDim> dimensions;
    if (first != nullptr)
        dimensions.push_back(*first);
    dimensions.push_back(m_dimY);
    dimensions.push_back(m_dimX);
    var.Define(*m_file, dimensions, m_deflateLevel);
    if (v == vDangerZone)
    {
        const netCDF::NcType type(var.type);
        // The CF conventions want the masks in the type of the variable itself, so they follow the
        // type that AdjustTypes chose. The meanings match the masks in order, and a cell with the
        // value 3 has both.
        if (var.type == NC_SHORT)
        {
            const short masks[2] = {1, 2};
            var.variable.putAtt("flag_masks", type, 2, masks);
        }
        else
        {
            const signed char masks[2] = {1, 2};
            var.variable.putAtt("flag_masks", type, 2, masks);
        }
        var.variable.putAtt("flag_meanings", "swept_away undermined");
    }
    // On a UTM grid the dimensions are metres, so each variable names its two-dimensional
    // coordinates and the mapping variable. On a geographic grid the dimensions are themselves
    // latitude and longitude.
    if (m_reader.grid.zone >= 0)
    {
        var.variable.putAtt("coordinates", "lat lon");
        var.variable.putAtt("grid_mapping", m_gridMappingName.GetString());
    }
}

void CExportNC::DefineGridMapping()
{
    const int32_t zone = m_reader.grid.zone;
    // The plane coordinates count northward from the equator without the false northing, so a
    // negative southern edge marks the southern hemisphere.
    const bool south = m_reader.planeExtents.y0 < 0;
    const ORVA::CTmUTM utm(static_cast<unsigned>(zone), south);
    // Zone 54 in the north gives "GRS80_UTM_zone_54N". The name is kept in a member so that the
    // data variables defined later can point to it.
    m_gridMappingName.Format("GRS80_UTM_zone_%d%c", int(zone), south ? 'S' : 'N');
    // The mapping variable is a scalar that holds no data of use; only its attributes describe the
    // projection.
    const netCDF::NcVar mapping = m_file->addVar(m_gridMappingName.GetString(), netCDF::NcType(NC_CHAR));
    const netCDF::NcType d(NC_DOUBLE);
    mapping.putAtt("grid_mapping_name", "transverse_mercator");
    mapping.putAtt("longitude_of_central_meridian", d, utm.Origin().longitude * kDegreesPerRadian);
    mapping.putAtt("latitude_of_projection_origin", d, utm.Origin().latitude * kDegreesPerRadian);
    mapping.putAtt("scale_factor_at_central_meridian", d, utm.ScaleFactor());
    mapping.putAtt("false_easting", d, utm.Offset().x);
    mapping.putAtt("false_northing", d, utm.Offset().y);
    mapping.putAtt("semi_major_axis", d, utm.Spheroid().a());
    mapping.putAtt("inverse_flattening", d, utm.Spheroid().inverse_flattening());

    NcVarSpec &x = m_vars[vX];
    // x and y are packed as cell indices, with the cell size as scale. The false northing is added
    // to the y offset here because the extents lack it: an edge at -4000000 with a false northing
    // of 10000000 gives 6000000.
    x.scaleFactor = m_reader.nativeCellSize.x;
    x.addOffset = m_reader.planeExtents.x0;
    NcVarSpec &y = m_vars[vY];
    y.scaleFactor = m_reader.nativeCellSize.y;
    y.addOffset = m_reader.planeExtents.y0 + utm.Offset().y;
}

void CExportNC::WriteGlobalAttributes()
{
    netCDF::NcFile &file = *m_file;
    const std::optional<ORVA::CStringW> title = m_reader.GetMetadata(L"ファイル識別子", L"ファイル識別子");
    // A source without this entry yields an empty title, to which the suffix for the product kind
    // is still added. The kinds are compared as whole values here, not bit by bit.
    ORVA::CStringW text = title ? *title : ORVA::CStringW();
    if (m_productKind == product_kind::perBreach)
        text += L"（破堤点別・時別データ）";
    else if (m_productKind == product_kind::maxAll)
        text += L"（浸水深（最大包絡））";
    else if (m_productKind == product_kind::maxAllTime)
        text += L"（浸水深（最大包絡）、浸水継続時間（最大包絡）、危険区域データ）";
    file.putAtt("title", Utf8(text));
    file.putAtt("Conventions", "CF-1.6");
    if (const auto institution = m_reader.GetMetadata(L"問合せ先", L"管理者＿組織名"))
        file.putAtt("institution", Utf8(*institution));
    if (const auto source = m_reader.GetMetadata(L"識別情報", L"要約"))
        file.putAtt("source", Utf8(*source));
    if (const auto date = m_reader.GetMetadata(L"識別情報", L"日付"))
    {
        int64_t number = 0;
        // Eight digits are split by division: the number over 10000 is the year, the next two
        // digits are the month and the last two the day. Any other text only causes a warning, and
        // the file goes without "history".
        if (date->GetLength() == 8 && DecimalInteger(date->GetString(), number))
        {
            ORVA::CStringA history;
            history.Format("%04u-%02u-%02u created", unsigned(number / 10000), unsigned(number / 100 % 100),
                           unsigned(number % 100));
            file.putAtt("history", history.GetString());
        }
        else
            PvxLogMessage(ORVA::syslog_warning, msg::invalidEntryValue, L"識別情報, 日付", date->GetString());
    }
    const auto referenceTitle = m_reader.GetMetadata(L"識別情報", L"タイトル");
    const auto author = m_reader.GetMetadata(L"問合せ先", L"作成者＿組織名");
    // One of the two entries is enough for the attribute; it is left out only when both are
    // missing.
    if (referenceTitle || author)
    {
        ORVA::CStringW references = referenceTitle ? *referenceTitle : ORVA::CStringW();
        references += L", ";
        if (author)
            references += *author;
        file.putAtt("references", Utf8(references));
    }
    if (!m_comment.IsEmpty())
        file.putAtt("comment", Utf8(m_comment));
    // The other product kinds are not tied to a single breach point, so they carry no station
    // data.
    if (m_productKind == product_kind::perBreach)
        WriteStationAttributes();
}

void CExportNC::WriteStationAttributes()
{
    netCDF::NcFile &file = *m_file;
    const netCDF::NcType d(NC_DOUBLE);
    file.putAtt("breakpoint_id", Utf8(m_outputName.c_str()));
    file.putAtt("breakpoint_position_center_lat", d, m_reader.eventPosition.latitude * kDegreesPerRadian);
    file.putAtt("breakpoint_position_center_lon", d, m_reader.eventPosition.longitude * kDegreesPerRadian);
    file.putAtt("breakpoint_position_name", Utf8(m_reader.eventTitle));
    const StationRow *station = nullptr;
    // The station is found by comparing its first field with the output name; the first match
    // wins. The pointer refers to the reader's own list and is used only within this method.
    for (const StationRow &row : m_reader.stations)
        if (ORVA::pathname::compare(row.fields[0].GetString(), m_outputName.c_str()) == 0)
        {
            station = &row;
            break;
        }
    // Without a matching station the file keeps the breach attributes written above and simply
    // lacks those of the observatory.
    if (station == nullptr)
        return;
    file.putAtt("breakpoint_waterlevelobservatory_name", Utf8(station->fields[1]));
    const netCDF::NcType i(NC_INT);
    // The numbers 4 and 5 are positions in the station's fields. A field that is not a number
    // gives a warning under its caption and no attribute, and the other code is still tried.
    for (const auto &[attribute, column, caption] :
         {std::tuple{"breakpoint_waterlevelobservatory_office_code", 4, L"管理事務所番号"},
          std::tuple{"breakpoint_waterlevelobservatory_code", 5, L"観測所番号"}})
    {
        int32_t code = 0;
        const ORVA::CStringW &field = station->fields[column];
        if (ORVA::parse_number(field.GetString(), code))
            file.putAtt(attribute, i, code);
        else
            PvxLogMessage(ORVA::syslog_warning, msg::invalidEntryValue, caption, field.GetString());
    }
    file.putAtt("breakpoint_waterlevelobservatory_river_name", Utf8(station->fields[2]));
}
