// The rich tooltip window, headless: sizes measured with the user-interface font, placement by
// corner and above a rectangle, the delayed hide and show, the auto-hide poll on the virtual
// clock with and without a listener that refuses, and its picture.
#include "control_test_support.h"

#include <orva/ui/control_base.h>
#include <orva/ui/ui_config.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using control_tests::ControlTest;
using platform::ui::RGB;
using Tip = CORVAToolTipCtrl;

// Measures at run time with the configuration's own fonts, so the expected sizes follow whatever
// font is installed instead of fixed pixel numbers.
int text_width(const wchar_t *text, bool bold = false)
{
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(bold ? &uiConfig().bold_font() : &uiConfig().ui_font());
    return dc.GetTextExtent(std::wstring_view(text)).cx;
}

int line_height()
{
    return uiConfig().ui_metrics().tmHeight;
}

// Answers the tooltip's question whether it may hide with a switch the test can flip, and counts
// the hides reported to it.
struct listener final : Tip::IToolTipEventHandler
{
    void on_hidden(Tip *) override { ++hidden; }
    bool can_hide(Tip *) override { return allow; }
    int hidden = 0;
    bool allow = true;
};

class ToolTipTest : public ControlTest
{
protected:
    // The host window owns the tooltip. The destructor below runs before the base fixture's, so
    // the popup goes first.
    ToolTipTest() { EXPECT_TRUE(tip.create(host.get())); }
    ~ToolTipTest() override { tip.DestroyWindow(); }

    RECT screen() const { return table.screen_rect(tip.m_hWnd); }
    // Tooltip positions and rectangles are given in the owner's client coordinates; adding this
    // point turns them into the screen coordinates that screen() returns.
    POINT owner_origin() const
    {
        POINT p{0, 0};
        host->ClientToScreen(&p);
        return p;
    }

    Tip tip;
};

TEST_F(ToolTipTest, WindowIsTransparentPopupOfItsOwner)
{
    EXPECT_EQ(table.class_name(tip.m_hWnd), L"ORVAToolTipCtrl");
    EXPECT_EQ(table.class_style(tip.m_hWnd), 0x400Bu);
    EXPECT_EQ(table.style(tip.m_hWnd) & platform::WS_POPUP, platform::WS_POPUP);
    EXPECT_EQ(table.owner(tip.m_hWnd), host->m_hWnd);
    // Mouse input passes through to the window beneath.
    EXPECT_EQ(table.send(tip.m_hWnd, platform::WM_NCHITTEST, 0, 0), platform::HTTRANSPARENT);
    EXPECT_FALSE(tip.is_visible());
}

