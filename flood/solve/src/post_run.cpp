// The post-run outputs of a real-time run: the alert log and the pladu folder, read back from the
// closed simulation log set.
#include <pvx/post_run.h>

#include <pvx/condition_folder.h>
#include <pvx/diffusional_river.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/qrvs_log.h>
#include <pvx/water_gauge.h>

#include <orva/stdio_file_ex.h>
#include <orva/systime.h>

#include <algorithm>
#include <cmath>

namespace msg = pvxsolve_msg;

namespace
{
// Bytes of one cell in a river section of the extension file; of these ReadGeometry uses the
// leading double alone.
constexpr int32_t kRiverCellRecordSize = 72;
// Bytes of one plane block in a data record. The blocks are not read here, so the size serves to
// step over them to the river blocks.
constexpr uint64_t kPlaneTileSize = 15316;
// In milliseconds, like the times it is compared with.
constexpr int64_t kSixHours = 6 * 3600000LL;

// A river name in a comma-separated line: a comma or a line break would add fields or lines.
ORVA::CStringW FieldText(const ORVA::CStringW &text)
{
    ORVA::CStringW out(text);
    for (int k = 0; k < out.GetLength(); ++k)
        if (out[k] == L',' || out[k] == L'\r' || out[k] == L'\n')
            out.SetAt(k, L'_');
    return out;
}

// A folder name made of names from the project: separators and control characters become '_', and
// a name of dots alone '_', so that it always names one folder directly below its parent.
ORVA::CStringW FolderName(const ORVA::CStringW &text)
{
    ORVA::CStringW out(text);
    // Runs before the test for dots, so "../x" becomes ".._x", a single name, and does not count
    // as one of the dot names.
    for (int k = 0; k < out.GetLength(); ++k)
        if (out[k] == L'/' || out[k] == L'\\' || out[k] < 32 || out[k] == 127)
            out.SetAt(k, L'_');
    if (out == L"." || out == L"..")
        out = L"_";
    return out;
}

// The length comes from the file, so it is compared with the room left below INT64_MAX before it
// is added; the sum can then not overflow. A negative position counts as failure.
bool SkipData(CQrvsLogFile &file, uint64_t length)
{
    const int64_t position = file.Position();
    return position >= 0 && length <= uint64_t(INT64_MAX - position) && file.SetPos(position + int64_t(length));
}

// "%04d/%02d/%02d,%02d:%02d" of the time in local time.
void PrintDate(ORVA::stdio_file_ex &file, int64_t time)
{
    const ORVA::dt t = ORVA::systime(time).localtime();
    file.printf("%04d/%02d/%02d,%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}
} // namespace

// Gathers the gauges of the valid rivers; without a river manager the list stays empty. The
// entries hold plain pointers into the project, which therefore has to outlive this object.
CPvxPostRun::CPvxPostRun(CPvxProject &project, int64_t referenceTime)
    : m_project(project), m_referenceTime(referenceTime)
{
    CPvxDiffusionalRiverMgr *manager = project.Folder().FindManager<CPvxDiffusionalRiverMgr>();
    if (manager == nullptr)
        return;
    for (CPvxCondition *child : manager->Children())
    {
        auto *river = dynamic_cast<CPvxDiffusionalRiver *>(child);
        if (river == nullptr || !river->IsValid())
            continue;
        for (CPvxCondition *item : river->m_waterGauges)
            if (auto *gauge = dynamic_cast<CPvxWaterGauge *>(item))
            {
                CPvxPostRunGauge entry;
                entry.river = river;
                entry.gauge = gauge;
                gauges.push_back(std::move(entry));
            }
    }
}

// Rounds to whole hundreds of metres: 1260 becomes 1300, while the exact halves 1250 and 1350
// become 1200 and 1400.
double CPvxPostRun::RoundDistance(double metres)
{
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    return std::nearbyint(metres / 100.0) * 100.0;
}

// Index of the position closest to the value, or -1 when there are none. The positions must be
// ascending for the binary search. Values beyond either end take the end cell.
int32_t CPvxPostRun::NearestCell(const std::vector<double> &positions, double value)
{
    if (positions.empty())
        return -1;
    const size_t upper = size_t(std::lower_bound(positions.begin(), positions.end(), value) - positions.begin());
    if (upper == 0)
        return 0;
    if (upper == positions.size())
        return int32_t(positions.size() - 1);
    // A tie goes to the upper cell: with positions 0, 100 and 200, the value 140 gives index 1 and
    // 150 gives index 2.
    return value - positions[upper - 1] < positions[upper] - value ? int32_t(upper - 1) : int32_t(upper);
}

// Walks the sections after the header, each with a type and a length, and fills geometry with the
// cell positions by river. Type 0 is the regular end; running out of data before it is a failure.
// On failure, rivers read so far stay in geometry.
bool CPvxPostRun::ReadGeometry(CQrvsLogReader &reader)
{
    using namespace pvx_bytes;
    CQrvsLogFile &file = reader.File(CQrvsLogFileSet::kExtensionFile);
    if (!file.SetPos(kQrvsExtensionHeaderSize))
        return false;
    for (;;)
    {
        uint8_t head[8];
        if (!reader.ReadExtension(head, sizeof head))
            return false;
        const int32_t type = GetI32(head);
        const uint32_t length = GetU32(head + 4);
        if (type == 0)
            return true;
        // Sections of other types are stepped over by their length, so they do not stop the
        // reading.
        if (type != 1)
        {
            if (!SkipData(file, length))
                return false;
            continue;
        }
        uint8_t river[12];
        if (length < sizeof river || !reader.ReadExtension(river, sizeof river))
            return false;
        const uint32_t cells = GetU32(river + 4);
        // The length must fit the cell count exactly, for example 228 bytes for 3 cells. The
        // product is taken in 64 bits so that a large count cannot wrap round to a matching
        // length.
        if (uint64_t(length) != 12 + uint64_t(kRiverCellRecordSize) * cells)
            return false;
        // Read cell by cell: a count the file does not hold ends at its end, not in an allocation.
        std::vector<double> positions;
        uint8_t record[kRiverCellRecordSize];
        for (uint32_t k = 0; k < cells; ++k)
        {
            if (!reader.ReadExtension(record, sizeof record))
                return false;
            positions.push_back(GetF64(record));
        }
        // A later section for the same river replaces the earlier one.
        geometry[GetI32(river)] = std::move(positions);
    }
}

// Reads the log in a fixed order: the river geometry, then the nearest cell of each gauge, then
// the records, which fill the alerts and the gauges' levels. The write methods use what this
// leaves behind, so it has to run before them.
bool CPvxPostRun::ReadLog(const ORVA::pathname &base, bool alertsWanted, bool pladuWanted)
{
    using namespace pvx_bytes;
    CQrvsLogReader reader;
    int error = 0;
    if (!reader.Open(base, true, error))
    {
        PvxLogMessage(ORVA::syslog_error, error != 0 ? msg::openSimulationLogFailed : msg::invalidSimulationLogFormat,
                      base.c_str());
        return false;
    }
    if (!ReadGeometry(reader))
    {
        PvxLogMessage(ORVA::syslog_error, msg::readRiverDataFailed);
        return false;
    }
    // Logged as a warning only, but the result is still false, since without positions no gauge
    // can be placed.
    if (geometry.empty())
    {
        PvxLogMessage(ORVA::syslog_warning, msg::riverDataDoesNotExist);
        return false;
    }
    for (CPvxPostRunGauge &entry : gauges)
    {
        const auto found = geometry.find(entry.river->m_riverId.value);
        if (found == geometry.end())
        {
            PvxLogMessage(ORVA::syslog_error, msg::cannotGetWaterGaugeData);
            return false;
        }
        // Cell positions carry the opposite sign to gauge distances, so a gauge at 1200 is looked
        // up at -1200. FindOverflows turns the sign back for the same reason.
        entry.cell = NearestCell(found->second, -entry.gauge->m_distance.value);
    }

    CQrvsLogFile &data = reader.File(CQrvsLogFileSet::kDataFile);
    const int64_t dataLength = data.file_length();
    std::vector<uint8_t> cells;
    for (int64_t k = 0; k < reader.RecordCount(); ++k)
    {
        QrvsRecordHeader header;
        if (!reader.SeekRecord(k) || !reader.ReadRecordHeader(header))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readSimulationLogFailed);
            return false;
        }
        // Nothing needs to be stepped over here, as SeekRecord places the next record by its
        // number.
        if (header.time < m_referenceTime)
            continue;
        // Milliseconds since the reference time; never negative after the test above, and 0 for a
        // record exactly at it.
        const int64_t offset = header.time - m_referenceTime;
        // The plane blocks lie between the record header and the river blocks, so they have to be
        // passed even though nothing in them is used.
        if (!SkipData(data, uint64_t(header.blocks) * kPlaneTileSize))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readSimulationLogFailed);
            return false;
        }
        for (uint32_t b = 0; b < header.riverBlocks; ++b)
        {
            uint8_t head[12];
            bool ok = reader.ReadData(head, sizeof head);
            const uint32_t n = ok ? GetU32(head + 4) : 0;
            // The section must lie within the file before it is sized.
            ok = ok && dataLength >= 0 && uint64_t(n) * 17 <= uint64_t(dataLength - data.Position());
            if (ok)
            {
                cells.resize(size_t(n) * 17);
                ok = reader.ReadData(cells.data(), cells.size());
            }
            if (!ok)
            {
                PvxLogMessage(ORVA::syslog_error, msg::readSimulationLogFailed);
                return false;
            }
            const int32_t riverId = GetI32(head);
            // A section is 17 bytes a cell, laid out array by array rather than cell by cell. For
            // 10 cells the depths start at 0, the levels at 40, the discharges at 120 and the
            // one-byte codes at 160; the bytes from 80 to 119 are not used.
            const uint8_t *depth = cells.data();
            const uint8_t *level = depth + 4 * size_t(n);
            const uint8_t *discharge = level + 8 * size_t(n);
            const uint8_t *codes = depth + 16 * size_t(n);
            if (alertsWanted)
            {
                const auto found = geometry.find(riverId);
                if (found != geometry.end())
                    FindOverflows(offset, riverId, found->second, codes, n);
                for (CPvxPostRunGauge &entry : gauges)
                {
                    // Class 5 is the highest and final, so such a gauge is no longer looked at. A
                    // cell without a positive depth is passed over, whatever its level says.
                    if (entry.river->m_riverId.value != riverId || entry.cell < 0 || uint32_t(entry.cell) >= n ||
                        entry.alertClass == 5 || !(GetF32(depth + 4 * size_t(entry.cell)) > 0))
                        continue;
                    // No entry is added here because overflowing cells are reported by
                    // FindOverflows. Setting the class keeps lower level alerts from following
                    // later.
                    if (codes[entry.cell] != 0)
                    {
                        entry.alertClass = 5;
                        continue;
                    }
                    const float value = GetF32(level + 4 * size_t(entry.cell));
                    int32_t reached = -1;
                    // Searches from the highest class down and stops at the first level reached;
                    // unset levels are passed over. With levels 1, 2, 3, unset and 5, a water
                    // level of 3.2 gives class 2.
                    for (int32_t c = 4; c >= 0 && reached < 0; --c)
                    {
                        const double alert = entry.gauge->m_alertLevel.value[size_t(c)];
                        if (alert != CPvxWaterGauge::kNoAlertLevel && alert <= value)
                            reached = c;
                    }
                    // Only a rise above the highest class so far makes an entry; falling water, or
                    // reaching the same class again, makes none.
                    if (reached > entry.alertClass)
                    {
                        entry.alertClass = reached;
                        const double distance = RoundDistance(entry.gauge->m_distance.value);
                        alerts.push_back({offset, riverId, entry.river->m_name.value, reached, distance, distance});
                    }
                }
            }
            // Independent of the alerts: a level is kept for every record from the reference time
            // on, also for a dry cell or a gauge already at class 5.
            if (pladuWanted)
                for (CPvxPostRunGauge &entry : gauges)
                    if (entry.river->m_riverId.value == riverId && entry.cell >= 0 && uint32_t(entry.cell) < n)
                        entry.levels.push_back({offset, GetF32(level + 4 * size_t(entry.cell)),
                                                GetF32(discharge + 4 * size_t(entry.cell))});
        }
    }
    return true;
}

