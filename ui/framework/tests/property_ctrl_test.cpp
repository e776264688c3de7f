// The property grid, headless: rows of a logging item, the hook order of one edit, activation by
// mouse and keys, the divider rule, the tooltip test, pixel probes of its painting, and the
// popup panel's placement and outside click.
#include "control_test_support.h"
#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "png_canvas.h"
#include "scratch_folder.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/dialog.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_pages.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/os_path.h>
#include <platform/ui/controls.h>
#include <platform/ui/dialog_template.h>
#include <platform/utf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ORVA::control_tests
{
namespace
{
using platform::ui::RGB;
using strings = std::vector<std::string>;

// Shared log of the hook calls. The item, the probe value and the grid append to it, and SetUp
// empties it for each grid test. Tests clear it right before the action they look at, so that a
// comparison covers that action alone and fails on a missing, extra or reordered call.
strings g_trace;

// The numbers are the caption ids that GetPropertyMap passes for its groups and values, and the
// names match the string ids in the XML that SetUp writes. A new row needs an entry in all three
// places, ahead of the closing pair with the null name.
constexpr resource_id_name_pair kCaptions[] = {{0, L"general"}, {1, L"count"}, {2, L"probe"},
                                               {3, L"hidden"},  {4, L"gone"},  {5, L"thrown"},
                                               {6, L"more"},    {7, L"flag"},  {0, nullptr}};
// There are 9 pairs counting the closing one and 8 with a name, the same figures as here, so a
// caption added to the table has to be reflected in this line too.
constexpr resource_initialize_data kCaptionData = {kCaptions, 9, 8, nullptr, 0, nullptr, 0};

// A value that logs what the grid tells it; with a "..." button.
class probe_value : public CORVAPropertyValue
{
public:
    // The text is copied into the caller's buffer and the returned pointer points into that
    // buffer, so it is good only as long as the buffer is neither changed nor destroyed.
    const wchar_t *GetTextRaw(uint32_t, int64_t, CStringW &buf) const override
    {
        buf = text;
        return buf.GetString();
    }
    // The flag tells the press that activated the value from a press on a value that was active
    // already. Two clicks on the row therefore log "down activated" first and "down again" second.
    bool OnLButtonDown(IORVAPropertyGridSite &, unsigned, CPoint, bool activated) override
    {
        g_trace.push_back(activated ? "down activated" : "down again");
        return true;
    }
    void OnActivate(IORVAPropertyGridSite &) override { g_trace.emplace_back("activate"); }
    // The entry is logged before the focus moves. If the loss of focus made the grid deactivate a
    // second time, the log would hold "deactivate" twice, which is what the click test looks for.
    void OnDeactivate(IORVAPropertyGridSite &grid, bool) override
    {
        g_trace.emplace_back("deactivate");
        // Moving the focus away from the grid while it deactivates must not deactivate again.
        if (focus_elsewhere != nullptr)
            focus_elsewhere->SetFocus();
        (void)grid;
    }
    bool IsNeedButton(uint32_t, int64_t) const override { return true; }
    void OnButtonClicked(IORVAPropertyGridSite &, uint32_t, int64_t) override
    {
        g_trace.emplace_back("clicked");
    }
    CStringW text = L"probe";
    // Not owned. A test that sets it has to put it back to null before the window it points to
    // goes out of scope, because TearDown destroys the grid later and a deactivation then would
    // still use the pointer.
    CWnd *focus_elsewhere = nullptr;
};

// An item whose hooks write to g_trace and whose answers are steered by the public flags below. A
// test changes a flag between two edits and so reaches the refusing, throwing and disabled paths
// with one object.
class logging_item : public CORVAPropertyItemImpl
{
public:
    explicit logging_item(const resource_mgr *texts) : CORVAPropertyItemImpl(true), texts_(texts) {}
    const wchar_t *TagName() const override { return L"logging"; }
    // Builds the map on the first call and hands out the same one afterwards. Both statics outlive
    // the call, while proto is a throwaway item that only supplies the members to describe. The
    // map is made with the texts_ pointer of whichever item asks first, so that table has to last
    // as long as the map is used.
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        // The entries pointer is null until _FinishPropertyMapEntry has run, so it doubles as the
        // mark that the map is built. Without this return each call would append the eight entries
        // again.
        if (map.entries)
            return map;
        logging_item proto(texts_);
        // The order of these calls is the order of the rows. With "hidden" and "gone" left out,
        // the rows are 0 group, 1 count, 2 probe, 3 thrown, 4 group and 5 flag, and the tests
        // address them by these numbers. An entry added in between shifts the later ones.
        _AddGroupMapEntry(&proto, entries, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.count, L"count", 1, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.probe, L"probe", 2, 0, 0, texts_);
        // Left out by its flag in the map, whereas "gone" has no flag and is left out by the
        // answer of OnPropIsVisible. Together they cover both ways a row can be missing.
        _AddPropertyMapEntry(&proto, entries, proto.hidden, L"hidden", 3, ORVA_PROP_HIDDEN, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.gone, L"gone", 4, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.thrown, L"thrown", 5, 0, 0, texts_);
        _AddGroupMapEntry(&proto, entries, 6, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.flag, L"flag", 7, 0, 0, texts_);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    // px(member) asks whether the exchange is about that member. For "thrown" the hook gives no
    // answer at all, and the grid is expected to keep such a row; for "gone" it answers false and
    // the row is dropped.
    bool OnPropIsVisible(CORVAPropertyExchange &px) override
    {
        if (px(thrown))
            throw std::runtime_error("visibility unknown");
        return !px(gone);
    }
    // Refuses only the count value, and only while count_disabled is set, so the other rows stay
    // usable during that part of a test.
    bool OnPropIsEnabled(CORVAPropertyExchange &px) override { return !(px(count) && count_disabled); }
    // Logs before it answers, so a refused edit still leaves "item validate" in the trace. The
    // throw is checked first: with item_throws set, the value of item_agrees plays no part.
    bool OnPropValidate(CORVAPropertyExchange &) override
    {
        g_trace.emplace_back("item validate");
        if (item_throws)
            throw std::runtime_error("no");
        return item_agrees;
    }
    // Logs the value as it stands at this moment. The new value is not stored yet, so an edit from
    // 5 to 42 shows "before_apply 5" here and "after_edit 42" in the later hook. The entry is made
    // before the throw, so a throwing run is still visible in the trace.
    void OnPropBeforeApply(CORVAPropertyExchange &) override
    {
        g_trace.push_back("item before_apply " + std::to_string(*count));
        if (before_apply_throws)
            throw std::runtime_error("refused late");
    }
    void OnPropAfterEdit(CORVAPropertyExchange &) override
    {
        g_trace.push_back("item after_edit " + std::to_string(*count));
    }
    void OnPropBeforeEdit(CORVAPropertyExchange &) override { g_trace.emplace_back("item before_edit"); }

    CORVAPropertyInt count{5};
    probe_value probe;
    CORVAPropertyInt hidden{1};
    CORVAPropertyInt gone{2};
    // Long on purpose: the tooltip test needs a value that is cut off in a column of a 300 pixel
    // grid. The name refers to its visibility hook, which throws.
    CORVAPropertyString thrown{L"a rather long text that surely does not fit into its narrow cell"};
    CORVAPropertyBool flag{true};
    bool item_agrees = true;
    bool item_throws = false;
    bool before_apply_throws = false;
    bool count_disabled = false;

private:
    const resource_mgr *texts_;
};

// Logs the grid's side of the hooks, so that one trace shows how they interleave with those of the
// item. The overrides do not call the base class.
class logging_grid : public CORVAPropertyCtrl
{
public:
    bool grid_agrees = true;

protected:
    // The answer so far comes in as agreed and is combined with the grid's own, so the grid can
    // add a refusal but cannot turn a no into a yes.
    bool on_propvalidate(CORVAPropertyExchange &, bool agreed) override
    {
        g_trace.emplace_back("on_propvalidate");
        return agreed && grid_agrees;
    }
    void on_after_propvalidate(CORVAPropertyExchange &) override
    {
        g_trace.emplace_back("on_after_propvalidate");
    }
    void on_before_apply(CORVAPropertyExchange &) override { g_trace.emplace_back("on_before_apply"); }
    void on_after_edit(CORVAPropertyExchange &) override { g_trace.emplace_back("on_after_edit"); }
    void on_before_edit(CORVAPropertyExchange &) override { g_trace.emplace_back("on_before_edit"); }
};

// One table for the whole run instead of one per fixture. The property map of logging_item is
// built once with a pointer to it, and that map is still in use when the first fixture is long
// gone.
resource_mgr &shared_texts()
{
    static resource_mgr table{L"grid_test.res.xml", kCaptionData};
    return table;
}

// Fixture with a text table, an item and a grid that is not created yet. Tests call show() to
// create the window, or create it themselves when they need another size or parent.
class PropertyGrid : public ControlTest
{
protected:
    // The order matters: the folders come first, then the configuration paths that name them, then
    // the text file under the name shared_texts() uses, and initialize() last, when there is a
    // file to load.
    void SetUp() override
    {
        g_trace.clear();
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_EQ(system(("mkdir -p " + scratch.path() + "/conf " + scratch.path() + "/lang").c_str()), 0);
        pathname root(platform::from_os_name(scratch.path() + "/").c_str());
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", root + L"lang"));
        std::ofstream(scratch.path() + "/lang/grid_test.res.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><strings>"
               "<string id='general'>General</string><string id='count'>Count</string>"
               "<string id='probe'>Probe</string><string id='hidden'>Hidden</string>"
               "<string id='gone'>Gone</string><string id='thrown'>Thrown</string>"
               "<string id='more'>More</string><string id='flag'>Flag</string>"
               "</strings></resources>\n";
        ASSERT_TRUE(texts.initialize(nullptr));
        // Fixed system colours let the painting tests compare exact pixels. For example, the group
        // row is expected to be three parts button face and one part window, (3 * 240 + 255) / 4 =
        // 243.
        table.set_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255));
        table.set_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
        table.set_sys_color(platform::COLOR_BTNSHADOW, RGB(160, 160, 160));
        table.set_sys_color(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215));
        table.set_sys_color(platform::COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255));
        table.set_sys_color(platform::COLOR_WINDOWTEXT, RGB(0, 0, 0));
        table.set_sys_color(platform::COLOR_GRAYTEXT, RGB(109, 109, 109));
    }
    void TearDown() override
    {
        // The test of the drop button never creates the grid, hence the check. Destroying the
        // window here, before the members go, means that it is taken down while the item it shows
        // still exists.
        if (grid.IsWindow())
            grid.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // A grid of 300 x 200 client pixels inside its border, showing the item.
    void show(int client_width = 300)
    {
        // The rectangle runs from 10 to 10 + client_width and from 10 to 210, which gives 200
        // pixels of height. The divider and scroll bar tests calculate with these sizes.
        ASSERT_TRUE(grid.Create(platform::WS_CHILD | platform::WS_VISIBLE,
                                CRect(10, 10, 10 + client_width, 210), host.get(), 100));
        // Only after Create: a grid without a window keeps no item, as the first test shows. The
        // waiting messages are run afterwards so that the rows are laid out before a test asks for
        // their places.
        grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
        table.run_waiting();
    }
    // A point 20 pixels into the value cell and halfway down the row. That is well clear of the
    // divider, where a press within 3 pixels would start a drag instead of reaching the value.
    CPoint value_point(int row) const
    {
        const CRect cell = grid.cell_rect(row, 1);
        return CPoint(cell.left + 20, (cell.top + cell.bottom) / 2);
    }
    // Only sends the press and the release. What the grid posts in answer waits until the test
    // calls table.run_waiting().
    void click(CPoint p)
    {
        send_mouse(grid, platform::WM_LBUTTONDOWN, p.x, p.y, platform::MK_LBUTTON);
        send_mouse(grid, platform::WM_LBUTTONUP, p.x, p.y);
    }

    platform_test::scratch_folder scratch;
    resource_mgr &texts = shared_texts();
    // Declared before the grid and so destroyed after it. The grid is handed a pointer to this
    // member, not to a copy.
    logging_item item{&shared_texts()};
    logging_grid grid;
};

