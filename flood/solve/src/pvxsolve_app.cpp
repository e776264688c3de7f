// The run driver of pvxsolve: the option table, the two passes over the command line, the
// application log and the dataset.
#include <pvx/pvxsolve_app.h>

#include <pvx/project.h>
#include <pvx/pvx_error_text.h>
#include <pvx/pvxsolve_messages.h>

#include <orva/frame.h>
#include <orva/text_scan.h>
#include <orva/xml_document.h>

#include <cerrno>
#include <clocale>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace opt = pvxsolve_opt;
namespace msg = pvxsolve_msg;
namespace exit_code = pvxsolve_exit;

// One row drives both the short and the long form of an option. A row without a name is left out
// of the long list, so its value has to lie in the short-form range for the option to be
// reachable.
struct OptionRow
{
    const wchar_t *name; // null: short form only
    int32_t argument;    // 0 none, 1 required
    int32_t value;
};

// The one table of the options: codes between 33 and 255 also have that letter as their short
// form.
constexpr OptionRow kOptionTable[] = {
    {L"config-file", 1, opt::configFile},
    {L"dataset", 1, opt::dataset},
    {L"version", 0, opt::version},
    {L"help", 0, opt::help},
    {L"data-folder", 1, opt::dataFolder},
    {nullptr, 1, opt::appLogPrefix},
    {nullptr, 1, opt::appLogFolder},
    {nullptr, 1, opt::simLogFileName},
    {nullptr, 1, opt::simLogFolder},
    {L"terrain-cache-folder", 1, opt::terrainCacheFolder},
    {L"source-log-folder", 1, opt::sourceLogFolder},
    {L"log-interval", 1, opt::logInterval},
    {L"calc-time", 1, opt::calcTime},
    {L"mesh-size", 1, opt::meshSize},
    {L"calc-limit-minutes", 1, opt::calcLimitMinutes},
    {L"terrain-resolution", 1, opt::terrainResolution},
    {L"terrain-resolution-x", 1, opt::terrainResolutionX},
    {L"terrain-resolution-y", 1, opt::terrainResolutionY},
    {L"timestep", 1, opt::timestep},
    {L"parent-process-id", 1, opt::parentProcessId},
    {L"abort-event-handle", 1, opt::abortEventHandle},
    {L"resume-event-handle", 1, opt::resumeEventHandle},
    {L"drawing-event-handle", 1, opt::drawingEventHandle},
    {L"no-buffering", 0, opt::noBuffering},
    {L"invoke-debugger", 0, opt::invokeDebugger},
    {L"save-project", 1, opt::saveProject},
    {L"reference-time", 1, opt::referenceTime},
    {L"forecast-hours", 1, opt::forecastHours},
    {L"alert-file", 1, opt::alertFile},
    {L"nerim-folder", 1, opt::nerimFolder},
    {L"nerim-hours", 1, opt::nerimHours},
    {L"work-data-folder", 1, opt::workDataFolder},
    {L"pladu-folder", 1, opt::pladuFolder},
    {L"geojson", 1, opt::geojson},
    {L"local-syslog", 0, opt::localSyslog},
};
// Adding or removing a row means changing this count as well.
static_assert(std::size(kOptionTable) == 35);

struct OptionLists
{
    // Derives both parser inputs from the table, so the two forms cannot disagree about whether an
    // option takes an argument.
    OptionLists()
    {
        for (const OptionRow &row : kOptionTable)
        {
            // A row with the value 'd' and a required argument adds "d:" to the short options, and
            // without an argument just "d". Values of 256 and above are reachable by their long
            // name only.
            if (row.value > 32 && row.value < 256)
            {
                shortOptions += static_cast<wchar_t>(row.value);
                if (row.argument != 0)
                    shortOptions += L':';
            }
            if (row.name != nullptr)
                longOptions.push_back({row.name, row.argument, nullptr, row.value});
        }
        // The row of nulls marks the end of the list, because the parser gets a bare pointer
        // without a count.
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }

    std::wstring shortOptions;
    std::vector<ORVA::CGetOptions::Option> longOptions;
};

// The lists are built on first use and not changed afterwards, so the pointers that ShortOptions
// and LongOptions hand out stay valid for the rest of the run.
const OptionLists &Options()
{
    static const OptionLists lists;
    return lists;
}

// The line that a handle or process id written wrongly prints, and where the value goes.
struct HandleOption
{
    // The radix is that of the text on the command line: event handles are hexadecimal, so "1f4"
    // is 500, while the process id is decimal. The complaint must contain exactly one %s, which
    // receives the rejected text.
    int32_t option;
    int radix;
    const wchar_t *complaint;
};
constexpr HandleOption kHandleOptions[] = {
    {opt::parentProcessId, 10, L"Invalid process id: %s\n"},
    {opt::abortEventHandle, 16, L"Invalid abort event: %s\n"},
    {opt::resumeEventHandle, 16, L"Invalid resume event: %s\n"},
    {opt::drawingEventHandle, 16, L"Invalid drawing event: %s\n"},
};


