// The cross-section tool of the loaded standard plug-in in a main frame: a drawn line opens a
// terrain profile pane of that line, registered as one of the frame's output panes, and the tool
// ends; the next line needs the command again and opens a pane of its own. A picture of the frame
// with the pane is written.
#include "frame_fixture.h"
#include "recording_view3d.h"

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/cross_section_pane.h>
#include <orva/ui/handler_mgr.h>

#include <gtest/gtest.h>

#include <vector>

namespace ORVA::shell_tests
{
namespace
{
// The frame's map host with a handler manager that sees the host window's messages first, over
// the recording globe with flat ground.
class tool_host : public recording_view
{
public:
    CORVAHandlerMgr *handler_mgr() noexcept override { return &tools; }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (m_hWnd != nullptr && tools.hwnd() == m_hWnd)
        {
            bool handled = false;
            const LRESULT result = tools.wndproc(message, wparam, lparam, handled);
            if (handled)
                return result;
        }
        return recording_view::WindowProc(message, wparam, lparam);
    }
    CORVAHandlerMgr tools;
};

class StdCrossSection : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        globe->set_pane_rect(0, platform::RECT{0, 0, 300, 200});
        globe->ground.enabled = true;
        globe->ground.origin = latlonalt(0.6, 2.4, 0);
        globe->ground.radians_per_pixel = 2e-6;
        host_factory = [this] {
            auto made = std::make_unique<tool_host>();
            host = made.get();
            view = made.get();
            return made;
        };
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        // As the application does: the commands get their ids before the frame is made, whose
        // panes may route commands through the module's map while they are created.
        mgr.post_load_modules();
        ASSERT_TRUE(open());
        ASSERT_NE(host, nullptr);
        host->tools.initialize(host->m_hWnd, globe);
        mgr.set_active_view(nullptr, globe);
        ASSERT_EQ(module->handler_mgr(), &host->tools);
        resource_mgr::initialize_instances(nullptr);
    }
    void TearDown() override
    {
        if (host != nullptr)
            host->tools.terminate();
        mgr.set_active_view(nullptr, nullptr);
        FrameTest::TearDown();
    }
    bool run(const wchar_t *name)
    {
        return module->OnCmdMsg(mgr.FindCommandInfo(module, name)->id, CN_COMMAND, nullptr, nullptr);
    }
    void click(int x, int y)
    {
        const LPARAM at = platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        table.send(host->m_hWnd, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
        table.send(host->m_hWnd, platform::WM_LBUTTONUP, 0, at);
    }
    void enter() { table.send(host->m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 1); }
    std::vector<CORVACrossSectionPane *> panes()
    {
        std::vector<CORVACrossSectionPane *> found;
        frame->EnumOutputPane([&](IORVAOutputPane *pane) {
            if (auto *section = dynamic_cast<CORVACrossSectionPane *>(pane))
                found.push_back(section);
        });
        return found;
    }

    intrusive_ptr<ui_test::recording_view3d> globe{new ui_test::recording_view3d};
    tool_host *host = nullptr;
    CORVAModule *module = nullptr;
};

TEST_F(StdCrossSection, EachLineOpensAPaneOfItsOwnAndEndsTheTool)
{
    ASSERT_TRUE(run(L"crossSection"));
    ASSERT_NE(host->tools.active_handler(), nullptr);
    click(10, 20);
    click(250, 150);
    enter();
    EXPECT_EQ(host->tools.active_handler(), nullptr) << "one line per tool";
    std::vector<CORVACrossSectionPane *> opened = panes();
    ASSERT_EQ(opened.size(), 1u);
    const latlon_line_t &line = opened[0]->line();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].latitude, 0.6 - 20 * 2e-6, 1e-12);
    EXPECT_NEAR(line[0].longitude, 2.4 + 10 * 2e-6, 1e-12);
    EXPECT_NEAR(line[1].latitude, 0.6 - 150 * 2e-6, 1e-12);
    EXPECT_NEAR(line[1].longitude, 2.4 + 250 * 2e-6, 1e-12);
    CStringW caption;
    opened[0]->GetWindowText(caption);
    EXPECT_EQ(caption, module->get_resource_mgr()->getString(115u));
    EXPECT_FALSE(caption.IsEmpty());
    pump();
    write_window_png(table, frame->m_hWnd, "StdCrossSection.frame");

    // Clicks after the tool ended draw nothing; the command again takes the next line.
    click(40, 40);
    EXPECT_EQ(panes().size(), 1u);
    ASSERT_TRUE(run(L"crossSection"));
    click(30, 30);
    click(100, 30);
    click(100, 120);
    enter();
    opened = panes();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_EQ(opened[1]->line().size(), 3u);
}
} // namespace
} // namespace ORVA::shell_tests
