// The popupable edit, headless: cancelling keeps the text, a click places the caret, right
// alignment of the drawn text and the editor, and the dropped look until the parent's popup ends.
#include "control_test_support.h"

#include <orva/ui/popupable_edit.h>

#include <platform/ui/controls.h>

#include <cstring>

namespace ORVA::control_tests
{
namespace
{
class PopupableEditTest : public ControlTest
{
protected:
    void create(unsigned edit_style = 0)
    {
        edit.SetEditStyle(edit_style);
        ASSERT_TRUE(edit.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 170, 34), host.get(), 14));
        edit.SetWindowText(L"Tokyo");
        paint_all();
    }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const auto &n : log().notifies)
            out.push_back(n.code);
        return out;
    }
    // The columns holding text ink (darker than 128) in the text field.
    std::pair<int, int> ink_columns(HWND window, const CRect &field)
    {
        int first = -1, last = -1;
        for (int x = field.left; x < field.right; ++x)
            for (int y = field.top; y < field.bottom; ++y)
                if (platform::ui::GetGValue(pixel(window, x, y)) < 128)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // The pointer goes away (no hover look), then everything paints.
    void leave_and_paint()
    {
        move_mouse(*host, 390, 290);
        paint_all();
    }
    CORVAPopupableEditCtrl edit;
};

TEST_F(PopupableEditTest, EscapeAfterTypingKeepsTheTextAndReportsACancel)
{
    log().record_size = sizeof(NMORVAPOPUPABLEEDIT);
    create();
    save_png(edit, "idle");
    send_mouse(edit, platform::WM_LBUTTONDOWN, 20, 12, platform::MK_LBUTTON);
    ASSERT_TRUE(edit.is_editing());
    paint_all();
    save_png(edit, "editing");
    table.send(edit.editor(), platform::EM_SETSEL, 0, -1);
    table.model_as<platform::ui::edit_model>(edit.editor().m_hWnd)->type(table, L"Osaka");
    table.post(edit.editor(), platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
    table.run_waiting();
    EXPECT_FALSE(edit.is_editing());
    CStringW text;
    edit.GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), L"Tokyo");
    ASSERT_FALSE(log().notifies.empty());
    NMORVAPOPUPABLEEDIT record;
    std::memcpy(&record, log().notifies.back().record.data(), sizeof record);
    EXPECT_EQ(static_cast<int>(record.hdr.code), CORVAPopupableEditCtrl::kEditEnded);
    EXPECT_TRUE(record.cancelled);

    // Enter applies.
    send_mouse(edit, platform::WM_LBUTTONDOWN, 20, 12, platform::MK_LBUTTON);
    table.send(edit.editor(), platform::EM_SETSEL, 0, -1);
    table.model_as<platform::ui::edit_model>(edit.editor().m_hWnd)->type(table, L"Osaka");
    table.post(edit.editor(), platform::WM_KEYDOWN, platform::VK_RETURN, 0);
    table.run_waiting();
    edit.GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), L"Osaka");
    std::memcpy(&record, log().notifies.back().record.data(), sizeof record);
    EXPECT_FALSE(record.cancelled);
}

TEST_F(PopupableEditTest, AClickIntoTheIdleTextPutsTheCaretThere)
{
    create();
    // Past the whole word: the caret at its end; near the start: before the first letter.
    send_mouse(edit, platform::WM_LBUTTONDOWN, 120, 12, platform::MK_LBUTTON);
    ASSERT_TRUE(edit.is_editing());
    const auto *model = table.model_as<platform::ui::edit_model>(edit.editor().m_hWnd);
    EXPECT_EQ(model->selection_start(), 5u);
    EXPECT_EQ(model->selection_end(), 5u);
    EXPECT_EQ(table.get_focus(), edit.editor().m_hWnd);
    table.post(edit.editor(), platform::WM_KEYDOWN, platform::VK_RETURN, 0);
    table.run_waiting();
    send_mouse(edit, platform::WM_LBUTTONDOWN, 4, 12, platform::MK_LBUTTON);
    model = table.model_as<platform::ui::edit_model>(edit.editor().m_hWnd);
    EXPECT_EQ(model->selection_start(), 0u);
    // Between letters: somewhere inside the word.
    table.post(edit.editor(), platform::WM_KEYDOWN, platform::VK_RETURN, 0);
    table.run_waiting();
    send_mouse(edit, platform::WM_LBUTTONDOWN, 22, 12, platform::MK_LBUTTON);
    model = table.model_as<platform::ui::edit_model>(edit.editor().m_hWnd);
    EXPECT_GT(model->selection_start(), 0u);
    EXPECT_LT(model->selection_start(), 5u);
}

TEST_F(PopupableEditTest, RightAlignedTextAndEditor)
{
    create(platform::ES_RIGHT);
    save_png(edit);
    const auto [first, last] = ink_columns(edit, edit.text_rect());
    ASSERT_GE(first, 0);
    EXPECT_GT(first, edit.text_rect().left + edit.text_rect().Width() / 2) << "the text sits at the right";
    EXPECT_GE(last, edit.text_rect().right - 8);
    send_mouse(edit, platform::WM_LBUTTONDOWN, 20, 12, platform::MK_LBUTTON);
    ASSERT_TRUE(edit.is_editing());
    EXPECT_NE(edit.editor().GetStyle() & platform::ES_RIGHT, 0u);
}

TEST_F(PopupableEditTest, TheButtonStaysDroppedAfterTheParentOpenedItsPopupUntilEndPopup)
{
    create();
    log().on_notify = [](NMHDR *header) -> LRESULT
    { return static_cast<int>(header->code) == CORVAPopupableEditCtrl::kButtonClicked ? 1 : 0; };
    const CPoint button = edit.button_rect().CenterPoint();
    const COLORREF idle = pixel(edit, button.x - 4, 4);
    send_mouse(edit, platform::WM_LBUTTONDOWN, button.x, button.y, platform::MK_LBUTTON);
    EXPECT_EQ(codes(), std::vector<int>{CORVAPopupableEditCtrl::kButtonClicked});
    EXPECT_TRUE(edit.is_popped_up());
    EXPECT_FALSE(edit.is_editing());
    leave_and_paint();
    save_png(edit, "dropped");
    EXPECT_NE(pixel(edit, button.x - 4, 4), idle) << "drawn dropped";
    edit.EndPopup();
    EXPECT_FALSE(edit.is_popped_up());
    leave_and_paint();
    EXPECT_EQ(pixel(edit, button.x - 4, 4), idle);

    // A parent that opens nothing leaves it as it was.
    log().on_notify = nullptr;
    send_mouse(edit, platform::WM_LBUTTONDOWN, button.x, button.y, platform::MK_LBUTTON);
    EXPECT_FALSE(edit.is_popped_up());
}
} // namespace
} // namespace ORVA::control_tests
