#include "rivora_app.h"
#include "program_strings.h"

#include <orva/path_conf.h>
#include <orva/syslog.h>
#include <orva/ui/command_service.h>
#include <orva/ui/splash.h>
#include <orva/ui/view.h>
#include <orva/ui/window_utils.h>

#include <utility>

namespace rivora
{
namespace
{
start_parts g_start_parts;

class shell_splash final : public start_splash
{
public:
    void notify(const wchar_t *text1, const wchar_t *text2, bool collect) override
    {
        m_splash.notify(text1, text2, collect);
    }
    void set_foreground(ORVA::HWND window) override { m_splash.set_foreground(window); }

private:
    ORVA::CORVASplashWnd m_splash;
};

// The main window belongs to the framework: once its window is gone, the object goes too.
class owned_frame final : public ORVA::CORVAFrameWnd
{
public:
    // The map view host over the renderer.
    explicit owned_frame(ORVA::CORVAModuleMgr &mgr) : CORVAFrameWnd(mgr)
    {
        set_view_host_factory([] { return std::make_unique<ORVA::CORVAView>(); });
    }

protected:
    void PostNcDestroy() override { delete this; }
};

// The splash while the start-up runs. The notice target is cleared before the splash object goes,
// on every way out of InitInstance, so no notice can reach a destroyed splash.
class splash_scope
{
public:
    explicit splash_scope(ORVA::CORVAApp &app) : m_app(app) {}
    ~splash_scope() { release(); }
    splash_scope(const splash_scope &) = delete;
    splash_scope &operator=(const splash_scope &) = delete;

    void show()
    {
        m_splash = g_start_parts.make_splash ? g_start_parts.make_splash() : std::make_unique<shell_splash>();
        m_app.set_notify_handler(m_splash.get());
    }
    start_splash *get() const noexcept { return m_splash.get(); }
    void release() noexcept
    {
        if (m_splash == nullptr)
            return;
        m_app.set_notify_handler(nullptr);
        m_splash.reset();
    }

private:
    ORVA::CORVAApp &m_app;
    std::unique_ptr<start_splash> m_splash;
};
} // namespace

void set_start_parts(start_parts parts)
{
    g_start_parts = std::move(parts);
}

BEGIN_MESSAGE_MAP(CRivoraApp, ORVA::CORVAApp)
END_MESSAGE_MAP()

CRivoraApp::~CRivoraApp() = default;

bool CRivoraApp::InitInstance()
{
    if (!ORVA::CORVAApp::InitInstance())
        return false;
    // One desktop a user: a second start gives its files and commands to the first and ends,
    // before it loads a world or shows a window.
    if (ORVA::command_service::hand_over(ORVA::AfxGetArguments()))
    {
        ORVASysLog(ORVA::syslog_info, L"Rivora is already running: the command line went to the window that "
                                      L"was started first.\n");
        m_handed_over = true;
        return false;
    }
    // The program's strings (the frame's title, the idle text) in the user-interface language,
    // which the base start-up has chosen.
    register_program_strings(ORVA::CPathConf::GetUILanguageCode());
    const bool no_logo = DefaultConfig().getBool(L"settings", L"noLogo", nullptr, false);
    ORVA::CStringW caption = DefaultConfig().getString(L"settings", L"caption", nullptr);
    caption.Trim();

    splash_scope splash(*this);
    if (!no_logo)
        splash.show();
    if (!InitWorld())
        return false;

    ORVA::CORVAFrameWnd *frame =
        g_start_parts.make_frame ? g_start_parts.make_frame(module_mgr()) : new owned_frame(module_mgr());
    if (frame == nullptr)
        return false;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(kFrameResourceId, kFrameStyle))
    {
        // A frame whose window was never made gets no end-of-window call to delete it; one whose
        // window exists is destroyed by the framework.
        if (frame->GetSafeHwnd() == nullptr)
        {
            m_pMainWnd = nullptr;
            delete frame;
        }
        return false;
    }
    if (g_start_parts.frame_loaded)
        g_start_parts.frame_loaded(*frame);
    if (!caption.IsEmpty())
        frame->SetWindowTitle(caption);
    if (splash.get() != nullptr)
        splash.get()->set_foreground(frame->GetSafeHwnd());
    splash.release();

    frame->ShowWindow(show_command());
    frame->UpdateWindow();
    ORVA::ForceSetForegroundWindow(frame->GetSafeHwnd());
    m_started = true;
    return true;
}

int CRivoraApp::ExitInstance()
{
    return ORVA::CORVAApp::ExitInstance();
}

int run_program(CRivoraApp &app, int argc, char **argv)
{
    const int code = ORVA::AfxWinMain(argc, argv);
    return code == 0 && !app.Started() && !app.HandedOver() ? 1 : code;
}
} // namespace rivora
