// Toolbars from the menu configuration: rows by width and by "topLeft", buttons and gaps, hosted
// controls with their enable state, tooltips, the enumerator, and the command items' own rules.
#include "frame_fixture.h"
#include "test_items.h"

#include <cmath>
#include <limits>

namespace ORVA::shell_tests
{
namespace
{
// Repeats one item of module x, so a bar's width follows from the count; a count of 0 gives an
// empty string.
std::string items(int count, const char *command = "open")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string("<item module='x' command='") + command + "'/>";
    return text;
}

class ToolbarsTest : public FrameTest
{
protected:
    test_module *module = nullptr;
    // Wraps the given toolbar markup in a minimal configuration and opens the frame with it. The
    // configuration must be loaded before the hook runs load_toolbars.
    void open_with_bars(const std::string &bars)
    {
        ASSERT_TRUE(load(menu_config, "bars-menu.xml",
                         "<configuration><menuBar><popup caption='File'><item module='x' command='open'/></popup>"
                         "</menuBar><toolBars>" +
                             bars + "</toolBars></configuration>",
                         L"configuration"));
        module = add(L"x", x_commands(), x_resources());
        module->on_post_create0 = [this] { EXPECT_TRUE(frame->load_toolbars()); };
        ASSERT_TRUE(open());
    }
    std::vector<CORVAToolBar *> bars() const
    {
        return {frame->toolbars().toolbars().begin(), frame->toolbars().toolbars().end()};
    }
    // Converts to the frame's client coordinates, so expected positions do not depend on where the
    // frame is on the screen.
    CRect in_frame(CWnd *window) const
    {
        CRect rect;
        window->GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    }
};

TEST_F(ToolbarsTest, ABarThatDoesNotFitStartsASecondRowAndTheNextFollowsOnIt)
{
    // 11 + 23 n pixels a bar: 471, 586 and 241 in a client 1024 wide.
    open_with_bars("<toolBar caption='A'>" + items(20) + "</toolBar><toolBar caption='B'>" + items(25) +
                   "</toolBar><toolBar caption='C' align='Bottom'>" + items(10) + "</toolBar>");
    const std::vector<CORVAToolBar *> list = bars();
    // Stops here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(in_frame(list[0]), CRect(0, 0, 471, 26));
    // 471 + 586 = 1057 exceeds the 1024 available, so the second bar drops to the next row, 26
    // lower. The third fits behind it: 586 + 241 = 827.
    EXPECT_EQ(in_frame(list[1]), CRect(0, 26, 586, 52));
    EXPECT_EQ(in_frame(list[2]), CRect(586, 26, 827, 52));
    // The value "Bottom" with a capital is not recognised and falls back to the top; the
    // lower-case "bottom" is.
    EXPECT_EQ(list[2]->alignment(), kToolBarAlignTop);
    // The view host starts below the rows.
    EXPECT_EQ(in_frame(frame->view_host()).top, 52);
    CStringW caption;
    list[1]->GetWindowText(caption);
    EXPECT_EQ(std::wstring(caption.GetString()), L"B");
}

TEST_F(ToolbarsTest, AMaximizedStartLaysTheRowsOutForTheWorkAreaAndMovesTheFrameBack)
{
    // The work area is 1366 wide: the two bars share one row though the frame is 1024 wide again.
    show_command = platform::SW_SHOWMAXIMIZED;
    open_with_bars("<toolBar caption='A'>" + items(20) + "</toolBar><toolBar caption='B'>" + items(25) +
                   "</toolBar>");
    const std::vector<CORVAToolBar *> list = bars();
    ASSERT_EQ(list.size(), 2u);
    // 471 + 586 = 1057 stays below 1366, so the second bar follows the first at the top. The
    // docking rectangle is compared because it holds the place given by the layout.
    EXPECT_EQ(list[1]->m_dock_rect, CRect(471, 0, 1057, 26));
    CRect frame_rect;
    frame->GetWindowRect(&frame_rect);
    EXPECT_EQ(frame_rect.Width(), 1024);
}

TEST_F(ToolbarsTest, TopLeftStartsARowAndBottomBarsSitAboveTheStatusBar)
{
    // Five bars are configured but four are expected: the last has a single item that yields no
    // button, and a bar left empty is not created.
    open_with_bars("<toolBar caption='A'>" + items(3) + "</toolBar><toolBar caption='B' align='topLeft'>" + items(3) +
                   "</toolBar><toolBar caption='C' align='bottom'>" + items(2) + "</toolBar>" +
                   "<toolBar caption='D' align='bottomLeft'>" + items(2) + "</toolBar>" +
                   "<toolBar caption='empty'><item module='x' command='noimage'/></toolBar>");
    const std::vector<CORVAToolBar *> list = bars();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(in_frame(list[1]).left, 0);
    // Two bars of 11 + 3 * 23 = 80 pixels would easily share a row, so the new row comes from
    // "topLeft" alone.
    EXPECT_EQ(in_frame(list[1]).top, in_frame(list[0]).bottom);
    CRect client;
    frame->GetClientRect(&client);
    const int status_top = client.bottom - CORVAStatusBar::kHeight;
    EXPECT_EQ(list[2]->alignment(), kToolBarAlignBottom);
    // Two bottom rows of 26 make 52: the "bottom" bar takes the upper one and "bottomLeft" opens
    // another beneath it, resting on the status bar.
    EXPECT_EQ(in_frame(list[2]).top, status_top - 52);
    EXPECT_EQ(in_frame(list[3]).left, 0);
    EXPECT_EQ(in_frame(list[3]).bottom, status_top);
}

TEST_F(ToolbarsTest, ButtonsGapsHostedControlsAndTooltips)
{
    open_with_bars("<toolBar caption='Standard'><item module='x' command='open'/><separator/>"
                   "<item module='x' command='print'/><separator space='8'/>"
                   "<item module='x' command='probe' width='1280:400'/>"
                   "<item module='x' command='save' menuId='drop'/></toolBar>"
                   "<toolBar caption='Second'><item module='x' command='probe'/></toolBar>"
                   "<hidden><popup id='drop'><item module='x' command='grid'/></popup></hidden>");
    CORVAToolBar *bar = bars().front();
    // Separators and gaps count as buttons, giving 0 open, 1 separator, 2 print, 3 gap, 4 probe, 5
    // save. The indices below rely on this order.
    ASSERT_EQ(bar->GetCount(), 6);
    EXPECT_TRUE(bar->GetButton(1)->IsSeparator());
    EXPECT_EQ(bar->GetButton(3)->Rect().Width(), 8);
    EXPECT_EQ(bar->GetButton(0)->Rect().Width(), 23);
    EXPECT_EQ(bar->GetButton(0)->Rect().Height(), 22);
    // The menuId attribute turns an ordinary command into a menu button, with its popup taken from
    // the hidden section.
    auto *menu_button = dynamic_cast<CMFCToolBarMenuButton *>(bar->GetButton(5));
    ASSERT_NE(menu_button, nullptr);
    EXPECT_NE(menu_button->menu(), nullptr);
    // The hosted control sits on its button.
    auto *host = dynamic_cast<CORVACustomToolBarButton *>(bar->GetButton(4));
    ASSERT_NE(host, nullptr);
    auto *probe = dynamic_cast<CTestCmdItem *>(host->GetCustomCmdItem());
    ASSERT_NE(probe, nullptr);
    // The width text reaches the hosted control unparsed.
    EXPECT_EQ(std::wstring(probe->width.GetString()), L"1280:400");
    EXPECT_EQ(probe->placed, host->Rect());
    EXPECT_EQ(probe->window.GetParent(), bar);
    // Without an update handler the control follows its disabled button.
    idle();
    EXPECT_FALSE(probe->enabled);
    module->handled_command = module->id(L"probe");
    idle();
    EXPECT_TRUE(probe->enabled);
    // Every toolbar's control of the command, in order.
    CORVACustomCmdItemEnumerator controls(frame->toolbars(), module->id(L"probe"));
    // One control comes from each of the two toolbars, then null marks the end.
    EXPECT_EQ(controls.GetNext(), probe);
    EXPECT_NE(controls.GetNext(), nullptr);
    EXPECT_EQ(controls.GetNext(), nullptr);
    // Tooltips: the caption, or the command name without one.
    CStringW tip;
    bar->OnUserToolTip(bar->GetButton(0), tip);
    EXPECT_EQ(std::wstring(tip.GetString()), L"Open...");
    bar->OnUserToolTip(bar->GetButton(2), tip);
    EXPECT_EQ(std::wstring(tip.GetString()), L"print");
    // A click on a button is its command.
    module->handled_command = module->id(L"open");
    // The button has to be enabled by an idle pass before it can be clicked, and the log is
    // cleared afterwards so that it holds just the click's calls.
    idle();
    calls().clear();
    const CPoint centre = bar->GetButton(0)->Rect().CenterPoint();
    bar->SendMessage(platform::WM_LBUTTONDOWN, 0, (centre.y << 16) | centre.x);
    bar->SendMessage(platform::WM_LBUTTONUP, 0, (centre.y << 16) | centre.x);
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back(), L"x command " + std::to_wstring(module->id(L"open")));
    // The frame finds the control of a toolbar update and nothing for a menu update.
    CToolCmdUI ui;
    // An update object that names a toolbar and a button index, here 4 for the hosted control, is
    // how the frame finds its way to it. Without a toolbar in it, as for a menu, both lookups
    // decline.
    ui.m_pOther = bar;
    ui.m_nIndex = 4;
    EXPECT_EQ(frame->GetCustomCmdItem(&ui), probe);
    CCmdUI menu_ui;
    EXPECT_EQ(frame->GetCustomCmdItem(&menu_ui), nullptr);
    EXPECT_FALSE(frame->update_toolbar_image(&menu_ui, 0));
    ui.m_nIndex = 0;
    // Button 0 belongs to "open" but takes the image of "print", which proves that the image
    // follows the id passed in and not the button's own command.
    EXPECT_TRUE(frame->update_toolbar_image(&ui, static_cast<int>(module->id(L"print"))));
    EXPECT_EQ(bar->GetButton(0)->m_iImage, CORVAToolBarImages::instance().GetCmdImage(module->id(L"print")));
}

