// The CF netCDF writer, its data: the coordinates, the packed per-time slabs, the maxima and the
// mesh codes, each converted to its variable's type and written whole.
#include "export_nc_detail.h"

#include <pvx/export_nc.h>
#include <pvx/nc_packing.h>

#include <orva/string_type.h>
#include <orva/syslog.h>
#include <pvx/pvx_app.h>

#include <cmath>
#include <vector>

namespace result = pvxexport_result;
using namespace nc_detail;

// --- Data -------------------------------------------------------------------------------------

template <class Value> void CExportNC::PutGrid(Variable v, int64_t index, const Value &value)
{
    // The row and column counts come from groundGrid in PutGrid, WriteCoordinates and
    // WriteMeshCodes alike, so each slab has the same shape.
    const size_t rows = size_t(m_reader.groundGrid.rows);
    const size_t columns = size_t(m_reader.groundGrid.columns);
    std::vector<size_t> start, count;
    // A negative index means the variable has no leading dimension. With 200 rows and 300 columns,
    // index 3 gives start {3, 0, 0} and count {1, 200, 300}, while -1 gives {0, 0} and {200, 300}.
    // Both write 60000 values.
    if (index >= 0)
    {
        start.push_back(size_t(index));
        count.push_back(1);
    }
    start.insert(start.end(), {0, 0});
    count.insert(count.end(), {rows, columns});
    PutValues(v, start, count, rows * columns, value);
}

// Works in two passes: the first counts the NaNs and checks the range, the second converts into
// m_buffer and writes. The callback value is therefore called twice for each index and must give
// the same answer both times, without side effects. Indices run over the slab with the last
// dimension fastest, so for a grid i is row * columns + column.
template <class Value>
void CExportNC::PutValues(Variable v, const std::vector<size_t> &start, const std::vector<size_t> &count,
                          size_t n, const Value &value)
{
    const NcVarSpec &var = m_vars[v];
    // An empty slab writes nothing and leaves m_buffer and the NaN count as they were.
    if (n == 0)
        return;
    const int32_t type = var.type;
    // One cell without a number (a NaN of the source) stays one missing cell: it is written as
    // the fill value, never packed as a number, and the file stays whole.
    const double fill = FillValue(type, var.validMin);
    // Only the second pass goes through this wrapper. The first calls value directly, because
    // after the replacement a NaN could no longer be counted.
    const auto stored = [&value, fill](size_t i)
    {
        const double x = value(i);
        return std::isnan(x) ? fill : x;
    };
    // A value the type cannot hold would make the library refuse the whole write with a bare
    // range error: name the variable instead.
    const bool integer = type != NC_FLOAT && type != NC_DOUBLE;
    // The whole slab is checked before any of it is converted, so a value out of range throws
    // while this slab is still unwritten. Slabs written by earlier calls stay in the file.
    for (size_t i = 0; i < n; ++i)
    {
        const double x = value(i);
        // NaN is tested before the range, so a missing cell is counted and never raises
        // ValueRangeError.
        if (std::isnan(x))
            ++m_notNumbers[v];
        else if (integer && !Fits(type, x))
        {
            ORVA::CStringA text;
            text.Format("The value %.15g of the variable \"%s\" does not fit its type %s.", x,
                        Utf8(var.name).c_str(), TypeName(type));
            throw ValueRangeError{text.GetString()};
        }
    }
    // The buffer is a member reused from call to call. Its old content doesn't matter, as all n
    // elements are overwritten before the write.
    m_buffer.resize(n * TypeBytes(type));
    void *data = m_buffer.data();
    // The pointer type selects the putVar overload, so the cast in Convert and the one in putVar
    // must name the same type within a case.
    switch (type)
    {
    case NC_BYTE:
        Convert(static_cast<signed char *>(data), n, stored);
        var.variable.putVar(start, count, static_cast<const signed char *>(data));
        break;
    case NC_SHORT:
        Convert(static_cast<short *>(data), n, stored);
        var.variable.putVar(start, count, static_cast<const short *>(data));
        break;
    case NC_INT:
        Convert(static_cast<int *>(data), n, stored);
        var.variable.putVar(start, count, static_cast<const int *>(data));
        break;
    default:
        Convert(static_cast<float *>(data), n, stored);
        var.variable.putVar(start, count, static_cast<const float *>(data));
        break;
    }
}

