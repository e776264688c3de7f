// Legend connectors and the legend property value: the active pattern, the setting dialog
// through a scripted dialog (alone and for a group), the value's texts and element form, and
// its colour samples drawn into a memory context.
#include "legend_test_support.h"

#include "../../controls/tests/control_test_support.h"
#include "../../../kernel/geodata/tests/xml_fixture.h"

#include <orva/ui/multi_legend.h>

#include <platform/ui/dc.h>

namespace ORVA::legend_tests
{
namespace
{
using control_tests::ControlTest;
using platform::ui::RGB;

// The two patterns differ in name and in number of colours, so a mix-up of the two shows in a
// comparison. Tests that need several legends call this once per legend, so that no legend starts
// out from another's list.
std::vector<pattern_ptr> two_patterns()
{
    return {colour_pattern(L"Depth", {rgba(0, 0, 255), rgba(255, 0, 0)}),
            colour_pattern(L"Speed", {rgba(0, 255, 0), rgba(255, 255, 0), rgba(0, 0, 0)})};
}

TEST(LegendConnector, SetActiveWithTheCurrentIndexCallsNothingAndAnotherTellsOnce)
{
    std::vector<std::wstring> log;
    recording_notify notify(log, L"a");
    // The legend starts with index 1 active. That makes set_active(1) the call that must stay
    // silent and set_active(0) the one that must change the value and report it.
    CORVAPropertyLegendValue value(legend_of(two_patterns(), 1));
    intrusive_ptr<CORVALegendConnectorImpl> connector(new CORVALegendConnectorImpl(&notify, L"Flood", &value));
    connector->set_active(1);
    EXPECT_TRUE(log.empty());
    connector->set_active(0);
    EXPECT_EQ(value->get_active(), 0u);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a changed"}));
    ASSERT_EQ(notify.values.size(), 1u);
    EXPECT_EQ(notify.values[0], &value);

    // The sink passes on to its connector; a click and a change notice reach the owner.
    CORVALegendConnectorSinkImpl sink(&notify, L"Flood", &value);
    // The connector above already moved the shared value to index 0, so this call changes nothing
    // and the log keeps its single entry.
    sink.set_active(0);
    EXPECT_EQ(log.size(), 1u);
    sink.set_active(1);
    sink.connector()->clicked();
    // Unlike set_active, this reports without comparing indexes: the active pattern is still 1,
    // yet another "a changed" is logged.
    sink.connector()->notify_change_active();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a changed", L"a changed", L"a clicked", L"a changed"}));
    sink.set_name(L"Renamed");
    EXPECT_EQ(sink.connector()->name(), L"Renamed");
}

// One row of the dialog table. The flags from disabled to ok set up the run; built, shown, log and
// edited are what must come out of it.
struct setting_case
{
    const char *name;
    bool disabled;
    bool with_notify;
    bool init_answer;
    bool ok;
    // Building and showing are counted apart because the owner is asked in between: when it
    // refuses, the dialog has been built once but shown zero times.
    int built;
    int shown;
    std::vector<std::wstring> log;
    bool edited;
};

TEST(LegendConnector, TheSettingDialogIsAskedPreparedAndAppliedAsTheOwnerAnswers)
{
    // Each row after the first departs from the "ok" row in one input. In "init refuses" the
    // dialog would have answered ok, but it is not shown, so the legend stays as it was. In "no
    // notify" there is nobody to ask or tell, and the edit is still applied.
    const setting_case cases[] = {
        {"ok", false, true, true, true, 1, 1, {L"a init", L"a setting changed"}, true},
        {"cancel", false, true, true, false, 1, 1, {L"a init"}, false},
        {"init refuses", false, true, false, true, 1, 0, {L"a init"}, false},
        {"disabled", true, true, true, true, 0, 0, {}, false},
        {"no notify", false, false, true, true, 1, 1, {}, true},
    };
    for (const setting_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> log;
        recording_notify notify(log, L"a");
        notify.init_answer = c.init_answer;
        CORVAPropertyLegendValue value(legend_of(two_patterns()));
        intrusive_ptr<CORVALegendConnectorImpl> connector(
            new CORVALegendConnectorImpl(c.with_notify ? &notify : nullptr, L"Flood", &value));
        if (c.disabled)
            connector->disable_setting();
        scripted_dialog script;
        script.ok = c.ok;
        // The new name marks the result: the value's first pattern reads "Edited" if the dialog's
        // legend was applied and keeps "Depth" otherwise.
        script.edit = [](CLegendValue &legend) { legend.patterns()[0]->set_name(L"Edited"); };
        // The script has to be complete before setting() runs, and this object has to stay in
        // scope until then, as the connector finds the dialog through it.
        scoped_dialog installed(script);
        connector->setting(nullptr);
        EXPECT_EQ(script.built, c.built);
        EXPECT_EQ(script.shown, c.shown);
        EXPECT_EQ(log, c.log);
        // Comparing the two booleans checks both directions, so a cancelled or refused dialog that
        // still changed the legend fails here too.
        EXPECT_EQ(value->patterns()[0]->get_name() == L"Edited", c.edited);
        if (c.built > 0)
        {
            EXPECT_EQ(script.value, &value);
            // The cast serves to compare addresses: the owner must have been handed the very
            // dialog that was built. Nothing is read through the pointer here.
            if (c.with_notify)
                EXPECT_EQ(notify.last_dialog, reinterpret_cast<CORVALegendSettingDialog *>(&script));
        }
    }
}

TEST(LegendConnector, WithoutADialogFunctionTheSettingDoesNothing)
{
    std::vector<std::wstring> log;
    recording_notify notify(log, L"a");
    CORVAPropertyLegendValue value(legend_of(two_patterns()));
    CORVALegendConnectorSinkImpl sink(&notify, L"Flood", &value);
    // The dialog function is global state. The former one is put back before the expectation, so
    // later tests find it unchanged whatever the result here.
    const legend_setting_dialog_function previous = set_legend_setting_dialog_function(nullptr);
    sink.setting();
    set_legend_setting_dialog_function(previous);
    // Without a dialog the owner is not even asked: there is no "a init" entry.
    EXPECT_TRUE(log.empty());
}

TEST(LegendConnector, EditingOneOfAGroupCopiesTheLegendIntoTheOthers)
{
    std::vector<std::wstring> log;
    recording_notify a(log, L"a"), b(log, L"b"), c(log, L"c");
    // The three legends start with equal content, so any difference or agreement after the edit
    // comes from the edit and its copying.
    CORVAPropertyLegendValue va(legend_of(two_patterns())), vb(legend_of(two_patterns())),
        vc(legend_of(two_patterns()));
    CORVALegendConnectorImpl::connector_list group{
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(&a, L"Flood", &va)),
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(&b, L"Flood", &vb)),
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(&c, L"Flood", &vc))};
    scripted_dialog script;
    // Both a pattern name and the active index change, so the checks below can tell a full copy
    // from one that carries just the patterns or just the index.
    script.edit = [](CLegendValue &legend) {
        legend.patterns()[1]->set_name(L"Edited");
        legend.set_active(1);
    };
    scoped_dialog installed(script);
    // The middle member is edited, so the copy has to reach members both before and after it in
    // the list.
    group[1]->setting(&group);
    // The edited member reports first, then the others in list order. One dialog serves the group,
    // so "b init" is the single question asked.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"b init", L"b setting changed", L"a setting changed",
                                              L"c setting changed"}));
    // Each owner is told about its own value, not about the one that was edited.
    EXPECT_EQ(a.values.back(), &va);
    EXPECT_EQ(c.values.back(), &vc);
    for (CORVAPropertyLegendValue *value : {&va, &vc})
    {
        EXPECT_TRUE((*value)->equals(*vb, false));
        EXPECT_EQ((*value)->get_active(), 1u);
        // A copy of its own: a later edit of one stays there.
        EXPECT_NE((*value)->patterns()[1].get(), vb->patterns()[1].get());
    }
}