TEST(AnimationSliderWidth, ChosenByScreenWidthAndScaledByDpi)
{
    // Entries are limit:width pairs with an optional bare width for larger screens, and a limit
    // includes its own value. The screen is first reduced to 96 dpi: 2400 at 144 dpi counts as
    // 1600, which picks 600, and scaling back by 1.5 gives 900.
    const struct
    {
        const wchar_t *attribute;
        int screen, dpi, expected;
    } cases[] = {
        {L"1280:400 1920:600 800", 1600, 96, 600}, {L"1280:400 1920:600 800", 1280, 96, 400},
        {L"1280:400 1920:600 800", 2560, 96, 800}, {L"1280:400 1920:600 800", 2400, 144, 900},
        {L"10", 1600, 96, 64},                     {L"5000", 1600, 96, 1024},
        {L"abc 1:x :5", 1600, 96, 700},            {L"", 1920, 120, 875},
    };
    // The remaining rows cover the limits, 64 and 1024, and the default of 700 used when nothing
    // parses or the text is empty; at 120 dpi that default becomes 875.
    for (const auto &c : cases)
        EXPECT_EQ(CORVAAnimationSliderCmdItem::choose_width(c.attribute, c.screen, c.dpi), c.expected)
            << c.screen << " " << c.dpi;
}