// A missing file, a file that cannot be read and a file that is not well-formed each get their
// own message, the last with where the parser stopped and why.
void ReportUnloadableProject(const ORVA::pathname &path, const platform::xml::parse_error &error)
{
    // The DOM's code for a file it could not read (libxml2's XML_IO_LOAD_ERROR).
    constexpr int32_t kFileNotRead = 1549;
    // Called after a failed load, and the file system is asked before the parser's error is used.
    // A missing file or a directory thus gets its own message, whatever code the parser gave.
    if (!path.exists())
        PvxLogMessage(ORVA::syslog_error, msg::projectFileNotFound, path.c_str());
    else if (path.is_directory())
        PvxLogMessage(ORVA::syslog_error, msg::openProjectFileFailed, path.c_str(), PvxErrnoText(EISDIR).GetString());
    else if (error.errorCode == kFileNotRead)
        PvxLogMessage(ORVA::syslog_error, msg::openProjectFileFailed, path.c_str(), error.reason.c_str());
    else
    {
        // The position is turned into text first, because the message is given its parameters as
        // strings.
        ORVA::CStringW line;
        ORVA::CStringW column;
        line.Format(L"%d", static_cast<int>(error.line));
        column.Format(L"%d", static_cast<int>(error.linepos));
        PvxLogMessage(ORVA::syslog_error, msg::projectFileNotWellFormed, path.c_str(), line.GetString(),
                      column.GetString(), error.reason.c_str());
    }
}
} // namespace

// --- Dataset notices -----------------------------------------------------------------------

void CNotifyHandler::notify(const wchar_t *title, const wchar_t *message, bool /*flag*/)
{
    // Null and empty strings count alike as absent. Once a title is known to be missing, the
    // message must be present, so the first log line can use it directly; the second still has to
    // allow for a null message.
    const bool has_title = title != nullptr && *title != 0;
    const bool has_message = message != nullptr && *message != 0;
    if (!has_title && !has_message)
        return;
    // The loader names each definition file it reads without a title: the line says so.
    if (!has_title)
        PvxSysLog(ORVA::syslog_info, L"Reading the dataset definition %s.\n", message);
    else
        PvxSysLog(ORVA::syslog_info, L"%s: %s\n", title, message != nullptr ? message : L"");
}

// --- Application ---------------------------------------------------------------------------

CPvxsolveApp::CPvxsolveApp()
{
    // The message table must exist before the path configuration loads the texts.
    static_cast<void>(PvxsolveMessages());
}

// The project's run state refers to the dataset: it goes first.
CPvxsolveApp::~CPvxsolveApp()
{
    m_project.reset();
}

uint32_t CPvxsolveApp::OutOfMemoryMessageId() const
{
    return msg::outOfMemory;
}

const wchar_t *CPvxsolveApp::ShortOptions()
{
    return Options().shortOptions.c_str();
}

const ORVA::CGetOptions::Option *CPvxsolveApp::LongOptions()
{
    return Options().longOptions.data();
}

void CPvxsolveApp::PrintUsage() const
{
    PvxConsolePrint(stderr, L"%s\n", PvxFormatMessage(msg::usage, ProgramName().c_str()).GetString());
}

