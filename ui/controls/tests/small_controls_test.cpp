// The coloured static, the slider's geometry, scales, snapping and vetoes, and the static
// plate's cache, looks and pass-through, headless.
#include "control_test_support.h"

#include <orva/ui/color_controls.h>
#include <orva/ui/slider_ctrl.h>
#include <orva/ui/static_plate.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>

#include <cstring>

namespace ORVA::control_tests
{
namespace
{
using platform::ui::RGB;

using ColourControlsTest = ControlTest;

TEST_F(ColourControlsTest, HalfGreyMixesWindowAndFaceAndClampsItsPercentage)
{
    table.set_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255));
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    CORVAColorStatic label(CORVAColorStatic::kNotSet, CORVAColorStatic::kNotSet, 50);
    ASSERT_TRUE(label.Create(L"Half", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 90, 30), host.get()));
    paint_all();
    save_png(label);
    EXPECT_EQ(pixel(label, 75, 3), RGB(247, 247, 247));
    label.set_half_gray(150);
    EXPECT_EQ(label.get_half_gray(), 100);
    label.set_half_gray(-5);
    EXPECT_EQ(label.get_half_gray(), -1);
}

TEST_F(ColourControlsTest, ToolbarStaticFollowsASystemColourChangeAtItsNextPaint)
{
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    table.set_sys_color(platform::COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255));
    ORVAGetSysConf().init_colors(table);
    CORVAColorStatic label;
    label.set_is_toolbar(true);
    ASSERT_TRUE(label.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 90, 30), host.get()));
    paint_all();
    // (5 face + white) / 6.
    EXPECT_EQ(pixel(label, 40, 10), RGB(242, 242, 242));
    // What the frame does on WM_SYSCOLORCHANGE, then the repaint of every window.
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(120, 180, 60));
    ORVAGetSysConf().init_colors(table);
    table.invalidate(label);
    paint_all();
    EXPECT_EQ(pixel(label, 40, 10), RGB((5 * 120 + 255) / 6, (5 * 180 + 255) / 6, (5 * 60 + 255) / 6));
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    ORVAGetSysConf().init_colors(table);
}

TEST_F(ColourControlsTest, WithNothingSetTheControlAnswersTheDefaultBrushAndColoursOtherwise)
{
    CORVAColorEdit edit;
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    platform::ui::CBrush fallback(RGB(1, 2, 3));
    auto *handle = static_cast<platform::ui::HBRUSH>(fallback.GetSafeHandle());
    dc.SetTextColor(RGB(9, 9, 9));
    EXPECT_EQ(edit.CtlColor(&dc, platform::CTLCOLOR_EDIT, handle), handle);
    EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
    edit.set_fore_color(RGB(200, 0, 0));
    edit.set_back_color(RGB(0, 0, 90));
    platform::ui::HBRUSH own = edit.CtlColor(&dc, platform::CTLCOLOR_EDIT, handle);
    EXPECT_NE(own, handle);
    EXPECT_EQ(dc.GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 0, 90));
    EXPECT_EQ(edit.CtlColor(&dc, platform::CTLCOLOR_EDIT, handle), own) << "one brush while the colour stays";
    ASSERT_TRUE(edit.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 40, 110, 60), host.get(), 3));
    edit.SetWindowText(L"typed");
    paint_all();
    save_png(edit);
    EXPECT_EQ(pixel(edit, 95, 10), RGB(0, 0, 90));
}

// ---- slider ----

class SliderTest : public ControlTest
{
protected:
    // 112 x 24: grip half size 4, the bar from 5 to 107 (102 wide, w = 100), centre line 12.
    void SetUp() override
    {
        ASSERT_TRUE(slider.create(RECT{10, 10, 122, 34}, host.get(), 9));
        log().record_size = sizeof(CORVASliderCtrl::notify_info);
    }
    CORVASliderCtrl::notify_info last(int code) const
    {
        CORVASliderCtrl::notify_info info{};
        for (const auto &n : log().notifies)
            if (n.code == code)
                std::memcpy(&info, n.record.data(), sizeof info);
        return info;
    }
    int pos(int index = 0)
    {
        int p = 0;
        slider.get_pos(index, p);
        return p;
    }
    CORVASliderCtrl slider;
};