TEST_F(ToolTipTest, EmptyInfoIsTinyAndReplacedEveryTime)
{
    tip.set_delay_show_interval(0);
    Tip::tooltip_info empty;
    empty.tool_rect = RECT{100, 100, 100, 100};
    tip.set_tooltip_info(empty, false);
    const RECT r = screen();
    // These are the sizes of the column test below for no rows at all: 12 + 12 + 0 for the columns
    // plus 6 and 4 gives 34, and 0 rows give -1 + 4 = 3.
    EXPECT_EQ(r.right - r.left, 34);
    EXPECT_EQ(r.bottom - r.top, 3);
    EXPECT_TRUE(table.is_visible(tip.m_hWnd));
    // Two empty infos are never equal, so the same one places the window again.
    tip.SetWindowPos(nullptr, 0, 0, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    tip.set_tooltip_info(empty, false);
    EXPECT_EQ(screen().left, r.left);
    EXPECT_EQ(screen().top, r.top);
}

TEST_F(ToolTipTest, ColumnWidthsFollowHeadingsAndLoneValues)
{
    tip.set_delay_show_interval(0);
    // A heading wider than the columns widens the name column.
    Tip::tooltip_info heading;
    // A row with neither value nor unit is a heading across all columns.
    heading.append_field(L"A heading much wider than the rows below", L"", L"");
    heading.append_field(L"x", L"1", L"m");
    tip.set_tooltip_info(heading, false);
    const int heading_w = text_width(L"A heading much wider than the rows below");
    const int value_w = text_width(L"1") + 12, unit_w = text_width(L"m");
    EXPECT_EQ(tip.value_width(), value_w);
    EXPECT_EQ(tip.unit_width(), unit_w);
    // The name column takes what the heading needs beyond the others. For a heading of 200, a
    // value column of 18 and a unit of 10 it is 200 + 4 - 10 - 18 - 6 = 170, and the window is 208
    // wide.
    EXPECT_EQ(tip.name_width(), heading_w + 4 - unit_w - value_w - 6);
    EXPECT_EQ(screen().right - screen().left, heading_w + 4 + 4);
    // Each row is one text line plus a pixel of separator, except the last, and 4 pixels go round
    // the whole: with a line of 13 that is 2 * 14 - 1 + 4 = 31.
    EXPECT_EQ(screen().bottom - screen().top, 2 * (line_height() + 1) - 1 + 4);

    // A value without unit spans the value and the unit columns.
    Tip::tooltip_info lone;
    lone.append_field(L"a", L"1", L"mm");
    lone.append_field(L"b", L"123456789012345", L"");
    tip.set_tooltip_info(lone, false);
    const int lone_w = text_width(L"123456789012345");
    EXPECT_EQ(tip.unit_width(), text_width(L"mm"));
    // The value and unit columns and the 2 pixels between them together just hold the lone value:
    // for 90 with a unit of 16 the value column is 72, without the usual 12 of padding.
    EXPECT_EQ(tip.value_width(), lone_w - tip.unit_width() - 2);
    EXPECT_EQ(tip.name_width(), std::max(text_width(L"a"), text_width(L"b")) + 12);

    // A bold heading is measured bold.
    tip.set_labels_bold(true);
    tip.set_tooltip_info(heading, false);
    EXPECT_EQ(screen().right - screen().left, text_width(L"A heading much wider than the rows below", true) + 8);
}

TEST_F(ToolTipTest, PlacementByCornerAndAboveTheRectangle)
{
    tip.set_delay_show_interval(0);
    Tip::tooltip_info info;
    info.title = L"Elevation 12.5 m";
    const int w = text_width(L"Elevation 12.5 m"), h = line_height();
    const POINT o = owner_origin();
    // Offset of the window's top left corner from the ordered point. The corner names say where
    // the tooltip lies as seen from the point, so top left shifts it by its full size both ways.
    struct corner
    {
        Tip::tt_pos pos;
        int dx, dy;
    };
    for (const corner &c : {corner{Tip::tt_top_left, -(w + 4), -(h + 4)}, corner{Tip::tt_top_right, 0, -(h + 4)},
                            corner{Tip::tt_bottom_left, -(w + 4), 0}, corner{Tip::tt_bottom_right, 0, 0}})
    {
        // While the tooltip is showing, an unchanged info does not move it; hiding it first makes
        // each round place it anew.
        tip.hide();
        tip.set_order_position(CPoint(200, 150), c.pos);
        tip.set_tooltip_info(info, true);
        EXPECT_EQ(screen().left, o.x + 200 + c.dx) << c.pos;
        EXPECT_EQ(screen().top, o.y + 150 + c.dy) << c.pos;
        EXPECT_EQ(screen().right - screen().left, w + 4);
    }
    // Untracked: centred above the rectangle, never left of the owner's client edge.
    tip.hide();
    info.tool_rect = RECT{100, 80, 140, 90};
    tip.set_tooltip_info(info, false);
    // The rectangle's middle is (100 + 140) / 2 = 120 and the window is w + 4 wide. With w = 100
    // it starts at 68 and ends at 172. Its bottom edge touches the rectangle's top at 80.
    EXPECT_EQ(screen().left, o.x + (240 - w) / 2 - 2);
    EXPECT_EQ(screen().top, o.y + 80 - h - 4);
    tip.hide();
    info.tool_rect = RECT{0, 80, 4, 90};
    tip.set_tooltip_info(info, false);
    // Centred over 0..4 the window would start at a negative x, so it is held at the owner's edge.
    EXPECT_EQ(screen().left, o.x);
}

TEST_F(ToolTipTest, DelayedHideKeepsTheFirstTimerAndShowingCancelsIt)
{
    tip.set_delay_show_interval(0);
    // Keeps the auto-hide poll from ending the tooltip in place of the timer under test.
    tip.set_auto_hide(false);
    Tip::tooltip_info info;
    info.title = L"value";
    tip.set_tooltip_info(info, false);
    tip.hide(true, 500);
    table.advance(300);
    tip.hide(true, 500);
    // Now at 550 ms: the first timer was due at 500. Had the second call restarted it, the tooltip
    // would stay until 800.
    table.advance(250);
    EXPECT_FALSE(tip.is_visible());
    EXPECT_FALSE(table.is_visible(tip.m_hWnd));

    tip.set_tooltip_info(info, false);
    tip.hide(true, 500);
    table.advance(200);
    // The same info again: nothing is re-placed, but the pending hide ends.
    tip.set_tooltip_info(info, false);
    table.advance(1000);
    EXPECT_TRUE(tip.is_visible());
    EXPECT_FALSE(table.has_timer(tip.m_hWnd, Tip::kHideTimer));
}

TEST_F(ToolTipTest, DelayedShowPlacesHiddenUntilTimerThree)
{
    tip.set_delay_show_interval(200);
    Tip::tooltip_info info;
    info.title = L"later";
    tip.set_tooltip_info(info, false);
    // The tooltip counts itself as visible once the show is pending, while the real window stays
    // hidden until the timer fires at exactly 200 ms.
    EXPECT_TRUE(tip.is_visible());
    EXPECT_FALSE(table.is_visible(tip.m_hWnd));
    table.advance(199);
    EXPECT_FALSE(table.is_visible(tip.m_hWnd));
    table.advance(1);
    EXPECT_TRUE(table.is_visible(tip.m_hWnd));
    EXPECT_FALSE(table.has_timer(tip.m_hWnd, Tip::kShowTimer));
}

TEST_F(ToolTipTest, AutoHidePollsTheHotAreaEverySecond)
{
    listener events;
    tip.set_event_handler(&events);
    tip.set_delay_show_interval(0);
    Tip::tooltip_info info;
    info.title = L"hot";
    info.hold_rect = RECT{10, 10, 50, 50};
    const POINT o = owner_origin();
    table.set_cursor_pos(POINT{o.x + 20, o.y + 20});
    tip.set_tooltip_info(info, false);
    table.advance(1000);
    EXPECT_TRUE(tip.is_visible()) << "inside the hot area";

    table.set_cursor_pos(POINT{o.x + 60, o.y + 20});
    events.allow = false;
    // Three polls pass outside the hot area, each refused, and none of them may report a hide.
    table.advance(3000);
    EXPECT_TRUE(tip.is_visible()) << "the listener refuses";
    EXPECT_EQ(events.hidden, 0);

    events.allow = true;
    // The listener's consent alone hides nothing; the tooltip goes at the next poll, which is a
    // full second after the last one.
    table.advance(999);
    EXPECT_TRUE(tip.is_visible());
    table.advance(1);
    EXPECT_FALSE(tip.is_visible());
    EXPECT_EQ(events.hidden, 1);
    EXPECT_FALSE(table.has_timer(tip.m_hWnd, Tip::kAutoHideTimer));

    // An empty hot area is the owner's whole client area.
    info.hold_rect = RECT{0, 0, -1, -1};
    // The cursor is still at x 60, outside the former hot area but inside the client area, so two
    // polls leave the tooltip up.
    tip.set_tooltip_info(info, false);
    table.advance(2000);
    EXPECT_TRUE(tip.is_visible());
    table.set_cursor_pos(POINT{o.x - 5, o.y + 20});
    table.advance(1000);
    EXPECT_FALSE(tip.is_visible());
}

TEST_F(ToolTipTest, TablePicture)
{
    tip.set_delay_show_interval(0);
    tip.set_grid_lines(true);
    tip.set_labels_bold(true);
    Tip::tooltip_info info;
    info.append_field(L"Cell (12, 40)", L"", L"");
    info.append_field(L"Depth", L"1.25", L"m");
    info.append_field(L"Velocity", L"0.8", L"m/s");
    info.append_field(L"Zone", L"residential", L"");
    tip.set_tooltip_info(info, true);
    paint_all();
    const RECT r = screen();
    const int w = r.right - r.left, h = r.bottom - r.top;
    using control_tests::pixel;
    EXPECT_EQ(pixel(tip.m_hWnd, 0, 0), RGB(50, 100, 200));
    EXPECT_EQ(pixel(tip.m_hWnd, w - 1, h - 1), RGB(50, 100, 200));
    // The column line and the first row line.
    EXPECT_EQ(pixel(tip.m_hWnd, tip.name_width() + 2, h / 2), RGB(192, 203, 239));
    // The first row fills line_height pixels from y 2, so its line comes right after: at y 15 for
    // a line of 13.
    EXPECT_EQ(pixel(tip.m_hWnd, w / 2, 2 + line_height()), RGB(192, 203, 239));
    // One pixel in from the corner the frame has ended and the plain tooltip background shows.
    EXPECT_EQ(pixel(tip.m_hWnd, 1, 1), table.sys_color(platform::COLOR_INFOBK));
    control_tests::save_png(tip.m_hWnd);
}
} // namespace
} // namespace ORVA