TEST(RatioCmdItem, TheRatioStaysBetweenZeroAndOneAndRepaintsOnChange)
{
    CORVARatioCmdItem item;
    item.SetRatio(1.5F);
    EXPECT_EQ(item.ratio(), 1.0F);
    item.SetRatio(1.0F);
    // The earlier 1.5 was already clamped to 1, so setting 1 changes nothing and the count stays
    // at one repaint.
    EXPECT_EQ(item.repaints(), 1);
    item.SetRatio(-0.2F);
    EXPECT_EQ(item.ratio(), 0.0F);
    item.SetRatio(std::numeric_limits<float>::quiet_NaN());
    // NaN compares false with everything and could slip through a plain clamp; the ratio must
    // still read 0, with no further repaint.
    EXPECT_EQ(item.ratio(), 0.0F);
    EXPECT_EQ(item.repaints(), 2);
}

TEST_F(ToolbarsTest, PictureOfAFrameWithMenuToolbarsAndPanes)
{
    open_with_bars("<toolBar caption='Standard'><item module='x' command='open'/><item module='x' command='save'/>"
                   "<separator/><item module='x' command='print'/><item module='x' command='grid'/></toolBar>"
                   "<toolBar caption='View'><item module='x' command='exit'/><separator space='8'/>"
                   "<item module='x' command='deep'/><item module='x' command='save' menuId='drop'/></toolBar>"
                   "<hidden><popup id='drop'><item module='x' command='grid'/></popup></hidden>");
    // Checks that the picture can be written; its content is not compared with anything.
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "ToolbarsTest.Frame"));
}
} // namespace
} // namespace ORVA::shell_tests
