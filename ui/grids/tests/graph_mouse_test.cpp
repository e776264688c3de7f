// The chart and the mouse, by messages on the core: selection and clicks, the order in which
// overlapping graphs answer, tooltips while something is selected, the clamped zoom band, the zoom
// mode's silence, and the axis-range menu and dialog answered by script.
#include <orva/path_conf.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/controls.h>
#include <platform/ui/menus.h>

#include "graph_test_support.h"
#include "orva_test_paths.h"

#include <vector>

namespace ORVA
{
namespace
{
using namespace chart_test;

// A chart that records what it raises.
class mouse_chart : public test_chart
{
public:
    void OnClick(unsigned flags, CPoint) override { clicks.push_back(flags); }
    // Keeps the bare object pointer, which is enough to compare identity and holds no count on the
    // graph.
    void OnSelectedChanged(gobject_graph &graph) override { changed.push_back(graph.impl()); }
    void OnZoom(const CRect &rect) override { zooms.push_back(rect); }
    std::vector<unsigned> clicks;
    std::vector<graph_object_impl *> changed;
    std::vector<CRect> zooms;
};

// Gives each test a visible chart with both axes from 0 to 10 and drives it with window messages.
// Positions come from the last painted layout, so a graph has to be painted before it can be hit;
// pixel() sees to that itself, while plot() and hit() do not.
class ChartMouseTest : public ChartTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so the tests may take the window
        // for granted.
        ASSERT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP | platform::WS_VISIBLE));
        x = chart.create_x_axis();
        y = chart.create_y_axis();
        x.set_origin(0);
        x.set_range(10, 1);
        y.set_origin(0);
        y.set_range(10, 1);
    }
    void TearDown() override
    {
        // The answer is set outside the fixture and may refer to a finished test's local
        // variables, so it is removed before the next test starts.
        platform::ui::set_popup_menu_answer(nullptr);
        chart.DestroyWindow();
    }
    // Adds two points on one level, one x unit apart; a test normally aims at the first.
    gobject_graph markers(double vx, double vy, gobject_graph::graph_style style = gobject_graph::style_marker)
    {
        gobject_graph g = chart.create_graph(x, y);
        g.set_graph_style(style);
        g.push_back({vx, vy});
        g.push_back({vx + 1, vy});
        return g;
    }
    // The window's own picture, so the model's plot is the one the messages meet.
    void paint() { chart.Refresh(); }
    // Paints first, so that a graph added since the last picture is part of the layout the
    // returned point refers to.
    CPoint pixel(double vx, double vy)
    {
        paint();
        const graph_draw_context c = chart.container()->current_context();
        return CPoint(x.axis()->g2p(&c, vx), y.axis()->g2p(&c, vy));
    }
    // Returns a reference to the live rectangle, which a later layout may change; a caller that
    // needs the old values has to copy them.
    const RECT &plot() const { return chart.container()->plot; }
    void send(unsigned message, CPoint at, unsigned flags = 0)
    {
        // The position is packed as y in the high word and x in the low one. Without the mask a
        // negative x would spill its sign bits into y: -1 would set all 32 bits instead of the
        // lower 16.
        table().send(chart.GetSafeHwnd(), message, flags,
                     static_cast<LPARAM>((static_cast<uint32_t>(at.y) << 16) | (static_cast<uint32_t>(at.x) & 0xFFFF)));
    }
    void click(CPoint at, unsigned flags = 0)
    {
        // The button's flag goes with the press but not with the release, as in real mouse
        // messages, where the flags tell what is still held down.
        send(platform::WM_LBUTTONDOWN, at, flags | platform::MK_LBUTTON);
        send(platform::WM_LBUTTONUP, at, flags);
    }
    // Asks with a request that has no content to fill, so it reports the graph hit without
    // building a tooltip.
    gobject_graph hit(CPoint at)
    {
        graph_draw_context c = chart.container()->current_context();
        graph_hit_request plain;
        return chart.container()->hit_test_graphs(c, at, plain);
    }

    mouse_chart chart;
    gobject_axis x, y;
};

