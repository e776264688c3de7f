// The coordinate-system dialog over scripted modal runs: zone candidates from the data extent and
// the proposal, the allowed zones, the disabled families, the collapsed file-name group, OK's
// state, the refusal of a zone that does not fit, the zone tooltip on the table's clock and the
// result.
#include "dialog_picture.h"
#include "scripted_dialog_fixture.h"

#include <orva/geometry/transverse_mercator.h>
#include <orva/ui/coordinate_system_dialog.h>

#include <platform/ui/controls.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using platform::ui::window_table;
using CsDialog = CORVACoordinateSystemDialog;

// Radians per degree. The extents and origins in these tests are held in radians, so 35.0 degrees
// goes in as about 0.6109.
constexpr double kDeg = 0.017453292519943295;

// Takes the edges in the order south, west, north, east, the order the range's constructor gets
// them in; swapping two would still compile, as all four are plain doubles.
latlon_range degrees(double s, double w, double n, double e)
{
    return latlon_range(s * kDeg, w * kDeg, n * kDeg, e * kDeg);
}

// An extent in central Honshu that touches plane zones 8 and 9 only (and UTM zone 54).
const latlon_range kFuji = degrees(35.0, 138.6, 35.5, 139.0);

// Records what the dialog asks of its tooltip.
class RecordingTip final : public CsDialog::IZoneToolTip
{
public:
    // Succeeds for any owner, so a missing owner shows up in created and not as a failed creation.
    bool create(CWnd *owner) override
    {
        created = owner != nullptr;
        return true;
    }
    // Each call counts as one showing, even when the tip is already up, so a rise in shows means
    // that new text was set and not that the tip was hidden before.
    void set_tooltip_info(const CORVAToolTipCtrl::tooltip_info &info, bool below) override
    {
        shown = info;
        shown_below = below;
        visible = true;
        ++shows;
    }
    void hide() override
    {
        visible = false;
        ++hides;
    }
    bool is_visible() const override { return visible; }
    void set_delay_show_interval(int milliseconds) override { delay = milliseconds; }

    // The starting values differ from what the test expects of create and the delay: a delay of -1
    // means that no interval was set, which 0 could not tell.
    bool created = false, visible = false, shown_below = false;
    int delay = -1, shows = 0, hides = 0;
    CORVAToolTipCtrl::tooltip_info shown;
};

// Puts the recorder in the place of the real tooltip by overriding the factory method, so the
// dialog's own timing and choice of text run unchanged.
class TipDialog final : public CsDialog
{
public:
    // Does not own the recorder. It stays null until the dialog asks for its tooltip and is good
    // only as long as the dialog keeps the object it was handed.
    RecordingTip *tip = nullptr;

protected:
    std::unique_ptr<IZoneToolTip> CreateZoneToolTip() override
    {
        auto made = std::make_unique<RecordingTip>();
        // The address is taken before the return moves the ownership out of made; afterwards made
        // would be null.
        tip = made.get();
        return made;
    }
};

class CoordinateSystemDialogTest : public exchange_test::ScriptedDialogTest
{
protected:
    // The zone whose origin lies nearest the extent's centre in longitude.
    static int nearer_in_longitude(const latlon_range &extent, int a, int b)
    {
        // Distances are compared in radians and a tie goes to a. For kFuji the centre is 138.8
        // degrees east; zone 8 has its origin at 138.5 and zone 9 at about 139.83, so 0.3 against
        // 1.03 gives 8.
        const double centre = extent.center().longitude;
        return std::abs(CTmJPRCS::GetOrigin(a).longitude - centre) <= std::abs(CTmJPRCS::GetOrigin(b).longitude - centre)
                   ? a
                   : b;
    }
};

// Gives the zone numbers in rising order, so the tests that compare them do not depend on the
// order in which the dialog keeps its candidates.
std::vector<int> zones_of(const std::vector<CsDialog::zone_candidate> &candidates)
{
    std::vector<int> zones;
    for (const CsDialog::zone_candidate &c : candidates)
        zones.push_back(c.zone);
    std::sort(zones.begin(), zones.end());
    return zones;
}