// Eight map entries give six rows: "hidden" goes by its flag and "gone" by its hook, while
// "thrown" stays although its hook throws. The two group rows are told apart from the values by
// their null name.
TEST_F(PropertyGrid, HiddenInvisibleRowsAreLeftOutAndAThrowingVisibilityShows)
{
    grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
    EXPECT_FALSE(grid.GetCurrentProperty()) << "no window yet: no item kept";
    show();
    ASSERT_EQ(grid.row_count(), 6);
    strings kinds;
    for (int row = 0; row < grid.row_count(); ++row)
        kinds.emplace_back(grid.row_entry(row)->name != nullptr ? platform::to_utf8(grid.row_entry(row)->name)
                                                                : "group");
    EXPECT_EQ(kinds, (strings{"group", "count", "probe", "thrown", "group", "flag"}));
    EXPECT_EQ(grid.GetItemCount(), 6);
    EXPECT_GE(grid.row_height(), 20);
    EXPECT_EQ(grid.GetStyle() & platform::LVS_NOCOLUMNHEADER, platform::LVS_NOCOLUMNHEADER);
    EXPECT_FALSE(grid.has_header());
}

// Follows one edit of the count from 5 to 42 through both sets of hooks, then the ways it can be
// refused. Validation asks the item and then the grid, and a no from either ends the edit before
// anything is applied.
TEST_F(PropertyGrid, OneCommittedEditRunsTheHooksInTheirOrder)
{
    show();
    click(value_point(1));
    auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(grid.get_item_param());
    ASSERT_NE(edit, nullptr) << "a click on a number opens its edit";
    EXPECT_EQ(g_trace, (strings{"item before_edit", "on_before_edit"}));
    g_trace.clear();
    edit->SetWindowText(L"42");
    // Ends the edit and commits the text. The hooks have run by the time the call returns, so the
    // trace can be compared at once without running the waiting messages.
    grid.deactivate_item(false);
    EXPECT_EQ(g_trace,
              (strings{"item validate", "on_propvalidate", "on_after_propvalidate", "item before_apply 5",
                       "on_before_apply", "item after_edit 42", "on_after_edit"}));
    EXPECT_EQ(*item.count, 42);
    table.run_waiting();

    // One way of refusing an edit and the hooks that still run. In the row "item throws" the item
    // would agree, which shows that the throw alone counts as a refusal. Hooks after the refusing
    // one must not appear.
    struct refusal
    {
        const char *name;
        bool item_agrees, item_throws, grid_agrees;
        strings trace;
    };
    const refusal cases[] = {
        {"item says no", false, false, true, {"item validate"}},
        {"item throws", true, true, true, {"item validate"}},
        {"grid says no", true, false, false, {"item validate", "on_propvalidate"}},
    };
    for (const refusal &c : cases)
    {
        item.item_agrees = c.item_agrees;
        item.item_throws = c.item_throws;
        grid.grid_agrees = c.grid_agrees;
        click(value_point(1));
        auto *again = dynamic_cast<CORVAPropertyEditCtrl *>(grid.get_item_param());
        ASSERT_NE(again, nullptr) << c.name;
        again->SetWindowText(L"7");
        // Cleared after the click, because opening the edit logs the two before_edit hooks, which
        // are not part of the expected trace.
        g_trace.clear();
        grid.deactivate_item(false);
        EXPECT_EQ(g_trace, c.trace) << c.name;
        EXPECT_EQ(*item.count, 42) << c.name;
        table.run_waiting();
    }

    // The last case left the grid refusing, so every answer is put back to yes before the next
    // part; otherwise the edit would end at validation and never reach before_apply.
    item.item_agrees = true;
    item.item_throws = false;
    grid.grid_agrees = true;
    item.before_apply_throws = true;
    click(value_point(1));
    auto *late = dynamic_cast<CORVAPropertyEditCtrl *>(grid.get_item_param());
    ASSERT_NE(late, nullptr);
    late->SetWindowText(L"8");
    g_trace.clear();
    grid.deactivate_item(false);
    // "on_before_apply" is missing because the item threw ahead of it in the same dispatch. The
    // value is stored all the same: before_apply logs the old 42 and after_edit the new 8.
    EXPECT_EQ(g_trace, (strings{"item validate", "on_propvalidate", "on_after_propvalidate",
                                "item before_apply 42", "item after_edit 8", "on_after_edit"}))
        << "the throw ends that dispatch only; the edit goes on";
    EXPECT_EQ(*item.count, 8);
}

// Covers three rules of the mouse: a value is activated by the first click only, the "..." button
// fires on release and only inside, and a disabled value or grid opens nothing.
TEST_F(PropertyGrid, ClicksActivateOnceRefuseDisabledValuesAndTheButtonClicksOnlyInside)
{
    show();
    click(value_point(2));
    click(value_point(2));
    EXPECT_EQ(g_trace, (strings{"activate", "down activated", "down again"}));

    // The button: pressed, dragged out and released outside: no click; back inside: one click.
    const CRect button = grid.get_item_button_rect();
    ASSERT_FALSE(button.IsRectEmpty());
    // The centre of the button. Going 60 pixels to the left from here is meant to leave the
    // button, still with the mouse held down, so the release belongs to a press that began inside.
    const CPoint in((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    g_trace.clear();
    send_mouse(grid, platform::WM_LBUTTONDOWN, in.x, in.y, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_MOUSEMOVE, in.x - 60, in.y, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_LBUTTONUP, in.x - 60, in.y);
    EXPECT_EQ(g_trace, strings{});
    // Leaving and coming back with the mouse still down keeps the press alive, so this release
    // counts, and it counts once in spite of the detour.
    send_mouse(grid, platform::WM_LBUTTONDOWN, in.x, in.y, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_MOUSEMOVE, in.x - 60, in.y, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_MOUSEMOVE, in.x, in.y, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_LBUTTONUP, in.x, in.y);
    EXPECT_EQ(g_trace, strings{"clicked"});

    // A value whose deactivation moves the focus away is deactivated once.
    CEdit elsewhere;
    // A real window that can take the focus from the grid. The probe value gives it the focus from
    // within its own OnDeactivate, so the grid loses the focus while it is still deactivating.
    ASSERT_TRUE(
        elsewhere.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 250, 100, 270), host.get(), 5));
    item.probe.focus_elsewhere = &elsewhere;
    g_trace.clear();
    grid.deactivate_item(false);
    EXPECT_EQ(g_trace, strings{"deactivate"});
    item.probe.focus_elsewhere = nullptr;

    item.count_disabled = true;
    EXPECT_EQ(grid.activate_item(1), nullptr) << "OnPropIsEnabled false";
    item.count_disabled = false;
    // From here the grid as a whole refuses editing. The click on row 1 must leave no active value
    // and yet make row 1 the focused one.
    grid.enable_prop(false);
    click(value_point(1));
    EXPECT_FALSE(grid.active());
    EXPECT_EQ(grid.GetNextItem(-1, platform::LVNI_FOCUSED), 1)
        << "a disabled grid still moves the focused row";
    paint_all();
    save_png(grid, "disabled");
    grid.enable_prop(true);
}

