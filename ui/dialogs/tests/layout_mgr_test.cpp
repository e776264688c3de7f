// The anchoring of a dialog's child controls through size changes, one table of anchor cases.
#include <orva/ui/controls.h>
#include <orva/ui/layout_mgr.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ORVA
{
namespace
{
using Mgr = CORVALayoutMgr;

// A 300 x 200 dialog with one 100 x 20 static per control id at (50, 50), laid out by a table.
struct layout_fixture
{
    // Members are destroyed in reverse order, so the controls and the dialog go while the window
    // table still exists.
    platform::ui::window_table table;
    CWnd dialog;
    std::vector<std::unique_ptr<CStatic>> controls;

    explicit layout_fixture(const std::vector<unsigned> &ids)
    {
        EXPECT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"layout", platform::WS_POPUP | platform::WS_VISIBLE,
                                    RECT{0, 0, 300, 200}, nullptr, 0));
        for (unsigned id : ids)
        {
            // Held by pointer so that a control keeps its address when the vector grows after its
            // window has been created.
            controls.push_back(std::make_unique<CStatic>());
            EXPECT_TRUE(controls.back()->Create(L"", platform::WS_VISIBLE, RECT{50, 50, 150, 70}, &dialog, id));
        }
    }
    void resize(Mgr &mgr, const Mgr::LayoutInfo &info, int width, int height)
    {
        // The window gets its new size first and the manager is told by hand afterwards, as the
        // plain CWnd has no handler that would call it. The zero position is ignored because of
        // SWP_NOMOVE.
        dialog.SetWindowPos(nullptr, 0, 0, width, height, platform::SWP_NOMOVE | platform::SWP_NOZORDER);
        mgr.OnSize(dialog, info);
    }
    RECT rect(size_t i) const
    {
        // Window rectangles are in screen coordinates, so they are converted to the dialog's
        // client area, in which the expected values are given.
        RECT r{};
        controls[i]->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    }
};

TEST(LayoutManager, ControlsFollowTheirAnchorsThroughSizeChanges)
{
    // A table ends with its kLayoutEnd row. Tables and infos are static because an info refers to
    // its rows and its base by pointer.
    static const Mgr::LayoutData base_rows[] = {{30, 3 | 4}, {Mgr::kLayoutEnd, 0}};
    static const Mgr::LayoutInfo base{base_rows, nullptr};
    // Id 30 is also in the base table. The row here keeps the width and stretches the height by 30
    // to a bottom of 100; the base row would stretch the width instead.
    static const Mgr::LayoutData rows[] = {
        {10, 3 | 4}, {11, 0}, {12, 5}, {13, 2 | 8 | 16}, {30, 1 | 12}, {Mgr::kLayoutEnd, 0}};
    static const Mgr::LayoutInfo derived{rows, &base};
    static const Mgr::LayoutData with_default_rows[] = {{Mgr::kLayoutDefault, 2 | 4}, {Mgr::kLayoutEnd, 0}};
    static const Mgr::LayoutInfo with_default{with_default_rows, nullptr};

    struct step
    {
        int width, height;
        RECT expected; // of the first control
    };
    const struct
    {
        const char *name;
        unsigned id;
        const Mgr::LayoutInfo *info;
        // Steps run in order on one manager, so each starts from what the last one left. The
        // stretched control is 100 wide: -150 makes it -50, shown as 0, +30 makes -20, still 0,
        // and +40 makes 20, so its right edge is at 70. Centring likewise keeps the odd pixel:
        // growth of 1, 2, 3 and 6 in all moves the control by 0, 1, 1 and 3.
        std::vector<step> steps;
    } cases[] = {
        {"stretched after -150, +30, +40", 10, &derived,
         {{150, 200, {50, 50, 50, 70}}, {180, 200, {50, 50, 50, 70}}, {220, 200, {50, 50, 70, 70}}}},
        {"centred by 1-pixel steps, then 3", 11, &derived,
         {{301, 201, {50, 50, 150, 70}}, {302, 202, {51, 51, 151, 71}}, {303, 203, {51, 51, 151, 71}},
          {306, 206, {53, 53, 153, 73}}}},
        {"code 5 is untouched", 12, &derived, {{400, 300, {50, 50, 150, 70}}}},
        {"moved with the far edges", 13, &derived, {{320, 210, {70, 60, 170, 80}}}},
        {"unlisted without a default row is centred", 99, &derived, {{310, 220, {55, 60, 155, 80}}}},
        {"the default row serves unlisted controls", 99, &with_default, {{310, 220, {60, 50, 160, 70}}}},
        {"the derived row beats the base row", 30, &derived, {{400, 230, {50, 50, 150, 100}}}},
        {"the same size moves nothing", 13, &derived, {{300, 200, {50, 50, 150, 70}}}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        layout_fixture f({c.id});
        Mgr mgr(true);
        // Records the opening size of 300 x 200, from which the first step's change is counted.
        mgr.OnInitDialog(f.dialog);
        for (const step &s : c.steps)
        {
            f.resize(mgr, *c.info, s.width, s.height);
            const RECT r = f.rect(0);
            EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<long>{s.expected.left, s.expected.top, s.expected.right, s.expected.bottom}))
                << s.width << " x " << s.height;
        }
    }
}