TEST_F(SliderTest, GeometryAndScales)
{
    const CRect bar = slider.get_bar_rect();
    EXPECT_EQ(bar.Width(), 102);
    slider.set_gripper_count(1);
    ASSERT_TRUE(slider.set_pos(0, 37));
    const int h = slider.get_grip_half_size();
    EXPECT_EQ(h, 4);
    EXPECT_EQ(slider.get_gripper_rect(0).left, bar.left + 37 - h + 1);
    EXPECT_EQ(slider.get_gripper_rect(0).Width(), 2 * h + 1);
    EXPECT_EQ(slider.get_gripper_rect(0).top, 12);
    ASSERT_TRUE(slider.set_direction(0, CORVASliderCtrl::dir_down));
    EXPECT_EQ(slider.get_gripper_rect(0).top, 12 - 2 * h);
    EXPECT_FALSE(slider.set_direction(0, 3));
    EXPECT_FALSE(slider.set_direction(1, 1));
    paint_all();
    save_png(slider, "linear");

    // Logarithmic 0 to 990: 90 lies half-way, (log10 100 - 1) / (log10 1000 - 1).
    ASSERT_TRUE(slider.set_all_range(0, 990));
    slider.set_log_scale(true);
    ASSERT_TRUE(slider.set_range(0, 0, 990, 1));
    ASSERT_TRUE(slider.set_pos(0, 90));
    EXPECT_EQ(slider.get_gripper_rect(0).left, bar.left + 50 - h + 1);
    EXPECT_FALSE(slider.set_all_range(5, 5));
}

TEST_F(SliderTest, SettersRefuseBadRangesAndStepsAndClamp)
{
    slider.set_gripper_count(2);
    EXPECT_FALSE(slider.set_range(2, 0, 10, 1));
    EXPECT_FALSE(slider.set_range(0, 10, 0, 1));
    EXPECT_FALSE(slider.set_range(0, 0, 10, 0));
    ASSERT_TRUE(slider.set_range(0, -20, 50, 7));
    int minimum = 0, maximum = 0, step = 0;
    ASSERT_TRUE(slider.get_range(0, minimum, maximum, &step));
    EXPECT_EQ(minimum, 0) << "raised to the common minimum";
    EXPECT_EQ(maximum, 50);
    EXPECT_EQ(step, 7);
    ASSERT_TRUE(slider.set_range(0, 0, 40, -1));
    slider.get_range(0, minimum, maximum, &step);
    EXPECT_EQ(step, 7) << "a negative step keeps the step";
    ASSERT_TRUE(slider.set_pos(0, 99));
    EXPECT_EQ(pos(0), 40);
}

TEST_F(SliderTest, ParentSnapsOrRewritesDragsAndBackwardMovesAreIgnored)
{
    ASSERT_TRUE(slider.set_all_range(-50, 50));
    slider.set_gripper_count(1);
    ASSERT_TRUE(slider.set_range(0, -50, 50, 5));
    ASSERT_TRUE(slider.set_pos(0, 0));
    // Gripper 0 at x 52..60; x 79 reads 23, x 49 reads -7.
    send_mouse(slider, platform::WM_LBUTTONDOWN, 56, 16, platform::MK_LBUTTON);
    EXPECT_EQ(slider.dragged_gripper(), 0);
    move_mouse(slider, 79, 16, platform::MK_LBUTTON);
    EXPECT_EQ(pos(), 20);
    EXPECT_EQ(last(CORVASliderCtrl::kMoving).change, 23);
    EXPECT_EQ(last(CORVASliderCtrl::kMoved).position, 20);
    // Left by one pixel reads 22: above the snapped 20 while moving left, so nothing happens.
    const size_t before = log().notifies.size();
    move_mouse(slider, 78, 16, platform::MK_LBUTTON);
    EXPECT_EQ(pos(), 20);
    EXPECT_EQ(log().notifies.size(), before);
    move_mouse(slider, 49, 16, platform::MK_LBUTTON);
    EXPECT_EQ(pos(), -5);
    send_mouse(slider, platform::WM_LBUTTONUP, 49, 16);
    EXPECT_EQ(log().notifies.back().code, CORVASliderCtrl::kMoveEnded);
    EXPECT_EQ(slider.dragged_gripper(), -1);

    // A parent that answers non-zero has its record's values used.
    log().on_notify = [](NMHDR *header) -> LRESULT
    {
        if (static_cast<int>(header->code) != CORVASliderCtrl::kMoving)
            return 0;
        auto *info = reinterpret_cast<CORVASliderCtrl::notify_info *>(header);
        info->position = 10;
        info->change = 3;
        return 1;
    };
    slider.SetFocus();
    slider.SendMessage(platform::WM_KEYDOWN, platform::VK_RIGHT);
    EXPECT_EQ(pos(), 13);
}

