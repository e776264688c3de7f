// The library's hooks on the window table and the application object: the exception guard of
// window procedure calls, the pre-translation of queued messages along the parent chain, idle
// time, and the main window's end.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/app_hooks.h>
#include <orva/ui/menu.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>

#include <platform/os_path.h>
#include <platform/xml_dom.h>

#include <memory>
#include <new>

namespace ORVA
{
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace
{
CWinApp *g_application = nullptr;
constinit app_hooks g_app_hooks;

// What escaped a window procedure, shown as a warning; the user's cancel has no message and a
// user exception follows a message already shown, so neither is shown.
void report_window_exception(CException *e)
{
    if (e->IsKindOf(RUNTIME_CLASS(CORVACancelException)) || e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;
    // The exception is kept, because the guard that caught it either deletes it itself or holds it
    // on the stack.
    ReportExceptionMessage(e, true);
}

bool framework_idle(long count)
{
    // Temporary window and menu wrappers are dropped in the first idle step, so pointers to them
    // must not be stored beyond the handling of a message. Returning false asks for no further
    // idle steps.
    if (count == 0)
    {
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
    }
    return false;
}
} // namespace

app_hooks &installed_app_hooks() noexcept
{
    return g_app_hooks;
}

// Runs one window procedure call and returns true if it finished, false if an exception ended it.
// The bad_alloc handler must stand before the one for std::exception, its base class, or it would
// never be reached. Types not listed here pass through to the caller.
bool framework_dispatch_guard(const MSG &, const std::function<void()> &call)
{
    try
    {
        call();
        return true;
    }
    catch (CException *e)
    {
        report_window_exception(e);
        // Released here whether or not it was shown, since the report above kept it.
        e->Delete();
    }
    catch (const platform::xml::dom_error &e)
    {
        // Wrapped on the stack just for the report, so there is nothing to delete.
        CComException wrapped(e);
        report_window_exception(&wrapped);
    }
    catch (const std::bad_alloc &)
    {
        CMemoryException memory(false);
        report_window_exception(&memory);
    }
    catch (const std::exception &e)
    {
        CStdException wrapped(e);
        report_window_exception(&wrapped);
    }
    return false;
}

// AfxWinMain() and Run() both call this for the same table: setting the hooks again just replaces
// them, and the window class is registered only if it is not there yet.
void install_framework_hooks(platform::ui::window_table &table)
{
    table.set_dispatch_guard(framework_dispatch_guard);
    table.set_pre_translate_hook(
        [](HWND window, MSG &message)
        {
            // Only windows with a permanent library object take part; for others false lets the
            // message go on untranslated.
            CWnd *wnd = CWnd::FromHandlePermanent(window);
            return wnd != nullptr && wnd->PreTranslateMessage(&message);
        });
    table.set_idle_hook(
        [](long count)
        {
            // The application is looked up at each idle step, so the hook holds no pointer that
            // could outlast the object.
            CWinApp *app = AfxGetApp();
            return app != nullptr ? app->OnIdle(count) : framework_idle(count);
        });
    if (table.find_class(kORVADefaultWndClass) == nullptr)
    {
        platform::ui::window_class plain;
        plain.name = kORVADefaultWndClass;
        plain.style = platform::CS_DBLCLKS | platform::CS_HREDRAW | platform::CS_VREDRAW;
        plain.module = view_module_handle();
        table.register_class(std::move(plain));
    }
}

CWinApp::CWinApp(const wchar_t *app_name) : m_app_name(app_name != nullptr ? app_name : L"orvaview")
{
    // Points into m_app_name's own buffer, so m_app_name must not be changed afterwards without
    // setting this pointer again.
    m_pszAppName = m_app_name.GetString();
    g_application = this;
}

CWinApp::~CWinApp()
{
    // If a newer application object has taken over the global pointer, its entry must survive the
    // end of this one.
    if (g_application == this)
        g_application = nullptr;
}

int CWinApp::Run()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table != nullptr)
    {
        install_framework_hooks(*table);
        // The loop's result is stored before ExitInstance() runs; what Run() returns is the value
        // of ExitInstance(). Without a current table the loop is skipped and only ExitInstance()
        // is called.
        m_exit_code = table->run_message_loop();
    }
    return ExitInstance();
}

bool CWinApp::OnIdle(long count)
{
    return framework_idle(count);
}

CWinApp *AfxGetApp() noexcept
{
    return g_application;
}

CWnd *AfxGetMainWnd() noexcept
{
    return g_application != nullptr ? g_application->m_pMainWnd : nullptr;
}

namespace
{
std::vector<CStringW> g_arguments;
} // namespace

const std::vector<CStringW> &AfxGetArguments() noexcept
{
    return g_arguments;
}

// The arguments are stored first, without the program name in argv[0], so InitInstance() can
// already read them through AfxGetArguments(). The application object must exist by then, as its
// constructor registers it; otherwise the result is -1.
int AfxWinMain(int argc, char **argv)
{
    g_arguments.clear();
    for (int i = 1; i < argc && argv != nullptr; ++i)
        if (argv[i] != nullptr)
            g_arguments.emplace_back(platform::from_os_name(argv[i]).c_str());
    CWinApp *app = AfxGetApp();
    if (app == nullptr)
        return -1;
    // Declared at function level so that a table created here lives through InitInstance(), the
    // message loop and ExitInstance(). An existing current table is used as it is.
    std::unique_ptr<platform::ui::window_table> own_table;
    if (platform::ui::window_table::current() == nullptr)
        own_table = std::make_unique<platform::ui::window_table>(
            platform::ui::window_table::clock_kind::system_clock);
    // The hooks are needed before InitInstance(), because windows created there already receive
    // messages.
    install_framework_hooks(*platform::ui::window_table::current());
    if (!app->InitInstance())
    {
        // A main window left by a failed start goes before the shut-down.
        if (app->m_pMainWnd != nullptr && app->m_pMainWnd->GetSafeHwnd() != nullptr)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
} // namespace ORVA
