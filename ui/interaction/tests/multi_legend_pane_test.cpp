// The legend pane in the main frame, headless: its caption and size for the screen's
// resolution, the control filling it, the pattern menu with the settings command, a sink that
// goes while the menu is open, and a picture of the frame with the pane.
#include "frame_fixture.h"
#include "legend_test_support.h"

#include <orva/ui/multi_legend.h>

#include <platform/ui/menus.h>

namespace ORVA::shell_tests
{
namespace
{
using namespace legend_tests;

constexpr uint32_t kPaneStyle =
    platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;

// One pop-up menu as the user saw it: the texts (empty for a separator), ids and check marks.
struct menu_seen
{
    std::vector<std::wstring> texts;
    std::vector<unsigned> ids;
    std::vector<bool> checked;
};

menu_seen read_menu(platform::HMENU menu)
{
    menu_seen seen;
    for (int i = 0; i < platform::ui::GetMenuItemCount(menu); ++i)
    {
        wchar_t text[64] = {};
        platform::ui::GetMenuStringW(menu, static_cast<unsigned>(i), text, 64, platform::MF_BYPOSITION);
        seen.texts.push_back(text);
        seen.ids.push_back(platform::ui::GetMenuItemID(menu, i));
        seen.checked.push_back(
            (platform::ui::GetMenuState(menu, static_cast<unsigned>(i), platform::MF_BYPOSITION) &
             platform::MF_CHECKED) != 0);
    }
    return seen;
}

class MultiLegendPane : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        load_legend_texts();
    }
    void TearDown() override
    {
        platform::ui::set_popup_menu_answer(nullptr);
        layers.clear();
        FrameTest::TearDown();
    }
    // The frame with a module of the "legendSetting" command that makes the pane.
    void open_with_pane()
    {
        module = add(L"uimgr", {{L"legendSetting"}},
                     "<resources><commands><command id='legendSetting' caption='Legend settings...'/>"
                     "</commands></resources>");
        pane = std::make_unique<CORVAMultiLegendPane>(*module);
        module->on_create = [this] { ASSERT_TRUE(pane->Create(CBRS_RIGHT, kPaneStyle)); };
        ASSERT_TRUE(open());
        ASSERT_TRUE(pane->LegendCtrl().IsWindow());
    }
    void TearDownPane()
    {
        layers.clear();
        pane.reset();
    }
    layer &add_layer(const wchar_t *tag, const wchar_t *name, CLegendValue legend)
    {
        layers.push_back(std::make_unique<layer>(log, tag, name, std::move(legend)));
        pane->AddLegend(layers.back()->connector(), true, true);
        return *layers.back();
    }
    static CLegendValue three_patterns()
    {
        return legend_of({colour_pattern(L"Depth", ramp(3)), colour_pattern(L"Speed", ramp(5)),
                          colour_pattern(L"Class", ramp(2))});
    }
    // A click on the drop-down button of the caption row that starts at top.
    void click_button(int top = 0)
    {
        CORVAMultiLegendCtrl &control = pane->LegendCtrl();
        const int rh = control.row_height();
        control.SendMessage(platform::WM_LBUTTONDOWN, 0,
                            platform::MAKELPARAM(control.client_size().cx - rh / 2, top + rh / 2));
    }

    test_module *module = nullptr;
    std::unique_ptr<CORVAMultiLegendPane> pane;
    std::vector<std::wstring> log;
    std::vector<std::unique_ptr<layer>> layers;
};

TEST_F(MultiLegendPane, ItIsDockedWithItsCaptionAndSizedForTheScreen)
{
    open_with_pane();
    CStringW caption;
    pane->GetWindowText(caption);
    EXPECT_EQ(caption, L"Legend");
    // The screen's 96 dpi: (96 x 200 + 48) / 96 pixels wide.
    EXPECT_EQ(pane->default_size(), 200);
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_EQ(pane->LegendCtrl().GetDlgCtrlID(), static_cast<int>(CORVAMultiLegendPane::kLegendCtrlId));
    EXPECT_NE(pane->LegendCtrl().GetStyle() & platform::WS_BORDER, 0u);
    CRect client, control;
    pane->GetClientRect(&client);
    pane->LegendCtrl().GetWindowRect(&control);
    EXPECT_EQ(control.Width(), client.Width());
    EXPECT_EQ(control.Height(), client.Height());

    EXPECT_TRUE(pane->empty());
    layer &a = add_layer(L"a", L"Water depth", three_patterns());
    add_layer(L"b", L"Rainfall", legend_of({colour_pattern(L"Sum", ramp(4), true)}));
    EXPECT_EQ(a.connector()->control(), &pane->LegendCtrl());
    EXPECT_FALSE(pane->empty());
    EXPECT_TRUE(pane->ShowLegend(a.connector(), false));
    pane->RemoveLegend(a.connector());
    EXPECT_EQ(a.connector()->control(), nullptr);
    EXPECT_EQ(pane->LegendCtrl().items().size(), 1u);
    layer &c = add_layer(L"c", L"Water depth", three_patterns());
    (void)c;
    pane->RedrawLegendCtrl();
    pump();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "MultiLegendPane.Frame"));
    TearDownPane();
}

