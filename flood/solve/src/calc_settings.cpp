// The calculation settings: defaults, the settings file, the command-line options and the
// validation that completes them.
#include <pvx/calc_settings.h>

#include <pvx/pvxsolve_messages.h>

#include <orva/format.h>
#include <orva/geodata/landuse_data.h>
#include <orva/text_scan.h>
#include <orva/xml_config_helper.h>
#include <orva/xml_node_io.h>

#include <platform/text_format.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{
constexpr const wchar_t *kSettingsRoot = L"pluvixSettings";
constexpr const wchar_t *kSettings = L"settings";
constexpr const wchar_t *kNerim = L"nerim";
constexpr const wchar_t *kThreeLayer = L"threeLayerParam";

// The mesh sizes the calculation mesh knows, in metres.
constexpr float kMeshSizes[] = {0.5f, 1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 5000};

// The observation area lies within Japan's radar coverage: latitudes 20 to 47:59:59 and
// longitudes 120 to 149:59:59, in arc seconds.
constexpr uint32_t kMinLatitude = 72000;
// The limits are inclusive ends for the clamp in Validate: 47 * 3600 + 59 * 60 + 59 = 172799, the
// last whole second before 48 degrees.
constexpr uint32_t kMaxLatitude = 172799;
constexpr uint32_t kMinLongitude = 432000;
constexpr uint32_t kMaxLongitude = 539999;

// The field flags of a time text that carries year, month, day, hour and minute.
constexpr int kDateHourMinute = 0xF8;

// Every class starts as fill, then each row overwrites the classes it lists; if a class is listed
// twice, the later row wins. The class number is used as an index with no check, so it must be
// below count.
std::vector<CLanduseParam> MakeTable(size_t count, const CLanduseParam &fill,
                                     std::initializer_list<std::pair<std::initializer_list<int>, CLanduseParam>> rows)
{
    std::vector<CLanduseParam> table(count, fill);
    for (const auto &[classes, values] : rows)
        for (int c : classes)
            table[static_cast<size_t>(c)] = values;
    return table;
}

// The message takes a string argument, so a null option value is logged as empty text.
void LogOptionMessage(uint32_t id, const wchar_t *value)
{
    PvxLogMessage(ORVA::syslog_error, id, value != nullptr ? value : L"");
}

// Checks only that the text is a number of type T. Limits on the value are left to Validate, which
// tests the mesh size and terrain resolution and clamps the log interval.
template <class T> bool ParseOption(const wchar_t *text, T &value, uint32_t message)
{
    if (ORVA::parse_number(text, value, 10))
        return true;
    LogOptionMessage(message, text);
    return false;
}