// Adds class 5 entries for stretches of overflowing cells. The set of reported cells lasts over
// all records, so a cell appears once, at the first record in which it overflows.
void CPvxPostRun::FindOverflows(int64_t offset, int32_t riverId, const std::vector<double> &positions,
                                const uint8_t *codes, uint32_t n)
{
    const CPvxBaseRiver *river = PvxFindRiverById(m_project.RiverManagers(), riverId);
    if (river == nullptr || positions.empty())
        return;
    const auto distance = [&](uint32_t cell) {
        // A cell number beyond the known positions takes the last one. The test for empty
        // positions above keeps the subtraction from wrapping.
        return RoundDistance(-positions[std::min<size_t>(cell, positions.size() - 1)]);
    };
    // Within each run of overflowing cells, every group of cells not reported before is one entry.
    uint32_t groupStart = 0;
    bool inGroup = false;
    // Runs one step past the last cell so that a group reaching the end is closed too. New codes 0
    // 1 1 0 1 give the entries 1 to 2 and 4 to 4.
    for (uint32_t k = 0; k <= n; ++k)
    {
        // The order of the tests matters: the bound guards the read of the code, and the insert,
        // which marks the cell as reported, must happen for overflowing cells alone. An already
        // reported cell ends a group just as a dry one does.
        const bool fresh = k < n && codes[k] != 0 && reported.insert({riverId, int32_t(k)}).second;
        if (fresh && !inGroup)
        {
            groupStart = k;
            inGroup = true;
        }
        else if (!fresh && inGroup)
        {
            alerts.push_back({offset, riverId, river->m_name.value, 5, distance(groupStart), distance(k - 1)});
            inGroup = false;
        }
    }
}

