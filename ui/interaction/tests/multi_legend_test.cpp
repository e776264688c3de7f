// The multi-legend control, headless: entries shared by equal legends and split after an edit,
// folding and unfolding on the timers, caption colours and the caption room, the wheel and the
// scroll limits, clicks on the class rows, the sink's removal and a picture of the control.
#include "legend_test_support.h"

#include "../../controls/tests/control_test_support.h"

#include <orva/ui/multi_legend.h>

#include <memory>

namespace ORVA::legend_tests
{
namespace
{
using control_tests::ControlTest;
using platform::ui::RGB;

class MultiLegendCtrl : public ControlTest
{
protected:
    MultiLegendCtrl()
    {
        load_legend_texts();
        table.set_sys_color(platform::COLOR_BTNFACE, face);
    }
    ~MultiLegendCtrl() override
    {
        layers.clear();
        control.reset();
    }
    void make(int width = 200, int height = 240)
    {
        control = std::make_unique<CORVAMultiLegendCtrl>();
        ASSERT_TRUE(control->create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 10 + width, 10 + height),
                                    host.get(), 7));
        ASSERT_GT(control->row_height(), 2);
    }
    layer &add_layer(const wchar_t *tag, const wchar_t *name, CLegendValue legend, bool show = true,
                     bool immediately = true)
    {
        layers.push_back(std::make_unique<layer>(log, tag, name, std::move(legend)));
        layer &added = *layers.back();
        if (control->add_legend(added.connector(), show, immediately))
            added.connector()->set_control(control.get());
        return added;
    }
    // Lets the clock run until nothing moves, one animation step at a time (the timer's 1 ms is
    // the window system's shortest period, 10 ms); the steps taken.
    int animate()
    {
        int steps = 0;
        while (moving() && steps < 100)
        {
            table.advance(10);
            ++steps;
        }
        return steps;
    }
    bool moving() const
    {
        for (const auto &item : control->items())
            if (item.state == CORVAMultiLegendCtrl::expanding || item.state == CORVAMultiLegendCtrl::collapsing)
                return true;
        return false;
    }
    int scroll_pos()
    {
        platform::ui::SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = platform::SIF_ALL;
        table.get_scroll_info(*control, platform::SB_VERT, info);
        return info.nPos;
    }
    const CORVAMultiLegendCtrl::legend_item &entry(size_t index) const
    {
        auto it = control->items().begin();
        std::advance(it, index);
        return *it;
    }

    const COLORREF face = RGB(100, 200, 230);
    std::vector<std::wstring> log;
    std::unique_ptr<CORVAMultiLegendCtrl> control;
    std::vector<std::unique_ptr<layer>> layers;
};

TEST_F(MultiLegendCtrl, EqualLegendsWithEqualNamesShareOneEntryAndSplitAfterAnEdit)
{
    make();
    const auto legend = [] { return legend_of({colour_pattern(L"Depth", ramp(3))}); };
    layer &a = add_layer(L"a", L"Flood", legend());
    layer &b = add_layer(L"b", L"Flood", legend());
    layer &other_name = add_layer(L"c", L"Rain", legend());
    ASSERT_EQ(control->items().size(), 2u);
    EXPECT_EQ(entry(0).connectors.size(), 2u);
    EXPECT_EQ(entry(0).connectors[1], b.connector());
    EXPECT_EQ(entry(1).connectors[0], other_name.connector());
    // Shown again: the entry unfolds once more and the pane does not take it twice.
    EXPECT_FALSE(control->add_legend(a.connector(), true, true));

    scripted_dialog script;
    script.edit = [](CLegendValue &edited) { edited.patterns()[0]->set_name(L"Edited"); };
    scoped_dialog installed(script);
    a.connector()->setting(nullptr);
    ASSERT_EQ(control->items().size(), 3u);
    EXPECT_EQ(entry(0).connectors[0], a.connector());
    EXPECT_EQ(entry(1).connectors[0], b.connector());
    // The split-off entry keeps the state and height of the one it came from.
    EXPECT_EQ(entry(1).state, entry(0).state);
    EXPECT_EQ(entry(1).height, entry(0).height);
    EXPECT_EQ(control->caption_of(entry(0)), L"Flood[Edited]");

    // The same edit on the other joins them again.
    b.sink->setting();
    ASSERT_EQ(control->items().size(), 2u);
    EXPECT_EQ(entry(0).connectors.size(), 2u);
}