TEST(LegendConnector, AGroupMemberWithoutANotifyObjectStillGetsTheCopy)
{
    std::vector<std::wstring> log;
    recording_notify a(log, L"a"), c(log, L"c");
    CORVAPropertyLegendValue va(legend_of(two_patterns())), vb(legend_of(two_patterns())),
        vc(legend_of(two_patterns()));
    // The member without a notify object stands between the other two, so the walk through the
    // group must handle it and still go on to the last one.
    CORVALegendConnectorImpl::connector_list group{
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(&a, L"Flood", &va)),
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(nullptr, L"Flood", &vb)),
        intrusive_ptr<CORVALegendConnectorImpl>(new CORVALegendConnectorImpl(&c, L"Flood", &vc))};
    scripted_dialog script;
    script.edit = [](CLegendValue &legend) { legend.patterns()[0]->set_name(L"Edited"); };
    scoped_dialog installed(script);
    group[0]->setting(&group);
    // The null member leaves no entry in the log; its changed pattern name below is the proof that
    // it was updated.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a init", L"a setting changed", L"c setting changed"}));
    EXPECT_EQ(vb->patterns()[0]->get_name(), L"Edited");
    EXPECT_EQ(vc->patterns()[0]->get_name(), L"Edited");
}

// ---- the legend property value --------------------------------------------------------------