// The log is written under a temporary name in the target folder and renamed only after writing
// and closing succeeded, so a failed write does not leave half a log under the final name.
bool CPvxPostRun::WriteAlertLog(const ORVA::pathname &path)
{
    PvxLogMessage(ORVA::syslog_info, msg::savingAlertLogFile, path.c_str());
    const ORVA::pathname folder = path.dirname();
    if (!folder.mkdirheir())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, folder.c_str());
        return false;
    }
    ORVA::pathname temporary;
    ORVA::stdio_file_ex file;
    if (!temporary.temporary_file_name(folder.c_str(), L"tmp") || !file.open(temporary, L"w"))
    {
        if (!temporary.empty())
            temporary.delete_file();
        PvxLogMessage(ORVA::syslog_error, msg::createTempFileFailed, folder.c_str());
        return false;
    }
    const ORVA::dt t = ORVA::systime(m_referenceTime).localtime();
    for (const CPvxAlertEntry &entry : alerts)
    {
        // Each line starts with the reference time, not the alert's own; the alert's time follows
        // as seconds after it, so an offset of 600000 is written as 600.
        file.printf("%04d%02d%02d%02d%02d%02d,%I64d,%d,%S,", t.year, t.month, t.day, t.hour, t.minute, t.second,
                    entry.offset / 1000, entry.alertClass, FieldText(entry.riverName).GetString());
        // Distances are written in kilometres. Gauge alerts have equal ends and give one number;
        // so does an overflow whose ends round to the same hundred metres.
        if (entry.from == entry.to)
            file.printf("%.1f\n", entry.from / 1000.0);
        else // the full-width tilde of code page 932
            file.printf("%.1f\x81\x60%.1f\n", entry.from / 1000.0, entry.to / 1000.0);
    }
    const bool written = !file.is_failed() && file.close();
    const bool moved = written && temporary.rename_file(path, true);
    temporary.delete_file();
    if (!moved)
    {
        PvxLogMessage(ORVA::syslog_error, msg::createAlertLogFileFailed, path.c_str());
        return false;
    }
    return true;
}