// "D/M/S D/M/S": latitude, then longitude, each in arc seconds; the corner stays as it was unless
// all six numbers are there.
void ReadCorner(const ORVA::xml::CConfiguration &conf, const wchar_t *key, uint32_t &latitude, uint32_t &longitude)
{
    bool found = false;
    const ORVA::CStringW text = conf.getString(kNerim, key, &found, nullptr);
    if (!found)
        return;
    // These stay uninitialised until the scan fills them, so they may be read only after it
    // reports all six. For example, "35/30/0 139/45/0" gives latitude 35 * 3600 + 30 * 60 = 127800
    // and longitude 139 * 3600 + 45 * 60 = 503100.
    unsigned v[6];
    if (platform::scan_text(text.GetString(), L"%u/%u/%u %u/%u/%u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return;
    latitude = v[0] * 3600 + v[1] * 60 + v[2];
    longitude = v[3] * 3600 + v[4] * 60 + v[5];
}

// Replaces value only when the element is reported as found, so a default or an earlier setting
// survives a file that does not mention it.
void ReadText(const ORVA::xml::CConfiguration &conf, const wchar_t *key, ORVA::CStringW &value)
{
    bool found = false;
    const ORVA::CStringW text = conf.getString(kSettings, key, &found, nullptr);
    if (found)
        value = text;
}

// The settings that a command-line option also sets: a text the option would refuse is refused
// here too, with the option's message.
struct CheckedSetting
{
    const wchar_t *section;
    const wchar_t *name;
    uint32_t message;
    bool (*parses)(const wchar_t *text);
};

// Only the verdict is kept; the parsed number is dropped. T has to be the type of the member that
// the setting fills, otherwise this check and the option could disagree about signs, fractions or
// range.
template <class T> bool ParsesAs(const wchar_t *text)
{
    T value{};
    return ORVA::parse_number(text, value, 10);
}

// Zero is refused here just as ApplyOption refuses it for nerimHours. forecastHours has no such
// rule and accepts 0.
bool ParsesAsHours(const wchar_t *text)
{
    uint32_t hours = 0;
    return ORVA::parse_number(text, hours, 10) && hours != 0;
}

// A numeric setting that is not listed here, such as appLogPurgeDays or extraHours, is read by
// LoadFile without this check of its text. Both terrain resolutions share one message, so the
// element name in the log line tells them apart.
const CheckedSetting kCheckedSettings[] = {
    {kSettings, L"logInterval", pvxsolve_msg::invalidLogInterval, ParsesAs<int32_t>},
    {kSettings, L"calcTime", pvxsolve_msg::invalidCalcTime, ParsesAs<uint32_t>},
    {kSettings, L"meshSize", pvxsolve_msg::invalidMeshSize, ParsesAs<float>},
    {kSettings, L"terrainResolX", pvxsolve_msg::invalidTerrainResol, ParsesAs<float>},
    {kSettings, L"terrainResolY", pvxsolve_msg::invalidTerrainResol, ParsesAs<float>},
    {kSettings, L"calcLimitMinutes", pvxsolve_msg::invalidCalcLimitMinutes, ParsesAs<int32_t>},
    {kNerim, L"nHours", pvxsolve_msg::invalidNerimHours, ParsesAsHours},
    {kNerim, L"forecastHours", pvxsolve_msg::invalidForecastHours, ParsesAs<uint32_t>},
};

// Logs "<file>: <element>: <the option's message>" for every checked setting whose text (white
// space around it aside) does not parse; false when there was one. An empty element is absent.
bool CheckSettingTexts(const ORVA::xml::CConfiguration &conf, const ORVA::pathname &path)
{
    // The loop carries on after a bad setting, so one run reports all of them in table order.
    bool good = true;
    for (const CheckedSetting &setting : kCheckedSettings)
    {
        bool found = false;
        ORVA::CStringW text = conf.getString(setting.section, setting.name, &found, nullptr);
        // Trimming affects this local copy only; LoadFile reads the element again when it fills
        // the member.
        text.Trim();
        if (!found || text.IsEmpty() || setting.parses(text.GetString()))
            continue;
        PvxSysLog(ORVA::syslog_error, L"%s: %s: %s\n", path.c_str(), setting.name,
                  PvxFormatMessage(setting.message, text.GetString()).GetString());
        good = false;
    }
    return good;
}

// Only the first four characters are compared, so an https address matches as well. Validate uses
// the answer to choose the slash direction for dataSet.
bool BeginsWithHttp(const ORVA::pathname &path)
{
    return path.length() >= 4 && ORVA::pathname::compare(path.c_str(), L"http", 4) == 0;
}
} // namespace

// --- Land-use parameters -------------------------------------------------------------------

const std::vector<CLanduseParam> &BuiltinLanduseTable()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference. The rows cover all classes from 0 to 16; the fill values would show only if a
    // class were dropped from them. The table size also sets which index values
    // CLanduseParams::Load accepts.
    static const std::vector<CLanduseParam> table = MakeTable(
        17, {0.025, 0, 10, 0, 6, 1, false},
        {
            {{0}, {0.025, 0, 10, 0, 6, 0.7, false}},
            {{1}, {0.06, 0, 10, 0, 6, 1, true}},
            {{2, 3, 4, 5, 12, 15}, {0.025, 0, 10, 0, 6, 1, false}},
            {{6, 8}, {0.04, 0.25, 0, 0, 2, 0.3, false}},
            {{7, 9}, {0.04, 0.15, 0, 0, 2, 0.3, false}},
            {{10, 13}, {0.04, 0.35, 0, 0, 2, 0.3, false}},
            {{11, 14, 16}, {0.025, 0, 0, 0, 2, 1, false}},
        });
    return table;
}