// Index coordinates are written as plain counters 0, 1, 2 and so on. The sign of the grid's zone
// decides which variables carry them: latitude and longitude when it is negative, otherwise y and
// x, with latitude and longitude then written as full two-dimensional grids.
void CExportNC::WriteCoordinates()
{
    const size_t rows = size_t(m_reader.groundGrid.rows);
    const size_t columns = size_t(m_reader.groundGrid.columns);
    auto indices = [this](Variable v, size_t n)
    { PutValues(v, {0}, {n}, n, [](size_t i) { return double(i); }); };
    if (m_reader.grid.zone < 0)
    {
        indices(vLat, rows);
        indices(vLon, columns);
    }
    else
    {
        indices(vY, rows);
        indices(vX, columns);
        // Each packing holds the scale first and the offset second. The value lists are indexed by
        // cell without a bounds check, so both need at least rows * columns entries in row order.
        for (auto [v, valueList, packing] : {std::tuple{vLat, &m_latitudes, m_latitudePacking},
                                             std::tuple{vLon, &m_longitudes, m_longitudePacking}})
        {
            // A plain variable for the lambda: clang 14 cannot capture a structured binding.
            const auto *values = valueList;
            const double scale = packing[0];
            const double offset = packing[1];
            // A grid of one value has no span: every packed value decodes to the offset.
            PutGrid(v, -1,
                    [&](size_t i)
                    {
                        // With offset 10 and scale 0.5, a latitude of 11.3 gives 2.6, which is cut
                        // to 2 if it lies within the limits and decodes to 11.0. The fraction is
                        // dropped towards zero, not rounded, so the decoded value can be off by
                        // almost one scale step.
                        const double packed = scale != 0 ? ((*values)[i] - offset) / scale : 0;
                        return std::trunc(nc_packing::Limit(packed, kPackedLow, kPackedHigh));
                    });
        }
    }
    // The time variable is touched only for products with a time dimension, the same condition
    // that lets WriteData write per-time slabs.
    if ((m_productKind & product_kind::timeDimension) != 0 && !m_reader.outputTimes.empty())
    {
        const std::vector<int32_t> &times = m_reader.outputTimes;
        PutValues(vTime, {0}, {times.size()}, times.size(), [&](size_t i) { return double(times[i]); });
    }
}

// Drives the reader from the first read through each output step to the final read, writing
// per-time slabs on the way and the maxima at the end. Any nonzero code ends it at once and is
// passed to the caller, which leaves the later variables unwritten.
int32_t CExportNC::WriteData()
{
    // The counts add up over all steps of a run: a cell that is NaN in three steps counts three
    // times. They must start from zero here for ReportNotNumbers to speak of this run alone.
    std::fill(std::begin(m_notNumbers), std::end(m_notNumbers), size_t(0));
    m_maxima.lastTime = -1;
    m_maxima.lastStep = 1;
    m_maxima.Resize(m_reader.groundGrid.rows, m_reader.groundGrid.columns, MaxCell{});
    m_values = ValueGrid{};
    if (const int32_t code = m_reader.ReadFirst(m_values, m_maxima))
        return code;

    const std::vector<int32_t> &times = m_reader.outputTimes;
    if (const int32_t code = Context().SetTotal(static_cast<int64_t>(times.size())))
        return code;
    const int32_t kind = m_productKind;
    const bool perTime = (kind & product_kind::timeDimension) != 0;
    const bool raw = m_rawFloats;
    // Stands in for cells beyond the end of m_values, so a grid with fewer cells than the ground
    // grid still fills its slab.
    const ValueCell dry;
    // m_values is captured by reference, so the one lambda serves the whole loop and sees what the
    // latest ReadStep left there.
    auto cell = [&](size_t i) -> const ValueCell &
    { return i < m_values.CellCount() ? m_values.cells[i] : dry; };
    for (size_t step = 0; step < times.size(); ++step)
    {
        if (const int32_t code = Context().ReportStep(static_cast<int64_t>(step)))
            return code;
        // The step is read even when nothing is written per time, because m_maxima is handed to
        // each read and is needed after the loop.
        if (const int32_t code = m_reader.ReadStep(static_cast<int32_t>(step), m_values, m_maxima))
            return code;
        if (!perTime)
            continue;
        const int64_t t = static_cast<int64_t>(step);
        if ((kind & product_kind::perTimeDepth) != 0)
        {
            if (const int32_t code = PutGridPolled(vDepth, t,
                                                   [&](size_t i)
                                                   {
                                                       const float d = cell(i).depth;
                                                       return raw ? double(d) : nc_packing::PackPositive(d);
                                                   }))
                return code;
            // Water levels are nested in the depth products: without perTimeDepth they are not
            // written, whatever m_waterLevels says.
            if (m_waterLevels)
            {
                if (const int32_t code = PutGridPolled(vWlev, t,
                                                       [&](size_t i)
                                                       {
                                                           const ValueCell &c = cell(i);
                                                           // A negative depth marks a cell without water. It
                                                           // gets the code in raw and packed output alike, and
                                                           // its level is never looked at.
                                                           if (c.depth < 0)
                                                               return nc_packing::kGroundNoDataCode;
                                                           return raw ? double(c.level)
                                                                      : nc_packing::PackLevel(c.level);
                                                       }))
                    return code;
            }
        }
        if ((kind & product_kind::perTimeSpeed) != 0)
        {
            if (const int32_t code = PutGridPolled(vSpeed, t,
                                                   [&](size_t i)
                                                   {
                                                       const ValueCell &c = cell(i);
                                                       // Here too the depth decides: a cell of negative
                                                       // depth gets -1 in both modes, before its components
                                                       // are used.
                                                       if (c.depth < 0)
                                                           return -1.0;
                                                       // The speed is the length of the velocity vector: u
                                                       // = 3 and v = -4 give 5.
                                                       const float s = std::sqrt(c.u * c.u + c.v * c.v);
                                                       return raw ? double(s) : nc_packing::PackPositive(s);
                                                   }))
                return code;
            for (const bool east : {true, false})
            {
                if (const int32_t code = PutGridPolled(east ? vU : vV, t,
                                                       [&](size_t i)
                                                       {
                                                           const float component =
                                                               east ? cell(i).u : cell(i).v;
                                                           return raw ? double(component)
                                                                      : nc_packing::PackComponent(component);
                                                       }))
                    return code;
            }
        }
    }
    // The final read still receives m_maxima, so it has to come before WriteMaxima.
    if (const int32_t code = m_reader.ReadFinal(m_maxima))
        return code;
    // The code is kept instead of returned at once, so the NaN warnings are logged even when
    // WriteMaxima stops early.
    const int32_t code = WriteMaxima();
    ReportNotNumbers();
    return code;
}