// Works on dialogs that are not opened: init or set_range gives the extent, the set_valid calls
// work out the candidates and the proposal, and the getters read them. The getters are therefore
// asked after the set_valid calls.
TEST_F(CoordinateSystemDialogTest, TheZonesTouchingTheDataAreOfferedAndTheNearestProposed)
{
    CsDialog dialog;
    // A geographic system has no zone of its own to keep, so the zones read below come from the
    // extent alone.
    dialog.init(CoordinateSystem(CoordinateSystemGeogGrs, 0), kFuji);
    ASSERT_TRUE(dialog.set_valid_jpr_zone());
    ASSERT_TRUE(dialog.set_valid_utm_zone());
    EXPECT_EQ(zones_of(dialog.GetJprCandidates()), (std::vector<int>{8, 9}));
    // UTM zone 54 runs from 138 to 144 degrees east, which holds the whole extent from 138.6 to
    // 139.0, so there is one candidate.
    EXPECT_EQ(zones_of(dialog.GetUtmCandidates()), (std::vector<int>{54}));
    EXPECT_EQ(dialog.GetJprZone(), nearer_in_longitude(kFuji, 8, 9));
    // The line before derives the expected zone from the origins; this one pins the number, so an
    // error shared by the helper and the dialog would still show.
    EXPECT_EQ(dialog.GetJprZone(), 8);
    EXPECT_EQ(dialog.GetUtmZone(), 54);
    // The offsets are the origins minus the centre.
    const CsDialog::zone_candidate &first = dialog.GetJprCandidates().front();
    const latlon origin = CTmJPRCS::GetOrigin(static_cast<unsigned>(first.zone));
    // The sign tells the side: for zone 8 the longitude offset is 138.5 - 138.8, or -0.3 degrees
    // in radians, an origin to the west of the centre.
    EXPECT_DOUBLE_EQ(first.offset.longitude, origin.longitude - kFuji.center().longitude);
    EXPECT_DOUBLE_EQ(first.offset.latitude, origin.latitude - kFuji.center().latitude);

    // Touching edges count: an extent that ends exactly on zone 7's east edge includes 7.
    CsDialog edge;
    // West and east are equal, so the extent has no width at all and still has to be matched with
    // the zones on both sides of that meridian.
    edge.set_range(degrees(35.0, 137.9, 35.1, 137.9));
    edge.set_valid_jpr_zone();
    EXPECT_EQ(zones_of(edge.GetJprCandidates()), (std::vector<int>{7, 8}));

    // An allowed zone far from the data stays, and a plane type keeps its zone.
    CsDialog kept;
    // The system handed to init counts as an allowed zone by itself, without a call of
    // add_validate. That is how 15 joins 8 and 9 in the list below.
    kept.init(CoordinateSystem(CoordinateSystemProjJprJgd, 15), kFuji);
    ASSERT_TRUE(kept.set_valid_jpr_zone());
    EXPECT_EQ(zones_of(kept.GetJprCandidates()), (std::vector<int>{8, 9, 15}));
    EXPECT_EQ(kept.GetJprZone(), 15);
    EXPECT_EQ(kept.GetSelectedType(), CoordinateSystemProjJprJgd);

    // Without an extent everything may be typed and nothing is proposed.
    CsDialog open;
    open.init(CoordinateSystem(CoordinateSystemGeogGrs, 0));
    EXPECT_TRUE(open.set_valid_jpr_zone());
    EXPECT_TRUE(open.GetJprCandidates().empty());
    // With no candidates the plane zone reads 1, a valid number, so the getter's result alone does
    // not tell that something was proposed.
    EXPECT_EQ(open.GetJprZone(), 1);

    // Invalid systems are not allowed; clear_validate forgets the allowed zones.
    EXPECT_FALSE(kept.add_validate(CoordinateSystem(CoordinateSystemProjUtmN, 61)));
    // A default-constructed system is turned down like the UTM zone 61 above, which is one past
    // the last zone, 60.
    EXPECT_FALSE(kept.add_validate(CoordinateSystem()));
    kept.clear_validate();
    // The candidates are worked out anew after the clearing; 15 had come in through init and drops
    // out, while 8 and 9 come from the extent and stay.
    kept.set_valid_jpr_zone();
    EXPECT_EQ(zones_of(kept.GetJprCandidates()), (std::vector<int>{8, 9}));
}