const std::vector<CLanduseParam> &BuiltinGlccTable()
{
    // As with the land-use table, the rows cover every class, here 0 to 24. Classes 11 to 15 are
    // the ones marked as soil.
    static const std::vector<CLanduseParam> table = MakeTable(
        25, {0.025, 0, 10, 0, 6, 1, false},
        {
            {{0}, {0.025, 0, 10, 0, 6, 0.7, false}},
            {{1}, {0.04, 0.25, 0, 0, 2, 0.3, false}},
            {{2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24}, {0.025, 0, 10, 0, 6, 1, false}},
            {{10}, {0.06, 0, 10, 0, 6, 1, false}},
            {{11, 12, 13, 14, 15}, {0.06, 0, 10, 0, 6, 1, true}},
        });
    return table;
}

// Both copies start out equal. Load changes current alone, so builtin keeps the values from before
// the load.
CLanduseParams::CLanduseParams(const std::vector<CLanduseParam> &table, int32_t kind_)
    : current(table), builtin(table), kind(kind_)
{
}

// Applies the landuse elements of one section to current, one class per element. An attribute that
// is absent or outside its range leaves that field as it was, while the element's other attributes
// still apply.
void CLanduseParams::Load(const ORVA::xml::CConfiguration &document, const wchar_t *section)
{
    struct Range
    {
        const wchar_t *name;
        // A pointer to member lets one loop read, check and store every numeric field; isSoil is a
        // bool and is handled apart.
        double CLanduseParam::*field;
        double low;
        double high;
    };
    // Both ends are allowed. The infinite bounds on effectiveTime let any number through except a
    // NaN, which fails every comparison.
    static constexpr Range kRanges[] = {
        {L"roughness", &CLanduseParam::roughness, 0.001, 10},
        {L"buildingCoverage", &CLanduseParam::buildingCoverage, 0, 0.9},
        {L"sewageAbility", &CLanduseParam::sewageAbility, 0, 10000},
        {L"effectiveTime", &CLanduseParam::effectiveTime, -HUGE_VAL, HUGE_VAL},
        {L"initialAbstraction", &CLanduseParam::initialAbstraction, 0, 1000},
        {L"channelRoughness", &CLanduseParam::channelRoughness, 0.001, 10},
    };
    try
    {
        const ORVA::xml::node_list_ptr nodes = document.selectNodes(section, L"landuse");
        const int32_t count = ORVA::xml::safeGetLength(nodes);
        for (int32_t i = 0; i < count; ++i)
        {
            const ORVA::CXmlAttributeReader attributes(nodes->item(i));
            uint32_t index = 0;
            // An element without a usable index, or with one past the end of the table, is skipped
            // without a message. This test is also what keeps the accesses to current below in
            // bounds.
            if (!attributes.getUInt(L"index", index) || index >= current.size())
                continue;
            // Edits go to a copy that is stored once all attributes are read, so an exception
            // part-way leaves the class unchanged. In the built-in land-use table, class 6 with
            // roughness 0 and buildingCoverage 0.5 keeps roughness 0.04 and takes coverage 0.5. A
            // second element for the same class builds on the first one's result.
            CLanduseParam record = current[index];
            for (const Range &range : kRanges)
            {
                double value = 0;
                if (attributes.getDouble(range.name, value) && value >= range.low && value <= range.high)
                    record.*range.field = value;
            }
            attributes.getBool(L"isSoil", record.isSoil);
            current[index] = record;
        }
    }
    catch (const ORVA::xml::dom_error &error)
    {
        // Running out of memory is passed on to the caller. Any other DOM error is logged and ends
        // this section only: classes already stored keep their new values and LoadFile goes on.
        if (error.code == platform::E_OUTOFMEMORY)
            throw;
        ORVA::ORVASysLog(ORVA::syslog_error, L"CLanduseParams::Load: %s\n", error.message.c_str());
    }
}

// --- Settings ------------------------------------------------------------------------------