// Moving the divider must leave each column at least 32 pixels of the 300. A request for 10
// becomes 32 and leaves 268; a request for 290 becomes 268 and leaves 32.
TEST_F(PropertyGrid, TheDividerKeepsThirtyTwoPixelsAndAPressWithinThreeDrags)
{
    show();
    CRect client;
    grid.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 300);
    grid.set_column_width(10);
    EXPECT_EQ(grid.column_width(0), 32);
    EXPECT_EQ(grid.column_width(1), 268);
    grid.set_column_width(290);
    EXPECT_EQ(grid.column_width(0), 268);
    EXPECT_EQ(grid.column_width(1), 32);

    grid.set_column_width(150);
    const int divider = grid.column_width(0);
    // The first press lies 4 pixels from the divider and must move nothing, the second lies 3
    // pixels away and drags. The divider lands where the pointer stops, at + 50, and not at + 47,
    // so the 3 pixels between press and divider are not carried along.
    send_mouse(grid, platform::WM_LBUTTONDOWN, divider + 4, 30, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_MOUSEMOVE, divider + 50, 30, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_LBUTTONUP, divider + 50, 30);
    EXPECT_EQ(grid.column_width(0), divider) << "4 pixels away is no drag";
    send_mouse(grid, platform::WM_LBUTTONDOWN, divider + 3, 30, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_MOUSEMOVE, divider + 50, 30, platform::MK_LBUTTON);
    send_mouse(grid, platform::WM_LBUTTONUP, divider + 50, 30);
    EXPECT_EQ(grid.column_width(0), divider + 50);

    // Half of 301 is 150.5. The first column gets 151 and the second takes the remaining 150, so
    // no pixel is lost between them.
    grid.set_column0_ratio(0.5);
    grid.adjust_column_width(301);
    EXPECT_EQ(grid.column_width(0), 151);
    EXPECT_EQ(grid.column_width(1), 150);

    grid.adjust_column_width();
    // No waiting messages are run after this call. The columns have to fit the smaller width as
    // soon as SetWindowPos returns, or a painting right after it would use the old ones.
    grid.SetWindowPos(nullptr, 0, 0, 200, 214, platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    EXPECT_LE(grid.column_width(0) + grid.column_width(1), 200) << "laid out before the size arrives";
}

// 64 pixels are exactly two columns of the least width of 32, so there is no room in which the
// divider could move, and a request for 10 changes nothing.
TEST_F(PropertyGrid, ANarrowClientMovesNoDivider)
{
    show(64);
    const int before = grid.column_width(0);
    grid.set_column_width(10);
    EXPECT_EQ(grid.column_width(0), before);
}

// Rows beyond the page bring a scroll bar, which takes its width from the columns; the wheel
// scrolls three rows a notch and adds up finer steps, and the bar and the rows follow each other.
TEST_F(PropertyGrid, RowsBeyondThePageBringAScrollBarThatTheWheelAndTheThumbMove)
{
    const int bar = table.sys_metric(platform::SM_CXVSCROLL);
    // Only 70 pixels high. Rows are at least 20 pixels high, so no more than three of the six fit
    // and the bar is needed.
    ASSERT_TRUE(
        grid.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 310, 80), host.get(), 100));
    grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
    table.run_waiting();
    ASSERT_EQ(grid.row_count(), 6);
    ASSERT_NE(grid.scroll_bar().m_hWnd, nullptr);
    EXPECT_TRUE(grid.scroll_bar().IsWindowVisible());
    EXPECT_EQ(grid.column_width(0) + grid.column_width(1), 300 - bar);
    CRect place;
    grid.scroll_bar().GetWindowRect(&place);
    grid.ScreenToClient(&place);
    EXPECT_EQ(place.left, 300 - bar);

    // The wheel distance travels in the high word as 16 bits. The cast keeps the bit pattern of a
    // negative distance, so -120 arrives as 0xFF88 and is read back as -120.
    const auto wheel = [&](int delta)
    { grid.SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(delta)), 0); };
    wheel(-120);
    EXPECT_EQ(grid.top_index(), 3) << "three rows down";
    // 60 is half of the 120 that make one notch. The first half only adds to the remainder; the
    // second completes 120 and moves the rows three up, from 3 to 0.
    wheel(60);
    EXPECT_EQ(grid.top_index(), 3) << "half a notch waits";
    wheel(60);
    EXPECT_EQ(grid.top_index(), 0);
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    grid.scroll_bar().GetScrollInfo(&info);
    // The range counts rows from 0, so six rows end at 5. The page is the number of whole rows in
    // the 70 pixels.
    EXPECT_EQ(info.nMax, 5);
    EXPECT_EQ(static_cast<int>(info.nPage), 70 / grid.row_height());

    auto *thumb = table.model_as<platform::ui::scrollbar_model>(grid.scroll_bar().m_hWnd);
    ASSERT_NE(thumb, nullptr);
    // Drives the bar itself, as a user would, and reads the result from the grid. Tracking to 2
    // and one line down gives 3, and the bar's own position has to agree, which shows that the two
    // are kept in step both ways.
    thumb->scroll(table, platform::SB_THUMBTRACK, 2);
    EXPECT_EQ(grid.top_index(), 2);
    thumb->scroll(table, platform::SB_LINEDOWN);
    EXPECT_EQ(grid.top_index(), 3);
    grid.scroll_bar().GetScrollInfo(&info);
    EXPECT_EQ(info.nPos, 3) << "the bar follows the rows";

    // 200 pixels hold all six rows. The bar disappears, its width goes back to the columns, and
    // the top row returns to 0, since a list that was scrolled by 3 would otherwise leave empty
    // space below.
    grid.MoveWindow(CRect(10, 10, 310, 210));
    table.run_waiting();
    EXPECT_FALSE(grid.scroll_bar().IsWindowVisible()) << "every row fits again";
    EXPECT_EQ(grid.column_width(0) + grid.column_width(1), 300);
    EXPECT_EQ(grid.top_index(), 0);
}

// The grid remembers the point given to OnToolTipMouseMove, and the calls that follow answer for
// the cell under it. The short caption "Count" yields no text; the long value of row 3 yields the
// whole of it.
TEST_F(PropertyGrid, TheTooltipTakesOnlyACutOffText)
{
    show();
    const CRect fits = grid.cell_rect(1, 0);
    grid.OnToolTipMouseMove(CPoint(fits.left + 5, fits.top + 5));
    CStringW text;
    EXPECT_FALSE(grid.tool_need_text(text));
    EXPECT_TRUE(text.IsEmpty());
    const CRect cut = grid.cell_rect(3, 1);
    grid.OnToolTipMouseMove(CPoint(cut.left + 5, cut.top + 5));
    EXPECT_TRUE(grid.tool_need_text(text));
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(item.thrown->GetString()));
    CRect screen;
    ASSERT_TRUE(grid.tool_show_rect(screen));
    // Becomes the client origin in screen coordinates. The tip's rectangle is on the screen and
    // wider than the text by tooltip_margin, so the margin is added and the origin taken off
    // before it is compared with cell positions.
    POINT origin{0, 0};
    grid.ClientToScreen(&origin);
    CRect area = grid.cell_rect(3, 1);
    // The value cell's text area starts at the cell + value margin + 1; the text one further.
    EXPECT_EQ(screen.left + CORVAPropertyCtrl::tooltip_margin - origin.x, area.left + 3 + 1 + 1);
    grid.OnToolTipMouseMove(CPoint(5, cut.top + 5));
    ASSERT_TRUE(grid.tool_show_rect(screen));
    // In the caption column the text starts at a fixed 8 + 1 + 4 = 13 client pixels, so the
    // expected place needs no cell rectangle.
    EXPECT_EQ(screen.left + CORVAPropertyCtrl::tooltip_margin - origin.x, 8 + 1 + 4);
}

// The focus is set and the row clicked before painting, since the highlighted caption is looked
// for on the focused row. The probe sits 3 pixels from the right end of the caption, away from the
// text, where only the background can show.
TEST_F(PropertyGrid, FocusedCaptionIsHighlightedAndGroupRowsMixFaceAndWindow)
{
    show();
    grid.SetFocus();
    click(value_point(2));
    paint_all();
    save_png(grid);
    const CRect caption = grid.cell_rect(2, 0);
    const CRect value = grid.cell_rect(2, 1);
    EXPECT_EQ(pixel(grid, caption.right - 3, (caption.top + caption.bottom) / 2), RGB(0, 120, 215));
    EXPECT_EQ(count_colour(grid, value, RGB(0, 120, 215)), 0) << "the value cell is never highlighted";
    const CRect group = grid.cell_rect(0, 0);
    EXPECT_EQ(pixel(grid, 2, group.top + 2),
              RGB((3 * 240 + 255) / 4, (3 * 240 + 255) / 4, (3 * 240 + 255) / 4));
    // One part of white and four of the shadow colour: (255 + 4 * 160) / 5 = 179, with the
    // division cutting off any fraction.
    EXPECT_EQ(CORVAPropertyCtrl::group_text_color(),
              RGB((255 + 4 * 160) / 5, (255 + 4 * 160) / 5, (255 + 4 * 160) / 5));
}

// The column titles (the folder page's "Name" and "Folder") stand on the button face of their
// boxes: the boxes' frame lines leave no shadow-coloured band behind the text.
TEST_F(PropertyGrid, HeaderTitlesStandOnTheButtonFace)
{
    // The titles are set before the window exists, and show() must then come up with a header.
    // Without titles the grid has none, as the first test checks.
    ASSERT_TRUE(grid.set_header_text(0, L"Name"));
    ASSERT_TRUE(grid.set_header_text(1, L"Folder"));
    show();
    ASSERT_TRUE(grid.has_header());
    paint_all();
    save_png(grid.header().m_hWnd, "header");
    CRect client;
    grid.header().GetClientRect(&client);
    int left = 0;
    for (int c = 0; c < 2; ++c)
    {
        // Inside the box, its frame lines left out, over the title's run.
        const CRect inside(left + 1, client.top + 1, left + 50, client.bottom - 1);
        // Counts pixels instead of probing one, because letters lie in this area. A few
        // shadow-coloured pixels may come from the smoothing of the text; a band would give many
        // more, and the button face has to fill over half of the area.
        EXPECT_LT(count_colour(grid.header().m_hWnd, inside, RGB(160, 160, 160)), 10) << "column " << c;
        EXPECT_GT(count_colour(grid.header().m_hWnd, inside, RGB(240, 240, 240)), inside.Width() * inside.Height() / 2)
            << "column " << c;
        left += grid.column_width(c);
    }
}