TEST_F(CoordinateSystemDialogTest, DataOutsideEveryPlaneZoneDisablesThem)
{
    CsDialog dialog;
    dialog.init(CoordinateSystem(CoordinateSystemGeogGrs, 0), degrees(48.0, 2.0, 49.0, 3.0));
    // A name the system put together shows as Linux writes it.
    dialog.filename = pathname(L"/data/paris\\roads.csv");
    // Filled while the dialog is open and checked after DoModal, when its windows can no longer be
    // asked.
    std::map<unsigned, bool> state;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // By their behaviour in these tests 3010 and 3011 are the
                                // geographic types, 3012 and 3013 the plane types with the zone
                                // field 3016, and 3014 and 3015 the UTM types with the zone field
                                // 3018.
                                for (unsigned id : {3010u, 3011u, 3012u, 3013u, 3016u, 3017u, 3014u, 3015u, 3018u,
                                                    3019u, 3020u})
                                    state[id] = enabled(dlg, id);
                                EXPECT_EQ(table.get_window_text(item(dlg, 3009)), L"/data/paris/roads.csv");
                                // Button 2 is Cancel, as the result of DoModal shows. The script
                                // has to close the dialog itself.
                                click(dlg, 2);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // Reading a map this way gives false for an id that was not recorded, so it is the loop of
    // expected true values that proves the script has run.
    for (unsigned id : {3012u, 3013u, 3016u, 3017u})
        EXPECT_FALSE(state[id]) << id;
    for (unsigned id : {3010u, 3011u, 3014u, 3015u, 3018u, 3019u})
        EXPECT_TRUE(state[id]) << id;
    // Saving a projection file is not offered unless asked.
    EXPECT_FALSE(state[3020u]);
    // The centre lies at 2.5 degrees east: (2.5 + 180) / 6 is 30.4, and the whole part plus one is
    // 31.
    EXPECT_EQ(dialog.GetUtmZone(), 31);
}

// Opens the dialog once with and once without a name and compares the two layouts. What is lost in
// height must be what the first radio button moves up: the bottom edge of the group in client
// coordinates.
TEST_F(CoordinateSystemDialogTest, AnEmptyFileNameCollapsesItsGroup)
{
    int with_name = 0, without = 0, group_bottom = 0;
    // Starts as true so that the final check passes only when the script has read the hidden
    // group.
    bool group_visible = true;
    RECT first_radio_named{}, first_radio{};
    {
        CsDialog named;
        named.filename = pathname(L"/data/a.csv");
        table.set_modal_script({[&](HWND dlg)
                                {
                                    with_name = height(dlg);
                                    CWnd *d = CWnd::FromHandle(dlg);
                                    RECT g{};
                                    d->GetDlgItem(3008)->GetWindowRect(&g);
                                    // Window rectangles come in screen coordinates. Turned into
                                    // client coordinates, the two runs can be compared wherever
                                    // each dialog was placed.
                                    d->ScreenToClient(&g);
                                    group_bottom = g.bottom;
                                    d->GetDlgItem(3010)->GetWindowRect(&first_radio_named);
                                    d->ScreenToClient(&first_radio_named);
                                    click(dlg, 2);
                                }});
        named.DoModal();
    }
    CsDialog dialog;
    table.set_modal_script({[&](HWND dlg)
                            {
                                without = height(dlg);
                                group_visible = table.is_visible(item(dlg, 3008));
                                CWnd *d = CWnd::FromHandle(dlg);
                                d->GetDlgItem(3010)->GetWindowRect(&first_radio);
                                d->ScreenToClient(&first_radio);
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg,
                                                                                 "CoordinateSystemDialogTest.NoFileName")
                                                 .empty());
                                click(dlg, 2);
                            }});
    dialog.DoModal();
    // A bottom edge of 0 would let both comparisons below hold for a dialog that did not collapse
    // at all, so the test stops here in that case.
    ASSERT_GT(group_bottom, 0);
    EXPECT_EQ(with_name - without, group_bottom);
    EXPECT_EQ(first_radio_named.top - first_radio.top, group_bottom);
    EXPECT_FALSE(group_visible);
}

TEST_F(CoordinateSystemDialogTest, WithoutGeographicChoicesOkWaitsForAChoice)
{
    CsDialog dialog;
    dialog.enable_geographic = false;
    // Asks for a geographic type although these are switched off, so the dialog opens with no type
    // chosen rather than with a substitute.
    dialog.init(CoordinateSystem(CoordinateSystemGeogBsl, 0));
    // Each flag starts as the opposite of what is expected, so a script that did not run fails the
    // checks.
    bool any_checked = true, ok_before = true, ok_after = false, geographic = true;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Cleared first because the loop only adds to it; from its
                                // starting value true it could not become false.
                                any_checked = false;
                                for (unsigned id = 3010; id <= 3015; ++id)
                                    any_checked = any_checked || checked(dlg, id);
                                ok_before = enabled(dlg, platform::IDOK);
                                geographic = enabled(dlg, 3010) || enabled(dlg, 3011);
                                click(dlg, 3015);
                                ok_after = enabled(dlg, platform::IDOK);
                                // Typing a UTM zone must leave the southern type as clicked, and
                                // not fall back to the other UTM type.
                                type(dlg, 3018, L"54");
                                EXPECT_TRUE(checked(dlg, 3015));
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_FALSE(any_checked);
    EXPECT_FALSE(ok_before);
    EXPECT_FALSE(geographic);
    EXPECT_TRUE(ok_after);
    const CoordinateSystem cs = dialog.result();
    EXPECT_EQ(cs.type, CoordinateSystemProjUtmS);
    EXPECT_EQ(cs.zone, 54u);
}