TEST_F(SliderTest, ClickBesideTheOnlyGripperJumpsButNotWithTwoAndFixedGrippersCannotBePicked)
{
    ASSERT_TRUE(slider.set_all_range(-50, 50));
    slider.set_gripper_count(1);
    ASSERT_TRUE(slider.set_pos(0, 0));
    send_mouse(slider, platform::WM_LBUTTONDOWN, 79, 16, platform::MK_LBUTTON);
    send_mouse(slider, platform::WM_LBUTTONUP, 79, 16);
    EXPECT_EQ(pos(), 23);

    slider.set_gripper_count(2);
    ASSERT_TRUE(slider.set_pos(1, 40));
    send_mouse(slider, platform::WM_LBUTTONDOWN, 30, 16, platform::MK_LBUTTON);
    send_mouse(slider, platform::WM_LBUTTONUP, 30, 16);
    EXPECT_EQ(pos(0), 23);
    EXPECT_EQ(pos(1), 40);

    ASSERT_TRUE(slider.set_range(1, 40, 40, 1));
    const CPoint on_fixed = slider.get_gripper_rect(1).CenterPoint();
    EXPECT_EQ(slider.hittest(on_fixed), -1);
    EXPECT_EQ(slider.hittest(slider.get_gripper_rect(0).CenterPoint()), 0);
    paint_all();
    save_png(slider);
}

// ---- static plate ----

using StaticPlateTest = ControlTest;

TEST_F(StaticPlateTest, TextPaintsTheCacheOnceAndResizingMakesItAgain)
{
    CORVAStaticPlate plate;
    ASSERT_TRUE(plate.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, RECT{10, 10, 110, 30}, host.get(), 4));
    plate.SetStyle(CORVAStaticPlate::kButtonPlate | 1);
    plate.SetWindowTextW(L"Plate");
    paint_all();
    const int painted = plate.cache_paints();
    EXPECT_GE(painted, 1);
    plate.CWnd::Invalidate(false);
    paint_all();
    EXPECT_EQ(plate.cache_paints(), painted) << "a paint without changes copies the cache";
    plate.SetWindowTextW(L"Other");
    paint_all();
    EXPECT_EQ(plate.cache_paints(), painted + 1);
    plate.MoveWindow(10, 10, 150, 40);
    paint_all();
    EXPECT_EQ(plate.cache_paints(), painted + 2);
    EXPECT_EQ(pixel(plate, 0, 20), table.sys_color(platform::COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(plate, 149, 39), table.sys_color(platform::COLOR_BTNSHADOW));
    save_png(plate);
}

TEST_F(StaticPlateTest, PanelColourWithoutAlphaGivesAFacePlateInItsFrameColour)
{
    const auto panel = uiConfig().panel_color();
    const auto text = uiConfig().panel_text_color();
    uiConfig().set_panel_colors(color_4<unsigned char>{0, 128, 200, 0}, color_4<unsigned char>{0, 0, 0, 255});
    CORVAStaticPlate plate;
    ASSERT_TRUE(plate.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, RECT{10, 10, 110, 30}, host.get(), 4));
    plate.SetWindowTextW(L"Panel");
    paint_all();
    save_png(plate);
    EXPECT_EQ(pixel(plate, 0, 10), RGB(0, 128 * 153 / 255, 200 * 153 / 255));
    EXPECT_EQ(pixel(plate, 2, 2), table.sys_color(platform::COLOR_BTNFACE));
    uiConfig().set_panel_colors(panel, text);
}

TEST_F(StaticPlateTest, ClicksPassThroughAndTheTextIsItsOwn)
{
    CWnd below;
    ASSERT_TRUE(below.Create(nullptr, L"", platform::WS_CHILD | platform::WS_VISIBLE, RECT{0, 0, 200, 100}, host.get(), 3));
    CORVAStaticPlate plate;
    ASSERT_TRUE(plate.Create(L"created", platform::WS_CHILD | platform::WS_VISIBLE, RECT{10, 10, 110, 30}, host.get(), 4));
    plate.SetWindowPos(nullptr, 0, 0, 0, 0, platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    EXPECT_EQ(plate.SendMessage(platform::WM_NCHITTEST), platform::HTTRANSPARENT);
    POINT inside{20, 20};
    table.client_to_screen(host->m_hWnd, inside);
    EXPECT_EQ(table.window_from_point(inside), plate.m_hWnd);
    EXPECT_EQ(table.hit_window(inside), below.m_hWnd);

    EXPECT_EQ(plate.GetWindowTextLengthW(), 0) << "the creation's name is not the plate's text";
    EXPECT_EQ(plate.SendMessage(platform::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc")), 1);
    wchar_t buffer[8] = {L'x', L'x'};
    EXPECT_EQ(plate.GetWindowTextW(buffer, 1), 0);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(plate.GetWindowTextW(buffer, 3), 2);
    EXPECT_EQ(std::wstring(buffer), L"ab");
    EXPECT_EQ(plate.SendMessage(platform::WM_GETTEXTLENGTH), 3);
    EXPECT_EQ(plate.SendMessage(platform::WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)), 3);
}
} // namespace
} // namespace ORVA::control_tests
