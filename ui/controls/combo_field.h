// What the ratio box and the popupable edit share: the combo-box-like layout of a text field
// with a drop button at its right, and the placing of the text and of the in-place editor.
#pragma once

#include <orva/ui/control_base.h>

#include <algorithm>

namespace ORVA::combo_field
{
// The button: the box shrunk by 1 with its left at the box's right less the button width; the
// text field: the box up to that same x.
inline void layout(const CRect &box, int dpi, CRect &button, CRect &text)
{
    const int x = box.right - drop_button_width(dpi);
    button = box;
    button.DeflateRect(1, 1);
    button.left = x;
    text = box;
    text.right = x;
}

// The text field shrunk by 2, its top moved down by half the free height (never up) for one
// line of the text height; the drawn text also starts 1 pixel further right.
inline CRect text_place(const CRect &text, int text_height, bool for_drawing)
{
    CRect r = text;
    r.DeflateRect(2, 2);
    if (for_drawing)
        r.left += 1;
    r.top += std::max(0, (r.Height() - text_height) / 2);
    if (!for_drawing)
        r.bottom = std::min(r.bottom, r.top + text_height);
    return r;
}
// The key of a key-down for the in-place editor that ends an edit (Tab, Enter or Escape); 0
// for any other message.
inline int editor_end_key(const MSG *message, HWND editor)
{
    if (message == nullptr || editor == nullptr || message->message != platform::WM_KEYDOWN || message->hwnd != editor)
        return 0;
    const auto key = static_cast<int>(message->wParam);
    return key == platform::VK_TAB || key == platform::VK_RETURN || key == platform::VK_ESCAPE ? key : 0;
}
// Tab, Enter and Escape in the in-place editor end the edit (Escape cancelling it); Tab then goes
// on to the control, so the dialog moves the focus. True when the key was taken.
template <class EndEdit> bool take_editor_key(const MSG *message, HWND editor, CWnd &control, EndEdit &&end_edit)
{
    switch (editor_end_key(message, editor))
    {
    case platform::VK_TAB:
        end_edit(false);
        control.PostMessage(platform::WM_KEYDOWN, platform::VK_TAB);
        return true;
    case platform::VK_RETURN:
        end_edit(false);
        return true;
    case platform::VK_ESCAPE:
        end_edit(true);
        return true;
    default:
        return false;
    }
}
} // namespace ORVA::combo_field