TEST(LayoutManager, DisabledOrUninitialisedDoesNothingAndMinimumIsTheOpeningSize)
{
    static const Mgr::LayoutData rows[] = {{10, 2 | 8}, {Mgr::kLayoutEnd, 0}};
    static const Mgr::LayoutInfo info{rows, nullptr};
    for (bool enabled : {false, true})
    {
        layout_fixture f({10});
        Mgr mgr(enabled);
        f.resize(mgr, info, 400, 300); // before initialisation: ignored
        EXPECT_EQ(f.rect(0).left, 50) << enabled;
        mgr.OnInitDialog(f.dialog);
        // Enabled, the opening size is the 400 x 300 found by OnInitDialog, so the control moves
        // by 20 from 50 to 70. Counting from 300 would have put it at 170.
        f.resize(mgr, info, 420, 310); // disabled: nothing was recorded
        EXPECT_EQ(f.rect(0).left, enabled ? 70 : 50) << enabled;
        platform::ui::MINMAXINFO minmax;
        mgr.OnGetMinMaxInfo(f.dialog, &minmax);
        // The minimum is the size at OnInitDialog, not the present 420 x 310. A disabled manager
        // leaves the structure alone.
        EXPECT_EQ(minmax.ptMinTrackSize.x, enabled ? 400 : 0);
        EXPECT_EQ(minmax.ptMinTrackSize.y, enabled ? 300 : 0);
        mgr.UnInitialize();
        // After UnInitialize the growth of 80 is ignored; a manager still at work would move the
        // control to 150.
        f.resize(mgr, info, 500, 400);
        EXPECT_EQ(f.rect(0).left, enabled ? 70 : 50) << enabled;
    }
}

TEST(LayoutManager, MoveLayoutMakesRoomAndLaterResizesFollowTheAnchors)
{
    static const Mgr::LayoutData rows[] = {{10, 3 | 12}, {11, 2 | 8}, {Mgr::kLayoutEnd, 0}};
    static const Mgr::LayoutInfo info{rows, nullptr};
    layout_fixture f({10, 11});
    Mgr mgr(true);
    mgr.OnInitDialog(f.dialog);
    mgr.MoveLayout(f.dialog, info, platform::ui::CSize(20, 10));
    // The stretched one shrinks by the offset, the moving one moves back by it; both then shift.
    EXPECT_EQ(f.rect(0).left, 70);
    EXPECT_EQ(f.rect(0).right, 150);
    EXPECT_EQ(f.rect(0).bottom, 70);
    EXPECT_EQ(f.rect(1).left, 50);
    EXPECT_EQ(f.rect(1).top, 50);
    // Growth still counts from 300 x 200, as MoveLayout changed the controls and not the dialog's
    // size. The change of 10 x 5 takes the right edge from 150 to 160 and the second control from
    // (50, 50) to (60, 55).
    f.resize(mgr, info, 310, 205);
    EXPECT_EQ(f.rect(0).right, 160);
    EXPECT_EQ(f.rect(1).left, 60);
    EXPECT_EQ(f.rect(1).top, 55);
}
} // namespace
} // namespace ORVA