// Logs one warning for each variable that had NaNs, not one per cell. The fill value is computed
// again from the same type and validMin that PutValues used, so the number in the log matches the
// one in the file.
void CExportNC::ReportNotNumbers() const
{
    for (int v = 0; v < kVariableCount; ++v)
        if (m_notNumbers[v] != 0)
            PvxSysLog(ORVA::syslog_warning, L"%Iu values of the variable \"%s\" were not numbers: written as its fill value %.15g.\n",
                      m_notNumbers[v], m_vars[v].name.GetString(),
                      nc_detail::FillValue(m_vars[v].type, m_vars[v].validMin));
}

// Writes the grids that have no time dimension, each chosen by its bit in m_productKind, except
// the mesh codes, which are written for every product. It relies on m_maxima being complete, so
// WriteData calls it after its last read.
int32_t CExportNC::WriteMaxima()
{
    const int32_t kind = m_productKind;
    const bool raw = m_rawFloats;
    const std::vector<MaxCell> &maxima = m_maxima.cells;
    const std::vector<GroundCell> &ground = m_reader.groundGrid.cells;
    const MaxCell none;
    // Cells beyond the end of either list fall back to a default MaxCell or to kNoGround, so the
    // two lists may be shorter than the grid.
    auto max = [&](size_t i) -> const MaxCell & { return i < maxima.size() ? maxima[i] : none; };
    auto elevation = [&](size_t i) { return i < ground.size() ? ground[i].elevation : kNoGround; };

    if ((kind & product_kind::groundElevation) != 0)
    {
        if (const int32_t code =
                PutGridPolled(vGlev, -1, [&](size_t i) { return nc_packing::PackGround(elevation(i), raw); }))
            return code;
    }
    WriteMeshCodes();
    // WriteMeshCodes returns nothing, so a pending abort is picked up here before the larger set
    // of maxima begins.
    if (const int32_t code = Context().AbortCode())
        return code;
    if ((kind & product_kind::maxDepth) != 0)
    {
        if (const int32_t code = PutGridPolled(vDepthMax, -1,
                                               [&](size_t i)
                                               {
                                                   const float m = max(i).maxDepth;
                                                   return raw ? double(m) : nc_packing::PackPositive(m);
                                               }))
            return code;
        if (m_waterLevels)
        {
            if (const int32_t code = PutGridPolled(vWlevMax, -1,
                                                   [&](size_t i)
                                                   {
                                                       const float m = max(i).maxDepth;
                                                       const float g = elevation(i);
                                                       double groundCode = 0;
                                                       // The order matters: a cell with a negative maximum
                                                       // depth gets the no-data code even if its ground has
                                                       // a code of its own. Only a cell with water is then
                                                       // tested for a special ground value, whose code
                                                       // replaces the level.
                                                       if (m < 0)
                                                           return nc_packing::kGroundNoDataCode;
                                                       if (nc_packing::GroundCode(g, groundCode))
                                                           return groundCode;
                                                       // Ground at 12.5 with a maximum depth of 1.25 gives
                                                       // a level of 13.75.
                                                       const float level = g + m;
                                                       return raw ? double(level)
                                                                  : nc_packing::PackLevel(level);
                                                   }))
                return code;
        }
    }
    if ((kind & product_kind::maxSpeed) != 0)
    {
        if (const int32_t code = PutGridPolled(vSpeedMax, -1,
                                               [&](size_t i)
                                               {
                                                   const float s = max(i).maxSpeed;
                                                   return raw ? double(s) : nc_packing::PackPositive(s);
                                               }))
            return code;
        for (const bool east : {true, false})
        {
            if (const int32_t code =
                    PutGridPolled(east ? vUMax : vVMax, -1,
                                  [&](size_t i)
                                  {
                                      const float component = east ? max(i).uAtMaxSpeed : max(i).vAtMaxSpeed;
                                      return raw ? double(component) : nc_packing::PackComponent(component);
                                  }))
                return code;
        }
    }
    if ((kind & product_kind::timeVariables) != 0)
    {
        if (const int32_t code =
                PutGridPolled(vTimeOfMax, -1, [&](size_t i) { return double(max(i).timeOfMaxDepth); }))
            return code;
        if (const int32_t code =
                PutGridPolled(vArrival, -1, [&](size_t i) { return double(max(i).firstTime); }))
            return code;
        for (int k = 0; k < MaxCell::kThresholds; ++k)
        {
            // The enumerators for the thresholds must follow vT50 without gaps and in the order of
            // the fall array, since the variable is found by adding k.
            if (const int32_t code = PutGridPolled(static_cast<Variable>(vT50 + k), -1,
                                                   [&](size_t i) { return double(max(i).fall[k]); }))
                return code;
        }
    }
    // The index must be a valid position in both rise and fall. It is used only when one of the
    // duration products is asked for.
    const int32_t index = m_thresholdIndex;
    auto duration = [&](size_t i)
    {
        const MaxCell &m = max(i);
        // A negative rise means the threshold was never reached and yields -1. Otherwise a rise of
        // 600 and a fall of 4200 give 3600. Both are widened to double before the subtraction.
        return m.rise[index] < 0 ? -1.0 : double(m.fall[index]) - double(m.rise[index]);
    };
    if ((kind & product_kind::duration) != 0)
    {
        if (const int32_t code = PutGridPolled(vDuration, -1, duration))
            return code;
    }
    if ((kind & product_kind::longestDuration) != 0)
    {
        if (const int32_t code = PutGridPolled(vDurationLongest, -1, duration))
            return code;
    }
    if ((kind & product_kind::dangerZones) != 0)
    {
        if (const int32_t code =
                PutGridPolled(vDangerZone, -1, [&](size_t i) { return double(max(i).flags); }))
            return code;
    }
    return result::success;
}