CPvxCalcSettings::CPvxCalcSettings()
    : appLogFileName(L"pvxsolve"), appLogPurgeDays(-1), logInterval(60), calcTime(kCalcTimeUnset), meshSize(50),
      terrainResolX(50), terrainResolY(50), calcLimitMinutes(-1), calcInitialState(false), fromRivora(false),
      referenceTime(-1), nHours(0), forecastHours(0), watershedDelineation(true), landuse(BuiltinLanduseTable(), 1),
      glcc(BuiltinGlccTable(), 0), translateTable(ORVA::landuse_data::get_translate_table()),
      translateTableSize(ORVA::landuse_data::get_translate_table_size()), layer1Depth(0.037), coefPermeability21(6.0),
      layer2Depth(0.081), layer2CoefPermeability(0.065), layer3Ebot(0.1), extraPrecip(0), extraHours(0), timestep(0),
      useLocalSysLog(false)
{
}

// Both failure returns come before the first member is assigned, so a false result leaves the
// settings as they were. valueRefused, which may be null, tells a document that did not load
// (false) from one whose checked values did not parse (true).
bool CPvxCalcSettings::LoadFile(const ORVA::pathname &path, bool *valueRefused)
{
    if (valueRefused != nullptr)
        *valueRefused = false;
    ORVA::xml::CConfiguration conf;
    ORVA::xml::LoadErrorInfo info;
    if (!conf.loadDocument(path, &info, false, false, kSettingsRoot))
    {
        PvxSysLog(ORVA::syslog_error, L"%s: %ld: %ld: %s\n", info.url.GetString(), info.line, info.linepos,
                  info.reason.GetString());
        return false;
    }
    // Has to run before the reads below, which would otherwise have changed some members by the
    // time a bad value was found.
    if (!CheckSettingTexts(conf, path))
    {
        if (valueRefused != nullptr)
            *valueRefused = true;
        return false;
    }
    const ORVA::xml::CConfigHelper io(conf, false);

    io.ioPathName(kSettings, L"dataSet", dataSet);
    io.ioPathName(kSettings, L"projectFileName", projectFileName);
    io.ioPathName(kSettings, L"outputFileName", outputFileName);
    io.ioPathName(kSettings, L"dataFolder", dataFolder);
    io.ioPathName(kSettings, L"workDataFolder", workDataFolder);
    ReadText(conf, L"appLogPrefix", appLogPrefix);
    ReadText(conf, L"appLogFileName", appLogFileName);
    io.ioPathName(kSettings, L"appLogFolder", appLogFolder);
    io.ioInt(kSettings, L"appLogPurgeDays", appLogPurgeDays);
    ReadText(conf, L"simLogFileName", simLogFileName);
    io.ioPathName(kSettings, L"simLogFolder", simLogFolder);
    io.ioPathName(kSettings, L"terrainCacheFolder", terrainCacheFolder);
    io.ioPathName(kSettings, L"sourceLogFolder", sourceLogFolder);
    io.ioPathName(kSettings, L"alertFileName", alertFileName);
    io.ioPathName(kSettings, L"pladuFolder", pladuFolder);
    io.ioInt(kSettings, L"logInterval", logInterval);
    io.ioUInt(kSettings, L"calcTime", calcTime);
    io.ioFloat(kSettings, L"meshSize", meshSize);
    io.ioFloat(kSettings, L"terrainResolX", terrainResolX);
    io.ioFloat(kSettings, L"terrainResolY", terrainResolY);
    io.ioInt(kSettings, L"calcLimitMinutes", calcLimitMinutes);
    io.ioBool(kSettings, L"calcInitialState", calcInitialState);
    io.ioBool(kSettings, L"fromRivora", fromRivora);
    io.ioFloat(kSettings, L"extraPrecip", extraPrecip);
    io.ioInt(kSettings, L"extraHours", extraHours);
    io.ioBool(kSettings, L"useLocalSysLog", useLocalSysLog);

    io.ioPathName(kNerim, L"nerimFolder", nerimFolder);
    io.ioPathName(kNerim, L"radarFolder", radarFolder);
    // The form runs from year to minute, the same fields that ApplyOption demands of the
    // referenceTime option.
    io.ioSysTime(kNerim, L"referenceTime", referenceTime, ORVA::systime::from_represent_string(L"YYYYMMDDhhmm"));
    io.ioUInt(kNerim, L"nHours", nHours);
    io.ioUInt(kNerim, L"forecastHours", forecastHours);
    // The corners are stored as read; Validate later checks their order and clamps them to the
    // covered area.
    ReadCorner(conf, L"sw", area.swLatitude, area.swLongitude);
    ReadCorner(conf, L"ne", area.neLatitude, area.neLongitude);
    io.ioBool(kNerim, L"watershedDelineation", watershedDelineation);

    // The pairs hold pointers, so the loop changes the members themselves and not copies.
    for (auto [params, section] : {std::pair{&landuse, L"landuse"}, std::pair{&glcc, L"glcc"}})
    {
        // builtin takes the table as it stood before this file. If two files are loaded in turn,
        // it ends up holding the result of the first.
        params->builtin = params->current;
        params->Load(conf, section);
    }

    io.ioDouble(kThreeLayer, L"layer1Depth", layer1Depth);
    io.ioDouble(kThreeLayer, L"coefPermeability21", coefPermeability21);
    io.ioDouble(kThreeLayer, L"layer2Depth", layer2Depth);
    io.ioDouble(kThreeLayer, L"layer2CoefPermeability", layer2CoefPermeability);
    io.ioDouble(kThreeLayer, L"layer3Ebot", layer3Ebot);
    return true;
}

