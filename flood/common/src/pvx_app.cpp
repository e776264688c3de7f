// The application object of a flood console program and the entry that drives it.
#include <pvx/pvx_app.h>

#include <orva/frame.h>

#include <platform/win32_codes.h>

#include <atomic>
#include <new>

namespace
{
std::atomic<CPvxApp *> g_app{nullptr};

// The configuration every program of the system shares.
constexpr const wchar_t *kConfigurationName = L"Rivora.xml";
} // namespace

CPvxApp::CPvxApp() : m_programName(ORVA::pathname(static_cast<platform::HMODULE>(nullptr)).filename())
{
    g_app.store(this);
    m_previousMessageBox = ORVA::set_message_box_handler(MessageBoxToLog);
}

CPvxApp::~CPvxApp()
{
    CPvxApp *self = this;
    if (g_app.compare_exchange_strong(self, nullptr))
        ORVA::set_message_box_handler(m_previousMessageBox);
}

bool CPvxApp::InitInstance()
{
    // COM has no counterpart here: the XML layer needs no per-thread start-up.
    ORVA::xml::LoadErrorInfo info;
    if (!m_pathConf.Init(info, kConfigurationName))
    {
        SetExitCode(2);
        // The program has not chosen its log yet: the reason and the end line go to the file a
        // run without a log folder writes, appended to, as well as to the console.
        ORVA::syslog &log = *PvxGetSysLog();
        if (!log)
            log.init_path(ORVA::CPathConf::GetAppPathCSIDL(), ORVA::syslog::option_program_name | ORVA::syslog::option_keep,
                          nullptr, L".log");
        PvxSysLog(ORVA::syslog_error, L"%s\n", info.getMessage().GetString());
        return false;
    }
    return true;
}

bool CPvxApp::ExitInstance()
{
    PvxSysLogQuiet(ORVA::syslog_info, L"%s terminated.\n", m_programName.c_str());
    m_pathConf.Close();
    return true;
}

void CPvxApp::SetExitCode(int32_t code)
{
    ORVA::ex_lock guard(m_lock);
    if (m_exitCode == 0)
        m_exitCode = code;
}

int32_t CPvxApp::GetExitCode() const
{
    ORVA::ex_lock guard(m_lock);
    return m_exitCode;
}

CPvxApp *PvxGetApp()
{
    return g_app.load();
}

void PvxSetExitCode(int32_t code)
{
    if (CPvxApp *app = PvxGetApp())
        app->SetExitCode(code);
}

namespace
{
void OutOfMemory(CPvxApp &app)
{
    app.SetExitCode(1);
    try
    {
        PvxLogMessage(ORVA::syslog_error, app.OutOfMemoryMessageId());
    }
    catch (...)
    {
        // Nothing more can be said when even the message cannot be had.
    }
}
} // namespace

int PvxRunApp(int argc, const wchar_t *const *argv)
{
    CPvxApp *app = PvxGetApp();
    if (app == nullptr)
        return 1;
    try
    {
        if (app->InitInstance())
            app->Run(argc, argv);
        app->ExitInstance();
    }
    catch (const std::bad_alloc &)
    {
        OutOfMemory(*app);
    }
    catch (const ORVA::CAtlException &error)
    {
        // The kernel's strings report exhausted memory this way.
        if (static_cast<platform::HRESULT>(error) != platform::E_OUTOFMEMORY)
            throw;
        OutOfMemory(*app);
    }
    return app->GetExitCode();
}
