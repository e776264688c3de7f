// Shape style values over a recording style table: number texts, the sample area, what the
// samples and popups are asked, and the values the popups' answers leave.
#include "png_canvas.h"
#include "recording_site.h"

#include <orva/path_conf.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/view_resources.h>

#include "exchange_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shape_style_tests
{
using namespace ORVA;
using ui_test::recording_site;

// Tests the shape style values by replacing the table of naming, sampling and popup callbacks with
// one that records its calls. A value that is drawn or whose button is clicked goes through the
// installed table, whose callbacks log the request and return answers prepared in globals. The
// fixture installs the table, empties the logs and puts the former table back afterwards. The
// tests then compare the logs, the site's hook names and the value's number text.
struct sample_call
{
    std::string kind;
    CRect area;
    bool disabled = false;
    std::wstring name;
};
// The callbacks below are lambdas without captures, so what they record and what they answer has
// to live at namespace scope.
std::vector<sample_call> g_samples;
std::vector<shape_colour_request> g_colour_requests;
std::vector<shape_line_request> g_line_requests;
std::vector<shape_fill_request> g_fill_requests;
// False makes each popup behave as cancelled: the request is still logged, but no answer is
// written and the callback returns false.
bool g_choose = true;
shape_colour_request g_colour_answer;
shape_line_style g_line_answer;
shape_fill_style g_fill_answer;

platform::ui::COLORREF rgb(const shape_colour &c)
{
    // Alpha is dropped, since a COLORREF has no place for it.
    return platform::ui::RGB(c.r, c.g, c.b);
}

// The callbacks are matched by position: the colour name, then the samples for colour, line and
// fill, then the popups in that same order.
const shape_style_ui kRecordingTable{
    [](const shape_colour &c)
    {
        CStringW name;
        // The name carries just the red part, so a test can tell which colour was named: red 200
        // gives "colour 200".
        name.Format(L"colour %d", c.r);
        return name;
    },
    [](CDC &dc, const CRect &area, const shape_colour &c, const wchar_t *name, bool disabled)
    {
        g_samples.push_back({"colour", area, disabled, name});
        dc.FillSolidRect(&area, disabled ? platform::ui::RGB(192, 192, 192) : rgb(c));
    },
    [](CDC &dc, const CRect &area, int, int width, const shape_colour &c, const wchar_t *)
    {
        g_samples.push_back({"line", area, false, L""});
        // The bar is centred on the middle row of the area. For width 3 it starts one row above
        // and is 3 high; width 0 is still drawn one pixel high.
        const int y = (area.top + area.bottom) / 2;
        dc.FillSolidRect(area.left + 2, y - width / 2, area.Width() - 4, width > 0 ? width : 1, rgb(c));
    },
    [](CDC &dc, const CRect &area, const shape_fill_style &fill, const wchar_t *)
    {
        g_samples.push_back({"fill", area, false, L""});
        CRect inner = area;
        // The 2 pixel inset leaves the frame that the value draws around the sample visible.
        inner.DeflateRect(2, 2);
        dc.FillSolidRect(&inner, rgb(fill.colour));
    },
    [](IORVAPropertyGridSite &, shape_colour_request &request)
    {
        // The copy is stored before the answer is written, so the log shows what the value asked
        // for and not what it got back.
        g_colour_requests.push_back(request);
        if (g_choose)
        {
            request.colour = g_colour_answer.colour;
            request.no_selection = g_colour_answer.no_selection;
        }
        return g_choose;
    },
    [](IORVAPropertyGridSite &, shape_line_request &request)
    {
        g_line_requests.push_back(request);
        if (g_choose)
            request.style = g_line_answer;
        return g_choose;
    },
    [](IORVAPropertyGridSite &, shape_fill_request &request)
    {
        g_fill_requests.push_back(request);
        if (g_choose)
            request.style = g_fill_answer;
        return g_choose;
    }};

class ShapeStyleValues : public ::testing::Test
{
protected:
    // Loaded once for the suite, because one test compares a display text with a string from the
    // resources.
    static void SetUpTestSuite() { exchange_test::load_english_texts(); }
    ShapeStyleValues()
    {
        // The logs outlive a single test, and the tests index them from 0, so each one has to
        // start empty.
        g_samples.clear();
        g_colour_requests.clear();
        g_line_requests.clear();
        g_fill_requests.clear();
        g_choose = true;
    }
    ~ShapeStyleValues() override
    {
        set_shape_style_ui(previous);
        CWnd::DeleteTempMap();
    }
    platform::ui::window_table table;
    recording_site site;
    // The initializer installs the recording table and keeps the one it replaced, which the
    // destructor restores. It runs before the constructor body, so a test begins with the table in
    // place.
    const shape_style_ui *previous = set_shape_style_ui(&kRecordingTable);
};

std::wstring raw(const CORVAPropertyValue &value)
{
    CStringW buf;
    // The text is copied into the returned string before `buf` goes out of scope.
    return value.GetTextRaw(0, 0, buf);
}

TEST_F(ShapeStyleValues, NumberTexts)
{
    CORVAShapePropertyColor colour(shape_colour{1, 2, 3, 4});
    // A colour takes exactly four numbers. Three or five are refused and the old value stays
    // whole.
    EXPECT_FALSE(colour.SetTextRaw(0, 0, L"255 0 0"));
    EXPECT_FALSE(colour.SetTextRaw(0, 0, L"255 0 0 1 2"));
    EXPECT_EQ(raw(colour), L"1 2 3 4");
    // Parts outside the byte range wrap instead of failing: 256 becomes 0 and -1 becomes 255.
    EXPECT_TRUE(colour.SetTextRaw(0, 0, L"256 -1 7 255"));
    EXPECT_EQ(raw(colour), L"0 255 7 255");
    EXPECT_EQ(std::wstring(colour.name().GetString()), L"colour 0");

    CORVAShapePropertyLineStyle line;
    EXPECT_EQ(raw(line), L"0 0 0 0 0 1");
    // The order is style, width, red, green, blue, alpha. The red part wraps as well: 300 - 256 =
    // 44.
    EXPECT_TRUE(line.SetTextRaw(0, 0, L"1 2 300 0 0 255"));
    EXPECT_EQ((*line).style, 1);
    EXPECT_EQ((*line).width, 2);
    EXPECT_EQ((*line).colour.r, 44);
    EXPECT_FALSE(line.SetTextRaw(0, 0, L"1 2 3 4 5"));
    EXPECT_EQ(raw(line), L"1 2 44 0 0 255");

    CORVAShapePropertyFillColor fill;
    EXPECT_EQ(raw(fill), L"0 0 0 0 0 255");
    ASSERT_TRUE(fill.SetTextRaw(0, 0, L"1 0 255 255 255 255"));
    CStringW buf;
    // With first number 1 the cell shows a resource string where a fill of kind 0 shows its
    // colour's name.
    EXPECT_EQ(std::wstring(fill.GetDisplayText(0, 0, buf)), std::wstring(view_resource_mgr().getString(124).GetString()));
    CORVAShapePropertyFillStyle pattern;
    EXPECT_EQ(raw(pattern), L"0 0 0 0 0 1");
    EXPECT_EQ(std::wstring(pattern.GetDisplayText(0, 0, buf)), L"colour 0");

    EXPECT_EQ(raw(CORVAPropertyValueT<shape_line_style>()), L"");
    // The plain value type starts with width 1, while the line style property above starts with
    // width 0, so the two defaults are not interchangeable.
    EXPECT_EQ((*CORVAPropertyValueT<shape_line_style>()).width, 1);
    EXPECT_EQ((*CORVAPropertyValueT<shape_fill_style>()).pattern, 40);
}

TEST_F(ShapeStyleValues, SamplesGoToTheTableInTheirArea)
{
    ui_test::png_canvas canvas(320, 120);
    ASSERT_TRUE(canvas.ok());
    CORVAShapePropertyColor colour(shape_colour{200, 30, 30, 255});
    CORVAShapePropertyColor grey(shape_colour{20, 120, 20, 255});
    CORVAShapePropertyLineStyle line(shape_line_style{0, 3, {0, 0, 200, 255}});
    CORVAShapePropertyFillColor hollow(shape_fill_style{1, 0, {255, 255, 255, 255}});
    CORVAShapePropertyFillStyle pattern(shape_fill_style{0, 0, {240, 160, 0, 255}});
    const struct
    {
        CORVAPropertyValue *value;
        uint32_t style;
    } rows[] = {{&colour, 0}, {&grey, ORVA_PROP_DISABLED}, {&line, 0}, {&hollow, 0}, {&pattern, 0}};
    // Each row is 20 high and the next starts 22 lower, giving tops of 2, 24, 46, 68 and 90. The
    // pixel positions checked below depend on this.
    int top = 2;
    for (const auto &row : rows)
    {
        canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
        canvas.dc.SetBkColor(platform::ui::RGB(255, 255, 255));
        row.value->DrawItem(site, canvas.dc, CRect(4, top, 300, top + 20), row.style, 0, false);
        top += 22;
    }
    canvas.write();
    // Five rows give four records, so from here on index 3 means the pattern row and not the
    // hollow fill. The assertion also guards the indexing.
    ASSERT_EQ(g_samples.size(), 4u) << "the hollow fill shows its text instead of a sample";
    // The cell is 20 high from y 2, so a sample 16 high starts at 2 + (20 - 16) / 2 = 4.
    EXPECT_EQ(g_samples[0].area, CRect(4, 4, 164, 20)) << "160 wide at most, 16 high and centred";
    EXPECT_FALSE(g_samples[0].disabled);
    EXPECT_EQ(g_samples[0].name, L"colour 200");
    EXPECT_TRUE(g_samples[1].disabled);
    EXPECT_EQ(g_samples[2].kind, "line");
    EXPECT_EQ(g_samples[3].kind, "fill");
    EXPECT_EQ(canvas.at(10, 10), 0xC81E1Eu);
    // The style samples sit in a white box framed in the button shadow colour.
    const platform::ui::COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    // Swaps the red and blue bytes, because the canvas reports red highest and a COLORREF holds it
    // lowest.
    const uint32_t shadow_rgb = ((shadow & 0xFF) << 16) | (shadow & 0xFF00) | ((shadow >> 16) & 0xFF);
    // The line row starts at 46 and its sample spans y 48 to 64, so x 4 at y 55 lies on the left
    // edge of the frame.
    EXPECT_EQ(canvas.at(4, 55), shadow_rgb);

    site.dots_per_inch = 144;
    // At 144 dots per inch the sizes grow by half: 160 becomes 240 and 16 becomes 24, centred at
    // (40 - 24) / 2 = 8. A cell smaller than that limits the sample to itself, as the next check
    // shows.
    EXPECT_EQ(shape_sample_area(CRect(0, 0, 400, 40), 144), CRect(0, 8, 240, 32));
    EXPECT_EQ(shape_sample_area(CRect(0, 0, 100, 10), 144), CRect(0, 0, 100, 10));
}

TEST_F(ShapeStyleValues, PopupsAreAskedAndTheirAnswersApplied)
{
    CORVAShapePropertyColor colour(shape_colour{1, 2, 3, 40});
    g_colour_answer.colour = shape_colour{9, 8, 7, 6};
    colour.OnButtonClicked(site, 1u, 0);
    ASSERT_EQ(g_colour_requests.size(), 1u);
    CRect anchor = site.get_item_button_rect();
    // Popups are placed in screen coordinates, so the button's rectangle is converted before it is
    // compared.
    site.grid_window.ClientToScreen(&anchor);
    EXPECT_EQ(g_colour_requests[0].anchor, anchor);
    EXPECT_TRUE(g_colour_requests[0].alpha_slider);
    EXPECT_EQ(g_colour_requests[0].colour.a, 40);
    EXPECT_EQ(raw(colour), L"9 8 7 6");
    EXPECT_EQ(std::wstring(colour.name().GetString()), L"colour 9");
    // An applied popup answer reports `after_edit` alone; neither the validation hook nor the
    // other two hooks run.
    EXPECT_EQ(site.calls, (std::vector<std::string>{"after_edit"}));

    colour.OnButtonClicked(site, 0u, 0);
    // The second argument of the click switches the alpha slider for a plain colour. The fill
    // colour further down offers the slider even with 0.
    EXPECT_FALSE(g_colour_requests[1].alpha_slider);
    EXPECT_EQ(g_colour_requests[1].colour.a, 255) << "without the slider it starts opaque";

    CORVAShapePropertyFillColor fill(shape_fill_style{1, 3, {1, 1, 1, 1}});
    g_colour_answer.no_selection = false;
    g_colour_answer.colour = shape_colour{10, 20, 30, 128};
    fill.OnButtonClicked(site, 0u, 0);
    ASSERT_EQ(g_colour_requests.size(), 3u);
    EXPECT_TRUE(g_colour_requests[2].no_selection) << "a hollow fill starts with no selection";
    EXPECT_TRUE(g_colour_requests[2].no_selection_button);
    EXPECT_TRUE(g_colour_requests[2].alpha_slider);
    // Choosing a colour turns kind 1 into 0 and keeps the pattern number 3, which the popup never
    // saw.
    EXPECT_EQ(raw(fill), L"0 3 10 20 30 128");
    g_colour_answer.no_selection = true;
    fill.OnButtonClicked(site, 0u, 0);
    EXPECT_EQ(raw(fill), L"1 3 255 255 255 255") << "no selection gives kind 1 in opaque white";

    // The clicks above left hook names behind, and the next check needs an empty log.
    site.calls.clear();
    CORVAShapePropertyLineStyle line(shape_line_style{2, 1, {0, 0, 0, 255}});
    // The popup will confirm the very style the value already has, which separates an unchanged
    // answer from a cancelled popup.
    g_line_answer = *line;
    line.OnButtonClicked(site, 0u, 0);
    ASSERT_EQ(g_line_requests.size(), 1u);
    EXPECT_EQ(g_line_requests[0].width, 120);
    EXPECT_FALSE(g_line_requests[0].no_line_entry);
    EXPECT_FALSE(g_line_requests[0].alpha_editable);
    EXPECT_TRUE(site.calls.empty()) << "an unchanged style is not applied";
    g_line_answer.width = 4;
    site.dots_per_inch = 144;
    line.OnButtonClicked(site, 1u, 0);
    // The popup's width follows the site's resolution: 120 * 144 / 96 = 180.
    EXPECT_EQ(g_line_requests[1].width, 180);
    EXPECT_TRUE(g_line_requests[1].alpha_editable);
    EXPECT_EQ((*line).width, 4);
    EXPECT_EQ(site.calls, (std::vector<std::string>{"after_edit"}));

    CORVAShapePropertyFillStyle pattern;
    g_fill_answer = shape_fill_style{2, 7, {1, 2, 3, 4}};
    g_choose = false;
    pattern.OnButtonClicked(site, 0u, 0);
    EXPECT_EQ(raw(pattern), L"0 0 0 0 0 1") << "a cancelled popup changes nothing";
    g_choose = true;
    pattern.OnButtonClicked(site, 0u, 0);
    // The cancelled click was logged too, so the confirmed one is the second request.
    ASSERT_EQ(g_fill_requests.size(), 2u);
    EXPECT_TRUE(g_fill_requests[1].alpha_editable);
    EXPECT_EQ(raw(pattern), L"2 7 1 2 3 4");
}

TEST_F(ShapeStyleValues, WithoutTheTableNamesAreNumbersAndButtonsOpenNothing)
{
    // The fixture's destructor still restores the former table, so later tests are not affected by
    // this.
    set_shape_style_ui(nullptr);
    CORVAShapePropertyColor colour(shape_colour{255, 128, 0, 255});
    EXPECT_EQ(std::wstring(colour.name().GetString()), L"255, 128, 0");
    colour.OnButtonClicked(site, 1u, 0);
    EXPECT_TRUE(site.calls.empty());
    ui_test::png_canvas canvas(200, 24);
    canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
    colour.DrawItem(site, canvas.dc, CRect(2, 2, 198, 22), 0, 0, false);
    canvas.write();
    // The colour itself is orange, so black pixels can only come from the name drawn in the text
    // colour set above.
    EXPECT_GT(canvas.count(2, 2, 198, 22, 0x000000), 0) << "the cell shows the name";
    EXPECT_TRUE(g_samples.empty());
}
} // namespace shape_style_tests