// Goes over the options twice, so that the settings file is applied first and the command line
// overrides it wherever the file name stands among the arguments. On false the exit code has been
// set and the run must end, which includes the cases of help and version.
bool CPvxsolveApp::ParseCommandLine(int argc, const wchar_t *const *argv)
{
    ORVA::CGetOptions parser(argc, argv, ShortOptions(), LongOptions());

    // First pass: only the parser's complaints and the settings file, which lies under every
    // other option.
    ORVA::pathname configFile;
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        // A parser complaint ends the run here, before the settings file is read or any option
        // applied. The second pass sees the same arguments and does not check again.
        if (parser.HasErrors())
        {
            PrintUsage();
            SetExitCode(exit_code::commandLine);
            return false;
        }
        // When the option is repeated, the last file named is the one loaded.
        if (option == opt::configFile)
            configFile = parser.GetArgument();
    }
    if (!configFile.empty())
    {
        configFile.slash_to_backsl();
        // A value the file holds that its option would refuse ends the run as the option would.
        bool valueRefused = false;
        if (!m_settings.LoadFile(configFile, &valueRefused))
        {
            SetExitCode(valueRefused ? exit_code::commandLine : exit_code::settingsFile);
            return false;
        }
    }

    // The first pass has consumed the arguments, so without the rewind this loop would end at once
    // and no option would take effect.
    parser.Rewind();
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        switch (option)
        {
        // The settings file was loaded between the passes, so its option is stepped over here and
        // does not reach ApplyOption.
        case opt::configFile:
        case opt::invokeDebugger: continue;
        // Help and version return false like an error, and with the command-line exit code, so
        // that no calculation follows. They are reached in argument order: a malformed handle
        // standing before them is reported instead.
        case opt::help:
            PrintUsage();
            SetExitCode(exit_code::commandLine);
            return false;
        case opt::version:
            PvxConsolePrint(stdout, L"Build %s (%s)\n", ORVA::GetGitCommitDate(), ORVA::GetGitCommitID());
            SetExitCode(exit_code::commandLine);
            return false;
        case opt::noBuffering: m_noBuffering = true; continue;
        default: break;
        }

        bool handled = false;
        for (const HandleOption &handle : kHandleOptions)
        {
            if (handle.option != option)
                continue;
            handled = true;
            const wchar_t *text = parser.GetArgument();
            bool parsed = false;
            // The process id is parsed straight into its own member, which has its own type; the
            // handles go through a 64-bit value.
            if (option == opt::parentProcessId)
                parsed = ORVA::parse_number(text, m_parentProcessId, handle.radix);
            else
            {
                // Parsing into a local leaves the event member untouched when the text is not a
                // number.
                uint64_t value = 0;
                parsed = ORVA::parse_number(text, value, handle.radix);
                // The drawing event is the fallback of this choice. A further row in
                // kHandleOptions would therefore end up in m_drawingEvent unless it gets a case of
                // its own here.
                if (parsed)
                    (option == opt::abortEventHandle    ? m_abortEvent
                     : option == opt::resumeEventHandle ? m_resumeEvent
                                                        : m_drawingEvent) = value;
            }
            if (!parsed)
            {
                PvxConsolePrint(stderr, handle.complaint, text != nullptr ? text : L"");
                SetExitCode(exit_code::commandLine);
                return false;
            }
        }
        if (handled)
            continue;
        // Everything not dealt with above belongs to the settings, and a refusal there ends the
        // run like a parser complaint.
        if (!m_settings.ApplyOption(option, parser))
        {
            PrintUsage();
            SetExitCode(exit_code::commandLine);
            return false;
        }
    }

    // After the last option the index stands at the first plain argument. With argc 4 and index 3
    // one is left, and argv[3] is the project file. With none left, a project name already in the
    // settings is kept.
    const int32_t rest = argc - parser.GetIndex();
    if (rest == 1)
        m_settings.projectFileName = argv[parser.GetIndex()];
    else if (rest > 1)
    {
        PvxLogMessage(ORVA::syslog_error, msg::tooManyArguments);
        PrintUsage();
        SetExitCode(exit_code::commandLine);
        return false;
    }
    return true;
}

// Runs after the command line has been parsed, since the folder, name and kind of log all come
// from the settings. It changes those settings too, by resolving the log file names.
void CPvxsolveApp::OpenApplicationLog()
{
    CPvxCalcSettings &s = m_settings;
    // This affects character conversion only, so number and date formats keep the locale they had.
    // It comes before the first lines are written to the log.
    if (s.useLocalSysLog)
        std::setlocale(LC_CTYPE, "C.UTF-8");

    CPvxCalcSettings::ResolveFileName(s.simLogFolder, s.simLogFileName);
    CPvxCalcSettings::ResolveFileName(s.appLogFolder, s.appLogFileName);

    // The folder is chosen in three steps: the application log folder, then the simulation log
    // folder, and, when both are empty, the application path used below. A prefix selects dated
    // files and takes the place of the file name.
    const ORVA::pathname &folder = s.appLogFolder.empty() ? s.simLogFolder : s.appLogFolder;
    const bool dated = !s.appLogPrefix.IsEmpty();
    const ORVA::CStringW &name = dated ? s.appLogPrefix : s.appLogFileName;
    // Dated files are one per day; both kinds are appended to and kept, so no run loses the log of
    // an earlier one, or of one running beside it.
    const int flags = dated ? ORVA::syslog::option_dated | ORVA::syslog::option_keep : ORVA::syslog::option_keep;
    // The switch has to come before PvxGetSysLog below; otherwise the path and priority would be
    // set on the log that is being replaced.
    if (s.useLocalSysLog)
        PvxSetSysLog(&ORVA::ORVAGetSysLog());
    ORVA::syslog &log = *PvxGetSysLog();
    if (!folder.empty())
        log.init_path(folder, flags, name, L".log");
    else
        log.init_path(ORVA::CPathConf::GetAppPathCSIDL(), flags, name, L".log");

    log.set_priority(ORVA::syslog_debug);
    log.purge(s.appLogPurgeDays);

    PvxSysLogQuiet(ORVA::syslog_info, L"%s start.\n", ProgramName().c_str());
    if (s.useLocalSysLog)
        PvxSysLog(ORVA::syslog_info, "Using local syslog.\n");
}

