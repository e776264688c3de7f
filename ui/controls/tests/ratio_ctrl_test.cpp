// The ratio box, headless: clamping, the in-place editor's keys, the popup slider's opening,
// cancelling and closing on deactivation, the popup panel's placing in the work area, a parent
// that rewrites every change, and the width the box needs.
#include "control_test_support.h"

#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/controls.h>

#include <cstring>

namespace ORVA::control_tests
{
namespace
{
class RatioTest : public ControlTest
{
protected:
    void SetUp() override
    {
        log().record_size = sizeof(NMORVARATIO);
        ASSERT_TRUE(ratio.Create(RECT{10, 10, 110, 32}, host.get(), 12));
        paint_all();
    }
    std::vector<NMORVARATIO> changes() const
    {
        std::vector<NMORVARATIO> out;
        for (const auto &n : log().notifies)
            if (n.code == CORVARatioCtrl::kChanged)
            {
                NMORVARATIO record;
                std::memcpy(&record, n.record.data(), sizeof record);
                out.push_back(record);
            }
        return out;
    }
    void type_in_editor(const wchar_t *text)
    {
        ASSERT_TRUE(ratio.is_editing());
        table.model_as<platform::ui::edit_model>(ratio.editor().m_hWnd)->type(table, text);
    }
    void key(HWND window, int key)
    {
        table.post(window, platform::WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        table.run_waiting();
    }
    void click_value() { send_mouse(ratio, platform::WM_LBUTTONDOWN, ratio.value_rect().left + 5, 10, platform::MK_LBUTTON); }
    void click_button() { send_mouse(ratio, platform::WM_LBUTTONDOWN, ratio.button_rect().CenterPoint().x, 10, platform::MK_LBUTTON); }

    CORVARatioCtrl ratio;
};

TEST_F(RatioTest, ValuesAreClampedAndTheRecordKeepsItsLayout)
{
    ratio.SetValue(-0.5f);
    EXPECT_EQ(ratio.GetValue(), 0.0f);
    ratio.SetValue(1.7f);
    EXPECT_EQ(ratio.GetValue(), 1.0f);
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(offsetof(NMORVARATIO, value), (sizeof(NMHDR) + 2 + 3) / 4 * 4);
    EXPECT_EQ(CORVARatioCtrl::StringToValue(L"abc"), 0.0f);
    EXPECT_EQ(CORVARatioCtrl::StringToValue(L"34.7%"), 0.347f);
    EXPECT_EQ(CORVARatioCtrl::ValueToString(0.347f), CString(L"35%"));
}

TEST_F(RatioTest, TypingAndEnterNotifiesOnceWithTheClampedValueAndEscapeSendsNothing)
{
    ratio.SetLabel(L"Opacity");
    paint_all();
    click_value();
    type_in_editor(L"250");
    key(ratio.editor().m_hWnd, platform::VK_RETURN);
    EXPECT_FALSE(ratio.is_editing());
    EXPECT_EQ(ratio.GetValue(), 1.0f);
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(changes()[0].value, 1.0f);
    EXPECT_FALSE(changes()[0].tracking);
    paint_all();
    save_png(ratio);

    click_value();
    type_in_editor(L"40");
    key(ratio.editor().m_hWnd, platform::VK_ESCAPE);
    EXPECT_FALSE(ratio.is_editing());
    EXPECT_EQ(ratio.GetValue(), 1.0f);
    EXPECT_EQ(changes().size(), 1u);
}

TEST_F(RatioTest, PopupShowsTheValueAndEscapeRestoresItWithoutTracking)
{
    ratio.SetValue(0.347f);
    paint_all();
    click_button();
    ASSERT_TRUE(ratio.is_popup_open());
    EXPECT_EQ(ratio.popup().GetPos(), 34);
    CRect window;
    ratio.popup().GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 204);
    EXPECT_EQ(window.Height(), 22);
    CRect slider;
    ratio.popup().slider().GetWindowRect(&slider);
    EXPECT_EQ(slider.left - window.left, 2);
    EXPECT_EQ(table.active_window(), ratio.popup().m_hWnd);
    paint_all();
    save_png(ratio.popup(), "popup");
    save_png(ratio, "open");

    // A move of the slider is tracked.
    ratio.popup().slider().SendMessage(platform::WM_KEYDOWN, platform::VK_RIGHT);
    EXPECT_EQ(ratio.popup().GetPos(), 35);
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_TRUE(changes()[0].tracking);
    EXPECT_EQ(ratio.GetValue(), 0.35f);

    key(ratio.popup().slider().m_hWnd, platform::VK_ESCAPE);
    EXPECT_FALSE(ratio.is_popup_open());
    EXPECT_EQ(ratio.GetValue(), 0.347f);
    ASSERT_EQ(changes().size(), 2u);
    EXPECT_FALSE(changes()[1].tracking);
    EXPECT_FALSE(changes()[1].closed_by_mouse);
    EXPECT_EQ(changes()[1].value, 0.347f);
}

TEST_F(RatioTest, ActivatingAnotherWindowClosesThePopupByMouse)
{
    ratio.SetValue(0.5f);
    click_button();
    ASSERT_TRUE(ratio.is_popup_open());
    table.set_active_window(host->m_hWnd);
    table.run_waiting();
    EXPECT_FALSE(ratio.is_popup_open());
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_TRUE(changes()[0].closed_by_mouse);
    EXPECT_EQ(changes()[0].value, 0.5f);
}

TEST_F(RatioTest, AParentWritingOneHalfKeepsEveryChangeThere)
{
    log().on_notify = [](NMHDR *header) -> LRESULT
    {
        reinterpret_cast<NMORVARATIO *>(header)->value = 0.5f;
        return 1;
    };
    click_value();
    type_in_editor(L"90");
    key(ratio.editor().m_hWnd, platform::VK_RETURN);
    EXPECT_EQ(ratio.GetValue(), 0.5f);
    click_button();
    ratio.popup().slider().SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT);
    EXPECT_EQ(ratio.GetValue(), 0.5f);
    click_button();
    EXPECT_FALSE(ratio.is_popup_open());
    EXPECT_EQ(ratio.GetValue(), 0.5f);
    EXPECT_TRUE(changes().back().closed_by_mouse) << "a second click on the button";
}

TEST_F(RatioTest, PopupPanelOpensAboveNearTheBottomAndRightAlignedNearTheRightEdge)
{
    CORVAPopupPanel panel;
    ASSERT_TRUE(panel.Create(CRect(0, 0, 200, 18), host.get()));
    panel.Popup(CRect(100, 1060, 300, 1075));
    CRect placed;
    panel.GetWindowRect(&placed);
    EXPECT_EQ(placed.top, 1060 - 18);
    EXPECT_EQ(placed.left, 100);
    panel.Popup(CRect(1800, 100, 1910, 120));
    panel.GetWindowRect(&placed);
    EXPECT_EQ(placed.top, 120);
    EXPECT_EQ(placed.left, 1910 - 200);
    EXPECT_TRUE(panel.IsWindowVisible());
}

TEST_F(RatioTest, WidthForAnEmptyLabel)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&uiConfig().ui_font());
    EXPECT_EQ(CORVARatioCtrl::CalcWidth(L""), 4 + 16 + dc.GetTextExtent(L"9999%", 5).cx + 2);
}
} // namespace
} // namespace ORVA::control_tests
