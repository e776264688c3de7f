// The writer base: common options, the joined option pass, the preparation and the product kind.
#include <pvx/export_base.h>
#include <pvx/pvxexport_messages.h>

#include <orva/text_scan.h>

#include <cwchar>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

// Holds what the writers share: the common options, the output folder and name, the format version
// and the product kind. ParseWriterOptions drives it: options go to the writer first, unknown ones
// fall through to the reader, then the reader takes the remaining arguments and Prepare checks the
// result. Writer and reader point at each other; the reader must outlive the writer, whose
// destructor still touches it.
CExportBase::CExportBase(CInputBase &reader, CConvContext &context) : CIOBase(context), m_reader(reader)
{
    reader.writer = this;
}

CExportBase::~CExportBase()
{
    // A writer created later on the same reader has taken over the pointer; the test keeps this
    // destructor from clearing that newer link.
    if (m_reader.writer == this)
        m_reader.writer = nullptr;
}

ORVA::CStringW &CExportBase::GetOptions(ORVA::CStringW &options, LongOptions &)
{
    // A colon marks an option with an argument, so only v stands alone. OnOption also handles n,
    // which a derived writer enables by adding "n:" to its own string.
    options = L"o:v$:#:g:t:";
    return options;
}

int32_t CExportBase::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    const wchar_t *argument = parser.GetArgument();
    switch (option)
    {
    case L'o':
        m_outputFolder = argument;
        m_outputFolder.slash_to_backsl();
        return result::success;
    case L'n':
        m_outputName = argument;
        return result::success;
    case L'v':
        Context().SetVerbose();
        return result::success;
    case L'$':
        return Context().SetProgressWindow(argument) ? result::success : result::usage;
    case L'#':
        return Context().SetAbortEvent(argument) ? result::success : result::usage;
    case L'g':
        // Only the three versions, spelled as one digit; nothing is logged for another.
        if (argument != nullptr && argument[0] >= L'3' && argument[0] <= L'5' && argument[1] == 0)
        {
            m_formatVersion = argument[0] - L'0';
            return result::success;
        }
        return result::usage;
    case L't':
    {
        double value = 0;
        if (argument != nullptr && ORVA::parse_number(argument, value))
        {
            // Exact comparison works because the text and the literal round to the same double:
            // "0.50" is accepted, "0.4" is refused. The second argument is the index into the rise
            // and fall times of a MaxCell.
            if (value == 0.5)
            {
                SetFloodWaterThreshold(0.5, 0);
                return result::success;
            }
            if (value == 0.3)
            {
                SetFloodWaterThreshold(0.3, 1);
                return result::success;
            }
        }
        PvxLogMessage(ORVA::syslog_error, msg::invalidFloodWaterDurationThreshold, argument != nullptr ? argument : L"");
        return result::usage;
    }
    default:
        return m_reader.OnOption(parser, option);
    }
}

int32_t CExportBase::Prepare()
{
    if (const int32_t code = m_reader.Validate())
        return code;
    if (m_outputFolder.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noOutputFolder);
        return result::usage;
    }
    m_outputFolder.append_sepchar(L'\\');
    m_reader.outputFolder = m_outputFolder;
    // The reader is asked for a name only when no option gave one, and may still leave it empty.
    if (m_outputName.empty())
        m_reader.GetDefaultOutputName(m_outputName);
    if (m_outputName.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noOutputName);
        return result::usage;
    }
    return result::success;
}

int32_t CExportBase::SetSymbolMark(int32_t)
{
    return result::success;
}

bool CExportBase::AcceptsZeroDivision() const
{
    return false;
}

bool CExportBase::SupportsInterpolationExport() const
{
    return false;
}

void CExportBase::SetName(const wchar_t *name)
{
    const ORVA::pathname text(name != nullptr ? name : L"");
    if (ORVA::pathname::compare(text, L"MAXALL") == 0)
    {
        m_outputName = L"MAXALL";
        m_productKind = product_kind::maxAll;
    }
    else if (ORVA::pathname::compare(text, L"MAXALL_TIME") == 0)
    {
        m_outputName = L"MAXALL_TIME";
        // The kind depends on the format version at this moment, so the version must be set before
        // the name.
        m_productKind = m_formatVersion >= 5 ? product_kind::maxAllTimeNoZones : product_kind::maxAllTime;
    }
    else
    {
        m_outputName = text;
        m_productKind = product_kind::perBreach;
    }
}

int32_t CExportBase::MakeOutputFolder(const ORVA::pathname &folder)
{
    if (folder.mkdirheir())
        return result::success;
    PvxLogMessage(ORVA::syslog_error, msg::createOutputFolderFailed, folder.c_str());
    return export_result::createFolder;
}

int32_t ParseWriterOptions(CExportBase &writer, int argc, const wchar_t *const *argv)
{
    CIOBase::LongOptions longOptions;
    ORVA::CStringW readerOptions, writerOptions;
    writer.Reader().GetOptions(readerOptions, longOptions);
    writer.GetOptions(writerOptions, longOptions);
    const ORVA::CStringW joined = writerOptions + readerOptions;
    // The parser finds the end of the long options by an all-null entry. It is added once, after
    // both sides have put in theirs.
    if (!longOptions.empty())
        longOptions.push_back(ORVA::CGetOptions::Option{nullptr, 0, nullptr, 0});
    ORVA::CGetOptions parser(argc, argv, joined.GetString(), longOptions.empty() ? nullptr : longOptions.data());
    // Skips the program name and the sub-command.
    parser.SetIndex(2);
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        if (option < 1)
            continue;
        if (const int32_t code = writer.OnOption(parser, option))
            return code;
    }
    if (const int32_t code = writer.Reader().OnArguments(parser))
        return code;
    return writer.Prepare();
}