TEST_F(PropertyGrid, TheDropButtonScalesWithTheDpi)
{
    struct dpi_case
    {
        int dpi, width, lines;
    };
    // The button's width grows with the DPI and is rounded by adding half of 96: 14 pixels stay 14
    // at 96 DPI, and at 144 DPI (14 * 144 + 48) / 96 gives 21. The lines drawn on it grow from 3
    // to 4.
    for (const dpi_case c : {dpi_case{96, 13, 3}, dpi_case{144, 20, 4}})
    {
        platform::ui::CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        platform::ui::CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 60, 30));
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 60, 30, RGB(255, 255, 255));
        CRect rect(0, 0, 60, 30);
        // Paints the button at the right end and moves rect.right to its left edge, leaving the
        // caller the space for the text. That is why 60 - rect.right is the button's width.
        CORVAPropertyComboBox::DoPaint(dc, rect, false, c.dpi);
        EXPECT_EQ(60 - rect.right, (14 * c.dpi + 48) / 96);
        int dark_rows = 0, left = 60;
        // Counts the rows that hold at least one pixel in either of the two dark colours. Each row
        // counts once, however wide the line on it is.
        for (int y = 0; y < 30; ++y)
        {
            bool dark = false;
            for (int x = 0; x < 60; ++x)
                if (dc.GetPixel(x, y) == RGB(105, 105, 105) || dc.GetPixel(x, y) == RGB(64, 64, 64))
                    dark = true;
            dark_rows += dark ? 1 : 0;
        }
        for (int x = 0; x < 60; ++x)
            if (dc.GetPixel(x, 15) == RGB(240, 240, 240) || dc.GetPixel(x, 15) == RGB(255, 255, 255))
                left = std::min(left, x);
        EXPECT_EQ(dark_rows, c.lines) << c.dpi;
        (void)left;
        EXPECT_EQ((13 * c.dpi + 48) / 96, c.width);
    }
}

// A panel of 100 x 50 pixels that records how it ended.
class test_panel : public CORVAPropertyPanel
{
public:
    using CORVAPropertyPanel::CORVAPropertyPanel;
    CRect placed;

protected:
    // A fixed size makes the expected rectangles of the placement test plain arithmetic,
    // independent of any content or font.
    CSize calc_win_size() override { return CSize(100, 50); }
    void on_initdialog() override {}
};

class PropertyPanel : public ControlTest
{
protected:
    PropertyPanel() { table.set_work_area(RECT{0, 0, 800, 600}); }
    // Runs the panel until its first idle moment, then the script, and returns where it was.
    CRect run(test_panel &panel, const std::function<void(test_panel &)> &script, intptr_t &answer)
    {
        CRect placed;
        // The rectangle is read inside the script, while the window exists; after DoModal has
        // returned it is gone. The script also has to end the panel, since DoModal does not return
        // before that.
        table.set_modal_script({[&](HWND)
                                {
                                    panel.GetWindowRect(&placed);
                                    script(panel);
                                }});
        answer = panel.DoModal();
        return placed;
    }
};

TEST_F(PropertyPanel, PlacementKeepsThePanelInsideTheWorkArea)
{
    intptr_t answer = 0;
    const auto cancel = [](test_panel &p) { p.SendMessage(platform::WM_COMMAND, platform::IDCANCEL); };
    {
        // 50 pixels down from 580 would end at 630, below the work area's 600. The panel moves up
        // until its bottom is at 600, which puts its top at 550; the left edge stays at the point.
        test_panel panel(POINT{300, 580}, host.get());
        EXPECT_EQ(run(panel, cancel, answer), CRect(300, 550, 400, 600)) << "by point: up to the bottom edge";
    }
    {
        // Below the rectangle the panel would span 580 to 630, so it goes above and ends at the
        // rectangle's top, 560. Its right edge lines up with the rectangle's: 350 - 100 = 250.
        test_panel panel(RECT{300, 560, 350, 580}, 0, host.get());
        EXPECT_EQ(run(panel, cancel, answer), CRect(250, 510, 350, 560)) << "below: above the rectangle";
    }
    {
        // To the right of 760 there are only 40 pixels for a panel of 100. It goes to the left
        // instead and reaches 2 pixels into the rectangle: 720 + 2 = 722, and 722 - 100 = 622.
        test_panel panel(RECT{720, 100, 760, 120}, 1, host.get());
        EXPECT_EQ(run(panel, cancel, answer), CRect(622, 100, 722, 150))
            << "beside: to the left, 2 overlapping";
    }
}

// The click that closes the panel must not be lost: the window under the pointer gets it
// afterwards as a press and a release of its own. The last point also tells the caller whether the
// click fell on a given rectangle.
TEST_F(PropertyPanel, AnOutsideClickEndsItAndReachesTheWindowBelow)
{
    struct clicked_window : CWnd
    {
        strings reached;
        LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
        {
            // Records the message with the position it carries and then lets the window handle it
            // as usual, so the recording changes nothing in its behaviour.
            if (message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONUP)
                reached.push_back((message == platform::WM_LBUTTONDOWN ? "down " : "up ") +
                                  std::to_string(platform::GET_X_LPARAM(lparam)) + "," +
                                  std::to_string(platform::GET_Y_LPARAM(lparam)));
            return CWnd::WindowProc(message, wparam, lparam);
        }
    } below;
    ASSERT_TRUE(below.CreateEx(0, platform::ui::EDIT_CLASS, L"", platform::WS_CHILD | platform::WS_VISIBLE,
                               CRect(10, 200, 200, 230), host.get(), 7));
    POINT target{20, 210};
    host->ClientToScreen(&target);
    intptr_t answer = 0;
    test_panel panel(POINT{400, 100}, host.get());
    run(
        panel,
        [&](test_panel &p)
        {
            // The press is sent to the panel in the panel's own client coordinates although it
            // lies outside, the way a window that has captured the mouse receives it.
            POINT local = target;
            p.ScreenToClient(&local);
            p.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                          platform::MAKELPARAM(local.x, local.y));
        },
        answer);
    EXPECT_EQ(answer, platform::IDCANCEL);
    EXPECT_EQ(panel.last_point(), CPoint(target.x, target.y));
    // True for a rectangle that does not contain the clicked point, false for one around it. The
    // second is 2 pixels wide, because the right and bottom edges do not belong to a rectangle.
    EXPECT_TRUE(panel.is_prop_lost_focus(CRect(0, 0, 5, 5)));
    EXPECT_FALSE(panel.is_prop_lost_focus(CRect(target.x - 1, target.y - 1, target.x + 1, target.y + 1)));
    // The click is passed on by messages that wait in the queue. Before they run, the window below
    // has received nothing.
    table.run_waiting();
    // The window starts at 10,200 in the host and the click was at 20,210, which makes 10,10 in
    // its own client area.
    EXPECT_EQ(below.reached, (strings{"down 10,10", "up 10,10"})) << "in its own client coordinates";

    test_panel escaped(POINT{400, 100}, host.get());
    run(
        escaped, [](test_panel &p) { p.SendMessage(platform::WM_COMMAND, platform::IDCANCEL); }, answer);
    EXPECT_FALSE(escaped.is_prop_lost_focus(CRect(0, 0, 5, 5))) << "after Escape";
}
} // namespace
} // namespace ORVA::control_tests

namespace ORVA::control_tests
{
namespace
{
// A modeless dialog with OK (default) and Cancel that records how it was asked to end.
class key_dialog : public CDialog
{
public:
    strings ends;
    // Neither handler calls the base class, so the dialog stays open and one test can collect
    // several endings in order.
    void OnOK() override { ends.emplace_back("ok"); }
    void OnCancel() override { ends.emplace_back("cancel"); }
};

// Builds the dialog's template in memory and returns it as bytes, so the test needs no resource
// file. The OK button carries the default style, which makes it the one that Enter is expected to
// press.
std::vector<unsigned char> key_dialog_template()
{
    platform::ui::dialog_template t;
    t.extended = false;
    // DS_SETFONT announces that a point size and a face name follow in the template; the two
    // fields set below belong to it.
    t.style = platform::WS_POPUP | platform::WS_VISIBLE | platform::DS_SETFONT;
    t.cx = 300;
    t.cy = 200;
    t.point_size = 9;
    t.face = u"DejaVu Sans";
    platform::ui::dialog_item_template ok;
    ok.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON;
    ok.id = platform::IDOK;
    ok.x = 200;
    ok.y = 170;
    ok.cx = 40;
    ok.cy = 14;
    ok.window_class = platform::ui::name_or_ordinal::of(uint16_t{0x80});
    ok.title = platform::ui::name_or_ordinal::of(std::u16string(u"OK"));
    platform::ui::dialog_item_template cancel = ok;
    cancel.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP | platform::BS_PUSHBUTTON;
    cancel.id = platform::IDCANCEL;
    cancel.x = 250;
    t.items = {ok, cancel};
    return platform::ui::write_dialog_template(t);
}

// The same grid, but as a child of a dialog instead of the host window, because Escape, Enter and
// Tab are answered by the dialog around it.
class PropertyGridKeys : public PropertyGrid
{
protected:
    void SetUp() override
    {
        PropertyGrid::SetUp();
        bytes = key_dialog_template();
        ASSERT_TRUE(dialog.CreateIndirect(bytes.data(), bytes.size(), host.get()));
        dialog.SetDefID(platform::IDOK);
        // Created here and not through show(), which would make the host the parent. The focus is
        // set last, when the rows exist.
        ASSERT_TRUE(
            grid.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 310, 210), &dialog, 100));
        grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
        grid.SetFocus();
        table.run_waiting();
    }
    void TearDown() override
    {
        // The grid goes first, because it is a child of the dialog and its window would otherwise
        // be destroyed along with its parent.
        PropertyGrid::TearDown();
        dialog.DestroyWindow();
    }
    // Sends the key and then runs the waiting messages, so that whatever the key has posted, to
    // the grid or to the dialog, is done when the caller looks.
    void key(CWnd &window, unsigned vk)
    {
        window.SendMessage(platform::WM_KEYDOWN, vk, 1);
        table.run_waiting();
    }
    std::vector<unsigned char> bytes;
    key_dialog dialog;
};