TEST(LegendValue, TheDisplayTextIsTheSettingTextForEveryLegendAndSaveLoadKeepsIt)
{
    load_legend_texts();
    CORVAPropertyLegendValue empty, full(legend_of(two_patterns(), 1));
    // An active index of 1 and borders switched off give the load below something to restore
    // besides the patterns.
    full->set_borders(false);
    // The buffer is filled beforehand so that a GetTextRaw which cleared or replaced the text
    // would be noticed.
    CStringW a, b, raw = L"untouched";
    EXPECT_STREQ(empty.GetDisplayText(0, 0, a), L"Legend settings");
    EXPECT_STREQ(full.GetDisplayText(0, 0, b), L"Legend settings");
    EXPECT_STREQ(full.GetTextRaw(0, 0, raw), L"untouched");

    xml::document_ptr doc = geodata_test::parse("<root/>");
    ASSERT_TRUE(full.Save(doc, doc->documentElement(), nullptr, L"legend", 0, 0));
    CORVAPropertyLegendValue loaded;
    ASSERT_TRUE(loaded.Load(doc->documentElement(), nullptr, L"legend", 0, 0));
    EXPECT_TRUE(loaded->equals(*full, false));
    EXPECT_EQ(loaded->get_active(), 1u);
    EXPECT_FALSE(loaded->has_borders());
    // The same element under a name that was not saved must report failure.
    EXPECT_FALSE(loaded.Load(doc->documentElement(), nullptr, L"other", 0, 0));
}

// Draws into a 60 by 80 pixel memory bitmap and reads single pixels back. The height holds four
// rows of 20, and samples 40 wide leave a strip of background at the right.
class LegendValueDrawing : public ControlTest
{
protected:
    LegendValueDrawing()
    {
        // Frames are drawn in this system colour. A value used nowhere else in the tests makes a
        // frame pixel unmistakable, and it must be set before anything is drawn.
        table.set_sys_color(platform::COLOR_BTNSHADOW, shadow);
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = 60;
        layout.height = 80;
        // With the top row stored first, y * 60 + x in at() addresses the pixel directly.
        layout.bottom_up = false;
        bitmap.CreateDIB(layout, nullptr, &bits);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 60, 80, background);
    }
    COLORREF at(int x, int y)
    {
        // GDI may batch drawing calls, so they are flushed before the bitmap memory is read
        // directly; otherwise old pixels could be seen.
        platform::ui::GdiFlush();
        // A pixel holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has red
        // lowest. So 0x00C80000 becomes RGB(200, 0, 0). Coordinates are not checked: x must be
        // below 60 and y below 80.
        const uint32_t p = static_cast<const uint32_t *>(bits)[y * 60 + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Items 3 to 0 stacked from the top in 20-pixel rows, as the legend pane shows them.
    void draw_stacked(const CORVAPropertyLegendValue &value)
    {
        const CLegendPatternImpl &pattern = *value->patterns()[0];
        // Row 0 covers y 0 to 19 and shows item 3; row 3 covers y 60 to 79 and shows item 0.
        for (int row = 0; row < 4; ++row)
            value.DrawItemStyle(dc, CRect(0, 20 * row, 40, 20 * row + 20), pattern, static_cast<size_t>(3 - row));
    }

    const COLORREF shadow = RGB(1, 2, 3);
    const COLORREF background = RGB(250, 250, 250);
    platform::ui::CDC dc;
    platform::ui::CBitmap bitmap;
    // Set by CreateDIB to the bitmap's pixel memory, so it is usable as long as the bitmap exists.
    void *bits = nullptr;
};

TEST_F(LegendValueDrawing, InterpolatingColoursAreFramedSwatchAndGradientsOrOneJoinedBar)
{
    const std::vector<CLegendPatternImpl::color_type> colours{rgba(200, 0, 0), rgba(0, 200, 0), rgba(0, 0, 200),
                                                              rgba(200, 200, 0)};
    CORVAPropertyLegendValue value(legend_of({colour_pattern(L"Depth", colours, true)}));
    draw_stacked(value);
    // Item 0 (bottom row): a plain swatch inset by 2 (3 on the right), framed in the shadow colour.
    EXPECT_EQ(at(20, 70), RGB(200, 0, 0));
    EXPECT_EQ(at(2, 70), shadow);
    EXPECT_EQ(at(36, 70), shadow);
    EXPECT_EQ(at(38, 70), background);
    // Items 1-3: gradients from the item's colour at the top to the previous one's at the bottom,
    // framed.
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        // For row 0 this gives colours[3], yellow, at the top and colours[2], blue, at the bottom.
        const CLegendPatternImpl::color_type top = colours[3 - row], bottom = colours[2 - row];
        EXPECT_EQ(at(20, 20 * row + 2), RGB(top.r, top.g, top.b));
        const COLORREF low = at(20, 20 * row + 17);
        // Sum of the differences in red, green and blue. Near the lower edge the gradient need not
        // have reached its end colour exactly, so the test asks which end is closer instead of for
        // an exact value.
        const auto distance = [low](const CLegendPatternImpl::color_type &c) {
            return std::abs(int(low & 0xFF) - c.r) + std::abs(int((low >> 8) & 0xFF) - c.g) +
                   std::abs(int((low >> 16) & 0xFF) - c.b);
        };
        EXPECT_LT(distance(bottom), distance(top));
        EXPECT_EQ(at(1, 20 * row + 10), shadow);
    }
}