TEST_F(ChartMouseTest, ClicksSelectTheGraphUnderThemOrReportTheClick)
{
    gobject_graph a = markers(3, 3);
    gobject_graph b = markers(6, 6);
    const CPoint on_a = pixel(3, 3), on_b = pixel(6, 6);

    // Ctrl held: no selection, the click is reported.
    click(on_a, platform::MK_CONTROL);
    EXPECT_FALSE(a.is_selected());
    ASSERT_EQ(chart.clicks.size(), 1u);
    EXPECT_NE(chart.clicks[0] & platform::MK_CONTROL, 0u);

    // A click that selects is not passed on as a click: one change notice arrives and the click
    // count stays at 1.
    click(on_a);
    EXPECT_TRUE(a.is_selected());
    EXPECT_EQ(chart.changed, (std::vector<graph_object_impl *>{a.impl()}));
    EXPECT_EQ(chart.clicks.size(), 1u);
    b.set_selected(true);
    // Emptied so that the count below holds just the notices raised by the next click.
    chart.changed.clear();

    // Empty plot: every selected object is let go, one notice each, then the click.
    click(pixel(8, 2));
    EXPECT_FALSE(a.is_selected());
    EXPECT_FALSE(b.is_selected());
    EXPECT_EQ(chart.changed.size(), 2u);
    EXPECT_EQ(chart.clicks.size(), 2u);

    // The plot's right and bottom edges are outside it.
    gobject_graph corner = markers(10, 0);
    paint();
    const CPoint edge(plot().right, plot().bottom);
    EXPECT_TRUE(hit(edge).empty());
    EXPECT_FALSE(hit(CPoint(plot().right - 1, plot().bottom - 1)).empty());
    click(edge);
    EXPECT_FALSE(corner.is_selected());
    (void)on_b;
}

TEST_F(ChartMouseTest, OverlappingGraphsAnswerInDrawingOrder)
{
    struct Case
    {
        int first_style, first_order, second_style, second_order;
        int winner; // 0 the first created, 1 the second
    } const cases[] = {
        {gobject_graph::style_marker, 1, gobject_graph::style_marker, 1, 1},      // the later one
        {gobject_graph::style_marker, 1, gobject_graph::style_marker, 0, 0},      // order 1 over 0
        {gobject_graph::style_marker, 0, gobject_graph::style_line_marker, 0, 0}, // markers first
        {gobject_graph::style_line_marker, 1, gobject_graph::style_line_marker, 1, 1},
    };
    // Both graphs have the same points, so rank alone decides. In the third row the marker graph
    // wins although it was created first, while between equals, as in the first and last rows, the
    // later one does.
    for (const Case &k : cases)
    {
        // Each case starts from an emptied chart, so x and y must be given new axes before
        // markers() and pixel() use them.
        chart.clear();
        x = chart.create_x_axis();
        y = chart.create_y_axis();
        x.set_range(10, 1);
        y.set_range(10, 1);
        gobject_graph first = markers(4, 4, static_cast<gobject_graph::graph_style>(k.first_style));
        gobject_graph second = markers(4, 4, static_cast<gobject_graph::graph_style>(k.second_style));
        first.set_draw_order(static_cast<gobject_graph::graph_draw_order>(k.first_order));
        second.set_draw_order(static_cast<gobject_graph::graph_draw_order>(k.second_order));
        const gobject_graph &winner = k.winner == 0 ? first : second;
        // pixel() paints while the arguments are evaluated, so the hit test meets the styles and
        // orders just set.
        EXPECT_EQ(hit(pixel(4, 4)).impl(), winner.impl()) << k.first_style << k.first_order << k.second_style;
    }
}

TEST_F(ChartMouseTest, WithASelectionOnlySelectedGraphsShowTooltips)
{
    x.set_title(L"Distance");
    gobject_graph a = markers(3, 3);
    gobject_graph b = markers(6, 6);
    const CPoint on_a = pixel(3, 3), on_b = pixel(6, 6);
    send(platform::WM_MOUSEMOVE, on_b);
    EXPECT_TRUE(chart.container()->tooltip_shown);
    // One field for each axis, x first, named by the axis title; the series name is not among
    // them.
    ASSERT_EQ(chart.container()->last_tooltip.fields.size(), 2u);
    EXPECT_EQ(chart.container()->last_tooltip.fields[0].name, CStringW(L"Distance"));
    // The tooltip window, made by the first move, shows the same description.
    ASSERT_NE(chart.container()->tooltip, nullptr);
    EXPECT_TRUE(chart.container()->tooltip->is_visible());
    EXPECT_EQ(chart.container()->tooltip->last_info().fields.size(), 2u);
    // From here on b is passed over, though the pointer is on it, because a is selected and b is
    // not.
    a.set_selected(true);
    send(platform::WM_MOUSEMOVE, on_b);
    // The model's flag drops at once, while the window stays up until its delay has run out.
    EXPECT_FALSE(chart.container()->tooltip_shown);
    // Off the graphs it goes half a second later.
    table().advance(400);
    EXPECT_TRUE(chart.container()->tooltip->is_visible());
    // 400 and 200 make 600 milliseconds, past the half second.
    table().advance(200);
    EXPECT_FALSE(chart.container()->tooltip->is_visible());
    send(platform::WM_MOUSEMOVE, on_a);
    EXPECT_TRUE(chart.container()->tooltip_shown);
    // The tooltip sits at the hit point, a zero-size tool rectangle.
    const RECT tool = chart.container()->last_tooltip.tool_rect;
    EXPECT_EQ(tool.left, on_a.x);
    EXPECT_EQ(tool.right, tool.left);
    // Switching tooltips off outranks the selection: the same move over the selected graph now
    // shows nothing.
    chart.enable_tooltip(false);
    send(platform::WM_MOUSEMOVE, on_a);
    EXPECT_FALSE(chart.container()->tooltip_shown);
}

