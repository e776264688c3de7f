// The start-up and the sub-command dispatch of pvxexport.
#include <pvx/export_csv.h>
#include <pvx/export_mcc.h>
#include <pvx/export_nc.h>
#include <pvx/input_log.h>
#include <pvx/input_max_log.h>
#include <pvx/input_mcc.h>
#include <pvx/pvxexport_app.h>
#include <pvx/pvxexport_messages.h>

#include <orva/path_conf.h>

#include <cwchar>

namespace
{
namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

// The pair pipeline of a reader and a writer: argv[0] is the program, argv[1] the sub-command.
// The writer is destroyed before the reader, and the caller closes the context after both.
template <class Reader, class Writer> int32_t RunPair(CConvContext &context, int argc, const wchar_t *const *argv)
{
    Reader reader(context);
    Writer writer(reader, context);
    int32_t code = ParseWriterOptions(writer, argc, argv);
    if (code == result::success)
        code = writer.Export();
    return code;
}

int32_t RunText(CConvContext &context, int argc, const wchar_t *const *argv)
{
    return context.ExportText(argc - 1, argv + 1);
}

// The sub-commands, the usage key each prints on a usage error and how each runs. Those without
// a runner are refused like unknown ones until their readers and writers are built.
struct SubCommand
{
    const wchar_t *name;
    uint32_t usage;
    int32_t (*run)(CConvContext &context, int argc, const wchar_t *const *argv);
};
constexpr SubCommand kSubCommands[] = {
    {L"txt", msg::txtUsage, RunText},
    {L"csv", msg::csvUsage, RunPair<CInputLog, CExportCSV>},
    {L"nc", msg::ncUsage, RunPair<CInputLog, CExportNC>},
    {L"max2nc", msg::max2ncUsage, RunMaxToNetCdf},
    {L"max2csv", msg::max2csvUsage, RunMaxToCsv},
    {L"mcc2nc", msg::mcc2ncUsage, RunPair<CInputMCC, CExportNC>},
    {L"mcc2csv", msg::mcc2csvUsage, RunPair<CInputMCC, CExportCSV>},
    // The table has no usage text of its own for this one.
    {L"mcc2mcc", msg::mcc2ncUsage, RunPair<CInputMCC, CExportMCC>},
    {L"mcc", msg::mccUsage, RunPair<CInputLog, CExportMCC>},
};

constexpr int kLogOptions = 0x40; // named after the program

// Both passes of a maximum-value sub-command; B is made only after A succeeded, on A's settings.
template <class Writer> int32_t RunMaxPasses(CConvContext &context, int argc, const wchar_t *const *argv)
{
    CInputMaxLog reader(context);
    int32_t code = result::success;
    {
        Writer first(reader, context);
        code = ParseWriterOptions(first, argc, argv);
        if (code == result::success)
            code = first.Export();
        if (code == result::success)
        {
            Writer second(reader, context);
            second.CopySettings(first);
            second.SetName(L"MAXALL_TIME");
            reader.SelectGrid(1);
            code = second.Prepare();
            if (code == result::success)
                code = second.Export();
        }
    }
    return code == max_log_result::cachesBuilt ? int32_t(result::success) : code;
}
} // namespace

int32_t RunMaxToNetCdf(CConvContext &context, int argc, const wchar_t *const *argv)
{
    return RunMaxPasses<CExportNC>(context, argc, argv);
}

int32_t RunMaxToCsv(CConvContext &context, int argc, const wchar_t *const *argv)
{
    return RunMaxPasses<CExportCSV>(context, argc, argv);
}

CPvxexportApp::CPvxexportApp()
{
    // The message table must exist before the path configuration loads the texts.
    static_cast<void>(PvxexportMessages());
}

uint32_t CPvxexportApp::OutOfMemoryMessageId() const
{
    return msg::outOfMemory;
}

void CPvxexportApp::PrintUsage(uint32_t key) const
{
    PvxConsolePrint(stderr, L"%s\n", PvxFormatMessage(key, ProgramName().c_str()).GetString());
}

int32_t CPvxexportApp::RunSubCommand(int argc, const wchar_t *const *argv)
{
    const SubCommand *command = nullptr;
    for (const SubCommand &row : kSubCommands)
        if (row.run != nullptr && std::wcscmp(row.name, argv[1]) == 0)
            command = &row;
    if (command == nullptr)
    {
        PvxLogMessage(ORVA::syslog_error, msg::unknownOption, argv[1]);
        PrintUsage(msg::mainUsage);
        return result::usage;
    }
    CConvContext context;
    const int32_t code = command->run(context, argc, argv);
    context.Close();
    if (code == result::usage)
        PrintUsage(command->usage);
    return code;
}

bool CPvxexportApp::Run(int argc, const wchar_t *const *argv)
{
    ORVA::syslog &log = *PvxGetSysLog();
    const bool local = argc >= 2 && std::wcscmp(argv[1], L"--local-syslog") == 0;
    if (local)
    {
        // The dropped argument takes the place of the program name.
        --argc;
        ++argv;
        log.init_path(ORVA::pathname(L"."), kLogOptions, nullptr, L".log");
    }
    else
        log.init_path(ORVA::CPathConf::GetAppPathCSIDL(), kLogOptions, nullptr, L".log");
    log.set_priority(ORVA::syslog_debug);
    PvxSysLogQuiet(ORVA::syslog_info, L"%s start.\n", ProgramName().c_str());
    if (local)
        PvxSysLog(ORVA::syslog_info, "Using local syslog.\n");

    int32_t code = result::usage;
    if (argc < 2)
        PrintUsage(msg::mainUsage);
    else
        code = RunSubCommand(argc, argv);
    SetExitCode(code);
    return code == result::success;
}