TEST_F(PropertyGridKeys, EscapeCancelsTheDialogEnterPressesItsDefaultAndTabLeavesABooleanRow)
{
    // No value is being edited, so the grid leaves both keys to the dialog: Escape asks it to
    // cancel and Enter presses its default button.
    key(grid, platform::VK_ESCAPE);
    key(grid, platform::VK_RETURN);
    EXPECT_EQ(dialog.ends, (strings{"cancel", "ok"}));
    grid.select_item(&item, &item.flag);
    ASSERT_EQ(grid.active().value, &item.flag);
    key(grid, platform::VK_TAB);
    EXPECT_NE(CWnd::GetFocus(), &grid) << "Tab on a Boolean row moves to the next control";
}

TEST_F(PropertyGridKeys, TheEditDiscardsOnEscapeCommitsOnEnterAndTabAndUpMovesToThePreviousRow)
{
    // One key that ends an edit and the count it must leave. The cases build on each other: Escape
    // keeps the initial 5, Enter stores 11, and Tab replaces that by 12.
    struct edit_case
    {
        const char *name;
        unsigned key;
        int expected;
    };
    int before = *item.count;
    for (const edit_case &c :
         {edit_case{"escape", platform::VK_ESCAPE, before}, edit_case{"enter", platform::VK_RETURN, 11},
          edit_case{"tab", platform::VK_TAB, 12}})
    {
        click(value_point(1));
        auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(grid.get_item_param());
        ASSERT_NE(edit, nullptr) << c.name;
        // For Escape the typed text is 99, which differs from the expected value, so an edit
        // stored by mistake would show up in the count.
        edit->SetWindowText(std::to_wstring(c.key == platform::VK_ESCAPE ? 99 : c.expected).c_str());
        key(*edit, c.key);
        EXPECT_EQ(*item.count, c.expected) << c.name;
        EXPECT_EQ(grid.get_item_param(), nullptr) << c.name;
        // The key has closed the edit, but the value may still be the active one. Deactivating it
        // lets the next case start from the same state, with a click that opens a fresh edit.
        grid.deactivate_item(false);
    }
    // Up from the Thrown row's edit: committed, and the Probe row above becomes active.
    grid.select_item(&item, &item.thrown);
    // Row 3 is the Thrown row and row 2 the Probe row. Up commits the text as Enter would and then
    // moves the active value one row up.
    click(value_point(3));
    auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(grid.get_item_param());
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"short");
    key(*edit, platform::VK_UP);
    EXPECT_EQ(std::wstring(item.thrown->GetString()), L"short");
    EXPECT_EQ(grid.active().value, &item.probe);
}
} // namespace
} // namespace ORVA::control_tests

namespace ORVA::control_tests
{
namespace
{
using PropertySelector = PropertyGrid;

// The list shows at least one row and at most ten. An empty list has page 1 and chooses nothing;
// eleven entries give page 10 and a scroll bar. It opens below its control unless the work area
// ends too soon there.
TEST_F(PropertySelector, ListGeometryFollowsTheCountAndTheWorkArea)
{
    show();
    table.set_work_area(RECT{0, 0, 1920, 1080});
    {
        CORVAPropertyComboBox empty(&grid, nullptr);
        ASSERT_TRUE(empty.Create(CRect(20, 240, 200, 260), host.get(), 1));
        empty.open_list(-1);
        CORVAPropertyComboBoxList &list = empty.list();
        ASSERT_TRUE(list.IsWindow());
        EXPECT_EQ(list.page(), 1);
        EXPECT_EQ(list.GetStyle() & platform::WS_VSCROLL, 0u);
        // Enter closes the list even when there is no entry under the hot row, and the selection
        // stays at -1.
        list.SendMessage(platform::WM_KEYDOWN, platform::VK_RETURN);
        EXPECT_FALSE(list.IsWindow());
        EXPECT_EQ(empty.GetCurSel(), -1) << "nothing to choose";
    }
    {
        CORVAPropertyComboBox eleven(&grid, nullptr);
        ASSERT_TRUE(eleven.Create(CRect(20, 240, 200, 260), host.get(), 1));
        for (int i = 0; i < 11; ++i)
            eleven.AddString((L"entry " + std::to_wstring(i)).c_str(), i);
        eleven.open_list(-1);
        CORVAPropertyComboBoxList &list = eleven.list();
        EXPECT_EQ(list.page(), 10);
        EXPECT_NE(list.GetStyle() & platform::WS_VSCROLL, 0u);
        CRect below, screen;
        list.GetWindowRect(&below);
        eleven.GetWindowRect(&screen);
        EXPECT_EQ(below.left, screen.left - 5);
        EXPECT_EQ(below.top, screen.bottom);
        list.SendMessage(platform::WM_KEYDOWN, platform::VK_END);
        EXPECT_EQ(list.hot_index(), 10);
        // End makes entry 10 the hot one. With ten rows visible the first shown is 10 - 9 = 1, the
        // smallest scroll that brings the last row in.
        EXPECT_EQ(list.top_index(), 1) << "End scrolls the last row into view";
        paint_all();
        save_png(list, "eleven");
        // The list draws its own edge round its white rows: a native popup has none.
        CRect client;
        list.GetClientRect(&client);
        // The middle of the left, top, right and bottom edge, in that order. Each has to differ
        // from the white of the rows.
        for (const CPoint at :
             {CPoint(0, client.Height() / 2), CPoint(client.Width() / 2, 0),
              CPoint(client.right - 1, client.Height() / 2), CPoint(client.Width() / 2, client.bottom - 1)})
            EXPECT_NE(pixel(list.m_hWnd, at.x, at.y), RGB(255, 255, 255)) << at.x << ", " << at.y;
        EXPECT_EQ(pixel(list.m_hWnd, client.right - 30, 3), RGB(255, 255, 255)) << "inside, a white row";
        list.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE);
        EXPECT_EQ(eleven.GetCurSel(), -1) << "Escape chooses nothing";

        // Near the bottom of the work area, with room above: the list opens above.
        table.set_work_area(RECT{0, 0, 1920, screen.bottom + 20});
        eleven.open_list(-1);
        CRect above;
        eleven.list().GetWindowRect(&above);
        EXPECT_EQ(above.bottom, screen.top);
        eleven.list().DestroyWindow();
        table.set_work_area(RECT{0, 0, 1920, 1080});
    }
}

// The whole way of a choice: the first click activates the Boolean row, the second opens its list,
// the arrow keys move the hot row, and Enter stores the value through the same hooks as a typed
// edit.
TEST_F(PropertySelector, EnterChoosesTheHotRowAndTheValueAppliesIt)
{
    show();
    click(value_point(5));
    click(value_point(5));
    // The list is expected once the waiting messages have run, so they are run before the selector
    // is looked up.
    table.run_waiting();
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(grid.get_item_param());
    ASSERT_NE(selector, nullptr) << "the second click opens the Boolean's selector";
    ASSERT_TRUE(selector->list().IsWindow());
    EXPECT_EQ(selector->GetCount(), 2);
    paint_all();
    save_png(grid, "selector");
    g_trace.clear();
    // The list has two entries, and after two presses the hot row is 1, the entry for false. Only
    // the first hook is compared, to show that the choice is validated before it is stored.
    selector->list().SendMessage(platform::WM_KEYDOWN, platform::VK_DOWN);
    selector->list().SendMessage(platform::WM_KEYDOWN, platform::VK_DOWN);
    selector->list().SendMessage(platform::WM_KEYDOWN, platform::VK_RETURN);
    EXPECT_FALSE(*item.flag);
    EXPECT_EQ(selector->GetCurSel(), 1);
    ASSERT_FALSE(g_trace.empty());
    EXPECT_EQ(g_trace.front(), "item validate");
}
} // namespace
} // namespace ORVA::control_tests

