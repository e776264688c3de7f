// The main path on the native backend under Xvfb: the desktop's application with a small
// dataset, the main frame with the map view host over the renderer (its GLX window on the native
// child), the built-in UI manager with its property pane and overview map; the cursor over the
// globe fills the location panel's rows. A screenshot of the root window shows them. Skipped when
// no display answers.
#include "wx_test_support.h"

#include "../frame/native_frame_fixture.h"

#include <orva/bmp_io.h>
#include <orva/geodata/world.h>
#include <orva/ui/app.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view.h>

#include <X11/Xlib.h>

namespace ORVA::shell_tests
{
namespace
{
using wx_test::backend;

bool write_root_picture(Display *display, int width, int height, const std::string &name, wx_test::x_picture &shot)
{
    shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
    return !shot.pixels.empty() && wx_test::write_png(shot, name);
}

class NativeView : public native_frame_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_configuration("x11-view-menu.xml",
                           "<configuration><menuBar><popup caption='View'><item module='uimgr' "
                           "command='projLatLonLine'/></popup></menuBar></configuration>",
                           "x11-view-settings.xml");
    }
};

TEST_F(NativeView, TheFrameShowsTheGlobeTheLocationRowsAndTheOverviewMap)
{
    // The staged data folder of the samples: the globe's tiles and the valley.
    CORVAUIManagerImpl *ui = load_staged_dataset();
    ASSERT_NE(ui, nullptr);
    CORVAView *host = show_frame();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->view(), nullptr);
    EXPECT_TRUE(host->view()->is_ready());
    ui->index_map_pane().ShowPane(true, false, false);

    // The pointer over the middle of the view: the mouse rows come from the ground there.
    CRect client;
    host->GetClientRect(&client);
    CPoint centre(client.Width() / 2, client.Height() / 2);
    host->ClientToScreen(&centre);
    Display *display = this->display();
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, centre.x, centre.y);
    XFlush(display);
    CWnd *floating = ui->index_map_pane().host_window();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->IsWindowVisible());
    if (floating != nullptr)
        floating->SetWindowPos(nullptr, 0, 0, 0, 0, platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    run_until(
        [&] {
            table->set_cursor_pos(platform::POINT{centre.x, centre.y});
            table->on_idle(0);
            return false;
        },
        2500);
    // The eye is somewhere above the globe, the cursor on it.
    EXPECT_GT(ui->location_values().eye().position().altitude, earth_radius);
    EXPECT_GE(ui->location_values().mouse().position().altitude, 0);
    EXPECT_EQ(ui->index_map_ctrl().image_state(), 1);

    // Xvfb runs no window manager to keep the floating pane above its frame.
    backend()->raise(floating->m_hWnd);
    settle(300);
    wx_test::x_picture shot;
    ASSERT_TRUE(write_root_picture(display, 1024, 768, "NativeView.FrameWithGlobeAndPanes", shot));
    // The globe: the pixel under the view's centre is not the window's plain background.
    const uint32_t middle = shot.at(centre.x, centre.y);
    EXPECT_NE(middle, 0xFFFFFFu);
}
} // namespace
} // namespace ORVA::shell_tests
