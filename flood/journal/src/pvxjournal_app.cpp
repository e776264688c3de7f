// The run of pvxjournal: the command line, the project look-ups and the choice of extraction.
#include <pvx/pvxjournal_app.h>
#include <pvx/pvxjournal_messages.h>

#include <pvx/pvx_bytes.h>

#include <orva/format.h>
#include <orva/xml_document.h>
#include <orva/xml_node_io.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <limits>

namespace
{
namespace msg = pvxjournal_msg;

// A colon marks a short option that takes an argument, matching the 1 in the table below. Long
// names map to the same letters, so the switch in Run handles both forms.
constexpr const wchar_t kShortOptions[] = L"s:p:d:r:h";
const ORVA::CGetOptions::Option kLongOptions[] = {
    {L"station-code", 1, nullptr, L's'},
    {L"point-code", 1, nullptr, L'p'},
    {L"dam", 1, nullptr, L'd'},
    {L"river-id", 1, nullptr, L'r'},
    {L"help", 0, nullptr, L'h'},
    {nullptr, 0, nullptr, 0},
};

// Every message line: standard output first, then "<program>: <text>" on standard error.
void PrintLine(const wchar_t *text)
{
    // Buffered standard output would otherwise appear after this message when both streams go to
    // one place.
    std::fflush(stdout);
    const CPvxApp *app = PvxGetApp();
    PvxConsolePrint(stderr, L"%s: %s\n", app != nullptr ? app->ProgramName().c_str() : L"pvxjournal", text);
}

void FailRun()
{
    // The first code set wins, so reporting several messages in one run is harmless and an earlier
    // code stays.
    PvxSetExitCode(pvxjournal_exit::failed);
}

// A whole decimal field within 32 bits.
bool ParseRiverId(const wchar_t *text, int32_t &value)
{
    // An empty text must be refused here: wcstoll would convert nothing, leave end on the
    // terminator and yield 0, which would pass as river 0.
    if (text == nullptr || *text == 0)
        return false;
    // wcstoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    wchar_t *end = nullptr;
    const long long parsed = std::wcstoll(text, &end, 10);
    // Trailing characters fail through end, as in "12a", while 2147483648 fits 64 bits and fails
    // only on the range. Leading blanks and a sign are accepted, as wcstoll skips them.
    if (errno != 0 || *end != 0 || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// The project's "/pluvix" element and the nodes the expression selects below it; false after the
// message of a document that does not load or has another root.
bool QueryProject(const ORVA::pathname &project, const wchar_t *xpath, ORVA::xml::node_list_ptr &nodes)
{
    try
    {
        const ORVA::xml::document_ptr doc = platform::xml::create_document();
        if (!doc->load(project.c_str()))
            return ReportMessage(msg::loadProjectFileFailed, project.c_str());
        const ORVA::xml::node_ptr root = ORVA::xml::queryNode(doc, L"/pluvix");
        if (!root)
            return ReportMessage(msg::wrongProjectFile, project.c_str());
        // An empty selection still counts as success here; the callers check the number of nodes
        // and choose their own message.
        nodes = ORVA::xml::queryNodes(root, xpath);
        return true;
    }
    catch (const ORVA::xml::dom_error &error)
    {
        // A thrown DOM error ends like the other failures, with a message and false, so callers
        // need only one check.
        return ReportText(L"%s: %s", project.c_str(), error.message.c_str());
    }
}
} // namespace

void BuildOptions(const wchar_t *&options, const ORVA::CGetOptions::Option *&table)
{
    options = kShortOptions;
    table = kLongOptions;
}

bool ReportMessage(uint32_t id, const wchar_t *first, const wchar_t *second, const wchar_t *third)
{
    const wchar_t *const args[] = {first, second, third};
    // The count follows the last non-null parameter, so callers must fill them from the left: a
    // project and a dam name give 2, a lone null gives 0.
    const unsigned count = third != nullptr ? 3 : second != nullptr ? 2 : first != nullptr ? 1 : 0;
    PrintLine(PvxjournalMessages().formatString(id, args, count).GetString());
    FailRun();
    // The constant false lets callers report and leave in one return statement.
    return false;
}

bool ReportText(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    ORVA::small_format_buffer<256> text;
    text.vformat(format, args);
    va_end(args);
    PrintLine(text);
    FailRun();
    return false;
}

bool RiverDamQuery::Load(const ORVA::pathname &project)
{
    // The format has no quotes around %s; the escaping supplies the whole XPath literal, so a
    // quote inside a dam name cannot end it early.
    const ORVA::small_format_buffer<256> xpath(L"conditions/riverDams/riverDam[@name=%s]",
                                               ORVA::xml::escapeXPathString(name).GetString());
    ORVA::xml::node_list_ptr nodes;
    if (!QueryProject(project, xpath, nodes))
        return false;
    const int32_t count = ORVA::xml::safeGetLength(nodes);
    if (count == 0)
        return ReportMessage(msg::riverDamNotFound, project.c_str(), name);
    // A name shared by several dams is refused rather than resolved to the first, since the series
    // would silently belong to an arbitrary one.
    if (count > 1)
        return ReportMessage(msg::tooManyRiverDams, project.c_str(), name);
    if (!ORVA::CXmlAttributeReader(nodes->item(0)).getInt(L"id", id))
        return ReportMessage(msg::getAttributeFailed, L"id");
    return true;
}

bool WaterGaugeQuery::Load(const ORVA::pathname &project)
{
    // Both conditions always apply: leaving out -s or -p searches for an empty code, it does not
    // widen the search to any gauge.
    const ORVA::small_format_buffer<256> xpath(
        L"conditions/diffusionalRivers/diffusionalRiver/waterGauges/waterGauge[@stationCode=%s][@pointCode=%s]",
        ORVA::xml::escapeXPathString(stationCode).GetString(), ORVA::xml::escapeXPathString(pointCode).GetString());
    ORVA::xml::node_list_ptr nodes;
    if (!QueryProject(project, xpath, nodes))
        return false;
    const int32_t count = ORVA::xml::safeGetLength(nodes);
    if (count == 0)
        return ReportMessage(msg::waterGaugeNotFound, project.c_str(), stationCode, pointCode);
    if (count > 1)
        return ReportMessage(msg::tooManyWaterGauges, project.c_str(), stationCode, pointCode);
    const ORVA::xml::node_ptr gauge = nodes->item(0);
    if (!ORVA::CXmlAttributeReader(gauge).getDouble(L"distance", distance))
        return ReportMessage(msg::getAttributeFailed, L"distance");
    // The river id is an attribute of the diffusionalRiver element, two levels above the gauge:
    // waterGauge, waterGauges, diffusionalRiver.
    const ORVA::xml::node_ptr gauges = gauge->parentNode();
    const ORVA::xml::node_ptr river = gauges ? gauges->parentNode() : ORVA::xml::node_ptr();
    if (!ORVA::CXmlAttributeReader(river).getInt(L"riverId", riverId))
        return ReportMessage(msg::getAttributeFailed, L"riverId");
    return true;
}

uint32_t CPvxjournalApp::OutOfMemoryMessageId() const
{
    return msg::outOfMemory;
}

bool CPvxjournalApp::ReportError(uint32_t id, const wchar_t *parameter)
{
    return ReportMessage(id, parameter);
}

void CPvxjournalApp::PrintUsage() const
{
    // No exit code is set here, because -h must end as a success; callers that print the usage
    // after a mistake set the failure themselves.
    std::fflush(stdout);
    PvxConsolePrint(stderr, L"%s\n", PvxjournalMessages().formatString(msg::usage, ProgramName().c_str()).GetString());
}

bool CPvxjournalApp::OpenLog(CQrvsLogReader &reader, const ORVA::pathname &base)
{
    int error = 0;
    if (reader.Open(base, true, error))
    {
        // A set cut short is still read as far as it goes, but not passed off as a whole run.
        if (reader.IsCutShort())
        {
            const ORVA::pathname data = base + CQrvsLogFileSet::Suffix(CQrvsLogFileSet::kDataFile, false);
            const ORVA::pathname index = base + CQrvsLogFileSet::Suffix(CQrvsLogFileSet::kIndexFile, false);
            // PrintLine is used instead of ReportText because this is only a warning: ReportText
            // would set the failure code and return false.
            PrintLine(ORVA::small_format_buffer<512>(
                          L"warning: the log set %s is cut short: its index %s lists %lld records, its run was to "
                          L"write %lld, and its data file %s holds %lld bytes",
                          base.c_str(), index.c_str(), static_cast<long long>(reader.RecordCount()),
                          static_cast<long long>(reader.PlannedRecordCount()), data.c_str(),
                          static_cast<long long>(reader.File(CQrvsLogFileSet::kDataFile).file_length())));
        }
        return true;
    }
    // The error starts at 0, so a failed open that leaves it there is reported as a wrong format,
    // any other value as an open failure.
    return ReportError(error != 0 ? msg::openSimulationLogFailed : msg::invalidSimulationLogFormat, base.c_str());
}

bool CPvxjournalApp::Run(int argc, const wchar_t *const *argv)
{
    const wchar_t *options = nullptr;
    const ORVA::CGetOptions::Option *table = nullptr;
    BuildOptions(options, table);
    ORVA::CGetOptions parser(argc, argv, options, table);
    WaterGaugeQuery gauge;
    RiverDamQuery dam;
    const wchar_t *riverIdText = nullptr;
    // All options are gathered before anything is acted on, so their order is free and a repeated
    // option replaces its earlier value.
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        switch (option)
        {
        case L's':
            gauge.stationCode = parser.GetArgument();
            break;
        case L'p':
            gauge.pointCode = parser.GetArgument();
            break;
        case L'd':
            dam.name = parser.GetArgument();
            break;
        case L'r':
            riverIdText = parser.GetArgument();
            break;
        // Help ends the run at once, before the paths are checked; the result is false, yet the
        // exit code is left alone.
        case L'h':
            PrintUsage();
            return false;
        default:
            PrintUsage();
            SetExitCode(pvxjournal_exit::failed);
            return false;
        }
    }

    const int positional = argc - parser.GetIndex();
    if (positional < 3 || positional > 3)
    {
        // The tests build on each other so that every absent path gets its own message: none given
        // prints three, one given prints two, two given print one. These reports also set the exit
        // code that PrintUsage leaves alone.
        if (positional == 0)
            ReportError(msg::projectFileRequired, nullptr);
        if (positional <= 1)
            ReportError(msg::logFileRequired, nullptr);
        if (positional <= 2)
            ReportError(msg::outputFileRequired, nullptr);
        if (positional > 3)
            ReportError(msg::tooManyArguments, nullptr);
        PrintUsage();
        return false;
    }
    const ORVA::pathname project(argv[parser.GetIndex()]);
    const ORVA::pathname log(argv[parser.GetIndex() + 1]);
    const ORVA::pathname output(argv[parser.GetIndex() + 2]);

    CQrvsLogReader reader;
    CDataHandler data;
    // The river option takes precedence over a dam name, and both over the gauge. In this branch
    // the project path is required on the command line but never opened.
    if (riverIdText != nullptr)
    {
        int32_t riverId = 0;
        // The id is checked before the log set is opened, so a mistyped number fails without
        // touching any file.
        if (!ParseRiverId(riverIdText, riverId))
            return ReportError(msg::invalidRiverId, riverIdText);
        if (!OpenLog(reader, log))
            return false;
        if (!data.Load(reader))
            return ReportError(msg::loadRiverShapeFailed, log.c_str());
        return CRiver().SaveRiverVerticalAll(reader, data, riverId, output);
    }
    if (!dam.name.IsEmpty())
    {
        // The project is searched first, and the log set is opened only if that succeeds. Either
        // call has already printed its message when it returns false.
        if (!dam.Load(project) || !OpenLog(reader, log))
            return false;
        if (!data.Load(reader))
            return ReportError(msg::loadDamInfo, log.c_str());
        // A dam entry begins with its id. The position in this list is passed on as well, because
        // the records hold their dam values per dam rather than by id.
        for (size_t i = 0; i < data.dams.size(); ++i)
            if (pvx_bytes::GetI32(data.dams[i].data()) == dam.id)
                return SaveDamSeries(reader, output, dam.id, i);
        // The formatted id is a temporary that lives until the call returns, long enough for the
        // message to be printed.
        return ReportError(msg::damIdNotFound, ORVA::format_fixed_string(L"%d", dam.id));
    }
    // This is the default extraction, reached even without -s and -p. Load must come before Save,
    // as it fills in the river id and distance that locate the gauge.
    if (!gauge.Load(project) || !OpenLog(reader, log))
        return false;
    if (!data.Load(reader))
        return ReportError(msg::loadRiverShapeFailed, log.c_str());
    return gauge.Save(reader, data, output);
}