namespace ORVA::control_tests
{
namespace
{
std::vector<std::wstring> g_boxes;
// Stands in for the message box: it keeps the text and answers OK at once, so a test never waits
// for a person. A null text is kept as an empty string.
int record_box(const wchar_t *text, unsigned)
{
    g_boxes.emplace_back(text != nullptr ? text : L"");
    return platform::IDOK;
}

// A page that counts how often it is applied and can refuse to give up its data.
class test_page : public CORVAPropertyPage
{
public:
    test_page(CORVAModule &module, const wchar_t *title, unsigned id)
        : CORVAPropertyPage(module), title_(title), id_(id)
    {
    }
    CStringW GetTitle() const override { return title_; }
    unsigned GetTemplateId() const override { return id_; }
    bool OnApply() override { return ++applied, true; }
    // Fails only in the saving direction. Loading the page must still work, so a test can open it
    // first and switch refuse_save on later.
    void DoDataExchange(CDataExchange *dx) override
    {
        if (dx->m_bSaveAndValidate && refuse_save)
            dx->Fail();
    }
    int applied = 0;
    bool refuse_save = false;

private:
    CStringW title_;
    unsigned id_;
};

// A module with one root; with pages a folder of two pages (first) or one page under the root.
class page_module : public CORVAModule
{
public:
    page_module(CORVAModuleMgr &mgr, const wchar_t *name, int kind)
        : CORVAModule(name, mgr, nullptr), kind_(kind), first(*this, L"First page", 32001),
          second(*this, L"Second page", 32001), big(*this, L"Large page", 32002)
    {
    }
    // Kind 0 adds nothing, which leaves the sheet without pages. Kind 1 puts two pages into a
    // folder and keeps the folder's item for the test, and any other kind puts a single page under
    // the root. The pages are members, so each sheet opened for this module shows the same
    // objects.
    CTreeItem OnAddConfigPages(CORVAPropertySheet *sheet, const CTreeItem &parent) override
    {
        if (kind_ == 0)
            return {};
        CTreeItem root = sheet->AddRoot(kind_ == 1 ? L"Module A" : L"Module B", parent);
        if (kind_ == 1)
        {
            folder = sheet->AddFolder(L"Folder", root);
            sheet->AddPage(&first, L"First page", folder);
            sheet->AddPage(&second, L"Second page", folder);
        }
        else
            sheet->AddPage(with_big ? &big : &first, L"Only page", root);
        return root;
    }
    int kind_;
    bool with_big = false;
    test_page first, second, big;
    CTreeItem folder;
};

// The sheet as a person sees it: its own picture (face and header strip), the controls as the
// dialog sketch draws them (the core's controls draw nothing headless), the tree's nodes as
// indented texts with the selected one highlighted, and the current page's controls.
// One stage of the tree's custom drawing, sent to the sheet as the tree sends it; the answer.
LRESULT tree_custom_draw(CORVAPropertySheet &sheet, platform::ui::CDC &dc, HTREEITEM node, int level,
                         const CRect &row, bool selected, uint32_t stage = platform::CDDS_ITEMPREPAINT)
{
    platform::ui::NMTVCUSTOMDRAW draw;
    draw.nmcd.hdr.hwndFrom = sheet.tree().m_hWnd;
    draw.nmcd.hdr.idFrom = CORVAPropertySheet::kTree;
    draw.nmcd.hdr.code = platform::NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdc = dc.GetSafeHdc();
    draw.nmcd.rc = row;
    // The node's handle identifies the row, as in the tree control's own notification. A handle
    // that the sheet does not know is the way to ask for a row that belongs to none of its nodes.
    draw.nmcd.dwItemSpec = reinterpret_cast<uintptr_t>(node);
    draw.nmcd.uItemState = selected ? platform::CDIS_SELECTED : 0;
    draw.iLevel = level;
    // SendMessage returns only after the sheet has handled the notification, so passing the
    // address of a local structure is fine.
    return sheet.SendMessage(platform::WM_NOTIFY, CORVAPropertySheet::kTree, reinterpret_cast<LPARAM>(&draw));
}

// Puts the picture together in layers: the sheet's own pixels, sketches of its controls and of
// those of the current page, then the tree with its frame and rows. Later layers cover earlier
// ones, so the order counts.
void save_sheet_picture(window_table &table, CORVAPropertySheet &sheet, const std::string &suffix)
{
    using platform::ui::RGB;
    sheet.Invalidate();
    sheet.UpdateWindow();
    CRect client;
    sheet.GetClientRect(&client);
    ui_test::png_canvas canvas(client.Width(), client.Height());
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            canvas.dc.SetPixel(x, y, pixel(sheet, x, y));
    const auto sketch = [&](HWND parent_window)
    {
        for (HWND child : table.children(parent_window))
        {
            // Skips the tree, which is drawn row by row further down, and nested dialogs, which
            // are the pages. The controls of the current page are drawn by the second call of this
            // lambda.
            if (!table.is_visible(child) || child == sheet.tree().m_hWnd ||
                table.class_name(child) == platform::ui::DIALOG_CLASS)
                continue;
            // Window rectangles in the screen's coordinates, drawn in the sheet's client ones.
            CRect r;
            CWnd::FromHandle(child)->GetWindowRect(&r);
            POINT origin{r.left, r.top};
            sheet.ScreenToClient(&origin);
            dialog_test::draw_control_sketch(
                canvas.dc, table, child,
                platform::RECT{origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top});
        }
    };
    sketch(sheet.m_hWnd);
    if (sheet.current_page() != nullptr)
        sketch(sheet.current_page()->m_hWnd);
    CRect tree;
    sheet.tree().GetWindowRect(&tree);
    sheet.ScreenToClient(&tree);
    canvas.dc.FillSolidRect(&tree, RGB(255, 255, 255));
    canvas.dc.Draw3dRect(&tree, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80));
    canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(sheet.GetFontHandle()));
    // The rows as the tree has the sheet draw them, in the tree's own coordinates.
    const platform::ui::CPoint kept = canvas.dc.SetViewportOrg(tree.left + 1, tree.top + 1);
    int y = 1;
    // Draws a chain of siblings and descends into the children of expanded nodes only. It is a
    // std::function because it calls itself, and y is shared by all levels, so each row lands 18
    // pixels below the one before. A null node ends the chain, which also covers an empty tree.
    const std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int level)
    {
        for (; node != nullptr; node = sheet.tree().GetNextSiblingItem(node))
        {
            const bool selected = node == sheet.tree().GetSelectedItem();
            canvas.dc.SetBkColor(selected ? RGB(0, 120, 215) : RGB(255, 255, 255));
            canvas.dc.SetTextColor(selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            tree_custom_draw(sheet, canvas.dc, node, level, CRect(0, y, tree.Width() - 2, y + 18), selected);
            y += 18;
            if (sheet.tree().GetItemState(node, platform::TVIS_EXPANDED) != 0)
                walk(sheet.tree().GetChildItem(node), level + 1);
        }
    };
    walk(sheet.tree().GetRootItem(), 0);
    // Puts the origin back that was moved to the inside of the tree's frame for the rows.
    canvas.dc.SetViewportOrg(kept.x, kept.y);
    canvas.write(suffix);
}

void tree_select_first_page(CORVAPropertySheet &sheet)
{
    sheet.tree().SelectItem(sheet.tree().GetChildItem(sheet.tree().GetRootItem()));
}

// Swaps the message box handler for record_box while a test runs. The member initializer does so
// before the constructor's body loads the texts, and the destructor puts the previous handler back
// so that later tests are not affected.
class PropertySheet : public ControlTest
{
protected:
    PropertySheet()
    {
        EXPECT_TRUE(exchange_test::load_english_texts());
        g_boxes.clear();
        table.set_work_area(RECT{0, 0, 1920, 1080});
    }
    ~PropertySheet() override
    {
        set_message_box_handler(previous_box);
        CWnd::DeleteTempMap();
    }
    message_box_handler previous_box = set_message_box_handler(record_box);
    CORVAModuleMgr mgr;
};

// A module without pages is not enough for a sheet: DoModal shows one message and returns IDCANCEL
// before the script can run.
TEST_F(PropertySheet, WithoutPagesTheSheetSaysSoAndIsNeverShown)
{
    mgr.add_module(new page_module(mgr, L"empty", 0));
    CORVAPropertySheet sheet(host.get(), mgr);
    bool shown = false;
    table.set_modal_script({[&](HWND) { shown = true; }});
    EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);
    EXPECT_FALSE(shown);
    table.set_modal_script({});
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], L"No plug-ins are loaded.");
}

// The settings asked for again while the sheet is open (a command that reaches the frame then)
// bring the open sheet to the front; no second sheet runs over the same page objects.
TEST_F(PropertySheet, SettingsAskedForAgainBringTheOpenSheetToTheFront)
{
    auto *a = new page_module(mgr, L"a", 1);
    mgr.add_module(a);
    int sheets = 0;
    HWND first = nullptr;
    // The second script is needed only if a second sheet does open. It closes that sheet, so the
    // test fails on the count instead of waiting in a modal loop.
    table.set_modal_script({[&](HWND dialog)
                            {
                                ++sheets;
                                first = dialog;
                                // The main window comes to the front meanwhile.
                                table.set_foreground_window(host->m_hWnd);
                                // Called from inside the first sheet's modal loop. It has to
                                // return without a loop of its own, after bringing the open sheet
                                // back in front of the host.
                                mgr.open_config_dialog();
                                EXPECT_EQ(table.foreground_window(), dialog);
                                EXPECT_TRUE(table.exists(dialog));
                                CWnd::FromHandle(dialog)->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
                            },
                            [&](HWND dialog)
                            {
                                ++sheets;
                                CWnd::FromHandle(dialog)->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
                            }});
    mgr.open_config_dialog();
    EXPECT_EQ(sheets, 1) << "a second sheet ran";
    EXPECT_NE(first, nullptr);
    table.set_modal_script({});
    EXPECT_TRUE(g_boxes.empty());
}