// Returns false both for a refused argument, which is logged, and for an unknown option, which is
// not. Values are assigned directly, so an option applied after LoadFile overrides the file's
// value. geojson and timestep can be set only here, as LoadFile does not read them.
bool CPvxCalcSettings::ApplyOption(int32_t option, const ORVA::CGetOptions &parser)
{
    namespace opt = pvxsolve_opt;
    namespace msg = pvxsolve_msg;
    const wchar_t *arg = parser.GetArgument();
    // Text options store an empty string when there is no argument. The numeric and time cases use
    // arg itself, which may be null, and LogOptionMessage allows for that.
    const wchar_t *text = arg != nullptr ? arg : L"";
    switch (option)
    {
    case opt::dataset: dataSet = text; return true;
    case opt::dataFolder: dataFolder = text; return true;
    case opt::appLogPrefix: appLogPrefix = text; return true;
    case opt::appLogFolder: appLogFolder = text; return true;
    case opt::simLogFileName: simLogFileName = text; return true;
    case opt::simLogFolder: simLogFolder = text; return true;
    case opt::terrainCacheFolder: terrainCacheFolder = text; return true;
    case opt::sourceLogFolder: sourceLogFolder = text; return true;
    case opt::saveProject: outputFileName = text; return true;
    case opt::alertFile: alertFileName = text; return true;
    case opt::nerimFolder: nerimFolder = text; return true;
    case opt::workDataFolder: workDataFolder = text; return true;
    case opt::pladuFolder: pladuFolder = text; return true;
    case opt::geojson: geojson = text; return true;
    case opt::localSyslog: useLocalSysLog = true; return true;
    case opt::logInterval: return ParseOption(arg, logInterval, msg::invalidLogInterval);
    case opt::calcTime: return ParseOption(arg, calcTime, msg::invalidCalcTime);
    case opt::meshSize: return ParseOption(arg, meshSize, msg::invalidMeshSize);
    case opt::calcLimitMinutes: return ParseOption(arg, calcLimitMinutes, msg::invalidCalcLimitMinutes);
    case opt::terrainResolution:
        // Y is copied only after X has parsed, so a refused text leaves terrainResolY alone.
        if (!ParseOption(arg, terrainResolX, msg::invalidTerrainResol))
            return false;
        terrainResolY = terrainResolX;
        return true;
    case opt::terrainResolutionX: return ParseOption(arg, terrainResolX, msg::invalidTerrainResol);
    case opt::terrainResolutionY: return ParseOption(arg, terrainResolY, msg::invalidTerrainResol);
    case opt::forecastHours: return ParseOption(arg, forecastHours, msg::invalidForecastHours);
    case opt::nerimHours:
    {
        // Parsed into a local, so a refused text or a zero does not disturb nHours. Zero would
        // also make Validate treat the observation area as incomplete.
        uint32_t hours = 0;
        if (!ORVA::parse_number(arg, hours, 10) || hours == 0)
        {
            LogOptionMessage(msg::invalidNerimHours, arg);
            return false;
        }
        nHours = hours;
        return true;
    }
    case opt::timestep:
    {
        // A power of two, so that the engine's steps add up to whole log intervals exactly.
        double step = 0;
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!ORVA::parse_number(arg, step, 10) || !(step > 0.000001 && step <= 1))
        {
            LogOptionMessage(msg::invalidTimestep, arg);
            return false;
        }
        // The rounding is done on the exponent, not on the step: 0.1 gives log2(10) = 3.32, so n =
        // 3 and the step becomes 0.125; 0.3 gives 1.74, so n = 2 and the step becomes 0.25. With
        // the range above, n lies between 0 and 20.
        const double n = std::nearbyint(std::log2(1 / step)); // halves to the even exponent
        // A power of two in this range is exact in a float, so the cast loses nothing.
        timestep = static_cast<float>(std::exp2(-n));
        return true;
    }
    case opt::referenceTime:
    {
        ORVA::systime time;
        const ORVA::dtfmt form = arg != nullptr ? time.parse(arg) : -1;
        // All five bits of the mask must be set, so a date without a time of day is refused, while
        // further fields beyond the minute do no harm. The member is assigned only after this
        // test.
        if ((ORVA::systime::get_dtfmt_spec(form) & kDateHourMinute) != kDateHourMinute)
        {
            LogOptionMessage(msg::invalidReferenceTime, arg);
            return false;
        }
        referenceTime = time;
        return true;
    }
    default: return false;
    }
}