TEST_F(ChartMouseTest, TheZoomModeDragsAClampedBandAndDoesNothingElse)
{
    gobject_graph a = markers(3, 3);
    // Range editing is on, so the missing menu below is due to the zoom mode; the same right click
    // does open it once the normal mode is back.
    x.enable_edit_range(true);
    int menus = 0;
    platform::ui::set_popup_menu_answer([&](platform::HMENU, POINT, HWND) {
        ++menus;
        // Zero means that no command was chosen, so the menu is counted and changes nothing.
        return 0u;
    });
    const CPoint on_a = pixel(3, 3);
    chart.set_cursor_mode(CORVAGraphCtrl::cursor_zoom);
    send(platform::WM_MOUSEMOVE, on_a);
    EXPECT_FALSE(chart.container()->tooltip_shown);
    send(platform::WM_RBUTTONUP, CPoint(plot().left + 40, plot().bottom + 8));
    EXPECT_EQ(menus, 0);

    // A copy, so that the drag and the expected band are built from the same numbers whatever the
    // messages do to the layout.
    const RECT p = plot();
    send(platform::WM_LBUTTONDOWN, CPoint(p.right + 30, p.bottom + 30), platform::MK_LBUTTON);
    send(platform::WM_MOUSEMOVE, CPoint(p.left - 20, p.top + 10), platform::MK_LBUTTON);
    send(platform::WM_LBUTTONUP, CPoint(p.left - 20, p.top + 10));
    EXPECT_FALSE(a.is_selected());
    EXPECT_TRUE(chart.clicks.empty());
    ASSERT_EQ(chart.zooms.size(), 1u);
    // The drag ran up and to the left, yet the band comes out with its corners in order. The
    // start, 30 pixels beyond right and bottom, is pulled back to that corner; the end's x, 20
    // pixels too far left, becomes left, and its y, being inside, stays at top + 10.
    EXPECT_EQ(chart.zooms[0], CRect(p.left, p.top + 10, p.right, p.bottom));

    // Back in the normal mode the right click on the axis opens the menu.
    chart.set_cursor_mode(CORVAGraphCtrl::cursor_normal);
    send(platform::WM_RBUTTONUP, CPoint(p.left + 40, p.bottom + 8));
    EXPECT_EQ(menus, 1);
}

// Adds the language resources for the axis menu and the range dialog, and helpers that work the
// dialog's controls from a script while it is open.
class AxisRangeTest : public ChartMouseTest
{
protected:
    void SetUp() override
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        // The language folder is set before the resources are initialised, and both come before
        // the base SetUp creates the chart.
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
        ChartMouseTest::SetUp();
    }
    HWND item(HWND dlg, unsigned id) { return table().child_by_id(dlg, static_cast<int>(id)); }
    std::wstring text(HWND dlg, unsigned id) { return table().get_window_text(item(dlg, id)); }
    void type(HWND dlg, unsigned field, const wchar_t *typed)
    {
        HWND edit = item(dlg, CORVANumericInputDialog::EditId(field));
        // Selecting all the text first makes the typed text replace the value shown instead of
        // being added to it. Waiting messages are then run, so the field has settled before the
        // script goes on.
        table().send(edit, platform::EM_SETSEL, 0, -1);
        table().model_as<platform::ui::edit_model>(edit)->type(table(), typed);
        table().run_waiting();
    }
    void press_ok(HWND dlg) { table().send(item(dlg, platform::IDOK), platform::BM_CLICK, 0, 0); }
    void press_cancel(HWND dlg) { table().send(item(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0); }
    CPoint on_y_axis() { return CPoint(plot().left - 10, (plot().top + plot().bottom) / 2); }
    // Chooses a command of the axis menu and says whether the reset was grayed.
    void choose(unsigned command, bool *reset_grayed = nullptr)
    {
        // Captures by value because the answer is used after choose() has returned. The bool
        // behind the pointer is not copied and has to live until the menu has been shown.
        platform::ui::set_popup_menu_answer([=](platform::HMENU menu, POINT, HWND) {
            if (reset_grayed != nullptr)
                *reset_grayed = (platform::ui::GetMenuState(menu, CORVAGraphCtrl::kResetAxisRangeCommand,
                                                            platform::MF_BYCOMMAND) &
                                 platform::MF_GRAYED) != 0;
            return command;
        });
    }
};