// Splits the mesh code text of each cell centre into two numbers, collected for the whole grid and
// then written as two slabs. A text of "5339452712" gives 53394527 on level 0 and 12 on level 1.
void CExportNC::WriteMeshCodes()
{
    const int32_t rows = m_reader.groundGrid.rows;
    const int32_t columns = m_reader.groundGrid.columns;
    const size_t cells = size_t(rows) * size_t(columns);
    // Both levels share one vector, the second starting at position cells. In a grid of 2 rows and
    // 3 columns, the cell at row 1, column 2 has i = 5 and uses positions 5 and 11. Anything not
    // filled in below stays -1.
    std::vector<int32_t> levels(2 * cells, -1);
    const MeshCode &code = m_reader.grid.meshCode;
    ORVA::latlon position;
    ORVA::CStringW text;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
        {
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            code.Format(m_reader.GetCellCenter(position, r, c), text);
            const int length = text.GetLength();
            // A cell for which Format leaves the text empty keeps -1 on both levels.
            if (length == 0)
                continue;
            int64_t value = 0;
            const ORVA::CStringW square = text.Left(8);
            if (DecimalInteger(square.GetString(), value))
                levels[i] = static_cast<int32_t>(value);
            // A text of eight characters or fewer has no second part, so level 1 stays -1. The
            // part is stored as a number, so its leading zeros are lost: "05" becomes 5.
            if (length > 8 && DecimalInteger(text.GetString() + 8, value))
                levels[cells + i] = static_cast<int32_t>(value);
        }
    // The level takes the place of the time index as the leading dimension of the slab.
    for (int64_t level = 0; level < 2; ++level)
        PutGrid(vMeshCode, level, [&](size_t i) { return double(levels[size_t(level) * cells + i]); });
}