// Follows the selection in the tree, then the Apply button, then a page that refuses to save. The
// checks run inside the modal script, because the sheet's windows exist only while DoModal runs.
TEST_F(PropertySheet, FoldersShowTheirPagesAndApplyFollowsTheModifiedPages)
{
    auto *a = new page_module(mgr, L"a", 1);
    auto *b = new page_module(mgr, L"b", 2);
    mgr.add_module(a);
    mgr.add_module(b);
    CORVAPropertySheet sheet(host.get(), mgr);
    strings seen;
    table.set_modal_script(
        {[&](HWND)
         {
             CTreeCtrl &tree = sheet.tree();
             CWnd *apply = sheet.GetDlgItem(CORVAPropertySheet::kApply);
             ASSERT_NE(apply, nullptr);
             EXPECT_FALSE(apply->IsWindowEnabled()) << "Apply starts disabled";
             // Selecting a folder shows one of its pages: the first to begin with and later the
             // one shown last, so coming back from module B gives the second page again. A root
             // that has a page of its own shows that page.
             tree.SelectItem(a->folder);
             seen.push_back(sheet.current_page() == &a->first ? "first" : "other");
             tree.SelectItem(tree.GetNextSiblingItem(tree.GetChildItem(a->folder)));
             seen.push_back(sheet.current_page() == &a->second ? "second" : "other");
             HTREEITEM root_b = tree.GetNextSiblingItem(tree.GetRootItem());
             tree.SelectItem(root_b);
             seen.push_back(sheet.current_page() == &b->first ? "b" : "other");
             tree.SelectItem(a->folder);
             seen.push_back(sheet.current_page() == &a->second ? "second again" : "other");

             EXPECT_FALSE(tree.Expand(tree.GetRootItem(), platform::TVE_COLLAPSE) &&
                          (tree.GetItemState(tree.GetRootItem(), platform::TVIS_EXPANDED) == 0))
                 << "the first root stays open";
             // Opened first, so that the collapse has something to close. The first root has to
             // refuse the same request.
             tree.Expand(root_b, platform::TVE_EXPAND);
             tree.Expand(root_b, platform::TVE_COLLAPSE);
             EXPECT_EQ(tree.GetItemState(root_b, platform::TVIS_EXPANDED), 0u) << "a second root collapses";

             a->second.SetModified(true);
             EXPECT_TRUE(apply->IsWindowEnabled());
             tree.Expand(a->folder, platform::TVE_EXPAND);
             paint_all();
             save_sheet_picture(table, sheet, "");
             // The message a real click on the button sends to its parent: the control's id with
             // BN_CLICKED, and the button's handle. Afterwards Apply is disabled again and the one
             // modified page has been applied once.
             sheet.SendMessage(platform::WM_COMMAND,
                               platform::MAKEWPARAM(CORVAPropertySheet::kApply, platform::BN_CLICKED),
                               reinterpret_cast<LPARAM>(apply->m_hWnd));
             EXPECT_FALSE(apply->IsWindowEnabled());
             EXPECT_EQ(a->second.applied, 1);

             // A page that refuses to save keeps the selection, OK and Apply.
             a->second.refuse_save = true;
             a->second.SetModified(true);
             // Leaving a page saves its data first. Since that fails, the selection stays on the
             // second page, and for the same reason Apply returns false and OK leaves the sheet
             // open.
             tree.SelectItem(root_b);
             EXPECT_EQ(sheet.current_page(), &a->second);
             EXPECT_FALSE(sheet.Apply());
             sheet.SendMessage(platform::WM_COMMAND, platform::IDOK);
             EXPECT_TRUE(sheet.IsWindow());
             a->second.refuse_save = false;
             // Cancel ends the sheet although the page is still marked as modified.
             sheet.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
         }});
    EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(seen, (strings{"first", "second", "b", "second again"}));
}

// The tree has the sheet draw its rows: each node's image from the shared list, the mark beside
// the current page, the title after them; rows of no node of the sheet stay blank. The header
// shows the current page's image before its title.
TEST_F(PropertySheet, TheTreeRowsShowTheirImagesAndTheCurrentPageMark)
{
    auto *b = new page_module(mgr, L"b", 2);
    mgr.add_module(b);
    CORVAPropertySheet sheet(host.get(), mgr);
    table.set_modal_script(
        {[&](HWND)
         {
             CTreeCtrl &tree = sheet.tree();
             const HTREEITEM root = tree.GetRootItem();
             const HTREEITEM page = tree.GetChildItem(root);
             tree.SelectItem(page);
             ASSERT_EQ(sheet.current_page(), &b->first);
             const int indent = static_cast<int>(tree.SendMessage(platform::TVM_GETINDENT));
             // The mark of the current page takes up the 16 pixels before the page's picture, so a
             // smaller indent would push it past the left edge of the row.
             ASSERT_GE(indent, 16);
             ui_test::png_canvas canvas(200, 18);
             canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(sheet.GetFontHandle()));
             // The sheet has to ask for the stage of the single rows here; without that answer a
             // tree control would not send one notification per item.
             EXPECT_EQ(tree_custom_draw(sheet, canvas.dc, nullptr, 0, CRect(0, 0, 200, 18), false,
                                        platform::CDDS_PREPAINT),
                       platform::CDRF_NOTIFYITEMDRAW);

             // The colour RGB(1, 2, 3) as the canvas reads it, 0x00RRGGBB. Filling the row with it
             // first shows which pixels the drawing left alone; for the unknown handle that must
             // be all 200 * 18 = 3600.
             constexpr uint32_t kSentinel = 0x010203;
             canvas.dc.FillSolidRect(0, 0, 200, 18, RGB(1, 2, 3));
             EXPECT_EQ(tree_custom_draw(sheet, canvas.dc, reinterpret_cast<HTREEITEM>(0x7777), 0,
                                        CRect(0, 0, 200, 18), false),
                       platform::CDRF_SKIPDEFAULT);
             EXPECT_EQ(canvas.count(0, 0, 200, 18, kSentinel), 200 * 18) << "no node of the sheet: blank";

             canvas.dc.FillSolidRect(0, 0, 200, 18, RGB(1, 2, 3));
             // The sheet takes the row's colours from the device context, as the tree sets them
             // for a normal or a selected row.
             canvas.dc.SetBkColor(RGB(255, 255, 255));
             canvas.dc.SetTextColor(RGB(0, 0, 0));
             EXPECT_EQ(tree_custom_draw(sheet, canvas.dc, page, 1, CRect(0, 0, 200, 18), false),
                       platform::CDRF_SKIPDEFAULT);
             EXPECT_EQ(canvas.at(150, 1), 0xFFFFFFu) << "the row is filled with the tree's background";
             // At level 1 the picture starts at the indent plus 2, the mark 16 pixels before the
             // indent, and the title is looked for from the indent plus 22. Each probe adds a
             // small offset that hits a known pixel of the image.
             EXPECT_EQ(canvas.at(indent + 2 + 3, 1), 0x787878u) << "the page picture's edge";
             EXPECT_EQ(canvas.at(indent - 16 + 6, 7), 0x0078D7u) << "the current-page mark before it";
             EXPECT_GT(canvas.count(indent + 22, 0, 200, 18, 0x000000), 0) << "the title after the picture";
             canvas.write(".page");

             canvas.dc.FillSolidRect(0, 0, 200, 18, RGB(1, 2, 3));
             tree_custom_draw(sheet, canvas.dc, root, 0, CRect(0, 0, 200, 18), false);
             // At level 0 no indent is added, so the same picture offset of 2 counts from the left
             // edge of the row.
             EXPECT_EQ(canvas.at(2 + 4, 3), 0x78A0DCu) << "a root's picture at the left edge";
             EXPECT_EQ(canvas.count(0, 0, 200, 18, 0x0078D7), 0) << "no mark on a root";

             sheet.Invalidate();
             sheet.UpdateWindow();
             CRect t;
             tree.GetWindowRect(&t);
             sheet.ScreenToClient(&t);
             const int header_left = t.right + sheet.margin();
             // The picture is centred in the header's height as an image 15 pixels high. The probe
             // then uses the offsets 3 and 1 that found the same edge in the tree row.
             const int top = t.top + (sheet.header_height() - 15) / 2;
             EXPECT_EQ(pixel(sheet, header_left + 2 + 3, top + 1), 0x787878u)
                 << "the header shows the page's picture";
             sheet.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
         }});
    sheet.DoModal();
}

// Opens the sheet twice for the same module, first with the small page and then with the large
// one, and compares the sizes. Sizes are taken inside the scripts because the windows are gone
// after DoModal.
TEST_F(PropertySheet, ALargerPageGrowsTheSheetByTheExcess)
{
    auto *a = new page_module(mgr, L"a", 2);
    mgr.add_module(a);
    CSize small_size, big_size, area_small, area_big;
    {
        CORVAPropertySheet sheet(host.get(), mgr);
        table.set_modal_script({[&](HWND)
                                {
                                    CRect w;
                                    sheet.GetWindowRect(&w);
                                    small_size = CSize(w.Width(), w.Height());
                                    CRect r;
                                    sheet.GetDlgItem(CORVAPropertySheet::kPageArea)->GetWindowRect(&r);
                                    area_small = CSize(r.Width(), r.Height());
                                    sheet.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
                                }});
        sheet.DoModal();
    }
    a->with_big = true;
    CSize page, template_area;
    {
        CORVAPropertySheet sheet(host.get(), mgr);
        table.set_modal_script({[&](HWND)
                                {
                                    CRect w;
                                    sheet.GetWindowRect(&w);
                                    big_size = CSize(w.Width(), w.Height());
                                    ASSERT_TRUE(a->big.GetPageSize(sheet, page));
                                    // Converted with the sheet's own dialog units, so the excess
                                    // is in the same pixels as the window sizes, whatever font the
                                    // test machine offers.
                                    template_area = sheet.dialog_units_to_pixels(CSize(246, 194));
                                    CRect r;
                                    sheet.GetDlgItem(CORVAPropertySheet::kPageArea)->GetWindowRect(&r);
                                    area_big = CSize(r.Width(), r.Height());
                                    tree_select_first_page(sheet);
                                    paint_all();
                                    save_sheet_picture(table, sheet, "large");
                                    sheet.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
                                }});
        sheet.DoModal();
    }
    // The page area of the template (246 x 194 dialog units) against the large page: the sheet
    // grows by the excess in each direction (within the rounding of dialog units).
    EXPECT_GT(page.cx, template_area.cx);
    EXPECT_NEAR(big_size.cx - small_size.cx, page.cx - template_area.cx, 1);
    EXPECT_NEAR(big_size.cy - small_size.cy, page.cy - template_area.cy, 1);
    // The page area takes up the whole growth in width, so the tree beside it keeps its size.
    EXPECT_EQ(area_big.cx - area_small.cx, big_size.cx - small_size.cx);
}
} // namespace
} // namespace ORVA::control_tests