// Writes two files: the state at the reference time and the forecast after it. If one fails, the
// other is still written and the result is false.
bool CPvxPostRun::WriteGaugeFiles(const CPvxPostRunGauge &entry, const ORVA::pathname &folder) const
{
    const std::vector<CPvxGaugeRainSample> &rain = entry.gauge->rainfall;
    // Seconds from the sample before. The first sample has none before it and keeps 0, so it adds
    // nothing to the sum.
    std::vector<double> intervals(rain.size(), 0.0);
    for (size_t k = 1; k < rain.size(); ++k)
        intervals[k] = double(rain[k].time - rain[k - 1].time) / 1000.0;
    // Stays in the output as it is when no sample lies exactly at the reference time.
    double current = -9999;
    double sum = 0;
    for (size_t k = 0; k < rain.size(); ++k)
    {
        if (rain[k].time == m_referenceTime)
            current = rain[k].value;
        // The window leaves out its start and includes its end, since a sample's value stands for
        // the time leading up to it. A value of 6 over 600 seconds adds 1.
        if (rain[k].time > m_referenceTime - kSixHours && rain[k].time <= m_referenceTime)
            sum += intervals[k] * rain[k].value / 3600.0;
    }

    bool result = true;
    ORVA::stdio_file_ex file;
    const ORVA::pathname state = folder + L"River_M.wsf";
    if (file.open(state, L"w"))
    {
        file.printf("FILE\nSTATION,R,,,\nDATA,RU\n");
        PrintDate(file, m_referenceTime);
        file.printf(",%.1f,60\nEOD\nDATA,RU\n", current);
        PrintDate(file, m_referenceTime);
        file.printf(",%.1f,360\nEOD\nSTATION,H,,,\n", sum);
        const auto now = std::find_if(entry.levels.begin(), entry.levels.end(),
                                      [](const CPvxPostRunGauge::Level &l) { return l.offset == 0; });
        // Without a record exactly at the reference time, the level and discharge blocks are left
        // out and the file still ends properly.
        if (now != entry.levels.end())
        {
            file.printf("DATA,HU\n");
            PrintDate(file, m_referenceTime);
            file.printf(",%.1f\nEOD\nDATA,QU\n", double(now->level));
            PrintDate(file, m_referenceTime);
            file.printf(",%.1f\nEOD\n", double(now->discharge));
        }
        file.printf("EOF\n");
    }
    if (file.is_failed() || !file.close())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createRiverMFileFailed, state.c_str());
        result = false;
    }

    const ORVA::pathname forecast = folder + L"River_P.wsf";
    if (file.open(forecast, L"w"))
    {
        file.printf("FILE\nSTATION,R,,,\nDATA,RU\n");
        // The sample at the reference time itself belongs to the state file, so only later ones
        // are listed.
        for (const CPvxGaugeRainSample &sample : rain)
            if (sample.time > m_referenceTime)
            {
                PrintDate(file, sample.time);
                file.printf(",%.1f,60\n", double(sample.value));
            }
        file.printf("EOD\nSTATION,H,,,\n");
        // Two passes over the same levels, as the format wants all water levels in one block and
        // all discharges in the next.
        for (const bool discharge : {false, true})
        {
            file.printf(discharge ? "DATA,QU\n" : "DATA,HU\n");
            for (const CPvxPostRunGauge::Level &l : entry.levels)
                if (l.offset > 0)
                {
                    PrintDate(file, m_referenceTime + l.offset);
                    file.printf(",%.1f\n", double(discharge ? l.discharge : l.level));
                }
            file.printf("EOD\n");
        }
        file.printf("EOF\n");
    }
    if (file.is_failed() || !file.close())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createRiverPFileFailed, forecast.c_str());
        result = false;
    }
    return result;
}