TEST_F(MultiLegendCtrl, AConnectorWithoutANotifyObjectOnlyRefreshesItsControlAfterOk)
{
    make();
    layer &a = add_layer(L"a", L"Flood", legend_of({colour_pattern(L"Depth", ramp(3))}));
    CORVAPropertyLegendValue value(legend_of({colour_pattern(L"Depth", ramp(3))}));
    const connector_ptr bare(new CORVALegendConnectorImpl(nullptr, L"Flood", &value));
    ASSERT_TRUE(control->add_legend(bare, true, true));
    bare->set_control(control.get());
    ASSERT_EQ(control->items().size(), 1u);
    scripted_dialog script;
    script.edit = [](CLegendValue &edited) { edited.patterns()[0]->modify_display_text(0, L"Dry"); };
    scoped_dialog installed(script);
    bare->setting(nullptr);
    EXPECT_EQ(script.shown, 1);
    EXPECT_TRUE(log.empty());
    // The edited legend no longer matches: the control split the entry.
    ASSERT_EQ(control->items().size(), 2u);
    EXPECT_EQ(entry(1).connectors[0], bare);
    EXPECT_EQ(entry(0).connectors[0], a.connector());
    control->remove_legend(bare);
}

TEST_F(MultiLegendCtrl, AHiddenLegendIsCollapsedAndDoesNotAnimateUntilShown)
{
    make();
    layer &hidden = add_layer(L"a", L"Flood", legend_of({colour_pattern(L"Depth", ramp(4))}), false);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsed);
    // The delayed start runs the animation once, which finds nothing to move.
    table.advance(600);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsed);
    EXPECT_EQ(entry(0).height, 0);
    EXPECT_FALSE(control->animating());

    ASSERT_TRUE(control->show_legend(hidden.connector(), true));
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::expanding);
    int previous = 0, steps = 0;
    for (; entry(0).state == CORVAMultiLegendCtrl::expanding && steps < 100; ++steps)
    {
        table.advance(10);
        EXPECT_GE(entry(0).height, previous);
        previous = entry(0).height;
    }
    // 32 steps end it, whatever the height reached.
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::expanded);
    EXPECT_EQ(entry(0).height, 4 * control->row_height());

    // Folding ends after 500 ms even when steps are left (the test steps it by hand).
    ASSERT_TRUE(control->show_legend(hidden.connector(), false));
    control->stop_timer(CORVAMultiLegendCtrl::kAnimationTimer);
    control->on_timer(CORVAMultiLegendCtrl::kAnimationTimer);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsing);
    EXPECT_LT(entry(0).height, 4 * control->row_height());
    table.advance(501);
    control->on_timer(CORVAMultiLegendCtrl::kAnimationTimer);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsed);
    EXPECT_EQ(entry(0).height, 0);
    EXPECT_FALSE(control->show_legend(connector_ptr(), true));
}

TEST_F(MultiLegendCtrl, ACollapsedCaptionIsLighterAndACaptionWithoutRoomIsNotDrawn)
{
    make();
    add_layer(L"a", L"Flood", legend_of({colour_pattern(L"Depth", ramp(2))}));
    add_layer(L"b", L"Rain", legend_of({colour_pattern(L"Sum", ramp(2))}), false);
    paint_all();
    const int rh = control->row_height();
    const int second = rh + entry(0).height;
    EXPECT_EQ(control_tests::pixel(*control, 1, rh / 2), face);
    // 100 x 12 / 10 = 120, 200 x 1.2 = 240, 230 x 1.2 = 276 capped at 255.
    EXPECT_EQ(control_tests::pixel(*control, 1, second + rh / 2), RGB(120, 240, 255));

    // The caption's room left of the button: 5 pixels and more show text, 4 show none.
    for (const auto &[width, drawn] : {std::pair{rh + 3, false}, std::pair{rh + 40, true}})
    {
        SCOPED_TRACE(width);
        layers.clear();
        make(width, 100);
        add_layer(L"a", L"WWWWWW", legend_of({colour_pattern(L"Depth", ramp(2))}));
        paint_all();
        const int button_left = width - rh + 1;
        const int text = control_tests::count_other(*control, RECT{0, 2, button_left, rh}, face);
        EXPECT_EQ(text > 0, drawn);
    }
}

TEST_F(MultiLegendCtrl, TheWheelScrollsThreeRowsAndScrollingClampsAtTheEnd)
{
    make(200, 120);
    const int rh = control->row_height();
    for (int i = 0; i < 6; ++i)
        add_layer(L"a", (L"Layer " + std::to_wstring(i)).c_str(), legend_of({colour_pattern(L"Depth", ramp(4))}));
    paint_all();
    const int total = 6 * (rh + 4 * rh);
    EXPECT_EQ(scroll_pos(), 0);

    CRect window;
    control->GetWindowRect(&window);
    const LPARAM inside = platform::MAKELPARAM(window.left + 20, window.top + 20);
    control->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-120)), inside);
    EXPECT_EQ(scroll_pos(), 3 * rh);
    control->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, 120), inside);
    EXPECT_EQ(scroll_pos(), 0);
    // Outside the window, or without wheel lines, nothing scrolls.
    control->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-120)),
                         platform::MAKELPARAM(window.right + 5, window.top + 20));
    table.set_wheel_scroll_lines(0);
    control->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-120)), inside);
    table.set_wheel_scroll_lines(3);
    EXPECT_EQ(scroll_pos(), 0);

    control->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 30000), 0);
    EXPECT_EQ(scroll_pos(), total - 120);
    control->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_LINEDOWN, 0), 0);
    EXPECT_EQ(scroll_pos(), total - 120);
    control->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_PAGEUP, 0), 0);
    EXPECT_EQ(scroll_pos(), total - 120 - 60);
    control_tests::save_png(*control, "scrolled");

    // Content shorter than the page stays at 0.
    layers.resize(1);
    paint_all();
    control->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 30000), 0);
    EXPECT_EQ(scroll_pos(), 0);
}

