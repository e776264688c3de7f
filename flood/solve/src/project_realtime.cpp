// The real-time inputs of a project load: the river water-level observations (the radar rain is
// radar_rain.cpp).
#include <pvx/diffusional_river.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/realtime_inputs.h>
#include <pvx/water_gauge.h>

#include <orva/xml_document.h>
#include <orva/xml_value.h>

namespace msg = pvxsolve_msg;

namespace
{
using pvx_realtime::kMillisecondsPerHour;
using pvx_realtime::kStepMilliseconds;

// A station code becomes part of a file name: one that could name another folder, or holds a
// control character, names no file.
bool IsSafeCode(const std::wstring &code)
{
    // Two dots are refused anywhere in the code, so "a..b" fails as well as "..". An empty code
    // passes here; gauges without a code are left out earlier, when the map is built.
    if (code.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : code)
        if (c == L'/' || c == L'\\' || c < 32 || c == 127)
            return false;
    return true;
}

std::wstring Trimmed(const ORVA::xml::textNodeValue &value)
{
    // The text is copied by the trimmed length and not up to its terminator, so trailing blanks
    // stay out. A missing value gives an empty string, which callers treat as no value.
    size_t length = 0;
    const wchar_t *text = value.trim(length);
    return text != nullptr ? std::wstring(text, length) : std::wstring();
}
} // namespace

