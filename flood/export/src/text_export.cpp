// The "txt" sub-command: a simulation log set as text, one line of header fields, then per
// record a line of its time and tile count and per tile its position and 30 lines each of water
// depths, eastward and northward velocities.
#include <pvx/conv_context.h>
#include <pvx/log_grid.h>
#include <pvx/number_text.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>
#include <pvx/qrvs_log.h>

#include <orva/get_options.h>
#include <orva/pathname.h>
#include <orva/stdio_file_ex.h>
#include <orva/systime.h>

#include <cmath>
#include <cstring>
#include <string>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;
using namespace pvx_bytes;

namespace
{
// A plane block record of the log (log_grid.h) has four int32 bounds: column and row of the first
// own cell, a multiple of 30, then one past the last. The text names a tile by the cell one column
// and row before its first own cell, where the calculation's unit array with its ring of outer
// cells begins.

// Whether the angle has a text form: finite, and its milliseconds of arc within 32 bits (about
// 1,193 degrees either way). The log comes from outside, so its origin may be anything.
bool IsPrintableAngle(double radians)
{
    const double milliseconds = std::fabs(radians * 57.29577951308232) * 3600000 + 0.5;
    return std::isfinite(milliseconds) && milliseconds < 4294967296.0;
}

// An angle (printable) as "degrees,minutes,seconds,milliseconds,". The sign goes with the degrees,
// also when they are 0, so that -0.5 degrees is not read back as +0.5.
bool PutDms(ORVA::stdio_file_ex &out, double radians)
{
    const double d = radians * 57.29577951308232;
    const uint32_t n = static_cast<uint32_t>(std::floor(std::fabs(d) * 3600000 + 0.5));
    const uint32_t degrees = n / 3600000;
    return out.printf(d < 0 ? "-%u,%u,%u,%u," : "%u,%u,%u,%u,", degrees, (n / 60000) % 60, (n / 1000) % 60,
                      n % 1000) >= 0;
}

bool PutTime(ORVA::stdio_file_ex &out, int64_t time, const char *end)
{
    const ORVA::dt t = ORVA::systime(time).localtime();
    return out.printf("%d,%d,%d,%d,%d,%d%s", t.year, t.month, t.day, t.hour, t.minute, t.second, end) >= 0;
}

bool PutHeader(ORVA::stdio_file_ex &out, const QrvsDataHeader &h)
{
    return PutDms(out, h.run.originLatitude) && PutDms(out, h.run.originLongitude) &&
           out.printf("%u,%u,%.*g,%.*g,%u,", h.tileWidth, h.tileHeight, 6,
                      static_cast<double>(h.run.meshSize), 6, static_cast<double>(h.run.meshSize),
                      static_cast<uint32_t>(h.run.logInterval)) >= 0 &&
           PutTime(out, h.run.startTime, ",") && PutTime(out, h.creationTime, "\n");
}

// 30 lines of 30 floats as "%.3f", each a stride apart from the next, starting at first; the
// grid's text goes to the file in one write.
bool PutGrid(ORVA::stdio_file_ex &out, const uint8_t *first, size_t stride, bool clamp_negative)
{
    std::string text;
    text.reserve(kQrvsTileSize * kQrvsTileSize * 12);
    for (size_t row = 0; row < kQrvsTileSize; ++row)
        for (size_t column = 0; column < kQrvsTileSize; ++column)
        {
            double value = GetF32(first + (row * kQrvsTileSize + column) * stride);
            if (clamp_negative && value < 0)
                value = 0;
            pvx_number::AppendFixed(text, value, 3);
            text += column + 1 < kQrvsTileSize ? ',' : '\n';
        }
    return out.write(text.data(), 1, text.size());
}

bool PutTile(ORVA::stdio_file_ex &out, const uint8_t *tile)
{
    // In 64 bits: the stored bounds are anything the file holds, INT32_MIN too.
    return out.printf("%I64d,%I64d\n", int64_t{GetI32(tile)} - 1, int64_t{GetI32(tile + 4)} - 1) >= 0 &&
           PutGrid(out, tile + kTileDepthOffset, 4, true) &&
           PutGrid(out, tile + kTileVelocityOffset, 8, false) &&
           PutGrid(out, tile + kTileVelocityOffset + 4, 8, false);
}
} // namespace