TEST_F(CoordinateSystemDialogTest, AZoneThatDoesNotFitTheDataIsRefused)
{
    CsDialog dialog;
    dialog.init(CoordinateSystem(CoordinateSystemProjJprJgd, 8), kFuji);
    unsigned focused = 0;
    bool still_open = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Zone 3 is a real plane zone but not among 8 and 9, the ones that
                                // touch the extent, so OK shows a message and the dialog stays
                                // open with the focus in the zone field.
                                type(dlg, 3016, L"3");
                                click(dlg, platform::IDOK);
                                still_open = table.in_modal_loop(dlg);
                                focused = static_cast<unsigned>(table.id(table.get_focus()));
                                // Zone 9 is not the one the dialog started with, but it touches
                                // the data and is accepted without a second message.
                                type(dlg, 3016, L"9");
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(focused, 3016u);
    // Stops the test unless there is exactly one box, since the next lines read the first entry.
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, std::wstring(view_resource_mgr().getString(157).GetString()));
    EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(dialog.result(), CoordinateSystem(CoordinateSystemProjJprJgd, 9));

    // Typing a zone picks the world-datum plane type unless the Tokyo one is checked; no extent
    // refuses nothing.
    box_recorder::boxes().clear();
    CsDialog open;
    // Starts on the geographic type, so the first typed zone has to move the choice from 3010 to
    // 3012.
    open.init(CoordinateSystem(CoordinateSystemGeogGrs, 0));
    table.set_modal_script({[&](HWND dlg)
                            {
                                type(dlg, 3016, L"17");
                                EXPECT_TRUE(checked(dlg, 3012));
                                EXPECT_FALSE(checked(dlg, 3010));
                                click(dlg, 3013);
                                // With 3013 already clicked, typing changes the number only; the
                                // result below has this type and zone 18.
                                type(dlg, 3016, L"18");
                                EXPECT_TRUE(checked(dlg, 3013));
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(open.DoModal(), platform::IDOK);
    EXPECT_TRUE(box_recorder::boxes().empty());
    EXPECT_EQ(open.result(), CoordinateSystem(CoordinateSystemProjJprTky, 18));
}

// Drives the tip by the table's clock, so nothing here waits in real time. The script reads the
// recorder while the dialog is open and keeps what the checks after DoModal need.
TEST_F(CoordinateSystemDialogTest, TheZoneTooltipNamesTheTypedZone)
{
    TipDialog dialog;
    dialog.filename = pathname(L"/data/survey/points.csv");
    dialog.init(CoordinateSystem(CoordinateSystemProjJprJgd, 9));
    int shows_before_time = -1;
    bool visible_after_time = false, visible_after_20 = true;
    std::wstring title_after_7;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // A failed ASSERT leaves this script step and not the whole test,
                                // but it keeps the lines below from using a null pointer.
                                ASSERT_NE(dialog.tip, nullptr);
                                EXPECT_TRUE(dialog.tip->created);
                                // The tip itself is told not to wait; the pause before it appears
                                // is the dialog's own, as the steps below show.
                                EXPECT_EQ(dialog.tip->delay, 0);
                                table.set_focus(item(dlg, 3016));
                                // Handles what is pending without moving the clock, so the focus
                                // alone must not have shown the tip yet.
                                table.run_waiting();
                                shows_before_time = dialog.tip->shows;
                                table.advance(500);
                                table.run_waiting();
                                visible_after_time = dialog.tip->visible;
                                // The title's id is the zone plus 157: zone 9 gives 166 here, and
                                // zone 7 gives 164 in the check after the run.
                                EXPECT_EQ(std::wstring(dialog.tip->shown.title.GetString()),
                                          std::wstring(view_resource_mgr().getString(166).GetString()));
                                // The tip is already up, so the new title is expected at once,
                                // without moving the clock again.
                                type(dlg, 3016, L"7");
                                title_after_7 = dialog.tip->shown.title.GetString();
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg,
                                                                                 "CoordinateSystemDialogTest.Zone7")
                                                 .empty());
                                // The plane zones end at 19, so 20 has no name to show and the tip
                                // must go.
                                type(dlg, 3016, L"20");
                                visible_after_20 = dialog.tip->visible;
                                type(dlg, 3016, L"7");
                                click(dlg, 2);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(shows_before_time, 0);
    EXPECT_TRUE(visible_after_time);
    EXPECT_EQ(title_after_7, std::wstring(view_resource_mgr().getString(164).GetString()));
    EXPECT_FALSE(visible_after_20);
    EXPECT_TRUE(dialog.tip == nullptr || dialog.tip->shown_below);
}
} // namespace
} // namespace ORVA