// Makes one folder per gauge, named after river and gauge, and a common file with the reference
// time. A gauge that fails is remembered in the result but does not keep the others or the common
// file from being written.
bool CPvxPostRun::WritePladu(const ORVA::pathname &folder)
{
    PvxLogMessage(ORVA::syslog_info, msg::savingPladuData, folder.c_str());
    if (!folder.mkdirheir())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, folder.c_str());
        return false;
    }
    ORVA::pathname base(folder);
    base.append_sepchar(L'\\');
    bool result = true;
    for (const CPvxPostRunGauge &entry : gauges)
    {
        ORVA::pathname gaugeFolder = base;
        // The two names are cleaned one by one before joining: river "A/B" and gauge "C" give
        // "A_B_C".
        gaugeFolder += FolderName(entry.river->m_name.value) + L"_" + FolderName(entry.gauge->m_name.value);
        gaugeFolder += L'/';
        if (!gaugeFolder.mkdir())
        {
            PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, gaugeFolder.c_str());
            result = false;
            continue;
        }
        // The call stands before the earlier result on purpose: the other way round, one failure
        // would skip the files of all later gauges.
        result = WriteGaugeFiles(entry, gaugeFolder) && result;
    }

    const ORVA::pathname common = base + L"common.dat";
    ORVA::stdio_file_ex file;
    const ORVA::dt t = ORVA::systime(m_referenceTime).localtime();
    if (!file.open(common, L"w") ||
        file.printf("%04d-%02d-%02dT%02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute, t.second) < 0 ||
        !file.close())
    {
        file.close();
        PvxLogMessage(ORVA::syslog_error, msg::createCommonDatFileFailed, common.c_str());
        return false;
    }
    return result;
}