TEST_F(MultiLegendCtrl, AClickOnTheClassRowsOfAnExpandingEntryDoesNothing)
{
    make();
    layer &a = add_layer(L"a", L"Flood", legend_of({colour_pattern(L"Depth", ramp(3))}), true, false);
    const int rh = control->row_height();
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::expanding);
    send_mouse(*control, platform::WM_LBUTTONDOWN, 30, rh + rh / 2);
    EXPECT_TRUE(log.empty());
    animate();
    ASSERT_EQ(entry(0).state, CORVAMultiLegendCtrl::expanded);
    send_mouse(*control, platform::WM_LBUTTONDOWN, 30, rh + rh / 2);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a clicked"}));
    EXPECT_EQ(a.notify.values.back(), &a.value);

    // A double click on the caption folds the entry; another unfolds it.
    send_mouse(*control, platform::WM_LBUTTONDBLCLK, 30, rh / 2);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsing);
    animate();
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::collapsed);
    send_mouse(*control, platform::WM_LBUTTONDBLCLK, 30, rh / 2);
    EXPECT_EQ(entry(0).state, CORVAMultiLegendCtrl::expanding);
}

TEST_F(MultiLegendCtrl, ANewActivePatternOrNameRefreshesTheEntryAndTheSinkTakesItOut)
{
    make();
    layer &a = add_layer(L"a", L"Flood",
                         legend_of({colour_pattern(L"Depth", ramp(2)), colour_pattern(L"Speed", ramp(5))}));
    const int rh = control->row_height();
    EXPECT_EQ(entry(0).height, 2 * rh);
    a.sink->set_active(1);
    EXPECT_EQ(entry(0).height, 5 * rh);
    EXPECT_EQ(control->caption_of(entry(0)), L"Flood[Speed]");
    a.sink->set_name(L"Tide");
    EXPECT_EQ(control->caption_of(entry(0)), L"Tide[Speed]");
    // One pattern and no settings: the name alone.
    layer &b = add_layer(L"b", L"Rain", legend_of({colour_pattern(L"Sum", ramp(2))}));
    b.sink->disable_setting();
    EXPECT_EQ(control->caption_of(entry(1)), L"Rain");

    a.sink.reset();
    ASSERT_EQ(control->items().size(), 1u);
    EXPECT_EQ(entry(0).connectors[0], b.connector());

    // A control that goes first leaves its connectors without it, so their sinks can still go.
    control.reset();
    EXPECT_EQ(b.connector()->control(), nullptr);
    b.sink.reset();
}

TEST_F(MultiLegendCtrl, APictureOfExpandedFoldedAndSlidingEntries)
{
    make(220, 260);
    std::vector<CLegendPatternImpl::color_type> colours = ramp(5);
    add_layer(L"a", L"Water depth", legend_of({colour_pattern(L"Depth", colours, true)}));
    add_layer(L"b", L"Rainfall", legend_of({colour_pattern(L"Sum", ramp(3))}), false);
    layer &c = add_layer(L"c", L"Land use", legend_of({colour_pattern(L"Class", ramp(4))}), true, false);
    // The delayed start, then 12 steps of the slide.
    table.advance(500);
    table.advance(120);
    (void)c;
    move_mouse(*control, 220 - control->row_height() / 2, control->row_height() / 2);
    EXPECT_EQ(control->hover().part, 1);
    paint_all();
    const std::string path = control_tests::save_png(*control);
    EXPECT_FALSE(path.empty());
    // The background between nothing and the window: app workspace and two parts face.
    const COLORREF work = table.sys_color(platform::COLOR_APPWORKSPACE);
    const COLORREF expected = RGB((platform::ui::GetRValue(work) + 2 * 100) / 3,
                                  (platform::ui::GetGValue(work) + 2 * 200) / 3,
                                  (platform::ui::GetBValue(work) + 2 * 230) / 3);
    EXPECT_EQ(control_tests::pixel(*control, 5, 255), expected);
}
} // namespace
} // namespace ORVA::legend_tests