TEST_F(LegendValueDrawing, WithoutBordersTheGradientsJoinWithoutFrames)
{
    const std::vector<CLegendPatternImpl::color_type> colours{rgba(200, 0, 0), rgba(0, 200, 0), rgba(0, 0, 200),
                                                              rgba(200, 200, 0)};
    CORVAPropertyLegendValue value(legend_of({colour_pattern(L"Depth", colours, true)}));
    value->set_borders(false);
    draw_stacked(value);
    // From the top of item 3 to the shortened bottom of item 1 the column is gradient, unbroken.
    for (int y = 0; y < 59; ++y)
    {
        const COLORREF p = at(20, y);
        EXPECT_NE(p, shadow) << y;
        EXPECT_NE(p, background) << y;
    }
    EXPECT_EQ(at(20, 59), background);
    EXPECT_NE(at(0, 30), shadow);
}

TEST_F(LegendValueDrawing, LineAndFillPatternsDrawTheirStyles)
{
    pattern_ptr lines(new CLegendPatternImpl());
    lines->set_type(lt_line);
    lines->set_value_type(lvt_int32);
    lines->append(L"1", L"River", shape_line_style{0, 3, rgba(0, 0, 200)}, lvc_value);
    pattern_ptr fills(new CLegendPatternImpl());
    fills->set_type(lt_fill);
    fills->set_value_type(lvt_int32);
    fills->append(L"1", L"Lake", shape_line_style{0, 1, rgba(200, 0, 0)}, shape_fill_style{0, 40, rgba(0, 160, 0)},
                  lvc_value);
    CORVAPropertyLegendValue value(legend_of({lines, fills}));
    value.DrawItemStyle(dc, CRect(0, 0, 40, 20), *lines, 0);
    value.DrawItemStyle(dc, CRect(0, 20, 40, 40), *fills, 0);
    // The line keeps 4 pixels clear at each end, which uses up all 8 pixels of this width.
    value.DrawItemStyle(dc, CRect(0, 40, 8, 60), *lines, 0);
    // The line runs at mid-height 4 pixels inside the edges, in its colour.
    EXPECT_EQ(at(20, 10), RGB(0, 0, 200));
    EXPECT_EQ(at(5, 10), RGB(0, 0, 200));
    // The pixels at 2 and 37 lie in the margins of the 40-pixel rectangle, while 5 lies just
    // inside the line's start.
    EXPECT_EQ(at(2, 10), background);
    EXPECT_EQ(at(37, 10), background);
    EXPECT_EQ(at(20, 4), background);
    // The fill: its colour inside, the line style's colour on its edge.
    EXPECT_EQ(at(20, 30), RGB(0, 160, 0));
    EXPECT_EQ(at(1, 30), RGB(200, 0, 0));
    // No line in a rectangle of 8 pixels or less.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(x, 50), background) << x;
}

TEST_F(LegendValueDrawing, TheItemRowHasItsSampleAndTextInPlace)
{
    CORVAPropertyLegendValue value(legend_of({colour_pattern(L"Depth", {rgba(0, 0, 220)})}));
    dc.SetTextColor(RGB(0, 0, 0));
    // In opaque mode GDI would fill the box behind the text, and those pixels would be counted
    // below as if they were letters.
    dc.SetBkMode(platform::ui::TRANSPARENT);
    value.DrawItem(dc, CRect(0, 0, 60, 20), *value->patterns()[0], 0);
    // The sample spans 2 to 42 pixels: inset by 2 its fill starts at 4.
    EXPECT_EQ(at(20, 10), RGB(0, 0, 220));
    EXPECT_EQ(at(3, 10), background);
    int text = 0;
    // The scan starts to the right of the sample, which ends at 42. Which pixels the letters cover
    // depends on the font, so it is enough that some differ from the background.
    for (int x = 44; x < 58; ++x)
        for (int y = 1; y < 20; ++y)
            text += at(x, y) != background ? 1 : 0;
    EXPECT_GT(text, 0);
}
} // namespace
} // namespace ORVA::legend_tests