// Replaces each % and the letter after it with a field. Numbers are padded with zeros, so
// "%y%m%d%H%M00" for 3 May 2024, 07:10 gives 20240503071000. An unknown letter stands for itself,
// which makes "%%" a single percent sign.
ORVA::CStringW PvxExpandRealtimePattern(const wchar_t *pattern, const ORVA::dt &fields, const wchar_t *code,
                                        const wchar_t *b, const wchar_t *e)
{
    ORVA::CStringW out;
    for (const wchar_t *p = pattern; *p != 0; ++p)
    {
        if (*p != L'%')
        {
            out += *p;
            continue;
        }
        const wchar_t c = *++p;
        // A pattern ending in a lone % has to stop here, since the ++p of the loop would otherwise
        // step past the terminator.
        if (c == 0)
            break;
        switch (c)
        {
        case L'C':
            out += code;
            break;
        case L'b':
            out += b;
            break;
        case L'e':
            out += e;
            break;
        case L'y':
            out.AppendFormat(L"%04d", int(fields.year));
            break;
        case L'm':
            out.AppendFormat(L"%02d", int(fields.month));
            break;
        case L'd':
            out.AppendFormat(L"%02d", int(fields.day));
            break;
        case L'H':
            out.AppendFormat(L"%02d", int(fields.hour));
            break;
        case L'M':
            out.AppendFormat(L"%02d", int(fields.minute));
            break;
        case L'S':
            out.AppendFormat(L"%02d", int(fields.second));
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// --- CPvxWaterLevelSource ----------------------------------------------------------------------------

CPvxWaterLevelSource::CPvxWaterLevelSource(const ORVA::pathname &folder, const GaugeMap &gauges)
    : m_pattern(folder.string() + L"117001-%C-0000-%y%m%d%H%M00.xml"), m_gauges(gauges)
{
    // The map key is station and point. Collecting the stations in a set leaves one entry per
    // station, so a file shared by several gauges is read once per time step.
    for (const auto &[key, gauge] : gauges)
        m_stationCodes.insert(key.first);
}

// Reads the file of one station at one time and appends its levels to the matching gauges. The
// time in the file name is in UTC. The offset is stored beside each level as its time in seconds
// from the start of the observations.
bool CPvxWaterLevelSource::Load(int64_t time, int32_t offset, const std::wstring &stationCode)
{
    const ORVA::dt fields = ORVA::systime(time).universal_time();
    const ORVA::CStringW path = PvxExpandRealtimePattern(m_pattern, fields, stationCode.c_str(), L"0101", L"0000");
    const wchar_t *const args[] = {path.GetString()};

    ORVA::xml::document_ptr document = platform::xml::create_document();
    // The code is checked before load is called, so a refused code opens nothing; the path built
    // from it only appears in the message.
    if (!IsSafeCode(stationCode) || !document->load(path.GetString()))
    {
        PvxLogMessage(ORVA::syslog_error, msg::openTelemeterFileFailed, args, 1);
        return false;
    }
    const ORVA::xml::node_ptr product = ORVA::xml::selectNode(document, L"/product");
    if (!product)
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidTelemeterFileFormat, args, 1);
        return false;
    }
    // Only required to exist: the code of the file name is the one used.
    if (!ORVA::xml::selectNode(product, L"prodIdInfo/stationCode"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::cannotGetStationCode, args, 1);
        return false;
    }
    // Both the point and its water level must carry error code 0. A flagged reading is therefore
    // skipped and leaves a gap in the series, not a wrong level.
    const ORVA::xml::node_list_ptr points =
        ORVA::xml::selectNodes(product, L"point[@errorCode='0'][observation/waterLevel[@errorCode='0']]");
    for (int32_t k = 0; k < ORVA::xml::safeGetLength(points); ++k)
    {
        const ORVA::xml::node_ptr point = points->item(k);
        const ORVA::xml::textNodeValue pointCode(point->attributes(), L"pointCode");
        const std::wstring code = Trimmed(pointCode);
        if (code.empty())
            continue;
        const auto found = m_gauges.find({stationCode, code});
        // A station file may list points for which the project has no gauge; these are passed over
        // without a message.
        if (found == m_gauges.end() || found->second == nullptr)
            continue;
        const ORVA::xml::textNodeValue level(ORVA::xml::selectNode(point, L"observation/waterLevel"));
        double value = 0;
        if (!level.getDouble(value))
            continue;
        found->second->m_observedValue.value.push_back({float(offset), float(value)});
        PvxSysLog(ORVA::syslog_info, L"stationCode:%s pointCode:%s seconds:%d waterLevel:%f\n", stationCode.c_str(),
                  code.c_str(), offset, value);
    }
    PvxSysLog(ORVA::syslog_info, L"load %s.\n", path.GetString());
    return true;
}

// --- The project's part ----------------------------------------------------------------------------

bool CPvxProject::PrepareWaterLevelObservations()
{
    CPvxDiffusionalRiverMgr *manager = m_folder->FindManager<CPvxDiffusionalRiverMgr>();
    if (manager == nullptr)
        return false;
    // The last gauge of a key wins.
    CPvxWaterLevelSource::GaugeMap gauges;
    for (CPvxCondition *child : manager->Children())
    {
        auto *river = dynamic_cast<CPvxDiffusionalRiver *>(child);
        if (river == nullptr || !river->IsValid())
            continue;
        for (CPvxCondition *item : river->m_waterGauges)
        {
            auto *gauge = dynamic_cast<CPvxWaterGauge *>(item);
            if (gauge == nullptr || !gauge->IsValid() || gauge->m_stationCode.value.IsEmpty() ||
                gauge->m_pointCode.value.IsEmpty())
                continue;
            gauges[{std::wstring(gauge->m_stationCode.value.GetString()),
                    std::wstring(gauge->m_pointCode.value.GetString())}] = gauge;
        }
    }
    // Without gauges there is nothing to read, and the project times stay as they are at this
    // point.
    if (gauges.empty())
        return true;
    // Load only appends, so values that came with the project are removed first; otherwise they
    // would be mixed with the new series.
    for (const auto &[key, gauge] : gauges)
        gauge->m_observedValue.value.clear();

    const CPvxCalcSettings &s = *m_settings;
    CPvxWaterLevelSource source(s.nerimFolder, gauges);
    const int64_t first = s.referenceTime.value() - int64_t(s.nHours) * kMillisecondsPerHour;
    // Six steps an hour, with both ends included: nHours 3 gives 19 steps, with offsets 0, 600 and
    // so on up to 10800. Time is the outer loop, which keeps the values of each gauge in ascending
    // order. The result of Load is ignored, so a missing file costs one reading and an error line,
    // but not the run.
    for (int64_t step = 0; step <= int64_t(s.nHours) * 6; ++step)
        for (const std::wstring &code : source.StationCodes())
            source.Load(first + step * kStepMilliseconds, int32_t(step * 600), code);

    // The offsets stored above count from nHours before the reference time, so the simulation has
    // to start at that same moment for them to line up.
    m_referenceTime.value = s.referenceTime.value();
    m_referenceTime.set = true;
    m_simTime.value = m_referenceTime.value - int64_t(s.nHours) * kMillisecondsPerHour;
    return true;
}
