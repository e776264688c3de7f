// The CF netCDF writer of pvxexport: one netCDF-4 file in the classic model following CF-1.6 with
// the per-time depth, water level and velocity, the maxima, the arrival, maximum and drain times,
// the durations above a threshold, the danger zones, the ground and the mesh codes of every
// output cell. Metric values are packed into small integers with a scale factor of 0.01 unless
// raw floats are asked for ("-R"); a grid on a UTM zone carries a transverse Mercator grid mapping
// and the latitude and longitude of every cell.
//
// For the output folder O and the output name X the file is "O\X\X.nc"; the envelope with
// durations (kind 170) goes to "O\MAXALL\MAXALL_TIME.nc", the maximum envelope to
// "O\MAXALL\MAXALL.nc", which the peak-update program rewrites in place: the names, types and
// attributes of the variables below bind that reader too.
//
// Errors of the netCDF library come as netCDF::exceptions::NcException; Export catches them,
// logs their text and returns 33. Everything runs on the conversion thread.
#pragma once

#include <pvx/export_base.h>

#include <ncDim.h>
#include <ncFile.h>
#include <ncVar.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// The definition of one variable the writer can define: its name, type, attributes and packing.
struct NcVarSpec
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    ORVA::CStringW name;
    int32_t type = 4;        // netCDF type: 1 byte, 2 char, 3 short, 4 int, 5 float, 6 double
    ORVA::CStringW units;    // not written when empty
    ORVA::CStringW longName; // not written when empty
    ORVA::CStringW standardName;
    netCDF::NcVar variable;    // null until defined
    double scaleFactor = 1;    // "scale_factor" when not 1
    double addOffset = 0;      // "add_offset" when not 0
    int32_t attributeType = 6; // type of "scale_factor" and "add_offset"
    double validMin = kNone;   // "valid_min" and the fill value validMin - 1 when not NaN
    double validMax = kNone;   // "valid_max" when not NaN

    // Adds the variable on the dimensions with chunked storage (a chunk is one time step or one
    // mesh-code level of the grid, cut to at most 4 MiB), then its attributes.
    void Define(netCDF::NcFile &file, const netCDF::NcDim &dimension, int32_t deflateLevel);
    void Define(netCDF::NcFile &file, const std::vector<netCDF::NcDim> &dimensions, int32_t deflateLevel);
    // valid_min with the fill value, valid_max, add_offset, scale_factor, units, long_name,
    // standard_name; then deflate without shuffle when the level is above 0.
    void WriteAttributes(int32_t deflateLevel);
};

class CExportNC : public CExportBase
{
public:
    // The variables, in the order of their descriptions.
    enum Variable : int
    {
        vLat,
        vLon,
        vTime,
        vX,
        vY,
        vDepth,
        vWlev,
        vGlev,
        vSpeed,
        vU,
        vV,
        vDepthMax,
        vWlevMax,
        vSpeedMax,
        vUMax,
        vVMax,
        vArrival,
        vTimeOfMax,
        vT50,
        vT30,
        vT05,
        vT01,
        vDuration,
        vDurationLongest,
        vDangerZone,
        vMeshCode,
        kVariableCount
    };

    // The largest chunk the writer lets the library deflate in one piece, bytes.
    static constexpr size_t kMaxChunkBytes = size_t(4) << 20;

    CExportNC(CInputBase &reader, CConvContext &context);
    ~CExportNC() override;

    // The base's options followed by "l:C:n:SRMw"; no long option.
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    // "l" deflate level 0 to 9 (else key 27 and 4), "C" comment, "S" times in seconds, "R" raw
    // floats, "M" type profile 2, "w" water levels; every other option goes to the base.
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    int32_t Prepare() override;
    bool AcceptsZeroDivision() const override;
    // The whole conversion: 0, 3 (abort), 18, 33 (netCDF error), 35 (folder) or the reader's.
    int32_t Export() override;

    // Defines everything into a new file at path (returned), replacing any file there. 0 or 35.
    int32_t CreateFile(ORVA::pathname &path);
    void WriteCoordinates();
    // The per-time slabs, then the maxima. 0, the abort code or the reader's result.
    int32_t WriteData();
    void WriteMeshCodes();

    // The settings that the second pass of "max2nc" takes over: output folder, threshold and the
    // netCDF settings; the format version stays.
    void CopySettings(const CExportNC &other);

    const NcVarSpec &VarOf(Variable v) const { return m_vars[v]; }
    const ORVA::CStringW &Comment() const noexcept { return m_comment; }
    bool TimesInSeconds() const noexcept { return m_timesInSeconds; }
    bool RawFloats() const noexcept { return m_rawFloats; }
    bool WaterLevels() const noexcept { return m_waterLevels; }
    int32_t TypeProfile() const noexcept { return m_typeProfile; }
    int32_t DeflateLevel() const noexcept { return m_deflateLevel; }

private:
    void AdjustTypes();
    ORVA::CStringW TimeUnits() const;
    void WriteGlobalAttributes();
    void WriteStationAttributes();
    void DefineGridMapping();
    // Defines the variable on the grid's dimensions (with "time" or "meshcode_level" in front when
    // given), with the grid-mapping attributes on UTM grids.
    void DefineData(Variable v, const netCDF::NcDim *first = nullptr);
    // Converts per cell and writes the slab (index, all rows, all columns) of a 3-D variable, or
    // the whole 2-D variable when index is negative.
    template <class Value> void PutGrid(Variable v, int64_t index, const Value &value);
    // PutGrid, then the abort code of the context.
    template <class Value> int32_t PutGridPolled(Variable v, int64_t index, const Value &value)
    {
        PutGrid(v, index, value);
        return Context().AbortCode();
    }
    // Converts the n values to the variable's type and writes them at (start, count); a value an
    // integer type cannot hold ends the export with a message naming the variable. A value that
    // is no number (NaN) is written as the variable's fill value and counted for the variable.
    template <class Value>
    void PutValues(Variable v, const std::vector<size_t> &start, const std::vector<size_t> &count, size_t n,
                   const Value &value);
    int32_t WriteMaxima();
    // One warning line for each variable that had values written as its fill value.
    void ReportNotNumbers() const;

    ORVA::CStringW m_comment;
    ORVA::CStringA m_gridMappingName;
    bool m_timesInSeconds = false;
    bool m_rawFloats = false;
    bool m_waterLevels = false;
    int32_t m_typeProfile = 0;
    std::unique_ptr<netCDF::NcFile> m_file;
    int32_t m_deflateLevel = 9;
    NcVarSpec m_vars[kVariableCount];
    std::vector<double> m_latitudes; // UTM grids: degrees of every cell centre, row-major
    std::vector<double> m_longitudes;
    double m_latitudePacking[2] = {1, 0}; // scale, offset
    double m_longitudePacking[2] = {1, 0};

    netCDF::NcDim m_dimY, m_dimX, m_dimTime;
    ValueGrid m_values;
    MaxGrid m_maxima;
    std::vector<uint8_t> m_buffer;
    size_t m_notNumbers[kVariableCount] = {}; // values written as the fill value, per variable
};