int32_t ReadLogFailed()
{
    PvxLogMessage(ORVA::syslog_error, msg::readLogFileFailed);
    return result::readLog;
}

int32_t TakeInputArgument(const ORVA::CGetOptions &parser, ORVA::pathname &input)
{
    const int32_t rest = parser.GetArgumentCount() - parser.GetIndex();
    if (rest < 1)
    {
        PvxLogMessage(ORVA::syslog_error, msg::noInputName);
        return result::usage;
    }
    if (rest > 1)
    {
        PvxLogMessage(ORVA::syslog_error, msg::tooManyParameters);
        return result::usage;
    }
    input = parser.WholeArguments()[parser.GetIndex()];
    return result::success;
}

int32_t CConvContext::ExportText(int argc, const wchar_t *const *argv)
{
    ORVA::CGetOptions parser(argc, argv, L"o:v$:#:h");
    ORVA::pathname output;
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        switch (option)
        {
        case L'o':
            output = parser.GetArgument();
            output.slash_to_backsl();
            break;
        case L'v':
            SetVerbose();
            break;
        case L'$':
            if (!SetProgressWindow(parser.GetArgument()))
                return result::usage;
            break;
        case L'#':
            if (!SetAbortEvent(parser.GetArgument()))
                return result::usage;
            break;
        default:
            return result::usage;
        }
    }
    ORVA::pathname input;
    if (const int32_t code = TakeInputArgument(parser, input))
        return code;
    if (output.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noOutputName);
        return result::usage;
    }
    input.slash_to_backsl();
    return ExportTextFile(input.c_str(), output.c_str());
}

int32_t CConvContext::ExportTextFile(const wchar_t *input, const wchar_t *output)
{
    if (const int32_t code = StartWatcher())
        return code;

    CQrvsLogReader log;
    int error = 0;
    if (!log.Open(ORVA::pathname(input), false, error))
    {
        log.Close();
        PvxLogMessage(ORVA::syslog_error, msg::openSimulationLogFileFailed, input);
        return result::openLog;
    }
    ORVA::stdio_file_ex out;
    if (!out.open(ORVA::pathname(output), L"w"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, output);
        return result::createOutput;
    }
    auto write_failed = [&]
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveOutputFileFailed, output);
        return result::writeOutput;
    };

    const int64_t records = log.RecordCount();
    if (const int32_t code = SetTotal(records))
        return code;
    const QrvsDataHeader header = log.DataHeader();
    if (!IsPrintableAngle(header.run.originLatitude) || !IsPrintableAngle(header.run.originLongitude))
        return ReadLogFailed();
    if (!PutHeader(out, header))
        return write_failed();

    // One tile at a time through a fixed buffer: a hostile tile count ends at the first short read.
    uint8_t tile[kTileRecordBytes];
    for (int64_t n = 0; n < records; ++n)
    {
        if (const int32_t code = ReportStep(n))
            return code;
        QrvsRecordHeader record;
        if (!log.SeekRecord(n) || !log.ReadRecordHeader(record))
            return ReadLogFailed();
        const int64_t seconds = QrvsElapsedMs(record.time, header.run.startTime) / 1000;
        if (out.printf("%I64u,%u\n", static_cast<uint64_t>(seconds), record.blocks) < 0)
            return write_failed();
        for (uint32_t i = 0; i < record.blocks; ++i)
        {
            if (const int32_t code = AbortCode())
                return code;
            if (!log.ReadData(tile, sizeof tile))
                return ReadLogFailed();
            if (!PutTile(out, tile))
                return write_failed();
        }
        if (!out.flush())
            return write_failed();
    }
    // Closing writes what is still buffered; a failure there is a failed export, not a success.
    if (!out.close())
        return write_failed();
    log.Close();
    return result::success;
}
