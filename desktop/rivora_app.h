// The desktop program's application: CORVAApp with the start-up that ties the shell together
// (settings, splash window, world, main frame, title, first display). The program makes the one
// instance; the start-up program of the tests makes it too, with recording stand-ins for the
// splash window and the frame.
#pragma once

#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>

#include <functional>
#include <memory>

namespace rivora
{
// The splash window as the start-up uses it: the notice target while it exists, told the frame
// that gets the foreground when it closes; destroying it takes it off the screen.
class start_splash : public ORVA::world_notify_handler
{
public:
    virtual ~start_splash() = default;
    virtual void set_foreground(ORVA::HWND window) = 0;
};

// What InitInstance makes. An empty member makes the program's own: the shell's splash window,
// and a frame that the framework owns (it deletes itself once its window is gone). The host's
// call after the frame has loaded, before it is shown, gives it what the backend adds (the
// native menu bar).
struct start_parts
{
    std::function<std::unique_ptr<start_splash>()> make_splash;
    std::function<ORVA::CORVAFrameWnd *(ORVA::CORVAModuleMgr &)> make_frame;
    std::function<void(ORVA::CORVAFrameWnd &)> frame_loaded;
};
void set_start_parts(start_parts parts);

// The resource identifier and style the main frame is loaded with (WS_OVERLAPPEDWINDOW |
// FWS_ADDTOTITLE).
inline constexpr unsigned kFrameResourceId = 100;
inline constexpr uint32_t kFrameStyle = 0xCF8000;

class CRivoraApp : public ORVA::CORVAApp
{
public:
    ~CRivoraApp() override;
    bool InitInstance() override;
    int ExitInstance() override;
    // InitInstance went through to the shown frame.
    bool Started() const { return m_started; }
    // The command line went to the instance started first, and this one ended.
    bool HandedOver() const { return m_handed_over; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool m_started = false;
    bool m_handed_over = false;
};

// Runs the application through the framework and gives the program's exit code: the framework's,
// but 1 where a failed start would end with 0, so that whoever started the program can tell a
// failed start (after its message) from a session the user ended.
int run_program(CRivoraApp &app, int argc, char **argv);
} // namespace rivora