TEST_F(MultiLegendPane, ThePatternMenuSwitchesEveryConnectorOfTheEntryAndOpensTheSettings)
{
    open_with_pane();
    layer &a = add_layer(L"a", L"Flood", three_patterns());
    layer &b = add_layer(L"b", L"Flood", three_patterns());
    ASSERT_EQ(pane->LegendCtrl().items().size(), 1u);
    menu_seen seen;
    unsigned answer = 2;
    platform::ui::set_popup_menu_answer(
        [&](platform::HMENU menu, POINT, HWND)
        {
            seen = read_menu(menu);
            EXPECT_TRUE(pane->LegendCtrl().menu_open());
            EXPECT_NE(CWnd::GetCapture(), &pane->LegendCtrl()) << "the menu, not the arrow, has the mouse";
            return answer;
        });
    // The pointer comes onto the arrow first (which takes the mouse to see it leave), then presses.
    CORVAMultiLegendCtrl &control = pane->LegendCtrl();
    control.SendMessage(
        platform::WM_MOUSEMOVE, 0,
        platform::MAKELPARAM(control.client_size().cx - control.row_height() / 2, control.row_height() / 2));
    ASSERT_EQ(CWnd::GetCapture(), &control);
    click_button();
    EXPECT_NE(CWnd::GetCapture(), &control) << "the menu bar and the toolbars answer again";
    const unsigned setting = module->id(L"legendSetting");
    EXPECT_EQ(seen.texts,
              (std::vector<std::wstring>{L"Depth", L"Speed", L"Class", L"", L"Legend settings..."}));
    EXPECT_EQ(seen.ids[0], 1u);
    EXPECT_EQ(seen.ids[2], 3u);
    EXPECT_EQ(seen.ids[4], setting);
    EXPECT_EQ(seen.checked, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(pane->LegendCtrl().menu_open());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a changed", L"b changed"}));
    EXPECT_EQ(a.value->get_active(), 1u);
    EXPECT_EQ(b.value->get_active(), 1u);
    EXPECT_EQ(pane->LegendCtrl().items().front().height, 5 * pane->LegendCtrl().row_height());

    // The active pattern again changes nothing; the settings item edits the whole entry.
    log.clear();
    click_button();
    EXPECT_TRUE(log.empty());
    scripted_dialog script;
    script.edit = [](CLegendValue &legend) { legend.patterns()[2]->set_name(L"Land use"); };
    scoped_dialog installed(script);
    answer = setting;
    click_button();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a init", L"a setting changed", L"b setting changed"}));
    EXPECT_EQ(b.value->patterns()[2]->get_name(), L"Land use");
    EXPECT_EQ(pane->LegendCtrl().items().size(), 1u);

    // Without settings the menu holds the patterns alone.
    a.sink->disable_setting();
    answer = 0;
    click_button();
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"Depth", L"Speed", L"Land use"}));
    TearDownPane();
}

TEST_F(MultiLegendPane, ASinkDestroyedWhileItsMenuIsOpenLeavesNoEntryAndNoReadOfItsValue)
{
    open_with_pane();
    add_layer(L"a", L"Flood", three_patterns());
    add_layer(L"b", L"Flood", three_patterns());
    add_layer(L"c", L"Rain", legend_of({colour_pattern(L"Sum", ramp(2))}));
    CORVAMultiLegendCtrl &control = pane->LegendCtrl();
    platform::ui::set_popup_menu_answer(
        [&](platform::HMENU, POINT, HWND) -> unsigned
        {
            // The module lets both layers of the entry go while the menu is up, freeing their values;
            // the control paints meanwhile.
            layers.erase(layers.begin(), layers.begin() + 2);
            EXPECT_EQ(control.items().size(), 2u);
            control.refresh(true);
            return 2;
        });
    click_button();
    ASSERT_EQ(control.items().size(), 1u);
    EXPECT_EQ(control.caption_of(control.items().front()), L"Rain[Sum]");
    EXPECT_TRUE(log.empty());
    pump();

    // One of the two goes: the other still takes the choice.
    add_layer(L"d", L"Flood", three_patterns());
    add_layer(L"e", L"Flood", three_patterns());
    platform::ui::set_popup_menu_answer(
        [&](platform::HMENU, POINT, HWND) -> unsigned
        {
            layers.erase(layers.begin() + 1);
            return 3;
        });
    // The second entry, below the one of "Rain" with its two classes.
    click_button(3 * control.row_height());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"e changed"}));
    ASSERT_EQ(control.items().size(), 2u);
    EXPECT_EQ(control.items().back().connectors.size(), 1u);

    // Taken out and shown again while the menu is open: it stays, and knows its control again.
    const connector_ptr again = layers.back()->connector();
    platform::ui::set_popup_menu_answer(
        [&](platform::HMENU, POINT, HWND) -> unsigned
        {
            pane->RemoveLegend(again);
            EXPECT_EQ(again->control(), nullptr);
            pane->AddLegend(again, true, true);
            return 0;
        });
    click_button(3 * control.row_height());
    EXPECT_EQ(again->control(), &control);
    EXPECT_EQ(control.items().size(), 2u);
    TearDownPane();
}
} // namespace
} // namespace ORVA::shell_tests