void CPvxCalcSettings::ResolveFileName(ORVA::pathname &folder, ORVA::CStringW &fileName)
{
    if (!fileName.IsEmpty())
    {
        const ORVA::pathname resolved = ORVA::pathname(fileName).combine(folder);
        const int separator = resolved.find_last_sepchar();
        if (separator >= 0)
        {
            // The separator itself is left out here, as the last statement of the method puts one
            // back.
            folder = resolved.substr(0, separator);
            fileName = resolved.substr(separator + 1).string();
        }
        else
        {
            // A path without a separator has no directory part, so the old folder must not stay
            // behind.
            folder.clear();
            fileName = resolved.string();
        }
    }
    folder.append_sepchar_gracefully(L'\\');
}

// Call it after the file and the options have been applied, since it fills in defaults from other
// members and rewrites paths in place. Errors are collected rather than returned at once, so one
// run reports them together; the completion below still takes place unless calcTime is missing.
bool CPvxCalcSettings::Validate()
{
    namespace msg = pvxsolve_msg;
    bool valid = true;
    const auto fail = [&valid](uint32_t id, const wchar_t *argument = nullptr)
    {
        if (argument != nullptr)
            PvxLogMessage(ORVA::syslog_error, id, argument);
        else
            PvxLogMessage(ORVA::syslog_error, id);
        valid = false;
    };
    // The noun is itself a message, formatted first and then inserted into the sentence. The
    // temporary string lives until fail returns, so its pointer stays valid for the call.
    const auto missing = [&fail](uint32_t noun) { fail(msg::isNotSpecified, PvxFormatMessage(noun).GetString()); };

    if (dataSet.empty())
        missing(msg::dataSetFileName);
    if (projectFileName.empty())
        missing(msg::projectFileName);
    if (simLogFileName.IsEmpty())
        missing(msg::simulationLogFileName);

    // Exact comparison of floats works here because every listed size, 0.5 included, is exactly
    // representable. A size between two entries, such as 30, is refused and not rounded.
    if (std::find(std::begin(kMeshSizes), std::end(kMeshSizes), meshSize) == std::end(kMeshSizes))
        fail(msg::invalidMeshSize, ORVA::format_fixed_string(L"%g", static_cast<double>(meshSize)).GetString());

    const auto resolution_ok = [](float r) { return r >= 1 && r <= 99999; };
    // The ratio is computed only when both values are at least 1, so the division never meets a
    // zero. 50 by 5 gives 10 and passes; 100 by 5 gives 20 and fails. A NaN fails the range test.
    if (!resolution_ok(terrainResolX) || !resolution_ok(terrainResolY))
        fail(msg::invalidTerrainResol,
             ORVA::format_fixed_string(L"%g, %g", static_cast<double>(terrainResolX), static_cast<double>(terrainResolY))
                 .GetString());
    else if (const float ratio = terrainResolX / terrainResolY; !(ratio >= 0.1f && ratio <= 10.0f))
        fail(msg::terrainResolRatioTooLarge);

    // The constructor's default serves as the mark for a time that was never given. This return
    // skips everything below, so folders, slashes, log interval and area stay uncompleted.
    if (calcTime == kCalcTimeUnset)
    {
        missing(msg::calcTime);
        return false;
    }

    dataFolder.append_sepchar_gracefully(L'\\');
    workDataFolder.append_sepchar_gracefully(L'\\');
    // An unset folder falls back to simLogFolder before the separator is added, so the copy gets
    // its own closing separator whatever form simLogFolder has.
    if (terrainCacheFolder.empty())
        terrainCacheFolder = simLogFolder;
    terrainCacheFolder.append_sepchar_gracefully(L'\\');
    if (sourceLogFolder.empty())
        sourceLogFolder = simLogFolder;
    sourceLogFolder.append_sepchar_gracefully(L'\\');

    // A project D:\p\a.prj gets the data folder D:\p\a.prj.data\. The emptiness test comes after a
    // separator has been appended above, so it relies on that call leaving an empty path empty.
    // Being set before the slash conversion, the derived path is converted as well.
    if (dataFolder.empty() && !fromRivora && !projectFileName.empty())
        dataFolder = projectFileName + L".data\\";

    // Out-of-range intervals are adjusted without an error: 0 becomes 1 and 900 becomes 600.
    logInterval = std::clamp(logInterval, int32_t(1), int32_t(600));
    pladuFolder.append_sepchar_gracefully(L'\\');

    // A web address needs forward slashes, so dataSet is treated apart from the paths in the loop
    // below.
    if (BeginsWithHttp(dataSet))
        dataSet.backsl_to_slash();
    else
        dataSet.slash_to_backsl();
    for (ORVA::pathname *path : {&projectFileName, &outputFileName, &dataFolder, &workDataFolder, &appLogFolder,
                                 &simLogFolder, &terrainCacheFolder, &sourceLogFolder, &alertFileName, &pladuFolder})
        path->slash_to_backsl();

    // An incomplete area is not an error: valid is untouched and the corners and nerim folders
    // stay as they were. A zero coordinate counts as not given, and the south-west corner must lie
    // strictly below and left of the north-east one.
    const bool area_complete = !nerimFolder.empty() && referenceTime.is_valid() && nHours > 0 && area.swLatitude > 0 &&
                               area.swLongitude > 0 && area.neLatitude > 0 && area.neLongitude > 0 &&
                               area.swLatitude < area.neLatitude && area.swLongitude < area.neLongitude;
    if (area_complete)
    {
        // radarFolder is not part of the completeness test, so it may still be empty here.
        for (ORVA::pathname *folder : {&nerimFolder, &radarFolder})
            folder->slash_to_backsl().append_sepchar_gracefully(L'\\');
        // Clamping comes after the test for zero, which would otherwise be hidden by the lower
        // limit. A southern edge at 19 degrees, 68400, moves up to 72000.
        for (uint32_t *latitude : {&area.swLatitude, &area.neLatitude})
            *latitude = std::clamp(*latitude, kMinLatitude, kMaxLatitude);
        for (uint32_t *longitude : {&area.swLongitude, &area.neLongitude})
            *longitude = std::clamp(*longitude, kMinLongitude, kMaxLongitude);
    }
    return valid;
}