// The world must be initialized before it can load a dataset. The loaded dataset is kept in a
// member, because the project's run state refers to it after this function has returned.
bool CPvxsolveApp::LoadDataset()
{
    if (!m_world.initialize())
    {
        SetExitCode(exit_code::dataset);
        return false;
    }
    PvxSysLog(ORVA::syslog_info, L"Load %s.\n", m_settings.dataSet.c_str());
    // The handler lives on the stack, so it is there to receive notices during this call only.
    CNotifyHandler handler;
    m_dataset = m_world.load_dataset(m_settings.dataSet, &handler);
    if (!m_dataset)
    {
        PvxLogMessage(ORVA::syslog_error, msg::loadDatasetFailed, m_settings.dataSet.c_str());
        SetExitCode(exit_code::dataset);
        return false;
    }
    return true;
}

// Turns every way a load can fail into false and a log line; the exit code is left to the caller.
// The try block also covers project.Load, as reading the elements can raise a dom_error just as
// parsing can.
bool CPvxsolveApp::LoadProject(CPvxProject &project, const ORVA::pathname &path)
{
    PvxSysLog(ORVA::syslog_info, L"Load %s.\n", path.c_str());
    try
    {
        const ORVA::xml::document_ptr document = ORVA::xml::createDocument(L"UTF-8");
        if (!document->load(path.c_str()))
        {
            ReportUnloadableProject(path, document->parseError());
            return false;
        }
        if (!project.Load(document))
        {
            // The reason stays empty because project.Load returns just a bool; steps such as
            // StartExtraPeriod log their own cause before this line.
            PvxLogMessage(ORVA::syslog_error, msg::loadProjectFileFailed, path.c_str(), L"");
            return false;
        }
    }
    catch (const ORVA::xml::dom_error &error)
    {
        PvxLogMessage(ORVA::syslog_error, msg::loadProjectFileFailed, path.c_str(), error.message.c_str());
        return false;
    }
    return true;
}

// The target folder is created first. A bare file name has no folder part, so that step is skipped
// and the file goes to the current folder.
bool CPvxsolveApp::SaveProject(CPvxProject &project, const ORVA::pathname &path)
{
    const ORVA::pathname folder = path.dirname();
    if (!folder.empty() && !folder.mkdirheir())
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, folder.c_str());
        return false;
    }
    try
    {
        const ORVA::xml::document_ptr document = ORVA::xml::createDocument(L"UTF-8");
        // Save builds the element with this same document, which therefore has to exist first, and
        // appending it here completes the tree before it is written.
        ORVA::xml::appendRootElement(document, project.Save(document));
        ORVA::xml::saveDocument(document, path);
    }
    catch (const ORVA::xml::dom_error &error)
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveProjectFileFailed, path.c_str(), error.message.c_str());
        return false;
    }
    PvxSysLog(ORVA::syslog_info, L"Save %s.\n", path.c_str());
    return true;
}

// Each stage needs the one before it, and the first failure ends the run with that stage's exit
// code. The project gets a pointer to m_settings and may change it while loading, for example the
// calculation time, so the calculation sees the adjusted values.
bool CPvxsolveApp::RunCalculation()
{
    // 14. and 15. A new project, loaded.
    m_project = std::make_unique<CPvxProject>(&m_settings);
    if (!LoadProject(*m_project, m_settings.projectFileName))
    {
        SetExitCode(exit_code::projectLoad);
        return false;
    }
    // 16. The calculation; a failure without a more precise code is 10.
    if (!RunSimulation(*m_project))
    {
        SetExitCode(exit_code::calculation);
        return false;
    }
    // 17. The project with the run's settings, when asked.
    if (!m_settings.outputFileName.empty() && !SaveProject(*m_project, m_settings.outputFileName))
    {
        SetExitCode(exit_code::projectSave);
        return false;
    }
    return true;
}

// The order is fixed by what each step needs: the log takes its folder from the parsed settings,
// validation comes after the log is open so that its complaints are recorded there, and the
// project needs the dataset. Each step sets its exit code before returning false, so nothing is
// added here except for invalid settings.
bool CPvxsolveApp::Run(int argc, const wchar_t *const *argv)
{
    if (!ParseCommandLine(argc, argv))
        return false;
    OpenApplicationLog();
    if (!m_settings.Validate())
    {
        SetExitCode(exit_code::invalidSettings);
        return false;
    }
    if (!LoadDataset())
        return false;
    if (!RunCalculation())
        return false;
    return true;
}
