// The application object: the program's one CWinApp (made as a static object, as programs always
// made it), its start-up and shut-down, the main window and the message loop.
#pragma once

#include <orva/ui/wnd.h>

#include <vector>

namespace ORVA
{
class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    // Becomes the process's application object; the name defaults to "orvaview".
    explicit CWinApp(const wchar_t *app_name = nullptr);
    ~CWinApp() override;

    // Start-up: false ends the program before the message loop runs.
    virtual bool InitInstance() { return true; }
    // Shut-down after the loop; the program's exit code.
    virtual int ExitInstance() { return m_exit_code; }
    // The message loop until WM_QUIT, then ExitInstance.
    virtual int Run();
    // Idle time with the number of idle calls since the last message: with count 0 the temporary
    // window objects are dropped. True when more idle time is wanted.
    virtual bool OnIdle(long count);

    CWnd *GetMainWnd() const noexcept { return m_pMainWnd; }

    CWnd *m_pMainWnd = nullptr;
    const wchar_t *m_pszAppName = nullptr;
    int m_exit_code = 0;

private:
    CStringW m_app_name;
};

CWinApp *AfxGetApp() noexcept;
CWnd *AfxGetMainWnd() noexcept;

// The program's main: makes the window table when there is none (on the system clock), keeps the
// arguments after the program name, runs the application's InitInstance and, when it succeeds,
// the message loop. The exit code.
int AfxWinMain(int argc, char **argv);
// The arguments after the program name that AfxWinMain was given, in wide text.
const std::vector<CStringW> &AfxGetArguments() noexcept;
} // namespace ORVA