namespace ORVA::control_tests
{
namespace
{
using PropertyDateTime = ControlTest;

// Hours are not wrapped at a day: 27 hours and 61 seconds show as 27:01:01. Formats 11 to 15 give
// the same as format 4.
TEST_F(PropertyDateTime, DurationsShowWholeHoursAndTheHourKeysKeepTheMinutes)
{
    CStringW text;
    EXPECT_EQ(std::wstring(CORVAPropertyDateTimeCtrl::get_text(systime(90 * 60000), 5, text)), L"1:30");
    EXPECT_EQ(std::wstring(CORVAPropertyDateTimeCtrl::get_text(systime(27 * 3600000LL + 61000), 6, text)),
              L"27:01:01");
    for (int format = 11; format <= 15; ++format)
    {
        CStringW as_four;
        EXPECT_EQ(std::wstring(CORVAPropertyDateTimeCtrl::get_text(systime(0), format, text)),
                  std::wstring(CORVAPropertyDateTimeCtrl::get_text(systime(0), 4, as_four)));
        EXPECT_EQ(std::wstring(CORVAPropertyDateTimeCtrl::get_fmt_string(format)), L"HH:mm");
    }

    CORVAPropertyDateTimeCtrl picker(nullptr, nullptr);
    ASSERT_TRUE(picker.Create(CRect(10, 10, 150, 30), host.get(), 1, 5));
    EXPECT_EQ(picker.hour_digits(), 0);
    // The maximum is held between 1 and 9999, so 0 becomes 1 and 20000 becomes 9999.
    picker.SetMaxHours(0);
    EXPECT_EQ(picker.max_hours(), 1);
    picker.SetMaxHours(20000);
    EXPECT_EQ(picker.max_hours(), 9999);
    picker.SetMaxHours(24);
    picker.set_time(systime(90 * 60000));
    EXPECT_EQ(picker.hour_digits(), 1);
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_END);
    systime time;
    ASSERT_TRUE(picker.get_time(time));
    // The maximum limits the hours alone. From 1:30, End gives 24:30, which is above 24 hours as a
    // whole; Up then changes nothing, and Home leaves 0:30.
    EXPECT_EQ(static_cast<int64_t>(time), 24 * 3600000LL + 30 * 60000)
        << "End gives the maximum, minutes stay";
    EXPECT_EQ(picker.hour_digits(), 2);
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_UP);
    ASSERT_TRUE(picker.get_time(time));
    EXPECT_EQ(static_cast<int64_t>(time), 24 * 3600000LL + 30 * 60000) << "no hour above the maximum";
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_HOME);
    ASSERT_TRUE(picker.get_time(time));
    EXPECT_EQ(static_cast<int64_t>(time), 30 * 60000);
}

// On the picker itself the hours are the callback field: its text is the hour count, its width
// that of as many zeros, and the spin steps the hours where the picker's own step changed nothing.
// What a picker shows.
std::wstring picker_text(const CWnd &window)
{
    CStringW text;
    window.GetWindowText(text);
    return std::wstring(text.GetString());
}

TEST_F(PropertyDateTime, TheHourFieldIsACallbackFieldAndTheSpinStepsItWithinTheMaximum)
{
    CORVAPropertyDateTimeCtrl picker(nullptr, nullptr);
    ASSERT_TRUE(picker.Create(CRect(10, 10, 150, 30), host.get(), 1, 6));
    picker.SetMaxHours(100);
    picker.set_time(systime(99 * 3600000LL + 5 * 60000 + 7000));
    EXPECT_EQ(picker_text(picker), L"99:05:07");
    auto *model = table.model_as<platform::ui::datetime_model>(picker.m_hWnd);
    ASSERT_NE(model, nullptr);
    // One callback field only, the hours; minutes and seconds are left to the picker.
    ASSERT_EQ(model->callback_sizes().size(), 1u);
    CClientDC dc(&picker);
    dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(picker.GetFontHandle()));
    EXPECT_EQ(model->callback_sizes()[0].cx, dc.GetTextExtent(L"00", 2).cx) << "two hour digits wide";

    auto *spin = table.model_as<platform::ui::updown_model>(model->spin());
    ASSERT_NE(spin, nullptr);
    // A step from 99 to 100 adds a digit, so the field has to be measured again, now as wide as
    // three zeros. The next step is at the maximum of 100 and changes nothing.
    spin->spin(table, 1);
    EXPECT_EQ(picker_text(picker), L"100:05:07");
    EXPECT_EQ(picker.hour_digits(), 3);
    EXPECT_EQ(model->callback_sizes()[0].cx, dc.GetTextExtent(L"000", 3).cx)
        << "measured again for three digits";
    spin->spin(table, 1);
    EXPECT_EQ(picker_text(picker), L"100:05:07") << "not above the maximum";

    // Moves from the hours to the minutes. The step down then gives 04 for 05 and must not touch
    // the hours.
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_RIGHT);
    spin->spin(table, -1);
    EXPECT_EQ(picker_text(picker), L"100:04:07") << "the minutes alone";
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT);
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_HOME);
    EXPECT_EQ(picker_text(picker), L"0:04:07");
    spin->spin(table, -1);
    EXPECT_EQ(picker_text(picker), L"0:04:07") << "not below 0";
    systime time;
    ASSERT_TRUE(picker.get_time(time));
    EXPECT_EQ(static_cast<int64_t>(time), 4 * 60000 + 7000);
}

// A movie's length of 0:00:10 edited as a user types: End gives the most hours, two Backspaces
// take its digits back to none (0 hours), "00" types 0 hours; digits typed into the minutes or
// seconds go there and Backspace takes them back. What the editor shows is what it gives.
TEST_F(PropertyDateTime, DigitsAndBackspaceAreTypedIntoTheCurrentField)
{
    CORVAPropertyDateTimeCtrl picker(nullptr, nullptr);
    ASSERT_TRUE(picker.Create(CRect(10, 10, 150, 30), host.get(), 1, 6));
    picker.SetMaxHours(23);
    picker.set_time(systime(int64_t{10000}));
    EXPECT_EQ(picker_text(picker), L"0:00:10");
    // Each step starts from the state the one before left, so the rows cannot be reordered. In the
    // minutes, 4 and then 5 give 45; a further 9 would make 459, so the field starts again with 9.
    // In the seconds, Backspace turns 10 into 1, and 7 makes 17 of it.
    const struct
    {
        unsigned key;
        const wchar_t *after;
        int64_t ms;
    } steps[] = {{platform::VK_END, L"23:00:10", 23 * 3600000LL + 10000},
                 {platform::VK_BACK, L"2:00:10", 2 * 3600000LL + 10000},
                 {platform::VK_BACK, L"0:00:10", 10000},
                 {'0', L"0:00:10", 10000},
                 {'0', L"0:00:10", 10000},
                 {'3', L"3:00:10", 3 * 3600000LL + 10000},
                 {'0', L"23:00:10", 23 * 3600000LL + 10000}, // 30 held to the most hours
                 {platform::VK_BACK, L"2:00:10", 2 * 3600000LL + 10000},
                 {platform::VK_BACK, L"0:00:10", 10000},
                 {platform::VK_RIGHT, L"0:00:10", 10000},
                 {'4', L"0:04:10", 4 * 60000 + 10000},
                 {'5', L"0:45:10", 45 * 60000 + 10000},
                 {'9', L"0:09:10", 9 * 60000 + 10000},
                 {platform::VK_BACK, L"0:00:10", 10000},
                 {platform::VK_RIGHT, L"0:00:10", 10000},
                 {platform::VK_BACK, L"0:00:01", 1000},
                 {0x67, L"0:00:17", 17000}}; // the numeric pad's 7
    for (const auto &step : steps)
    {
        SCOPED_TRACE(std::wstring(step.after));
        picker.SendMessage(platform::WM_KEYDOWN, step.key);
        EXPECT_EQ(picker_text(picker), step.after);
        systime time;
        ASSERT_TRUE(picker.get_time(time));
        EXPECT_EQ(static_cast<int64_t>(time), step.ms);
    }
}

// Offsets before the base are rounded down, so the rest never goes negative: -1 gives -1 hours and
// a rest of 3599999, and -7200001 gives -3 hours with the same rest.
TEST_F(PropertyDateTime, HoursAndFieldsRoundTripAroundTheBase)
{
    for (const int64_t offset : {int64_t{0}, int64_t{5 * 3600000LL + 123}, int64_t{-1}, int64_t{-7200001},
                                 int64_t{9999 * 3600000LL + 59 * 60000}})
    {
        platform::ui::SYSTEMTIME fields;
        CORVAPropertyDateTimeCtrl::to_system_time(fields, 0, offset);
        int64_t rest = 0;
        const int64_t hours = CORVAPropertyDateTimeCtrl::to_hours(fields, &rest);
        EXPECT_EQ(hours * 3600000 + rest, offset) << offset;
        EXPECT_GE(rest, 0) << offset;
        EXPECT_LT(rest, 3600000) << offset;
        platform::ui::SYSTEMTIME again;
        // Built again from hours and rest, the structure must match byte for byte. That covers the
        // day of the week and the milliseconds too, not just the fields a picker shows.
        CORVAPropertyDateTimeCtrl::to_system_time(again, hours, rest);
        EXPECT_EQ(std::memcmp(&again, &fields, sizeof fields), 0) << offset;
    }
    platform::ui::SYSTEMTIME base;
    CORVAPropertyDateTimeCtrl::to_system_time(base, 0, 0);
    EXPECT_EQ(base.wYear, 1900);
    EXPECT_EQ(base.wMonth, 1);
    EXPECT_EQ(base.wDay, 1);
    EXPECT_EQ(base.wHour, 0);
}
} // namespace
} // namespace ORVA::control_tests