TEST_F(AxisRangeTest, TheMenuResetsAndTheDialogSetsALogRange)
{
    y.enable_edit_range(true);
    paint();
    // Makes sure the point really lies on the axis, so that the right clicks below are aimed at
    // it.
    ASSERT_TRUE(y.axis()->hit_test(POINT{on_y_axis().x, on_y_axis().y}));
    bool grayed = false;
    // Command 0 chooses nothing; this pass just reads the state of the reset. It is grayed at the
    // range set by SetUp, and available once the origin has moved to -1.
    choose(0, &grayed);
    send(platform::WM_RBUTTONUP, on_y_axis());
    EXPECT_TRUE(grayed);

    y.set_log_scale(true);
    // On a log scale origin and range are exponents: the axis starts at 10^-1 = 0.1 and ends at
    // 10^(-1 + 3) = 100, which the dialog shows with one decimal as 0.1 and 100.0.
    y.set_origin(-1);
    y.set_range(3, 1);
    y.set_guide_precision(1);
    choose(CORVAGraphCtrl::kSetAxisRangeCommand, &grayed);
    std::wstring shown_min, shown_max;
    // The script is set before the right click, because that message returns only after the dialog
    // has closed. The shown texts are read before typing replaces them.
    table().set_modal_script({[&](HWND dlg) {
        shown_min = text(dlg, CORVANumericInputDialog::EditId(0));
        shown_max = text(dlg, CORVANumericInputDialog::EditId(1));
        type(dlg, 0, L"1");
        type(dlg, 1, L"1000");
        press_ok(dlg);
    }});
    send(platform::WM_RBUTTONUP, on_y_axis());
    EXPECT_FALSE(grayed);
    EXPECT_EQ(shown_min, L"0.1");
    EXPECT_EQ(shown_max, L"100.0");
    double range = 0, pitch = 0;
    y.get_range(range, pitch);
    // The typed 1 and 1000 are turned back into exponents 0 and 3: origin 0, range 3 - 0 = 3, with
    // the pitch left at 1.
    EXPECT_EQ(y.get_origin(), 0);
    EXPECT_EQ(range, 3);
    EXPECT_EQ(pitch, 1);

    // A maximum equal to the minimum keeps the dialog open.
    bool stayed = false;
    table().set_modal_script({[&](HWND dlg) {
        type(dlg, 0, L"10");
        type(dlg, 1, L"10");
        press_ok(dlg);
        stayed = table().in_modal_loop(dlg);
        // The refused OK leaves the modal loop running, so the script has to cancel, or the
        // message that opened the dialog would not return.
        press_cancel(dlg);
    }});
    send(platform::WM_RBUTTONUP, on_y_axis());
    EXPECT_TRUE(stayed);
    // The refused 10 would have made the origin 1, so 0 shows that nothing was taken over.
    EXPECT_EQ(y.get_origin(), 0);

    // The reset acts straight from the menu, so no dialog script is needed.
    choose(CORVAGraphCtrl::kResetAxisRangeCommand);
    send(platform::WM_RBUTTONUP, on_y_axis());
    EXPECT_EQ(y.get_origin(), y.get_default_origin());
}

// Checks the dialog's validation by itself, without a chart or window. Zero and negative values
// are refused on a log scale, where they have no logarithm, while -5 passes on a linear one.
TEST(AxisRangeInfo, RefusesNonNumbersReversedRangesAndNonPositiveLogValues)
{
    struct Case
    {
        bool log;
        const wchar_t *low, *high;
        bool accepted;
    } const cases[] = {
        {false, L"-5", L"5", true}, {false, L"5", L"5", false}, {false, L"x", L"5", false},
        {true, L"0.1", L"100", true}, {true, L"0", L"10", false}, {true, L"-1", L"10", false},
    };
    for (const Case &k : cases)
    {
        CAxisRangeInfo info;
        info.log = k.log;
        // Both fields are set to take decimals, which the row starting at 0.1 needs.
        for (CInputInfoAdapter::item &item : info.m_items)
            item.isInteger = false;
        const CStringW values[2] = {k.low, k.high};
        EXPECT_EQ(info.OnValidate(values, 2, true), k.accepted) << k.low << " " << k.high;
    }
}
} // namespace
} // namespace ORVA
